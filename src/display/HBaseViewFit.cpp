// Fitting a view's camera to its model. The exact extents come from a walk of the model through a
// shared fit segment that carries the view's camera, visibility and user indices: the walk runs the
// drawing callbacks as a picture would, and a sink that only widens a box in the camera's axes
// takes what they let through. Nothing is rasterised, so there is no pixel rounding. Segments
// whose own items draw the same through any camera are not drawn item by item: the graphics
// layer gives their drawn extents in the camera's axes from the points it keeps per segment.
#include "display/HBaseView.h"

#include "display/ZVDisplayDB.h"
#include "display/ZVDrawCallbacks.h"
#include "display/ZVFontManager.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"
#include "platform/graphics/ZVGFontOutline.h"
#include "platform/graphics/ZVGOptions.h"
#include "platform/graphics/ZVGProjection.h"
#include "platform/graphics/picture/ZVGPictureScene.h"
#include "services/ZVDrawSettings.h"
#include "services/ZVHost.h"
#include "services/ZVSolidsSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <unordered_set>

namespace {

constexpr const char* kFitDriver = "/driver/null/GetModelExtents";
constexpr int kFitPixels = 400;

double Length(const ZVGPoint& v) {
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

std::optional<ZVGCamera> NetCamera(long segment) {
    // The nearest camera up the tree: no need to merge every other attribute on the way.
    return ZVDisplayDB::Get().NetCamera(segment);
}

// Whether a key names the fit segment (kFitDriver), told by the names up its owners without making
// its path.
bool IsFitDriver(const ZVGraphicsDB& db, long key) {
    if (key == 0 || db.KindOf(key) != ZVGKeyKind::Segment) return false;
    // Segment names compare without regard to case, as paths find them.
    for (const char* name : {"getmodelextents", "null", "driver"}) {
        if (key == kZVGNoKey || key == kZVGFailed || ZVGNormaliseName(db.ShowSegmentName(key)) != name) return false;
        key = db.ShowOwner(key);
    }
    return key == db.RootKey();
}

// The camera that looks at a box along the given camera's direction: 2.5 diagonals away, the
// field 1.05 diagonals. Nothing when the direction is undefined.
std::optional<ZVGCamera> CameraOnBox(const ZVGCamera& from, const ZVGBox& box) {
    const ZVGPoint c = box.Centre(), s = box.Size();
    double d = Length(s);
    if (d < 1e-8) d = 2.0;
    const ZVGPoint dir = from.position - from.target;
    const double len = Length(dir);
    if (!(len > 0.0) || !std::isfinite(len)) return std::nullopt;
    ZVGCamera camera = from;
    camera.position = ZVGPoint::FromDoubles(c.x + dir.x / len * 2.5 * d, c.y + dir.y / len * 2.5 * d,
                                            c.z + dir.z / len * 2.5 * d);
    camera.target = c;
    camera.fieldWidth = camera.fieldHeight = static_cast<float>(d * 1.05);
    if (camera.position == c || !camera.position.IsFinite()) return std::nullopt;
    return camera;
}

// A text's box at height 1 in the text's own plane: the line runs from `start` for `length` along
// the direction `along`, the letters reach from `low` to `high` across it.
struct TextBox {
    double along[2] = {1.0, 0.0};
    double start = 0.0, length = 0.0, low = 0.0, high = 1.0;
};

// The font of a text's net text font: a stroked font or TrueType family by name, or a TrueType
// font by its file (as the text engine names the fonts of the texts it inserts); 0 otherwise.
int TextFontOf(const ZVGRendition& r) {
    if (!r.textFont) return 0;
    const auto name = r.textFont->find("name");
    if (name == r.textFont->end()) return 0;
    const std::vector<std::string>& files = ZVFontManager::m_FileList;
    for (size_t i = 0; i < files.size(); ++i)
        if (ZVGNormaliseName(files[i]) == ZVGNormaliseName(name->second)) return static_cast<int>(i);
    return ZVFontManager::FindFont(name->second);
}

// Where a text's letters lie, by the font manager's measures of the font: the width of the line
// for a horizontal path, one letter height a character for a vertical one, placed by the text's
// alignment (the geometry's own, else the text font's): '<' starts, '*' centres and '>' ends the
// line at the point, then '^' hangs the letters from it, '*' centres and 'v' stands them on it;
// without a second character the baseline runs through the point.
TextBox MeasureText(const ZVGGeometry& g, const ZVGRendition& r) {
    TextBox t;
    std::string alignment = g.alignment;
    if (r.textFont) {
        if (alignment.empty())
            if (const auto a = r.textFont->find("alignment"); a != r.textFont->end()) alignment = a->second;
        if (const auto p = r.textFont->find("path"); p != r.textFont->end()) {
            std::string text = p->second;
            for (char& c : text)
                if (c == '(' || c == ')' || c == ',') c = ' ';
            std::istringstream in(text);
            double x = 0, y = 0;
            if (in >> x >> y && std::isfinite(x) && std::isfinite(y) && std::hypot(x, y) > 0) {
                t.along[0] = x / std::hypot(x, y);
                t.along[1] = y / std::hypot(x, y);
            }
        }
    }
    const size_t characters = std::max<size_t>(1, ZVGDecodeUtf8(g.text).size());
    const bool vertical = std::fabs(t.along[1]) > std::fabs(t.along[0]);
    if (vertical) {
        t.length = static_cast<double>(characters);
    } else if (ZVFontManager::m_FontList.empty()) {
        // No fonts known (the text engine has not started): 0.6 of the height per character.
        t.length = 0.6 * static_cast<double>(characters);
    } else {
        t.length = ZVFontManager::TextWidth(TextFontOf(r), g.text);
    }
    const char first = alignment.empty() ? '<' : alignment[0];
    const char second = alignment.size() > 1 ? alignment[1] : '\0';
    t.start = first == '*' ? -t.length / 2 : first == '>' ? -t.length : 0.0;
    if (second == '^') {
        t.low = -1.0;
        t.high = 0.0;
    } else if (second == '*') {
        t.low = -0.5;
        t.high = 0.5;
    }
    return t;
}

// Widens a box in the camera's axes by everything the walk would draw.
class FitSink final : public ZVGDrawSink {
public:
    FitSink(const ZVGraphicsDB& db, const ZVGMatrix& view, const std::vector<long>& skip)
        : db_(db), view_(view), skip_(skip.begin(), skip.end()) {}

    void Draw(const ZVGGeometry& g, const ZVGRendition& r, const std::vector<ZVGPoint>* points,
              ZVGDrawPart) override {
        using zvg::GeomKind;
        // Triads and other windows of their own are drawn through another camera.
        if (r.subwindow || g.IsLight() || Skipped(g.key)) return;
        const uint32_t v = r.visibility;
        const ZVGMatrix& m = ViewTimes(r.modelling);
        switch (g.kind) {
            case GeomKind::Marker:
                if (v & zvg::kMarkerBit) AddAll(m, points ? *points : g.points);
                return;
            case GeomKind::Text:
                if (v & zvg::kTextBit) AddText(m, g, r);
                return;
            case GeomKind::Image:
                if (v & zvg::kImageBit)
                    for (const ZVGPoint& corner : Corners(g.Bounds())) Add(m.Apply(corner));
                return;
            case GeomKind::Grid:
                // An unlimited grid has no extent of its own.
                if (g.count1 == 0 || g.count2 == 0) return;
                if (v & (zvg::kMarkerBit | zvg::kLineBit | zvg::kEdgeBit | zvg::kFaceBit)) AddOutline(m, g);
                return;
            default:
                break;
        }
        const bool area = g.IsClosedArea();
        if (area ? !(v & (zvg::kEdgeBit | zvg::kFaceBit)) : !(v & zvg::kLineBit)) return;
        if (points)
            AddAll(m, *points);
        else
            AddOutline(m, g);
    }

    ZVGWalkStep BeginSegment(const ZVGWalkSegment& segment) override {
        if (!skip_.empty() || !segment.ownStatic || !segment.rendition) return ZVGWalkStep::Descend;
        const std::optional<ZVGBox> own = db_.OwnDrawnExtents(
            segment.segment, view_ * segment.rendition->modelling, segment.rendition->visibility);
        if (!own) return ZVGWalkStep::Descend;
        box_.Add(*own);
        return ZVGWalkStep::ChildrenOnly;
    }

    const ZVGBox& Box() const { return box_; }

private:
    bool Skipped(ZVGKey key) const {
        if (skip_.empty()) return false;
        for (ZVGKey k = key; k != kZVGNoKey && k != kZVGFailed; k = db_.ShowOwner(k))
            if (skip_.count(k)) return true;
        return false;
    }
    // A point whose image does not fit in the stored precision has no place in the picture:
    // it bounds nothing.
    void Add(const ZVGPoint& p) {
        if (p.IsFinite()) box_.Add(p);
    }
    static std::vector<ZVGPoint> Corners(const ZVGBox& b) {
        std::vector<ZVGPoint> corners;
        if (!b.Empty())
            for (int c = 0; c < 8; ++c)
                corners.push_back(ZVGPoint::FromDoubles((c & 1) ? b.max[0] : b.min[0],
                                                        (c & 2) ? b.max[1] : b.min[1],
                                                        (c & 4) ? b.max[2] : b.min[2]));
        return corners;
    }
    void AddAll(const ZVGMatrix& m, const std::vector<ZVGPoint>& pts) {
        for (const ZVGPoint& p : pts) Add(m.Apply(p));
    }
    void AddOutline(const ZVGMatrix& m, const ZVGGeometry& g) {
        using zvg::GeomKind;
        // Lines, polylines (whole or broken) and polygons outline through their own points, in
        // their order: taken as they are instead of copied into runs.
        if (g.kind == GeomKind::Line || g.kind == GeomKind::Polyline) {
            if (g.Broken() || g.points.size() >= 2) AddAll(m, g.points);
            return;
        }
        if (g.kind == GeomKind::Polygon) {
            if (g.points.size() >= 2) AddAll(m, g.points);
            return;
        }
        // A circle or an ellipse whose bounds through the matrix lie inside the box already (the
        // symbol's circle within its frame) cannot widen it: it is sampled only when they reach out.
        if (g.IsConic() && InsideSoFar(m, g)) return;
        for (const std::vector<ZVGPoint>& run : g.Outline()) AddAll(m, run);
    }
    // Whether the conic's bounds through an affine matrix lie within the box, with room to spare for
    // the rounding of its sampled points.
    bool InsideSoFar(const ZVGMatrix& m, const ZVGGeometry& g) const {
        if (box_.Empty() || m.At(3, 0) != 0.0 || m.At(3, 1) != 0.0 || m.At(3, 2) != 0.0 || m.At(3, 3) != 1.0)
            return false;
        const ZVGBox bounds = g.BoundsIn(m);
        if (bounds.Empty()) return false;
        for (int k = 0; k < 3; ++k) {
            // The points are rounded at the size of what the matrix moves them by, too.
            const double room =
                1e-5 * (std::fabs(bounds.min[k]) + std::fabs(bounds.max[k]) + std::fabs(m.At(k, 3)));
            if (!(bounds.min[k] - room >= box_.min[k] && bounds.max[k] + room <= box_.max[k])) return false;
        }
        return true;
    }
    // The view times an item's modelling. The items of a segment share theirs: the product is
    // made again only when the modelling differs, bit for bit, from the last one's.
    const ZVGMatrix& ViewTimes(const ZVGMatrix& modelling) {
        const std::array<double, 16>& now = modelling.RowMajor();
        if (!productMade_ || std::memcmp(now.data(), modelling_.RowMajor().data(), sizeof(double) * 16) != 0) {
            modelling_ = modelling;
            product_ = view_ * modelling;
            productMade_ = true;
        }
        return product_;
    }
    void AddText(const ZVGMatrix& m, const ZVGGeometry& g, const ZVGRendition& r) {
        if (g.points.empty()) return;
        const ZVGPoint o = g.points[0];
        Add(m.Apply(o));
        bool objectUnits = true;
        const double h = ZVGTextSize(r, objectUnits);
        if (!objectUnits) return;  // sized on the screen: only its anchor has a place in the model
        const TextBox t = MeasureText(g, r);
        const double across[2] = {t.along[1] * -1.0, t.along[0]};  // the letters stand up from the line
        for (const double a : {t.start, t.start + t.length})
            for (const double u : {t.low, t.high}) {
                const double x = o.x + h * (a * t.along[0] + u * across[0]);
                const double y = o.y + h * (a * t.along[1] + u * across[1]);
                Add(m.Apply(ZVGPoint::FromDoubles(x, y, o.z)));
            }
    }

    const ZVGraphicsDB& db_;
    ZVGMatrix view_;
    std::unordered_set<long> skip_;
    ZVGBox box_;
    bool productMade_ = false;
    ZVGMatrix modelling_, product_;  // the last modelling seen and the view times it
};

bool SameSettings(const ZVDrawSettings& a, const ZVDrawSettings& b) {
    return a.highlightInFront == b.highlightInFront && a.suppressClipping == b.suppressClipping &&
           a.pointPick == b.pointPick && a.selectionProximity == b.selectionProximity &&
           a.axisInModel == b.axisInModel && a.standardViews == b.standardViews;
}

// The last exact extents of a few models, each with everything its walk depended on: the model's
// drawing generation (any edit below it, includes followed), the direction and up of the camera
// it was seen through, the user indices the walk carried and the settings the drawing callbacks
// read. A fit asked again with all of them the same (the views of a frame fitted one by one, or
// a fit repeated) takes the answer without a walk.
struct FitMemo {
    long model = 0;
    uint64_t generation = 0;
    double direction[3] = {0, 0, 0}, up[3] = {0, 0, 0};
    std::optional<ZVGUserValue> indices[3];
    ZVDrawSettings settings;
    int promptToSelect = 0, edgeBlack = 0;  // the solids settings the callbacks read
    HPoint size, centre;
    bool transparent = false;  // the walk drew a transparent solid ("SolTrans")
};

struct FitMemos {
    FitMemo memo[4];
    int next = 0;
};

FitMemos& Memos() {
    static FitMemos memos;
    return memos;
}

// A camera's viewing direction and up, normalised, as the memo compares them.
bool Orientation(const ZVGCamera& c, double direction[3], double up[3]) {
    const double d[3] = {double(c.position.x) - c.target.x, double(c.position.y) - c.target.y,
                         double(c.position.z) - c.target.z};
    const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double ul = Length(c.up);
    if (!(dl > 0.0) || !(ul > 0.0) || !std::isfinite(dl) || !std::isfinite(ul)) return false;
    for (int k = 0; k < 3; ++k) direction[k] = d[k] / dl;
    up[0] = c.up.x / ul, up[1] = c.up.y / ul, up[2] = c.up.z / ul;
    return true;
}

}  // namespace

long HBaseView::EnsureImageDriver() {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // The graphics system may have been restarted since the first view: the kept key serves only
    // while it still names the fit segment, else the segment is looked up by its path.
    if (IsFitDriver(db, m_sImageKey)) return m_sImageKey;
    const long existing = db.FindSegment(kFitDriver);
    if (existing != kZVGNoKey) return m_sImageKey = existing;
    ZVOpenSegment driver(kFitDriver);
    if (driver.Key() == kZVGFailed) return m_sImageKey = 0;
    db.SetDriverOptions("disable input, stencil = on, update interrupts = off, subscreen = (-1, 1, -1, 1)");
    db.SetWindowFrame("off");
    db.SetVisibility(
        "lines = on, markers only = on, faces = off, edges = (everything=off, perimeters=on,          "
        "interior silhouettes=on, hard=on), text = on, lights = off, vertices=off");
    db.SetHeuristics("no backplane cull, hidden surfaces");
    db.SetRenderingOptions(
        "no face displacement, no lighting, no color interpolation, no color index interpolation");
    db.SetRenderingOptions("hsra = szb, technology = sfb");
    db.SetCamera(ZVGCamera{});
    db.SetUserIndex(ZVUserIndex::kRenderMode, ZVGUserValue::Int(1));
    db.SetUserIndex(ZVUserIndex::kThreadRenderMode, ZVGUserValue::Int(0));
    db.SetUserIndex(ZVUserIndex::kOutputKind, ZVGUserValue::Int(ZVUserIndex::kOutputFittingExact));
    return m_sImageKey = driver.Key();
}

bool HBaseView::FitSegment(long scene, long segment, HPoint* size, HPoint* centre,
                           const std::vector<long>* keys) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (scene == 0 || db.KindOf(scene) != ZVGKeyKind::Segment) return false;
    ZVGBox box;
    if (keys && !keys->empty()) {
        for (long key : *keys) {
            if (db.KindOf(key) == ZVGKeyKind::Segment) {
                if (const std::optional<ZVGBox> b = db.ExactExtents(key)) box.Add(*b);
            } else if (const ZVGGeometry* g =
                           db.KindOf(key) == ZVGKeyKind::Geometry ? db.Geometry(key) : nullptr) {
                if (const std::optional<ZVGRendition> r = db.NetRendition(db.ShowOwner(key)))
                    box.Add(g->BoundsIn(r->modelling));
            }
        }
    } else if (segment != 0 && db.KindOf(segment) == ZVGKeyKind::Segment) {
        if (const std::optional<ZVGBox> b = db.ExactExtents(segment)) box = *b;
    }
    if (box.Empty()) return false;
    const std::optional<ZVGCamera> camera = CameraOnBox(NetCamera(scene).value_or(ZVGCamera{}), box);
    if (!camera) return false;
    {
        ZVOpenSegment open(scene);
        db.SetCamera(*camera);
    }
    if (size) *size = box.Size();
    if (centre) *centre = box.Centre();
    return true;
}

