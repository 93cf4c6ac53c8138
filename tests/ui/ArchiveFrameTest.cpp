/*
 * Tests TArchiveFrame's table for both editions: header captions and column widths for each
 * archive kind, the rows that decoded hourly, daily, totals and journal records produce, widths
 * that fit cell texts, Ctrl+C copying, and lazy decoding of a long list. Day builds one full
 * record with fixed values for many fields, so that the formatting of fractions, negatives and
 * large totals is covered. Hours copies the hourly-sized part of such records, with Q1 equal to
 * the record index, so that a cell's text tells which row it is. HeaderCaptions and Cell read
 * straight from the view's model.
 */
#include "device/ArchiveRecord.h"
#include "device/Rx58core.h"
#include "support/JournalFixture.h"
#include "ui/views/ArchiveTableModel.h"
#include "ui/views/TArchiveFrame.h"
#include "views/ArchiveColumns.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace editions;

namespace {

const Edition* const BothEditions[] = {&EditionV3, &EditionV2};

// The date is fixed at 13:00 on the given March 2024 day; only Q1 and its total vary between
// calls.
FullArchiveStruct Day(const Edition& e, int day, double q1, double totalQ1) {
    const device::ArchiveValue values[] = {
        {afYear, 24},   {afMonth, 3},           {afDay, double(day)}, {afHour, 13},
        {afQ1, q1},     {afTotalQ1, totalQ1},   {afSchemes, 0x12},    {afNS1, 0x0201},
        {afT1_1, 1439}, {afTotalT2_1, 4000000}, {afGmax5, 123.25},    {aft1, -1.5}};
    return device::MakeFullArchiveRecord(e, values);
}

RX58Archive Hours(const Edition& e, std::size_t count) {
    RX58Archive list;
    for (std::size_t i = 0; i < count; ++i) {
        // The day cycles through 1 to 28, and Q1 equals the index, so row 19999 reads 19999.000.
        const auto r = Day(e, 1 + static_cast<int>(i % 28), static_cast<double>(i), 0);
        list.emplace_back(r.data(), static_cast<std::size_t>(e.HourlyRecordBytes()));
    }
    return list;
}

QStringList HeaderCaptions(const QTableView* view) {
    QStringList captions;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        captions << view->model()->headerData(c, Qt::Horizontal).toString();
    return captions;
}

QString Cell(const QTableView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

// Kinds 0 to 5 cover every archive kind for each edition.
TEST(TArchiveFrame, KindsGiveTheirColumnsAndWidths) {
    for (const Edition* e : BothEditions) {
        for (int kind = 0; kind <= 5; ++kind) {
            TArchiveFrame frame(*e);
            frame.SetArchiveKind(kind);
            EXPECT_EQ(frame.GetArchiveKind(), kind);
            const QTableView* view = frame.findChild<QTableView*>(QStringLiteral("ListView"));
            ASSERT_NE(view, nullptr);
            QStringList expected;
            for (const char* caption : views::ColumnCaptions(*e, kind))
                expected << QString::fromUtf8(caption);
            EXPECT_EQ(HeaderCaptions(view), expected) << e->Name << " kind " << kind;
            EXPECT_EQ(view->model()->rowCount(), 0);

            // The vector is seeded with unrelated values, and the size check shows that
            // GetColumnWidths replaces its contents with one width per column.
            std::vector<int> widths{1, 2, 3};
            frame.GetColumnWidths(widths);
            ASSERT_EQ(widths.size(), static_cast<std::size_t>(expected.size()));
            // A width no smaller than the header's size hint means that the caption shows uncut.
            for (int c = 0; c < expected.size(); ++c)
                EXPECT_GE(widths[static_cast<std::size_t>(c)],
                          view->horizontalHeader()->sectionSizeHint(c))
                    << "caption fits: " << expected[c].toStdString();
        }
    }
}

TEST(TArchiveFrame, ShowsTheRowsThatDecode) {
    for (const Edition* e : BothEditions) {
        TArchiveFrame hourly(*e), daily(*e), totals(*e), journal(*e);
        hourly.SetArchiveKind(device::akHourly);
        daily.SetArchiveKind(device::akDaily);
        totals.SetArchiveKind(device::akDailyTotals);
        journal.SetArchiveKind(device::akJournal);

        RX58Archive hours = Hours(*e, 3);
        // Record 1 is erased by setting its first four bytes to 0xFF.
        std::memset(hours[1].data(), 0xFF, 4);
        hourly.ShowHourArchive(hours);
        ASSERT_EQ(hourly.ListView()->model()->rowCount(), 2) << "the erased record has no row";
        // afHour is 13 in every record, yet the hourly row shows 14 ч.
        EXPECT_EQ(Cell(hourly.ListView(), 0, 0), QStringLiteral("01/03/24  14 ч"));
        // The second row is record 2, dated day 3, because record 1 was dropped.
        EXPECT_EQ(Cell(hourly.ListView(), 1, 0), QStringLiteral("03/03/24  14 ч"));

        // Q1 is 12.5 and its total 1234.5, so the daily and totals kinds must each pick their own
        // field into column 1, zero-padded to five digits and three decimals.
        const RX58FullArchive days{Day(*e, 5, 12.5, 1234.5)};
        daily.ShowFullArchive(days, device::akDaily);
        totals.ShowFullArchive(days, device::akDailyTotals);
        EXPECT_EQ(Cell(daily.ListView(), 0, 0), QStringLiteral("05/03/24"));
        EXPECT_EQ(Cell(daily.ListView(), 0, 1), QStringLiteral("00012.500"));
        EXPECT_EQ(Cell(totals.ListView(), 0, 0), QStringLiteral("05/03/24"));
        EXPECT_EQ(Cell(totals.ListView(), 0, 1), QStringLiteral("01234.500"));

        JournalStruct badDate = support::JournalRecordAt(21, device::jvU8, 0, 2);
        // Setting byte 1 to 13 makes the record's time undecodable, yet the row must still appear
        // with its other fields decoded.
        badDate[1] = 13;
        journal.ShowJournal({badDate});
        ASSERT_EQ(journal.ListView()->model()->rowCount(), 1);
        EXPECT_EQ(Cell(journal.ListView(), 0, 0), QStringLiteral("Некоректное время"));
        EXPECT_EQ(Cell(journal.ListView(), 0, 3), QStringLiteral("ОТОПЛ_12"));

        // Refilled from scratch each time; an empty list leaves the columns.
        hourly.ShowHourArchive({});
        EXPECT_EQ(hourly.ListView()->model()->rowCount(), 0);
        // Clearing keeps the kind's columns: 56 for V3 and 42 for V2.
        EXPECT_EQ(hourly.ListView()->model()->columnCount(), e == &EditionV3 ? 56 : 42);
    }
}

// Every text of the rows the widths were taken from fits its column
// uncut, and the columns stay resizable by the user.
TEST(TArchiveFrame, ColumnsFitTheirTextsAndCanBeResized) {
    for (const Edition* e : BothEditions) {
        TArchiveFrame frame(*e);
        frame.SetArchiveKind(device::akDailyTotals);
        RX58FullArchive days;
        // Totals up to 20 × 123456 = 2469120 give the widest numbers that the widths must fit.
        for (int d = 1; d <= 20; ++d)
            days.push_back(Day(*e, d, d * 10.0, d * 123456.0));
        frame.ShowFullArchive(days, device::akDailyTotals);
        QTableView* view = frame.ListView();
        const QFontMetrics metrics(view->font());
        // This is the padding that a Qt view puts around an item's text: the focus-frame margin
        // plus one on each side, plus one pixel.
        const int margin =
            2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
        std::vector<int> widths;
        frame.GetColumnWidths(widths);
        for (int r = 0; r < view->model()->rowCount(); ++r)
            for (int c = 0; c < view->model()->columnCount(); ++c)
                EXPECT_GE(widths[static_cast<std::size_t>(c)],
                          metrics.horizontalAdvance(Cell(view, r, c)) + margin)
                    << "row " << r << ": " << Cell(view, r, c).toStdString();

        QHeaderView* header = view->horizontalHeader();
        // Column 3 must be user-resizable, and the width read back afterwards is the one the user
        // set.
        EXPECT_EQ(header->sectionResizeMode(3), QHeaderView::Interactive);
        header->resizeSection(3, 321);
        frame.GetColumnWidths(widths);
        EXPECT_EQ(widths[3], 321);
    }
}

TEST(TArchiveFrame, CtrlCCopiesTheSelectedRowsWithTheHeader) {
    TArchiveFrame frame(EditionV3);
    frame.SetArchiveKind(device::akJournal);
    RX58Journal events;
    // Codes 21, 500 and 1 give three journal rows; the copy below shows that row 0 is the scheme
    // change and row 2 the mode change.
    for (unsigned code : {21u, 500u, 1u})
        events.push_back(support::JournalRecordAt(code, device::jvU8, 0, 2));
    frame.ShowJournal(events);
    frame.resize(800, 400);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    QTableView* view = frame.ListView();
    // The clipboard is cleared so that the check cannot pass on earlier content.
    QApplication::clipboard()->clear();
    view->setFocus();
    // Rows 2 and 0, picked in that order: copied in row order.
    view->selectionModel()->select(view->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Row 2 is selected before row 0, yet the copy must list row 0 first, below a tab-separated
    // header, with each line ending in a newline.
    view->selectionModel()->select(view->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Дата/Время\tПараметр\tСтарое значение\tНовое значение\n"
                             "05/03/24 13:45:07\tСхема ТС1\tОТОПЛ_1\tОТОПЛ_12\n"
                             "05/03/24 13:45:07\tРежим РАБОТА\t0\t2\n"));

    // Nothing selected: the clipboard is left alone.
    view->clearSelection();
    // With no selection, the text from the earlier copy must survive.
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("Дата/Время")));
}

