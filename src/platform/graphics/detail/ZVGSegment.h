#pragma once
// The segment record behind a key. Only the database and its helpers see it; everything
// outside the layer holds keys.
#include "platform/graphics/ZVGAttributes.h"
#include "platform/graphics/ZVGBox.h"
#include "platform/graphics/ZVGGeometry.h"
#include "platform/graphics/ZVGKey.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct ZVGSegment;

// A segment's geometry in drawing order. A piece taken out leaves a gap rather than moving every
// later piece down, and the slots of the pieces are looked up rather than searched for, so that
// taking one out of a long list (a line highlighted, then not) costs the same wherever it lies.
// The gaps are closed once they outnumber the pieces (zvg::CloseGeometryGaps), keeping the order.
// The slots are known from the first piece taken out of a long list on, until the gaps are
// closed: a list that only grows keeps no table. Walking the list passes over the gaps: `size` counts pieces, `Slots`
// and `At` see the gaps.
class ZVGGeometryList {
public:
    using Piece = std::unique_ptr<ZVGGeometry>;

    template <typename Slot>
    class Walker {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Piece;
        using difference_type = std::ptrdiff_t;
        using pointer = Slot*;
        using reference = Slot&;
        Walker(Slot* at, Slot* end) : at_(at), end_(end) { Skip(); }
        reference operator*() const { return *at_; }
        pointer operator->() const { return at_; }
        Walker& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        bool operator==(const Walker& o) const { return at_ == o.at_; }
        bool operator!=(const Walker& o) const { return at_ != o.at_; }

    private:
        void Skip() {
            while (at_ != end_ && !*at_) ++at_;
        }
        Slot* at_;
        Slot* end_;
    };
    using iterator = Walker<Piece>;
    using const_iterator = Walker<const Piece>;

    iterator begin() { return {slots_.data(), slots_.data() + slots_.size()}; }
    iterator end() { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }
    const_iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
    const_iterator end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }

    size_t size() const { return pieces_; }
    bool empty() const { return pieces_ == 0; }
    size_t Slots() const { return slots_.size(); }
    size_t Gaps() const { return slots_.size() - pieces_; }
    // The piece in a slot; null for a gap or a slot past the end.
    ZVGGeometry* At(size_t slot) const { return slot < slots_.size() ? slots_[slot].get() : nullptr; }
    // The slot of a piece; Slots() for one the list does not hold.
    size_t SlotOf(const ZVGGeometry* g) const {
        if (!g) return slots_.size();
        if (!slotsKnown_ && slots_.size() <= kFewSlots) {
            size_t i = 0;
            while (i < slots_.size() && slots_[i].get() != g) ++i;
            return i;
        }
        if (!slotsKnown_) {
            slotOf_.clear();
            slotOf_.reserve(slots_.size());
            for (size_t i = 0; i < slots_.size(); ++i)
                if (slots_[i]) slotOf_.emplace(slots_[i].get(), i);
            slotsKnown_ = true;
        }
        const auto it = slotOf_.find(g);
        return it == slotOf_.end() ? slots_.size() : it->second;
    }
    bool Holds(const ZVGGeometry* g) const { return SlotOf(g) < slots_.size(); }

    // Room for one more piece, so that the Append that follows cannot throw.
    void RoomForOne() {
        if (slots_.size() == slots_.capacity()) slots_.reserve(slots_.size() < 4 ? 4 : 2 * slots_.size());
    }
    // Adds a piece at the end; returns its slot.
    size_t Append(Piece g) {
        const ZVGGeometry* added = g.get();
        slots_.push_back(std::move(g));
        ++pieces_;
        if (slotsKnown_) {
            try {
                slotOf_.emplace(added, slots_.size() - 1);
            } catch (...) {
                Forget();  // looked up afresh at the next need
            }
        }
        return slots_.size() - 1;
    }
    // Takes out a piece the list holds (Holds). Gaps at the end are dropped at once.
    Piece Take(const ZVGGeometry* g) { return TakeAt(SlotOf(g)); }
    // The same with its slot known (SlotOf), so that a move looks the piece up once.
    Piece TakeAt(size_t slot) {
        Piece out = std::move(slots_[slot]);
        slotOf_.erase(out.get());
        --pieces_;
        while (!slots_.empty() && !slots_.back()) slots_.pop_back();
        return out;
    }
    // Takes out, in one pass, every piece marked `leaving` (the mark cleared), handing each to
    // `taken(slot, piece)` while the list still holds it, then appending it to `out`. Gaps at the
    // end are dropped.
    template <typename Taken>
    void TakeLeaving(std::vector<Piece>& out, Taken taken) {
        bool any = false;
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (!slots_[i] || !slots_[i]->leaving) continue;
            taken(i, *slots_[i]);
            slots_[i]->leaving = false;
            out.push_back(std::move(slots_[i]));
            --pieces_;
            any = true;
        }
        if (!any) return;
        while (!slots_.empty() && !slots_.back()) slots_.pop_back();
        Forget();  // looked up afresh at the next need
    }
    void Reserve(size_t more) { slots_.reserve(slots_.size() + more); }
    // Closes the gaps, keeping the order.
    void CloseGaps() {
        std::erase_if(slots_, [](const Piece& p) { return !p; });
        Forget();
    }

