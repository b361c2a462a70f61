#include "platform/graphics/ZVGraphicsDB.h"

#include "base/ZVHugePages.h"

#include "platform/graphics/ZVGAreaPick.h"

#include "platform/graphics/ZVGFontOutline.h"
#include "platform/graphics/ZVGProjection.h"
#include "platform/graphics/detail/ZVGItemIndex.h"
#include "platform/graphics/detail/ZVGSegment.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

using zvg::GeomKind;

// --- Cached bounds and the pick index ----------------------------------------------------------------

namespace {

// The box of a text drawn in a TrueType font (its net text font names one), from the outlines the
// back ends draw, relative to its insertion point at text size h; false for other texts.
bool OutlineTextBox(const ZVGRendition& r, const ZVGGeometry& g, double h, double box[4])
{
    if (!r.textFont) return false;
    const auto name = r.textFont->find("name");
    if (name == r.textFont->end()) return false;
    const std::string file = ZVGFontOutlines::ResolveFont(name->second);
    ZVGTextOutline outline;
    if (file.empty() || !ZVGFontOutlines::LayoutText(file, g.text, r.textFont.get(), g.alignment, outline) ||
        outline.contours.empty())
        return false;
    box[0] = box[1] = 1e300;
    box[2] = box[3] = -1e300;
    for (const std::vector<ZVGPoint>& c : outline.contours)
        for (const ZVGPoint& p : c) {
            box[0] = std::min(box[0], p.x * h), box[1] = std::min(box[1], p.y * h);
            box[2] = std::max(box[2], p.x * h), box[3] = std::max(box[3], p.y * h);
        }
    return true;
}

}  // namespace

namespace {

// The order of a pick's hits: closest first, then nearest the camera, then by key and path.
bool HitBefore(const ZVGPickHit& a, const ZVGPickHit& b)
{
    if (a.distance != b.distance) return a.distance < b.distance;
    if (a.depth != b.depth) return a.depth < b.depth;
    if (a.geometry != b.geometry) return a.geometry < b.geometry;
    return a.path < b.path;
}

}  // namespace

ZVGBox ZVGraphicsDB::ItemBounds(const ZVGSegment* s, const ZVGGeometry& g) const
{
    ZVGBox b = g.Bounds();
    if (g.kind != GeomKind::Text || g.points.empty()) return b;
    std::vector<const ZVGSegment*> chain;
    for (const ZVGSegment* p = s; p; p = p->owner) chain.push_back(p);
    ZVGRendition r;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) ApplyOwnAndStyles(r, *it);
    bool world = true;
    const double h = ZVGTextSize(r, world);
    if (!world) return b;  // screen-sized text: only its anchor is known here
    const ZVGPoint o = g.points[0];
    if (double box[4]; OutlineTextBox(r, g, h, box)) {
        b.Add(o.x + box[0], o.y + box[1], o.z);
        b.Add(o.x + box[2], o.y + box[3], o.z);
        return b;
    }
    // The letters' box as drawn and picked: 0.6 of the height per character.
    const double w = h * 0.6 * std::max<size_t>(1, g.text.size());
    b.Add(o.x + w, o.y + h, o.z);
    return b;
}

const ZVGBox& ZVGraphicsDB::BoxOf(ZVGSegment* s) const
{
    if (s->boxValid && s->childBoxesValid) return s->box;
    // Texts take their size from the segment's owners and styles: a segment holding one measures
    // its geometry again whenever its bounds are asked for anew.
    if (!s->geometryBoxValid || !s->geometryStatic) {
        s->geometryBox = ZVGBox();
        s->geometryStatic = true;
        for (const auto& g : s->geometry) {
            s->geometryBox.Add(ItemBounds(s, *g));
            if (zvg::DrawnByCamera(*g)) s->geometryStatic = false;
        }
        s->geometryBoxValid = true;
    }
    ZVGBox b = s->geometryBox;
    s->ownStatic = s->attrs.callbacks.empty() && !s->attrs.window && !s->attrs.camera && s->geometryStatic;
    auto childBox = [&](const ZVGSegment* c) {
        const ZVGBox& cb = BoxOf(const_cast<ZVGSegment*>(c));
        return c->attrs.modelling ? cb.Transformed(*c->attrs.modelling) : cb;
    };
    if (!s->childBoxesValid) {
        s->childBoxes.clear();
        for (const auto& c : s->children) s->childBoxes.push_back(childBox(c.get()));
        s->childBoxesValid = true;
    } else {
        for (int slot : s->dirtySlots) s->childBoxes[slot] = childBox(s->children[slot].get());
    }
    s->dirtySlots.clear();
    for (const ZVGBox& cb : s->childBoxes) b.Add(cb);
    s->subtreeStatic = s->ownStatic;
    s->includesCameraPlaced = false;
    for (const auto& c : s->children) {
        s->subtreeStatic = s->subtreeStatic && c->subtreeStatic;
        s->includesCameraPlaced = s->includesCameraPlaced || c->includesCameraPlaced;
    }
    for (const auto& r : s->includes) {
        const ZVGBox& tb = BoxOf(r->target);
        b.Add(r->target->attrs.modelling ? tb.Transformed(*r->target->attrs.modelling) : tb);
        s->subtreeStatic = s->subtreeStatic && r->target->subtreeStatic;
        s->includesCameraPlaced = s->includesCameraPlaced || !r->target->subtreeStatic;
    }
    s->box = b;
    s->boxValid = true;
    return s->box;
}

std::optional<ZVGBox> ZVGraphicsDB::Extents(ZVGKey segment) const
{
    ZVGSegment* s = SegmentOf(segment, "Extents");
    if (!s) return std::nullopt;
    const ZVGBox& b = BoxOf(s);
    if (b.Empty()) return std::nullopt;
    return s->attrs.modelling ? b.Transformed(*s->attrs.modelling) : b;
}


std::optional<ZVGBox> ZVGraphicsDB::ExactExtents(ZVGKey segment, const ZVGMatrix* axes, const std::vector<ZVGKey>& skip) const
{
    ZVGSegment* s = SegmentOf(segment, "ExactExtents");
    if (!s) return std::nullopt;
    ZVGMatrix m = axes ? *axes : ZVGMatrix();
    // The owners' matrices place the subtree in the world.
    std::vector<const ZVGSegment*> chain;
    for (const ZVGSegment* p = s->owner; p; p = p->owner) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->attrs.modelling) m = m * *(*it)->attrs.modelling;
    ZVGBox box;
    auto skipped = [&](ZVGKey k) { return std::find(skip.begin(), skip.end(), k) != skip.end(); };
    std::function<void(const ZVGSegment*, const ZVGMatrix&, int)> visit = [&](const ZVGSegment* x, const ZVGMatrix& above,
                                                                               int depth) {
        if (depth > 256 || skipped(x->key)) return;
        const ZVGMatrix here = x->attrs.modelling ? above * *x->attrs.modelling : above;
        for (const auto& g : x->geometry) {
            if (skipped(g->key)) continue;
            box.Add(g->kind == GeomKind::Text ? ItemBounds(x, *g).Transformed(here) : g->BoundsIn(here));
        }
        for (const auto& c : x->children) visit(c.get(), here, depth + 1);
        for (const auto& r : x->includes)
            if (!skipped(r->key)) visit(r->target, here, depth + 1);
    };
    visit(s, m, 0);
    if (box.Empty()) return std::nullopt;
    return box;
}

class ZVGPicker {
public:
    // With `outline`, a window or polygon pick also picks along that polyline in the same walk
    // (see Shares and TakeOutlineHits).
    ZVGPicker(const ZVGraphicsDB& db, const ZVGPickQuery& q, const ZVGProjection& p, bool indexed,
              const std::vector<std::pair<double, double>>* outline = nullptr)
        : db_(db), q_(q), proj_(p), indexed_(indexed)
    {
        radius_ = q.proximity / proj_.UnitsPerPixel();
        Bounds(q, region_, lo_, hi_);
        for (const int index : q.pathIndices) nearest_.push_back({index, std::nullopt});
        if (outline && (q.kind == ZVGPickQuery::Kind::Window || q.kind == ZVGPickQuery::Kind::Polygon)) {
            outline_ = std::make_unique<Outline>();
            outline_->query = q;
            outline_->query.kind = ZVGPickQuery::Kind::Polyline;
            outline_->query.region = *outline;
            outline_->query.inside = false;
            Bounds(outline_->query, outline_->line, outline_->lo, outline_->hi);
        }
    }

    // Whether the outline is picked in the area's walk. The walk reaches an item through the
    // area's bounds and tests it along the outline where a pick of the outline alone would have
    // reached it too; that holds when both have the same bounds (an outline of the area's own
    // corners, no proximity widening it). Otherwise the caller picks the outline by itself.
    bool Shares() const
    {
        if (!outline_ || outline_->line.size() < 2 || !std::isfinite(q_.proximity)) return false;
        if (region_.size() < (q_.kind == ZVGPickQuery::Kind::Window ? 2u : 3u)) return false;
        using Region = std::vector<std::pair<double, double>>;
        for (const Region* region : {&q_.region, static_cast<const Region*>(&outline_->query.region)})
            for (const auto& [x, y] : *region)
                if (!std::isfinite(x) || !std::isfinite(y)) return false;
        return outline_->lo[0] == lo_[0] && outline_->lo[1] == lo_[1] && outline_->hi[0] == hi_[0] &&
               outline_->hi[1] == hi_[1];
    }

    static std::vector<ZVGPickHit> AreaAndOutline(const ZVGraphicsDB& db, ZVGKey root, const ZVGPickQuery& query,
                                                  const std::vector<std::pair<double, double>>& outline,
                                                  std::vector<ZVGPickHit>& along);

    // After Run: the hits along the outline, as a Polyline pick of it would answer.
    std::vector<ZVGPickHit> TakeOutlineHits() { return outline_ ? std::move(outline_->hits) : std::vector<ZVGPickHit>{}; }

