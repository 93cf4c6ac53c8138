/*
 * Streams a TWorkbook into an .xlsx file through libxlsxwriter's constant-memory mode.
 * WriteXlsxFile resolves the target, creates a temporary file beside it, and runs a SheetWriter
 * for each sheet. The SheetWriter sweeps rows from top to bottom, keeps the value blocks and style
 * ranges that cover the current row, and writes that row's cells once. One FormatCache, shared by
 * all sheets, turns each distinct set of style attributes into one libxlsxwriter format. Once the
 * workbook closes, the temporary file is synced and renamed over the target; an exception before
 * that leaves BookGuard and TemporaryFile to free the workbook and delete the file.
 */
#include "export/XlsxFile.h"

#include "export/ExcelExport.h"
#include "persistence/ArchiveFileError.h"
#include "persistence/WritableFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <xlsxwriter.h>

namespace spreadsheet {
namespace {

namespace fs = std::filesystem;

// Uses the errno value passed in, not the current errno, so callers must capture it before any
// other call can change it.
std::runtime_error FileError(const std::string& what, const fs::path& path, int error) {
    return std::runtime_error(what + " «" + path.string() + "»: " + std::strerror(error));
}

// The libxlsxwriter numbers of the wrapper's attribute values.
constexpr lxw_format_alignments HorizontalAlign[] = {
    LXW_ALIGN_NONE, LXW_ALIGN_LEFT,    LXW_ALIGN_CENTER,        LXW_ALIGN_RIGHT,
    LXW_ALIGN_FILL, LXW_ALIGN_JUSTIFY, LXW_ALIGN_CENTER_ACROSS, LXW_ALIGN_DISTRIBUTED,
};
// Unlike HorizontalAlign, index 0 here is a real alignment (top), so Get applies it for any
// Vertical of 0 or more.
constexpr lxw_format_alignments VerticalAlign[] = {
    LXW_ALIGN_VERTICAL_TOP,     LXW_ALIGN_VERTICAL_CENTER,      LXW_ALIGN_VERTICAL_BOTTOM,
    LXW_ALIGN_VERTICAL_JUSTIFY, LXW_ALIGN_VERTICAL_DISTRIBUTED,
};
constexpr lxw_format_underlines Underlines[] = {
    LXW_UNDERLINE_NONE,
    LXW_UNDERLINE_SINGLE,
    LXW_UNDERLINE_DOUBLE,
    LXW_UNDERLINE_SINGLE_ACCOUNTING,
    LXW_UNDERLINE_DOUBLE_ACCOUNTING,
};

// LXW_NO_ERROR passes silently; any other code becomes std::runtime_error carrying `what` and
// libxlsxwriter's own text.
void Check(lxw_error error, const char* what) {
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(std::string(what) + ": " + lxw_strerror(error));
}

// One libxlsxwriter format per distinct combination of attributes.
class FormatCache {
public:
    // The formats it returns are added to `book` and belong to that workbook, so the cache must
    // not outlive it.
    FormatCache(lxw_workbook* book, const TWorkbook& workbook) : Book(book), Workbook(workbook) {}

