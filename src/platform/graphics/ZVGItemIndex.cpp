#include "platform/graphics/detail/ZVGItemIndex.h"

#include "base/ZVHugePages.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

using zvg::GeomKind;

namespace {

constexpr int kLeafSize = 4;            // entries in a leaf of a built tree
constexpr int kMaxPiecesPerItem = 64;   // stretches of one line or polyline
constexpr double kPiecesPerItem = 8.0;  // budget: entries per item on average, at most
constexpr double kPileUp = 16.0;        // boxes over a point, on average, before lines are cut

double Extent(const ZVGBox& b) {
    if (b.Empty()) return 0;
    return std::max({b.max[0] - b.min[0], b.max[1] - b.min[1], b.max[2] - b.min[2]});
}

// Half the surface measure used to place boxes: the sum of the sides.
double Cost(const ZVGBox& b) {
    if (b.Empty()) return 0;
    return (b.max[0] - b.min[0]) + (b.max[1] - b.min[1]) + (b.max[2] - b.min[2]);
}

ZVGBox Union(ZVGBox a, const ZVGBox& b) {
    a.Add(b);
    return a;
}

// Grows a stretch's box by a hair, so that points interpolated along a segment, rounded, still
// lie inside the boxes of the stretches that meet there.
void Pad(ZVGBox& b) {
    const double e = 1e-9 * std::max(1.0, Extent(b));
    for (int i = 0; i < 3; ++i) b.min[i] -= e, b.max[i] += e;
}

bool Splittable(const ZVGSegment::Item& it) {
    return it.kind == 2 && it.cuttable;
}

// The boxes of the stretches of a line or polyline: consecutive points gathered while their box
// stays within `size`, single segments longer than that cut into equal parts. Together they
// cover every segment of it.
void Stretches(const std::vector<ZVGPoint>& pts, double size, std::vector<ZVGBox>& out) {
    double total = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        total +=
            std::max({std::fabs(double(pts[i].x) - pts[i - 1].x), std::fabs(double(pts[i].y) - pts[i - 1].y),
                      std::fabs(double(pts[i].z) - pts[i - 1].z)});
    size = std::max(size, total / kMaxPiecesPerItem);
    ZVGBox cur;
    cur.Add(pts[0]);
    bool open = false;  // cur holds at least one segment
    auto flush = [&] {
        if (open) {
            Pad(cur);
            out.push_back(cur);
        }
        open = false;
    };
    for (size_t i = 1; i < pts.size(); ++i) {
        const ZVGPoint a = pts[i - 1], b = pts[i];
        const double len = std::max(
            {std::fabs(double(b.x) - a.x), std::fabs(double(b.y) - a.y), std::fabs(double(b.z) - a.z)});
        if (len > size) {
            flush();
            const int k = std::min(kMaxPiecesPerItem, static_cast<int>(std::ceil(len / size)));
            for (int j = 0; j < k; ++j) {
                const double t0 = double(j) / k, t1 = double(j + 1) / k;
                ZVGBox piece;
                piece.Add(a.x + (double(b.x) - a.x) * t0, a.y + (double(b.y) - a.y) * t0,
                          a.z + (double(b.z) - a.z) * t0);
                if (j + 1 == k)
                    piece.Add(b);
                else
                    piece.Add(a.x + (double(b.x) - a.x) * t1, a.y + (double(b.y) - a.y) * t1,
                              a.z + (double(b.z) - a.z) * t1);
                Pad(piece);
                out.push_back(piece);
            }
            cur = ZVGBox();
            cur.Add(b);
            continue;
        }
        ZVGBox grown = cur;
        grown.Add(b);
        if (open && Extent(grown) > size) {
            flush();
            cur = ZVGBox();
            cur.Add(a);
            cur.Add(b);
        } else {
            cur = grown;
        }
        open = true;
    }
    flush();
}

// Appends the entries of one item.
void AddEntries(ZVGSegment& s, int item) {
    ZVGItemIndex& idx = s.index;
    ZVGSegment::Item& it = s.items[item];
    it.firstEntry = static_cast<int>(idx.entries.size());
    const double size = idx.pieceSize;
    if (size > 0 && Splittable(it) && Extent(it.box) > size) {
        const size_t first = idx.pieces.size();
        Stretches(it.geometry->points, size, idx.pieces);
        for (size_t b = first; b < idx.pieces.size(); ++b) idx.entries.push_back({item, static_cast<int>(b)});
    } else {
        idx.entries.push_back({item, -1});
    }
    it.entryCount = static_cast<int>(idx.entries.size()) - it.firstEntry;
}

// An entry while the tree is built: its box beside its number, so that splitting a node reads and
// moves contiguous boxes rather than looking each entry up through `order`.
struct Placed {
    ZVGBox box;
    int entry;
};

// A node split at the median of its entries' centres along its longest side.
void BuildNode(ZVGItemIndex& idx, std::vector<Placed>& work, int first, int count) {
    const int me = static_cast<int>(idx.nodes.size());
    idx.nodes.emplace_back();
    ZVGBox box;
    for (int i = first; i < first + count; ++i) box.Add(work[i].box);
    idx.nodes[me].box = box;
    if (count <= kLeafSize) {
        idx.nodes[me].first = first;
        idx.nodes[me].count = count;
        return;
    }
    int axis = 0;
    double best = -1;
    for (int a = 0; a < 3; ++a)
        if (!box.Empty() && box.max[a] - box.min[a] > best) best = box.max[a] - box.min[a], axis = a;
    auto centre = [&](const Placed& p) {
        return p.box.Empty() ? 0.0 : (p.box.min[axis] + p.box.max[axis]) * 0.5;
    };
    const int mid = first + count / 2;
    std::nth_element(work.begin() + first, work.begin() + mid, work.begin() + first + count,
                     [&](const Placed& a, const Placed& b) { return centre(a) < centre(b); });
    const int left = static_cast<int>(idx.nodes.size());
    BuildNode(idx, work, first, mid - first);
    const int right = static_cast<int>(idx.nodes.size());
    BuildNode(idx, work, mid, first + count - mid);
    idx.nodes[me].left = left;
    idx.nodes[me].right = right;
}

// The entries' centres are placed along a space-filling curve (their cells of a grid over the
// cube around all centres, 2^21 a side, numbered in Z order), so that a node splits where the
// codes of its range first differ: the two halves are the two halves of a grid cell, found by a
// search rather than a partition, and the boxes are joined once, leaves up. A range whose
// centres share one cell (items piled on one place, or a dense cluster in a large segment) is
// split at the median instead.
constexpr int kCellBits = 21;

uint64_t Spread(uint64_t v) {
    v &= 0x1FFFFF;
    v = (v | v << 32) & 0x1F00000000FFFFull;
    v = (v | v << 16) & 0x1F0000FF0000FFull;
    v = (v | v << 8) & 0x100F00F00F00F00Full;
    v = (v | v << 4) & 0x10C30C30C30C30C3ull;
    v = (v | v << 2) & 0x1249249249249249ull;
    return v;
}

// Builds the node over order[first, first + count), sorted by `codes`. `work` is made on the first
// range that needs the median split, and serves every later one.
void BuildCoded(const ZVGSegment& s, ZVGItemIndex& idx, std::vector<Placed>& work,
                const std::vector<zvg::ZVGKeyedPlace>& codes, int first, int count) {
    const uint64_t a = codes[first].key, b = codes[first + count - 1].key;
    if (count > kLeafSize && a == b) {
        if (work.empty()) work.resize(idx.order.size());
        for (int i = first; i < first + count; ++i) work[i] = {zvg::EntryBox(s, idx.entries[idx.order[i]]), idx.order[i]};
        BuildNode(idx, work, first, count);
        for (int i = first; i < first + count; ++i) idx.order[i] = work[i].entry;
        return;
    }
    const int me = static_cast<int>(idx.nodes.size());
    idx.nodes.emplace_back();
    if (count <= kLeafSize) {
        // Leaves come in the order of their ranges, and the boxes of their entries lie scattered
        // among the items: those of the leaves some places on are asked for now.
        constexpr int kAhead = 16;
        const int end = std::min(first + count + kAhead, static_cast<int>(idx.order.size()));
        for (int i = first + kAhead; i < end; ++i)
            __builtin_prefetch(&zvg::EntryBox(s, idx.entries[idx.order[i]]));
        ZVGBox box;
        for (int i = first; i < first + count; ++i) box.Add(zvg::EntryBox(s, idx.entries[idx.order[i]]));
        idx.nodes[me].box = box;
        idx.nodes[me].first = first;
        idx.nodes[me].count = count;
        return;
    }
    // The first entry whose code has the highest differing bit set.
    const uint64_t bit = uint64_t{1} << (63 - __builtin_clzll(a ^ b));
    const auto begin = codes.begin() + first, end = begin + count;
    const int mid = static_cast<int>(
        std::partition_point(begin, end, [&](const zvg::ZVGKeyedPlace& c) { return !(c.key & bit); }) -
        codes.begin());
    const int left = static_cast<int>(idx.nodes.size());
    BuildCoded(s, idx, work, codes, first, mid - first);
    const int right = static_cast<int>(idx.nodes.size());
    BuildCoded(s, idx, work, codes, mid, first + count - mid);
    ZVGItemIndex::Node& node = idx.nodes[me];
    node.box = idx.nodes[left].box;
    node.box.Add(idx.nodes[right].box);
    node.left = left;
    node.right = right;
}

// Places one entry: down from the root towards the child whose box grows least, stopping where
// making the entry a sibling of the whole subtree is cheaper; the boxes on the way take it in.
void InsertEntry(const ZVGSegment& s, ZVGItemIndex& idx, int entry) {
    const ZVGBox& b = zvg::EntryBox(s, idx.entries[entry]);
    ZVGItemIndex::Node leaf;
    leaf.box = b;
    leaf.first = static_cast<int>(idx.order.size());
    leaf.count = 1;
    idx.order.push_back(entry);
    if (idx.nodes.empty()) {
        idx.nodes.push_back(leaf);
        return;
    }
    int n = 0;
    while (idx.nodes[n].left >= 0) {
        const ZVGItemIndex::Node& node = idx.nodes[n];
        const double joined = Cost(Union(node.box, b));
        const double here = 2 * joined;  // a new parent over this subtree
        const double inherited = 2 * (joined - Cost(node.box));
        auto down = [&](int c) {
            const ZVGItemIndex::Node& child = idx.nodes[c];
            const double grown = Cost(Union(child.box, b));
            return (child.left < 0 ? grown : grown - Cost(child.box)) + inherited;
        };
        const double l = down(node.left), r = down(node.right);
        if (here < l && here < r) break;
        idx.nodes[n].box.Add(b);
        n = l <= r ? idx.nodes[n].left : idx.nodes[n].right;
    }
    // Node n becomes the parent of its old self (moved to the end) and the new leaf; the node
    // that pointed at n keeps pointing at it.
    const int moved = static_cast<int>(idx.nodes.size());
    idx.nodes.push_back(idx.nodes[n]);
    const int added = static_cast<int>(idx.nodes.size());
    idx.nodes.push_back(leaf);
    ZVGItemIndex::Node& parent = idx.nodes[n];
    parent.box.Add(b);
    parent.left = moved;
    parent.right = added;
    parent.first = parent.count = 0;
}

// Entries of every item, and the tree over them.
void BuildFrom(ZVGSegment& s) {
    ZVGItemIndex& idx = s.index;
    idx.entries.reserve(s.items.size());
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
        if (s.items[i].removed) continue;
        AddEntries(s, i);
    }
    const std::size_t n = idx.entries.size();
    // About as many nodes as entries (a leaf holds one to four; a split may leave one alone).
    idx.nodes.reserve(n);
    zv::PreferHugePages(idx.nodes.data(), idx.nodes.capacity() * sizeof(ZVGItemIndex::Node));
    idx.order.resize(n);
    if (n == 0) return;
    auto centre = [](const ZVGBox& b, int a) {
        const double c = b.Empty() ? 0.0 : (b.min[a] + b.max[a]) * 0.5;
        return std::isfinite(c) ? c : 0.0;
    };
    ZVGBox around;
    for (const ZVGItemIndex::Entry& e : idx.entries) {
        const ZVGBox& b = zvg::EntryBox(s, e);
        around.Add(centre(b, 0), centre(b, 1), centre(b, 2));
    }
    const double side = Extent(around);
    const double scale = side > 0 && std::isfinite(side) ? ((1 << kCellBits) - 1) / side : 0.0;
    std::vector<zvg::ZVGKeyedPlace> coded(n);
    for (std::size_t i = 0; i < n; ++i) {
        uint64_t code = 0;
        for (int a = 0; a < 3; ++a) {
            const double q = std::clamp((centre(zvg::EntryBox(s, idx.entries[i]), a) - around.min[a]) * scale, 0.0,
                                        double((1 << kCellBits) - 1));
            code |= Spread(static_cast<uint64_t>(q)) << a;
        }
        coded[i] = {code, static_cast<std::uint32_t>(i)};
    }
    zvg::SortByKey(coded);
    for (std::size_t i = 0; i < n; ++i) idx.order[i] = static_cast<int>(coded[i].at);
    std::vector<Placed> work;
    BuildCoded(s, idx, work, coded, 0, static_cast<int>(n));
}

}  // namespace