// A long list shows without being decoded: the rows painted and the few
// the widths look at are; the frame keeps its own copy of the list.
TEST(TArchiveFrame, DecodesOnlyWhatItShowsOfItsOwnCopy) {
    TArchiveFrame frame(EditionV3);
    frame.SetArchiveKind(device::akHourly);
    RX58Archive hours = Hours(EditionV3, 20000);
    frame.ShowHourArchive(hours);
    frame.resize(813, 586);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTableView* view = frame.ListView();
    EXPECT_EQ(view->model()->rowCount(), 20000);
    // The rows that fit the viewport, plus one for a partly visible row.
    const std::size_t pageRows = static_cast<std::size_t>(
        view->viewport()->height() / view->verticalHeader()->defaultSectionSize() + 1);
    const std::size_t widthRows = frame.Model()->WidthSampleRows().size();
    // At most the width sample and one page may be decoded out of 20000 rows.
    EXPECT_LE(frame.Model()->Rows().RowsDecoded(), widthRows + pageRows);
    view->scrollToBottom();
    // Processing events lets the scrolled rows paint, which decodes them.
    QApplication::processEvents();
    EXPECT_EQ(Cell(view, 19999, 1), QStringLiteral("19999.000"));
    // Clearing the caller's list after showing it must leave the table readable.
    hours.clear();
    EXPECT_EQ(Cell(view, 5, 1), QStringLiteral("00005.000"));
}

} // namespace
