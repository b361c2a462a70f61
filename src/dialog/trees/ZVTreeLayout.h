#pragma once
// The column layout a tree view remembers in the settings (section "Trees", one binary value per
// view class): the display order of its data columns, their widths by display position and the
// column it is sorted by, as 32-bit little-endian integers. Plain functions, so that the stored
// bytes are checked without a window; ZVTreeView applies what they read.
#include <optional>
#include <vector>

struct ZVTreeLayout {
    std::vector<int> order;   // order[p]: the data column shown at display position p
    std::vector<int> widths;  // pixels, by display position
    // The data column sorted by, negated when descending: column 0 descending is stored as 0 and
    // reads back ascending. None when the value had no sort entry.
    std::optional<int> sort;

    friend bool operator==(const ZVTreeLayout&, const ZVTreeLayout&) = default;
};

enum class ZVTreeLayoutRead {
    Ok,
    // Neither 8N nor 8N + 4 bytes (a view that gained or lost a column, a damaged value): the value
    // is deleted and the view keeps its default layout.
    WrongLength,
    // The right length, but the order is no arrangement of 0..N-1, a width is negative or beyond
    // kMaxWidth, or the sort column is out of range: the view keeps its default layout.
    BadContent,
};

namespace ZVTreeLayoutCodec {
constexpr int kMaxWidth = 10000;  // pixels; no screen shows a wider column

// 8N bytes without a sort entry, 8N + 4 with one. `layout.order` and `layout.widths` have N
// entries each.
std::vector<unsigned char> Encode(const ZVTreeLayout& layout);
// Reads a value stored for a view of `columns` data columns into `out` (untouched unless Ok).
ZVTreeLayoutRead Decode(const std::vector<unsigned char>& value, int columns, ZVTreeLayout& out);
}  // namespace ZVTreeLayoutCodec
