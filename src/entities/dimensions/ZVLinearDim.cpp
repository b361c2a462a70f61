/*
 * Measures the distance between two points along the x axis of its own frame and lays out the
 * text, leaders, arrowheads and witness lines for it. A changed location comes in through Update,
 * which moves the frame to the first point, writes the second into the reference line and calls
 * RefreshDisplay; this measures, formats the text and rebuilds the leaders and witnesses that
 * AddToHDB, BurstTo and the tree later read. Forgetting a location can take the dimension with it,
 * so code that touches locations holds a life preserver and checks is_ghost() before going on.
 */
#include "entities/dimensions/ZVLinearDim.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVArc.h"
#include "entities/locations/ZVDiametralLoc.h"
#include "entities/locations/ZVRadialLoc.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVLdrWit.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <utility>

namespace {

namespace gfx = zv_entity_graphics;

// Lengths up to this count as zero; AttachToArc also compares a squared length with it.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

// Compares the exact type, so a location of a derived class, which follows some geometry, does not
// count as fixed. Null gives false, and callers that need a location must test for it separately.
bool IsFixedPoint(const ZVLocation* l) {
    return l && &l->type() == &ZVLocation::Type;
}

// A leader's points and blank segments while it is laid out.
struct LeaderList {
    g_array<ZVCoord> points;
    g_array<int> blanks;
    void Add(const ZVCoord& p) { points.push_back(p); }
    // A point reached by a segment that is not drawn.
    void AddBlank(const ZVCoord& p) {
        // A blank is stored as the index of the point its segment starts from: with two points in
        // the list, AddBlank notes 1, and the stretch from point 1 to point 2 is left out.
        if (!points.empty()) blanks.push_back(static_cast<int>(points.size()) - 1);
        points.push_back(p);
    }
};

}  // namespace

ZVLinearDim::ZVLinearDim() = default;

ZVLinearDim::ZVLinearDim(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m, const char* prefix,
                         const char* suffix, ZVLocation* textLocation, ZVLocation* first, ZVLocation* second,
                         unsigned char actualUnits, double actualUnitScale, double axisAngle,
                         ZVDispView* view, bool constMode3D, unsigned char creationStyle)
    : zv_stored(owner, attrib, m, actualUnits, actualUnitScale, textLocation, view, constMode3D),
      axisAngle_(axisAngle),
      creationStyle_(creationStyle) {
    // Checked before the locations are taken over, so a refused dimension never holds them.
    if (ZVWinApp::DimsMustBeAttached() && (!first || !second || IsFixedPoint(first) || IsFixedPoint(second)))
        throw g_error(kZVInvalid, "A linear dimension needs two associative points in this mode.");
    (void)SetAffixes(prefix, suffix);
    if (SetLocations(first, second) != 0)
        throw g_error(kZVInvalid, "A linear dimension could not keep its points.");
    Update(nullptr);
}

ZVLinearDim::ZVLinearDim(const ZVDimAttrib& attrib, const ZVMatrix& m, const zv_string& text,
                         unsigned char actualUnits, double actualUnitScale, const ZVCoord& textPosition,
                         const ZVRefLine& refLine)
    : zv_stored(nullptr, attrib, m, actualUnits, actualUnitScale, nullptr, nullptr, true),
      refLine_(refLine),
      axisAngle_(attrib.angle) {
    // This form has no locations at all: the reference line is given directly and Update is not
    // needed, so the text box and the layout are made here. It therefore exists only where
    // dimensions need not be attached.
    if (ZVWinApp::DimsMustBeAttached())
        throw g_error(kZVInvalid, "Free dimensions are allowed only when dimensions need not be attached.");
    textPosition_ = textPosition;
    if (!text.GetEntries().empty()) text_ = text;
    UpdateTextBox();
    RefreshDisplay();
}

void ZVLinearDim::stream(g_stream& s) {
    ZVDimension::stream(s);
    const unsigned version = s.type_version(Type);
    // In files with text version 1 the shown flags and arrow styles were stored inside each
    // witness and leader. Reading one leaves them in statics that the next one overwrites, so they
    // have to be picked up between the reads. The order of the fields is the file format and must
    // not change.
    const bool old = s.type_version(ZVText::Type) == 1;
    refLine_.stream(s);
    witness1_.stream(s, old);
    if (old && s.is_reading()) firstWitnessShown_ = ZVWitness::s_bLastDisplayed;
    witness2_.stream(s, old);
    if (old && s.is_reading()) secondWitnessShown_ = ZVWitness::s_bLastDisplayed;
    leader1_.stream(s, old);
    if (old && s.is_reading()) {
        ZVText::SetArrowStyle(ZVArrowhead::s_ucLastStyle);
        firstLeaderShown_ = ZVWitness::s_bLastDisplayed;
    }
    leader2_.stream(s, old);
    if (old && s.is_reading()) {
        secondArrowStyle_ = ZVArrowhead::s_ucLastStyle;
        secondLeaderShown_ = ZVWitness::s_bLastDisplayed;
    }
    s << loc1_ << loc2_ << axisAngle_;
    // Version 1 has no creation style; 0 makes AttachToArc refuse such a dimension, since it takes
    // 1 and 2 only.
    if (version >= 2)
        s << creationStyle_;
    else if (s.is_reading())
        creationStyle_ = 0;
}