    // Creates a format on the first use of a combination; each later style with the same six
    // attributes gets the same pointer back, so many cells with few styles add few formats.
    lxw_format* Get(const TCellStyle& style) {
        // A style with no attributes gets no format, so its cell uses the default and, when it
        // also has no value, is not written.
        if (style.IsEmpty())
            return nullptr;
        // Get reads only these six attributes, so styles equal in all six share one format.
        const auto key = std::make_tuple(style.NumberFormat, style.Horizontal, style.Vertical,
                                         style.Bold, style.Italic, style.Underline);
        if (const auto found = Formats.find(key); found != Formats.end())
            return found->second;
        lxw_format* format = workbook_add_format(Book);
        if (!format)
            throw std::runtime_error("no memory for a cell format");
        // A negative NumberFormat means unset; otherwise it indexes the workbook's format strings,
        // e.g. 2 selects NumberFormats()[2].
        if (style.NumberFormat >= 0)
            format_set_num_format(
                format,
                Workbook.NumberFormats()[static_cast<std::size_t>(style.NumberFormat)].c_str());
        // Index 0 of HorizontalAlign is LXW_ALIGN_NONE, so only values above 0 set an alignment.
        if (style.Horizontal > 0)
            format_set_align(format, HorizontalAlign[style.Horizontal]);
        // format_set_align accepts both horizontal and vertical values, so one format can carry
        // both.
        if (style.Vertical >= 0)
            format_set_align(format, VerticalAlign[style.Vertical]);
        // Only the value 1 turns bold or italic on; every other value leaves the attribute off.
        if (style.Bold == 1)
            format_set_bold(format);
        if (style.Italic == 1)
            format_set_italic(format);
        if (style.Underline > 0)
            format_set_underline(format, Underlines[style.Underline]);
        Formats.emplace(key, format);
        return format;
    }

private:
    lxw_workbook* Book;
    const TWorkbook& Workbook;
    std::map<std::tuple<int, int, int, int, int, int>, lxw_format*> Formats;
};

// A value block while the rows it covers are written.
struct ActiveValues {
    const TValueBlock* Block;
    std::vector<TVariant> Row; // the current row of a row source
};

// Constant-memory mode flushes a row once a later row is started, so every row must be written
// whole and in increasing order; Write's single sweep keeps that order.
class SheetWriter {
public:
    SheetWriter(lxw_worksheet* sheet, const TWorksheet& source, FormatCache& formats)
        : Sheet(sheet), Source(source), Formats(formats) {}

    // Sorts blocks and ranges by first row, then walks the rows upward, adding each item at its
    // first row and dropping it after its last. Example: a value block on rows 3–4 and a style
    // range on rows 4–6 start the sweep at row 3 and write rows 3 to 6; at row 7 nothing is active
    // and nothing is left to start, so the loop stops.
    void Write() {
        WriteWidths();
        std::vector<const TValueBlock*> values;
        for (const TValueBlock& b : Source.Values())
            values.push_back(&b);
        std::vector<const TStyleRange*> styles;
        for (const TStyleRange& s : Source.Styles())
            styles.push_back(&s);
        // Items starting on the same row are ordered by Sequence, so they enter in that order.
        const auto byTop = [](const auto* a, const auto* b) {
            return std::tie(a->Area.Row, a->Sequence) < std::tie(b->Area.Row, b->Sequence);
        };
        std::sort(values.begin(), values.end(), byTop);
        std::sort(styles.begin(), styles.end(), byTop);

        std::size_t nextValue = 0;
        std::size_t nextStyle = 0;
        std::vector<ActiveValues> activeValues;
        std::vector<const TStyleRange*> activeStyles;
        // Starts true so the first written row builds its formats.
        bool stylesChanged = true;
        int row = 0;
        for (;;) {
            // Jump over rows that nothing covers.
            if (activeValues.empty() && activeStyles.empty()) {
                // MaxRows + 1 means no later start row; when neither list has one, the loop ends.
                int next = MaxRows + 1;
                if (nextValue < values.size())
                    next = std::min(next, values[nextValue]->Area.Row);
                if (nextStyle < styles.size())
                    next = std::min(next, styles[nextStyle]->Area.Row);
                if (next > MaxRows)
                    break;
                row = next;
            } else {
                ++row;
            }
            // Blocks ending above this row leave; blocks starting here enter.
            const auto ended = [row](const auto& area) { return area.LastRow() < row; };
            std::erase_if(activeValues,
                          [&](const ActiveValues& a) { return ended(a.Block->Area); });
            // erase_if returns how many were removed; any removed style range forces the row
            // formats to be rebuilt.
            stylesChanged |= std::erase_if(activeStyles, [&](const TStyleRange* s) {
                                 return ended(s->Area);
                             }) > 0;
            // Both lists are sorted by first row, so every item starting at this row sits together
            // at nextValue or nextStyle.
            for (; nextValue < values.size() && values[nextValue]->Area.Row == row; ++nextValue)
                Enter(*values[nextValue], activeValues);
            for (; nextStyle < styles.size() && styles[nextStyle]->Area.Row == row; ++nextStyle) {
                activeStyles.push_back(styles[nextStyle]);
                stylesChanged = true;
            }
            // Happens when every active item ended on the previous row and none starts here; the
            // next pass jumps ahead.
            if (activeValues.empty() && activeStyles.empty())
                continue;
            // stylesChanged is cleared only after a written row, so a change is carried into the
            // next row that is written.
            WriteRow(row, activeValues, activeStyles, stylesChanged);
            stylesChanged = false;
        }
    }

private:
    // ColumnWidths is visited in increasing column order, with columns numbered from 1, and each
    // run of adjacent columns with equal width becomes one worksheet_set_column call. Example:
    // widths {1: 10, 2: 10, 4: 10} give columns 0–1, then column 3 on its own, because column 3
    // has no entry.
    void WriteWidths() {
        const auto& widths = Source.ColumnWidths();
        for (auto it = widths.begin(); it != widths.end();) {
            auto last = it;
            for (auto next = std::next(it);
                 next != widths.end() && next->first == last->first + 1 &&
                 next->second == it->second;
                 ++next)
                last = next;
            Check(worksheet_set_column(Sheet, static_cast<lxw_col_t>(it->first - 1),
                                       static_cast<lxw_col_t>(last->first - 1), it->second,
                                       nullptr),
                  "column width");
            it = std::next(last);
        }
    }

