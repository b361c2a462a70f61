// The plane and direction input: the first pick and the five plane methods, the four direction
// methods, each a small chain of prompts whose refusals ask the same step again.
#include "select/ZVPlaneInput.h"

#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/commands/ZVTempDisplay.h"
#include "core/ZVMatrix.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVSpline.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/detail/ZVModellerReport.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVPlane2Ent.h"
#include "entities/planes/ZVPlane3P.h"
#include "entities/planes/ZVPlaneEntity.h"
#include "entities/planes/ZVVector.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVPrompts.h"
#include "select/ZVSolidPicks.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using P = ZVPlaneInput;

// Returned when there is no main frame to run prompts in, and by DefinePlane when a chain ends
// without an event and without a plane, so a caller never gets a 0 that has no plane behind it.
constexpr Events kNoInput = EvNotActive;
// Positions closer than this are one position (the shortest length the program draws).
constexpr double kMinLength = 1e-8;
// The plane size used when the part's plane size (system value 117) cannot be read.
constexpr int kPlaneSizeValue = 117;

// The position methods the two services keep between calls; the relative methods (7 and 8)
// never carry over, nor anything while menu defaults are not maintained.
int s_planeMethod = 0;
int s_directionMethod = 0;

// Cleans the kept method and returns the static itself, so what GetPos leaves in it is there for
// the next prompt. With menu defaults maintained, a kept 3 stays 3 while a kept 7 becomes 0;
// without them the result is 0 whatever was kept.
int& Remembered(int& method) {
    if (method == 7 || method == 8 || !ZVWinApp::s_bMaintainDefaults) method = 0;
    return method;
}

std::string Text(unsigned id) { return ZVWinApp::LoadString(id); }

// Refusals go through here with an error icon by default. The answer is dropped because OK is the
// one button; the caller's loop then asks again.
void Tell(unsigned id, unsigned icon = ZVMB::IconError) { (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | icon, id); }

// A range test, so it relies on the ending events being consecutive. Backup (13) lies just below
// the range (14 to 17), which is why the loops test EvBackup on their own as well.
bool Ends(Events e) { return e >= EvEscape && e <= EvDeactivate; }
// GetPos reports a position as one of the menu events, not as EvNone. The loops therefore treat
// EvNone, like any other event outside this range, as no position and prompt again.
bool TookPosition(Events e) { return e >= EvMenu1 && e <= EvMenu9; }

// The input state (conversation bar) of the main frame, saved for the call.
class StateScope {
public:
    // Push and pop are paired by the object's lifetime, so each return path of a service restores
    // the bar without a call of its own. The frame is held by reference and has to outlive the
    // scope.
    explicit StateScope(ZVMainFrameCore& frame) : frame_(frame) { frame_.PushState(); }
    ~StateScope() { frame_.PopState(); }
    // A copy would pop the state a second time for a single push.
    StateScope(const StateScope&) = delete;
    StateScope& operator=(const StateScope&) = delete;

private:
    ZVMainFrameCore& frame_;
};

// The first pick takes faces of any kind (a face that is not planar is refused with its own
// message) and never edge curves as edges: both switches are set for the pick and put back.
class FaceSwitches {
public:
    // The initialisers run before the body, so the caller's values are saved before the globals
    // are cleared.
    FaceSwitches() : edges_(g_bSelectingEdges), planar_(g_bSelectingPlanarFaces) {
        g_bSelectingEdges = false;
        g_bSelectingPlanarFaces = false;
    }
    // FirstPick makes this object inside its loop, so the switches are put back at the end of
    // every pass, a refused one included, and the next pass saves the caller's values again.
    ~FaceSwitches() {
        g_bSelectingEdges = edges_;
        g_bSelectingPlanarFaces = planar_;
    }
    FaceSwitches(const FaceSwitches&) = delete;
    FaceSwitches& operator=(const FaceSwitches&) = delete;

private:
    bool edges_;
    bool planar_;
};

// Turns plain kind numbers into mask types. The mask is never passed to the pick itself, so the
// caller has to keep the mask object alive until GetOneEntity has returned.
void SetKinds(ZVSystemMask& mask, std::initializer_list<int> kinds) {
    std::vector<ZVMaskTypes> types;
    for (int k : kinds) types.push_back(static_cast<ZVMaskTypes>(k));
    (void)mask.SetEntitiesQuietly(types);
}

