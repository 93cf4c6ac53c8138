#pragma once

#include <QKeySequence>
#include <span>

class QAction;
class QMainWindow;
class QMenuBar;
class QToolBar;

// The window's actions as a table: object name, caption, hint, shortcut and
// icon. The menu and the toolbar are built from the same names in their
// order, so the three never disagree.
namespace ui {

struct ActionSpec {
    const char* Name; // object name
    const char* Caption;
    const char* Hint;                   // "short|long" gives the tooltip and the status tip
    QKeySequence::StandardKey Shortcut; // UnknownKey: none
    const char* ThemeIcon;              // freedesktop icon name
    const char* Fallback;               // shipped icon for desktops without that theme icon
};

std::span<const ActionSpec> MainActionSpecs();

// Makes every action of the table as a child of `owner`.
void CreateMainActions(QMainWindow& owner);

// The menus "Файл", "Инструменты", "Помощь" and the toolbar "ToolBar1",
// from the actions already made.
void BuildMainMenu(QMainWindow& owner, QMenuBar& menu);
void BuildMainToolBar(QMainWindow& owner, QToolBar& bar);

// Size of the toolbar pictures.
inline constexpr int ToolIconSize = 24;

} // namespace ui
