// The area methods of the general selection: a window of two corners, a polygon of clicked
// corners, and everything displayed in a view (optionally through a filter mask the user sets in
// the mask dialog). Each prompting method has a worker that selects from window points of a view
// without prompting; the smart selection's drag and the programmatic selection call the workers.
//
// The graphics layer decides what an area touches. Every hit then goes through the area pass, so
// the masks, visibility, owner and drawing-instance rules apply as they do for a click. Modes:
// 1 inside (touched, crossing no edge), 2 inside or crossing, 3 outside, 4 outside or crossing,
// 5 inside with the entities' own test for those that cross an edge.
#include "select/ZVGenSel.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVMask.h"
#include "app/views/ZVPartViewCore.h"
#include "app/commands/ZVSelectionSet.h"
#include "core/ZVMath.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVPickPaths.h"
#include "modeller/ZVInterruptChecker.h"
#include "platform/graphics/ZVGAreaPick.h"
#include "platform/graphics/ZVGPick.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "select/ZVEntInputSupport.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr unsigned kWindowMenu = 621;
constexpr unsigned kPolygonMenu = 622;
constexpr unsigned kAllMenu = 626;
constexpr unsigned kFirstCornerPrompt = 634;
constexpr unsigned kSecondCornerPrompt = 635;
constexpr unsigned kPolygonPrompt = 636;
constexpr unsigned kAllPrompt = 652;
constexpr unsigned kViewPrompt = 653;
constexpr unsigned long kWindowButtons = 0x17FF;   // items 1-11, back-up and escape
constexpr unsigned long kPolygonButtons = 0x100F;  // items 1-4, back-up and escape
constexpr unsigned long kAllButtons = 0x1007;      // items 1-3, back-up and escape
constexpr int kNothing = 33;
// Whether the last area selection's picks hit anything, before the selection's filters.
bool s_areaCaught = false;
constexpr int kCancelled = 14;
constexpr int kNotServed = 55;

std::string TextOr(const char* text, unsigned id) {
    return text && *text ? std::string(text) : ZVWinApp::LoadString(id);
}

// The wait cursor for the length of a selection.
class WaitCursorScope {
public:
    WaitCursorScope() : frame_(ZVMainFrameCore::Get()) {
        if (frame_) frame_->Window().ShowWaitCursor(true);
    }
    ~WaitCursorScope() {
        if (frame_) frame_->Window().ShowWaitCursor(false);
    }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    ZVMainFrameCore* frame_;
};

// Notes whether the user stopped an area pass. The pass reports a stop as "nothing counted",
// which a pass that simply found nothing reports too; the selection must tell them apart, since a
// stopped pass leaves a partial working set behind and the whole selection then counts as
// nothing found.
class StopWatch {
public:
    StopWatch() {
        previous_ = ZVInterruptChecker::Install([this](const char* name) {
            const bool stop = previous_ && previous_(name);
            stopped_ = stopped_ || stop;
            return stop;
        });
    }
    ~StopWatch() { ZVInterruptChecker::Install(std::move(previous_)); }
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;
    bool Stopped() const { return stopped_; }

private:
    ZVInterruptChecker::Question previous_;
    bool stopped_ = false;
};

// A point given in active coordinates as a window point of the view.
bool ActiveToWindow(const ZVPartDoc& doc, const ZVPartView& view, ZVCoord p, HPoint& out) {
    doc.ActiveToDisplay(p);
    if (!view.Convert(ZVPartView::Space::World, ZVPartView::Space::Window, p)) return false;
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return false;
    out = HPoint::FromDoubles(p.x(), p.y(), 0.0);
    return true;
}

bool SamePoint(const HPoint& a, const HPoint& b) {
    return ZVMath::CompareDoubles(a.x, b.x) == 0 && ZVMath::CompareDoubles(a.y, b.y) == 0;
}

