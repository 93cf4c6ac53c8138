/*
 * Draws the ticked columns of an archive's rows as lines over their dates, with a list of columns
 * to tick on the left and a hover line and buttons under the chart. ShowRows copies the rows and
 * builds SeriesData from them, RebuildLines turns the ticked list items into Lines, and Redraw
 * fills each Line's series with the points DecimateForDrawing returns for the range the date axis
 * shows and the plot's width. Every change of that range, whether by wheel, rubber band, keys or
 * ResetZoom, ends in Redraw, directly or through the zero-interval timer. The flags Redrawing,
 * Resetting and WholeRange keep those paths from re-entering each other, and they decide whether a
 * resize refits the whole range or only redraws. Dates travel as decoder days and become axis
 * milliseconds through ToMsecs, then turn back into days through ToDays.
 */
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
    // Splits the days into a whole day count and a fraction rounded to the nearest minute; e.g.
    // 2.75 gives day zero plus two days at 18:00, which is 1080 minutes in.
    const double whole = std::floor(days);
    const auto minutes = static_cast<int>(std::lround((days - whole) * 24 * 60));
    const QDateTime at(DayZero.addDays(static_cast<qint64>(whole)), QTime(0, 0));
    return at.addSecs(minutes * 60LL).toMSecsSinceEpoch();
}

// Inverse of ToMsecs, read in local time: the date's day count from day zero plus the fraction of
// the day passed, so 18:00 two days after day zero gives back 2.75.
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
// Caps the number of date labels however wide the plot grows.
constexpr int MaxDateLabels = 12;

// Steps between date labels that fall on whole hours and days (in days).
// Longer ranges keep evenly spread labels: months differ in length.
constexpr double DateSteps[] = {1.0 / 24, 2.0 / 24, 3.0 / 24, 6.0 / 24, 12.0 / 24, 1, 2, 7, 14};

// One label per 110 pixels plus one, kept between 2 and 12: 600 pixels give 6 labels, 50 give 2,
// 2000 give 12.
int DateLabelsFor(int pixels) {
    return std::clamp(pixels / PixelsPerDateLabel + 1, 2, MaxDateLabels);
}

// The smallest step that spreads [from, to] over at most `labels` labels
// once widened to whole steps; 0 when none does.
double DateStep(double from, double to, int labels) {
    // Counts the whole steps the range covers once its ends are pushed out to step multiples; the
    // small epsilons keep an end lying on a multiple from gaining a step. E.g. 10.1 to 10.9 with 6
    // labels: a one-hour step covers 20 steps, two hours 10, three hours 8, six hours 4, so a
    // quarter day is returned.
    for (double step : DateSteps)
        if (std::ceil(to / step - 1e-6) - std::floor(from / step + 1e-6) <= labels - 1)
            return step;
    // Ranges too long even for 14-day steps at this label count get evenly spread labels in
    // Redraw.
    return 0;
}

// True when the date lies on a multiple of step within a ten-thousandth of a step, which absorbs
// rounding from ToDays.
bool OnStep(double date, double step) {
    return std::abs(date / step - std::round(date / step)) < 1e-4;
}

// printf decimals that tell the value labels `interval` apart.
int DecimalsFor(double interval) {
    // The negated test also catches NaN and a zero interval, as when the axis has no width.
    if (!(interval > 0))
        return 0;
    // Decimals are minus the floor of the interval's log10, kept to 0..4: 0.25 gives 1, 0.002
    // gives 3, 20 gives 0.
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
        // Any other kind gets an empty chart title.
        return "";
    }
}

} // namespace