private:
    static constexpr size_t kFewSlots = 16;  // searched rather than looked up

    void Forget() noexcept {
        slotOf_.clear();
        slotsKnown_ = false;
    }

    std::vector<Piece> slots_;
    size_t pieces_ = 0;
    mutable bool slotsKnown_ = false;
    mutable std::unordered_map<const ZVGGeometry*, size_t> slotOf_;
};

// The points a picture draws of a segment's own geometry, side by side by what shows them, so
// that fitting a view runs over arrays rather than over every record; made at the first fit of
// the segment, then kept as geometry is added and made again after other changes. With them, the
// boxes of each array in the segment's coordinates and the last boxes seen through some axes.
struct ZVGDrawnPoints {
    enum Kind { kLines, kAreas, kMarkers, kImages, kKinds };
    bool valid = false;
    bool placedByCamera = false;  // a text, grid or light among the geometry: fits walk it
    // Whether the points themselves are kept: a segment only ever fitted through axes that take
    // boxes to boxes (a view from a side) needs their boxes alone, and keeps no copy of them.
    bool pointsKept = true;
    std::vector<ZVGPoint> points[kKinds];
    ZVGBox boxes[kKinds];
    uint64_t version = 0;  // changes with the points
    struct Seen {
        ZVGMatrix axes;
        uint32_t kinds = 0;
        uint64_t version = 0;
        ZVGBox box;
    };
    Seen seen[4];  // as many views as a frame shows
    int nextSeen = 0;
};

// An include or a style: a reference from `owner` to `target` with a key of its own.
struct ZVGReference {
    ZVGKey key = kZVGNoKey;
    ZVGSegment* owner = nullptr;
    ZVGSegment* target = nullptr;
    bool isStyle = false;
};

// Bounding-volume hierarchy over the items of one segment (children, includes, geometry), in the
// segment's object coordinates. Leaves hold entries: an item, or a stretch of a long line or
// polyline, which is indexed by the boxes of its stretches so that a pick near one part of it is
// not slowed by its box covering everything else. Items added after a build are inserted into the
// tree one by one; removed ones are marked and left in it until the next build.
struct ZVGItemIndex {
    struct Node {
        ZVGBox box;
        int left = -1, right = -1;   // children, or -1 for a leaf
        int first = 0, count = 0;    // leaf: range in `order`
    };
    // An item whole has the item's box; a stretch has a box of its own in `pieces`.
    struct Entry {
        int item = 0;    // number in ZVGSegment::items
        int piece = -1;  // its box in `pieces`; -1: the item's own box
    };
    std::vector<Node> nodes;
    std::vector<Entry> entries;
    std::vector<ZVGBox> pieces;  // the boxes of the stretches of long lines and polylines
    std::vector<int> order;  // entry numbers, leaf by leaf
    // Lines and polylines longer than this are cut into stretches about this long (object units);
    // chosen at each build from the segment's size and the number of items.
    double pieceSize = 0;
    size_t added = 0;    // items inserted since the last build
    size_t removed = 0;  // items removed since the last build
    uint64_t builds = 0;  // counts the builds
};