// Whether the points span an area: finite, at least three distinct, and not all on one line. A
// polygon that crosses itself still spans one and is picked as given.
bool SpansArea(const std::vector<HPoint>& pts) {
    for (const HPoint& p : pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    const HPoint* a = nullptr;
    const HPoint* b = nullptr;
    for (const HPoint& p : pts) {
        if (!a) {
            a = &p;
        } else if (!b) {
            if (!SamePoint(*a, p)) b = &p;
        } else {
            // Twice the area of the triangle a, b, p against the size of its sides: off the line
            // through a and b by more than rounding.
            const double ux = double(b->x) - a->x, uy = double(b->y) - a->y;
            const double vx = double(p.x) - a->x, vy = double(p.y) - a->y;
            const double cross = ux * vy - uy * vx;
            const double scale = std::hypot(ux, uy) * std::hypot(vx, vy);
            if (std::fabs(cross) > scale * 1e-6) return true;
        }
    }
    return false;
}

// The axis-aligned rectangle that four points form, in the order of SelWindowEnt's corners.
bool IsAxisRectangle(const std::vector<HPoint>& p) {
    return p.size() == 4 && ZVMath::CompareDoubles(p[0].x, p[3].x) == 0 &&
           ZVMath::CompareDoubles(p[0].y, p[1].y) == 0 && ZVMath::CompareDoubles(p[1].x, p[2].x) == 0 &&
           ZVMath::CompareDoubles(p[2].y, p[3].y) == 0;
}

// The area picks of one view, on its driver segment, each run through the area pass into a
// working set (no highlighting: only the final result is shown).
class AreaPass {
public:
    AreaPass(ZVPartDoc& doc, const ZVPartViewCore& view, const ZVGCamera& camera, unsigned long flags)
        : doc_(doc),
          view_(view),
          flags_(flags & ~ZVSel::kHighlight),
          layout_(doc.InLayoutMode()),
          active_(ActivePickDrawInst(doc, flags)) {
        query_.camera = camera;
        query_.width = view.PixelWidth();
        query_.height = view.PixelHeight();
        // A boundary is crossed only by geometry that reaches it: a nearness in pixels would
        // grow with the zoom and take lines lying wholly inside near an edge for crossing.
        query_.proximity = 0.0;
        // The pass goes through the hits in the pick's order by their places: a pick of many hits
        // leaves them where the walk put them.
        query_.ordered = false;
        // The hits' paths say themselves what the pass reads from them.
        query_.pathIndices = ZVPickPaths::Indices();
    }

    // The area to pick: a window of two corners, or a polygon.
    void Window(double x0, double y0, double x1, double y1) {
        query_.kind = ZVGPickQuery::Kind::Window;
        query_.region = {{std::min(x0, x1), std::min(y0, y1)}, {std::max(x0, x1), std::max(y0, y1)}};
    }
    void Polygon(const std::vector<HPoint>& pts) {
        query_.kind = ZVGPickQuery::Kind::Polygon;
        query_.region.clear();
        for (const HPoint& p : pts) query_.region.emplace_back(p.x, p.y);
    }

    // The area's hits, kept lean: a large window has hundreds of thousands.
    ZVGAreaHits Pick() {
        ZVGAreaHits hits = ZVGPickAreaLean(ZVDisplayDB::Get(), view_.GetViewKey(), query_);
        if (!hits.empty()) s_areaCaught = true;
        return hits;
    }
    // The area's hits, and in `along` what lies on or crosses `outline`, from one walk of the
    // view's segments.
    ZVGAreaHits PickWithOutline(const std::vector<HPoint>& outline, std::vector<ZVGPickHit>& along) {
        std::vector<std::pair<double, double>> line;
        for (const HPoint& p : outline) line.emplace_back(p.x, p.y);
        ZVGAreaHits hits = ZVGPickAreaLean(ZVDisplayDB::Get(), view_.GetViewKey(), query_, &line, &along);
        if (!hits.empty() || !along.empty()) s_areaCaught = true;
        return hits;
    }

    // The area pass over the hits into `into`; `highlight`: the caller's set itself is collected
    // into, highlighted as the caller asked.
    void Collect(const std::vector<ZVGPickHit>& hits, zv_ptr_set<ZVEntity>& into, bool highlight = false) {
        const unsigned long flags = highlight ? flags_ | ZVSel::kHighlight : flags_;
        if (!hits.empty())
            (void)CollectHoopsSelection(into, &doc_, hits, flags, layout_, active_, ZVS::SelAdd, nullptr, false);
    }
    void Collect(const ZVGAreaHits& hits, zv_ptr_set<ZVEntity>& into, bool highlight = false) {
        const unsigned long flags = highlight ? flags_ | ZVSel::kHighlight : flags_;
        if (!hits.empty()) (void)CollectHoopsSelection(into, &doc_, hits, flags, layout_, active_, ZVS::SelAdd, nullptr);
    }

private:

    ZVPartDoc& doc_;
    const ZVPartViewCore& view_;
    unsigned long flags_;
    bool layout_;
    ZVDrawInst* active_;
    ZVGPickQuery query_;
};

// The polygon as the entities' own inside test takes it: window points to world, to active
// coordinates, and into the axes of the view's display matrix.
std::vector<ZVCoord> PolygonInDisplayAxes(const ZVPartDoc& doc, const ZVPartView& view,
                                          const std::vector<HPoint>& pts, const ZVMatrix& display) {
    std::vector<ZVCoord> out;
    for (const HPoint& w : pts) {
        ZVCoord p(w.x, w.y, 0.0);
        if (!view.Convert(ZVPartView::Space::Window, ZVPartView::Space::World, p)) return {};
        doc.DisplayToActive(p);
        display.Divide(p);
        out.push_back(p);
    }
    return out;
}

// Waits for the window or polygon and selects with the worker; shared by the two methods.
template <typename Ask, typename Select>
Events AreaMethod(ZVPartDoc& doc, ZVMainFrameCore& frame, Ask ask, Select select) {
    int mode = 1;
    for (;;) {
        std::vector<ZVCoord> points;
        ZVPartView* view = nullptr;
        const Events e = ask(mode, points, view);
        if (e == EvNone) {
            std::vector<HPoint> window(points.size());
            bool ok = view != nullptr;
            for (std::size_t i = 0; ok && i < points.size(); ++i)
                ok = ActiveToWindow(doc, *view, points[i], window[i]);
            if (ok && select(mode, view, window) == 0) return EvNone;
            WarnNothingTaken(ok && LastAreaCaughtEntities());
            continue;
        }
        if (e >= EvMenu1 && e <= EvMenu4) {
            mode = e;
            frame.MenuHighlight(mode);
            continue;
        }
        return e;
    }
}

}  // namespace

