/*
 * Keeps the sizes and current indices of a macro array and turns those indices into one linear
 * position. The two lists keep equal length, since loading and SetNumDims set both together. Size
 * changes are measured with SizeWith before they are stored, and index changes are checked against
 * the sizes.
 */
#include "entities/variables/ZVMLArrayVar.h"

#include "platform/storage/ZVArchive.h"

void ZVMLArrayVar::Serialize(ZVArchive& ar) {
    ZVMLVar::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(sizes_.size());
        for (int s : sizes_) ar.WriteInt(s);
        return;
    }
    const std::size_t n = ar.ReadCount(4);
    // Sizes are collected apart, so a failed load leaves the shape as it was.
    std::vector<int> sizes;
    std::size_t product = 1;
    for (std::size_t i = 0; i < n && !ar.Failed(); ++i) {
        const int s = ar.ReadInt();
        // Dividing the limit avoids overflow in the product: 4096 by 4096 just reaches
        // kMaxElements, and a further dimension of 2 is refused.
        if (s < 0 || (s > 0 && product > kMaxElements / static_cast<std::size_t>(s))) {
            ar.Fail("an array dimension of " + std::to_string(s) + " is not possible");
            return;
        }
        product *= static_cast<std::size_t>(s);
        sizes.push_back(s);
    }
    if (ar.Failed()) return;
    sizes_ = std::move(sizes);
    current_.assign(sizes_.size(), 0);
}

// Leading sizes survive: {3, 4} with count 3 becomes {3, 4, 0}, which holds no elements until the
// new dimension is sized.
void ZVMLArrayVar::SetNumDims(unsigned count) {
    sizes_.resize(count, 0);
    current_.assign(count, 0);
}

int ZVMLArrayVar::SetDimSize(unsigned dim, unsigned size) {
    if (dim >= sizes_.size() || SizeWith(dim, size) > kMaxElements) return kZVMLOutOfRange;
    sizes_[dim] = static_cast<int>(size);
    return kZVMLDone;
}

std::size_t ZVMLArrayVar::SizeWith(unsigned dim, unsigned size) const {
    std::size_t product = 1;
    bool tooBig = false;
    for (std::size_t d = 0; d < sizes_.size(); ++d) {
        const std::size_t s = d == dim ? size : static_cast<std::size_t>(sizes_[d]);
        if (s == 0) return 0;
        // The excess is only noted, because a later size of 0 still makes the whole count 0.
        // Multiplying stops here so the product cannot overflow.
        if (product > kMaxElements / s) tooBig = true;
        if (!tooBig) product *= s;
    }
    return tooBig ? kMaxElements + 1 : product;
}

int ZVMLArrayVar::GetDimSize(unsigned dim) const { return dim < sizes_.size() ? sizes_[dim] : -1; }

int ZVMLArrayVar::SetDimIndex(unsigned dim, unsigned index) {
    if (dim >= sizes_.size() || index >= static_cast<unsigned>(sizes_[dim])) return kZVMLBadIndices;
    current_[dim] = static_cast<int>(index);
    return kZVMLDone;
}

int ZVMLArrayVar::GetDimIndex(unsigned dim) const { return dim < current_.size() ? current_[dim] : -1; }

int ZVMLArrayVar::SetIndices(const std::vector<int>* indices) {
    if (NoIndices(indices)) return kZVMLDone;
    if (indices->size() != sizes_.size()) return kZVMLBadIndices;
    // All indices are checked before any is stored.
    for (std::size_t d = 0; d < sizes_.size(); ++d) {
        if ((*indices)[d] < 0 || (*indices)[d] >= sizes_[d]) return kZVMLBadIndices;
    }
    current_ = *indices;
    return kZVMLDone;
}

std::size_t ZVMLArrayVar::ConvertCurrentIndex() const {
    std::size_t linear = 0;
    for (std::size_t d = 0; d < sizes_.size(); ++d) {
        // For sizes {3, 4} and indices {2, 1}: first 2, then 2 * 4 + 1 = 9. Each index must be
        // below its size for the result to fall inside the array.
        linear = linear * static_cast<std::size_t>(sizes_[d]) + static_cast<std::size_t>(current_[d]);
    }
    return linear;
}

std::size_t ZVMLArrayVar::ConvertArraySize() const {
    std::size_t product = 1;
    for (int s : sizes_) product *= static_cast<std::size_t>(s);
    return product;
}
