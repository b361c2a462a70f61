// Chain selection: the user picks the first curve, shows the direction with a second click on it,
// may pick the curve at which the chain stops, and the walk goes from end point to end point,
// asking only where the chain branches. QuickChain walks the same way without asking, taking the
// first candidate at every branch.
//
// While a chain is built its members are highlighted and unselectable, so that no pick (and no
// step of the walk) finds them again: a closed chain ends by itself when the walk comes back to
// its first curve. Every way out of a chain makes them selectable again.
#include "select/ZVSelChain.h"

#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVMask.h"
#include "app/views/ZVPartViewCore.h"
#include "app/commands/ZVSelectionSet.h"
#include "core/ZVModellerTolerance.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVPickPaths.h"
#include "entities/structure/ZVCollection.h"
#include "platform/graphics/ZVGPick.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "select/ZVGenSel.h"
#include "select/ZVGenSelSupport.h"
#include "select/ZVPrompts.h"
#include "services/CKeyData.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr unsigned kFirstCurvePrompt = 631;
constexpr unsigned kDirectionPrompt = 632;
constexpr unsigned kEndCurvePrompt = 633;
constexpr unsigned kBranchPrompt = 659;
constexpr unsigned kAcceptChain = 660;
constexpr unsigned kNotOneCurve = 10581;
constexpr unsigned kNotInPlane = 10582;

constexpr unsigned char kChainColour = ZVSelectionSet::kSelectedColour;
// The search area never shrinks below this many window units (the window spans -1 to 1).
constexpr double kMinSearchHalfSize = 0.01;

// ---- settings

double StoredTolerance(const CKey& key, const char* name, double def) {
    const double value = ZVWinApp::GetSetting(key, name, def);
    return std::isfinite(value) && value >= 0.0 ? value : def;
}

// ---- geometry of one curve

// The curve's end points in world coordinates (its world matrix and placement, the drawing
// instance's when given); false when it has none.
bool WorldEndPoints(const zv_ptr<ZVEntity>& curve, const ZVDrawInst* inst, ZVCoord& start, ZVCoord& end) {
    const ZVEntity* e = curve.get();
    if (!e) return false;
    ZVMatrix place;
    (void)ZVMathEntity::BuildWorldMatrix(curve, inst, place);
    return e->EndPts(start, end, &place) == 0;
}

ZVMatrix ActiveCPlane(const ZVPartDoc& doc) {
    ZVMatrix plane;
    if (doc.GetActiveCPlaneMatrix(plane) != 0) plane = ZVMatrix();
    return plane;
}

bool PassesRestriction(const ZVCoord& start, const ZVCoord& end, const ZVMatrix& plane, double restrictTol) {
    return restrictTol == 0.0 || IsParallelToCPlane(start, end, plane, restrictTol);
}

// A composite of several curves cannot be one link of a chain when picks go to the owner.
bool IsSeveralCurves(const zv_ptr<ZVEntity>& picked, unsigned long flags) {
    if (!(flags & ZVSel::kOwner)) return false;
    const auto* collection = dynamic_cast<const ZVCollection*>(picked.get());
    return collection && collection->entity_list_size() > 1;
}

void StopBox(unsigned textId) {
    (void)ZVWinApp::DoMessageBox(ZVWinApp::LoadString(textId), ZVMB::OK | ZVMB::IconError);
}

zv_ptr<ZVEntity> FirstHandle(const zv_ptr_set<ZVEntity>& set) {
    for (auto it = set.begin(); it.valid(); ++it)
        if (zv_ptr_set<ZVEntity>::element(it)) return zv_ptr<ZVEntity>(*it);
    return zv_ptr<ZVEntity>();
}

// ---- the camera of the walk's area pick

