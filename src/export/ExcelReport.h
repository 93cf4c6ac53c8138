#pragma once

#include "device/Rx58Valve.h"
#include "editions/Edition.h"
#include "export/Workbook.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The report: one workbook of eight sheets, one per tab of the main
// window, built through the spreadsheet wrapper. The window and rx58cli
// both call BuildReport; each hands over what its views show.

namespace report {

// A parameter view as the report reads it: the text each control shows.
// Edits and lists give their text (a list without selection ""), spin
// boxes their value as "%d", the time picker "hh:nn:ss", the date picker
// "dd/mm/yyyy", the season pickers day and month as the view shows them.
class TParameterView {
public:
    virtual ~TParameterView() = default;
    // nullopt when the view has no control of that name.
    virtual std::optional<std::string> ShownText(std::string_view control) const = 0;
    // Whether abnormal-situation check box NS_<group>_<bit> is checked
    // (groups 1..5); false for a view without them.
    virtual bool NsChecked(int group, int bit) const = 0;
};

struct ReportViews {
    const TParameterView* Current = nullptr;     // the current-parameter view
    const TParameterView* Setup = nullptr;       // the setup view
    const TParameterView* Calibration = nullptr; // null: the program has no calibration tab
    // The pixel widths of each archive view's columns (GetColumnWidths), by
    // archive kind 0..5; an empty list leaves that sheet's widths alone.
    std::array<std::vector<int>, 6> ColumnWidths;
};

struct ReportProgress {
    int Sheet = 0;         // 1..8, the sheet being filled or written
    std::size_t Done = 0;  // archive and journal records done, all sheets together
    std::size_t Total = 0; // records of all archive and journal sheets
};

// Called at the start of every sheet and after every archive or journal
// record, while the report is built and while its workbook is written:
// where the window keeps itself painted and shows progress. Returning
// false stops the report; nothing is presented then.
using ReportPump = std::function<bool(const ReportProgress&)>;

struct ReportOutcome {
    bool Complete = false;  // every sheet was filled and the workbook presented
    bool Cancelled = false; // the pump stopped it
    // What ended the build early, had it to end: the report goes on quietly
    // to present what was written (the window shows nothing of it).
    std::string Error;
};

// Builds the report of `data` (its lists) and `views` (the parameter
// sheets, the column widths) and hands the workbook to `presenter` when it
// is made visible. `data` is copied: the views may change while the report
// is written. The wrapper's errors raised before anything is written
// (starting the application, hiding it) and when presenting the workbook
// leave as TExcelError; errors while filling the sheets end the build
// quietly, with the sheets written so far presented, unless
// `presentIncomplete` is false (a file named by the user must never hold
// half a report).
ReportOutcome BuildReport(const Edition& edition, const RX58Valve& data, const ReportViews& views,
                          spreadsheet::TPresenter presenter, ReportPump pump = {},
                          bool presentIncomplete = true);

// The sheets in order, with their names ("Журнал  " ends in two blanks).
inline constexpr int SheetCount = 8;
inline constexpr const char* SheetNames[SheetCount] = {
    "Текущие параметры",       "Настроечные параметры", "Часовой архив",           "Суточный архив",
    "Итоговый суточный архив", "Месячный архив",        "Итоговый месячный архив", "Журнал  ",
};

} // namespace report