    // The region's hits go into `lean` instead of the hits Run answers (see ZVGAreaHits).
    void HitsInto(ZVGAreaHits* lean) { lean_ = lean; }

    static ZVGAreaHits AreaLean(const ZVGraphicsDB& db, ZVGKey root, const ZVGPickQuery& query,
                                const std::vector<std::pair<double, double>>* outline,
                                std::vector<ZVGPickHit>* along);

    std::vector<ZVGPickHit> Run(ZVGSegment* root)
    {
        const size_t need = q_.kind == ZVGPickQuery::Kind::Point ? 1 : q_.kind == ZVGPickQuery::Kind::Window ? 2
                            : q_.kind == ZVGPickQuery::Kind::Polygon ? 3 : 2;
        for (const auto& [x, y] : q_.region)
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(q_.proximity)) {
                db_.Report(zvg::kCatGeometry, zvg::kNotFinite, zvg::kError, "Pick", "The pick region is not finite");
                return {};
            }
        if (region_.size() < need) {
            db_.Report(zvg::kCatGeometry, zvg::kBadCount, zvg::kError, "Pick", "The pick region has too few points");
            return {};
        }
        edges_ = RegionEdges();
        centre_ = Centre(q_);
        if (outline_) outline_->centre = Centre(outline_->query);
        ZVGRendition r;
        std::vector<const ZVGSegment*> chain;
        for (const ZVGSegment* p = root->owner; p; p = p->owner) chain.push_back(p);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) db_.ApplyOwnAndStyles(r, *it);
        std::vector<ZVGKey> path;
        Visit(root, r, path, 0, outline_ != nullptr);
        Order(hits_);
        if (outline_) Order(outline_->hits);
        return std::move(hits_);
    }