struct ZVGSegment {
    ZVGKey key = kZVGNoKey;
    std::string name;  // empty: nameless
    ZVGSegment* owner = nullptr;
    std::vector<std::unique_ptr<ZVGSegment>> children;
    ZVGGeometryList geometry;
    std::vector<std::unique_ptr<ZVGReference>> includes;
    std::vector<std::unique_ptr<ZVGReference>> styles;
    std::vector<ZVGReference*> referencedBy;  // includes and styles that name this segment
    ZVGAttributes attrs;
    std::unordered_map<ZVGKey, ZVGKey> localKeys;  // renumbered local key -> registry key

    // Drawing generations (see ZVGraphicsDB::Touch): `generation` changes with every edit of
    // this segment that changes what it draws, `subtreeGeneration` with every such edit of it or
    // of anything below it, includes followed.
    uint64_t generation = 0;
    uint64_t subtreeGeneration = 0;
    uint64_t touchedStructure = 0;  // ZVGraphicsDB's structure count at the last walk of Touch

    // Cached bounds of everything below, in object coordinates (before this segment's own
    // modelling matrix); valid until something below changes (see ZVGraphicsDB::Invalidate).
    bool boxValid = false;
    bool movingOut = false;  // pieces of it are marked leaving (ZVGraphicsDB::MoveManyByKey)
    ZVGBox box;
    // Refreshed with the box: whether this segment's own items, and everything below it, draw the
    // same whatever the camera (no drawing callbacks, windows, cameras, lights, unlimited grids or
    // texts), so that a back end may keep what it made of them and a walk may leave the subtree
    // out when its box lies outside the view.
    bool ownStatic = true;
    bool subtreeStatic = true;
    // Refreshed with the box: whether an include at or below this segment reaches something drawn
    // by the camera (a text). Its box was measured with the attributes of its own owners, while
    // the include draws it with the includer's: boxes above such an include may miss it.
    bool includesCameraPlaced = false;
    // The bounds of this segment's own geometry alone, kept apart so that geometry moved in or out
    // (a line highlighted, then not) is taken in or left out without measuring every other item
    // again; with them, whether that geometry holds a light, a text or a grid. Exact from the
    // start (a new segment holds nothing), so that geometry inserted one by one is measured as it
    // comes in rather than in a pass over all of it at the first fit.
    bool geometryBoxValid = true;
    ZVGBox geometryBox;
    bool geometryStatic = true;
    std::unique_ptr<ZVGDrawnPoints> drawn;  // made at the segment's first fit
    // The children's boxes in this segment's coordinates, side by side so that a changed child
    // costs one recomputed slot and a pass over this array, not a visit to every child.
    int slot = -1;  // position in the owner's children
    bool childBoxesValid = false;
    std::vector<ZVGBox> childBoxes;
    std::vector<int> dirtySlots;

