/*
 * Reads the route's sites one after another through the window's task runner. Advance asks the
 * RouteReader what comes next: it installs the read task for a site, waits on RetryTimer before a
 * retry, or finishes. The runner reports back through TaskChanged, which shows progress and
 * status, and TaskEnded, which hands the outcome to the reader and queues the next Advance. The
 * flags Reading, Stopping and Done decide which steps may run. StartReading works once;
 * StopReading has the runner stop the current task and then settles it as interrupted. Finish
 * writes the summary file and leaves the dialog done, so reading cannot restart. ShowSites redraws
 * the table from the reader's results after each change.
 */
#include "ui/dialogs/TRouteDialog.h"

#include "route/SiteConnection.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using Clock = route::RouteReader::Clock;

// Uses the explicit length, so the whole string is decoded as UTF-8.
QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The error text replaces the state name only for a failed result that is not being read at that
// moment. While a site is read again, its state name hides its earlier error.
QString StateText(const route::SiteResult& result) {
    if (!result.Ok() && !result.Error.empty() && result.State != route::SiteState::Reading)
        return Utf8(result.Error);
    return QString::fromUtf8(route::StateText(result.State));
}

// The order must match the header labels and the cells array in ShowSites; cCount, here 7, sizes
// both.
enum Column { cName, cLink, cAddress, cState, cRecords, cSeconds, cFile, cCount };

} // namespace

TRouteDialog::TRouteDialog(route::RouteReader& reader, tasks::TaskRunner& runner,
                           std::filesystem::path summaryFile, QWidget* parent)
    : QDialog(parent), Reader(reader), Runner(runner), SummaryFile(std::move(summaryFile)) {
    setObjectName(QStringLiteral("RouteDialog"));
    setWindowTitle(QStringLiteral("Маршрут"));
    resize(1180, 440);

    // Starts with no rows; ShowSites sets the row count from the reader's results.
    SitesTable = new QTableWidget(0, cCount, this);
    SitesTable->setObjectName(QStringLiteral("SitesTable"));
    SitesTable->setHorizontalHeaderLabels({QStringLiteral("Участок"), QStringLiteral("Связь"),
                                           QStringLiteral("Адрес"), QStringLiteral("Состояние"),
                                           QStringLiteral("Записей ч/с/м/ж"),
                                           QStringLiteral("На линии, с"), QStringLiteral("Файл")});
    SitesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SitesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time; OpenSelectedFile uses the current row.
    SitesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    SitesTable->horizontalHeader()->setStretchLastSection(true);
    SitesTable->verticalHeader()->setVisible(false);
    SitesTable->setWordWrap(true);
    SitesTable->setTextElideMode(Qt::ElideMiddle);

    RouteProgress = new QProgressBar(this);
    RouteProgress->setObjectName(QStringLiteral("RouteProgress"));
    RouteProgress->setRange(0, 100);
    RouteProgress->setValue(0);
    RouteStatus = new QLabel(this);
    RouteStatus->setObjectName(QStringLiteral("RouteStatus"));

    ReadButton = new QPushButton(QStringLiteral("Считать"), this);
    ReadButton->setObjectName(QStringLiteral("ReadButton"));
    StopButton = new QPushButton(QStringLiteral("Остановить"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    OpenButton = new QPushButton(QStringLiteral("Открыть файл"), this);
    OpenButton->setObjectName(QStringLiteral("OpenButton"));
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ReadButton);
    buttons->addWidget(StopButton);
    buttons->addStretch();
    buttons->addWidget(OpenButton);
    buttons->addWidget(CloseButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SitesTable);
    layout->addWidget(RouteProgress);
    layout->addWidget(RouteStatus);
    layout->addLayout(buttons);

    RetryTimer = new QTimer(this);
    // Each wait arms the timer once; when it times out, Advance asks the reader for the next step.
    RetryTimer->setSingleShot(true);
    connect(RetryTimer, &QTimer::timeout, this, &TRouteDialog::Advance);
    connect(ReadButton, &QPushButton::clicked, this, &TRouteDialog::StartReading);
    connect(StopButton, &QPushButton::clicked, this, &TRouteDialog::StopReading);
    connect(OpenButton, &QPushButton::clicked, this, &TRouteDialog::OpenSelectedFile);
    // Goes through the reject override, which ignores the request while reading.
    connect(CloseButton, &QPushButton::clicked, this, &TRouteDialog::reject);
    connect(SitesTable, &QTableWidget::itemSelectionChanged, this, &TRouteDialog::UpdateButtons);
    connect(SitesTable, &QTableWidget::cellDoubleClicked, this, &TRouteDialog::OpenSelectedFile);

    // The runner's events come to this dialog while it exists. The lambdas capture this, so the
    // destructor installs an empty set before the dialog goes away.
    Runner.SetEvents({[this](RX58Task& task) { TaskChanged(task); },
                      [this](RX58Task& task, tasks::TaskOutcome o) { TaskEnded(task, o); }});
    ShowSites();
    UpdateButtons();
}

TRouteDialog::~TRouteDialog() {
    Runner.SetEvents({});
}

void TRouteDialog::StartReading() {
    // Done stops a second run: once finished, the dialog stays finished.
    if (Reading || Done)
        return;
    Reading = true;
    UpdateButtons();
    Advance();
}

void TRouteDialog::Advance() {
    // A timer or queued call may arrive after stopping began; this guard keeps a new task from
    // being installed then.
    if (!Reading || Stopping)
        return;
    route::RouteReader::Next next = Reader.Advance(Clock::now());
    switch (next.What) {
    case route::RouteReader::Next::Read: {
        // After a Read answer the reader has a current site, whose name is shown.
        const std::size_t index = *Reader.Current();
        RouteProgress->setValue(0);
        RouteStatus->setText(
            QStringLiteral("Участок «%1»").arg(Utf8(Reader.Results()[index].Name)));
        // The runner takes the task over; its progress and end come back through TaskChanged and
        // TaskEnded.
        Runner.Install(std::move(next.Task));
        ShowSites();
        break;
    }
    case route::RouteReader::Next::Wait: {
        // Shown in whole seconds, rounded up and at least 1: 1500 ms gives 2 s, and a deadline
        // already passed gives 1 s. The timer waits at least 1 ms.
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next.WaitUntil - Clock::now());
        RouteStatus->setText(QStringLiteral("Повтор через %1 с")
                                 .arg(std::max<long long>(1, (wait.count() + 999) / 1000)));
        RetryTimer->start(static_cast<int>(std::max<long long>(wait.count(), 1)));
        break;
    }
    case route::RouteReader::Next::Finished:
        Finish();
        break;
    }
}

