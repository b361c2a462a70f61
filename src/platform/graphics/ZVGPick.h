#pragma once
// Picking queries and their hits. Regions are given in window coordinates of the camera
// (ZVGProjection): -1..1 across the field. Hits come closest first.
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGKey.h"
#include "platform/graphics/ZVGPoint.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct ZVGPickQuery {
    enum class Kind { Point, Window, Polygon, Polyline };
    Kind kind = Kind::Point;
    ZVGCamera camera;
    int width = 1000, height = 1000;               // window size in pixels (aspect and pixel tolerances)
    std::vector<std::pair<double, double>> region;  // point: 1; window: 2 corners; polygon/polyline: n
    double proximity = 0.01;                       // window units (y direction): point and polyline picks
    bool inside = false;                           // window/polygon: only items wholly inside
    size_t limit = 0;                              // 0: all hits
    // false: the hits come in the order the walk found them (a caller that goes through many hits
    // orders them itself, ZVGPickOrder); a pick with a limit orders them all the same.
    bool ordered = true;
    // User indices each hit's path reports (ZVGPickPath::Nearest), as the walk meets them: a pass
    // over many hits then reads what their paths say without looking up the path's segments.
    std::vector<int> pathIndices;
};

// A user index a pick was asked to report along its hits' paths, with the value the innermost
// segment on the path that sets it gives it, read as an integer (none: no segment on it does).
struct ZVGPathIndex {
    int index = 0;
    std::optional<long long> value;
};

// The segments (and include keys) from the picked root down to a hit geometry's owner. It reads as
// a vector of keys; the hits found in one visit of a segment share one copy (an area pick over
// half a million lines makes one per segment, not one per hit), and a hit whose path is changed
// takes its own.
class ZVGPickPath {
public:
    using value_type = ZVGKey;
    using const_iterator = std::vector<ZVGKey>::const_iterator;
    using iterator = const_iterator;
    using const_reverse_iterator = std::vector<ZVGKey>::const_reverse_iterator;
    using size_type = std::size_t;

    ZVGPickPath() = default;
    ZVGPickPath(std::vector<ZVGKey> keys)  // NOLINT: a path is a vector of keys
        : shared_(std::make_shared<const Shared>(std::move(keys))) {}
    ZVGPickPath(std::initializer_list<ZVGKey> keys) : ZVGPickPath(std::vector<ZVGKey>(keys)) {}
    // A path made by a pick, with the user indices it was asked to report.
    ZVGPickPath(std::vector<ZVGKey> keys, std::vector<ZVGPathIndex> indices)
        : shared_(std::make_shared<const Shared>(std::move(keys), std::move(indices))) {}

    const std::vector<ZVGKey>& keys() const { return shared_ ? shared_->keys : Empty(); }
    operator const std::vector<ZVGKey>&() const { return keys(); }  // NOLINT: reads as the vector

    size_type size() const { return keys().size(); }
    bool empty() const { return keys().empty(); }
    ZVGKey operator[](size_type i) const { return keys()[i]; }
    ZVGKey front() const { return keys().front(); }
    ZVGKey back() const { return keys().back(); }
    const_iterator begin() const { return keys().begin(); }
    const_iterator end() const { return keys().end(); }
    const_reverse_iterator rbegin() const { return keys().rbegin(); }
    const_reverse_iterator rend() const { return keys().rend(); }
    void push_back(ZVGKey key) { Own().push_back(key); }
    void pop_back() { Own().pop_back(); }

    // The value of user index `index` along the path, when the pick that made it reported that
    // index (ZVGPickQuery::pathIndices); null when it did not, or the path was changed since.
    const std::optional<long long>* Nearest(int index) const {
        if (!shared_) return nullptr;
        for (std::size_t i = 0; i < shared_->few; ++i)
            if (shared_->first[i].index == index) return &shared_->first[i].value;
        for (const ZVGPathIndex& i : shared_->more)
            if (i.index == index) return &i.value;
        return nullptr;
    }

    // Starts the loads Nearest makes (of the first few indices), for a pass over many hits that
    // reads it a while later.
    void PrefetchNearest() const {
        if (!shared_) return;
        __builtin_prefetch(shared_->first.data());
        __builtin_prefetch(shared_->first.data() + Shared::kFirst - 1);
    }

    friend bool operator==(const ZVGPickPath& a, const ZVGPickPath& b) {
        return a.shared_ == b.shared_ || a.keys() == b.keys();
    }
    friend bool operator==(const ZVGPickPath& a, const std::vector<ZVGKey>& b) { return a.keys() == b; }
    friend bool operator<(const ZVGPickPath& a, const ZVGPickPath& b) { return a.keys() < b.keys(); }

private:
    // The first few reported indices lie in the block itself, so that reading them takes no
    // further load.
    struct Shared {
        static constexpr std::size_t kFirst = 3;
        explicit Shared(std::vector<ZVGKey> k, std::vector<ZVGPathIndex> indices = {}) : keys(std::move(k)) {
            few = std::min(indices.size(), kFirst);
            std::copy_n(indices.begin(), few, first.begin());
            more.assign(indices.begin() + static_cast<std::ptrdiff_t>(few), indices.end());
        }
        std::array<ZVGPathIndex, kFirst> first;
        std::size_t few = 0;
        std::vector<ZVGPathIndex> more;
        std::vector<ZVGKey> keys;
    };
    static const std::vector<ZVGKey>& Empty() {
        static const std::vector<ZVGKey> none;
        return none;
    }
    // A copy of the keys for this path alone, to change: what the pick reported along the old
    // path is not carried over.
    std::vector<ZVGKey>& Own() {
        auto own = std::make_shared<Shared>(keys());
        std::vector<ZVGKey>& keys = own->keys;
        shared_ = std::move(own);
        return keys;
    }

    std::shared_ptr<const Shared> shared_;
};

struct ZVGPickHit {
    ZVGPickPath path;          // from the picked root down to the owner
    ZVGKey geometry = kZVGNoKey;
    double distance = 0.0;     // window units from the pick point (0 inside an area)
    double depth = 0.0;        // distance in front of the camera at the closest point
    ZVGPoint world;            // on the view ray through the pick point (an area's centre) at `depth`
    // The visit of the geometry's segment that found it, unique among the picks of the program:
    // hits of one visit have the same path, so a pass over many hits learns what a path says
    // once a visit without reading the path again. 0: not known (a hit made elsewhere).
    std::uint64_t visit = 0;
};

// The places of `hits` in the order an ordered pick lists them (closest first; equal hits by their
// keys and paths), for the hits of a pick asked without ordering: the caller goes through them by
// place instead of moving them.
std::vector<std::uint32_t> ZVGPickOrder(const std::vector<ZVGPickHit>& hits);