// Aims the camera of a view's scene segment at a point, keeping its direction, distance, field,
// up vector and projection, and puts back what the segment had when the scope ends, however it
// ends. Usable() is false when the view shows nothing through a camera.
class AimedCamera {
public:
    AimedCamera(const ZVPartViewCore& view, const ZVCoord& at) : scene_(view.GetSceneKey()) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        if (scene_ == 0) return;
        const std::optional<ZVGRendition> net = db.NetRendition(scene_);
        if (!net || !net->camera) return;
        if (const ZVGAttributes* own = db.Attributes(scene_)) saved_ = own->camera;
        camera_ = *net->camera;
        const ZVGPoint target = ZVGPoint::FromDoubles(at.x(), at.y(), at.z());
        camera_.position = target + (camera_.position - camera_.target);
        camera_.target = target;
        ZVOpenSegment open(scene_);
        if (open.Key() == kZVGFailed) return;
        db.SetCamera(camera_);
        aimed_ = true;
    }
    ~AimedCamera() {
        if (!aimed_) return;
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        ZVOpenSegment open(scene_);
        if (open.Key() == kZVGFailed) return;
        if (saved_)
            db.SetCamera(*saved_);
        else
            db.UnsetCamera();
    }
    AimedCamera(const AimedCamera&) = delete;
    AimedCamera& operator=(const AimedCamera&) = delete;

    bool Usable() const { return aimed_ && camera_.fieldWidth > 0.0f && camera_.fieldHeight > 0.0f; }
    const ZVGCamera& Camera() const { return camera_; }

private:
    long scene_;
    std::optional<ZVGCamera> saved_;
    ZVGCamera camera_;
    bool aimed_ = false;
};

// The entities of a view that touch the square of about the chain tolerance around a point,
// through the area pass (flags without highlighting, added, no filter).
void TouchingPoint(ZVPartDoc& doc, ZVPartViewCore& view, const ZVCoord& worldPoint, double chainTol,
                   unsigned long flags, zv_ptr_set<ZVEntity>& collected) {
    ZVCoord shown = worldPoint;
    doc.ActiveToDisplay(shown);
    if (!std::isfinite(shown.x()) || !std::isfinite(shown.y()) || !std::isfinite(shown.z())) return;
    const AimedCamera aimed(view, shown);
    if (!aimed.Usable()) return;
    const double w = std::max(2.0 * chainTol / aimed.Camera().fieldWidth, kMinSearchHalfSize);
    const double h = std::max(2.0 * chainTol / aimed.Camera().fieldHeight, kMinSearchHalfSize);

    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const std::optional<ZVGRendition> scene = db.NetRendition(view.GetSceneKey());
    if (!scene || !scene->camera) return;
    ZVGPickQuery query;
    query.kind = ZVGPickQuery::Kind::Window;
    query.camera = *scene->camera;
    query.width = std::max(view.PixelWidth(), 1);
    query.height = std::max(view.PixelHeight(), 1);
    query.region = {{-w, -h}, {w, h}};
    query.pathIndices = ZVPickPaths::Indices();
    const bool layoutMode = doc.InLayoutMode();
    std::vector<ZVGPickHit> hits;
    {
        ZVOpenSegment open(view.GetViewKey());
        if (open.Key() == kZVGFailed) return;
        const ZVPickOptions options(flags, layoutMode);
        hits = db.Pick(view.GetViewKey(), query);
    }
    if (hits.empty()) return;
    (void)CollectHoopsSelection(collected, &doc, hits, flags & ~ZVSel::kHighlight, layoutMode,
                                ActivePickDrawInst(doc, flags), ZVS::SelAdd, nullptr);
}

// A view of the document for the walk: the given one when it shows this document, else its
// active view.
ZVPartView* ViewOf(ZVPartDoc& doc, ZVPartView* view) {
    const auto* core = dynamic_cast<const ZVPartViewCore*>(view);
    if (core && core->GetDocument() == &doc) return view;
    return doc.GetPartView(-1);
}

// ---- the interactive curve chain

