// The questions that are not about entities: in which view to work, which side of a plane or of a
// pair of points, and which of two or more directions. The side and vector questions draw arrows
// on top of the model and highlight the one nearest to the cursor; a click takes it.
#include "select/ZVSelQuestions.h"

#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayAttributes.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVModellingMatrix.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "modeller/ZVModellerMath.h"
#include "select/ZVEntInputSupport.h"
#include "select/ZVGenSel.h"
#include "services/ZVWinApp.h"

#include <string>
#include <vector>

using namespace zv_entinput;

namespace {

constexpr unsigned kViewPrompt = 10043;
constexpr unsigned kViewOrAllPrompt = 10276;
constexpr unsigned long kQuestionButtons = 0x1FFF;
// Accept is the extra button here: SelPartView takes it as "all views", so the plain view question
// leaves it out and offers only back up.
constexpr unsigned long kViewAllButtons = 0x1800;
constexpr unsigned long kViewButtons = 0x1000;
constexpr float kArrowColour = 68;
constexpr float kNearColour = 69;
constexpr float kNearWeight = 3;
constexpr float kNearWeightMany = 2;

constexpr float kBarb = 0.08666025f;

// Writes the answer of SelPartView into the macro, and only while one is being recorded. A clicked
// view is written as its position counted from 1, -1 stands for all views, and 0 for a view that
// was settled without asking.
void RecordViewNumber(int number) {
    if (!ZVWinApp::IsRecording()) return;
    (void)ZVWinApp::MacroWrite("CLEAR nVP\nINT nVP = " + std::to_string(number) + "\n");
}

// The arrows of one question, in a segment of their own below the active mode's segment, drawn on
// top of the model. The segment goes with the question, however the question ends.
class Glyphs {
public:
    // `matrix`: the glyphs' modelling matrix (null: world coordinates).
    Glyphs(const ZVPartDoc& doc, const ZVMatrix* matrix) : doc_(doc) {
        // Each early return below leaves key_ at 0. The question then runs without arrows, because
        // the other methods test the key before they draw and the choice by distance needs no
        // segment.
        const long parent = doc.GetActiveModeKey();
        if (!parent) return;
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        ZVOpenSegment owner(parent);
        if (owner.Key() == kZVGFailed) return;
        // Opened while the parent is still open, so the new segment is created beneath it. The
        // attributes set next apply to this segment and are inherited by the arrow subsegments.
        ZVOpenSegment glyphs("");
        if (glyphs.Key() == kZVGFailed) return;
        key_ = glyphs.Key();
        HC_Draw_On_Top();
        db.SetVisibility("lines = on");
        // Keeps the arrows themselves from being selected in place of the model beneath them.
        db.SetSelectability("everything = off");
        db.SetColorByIndex("geometry", kArrowColour);
        if (matrix) AddToHDB(*matrix);
    }
    ~Glyphs() {
        // The key may have stopped naming a segment while the question was waiting, for example
        // when its parent was removed, so its kind is checked before the delete.
        if (key_ && ZVDisplayDB::Get().KindOf(key_) == ZVGKeyKind::Segment)
            ZVDisplayDB::Get().DeleteByKey(key_);
        doc_.UpdateTempDisplay();
    }
    // The destructor deletes the segment by key, so a copy would delete the same segment a second
    // time.
    Glyphs(const Glyphs&) = delete;
    Glyphs& operator=(const Glyphs&) = delete;

    long Key() const { return key_; }

