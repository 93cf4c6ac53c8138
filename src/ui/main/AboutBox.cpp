#include "ui/main/AboutBox.h"

#include "ui/main/EditionTexts.h"

#include <QMessageBox>

namespace ui {

// Builds the edition's About box: no icon, the fixed application title and the edition's about
// text. The caller owns the box and decides how to show it.
std::unique_ptr<QMessageBox> MakeAboutBox(const Edition& edition, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::NoIcon, QString::fromUtf8(ApplicationTitle),
        QString::fromStdString(AboutText(edition)), QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("AboutBox"));
    return box;
}

} // namespace ui
