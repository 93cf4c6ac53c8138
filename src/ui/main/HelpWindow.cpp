/*
 * Shows the user guide, bundled as a Qt resource, in a non-modal dialog, and reuses an open one
 * found under the same parent.
 */
#include "ui/main/HelpWindow.h"

#include <QDialog>
#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace ui {

void ShowUserGuide(QWidget* parent) {
    const QString name = QStringLiteral("HelpWindow");
    // The open window is looked up only when there is a parent. Without one, each call opens a new
    // window.
    if (parent)
        if (auto* open = parent->findChild<QDialog*>(name)) {
            open->raise();
            open->activateWindow();
            return;
        }
    auto* window = new QDialog(parent);
    window->setObjectName(name);
    // The dialog deletes itself on close, so the next call finds none and builds a fresh one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Справка"));
    auto* browser = new QTextBrowser(window);
    browser->setObjectName(QStringLiteral("GuideText"));
    browser->setOpenExternalLinks(true);
    QFile guide(QStringLiteral(":/guide/guide.md"));
    // If the resource cannot be opened, a plain notice is shown instead of the guide.
    if (guide.open(QIODevice::ReadOnly))
        browser->setMarkdown(QString::fromUtf8(guide.readAll()));
    else
        browser->setPlainText(QStringLiteral("Руководство пользователя не найдено."));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    window->resize(720, 640);
    window->show();
}

} // namespace ui
