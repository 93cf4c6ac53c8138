#pragma once

#include "views/ExchangeLogLines.h"

#include <QAbstractTableModel>

// The exchange log's lines as a table: time, direction, frame, meaning,
// outcome, round trip. Holds the last 10 000; a new line beyond that pushes
// the oldest out.
class ExchangeLogModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColTime, ColDirection, ColFrame, ColMeaning, ColOutcome, ColRoundTrip, ColCount };

    explicit ExchangeLogModel(QObject* parent = nullptr,
                              std::size_t bound = views::ExchangeLogLines::DefaultBound);

    void Append(views::ExchangeLine line);
    void Clear();
    const views::ExchangeLogLines& Lines() const { return Log; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    views::ExchangeLogLines Log;
};
