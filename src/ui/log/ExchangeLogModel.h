#pragma once

#include "channels/core/QueuedExchangeSink.h"
#include "platform/UiQueue.h"
#include "views/ExchangeLogLines.h"

#include <QAbstractTableModel>
#include <memory>

// The exchange log's lines as a table: time, direction, frame, meaning,
// outcome, round trip. Holds the last 10 000; a new line beyond that pushes
// the oldest out. Its sink brings the lines from the channels' workers
// through the user-interface queue; it does not listen until told to.
class ExchangeLogModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColTime, ColDirection, ColFrame, ColMeaning, ColOutcome, ColRoundTrip, ColCount };

    explicit ExchangeLogModel(platform::UiQueue& queue, QObject* parent = nullptr,
                              std::size_t bound = views::ExchangeLogLines::DefaultBound);
    ~ExchangeLogModel() override;

    const std::shared_ptr<channels::QueuedExchangeSink>& Sink() const { return LogSink; }

    void Append(views::ExchangeLine line);
    void Clear();
    const views::ExchangeLogLines& Lines() const { return Log; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    views::ExchangeLogLines Log;
    std::shared_ptr<channels::QueuedExchangeSink> LogSink;
};