    static void Enter(const TValueBlock& block, std::vector<ActiveValues>& active) {
        ActiveValues entry{&block, {}};
        // A row source is restarted and given one buffer cell per column of the block, which
        // WriteRow refills for each row.
        if (block.Value.GetKind() == TVariant::Kind::Rows) {
            block.Value.AsRows()->Restart();
            entry.Row.resize(static_cast<std::size_t>(block.Area.Columns));
        }
        // Later writes win: keep the active blocks in the order written.
        const auto at = std::upper_bound(
            active.begin(), active.end(), block.Sequence,
            [](std::uint64_t s, const ActiveValues& a) { return s < a.Block->Sequence; });
        // A block whose Sequence equals one already active goes after it, so WriteRow lets the
        // block entered later overwrite shared cells.
        active.insert(at, std::move(entry));
    }

    // The value of cell (row, column) of `block`, which covers it.
    static const TVariant& CellOf(ActiveValues& active, int row, int column) {
        const TValueBlock& block = *active.Block;
        // Example: a block at row 5, column 2 gives cell (6, 4) i = 1 and j = 2, so a 2-D array is
        // read at (Low of dimension 0 + 1, Low of dimension 1 + 2).
        const int i = row - block.Area.Row;
        const int j = column - block.Area.Column;
        switch (block.Value.GetKind()) {
        case TVariant::Kind::Array: {
            const TVariantArray& array = *block.Value.AsArray();
            // A 1-D array is indexed by column only, so every row of the block repeats the same
            // values.
            if (array.Dimensions() == 1)
                return array.At(array.Dimension(0).Low + j);
            return array.At(array.Dimension(0).Low + i, array.Dimension(1).Low + j);
        }
        case TVariant::Kind::Rows:
            return active.Row[static_cast<std::size_t>(j)];
        // A scalar value fills every cell of its block.
        default:
            return block.Value;
        }
    }