    // An arrow in a subsegment of its own, scaled and placed by `matrix` when given.
    void AddArrow(const ZVArrowPoints& points, const ZVMatrix* matrix, double scale) {
        long key = 0;
        if (key_) {
            ZVOpenSegment owner(key_);
            ZVOpenSegment arrow("");
            if (arrow.Key() != kZVGFailed) {
                key = arrow.Key();
                ZVGraphicsDB& db = ZVDisplayDB::Get();
                if (matrix) AddToHDB(*matrix);
                if (scale != 1.0) db.ScaleObject(scale, scale, scale);
                db.InsertPolyline(std::vector<HPoint>(points.begin(), points.end()));
            }
        }
        // Recorded even when nothing could be drawn, with key 0. The arrow numbers thus stay in
        // step with the caller's shafts, and Paint passes over the zero.
        arrows_.push_back(key);
    }
    // The symbol of a plane, scaled by 2, under the glyphs' matrix.
    void AddPlaneSymbol() {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        // The symbol is optional: without the alias the arrows appear alone. It is not entered in
        // arrows_, so it never shifts an arrow's number.
        if (!key_ || !db.ShowAlias("?Plane")) return;
        ZVOpenSegment owner(key_);
        ZVOpenSegment symbol("");
        if (symbol.Key() == kZVGFailed) return;
        db.SetHeuristics("no quick moves");
        db.ScaleObject(2, 2, 2);
        db.IncludeSegment("?Plane");
    }
    // Highlights arrow `n` with `weight` and takes the highlight off the one before; -1: none.
    void Highlight(int n, float weight) {
        // Mouse moves call this over and over, mostly with the same arrow. Returning here avoids
        // repainting and a display update for each of them.
        if (n == highlighted_) return;
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        if (highlighted_ >= 0)
            Paint(highlighted_, [&] {
                // Removing the arrow's own colour lets the colour of the enclosing glyph segment
                // show again. The weight has no such value set on that segment, so it is put back
                // to 1 explicitly.
                db.UnsetColor();
                db.SetLineWeight(1);
            });
        if (n >= 0)
            Paint(n, [&] {
                db.SetColorByIndex("geometry", kNearColour);
                db.SetLineWeight(weight);
            });
        highlighted_ = n;
        doc_.UpdateTempDisplay();
    }
    void Show() const { doc_.UpdateTempDisplay(); }

private:
    // Reopens the segment of arrow `n` and runs `f` on it as the open segment. `n` must be an
    // existing arrow number, as the index is not checked; an arrow that was never drawn or whose
    // segment has gone is skipped.
    template <class F>
    void Paint(int n, F&& f) {
        const long key = arrows_[std::size_t(n)];
        if (!key || ZVDisplayDB::Get().KindOf(key) != ZVGKeyKind::Segment) return;
        ZVOpenSegment open(key);
        if (open.Key() != kZVGFailed) f();
    }

    const ZVPartDoc& doc_;
    long key_ = 0;
    std::vector<long> arrows_;
    int highlighted_ = -1;
};

// The distance from the cursor to a shaft, in the plane of the view's orientation, clamped to it.
double ShaftDistance(const ZVPartView* view, const ZVCoord& cursor, const ZVCoord& a, const ZVCoord& b) {
    // Without a view the matrix keeps its default-constructed value and the distance is still
    // measured. The parameter and foot point that MinDist also returns are not needed here.
    ZVMatrix display;
    if (view) view->GetDisplayMatrix(display);
    double t = 0.0, dist = 0.0;
    ZVCoord foot;
    (void)ZVMath::MinDist(cursor, a, b, t, foot, dist, false, &display);
    return dist;
}

// The cursor's world point and view of a move or a click.
ZVPartView* CursorOf(ZVMainFrameCore& frame, Events e, ZVCoord& point) {
    return e == EvClick ? frame.GetLastWorldPick(point) : frame.GetLastWorldCoord(point);
}

// Depends on the ending events being consecutive, from back up to deactivate. Accept is not among
// them, so a loop that gives it a meaning must test it separately.
bool IsEnding(Events e) {
    return e >= EvBackup && e <= EvDeactivate;
}

// The line from tail to tip of one arrow in world coordinates. The distance is measured to this
// and not to the drawn polyline, so it has to match the arrow of the same number.
struct Shaft {
    ZVCoord a, b;
};

// The wait of the two-arrow questions: ignores what comes before 13, ends with 13-17, follows
// the cursor with the highlight and answers the arrow a click is nearest to. On equal distances
// the later arrow wins.
Events ChooseOfTwo(ZVMainFrameCore& frame, Glyphs& glyphs, const Shaft (&shafts)[2], int& chosen) {
    for (;;) {
        const Events e = NextEvent(frame, true, false);
        if (IsEnding(e)) return e;
        if (e != EvMouseMove && e != EvClick) continue;
        ZVCoord cursor;
        const ZVPartView* view = CursorOf(frame, e, cursor);
        const double d0 = ShaftDistance(view, cursor, shafts[0].a, shafts[0].b);
        const double d1 = ShaftDistance(view, cursor, shafts[1].a, shafts[1].b);
        // With distances 2 and 5 the answer is 0; with 4 and 4 it is 1. A tie is real in
        // SelectSide: when the view looks straight along the plane's normal, both shafts shrink to
        // the same point.
        const int nearer = d0 < d1 ? 0 : 1;
        if (e == EvClick) {
            // Worked out from the click's own point and not from the highlight, so a click with no
            // mouse move before it is answered correctly. `chosen` is written only here, so an
            // ending event leaves it alone.
            chosen = nearer;
            return EvNone;
        }
        glyphs.Highlight(nearer, kNearWeight);
    }
}

void PutPrompt(ZVMainFrameCore& frame, const char* prompt, unsigned long buttons) {
    frame.SetPrompt(prompt ? prompt : "");
    frame.SetMenuText("", buttons);
}

}  // namespace

