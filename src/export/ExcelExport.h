#pragma once

#include "export/ExcelVariant.h"
#include "export/Workbook.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

// The spreadsheet wrapper: the small set of operations the report drives
// (start the application, show it, add a workbook, name and select sheets,
// select cells and ranges, set values, number formats, widths, alignment
// and fonts), over the in-memory application of Workbook.h. Making the
// application visible hands each new workbook to its presenter, which
// writes it out. Every failure inside an operation becomes a TExcelError
// with the operation's own message; a precondition not met gives false or 0.
//
// Alignment and underline take the spreadsheet program's automation
// numbers unchanged:
//   horizontal 1 general, 2 left, 3 centre, 4 right, 5 fill, 6 justify,
//     7 centre across the selection, 8 distributed; also the named
//     constants -4131 left, -4108 centre, -4152 right, -4130 justify,
//     -4117 distributed;
//   vertical 1 top, 2 centre, 3 bottom, 4 justify, 5 distributed; also
//     -4160 top, -4108 centre, -4107 bottom, -4130 justify, -4117
//     distributed. So 4, which the report passes, is "justify": a single
//     line stands at the top of its cell and a text of several lines is
//     wrapped and spread over the cell's height;
//   underline -4142 none, 2 single, -4119 double, 4 single accounting,
//     5 double accounting.
// Any other number fails as the spreadsheet program refuses it.

namespace spreadsheet {

class TExcelError : public std::runtime_error {
public:
    // `message` is the operation's text; `detail` the reason underneath,
    // kept for logs and for the command line, never instead of the text.
    TExcelError(const std::string& message, std::string detail)
        : std::runtime_error(message), DetailText(std::move(detail)) {}
    const std::string& Detail() const { return DetailText; }

private:
    std::string DetailText;
};

// Raised by a row source or a presenter when the user stops the work; it
// passes through the wrapper unchanged.
class TExportCancelled : public std::runtime_error {
public:
    TExportCancelled() : std::runtime_error("export cancelled") {}
};

// Process-wide state shared by every wrapper object.
std::shared_ptr<TSpreadsheetApplication> ExcelApp();
bool ExcelConnected();
// How Connect makes a new application (by default a fresh in-memory one).
// A factory that throws makes Connect fail; one that returns null leaves
// the program unconnected, so that EnsureConnected fails.
using TApplicationFactory = std::function<std::shared_ptr<TSpreadsheetApplication>()>;
void SetApplicationFactory(TApplicationFactory factory);

// Back to the state at program start: no application, not connected, the
// default factory. For tests only; the program never clears the state.
void ResetExcelStateForTests();

class TExcelExport {
public:
    TExcelExport() = default;
    TExcelExport(const TExcelExport&) = delete;
    TExcelExport& operator=(const TExcelExport&) = delete;
    TExcelExport(TExcelExport&&) = default;
    TExcelExport& operator=(TExcelExport&&) = default;

    void Connect();
    void EnsureConnected();
    void SetVisible(bool visible);
    bool AddWorkbook(int sheets);
    int SheetCount();
    bool SetSheetName(int index, const std::string& name);
    bool SelectSheet(int index);
    bool SelectCell(int row, int column);
    bool ExtendSelection(int rows, int columns);
    bool SelectRange(int row, int column, int rows, int columns);
    int SelectionRow();
    int SelectionColumn();
    // mode 0 keeps the current cell, 1 moves right of the block's first
    // row, 2 under its first column, 3 to column 1 of the row under it.
    void SetValue(const TVariant& value, int mode);
    bool SetNumberFormat(const std::string& format);
    bool SetColumnWidth(double width);
    bool SetAlignment(int horizontal, int vertical);
    bool SetFont(bool bold, bool italic, int underline);

    // The workbook added last, for the caller that writes it out itself.
    const std::shared_ptr<TWorkbook>& CurrentWorkbook() const { return Workbook; }

private:
    // The application behind the handles; throws when it has been closed.
    void CheckRunning() const;
    void StoreCurrent(const TCellRect& area);

    std::shared_ptr<TSpreadsheetApplication> Workbooks;
    std::shared_ptr<TWorkbook> Workbook;
    std::shared_ptr<TWorkbook> Worksheets;
    TWorksheet* Worksheet = nullptr;
    TWorksheet* Cells = nullptr;
    std::optional<TCellRect> Current;
};

} // namespace spreadsheet
