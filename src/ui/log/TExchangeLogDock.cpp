/*
 * Builds the exchange-log panel: a toolbar and a read-only table over an ExchangeLogModel, with
 * copy, select-all, save and clear actions. The panel's toggle action switches the model's sink
 * between listening and not. Copy and save both go through LinesText, which takes the model's text
 * of every line or of the selected rows only. Before each insert the view notes whether it sits at
 * the bottom, and it follows the new rows only in that case.
 */
#include "ui/log/TExchangeLogDock.h"

#include "persistence/ArchiveFileError.h"
#include "persistence/AtomicFile.h"
#include "ui/log/ExchangeLogModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace {

// The widest text each column usually holds, for its width.
constexpr const char* ColumnSamples[ExchangeLogModel::ColCount] = {
    "00:00:00.000 ",
    "→ ",
    "00 03 00 00 00 5E C5 E3 00 ",
    "Страница: суточный архив, с записи 300, записей до 255 ",
    "ошибка CRC  ",
    "1009 мс "};

} // namespace

TExchangeLogDock::TExchangeLogDock(platform::UiQueue& queue, QWidget* parent)
    : QDockWidget(QStringLiteral("Журнал обмена"), parent) {
    setObjectName(QStringLiteral("ExchangeLogDock"));
    // Parented to the dock, so it is destroyed with it. It must exist before CreateView binds the
    // view to it.
    LogModel = new ExchangeLogModel(queue, this);
    CreateView();
    // Must come after CreateView: it looks up that toolbar by object name and adds every action to
    // View.
    CreateActions();
    QAction* toggle = toggleViewAction();
    toggle->setObjectName(QStringLiteral("ExchangeLogAction"));
    toggle->setText(QStringLiteral("Журнал обмена"));
    toggle->setStatusTip(QStringLiteral("Показать или скрыть журнал обмена с прибором"));
    // The sink's listening follows the toggle's checked state. Until the toggle first fires, the
    // sink keeps the state the model gave it.
    connect(toggle, &QAction::toggled, this,
            [this](bool open) { LogModel->Sink()->SetListening(open); });
}

std::shared_ptr<channels::ExchangeSink> TExchangeLogDock::Sink() const {
    // The model's QueuedExchangeSink, handed out as its ExchangeSink base.
    return LogModel->Sink();
}

