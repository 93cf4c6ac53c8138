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
    TVariant(bool value) : ValueKind(Kind::Bool), IntegerValue(value) {}
    TVariant(int value) : ValueKind(Kind::Integer), IntegerValue(value) {}
    TVariant(long long value) : ValueKind(Kind::Integer), IntegerValue(value) {}
    TVariant(double value) : ValueKind(Kind::Double), DoubleValue(value) {}
    TVariant(std::string value) : ValueKind(Kind::String), TextValue(std::move(value)) {}
    TVariant(const char* value) : ValueKind(Kind::String), TextValue(value) {}
    TVariant(std::shared_ptr<const TVariantArray> array);
    TVariant(std::shared_ptr<TRowSource> rows);

    Kind GetKind() const { return ValueKind; }
    bool IsEmpty() const { return ValueKind == Kind::Empty; }
    bool IsBlock() const { return ValueKind == Kind::Array || ValueKind == Kind::Rows; }

    bool AsBool() const { return IntegerValue != 0; }
    long long AsInteger() const { return IntegerValue; }
    double AsDouble() const { return DoubleValue; }
    const std::string& AsString() const { return TextValue; }
    const std::shared_ptr<const TVariantArray>& AsArray() const { return ArrayValue; }
    const std::shared_ptr<TRowSource>& AsRows() const { return RowsValue; }

    // Setters that keep the text's capacity, for row buffers reused across
    // many rows.
    void Clear() { ValueKind = Kind::Empty; }
    void SetDouble(double value) {
        ValueKind = Kind::Double;
        DoubleValue = value;
    }
    void SetInteger(long long value) {
        ValueKind = Kind::Integer;
        IntegerValue = value;
    }
    std::string& SetString() {
        ValueKind = Kind::String;
        TextValue.clear();
        return TextValue;
    }
    void SetString(std::string_view value) { SetString().assign(value); }

private:
    Kind ValueKind = Kind::Empty;
    long long IntegerValue = 0;
    double DoubleValue = 0;
    std::string TextValue;
    std::shared_ptr<const TVariantArray> ArrayValue;
    std::shared_ptr<TRowSource> RowsValue;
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

    int Dimensions() const { return static_cast<int>(DimensionBounds.size()); }
    Bounds Dimension(int d) const { return DimensionBounds[static_cast<std::size_t>(d)]; }

    // Element (i, j) of a two-dimensional array, (i) of a one-dimensional
    // one; indices within the bounds.
    TVariant& At(int i, int j);
    const TVariant& At(int i, int j) const;
    TVariant& At(int i);
    const TVariant& At(int i) const;

private:
    std::size_t Index(int i, int j) const;

    std::vector<Bounds> DimensionBounds;
    std::vector<TVariant> Items;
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
