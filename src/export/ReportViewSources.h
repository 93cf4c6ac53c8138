#pragma once

#include "export/ExcelReport.h"
#include "views/CalibrationValues.h"
#include "views/CurrentParamsTexts.h"
#include "views/SetupParamsValues.h"

#include <memory>

// The report's parameter views over the Qt-free view texts, and the views
// the window would show after opening a data set: what rx58cli export,
// the tests and the benchmarks hand to BuildReport.

namespace report {

class CurrentViewTexts : public TParameterView {
public:
    explicit CurrentViewTexts(views::CurrentParamsTexts texts) : Texts(std::move(texts)) {}
    std::optional<std::string> ShownText(std::string_view control) const override;
    bool NsChecked(int group, int bit) const override;

private:
    views::CurrentParamsTexts Texts;
};

class SetupViewValues : public TParameterView {
public:
    explicit SetupViewValues(views::SetupParamsValues values) : Values(std::move(values)) {}
    std::optional<std::string> ShownText(std::string_view control) const override;
    bool NsChecked(int, int) const override { return false; }

private:
    views::SetupParamsValues Values;
};

class CalibrationViewTexts : public TParameterView {
public:
    explicit CalibrationViewTexts(views::CalibrationTexts texts) : Texts(std::move(texts)) {}
    std::optional<std::string> ShownText(std::string_view control) const override;
    bool NsChecked(int, int) const override { return false; }

private:
    views::CalibrationTexts Texts;
};

// The views of a main window that has shown `data` (and, with a
// calibration tab, `calibration`), as BuildReport takes them. The column
// widths are estimated from the texts the views would show, as the window
// measures them in its font (ReportColumnWidths).
class DataSetViews {
public:
    DataSetViews(const Edition& edition, const RX58Valve& data, const RX58Calibration* calibration);
    const ReportViews& Views() const { return AllViews; }

private:
    CurrentViewTexts Current;
    SetupViewValues Setup;
    std::unique_ptr<CalibrationViewTexts> Calibration;
    ReportViews AllViews;
};

// Pixel widths an archive view of `kind` gives its columns for `data`,
// without a font: each column fits its caption, the widest texts its
// format can make and the texts of the rows the view samples, at 7 pixels
// a character plus 12 for the cell's margins.
std::vector<int> ReportColumnWidths(const Edition& edition, const RX58Valve& data, int kind);

} // namespace report