    // Finds the column span of everything active, rebuilds the formats when needed, places the
    // value cells in that span and writes every column of it, gaps included.
    void WriteRow(int row, std::vector<ActiveValues>& activeValues,
                  const std::vector<const TStyleRange*>& activeStyles, bool stylesChanged) {
        int first = MaxColumns + 1;
        int last = 0;
        for (const ActiveValues& a : activeValues) {
            first = std::min(first, a.Block->Area.Column);
            last = std::max(last, a.Block->Area.LastColumn());
        }
        for (const TStyleRange* s : activeStyles) {
            first = std::min(first, s->Area.Column);
            last = std::max(last, s->Area.LastColumn());
        }
        // Example: a block on columns 3–5 and a style range on columns 4–8 give first = 3, last =
        // 8 and width = 6.
        const std::size_t width = static_cast<std::size_t>(last - first + 1);

        // Formats depend only on which ranges cover the row.
        if (stylesChanged || first != FormatFirst || width != RowFormats.size()) {
            // RowFormats is indexed from FormatFirst, so a span that moves because of value blocks
            // alone also needs a rebuild.
            std::vector<const TStyleRange*> ordered(activeStyles);
            std::sort(ordered.begin(), ordered.end(),
                      [](const TStyleRange* a, const TStyleRange* b) {
                          return a->Sequence < b->Sequence;
                      });
            // Ranges are applied to each column in Sequence order, so a range with a higher
            // Sequence is applied last; columns no range covers keep an empty style and get a null
            // format.
            std::vector<TCellStyle> styles(width);
            for (const TStyleRange* s : ordered)
                for (int c = s->Area.Column; c <= s->Area.LastColumn(); ++c)
                    styles[static_cast<std::size_t>(c - first)].Apply(s->Style);
            RowFormats.resize(width);
            for (std::size_t k = 0; k < width; ++k)
                RowFormats[k] = Formats.Get(styles[k]);
            FormatFirst = first;
        }

        // A null pointer marks a column that no value block covers on this row; WriteCell treats
        // it as empty.
        Cells.assign(width, nullptr);
        for (ActiveValues& a : activeValues) {
            const TCellRect& area = a.Block->Area;
            if (a.Block->Value.GetKind() == TVariant::Kind::Rows) {
                // Cleared before FillRow so any cell it does not set is empty rather than holding
                // the previous row's value.
                for (TVariant& v : a.Row)
                    v.Clear();
                a.Block->Value.AsRows()->FillRow(row - area.Row, a.Row);
            }
            for (int c = area.Column; c <= area.LastColumn(); ++c)
                Cells[static_cast<std::size_t>(c - first)] = &CellOf(a, row, c);
        }
        // Converts the program's 1-based rows and columns to libxlsxwriter's 0-based ones.
        for (std::size_t k = 0; k < width; ++k)
            WriteCell(row - 1, first - 1 + static_cast<int>(k), Cells[k], RowFormats[k]);
    }

    void WriteCell(int row, int column, const TVariant* value, lxw_format* format) {
        const auto r = static_cast<lxw_row_t>(row);
        const auto c = static_cast<lxw_col_t>(column);
        const TVariant::Kind kind = value ? value->GetKind() : TVariant::Kind::Empty;
        lxw_error error = LXW_NO_ERROR;
        switch (kind) {
        case TVariant::Kind::String:
            // An empty string is never written as text; it falls through to the blank case.
            if (!value->AsString().empty()) {
                error = worksheet_write_string(Sheet, r, c, value->AsString().c_str(), format);
                break;
            }
            [[fallthrough]];
        // Kinds with no single cell value (nothing, or a nested array or row source) become a
        // blank cell, written only when there is a format to show.
        case TVariant::Kind::Empty:
        case TVariant::Kind::Array:
        case TVariant::Kind::Rows:
            if (format)
                error = worksheet_write_blank(Sheet, r, c, format);
            break;
        case TVariant::Kind::Bool:
            error = worksheet_write_boolean(Sheet, r, c, value->AsBool(), format);
            break;
        case TVariant::Kind::Integer:
            error = worksheet_write_number(Sheet, r, c, static_cast<double>(value->AsInteger()),
                                           format);
            break;
        case TVariant::Kind::Double:
            if (std::isfinite(value->AsDouble()))
                error = worksheet_write_number(Sheet, r, c, value->AsDouble(), format);
            else
                error = worksheet_write_formula(Sheet, r, c, "=NA()", format);
            break;
        }
        Check(error, "cell");
    }