// The kinds a curve chain may pick: those of the mask in force among the curves and solid edges
// when it lists kinds, else the curves.
std::vector<ZVMaskTypes> CurveKinds(const ZVMask& inForce) {
    static const std::vector<ZVMaskTypes> kCurves = {ZVMask_Line,  ZVMask_Arc,    ZVMask_Polyline,
                                                     ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS};
    std::vector<ZVMaskTypes> listed;
    (void)inForce.GetEntities(listed);
    if (listed.empty()) return kCurves;
    std::vector<ZVMaskTypes> kinds;
    for (const ZVMaskTypes t : listed)
        if ((t >= ZVMask_Line && t <= ZVMask_NURBS) || t == ZVMaskTypes(42) || t == ZVMaskTypes(46))
            kinds.push_back(t);
    // A mask that lists none of them would leave the curve mask empty, which takes everything.
    return kinds.empty() ? kCurves : kinds;
}

class CurveChain {
public:
    CurveChain(ZVPartDoc& doc, std::string prompt, unsigned long flags)
        : doc_(doc), prompt_(std::move(prompt)), flags_(flags) {}
    // However the method ends, nothing it chained stays highlighted or unselectable.
    ~CurveChain() { Release(false); }
    CurveChain(const CurveChain&) = delete;
    CurveChain& operator=(const CurveChain&) = delete;

    Events Run(zv_ptr_set<ZVEntity>& set, ZVS::SelSetOperation op);

private:
    enum class State { Start, Direction, EndCurve, Walk, Branch, End };

    // Unhighlights the chain, makes it selectable and empties it.
    void Release(bool update) {
        UnhighlightEntities(chain_, true, true, update);
        chain_.clear();
        walked_.clear();
    }
    // Joins the chain unselectable (a walked curve is also highlighted; a picked one already is).
    void Join(const zv_ptr<ZVEntity>& curve, bool walked) {
        chain_.insert(curve);
        if (walked) {
            walked_.insert(curve);
            curve->Highlight(kChainColour, false, 0);
        }
        curve->SetSelectability(false);
    }
    State Start(Events& ended);
    State Direction(Events& ended);
    State EndCurve(Events& ended);
    State Walk();
    State Branch(Events& ended);

    ZVPartDoc& doc_;
    std::string prompt_;
    unsigned long flags_;
    zv_ptr_set<ZVEntity> chain_;
    zv_ptr_set<ZVEntity> walked_;
    zv_ptr<ZVEntity> first_;
    ZVDrawInst* firstInst_ = nullptr;
    int firstSegment_ = 1;
    double firstParameter_ = 0.0;
    ZVCoord firstStart_, firstEnd_;
    zv_ptr<ZVEntity> endCurve_;
    ZVPartView* view_ = nullptr;
    ZVCoord chainPoint_;
    ZVChainTolerances tol_;
};

CurveChain::State CurveChain::Start(Events& ended) {
    for (;;) {
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        bool refused = false;
        // The segment and parameter of this pick tell the direction click which way is forward.
        ZVPartView* pickView = nullptr;
        const Events e = doc_.GetOneEntity(prompt_.c_str(), picked, inst, flags_ | ZVSel::kHighlight,
                                           &firstSegment_, &firstParameter_, &pickView);
        if (e >= EvBackup && e <= EvDeactivate) {
            ended = e;
            return State::End;
        }
        if (e != EvNone) continue;
        if (IsSeveralCurves(picked, flags_)) refused = true, StopBox(kNotOneCurve);
        ZVCoord start, end;
        if (!refused && !WorldEndPoints(picked, inst, start, end)) refused = true;
        if (!refused) {
            tol_ = ZVChainTolerances::Read();
            if (!PassesRestriction(start, end, ActiveCPlane(doc_), tol_.restrict)) {
                StopBox(kNotInPlane);
                refused = true;
            }
        }
        if (refused) {
            picked->Unhighlight(true);
            continue;
        }
        first_ = picked;
        firstInst_ = inst;
        firstStart_ = start;
        firstEnd_ = end;
        Join(picked, false);
        return State::Direction;
    }
}

