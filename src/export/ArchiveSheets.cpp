#include "device/ArchiveRecord.h"
#include "device/Rx58core.h"
#include "export/ReportSheets.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// The five archive tables and the journal table. Their rows are made while
// the workbook is written, one record at a time, so a table of 65 535
// records never exists as texts at once.

namespace report::detail {
namespace {

using spreadsheet::TExcelExport;
using spreadsheet::TRowSource;
using spreadsheet::TVariant;
using spreadsheet::TVariantArray;

constexpr int HorizontalCentre = 3;
constexpr int VerticalJustify = 4;
constexpr int NoUnderline = -4142;
constexpr int PixelsPerWidthUnit = 5;
constexpr int MaxColumnWidth = 255;

struct ArchiveSheetSpec {
    int Sheet;
    int Kind;
    bool Hourly; // the hourly list, decoded with Decode; else a full list with DecodeFull
    bool Monthly;
};

constexpr ArchiveSheetSpec ArchiveSheets[] = {
    {3, device::akHourly, true, false},        {4, device::akDaily, false, false},
    {5, device::akDailyTotals, false, false},  {6, device::akMonthly, false, true},
    {7, device::akMonthlyTotals, false, true},
};

const ArchiveSheetSpec& SpecOf(int sheet) {
    return *std::find_if(std::begin(ArchiveSheets), std::end(ArchiveSheets),
                         [sheet](const ArchiveSheetSpec& s) { return s.Sheet == sheet; });
}

// A quantity the device keeps as a 32-bit float, as the shortest decimal
// that is that float (0.3588, not 0.3587999939918518), so the sheet shows
// what the device measured rather than the float's binary tail.
double ShortestFloat(double value) {
    if (!std::isfinite(value))
        return value;
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, static_cast<float>(value));
    double shortest = value;
    std::from_chars(text, written.ptr, shortest);
    return shortest;
}

// One archive table: a row per record of the list, the last row empty.
class ArchiveRows : public TRowSource {
public:
    ArchiveRows(const ReportRun& run, const ArchiveSheetSpec& spec)
        : Ed(run.Ed), Data(run.Data), Progress(run.Progress), Spec(spec),
          ColumnList(device::ArchiveColumns(run.Ed, spec.Kind)), Decoder(run.Ed) {}

    int Rows() const override { return static_cast<int>(Count()) + 1; }
    int Columns() const override { return static_cast<int>(ColumnList.size()); }

    void FillRow(int row, std::span<TVariant> cells) override {
        const auto index = static_cast<std::size_t>(row);
        if (index >= Count())
            return;
        if (Decode(index))
            FillCells(index, cells);
        Progress->RecordDone(Spec.Sheet);
    }

private:
    std::size_t Count() const { return Spec.Hourly ? Data->HourArchive.size() : List().size(); }
    const RX58FullArchive& List() const {
        return Spec.Monthly ? Data->MonthArchive : Data->DayArchive;
    }
    bool Decode(std::size_t index) {
        if (Spec.Hourly)
            return Decoder.Decode(Data->HourArchive[index], Spec.Kind);
        return Decoder.DecodeFull(List()[index], Spec.Kind);
    }
    const std::uint8_t* Bytes(std::size_t index, std::size_t& length) const {
        if (Spec.Hourly) {
            length = Data->HourArchive[index].size();
            return Data->HourArchive[index].data();
        }
        length = List()[index].size();
        return List()[index].data();
    }

    // A register of hundredths or thousandths is the decimal it stands for
    // (6225 thousandths is 6.225, not 6.2250000000000005).
    double FieldValue(const std::uint8_t* bytes, std::size_t length,
                      editions::ArchiveField field) const {
        const double value = device::GetArchiveField(Ed, bytes, length, field);
        switch (Ed.Archive->Fields[field].Enc) {
        case editions::ArchiveEncoding::S16_100:
            return std::round(value * 100) / 100;
        case editions::ArchiveEncoding::U16_1000:
            return std::round(value * 1000) / 1000;
        case editions::ArchiveEncoding::F32:
            return ShortestFloat(value);
        default:
            return value;
        }
    }

    // Numbers where the table has quantities, the decoder's texts elsewhere.
    void FillCells(std::size_t index, std::span<TVariant> cells) {
        std::size_t length = 0;
        const std::uint8_t* bytes = Bytes(index, length);
        const auto& table = Ed.Cells->Cells;
        for (std::size_t j = 0; j < ColumnList.size(); ++j) {
            const editions::ArchiveCell& cell = table[ColumnList[j].Cell];
            switch (cell.Kind) {
            case editions::CellKind::Number:
                cells[j].SetDouble(FieldValue(bytes, length, cell.Field));
                break;
            case editions::CellKind::Difference:
                cells[j].SetDouble(ShortestFloat(Decoder.Differences[cell.Slot]));
                break;
            default:
                cells[j].SetString(Decoder.CellTexts[ColumnList[j].Cell]);
                break;
            }
        }
    }

