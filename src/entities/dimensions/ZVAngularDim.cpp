/*
 * Lays out and draws a dimension for the angle between two reference lines, in a frame whose
 * origin is moved to their intersection. Four locations can feed the line ends: Update copies
 * their world coordinates into the frame and calls RefreshDisplay, which derives the value, the
 * text place, the leader arcs and the witness lines. Drawing and bursting read what that layout
 * stored, so a change to a line end, the inner flag or the attributes has to end in
 * RefreshDisplay.
 */
#include "entities/dimensions/ZVAngularDim.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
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

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

namespace gfx = zv_entity_graphics;

constexpr double kTiny = 4.440892098500626e-16;  // 2^-51
constexpr double kPlacementTol = 0.00001;        // angle sums against the value

// Compares the exact type, so a location of a derived class does not count as fixed, and neither
// does null.
bool IsFixedPoint(const ZVLocation* l) {
    return l && &l->type() == &ZVLocation::Type;
}
double N(double a) {
    return ZVMath::Normalize(a);
}
double Angle(const ZVCoord& v) {
    return ZVMath::atan3(v.y(), v.x());
}
double Length2D(const ZVCoord& v) {
    return std::hypot(v.x(), v.y());
}
// Polar to Cartesian about the frame's origin; it gives points on the dimension arc only once
// RefreshDisplay has moved the vertex there.
ZVCoord At(double angle, double r) {
    ZVCoord p;
    ZVMath::PointAtAngleDist(ZVCoord(0, 0, 0), angle, r, p);
    return p;
}

}  // namespace

ZVAngularDim::ZVAngularDim() = default;

ZVAngularDim::ZVAngularDim(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m, const char* prefix,
                           const char* suffix, ZVLocation* textLocation, ZVLocation* l0, ZVLocation* l1,
                           ZVLocation* l2, ZVLocation* l3, bool innerAngle, ZVDispView* view)
    : zv_stored(owner, attrib, m, ZVMath::kRadian, 1.0, textLocation, view, false), inner_(innerAngle) {
    // Checked before SetLocations, so that a missing or fixed point is refused before the
    // dimension takes hold of any of the four.
    if (ZVWinApp::DimsMustBeAttached())
        for (const ZVLocation* l : {l0, l1, l2, l3})
            if (!l || IsFixedPoint(l))
                throw g_error(kZVInvalid, "An angular dimension needs four associative points in this mode.");
    useDual_ = false;
    (void)SetAffixes(prefix, suffix);
    if (SetLocations(l0, l1, l2, l3) != 0)
        throw g_error(kZVInvalid, "An angular dimension could not keep its points.");
    // Outside a store SetLocations returns before its own Update, so the first layout has to be
    // started here.
    Update(nullptr);
}

ZVAngularDim::ZVAngularDim(const ZVDimAttrib& attrib, const ZVMatrix& m, const ZVCoord& textPosition,
                           const ZVRefLine& first, const ZVRefLine& second, bool innerAngle)
    : zv_stored(nullptr, attrib, m, ZVMath::kRadian, 1.0, nullptr, nullptr, true),
      ref1_(first),
      ref2_(second),
      inner_(innerAngle) {
    if (ZVWinApp::DimsMustBeAttached())
        throw g_error(kZVInvalid, "Free dimensions are allowed only when dimensions need not be attached.");
    useDual_ = false;
    textPosition_ = textPosition;
    // The layout measures the text box to place the text and the arcs, so the box must be up to
    // date before it runs.
    UpdateTextBox();
    RefreshDisplay();
}

// The order of the calls is the file format. In version 1 the shown flags and arrow styles travel
// inside the witness and arc records, and reading one leaves them in static members. Each is
// therefore copied out directly after its record, before the next read overwrites it.
void ZVAngularDim::stream(g_stream& s) {
    ZVDimension::stream(s);
    const bool old = s.type_version(ZVText::Type) == 1;
    ref1_.stream(s);
    ref2_.stream(s);
    witness1_.stream(s, old);
    if (old && s.is_reading()) firstWitnessShown_ = ZVWitness::s_bLastDisplayed;
    witness2_.stream(s, old);
    if (old && s.is_reading()) secondWitnessShown_ = ZVWitness::s_bLastDisplayed;
    arc1_.stream(s, old);
    if (old && s.is_reading()) {
        ZVText::SetArrowStyle(ZVArrowhead::s_ucLastStyle);
        firstLeaderShown_ = ZVWitnessArc::s_bLastDisplayed;
    }
    arc2_.stream(s, old);
    if (old && s.is_reading()) {
        secondArrowStyle_ = ZVArrowhead::s_ucLastStyle;
        secondLeaderShown_ = ZVWitnessArc::s_bLastDisplayed;
    }
    for (zv_dim_loc_ptr& p : locs_) s << p;
    s << inner_;
}

