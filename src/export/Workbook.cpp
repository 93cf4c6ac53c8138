/*
 * Holds the in-memory workbook model. Sheets record each value and style write as a block with a
 * sequence number. A workbook owns its sheets and a deduplicated list of number formats. Sheet
 * names are checked as UTF-8 and compared after folding case. The application object owns the
 * workbooks, refuses every call once closed, and hands each workbook to the presenter once it
 * becomes visible.
 */
#include "export/Workbook.h"

#include <stdexcept>

namespace spreadsheet {
namespace {

// Decodes one UTF-8 sequence at `i`; false on a malformed one.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& cp) {
    // The caller must have i < text.size(). On failure, i is left unchanged.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    int length = 0;
    if (b0 < 0x80) {
        cp = b0;
        length = 1;
    } else if ((b0 & 0xE0) == 0xC0 && b0 >= 0xC2) {
        cp = b0 & 0x1F;
        length = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        length = 3;
    } else if ((b0 & 0xF8) == 0xF0 && b0 <= 0xF4) {
        cp = b0 & 0x07;
        length = 4;
    } else {
        return false;
    }
    if (i + static_cast<std::size_t>(length) > text.size())
        return false;
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80)
            return false;
        // For example, "Д" is D0 94: the lead byte gives 0x10, then (0x10 << 6) | 0x14 = 0x414.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong three- and four-byte forms, UTF-16 surrogates, and anything above U+10FFFF.
    if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return false;
    i += static_cast<std::size_t>(length);
    return true;
}

// Lower case of the scripts a sheet name is written in here (Latin,
// Latin-1, Greek, Cyrillic); other characters compare as they are.
char32_t FoldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    // This range covers Latin-1 capitals À..Þ except the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    // Greek Α..Ω, skipping 0x3A2, which has no capital.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    // Ѐ..Џ lower-case to ѐ..џ, 0x50 above them; for example, Ё 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

// Returns false on the first malformed sequence, leaving out partly filled.
bool Folded(std::string_view text, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        if (!NextCodePoint(text, i, cp))
            return false;
        out.push_back(FoldCase(cp));
    }
    return true;
}

} // namespace

void TCellStyle::Apply(const TCellStyle& over) {
    // An attribute of -1 in `over` keeps the current value. Any value of 0 or more replaces it, so
    // later ranges win attribute by attribute.
    const auto take = [](int& mine, int theirs) {
        if (theirs >= 0)
            mine = theirs;
    };
    take(NumberFormat, over.NumberFormat);
    take(Horizontal, over.Horizontal);
    take(Vertical, over.Vertical);
    take(Bold, over.Bold);
    take(Italic, over.Italic);
    take(Underline, over.Underline);
}

bool TCellStyle::IsEmpty() const {
    return *this == TCellStyle{};
}

void TWorksheet::SetValue(const TCellRect& area, TVariant value) {
    // Values and styles draw on one shared counter, starting at 1, so writes can be ordered across
    // both lists.
    ValueBlocks.push_back({area, ++Sequence, std::move(value)});
}

void TWorksheet::SetStyle(const TCellRect& area, const TCellStyle& style) {
    StyleRanges.push_back({area, ++Sequence, style});
}

void TWorksheet::SetColumnWidth(int first, int last, double width) {
    // Covers first..last inclusive. Nothing happens when first > last, and a later width replaces
    // an earlier one.
    for (int c = first; c <= last; ++c)
        Widths[c] = width;
}

TWorkbook::TWorkbook(int sheets) {
    for (int i = 1; i <= sheets; ++i)
        Sheets.push_back(std::make_unique<TWorksheet>(*this, "Лист" + std::to_string(i)));
}

bool TWorkbook::RenameSheet(int index, std::string_view name) {
    if (index < 1 || index > SheetCount() || !IsValidSheetName(name))
        return false;
    // Because the sheet being renamed is skipped, it may take its own name in another letter case.
    for (int i = 1; i <= SheetCount(); ++i)
        if (i != index && SameSheetName(Sheet(i).Name(), name))
            return false;
    Sheet(index).SheetName = std::string(name);
    return true;
}

int TWorkbook::NumberFormatIndex(std::string_view format) {
    // The search is linear, and an equal text returns its existing index. Indexes stay stable
    // because formats are only appended.
    for (std::size_t i = 0; i < Formats.size(); ++i)
        if (Formats[i] == format)
            return static_cast<int>(i);
    Formats.emplace_back(format);
    return static_cast<int>(Formats.size() - 1);
}

bool IsValidSheetName(std::string_view name) {
    if (name.empty() || name.front() == '\'' || name.back() == '\'')
        return false;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        if (!NextCodePoint(name, i, cp))
            return false;
        // Excludes control characters below U+0020 and the seven reserved characters. The length
        // limit counts code points, not bytes.
        if (cp < 0x20 || std::u32string_view(U"[]:*?/\\").find(cp) != std::u32string_view::npos)
            return false;
        ++characters;
    }
    // "History" is refused in any letter case.
    return characters <= 31 && !SameSheetName(name, "History");
}

bool SameSheetName(std::string_view a, std::string_view b) {
    std::u32string fa, fb;
    // When either side is not valid UTF-8, the names are compared byte for byte.
    if (!Folded(a, fa) || !Folded(b, fb))
        return a == b;
    return fa == fb;
}

void TSpreadsheetApplication::CheckRunning() const {
    if (Closed)
        throw std::runtime_error("the spreadsheet application has been closed");
}

void TSpreadsheetApplication::SetVisible(bool visible) {
    CheckRunning();
    Visibility = visible;
    // Hiding only records the flag. Workbooks are presented only when the application becomes
    // visible.
    if (!visible)
        return;
    for (const auto& workbook : Workbooks) {
        if (workbook->Shown())
            continue;
        if (Presenter)
            Presenter(*workbook);
        // Marked shown even with no presenter, so each workbook is presented at most once.
        workbook->MarkShown();
    }
}

void TSpreadsheetApplication::SetSheetsInNewWorkbook(int count) {
    CheckRunning();
    // An out-of-range count throws and leaves the earlier count in place. The count applies only
    // to workbooks added afterwards.
    if (count < 1 || count > 255)
        throw std::out_of_range("sheets in a new workbook: 1 to 255");
    NewWorkbookSheets = count;
}

std::shared_ptr<TWorkbook> TSpreadsheetApplication::AddWorkbook() {
    CheckRunning();
    Workbooks.push_back(std::make_shared<TWorkbook>(NewWorkbookSheets));
    return Workbooks.back();
}

std::shared_ptr<TWorkbook> TSpreadsheetApplication::WorkbookAt(int index) const {
    CheckRunning();
    if (index < 1 || index > WorkbookCount())
        throw std::out_of_range("no such workbook");
    return Workbooks[static_cast<std::size_t>(index - 1)];
}

} // namespace spreadsheet