    const Edition& Ed;
    std::shared_ptr<const RX58Valve> Data;
    std::shared_ptr<ProgressCounter> Progress;
    ArchiveSheetSpec Spec;
    std::span<const editions::ArchiveColumn> ColumnList;
    RX58_namespace::ArchiveDecodeStruct Decoder;
};

// The journal table: the decoder's four texts per record, the last row empty.
class JournalRows : public TRowSource {
public:
    explicit JournalRows(const ReportRun& run)
        : Data(run.Data), Progress(run.Progress), Decoder(run.Ed) {}

    int Rows() const override { return static_cast<int>(Data->Journal.size()) + 1; }
    int Columns() const override { return 4; }

    void FillRow(int row, std::span<TVariant> cells) override {
        const auto index = static_cast<std::size_t>(row);
        if (index >= Data->Journal.size())
            return;
        // A refused record still shows the texts the decoder gave it.
        Decoder.Decode(Data->Journal[index]);
        cells[0].SetString(Decoder.DateTimeText);
        cells[1].SetString(Decoder.ParamText);
        cells[2].SetString(Decoder.OldValueText);
        cells[3].SetString(Decoder.NewValueText);
        Progress->RecordDone(8);
    }

private:
    std::shared_ptr<const RX58Valve> Data;
    std::shared_ptr<ProgressCounter> Progress;
    RX58_namespace::JournalDecodeStruct Decoder;
};

// Writes a data block at A2, one row per record plus an empty one; the
// rows go to the text format first and are centred after.
void WriteTable(TExcelExport& x, std::shared_ptr<TRowSource> rows, int formatColumns) {
    const int records = rows->Rows() - 1;
    const int columns = rows->Columns();
    x.SelectRange(2, 1, records, formatColumns);
    x.SetNumberFormat("@");
    x.SelectCell(2, 1);
    x.SetValue(TVariant(std::move(rows)), 0);
    x.SelectRange(2, 1, records + 1, columns);
    x.SetAlignment(HorizontalCentre, VerticalJustify);
}

} // namespace

int ArchiveKindOfSheet(int sheet) {
    return SpecOf(sheet).Kind;
}

std::size_t ReportRecordCount(const RX58Valve& data) {
    return data.HourArchive.size() + 2 * data.DayArchive.size() + 2 * data.MonthArchive.size() +
           data.Journal.size();
}

void FormatHeaderRow(TExcelExport& x, int columns, double width) {
    x.SelectRange(1, 1, 1, columns);
    x.SetFont(true, false, NoUnderline);
    x.SetAlignment(HorizontalCentre, VerticalJustify);
    x.SetColumnWidth(width);
    x.SelectCell(1, 1);
}

void FillArchiveSheet(ReportRun& run, int sheet) {
    const ArchiveSheetSpec& spec = SpecOf(sheet);
    TExcelExport& x = run.X;
    const auto columns = device::ArchiveColumns(run.Ed, spec.Kind);
    const int count = static_cast<int>(columns.size());

    auto captions = std::make_shared<TVariantArray>(1, 1, 1, count);
    for (int j = 0; j < count; ++j)
        captions->At(1, j + 1) = TVariant(columns[static_cast<std::size_t>(j)].Caption);
    x.SelectCell(1, 1);
    x.SetValue(TVariant(std::shared_ptr<const TVariantArray>(captions)), 0);
    x.SelectRange(1, 1, 1, count);
    x.SetFont(true, false, NoUnderline);
    x.SetAlignment(HorizontalCentre, VerticalJustify);
    const std::vector<int>& widths = run.Views.ColumnWidths[static_cast<std::size_t>(spec.Kind)];
    for (int j = 0; j < std::min(count, static_cast<int>(widths.size())); ++j) {
        x.SelectCell(1, j + 1);
        // A column too wide for the sheet gets the widest one it can have,
        // rather than ending the report.
        x.SetColumnWidth(std::clamp(widths[static_cast<std::size_t>(j)] / PixelsPerWidthUnit, 0,
                                    MaxColumnWidth));
    }

    // The text format spans the plain table's columns on every archive
    // sheet, the totals sheets included.
    const int formatColumns =
        static_cast<int>(device::ArchiveColumns(run.Ed, device::akHourly).size());
    WriteTable(x, std::make_shared<ArchiveRows>(run, spec), formatColumns);
}

void FillJournalSheet(ReportRun& run) {
    TExcelExport& x = run.X;
    FormatHeaderRow(x, 4, 20);
    x.SetValue(TVariant(editions::JournalColumns[0]), 1);
    x.SetColumnWidth(40);
    for (int j = 1; j < 4; ++j)
        x.SetValue(TVariant(editions::JournalColumns[j]), 1);
    WriteTable(x, std::make_shared<JournalRows>(run), 4);
}

} // namespace report::detail