bool ZVLinearDim::IsAttached() const {
    const ZVLocation* a = loc1_.get();
    const ZVLocation* b = loc2_.get();
    if (!a || !b) return false;
    return !ZVWinApp::DimsMustBeAttached() || (!IsFixedPoint(a) && !IsFixedPoint(b));
}

bool ZVLinearDim::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVDimension::OnAddToDocument(doc)) return false;
    // The locations report to the dimension and follow their entities from now on.
    for (zv_dim_loc_ptr* p : {&loc1_, &loc2_}) {
        // Joining the document can make a location forget itself and the dimension with it, so
        // this is tested before each pointer is used and once more at the end.
        if (is_ghost()) return false;
        ZVLocation* l = p->get();
        if (!l) continue;
        // A location owned by something else is taken over by Reparent; one that already belongs
        // here is only told about the document.
        if (l->Parent() != this)
            (void)l->Reparent(this);
        else
            l->OnAddToDocument(doc);
    }
    return !is_ghost();
}

int ZVLinearDim::SetLocations(ZVLocation* first, ZVLocation* second) {
    // Still being made: nothing refers to the dimension, nothing to undo or to tell.
    if (!molecule()) {
        loc1_.set_raw(first);
        loc2_.set_raw(second);
        return 0;
    }
    // The backup comes before the pointers change so that undo brings the old locations back.
    // Assigning a pointer can release the old location and forget the dimension, hence the life
    // preserver and the ghost test after each step; in that case 0 is returned and the caller has
    // to look at is_ghost() itself.
    backup();
    const g_life_preserver keep(this);
    loc1_ = first;
    if (is_ghost()) return 0;
    loc2_ = second;
    if (is_ghost()) return 0;
    for (ZVLocation* l : {loc1_.get(), loc2_.get()})
        if (l) (void)l->Reparent(this);
    Update(nullptr);
    if (is_ghost()) return 0;
    // Where dimensions must be attached, the first fixed point found is dropped again and
    // kZVInvalid returned. Null locations are not refused here.
    const int refused = ZVWinApp::DimsMustBeAttached() ? kZVInvalid : 0;
    for (zv_dim_loc_ptr* p : {&loc1_, &loc2_}) {
        if (!IsFixedPoint(p->get())) continue;
        if (refused == 0) continue;  // a free dimension may hang on fixed points
        *p = nullptr;
        return refused;
    }
    return 0;
}

int ZVLinearDim::SetLocation(unsigned index, ZVLocation* location) {
    if (index >= 2) return 0;
    if (const int r = SetLocationPtr(location, index == 0 ? loc1_ : loc2_); r != 0) return r;
    // Once both ends are attached again, an orphan that showed a supplied value or text goes back
    // to its measured value, unless the CorrectOrphans setting is 0.
    if (!is_ghost() && IsAttached() && ZVWinApp::GetSetting("Dimension", "CorrectOrphans", 1) != 0)
        SetUsedValueType(0);
    return 0;
}