void TExchangeLogDock::CreateView() {
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QToolBar(body);
    bar->setObjectName(QStringLiteral("ExchangeLogToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);

    View = new QTableView(body);
    View->setObjectName(QStringLiteral("ExchangeLogView"));
    View->setModel(LogModel);
    View->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setSelectionMode(QAbstractItemView::ExtendedSelection);
    View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View->setShowGrid(false);
    View->setWordWrap(false);
    View->setTextElideMode(Qt::ElideRight);
    View->setContextMenuPolicy(Qt::ActionsContextMenu);
    View->verticalHeader()->hide();
    const QFontMetrics metrics(View->font());
    View->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is fixed at the font height plus 4 pixels, which keeps every line to one row.
    View->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    QHeaderView* header = View->horizontalHeader();
    header->setHighlightSections(false);
    // Twice the style's focus-frame margin plus 8 pixels. With a margin of 2, each column gets its
    // sample's width plus 12.
    const int padding = 2 * View->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    // Columns are sized once from the samples in the view's fixed font. Afterwards only the
    // direction column is locked, and the meaning column stretches to take the rest.
    for (int column = 0; column < ExchangeLogModel::ColCount; ++column)
        header->resizeSection(
            column, metrics.horizontalAdvance(QString::fromUtf8(ColumnSamples[column])) + padding);
    header->setSectionResizeMode(ExchangeLogModel::ColDirection, QHeaderView::Fixed);
    // The round-trip column stays at its sample width; extra width goes to the meaning column
    // instead.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ExchangeLogModel::ColMeaning, QHeaderView::Stretch);
    // Lets eventFilter see the view's key presses before the table handles them.
    View->installEventFilter(this);
    layout->addWidget(View, 1);
    setWidget(body);

    // New lines are followed while the newest is in sight; a user who
    // scrolled back to read keeps his place.
    connect(LogModel, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        // Read before the insert, because the insert raises the maximum. An empty or unscrolled
        // table has value equal to maximum and so keeps following.
        const QScrollBar* bar = View->verticalScrollBar();
        Following = bar->value() == bar->maximum();
    });
    connect(LogModel, &QAbstractItemModel::rowsInserted, this, [this] {
        if (Following)
            View->scrollToBottom();
    });
}

void TExchangeLogDock::CreateActions() {
    // A null Slot means the action selects every row of the view.
    struct Spec {
        const char* Name;
        const char* Caption;
        QKeySequence::StandardKey Key;
        void (TExchangeLogDock::*Slot)();
        bool OnBar;
    };
    const Spec specs[] = {
        {"ExchangeLogCopyAction", "Копировать", QKeySequence::Copy, &TExchangeLogDock::CopyExecute,
         true},
        {"ExchangeLogSelectAllAction", "Выделить всё", QKeySequence::SelectAll, nullptr, false},
        {"ExchangeLogSaveAction", "Сохранить как текст…", QKeySequence::UnknownKey,
         &TExchangeLogDock::SaveAsTextExecute, true},
        {"ExchangeLogClearAction", "Очистить", QKeySequence::UnknownKey,
         &TExchangeLogDock::ClearExecute, true},
    };
    auto* bar = findChild<QToolBar*>(QStringLiteral("ExchangeLogToolBar"));
    for (const Spec& spec : specs) {
        auto* action = new QAction(QString::fromUtf8(spec.Caption), this);
        action->setObjectName(QString::fromUtf8(spec.Name));
        if (spec.Key != QKeySequence::UnknownKey) {
            action->setShortcut(QKeySequence(spec.Key));
            // Shortcuts of these actions fire only while focus is in the view or its children, so
            // they do not collide with the main window's.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        if (spec.Slot)
            connect(action, &QAction::triggered, this, spec.Slot);
        else
            connect(action, &QAction::triggered, View, &QAbstractItemView::selectAll);
        // Adding the actions to the view puts them in its context menu, because of
        // ActionsContextMenu, and makes their shortcuts work there.
        View->addAction(action);
        if (spec.OnBar)
            bar->addAction(action);
    }
}

bool TExchangeLogDock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == View && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // Returning true consumes the key press, so the table never runs its own copy. Other
        // events go on to the base class.
        CopyExecute();
        return true;
    }
    return QDockWidget::eventFilter(watched, event);
}

QString TExchangeLogDock::LinesText(bool selectedOnly) const {
    const views::ExchangeLogLines& lines = LogModel->Lines();
    if (!selectedOnly)
        return QString::fromStdString(lines.Text());
    // selectedIndexes gives one index per cell, six per selected row. The set keeps each row once,
    // in ascending order, so the text follows the table however the selection was made.
    std::set<int> rows;
    for (const QModelIndex& index : View->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    std::string text;
    for (int row : rows)
        text += lines.Text(static_cast<std::size_t>(row), 1);
    return QString::fromStdString(text);
}

void TExchangeLogDock::CopyExecute() {
    const QString text = LinesText(true);
    // With nothing selected the clipboard is left untouched.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

QString TExchangeLogDock::SaveAsText(const QString& path) const {
    const std::string text = LinesText(false).toStdString();
    persistence::AtomicFileWriter file;
    // The steps short-circuit, so a failed Open or Write skips the later ones.
    if (file.Open(path.toStdString()) && file.Write(text.data(), text.size()) && file.Commit())
        return {};
    // The writer's error code is taken first; then Discard is called, whichever step failed, and
    // the code becomes the user's message together with the path.
    const int error = file.Error();
    file.Discard();
    return QStringLiteral("Не удалось сохранить журнал обмена «%1»: %2")
        .arg(path, QString::fromStdString(persistence::FileSystemErrorText(error)));
}

void TExchangeLogDock::SaveAsTextExecute() {
    // The default name carries the local time as yyMMdd_HHmmss: two-digit year, month, day, hours,
    // minutes, seconds.
    const QString name =
        QStringLiteral("журнал_обмена_%1.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd_HHmmss")));
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Сохранить журнал обмена"), QDir::home().filePath(name),
        QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*)"));
    // A cancelled dialog gives an empty path.
    if (path.isEmpty())
        return;
    if (const QString problem = SaveAsText(path); !problem.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Журнал обмена"), problem,
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("FileErrorBox"));
        box.exec();
    }
}

void TExchangeLogDock::ClearExecute() {
    // Only the model is cleared; the sink's listening state is left as it is.
    LogModel->Clear();
}
