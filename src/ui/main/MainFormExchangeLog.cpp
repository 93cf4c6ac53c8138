#include "ui/log/TExchangeLogDock.h"
#include "ui/main/TMainForm.h"
#include "ui/queue/QtUiQueue.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

// The exchange log: a panel along the bottom, closed at first, opened and
// closed from the menu "Вид" (placed before "Помощь").

void TMainForm::CreateExchangeLog() {
    ExchangeLogDock = new TExchangeLogDock(*Queue, this);
    ExchangeLogDock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, ExchangeLogDock);
    ExchangeLogDock->hide();

    auto* view = new QMenu(QStringLiteral("Вид"), menuBar());
    view->setObjectName(QStringLiteral("ViewMenu"));
    view->addAction(ExchangeLogDock->toggleViewAction());
    const auto* help = menuBar()->findChild<QMenu*>(QStringLiteral("HelpMenu"));
    menuBar()->insertMenu(help ? help->menuAction() : nullptr, view);
}