int ZVLinearDim::AttachToArc(const zv_ptr<ZVArc>& arc, ZVDrawInst* instance, double angle) {
    // Creation style 1 makes a diametral pair of locations and 2 a radial pair; any other style, a
    // dimension outside a store or a non-finite angle gives 29 with nothing changed.
    const ZVArc* circle = arc.get();
    if (!circle || !molecule() || (creationStyle_ != 1 && creationStyle_ != 2) || !std::isfinite(angle))
        return 29;
    // Where the arc is seen: its placement through a reference or drawing instance, then its frame.
    const zv_ptr<ZVEntity> entity(const_cast<ZVArc*>(circle), kPtrStandard);
    ZVMatrix placement;
    if (ZVMathEntity::BuildWorldMatrix(entity, instance, placement) != 0) return 29;
    // The plane the dimension lies in: its frame turned back by its own axis angle.
    ZVMatrix net;
    GetNetMatrix(net);
    ZVMatrix plane = net;
    // The axis angle leads from the dimension's x axis back to the x axis of the plane it was
    // placed in, so `angle` can be read from a fixed direction however the dimension is turned
    // now.
    plane.RotateLocal(0.0, 0.0, axisAngle_);
    const double a = ZVMath::Normalize(angle);
    ZVCoord along(std::cos(a), std::sin(a), 0.0);
    plane.VectorMultiply(along);
    // The same direction in the arc's own frame (an arc seen from the back mirrors it).
    ZVCoord inArc = along;
    placement.VectorDivide(inArc);
    circle->VectorFromWorld(inArc);
    inArc.z(0.0);
    if (inArc.MagnitudeSq() <= kTiny) return 29;  // the arc's plane is seen edge-on
    const double at = ZVMath::atan3(inArc.y(), inArc.x());
    ZVStore* store = molecule();
    ZVLocation* first = nullptr;
    ZVLocation* second = nullptr;
    if (creationStyle_ == 1) {
        first = store->create<ZVDiametralLoc>(arc, true, at, instance, nullptr);
        second = store->create<ZVDiametralLoc>(arc, false, at, instance, nullptr);
    } else {
        first = store->create<ZVRadialLoc>(arc, true, at, instance, nullptr);
        second = store->create<ZVRadialLoc>(arc, false, at, instance, nullptr);
    }
    backup();
    const g_life_preserver keep(this);
    // The frame is turned so that its x axis, along which the value is measured, points at
    // `angle`. The axis angle becomes the opposite turn, so frame and axis angle together still
    // give the same plane; the two must be changed together.
    ZVMatrix turned = plane;
    turned.RotateLocal(0.0, 0.0, a);
    (void)SetNetMatrix(turned, false);
    SetAxisAngle(-a);
    if (const int r = SetLocations(first, second); r != 0 || is_ghost()) return r != 0 ? r : 29;
    // Needs the new locations and the turned frame in place. It may move a location to the other
    // side of the arc, so the layout is made again afterwards.
    CorrectRadialLocation();
    if (!is_ghost()) Update(nullptr);
    return 0;
}

void ZVLinearDim::CorrectRadialLocation() {
    auto* r1 = dynamic_cast<ZVRadialLoc*>(loc1_.get());
    auto* r2 = dynamic_cast<ZVRadialLoc*>(loc2_.get());
    if (!r1 || !r2 || !r1->GetArc().get() || r1->GetArc().get() != r2->GetArc().get()) return;
    if (r1->IsCenter() && r2->IsCenter()) return;
    // The end that is not the centre is the one to move; if neither is the centre, the second is
    // taken.
    ZVRadialLoc* loc = r2->IsCenter() ? r1 : r2;
    const ZVArc* arc = loc->GetArc().get();
    // The location's point is the model's: the arc is taken where it is in the model too.
    ZVMatrix placement;
    if (ZVMathEntity::BuildWorldMatrix(zv_ptr<ZVEntity>(const_cast<ZVArc*>(arc), kPtrStandard), nullptr,
                                       placement) != 0)
        return;
    ZVCoord p;
    if (loc->GetCoord(p) != ZVLocation::Valid) return;
    const double start = arc->GetSAngle();
    const double end = start + arc->GetDeltaAngle();
    const bool closed = arc->Closed();
    ZVCoord local = p;
    placement.Divide(local);
    arc->FromWorld(local);
    const double theta = ZVMath::atan3(local.y(), local.x());
    const bool inArc = closed || ZVMath::IsAngleBetween(theta, start, end);
    ZVCoord own = p;
    FromWorld(own);
    const double textX = GetTextPosition().x();
    // Compares the sides of the frame's y axis on which the point and the text lie; a value of
    // exactly 0 agrees with either side.
    const bool sameSide = (own.x() >= 0.0 && textX >= 0.0) || (own.x() <= 0.0 && textX <= 0.0);
    if (inArc && sameSide) return;
    const double opposite = ZVMath::Normalize(theta + ZVMath::PI);
    const bool onArc = closed || ZVMath::IsAngleBetween(opposite, start, end);
    // The point stays where it is if that is on the arc and the opposite point is not, even with
    // the text on the other side. On an arc from 0 to 90 degrees a point at 45 stays, since 225 is
    // off the arc, while a point at 225 with the text on its side moves to 45. With the text on
    // the other side it also moves when neither place is on the arc.
    if (sameSide ? onArc : (onArc || onArc == inArc)) loc->SetAngle(opposite);
}

ZVLocation* ZVLinearDim::GetLocation(int index) const {
    if (index == 0) return loc1_.get();
    if (index == 1) return loc2_.get();
    return nullptr;
}

void ZVLinearDim::SetRefLine(const ZVRefLine& line) {
    backup_geometry();
    refLine_ = line;
    RefreshDisplay();
}

void ZVLinearDim::SetAxisAngle(double angle) {
    backup_geometry();
    axisAngle_ = angle;
    RefreshDisplay();
}