TArchiveChartView::TArchiveChartView(const Edition& edition, int kind, QWidget* parent)
    : QWidget(parent), Ed(&edition), ViewKind(kind), Columns(views::ChartColumns(edition, kind)),
      ColumnList(new QListWidget(this)), ChartWidget(new QChart),
      ChartViewWidget(new QChartView(ChartWidget, this)), AxisX(new QDateTimeAxis),
      AxisY(new QValueAxis), HoverLabel(new QLabel(this)),
      ResetButton(new QPushButton(QStringLiteral("Весь период"), this)),
      SaveButton(new QPushButton(QStringLiteral("Сохранить график..."), this)),
      RedrawTimer(new QTimer(this)) {
    ColumnList->setObjectName(QStringLiteral("ChartColumnList"));
    ChartViewWidget->setObjectName(QStringLiteral("ChartView"));
    HoverLabel->setObjectName(QStringLiteral("ChartHoverLabel"));
    ResetButton->setObjectName(QStringLiteral("ChartResetZoomButton"));
    SaveButton->setObjectName(QStringLiteral("ChartSaveButton"));

    // One checkable item per chart column, in the order of Columns; item i and Columns[i] stay
    // paired by index in every method below.
    for (const auto& column : Columns) {
        auto* item = new QListWidgetItem(QString::fromStdString(column.Caption), ColumnList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The first column starts ticked so a new chart shows a line.
    if (ColumnList->count() > 0)
        ColumnList->item(0)->setCheckState(Qt::Checked);
    ColumnList->setToolTip(QStringLiteral("Отметьте графы, которые нужно показать"));
    // The width fits the widest caption plus the frame, a scroll bar and a little padding, never
    // below 110 pixels, so the list keeps its width as the chart resizes.
    const int listWidth = ColumnList->sizeHintForColumn(0) + 2 * ColumnList->frameWidth() +
                          ColumnList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    ColumnList->setFixedWidth(std::max(listWidth, 110));

    ChartWidget->setTitle(QString::fromUtf8(KindTitle(kind)));
    ChartWidget->legend()->setAlignment(Qt::AlignBottom);
    ChartWidget->setMargins(QMargins(4, 4, 4, 4));
    AxisX->setFormat(DateFormat());
    AxisX->setTitleText(QStringLiteral("Дата"));
    AxisX->setLabelsAngle(-45);
    ChartWidget->addAxis(AxisX, Qt::AlignBottom);
    ChartWidget->addAxis(AxisY, Qt::AlignLeft);
    ChartViewWidget->setRenderHint(QPainter::Antialiasing);
    // Dragging a box selects a date range only; the value axis is always fitted by Redraw.
    ChartViewWidget->setRubberBand(QChartView::HorizontalRubberBand);
    ChartViewWidget->setMouseTracking(true);
    // Mouse tracking on the viewport delivers moves without a pressed button, which the hover line
    // needs.
    ChartViewWidget->viewport()->setMouseTracking(true);
    // Mouse and wheel events arrive on the viewport and key presses on the view itself, so both
    // are filtered.
    ChartViewWidget->viewport()->installEventFilter(this);
    ChartViewWidget->installEventFilter(this);
    // Strong focus lets the view take the arrow, plus, minus and Home keys after a click.
    ChartViewWidget->setFocusPolicy(Qt::StrongFocus);
    ChartViewWidget->setToolTip(
        QStringLiteral("Колесо мыши или рамка левой кнопкой — масштаб, правая кнопка — "
                       "назад, стрелки — сдвиг"));

    HoverLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    HoverLabel->setText(HoverHint());
    HoverLabel->setMinimumWidth(10);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HoverLabel, 1);
    buttons->addWidget(ResetButton);
    buttons->addWidget(SaveButton);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(ChartViewWidget, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ColumnList);
    layout->addLayout(right, 1);

    // A single-shot zero-interval timer gathers several range changes made within one pass of the
    // event loop into one Redraw.
    RedrawTimer->setSingleShot(true);
    RedrawTimer->setInterval(0);
    connect(RedrawTimer, &QTimer::timeout, this, &TArchiveChartView::Redraw);
    // ResetZoom sets Resetting around its own setRange, so only ranges set by other means clear
    // WholeRange.
    connect(AxisX, &QDateTimeAxis::rangeChanged, this, [this] {
        if (!Resetting)
            WholeRange = false; // the user zoomed or panned
        ScheduleRedraw();
    });
    // A new width draws a new number of pixels: reduce again at once, so a
    // chart grabbed right after a resize is not drawn for the old width.
    // The whole range is widened to whole steps for the new width too.
    connect(ChartWidget, &QChart::plotAreaChanged, this, [this] {
        // Redraw and ResetZoom change the labels and can move the plot area themselves; returning
        // here keeps them from re-entering.
        if (Redrawing || Resetting)
            return;
        if (WholeRange)
            ResetZoom();
        else
            RedrawNow();
    });
    // Ticking or unticking a column rebuilds the lines and redraws them over the current range.
    connect(ColumnList, &QListWidget::itemChanged, this, [this] { RebuildLines(); });
    connect(ResetButton, &QPushButton::clicked, this, &TArchiveChartView::ResetZoom);
    connect(SaveButton, &QPushButton::clicked, this, &TArchiveChartView::SaveChartAs);
    // Builds the line for the column ticked by default; with no rows yet it draws empty.
    RebuildLines();
}

TArchiveChartView::~TArchiveChartView() = default;

QString TArchiveChartView::HoverHint() {
    return QStringLiteral("Наведите указатель на график, чтобы увидеть значения записи");
}

// Hourly archives show the time, monthly ones only month and year, the others the day.
QString TArchiveChartView::DateFormat() const {
    switch (ViewKind) {
    case device::akHourly:
        return QStringLiteral("dd/MM/yy HH:mm");
    case device::akMonthly:
    case device::akMonthlyTotals:
        return QStringLiteral("MM/yy");
    default:
        return QStringLiteral("dd/MM/yy");
    }
}

// The rows are copied into RowSet, so the caller's rows may change afterwards without touching the
// chart.
void TArchiveChartView::ShowRows(const views::ArchiveRows& rows) {
    RowSet.emplace(rows);
    BuildSeries();
    ResetZoom();
}

// SeriesData is built from every chart column, ticked or not, so ticking a column later needs no
// rebuild.
void TArchiveChartView::BuildSeries() {
    std::vector<int> columns;
    for (const auto& c : Columns)
        columns.push_back(c.Column);
    if (RowSet)
        SeriesData.Build(*RowSet, columns);
    else
        SeriesData = {};
}

void TArchiveChartView::SetCheckedColumns(const std::vector<int>& columns) {
    // Blocks itemChanged so the loop ends in one RebuildLines instead of one per item; given
    // columns that are not in Columns are ignored.
    const QSignalBlocker block(ColumnList);
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        const bool on =
            std::find(columns.begin(), columns.end(), Columns[i].Column) != columns.end();
        ColumnList->item(static_cast<int>(i))->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    RebuildLines();
}

// Returns view column numbers, not list positions, in list order.
std::vector<int> TArchiveChartView::CheckedColumns() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < Columns.size(); ++i)
        if (ColumnList->item(static_cast<int>(i))->checkState() == Qt::Checked)
            out.push_back(Columns[i].Column);
    return out;
}