// ---- the arrows

const ZVArrowPoints& UnitArrow() {
    // One unbroken line draws the whole arrow: up the shaft to the tip, out to the first barb, in
    // to the axis, out to the second, back over the tip to the third and in again. Three barbs
    // spread around the axis keep the head visible from any direction. The head takes the last
    // quarter of the unit length.
    static const ZVArrowPoints a{HPoint(0, 0, 0),
                                 HPoint(0, 0, 1),
                                 HPoint(0.1f, 0, 0.75f),
                                 HPoint(0, 0, 0.75f),
                                 HPoint(-0.05f, kBarb, 0.75f),
                                 HPoint(0, 0, 1),
                                 HPoint(-0.05f, -kBarb, 0.75f),
                                 HPoint(0, 0, 0.75f)};
    return a;
}

// UnitArrow turned half a circle about the Y axis: x and z change sign and y stays. Its tip is at
// -1 on the same axis, so both arrows can share one matrix and one scale.
const ZVArrowPoints& OppositeUnitArrow() {
    static const ZVArrowPoints a{HPoint(0, 0, 0),
                                 HPoint(0, 0, -1),
                                 HPoint(-0.1f, 0, -0.75f),
                                 HPoint(0, 0, -0.75f),
                                 HPoint(0.05f, kBarb, -0.75f),
                                 HPoint(0, 0, -1),
                                 HPoint(0.05f, -kBarb, -0.75f),
                                 HPoint(0, 0, -0.75f)};
    return a;
}

// Maps UnitArrow onto the line between two world points. Its z runs along the direction and all
// three coordinates are multiplied by the length, so the head grows with the arrow: at length 4 it
// starts 3 from the tail and the first barb stands 0.4 off the shaft.
ZVArrowPoints BuildArrowPolyline(const ZVCoord& from, const ZVCoord& to) {
    const ZVCoord dir = to - from;
    const double length = dir.Magnitude();
    ZVArrowPoints out;
    const std::optional<ZVModellerMath::Axes> axes = ZVModellerMath::AxesFromZ(dir);
    for (std::size_t i = 0; i < out.size(); ++i) {
        ZVCoord p = from;
        // When the points coincide or a length is not finite there may be no usable axes. All
        // eight points then stay at `from`, which gives a degenerate arrow instead of invalid
        // coordinates.
        if (axes && std::isfinite(length)) {
            const HPoint& u = UnitArrow()[i];
            p = from + (axes->x * double(u.x) + axes->y * double(u.y) + axes->z * double(u.z)) * length;
        }
        out[i] = HPoint::FromDoubles(p.x(), p.y(), p.z());
    }
    return out;
}

// ---- the view

