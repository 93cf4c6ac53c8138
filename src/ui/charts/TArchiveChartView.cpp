#include "ui/charts/TArchiveChartView.h"

#include "device/Rx58core.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Day 0 of the decoder's date values.
const QDate DayZero(1899, 12, 30);

// Dates are the device's local clock readings: they are placed on the axis
// as local times, so the axis labels read as the table does.
qint64 ToMsecs(double days) {
    const double whole = std::floor(days);
    const auto minutes = static_cast<int>(std::lround((days - whole) * 24 * 60));
    const QDateTime at(DayZero.addDays(static_cast<qint64>(whole)), QTime(0, 0));
    return at.addSecs(minutes * 60LL).toMSecsSinceEpoch();
}

double ToDays(qint64 msecs) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs);
    return static_cast<double>(DayZero.daysTo(at.date())) +
           at.time().msecsSinceStartOfDay() / 86'400'000.0;
}

// Colours that stay apart from each other on white and in print.
const QColor LineColours[] = {
    QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
    QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
    QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
    QColor(0x17, 0xbe, 0xcf),
};

// Pixels per date label, so labels never run into each other.
constexpr int PixelsPerDateLabel = 110;
constexpr int MaxDateLabels = 12;

// Steps between date labels that fall on whole hours and days (in days).
// Longer ranges keep evenly spread labels: months differ in length.
constexpr double DateSteps[] = {1.0 / 24, 2.0 / 24, 3.0 / 24, 6.0 / 24, 12.0 / 24, 1, 2, 7, 14};

int DateLabelsFor(int pixels) {
    return std::clamp(pixels / PixelsPerDateLabel + 1, 2, MaxDateLabels);
}

// The smallest step that spreads [from, to] over at most `labels` labels
// once widened to whole steps; 0 when none does.
double DateStep(double from, double to, int labels) {
    for (double step : DateSteps)
        if (std::ceil(to / step - 1e-6) - std::floor(from / step + 1e-6) <= labels - 1)
            return step;
    return 0;
}

bool OnStep(double date, double step) {
    return std::abs(date / step - std::round(date / step)) < 1e-4;
}

// printf decimals that tell the value labels `interval` apart.
int DecimalsFor(double interval) {
    if (!(interval > 0))
        return 0;
    return std::clamp(static_cast<int>(-std::floor(std::log10(interval) + 1e-9)), 0, 4);
}

const char* KindTitle(int kind) {
    switch (kind) {
    case device::akHourly:
        return "Часовой архив";
    case device::akDaily:
        return "Суточный архив";
    case device::akMonthly:
        return "Месячный архив";
    case device::akDailyTotals:
        return "Итоговый суточный архив";
    case device::akMonthlyTotals:
        return "Итоговый месячный архив";
    default:
        return "";
    }
}

} // namespace