void ZVLinearDim::SetAttrib(const ZVDimAttrib& attrib) {
    ZVDimension::SetAttrib(attrib);
    RefreshDisplay();
}

// ---- following the locations

void ZVLinearDim::Update(const ZVBase* changed) {
    const bool wasSuppressed = IsSuppressed();
    // Suppression is lifted first and set again below if a location that is read is still not
    // valid. A change from an object that is none of the three locations is ignored unless the
    // dimension was suppressed.
    ZVEntity::SetSuppressed(false);
    ZVLocation* base = GetBaseLoc();
    if (!wasSuppressed && changed && changed != loc1_.get() && changed != loc2_.get() && changed != base)
        return;
    const g_life_preserver keep(this);
    ZVCoord p;
    if (base && (!changed || changed == base)) {
        if (base->GetCoord(p) == ZVLocation::Lost) {
            g_forget(base);
            if (is_ghost()) return;
        } else {
            FromWorld(p);
            if (GetAutoCenter()) {
                ZVCoord c;
                (void)GetTextCenter(c);
                // The text position is not the text's centre, so their difference is added to the
                // middle of the line. For a line from 0 to 10 with the position at 3 and the
                // centre at 4, x becomes 5 + 3 - 4 = 4, which puts the centre at 5.
                p.x((refLine_.GetStart().x() + refLine_.GetEnd().x()) / 2 + textPosition_.x() - c.x());
            }
            SetTextPosition(p);
        }
    }
    if (ZVLocation* first = loc1_.get(); first && (wasSuppressed || !changed || changed == first)) {
        const ZVLocation::Result status = first->GetCoord(p);
        if (status == ZVLocation::Lost) {
            g_forget(first);
            if (is_ghost()) return;
        } else if (status != ZVLocation::Valid) {
            SetSuppressed(true);
        } else {
            // In the dimension's own frame the first point is the distance the frame has to move.
            // Outside the 3D constant mode z is dropped, which keeps the dimension in its plane.
            FromWorld(p);
            if (!Is3DConstMode()) p.z(0);
            if (ZVMath::Distance(p, ZVCoord(0, 0, 0), nullptr) > kTiny) {
                // The frame follows the first point; what is placed in it stays where it was.
                backup_matrix();
                ZVMatrix m = GetMatrix();
                m.TranslateLocal(p);
                SetMatrix(m);
                // With the frame moved by 2 along x, a text position of 7 becomes 5 and the text
                // stays where it was in the world.
                SetTextPosition(textPosition_ - p);
                // The end of the reference line is stored in frame coordinates and is stale once
                // the frame has moved, so the second location must be read below as well.
                changed = nullptr;
            }
        }
    }
    if (ZVLocation* second = loc2_.get(); second && (!changed || changed == second)) {
        const ZVLocation::Result status = second->GetCoord(p);
        if (status == ZVLocation::Lost) {
            g_forget(second);
            if (is_ghost()) return;
        } else if (status != ZVLocation::Valid) {
            SetSuppressed(true);
        } else {
            FromWorld(p);
            backup_geometry();
            refLine_.SetEnd(p);
        }
    }
    RefreshDisplay();
}

void ZVLinearDim::CalculateValue() {
    // Through drawing views the model is measured, not the sheet.
    const std::optional<double> model =
        ModelDistanceAlong(refLine_.GetStart(), refLine_.GetEnd(), loc1_.get(), loc2_.get());
    // Only the x difference counts: from (0, 0) to (30, 40) the value is 30, not 50.
    SetMeasuredValue(model ? *model : std::fabs(refLine_.GetEnd().x() - refLine_.GetStart().x()));
}

// ---- layout

void ZVLinearDim::MoveTextBy(double dx) {
    SetTextPosition(textPosition_ + ZVCoord(dx, 0, 0));
}

// Returns where the text lies: 0 left of x1, 1 between the two, 2 right of x2, and -1 when the
// comparisons place it nowhere. The text is moved along x as far as needed to clear the arrows.
// `box` holds its left edge, centre and right edge, and x1 must not exceed x2.
int ZVLinearDim::AdjustTextHorizontal(const double box[3], double allowance, bool inside, double x1,
                                      double x2) {
    const double left = box[0], centre = box[1], right = box[2];
    const double w = std::fabs(right - left);
    const auto le = [](double a, double b) { return ZVMath::CompareDoubles(a, b) <= 0; };
    if (le(x1, centre) && le(centre, x2)) {
        // Arrows inside take `allowance` from both ends. With ends 0 and 20 and an allowance of 3
        // the text has 3 to 17, so a box from 1 to 7 moves right by 2. Text wider than the room
        // left stays where it is.
        if (inside) x1 += allowance, x2 -= allowance;
        if (le(std::fabs(x2 - x1), w)) return 1;
        if (x1 - left >= -kTiny)
            MoveTextBy(x1 - left);
        else if (right - x2 >= -kTiny)
            MoveTextBy(-(right - x2));
        return 1;
    }
    if (le(centre, x1)) {
        // Arrows outside need the allowance beyond the end: with x1 = 0 and 3 allowed, a text
        // ending at -1 moves left by 2 to end at -3.
        const double limit = inside ? x1 : x1 - allowance;
        if (right - limit > kTiny) MoveTextBy(-(right - limit));
        return 0;
    }
    if (ZVMath::CompareDoubles(x2, centre) > 0) return -1;
    const double limit = inside ? x2 : x2 + allowance;
    if (limit - left > kTiny) MoveTextBy(limit - left);
    return 2;
}