namespace zvg {

void SortByKey(std::vector<ZVGKeyedPlace>& v) {
    std::uint64_t differ = 0;
    for (const ZVGKeyedPlace& k : v) differ |= k.key ^ v.front().key;
    constexpr int kDigit = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kDigit;
    std::vector<std::uint32_t> counts(kBuckets);
    std::vector<ZVGKeyedPlace> spare;
    for (int shift = 0; shift < 64 && (differ >> shift) != 0; shift += kDigit) {
        if (((differ >> shift) & (kBuckets - 1)) == 0) continue;
        if (spare.empty()) spare.resize(v.size());
        std::fill(counts.begin(), counts.end(), 0u);
        for (const ZVGKeyedPlace& k : v) ++counts[(k.key >> shift) & (kBuckets - 1)];
        std::uint32_t sum = 0;
        for (std::uint32_t& c : counts) sum += std::exchange(c, sum);
        for (const ZVGKeyedPlace& k : v) spare[counts[(k.key >> shift) & (kBuckets - 1)]++] = k;
        v.swap(spare);
    }
}

void BuildItemIndex(ZVGSegment& s) {
    ZVGItemIndex& idx = s.index;
    idx.nodes.clear();
    idx.entries.clear();
    idx.pieces.clear();
    idx.order.clear();
    idx.added = idx.removed = 0;
    ++idx.builds;
    s.parked = ZVGSegment::Parked();  // its items are gone with the old ones
    s.pendingItems.clear();
    // Cutting pays where the lines' boxes pile up: when a point of the segment's plane (its two
    // longest sides) lies in many of them on average. The stretch length is then a 32nd of the
    // segment, made longer where the long items would otherwise take more than the entry budget.
    ZVGBox all;
    for (const ZVGSegment::Item& it : s.items)
        if (!it.removed) all.Add(it.box);
    idx.pieceSize = 0;
    if (all.Empty()) return BuildFrom(s);
    int axes[3] = {0, 1, 2};
    std::sort(axes, axes + 3,
              [&](int a, int b) { return all.max[a] - all.min[a] > all.max[b] - all.min[b]; });
    auto area = [&](const ZVGBox& b) {
        return b.Empty() ? 0.0 : (b.max[axes[0]] - b.min[axes[0]]) * (b.max[axes[1]] - b.min[axes[1]]);
    };
    const double plane = area(all);
    double covered = 0;
    for (const ZVGSegment::Item& it : s.items)
        if (!it.removed && Splittable(it)) covered += area(it.box);
    if (plane > 0 && covered / plane > kPileUp) {
        idx.pieceSize = Extent(all) / 32;
        for (int round = 0; round < 3; ++round) {
            double pieces = 0;
            for (const ZVGSegment::Item& it : s.items) {
                const double e = Extent(it.box);
                pieces += (Splittable(it) && e > idx.pieceSize)
                              ? std::min<double>(kMaxPiecesPerItem, std::ceil(e / idx.pieceSize))
                              : 1.0;
            }
            const double budget = kPiecesPerItem * static_cast<double>(s.items.size());
            if (pieces <= budget) break;
            idx.pieceSize *= pieces / budget;
        }
    }
    BuildFrom(s);
}

void InsertIntoItemIndex(ZVGSegment& s, int item) {
    AddEntries(s, item);
    const ZVGSegment::Item& it = s.items[item];
    for (int e = it.firstEntry; e < it.firstEntry + it.entryCount; ++e) InsertEntry(s, s.index, e);
    ++s.index.added;
}

void RefitItemIndex(ZVGSegment& s) {
    ZVGItemIndex& idx = s.index;
    // Children and includes have one entry each, with the item's box: the new boxes are theirs.
    if (idx.nodes.empty()) return;
    // Children before parents: inserts leave nodes in no particular order in the array.
    std::vector<std::pair<int, bool>> stack{{0, false}};
    while (!stack.empty()) {
        const auto [n, childrenDone] = stack.back();
        stack.pop_back();
        ZVGItemIndex::Node& node = idx.nodes[n];
        if (node.left >= 0 && !childrenDone) {
            stack.push_back({n, true});
            stack.push_back({node.left, false});
            stack.push_back({node.right, false});
            continue;
        }
        ZVGBox b;
        if (node.left < 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                const ZVGItemIndex::Entry& e = idx.entries[idx.order[i]];
                if (!s.items[e.item].removed) b.Add(zvg::EntryBox(s, e));
            }
        } else {
            b.Add(idx.nodes[node.left].box);
            b.Add(idx.nodes[node.right].box);
        }
        node.box = b;
    }
}