// True only with all four locations present; a fixed point counts as an attachment unless
// dimensions must be attached.
bool ZVAngularDim::IsAttached() const {
    for (const zv_dim_loc_ptr& p : locs_) {
        const ZVLocation* l = p.get();
        if (!l || (ZVWinApp::DimsMustBeAttached() && IsFixedPoint(l))) return false;
    }
    return true;
}

bool ZVAngularDim::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVDimension::OnAddToDocument(doc)) return false;
    for (zv_dim_loc_ptr& p : locs_) {
        if (is_ghost()) return false;
        ZVLocation* l = p.get();
        if (!l) continue;
        // A location that already belongs to this dimension is not reparented, so the document
        // call is passed on to it directly.
        if (l->Parent() != this)
            (void)l->Reparent(this);
        else
            l->OnAddToDocument(doc);
    }
    return !is_ghost();
}

// The first two locations give the start and end of the first reference line, the last two those
// of the second. Outside a store the pointers are only set and no layout follows; inside one the
// lines are read again and the display refreshed.
int ZVAngularDim::SetLocations(ZVLocation* l0, ZVLocation* l1, ZVLocation* l2, ZVLocation* l3) {
    ZVLocation* given[4] = {l0, l1, l2, l3};
    if (!molecule()) {
        for (int i = 0; i < 4; ++i) locs_[i].set_raw(given[i]);
        return 0;
    }
    backup();
    // Assigning a pointer can turn this dimension into a ghost; the preserver keeps the object
    // usable until the method returns, and the ghost checks stop the work early.
    const g_life_preserver keep(this);
    for (int i = 0; i < 4; ++i) {
        locs_[i] = given[i];
        if (is_ghost()) return 0;
    }
    for (zv_dim_loc_ptr& p : locs_)
        if (ZVLocation* l = p.get()) (void)l->Reparent(this);
    Update(nullptr);
    if (is_ghost()) return 0;
    if (ZVWinApp::DimsMustBeAttached())
        for (zv_dim_loc_ptr& p : locs_)
            if (IsFixedPoint(p.get())) {
                // Update has already run, so the line ends keep the coordinates of the dropped
                // point; the constructor turns the returned code into an exception.
                p = nullptr;
                return kZVInvalid;
            }
    if (!is_ghost() && IsAttached() && ZVWinApp::GetSetting("Dimension", "CorrectOrphans", 1) != 0)
        SetUsedValueType(0);
    return 0;
}

int ZVAngularDim::SetLocation(unsigned index, ZVLocation* location) {
    // A negative index arrives as a large unsigned number and is ignored here too, with 0 as the
    // result.
    if (index >= 4) return 0;
    return SetLocationPtr(location, locs_[index]);
}

ZVLocation* ZVAngularDim::GetLocation(int index) const {
    return index >= 0 && index < 4 ? locs_[index].get() : nullptr;
}

void ZVAngularDim::SetInnerAngle(bool inner) {
    // Leaving early spares a needless backup and layout when the flag does not change.
    if (inner == inner_) return;
    backup_geometry();
    inner_ = inner;
    RefreshDisplay();
}

void ZVAngularDim::SetAttrib(const ZVDimAttrib& attrib) {
    ZVDimension::SetAttrib(attrib);
    backup_geometry();
    // The base class has just taken over the attributes, so dual values are switched off again
    // after it, as in the constructors.
    useDual_ = false;
    RefreshDisplay();
}

// ---- following the locations

