#pragma once

#include "editions/Edition.h"

#include <memory>

class QMessageBox;
class QWidget;

namespace ui {

// The "О программе" box of the edition: the program's name and version.
std::unique_ptr<QMessageBox> MakeAboutBox(const Edition& edition, QWidget* parent);

} // namespace ui