void TArchiveChartView::RebuildLines() {
    // removeAllSeries deletes the series, so Lines, which hold pointers to them, is cleared
    // straight after.
    ChartWidget->removeAllSeries();
    Lines.clear();
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        if (ColumnList->item(static_cast<int>(i))->checkState() != Qt::Checked)
            continue;
        // Index keeps the list position, which is also the series index in SeriesData; Runs starts
        // empty and Redraw creates its series.
        Lines.push_back({static_cast<int>(i), QString::fromStdString(Columns[i].Caption), {}, 0});
    }
    // A single line names the value axis; several share a general title.
    AxisY->setTitleText(Lines.size() == 1 ? Lines[0].Caption : QStringLiteral("Значение"));
    Redraw();
}

void TArchiveChartView::ResetZoom() {
    // Resetting stays set through RedrawNow, so the range change and any plot-area change it
    // causes neither clear WholeRange nor reset again.
    Resetting = true;
    WholeRange = true;
    const auto& dates = SeriesData.Dates();
    if (dates.empty()) {
        // An empty chart still shows a sensible day on its axis.
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        AxisX->setRange(today, today.addDays(1));
    } else {
        const auto [lo, hi] = std::minmax_element(dates.begin(), dates.end());
        double first = *lo, last = *hi;
        // Ranges under an hour are widened to one hour.
        if (last - first < 1.0 / 24)
            last = first + 1.0 / 24; // a single record still gets a width
        // Widened to whole steps, so the labels read whole hours and days.
        const int pixels = std::max(1, static_cast<int>(ChartWidget->plotArea().width()));
        // The ends are pushed out to whole steps for the current plot width: 10.1 to 10.9 with 6
        // labels uses a quarter-day step and becomes 10.0 to 11.0.
        if (const double step = DateStep(first, last, DateLabelsFor(pixels)); step > 0) {
            first = std::floor(first / step + 1e-6) * step;
            last = std::ceil(last / step - 1e-6) * step;
        }
        const qint64 from = ToMsecs(first), to = ToMsecs(last);
        AxisX->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    }
    // Drawn at once rather than through the timer, so the chart matches the new range before
    // Resetting is cleared.
    RedrawNow();
    Resetting = false;
}

void TArchiveChartView::ScheduleRedraw() {
    // Range changes made while Redraw runs schedule nothing, since that would only redraw again.
    if (!Redrawing)
        RedrawTimer->start();
}