void ZVAngularDim::Update(const ZVBase* changed) {
    // A suppressed dimension may hold line ends that could not be read earlier, so after
    // suppression all four locations are read, whichever one changed. The flag is cleared first
    // and set again below if a location still gives no valid point.
    const bool wasSuppressed = IsSuppressed();
    ZVEntity::SetSuppressed(false);
    ZVLocation* base = GetBaseLoc();
    const bool mine = std::any_of(std::begin(locs_), std::end(locs_),
                                  [&](const zv_dim_loc_ptr& p) { return changed == p.get(); });
    if (!wasSuppressed && changed && changed != base && !mine) return;
    const g_life_preserver keep(this);
    ZVCoord p;
    for (int i = 0; i < 4; ++i) {
        ZVLocation* l = locs_[i].get();
        if (!l || (!wasSuppressed && changed && changed != l)) continue;
        const ZVLocation::Result status = l->GetCoord(p);
        // The line end keeps its last coordinates when its location is lost. Forgetting the
        // location can make this dimension a ghost, hence the check before the loop goes on.
        if (status == ZVLocation::Lost) {
            g_forget(l);
            if (is_ghost()) return;
            continue;
        }
        if (status != ZVLocation::Valid) {
            SetSuppressed(true);
            continue;
        }
        FromWorld(p);
        if (!Is3DConstMode()) p.z(0);
        backup_geometry();
        // Index 0 and 1 are the start and end of the first line, 2 and 3 those of the second: for
        // i = 3, i < 2 fails and i % 2 is 1, so the end of ref2_ is set.
        ZVRefLine& line = i < 2 ? ref1_ : ref2_;
        if (i % 2 == 0)
            line.SetStart(p);
        else
            line.SetEnd(p);
    }
    if (base && (!changed || changed == base)) {
        if (base->GetCoord(p) == ZVLocation::Lost) {
            g_forget(base);
            if (is_ghost()) return;
        } else {
            FromWorld(p);
            p.z(0);
            SetTextPosition(p);
        }
    }
    RefreshDisplay();
    // RefreshDisplay returns early for a held layout or parallel lines, without its own UpdateAll,
    // so the call is made here as well.
    UpdateAll();
}

// ---- layout

void ZVAngularDim::PositionText(double phi) {
    const double h = GetHeight();
    ZVCoord p = textPosition_;
    if (ZVLocation* base = GetBaseLoc()) {
        ZVCoord q;
        if (base->GetCoord(q) == ZVLocation::Valid) {
            FromWorld(q);
            p = q;
        }
    }
    p.z(0);
    const double tau = Angle(p);
    const double radius = std::max(Length2D(p), 2 * h);
    double angle = tau;
    if (GetAutoCenter()) {
        angle = phi;
        // Centred text goes on the bisector, or on its extension through the vertex when it lies
        // in the half turned away. With phi at 45 degrees, a text at 200 lies between 135 and 315
        // and goes to 225.
        if (ZVMath::IsAngleBetween(tau, N(phi + ZVMath::PI / 2), N(phi - ZVMath::PI / 2)))
            angle = N(phi + ZVMath::PI);
    }
    ZVCoord at = At(angle, radius);
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    const double half = ZVMath::Distance(ll, lr, nullptr) / 2;
    if (GetHorAlign() == 0)
        at.x(at.x() - half);
    else if (GetHorAlign() == 2)
        at.x(at.x() + half);
    SetTextPosition(at);
}

// Finds where the text lies by adding its angular distances to the two lines: inside the sector
// they sum to the measured value. For lines at 0 and 60 degrees, a text at 20 gives 20 + 40 = 60,
// in the sector. At 200 the sum fits only with both lines turned by 180, so `flip` is set as well.
// At 100 neither fits, and `side` tells which end is passed: false beyond the end of the
// counterclockwise sweep, true before its start.
void ZVAngularDim::TextToAnglePlacement(double ta, double t0, double t1, double phi, bool small,
                                        bool& inSector, bool& flip, bool& side) const {
    // Unsigned distance from the text to direction `a`, the short way round, so never more than
    // half a turn.
    const auto F = [&](double a) {
        const double d = N(a - ta);
        return d > ZVMath::PI ? 2 * ZVMath::PI - d : d;
    };
    const double m = GetMeasuredValue(), pi = ZVMath::PI;
    const auto same = [](double a, double b) { return ZVMath::CompareDoubles(a, b, kPlacementTol) == 0; };
    inSector = false;
    flip = false;
    side = false;
    if (inner_) {
        if (same(F(t0) + F(t1), m)) {
            inSector = true;
        } else if (same(F(t0 + pi) + F(t1 + pi), m)) {
            inSector = true;
            flip = true;
        } else {
            flip = F(phi) > pi / 2;
            const double k = flip ? pi : 0.0;
            side = F(t1 + k) <= F(t0 + k) ? !small : small;
        }
    } else if (!same(F(t0) + F(t1), 2 * pi - m)) {
        // An outer angle exceeds half a turn, where the short distances need not add up to it. The
        // test is therefore made on the gap that remains, and the text is in the sector when it is
        // not in that gap.
        inSector = true;
    } else {
        side = F(t1) > F(t0) ? !small : small;
    }
}

