/*
 * Packs a column layout into bytes and unpacks it again: the order, the widths, then an optional
 * sort entry. Decode settles the length before it reads, since Get checks no bounds itself.
 */
#include "dialog/trees/ZVTreeLayout.h"

#include <cstdint>

namespace {

void Put(std::vector<unsigned char>& out, int value) {
    const auto u = static_cast<std::uint32_t>(value);
    // Lowest byte first: 300 becomes 2C 01 00 00. Through the unsigned type -1 becomes four FF
    // bytes, which Get turns back into -1.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(u >> shift));
}

int Get(const std::vector<unsigned char>& in, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | in[at + i];
    return static_cast<int>(u);
}

}  // namespace

std::vector<unsigned char> ZVTreeLayoutCodec::Encode(const ZVTreeLayout& layout) {
    std::vector<unsigned char> out;
    out.reserve((layout.order.size() + layout.widths.size() + 1) * 4);
    for (int column : layout.order) Put(out, column);
    for (int width : layout.widths) Put(out, width);
    if (layout.sort) Put(out, *layout.sort);
    return out;
}

ZVTreeLayoutRead ZVTreeLayoutCodec::Decode(const std::vector<unsigned char>& value, int columns,
                                           ZVTreeLayout& out) {
    if (columns <= 0) return ZVTreeLayoutRead::WrongLength;
    const std::size_t n = static_cast<std::size_t>(columns);
    if (value.size() != 8 * n && value.size() != 8 * n + 4) return ZVTreeLayoutRead::WrongLength;

    // Filled aside, so that a failure halfway leaves `out` as it was.
    ZVTreeLayout read;
    std::vector<bool> seen(n, false);
    for (std::size_t p = 0; p < n; ++p) {
        const int column = Get(value, 4 * p);
        // n entries in range with none repeated must be an arrangement of 0..n-1. The range test
        // comes first because `seen` is indexed by the column.
        if (column < 0 || column >= columns || seen[column]) return ZVTreeLayoutRead::BadContent;
        seen[column] = true;
        read.order.push_back(column);
    }
    for (std::size_t p = 0; p < n; ++p) {
        const int width = Get(value, 4 * (n + p));
        if (width < 0 || width > kMaxWidth) return ZVTreeLayoutRead::BadContent;
        read.widths.push_back(width);
    }
    if (value.size() == 8 * n + 4) {
        // With three columns, -2 to 2 is accepted.
        const int sort = Get(value, 8 * n);
        // The most negative integer has no magnitude; any column beyond the view's is damage.
        if (sort < -(columns - 1) || sort > columns - 1) return ZVTreeLayoutRead::BadContent;
        read.sort = sort;
    }
    out = std::move(read);
    return ZVTreeLayoutRead::Ok;
}