TArchiveChartView::TArchiveChartView(const Edition& edition, int kind, QWidget* parent)
    : QWidget(parent), edition_(&edition), kind_(kind),
      columns_(views::ChartColumns(edition, kind)), columnList_(new QListWidget(this)),
      chart_(new QChart), chartView_(new QChartView(chart_, this)), axisX_(new QDateTimeAxis),
      axisY_(new QValueAxis), hoverLabel_(new QLabel(this)),
      resetButton_(new QPushButton(QStringLiteral("Весь период"), this)),
      saveButton_(new QPushButton(QStringLiteral("Сохранить график..."), this)),
      redrawTimer_(new QTimer(this)) {
    columnList_->setObjectName(QStringLiteral("ChartColumnList"));
    chartView_->setObjectName(QStringLiteral("ChartView"));
    hoverLabel_->setObjectName(QStringLiteral("ChartHoverLabel"));
    resetButton_->setObjectName(QStringLiteral("ChartResetZoomButton"));
    saveButton_->setObjectName(QStringLiteral("ChartSaveButton"));

    for (const auto& column : columns_) {
        auto* item = new QListWidgetItem(QString::fromStdString(column.Caption), columnList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (columnList_->count() > 0)
        columnList_->item(0)->setCheckState(Qt::Checked);
    columnList_->setToolTip(QStringLiteral("Отметьте графы, которые нужно показать"));
    const int listWidth = columnList_->sizeHintForColumn(0) + 2 * columnList_->frameWidth() +
                          columnList_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    columnList_->setFixedWidth(std::max(listWidth, 110));

    chart_->setTitle(QString::fromUtf8(KindTitle(kind)));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    axisX_->setFormat(DateFormat());
    axisX_->setTitleText(QStringLiteral("Дата"));
    axisX_->setLabelsAngle(-45);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setRubberBand(QChartView::HorizontalRubberBand);
    chartView_->setMouseTracking(true);
    chartView_->viewport()->setMouseTracking(true);
    chartView_->viewport()->installEventFilter(this);
    chartView_->installEventFilter(this);
    chartView_->setFocusPolicy(Qt::StrongFocus);
    chartView_->setToolTip(
        QStringLiteral("Колесо мыши или рамка левой кнопкой — масштаб, правая кнопка — "
                       "назад, стрелки — сдвиг"));

    hoverLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hoverLabel_->setText(HoverHint());
    hoverLabel_->setMinimumWidth(10);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(hoverLabel_, 1);
    buttons->addWidget(resetButton_);
    buttons->addWidget(saveButton_);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(chartView_, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(columnList_);
    layout->addLayout(right, 1);

    redrawTimer_->setSingleShot(true);
    redrawTimer_->setInterval(0);
    connect(redrawTimer_, &QTimer::timeout, this, &TArchiveChartView::Redraw);
    connect(axisX_, &QDateTimeAxis::rangeChanged, this, [this] {
        if (!resetting_)
            wholeRange_ = false; // the user zoomed or panned
        ScheduleRedraw();
    });
    // A new width draws a new number of pixels: reduce again at once, so a
    // chart grabbed right after a resize is not drawn for the old width.
    // The whole range is widened to whole steps for the new width too.
    connect(chart_, &QChart::plotAreaChanged, this, [this] {
        if (redrawing_ || resetting_)
            return;
        if (wholeRange_)
            ResetZoom();
        else
            RedrawNow();
    });
    connect(columnList_, &QListWidget::itemChanged, this, [this] { RebuildLines(); });
    connect(resetButton_, &QPushButton::clicked, this, &TArchiveChartView::ResetZoom);
    connect(saveButton_, &QPushButton::clicked, this, &TArchiveChartView::SaveChartAs);
    RebuildLines();
}

TArchiveChartView::~TArchiveChartView() = default;

QString TArchiveChartView::HoverHint() {
    return QStringLiteral("Наведите указатель на график, чтобы увидеть значения записи");
}

QString TArchiveChartView::DateFormat() const {
    switch (kind_) {
    case device::akHourly:
        return QStringLiteral("dd/MM/yy HH:mm");
    case device::akMonthly:
    case device::akMonthlyTotals:
        return QStringLiteral("MM/yy");
    default:
        return QStringLiteral("dd/MM/yy");
    }
}

void TArchiveChartView::ShowRows(const views::ArchiveRows& rows) {
    rows_.emplace(rows);
    BuildSeries();
    ResetZoom();
}

void TArchiveChartView::BuildSeries() {
    std::vector<int> columns;
    for (const auto& c : columns_)
        columns.push_back(c.Column);
    if (rows_)
        series_.Build(*rows_, columns);
    else
        series_ = {};
}

void TArchiveChartView::SetCheckedColumns(const std::vector<int>& columns) {
    const QSignalBlocker block(columnList_);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const bool on =
            std::find(columns.begin(), columns.end(), columns_[i].Column) != columns.end();
        columnList_->item(static_cast<int>(i))->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    RebuildLines();
}

std::vector<int> TArchiveChartView::CheckedColumns() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columnList_->item(static_cast<int>(i))->checkState() == Qt::Checked)
            out.push_back(columns_[i].Column);
    return out;
}

void TArchiveChartView::RebuildLines() {
    chart_->removeAllSeries();
    lines_.clear();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columnList_->item(static_cast<int>(i))->checkState() != Qt::Checked)
            continue;
        lines_.push_back({static_cast<int>(i), QString::fromStdString(columns_[i].Caption), {}, 0});
    }
    axisY_->setTitleText(lines_.size() == 1 ? lines_[0].Caption : QStringLiteral("Значение"));
    Redraw();
}

