#include "ui/charts/TArchiveChartView.h"

TArchiveChartView::TArchiveChartView(const Edition&, int, QWidget* parent) : QWidget(parent) {}

TArchiveChartView::~TArchiveChartView() = default;

void TArchiveChartView::ShowRows(const views::ArchiveRows&) {}