// Only an inner angle can have its arrows outside. Direction 2 decides by room: the chord between
// the arrow tips must exceed two text heights plus the text's break. With height 0.125 and a break
// of 0.5, that is more than 0.75.
bool ZVAngularDim::ArrowsInside(double ta, const ZVCoord& e0, const ZVCoord& e1) const {
    if (!inner_) return true;
    switch (GetArrowDirection()) {
        case 1:
            return false;
        case 2:
            return ZVMath::Distance(e0, e1, nullptr) > 2 * GetHeight() + GetTextBreak(N(ta + ZVMath::PI / 2));
        default:
            return true;
    }
}

// Gives the arc angles at which the leaders stop for the text. A break of 0.5 at radius 2 is
// asin(0.25), about 14.5 degrees to each side of the text. With a solid leader it also changes
// `r`, so whatever depends on the radius must be computed after this call.
void ZVAngularDim::GetTextBoxAngles(double ta, double& r, bool inSector, double& tb0, double& tb1) const {
    double s = r > 0 ? GetTextBreak(N(ta + ZVMath::PI / 2)) / r : 1.0;
    // The reciprocal keeps the argument of asin within 1 when the text is wider than the radius.
    if (std::fabs(s) > 1) s = 1 / s;
    const double w = N(std::asin(s));
    tb0 = ta - w;
    tb1 = ta + w;
    if (tb0 > tb1) std::swap(tb0, tb1);
    if (!solidLeader_) return;
    ZVCoord c;
    (void)GetTextCenter(c);
    const double gamma = Angle(c);
    const double g = IsLeaderGapValue() ? GetLeaderGap() : GetLeaderGap() * GetHeight();
    // The solid leader runs below the text: nearer to the vertex when the text is in the upper
    // half, farther from it otherwise.
    if (ZVMath::IsAngleBetween(ta, ZVMath::MinAngleRad, ZVMath::PI1_0))
        r = r - GetTextBreak(gamma) - g;
    else
        r = r + GetTextBreak(gamma) + g;
    if (inSector) {
        // In the sector the gap shrinks to almost nothing, so both arcs meet under the text.
        // Outside it the two limits change places below, so that a tail runs on to the far edge of
        // the text instead of stopping at the near one.
        tb0 = gamma - ZVMath::MinAngleRad;
        tb1 = gamma + ZVMath::MinAngleRad;
    } else {
        tb0 = N(ta + w);
        tb1 = N(ta - w);
    }
}

// Extends the reference line from its end nearer the arc to `end`, leaving the witness gap at the
// start and overshooting by the arrow gap. For a line from 0.5 to 1 and an arc at 2, with height
// 0.125, witness gap 0.5 and arrow gap 1, it runs from 1.0625 to 2.125. The points are cleared
// first, so an early return leaves a witness with no points.
void ZVAngularDim::MakeWitness(ZVWitness& witness, const ZVCoord& p0, const ZVCoord& p1,
                               const ZVCoord& end) const {
    witness.ClearPoints();
    witness.ClearBlanks();
    const double h = GetHeight();
    const double g = h * GetWitnessGap();
    const ZVCoord a = p0 - end, b = p1 - end;
    if (a.x() * b.x() + a.y() * b.y() <= 0) return;  // the arc ends on the line itself
    const double d0 = Length2D(a), d1 = Length2D(b);
    const ZVCoord& near = d0 < d1 ? p0 : p1;
    const ZVCoord& far = d0 < d1 ? p1 : p0;
    if (std::min(d0, d1) <= g) return;
    ZVCoord v = near - far;
    const double len = Length2D(v);
    if (!(len > 0)) return;
    v = v * (g / len);
    const ZVCoord first = near + v;
    ZVCoord second = end;
    // With a witness gap of 0, `g` is 0 and `v` has no length, so the overshoot cannot be scaled
    // from it and the line stops on the arc.
    if (GetWitnessGap() != 0) second = end + v * (h * GetArrowGap() / g);
    witness.SetValues(g_array<ZVCoord>{first, second}, nullptr);
}