Events ZVGenSel::SelPartView(const ZVPartDoc& doc, const char* prompt, ZVPartView*& view, bool useActive,
                             bool allowAll, int* index) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame || GetActivePartDoc() != &doc) return EvNotActive;
    // Changed again only by a click, which stores the view's position counted from 0. Answers
    // given without asking leave it at 0.
    if (index) *index = 0;

    if (doc.InLayoutMode()) {
        view = doc.GetPartView(0);
        RecordViewNumber(0);
        return EvNone;
    }
    if (useActive) {
        ZVPartView* active = doc.GetPartView(-1);
        // The active view counts only if it shows the model; otherwise the document's view 0 is
        // used.
        view = active && active->IsModelView() ? active : doc.GetPartView(0);
        RecordViewNumber(0);
        return EvNone;
    }
    // With one model view there is nothing to ask.
    std::vector<ZVPartView*> models;
    for (ZVPartView* v : doc.GetViews())
        if (v && v->IsModelView()) models.push_back(v);
    if (models.size() == 1) {
        view = models.front();
        RecordViewNumber(0);
        return EvNone;
    }

    // Cleared before the wait, so the caller gets null both when the question is ended and when
    // accept asks for all views. In the second case EvAccept is what tells them apart.
    view = nullptr;
    BarScope bar(*frame);
    const std::string text = prompt && *prompt
                                 ? std::string(prompt)
                                 : ZVWinApp::LoadString(allowAll ? kViewOrAllPrompt : kViewPrompt);
    PutPrompt(*frame, text.c_str(), allowAll ? kViewAllButtons : kViewButtons);
    for (;;) {
        const Events e = NextEvent(*frame, true, false);
        if (e == EvAccept && allowAll) {
            RecordViewNumber(-1);
            return EvAccept;
        }
        if (IsEnding(e)) return e;
        if (e != EvClick) continue;
        ZVCoord point;
        ZVPartView* clicked = frame->GetLastWorldPick(point);
        const std::vector<ZVPartView*>& views = doc.GetViews();
        int number = 0;
        // The position is counted over all views of the document, not just the model views
        // gathered above. A click in the third view gives number 3 for the macro and 2 for
        // `index`.
        for (std::size_t i = 0; i < views.size(); ++i)
            if (views[i] == clicked) number = int(i) + 1;
        if (number == 0) continue;  // a view of another part, or none
        view = clicked;
        RecordViewNumber(number);
        if (index) *index = number - 1;
        return EvNone;
    }
}

// ---- the side of a plane

Events ZVGenSel::SelectSide(ZVPartDoc& doc, const char* prompt, const ZVMatrix& plane, bool& positive,
                            bool showPlane) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    BarScope bar(*frame);
    PutPrompt(*frame, prompt, kQuestionButtons);

    // One inch on the screen, whatever the zoom.
    double scale = 1.0;
    // The negated comparison also catches a NaN, which `scale <= 0.0` would let through. The
    // division below therefore always has a positive divisor.
    if (doc.Get(137, scale) != 0 || !(scale > 0.0)) scale = 1.0;
    // Dividing by the display scale cancels the zoom: if an inch is 25.4 units and the scale is 2,
    // the arrow is 12.7 units long and appears as 25.4.
    const double length = doc.ConvertInchToCurrentUnit(1.0) / scale;

    Glyphs glyphs(doc, &plane);
    if (showPlane) glyphs.AddPlaneSymbol();
    // The arrows are given in the plane's own coordinates, since the glyph segment carries the
    // plane's matrix. The positive arrow has to come first, as its number 0 is what later means
    // the positive side.
    glyphs.AddArrow(UnitArrow(), nullptr, length);
    glyphs.AddArrow(OppositeUnitArrow(), nullptr, length);
    glyphs.Show();

    // The shafts are compared with a world cursor point, so the plane's Z direction is turned into
    // world coordinates here. They repeat the two arrows above in the same order and length.
    ZVCoord origin = plane.GetOffset(), axis(0, 0, 1);
    plane.VectorMultiply(axis);
    const Shaft shafts[2] = {{origin, origin + axis * length}, {origin, origin - axis * length}};
    int chosen = 0;
    const Events e = ChooseOfTwo(*frame, glyphs, shafts, chosen);
    // The caller's value is kept when the question ends without a click.
    if (e == EvNone) positive = chosen == 0;
    return e;
}

Events ZVGenSel::SelectSide(ZVPartDoc& doc, const char* prompt, const ZVCoord& origin, const ZVCoord& toward,
                            bool& positive, bool showPlane) {
    ZVMatrix plane;
    // Coinciding points leave the plain top view (MatrixVector makes the identity).
    (void)ZVMath::MatrixVector(origin, toward, plane);
    return SelectSide(doc, prompt, plane, positive, showPlane);
}