void TArchiveChartView::RedrawNow() {
    // Stopping the timer drops a redraw already scheduled, which this one makes needless.
    RedrawTimer->stop();
    Redraw();
}

void TArchiveChartView::Redraw() {
    Redrawing = true;
    const double from = ToDays(AxisX->min().toMSecsSinceEpoch());
    const double to = ToDays(AxisX->max().toMSecsSinceEpoch());
    const int pixels = std::max(1, static_cast<int>(ChartWidget->plotArea().width()));
    const int labels = DateLabelsFor(pixels);
    const double step = DateStep(from, to, labels);
    // When both ends sit on step multiples a tick lands on each step: 10.0 to 11.0 with a
    // quarter-day step gives 5 ticks six hours apart. Otherwise the labels are spread evenly.
    if (step > 0 && OnStep(from, step) && OnStep(to, step))
        AxisX->setTickCount(static_cast<int>(std::lround((to - from) / step)) + 1);
    else
        AxisX->setTickCount(labels);

    // low and high collect the values of points within the range; they stay infinite and reversed
    // when there are none.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (std::size_t l = 0; l < Lines.size(); ++l) {
        Line& line = Lines[l];
        const QColor colour = LineColours[l % std::size(LineColours)];
        // DecimateForDrawing is called only when there are points; each run it returns goes to its
        // own series, so points of different runs are never joined by a line.
        const auto runs =
            SeriesData.PointCount() == 0
                ? std::vector<views::DrawRun>{}
                : views::DecimateForDrawing(SeriesData, static_cast<std::size_t>(line.Index), from,
                                            to, pixels);
        // The legend shows the first run of a column; the line always has one.
        const std::size_t needed = std::max<std::size_t>(runs.size(), 1);
        // Series are only added, never removed: a column keeps as many series as its most split
        // drawing needed, and spare ones get no points below.
        while (line.Runs.size() < needed) {
            auto* s = new QLineSeries;
            s->setName(line.Caption);
            s->setColor(colour);
            QPen pen = s->pen();
            pen.setWidthF(1.5);
            pen.setColor(colour);
            s->setPen(pen);
            ChartWidget->addSeries(s);
            s->attachAxis(AxisX);
            s->attachAxis(AxisY);
            const auto markers = ChartWidget->legend()->markers(s);
            // Only the column's first series keeps a legend entry, so each column is listed once.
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
                    // Points outside the range shown do not stretch the value axis.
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
    // No points in range give 0 to 1; a flat value v gives v−1 to v+1; otherwise 5% is added on
    // each side, e.g. 2 to 12 becomes 1.5 to 12.5, while 0.2 to 10 stops at 0 instead of −0.29.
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
    AxisY->setRange(low, high);
    // applyNiceNumbers can change both the range and the tick count, so the label decimals are
    // worked out from the axis afterwards.
    AxisY->applyNiceNumbers();
    const int ticks = std::max(2, AxisY->tickCount());
    // The decimals follow the gap between ticks: 0 to 1 with 5 ticks is 0.25 apart and gets the
    // format %.1f.
    AxisY->setLabelFormat(
        QStringLiteral("%.%1f").arg(DecimalsFor((AxisY->max() - AxisY->min()) / (ticks - 1))));
    Redrawing = false;
}

// The counts come from Redraw's last pass, one per entry of Lines in list order; a column with no
// points counts 0.
std::vector<std::size_t> TArchiveChartView::DrawnPointCounts() const {
    std::vector<std::size_t> out;
    for (const auto& line : Lines)
        out.push_back(line.Drawn);
    return out;
}

QString TArchiveChartView::HoverText(qint64 msecs) {
    // Empty when no rows are shown or there are no points.
    if (!RowSet || SeriesData.PointCount() == 0)
        return {};
    // The nearest record is found from the series' dates, and its texts are read from the rows
    // into the reused Texts buffer.
    const std::size_t point = SeriesData.Nearest(ToDays(msecs));
    RowSet->RowTexts(SeriesData.RowOf(point), Texts);
    if (Texts.empty())
        return {};
    // Texts[0] opens the line; each ticked column then adds its caption and text, or a dash when
    // the text is empty or the row has no such column.
    QString text = QString::fromStdString(Texts[0]);
    for (const auto& line : Lines) {
        const auto column =
            static_cast<std::size_t>(Columns[static_cast<std::size_t>(line.Index)].Column);
        const QString value =
            column < Texts.size() ? QString::fromStdString(Texts[column]) : QString();
        text += QStringLiteral("   %1: %2")
                    .arg(line.Caption, value.isEmpty() ? QStringLiteral("—") : value);
    }
    return text;
}

void TArchiveChartView::UpdateHover(const QPoint& viewportPos) {
    const QPointF scenePos = ChartViewWidget->mapToScene(viewportPos);
    const QPointF chartPos = ChartWidget->mapFromScene(scenePos);
    // Outside the plot area the hint comes back.
    if (!ChartWidget->plotArea().contains(chartPos)) {
        HoverLabel->setText(HoverHint());
        return;
    }
    // Any series maps positions the same way: all share the two axes.
    const QPointF value = ChartWidget->mapToValue(
        chartPos, Lines.empty() || Lines[0].Runs.empty() ? nullptr : Lines[0].Runs[0]);
    // The x value is the date axis's milliseconds, passed on whole.
    HoverLabel->setText(HoverText(static_cast<qint64>(value.x())));
}

// Keeps the point under centreMsecs where it is: a range of 0 to 100000 ms zoomed by 0.8 around
// 50000 becomes 10000 to 90000; a factor above 1 widens it.
void TArchiveChartView::ZoomAround(double factor, double centreMsecs) {
    const double from = static_cast<double>(AxisX->min().toMSecsSinceEpoch());
    const double to = static_cast<double>(AxisX->max().toMSecsSinceEpoch());
    double newFrom = centreMsecs - (centreMsecs - from) * factor;
    double newTo = centreMsecs + (to - centreMsecs) * factor;
    if (newTo - newFrom < 60'000.0) // no closer than a minute
        return;
    // The new range fires rangeChanged, which clears WholeRange and schedules the redraw.
    AxisX->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(newFrom)),
                    QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(newTo)));
}