// Runs in a fixed order: vertex to the origin, value, text, placement, radius, then arcs,
// arrowheads and witness lines, each built on the ones before. When the layout is held, a line has
// no length or the lines are parallel, it returns and the earlier value and arcs stay.
void ZVAngularDim::RefreshDisplay() {
    if (LayoutHeld()) return;
    backup_geometry();
    const double pi = ZVMath::PI, h = GetHeight();
    firstWitnessShown_ = firstWitness_;
    secondWitnessShown_ = secondWitness_;
    firstLeaderShown_ = solidLeader_ || firstLeader_;
    secondLeaderShown_ = solidLeader_ || secondLeader_;

    ZVCoord P0 = ref1_.GetStart(), P1 = ref1_.GetEnd(), Q0 = ref2_.GetStart(), Q1 = ref2_.GetEnd();
    for (ZVCoord* p : {&P0, &P1, &Q0, &Q1}) p->z(0);
    // A line without length has no direction: nothing to measure.
    if (!(Length2D(P1 - P0) > kTiny) || !(Length2D(Q1 - Q0) > kTiny)) return;
    ZVCoord X;
    if (ZVMath::Intersect(P0, P1, Q0, Q1, X, nullptr, nullptr, nullptr) != 0) return;  // parallel
    if (!std::isfinite(X.x()) || !std::isfinite(X.y())) return;
    if (!Is3DConstMode()) X.z(0);
    if (ZVMath::Distance(X, ZVCoord(0, 0, 0), nullptr) > kTiny) {
        // The vertex becomes the origin; what is placed in the frame stays where it was.
        for (ZVCoord* p : {&P0, &P1, &Q0, &Q1}) *p = *p - X;
        ref1_.SetValues(P0, P1);
        ref2_.SetValues(Q0, Q1);
        backup_matrix();
        ZVMatrix m = GetMatrix();
        // Subtracting X from the local points and moving the frame by X cancel out in world. With
        // X at (2, 1), a line end at (5, 1) becomes (3, 0) in a frame moved by (2, 1).
        m.TranslateLocal(X);
        SetMatrix(m);
        SetTextPosition(textPosition_ - X);
    }

    double t0 = Angle(P1 - P0), t1 = Angle(Q1 - Q0);
    const double delta = N(t1 - t0);
    const bool small = delta <= pi;
    double phi = N((t0 + t1) / 2);
    // The plain mean of two directions can point the wrong way across zero. For 350 and 20 degrees
    // it is 185; the inner angle is 30, so the mean is turned to 5, while the outer angle keeps
    // 185.
    if ((small == (t0 > t1)) == inner_) phi = N(phi + pi);
    SetMeasuredValue(small != inner_ ? 2 * pi - delta : delta);
    // True when the measured angle runs counterclockwise from the first line to the second; the
    // arc cases below mirror each other on it.
    const bool forward = small == inner_;
    UpdateDisplayValue();

    PositionText(phi);
    ZVCoord c;
    (void)GetTextCenter(c);
    double ta = Angle(c);
    double textAngle = 0.0;
    if (GetAlignedText())
        textAngle = ZVMath::IsAngleBetween(ta, pi, 2 * pi) ? N(ta + pi / 2) : N(ta - pi / 2);
    if (textAngle != GetTextAngle()) SetTextAngle(textAngle);
    (void)GetTextCenter(c);
    ta = Angle(c);
    double r = Length2D(c);

    bool inSector = false, flip = false, side = false;
    TextToAnglePlacement(ta, t0, t1, phi, small, inSector, flip, side);
    // The text is in the opposite sector, which has the same value, so the whole arc is laid out
    // on the lines' extensions.
    if (flip) {
        t0 = N(t0 + pi);
        t1 = N(t1 + pi);
        phi = N(phi + pi);
    }
    ZVCoord e0 = At(t0, r), e1 = At(t1, r);
    const bool inside = ArrowsInside(ta, e0, e1);

    // The arrows' sizes as angles on the arc.
    const auto arrowAngle = [&](bool shown, unsigned char style, double size, bool opposite) {
        if (!shown || r <= 0) return 0.0;
        ZVCoord p;
        ZVArrowhead a;
        if (opposite)
            a.GetOppositeLeaderPos(style, size, p);
        else
            a.GetLeaderPos(style, size, p);
        // The length that the arrowhead takes from the leader, as an angle: 0.2 at radius 2 is
        // about 5.7 degrees. Leaders begin or end that far from the line.
        return std::atan2(std::fabs(p.x()), r);
    };
    const bool arrow1 = firstLeaderShown_ && firstLeader_, arrow2 = secondLeaderShown_ && secondLeader_;
    double tb0 = 0, tb1 = 0;
    GetTextBoxAngles(ta, r, inSector, tb0, tb1);
    const double a1 = arrowAngle(arrow1, GetArrowStyle(), GetArrowHeight(), false);
    const double a1o = arrowAngle(arrow1, GetArrowStyle(), GetArrowHeight(), true);
    const double a2 = arrowAngle(arrow2, GetSecondArrowStyle(), GetSecondArrowHeight(), false);
    const double a2o = arrowAngle(arrow2, GetSecondArrowStyle(), GetSecondArrowHeight(), true);
    // The radius may have changed for a solid leader, so the arrow tips are placed again before
    // arrowheads and witness lines use them.
    e0 = At(t0, r);
    e1 = At(t1, r);

    double x = 0;
    if (!inside) {
        // Outside arrows get tails two text heights long: height 0.125 at radius 2 gives
        // asin(0.125), about 7.2 degrees.
        double s = r > 0 ? 2 * h / r : 1.0;
        if (std::fabs(s) > 1) s = 1 / s;
        x = N(std::asin(s));
    }
    // True when `to` lies behind `from`, which means the text covers the arrow; the leader then
    // goes to the other edge of the text, or keeps its plain tail length.
    const auto over = [&](double from, double to) { return N(to - from) > pi; };
    const auto arc = [&](ZVLeaderArc& leader, double from, double to) {
        // The minimum keeps a leader whose ends coincide from getting a sweep of zero.
        leader.SetValues(ZVCoord(0, 0, 0), r, N(from), std::max(N(to - from), ZVMath::MinAngleRad));
    };
    // Here and below arc1_ belongs to the first line and arc2_ to the second. With lines at 0 and
    // 60, arrow angles of 3 and text from 15 to 25, the leaders run from 3 to 15 and from 25 to
    // 57.
    if (inside && inSector) {
        if (forward) {
            arc(arc1_, t0 + a1, over(t0 + a1, tb0) ? tb1 : tb0);
            arc(arc2_, over(tb1, t1 - a2) ? tb0 : tb1, t1 - a2);
        } else {
            arc(arc1_, over(tb1, t0 - a1) ? tb0 : tb1, t0 - a1);
            arc(arc2_, t1 + a2, over(t1 + a2, tb0) ? tb1 : tb0);
        }
    } else if (inside && !side) {
        if (forward) {
            arc(arc1_, t0 + a1, t1 - a2);
            arc(arc2_, t1 + a2o, tb0);
        } else {
            arc(arc1_, t0 + a1o, tb0);
            arc(arc2_, t1 + a2, t0 - a1);
        }
    } else if (inside) {
        if (forward) {
            arc(arc1_, tb1, t0 - a1o);
            arc(arc2_, t0 + a1, t1 - a2);
        } else {
            arc(arc1_, t1 + a2, t0 - a1);
            arc(arc2_, tb1, t1 - a2o);
        }
    } else if (inSector) {
        if (forward) {
            arc(arc1_, t0 - x, t0 - a1);
            arc(arc2_, t1 + a2, t1 + x);
        } else {
            arc(arc1_, t0 + a1, t0 + x);
            arc(arc2_, t1 - x, t1 - a2);
        }
    } else if (!side) {
        if (forward) {
            arc(arc1_, t0 - x, t0 - a1);
            arc(arc2_, t1 + a2, over(t1 + a2, tb0) ? t1 + x : tb0);
        } else {
            arc(arc1_, t0 + a1, over(t0 + a1, tb0) ? t0 + x : tb0);
            arc(arc2_, t1 - x, t1 - a2);
        }
    } else {
        if (forward) {
            arc(arc1_, over(tb1, t0 - a1) ? t0 - x : tb1, t0 - a1);
            arc(arc2_, t1 + a2, t1 + x);
        } else {
            arc(arc1_, t0 + a1, t0 + x);
            arc(arc2_, over(tb1, t1 - a2) ? t1 - x : tb1, t1 - a2);
        }
    }
    // The two heads face opposite ways, and both turn round when the arrows move outside or the
    // sweep runs from the second line to the first.
    const bool rev = forward != inside;
    arc1_.SetArrowhead(e0, 0.0);
    arc2_.SetArrowhead(e1, 0.0);
    arc1_.AlignArrowhead(GetArrowHeight(), rev);
    arc2_.AlignArrowhead(GetSecondArrowHeight(), !rev);

    // With outside arrows the two leaders are only tails, so the part between the heads needs an
    // arc of its own. Otherwise it is emptied, because AddToHDB draws it whenever the leader is
    // solid.
    if (!inside && solidLeader_) {
        ZVCoord o1, o2;
        arc1_.GetArrowhead().GetOppositeLeaderPos(GetArrowStyle(), GetArrowHeight(), o1);
        arc2_.GetArrowhead().GetOppositeLeaderPos(GetSecondArrowStyle(), GetSecondArrowHeight(), o2);
        const double s1 = Angle(o1), s2 = Angle(o2);
        if (forward)
            solidArc_.SetValues(ZVCoord(0, 0, 0), r, s1, s2 - s1);
        else
            solidArc_.SetValues(ZVCoord(0, 0, 0), r, s2, s1 - s2);
    } else {
        solidArc_.SetValues(ZVCoord(0, 0, 0), 0.0, 0.0, 0.0);
    }

    const ZVCoord p0 = ref1_.GetStart(), p1 = ref1_.GetEnd(), q0 = ref2_.GetStart(), q1 = ref2_.GetEnd();
    MakeWitness(witness1_, p0, p1, e0);
    MakeWitness(witness2_, q0, q1, e1);
    UpdateAll();
}