CurveChain::State CurveChain::Direction(Events& ended) {
    const std::string text = ZVWinApp::LoadString(kDirectionPrompt);
    for (;;) {
        double x = 0.0, y = 0.0, z = 0.0;
        const Events e =
            ZVPrompts::GetInput(text.c_str(), x, y, z, "", 0, false, 0, 0.0, 0, nullptr, ZVPrompts::kBackup);
        if (e == EvBackup) {
            Release(true);
            return State::Start;
        }
        if (e >= EvEscape && e <= EvDeactivate) {
            ended = e;
            return State::End;
        }
        if (e != EvNone) continue;
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        ZVCoord click;
        ZVPartView* view = frame ? frame->GetLastWorldPick(click) : nullptr;
        const ZVEntity* curve = first_.get();
        if (!view || !curve) continue;
        // The nearest point as the view shows the curve, as the pick measured its own.
        ZVMatrix display;
        view->GetDisplayMatrix(display);
        ZVMatrix place;
        (void)ZVMathEntity::BuildWorldMatrix(first_, firstInst_, place);
        doc_.ActiveToDisplay(place);
        ZVCoord near;
        int segment = 1;
        double t = 0.0, dist = 0.0;
        const int rc = curve->NearPt(click, true, near, segment, t, dist, false, false, &display, &place);
        if (rc != 0 && rc != 76) continue;
        const bool towardStart =
            segment < firstSegment_ || (segment == firstSegment_ && t <= firstParameter_);
        chainPoint_ = towardStart ? firstStart_ : firstEnd_;
        view_ = view;
        return State::EndCurve;
    }
}

CurveChain::State CurveChain::EndCurve(Events& ended) {
    const std::string text = ZVWinApp::LoadString(kEndCurvePrompt);
    for (;;) {
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        const Events e =
            doc_.GetOneEntity(text.c_str(), picked, inst, flags_ | ZVSel::kHighlight | ZVSel::kAcceptOffered);
        switch (e) {
            case EvNone:
                if (IsSeveralCurves(picked, flags_)) {
                    StopBox(kNotOneCurve);
                    picked->Unhighlight(true);
                    continue;
                }
                picked->Unhighlight(true);
                endCurve_ = picked;
                walked_.clear();
                return State::Walk;
            case EvAccept:
                endCurve_ = zv_ptr<ZVEntity>();
                walked_.clear();
                return State::Walk;
            case EvBackup:
                return State::Direction;
            case EvEscape:
            case EvCancel:
            case EvClose:
            case EvDeactivate:
                ended = e;
                return State::End;
            default:
                continue;
        }
    }
}

CurveChain::State CurveChain::Walk() {
    for (;;) {
        tol_ = ZVChainTolerances::Read();
        zv_ptr_set<ZVEntity> candidates;
        (void)ZVGenSel::SelChainEnt(doc_, view_, chainPoint_, tol_.chain, tol_.restrict, candidates,
                                    flags_ & ~ZVSel::kHighlight, ZVS::SelAdd);
        // Members are unselectable and never found, unless the flags lock the view's
        // selectability over theirs: then the walk must still not turn back on itself.
        candidates -= chain_;
        if (candidates.size() != 1) {
            HBaseView::UpdateDisplay();
            return candidates.empty() ? State::End : State::Branch;
        }
        const zv_ptr<ZVEntity> next = FirstHandle(candidates);
        if (!next.get()) return State::End;
        Join(next, true);
        if (next == endCurve_) {
            HBaseView::UpdateDisplay();
            return State::End;
        }
        ZVCoord start, end;
        if (!WorldEndPoints(next, nullptr, start, end)) return State::End;
        const int match = MatchChainEnd(chainPoint_, start, end, tol_.chain);
        if (match == 1)
            chainPoint_ = end;
        else if (match == 2)
            chainPoint_ = start;
    }
}