// Separates the entities that need a second one to fix a plane from those that carry a plane of
// their own. Null gives false, as both casts then give null.
bool IsLineOrVector(const ZVEntity* e) { return dynamic_cast<const ZVLine*>(e) || dynamic_cast<const ZVVector*>(e); }

// True only for a spline that leaves its plane. A flat spline gives false and goes on to be
// treated like any other curve.
bool IsSpline3D(const ZVEntity* e) {
    const auto* spline = dynamic_cast<const ZVSpline*>(e);
    return spline && spline->Is3D();
}

// A plane matrix that can be used: finite, axes of unit length and square to each other.
bool Usable(const ZVMatrix& m) {
    // All sixteen values are checked for NaN and infinity first, so the rigid test below works on
    // real numbers only.
    double v[4][4];
    m.GetValues(v);
    for (const auto& row : v)
        for (double x : row)
            if (!std::isfinite(x)) return false;
    return m.IsRigidTransform();
}

// What every plane the input makes gets: the active attributes and the part's plane size.
struct NewPlane {
    // A size is taken only if the read returns 0 and the value is finite and above zero. A size of
    // 250 becomes the scale; a size of 0, or a failed read, leaves it at 1.0.
    explicit NewPlane(ZVPartDoc& d) : doc(d) {
        d.HandleAttrib(attrib, nullptr, true);
        double size = 1.0;
        if (d.Get(kPlaneSizeValue, size) == 0 && std::isfinite(size) && size > 0.0) scale = size;
    }
    // Creates the plane in the document's store without checking the matrix. Callers test it with
    // Usable first, since a plane made here is already part of the store.
    ZVPlane* Make(const ZVMatrix& m) const {
        return doc.GetGDoc().create<ZVPlane>(nullptr, attrib, m, scale);
    }
    ZVStore& Store() const { return doc.GetGDoc(); }

    ZVPartDoc& doc;
    ZVEntityAttrib attrib;
    double scale = 1.0;
};

// Every position asked for gives a new location in the part's store. Those that no plane took in
// (a point backed up, refused or left when the method ends) go again when the method ends: only the
// plane the input hands back may stay behind.
class LocationsMade {
public:
    LocationsMade() = default;
    LocationsMade(const LocationsMade&) = delete;
    LocationsMade& operator=(const LocationsMade&) = delete;
    // A location with a parent has been taken in by a plane and must stay, because the plane is
    // defined by it. One without a parent is forgotten. This is why the methods note every
    // location, including those that end up being used.
    ~LocationsMade() {
        for (const g_ptr<ZVLocation>& made : made_)
            if (ZVLocation* loc = made.get(); loc && !loc->Parent()) g_forget(loc);
    }
    // Null is ignored, so a caller can note the result of GetPos before it looks at the event.
    void Note(ZVLocation* loc) {
        if (loc) made_.emplace_back(loc, kPtrStandard);
    }

private:
    std::vector<g_ptr<ZVLocation>> made_;
};

// ---- the plane's chain ----------------------------------------------------------------------------

class PlaneChain {
public:
    // A null or empty prompt or menu falls back to the standard text, and a buttons value of 0 to
    // the default set. The text pointer is only passed on to the first pick, so the string must
    // outlive the chain. Attributes and plane size are read once here and serve every plane the
    // chain makes.
    PlaneChain(ZVPartDoc& doc, const char* prompt, const char* menu, unsigned long buttons, std::string* text)
        : doc_(doc), made_(doc), text_(text), buttons_(buttons ? buttons : P::kDefaultButtons) {
        prompt_ = prompt && *prompt ? std::string(prompt) : Text(P::kPlanePrompt);
        menu_ = menu && *menu ? std::string(menu) : Text(P::kPlaneMenu);
    }

    // 0 with the plane in `result`, else the event that ended the input.
    Events Run(ZVPlane*& result) {
        // Alternates between the first pick and a method. Backing out of a method's first step
        // returns to the first pick; backing out of the first pick itself ends the call with that
        // event.
        for (;;) {
            const Events e = FirstPick(result);
            // Only the first five menu events are methods. Another one, such as EvMenu6 from a
            // menu the caller supplied, is returned unchanged for the caller to act on.
            if (e >= EvMenu1 && e <= EvMenu5) {
                const Events m = Method(e, result);
                if (m == EvBackup) continue;
                return m;
            }
            return e;
        }
    }

private:
    // Goes through Remembered at every prompt, so a relative method chosen for one point is
    // already reset to 0 when the next point of the same plane is asked for.
    int& method() { return Remembered(s_planeMethod); }