// ---- display

int ZVAngularDim::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVDimension::AddToHDB(false);
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    ZVGraphicsDB& db = gfx::DB();
    const auto drawIn = [&](long key, const auto& draw) {
        // Without a usable subsegment the parts are drawn into the dimension's own segment, and
        // only a segment opened here is closed again.
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        draw();
        if (opened) db.CloseSegment();
    };
    drawIn(GetWitnessSegment(), [&] {
        if (firstWitnessShown_) (void)witness1_.AddToHDB();
        if (secondWitnessShown_) (void)witness2_.AddToHDB();
    });
    drawIn(GetLeaderSegment(), [&] {
        // The qualified call draws the arc alone; the heads go into the arrow segment further
        // down.
        if (firstLeaderShown_) (void)arc1_.ZVWitnessArc::AddToHDB();
        if (secondLeaderShown_) (void)arc2_.ZVWitnessArc::AddToHDB();
        if (solidLeader_) (void)solidArc_.AddToHDB();
    });
    drawIn(GetArrowSegment(), [&] {
        if (firstLeaderShown_ && firstLeader_)
            (void)arc1_.AddArrowheadToHDB(GetArrowStyle(), GetArrowHeight());
        if (secondLeaderShown_ && secondLeader_)
            (void)arc2_.AddArrowheadToHDB(GetSecondArrowStyle(), GetSecondArrowHeight());
    });
    return result;
}