bool LastAreaCaughtEntities() {
    return s_areaCaught;
}

Events ZVGenSel::SelWindow(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set, unsigned long flags,
                           ZVS::SelSetOperation op) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvDeactivate;
    zv_entinput::BarScope bar(*frame);
    const std::string first = TextOr(prompt, kFirstCornerPrompt);
    const std::string second = TextOr(prompt, kSecondCornerPrompt);
    const std::string menu = ZVWinApp::LoadString(kWindowMenu);
    return AreaMethod(
        doc, *frame,
        [&](int mode, std::vector<ZVCoord>& corners, ZVPartView*& view) {
            return doc.GetWindow(first.c_str(), second.c_str(), menu.c_str(), kWindowButtons, mode, corners,
                                 &view);
        },
        [&](int mode, ZVPartView* view, const std::vector<HPoint>& corners) {
            return corners.size() == 2 ? SelWindowEnt(doc, mode, view, corners.data(), set, flags, op)
                                       : kNothing;
        });
}

Events ZVGenSel::SelPolygon(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set,
                            unsigned long flags, ZVS::SelSetOperation op) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvDeactivate;
    zv_entinput::BarScope bar(*frame);
    const std::string text = TextOr(prompt, kPolygonPrompt);
    frame->SetMenuText(ZVWinApp::LoadString(kPolygonMenu), kPolygonButtons);
    frame->MenuHighlight(1);
    return AreaMethod(
        doc, *frame,
        [&](int, std::vector<ZVCoord>& points, ZVPartView*& view) {
            return doc.GetPolygon(text.c_str(), points, &view);
        },
        [&](int mode, ZVPartView* view, const std::vector<HPoint>& points) {
            return SelPolygonEnt(doc, mode, view, static_cast<int>(points.size()), points.data(), set, flags,
                                 op);
        });
}