    // Sorts the picked entity by type, and the order of the tests matters: a plane is returned as
    // it is, a face is measured, a 3D spline is refused, and whatever is left that is not a line
    // or vector gets a plane that follows it. Lines and vectors go on to SecondLine. Refusals loop
    // back to the pick.
    Events FirstPick(ZVPlane*& result) {
        for (;;) {
            ZVSystemMask mask;
            SetKinds(mask, {2, 3, 5, 6, 30, 27, 38, 25, 37, 43});
            FaceSwitches switches;
            zv_ptr<ZVEntity> picked;
            ZVDrawInst* inst = nullptr;
            int segment = 0;
            double t = 0.0;
            const Events e = doc_.GetOneEntity(prompt_.c_str(), picked, inst, 0, &segment, &t, nullptr, nullptr,
                                               nullptr, nullptr, text_, nullptr, menu_.c_str(), buttons_);
            if (e != EvNone) return e;
            ZVEntity* entity = picked.get();
            // The pick can end normally with nothing in hand; that counts as no answer and is
            // asked again.
            if (!entity) continue;
            if (auto* plane = dynamic_cast<ZVPlane*>(entity)) {
                result = plane;
                // Marks the result as the user's own plane rather than one made here.
                // InContextResult needs this, because the type alone does not show it.
                picked_ = true;
                return EvNone;
            }
            if (auto* face = dynamic_cast<ZVSolidFace*>(entity)) {
                // FacePlane has already shown its message when it returns false, so the loop just
                // asks again.
                if (FacePlane(picked, *face, result)) return EvNone;
                continue;
            }
            // Has to stand before the general branch below, which would otherwise try to build a
            // plane on a curve that has none.
            if (IsSpline3D(entity)) {
                Tell(P::kSpline3D);
                continue;
            }
            if (!IsLineOrVector(entity)) {
                ZVPlaneEntity* made = nullptr;
                // Three conditions have to hold: a return of 0, a plane handed back, and a matrix
                // that passes Usable. The other Create calls in the chain are tested in the same
                // way.
                if (ZVPlaneEntity::Create(made_.Store(), nullptr, made_.attrib, picked, made_.scale, 0.0, made) == 0 &&
                    made && Usable(made->GetMatrix())) {
                    result = made;
                    return EvNone;
                }
                Tell(P::kNoPlaneOnEntity);
                continue;
            }
            // The draw instance, segment and parameter of the first pick go along because they
            // decide which end of the line the plane starts from.
            const Events second = SecondLine(picked, inst, segment, t, result);
            // By now SecondLine has returned and its highlight scope has ended, so the first pick
            // starts again with nothing left selected.
            if (second == EvBackup) continue;
            return second;
        }
    }

    // The plane of a planar face at its centroid, z along its outward normal. A face of another
    // kind and a modeller failure are told; false then.
    bool FacePlane(const zv_ptr<ZVEntity>& picked, const ZVSolidFace& face, ZVPlane*& result) {
        // The result has two levels. An empty outer value means the modeller failed and its
        // outcome is reported; an empty inner value means the call worked but the face is not
        // planar. The outer one must be tested before it is dereferenced.
        const auto frame = ZVModellerFaces::PlanarFaceFrame(face.GetFace());
        if (!frame) {
            ErrorMessage(frame.outcome(), ZVModellerOperation::kPlanarFaceProperties, &doc_);
            return false;
        }
        if (!frame->has_value()) {
            Tell(P::kNotPlanarFace);
            return false;
        }
        ZVMatrix m = PlanarFaceWorldMatrix(**frame, picked);
        // The matrix is moved to display space before the check, so Usable judges the very values
        // the plane is made from.
        doc_.ActiveToDisplay(m);
        if (!Usable(m)) {
            Tell(P::kNotPlanarFace);
            return false;
        }
        result = made_.Make(m);
        return true;
    }

