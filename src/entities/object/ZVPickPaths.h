#pragma once
// What the segments on pick paths say about the hits that pass through them: the user indices
// that name a drawing instance (26), its hidden-line output (27) and a display through a part
// reference (28), each as the nearest segment on the path sets it. One of these serves a pass over
// the hits of one pick: each distinct segment is read once (by its key, not opened), a hit of a
// visit seen before costs a look-up of its number, and a hit along the path last seen through its
// innermost segment a comparison of paths. It assumes that the segments' user indices stay as they are while it is
// used, which holds while the hits of one pick are turned into entities (highlighting on the way
// adds segments, and changes no index).
#include "platform/graphics/ZVGKey.h"
#include "platform/graphics/ZVGPick.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

class ZVPickPaths {
public:
    // Without `remember`, segments are read each time (a single hit has nothing to share).
    explicit ZVPickPaths(bool remember = true) : remember_(remember) {}
    // The user indices 26, 27 and 28 nearest the hit along `path` (innermost segment first).
    struct Found {
        std::optional<long long> drawInst;          // 26
        std::optional<long long> hiddenLine;        // 27
        std::optional<long long> throughReference;  // 28
    };
    const Found& Along(const std::vector<ZVGKey>& path);
    // The same for a hit of a visit the pick numbered (ZVGPickHit::visit, 0 when not known): the
    // path is read once a visit.
    const Found& Along(const ZVGPickPath& path, std::uint64_t visit);
    // The user indices read here, for a pick to report along its hits' paths
    // (ZVGPickQuery::pathIndices): the hits of such a pick are answered from their paths alone.
    static std::vector<int> Indices() { return {26, 27, 28}; }

private:
    using Own = std::array<std::optional<long long>, 3>;  // a segment's own 26, 27, 28
    const Own& OwnOf(ZVGKey key);

    // The answer for a path, worked out segment by segment.
    Found Walk(const std::vector<ZVGKey>& path);

    // The answer a path reports itself (all three indices), in `into`.
    static bool Reported(const ZVGPickPath& path, Found& into);

    const bool remember_;
    std::unordered_map<ZVGKey, Own> segments_;
    Own scratch_;
    // By innermost segment: the last path through it and its answer (a segment can be reached
    // along more than one path, through includes).
    struct Known {
        std::vector<ZVGKey> path;
        Found found;
    };
    std::unordered_map<ZVGKey, Known> known_;
    // The answers by visit: the visits of one pick are numbered one after another, so a table
    // over the numbers seen serves them (a deque keeps the answers in place). Hits come in any
    // order of their visits, so the table grows at either end; numbers far from it go to the map.
    static constexpr std::uint64_t kTableVisits = 1u << 20;
    std::uint64_t firstVisit_ = 0;     // the number of table_[0]; 0 before the first visit
    std::vector<std::int32_t> table_;  // index into byVisit_, -1 when not seen
    std::deque<Found> byVisit_;
    std::unordered_map<std::uint64_t, Found> farVisits_;
    std::uint64_t lastVisit_ = 0;
    const Found* lastFound_ = nullptr;
    Found single_;
    Found reported_;
};