CurveChain::State CurveChain::Branch(Events& ended) {
    const std::string text = ZVWinApp::LoadString(kBranchPrompt);
    for (;;) {
        unsigned long flags = flags_ | ZVSel::kHighlight | ZVSel::kNoReferences;
        if (!endCurve_.get()) flags |= ZVSel::kAcceptOffered;
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        const Events e = doc_.GetOneEntity(text.c_str(), picked, inst, flags);
        switch (e) {
            case EvNone: {
                if (IsSeveralCurves(picked, flags_)) {
                    StopBox(kNotOneCurve);
                    picked->Unhighlight(true);
                    continue;
                }
                // A curve off the plane or away from the chain point ends the chain there.
                ZVCoord start, end;
                const bool meets = WorldEndPoints(picked, inst, start, end) &&
                                   PassesRestriction(start, end, ActiveCPlane(doc_), tol_.restrict);
                const int match = meets ? MatchChainEnd(chainPoint_, start, end, tol_.chain) : 0;
                if (match == 0) {
                    picked->Unhighlight(true);
                    return State::End;
                }
                Join(picked, false);
                if (picked == endCurve_) return State::End;
                walked_.clear();
                chainPoint_ = match == 1 ? end : start;
                return State::Walk;
            }
            case EvAccept:
                return State::End;
            case EvBackup:
                // What the walk added since the user's last decision leaves the chain.
                UnhighlightEntities(walked_, true, true, true);
                chain_ -= walked_;
                walked_.clear();
                return State::Walk;
            case EvEscape:
            case EvCancel:
            case EvClose:
            case EvDeactivate:
                ended = e;
                return State::End;
            default:
                continue;
        }
    }
}

Events CurveChain::Run(zv_ptr_set<ZVEntity>& set, ZVS::SelSetOperation op) {
    State state = State::Start;
    for (;;) {
        Events ended = EvNone;
        switch (state) {
            case State::Start:
                Release(false);
                endCurve_ = zv_ptr<ZVEntity>();
                state = Start(ended);
                break;
            case State::Direction:
                state = Direction(ended);
                break;
            case State::EndCurve:
                state = EndCurve(ended);
                break;
            case State::Walk:
                state = Walk();
                break;
            case State::Branch:
                state = Branch(ended);
                break;
            case State::End: {
                const int answer = ZVWinApp::DoMessageBox(ZVWinApp::LoadString(kAcceptChain),
                                                          ZVMB::YesNo | ZVMB::IconQuestion);
                if (answer != ZVID::Yes) {
                    Release(true);
                    state = State::Start;
                    break;
                }
                const zv_ptr_set<ZVEntity> chained = chain_;
                Release(false);
                const bool shown = (flags_ & ZVSel::kHighlight) != 0;
                (void)ApplySelSetOperation(set, chained, op, shown, false, shown);
                return EvNone;
            }
        }
        if (ended != EvNone) {
            Release(true);
            return ended;
        }
    }
}

}  // namespace

// ---- the end-point tests and the tolerances

int MatchChainEnd(const ZVCoord& chainPoint, const ZVCoord& start, const ZVCoord& end, double tol) {
    const ZVCoord toStart = start - chainPoint;
    const ZVCoord toEnd = end - chainPoint;
    const double d1 = std::sqrt(toStart.Dot(toStart));
    const double d2 = std::sqrt(toEnd.Dot(toEnd));
    if (d1 < d2) return d1 < tol ? 1 : 0;
    return d2 < tol ? 2 : 0;
}

bool IsParallelToCPlane(const ZVCoord& start, const ZVCoord& end, const ZVMatrix& cplane, double tol) {
    ZVCoord chord = start - end;
    cplane.VectorDivide(chord);
    return -tol <= chord.z() && chord.z() <= tol;
}

ZVChainTolerances ZVChainTolerances::Read() {
    const CKey key = ZVWinApp::GetSettingSectionKey("Misc", false);
    ZVChainTolerances tol;
    tol.chain = ZVModellerTolerance::SPAresabs();
    if (ZVWinApp::GetSetting(key, "UseChainTol", false)) {
        const double stored = StoredTolerance(key, "ChainTol", kDefaultChainTol);
        tol.chain = stored > 0.0 ? stored : kDefaultChainTol;
    }
    tol.restrict = StoredTolerance(key, "RestrictTol", kDefaultRestrictTol);
    return tol;
}