void TArchiveChartView::ResetZoom() {
    resetting_ = true;
    wholeRange_ = true;
    const auto& dates = series_.Dates();
    if (dates.empty()) {
        // An empty chart still shows a sensible day on its axis.
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        axisX_->setRange(today, today.addDays(1));
    } else {
        const auto [lo, hi] = std::minmax_element(dates.begin(), dates.end());
        double first = *lo, last = *hi;
        if (last - first < 1.0 / 24)
            last = first + 1.0 / 24; // a single record still gets a width
        // Widened to whole steps, so the labels read whole hours and days.
        const int pixels = std::max(1, static_cast<int>(chart_->plotArea().width()));
        if (const double step = DateStep(first, last, DateLabelsFor(pixels)); step > 0) {
            first = std::floor(first / step + 1e-6) * step;
            last = std::ceil(last / step - 1e-6) * step;
        }
        const qint64 from = ToMsecs(first), to = ToMsecs(last);
        axisX_->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    }
    RedrawNow();
    resetting_ = false;
}

void TArchiveChartView::ScheduleRedraw() {
    if (!redrawing_)
        redrawTimer_->start();
}

void TArchiveChartView::RedrawNow() {
    redrawTimer_->stop();
    Redraw();
}

void TArchiveChartView::Redraw() {
    redrawing_ = true;
    const double from = ToDays(axisX_->min().toMSecsSinceEpoch());
    const double to = ToDays(axisX_->max().toMSecsSinceEpoch());
    const int pixels = std::max(1, static_cast<int>(chart_->plotArea().width()));
    const int labels = DateLabelsFor(pixels);
    const double step = DateStep(from, to, labels);
    if (step > 0 && OnStep(from, step) && OnStep(to, step))
        axisX_->setTickCount(static_cast<int>(std::lround((to - from) / step)) + 1);
    else
        axisX_->setTickCount(labels);

    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        Line& line = lines_[l];
        const QColor colour = LineColours[l % std::size(LineColours)];
        const auto runs =
            series_.PointCount() == 0
                ? std::vector<views::DrawRun>{}
                : views::DecimateForDrawing(series_, static_cast<std::size_t>(line.Index), from, to,
                                            pixels);
        // The legend shows the first run of a column; the line always has one.
        const std::size_t needed = std::max<std::size_t>(runs.size(), 1);
        while (line.Runs.size() < needed) {
            auto* s = new QLineSeries;
            s->setName(line.Caption);
            s->setColor(colour);
            QPen pen = s->pen();
            pen.setWidthF(1.5);
            pen.setColor(colour);
            s->setPen(pen);
            chart_->addSeries(s);
            s->attachAxis(axisX_);
            s->attachAxis(axisY_);
            const auto markers = chart_->legend()->markers(s);
            if (!line.Runs.empty())
                for (QLegendMarker* m : markers)
                    m->setVisible(false);
            line.Runs.push_back(s);
        }
        line.Drawn = 0;
        for (std::size_t r = 0; r < line.Runs.size(); ++r) {
            QList<QPointF> points;
            if (r < runs.size()) {
                points.reserve(static_cast<qsizetype>(runs[r].size()));
                for (const auto& p : runs[r]) {
                    points.append(QPointF(static_cast<double>(ToMsecs(p.X)), p.Y));
                    if (p.X >= from && p.X <= to) {
                        low = std::min(low, p.Y);
                        high = std::max(high, p.Y);
                    }
                }
            }
            line.Drawn += static_cast<std::size_t>(points.size());
            // A run of one record has no line to show it by.
            line.Runs[r]->setPointsVisible(points.size() == 1);
            line.Runs[r]->replace(points);
        }
    }
    if (low > high) {
        low = 0;
        high = 1;
    } else if (high - low < 1e-9) {
        low -= 1;
        high += 1;
    } else {
        const double margin = (high - low) * 0.05;
        // Values that are never negative keep the axis from going below 0.
        low = low >= 0 ? std::max(0.0, low - margin) : low - margin;
        high += margin;
    }
    axisY_->setRange(low, high);
    axisY_->applyNiceNumbers();
    const int ticks = std::max(2, axisY_->tickCount());
    axisY_->setLabelFormat(
        QStringLiteral("%.%1f").arg(DecimalsFor((axisY_->max() - axisY_->min()) / (ticks - 1))));
    redrawing_ = false;
}

std::vector<std::size_t> TArchiveChartView::DrawnPointCounts() const {
    std::vector<std::size_t> out;
    for (const auto& line : lines_)
        out.push_back(line.Drawn);
    return out;
}