namespace {

// The size and world centre of what a fit's sink saw through its projection.
bool SizeAndCentre(const ZVGBox& seen, const ZVGProjection& projection, HPoint& size, HPoint& centre) {
    if (seen.Empty()) return false;
    // The depth too comes from what was drawn: hidden parts of the model (a triad that is not
    // shown) would otherwise pull the centre off the visible drawing.
    const double zLow = seen.min[2], zHigh = seen.max[2];
    size = ZVGPoint::FromDoubles(seen.max[0] - seen.min[0], seen.max[1] - seen.min[1], zHigh - zLow);
    const std::optional<ZVGMatrix> toWorld = projection.View().Inverse();
    if (!toWorld) return false;
    centre = toWorld->Apply(ZVGPoint::FromDoubles((seen.min[0] + seen.max[0]) / 2,
                                                  (seen.min[1] + seen.max[1]) / 2, (zLow + zHigh) / 2));
    return true;
}

}  // namespace

bool HBaseView::GetModelExact(HPoint& size, HPoint& centre, long model, long scene,
                              const std::vector<long>* skip) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const long driver = EnsureImageDriver();
    if (driver == 0 || scene == 0 || db.KindOf(scene) != ZVGKeyKind::Segment) return false;
    const std::vector<long> none;
    const std::vector<long>& list = skip ? *skip : none;

    // Without a model the list names what to fit; with one it names what to leave out.
    ZVGBox box;
    std::vector<long> targets;
    if (model != 0) {
        if (db.KindOf(model) != ZVGKeyKind::Segment) return false;
        targets.push_back(model);
        if (list.empty()) {
            // Only a place to look from: the cached bounds serve, in the world through the
            // model's owners.
            if (const std::optional<ZVGBox> b = db.Extents(model)) {
                const long owner = db.ShowOwner(model);
                const std::optional<ZVGMatrix> above =
                    owner != kZVGNoKey && owner != kZVGFailed ? db.NetModelling(owner) : std::nullopt;
                box = above && !above->IsIdentity() ? b->Transformed(*above) : *b;
            }
        } else if (const std::optional<ZVGBox> b = db.ExactExtents(model, nullptr, list)) {
            box = *b;
        }
    } else {
        for (long key : list) {
            if (db.KindOf(key) != ZVGKeyKind::Segment) continue;
            targets.push_back(key);
            if (const std::optional<ZVGBox> b = db.ExactExtents(key)) box.Add(*b);
        }
    }
    if (box.Empty()) return false;
    ZVGCamera look = NetCamera(scene).value_or(ZVGCamera{});
    look.perspective = false;

    // A fit of a whole model asked again with nothing changed takes its last answer.
    // The view's display and light marker indices: the fit segment draws with them.
    const int passed[2] = {ZVUserIndex::kViewDispView, ZVUserIndex::kLightMarkers};
    const std::optional<ZVGUserValue> inherited[2] = {db.NetUserIndex(scene, passed[0]),
                                                      db.NetUserIndex(scene, passed[1])};
    FitMemo key;
    const bool memoised = model != 0 && list.empty() && Orientation(look, key.direction, key.up);
    if (memoised) {
        key.model = model;
        key.generation = db.SubtreeGeneration(model);
        key.indices[0] = inherited[0];
        key.indices[1] = inherited[1];
        {
            ZVOpenSegment open(driver);
            key.indices[2] = db.ShowUserIndex(ZVUserIndex::kOutputKind);
        }
        key.settings = ZVHost::Get().DrawSettings();
        key.promptToSelect = ZVSolidsSettings::CfgVars().RenderPromptToSelect;
        key.edgeBlack = ZVSolidsSettings::CfgVars().DrawEdgeBlack;
        for (const FitMemo& m : Memos().memo)
            if (m.model == key.model && m.generation == key.generation &&
                std::equal(m.direction, m.direction + 3, key.direction) &&
                std::equal(m.up, m.up + 3, key.up) && m.indices[0] == key.indices[0] &&
                m.indices[1] == key.indices[1] && m.indices[2] == key.indices[2] &&
                SameSettings(m.settings, key.settings) && m.promptToSelect == key.promptToSelect &&
                m.edgeBlack == key.edgeBlack) {
                size = m.size;
                centre = m.centre;
                // A kept answer tells what its walk saw, as the walk would.
                if (m.transparent) ZVDrawCallbacks::s_bTransparentDrawn = true;
                return true;
            }
    }

    // The box only places the camera the walk looks through; one too large to place it from (a
    // segment scaled past the stored precision) leaves the view's own camera to look through.
    const ZVGCamera camera = CameraOnBox(look, box).value_or(look);
    const std::optional<ZVGProjection> projection = ZVGProjection::Make(camera, kFitPixels, kFitPixels);
    if (!projection) return false;

    ZVOpenSegment open(driver);
    std::vector<long> added;
    for (int k = 0; k < 2; ++k)
        if (inherited[k]) db.SetUserIndex(passed[k], *inherited[k]);
    db.SetCamera(camera);
    if (model != 0) {
        added.push_back(db.IncludeSegmentByKey(model));
    } else {
        ZVOpenSegment group("");
        added.push_back(group.Key());
        for (long key : targets) db.IncludeSegmentByKey(key);
    }

    FitSink sink(db, projection->View(), model != 0 ? list : none);
    const bool transparentBefore = ZVDrawCallbacks::s_bTransparentDrawn;
    ZVDrawCallbacks::s_bTransparentDrawn = false;
    db.Walk(driver, &*projection, sink);
    const bool transparent = ZVDrawCallbacks::s_bTransparentDrawn;
    ZVDrawCallbacks::s_bTransparentDrawn = transparentBefore || transparent;

    for (long key : added)
        if (key != kZVGFailed && db.KindOf(key) != ZVGKeyKind::None) db.DeleteByKey(key);
    db.UnsetUserIndex(ZVUserIndex::kViewDispView);
    db.UnsetUserIndex(ZVUserIndex::kLightMarkers);

    if (!SizeAndCentre(sink.Box(), *projection, size, centre)) return false;
    // The walk edited nothing below the model (its fit segment lies apart): its generation now is
    // the one the answer holds for.
    if (memoised && db.SubtreeGeneration(model) == key.generation) {
        key.size = size;
        key.centre = centre;
        key.transparent = transparent;
        FitMemos& memos = Memos();
        memos.memo[memos.next] = key;
        memos.next = (memos.next + 1) % 4;
    }
    return true;
}