// ---- transforms and burst

int ZVAngularDim::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                        std::vector<ZVCoord>* points2) {
    // A rigid motion keeps the angle, so moving the frame is enough. Other transforms can change
    // it, so the line ends are transformed too and the value is measured again.
    if (type == ZVS::Rigid) return ZVDimension::XForm(m, type, points, points2);
    ZVMatrix before;
    GetNetMatrix(before);
    if (const int r = ZVDimension::XForm(m, type, points, points2); r != 0) return r;
    ZVMatrix after;
    GetNetMatrix(after);
    // Takes old local points to world, through `m`, and back into the new frame; the old net
    // matrix must therefore be read before the base class changes it.
    ZVMatrix local = before;
    local *= m;
    local /= after;
    backup_geometry();
    ref1_.XForm(local);
    ref2_.XForm(local);
    RefreshDisplay();
    return 0;
}

int ZVAngularDim::OnVerifyEntity(std::string& text, int& line) {
    ZVDimension::OnVerifyEntity(text, line);
    text += ZVWinApp::FormatString(9055, {ZVWinApp::LoadString(inner_ ? 951 : 952)});
    text += "\r\n";
    return 0;
}

// One line end inside is enough; the text and the arcs are not tested here.
bool ZVAngularDim::InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const {
    for (ZVCoord p : {ref1_.GetStart(), ref1_.GetEnd(), ref2_.GetStart(), ref2_.GetEnd()}) {
        ToWorld(p);
        if (ZVEntity::InBox(p, axes, polygon)) return true;
    }
    return false;
}