QString TArchiveChartView::HoverText(qint64 msecs) {
    if (!rows_ || series_.PointCount() == 0)
        return {};
    const std::size_t point = series_.Nearest(ToDays(msecs));
    rows_->RowTexts(series_.RowOf(point), texts_);
    if (texts_.empty())
        return {};
    QString text = QString::fromStdString(texts_[0]);
    for (const auto& line : lines_) {
        const auto column =
            static_cast<std::size_t>(columns_[static_cast<std::size_t>(line.Index)].Column);
        const QString value =
            column < texts_.size() ? QString::fromStdString(texts_[column]) : QString();
        text += QStringLiteral("   %1: %2")
                    .arg(line.Caption, value.isEmpty() ? QStringLiteral("—") : value);
    }
    return text;
}

void TArchiveChartView::UpdateHover(const QPoint& viewportPos) {
    const QPointF scenePos = chartView_->mapToScene(viewportPos);
    const QPointF chartPos = chart_->mapFromScene(scenePos);
    if (!chart_->plotArea().contains(chartPos)) {
        hoverLabel_->setText(HoverHint());
        return;
    }
    // Any series maps positions the same way: all share the two axes.
    const QPointF value = chart_->mapToValue(
        chartPos, lines_.empty() || lines_[0].Runs.empty() ? nullptr : lines_[0].Runs[0]);
    hoverLabel_->setText(HoverText(static_cast<qint64>(value.x())));
}

void TArchiveChartView::ZoomAround(double factor, double centreMsecs) {
    const double from = static_cast<double>(axisX_->min().toMSecsSinceEpoch());
    const double to = static_cast<double>(axisX_->max().toMSecsSinceEpoch());
    double newFrom = centreMsecs - (centreMsecs - from) * factor;
    double newTo = centreMsecs + (to - centreMsecs) * factor;
    if (newTo - newFrom < 60'000.0) // no closer than a minute
        return;
    axisX_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(newFrom)),
                     QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(newTo)));
}

bool TArchiveChartView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chartView_->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            UpdateHover(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::Leave) {
            hoverLabel_->setText(HoverHint());
        } else if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPointF chartPos =
                chart_->mapFromScene(chartView_->mapToScene(wheel->position().toPoint()));
            const QPointF value = chart_->mapToValue(
                chartPos, lines_.empty() || lines_[0].Runs.empty() ? nullptr : lines_[0].Runs[0]);
            const int steps = wheel->angleDelta().y() / 120;
            if (steps != 0)
                ZoomAround(std::pow(steps > 0 ? 0.8 : 1.25, std::abs(steps)), value.x());
            return true;
        }
    } else if (watched == chartView_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const qreal step = chart_->plotArea().width() / 10;
        switch (key) {
        case Qt::Key_Left:
            chart_->scroll(-step, 0);
            return true;
        case Qt::Key_Right:
            chart_->scroll(step, 0);
            return true;
        case Qt::Key_Plus:
            chart_->zoom(1.25);
            return true;
        case Qt::Key_Minus:
            chart_->zoom(0.8);
            return true;
        case Qt::Key_Home:
            ResetZoom();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TArchiveChartView::SaveChart(const QString& path, QString& error) {
    RedrawNow();
    const QString suffix = QFileInfo(path).suffix().toLower();
    bool saved = false;
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(chartView_->size());
        svg.setViewBox(chartView_->rect());
        svg.setTitle(QStringLiteral("График"));
        QPainter painter;
        if (painter.begin(&svg)) {
            chartView_->render(&painter);
            saved = painter.end();
        }
        // QSvgGenerator says nothing of a file it could not create.
        saved = saved && QFileInfo(path).size() > 0;
    } else {
        saved = chartView_->grab().save(path, "PNG");
    }
    if (!saved)
        error = QStringLiteral("Не удалось записать файл %1").arg(QDir::toNativeSeparators(path));
    return saved;
}

void TArchiveChartView::SaveChartAs() {
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Сохранить график"), QString(),
        QStringLiteral("Рисунок PNG (*.png);;Рисунок SVG (*.svg)"), &filter);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path +=
            filter.contains(QLatin1String("svg")) ? QStringLiteral(".svg") : QStringLiteral(".png");
    QString error;
    if (!SaveChart(path, error))
        QMessageBox::warning(this, QStringLiteral("Сохранить график"), error);
}