void ZVLinearDim::RefreshDisplay() {
    if (LayoutHeld()) return;
    backup_geometry();
    // The order matters: the value is measured first, then formatted, which also sizes the text
    // box, and all that follows depends on that size.
    CalculateValue();
    UpdateDisplayValue();
    const double h = GetHeight();
    const double pi = ZVMath::PI;

    // The text reads from below (or, for standard 5, along the axis).
    const double axis = ZVMath::Normalize(axisAngle_);
    double textAngle = GetTextAngle();
    // Aligned text runs along the dimension line and is turned half round when the axis angle lies
    // between 135 and 225 degrees, where it would stand on its head. Text that is not aligned
    // takes the axis angle itself, which makes it level in the dimension's plane, except under
    // standard 5.
    if (GetAlignedText())
        textAngle = axis > 3 * pi / 4 && axis < 5 * pi / 4 ? pi : 0.0;
    else if (standard_ == 5)
        textAngle = axis > pi / 2 && axis < 3 * pi / 2 ? pi / 2 + axis : textAngle;
    else
        textAngle = axis;
    if (ZVMath::Normalize(textAngle) != GetTextAngle()) SetTextAngle(textAngle);

    // A solid leader shows both lines even if a leader is switched off; the switched-off one then
    // gets no arrowhead.
    const bool solid = solidLeader_;
    firstLeaderShown_ = solid || firstLeader_;
    secondLeaderShown_ = solid || secondLeader_;

    const ZVCoord s = refLine_.GetStart(), e = refLine_.GetEnd();
    ZVCoord c;
    (void)GetTextCenter(c);
    if (GetAutoCenter()) {
        MoveTextBy((s.x() + e.x()) / 2 - c.x());
    } else if (ZVLocation* base = GetBaseLoc()) {
        ZVCoord p;
        if (base->GetCoord(p) == ZVLocation::Valid) {
            FromWorld(p);
            // Puts the text back at its base location along x, undoing the shift an earlier layout
            // made to clear the arrows; otherwise such shifts would stay after the geometry had
            // changed.
            MoveTextBy(p.x() - textPosition_.x());
        }
    }

    const double tb = GetTextBreak(0);
    const unsigned char direction = GetArrowDirection();
    // Direction 0 puts the arrows inside and 2 does so where there is room: with height 2 and half
    // a text break of 5 the ends must be at least 4 * 2 + 2 * 5 = 18 apart. With other values they
    // go outside.
    const bool inside = direction == 0 || (direction == 2 && std::fabs(e.x() - s.x()) >= 4 * h + 2 * tb);

    (void)GetTextCenter(c);
    int fit = 1;
    if (!GetAutoCenter()) {
        const double box[3] = {c.x() - tb, c.x(), c.x() + tb};
        // The ends are passed in ascending order, as AdjustTextHorizontal expects. Automatically
        // centred text skips this and keeps fit 1.
        fit = e.x() >= 0 ? AdjustTextHorizontal(box, 1.5 * h, inside, 0, e.x())
                         : AdjustTextHorizontal(box, 1.5 * h, inside, e.x(), 0);
        (void)GetTextCenter(c);
    }

    // Left and right follow the geometry: a second point at negative x swaps the ends.
    const bool swapped = e.x() < 0;
    const double xL = swapped ? e.x() : s.x(), xR = swapped ? s.x() : e.x();
    const bool shownL = swapped ? secondLeaderShown_ : firstLeaderShown_;
    const bool shownR = swapped ? firstLeaderShown_ : secondLeaderShown_;
    const bool arrowL = shownL && (swapped ? secondLeader_ : firstLeader_);
    const bool arrowR = shownR && (swapped ? firstLeader_ : secondLeader_);
    const unsigned char styleL = swapped ? GetSecondArrowStyle() : GetArrowStyle();
    const unsigned char styleR = swapped ? GetArrowStyle() : GetSecondArrowStyle();
    const double sizeL = swapped ? GetSecondArrowHeight() : GetArrowHeight();
    const double sizeR = swapped ? GetArrowHeight() : GetSecondArrowHeight();

    double y = c.y();
    if (solid) {
        ZVCoord ul, ur, ll, lr;
        GetTextBox(ul, ur, ll, lr);
        y = std::min(ll.y(), lr.y()) - (IsLeaderGapValue() ? GetLeaderGap() : GetLeaderGap() * h);
    }
    const double bl = c.x() - tb, br = c.x() + tb, bc = c.x();

    // Each end: its point, where the line meets the arrow, and a first stretch of line.
    const auto start = [&](double x, double towards, bool arrow, unsigned char style, double size,
                           LeaderList& list, ZVCoord& near, ZVCoord& opposite) {
        const ZVCoord at(x, y, 0);
        // A throwaway leader in the right direction tells where the line meets the arrowhead on
        // either side; 255 is passed as the style of an end without one. The stretch covered by
        // the arrowhead is left blank, then 1.5 text heights of line follow.
        ZVLeader scratch(g_array<ZVCoord>{at, ZVCoord(x + towards, y, 0)}, ZVArrowhead());
        scratch.AlignArrow();
        const unsigned char shownStyle = arrow ? style : 255;
        scratch.GetArrowhead().GetLeaderPos(shownStyle, size, near);
        scratch.GetArrowhead().GetOppositeLeaderPos(shownStyle, size, opposite);
        list.Add(at);
        if (ZVMath::Distance(near, opposite, nullptr) > kTiny) list.AddBlank(near);
        list.Add(ZVCoord(x + (towards > 0 ? 1.5 * h : -1.5 * h), y, 0));
    };
    LeaderList L, R;
    ZVCoord Ol, Nl, Or, Nr;
    // The first letter tells the two results apart: Ol and Or are the points where the first
    // stretch leaves the arrow, Nl and Nr those on the arrow's far side, from which a line going
    // the other way starts.
    start(xL, inside ? 1 : -1, arrowL, styleL, sizeL, L, Ol, Nl);
    start(xR, inside ? -1 : 1, arrowR, styleR, sizeR, R, Or, Nr);

    const auto at = [&](double x) { return ZVCoord(x, y, 0); };
    switch (fit) {
        case 1:
            // Text between the ends: inside arrows run up to the text, or to its middle when solid
            // so that the halves meet. Outside arrows keep just their short stretches, unless a
            // solid line has to jump back over each arrow and run to the middle.
            if (inside) {
                L.Add(at(solid ? bc : bl));
                R.Add(at(solid ? bc : br));
            } else if (solid) {
                L.AddBlank(Nl);
                L.Add(at(bc));
                R.AddBlank(Nr);
                R.Add(at(bc));
            }
            break;
        case 0:
            // Text to the left of both ends: the left leader has to reach it. From its inner
            // stretch it jumps back over its arrow and runs out to the text's near edge, or to the
            // far edge when solid. With the text from -8 to -4 that is -4 or -8. If the right
            // leader is not shown, the left one first draws the span to xR as well.
            if (inside) {
                if (shownR) {
                    L.AddBlank(Nl);
                } else {
                    L.Add(at(xR));
                    L.AddBlank(Nl);
                }
            }
            L.Add(at(solid ? bl : br));
            // The right leader closes the span up to the left arrow; if the left leader is not
            // shown, the right one runs on to the text itself.
            if (shownL) {
                if (inside || solid) {
                    if (!inside) R.AddBlank(Nr);
                    R.Add(inside ? Ol : Nl);
                }
            } else if (inside) {
                R.Add(at(br));
            }
            break;
        // The mirror image of case 0, with the text to the right and the two leaders' roles
        // exchanged; a change in one case belongs in the other too.
        case 2:
            if (inside) {
                if (shownL) {
                    R.AddBlank(Nr);
                } else {
                    R.Add(at(xL));
                    R.AddBlank(Nr);
                }
            }
            R.Add(at(solid ? br : bl));
            if (shownR) {
                if (inside || solid) {
                    if (!inside) L.AddBlank(Nl);
                    L.Add(inside ? Or : Nr);
                }
            } else if (inside) {
                L.Add(at(bl));
            }
            break;
        default:
            break;
    }
    ZVLeader left(L.points, ZVArrowhead(), L.blanks), right(R.points, ZVArrowhead(), R.blanks);
    left.AlignArrow();
    right.AlignArrow();
    // Back from left and right to first and second: leader1_ belongs to the first point and takes
    // its arrow style and size when drawn.
    leader1_ = swapped ? right : left;
    leader2_ = swapped ? left : right;

    // Witness lines from the measured points to just past the dimension line.
    const double overrun = GetArrowGap() * h;
    const auto witnessEnd = [&](const ZVCoord& from, const ZVLeader& leader) {
        const ZVCoord& p = leader.GetPoint(0);
        // The witness line goes on past the dimension line, away from its point. For a point above
        // a line at y = 10 and an overrun of 1 it ends at 9; for a point below, at 11.
        return ZVCoord(p.x(), from.y() >= y ? p.y() - overrun : p.y() + overrun, 0);
    };
    const ZVCoord end1 = witnessEnd(s, leader1_), end2 = witnessEnd(e, leader2_);
    CreateWitness(witness1_, s, &end1);
    CreateWitness(witness2_, e, &end2);
    firstWitnessShown_ = firstWitness_;
    secondWitnessShown_ = secondWitness_;
    UpdateAll();
}

