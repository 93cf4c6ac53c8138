#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The values the spreadsheet wrapper takes: what an automation variant
// carries into a cell (nothing, a boolean, an integer, a double, a text)
// and the two kinds of block that fill many cells in one call: an array
// held in memory, and a source that makes the rows one after another while
// the workbook is being written, so that a block of 65 535 × 56 cells never
// exists as cells at once.

namespace spreadsheet {

class TVariantArray;
class TRowSource;

class TVariant {
public:
    enum class Kind : std::uint8_t { Empty, Bool, Integer, Double, String, Array, Rows };

    TVariant() = default;
    TVariant(bool value) : kind_(Kind::Bool), integer_(value) {}
    TVariant(int value) : kind_(Kind::Integer), integer_(value) {}
    TVariant(long long value) : kind_(Kind::Integer), integer_(value) {}
    TVariant(double value) : kind_(Kind::Double), double_(value) {}
    TVariant(std::string value) : kind_(Kind::String), text_(std::move(value)) {}
    TVariant(const char* value) : kind_(Kind::String), text_(value) {}
    TVariant(std::shared_ptr<const TVariantArray> array);
    TVariant(std::shared_ptr<TRowSource> rows);

    Kind GetKind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }
    bool IsBlock() const { return kind_ == Kind::Array || kind_ == Kind::Rows; }

    bool AsBool() const { return integer_ != 0; }
    long long AsInteger() const { return integer_; }
    double AsDouble() const { return double_; }
    const std::string& AsString() const { return text_; }
    const std::shared_ptr<const TVariantArray>& AsArray() const { return array_; }
    const std::shared_ptr<TRowSource>& AsRows() const { return rows_; }

    // Setters that keep the text's capacity, for row buffers reused across
    // many rows.
    void Clear() { kind_ = Kind::Empty; }
    void SetDouble(double value) {
        kind_ = Kind::Double;
        double_ = value;
    }
    void SetInteger(long long value) {
        kind_ = Kind::Integer;
        integer_ = value;
    }
    std::string& SetString() {
        kind_ = Kind::String;
        text_.clear();
        return text_;
    }
    void SetString(std::string_view value) { SetString().assign(value); }

private:
    Kind kind_ = Kind::Empty;
    long long integer_ = 0;
    double double_ = 0;
    std::string text_;
    std::shared_ptr<const TVariantArray> array_;
    std::shared_ptr<TRowSource> rows_;
};

// An array of variants with one to three dimensions and the bounds of each,
// as an automation safe array has them. Only one- and two-dimensional
// arrays can be written to cells.
class TVariantArray {
public:
    struct Bounds {
        int Low;
        int High; // High < Low: no elements
        int Count() const { return High >= Low ? High - Low + 1 : 0; }
    };

    // Rows lo1..hi1 by columns lo2..hi2, all empty.
    TVariantArray(int lo1, int hi1, int lo2, int hi2);
    // Any number of dimensions (1 to 3 used).
    explicit TVariantArray(std::vector<Bounds> dimensions);

    int Dimensions() const { return static_cast<int>(dims_.size()); }
    Bounds Dimension(int d) const { return dims_[static_cast<std::size_t>(d)]; }

    // Element (i, j) of a two-dimensional array, (i) of a one-dimensional
    // one; indices within the bounds.
    TVariant& At(int i, int j);
    const TVariant& At(int i, int j) const;
    TVariant& At(int i);
    const TVariant& At(int i) const;

private:
    std::size_t Index(int i, int j) const;

    std::vector<Bounds> dims_;
    std::vector<TVariant> items_;
};

// A block whose rows are made when the workbook is written, in order from
// the first to the last, each exactly once per writing. Row buffers hold
// `Columns()` variants; a row's cells not set stay empty.
class TRowSource {
public:
    virtual ~TRowSource() = default;
    virtual int Rows() const = 0;
    virtual int Columns() const = 0;
    // Called before the first row of each writing.
    virtual void Restart() {}
    // Fills row `row` (0-based); every cell of `cells` was cleared first.
    virtual void FillRow(int row, std::span<TVariant> cells) = 0;
};

} // namespace spreadsheet