void TRouteDialog::TaskChanged(RX58Task& task) {
    // Kept to the bar's range: a reported 130 shows as 100, and -5 as 0.
    RouteProgress->setValue(std::clamp(task.GetProgress(), 0, 100));
    if (const auto index = Reader.Current())
        RouteStatus->setText(
            QStringLiteral("Участок «%1»: %2")
                .arg(Utf8(Reader.Results()[*index].Name), Utf8(task.GetStatusText())));
}

void TRouteDialog::TaskEnded(RX58Task& task, tasks::TaskOutcome outcome) {
    // While stopping, the stop callback settles the current site instead.
    if (Stopping)
        return; // the stop's own handler settles the site
    // Only a Done outcome counts as done; any other outcome is passed to the reader as a failure,
    // together with the task installed from the reader's Next.
    Reader.Ended(outcome == tasks::TaskOutcome::Done ? route::VisitEnd::Done
                                                     : route::VisitEnd::Failed,
                 static_cast<RX58ReadAllParamsTask&>(task), Clock::now());
    // Redrawn before the next site starts, so the ended site's state and records show at once.
    ShowSites();
    // Not from inside the runner's tick: the next task is installed anew.
    QTimer::singleShot(0, this, &TRouteDialog::Advance);
}

void TRouteDialog::StopReading() {
    if (!Reading || Stopping)
        return;
    // Set first, so that TaskEnded and Advance ignore anything that arrives while the runner
    // stops.
    Stopping = true;
    // A pending retry pause must not start another site.
    RetryTimer->stop();
    UpdateButtons();
    RouteStatus->setText(QStringLiteral("Остановка…"));
    Runner.Stop([this](tasks::StopOutcome) {
        // Without a current site or a task left in the runner (for example, a stop during a retry
        // pause), there is no visit to mark as interrupted; the reader is only stopped.
        if (Reader.Current() && Runner.Task())
            Reader.Ended(route::VisitEnd::Interrupted,
                         static_cast<RX58ReadAllParamsTask&>(*Runner.Task()), Clock::now());
        Reader.Stop();
        Finish();
    });
}