// ---- display

int ZVLinearDim::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVDimension::AddToHDB(false);
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    ZVGraphicsDB& db = gfx::DB();
    // Without an openable subsegment the parts go into the entity's own segment, and just what was
    // opened here is closed.
    const auto drawIn = [&](long key, const auto& draw) {
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        draw();
        if (opened) db.CloseSegment();
    };
    if (firstWitnessShown_ || secondWitnessShown_)
        drawIn(GetWitnessSegment(), [&] {
            if (firstWitnessShown_) (void)witness1_.AddToHDB();
            if (secondWitnessShown_) (void)witness2_.AddToHDB();
        });
    if (firstLeaderShown_ || secondLeaderShown_) {
        drawIn(GetLeaderSegment(), [&] {
            // The qualified call draws the leader's line alone; the arrowheads follow in their own
            // segment, and only for leaders that are switched on.
            if (firstLeaderShown_) (void)leader1_.ZVWitness::AddToHDB();
            if (secondLeaderShown_) (void)leader2_.ZVWitness::AddToHDB();
        });
        drawIn(GetArrowSegment(), [&] {
            if (firstLeaderShown_ && firstLeader_)
                (void)leader1_.AddArrowheadToHDB(GetArrowStyle(), GetArrowHeight());
            if (secondLeaderShown_ && secondLeader_)
                (void)leader2_.AddArrowheadToHDB(GetSecondArrowStyle(), GetSecondArrowHeight());
        });
    }
    return result;
}

