/*
 * Builds an archive tab from the table view, its model and the view switch, which is handed the
 * table view. Each Show call refills the model, fits the columns and then passes the new rows to
 * the switch. The model starts with NoKind until SetArchiveKind is called. Copy requests from the
 * view end in CopySelection, which gathers the selected rows and asks the model for tab-separated
 * text.
 */
#include "ui/views/TArchiveFrame.h"

#include "ui/charts/TArchiveViewSwitch.h"
#include "ui/views/ArchiveTableModel.h"
#include "ui/views/ArchiveTableView.h"
#include "views/ArchiveColumns.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The model's kind until SetArchiveKind gives a real one.
constexpr int NoKind = -1;
// Rows beyond this many copied at once show a busy cursor.
constexpr std::size_t BusyCopyRows = 2000;
} // namespace

TArchiveFrame::TArchiveFrame(const Edition& edition, QWidget* parent)
    : QWidget(parent), TableView(new ui::ArchiveTableView(this)),
      TableModel(new ui::ArchiveTableModel(edition, NoKind, this)) {
    TableView->setObjectName(QStringLiteral("ListView"));
    TableView->setModel(TableModel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the switch goes into the layout; the table view is passed to it.
    Switch = new TArchiveViewSwitch(edition, TableView, this);
    Switch->setObjectName(QStringLiteral("ArchiveViewSwitch"));
    layout->addWidget(Switch);
    connect(TableView, &ui::ArchiveTableView::CopyRequested, this, &TArchiveFrame::CopySelection);
}

QTableView* TArchiveFrame::ListView() const {
    return TableView;
}

int TArchiveFrame::GetArchiveKind() const {
    return TableModel->Kind();
}

void TArchiveFrame::SetArchiveKind(int kind) {
    // The model changes first, so the switch and FitColumns see the columns of the new kind.
    TableModel->SetKind(kind);
    Switch->SetKind(kind);
    FitColumns();
}

void TArchiveFrame::ShowHourArchive(const RX58Archive& list) {
    TableModel->ShowHourArchive(list);
    // Fitted after the refill, since the sample rows come from the new list.
    FitColumns();
    Switch->RowsChanged(TableModel->Rows());
}

void TArchiveFrame::ShowFullArchive(const RX58FullArchive& list, int kind) {
    TableModel->ShowFullArchive(list, kind);
    FitColumns();
    Switch->RowsChanged(TableModel->Rows());
}

void TArchiveFrame::ShowJournal(const RX58Journal& list) {
    TableModel->ShowJournal(list);
    FitColumns();
    Switch->RowsChanged(TableModel->Rows());
}

void TArchiveFrame::GetColumnWidths(std::vector<int>& widths) const {
    const QHeaderView* header = TableView->horizontalHeader();
    // The vector is resized to the column count, so any earlier extra entries are dropped.
    widths.resize(static_cast<std::size_t>(TableModel->columnCount()));
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = header->sectionSize(static_cast<int>(i));
}

// Each column gets the larger of its caption and the widest text its
// format can make (or, for unbounded values, the widest of the first and
// last rows): no pass over the whole list, whatever its length.
void TArchiveFrame::FitColumns() {
    QHeaderView* header = TableView->horizontalHeader();
    const int columns = TableModel->columnCount();
    const QFontMetrics metrics(TableView->font());
    // What a cell takes around its text: the item's text margins and the grid line.
    const int textMargin =
        TableView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, TableView) + 1;
    // With a focus frame margin of 2, textMargin is 3 and cellExtra is 2 * 3 + 1 + 4 = 11 pixels.
    const int cellExtra = 2 * textMargin + 1 + 4;

    std::vector<int> widths(static_cast<std::size_t>(columns), 0);
    for (int c = 0; c < columns; ++c) {
        // The header's hint covers the caption, so a column is never narrower than its caption.
        int width = header->sectionSizeHint(c);
        for (const std::string& sample :
             views::ColumnWidthSamples(TableModel->Rows().GetEdition(), TableModel->Kind(), c))
            width = std::max(width,
                             metrics.horizontalAdvance(QString::fromStdString(sample)) + cellExtra);
        widths[static_cast<std::size_t>(c)] = width;
    }
    for (std::size_t row : TableModel->WidthSampleRows()) {
        // The cached texts are read at once, before the next RowTexts call can overwrite their
        // slot.
        const auto& texts = TableModel->RowTexts(static_cast<int>(row));
        for (std::size_t c = 0; c < texts.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(texts[c]) + cellExtra);
    }
    for (int c = 0; c < columns; ++c)
        header->resizeSection(c, widths[static_cast<std::size_t>(c)]);
}

void TArchiveFrame::CopySelection() {
    std::vector<std::size_t> rows;
    // Ranges may come in click order, e.g. row 5 and then rows 2 to 3 give 5, 2, 3; sorting and
    // removing duplicates gives 2, 3, 5.
    for (const QItemSelectionRange& range : TableView->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(static_cast<std::size_t>(r));
    if (rows.empty())
        return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Above BusyCopyRows rows, for example 2001 rows, a wait cursor shows while the text is built
    // and set.
    const bool busy = rows.size() > BusyCopyRows;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    QGuiApplication::clipboard()->setText(TableModel->TabSeparated(rows));
    if (busy)
        QApplication::restoreOverrideCursor();
}
