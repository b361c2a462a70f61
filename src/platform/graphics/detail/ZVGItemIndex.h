#pragma once
// Building and updating a segment's pick index (ZVGItemIndex in ZVGSegment.h). The picker fills
// the items' boxes; these functions arrange the entries and keep the tree in step with edits.
#include "platform/graphics/detail/ZVGSegment.h"

#include <cstdint>
#include <vector>

namespace zvg {

// A number to sort by, with the place it came from.
struct ZVGKeyedPlace {
    std::uint64_t key;
    std::uint32_t at;
};

// Sorts by key, equal keys keeping their order, digit by digit from the lowest and only over the
// digits in which the keys differ (keys of one segment's items or one part's entities differ in
// their lowest bits alone).
void SortByKey(std::vector<ZVGKeyedPlace>& v);

// Builds the tree anew over s.items (their boxes filled in), choosing the stretch length that
// long lines and polylines are cut into.
void BuildItemIndex(ZVGSegment& s);

// Adds the entries of item number `item` (its box filled in) to a built tree.
void InsertIntoItemIndex(ZVGSegment& s, int item);

// Brings the boxes of the children's and includes' entries and of every node up to date after
// the items' boxes changed.
void RefitItemIndex(ZVGSegment& s);

// Whether the tree has taken so many single inserts or removals that a build pays.
bool ItemIndexWorn(const ZVGSegment& s);

// Edits of the item set, called by the database as they happen, a removed geometry while its
// segment still holds it. An appended item is inserted at the next pick; a removed one is marked
// at once (with `shift`, the later children or includes move down one position, as the segment's
// list closed the gap; geometry keeps its slots and needs no shift).
void NoteItemAppended(ZVGSegment& s, int kind, int position);

// Whether a piece of geometry holds a live item in its segment's index (an appended slot that
// waits for the index may name a piece taken in already).
bool IndexedAlready(const ZVGSegment& s, const ZVGGeometry& g);
void NoteItemRemoved(ZVGSegment& s, int kind, int position, bool shift);

// A stamp for ZVGSegment::itemsStamp, never handed out before (counted across every database).
std::uint64_t NextItemsStamp();

// The whole geometry list of `s`, about to be handed to `in`, parked in the index (see
// ZVGSegment::Parked); the caller stamps it once the list is there. False, and nothing changed,
// where the index does not follow every piece (missing, pieces waiting to be taken in) or the
// pieces' boxes may not be known (a text, measured with its owners' sizes).
bool ParkGeometry(ZVGSegment& s, const ZVGSegment& in);
// The list that `s` has just been handed whole from `from` (whose stamp was `fromStamp` before
// the handover): true when it is the list parked, unchanged, and its items are taken up again.
// Otherwise the parked items become removed ones.
bool RevivePark(ZVGSegment& s, const ZVGSegment& from, std::uint64_t fromStamp);
// The parked items become removed ones (the list will not come back as it left).
void DropPark(ZVGSegment& s);
// Whether a pick passes over an item: removed, or geometry parked.
inline bool Away(const ZVGSegment& s, const ZVGSegment::Item& it) {
    return it.removed || (it.kind == 2 && s.parked.in);
}

}  // namespace zvg
