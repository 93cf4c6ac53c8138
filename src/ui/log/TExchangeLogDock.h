#pragma once

#include "channels/core/ExchangeSink.h"
#include "platform/UiQueue.h"

#include <QDockWidget>
#include <memory>

class ExchangeLogModel;
class QTableView;

// The dockable "Журнал обмена" panel: every exchange of the device tasks,
// one line each (the last 10 000), to copy or save as text. Hidden at
// first; while it is closed its sink does not listen, so the channels build
// no lines at all.
class TExchangeLogDock final : public QDockWidget {
    Q_OBJECT
public:
    // `queue` is the window's user-interface queue, which brings the lines
    // from the channel's worker.
    explicit TExchangeLogDock(platform::UiQueue& queue, QWidget* parent = nullptr);

    // What the tasks report to; listens while the panel is open.
    std::shared_ptr<channels::ExchangeSink> Sink() const;
    ExchangeLogModel& Model() const { return *LogModel; }

    // The lines as text, as rx58cli --log writes them; selected: the
    // selected lines only.
    QString LinesText(bool selectedOnly) const;
    // Writes every line into `path` (replacing it whole or not at all);
    // empty when it worked, otherwise the user's message.
    QString SaveAsText(const QString& path) const;

public slots:
    void CopyExecute();
    // Asks for a file, then saves; a failure in a message box.
    void SaveAsTextExecute();
    void ClearExecute();

protected:
    // Ctrl+C in the table copies whole lines, not the table's current cell.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateView();
    void CreateActions();

    ExchangeLogModel* LogModel = nullptr;
    QTableView* View = nullptr;
    // Whether the newest line was in sight before a line came: the view
    // then follows the new one.
    bool Following = true;
};