    // The plane through a line or vector and a second one, each from the end nearer its pick.
    Events SecondLine(const zv_ptr<ZVEntity>& first, ZVDrawInst* firstInst, int firstSegment, double firstT,
                      ZVPlane*& result) {
        // Keeps the first entity highlighted while the second is asked for, through all retries,
        // and lets go on any return.
        ZVSelectionSet shown(true, false, ZVSelectionSet::kSelectedColour);
        shown.Select(first, true);
        const std::string prompt = Text(P::kSecondLine);
        for (;;) {
            ZVSystemMask mask;
            SetKinds(mask, {2, 30});
            zv_ptr<ZVEntity> second;
            ZVDrawInst* inst = nullptr;
            int segment = 0;
            double t = 0.0;
            const Events e = doc_.GetOneEntity(prompt.c_str(), second, inst, 0, &segment, &t);
            if (e != EvNone) return e;
            if (!second.get()) continue;
            // Only receives the parameter of the end point found; what is used afterwards are the
            // two start flags.
            double endT = 0.0;
            bool firstAtStart = true, secondAtStart = true;
            ZVMathEntity::NearestEndPoint(first.get(), firstInst, firstSegment, firstT, endT, firstAtStart);
            ZVMathEntity::NearestEndPoint(second.get(), inst, segment, t, endT, secondAtStart);
            ZVPlane2Ent* made = nullptr;
            if (ZVPlane2Ent::Create(made_.Store(), nullptr, made_.attrib, first, second, made_.scale, firstAtStart,
                                    secondAtStart, made) == 0 &&
                made && Usable(made->GetMatrix())) {
                result = made;
                return EvNone;
            }
            // Only the second entity is asked for again; the first stays chosen until the user
            // backs up.
            Tell(P::kNoPlaneTwoEntities);
        }
    }

    // Run passes only EvMenu1 to EvMenu5, so the default branch is method 5.
    Events Method(Events which, ZVPlane*& result) {
        switch (which) {
            case EvMenu1: return ThreePoints(result);
            case EvMenu2: return LineAndPoint(result);
            case EvMenu3: return PlanarFace(result);
            case EvMenu4: return CPlaneAndDepth(result);
            default: return OriginAndDirection(result);
        }
    }

    // Method 1: origin, a point on X, a point in the XY plane, each earlier one marked.
    Events ThreePoints(ZVPlane*& result) {
        const unsigned prompts[3] = {P::kFirstPoint, P::kSecondPoint, P::kThirdPoint};
        LocationsMade unused;
        // One slot per step, so points already given survive a backup or a refusal at a later
        // step. Markers and slots are declared after the collector and are therefore destroyed
        // before it clears unused locations.
        g_ptr<ZVLocation> locs[3];
        ZVTempMarkerArray markers(&doc_);
        // The step equals the number of markers shown. After one point it is 1 with one marker; a
        // backup there makes it 0 and pops that marker, and another backup leaves the method.
        int step = 0;
        for (;;) {
            const std::string prompt = Text(prompts[step]);
            const Events e = doc_.GetPos(prompt.c_str(), method(), locs[step]);
            // Noted before the event is examined, so a location that comes with a backup or an
            // ending event is collected too.
            unused.Note(locs[step].get());
            if (e == EvBackup) {
                if (step == 0) return EvBackup;
                --step;
                (void)markers.Pop();
                continue;
            }
            if (Ends(e)) return e;
            if (!TookPosition(e) || !locs[step].get()) continue;
            // The first two points are marked and advance the step. The third gets no marker, as
            // the plane is tried at once.
            if (step < 2) {
                ZVCoord at;
                (void)locs[step]->GetCoord(at);
                markers.Push(at);
                ++step;
                continue;
            }
            ZVPlane3P* made = nullptr;
            if (ZVPlane3P::Create(made_.Store(), nullptr, made_.attrib, locs[0].get(), locs[1].get(), locs[2].get(),
                                  made_.scale, made) == 0 &&
                made && Usable(made->GetMatrix())) {
                result = made;
                return EvNone;
            }
            // The step stays at 2, so after collinear points only the third is asked for again; to
            // change an earlier one the user backs up.
            Tell(P::kCollinear);
        }
    }