// Shows one arrow for each pair of points and waits for a confirmation. Moves and clicks are
// passed over; accept is the event that returns EvNone.
Events ZVGenSel::SelectSide(ZVPartDoc& doc, const char* prompt, const std::vector<ZVCoord>& origins,
                            const std::vector<ZVCoord>& towards, bool& answer) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    BarScope bar(*frame);
    PutPrompt(*frame, prompt, kQuestionButtons);
    Glyphs glyphs(doc, nullptr);
    // Stops at the shorter list, so points without a partner draw nothing.
    for (std::size_t i = 0; i < origins.size() && i < towards.size(); ++i) {
        ZVMatrix m;
        (void)ZVMath::MatrixVector(origins[i], towards[i], m);
        glyphs.AddArrow(UnitArrow(), &m, 1.0);
    }
    glyphs.Show();
    answer = true;
    for (;;) {
        const Events e = NextEvent(*frame, true, false);
        if (e == EvAccept) return EvNone;
        if (IsEnding(e)) return e;
    }
}

// ---- one of two or of many vectors

Events ZVGenSel::SelectVector(ZVPartDoc& doc, const char* prompt, const ZVCoord& origin, const ZVCoord& end1,
                              const ZVCoord& end2, bool& first) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    BarScope bar(*frame);
    PutPrompt(*frame, prompt, kQuestionButtons);
    Glyphs glyphs(doc, nullptr);
    // These arrows are built in world coordinates from the origin to each end, so they need
    // neither matrix nor scale, and the shafts below are the same point pairs.
    glyphs.AddArrow(BuildArrowPolyline(origin, end1), nullptr, 1.0);
    glyphs.AddArrow(BuildArrowPolyline(origin, end2), nullptr, 1.0);
    glyphs.Show();
    const Shaft shafts[2] = {{origin, end1}, {origin, end2}};
    int chosen = 0;
    const Events e = ChooseOfTwo(*frame, glyphs, shafts, chosen);
    if (e == EvNone) first = chosen == 0;
    return e;
}

// Like the two-arrow question but for any number of arrows, with two differences: accept also ends
// it, and `index` follows the cursor. After accept it holds the arrow last found nearest, or -1 if
// the cursor was never evaluated.
Events ZVGenSel::SelectVectors(ZVPartDoc& doc, const char* prompt, const std::vector<ZVCoord>& origins,
                               const std::vector<ZVCoord>& ends, int& index) {
    index = -1;
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    BarScope bar(*frame);
    PutPrompt(*frame, prompt, kQuestionButtons);
    Glyphs glyphs(doc, nullptr);
    std::vector<Shaft> shafts;
    for (std::size_t i = 0; i < origins.size() && i < ends.size(); ++i) {
        glyphs.AddArrow(BuildArrowPolyline(origins[i], ends[i]), nullptr, 1.0);
        shafts.push_back({origins[i], ends[i]});
    }
    glyphs.Show();
    for (;;) {
        const Events e = NextEvent(*frame, true, false);
        if (e >= EvAccept && e <= EvDeactivate) return e;
        // With no arrows there is nothing to be nearest to; the loop then waits for an ending
        // event and `index` stays -1.
        if ((e != EvMouseMove && e != EvClick) || shafts.empty()) continue;
        ZVCoord cursor;
        const ZVPartView* view = CursorOf(*frame, e, cursor);
        int nearest = 0;
        double best = ShaftDistance(view, cursor, shafts[0].a, shafts[0].b);
        for (std::size_t i = 1; i < shafts.size(); ++i) {
            const double d = ShaftDistance(view, cursor, shafts[i].a, shafts[i].b);
            // The strict comparison keeps the earlier arrow on a tie, the reverse of ChooseOfTwo:
            // distances 3, 3 and 5 give index 0.
            if (d < best) best = d, nearest = int(i);
        }
        index = nearest;
        if (e == EvClick) return EvNone;
        glyphs.Highlight(nearest, kNearWeightMany);
    }
}