    lxw_worksheet* Sheet;
    const TWorksheet& Source;
    FormatCache& Formats;
    // The formats for the columns of the span starting at FormatFirst, kept from one row to the
    // next.
    std::vector<lxw_format*> RowFormats;
    int FormatFirst = 0;
    // A member so its storage is reused across rows; its pointers reach into blocks or their row
    // buffers and are used only inside WriteRow.
    std::vector<const TVariant*> Cells;
};

// Frees a libxlsxwriter workbook that was not closed (an abandoned write).
struct BookGuard {
    lxw_workbook* Book;
    // WriteXlsxFile sets Book to null before workbook_close, so this frees only a workbook left
    // behind by an exception.
    ~BookGuard() {
        if (Book)
            lxw_workbook_free(Book);
    }
};

// Declared before BookGuard in WriteXlsxFile, so on unwinding the workbook is freed before this
// file is unlinked; a cleared Path leaves the file alone.
struct TemporaryFile {
    fs::path Path;
    ~TemporaryFile() {
        if (!Path.empty())
            ::unlink(Path.c_str());
    }
};

// Follows a symbolic link so the rename replaces the file it names and the link stays in place; if
// resolving fails, the path is used as given.
fs::path ResolveTarget(const fs::path& target) {
    std::error_code ec;
    fs::path resolved = target;
    if (fs::is_symlink(target, ec)) {
        resolved = fs::weakly_canonical(target, ec);
        if (ec)
            resolved = target;
    }
    // A nonzero result is an errno value; the message uses the CreateFailed text and the target as
    // the caller named it.
    if (const int error = persistence::ReplaceableFileError(resolved))
        throw std::runtime_error(
            std::string(persistence::ArchiveFaultText(persistence::ArchiveFault::CreateFailed)) +
            " «" + target.string() + "»: " + persistence::FileSystemErrorText(error));
    return resolved;
}

fs::path MakeTemporary(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    struct stat existing {};
    // The target's permission bits are read before the new file exists so the replacement keeps
    // them; with no target, the file gets 0666 less the umask.
    const bool keep = ::stat(target.c_str(), &existing) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path name = target.parent_path() /
                        ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) +
                         "_" + std::to_string(counter.fetch_add(1)));
        // O_EXCL fails on an existing name instead of reusing it; such a name is skipped and the
        // next counter value tried, up to 100 times.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (keep)
                ::fchmod(fd, existing.st_mode & 07777);
            ::close(fd);
            // Only the path is returned; libxlsxwriter opens the file again by name.
            return name;
        }
        if (errno != EEXIST)
            throw FileError("не удалось создать файл рядом с", target, errno);
    }
    throw FileError("не удалось создать файл рядом с", target, EEXIST);
}

void SyncFile(const fs::path& path, bool folder) {
    // An empty path means the current directory, as parent_path() of a bare file name is empty.
    const int fd = ::open(path.empty() ? "." : path.c_str(),
                          (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    // A path that cannot be opened returns silently, and a failed folder sync is ignored; only a
    // failed file sync throws.
    if (fd < 0)
        return;
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0 && !folder)
        throw FileError("не удалось записать файл", path, error);
}

} // namespace

// Resolves the target, creates the temporary file, writes the sheets, closes the workbook, syncs
// the file, renames it over the target and syncs the folder so the rename itself reaches the disk.
void WriteXlsxFile(TWorkbook& workbook, const fs::path& target) {
    const fs::path resolved = ResolveTarget(target);
    TemporaryFile temporary{MakeTemporary(resolved)};

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    BookGuard book{workbook_new_opt(temporary.Path.c_str(), &options)};
    if (!book.Book)
        throw std::runtime_error("не удалось начать книгу");
    FormatCache formats(book.Book, workbook);
    // Sheets are numbered from 1; the shared FormatCache lets equal styles on different sheets
    // reuse one format.
    for (int i = 1; i <= workbook.SheetCount(); ++i) {
        const TWorksheet& sheet = workbook.Sheet(i);
        lxw_worksheet* out = workbook_add_worksheet(book.Book, sheet.Name().c_str());
        if (!out)
            throw std::runtime_error("лист «" + sheet.Name() + "» не может быть добавлен");
        SheetWriter(out, sheet, formats).Write();
    }
    lxw_workbook* closing = book.Book;
    book.Book = nullptr; // workbook_close frees it whatever happens
    const lxw_error closed = workbook_close(closing);
    if (closed != LXW_NO_ERROR) {
        const int error = errno;
        // These two codes come from file creation, so errno gives the more exact text; if errno is
        // 0, EIO is reported.
        if (closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE)
            throw FileError("не удалось записать файл", target, error ? error : EIO);
        throw std::runtime_error("не удалось записать файл «" + target.string() +
                                 "»: " + lxw_strerror(closed));
    }
    // Synced before the rename so the renamed file's contents are already on disk.
    SyncFile(temporary.Path, false);
    if (::rename(temporary.Path.c_str(), resolved.c_str()) != 0)
        throw FileError("не удалось записать файл", target, errno);
    // Cleared after the rename so TemporaryFile's destructor does not unlink the name.
    temporary.Path.clear();
    SyncFile(resolved.parent_path(), true);
}

} // namespace spreadsheet