bool HBaseView::FitScene(const ZVGPictureScene& picture, long scene, long model) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (scene == 0 || model == 0 || db.KindOf(scene) != ZVGKeyKind::Segment ||
        db.KindOf(model) != ZVGKeyKind::Segment || db.ShowOwner(model) != scene)
        return false;
    // What the picture holds is what a walk of the model alone would draw: the scene segment draws
    // nothing of its own beside the model and moves nothing, and no callback chose by the camera
    // the picture was collected through.
    for (const std::string& name : picture.CallbacksRun())
        if (ZVDrawCallbacks::SeesCamera(name)) return false;
    const std::optional<ZVGMatrix> above = db.NetModelling(scene);
    if (!above || !above->IsIdentity()) return false;
    const std::vector<ZVGContent> contents = db.ShowContents(scene, "subsegments, geometry, includes");
    if (contents.size() != 1 || contents[0].key != model) return false;
    const std::optional<ZVGBox> box = db.Extents(model);
    if (!box || box->Empty()) return false;
    ZVGCamera look = NetCamera(scene).value_or(ZVGCamera{});
    look.perspective = false;
    const ZVGCamera camera = CameraOnBox(look, *box).value_or(look);
    const std::optional<ZVGProjection> projection = ZVGProjection::Make(camera, kFitPixels, kFitPixels);
    if (!projection) return false;
    FitSink sink(db, projection->View(), {});
    for (const ZVGSceneItem& item : picture.Items())
        sink.Draw(*item.geometry, *item.rendition, item.points ? &*item.points : nullptr, item.part);
    HPoint size, centre;
    if (!SizeAndCentre(sink.Box(), *projection, size, centre)) return false;
    return FitWorld(scene, model, &size, &centre, false);
}

