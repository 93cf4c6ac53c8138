#pragma once

#include "route/RouteReader.h"
#include "tasks/TaskRunner.h"

#include <QDialog>
#include <QString>
#include <filesystem>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

// "Маршрут": the sites of a route in a table with their state, read one
// after another by the window's own task runner (the route is the window's
// one task while the dialog is open), and any site's file opened afterwards.
class TRouteDialog : public QDialog {
    Q_OBJECT
public:
    // `runner` reports to the dialog while it is open; its owner takes its
    // events back afterwards. The summary is written to `summaryFile` when
    // the reading ends, stopped or not.
    TRouteDialog(route::RouteReader& reader, tasks::TaskRunner& runner,
                 std::filesystem::path summaryFile, QWidget* parent = nullptr);
    ~TRouteDialog() override;

    bool IsReading() const { return Reading; }
    // The file of the site the user chose to open; empty when none.
    const QString& ChosenFile() const { return Chosen; }

public slots:
    void StartReading();
    // Ends the call under way cleanly; the sites not reached stay unread.
    void StopReading();
    void OpenSelectedFile();

protected:
    // Not while reading: the reading is stopped first.
    void reject() override;

private:
    void Advance();
    void TaskChanged(RX58Task& task);
    void TaskEnded(RX58Task& task, tasks::TaskOutcome outcome);
    void Finish();
    void ShowSites();
    void UpdateButtons();

    route::RouteReader& Reader;
    tasks::TaskRunner& Runner;
    std::filesystem::path SummaryFile;
    bool Reading = false;
    bool Stopping = false;
    bool Done = false;
    QString Chosen;

    QTableWidget* SitesTable = nullptr;
    QProgressBar* RouteProgress = nullptr;
    QLabel* RouteStatus = nullptr;
    QPushButton* ReadButton = nullptr;
    QPushButton* StopButton = nullptr;
    QPushButton* OpenButton = nullptr;
    QPushButton* CloseButton = nullptr;
    // A retry's pause: the next site is taken when it runs out.
    QTimer* RetryTimer = nullptr;
};