bool TArchiveChartView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ChartViewWidget->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            UpdateHover(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::Leave) {
            HoverLabel->setText(HoverHint());
        } else if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPointF chartPos =
                ChartWidget->mapFromScene(ChartViewWidget->mapToScene(wheel->position().toPoint()));
            const QPointF value = ChartWidget->mapToValue(
                chartPos, Lines.empty() || Lines[0].Runs.empty() ? nullptr : Lines[0].Runs[0]);
            // One notch is 120 units; part of a notch rounds to zero and zooms nothing, yet the
            // event is still consumed so the view does not scroll. Two notches up zoom in by 0.8
            // squared, 0.64.
            const int steps = wheel->angleDelta().y() / 120;
            if (steps != 0)
                ZoomAround(std::pow(steps > 0 ? 0.8 : 1.25, std::abs(steps)), value.x());
            return true;
        }
    } else if (watched == ChartViewWidget && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Arrows pan by a tenth of the plot width; plus and minus use QChart's own zoom, and Home
        // shows the whole range again.
        const qreal step = ChartWidget->plotArea().width() / 10;
        switch (key) {
        case Qt::Key_Left:
            ChartWidget->scroll(-step, 0);
            return true;
        case Qt::Key_Right:
            ChartWidget->scroll(step, 0);
            return true;
        case Qt::Key_Plus:
            ChartWidget->zoom(1.25);
            return true;
        case Qt::Key_Minus:
            ChartWidget->zoom(0.8);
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
    // A redraw still waiting on the timer is drawn first, so the file shows the current range.
    RedrawNow();
    const QString suffix = QFileInfo(path).suffix().toLower();
    bool saved = false;
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(ChartViewWidget->size());
        svg.setViewBox(ChartViewWidget->rect());
        svg.setTitle(QStringLiteral("График"));
        QPainter painter;
        if (painter.begin(&svg)) {
            ChartViewWidget->render(&painter);
            saved = painter.end();
        }
        // QSvgGenerator says nothing of a file it could not create.
        saved = saved && QFileInfo(path).size() > 0;
    } else {
        // Any other suffix is still written as PNG data, taken from a grab of the view.
        saved = ChartViewWidget->grab().save(path, "PNG");
    }
    // error is left untouched on success.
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
    // A name typed without a suffix takes the suffix of the chosen filter: PNG unless the SVG
    // filter was picked.
    if (QFileInfo(path).suffix().isEmpty())
        path +=
            filter.contains(QLatin1String("svg")) ? QStringLiteral(".svg") : QStringLiteral(".png");
    QString error;
    if (!SaveChart(path, error))
        QMessageBox::warning(this, QStringLiteral("Сохранить график"), error);
}
