#pragma once

#include "export/ExcelVariant.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The workbook that stands in for a running spreadsheet application: the
// application with its workbooks, each workbook with its sheets, each sheet
// with what was written into it, in the order it was written. A sheet
// keeps blocks and ranges, never a cell object per cell; the cells come
// into being only while the workbook is written to a file (XlsxFile.h).

namespace spreadsheet {

inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;

// Rows and columns count from 1.
struct TCellRect {
    int Row = 1;
    int Column = 1;
    int Rows = 1;
    int Columns = 1;

    int LastRow() const { return Row + Rows - 1; }
    int LastColumn() const { return Column + Columns - 1; }
    bool operator==(const TCellRect&) const = default;
};

// The cell attributes one range operation sets; -1 leaves an attribute as
// the earlier operations made it.
struct TCellStyle {
    int NumberFormat = -1; // index into the workbook's format texts
    int Horizontal = -1;   // THorizontal
    int Vertical = -1;     // TVertical
    int Bold = -1;
    int Italic = -1;
    int Underline = -1; // TUnderline

    void Apply(const TCellStyle& over);
    bool IsEmpty() const;
    bool operator==(const TCellStyle&) const = default;
};

enum THorizontal {
    haGeneral,
    haLeft,
    haCenter,
    haRight,
    haFill,
    haJustify,
    haCenterAcross,
    haDistributed
};
enum TVertical { vaTop, vaCenter, vaBottom, vaJustify, vaDistributed };
enum TUnderline { ulNone, ulSingle, ulDouble, ulSingleAccounting, ulDoubleAccounting };

// A value written into an area: a scalar fills every cell of it, an array
// or a row source fills it from its first element.
struct TValueBlock {
    TCellRect Area;
    std::uint64_t Sequence;
    TVariant Value;
};

struct TStyleRange {
    TCellRect Area;
    std::uint64_t Sequence;
    TCellStyle Style;
};

class TWorkbook;

class TWorksheet {
public:
    TWorksheet(TWorkbook& workbook, std::string name)
        : Owner(&workbook), SheetName(std::move(name)) {}

    const std::string& Name() const { return SheetName; }
    TWorkbook& Workbook() const { return *Owner; }

    void SetValue(const TCellRect& area, TVariant value);
    void SetStyle(const TCellRect& area, const TCellStyle& style);
    void SetColumnWidth(int first, int last, double width);

    const std::vector<TValueBlock>& Values() const { return ValueBlocks; }
    const std::vector<TStyleRange>& Styles() const { return StyleRanges; }
    const std::map<int, double>& ColumnWidths() const { return Widths; }

private:
    friend class TWorkbook;

    TWorkbook* Owner;
    std::string SheetName;
    std::uint64_t Sequence = 0;
    std::vector<TValueBlock> ValueBlocks;
    std::vector<TStyleRange> StyleRanges;
    std::map<int, double> Widths;
};

class TWorkbook {
public:
    explicit TWorkbook(int sheets);

    int SheetCount() const { return static_cast<int>(Sheets.size()); }
    // 1-based.
    TWorksheet& Sheet(int index) const { return *Sheets[static_cast<std::size_t>(index - 1)]; }
    // False, changing nothing, when the name is not one a sheet can carry or
    // another sheet of this workbook carries it (letter case aside).
    bool RenameSheet(int index, std::string_view name);

    int NumberFormatIndex(std::string_view format);
    const std::vector<std::string>& NumberFormats() const { return Formats; }

    bool Shown() const { return WasShown; }
    void MarkShown() { WasShown = true; }

private:
    std::vector<std::unique_ptr<TWorksheet>> Sheets;
    std::vector<std::string> Formats;
    bool WasShown = false;
};

// Whether a text can name a sheet: 1 to 31 characters, none of []:*?/\,
// not beginning or ending with an apostrophe, valid UTF-8.
bool IsValidSheetName(std::string_view name);
// Sheet names compare without regard to letter case, Cyrillic included.
bool SameSheetName(std::string_view a, std::string_view b);

class TSpreadsheetApplication;
// What making the application visible does with each workbook not shown
// yet: write it to a file, open it in the desktop's spreadsheet program.
using TPresenter = std::function<void(TWorkbook&)>;

class TSpreadsheetApplication {
public:
    TSpreadsheetApplication() = default;

    // Every later call on the application or anything in it fails, as
    // calls into a spreadsheet program that has been closed do.
    void Quit() { Closed = true; }
    bool IsClosed() const { return Closed; }
    // Throws when the application has been closed.
    void CheckRunning() const;

    bool Visible() const { return Visibility; }
    // Presents the workbooks not shown yet when it becomes visible.
    void SetVisible(bool visible);
    void SetPresenter(TPresenter presenter) { Presenter = std::move(presenter); }

    int SheetsInNewWorkbook() const { return NewWorkbookSheets; }
    // 1..255, as the spreadsheet program allows.
    void SetSheetsInNewWorkbook(int count);

    std::shared_ptr<TWorkbook> AddWorkbook();
    int WorkbookCount() const { return static_cast<int>(Workbooks.size()); }
    std::shared_ptr<TWorkbook> WorkbookAt(int index) const; // 1-based

private:
    bool Closed = false;
    bool Visibility = false;
    int NewWorkbookSheets = 3;
    TPresenter Presenter;
    std::vector<std::shared_ptr<TWorkbook>> Workbooks;
};

} // namespace spreadsheet
