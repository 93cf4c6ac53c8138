#include "ui/charts/TArchiveViewSwitch.h"

#include "device/Rx58core.h"
#include "ui/charts/TArchiveChartView.h"
#include "views/ArchiveSeries.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

TArchiveViewSwitch::TArchiveViewSwitch(const Edition& edition, QWidget* table, QWidget* parent)
    : QWidget(parent), edition_(&edition), bar_(new QWidget(this)),
      tableButton_(new QToolButton(bar_)), chartButton_(new QToolButton(bar_)),
      stack_(new QStackedWidget(this)), table_(table) {
    tableButton_->setObjectName(QStringLiteral("TableModeButton"));
    chartButton_->setObjectName(QStringLiteral("ChartModeButton"));
    tableButton_->setText(QStringLiteral("Таблица"));
    chartButton_->setText(QStringLiteral("График"));
    auto* group = new QButtonGroup(this);
    for (QToolButton* b : {tableButton_, chartButton_}) {
        b->setCheckable(true);
        b->setAutoRaise(true);
        group->addButton(b);
    }
    tableButton_->setChecked(true);
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(2, 1, 2, 1);
    barLayout->setSpacing(2);
    barLayout->addWidget(tableButton_);
    barLayout->addWidget(chartButton_);
    barLayout->addStretch(1);

    stack_->addWidget(table);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar_);
    layout->addWidget(stack_, 1);
    bar_->hide();

    connect(tableButton_, &QToolButton::clicked, this, &TArchiveViewSwitch::ShowTable);
    connect(chartButton_, &QToolButton::clicked, this, &TArchiveViewSwitch::ShowChart);
}

void TArchiveViewSwitch::SetKind(int kind) {
    ShowTable();
    kind_ = kind;
    delete chart_;
    chart_ = nullptr;
    chartStale_ = true;
    bar_->setVisible(!views::ChartColumns(*edition_, kind).empty());
}

void TArchiveViewSwitch::RowsChanged(const views::ArchiveRows& rows) {
    rows_ = &rows;
    chartStale_ = true;
    if (ChartShown())
        ShowChart();
}

void TArchiveViewSwitch::ShowTable() {
    tableButton_->setChecked(true);
    stack_->setCurrentWidget(table_);
}

void TArchiveViewSwitch::ShowChart() {
    if (!bar_->isVisibleTo(this))
        return;
    chartButton_->setChecked(true);
    if (!chart_) {
        chart_ = new TArchiveChartView(*edition_, kind_, stack_);
        chart_->setObjectName(QStringLiteral("ArchiveChart"));
        stack_->addWidget(chart_);
    }
    stack_->setCurrentWidget(chart_);
    if (chartStale_ && rows_) {
        // Reading a long list takes a moment: say so.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        chart_->ShowRows(*rows_);
        QApplication::restoreOverrideCursor();
        chartStale_ = false;
    }
}

bool TArchiveViewSwitch::ChartShown() const {
    return chart_ && stack_->currentWidget() == chart_;
}
