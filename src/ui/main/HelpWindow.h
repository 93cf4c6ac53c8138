#pragma once

class QWidget;

namespace ui {

// Opens the user guide that ships inside the program in a window of its
// own beside the main window (one at a time).
void ShowUserGuide(QWidget* parent);

} // namespace ui
