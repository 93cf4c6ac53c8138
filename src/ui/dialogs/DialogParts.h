#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

// Pieces both settings dialogs are made of.
namespace ui {

// Gives a control its object name (the name tests and the report find it by).
template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

// The "OK" (BitBtn1, default) and "Отмена" (BitBtn2) buttons that close the
// dialog, right-aligned in a row.
QHBoxLayout* OkCancelRow(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel);

} // namespace ui