private:
    struct P2 {
        double x, y;
    };
    struct P3 {
        double x, y, depth;
        bool ok;
    };
    // A polyline picked in the walk of a window or polygon pick: the Polyline query it stands
    // for (its callbacks see that query), its points in pixels, its bounds and its hits.
    struct Outline {
        ZVGPickQuery query;
        std::vector<P2> line;
        double lo[2], hi[2];
        std::pair<double, double> centre{0, 0};
        std::vector<ZVGPickHit> hits;
    };

    // The region's points in pixels and their bounds, widened by the proximity for the picks that
    // take one.
    void Bounds(const ZVGPickQuery& q, std::vector<P2>& pts, double lo[2], double hi[2]) const
    {
        for (const auto& [x, y] : q.region) pts.push_back({proj_.PixelX(x), proj_.PixelY(y)});
        lo[0] = lo[1] = 1e300;
        hi[0] = hi[1] = -1e300;
        for (const P2& r : pts) {
            lo[0] = std::min(lo[0], r.x), lo[1] = std::min(lo[1], r.y);
            hi[0] = std::max(hi[0], r.x), hi[1] = std::max(hi[1], r.y);
        }
        if (q.kind == ZVGPickQuery::Kind::Point || q.kind == ZVGPickQuery::Kind::Polyline) {
            lo[0] -= radius_, lo[1] -= radius_, hi[0] += radius_, hi[1] += radius_;
        }
    }

    static std::pair<double, double> Centre(const ZVGPickQuery& q)
    {
        std::pair<double, double> c{0, 0};
        for (const auto& [x, y] : q.region) c.first += x / q.region.size(), c.second += y / q.region.size();
        return c;
    }

    // Equal hits (lines crossing under the cursor) in the order of their keys and paths, not in
    // the order their segments hold them: an item moved out and back (highlighted, then not) is
    // listed last in its segment, and the order offered must not change with that.
    void Order(std::vector<ZVGPickHit>& hits) const
    {
        if (!q_.ordered && !q_.limit) return;
        std::sort(hits.begin(), hits.end(), HitBefore);
        if (q_.limit && hits.size() > q_.limit) hits.resize(q_.limit);
    }

    // `along`: the outline is picked in this visit too (a pick of the outline alone visits it).
    void Visit(ZVGSegment* s, ZVGRendition r, std::vector<ZVGKey>& path, int depth, bool along)
    {
        if (depth > 256) return;
        db_.ApplyOwnAndStyles(r, s);
        path.push_back(s->key);
        if (const auto it = s->attrs.callbacks.find("select segment"); it != s->attrs.callbacks.end()) {
            const auto fn = db_.callbacks_.find(it->second);
            if (fn != db_.callbacks_.end() && fn->second) {
                ZVGCallbackContext ctx{"select segment", s->key, r, nullptr, nullptr, &proj_, true, &q_,
                                       nullptr, std::nullopt};
                if (!fn->second(ctx)) {
                    path.pop_back();
                    return;
                }
            }
        }
        // The user indices the hits' paths report, as this segment sets them for what lies in it.
        std::optional<std::vector<ZVGPathIndex>> outerNearest;
        if (!s->attrs.userIndices.empty())
            for (std::size_t i = 0; i < nearest_.size(); ++i)
                if (const auto own = s->attrs.userIndices.find(nearest_[i].index); own != s->attrs.userIndices.end()) {
                    if (!outerNearest) outerNearest = nearest_;
                    nearest_[i].value = own->second.AsInt();
                }
        const ZVGMatrix vm = proj_.View() * r.modelling;
        const uint64_t outer = visit_;
        ZVGPickPath outerPath = std::move(visitPath_);
        const uint32_t outerLean = leanVisit_;
        visit_ = NextVisit();
        visitPath_ = ZVGPickPath();
        leanVisit_ = kNoLeanVisit;
        const PixelMap outerMap = map_;
        map_.vm = &vm;
        map_.linear = proj_.LinearPixelMap(vm, map_.rows);
        if (indexed_) {
            EnsureIndex(s);
            // Every visit of a segment (one reached through two includes is visited twice) tests
            // each of its items at most once.
            static uint64_t passes = 0;
            const uint64_t pass = ++passes;
            // Texts the index left out are asked too where their boxes may be wrong or do not
            // matter: a "select 3d text" callback may take a text anywhere, also where its box lies
            // away from the region; and the index measures a text with the size and font its own
            // owners give it, while a visit through an include (a note shown in a drawing view)
            // draws it with those of the includer. Includes of texts are followed for the same
            // reason (their boxes hold the texts as measured there).
            db_.BoxOf(s);  // the flags below come with the box
            if (lean_) RoomForLeanHits(*s);
            const Following following = FollowingOf(s, r);
            if (!s->index.nodes.empty()) Descend(s, 0, pass, r, vm, path, depth, along, along, following);
            if (following.any)
                for (ZVGSegment::Item& it : s->items) {
                    if (zvg::Away(*s, it) || it.seen == pass || !Follows(s, it, following)) continue;
                    it.seen = pass;
                    VisitItem(s, it, r, vm, path, depth, true, along);
                }
        } else {
            for (size_t i = 0; i < s->geometry.Slots(); ++i)
                if (s->geometry.At(i)) VisitItem(s, 2, static_cast<int>(i), r, vm, path, depth, true, along);
            for (int i = 0; i < static_cast<int>(s->children.size()); ++i)
                VisitItem(s, 0, i, r, vm, path, depth, true, along);
            for (int i = 0; i < static_cast<int>(s->includes.size()); ++i)
                VisitItem(s, 1, i, r, vm, path, depth, true, along);
        }
        visit_ = outer;
        visitPath_ = std::move(outerPath);
        leanVisit_ = outerLean;
        map_ = outerMap;
        if (outerNearest) nearest_ = std::move(*outerNearest);
        path.pop_back();
    }

    // Which items of a segment a visit follows whatever the index says (see Visit).
    struct Following {
        bool any, allTexts, included;
    };
    Following FollowingOf(const ZVGSegment* s, const ZVGRendition& r) const
    {
        Following f;
        f.included = throughIncludes_ > 0;
        f.allTexts = (r.callbacks && r.callbacks->count("select 3d text")) || (f.included && !s->geometryStatic);
        f.any = f.allTexts || s->includesCameraPlaced || (f.included && !s->subtreeStatic);
        return f;
    }
    static bool Follows(const ZVGSegment* s, const ZVGSegment::Item& it, const Following& f)
    {
        if (!f.any) return false;
        if (it.kind == 2) return f.allTexts && it.geometryKind == GeomKind::Text;
        const ZVGSegment* t = it.kind == 0 ? s->children[it.position].get() : s->includes[it.position]->target;
        return (it.kind == 1 || f.included) ? !t->subtreeStatic : t->includesCameraPlaced;
    }

    // The path of the segment being visited, made once for all its hits.
    const ZVGPickPath& VisitPath(const std::vector<ZVGKey>& path)
    {
        if (visitPath_.empty()) visitPath_ = nearest_.empty() ? ZVGPickPath(path) : ZVGPickPath(path, nearest_);
        return visitPath_;
    }

    // A hit of the region: into the lean hits when the pick keeps them so.
    void AddAreaHit(const std::vector<ZVGKey>& path, ZVGKey key, double distance, double depth,
                    std::pair<double, double> centre)
    {
        if (lean_) {
            if (leanVisit_ == kNoLeanVisit) {
                lean_->visits.push_back({VisitPath(path), visit_});
                leanVisit_ = static_cast<uint32_t>(lean_->visits.size() - 1);
            }
            lean_->hits.push_back({key, depth, leanVisit_});
            return;
        }
        ZVGPickHit h;
        h.path = VisitPath(path);
        h.geometry = key;
        h.visit = visit_;
        h.distance = distance;
        h.depth = depth;
        h.world = proj_.ToWorld(centre.first, centre.second, depth);
        hits_.push_back(std::move(h));
    }

    // Room in the lean hits for every item of a segment about to be visited, so that a window
    // around a large segment writes its hits once rather than again at each doubling (room asked
    // for and not used is address space, not memory); grown at least twofold, as push_back grows.
    void RoomForLeanHits(const ZVGSegment& s)
    {
        auto& hits = lean_->hits;
        const size_t need = hits.size() + (s.items.size() - std::min(s.items.size(), s.index.removed));
        if (need > hits.capacity()) hits.reserve(std::max(need, 2 * hits.capacity()));
    }

    // Visits are numbered across every pick, so that hits of two picks never share a number.
    static uint64_t NextVisit()
    {
        static std::atomic<uint64_t> visits{0};
        return visits.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    ZVGBox ItemBox(ZVGSegment* s, const ZVGSegment::Item& it) const
    {
        if (it.kind == 0) return s->childBoxes[it.position];
        if (it.kind == 1) {
            ZVGSegment* t = s->includes[it.position]->target;
            const ZVGBox& b = db_.BoxOf(t);
            return t->attrs.modelling ? b.Transformed(*t->attrs.modelling) : b;
        }
        const ZVGGeometry& g = *it.geometry;
        if (g.kind == GeomKind::Grid && (g.count1 == 0 || g.count2 == 0)) return Unbounded();
        return db_.ItemBounds(s, g);
    }

    ZVGSegment::Item MakeItem(ZVGSegment* s, int kind, int position) const
    {
        ZVGSegment::Item it;
        it.kind = static_cast<std::uint8_t>(kind);
        it.position = position;
        if (kind == 2) {
            it.geometry = s->geometry.At(static_cast<size_t>(position));
            it.key = it.geometry->key, it.geometryKind = it.geometry->kind;
            it.cuttable = (it.geometryKind == GeomKind::Line || it.geometryKind == GeomKind::Polyline) &&
                          it.geometry->points.size() >= 2;
        }
        return it;
    }

    void EnsureIndex(ZVGSegment* s)
    {
        if (s->indexState == ZVGSegment::IndexState::Valid && s->pendingItems.empty()) return;
        db_.BoxOf(s);  // brings the children's box array up to date, visiting only changed children
        if (s->indexState == ZVGSegment::IndexState::Missing || zvg::ItemIndexWorn(*s)) {
            s->items.clear();
            s->items.reserve(s->children.size() + s->includes.size() + s->geometry.Slots());
            // A segment of many items is indexed on huge pages: the array is written at once,
            // and a fault each 4 KiB of it would cost more than filling it.
            zv::PreferHugePages(s->items.data(), s->items.capacity() * sizeof(ZVGSegment::Item));
            auto take = [&](int kind, int position) {
                s->items.push_back(MakeItem(s, kind, position));
                ZVGSegment::Item& it = s->items.back();
                it.box = ItemBox(s, it);
                if (it.geometry) it.geometry->pickItem = static_cast<int>(s->items.size()) - 1;
            };
            for (int i = 0; i < static_cast<int>(s->children.size()); ++i) take(0, i);
            for (int i = 0; i < static_cast<int>(s->includes.size()); ++i) take(1, i);
            // The records and their points lie apart on the heap: each record is asked for some
            // slots ahead, its points a few slots ahead, so that the misses overlap.
            constexpr size_t kRecordsAhead = 16, kPointsAhead = 8;
            const size_t slots = s->geometry.Slots();
            for (size_t i = 0; i < slots; ++i) {
                if (i + kRecordsAhead < slots)
                    if (const ZVGGeometry* ahead = s->geometry.At(i + kRecordsAhead)) __builtin_prefetch(ahead);
                if (i + kPointsAhead < slots)
                    if (const ZVGGeometry* ahead = s->geometry.At(i + kPointsAhead))
                        __builtin_prefetch(ahead->points.data());
                if (s->geometry.At(i)) take(2, static_cast<int>(i));
            }
            zvg::BuildItemIndex(*s);
        } else {
            if (s->indexState == ZVGSegment::IndexState::NeedsRefit) {
                // Geometry keeps its boxes (an edited item comes back as a new one); children and
                // includes take their subtrees' current boxes.
                for (ZVGSegment::Item& it : s->items)
                    if (it.kind != 2 && !it.removed) it.box = ItemBox(s, it);
                zvg::RefitItemIndex(*s);
            }
            const std::vector<std::pair<int, int>> pending = std::move(s->pendingItems);
            s->pendingItems.clear();
            for (const auto& [kind, position] : pending) {
                // Appended geometry that has left again, or that an earlier slot took in already.
                if (kind == 2) {
                    const ZVGGeometry* g = s->geometry.At(static_cast<size_t>(position));
                    if (!g || zvg::IndexedAlready(*s, *g)) continue;
                }
                s->items.push_back(MakeItem(s, kind, position));
                s->items.back().box = ItemBox(s, s->items.back());
                if (const ZVGGeometry* g = s->items.back().geometry)
                    g->pickItem = static_cast<int>(s->items.size()) - 1;
                zvg::InsertIntoItemIndex(*s, static_cast<int>(s->items.size()) - 1);
            }
        }
        s->indexState = ZVGSegment::IndexState::Valid;
    }

    static ZVGBox Unbounded()
    {
        ZVGBox b;
        b.Add(-1e30, -1e30, -1e30);
        b.Add(1e30, 1e30, 1e30);
        return b;
    }

    // Does the box, seen through the camera, overlap the region's bounds? True when unsure.
    // The pixel rectangle and nearest depth of a box seen through the camera; false when part of
    // it lies behind a perspective camera.
    bool BoxRect(const ZVGBox& box, const ZVGMatrix& vm, double lo[2], double hi[2], double& depth) const
    {
        double own[3][4];
        const bool mapped = &vm == map_.vm;
        const double(*rows)[4] = mapped ? map_.rows : own;
        if (mapped ? map_.linear : proj_.LinearPixelMap(vm, own)) {
            // Orthographic: centre plus the extents' projections, no corner needed.
            double c[3], e[3];
            for (int j = 0; j < 3; ++j) c[j] = (box.min[j] + box.max[j]) * 0.5, e[j] = (box.max[j] - box.min[j]) * 0.5;
            double mid[3], ext[3];
            for (int i = 0; i < 3; ++i) {
                mid[i] = rows[i][0] * c[0] + rows[i][1] * c[1] + rows[i][2] * c[2] + rows[i][3];
                ext[i] = std::fabs(rows[i][0]) * e[0] + std::fabs(rows[i][1]) * e[1] + std::fabs(rows[i][2]) * e[2];
            }
            lo[0] = mid[0] - ext[0], hi[0] = mid[0] + ext[0];
            lo[1] = mid[1] - ext[1], hi[1] = mid[1] + ext[1];
            depth = mid[2] - ext[2];
            return true;
        }
        if (proj_.Perspective() && vm.At(3, 0) == 0 && vm.At(3, 1) == 0 && vm.At(3, 2) == 0 && vm.At(3, 3) == 1) {
            // The box in view space (centre plus the extents' images, as tight as its corners),
            // then the window rectangle of that view box: x / depth and y / depth take their
            // extremes at its nearest and farthest depths.
            double c[3], e[3], mid[3], ext[3];
            for (int j = 0; j < 3; ++j) c[j] = (box.min[j] + box.max[j]) * 0.5, e[j] = (box.max[j] - box.min[j]) * 0.5;
            for (int i = 0; i < 3; ++i) {
                mid[i] = vm.At(i, 0) * c[0] + vm.At(i, 1) * c[1] + vm.At(i, 2) * c[2] + vm.At(i, 3);
                ext[i] = std::fabs(vm.At(i, 0)) * e[0] + std::fabs(vm.At(i, 1)) * e[1] + std::fabs(vm.At(i, 2)) * e[2];
            }
            const double nearest = -(mid[2] + ext[2]), farthest = -(mid[2] - ext[2]);
            if (nearest <= proj_.NearLimit()) return false;
            const double v0[3] = {mid[0] - ext[0], mid[1] - ext[1], -nearest};
            const double v1[3] = {mid[0] + ext[0], mid[1] + ext[1], -nearest};
            const double f0[3] = {mid[0] - ext[0], mid[1] - ext[1], -farthest};
            const double f1[3] = {mid[0] + ext[0], mid[1] + ext[1], -farthest};
            double x[4], y[4], d;
            proj_.ProjectView(v0, x[0], y[0], d);
            proj_.ProjectView(v1, x[1], y[1], d);
            proj_.ProjectView(f0, x[2], y[2], d);
            proj_.ProjectView(f1, x[3], y[3], d);
            const double w[2][2] = {{std::min(x[0], x[2]), std::max(x[1], x[3])}, {std::min(y[0], y[2]), std::max(y[1], y[3])}};
            lo[0] = proj_.PixelX(w[0][0]), hi[0] = proj_.PixelX(w[0][1]);
            lo[1] = proj_.PixelY(w[1][1]), hi[1] = proj_.PixelY(w[1][0]);
            depth = nearest;
            return true;
        }
        lo[0] = lo[1] = depth = 1e300;
        hi[0] = hi[1] = -1e300;
        for (int c = 0; c < 8; ++c) {
            double p[3] = {(c & 1) ? box.max[0] : box.min[0], (c & 2) ? box.max[1] : box.min[1],
                           (c & 4) ? box.max[2] : box.min[2]};
            double v[3], x, y, d;
            vm.Apply(p, v);
            if (!proj_.ProjectView(v, x, y, d)) return false;
            const double px = proj_.PixelX(x), py = proj_.PixelY(y);
            lo[0] = std::min(lo[0], px), lo[1] = std::min(lo[1], py);
            hi[0] = std::max(hi[0], px), hi[1] = std::max(hi[1], py);
            depth = std::min(depth, d);
        }
        return true;
    }

    // Whether the box, seen through the camera, may hold something the region hits (it overlaps
    // the region's bounds; a polyline's edges must pass near it) and, with `outline`, something the
    // outline picked in the same walk hits (it passes near the outline's edges: what a pick of the
    // outline alone would search). Both when unsure.
    static constexpr int kArea = 1, kAlong = 2;
    int Reach(const ZVGBox& box, const ZVGMatrix& vm, bool outline) const
    {
        if (box.Empty()) return 0;
        double lo[2], hi[2], depth;
        if (!BoxRect(box, vm, lo, hi, depth)) return outline ? kArea | kAlong : kArea;
        if (hi[0] < lo_[0] || lo[0] > hi_[0] || hi[1] < lo_[1] || lo[1] > hi_[1]) return 0;
        if (q_.kind == ZVGPickQuery::Kind::Polyline && !NearRegionEdge(region_, lo, hi)) return 0;
        return outline && NearRegionEdge(outline_->line, lo, hi) ? kArea | kAlong : kArea;
    }

    // A polyline pick hits only what comes within the proximity of one of its edges: a box inside
    // the region's bounds but away from every edge (most of what a window holds, when its outline
    // is picked) holds nothing to hit. An edge is near the pixel rectangle unless the rectangle
    // lies beyond the edge's own bounds or wholly to one side of its line. The allowance beyond
    // the proximity covers the rounding between a box's projection and its points'.
    bool NearRegionEdge(const std::vector<P2>& line, const double lo[2], const double hi[2]) const
    {
        const double size = std::max({std::fabs(lo[0]), std::fabs(lo[1]), std::fabs(hi[0]), std::fabs(hi[1]), 1.0});
        const double reach = radius_ + size * 1e-9;
        for (size_t k = 0; k + 1 < line.size(); ++k) {
            const P2 a = line[k], b = line[k + 1];
            if (std::max(a.x, b.x) + reach < lo[0] || std::min(a.x, b.x) - reach > hi[0] ||
                std::max(a.y, b.y) + reach < lo[1] || std::min(a.y, b.y) - reach > hi[1])
                continue;
            const double nx = a.y - b.y, ny = b.x - a.x, length = std::hypot(nx, ny);
            if (!(length > 0)) return true;
            // The corners' distances from the edge's line, the far one and the near one.
            const double cx = (lo[0] + hi[0]) * 0.5 - a.x, cy = (lo[1] + hi[1]) * 0.5 - a.y;
            const double centre = (nx * cx + ny * cy) / length;
            const double half = (std::fabs(nx) * (hi[0] - lo[0]) + std::fabs(ny) * (hi[1] - lo[1])) * 0.5 / length;
            if (std::fabs(centre) - half <= reach) return true;
        }
        return false;
    }

    // `along`: the outline is picked in this visit; `near`: this node and its owners lie near the
    // outline, as a pick of the outline alone descends them.
    void Descend(ZVGSegment* s, int n, uint64_t pass, const ZVGRendition& r, const ZVGMatrix& vm,
                 std::vector<ZVGKey>& path, int depth, bool along, bool near, const Following& following)
    {
        const ZVGItemIndex& idx = s->index;
        const ZVGItemIndex::Node& node = idx.nodes[n];
        const int reach = Reach(node.box, vm, near);
        if (!(reach & kArea)) return;
        near = reach & kAlong;
        if (node.left >= 0) {
            Descend(s, node.left, pass, r, vm, path, depth, along, near, following);
            Descend(s, node.right, pass, r, vm, path, depth, along, near, following);
            return;
        }
        // Geometry records live apart on the heap: ask for all of the leaf's at once, so that their
        // cache misses overlap instead of following one another. An item cut into stretches is
        // tested whole, once, when the first of its stretches near the region is reached.
        struct Todo {
            int item;
            bool area, along;
        } todo[4];
        int count = 0;
        for (int i = node.first; i < node.first + node.count; ++i) {
            const ZVGItemIndex::Entry& e = idx.entries[idx.order[i]];
            ZVGSegment::Item& it = s->items[e.item];
            if (zvg::Away(*s, it) || it.seen == pass) continue;
            const int got = node.count > 1 || it.entryCount > 1 || it.kind != 2
                                ? Reach(zvg::EntryBox(*s, e), vm, near)
                                : near ? kArea | kAlong : kArea;
            if (!(got & kArea)) continue;
            it.seen = pass;
            // Along the outline where its pick alone would test the item: through this entry, one
            // of its other stretches, or a rule that follows the item wherever it lies.
            const bool itemAlong =
                along && ((got & kAlong) || (it.entryCount > 1 && StretchNearOutline(*s, it, vm)) ||
                          Follows(s, it, following));
            const bool area = !(it.kind == 2 && WholeInWindow(it, r, vm, path));
            if (!area && !itemAlong) continue;
            if (it.kind == 2) {
                const ZVGGeometry* g = it.geometry;
                __builtin_prefetch(g);
                __builtin_prefetch(reinterpret_cast<const char*>(g) + 64);
            }
            todo[count++] = {e.item, area, itemAlong};
        }
        for (int k = 0; k < count; ++k) {
            VisitItem(s, s->items[todo[k].item], r, vm, path, depth, todo[k].area, todo[k].along);
        }
    }

    bool StretchNearOutline(const ZVGSegment& s, const ZVGSegment::Item& it, const ZVGMatrix& vm) const
    {
        for (int e = it.firstEntry; e < it.firstEntry + it.entryCount; ++e)
            if (Reach(zvg::EntryBox(s, s.index.entries[e]), vm, true) & kAlong) return true;
        return false;
    }

    // A window pick decides an item whose box lies wholly inside the window from the index alone:
    // every point of it is inside, so it is hit whether crossing or inside is asked, and the
    // geometry record (a cache miss on large scenes) is not read. True when decided.
    bool WholeInWindow(const ZVGSegment::Item& it, const ZVGRendition& r, const ZVGMatrix& vm,
                       const std::vector<ZVGKey>& path)
    {
        if (q_.kind != ZVGPickQuery::Kind::Window || it.box.Empty()) return false;
        const uint32_t on = r.visibility & r.selectability;
        switch (it.geometryKind) {
        case GeomKind::Line:
        case GeomKind::Polyline:
        case GeomKind::CircularArc:
        case GeomKind::EllipticalArc:
            if (!(on & zvg::kLineBit)) return false;
            break;
        case GeomKind::Marker:
            if (!(on & zvg::kMarkerBit)) return false;
            break;
        case GeomKind::Circle:
        case GeomKind::Ellipse:
        case GeomKind::Polygon:
        case GeomKind::Shell:
            if (!(on & (zvg::kFaceBit | zvg::kEdgeBit))) return false;
            break;
        default: return false;  // texts, images, grids and lights take the full test
        }
        if (r.callbacks && r.callbacks->count("select 3d geometry")) return false;
        double lo[2], hi[2], depth;
        if (!BoxRect(it.box, vm, lo, hi, depth)) return false;
        if (lo[0] < lo_[0] || hi[0] > hi_[0] || lo[1] < lo_[1] || hi[1] > hi_[1]) return false;
        if (OutsideClip(r, centre_)) return true;
        AddAreaHit(path, it.key, 0.0, depth, centre_);
        return true;
    }

    // `area`: the item is tested against the region (a subsegment always is); `along`: against the
    // outline picked in the same walk.
    void VisitItem(ZVGSegment* s, const ZVGSegment::Item& it, const ZVGRendition& r, const ZVGMatrix& vm,
                   std::vector<ZVGKey>& path, int depth, bool area, bool along)
    {
        if (it.kind == 2)
            Test(*it.geometry, r, vm, path, area, along);
        else
            VisitItem(s, it.kind, it.position, r, vm, path, depth, area, along);
    }

    void VisitItem(ZVGSegment* s, int kind, int position, const ZVGRendition& r, const ZVGMatrix& vm,
                   std::vector<ZVGKey>& path, int depth, bool area, bool along)
    {
        if (kind == 0) {
            Visit(s->children[position].get(), r, path, depth + 1, along);
        } else if (kind == 1) {
            path.push_back(s->includes[position]->key);
            ++throughIncludes_;
            Visit(s->includes[position]->target, r, path, depth + 1, along);
            --throughIncludes_;
            path.pop_back();
        } else {
            Test(*s->geometry.At(static_cast<size_t>(position)), r, vm, path, area, along);
        }
    }

    P3 Project(const ZVGPoint& p, const ZVGMatrix& vm) const
    {
        double w[3] = {p.x, p.y, p.z}, v[3], x, y, d;
        vm.Apply(w, v);
        if (!proj_.ProjectView(v, x, y, d)) return {0, 0, 0, false};
        return {proj_.PixelX(x), proj_.PixelY(y), d, true};
    }

    static double SegDist(P2 p, P3 a, P3 b, double& t)
    {
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
        const double qx = a.x + t * dx - p.x, qy = a.y + t * dy - p.y;
        return std::sqrt(qx * qx + qy * qy);
    }

    static bool Cross(P2 a, P2 b, P2 c, P2 d)
    {
        auto o = [](P2 p, P2 q, P2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
        const double d1 = o(c, d, a), d2 = o(c, d, b), d3 = o(a, b, c), d4 = o(a, b, d);
        return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
    }

    bool InRegion(P2 p) const
    {
        if (q_.kind == ZVGPickQuery::Kind::Window) return p.x >= lo_[0] && p.x <= hi_[0] && p.y >= lo_[1] && p.y <= hi_[1];
        // Polygon: even-odd rule.
        bool in = false;
        for (size_t i = 0, j = region_.size() - 1; i < region_.size(); j = i++) {
            const P2 a = region_[i], b = region_[j];
            if (((a.y > p.y) != (b.y > p.y)) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    }

    std::vector<P2> RegionEdges() const
    {
        if (q_.kind == ZVGPickQuery::Kind::Window)
            return {{lo_[0], lo_[1]}, {hi_[0], lo_[1]}, {hi_[0], hi_[1]}, {lo_[0], hi_[1]}, {lo_[0], lo_[1]}};
        std::vector<P2> e = region_;
        if (q_.kind == ZVGPickQuery::Kind::Polygon) e.push_back(region_.front());
        return e;
    }

    static bool InTriangle(P2 p, P3 a, P3 b, P3 c, double& depth)
    {
        const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (d == 0) return false;
        const double l1 = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
        const double l2 = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
        const double l3 = 1 - l1 - l2;
        if (l1 < 0 || l2 < 0 || l3 < 0) return false;
        depth = l1 * a.depth + l2 * b.depth + l3 * c.depth;
        return true;
    }

    // Tests one piece of geometry against the region (`area`) and the outline picked with it
    // (`along`); lines are the outline, areas add triangles. The projected points go into scratch
    // buffers reused from item to item.
    void Test(const ZVGGeometry& g, const ZVGRendition& r, const ZVGMatrix& vm, const std::vector<ZVGKey>& path,
              bool area, bool along)
    {
        if (g.IsLight()) return;
        const uint32_t on = r.visibility & r.selectability;
        bool lines = false, faces = false, points = false;
        switch (g.kind) {
        case GeomKind::Marker: points = on & zvg::kMarkerBit; break;
        case GeomKind::Text: points = on & zvg::kTextBit; break;
        case GeomKind::Image: points = on & zvg::kImageBit; break;
        case GeomKind::Grid: lines = on & zvg::kEdgeBit; break;
        case GeomKind::Line:
        case GeomKind::Polyline:
        case GeomKind::CircularArc:
        case GeomKind::EllipticalArc: lines = on & zvg::kLineBit; break;
        default:
            faces = on & zvg::kFaceBit;
            lines = on & zvg::kEdgeBit;
            break;
        }
        if (!lines && !faces && !points) return;

        // Polylines as runs of `pts_` (`runs_` holds each run's end), then triangles, then anchors.
        pts_.clear();
        runs_.clear();
        tris_.clear();
        anchors_.clear();
        bool ok = true;
        auto add = [&](std::vector<P3>& to, const ZVGPoint& p) {
            const P3 q = Project(p, vm);
            ok = ok && q.ok;  // behind the camera: not pickable here
            to.push_back(q);
        };
        if (lines && (g.kind == GeomKind::Line || g.kind == GeomKind::Polyline)) {
            for (const ZVGPoint& p : g.points) add(pts_, p);
            if (g.Broken()) {
                size_t end = 0;
                for (int n : g.faces) runs_.push_back(end += static_cast<size_t>(n));
            } else {
                runs_.push_back(pts_.size());
            }
        } else if (lines) {
            for (const auto& pl : g.Outline(32)) {
                for (const ZVGPoint& p : pl) add(pts_, p);
                runs_.push_back(pts_.size());
            }
        }
        if (faces)
            for (const ZVGPoint& p : g.Triangles(32)) add(tris_, p);
        if (points && !g.points.empty()) {
            add(anchors_, g.points[0]);
            if (g.kind == GeomKind::Text) {
                // The text's box, from its net size, so a pick anywhere on the letters finds it.
                bool world = true;
                const double h = ZVGTextSize(r, world);
                if (world) {
                    // TrueType letters by their outlines' box; others 0.6 of the height each.
                    double box[4] = {0, 0, h * 0.6 * std::max<size_t>(1, g.text.size()), h};
                    OutlineTextBox(r, g, h, box);
                    const ZVGPoint o = g.points[0];
                    auto corner = [&](double x, double y) { return o + ZVGPoint::FromDoubles(x, y, 0); };
                    add(tris_, corner(box[0], box[1]));
                    const P3 a = tris_.back();
                    add(tris_, corner(box[2], box[1]));
                    add(tris_, corner(box[2], box[3]));
                    tris_.push_back(a);
                    tris_.push_back(tris_[tris_.size() - 2]);
                    add(tris_, corner(box[0], box[3]));
                }
            }
        }
        if (!ok) return;
        if (area) TestArea(g, r, path, points);
        if (along && outline_) {
            double depth = 0;
            const bool hit = AlongLine(outline_->line, depth);
            Take(hit, 0.0, depth, g, r, path, points, outline_->query, outline_->centre, outline_->hits);
        }
    }

    template <typename Fn>
    void ForSegments(Fn&& fn) const  // fn(a, b) for each segment of each run; stops on true
    {
        size_t begin = 0;
        for (size_t end : runs_) {
            for (size_t i = begin; i + 1 < end; ++i)
                if (fn(pts_[i], pts_[i + 1])) return;
            begin = end;
        }
    }

    // Whether the projected item comes within the proximity of the polyline, and the depth where
    // it comes nearest.
    bool AlongLine(const std::vector<P2>& line, double& bestDepth) const
    {
        bool hit = false;
        ForSegments([&](const P3& pa, const P3& pb) {
            const P2 a{pa.x, pa.y}, b{pb.x, pb.y};
            for (size_t k = 0; k + 1 < line.size(); ++k) {
                double t, d = Cross(a, b, line[k], line[k + 1]) ? 0.0 : 1e300;
                const P3 ra{line[k].x, line[k].y, 0, true}, rb{line[k + 1].x, line[k + 1].y, 0, true};
                d = std::min({d, SegDist(a, ra, rb, t), SegDist(b, ra, rb, t), SegDist(line[k], pa, pb, t),
                              SegDist(line[k + 1], pa, pb, t)});
                if (d <= radius_ && (!hit || pa.depth < bestDepth)) hit = true, bestDepth = pa.depth;
            }
            return false;
        });
        for (const P3& a : anchors_)
            for (size_t k = 0; k + 1 < line.size(); ++k) {
                double t;
                const P3 ra{line[k].x, line[k].y, 0, true}, rb{line[k + 1].x, line[k + 1].y, 0, true};
                if (SegDist({a.x, a.y}, ra, rb, t) <= radius_ && (!hit || a.depth < bestDepth)) hit = true, bestDepth = a.depth;
            }
        return hit;
    }

    // The projected item (in the scratch buffers) against the query's own region.
    void TestArea(const ZVGGeometry& g, const ZVGRendition& r, const std::vector<ZVGKey>& path, bool points)
    {
        auto forSegments = [&](auto&& fn) { ForSegments(fn); };
        double bestDist = 1e300, bestDepth = 0;
        bool hit = false;
        if (q_.kind == ZVGPickQuery::Kind::Point) {
            const P2 c = region_[0];
            forSegments([&](const P3& a, const P3& b) {
                double t;
                const double d = SegDist(c, a, b, t);
                if (d < bestDist) bestDist = d, bestDepth = a.depth + t * (b.depth - a.depth);
                return false;
            });
            for (const P3& a : anchors_) {
                const double d = std::hypot(a.x - c.x, a.y - c.y);
                if (d < bestDist) bestDist = d, bestDepth = a.depth;
            }
            for (size_t i = 0; i + 2 < tris_.size(); i += 3) {
                double depth;
                if (InTriangle(c, tris_[i], tris_[i + 1], tris_[i + 2], depth) && (bestDist > 0 || depth < bestDepth))
                    bestDist = 0, bestDepth = depth;
            }
            hit = bestDist <= radius_;
        } else if (q_.kind == ZVGPickQuery::Kind::Polyline) {
            hit = AlongLine(region_, bestDepth);
            bestDist = 0;
        } else {
            // Window and polygon: crossing by default, wholly inside when asked.
            bool any = false, anyIn = false, allIn = true;
            for (const std::vector<P3>* set : {&pts_, &tris_, &anchors_})
                for (const P3& p : *set) {
                    const bool in = InRegion({p.x, p.y});
                    anyIn |= in;
                    allIn &= in;
                    if (!any || p.depth < bestDepth) bestDepth = p.depth;
                    any = true;
                }
            if (!any) return;
            if (q_.inside) {
                hit = allIn;
            } else {
                hit = anyIn;
                if (!hit)
                    forSegments([&](const P3& a, const P3& b) {
                        for (size_t k = 0; !hit && k + 1 < edges_.size(); ++k)
                            hit = Cross({a.x, a.y}, {b.x, b.y}, edges_[k], edges_[k + 1]);
                        return hit;
                    });
                for (size_t i = 0; !hit && i + 2 < tris_.size(); i += 3)
                    for (const P2& e : edges_) {
                        double d;
                        if (InTriangle(e, tris_[i], tris_[i + 1], tris_[i + 2], d)) {
                            hit = true;
                            break;
                        }
                    }
            }
            bestDist = 0;
        }
        Take(hit, bestDist, bestDepth, g, r, path, points, q_, centre_, hits_);
    }

    // A hit of `q` (or a text its "select 3d text" callback takes all the same), where it shows and
    // its callbacks accept it.
    void Take(bool hit, double bestDist, double bestDepth, const ZVGGeometry& g, const ZVGRendition& r,
              const std::vector<ZVGKey>& path, bool points, const ZVGPickQuery& q, std::pair<double, double> centre,
              std::vector<ZVGPickHit>& into)
    {
        if (!hit && g.kind == GeomKind::Text && points && !anchors_.empty() && !OutsideClip(r, centre) &&
            TextCallbackTakes(g, r, path, q)) {
            bestDist = 0;
            bestDepth = anchors_[0].depth;
        } else if (!hit || OutsideClip(r, centre) || !ItemCallbackAccepts(g, r, path, q)) {
            return;
        }
        if (&into == &hits_) {
            AddAreaHit(path, g.key, bestDist * proj_.UnitsPerPixel(), bestDepth, centre);
            return;
        }
        ZVGPickHit h;
        h.path = VisitPath(path);
        h.geometry = g.key;
        h.visit = visit_;
        h.distance = bestDist * proj_.UnitsPerPixel();
        h.depth = bestDepth;
        h.world = proj_.ToWorld(centre.first, centre.second, bestDepth);
        into.push_back(std::move(h));
    }

    // A clipped subtree picks only where it shows: the pick's centre must lie inside the clip.
    bool OutsideClip(const ZVGRendition& r, std::pair<double, double> centre) const
    {
        if (!r.clip || r.clip->size() < 3) return false;
        const auto& c = *r.clip;
        const auto [x, y] = centre;
        bool in = false;
        for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
            if (((c[i].second > y) != (c[j].second > y)) &&
                x < (c[j].first - c[i].first) * (y - c[i].second) / (c[j].second - c[i].second) + c[i].first)
                in = !in;
        return !in;
    }

    bool ItemCallbackAccepts(const ZVGGeometry& g, const ZVGRendition& r, const std::vector<ZVGKey>& path,
                             const ZVGPickQuery& q) const
    {
        if (!r.callbacks) return true;
        for (const char* stage : {g.kind == GeomKind::Text ? "select 3d text" : nullptr, "select 3d geometry"}) {
            if (!stage) continue;
            const auto it = r.callbacks->find(stage);
            if (it == r.callbacks->end()) continue;
            const auto fn = db_.callbacks_.find(it->second);
            if (fn == db_.callbacks_.end() || !fn->second) continue;
            ZVGRendition copy = r;
            ZVGCallbackContext ctx{stage, path.empty() ? kZVGNoKey : path.back(), copy, &g, nullptr, &proj_,
                                   true, &q, nullptr, std::nullopt};
            return fn->second(ctx);
        }
        return true;
    }

    // Whether a "select 3d text" callback takes a text that the test above missed.
    bool TextCallbackTakes(const ZVGGeometry& g, const ZVGRendition& r, const std::vector<ZVGKey>& path,
                           const ZVGPickQuery& q) const
    {
        if (!r.callbacks) return false;
        const auto it = r.callbacks->find("select 3d text");
        if (it == r.callbacks->end()) return false;
        const auto fn = db_.callbacks_.find(it->second);
        if (fn == db_.callbacks_.end() || !fn->second) return false;
        ZVGRendition copy = r;
        bool take = false;
        ZVGCallbackContext ctx{"select 3d text", path.empty() ? kZVGNoKey : path.back(), copy, &g, nullptr,
                               &proj_, true, &q, nullptr, std::nullopt};
        ctx.selectAnyway = &take;
        return fn->second(ctx) && take;
    }

    std::pair<double, double> centre_{0, 0};  // of the region, window coordinates
    std::vector<P3> pts_, tris_, anchors_;
    std::vector<size_t> runs_;
    std::vector<P2> edges_;
    const ZVGraphicsDB& db_;
    const ZVGPickQuery& q_;
    const ZVGProjection& proj_;
    bool indexed_;
    std::vector<P2> region_;
    std::unique_ptr<Outline> outline_;  // picked in the same walk
    double radius_ = 0;
    double lo_[2], hi_[2];
    std::vector<ZVGPickHit> hits_;
    uint64_t visit_ = 0;  // of the segment being visited
    // The pixel map of the segment being visited, made once for the boxes tested there.
    struct PixelMap {
        const ZVGMatrix* vm = nullptr;
        bool linear = false;
        double rows[3][4];
    } map_;
    int throughIncludes_ = 0;  // includes on the way to it
    ZVGPickPath visitPath_;  // its path once it has a hit
    static constexpr uint32_t kNoLeanVisit = UINT32_MAX;
    ZVGAreaHits* lean_ = nullptr;  // where the region's hits go, when kept lean
    uint32_t leanVisit_ = kNoLeanVisit;  // the place of the visit's entry in lean_->visits
    std::vector<ZVGPathIndex> nearest_;  // what its path reports (ZVGPickQuery::pathIndices)
};

std::vector<ZVGPickHit> ZVGraphicsDB::RunPick(ZVGKey root, const ZVGPickQuery& query, bool indexed,
                                              std::string_view function) const
{
    ZVGSegment* s = SegmentOf(root, function);
    const std::optional<ZVGProjection> p = ZVGProjection::Make(query.camera, query.width, query.height);
    if (!s) return {};
    if (!p) {
        Report(zvg::kCatGeometry, zvg::kNotFinite, zvg::kError, function, "The pick camera is degenerate");
        return {};
    }
    // The query's region and proximity are window coordinates, -1..1 across the window, as the
    // views convert to them; the projection's units span the camera's field, which the window
    // widens on its longer side. The picker works in the projection's units.
    const double sx = (p->PixelX(1.0) - p->PixelX(0.0)) * 2.0 / query.width;
    const double sy = (p->PixelY(0.0) - p->PixelY(1.0)) * 2.0 / query.height;
    if (sx == 1.0 && sy == 1.0) return ZVGPicker(*this, query, *p, indexed).Run(s);
    ZVGPickQuery field = query;
    for (auto& [x, y] : field.region) x /= sx, y /= sy;
    field.proximity = query.proximity / sy;
    std::vector<ZVGPickHit> hits = ZVGPicker(*this, field, *p, indexed).Run(s);
    for (ZVGPickHit& h : hits) h.distance *= sy;  // back in window units
    return hits;
}

std::vector<ZVGPickHit> ZVGPicker::AreaAndOutline(const ZVGraphicsDB& db, ZVGKey root, const ZVGPickQuery& query,
                                                  const std::vector<std::pair<double, double>>& outline,
                                                  std::vector<ZVGPickHit>& along)
{
    // The two picks one after the other, as the fallback.
    auto apart = [&] {
        ZVGPickQuery line = query;
        line.kind = ZVGPickQuery::Kind::Polyline;
        line.region = outline;
        line.inside = false;
        along = db.Pick(root, line);
        return db.Pick(root, query);
    };
    along.clear();
    if (query.kind != ZVGPickQuery::Kind::Window && query.kind != ZVGPickQuery::Kind::Polygon) return apart();
    ZVGSegment* s = db.SegmentOf(root, "Pick");
    const std::optional<ZVGProjection> p = ZVGProjection::Make(query.camera, query.width, query.height);
    if (!s || !p) return apart();  // each pick reports it
    // In the projection's units, as RunPick does.
    const double sx = (p->PixelX(1.0) - p->PixelX(0.0)) * 2.0 / query.width;
    const double sy = (p->PixelY(0.0) - p->PixelY(1.0)) * 2.0 / query.height;
    const bool scaled = sx != 1.0 || sy != 1.0;
    ZVGPickQuery field = query;
    std::vector<std::pair<double, double>> fieldOutline = outline;
    if (scaled) {
        for (auto& [x, y] : field.region) x /= sx, y /= sy;
        for (auto& [x, y] : fieldOutline) x /= sx, y /= sy;
        field.proximity = query.proximity / sy;
    }
    ZVGPicker picker(db, field, *p, true, &fieldOutline);
    if (!picker.Shares()) return apart();
    std::vector<ZVGPickHit> hits = picker.Run(s);
    along = picker.TakeOutlineHits();
    if (scaled) {
        for (ZVGPickHit& h : hits) h.distance *= sy;  // back in window units
        for (ZVGPickHit& h : along) h.distance *= sy;
    }
    return hits;
}

std::vector<ZVGPickHit> ZVGPickAreaAndOutline(const ZVGraphicsDB& db, ZVGKey root, const ZVGPickQuery& area,
                                              const std::vector<std::pair<double, double>>& outline,
                                              std::vector<ZVGPickHit>& along)
{
    return ZVGPicker::AreaAndOutline(db, root, area, outline, along);
}

ZVGAreaHits ZVGPicker::AreaLean(const ZVGraphicsDB& db, ZVGKey root, const ZVGPickQuery& query,
                                const std::vector<std::pair<double, double>>* outline,
                                std::vector<ZVGPickHit>* along)
{
    ZVGAreaHits lean;
    if (along) along->clear();
    // Any pick this one cannot make itself is made in full and kept lean afterwards.
    auto full = [&] {
        std::vector<ZVGPickHit> hits;
        if (outline && along)
            hits = AreaAndOutline(db, root, query, *outline, *along);
        else
            hits = db.Pick(root, query);
        lean.hits.reserve(hits.size());
        for (const ZVGPickHit& h : hits) {
            if (lean.visits.empty() || h.visit == 0 || lean.visits.back().visit != h.visit ||
                !(lean.visits.back().path == h.path))
                lean.visits.push_back({h.path, h.visit});
            lean.hits.push_back({h.geometry, h.depth, static_cast<std::uint32_t>(lean.visits.size() - 1)});
        }
        return lean;
    };
    const bool area = query.kind == ZVGPickQuery::Kind::Window || query.kind == ZVGPickQuery::Kind::Polygon;
    if (!area || query.ordered || query.limit) return full();
    ZVGSegment* s = db.SegmentOf(root, "Pick");
    const std::optional<ZVGProjection> p = ZVGProjection::Make(query.camera, query.width, query.height);
    if (!s || !p) return full();  // the full pick reports it
    // In the projection's units, as RunPick does; the hits of an area lie at no distance, which
    // needs no scaling back.
    const double sx = (p->PixelX(1.0) - p->PixelX(0.0)) * 2.0 / query.width;
    const double sy = (p->PixelY(0.0) - p->PixelY(1.0)) * 2.0 / query.height;
    const bool scaled = sx != 1.0 || sy != 1.0;
    ZVGPickQuery field = query;
    std::vector<std::pair<double, double>> fieldOutline = outline ? *outline : std::vector<std::pair<double, double>>{};
    if (scaled) {
        for (auto& [x, y] : field.region) x /= sx, y /= sy;
        for (auto& [x, y] : fieldOutline) x /= sx, y /= sy;
        field.proximity = query.proximity / sy;
    }
    const bool withOutline = outline && along;
    ZVGPicker picker(db, field, *p, true, withOutline ? &fieldOutline : nullptr);
    if (withOutline && !picker.Shares()) return full();
    picker.HitsInto(&lean);
    (void)picker.Run(s);
    if (withOutline) {
        *along = picker.TakeOutlineHits();
        if (scaled)
            for (ZVGPickHit& h : *along) h.distance *= sy;  // back in window units
    }
    return lean;
}

ZVGAreaHits ZVGPickAreaLean(const ZVGraphicsDB& db, ZVGKey root, const ZVGPickQuery& area,
                            const std::vector<std::pair<double, double>>* outline, std::vector<ZVGPickHit>* along)
{
    return ZVGPicker::AreaLean(db, root, area, outline, along);
}

ZVGPickHit ZVGAreaHits::Full(std::size_t i) const
{
    ZVGPickHit h;
    h.path = Path(i);
    h.geometry = hits[i].geometry;
    h.depth = hits[i].depth;
    h.visit = VisitOf(i);
    return h;
}

namespace {

// Sorts numbers by their bits 32 .. 32 + bits - 1 alone, equal ones keeping their order, digit by
// digit from the lowest.
void SortByHighBits(std::vector<std::uint64_t>& v, int bits)
{
    constexpr int kDigit = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kDigit;
    std::vector<std::uint32_t> counts(kBuckets);
    std::vector<std::uint64_t> spare;
    for (int shift = 32; shift < 32 + bits; shift += kDigit) {
        if (spare.empty()) spare.resize(v.size());
        std::fill(counts.begin(), counts.end(), 0u);
        for (const std::uint64_t x : v) ++counts[(x >> shift) & (kBuckets - 1)];
        std::uint32_t sum = 0;
        for (std::uint32_t& c : counts) sum += std::exchange(c, sum);
        for (const std::uint64_t x : v) spare[counts[(x >> shift) & (kBuckets - 1)]++] = x;
        v.swap(spare);
    }
}

}  // namespace

namespace {

// The hits a pick answers, and the lean ones, as ZVGPickOrder reads them.
struct FullHits {
    const std::vector<ZVGPickHit>& hits;
    std::size_t size() const { return hits.size(); }
    bool empty() const { return hits.empty(); }
    double Distance(std::size_t i) const { return hits[i].distance; }
    double Depth(std::size_t i) const { return hits[i].depth; }
    ZVGKey Key(std::size_t i) const { return hits[i].geometry; }
    const ZVGPickPath& PathOf(std::size_t i) const { return hits[i].path; }
    bool Before(std::size_t a, std::size_t b) const { return HitBefore(hits[a], hits[b]); }
};

struct LeanHits {
    const ZVGAreaHits& hits;
    std::size_t size() const { return hits.size(); }
    bool empty() const { return hits.empty(); }
    double Distance(std::size_t) const { return 0.0; }
    double Depth(std::size_t i) const { return hits.hits[i].depth; }
    ZVGKey Key(std::size_t i) const { return hits.hits[i].geometry; }
    const ZVGPickPath& PathOf(std::size_t i) const { return hits.Path(i); }
    // HitBefore, at no distance.
    bool Before(std::size_t a, std::size_t b) const
    {
        const ZVGAreaHits::Hit &x = hits.hits[a], &y = hits.hits[b];
        if (x.depth != y.depth) return x.depth < y.depth;
        if (x.geometry != y.geometry) return x.geometry < y.geometry;
        return hits.Path(a) < hits.Path(b);
    }
};

template <typename Hits>
std::vector<std::uint32_t> PickOrderOf(const Hits& hits)
{
    std::vector<std::uint32_t> order(hits.size());
    std::iota(order.begin(), order.end(), 0u);
    if (hits.empty()) return order;
    // The hits of an area lie at one distance (none) and, in a plane view, at one depth: their
    // order is then that of their keys, sorted as plain numbers with their places beside them,
    // and only hits of one key (an item reached along two paths) compare their paths.
    // The keys as unsigned numbers in the same order, taken in the same reading of the hits as
    // whether they are level, and the bits in which they differ.
    std::vector<std::uint64_t> keys(hits.size());
    const auto unsignedKey = [](ZVGKey k) { return static_cast<std::uint64_t>(k) ^ (std::uint64_t{1} << 63); };
    const std::uint64_t firstKey = unsignedKey(hits.Key(0));
    const double firstDistance = hits.Distance(0), firstDepth = hits.Depth(0);
    bool level = true;
    std::uint64_t differ = 0;
    for (std::uint32_t i = 0; i < hits.size(); ++i) {
        level &= hits.Distance(i) == firstDistance && hits.Depth(i) == firstDepth;
        keys[i] = unsignedKey(hits.Key(i));
        differ |= keys[i] ^ firstKey;
    }
    if (!level) {
        std::sort(order.begin(), order.end(),
                  [&hits](std::uint32_t a, std::uint32_t b) { return hits.Before(a, b); });
        return order;
    }
    // Keys of one part's entities differ in a few low bits: where they differ in no more than 32,
    // those bits go above the place in one number, which sorts in half the memory of a key and a
    // place side by side; the others sort as key and place.
    const int low = differ == 0 ? 0 : std::countr_zero(differ);
    std::vector<std::uint64_t> sameKeyAs;  // by position in the order: what equal keys compare by
    if ((differ >> low) <= 0xFFFFFFFFu) {
        std::vector<std::uint64_t>& packed = keys;
        for (std::uint32_t i = 0; i < packed.size(); ++i) packed[i] = ((packed[i] >> low) << 32) | i;
        SortByHighBits(packed, static_cast<int>(std::bit_width(differ >> low)));
        for (std::size_t i = 0; i < packed.size(); ++i) {
            order[i] = static_cast<std::uint32_t>(packed[i]);
            packed[i] >>= 32;
        }
        sameKeyAs = std::move(packed);
    } else {
        std::vector<zvg::ZVGKeyedPlace> keyed(hits.size());
        for (std::uint32_t i = 0; i < hits.size(); ++i) keyed[i] = {keys[i], i};
        zvg::SortByKey(keyed);
        for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].at, keys[i] = keyed[i].key;
        sameKeyAs = std::move(keys);
    }
    for (std::size_t lo = 0; lo < sameKeyAs.size();) {
        std::size_t hi = lo + 1;
        while (hi < sameKeyAs.size() && sameKeyAs[hi] == sameKeyAs[lo]) ++hi;
        if (hi - lo > 1)
            std::sort(order.begin() + static_cast<std::ptrdiff_t>(lo), order.begin() + static_cast<std::ptrdiff_t>(hi),
                      [&hits](std::uint32_t a, std::uint32_t b) { return hits.PathOf(a) < hits.PathOf(b); });
        lo = hi;
    }
    return order;
}

}  // namespace

std::vector<std::uint32_t> ZVGPickOrder(const std::vector<ZVGPickHit>& hits)
{
    return PickOrderOf(FullHits{hits});
}

std::vector<std::uint32_t> ZVGPickOrder(const ZVGAreaHits& hits)
{
    return PickOrderOf(LeanHits{hits});
}

std::vector<ZVGPickHit> ZVGraphicsDB::Pick(ZVGKey root, const ZVGPickQuery& query) const
{
    return RunPick(root, query, true, "Pick");
}

std::vector<ZVGPickHit> ZVGraphicsDB::PickLinear(ZVGKey root, const ZVGPickQuery& query) const
{
    return RunPick(root, query, false, "PickLinear");
}

// --- Walk ------------------------------------------------------------------------------------------

namespace {

const char* ItemStage(GeomKind k)
{
    switch (k) {
    case GeomKind::Line:
    case GeomKind::Polyline:
    case GeomKind::CircularArc:
    case GeomKind::EllipticalArc: return "draw 3d polyline";
    case GeomKind::Marker: return "draw 3d polymarker";  // "draw dc marker" is asked next
    case GeomKind::Text: return "draw 3d text";
    case GeomKind::Shell:
    case GeomKind::Polygon:
    case GeomKind::Circle:
    case GeomKind::Ellipse: return "draw 3d polyhedron";
    default: return nullptr;
    }
}

// Edges a "draw 3d polyedge" callback split: each piece goes to the sink as a polyline of its
// own points, drawn with the edges' colour, weight, pattern and visibility.
void DrawEdgePieces(ZVGDrawSink& sink, const ZVGRendition& r,
                    const std::vector<std::vector<ZVGPoint>>& pieces)
{
    static const ZVGGeometry kPiece = [] {
        ZVGGeometry g;
        g.kind = GeomKind::Polyline;
        return g;
    }();
    ZVGRendition asLines = r;
    asLines.color[zvg::kLines] = r.color[zvg::kEdges];
    asLines.lineWeight = r.edgeWeight;
    asLines.linePattern = r.edgePattern;
    asLines.visibility =
        (r.visibility & ~zvg::kLineBit) | ((r.visibility & zvg::kEdgeBit) ? zvg::kLineBit : 0u);
    for (const std::vector<ZVGPoint>& piece : pieces)
        if (piece.size() >= 2) sink.Draw(kPiece, asLines, &piece, ZVGDrawPart::Edges);
}

}  // namespace

uint64_t ZVGraphicsDB::SubtreeGeneration(ZVGKey segment) const
{
    const Item* i = Lookup(segment);
    seen_ = generation_;
    return (i && i->kind == ZVGKeyKind::Segment) ? i->segment->subtreeGeneration : 0;
}

void ZVGraphicsDB::Walk(ZVGKey root, const ZVGProjection* projection, ZVGDrawSink& sink, bool cull) const
{
    ZVGSegment* start = SegmentOf(root, "Walk");
    if (!start) return;
    BoxOf(start);  // brings the static flags below up to date
    ZVGRendition r;
    std::vector<const ZVGSegment*> chain;
    uint64_t inherited = 0;
    seen_ = generation_;
    for (const ZVGSegment* p = start->owner; p; p = p->owner) {
        chain.push_back(p);
        inherited = std::max(inherited, p->generation);
        for (const auto& st : p->styles) inherited = std::max(inherited, st->target->subtreeGeneration);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) ApplyOwnAndStyles(r, *it);
    sink.BeginWalk(inherited);
    std::vector<ZVGKey> path;
    // Culling: a subtree's box in its owner's coordinates, through the owner's object -> view
    // matrix, against the window grown by a margin in pixels.
    auto outside = [&](const ZVGSegment* c, const ZVGRendition& net) {
        if (!cull || !projection || net.subwindow || !c->subtreeStatic) return false;
        const ZVGBox& cb = BoxOf(const_cast<ZVGSegment*>(c));
        if (cb.Empty()) return true;
        const ZVGBox vb = (c->attrs.modelling ? cb.Transformed(*c->attrs.modelling) : cb).Transformed(projection->View() * net.modelling);
        if (projection->Perspective() && -vb.min[2] <= projection->NearLimit()) return false;  // reaches behind the camera
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (int k = 0; k < 8; ++k) {
            const double v[3] = {(k & 1) ? vb.max[0] : vb.min[0], (k & 2) ? vb.max[1] : vb.min[1], (k & 4) ? vb.max[2] : vb.min[2]};
            double x, y, d;
            if (!projection->ProjectView(v, x, y, d)) return false;
            const double px = projection->PixelX(x), py = projection->PixelY(y);
            lo[0] = std::min(lo[0], px), hi[0] = std::max(hi[0], px);
            lo[1] = std::min(lo[1], py), hi[1] = std::max(hi[1], py);
        }
        constexpr double kMargin = 64;  // markers and wide lines reach past their points
        return hi[0] < -kMargin || lo[0] > projection->Width() + kMargin || hi[1] < -kMargin ||
               lo[1] > projection->Height() + kMargin;
    };

    auto callback = [&](const std::string& name) -> const ZVGCallback* {
        const auto it = callbacks_.find(name);
        return (it != callbacks_.end() && it->second) ? &it->second : nullptr;
    };
    // kept: every subwindow on the way down is one the sink keeps by segment.
    std::function<void(const ZVGSegment*, const ZVGRendition&, int, bool)> visit = [&](const ZVGSegment* s,
                                                                                      const ZVGRendition& from,
                                                                                      int depth, bool kept) {
        if (depth > 256) return;
        const ZVGMatrix& above = from.modelling;
        const bool inheritsCallbacks = from.callbacks && !from.callbacks->empty();
        // A segment that sets nothing itself and has no styles draws with its owner's net
        // attributes as they stand (most segments of a large model): only one that sets something
        // gets a rendition of its own. Its callbacks, window and camera are among what it sets.
        std::optional<ZVGRendition> own;
        if (!s->styles.empty() || !s->attrs.Empty()) {
            own.emplace(from);
            ApplyOwnAndStyles(*own, s);
        }
        const ZVGRendition& net = own ? *own : from;
        // The root's own window and camera are the picture's; below it a window or a camera
        // starts a subwindow for the subtree.
        if (depth > 0 && (s->attrs.window || s->attrs.camera)) {
            auto sub = std::make_shared<ZVGSubwindow>();
            const std::shared_ptr<const ZVGSubwindow> outer = net.subwindow;
            if (outer) sub->window = outer->window;
            if (s->attrs.window) {
                const std::array<double, 4> o = sub->window;
                const std::array<float, 4>& w = *s->attrs.window;
                const double halfW = (o[1] - o[0]) / 2, halfH = (o[3] - o[2]) / 2;
                const double midX = (o[0] + o[1]) / 2, midY = (o[2] + o[3]) / 2;
                sub->window = {midX + w[0] * halfW, midX + w[1] * halfW, midY + w[2] * halfH, midY + w[3] * halfH};
                sub->ownWindow = true;
                sub->clear = s->attrs.windowPattern && ZVGNormaliseName(*s->attrs.windowPattern) == "clear";
                sub->background = net.Rgb(zvg::kWindow);
            }
            sub->camera = s->attrs.camera ? s->attrs.camera : (outer ? outer->camera : std::nullopt);
            sub->owner = outer;
            sub->segment = s->key;
            sub->above = above;
            own->subwindow = std::move(sub);
            kept = sink.BeginSubwindow(own->subwindow) && kept;
        }
        // Most segments set no callbacks: they skip the look-ups (each makes a key string).
        if (!s->attrs.callbacks.empty())
            for (const char* stage : {"draw segment tree", "draw segment"}) {
                const auto it = s->attrs.callbacks.find(stage);
                if (it == s->attrs.callbacks.end()) continue;
                if (const ZVGCallback* fn = callback(it->second)) {
                    sink.CallbackRuns(it->second);
                    ZVGCallbackContext ctx{stage, s->key, *own, nullptr, nullptr, projection, false, nullptr,
                                           nullptr, std::nullopt};
                    if (!(*fn)(ctx)) return;
                }
            }
        path.push_back(s->key);
        struct PathEntry {
            std::vector<ZVGKey>& p;
            ~PathEntry() { p.pop_back(); }
        } entry{path};
        ZVGWalkSegment info;
        info.segment = s->key;
        info.path = &path;
        seen_ = generation_;  // a callback on the way may have edited the tree
        info.generation = s->generation;
        info.subtreeGeneration = s->subtreeGeneration;
        // Styles are drawn as the segment's own attributes.
        for (const auto& st : s->styles) info.generation = std::max(info.generation, st->target->subtreeGeneration);
        // Items in a subwindow are drawn through a view made anew for every walk: static only
        // for a sink that finds that view again by the subwindow's segment.
        info.ownStatic = s->ownStatic && !inheritsCallbacks && kept;
        info.subtreeStatic = info.ownStatic && s->subtreeStatic && s->styles.empty();
        info.rendition = &net;
        const ZVGWalkStep step = sink.BeginSegment(info);
        if (step == ZVGWalkStep::Skip) {
            sink.EndSegment();
            return;
        }
        sink.NewRendition();
        // Whether any stage an item is drawn at has a callback here: asked once a segment, so that
        // the items of one without (most of a large model) draw without a lookup each.
        bool itemCallbacks = false;
        if (net.callbacks)
            for (const auto& entry : *net.callbacks)
                if (entry.first.rfind("draw 3d", 0) == 0 || entry.first == "draw dc marker") {
                    itemCallbacks = true;
                    break;
                }
        const bool polyedge = itemCallbacks && net.callbacks->count("draw 3d polyedge") != 0;
        // The first stage of the list with a callback decides; none draws as usual.
        auto stageCallback = [&](std::initializer_list<const char*> stages, std::string& stage) -> const ZVGCallback* {
            if (!itemCallbacks) return nullptr;
            for (const char* st : stages) {
                if (!st) continue;
                const auto it = net.callbacks->find(st);
                if (it == net.callbacks->end()) continue;
                if (const ZVGCallback* fn = callback(it->second)) {
                    stage = st;
                    sink.CallbackRuns(it->second);
                    return fn;
                }
            }
            return nullptr;
        };
        auto drawPart = [&](const ZVGGeometry& g, ZVGDrawPart part, std::initializer_list<const char*> stages) {
            std::string stage;
            const ZVGCallback* fn = stageCallback(stages, stage);
            if (!fn) {
                sink.Draw(g, net, nullptr, part);
                return;
            }
            ZVGRendition copy = net;
            std::vector<ZVGPoint> pts = g.points;
            ZVGCallbackContext ctx{stage, s->key, copy, &g, &pts, projection, false, nullptr, nullptr,
                                   std::nullopt};
            if (!(*fn)(ctx)) return;
            sink.NewRendition();
            if (part == ZVGDrawPart::Edges && ctx.edgePieces) {
                DrawEdgePieces(sink, copy, *ctx.edgePieces);
            } else {
                sink.Draw(g, copy, pts == g.points ? nullptr : &pts, part);
            }
            sink.NewRendition();
        };
        // A broken polyline comes to the callbacks and the sink piece by piece, each as a
        // polyline of its own points.
        auto drawPieces = [&](const ZVGGeometry& g, std::initializer_list<const char*> stages) {
            std::string stage;
            const ZVGCallback* fn = stageCallback(stages, stage);
            std::vector<ZVGPoint> pts;
            auto at = g.points.begin();
            for (int n : g.faces) {
                pts.assign(at, at + n);
                at += n;
                if (!fn) {
                    sink.Draw(g, net, &pts, ZVGDrawPart::Whole);
                    continue;
                }
                ZVGRendition copy = net;
                ZVGCallbackContext ctx{stage, s->key, copy, &g, &pts, projection, false, nullptr, nullptr,
                                       std::nullopt};
                if (!(*fn)(ctx)) continue;
                sink.NewRendition();
                sink.Draw(g, copy, &pts, ZVGDrawPart::Whole);
                sink.NewRendition();
            }
        };
        for (const auto& g : s->geometry) {
            if (step == ZVGWalkStep::ChildrenOnly) break;
            if (g->Broken()) {
                drawPieces(*g, {ItemStage(g->kind), "draw 3d geometry"});
            } else if (polyedge && g->IsClosedArea()) {
                drawPart(*g, ZVGDrawPart::Faces, {ItemStage(g->kind), "draw 3d geometry"});
                drawPart(*g, ZVGDrawPart::Edges, {"draw 3d polyedge", "draw 3d geometry"});
            } else {
                drawPart(*g, ZVGDrawPart::Whole,
                         {ItemStage(g->kind), g->kind == GeomKind::Marker ? "draw dc marker" : nullptr, "draw 3d geometry"});
            }
        }
        for (const auto& c : s->children) {
            if (!outside(c.get(), net)) visit(c.get(), net, depth + 1, kept);
            else sink.Culled();
        }
        for (const auto& inc : s->includes) {
            if (outside(inc->target, net)) {
                sink.Culled();
                continue;
            }
            path.push_back(inc->key);
            visit(inc->target, net, depth + 1, kept);
            path.pop_back();
        }
        sink.EndSegment();
    };
    visit(start, r, 0, true);
}
