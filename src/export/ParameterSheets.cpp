/*
 * Fills the two parameter sheets as a caption column and a value column. Each sheet is a list of
 * row groups, each group pairing a row table with the view that supplies its values. RowValue
 * turns one row into a cell value according to its kind. FillParameterSheet collects every group's
 * rows, in order, into one array and writes it below the header in a single call.
 */
#include "export/ParameterRows.h"
#include "export/ReportSheets.h"
#include "views/NumberText.h"

// The two parameter sheets: caption and value, one row per parameter, as
// the current-parameter and setup views (and the calibration view) show them.

namespace report::detail {
namespace {

using spreadsheet::TExcelExport;
using spreadsheet::TVariant;
using spreadsheet::TVariantArray;

constexpr int ParameterBlockRows = 240;
constexpr int HorizontalLeft = 2;
constexpr int VerticalJustify = 4;

// Gives the empty string both when there is no view and when the view has no text for the control,
// so a missing value never stops the sheet.
std::string ShownText(const TParameterView* view, const char* control) {
    if (!view)
        return {};
    return view->ShownText(control).value_or(std::string());
}

TVariant RowValue(const ParameterRow& row, const TParameterView* view, const Edition& edition) {
    switch (row.Kind) {
    case ValueKind::Number:
        return TVariant(views::ReadNumber(ShownText(view, row.Control)));
    case ValueKind::Integer:
        return TVariant(static_cast<long long>(views::ReadInteger(ShownText(view, row.Control))));
    // Builds a bit mask of the checked situations of the row's group, for example bits 0 and 2
    // checked give 5. With no view the loop does not run, and the mask stays 0.
    case ValueKind::Conditions: {
        std::uint32_t mask = 0;
        for (int bit = 0; view && bit < edition.Enums->NsBits; ++bit)
            if (view->NsChecked(row.Group, bit))
                mask |= 1u << bit;
        return TVariant(ConditionList(edition, row.Group, mask));
    }
    // Text rows, like any kind not handled above, take the control's text as it stands.
    case ValueKind::Text:
        break;
    }
    return TVariant(ShownText(view, row.Control));
}

struct RowGroup {
    std::span<const ParameterRow> Rows;
    const TParameterView* View;
};

void FillParameterSheet(TExcelExport& x, const Edition& edition,
                        std::initializer_list<RowGroup> groups) {
    FormatHeaderRow(x, 2, 40);
    x.SetValue(TVariant("Параметр"), 1);
    x.SetValue(TVariant("Значение"), 0);
    // The text format "@" covers the whole 240-row block, so the written values are not
    // reinterpreted by the spreadsheet.
    x.SelectRange(1, 1, ParameterBlockRows, 2);
    x.SetNumberFormat("@");

    auto block = std::make_shared<TVariantArray>(1, ParameterBlockRows, 1, 2);
    // The array counts from 1, and its row 1 lands on sheet row 2 because the block is written
    // from B... from cell (2, 1), under the header.
    int row = 1;
    for (const RowGroup& group : groups)
        for (const ParameterRow& p : group.Rows) {
            block->At(row, 1) = TVariant(p.Caption);
            block->At(row, 2) = RowValue(p, group.View, edition);
            ++row;
        }
    x.SelectCell(2, 1);
    x.SetValue(TVariant(std::shared_ptr<const TVariantArray>(block)), 0);
    x.SetAlignment(HorizontalLeft, VerticalJustify);
}

} // namespace

void FillCurrentParamsSheet(ReportRun& run) {
    FillParameterSheet(run.X, run.Ed, {{CurrentParameterRows(run.Ed), run.Views.Current}});
}

void FillSetupParamsSheet(ReportRun& run) {
    // Stays empty when there is no calibration view, so the second group adds no rows and its null
    // view is never read.
    std::span<const ParameterRow> calibration;
    if (run.Views.Calibration)
        calibration = CalibrationParameterRows();
    FillParameterSheet(
        run.X, run.Ed,
        {{SetupParameterRows(run.Ed), run.Views.Setup}, {calibration, run.Views.Calibration}});
}

} // namespace report::detail