// ---- transforms and burst

int ZVLinearDim::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                       std::vector<ZVCoord>* points2) {
    if (type == ZVS::Rigid) return ZVDimension::XForm(m, type, points, points2);
    ZVMatrix before;
    GetNetMatrix(before);
    // Under a mirror the frame only turns; the axis keeps its direction in the world, so the text
    // laid along it still reads from left to right.
    ZVCoord axis(std::cos(axisAngle_), std::sin(axisAngle_), 0);
    VectorToWorld(axis);
    if (const int r = ZVDimension::XForm(m, type, points, points2); r != 0) return r;
    // The reference line keeps its world place: old frame, the transform, then out of the new frame.
    ZVMatrix after;
    GetNetMatrix(after);
    ZVMatrix local = before;
    local *= m;
    local /= after;
    backup_geometry();
    refLine_.XForm(local);
    if (type == ZVS::Mirror) {
        // The axis angle is read again from the kept world direction in the new frame, and the
        // reference line is laid flat into the frame's plane.
        VectorFromWorld(axis);
        axisAngle_ = ZVMath::atan3(axis.y(), axis.x());
        ZVCoord s = refLine_.GetStart(), e = refLine_.GetEnd();
        s.z(0);
        e.z(0);
        refLine_.SetValues(s, e);
    }
    RefreshDisplay();
    return 0;
}

bool ZVLinearDim::InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const {
    ZVCoord start = refLine_.GetStart(), end = refLine_.GetEnd();
    ToWorld(start);
    ToWorld(end);
    // Either end of the reference line inside the polygon is enough; the text and the leaders do
    // not count.
    return ZVEntity::InBox(start, axes, polygon) || ZVEntity::InBox(end, axes, polygon);
}

int ZVLinearDim::BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) {
    // Both ends are taken to the world before anything moves, because moving the frame for the
    // start also carries the end along.
    ZVCoord start = refLine_.GetStart(), end = refLine_.GetEnd();
    ToWorld(start);
    ToWorld(end);
    const bool startInside = ZVEntity::InBox(start, axes, polygon);
    const bool endInside = ZVEntity::InBox(end, axes, polygon);
    if (!startInside && !endInside) return 0;
    if (startInside) {
        // The start keeps its place in the frame; the frame moves, and what else is placed in it
        // goes back by as much.
        ZVCoord p = start + offset;
        FromWorld(p);
        p -= refLine_.GetStart();
        if (!Is3DConstMode()) p.z(0);
        if (ZVMath::Distance(p, ZVCoord(0, 0, 0), nullptr) > kTiny) {
            backup_matrix();
            ZVMatrix m = GetMatrix();
            m.TranslateLocal(p);
            SetMatrix(m);
            SetTextPosition(textPosition_ - p);
            backup_geometry();
            // The end goes back by the frame's shift and so stays put in the world when only the
            // start is inside: a shift of 5 along x turns an end at 20 into 15. If the end is
            // inside too, it is set afresh below from its old world place plus the offset.
            refLine_.SetEnd(refLine_.GetEnd() - p);
        }
    }
    if (endInside) {
        ZVCoord p = end + offset;
        FromWorld(p);
        backup_geometry();
        refLine_.SetEnd(p);
    }
    RefreshDisplay();
    return 0;
}