// Moves only the line ends inside the polygon, so the angle can change. The offset is applied in
// world, and the result is flattened back into the frame's plane unless 3D mode is on.
int ZVAngularDim::BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) {
    ZVCoord points[4] = {ref1_.GetStart(), ref1_.GetEnd(), ref2_.GetStart(), ref2_.GetEnd()};
    bool moved = false;
    for (ZVCoord& p : points) {
        ZVCoord w = p;
        ToWorld(w);
        if (!ZVEntity::InBox(w, axes, polygon)) continue;
        w += offset;
        FromWorld(w);
        if (!Is3DConstMode()) w.z(0);
        p = w;
        moved = true;
    }
    if (!moved) return 0;
    backup_geometry();
    ref1_.SetValues(points[0], points[1]);
    ref2_.SetValues(points[2], points[3]);
    RefreshDisplay();
    return 0;
}

int ZVAngularDim::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    ZVStore* store = molecule();
    if (!store) return 0;
    (void)ZVDimension::BurstTo(pieces);
    ZVTextAttrib a;
    ZVText::GetAttrib(a);
    ZVMatrix net;
    GetNetMatrix(net);
    ZVEntityAttrib leaderAttrib = a.entity;
    // 255 as the leader colour means none of its own, so the entity's colour stays; as an arrow
    // style below it is passed for a leader without a head.
    if (a.useComponentAttributes && a.leader.colour != 255) leaderAttrib.basic.colour = a.leader.colour;
    if (firstLeaderShown_)
        arc1_.BurstTo(firstLeader_ ? GetArrowStyle() : 255, GetArrowHeight(), leaderAttrib, net, *store,
                      pieces);
    if (secondLeaderShown_)
        arc2_.BurstTo(secondLeader_ ? GetSecondArrowStyle() : 255, GetSecondArrowHeight(), leaderAttrib, net,
                      *store, pieces);
    const std::pair<const ZVWitness*, bool> witnesses[] = {{&witness1_, firstWitnessShown_},
                                                           {&witness2_, secondWitnessShown_}};
    for (const auto& [witness, shown] : witnesses) {
        // MakeWitness leaves no points when there is nothing to draw, and such a witness gives no
        // piece.
        if (!shown || witness->GetNumPoints() < 2) continue;
        auto* w = store->create<ZVLdrWit>(nullptr, a, ZVMatrix(), nullptr, *witness);
        (void)w->SetNetMatrix(net, false);
        pieces.insert(w);
    }
    return 0;
}

// ---- reports and export

std::string ZVAngularDim::GetTypeString() const {
    return ZVWinApp::LoadString(312);
}

int ZVAngularDim::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem(type().class_name(), item);
    ZVDimension::AddToTree(node, row);
    ref1_.AddToTree(node, node->InsertItem("First Reference Line", row));
    ref2_.AddToTree(node, node->InsertItem("Second Reference Line", row));
    witness1_.AddToTree(node, node->InsertItem("First Witness", row));
    witness2_.AddToTree(node, node->InsertItem("Second Witness", row));
    arc1_.AddToTree(node, node->InsertItem("First Leader", row));
    arc2_.AddToTree(node, node->InsertItem("Second Leader", row));
    for (int i = 0; i < 4; ++i)
        node->AddNode(node->InsertItem(("Location " + std::to_string(i)).c_str(), row), locs_[i].get());
    node->InsertItem("Inner Angle", row, inner_ ? 1 : 0);
    return 0;
}

// Writes the line ends as an array of 12 numbers, four points of three coordinates that all take
// the text's z, and then the statement that uses it. With a nonzero flag or no file only the base
// class's export runs.
int ZVAngularDim::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVDimension::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    const auto n = [](double v) { return FormatMacroNumber(v, 0); };
    const double z = textPosition_.z();
    const auto xyz = [&](const ZVCoord& p) { return n(p.x()) + ", " + n(p.y()) + ", " + n(z); };
    const ZVLevel* level = GetLevel();
    std::string out = "CLEAR adRefLn\nDOUBLE adRefLn[0]\nARRAY adRefLn[12] = {" + xyz(ref1_.GetStart()) +
                      ", " + xyz(ref1_.GetEnd()) + ",\\\n                     " + xyz(ref2_.GetStart()) +
                      ", " + xyz(ref2_.GetEnd()) + "}\n\n";
    out += "ANGDIM 1, " + std::to_string(inner_ ? 1 : 0) + ", , , " + n(textPosition_.x()) + ", " +
           n(textPosition_.y()) + ", " + n(z) + ", , , , adRefLn, , 9, " +
           (level ? level->GetZVMLLevelName() : std::string()) + ", \"" + EscapeMacroString(GetFont()) +
           "\", aiDimInfo, adDimInfo, adTextAtt, anEntAtt\n\n";
    file->WriteString(out + ExtraStatement());
    return -1;
}
