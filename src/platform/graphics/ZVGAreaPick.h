#pragma once
// A window or polygon pick that also picks along a polyline in the same walk of the tree. A
// selection asks both what an area touches and what crosses its edges; one walk answers both.
#include "base/ZVHugePages.h"
#include "platform/graphics/ZVGPick.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class ZVGraphicsDB;

// The answer of db.Pick(root, area), and in `along` the answer of a Polyline pick of `outline`
// (window coordinates) with the same camera, window and proximity: the same hits in the same
// order, its callbacks asked with that Polyline query. The outline is walked with the area when it
// has the area's bounds (the area's own corners, closed, and no proximity); any other outline, or
// an area the pick refuses, is picked by itself.
std::vector<ZVGPickHit> ZVGPickAreaAndOutline(const ZVGraphicsDB& db, ZVGKey root, const ZVGPickQuery& area,
                                              const std::vector<std::pair<double, double>>& outline,
                                              std::vector<ZVGPickHit>& along);

// The hits of a window or polygon pick held lean, for a pass that goes through hundreds of
// thousands of them: each hit is its key, its depth and its visit, and the visits hold the paths,
// once each. A hit of an area lies at no distance from it. The hits come as the walk found them.
struct ZVGAreaHits {
    struct Visit {
        ZVGPickPath path;
        std::uint64_t visit = 0;  // ZVGPickHit::visit
    };
    struct Hit {
        ZVGKey geometry = kZVGNoKey;
        double depth = 0.0;
        std::uint32_t visit = 0;  // its place in `visits`
    };
    // A large area's hits are some megabytes, grown as the walk finds them: on huge pages.
    std::vector<Hit, zv::HugePageAllocator<Hit>> hits;
    std::vector<Visit> visits;

    std::size_t size() const { return hits.size(); }
    bool empty() const { return hits.empty(); }
    const ZVGPickPath& Path(std::size_t i) const { return visits[hits[i].visit].path; }
    std::uint64_t VisitOf(std::size_t i) const { return visits[hits[i].visit].visit; }
    // Hit i as a pick reports it, without its world point (not kept).
    ZVGPickHit Full(std::size_t i) const;
};

// The area's hits as db.Pick(root, area) finds them, held lean (the area must be a window or a
// polygon, asked without ordering or limit). With `outline` and `along`, `along` gets the hits
// along the outline as ZVGPickAreaAndOutline gives them.
ZVGAreaHits ZVGPickAreaLean(const ZVGraphicsDB& db, ZVGKey root, const ZVGPickQuery& area,
                            const std::vector<std::pair<double, double>>* outline = nullptr,
                            std::vector<ZVGPickHit>* along = nullptr);

// The places of `hits` in the order an ordered pick lists them (ZVGPickOrder).
std::vector<std::uint32_t> ZVGPickOrder(const ZVGAreaHits& hits);