bool ItemIndexWorn(const ZVGSegment& s) {
    const size_t live = s.items.size() - s.index.removed;
    const size_t limit = std::max<size_t>(64, live / 2);
    return s.index.added + s.pendingItems.size() > limit || s.index.removed > limit;
}

void NoteItemAppended(ZVGSegment& s, int kind, int position) {
    if (s.indexState == ZVGSegment::IndexState::Missing) return;
    if (kind == 2) DropPark(s);  // geometry comes in another way than the parked list coming back
    s.pendingItems.push_back({kind, position});
}

void NoteItemRemoved(ZVGSegment& s, int kind, int position, bool shift) {
    if (s.indexState == ZVGSegment::IndexState::Missing) return;
    if (kind == 2) {
        // Geometry items hold their records, not positions: only this one changes. Its slot may
        // still wait among the appended items: the index passes over it there once the slot is
        // empty (or holds a piece taken in already), and the other slots do not move.
        const ZVGGeometry* g = s.geometry.At(static_cast<size_t>(position));
        if (!g) return;
        const int i = g->pickItem;
        if (i >= 0 && i < static_cast<int>(s.items.size()) && s.items[static_cast<size_t>(i)].geometry == g &&
            !s.items[static_cast<size_t>(i)].removed) {
            s.items[static_cast<size_t>(i)].removed = true;
            ++s.index.removed;
        }
        return;
    }
    auto& pending = s.pendingItems;
    pending.erase(std::remove(pending.begin(), pending.end(), std::pair<int, int>{kind, position}),
                  pending.end());
    if (shift)
        for (auto& p : pending)
            if (p.first == kind && p.second > position) --p.second;
    for (ZVGSegment::Item& it : s.items) {
        if (it.kind != kind || it.removed) continue;
        if (it.position == position) {
            it.removed = true;
            ++s.index.removed;
        } else if (shift && it.position > position) {
            --it.position;
        }
    }
}

