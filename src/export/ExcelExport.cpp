/*
 * Drives the in-memory spreadsheet application through two layers of state. One is process-wide
 * and shared by every TExcelExport: the application, a connected flag and the factory that makes
 * the application. The other belongs to each object: its workbook, its sheet and its current
 * selection. Calls go in order: connect, add a workbook (which selects sheet 1 and cell (1, 1)),
 * then select cells or ranges and set values and formats on the selection. Each operation runs its
 * work inside Guarded, so a failure surfaces as a TExcelError with that operation's message, while
 * an unmet precondition returns false, 0 or nothing.
 */
#include "export/ExcelExport.h"

#include <cmath>
#include <utility>

namespace spreadsheet {
namespace {

// Used when no factory was set, and again after an empty function is set. Each call makes a new,
// separate application.
std::shared_ptr<TSpreadsheetApplication> DefaultApplication() {
    return std::make_shared<TSpreadsheetApplication>();
}

// Connect is the only place that replaces App and the only place that sets Connected, so a later
// object reuses the application an earlier one started.
struct ProcessState {
    std::shared_ptr<TSpreadsheetApplication> App;
    bool Connected = false;
    TApplicationFactory Factory = DefaultApplication;
};

// The function-local static is built on first use, so the default factory is in place even if
// nothing configured it.
ProcessState& State() {
    static ProcessState state;
    return state;
}

// Runs `body`; any failure but a cancellation becomes the operation's error.
template <class Body>
auto Guarded(const char* message, Body&& body) -> decltype(body()) {
    try {
        // The return type follows body(), so a lambda that returns an int, as in SelectionRow,
        // passes its value through.
        return body();
    } catch (const TExportCancelled&) {
        // A cancellation keeps its own type, so BuildReport can tell it apart from a failure.
        throw;
    } catch (const TExcelError& e) {
        // An operation called inside another fails with the outer one's text.
        throw TExcelError(message, e.Detail().empty() ? e.what() : e.what() + (": " + e.Detail()));
    } catch (const std::exception& e) {
        // The standard exception's text becomes the detail. An out_of_range from CheckCell, for
        // example, carries the cell coordinates.
        throw TExcelError(message, e.what());
    } catch (...) {
        // An exception of any other type has no text, so the detail stays empty.
        throw TExcelError(message, {});
    }
}

struct NumberMapping {
    int Automation;
    int Value;
};

// Both the small numbers and the named negative constants are listed, so 2 and -4131 both give
// haLeft.
constexpr NumberMapping HorizontalNumbers[] = {
    {1, haGeneral},         {2, haLeft},        {3, haCenter},
    {4, haRight},           {5, haFill},        {6, haJustify},
    {7, haCenterAcross},    {8, haDistributed}, {-4131, haLeft},
    {-4108, haCenter},      {-4152, haRight},   {-4130, haJustify},
    {-4117, haDistributed},
};

constexpr NumberMapping VerticalNumbers[] = {
    {1, vaTop},         {2, vaCenter},          {3, vaBottom},     {4, vaJustify},
    {5, vaDistributed}, {-4160, vaTop},         {-4108, vaCenter}, {-4107, vaBottom},
    {-4130, vaJustify}, {-4117, vaDistributed},
};

// Only these five numbers are accepted; 1, for example, is not listed and fails.
constexpr NumberMapping UnderlineNumbers[] = {
    {-4142, ulNone},         {2, ulSingle},           {-4119, ulDouble},
    {4, ulSingleAccounting}, {5, ulDoubleAccounting},
};

// A linear search where the first match wins. An unlisted number throws invalid_argument, which
// Guarded turns into the operation's TExcelError with this text as the detail. For example,
// vertical 4 gives vaJustify.
template <std::size_t N>
int Map(const NumberMapping (&table)[N], int automation, const char* what) {
    for (const NumberMapping& m : table)
        if (m.Automation == automation)
            return m.Value;
    throw std::invalid_argument(std::string("unknown ") + what + " value " +
                                std::to_string(automation));
}

// Rows and columns are 1-based and both limits are inclusive, so (0, 1) fails and (MaxRows,
// MaxColumns) passes.
void CheckCell(int row, int column) {
    if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        throw std::out_of_range("cell (" + std::to_string(row) + ", " + std::to_string(column) +
                                ") is outside the sheet");
}

// Texts a cell can hold: Excel keeps at most 32 767 characters.
void CheckText(const TVariant& value) {
    // The byte count is an upper bound on the character count, so a text of at most 32767 bytes
    // skips the count.
    if (value.GetKind() == TVariant::Kind::String && value.AsString().size() > 32767) {
        std::size_t characters = 0;
        for (unsigned char c : value.AsString())
            characters += (c & 0xC0) != 0x80;
        if (characters > 32767)
            throw std::length_error("a cell holds at most 32767 characters");
    }
}

} // namespace

std::shared_ptr<TSpreadsheetApplication> ExcelApp() {
    return State().App;
}

bool ExcelConnected() {
    return State().Connected;
}

void SetApplicationFactory(TApplicationFactory factory) {
    // Affects only later Connect calls, not the application already held.
    State().Factory = factory ? std::move(factory) : DefaultApplication;
}

void ResetExcelStateForTests() {
    // Drops this state's reference to the application; TExcelExport objects keep their own
    // handles.
    State() = ProcessState{};
}

void TExcelExport::Connect() {
    ProcessState& state = State();
    // If the factory throws, App stays empty, because the reset already ran, and the error leaves
    // before Connected is touched.
    Guarded("Ошибка запуска сервера Excel", [&] {
        // The earlier application is only let go of, never closed.
        state.App.reset();
        state.App = state.Factory();
    });
    // Connected is never cleared here, so a null result leaves the flag as it was.
    if (state.App)
        state.Connected = true;
}

void TExcelExport::EnsureConnected() {
    // After the first successful connection, every later call returns at once.
    if (State().Connected)
        return;
    Connect();
    // The factory returned null, so the flag is still false.
    if (!State().Connected)
        throw TExcelError("Невозможно открыть Excell", {});
}

void TExcelExport::SetVisible(bool visible) {
    EnsureConnected();
    Guarded("Ошибка свойства Visible", [&] {
        // Reads the shared state rather than the object's handles, so this works before any
        // workbook is added.
        const auto app = State().App;
        if (!app)
            throw std::runtime_error("no spreadsheet application");
        app->SetVisible(visible);
    });
}

bool TExcelExport::AddWorkbook(int sheets) {
    if (sheets < 1)
        return false;
    EnsureConnected();
    Guarded("Ошибка добавления документа", [&] {
        const auto app = State().App;
        if (!app)
            throw std::runtime_error("no spreadsheet application");
        // Must run before AddWorkbook so that the new workbook gets this many sheets.
        app->SetSheetsInNewWorkbook(sheets);
        app->AddWorkbook();
        Workbooks = app;
        Workbook = Workbooks->WorkbookAt(Workbooks->WorkbookCount());
        Worksheets = Workbook;
        // Also selects cell (1, 1). Its return value is ignored, and a failure inside it is
        // reported under this operation's message.
        SelectSheet(1);
    });
    return true;
}

void TExcelExport::CheckRunning() const {
    if (Workbooks)
        Workbooks->CheckRunning();
}

int TExcelExport::SheetCount() {
    EnsureConnected();
    // With no workbook yet, the count is 0 rather than an error.
    if (!Worksheets)
        return 0;
    CheckRunning();
    return Worksheets->SheetCount();
}

bool TExcelExport::SetSheetName(int index, const std::string& name) {
    // Indices are 1-based. An index outside 1..SheetCount(), or having no workbook, gives false
    // without an error.
    if (!Worksheets || index <= 0 || index > SheetCount())
        return false;
    Guarded("Ошибка установки имени страницы", [&] {
        CheckRunning();
        // A name the workbook refuses is an error, not false.
        if (!Worksheets->RenameSheet(index, name))
            throw std::invalid_argument("the name cannot be given to this sheet");
    });
    return true;
}

bool TExcelExport::SelectSheet(int index) {
    if (index < 1 || index > SheetCount())
        return false;
    Guarded("Ошибка выбора страницы", [&] {
        CheckRunning();
        // Worksheet and Cells both point into the workbook held by Worksheets.
        Worksheet = &Worksheets->Sheet(index);
        Cells = Worksheet;
        // A newly selected sheet always starts at (1, 1), replacing the previous sheet's
        // selection.
        SelectCell(1, 1);
    });
    return true;
}

bool TExcelExport::SelectCell(int row, int column) {
    if (!Cells)
        return false;
    Guarded("Ошибка выбора ячейки", [&] {
        CheckRunning();
        CheckCell(row, column);
        Current = TCellRect{row, column, 1, 1};
    });
    return true;
}

bool TExcelExport::ExtendSelection(int rows, int columns) {
    if (!Cells || !Current)
        return false;
    const int r = SelectionRow();
    const int c = SelectionColumn();
    // Counts below 1 become 1, so ExtendSelection(0, 0) selects only the anchor cell.
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    Guarded("Ошибка выбора диапазона ячеек", [&] {
        CheckRunning();
        CheckCell(r, c);
        // In 64 bits: a count near INT_MAX must not wrap round.
        const long long lastRow = static_cast<long long>(r) + rows - 1;
        const long long lastColumn = static_cast<long long>(c) + columns - 1;
        // Example: anchor row 3 with 2 rows ends at row 4. A range past the sheet fails and leaves
        // the selection unchanged.
        if (lastRow > MaxRows || lastColumn > MaxColumns)
            throw std::out_of_range("the range reaches outside the sheet");
        Current = TCellRect{r, c, rows, columns};
    });
    return true;
}

bool TExcelExport::SelectRange(int row, int column, int rows, int columns) {
    // If SelectCell fails, ExtendSelection never runs. If extending throws, the 1×1 selection
    // stays.
    return SelectCell(row, column) && ExtendSelection(rows, columns);
}

int TExcelExport::SelectionRow() {
    // Returns 0 when nothing is selected; real rows start at 1, so 0 cannot be confused with one.
    if (!Current)
        return 0;
    return Guarded("Ошибка свойства Строка", [&] {
        CheckRunning();
        return Current->Row;
    });
}

int TExcelExport::SelectionColumn() {
    if (!Current)
        return 0;
    return Guarded("Ошибка свойства Столбец", [&] {
        CheckRunning();
        return Current->Column;
    });
}

void TExcelExport::SetValue(const TVariant& value, int mode) {
    if (!Current)
        return;
    Guarded("Ошибка установки значения ячейки", [&] {
        // The anchor is read first; the mode moves below are measured from it.
        const int r = SelectionRow();
        const int c = SelectionColumn();
        int rows = 1;
        int columns = 1;
        bool write = true;
        if (value.GetKind() == TVariant::Kind::Array) {
            const TVariantArray& array = *value.AsArray();
            if (array.Dimensions() == 2 || array.Dimensions() == 1) {
                // A one-dimensional array fills one row, as the spreadsheet
                // program lays it out.
                const bool flat = array.Dimensions() == 1;
                // Example: a 2-D array with rows 0..2 and columns 1..4 gives 3×4, and a 1-D array
                // of 5 elements gives 1×5.
                rows = flat ? 1 : array.Dimension(0).Count();
                columns = flat ? array.Dimension(0).Count() : array.Dimension(1).Count();
                // The selection is raised to at least 1×1, but rows or columns here may stay 0. An
                // empty array then writes nothing and moves the cursor by zero.
                if (!ExtendSelection(rows, columns))
                    return;
                // Every element is checked before any cell is written, so one over-long text fails
                // the whole block.
                for (int i = 0; write && i < rows; ++i)
                    for (int j = 0; j < columns; ++j) {
                        const TVariantArray::Bounds first = array.Dimension(0);
                        CheckText(flat ? array.At(first.Low + j)
                                       : array.At(first.Low + i, array.Dimension(1).Low + j));
                    }
            } else {
                write = false; // more than two dimensions: nothing is written
            }
        } else if (value.GetKind() == TVariant::Kind::Rows) {
            // A row source reports its size without making any rows; its texts are not
            // length-checked here.
            rows = value.AsRows()->Rows();
            columns = value.AsRows()->Columns();
            if (!ExtendSelection(rows, columns))
                return;
        } else {
            CheckText(value);
        }
        CheckRunning();
        if (write && rows > 0 && columns > 0)
            Cells->SetValue(*Current, value);
        // Example: a 2×3 block at (5, 2) covers rows 5..6 and columns 2..4. Mode 1 moves to (5,
        // 5), mode 2 to (7, 2), mode 3 to (7, 1).
        switch (mode) {
        case 1:
            // The target cell is checked only after the value has been written.
            CheckCell(r, c + columns);
            Current = TCellRect{r, c + columns, 1, 1};
            break;
        case 2:
            CheckCell(r + rows, c);
            Current = TCellRect{r + rows, c, 1, 1};
            break;
        case 3:
            CheckCell(r + rows, 1);
            Current = TCellRect{r + rows, 1, 1, 1};
            break;
        default:
            break;
        }
    });
}

bool TExcelExport::SetNumberFormat(const std::string& format) {
    if (!Current)
        return false;
    Guarded("Ошибка установки формата ячеек", [&] {
        CheckRunning();
        TCellStyle style;
        style.NumberFormat = Cells->Workbook().NumberFormatIndex(format);
        Cells->SetStyle(*Current, style);
    });
    return true;
}

bool TExcelExport::SetColumnWidth(double width) {
    if (!Current)
        return false;
    Guarded("Ошибка установки ширины столбцов", [&] {
        CheckRunning();
        // The negated test also rejects NaN, which fails both comparisons.
        if (!(width >= 0 && width <= 255))
            throw std::out_of_range("a column is 0 to 255 characters wide");
        // Applies to every column the selection spans.
        Cells->SetColumnWidth(Current->Column, Current->LastColumn(), width);
    });
    return true;
}

bool TExcelExport::SetAlignment(int horizontal, int vertical) {
    if (!Current)
        return false;
    Guarded("Ошибка установки выравнивания текста в ячейках", [&] {
        CheckRunning();
        TCellStyle h;
        // The horizontal style is applied before the vertical number is looked up, so an unknown
        // vertical number fails after the horizontal alignment has changed.
        h.Horizontal = Map(HorizontalNumbers, horizontal, "horizontal alignment");
        Cells->SetStyle(*Current, h);
        TCellStyle v;
        v.Vertical = Map(VerticalNumbers, vertical, "vertical alignment");
        Cells->SetStyle(*Current, v);
    });
    return true;
}

bool TExcelExport::SetFont(bool bold, bool italic, int underline) {
    if (!Current)
        return false;
    Guarded("Ошибка установки аттрибутов шрифта ячеек", [&] {
        CheckRunning();
        TCellStyle style;
        style.Bold = bold ? 1 : 0;
        style.Italic = italic ? 1 : 0;
        // Bold and italic are already applied when an unknown underline number fails.
        Cells->SetStyle(*Current, style);
        TCellStyle line;
        line.Underline = Map(UnderlineNumbers, underline, "underline");
        Cells->SetStyle(*Current, line);
    });
    return true;
}

} // namespace spreadsheet
