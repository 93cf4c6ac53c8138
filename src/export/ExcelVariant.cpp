#include "export/ExcelVariant.h"

#include <stdexcept>

namespace spreadsheet {

TVariant::TVariant(std::shared_ptr<const TVariantArray> array)
    : kind_(array ? Kind::Array : Kind::Empty), array_(std::move(array)) {}

TVariant::TVariant(std::shared_ptr<TRowSource> rows)
    : kind_(rows ? Kind::Rows : Kind::Empty), rows_(std::move(rows)) {}

TVariantArray::TVariantArray(int lo1, int hi1, int lo2, int hi2)
    : TVariantArray(std::vector<Bounds>{{lo1, hi1}, {lo2, hi2}}) {}

TVariantArray::TVariantArray(std::vector<Bounds> dimensions) : dims_(std::move(dimensions)) {
    std::size_t count = dims_.empty() ? 0 : 1;
    for (const Bounds& b : dims_)
        count *= static_cast<std::size_t>(b.Count());
    items_.resize(count);
}

std::size_t TVariantArray::Index(int i, int j) const {
    const Bounds rows = dims_[0];
    const Bounds columns = dims_.size() > 1 ? dims_[1] : Bounds{0, 0};
    if (i < rows.Low || i > rows.High || j < columns.Low || j > columns.High)
        throw std::out_of_range("variant array index out of bounds");
    return static_cast<std::size_t>(i - rows.Low) * static_cast<std::size_t>(columns.Count()) +
           static_cast<std::size_t>(j - columns.Low);
}

TVariant& TVariantArray::At(int i, int j) {
    return items_[Index(i, j)];
}

const TVariant& TVariantArray::At(int i, int j) const {
    return items_[Index(i, j)];
}

TVariant& TVariantArray::At(int i) {
    return items_[Index(i, 0)];
}

const TVariant& TVariantArray::At(int i) const {
    return items_[Index(i, 0)];
}

} // namespace spreadsheet