int ZVLinearDim::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    ZVStore* store = molecule();
    if (!store) return 0;
    (void)ZVDimension::BurstTo(pieces);
    ZVTextAttrib a;
    ZVText::GetAttrib(a);
    ZVMatrix net;
    GetNetMatrix(net);
    const auto add = [&](ZVLdrWit* w) {
        (void)w->SetNetMatrix(net, false);
        pieces.insert(w);
    };
    const std::pair<const ZVLeader*, bool> leaders[] = {{&leader1_, firstLeaderShown_},
                                                        {&leader2_, secondLeaderShown_}};
    for (int i = 0; i < 2; ++i) {
        if (!leaders[i].second) continue;
        ZVTextAttrib la = a;
        // Each leader piece carries its own end's arrow style and height, which one shared set of
        // text attributes could not hold for both.
        la.arrowStyle = i == 0 ? GetArrowStyle() : GetSecondArrowStyle();
        la.arrowHeight = i == 0 ? GetArrowHeight() : GetSecondArrowHeight();
        const bool arrow = i == 0 ? firstLeader_ : secondLeader_;
        add(store->create<ZVLdrWit>(nullptr, la, ZVMatrix(), nullptr, *leaders[i].first, arrow));
    }
    if (firstWitnessShown_) add(store->create<ZVLdrWit>(nullptr, a, ZVMatrix(), nullptr, witness1_));
    if (secondWitnessShown_) add(store->create<ZVLdrWit>(nullptr, a, ZVMatrix(), nullptr, witness2_));
    return 0;
}

// ---- reports and export

std::string ZVLinearDim::GetTypeString() const {
    return ZVWinApp::LoadString(311);
}

int ZVLinearDim::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem(type().class_name(), item);
    ZVDimension::AddToTree(node, row);
    witness1_.AddToTree(node, node->InsertItem("First Witness", row));
    witness2_.AddToTree(node, node->InsertItem("Second Witness", row));
    leader1_.AddToTree(node, node->InsertItem("First Leader", row));
    leader2_.AddToTree(node, node->InsertItem("Second Leader", row));
    node->AddNode(node->InsertItem("First Location", row), loc1_.get());
    node->AddNode(node->InsertItem("Second Location", row), loc2_.get());
    // Unlike the rows above it, this one holds a plain number, the angle as stored.
    node->InsertItem("Axis angle from CPlane X-axis", row, axisAngle_);
    return 0;
}

int ZVLinearDim::Export(ZVStdioFile* file, unsigned char flag, int option) {
    // The base class writes aiDimInfo and adDimInfo first, which the LINDIM statement below refers
    // to. With a non-zero flag or without a file nothing more is written.
    ZVDimension::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    const auto n = [](double v) { return FormatMacroNumber(v, 0); };
    const ZVCoord& s = refLine_.GetStart();
    const ZVCoord& e = refLine_.GetEnd();
    // The modifier is recoded for the statement: 1 becomes 3, 3 becomes 2, and the rest become 1.
    const int style = modifier_ == 1 ? 3 : modifier_ == 3 ? 2 : 1;
    const ZVLevel* level = GetLevel();
    // The array is cleared and declared anew for each dimension, with the start's three
    // coordinates before the end's.
    std::string out = "CLEAR adRefLn\nDOUBLE adRefLn[0]\nARRAY adRefLn[6] = {" + n(s.x()) + ", " + n(s.y()) +
                      ", " + n(s.z()) + ", " + n(e.x()) + ", " + n(e.y()) + ", " + n(e.z()) + "}\n";
    out += "LINDIM 0.0, " + std::to_string(style) + ", , , " + n(textPosition_.x()) + ", " +
           n(textPosition_.y()) + ", " + n(textPosition_.z()) + ", , , adRefLn, 9, " +
           (level ? level->GetZVMLLevelName() : std::string()) + ", \"" + EscapeMacroString(GetFont()) +
           "\", aiDimInfo, adDimInfo, adTextAtt, anEntAtt\n\n";
    file->WriteString(out + ExtraStatement());
    return -1;
}