    // Method 2: a line or vector, then a position; the plane runs through both ends of the line.
    Events LineAndPoint(ZVPlane*& result) {
        const std::string linePrompt = Text(P::kLinePrompt), pointPrompt = Text(P::kThirdPoint);
        for (;;) {
            zv_ptr<ZVEntity> line;
            ZVDrawInst* inst = nullptr;
            int segment = 0;
            double t = 0.0;
            {
                // The braces end the mask before the position prompt, so the restriction to these
                // two kinds applies to the line pick alone.
                ZVSystemMask mask;
                SetKinds(mask, {2, 30});
                const Events e = doc_.GetOneEntity(linePrompt.c_str(), line, inst, 0, &segment, &t);
                if (e != EvNone) return e;
            }
            if (!line.get()) continue;
            ZVSelectionSet shown(true, false, ZVSelectionSet::kSelectedColour);
            shown.Select(line, true);
            LocationsMade unused;
            for (;;) {
                g_ptr<ZVLocation> loc;
                const Events e = doc_.GetPos(pointPrompt.c_str(), method(), loc);
                unused.Note(loc.get());
                // Leaves the inner loop only. The highlight and the locations made for this line
                // are released, and the line is asked for again.
                if (e == EvBackup) break;
                if (Ends(e)) return e;
                if (!TookPosition(e) || !loc.get()) continue;
                double endT = 0.0;
                bool atStart = true;
                // Finds which end lies nearer the pick. That end becomes the first defining point
                // and the opposite one the second, so picking the line near its other end swaps
                // them.
                ZVMathEntity::NearestEndPoint(line.get(), inst, segment, t, endT, atStart);
                ZVStore& store = made_.Store();
                auto* near = store.create<ZVEndEntLoc>(line, atStart, segment, inst, nullptr);
                auto* far = store.create<ZVEndEntLoc>(line, !atStart, segment, inst, nullptr);
                // Both end locations are new on each attempt. After a refusal they have no plane
                // to belong to, and noting them lets the collector remove them.
                unused.Note(near);
                unused.Note(far);
                ZVPlane3P* made = nullptr;
                if (ZVPlane3P::Create(store, nullptr, made_.attrib, near, far, loc.get(), made_.scale, made) == 0 &&
                    made && Usable(made->GetMatrix())) {
                    result = made;
                    return EvNone;
                }
                Tell(P::kCollinear);
            }
        }
    }

    // Method 3: a planar face of a solid, by the planar-face question.
    Events PlanarFace(ZVPlane*& result) {
        for (;;) {
            ZVMatrix m;
            const Events e = doc_.SelectPlanarSolidFaceAndGetMatrix(m);
            if (e == EvBackup || Ends(e)) return e;
            if (e != EvNone) continue;  // refused and told: asked again
            doc_.ActiveToDisplay(m);
            if (!Usable(m)) {
                Tell(P::kNotPlanarFace);
                continue;
            }
            result = made_.Make(m);
            return EvNone;
        }
    }

