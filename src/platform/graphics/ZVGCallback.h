#pragma once
// Named drawing callbacks: a segment names one for a stage of its drawing or selection
// ("draw segment tree=GridTest"); the program registers the function under that name. The
// function gets its own copy of the net rendition and the item, may change either, and
// answers whether the item is drawn (or selected) at all.
#include "platform/graphics/ZVGGeometry.h"
#include "platform/graphics/ZVGPick.h"
#include "platform/graphics/ZVGProjection.h"
#include "platform/graphics/ZVGRendition.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ZVGCallbackContext {
    std::string stage;                    // normalised: "draw segment tree", "draw 3d polyline", ...
    ZVGKey segment = kZVGNoKey;           // the segment being drawn
    ZVGRendition& rendition;              // private copy: changes apply to this item only
    const ZVGGeometry* geometry = nullptr;  // null for the segment stages
    std::vector<ZVGPoint>* points = nullptr;  // polyline/polyedge stages: the points to draw, editable
    const ZVGProjection* projection = nullptr;  // null when drawing without a window (extents)
    bool selecting = false;               // a pick is running, not a draw
    const ZVGPickQuery* pick = nullptr;   // the running pick, when selecting
    // "select 3d text" about a text the pick's own test missed (near its box): set it to true to
    // select the text all the same (at distance 0, at its anchor's depth). Null otherwise.
    bool* selectAnyway = nullptr;
    // "draw 3d polyedge": a callback that sets this draws these polylines as the item's edges
    // instead of all of them (the edges split, some left out), with the edges' attributes.
    std::optional<std::vector<std::vector<ZVGPoint>>> edgePieces;
};

// True: draw (or select) as usual with the possibly changed rendition; false: skip the item.
// Selection stages: "select segment" decides for a whole subtree before it is searched;
// "select 3d text" and "select 3d geometry" are asked about an item the pick found, and may
// only turn the hit down; a "select 3d text" callback may also take a text the pick missed
// (selectAnyway).
using ZVGCallback = std::function<bool(ZVGCallbackContext&)>;