std::uint64_t NextItemsStamp() {
    static std::atomic<std::uint64_t> stamps{0};
    return stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool ParkGeometry(ZVGSegment& s, const ZVGSegment& in) {
    DropPark(s);
    if (s.indexState == ZVGSegment::IndexState::Missing || !s.geometryBoxValid || !s.geometryStatic) return false;
    for (const auto& p : s.pendingItems)
        if (p.first == 2) return false;
    // Every piece has its live item, and every live geometry item its piece in the list.
    s.parked.in = &in;
    s.parked.inStamp = 0;
    s.parked.builds = s.index.builds;
    s.parked.inBuilds = in.index.builds;
    s.parked.count = s.geometry.size();
    return true;
}

bool RevivePark(ZVGSegment& s, const ZVGSegment& from, std::uint64_t fromStamp) {
    const ZVGSegment::Parked& p = s.parked;
    if (!p.in) return false;
    bool same = p.in == &from && p.inStamp != 0 && p.inStamp == fromStamp && p.builds == s.index.builds &&
                s.indexState != ZVGSegment::IndexState::Missing && p.count == s.geometry.size();
    for (const auto& q : s.pendingItems) same = same && q.first != 2;
    if (!same) {
        DropPark(s);
        return false;
    }
    // A build of the other segment's index pointed the pieces at its own items.
    if (from.index.builds != p.inBuilds)
        for (size_t i = 0; i < s.items.size(); ++i)
            if (s.items[i].kind == 2 && !s.items[i].removed) s.items[i].geometry->pickItem = static_cast<int>(i);
    s.parked = ZVGSegment::Parked();
    return true;
}

void DropPark(ZVGSegment& s) {
    if (!s.parked.in) return;
    for (ZVGSegment::Item& it : s.items)
        if (it.kind == 2 && !it.removed) {
            it.removed = true;
            ++s.index.removed;
        }
    s.parked = ZVGSegment::Parked();
}

bool IndexedAlready(const ZVGSegment& s, const ZVGGeometry& g) {
    const int i = g.pickItem;
    return i >= 0 && i < static_cast<int>(s.items.size()) && s.items[static_cast<size_t>(i)].geometry == &g &&
           !s.items[static_cast<size_t>(i)].removed;
}

void CloseGeometryGaps(ZVGSegment& s) {
    ZVGGeometryList& list = s.geometry;
    if (list.Gaps() <= std::max<size_t>(32, list.size())) return;
    // The appended geometry waiting for the index names slots: each follows its piece to the
    // piece's new slot, and a slot left empty meanwhile drops out.
    std::vector<int> moved;
    try {
        bool waiting = false;
        for (const auto& p : s.pendingItems) waiting = waiting || p.first == 2;
        if (waiting) {
            moved.assign(list.Slots(), -1);
            int next = 0;
            for (size_t i = 0; i < list.Slots(); ++i)
                if (list.At(i)) moved[i] = next++;
        }
    } catch (const std::bad_alloc&) {
        // Without room to follow them, the index is built anew at the next pick.
        s.indexState = ZVGSegment::IndexState::Missing;
        s.pendingItems.clear();
    }
    list.CloseGaps();
    size_t kept = 0;
    for (auto& p : s.pendingItems) {
        if (p.first == 2) {
            const size_t old = static_cast<size_t>(p.second);
            if (old >= moved.size() || moved[old] < 0) continue;
            p.second = moved[old];
        }
        s.pendingItems[kept++] = p;
    }
    s.pendingItems.resize(kept);
}

}  // namespace zvg