    // Pick index over the items; rebuilt when the item set changed in a way it cannot follow,
    // refitted when only boxes did. Geometry and children appended, and geometry removed or
    // edited, are followed without a rebuild (see ZVGItemIndex.h).
    enum class IndexState { Missing, NeedsRefit, Valid };
    IndexState indexState = IndexState::Missing;
    // Packed small: a segment of many lines holds one per line, written afresh at each build.
    struct Item {
        std::uint8_t kind = 0;  // 0 child, 1 include, 2 geometry
        // Geometry only: a copy that lets a pick decide some items without reading the record.
        zvg::GeomKind geometryKind = zvg::GeomKind::Line;
        // Geometry only: a line or polyline of two points or more, which the index may cut into
        // stretches (kept here so that choosing the stretch length reads no record).
        bool cuttable = false;
        bool removed = false;  // gone from the segment; its entries stay in the tree until a build
        int position = 0;  // children and includes: in their list (geometry goes by `geometry`)
        ZVGBox box;  // in this segment's object coordinates
        ZVGKey key = kZVGNoKey;  // geometry only, as `geometryKind`
        // Geometry only: the record, which keeps its place in memory while the segment's list
        // closes gaps around it.
        const ZVGGeometry* geometry = nullptr;
        int firstEntry = 0, entryCount = 0;  // its entries, side by side in the index
        uint64_t seen = 0;     // the pick pass that last tested it (an item may have many entries)
    };
    std::vector<Item> items;
    // Items appended since the index was last brought up to date: (kind, position).
    std::vector<std::pair<int, int>> pendingItems;
    ZVGItemIndex index;
    // Stamped from one count of the database at every change of the item set, so that two
    // stamps are equal only for the same segment with no such change between them.
    uint64_t itemsStamp = 0;
    // The whole geometry list handed to another segment at once (a drawing highlighted) while
    // the pick index keeps its items (`in` set): picks pass over every geometry item meanwhile,
    // and the items are taken up again, as they stand, when the same list comes back whole from
    // `in` with no change to its items since it left (`inStamp`, ZVGraphicsDB::Invalidate) and
    // this index not built anew (`builds`); otherwise they become removed items. `inBuilds`: the
    // builds of the index of `in` when the list arrived there (a build there points the pieces at
    // its own items). `count`: the pieces.
    struct Parked {
        const ZVGSegment* in = nullptr;
        uint64_t inStamp = 0;
        uint64_t builds = 0;
        uint64_t inBuilds = 0;
        size_t count = 0;
    };
    Parked parked;
};

namespace zvg {

// The box of an entry of a segment's pick index.
inline const ZVGBox& EntryBox(const ZVGSegment& s, const ZVGItemIndex::Entry& e) {
    return e.piece < 0 ? s.items[static_cast<size_t>(e.item)].box : s.index.pieces[static_cast<size_t>(e.piece)];
}

// Lights light everything, texts and grids are placed by the camera: a segment holding one does
// not draw the same through every camera.
inline bool DrawnByCamera(const ZVGGeometry& g) {
    return g.IsLight() || g.kind == GeomKind::Text || g.kind == GeomKind::Grid;
}

// Takes a piece of geometry into a segment's drawn points, or forgets them (made again on need).
void NoteDrawnAdded(ZVGSegment& s, const ZVGGeometry& g);
inline void ForgetDrawn(ZVGSegment& s) {
    if (s.drawn && s.drawn->valid) {
        s.drawn->valid = false;
        ++s.drawn->version;
    }
}

// Whether taking `inner` away from what `outer` bounds leaves `outer` the exact bounds of the
// rest: `inner` touches none of its faces, except along an axis in which `outer` is flat (a
// drawing in a plane), which the rest, reaching past `inner` in another axis, keeps as flat.
inline bool StrictlyInside(const ZVGBox& inner, const ZVGBox& outer) {
    if (inner.Empty() || outer.Empty()) return false;
    bool strict = false;
    for (int a = 0; a < 3; ++a) {
        if (inner.min[a] > outer.min[a] && inner.max[a] < outer.max[a])
            strict = true;
        else if (outer.min[a] != outer.max[a])
            return false;
    }
    return strict;
}

// Room for one more element, grown as push_back grows it, so that the push that follows cannot
// throw: an item joins its segment and the key registry whole or not at all.
template <typename V>
void RoomForOne(V& v) {
    if (v.size() == v.capacity()) v.reserve(v.size() < 4 ? 4 : 2 * v.size());
}

// Closes the gaps of a segment's geometry list once they outnumber its pieces, so that a list
// that pieces leave one by one is walked and kept in time and room in step with what it holds;
// geometry appended and not yet in the pick index keeps its place there.
void CloseGeometryGaps(ZVGSegment& s);

// Room for a child, geometry or include appended to `s` and noted for its pick index.
inline void RoomForItem(ZVGSegment& s) {
    RoomForOne(s.pendingItems);
    if (s.childBoxesValid) {
        RoomForOne(s.childBoxes);
        RoomForOne(s.dirtySlots);
    }
}

}  // namespace zvg
