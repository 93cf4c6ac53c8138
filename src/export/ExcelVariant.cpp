/*
 * Builds variant arrays and maps their bounded indices into one row-major vector. A null array or
 * row-source pointer gives an Empty variant.
 */
#include "export/ExcelVariant.h"

#include <stdexcept>

namespace spreadsheet {

TVariant::TVariant(std::shared_ptr<const TVariantArray> array)
    : ValueKind(array ? Kind::Array : Kind::Empty), ArrayValue(std::move(array)) {}

TVariant::TVariant(std::shared_ptr<TRowSource> rows)
    : ValueKind(rows ? Kind::Rows : Kind::Empty), RowsValue(std::move(rows)) {}

TVariantArray::TVariantArray(int lo1, int hi1, int lo2, int hi2)
    : TVariantArray(std::vector<Bounds>{{lo1, hi1}, {lo2, hi2}}) {}

TVariantArray::TVariantArray(std::vector<Bounds> dimensions)
    : DimensionBounds(std::move(dimensions)) {
    // The element count is the product of every dimension's count. It is zero with no dimensions
    // or with any empty dimension.
    std::size_t count = DimensionBounds.empty() ? 0 : 1;
    for (const Bounds& b : DimensionBounds)
        count *= static_cast<std::size_t>(b.Count());
    Items.resize(count);
}

std::size_t TVariantArray::Index(int i, int j) const {
    const Bounds rows = DimensionBounds[0];
    // A 1-D array acts as having one column with bounds 0..0, so At(i) is At(i, 0).
    const Bounds columns = DimensionBounds.size() > 1 ? DimensionBounds[1] : Bounds{0, 0};
    if (i < rows.Low || i > rows.High || j < columns.Low || j > columns.High)
        throw std::out_of_range("variant array index out of bounds");
    // Example: with rows 1..3 and columns 0..4, element (2, 3) is at (2-1)·5 + 3 = 8.
    return static_cast<std::size_t>(i - rows.Low) * static_cast<std::size_t>(columns.Count()) +
           static_cast<std::size_t>(j - columns.Low);
}

TVariant& TVariantArray::At(int i, int j) {
    return Items[Index(i, j)];
}

const TVariant& TVariantArray::At(int i, int j) const {
    return Items[Index(i, j)];
}

TVariant& TVariantArray::At(int i) {
    return Items[Index(i, 0)];
}

const TVariant& TVariantArray::At(int i) const {
    return Items[Index(i, 0)];
}

} // namespace spreadsheet