    // Method 4: a construction plane by number, moved along its own z by a depth typed or taken
    // from a position.
    Events CPlaneAndDepth(ZVPlane*& result) {
        // Starting values for the two defaults kept by name below. Both are declared outside the
        // loops, so the last choice and depth are offered again after a backup or a refusal.
        int option = 1;
        double depth = 0.0;
        const ZVDefaultInt keepOption("DefinePlaneDepthOption", option);
        const ZVDefaultDouble keepDepth("DefinePlaneDepth", depth);
        const std::string numberPrompt = Text(P::kCPlaneNumber), choicePrompt = Text(P::kDepthChoice);
        const std::string choiceMenu = Text(P::kDepthMenu);
        const std::string valuePrompt = Text(P::kDepthValue), positionPrompt = Text(P::kDepthPosition);
        for (;;) {
            int number = static_cast<int>(doc_.GetCPlaneNumber());
            // The current plane's number is only a suggestion, raised to 1 because construction
            // planes are looked up from 1 upwards.
            if (number < 1) number = 1;
            const Events n = ZVPrompts::GetInput(numberPrompt.c_str(), number, nullptr,
                                                 ZVPrompts::kAccept | ZVPrompts::kBackup, nullptr, 0);
            if (n == EvBackup || Ends(n)) return n;
            if (n != EvNone) continue;
            const ZVDatabase* db = doc_.GetDatabase();
            if (number < 1 || !db || !db->GetCPlaneByNumber(static_cast<unsigned>(number))) {
                Tell(P::kNoCPlane);
                continue;
            }
            for (;;) {
                // A kept option outside 1 to 2 is replaced by 1 before it is offered; 5 becomes 1,
                // 2 stays 2.
                int choice = option >= 1 && option <= 2 ? option : 1;
                const Events c = ZVPrompts::GetInput(choicePrompt.c_str(), choiceMenu.c_str(), choice, nullptr,
                                                     0x3 | ZVPrompts::kBackup);
                // Returns to the number prompt, while a backup inside either depth prompt returns
                // to this choice.
                if (c == EvBackup) break;
                if (Ends(c)) return c;
                if (c != EvMenu1 && c != EvMenu2) continue;
                option = c;
                if (option == 1) {
                    double value = depth;
                    const Events v = ZVPrompts::GetInput(valuePrompt.c_str(), value, nullptr,
                                                         ZVPrompts::kAccept | ZVPrompts::kBackup, nullptr, 0);
                    if (v == EvBackup) continue;
                    if (Ends(v)) return v;
                    // An infinite or undefined number is not stored, so the last good depth stays
                    // as the value offered.
                    if (v != EvNone || !std::isfinite(value)) continue;
                    depth = value;
                } else {
                    ZVCoord at;
                    const Events p = doc_.GetPos(positionPrompt.c_str(), method(), at);
                    if (p == EvBackup) continue;
                    if (Ends(p)) return p;
                    if (!TookPosition(p)) continue;
                    // The plane may have gone while the position was asked for.
                    if (const ZVCPlane* cplane = CPlane(number)) {
                        ZVMatrix m = PlaneMatrix(*cplane);
                        // Expresses the position in the plane's own axes, so its z is the signed
                        // distance from the plane. With world axes and origin (0, 0, 10), the
                        // position (4, 5, 12) gives a depth of 2.
                        m.Divide(at);
                        depth = at.z();
                    }
                }
                // Looked up afresh instead of keeping a pointer across the prompts, because the
                // plane can disappear while they wait. This check also covers the position branch,
                // which leaves the depth as it was when the plane is gone.
                const ZVCPlane* cplane = CPlane(number);
                if (!cplane) {
                    Tell(P::kCPlaneGone);
                    continue;
                }
                double v[4][4];
                PlaneMatrix(*cplane).GetValues(v);
                // Row 3 holds the origin and row 2 the z axis, so only the origin moves. With z
                // (1, 0, 0), origin (10, 20, 5) and depth 3, the new origin is (13, 20, 5).
                for (int k = 0; k < 3; ++k) v[3][k] += depth * v[2][k];
                const ZVMatrix m(v);
                if (!Usable(m)) {
                    Tell(P::kCPlaneGone);
                    continue;
                }
                result = made_.Make(m);
                return EvNone;
            }
        }
    }

    // Gives null without a database, for an unknown number, and for a construction plane that has
    // no plane object, so PlaneMatrix may use GetPlane without testing it. Call it before
    // PlaneMatrix.
    const ZVCPlane* CPlane(int number) const {
        const ZVDatabase* db = doc_.GetDatabase();
        const ZVCPlane* cplane = db ? db->GetCPlaneByNumber(static_cast<unsigned>(number)) : nullptr;
        return cplane && cplane->GetPlane() ? cplane : nullptr;
    }
    static ZVMatrix PlaneMatrix(const ZVCPlane& cplane) {
        ZVMatrix m;
        cplane.GetPlane()->ToWorld(m);
        return m;
    }

    // Method 5: an origin and a point its z axis runs towards.
    Events OriginAndDirection(ZVPlane*& result) {
        const std::string originPrompt = Text(P::kOriginPoint), towardPrompt = Text(P::kDirectionPoint);
        for (;;) {
            ZVCoord origin;
            const Events o = doc_.GetPos(originPrompt.c_str(), method(), origin);
            if (o == EvBackup || Ends(o)) return o;
            if (!TookPosition(o)) continue;
            // Lives for one pass of the outer loop: the origin stays marked while the second point
            // is asked for, and the mark goes when a backup asks for a new origin.
            ZVTempMarker marker(&doc_, origin, 1);
            for (;;) {
                ZVCoord toward;
                const Events t = doc_.GetPos(towardPrompt.c_str(), method(), toward);
                if (t == EvBackup) break;
                if (Ends(t)) return t;
                if (!TookPosition(t)) continue;
                ZVMatrix m;
                // The length is tested first, so GeneratePlane is never called with two points
                // that count as the same position. Either refusal repeats only the direction
                // point.
                if ((toward - origin).Magnitude() < kMinLength ||
                    ZVPlane::GeneratePlane(origin, toward - origin, 0.0, m) != 0) {
                    Tell(P::kCoincident, ZVMB::IconError);
                    continue;
                }
                doc_.ActiveToDisplay(m);
                if (!Usable(m)) {
                    Tell(P::kCoincident, ZVMB::IconError);
                    continue;
                }
                result = made_.Make(m);
                return EvNone;
            }
        }
    }

public:
    bool Picked() const { return picked_; }

private:
    ZVPartDoc& doc_;
    NewPlane made_;
    bool picked_ = false;
    std::string* text_;
    unsigned long buttons_;
    std::string prompt_;
    std::string menu_;
};