int ZVGenSel::SelWindowEnt(ZVPartDoc& doc, int mode, ZVPartView* view, const HPoint* corners,
                           zv_ptr_set<ZVEntity>& set, unsigned long flags, ZVS::SelSetOperation op) {
    s_areaCaught = false;
    if (!corners) return kNothing;
    const float x0 = std::min(corners[0].x, corners[1].x), x1 = std::max(corners[0].x, corners[1].x);
    const float y0 = std::min(corners[0].y, corners[1].y), y1 = std::max(corners[0].y, corners[1].y);
    const HPoint rectangle[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    return SelPolygonEnt(doc, mode, view, 4, rectangle, set, flags, op);
}

int ZVGenSel::SelPolygonEnt(ZVPartDoc& doc, int mode, ZVPartView* view, int count, const HPoint* points,
                            zv_ptr_set<ZVEntity>& set, unsigned long flags, ZVS::SelSetOperation op) {
    s_areaCaught = false;
    if (mode < 1 || mode > 5 || count <= 0 || !points) return kNothing;
    const auto* core = dynamic_cast<const ZVPartViewCore*>(view);
    if (!core || core->GetViewKey() == 0) return kNothing;
    const std::vector<HPoint> pts(points, points + count);
    // A window of no width or height, or a polygon of fewer than three distinct corners, holds
    // nothing: the method asks again.
    if (!SpansArea(pts)) return kNothing;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const std::optional<ZVGRendition> scene = db.NetRendition(core->GetSceneKey());
    if (!scene || !scene->camera) return kNothing;

    const WaitCursorScope wait;
    const StopWatch stop;
    const bool highlight = flags & ZVSel::kHighlight;
    const bool wantCrossing = mode == 1 || mode == 4 || mode == 5;
    // Adding what lies inside (and, for mode 2, what crosses) needs no working set of what the
    // area touches: the area pass collects straight into the caller's set, and what crosses an
    // edge is taken out again afterwards unless the set held it before. The set algebra is the
    // same; the saving is one set as large as the window's contents. A pass the user stops leaves
    // the set as it was (it takes back its own changes while highlighting, and makes none without).
    const bool direct =
        op == ZVS::SelAdd && (mode == 1 || mode == 2 || mode == 5) && (highlight || set.empty());
    const std::uint32_t sizeBefore = set.size();
    zv_ptr_set<ZVEntity> touched, crossing, all, crossingHeld;
    {
        ZVOpenSegment open(core->GetViewKey());
        if (open.Key() == kZVGFailed) return kNothing;
        const ZVPickOptions options(flags, doc.InLayoutMode());
        AreaPass pass(doc, *core, *scene->camera, flags);
        // An axis-aligned rectangle takes the graphics layer's window test, which is cheaper than
        // the general polygon test.
        if (IsAxisRectangle(pts))
            pass.Window(pts[0].x, pts[0].y, pts[2].x, pts[2].y);
        else
            pass.Polygon(pts);
        // What crosses an edge is what lies on or crosses the outline with its closing edge,
        // found in the same walk of the view's segments as what the area touches.
        ZVGAreaHits hits;
        std::vector<ZVGPickHit> along;
        if (wantCrossing) {
            std::vector<HPoint> outline = pts;
            outline.push_back(pts.front());
            hits = pass.PickWithOutline(outline, along);
        } else {
            hits = pass.Pick();
        }
        pass.Collect(along, crossing);
        for (auto it = crossing.begin(); direct && it.valid(); ++it)
            if (set.contains(*it)) crossingHeld.insert(*it);
        pass.Collect(hits, direct ? set : touched, direct && highlight);
        // The hits of a large window take much memory: gone before the view is picked whole.
        hits = ZVGAreaHits();
        std::vector<ZVGPickHit>().swap(along);
        // Solids are shown by their faceted display, so no solid lies only partly
        // faceted under a corner and none needs the modeller's face test here.
        if ((mode == 3 || mode == 4) && !stop.Stopped()) {
            pass.Window(-1, -1, 1, 1);
            pass.Collect(pass.Pick(), all);
        }
    }
    // A pass the user stopped counts as nothing found; the set is left as it was.
    if (stop.Stopped()) return kNothing;

    // Mode 5: what crosses an edge by the graphics test joins when its own geometry lies inside.
    std::vector<ZVCoord> polygon;
    ZVMatrix display;
    if (mode == 5) {
        view->GetDisplayMatrix(display);
        polygon = PolygonInDisplayAxes(doc, *view, pts, display);
    }
    const auto insideByItself = [&](const zv_ptr_set<ZVEntity>::iterator& it) {
        const ZVEntity* e = zv_ptr_set<ZVEntity>::element(it);
        return mode == 5 && e && !polygon.empty() && e->InBox(display, polygon);
    };

    if (direct) {
        bool changed = false;
        for (auto it = crossing.begin(); wantCrossing && it.valid(); ++it) {
            if (crossingHeld.contains(*it)) continue;
            ZVEntity* e = zv_ptr_set<ZVEntity>::element(it);
            if (insideByItself(it)) {
                if (set.insert(*it).second && highlight && e)
                    e->Highlight(ZVSelectionSet::kSelectedColour, false, 0);
            } else if (set.contains(*it)) {
                set.erase(*it);
                if (highlight && e) e->Unhighlight(false);
                changed = true;
            }
        }
        if (changed && highlight) HBaseView::UpdateDisplay();
        return set.size() == sizeBefore ? kNothing : 0;
    }

    // The result is built in the working sets themselves: they can be large, and copying a set
    // costs as much as building it.
    zv_ptr_set<ZVEntity>* result = &touched;
    switch (mode) {
        case 1:
            if (!crossing.empty()) touched -= crossing;
            break;
        case 3:
        case 4:
            all -= touched;
            if (mode == 4) all += crossing;
            result = &all;
            break;
        case 5:
            touched -= crossing;
            for (auto it = crossing.begin(); it.valid(); ++it)
                if (insideByItself(it)) touched.insert(*it);
            break;
        default:
            break;
    }
    return ApplySelSetOperation(set, *result, op, highlight, false, highlight) == 0 ? kNothing : 0;
}

Events ZVGenSel::SelAllDsp(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set, unsigned long flags,
                           ZVS::SelSetOperation op) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvDeactivate;
    zv_entinput::BarScope bar(*frame);
    ZVPartView* view = nullptr;
    const std::string viewPrompt = ZVWinApp::LoadString(kViewPrompt);
    const Events chosen = SelPartView(doc, viewPrompt.c_str(), view, false, false, nullptr);
    if (chosen != EvNone) return chosen;
    frame->SetPrompt(TextOr(prompt, kAllPrompt));
    frame->SetMenuText(ZVWinApp::LoadString(kAllMenu), kAllButtons);
    for (;;) {
        const Events e = zv_entinput::NextEvent(*frame, false, false);
        switch (e) {
            case EvMenu1:
            case EvMenu2:
            case EvMenu3: {
                // Items 1-3: everything, through the first filter, through the second.
                const int result = SelAllEnt(doc, e + 3, view, set, flags, op);
                if (result == 0) return EvNone;
                if (result == kNothing) WarnNoEntityFound();
                break;
            }
            case EvBackup:
            case EvEscape:
            case EvClose:
            case EvDeactivate:
                return e;
            default:
                // The command restart (15) does not end this method either.
                break;
        }
    }
}

