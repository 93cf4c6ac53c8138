/*
 * Builds the OK and Отмена buttons that accept or reject a dialog, names them so they can be
 * found, and returns them in a right-aligned row for the caller to add to its layout.
 */
#include "ui/dialogs/DialogParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace ui {

QHBoxLayout* OkCancelRow(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel) {
    ok = Named(new QPushButton(QStringLiteral("OK"), &dialog), "BitBtn1");
    ok->setDefault(true);
    cancel = Named(new QPushButton(QStringLiteral("Отмена"), &dialog), "BitBtn2");
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace ui