// ---- the methods

Events ZVGenSel::SelChain(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set, unsigned long flags,
                          ZVS::SelSetOperation op) {
    // A command that takes solid faces but not whole solids chains faces; a mask without kinds
    // takes everything, and so chains curves.
    const ZVMask* inForce = ZVSystemMask::GetSystemMask();
    if (!inForce->ContainEntity(ZVMaskTypes(32)) && inForce->ContainEntity(ZVMaskTypes(43)))
        return SelChainFace(doc, prompt, set, flags, op);

    const std::vector<ZVMaskTypes> kinds = CurveKinds(*inForce);
    ZVSystemMask curves;
    if (zv_gensel::LoopRunning::Active())
        (void)curves.SetEntitiesQuietly(kinds);
    else
        (void)curves.SetEntities(kinds);
    std::string text = prompt && *prompt ? prompt : ZVWinApp::LoadString(kFirstCurvePrompt);
    CurveChain chain(doc, std::move(text), flags);
    return chain.Run(set, op);
}

int ZVGenSel::SelChainEnt(ZVPartDoc& doc, ZVPartView* view, const ZVCoord& chainPoint, double chainTol,
                          double restrictTol, zv_ptr_set<ZVEntity>& result, unsigned long flags,
                          ZVS::SelSetOperation op) {
    auto* core = dynamic_cast<ZVPartViewCore*>(view);
    if (!core || core->GetViewKey() == 0) return 33;
    zv_ptr_set<ZVEntity> collected;
    TouchingPoint(doc, *core, chainPoint, chainTol, flags, collected);

    const ZVMatrix plane = ActiveCPlane(doc);
    zv_ptr_set<ZVEntity> meeting;
    for (auto it = collected.begin(); it.valid(); ++it) {
        if (!zv_ptr_set<ZVEntity>::element(it)) continue;
        const zv_ptr<ZVEntity> candidate(*it);
        ZVCoord start, end;
        if (!WorldEndPoints(candidate, nullptr, start, end)) continue;
        if (restrictTol != 0.0 && !IsParallelToCPlane(start, end, plane, restrictTol)) continue;
        if (MatchChainEnd(chainPoint, start, end, chainTol) != 0) meeting.insert(candidate);
    }
    const bool shown = (flags & ZVSel::kHighlight) != 0;
    return ApplySelSetOperation(result, meeting, op, shown, false, shown) == 0 ? 33 : 0;
}

Events ZVGenSel::QuickChain(ZVPartDoc& doc, const zv_ptr<ZVEntity>& start, bool fromEnd,
                            zv_ptr_set<ZVEntity>& result, unsigned long flags) {
    if (!start.get()) return EvNotActive;
    const ZVChainTolerances tol = ZVChainTolerances::Read();
    ZVCoord from, to;
    if (!WorldEndPoints(start, nullptr, from, to)) return EvNotActive;
    if (!PassesRestriction(from, to, ActiveCPlane(doc), tol.restrict)) return EvNotActive;

    // The chain so far stays unselectable while walking, and selectable again however this ends.
    ZVSelectionSet held(false, true, kChainColour);
    held.Select(start, false);
    result.insert(start);
    ZVCoord chainPoint = fromEnd ? to : from;
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    ZVPartView* view = ViewOf(doc, frame ? frame->GetLastView() : nullptr);
    const unsigned long walkFlags = flags & ~ZVSel::kHighlight;
    for (;;) {
        zv_ptr_set<ZVEntity> found;
        (void)SelChainEnt(doc, view, chainPoint, tol.chain, tol.restrict, found, walkFlags, ZVS::SelAdd);
        found -= held.Members();
        const zv_ptr<ZVEntity> next = FirstHandle(found);
        if (!next.get()) break;
        result.insert(next);
        held.Select(next, false);
        ZVCoord s, e;
        if (!WorldEndPoints(next, nullptr, s, e)) break;
        chainPoint = MatchChainEnd(chainPoint, s, e, tol.chain) == 1 ? e : s;
    }
    return EvNone;
}
