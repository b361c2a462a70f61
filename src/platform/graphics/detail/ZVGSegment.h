#pragma once
// The segment record behind a key. Only the database and its helpers see it; everything
// outside the layer holds keys.
#include "platform/graphics/ZVGAttributes.h"
#include "platform/graphics/ZVGBox.h"
#include "platform/graphics/ZVGGeometry.h"
#include "platform/graphics/ZVGKey.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct ZVGSegment;

// An include or a style: a reference from `owner` to `target` with a key of its own.
struct ZVGReference {
    ZVGKey key = kZVGNoKey;
    ZVGSegment* owner = nullptr;
    ZVGSegment* target = nullptr;
    bool isStyle = false;
};

// Bounding-volume hierarchy over the items of one segment (children, includes, geometry), in the
// segment's object coordinates. Leaves hold item numbers; see ZVGSegment::Item.
struct ZVGItemIndex {
    struct Node {
        ZVGBox box;
        int left = -1, right = -1;   // children, or -1 for a leaf
        int first = 0, count = 0;    // leaf: range in `order`
    };
    std::vector<Node> nodes;
    std::vector<int> order;
};

struct ZVGSegment {
    ZVGKey key = kZVGNoKey;
    std::string name;  // empty: nameless
    ZVGSegment* owner = nullptr;
    std::vector<std::unique_ptr<ZVGSegment>> children;
    std::vector<std::unique_ptr<ZVGGeometry>> geometry;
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

    // Cached bounds of everything below, in object coordinates (before this segment's own
    // modelling matrix); valid until something below changes (see ZVGraphicsDB::Invalidate).
    bool boxValid = false;
    ZVGBox box;
    // Refreshed with the box: whether this segment's own items, and everything below it, draw the
    // same whatever the camera (no drawing callbacks, windows, cameras, lights, unlimited grids or
    // texts), so that a back end may keep what it made of them and a walk may leave the subtree
    // out when its box lies outside the view.
    bool ownStatic = true;
    bool subtreeStatic = true;
    // The children's boxes in this segment's coordinates, side by side so that a changed child
    // costs one recomputed slot and a pass over this array, not a visit to every child.
    int slot = -1;  // position in the owner's children
    bool childBoxesValid = false;
    std::vector<ZVGBox> childBoxes;
    std::vector<int> dirtySlots;

    // Pick index over the items; rebuilt when the item set changed, refitted when only boxes did.
    enum class IndexState { Missing, NeedsRefit, Valid };
    IndexState indexState = IndexState::Missing;
    struct Item {
        int kind;  // 0 child, 1 include, 2 geometry
        int position;
        ZVGBox box;  // in this segment's object coordinates
        // Geometry only: copies that let a pick decide some items without reading the record.
        ZVGKey key = kZVGNoKey;
        zvg::GeomKind geometryKind = zvg::GeomKind::Line;
    };
    std::vector<Item> items;
    ZVGItemIndex index;
};