// While a referenced part is edited in context, a plane that follows entities of that part (or
// the picked plane itself) is replaced by a plain plane on its world matrix in display space.
ZVPlane* InContextResult(ZVPartDoc& doc, ZVPlane* plane, bool picked) {
    // Outside in-context editing the plane goes back untouched, still following its definers.
    if (!doc.InContextEditing()) return plane;
    // Planes from the face, construction plane and origin methods are already plain ones on a
    // fixed matrix, so they need no replacement.
    const bool follows = picked || dynamic_cast<ZVPlaneEntity*>(plane) || dynamic_cast<ZVPlane2Ent*>(plane) ||
                         dynamic_cast<ZVPlane3P*>(plane);
    if (!follows) return plane;
    ZVMatrix m;
    plane->ToWorld(m);
    doc.ActiveToDisplay(m);
    // If the converted matrix cannot be used, the original plane is returned rather than none.
    if (!Usable(m)) return plane;
    return NewPlane(doc).Make(m);
}

// ---- the direction ---------------------------------------------------------------------------------

Events TwoPoints(ZVPartDoc& doc, ZVCoord& out) {
    // The method is cleaned once for the whole call, unlike in the plane chain, so whatever GetPos
    // leaves in it carries over from the first point to the second.
    int& method = Remembered(s_directionMethod);
    const std::string firstPrompt = Text(P::kDirFirst), secondPrompt = Text(P::kDirSecond);
    for (;;) {
        ZVCoord first;
        const Events a = doc.GetPos(firstPrompt.c_str(), method, first);
        if (a == EvBackup || Ends(a)) return a;
        if (!TookPosition(a)) continue;
        ZVTempMarker marker(&doc, first, 1);
        for (;;) {
            ZVCoord second;
            const Events b = doc.GetPos(secondPrompt.c_str(), method, second);
            if (b == EvBackup) break;
            if (Ends(b)) return b;
            if (!TookPosition(b)) continue;
            if ((second - first).Magnitude() < kMinLength) {
                Tell(P::kCoincident, ZVMB::IconError);
                continue;
            }
            // The raw difference, not a unit vector: (1, 2, 3) to (4, 6, 3) gives (3, 4, 0).
            // DefineDirection scales it to (0.6, 0.8, 0) when a unit direction is wanted.
            out = second - first;
            return EvNone;
        }
    }
}

Events KeyIn(ZVCoord& out, bool normalise) {
    const std::string prompt = Text(P::kKeyIn);
    const std::string x = Text(P::kKeyInX), y = Text(P::kKeyInY), z = Text(P::kKeyInZ);
    for (;;) {
        // Each pass starts from the direction passed in, so a refused entry is not offered again.
        ZVCoord value = out;
        const Events e = ZVPrompts::GetInput(prompt.c_str(), x.c_str(), y.c_str(), z.c_str(), value, nullptr,
                                             ZVPrompts::kAccept | ZVPrompts::kBackup, nullptr, 0);
        if (e != EvNone) return e;
        // A unit direction needs some length to divide by.
        if (normalise && !(value.Magnitude() >= kMinLength)) {
            Tell(P::kCoincident, ZVMB::IconError);
            continue;
        }
        out = value;
        return EvNone;
    }
}