int ZVGenSel::SelAllEnt(ZVPartDoc& doc, int mode, ZVPartView* view, zv_ptr_set<ZVEntity>& set,
                        unsigned long flags, ZVS::SelSetOperation op) {
    if (mode < 4 || mode > 6) return kNotServed;
    // The mask dialog edits the user's mask too: it must live until this selection is done.
    const ZVUserMask users;
    ZVMask filter;
    if (mode != 4) {
        const auto kind = mode == 5 ? ZVUserMask::kInclusive : ZVUserMask::kExclusive;
        if (ZVUserMask::DisplayMaskDialog(kind, &filter) != EvNone) return kCancelled;
    }
    const auto* core = dynamic_cast<const ZVPartViewCore*>(view);
    if (!core || core->GetViewKey() == 0) return kNothing;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const std::optional<ZVGRendition> scene = db.NetRendition(core->GetSceneKey());
    if (!scene || !scene->camera) return kNothing;

    const WaitCursorScope wait;
    ZVOpenSegment open(core->GetViewKey());
    if (open.Key() == kZVGFailed) return kNothing;
    const bool layoutMode = doc.InLayoutMode();
    const ZVPickOptions options(flags, layoutMode);
    // Everything in the view is taken, so the order of the hits means nothing.
    db.SetHeuristics("selection sorting = off");
    ZVGPickQuery query;
    query.kind = ZVGPickQuery::Kind::Window;
    query.camera = *scene->camera;
    query.width = core->PixelWidth();
    query.height = core->PixelHeight();
    query.region = {{-1.0, -1.0}, {1.0, 1.0}};
    query.pathIndices = ZVPickPaths::Indices();
    const std::vector<ZVGPickHit> hits = db.Pick(core->GetViewKey(), query);
    int count = 0;
    if (!hits.empty())
        count = CollectHoopsSelection(set, &doc, hits, flags, layoutMode, ActivePickDrawInst(doc, flags), op,
                                      mode == 4 ? nullptr : &filter);
    db.SetHeuristics("selection sorting = on");
    return count == 0 ? kNothing : 0;
}