bool HBaseView::GetModelExact(HPoint& size, HPoint& centre, const std::vector<long>* skip) const {
    return GetModelExact(size, centre, m_lModelKey, m_lSceneKey, skip);
}

bool HBaseView::FitWorld(long scene, long model, HPoint* size, HPoint* centre, bool /*flag*/) {
    HPoint s, c;
    if (size && centre) {
        s = *size;
        c = *centre;
    } else if (!GetModelExact(s, c, model, scene, nullptr)) {
        return false;
    }
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (scene == 0 || db.KindOf(scene) != ZVGKeyKind::Segment || !s.IsFinite() || !c.IsFinite()) return false;
    ZVGCamera camera = NetCamera(scene).value_or(ZVGCamera{});
    const ZVGPoint dir = camera.position - camera.target;
    const double len = Length(dir);
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    // Far enough back that the whole model lies in front of the camera.
    const double distance = std::max(len, 2.5 * Length(s));
    camera.target = c;
    camera.position = ZVGPoint::FromDoubles(c.x + dir.x / len * distance, c.y + dir.y / len * distance,
                                            c.z + dir.z / len * distance);
    float w = 1.1f * s.x, h = 1.1f * s.y;
    // A side that is nothing beside the other (a flat part seen edge-on, a line along an axis)
    // takes the other's size: a field of no height would show nothing.
    constexpr float kThin = 1e-6f;
    if (!(w > 0.0f) && !(h > 0.0f)) {
        w = camera.fieldWidth;  // a single point: the field stays
        h = camera.fieldHeight;
    } else if (!(w > h * kThin)) {
        w = h;
    } else if (!(h > w * kThin)) {
        h = w;
    }
    camera.fieldWidth = w;
    camera.fieldHeight = h;
    ZVOpenSegment open(scene);
    db.SetCamera(camera);
    if (size) *size = s;
    if (centre) *centre = c;
    return true;
}

bool HBaseView::FitWorld(const std::vector<long>* skip) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const long driver = EnsureImageDriver();
    if (driver == 0 || m_lSceneKey == 0) return false;
    {
        ZVOpenSegment open(driver);
        db.SetUserIndex(ZVUserIndex::kOutputKind, ZVGUserValue::Int(ZVUserIndex::kOutputFitting));
    }
    HPoint size, centre;
    const bool found = GetModelExact(size, centre, skip);
    if (found && FitWorld(m_lSceneKey, m_lModelKey, &size, &centre, m_bInitFlag)) UpdateDefaultLight();
    ZVOpenSegment open(driver);
    db.SetUserIndex(ZVUserIndex::kOutputKind, ZVGUserValue::Int(ZVUserIndex::kOutputFittingExact));
    return found;
}
