/*
 * Adapts the view texts to the parameter-view interface the report reads, and assembles a
 * DataSetViews object holding one view of each kind. It also estimates archive column widths
 * without a font. Widths are counted in UTF-8 characters and then converted to pixels.
 */
#include "export/ReportViewSources.h"

#include "device/Rx58core.h"
#include "views/ArchiveColumns.h"
#include "views/ArchiveRows.h"

#include <algorithm>

namespace report {
namespace {

constexpr int PixelsPerCharacter = 7;
constexpr int CellMargins = 12;

// Counts code points by counting every byte that is not a continuation byte (10xxxxxx). For
// example, "Лист" is 8 bytes and 4 characters.
int Characters(const std::string& text) {
    int count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

} // namespace

std::optional<std::string> CurrentViewTexts::ShownText(std::string_view control) const {
    if (const std::string* text = Texts.Find(control))
        return *text;
    return std::nullopt;
}

bool CurrentViewTexts::NsChecked(int group, int bit) const {
    // Rejecting groups outside 1..NsGroups and bits outside 0..31 keeps both the array index and
    // the shift inside the 32-bit word.
    if (group < 1 || group > views::NsGroups || bit < 0 || bit >= 32)
        return false;
    return (Texts.Ns[group - 1] >> bit & 1u) != 0;
}

std::optional<std::string> SetupViewValues::ShownText(std::string_view control) const {
    // The Find check makes an unknown control give nullopt rather than whatever Values.ShownText
    // returns for it.
    if (!Values.Find(control))
        return std::nullopt;
    return Values.ShownText(control);
}

std::optional<std::string> CalibrationViewTexts::ShownText(std::string_view control) const {
    // Searches the edit table linearly by name; the matching index selects the text at the same
    // position.
    for (int i = 0; i < views::CalibrationEditCount; ++i)
        if (control == views::CalibrationEdits[i].Name)
            return Texts[static_cast<std::size_t>(i)];
    return std::nullopt;
}

DataSetViews::DataSetViews(const Edition& edition, const RX58Valve& data,
                           const RX58Calibration* calibration)
    : Current(views::MakeCurrentParamsTexts(edition, data.CurrentParams)),
      Setup(views::ShowSetupParamsValues(edition, data.SetupParams)) {
    // Without a calibration, the view stays null, and so does AllViews.Calibration.
    if (calibration)
        Calibration = std::make_unique<CalibrationViewTexts>(views::ShowCalibration(*calibration));
    // AllViews holds pointers to this object's own members, so what Views() returns is usable only
    // while this object lives at this address.
    AllViews.Current = &Current;
    AllViews.Setup = &Setup;
    AllViews.Calibration = Calibration.get();
    // Only the five archive kinds get widths here. The table is indexed by the kind's value.
    for (int kind : {device::akHourly, device::akDaily, device::akMonthly, device::akDailyTotals,
                     device::akMonthlyTotals})
        AllViews.ColumnWidths[static_cast<std::size_t>(kind)] =
            ReportColumnWidths(edition, data, kind);
}

std::vector<int> ReportColumnWidths(const Edition& edition, const RX58Valve& data, int kind) {
    views::ArchiveRows rows(edition, kind);
    // Daily and daily-total kinds both read the day archive, and the monthly kinds read the month
    // archive. Any other kind shows the journal.
    if (kind == device::akHourly)
        rows.ShowHourArchive(data.HourArchive);
    else if (kind == device::akDaily || kind == device::akDailyTotals)
        rows.ShowFullArchive(data.DayArchive, kind);
    else if (kind == device::akMonthly || kind == device::akMonthlyTotals)
        rows.ShowFullArchive(data.MonthArchive, kind);
    else
        rows.ShowJournal(data.Journal);

    std::vector<int> characters(static_cast<std::size_t>(rows.ColumnCount()), 0);
    for (int c = 0; c < rows.ColumnCount(); ++c) {
        int& widest = characters[static_cast<std::size_t>(c)];
        widest = Characters(rows.Captions()[static_cast<std::size_t>(c)]);
        for (const std::string& sample : views::ColumnWidthSamples(edition, kind, c))
            widest = std::max(widest, Characters(sample));
    }
    // Only the rows the view samples are measured. Any text beyond the caption count of columns is
    // ignored.
    std::vector<std::string> texts;
    for (std::size_t row : rows.WidthSampleRows()) {
        rows.RowTexts(row, texts);
        for (std::size_t c = 0; c < texts.size() && c < characters.size(); ++c)
            characters[c] = std::max(characters[c], Characters(texts[c]));
    }
    std::vector<int> pixels;
    // For example, a column whose widest text has 10 characters gets 10 * 7 + 12 = 82 pixels. An
    // empty column still gets 12.
    for (int count : characters)
        pixels.push_back(count * PixelsPerCharacter + CellMargins);
    return pixels;
}

} // namespace report