Events FromView(ZVPartDoc& doc, ZVCoord& out) {
    const std::string prompt = Text(P::kViewNumber);
    for (;;) {
        int number = 0;
        const Events e = ZVPrompts::GetInput(prompt.c_str(), number, nullptr, ZVPrompts::kAccept | ZVPrompts::kBackup,
                                             nullptr, 0);
        if (e != EvNone) return e;
        const ZVDatabase* db = doc.GetDatabase();
        // The number is tested before the cast to unsigned, so 0 and negative entries never reach
        // the lookup; they get the same message as a view that does not exist.
        const ZVDispView* view = number >= 1 && db ? db->GetDispView(static_cast<unsigned>(number)) : nullptr;
        if (!view || !view->GetPlane()) {
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, P::kNoDispView,
                                             {ZVTextArg(std::to_string(number))});
            continue;
        }
        ZVMatrix m;
        view->GetPlane()->ToWorld(m);
        // A direction: the view's axes only, wherever its plane lies.
        ZVCoord d(0, 0, 1);
        m.VectorMultiply(d);
        out = d;
        return EvNone;
    }
}

Events FromEntity(ZVPartDoc& doc, ZVCoord& out) {
    const std::string prompt = Text(P::kAxisEntity);
    for (;;) {
        ZVSystemMask mask;
        // The same kinds as the first pick of a plane except 2 and 43.
        SetKinds(mask, {3, 5, 6, 30, 27, 38, 25, 37});
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        const Events e = doc.GetOneEntity(prompt.c_str(), picked, inst, 0);
        if (e != EvNone) return e;
        ZVEntity* entity = picked.get();
        if (!entity) continue;
        if (IsSpline3D(entity)) {
            Tell(P::kSpline3D);
            continue;
        }
        // The direction is the entity's local z axis turned into world space, so where on the
        // entity the user picks makes no difference.
        ZVCoord d(0, 0, 1);
        entity->VectorToWorld(d);
        out = d;
        return EvNone;
    }
}

}  // namespace

// Opens the input state, runs the chain and passes its plane through the in-context step. The
// state scope is made before the chain, so it is the last to be undone. On any event other than 0
// the caller's pointer is left alone.
Events ZVPlaneInput::DefinePlane(ZVPartDoc& doc, g_ptr<ZVPlane>& plane, const char* prompt, const char* menu,
                                 unsigned long buttons, std::string* text) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return kNoInput;
    const StateScope state(*frame);
    (void)Remembered(s_planeMethod);
    PlaneChain chain(doc, prompt, menu, buttons, text);
    ZVPlane* result = nullptr;
    const Events e = chain.Run(result);
    if (e != EvNone || !result) return e == EvNone ? kNoInput : e;
    plane.set(InContextResult(doc, result, chain.Picked()));
    return EvNone;
}

// Shows the method menu, runs the chosen method on a copy of the direction and writes the copy
// back only after all checks, so a cancelled or refused attempt leaves the caller's value as it
// was.
Events ZVPlaneInput::DefineDirection(ZVPartDoc& doc, ZVCoord& direction, bool normalise, const char* prompt) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return kNoInput;
    const StateScope state(*frame);
    (void)Remembered(s_directionMethod);
    const std::string shown = prompt && *prompt ? std::string(prompt) : Text(kDirectionPrompt);
    const std::string menu = Text(kDirectionMenu);
    // Kept outside the loop so the menu comes back with the last method as the current one after a
    // backup or a refusal.
    int choice = 1;
    for (;;) {
        int current = choice;
        const Events m = ZVPrompts::GetInput(shown.c_str(), menu.c_str(), current, nullptr, 0x1FFF);
        // Anything but the four methods ends the call with that event, a backup at the menu
        // included.
        if (m < EvMenu1 || m > EvMenu4) return m;
        choice = m;
        // The copy also carries the caller's direction into KeyIn, which offers it as the starting
        // value.
        ZVCoord d = direction;
        Events e = EvNone;
        switch (m) {
            case EvMenu1: e = TwoPoints(doc, d); break;
            case EvMenu2: e = KeyIn(d, normalise); break;
            case EvMenu3: e = FromView(doc, d); break;
            default: e = FromEntity(doc, d); break;
        }
        if (e == EvBackup) continue;
        if (e != EvNone) return e;
        if (normalise) {
            const double length = d.Magnitude();
            // Guards the division for the view and entity methods too, which do not test length
            // themselves. A refusal here returns to the method menu. A vector (0, 3, 4) has length
            // 5 and becomes (0, 0.6, 0.8).
            if (!(length >= kMinLength) || !std::isfinite(length)) {
                Tell(kCoincident, ZVMB::IconError);
                continue;
            }
            d = ZVCoord(d.x() / length, d.y() / length, d.z() / length);
        }
        direction = d;
        return EvNone;
    }
}
