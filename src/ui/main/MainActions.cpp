/*
 * Holds the main window's action table and turns it into QActions, menus and a toolbar.
 * CreateMainActions must run first: it makes each action a direct child of the window, named after
 * its spec. The menu and toolbar builders then look actions up by those names and skip, without
 * notice, any name not found. A null name in their lists becomes a separator.
 */
#include "ui/main/MainActions.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace ui {

namespace {

using K = QKeySequence::StandardKey;

// Creation follows this table's order; the place in the menus and on the toolbar comes only from
// the name lists below. An entry with an empty theme icon gets no icon.
constexpr ActionSpec Specs[] = {
    {"FileOpen", "Открыть файл", "Открыть|Открыть файл архива", K::Open, "document-open",
     ":/icons/document-open.png"},
    {"FileSaveAs", "Сохранить как...", "Сохранить|Сохранить файл архива", K::Save,
     "document-save-as", ":/icons/document-save-as.png"},
    {"ExcelExport", "Экспорт в Excel", "", K::UnknownKey, "x-office-spreadsheet",
     ":/icons/x-office-spreadsheet.png"},
    {"FileExit", "Выход", "Exit|Quits the application", K::UnknownKey, "application-exit",
     ":/icons/application-exit.png"},
    {"ReadAllDataAction", "Считать данные", "Считать данные", K::UnknownKey, "go-down",
     ":/icons/go-down.png"},
    {"SetSetupParamsAction", "Установить настроечные параметры", "Установить настроечные параметры",
     K::UnknownKey, "go-up", ":/icons/go-up.png"},
    {"MonitoringAction", "Мониторинг", "Мониторинг", K::UnknownKey, "view-refresh",
     ":/icons/view-refresh.png"},
    {"CancelAction", "Отмена обмена", "Отмена обмена", K::UnknownKey, "process-stop",
     ":/icons/process-stop.png"},
    {"RouteAction", "Маршрут…", "Маршрут|Считать по очереди приборы маршрута", K::UnknownKey, "",
     ""},
    {"ChanelTypeAction", "Настройка подключения", "Настройка подключения", K::UnknownKey,
     "preferences-system", ":/icons/preferences-system.png"},
    {"SetCurrentTime", "Установить текущее время", "", K::UnknownKey, "appointment-new",
     ":/icons/appointment-new.png"},
    {"ClearArchive", "Сброс архива", "", K::UnknownKey, "edit-delete", ":/icons/edit-delete.png"},
    {"InfoAction", "О программе", "", K::UnknownKey, "help-about", ":/icons/help-about.png"},
    {"HelpAction", "Справка", "", K::UnknownKey, "help-contents", ":/icons/help-contents.png"},
    // Started by the calibration view's buttons; in no menu.
    {"ReadCalibrParamsAction", "Считать калибровки", "", K::UnknownKey, "", ""},
    {"WriteCalibrParamsAction", "Записать калибровки", "", K::UnknownKey, "", ""},
};

QAction* Find(QMainWindow& owner, const char* name) {
    // Direct children only, so an action with the same name deeper in the window's tree, such as
    // one owned by a dock, is never picked up.
    return owner.findChild<QAction*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
}

// Null names are separators.
void AddInOrder(QMainWindow& owner, QWidget& target, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (!name) {
            // Separators are added only to a QMenu or a QToolBar; any other target ignores them.
            if (auto* menu = qobject_cast<QMenu*>(&target))
                menu->addSeparator();
            else if (auto* bar = qobject_cast<QToolBar*>(&target))
                bar->addSeparator();
            continue;
        }
        // A name with no action is skipped without notice.
        if (QAction* action = Find(owner, name))
            target.addAction(action);
    }
}

} // namespace

std::span<const ActionSpec> MainActionSpecs() {
    // The span covers the whole static table and stays valid for the program's lifetime.
    return Specs;
}

void CreateMainActions(QMainWindow& owner) {
    for (const ActionSpec& spec : Specs) {
        auto* action = new QAction(QString::fromUtf8(spec.Caption), &owner);
        action->setObjectName(QString::fromUtf8(spec.Name));
        const QString hint = QString::fromUtf8(spec.Hint);
        if (!hint.isEmpty()) {
            // "Short|long": the short part is the tooltip, the long one the
            // status-bar tip; a hint without a bar is both.
            const qsizetype bar = hint.indexOf(u'|');
            action->setToolTip(bar < 0 ? hint : hint.left(bar));
            action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
        }
        if (spec.Shortcut != K::UnknownKey)
            action->setShortcut(QKeySequence(spec.Shortcut));
        // An empty ThemeIcon leaves the action without an icon. Otherwise the shipped resource is
        // used when the desktop theme has no such icon.
        if (*spec.ThemeIcon)
            action->setIcon(QIcon::fromTheme(QString::fromUtf8(spec.ThemeIcon),
                                             QIcon(QString::fromUtf8(spec.Fallback))));
    }
}

void BuildMainMenu(QMainWindow& owner, QMenuBar& menu) {
    QMenu* file = menu.addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("FileMenu"));
    AddInOrder(owner, *file, {"FileOpen", "FileSaveAs", "ExcelExport", nullptr, "FileExit"});
    QMenu* tools = menu.addMenu(QStringLiteral("Инструменты"));
    tools->setObjectName(QStringLiteral("ToolsMenu"));
    // RouteAction, SetCurrentTime and ClearArchive appear only in this menu, not on the toolbar.
    // The two calibration actions are in neither.
    AddInOrder(owner, *tools,
               {"ReadAllDataAction", "SetSetupParamsAction", "MonitoringAction", "RouteAction",
                nullptr, "ChanelTypeAction", nullptr, "SetCurrentTime", "ClearArchive", nullptr,
                "CancelAction"});
    QMenu* help = menu.addMenu(QStringLiteral("Помощь"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    AddInOrder(owner, *help, {"HelpAction", "InfoAction"});
}

void BuildMainToolBar(QMainWindow& owner, QToolBar& bar) {
    // Square pictures of ToolIconSize pixels a side.
    bar.setIconSize(QSize(ToolIconSize, ToolIconSize));
    AddInOrder(owner, bar,
               {"FileOpen", "FileSaveAs", "ExcelExport", nullptr, "ReadAllDataAction",
                "SetSetupParamsAction", "MonitoringAction", "CancelAction", nullptr,
                "ChanelTypeAction", nullptr, "InfoAction", "HelpAction"});
}

} // namespace ui