void TRouteDialog::Finish() {
    // All flags are settled here whether the route ended or was stopped; Done keeps Read disabled.
    Reading = false;
    Stopping = false;
    Done = true;
    RetryTimer->stop();
    // Counts the successful sites against the route's total: 3 good sites of 5 give "Считано
    // участков: 3 из 5".
    QString text = QStringLiteral("Считано участков: %1 из %2")
                       .arg(std::count_if(Reader.Results().begin(), Reader.Results().end(),
                                          [](const route::SiteResult& r) { return r.Ok(); }))
                       .arg(Reader.Total());
    // A failed write does not leave Finish: the error text is shown where the summary's path would
    // be.
    try {
        route::WriteSummaryFile(SummaryFile, Reader.Results());
        text += QStringLiteral("; сводка: %1").arg(QString::fromStdString(SummaryFile.string()));
    } catch (const std::exception& e) {
        text += QStringLiteral("; %1").arg(QString::fromUtf8(e.what()));
    }
    RouteStatus->setText(text);
    RouteProgress->setValue(100);
    ShowSites();
    UpdateButtons();
}

void TRouteDialog::ShowSites() {
    // Each result is matched to the first route site with the same name, which supplies the link
    // text and the address.
    const auto& results = Reader.Results();
    const auto& sites = Reader.GetRoute().Sites;
    SitesTable->setRowCount(static_cast<int>(results.size()));
    for (std::size_t i = 0; i < results.size(); ++i) {
        const route::SiteResult& r = results[i];
        const auto site = std::find_if(sites.begin(), sites.end(),
                                       [&](const route::RouteSite& s) { return s.Name == r.Name; });
        // The records cell shows four counts separated by slashes, e.g. "24/1/0/3", and the
        // seconds have one decimal.
        const QString cells[cCount] = {
            Utf8(r.Name),
            Utf8(route::LinkText(*site)),
            QString::number(site->Address),
            StateText(r),
            QStringLiteral("%1/%2/%3/%4")
                .arg(r.Records[0])
                .arg(r.Records[1])
                .arg(r.Records[2])
                .arg(r.Records[3]),
            QString::number(r.Seconds, 'f', 1),
            // In the site's own folder within the route's: the name says it.
            r.File ? QString::fromStdString(r.File->filename().string()) : QString(),
        };
        for (int c = 0; c < cCount; ++c) {
            auto* item = SitesTable->item(static_cast<int>(i), c);
            // Items are made only for new rows; existing ones are reused and only their text
            // changes.
            if (!item) {
                item = new QTableWidgetItem;
                SitesTable->setItem(static_cast<int>(i), c, item);
            }
            item->setText(cells[c]);
        }
        // The whole text where a column may be too narrow for it.
        SitesTable->item(static_cast<int>(i), cState)->setToolTip(cells[cState]);
        // The cell shows the file name, and the tooltip shows the full path.
        SitesTable->item(static_cast<int>(i), cFile)
            ->setToolTip(r.File ? QString::fromStdString(r.File->string()) : QString());
    }
    SitesTable->resizeColumnsToContents();
    // A failure's text with its reason is long: it wraps within its column
    // rather than pushing the records and the file out of sight.
    const int widest[][2] = {{cLink, 220}, {cState, 300}};
    // The caps apply after sizing to contents, so a state text measured at 450 pixels is cut to
    // 300 and wraps.
    for (const auto& [column, width] : widest)
        if (SitesTable->columnWidth(column) > width)
            SitesTable->setColumnWidth(column, width);
    // Row heights are fitted after the caps, so the wrapped lines fit.
    SitesTable->resizeRowsToContents();
}

void TRouteDialog::UpdateButtons() {
    // Read only before the first run; Stop only while reading and not already stopping; Close
    // never while reading.
    ReadButton->setEnabled(!Reading && !Done);
    StopButton->setEnabled(Reading && !Stopping);
    CloseButton->setEnabled(!Reading);
    const int row = SitesTable->currentRow();
    const bool hasFile = row >= 0 && row < static_cast<int>(Reader.Results().size()) &&
                         Reader.Results()[static_cast<std::size_t>(row)].File.has_value() &&
                         SitesTable->selectionModel()->hasSelection();
    OpenButton->setEnabled(!Reading && hasFile);
}

// Also reached by double-click, whose row and column arguments are not used.
void TRouteDialog::OpenSelectedFile() {
    const int row = SitesTable->currentRow();
    if (Reading || row < 0 || row >= static_cast<int>(Reader.Results().size()))
        return;
    const auto& file = Reader.Results()[static_cast<std::size_t>(row)].File;
    if (!file)
        return;
    // The caller reads the full path through ChosenFile after the dialog is accepted.
    Chosen = QString::fromStdString(file->string());
    accept();
}

void TRouteDialog::reject() {
    // Escape and the window's close button also go through reject in QDialog, so none of them
    // closes the dialog during a reading.
    if (Reading)
        return;
    QDialog::reject();
}
