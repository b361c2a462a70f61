// ZVCircularDim: the layout (text angle, inside or outside the circle, the leader's direction, the
// landing, the witness arc, arrows inside or outside, the leaders of radius, diameter and bent
// radius) and the drawing. Everything is in the dimension's frame: the origin is the arc's centre.
// Text-box corners by index: 0 upper left, 1 upper right, 2 lower left, 3 lower right.
#include "entities/dimensions/ZVCircularDim.h"

#include "core/ZVMath.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

namespace gfx = zv_entity_graphics;

// Tolerance for Body: two attachment points no further apart than this count as one.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

double N(double a) {
    return ZVMath::Normalize(a);
}
double AngleOf(const ZVCoord& p) {
    return ZVMath::atan3(p.y(), p.x());
}
double Len(const ZVCoord& p) {
    return std::hypot(p.x(), p.y());
}
ZVCoord Turned(const ZVCoord& v, double a) {
    return ZVCoord(v.x() * std::cos(a) - v.y() * std::sin(a), v.x() * std::sin(a) + v.y() * std::cos(a), 0);
}
// A zero-length vector gives (1, 0, 0), so the callers that scale or add the result still get a
// finite direction.
ZVCoord Unit(const ZVCoord& v) {
    const double l = Len(v);
    return l > 0 ? ZVCoord(v.x() / l, v.y() / l, 0) : ZVCoord(1, 0, 0);
}
// True when the arrowhead takes up a stretch of the leader, which the callers then blank. Attach
// returns the origin twice for a head that is not drawn, so no stretch is blanked for it.
bool Body(const ZVCoord& a, const ZVCoord& b) {
    return ZVMath::Distance(a, b, nullptr) > kTiny;
}

// A leader while it is built: points and the blank segments among them.
struct Path {
    g_array<ZVCoord> points;
    // Entry i blanks the segment from points[i] to points[i + 1]. Line(P), Jump(A), Line(B) gives
    // three points and blanks {0}: P to A is hidden, A to B is drawn.
    g_array<int> blanks;
    void Line(const ZVCoord& p) { points.push_back(p); }
    // The index is taken before the push, so it names the segment that ends at p. On an empty path
    // there is no segment yet and Jump acts like Line.
    void Jump(const ZVCoord& p) {
        if (!points.empty()) blanks.push_back(static_cast<int>(points.size()) - 1);
        points.push_back(p);
    }
};

// Aligns a scratch arrowhead at `tip` pointing from `towards` to the tip; its attachment points
// for the style and size (the origin both when it is not drawn).
void Attach(const ZVCoord& tip, const ZVCoord& towards, bool drawn, unsigned char style, double size,
            ZVArrowhead& arrow, ZVCoord& near, ZVCoord& opposite) {
    ZVLeader scratch(g_array<ZVCoord>{tip, towards}, ZVArrowhead());
    scratch.AlignArrow();
    // Handed back before the test of `drawn`, so the leader built later gets an aligned head in
    // either case.
    arrow = scratch.GetArrowhead();
    near = opposite = ZVCoord(0, 0, 0);
    if (!drawn) return;
    arrow.GetLeaderPos(style, size, near);
    arrow.GetOppositeLeaderPos(style, size, opposite);
}

}  // namespace

// Sets the text's angle from its position and returns the leader's angle for MakeWitness. For text
// that is not aligned, `angle` stays as the caller set it and the text is turned back to 0.
void ZVCircularDim::HandleAlignedText(double& angle, double gap, const ZVCoord& t) {
    if (!GetAlignedText()) {
        if (GetTextAngle() != 0) SetTextAngle(0);
        return;
    }
    const double pi = ZVMath::PI;
    if (!solidLeader_) {
        angle = AngleOf(t);
    } else {
        ZVCoord c[4];
        GetTextBox(c[0], c[1], c[2], c[3]);
        const double d = ZVMath::Distance(c[2], c[0], nullptr);
        // With a solid leader the line runs below the text, not through its centre. The sign
        // depends on the side so that the shift is downwards as the text reads: with a box height
        // of 2 and a gap of 0.5, text at (10, 0) gives (10, -1.5) and text at (-10, 0) gives (-10,
        // -1.5).
        const ZVCoord off = Turned(ZVCoord(0, t.x() <= 0 ? d / 2 + gap : -(d / 2 + gap), 0), AngleOf(t));
        angle = AngleOf(t + off);
    }
    // Left of the centre the text gets half a turn so that it is not upside down: a leader at 135°
    // gives text at 315°, which reads like -45°.
    const double text = t.x() <= 0 ? N(angle + pi) : N(angle);
    if (text != GetTextAngle()) SetTextAngle(text);
}

// Fixes the leader's final angle, its point on the circle and the landing. For aligned text
// outside the circle `angle` is also an input, so HandleAlignedText has to run first. Landing
// points are ordered from the text towards the arc, because RefreshDisplay appends the arc's end
// to them; for text inside the landing stays empty.
void ZVCircularDim::MakeWitness(bool inside, double gap, const ZVCoord& t, double& angle, ZVCoord& point,
                                g_array<ZVCoord>& landing) {
    const double pi = ZVMath::PI, h = GetHeight();
    landing.clear();
    ZVCoord c[4];
    GetTextBox(c[0], c[1], c[2], c[3]);
    const double w = ZVMath::Distance(c[0], c[1], nullptr);
    if (inside) {
        angle = AngleOf(t);
        if (solidLeader_) {
            if (GetAlignedText()) {
                // Takes back the half turn that HandleAlignedText gave text on the left, which
                // restores the leader's own direction.
                angle = t.x() <= 0 ? N(GetTextAngle() + pi) : GetTextAngle();
            } else {
                // Picks, by the quadrant of the text's centre, a corner whose ray from the centre
                // passes beside the box instead of through it. For a box from (3, 2) to (7, 4) the
                // lower left corner is above the axis, so corner 3 at (7, 2) is used; the ray is
                // at about 16° and is only 0.86 high at x = 3, below the text.
                const double q = AngleOf(t), m = ZVMath::MinAngleRad;
                int corner = 0;
                if (q <= pi / 2 + m)
                    corner = c[2].y() > 0 ? 3 : 2;
                else if (q <= pi + m)
                    corner = c[3].y() > 0 ? 2 : 3;
                else if (q <= 3 * pi / 2 + m)
                    corner = c[1].y() < 0 ? 0 : 1;
                else
                    corner = c[0].y() >= 0 ? 0 : 1;
                angle = AngleOf(c[corner]);
            }
        }
    } else if (GetAlignedText()) {
        if (solidLeader_) {
            const bool left = t.x() <= 0;
            // The lower corner at the end away from the centre, moved down by the gap, so the
            // landing underlines the whole text on its way to the arc.
            landing.push_back((left ? c[2] : c[3]) + Turned(ZVCoord(0, left ? gap : -gap, 0), angle));
        } else {
            // The middle of the box's edge that faces the centre: the right edge for text on the
            // left, the left edge otherwise.
            landing.push_back(t.x() <= 0 ? (c[1] + c[3]) * 0.5 : (c[0] + c[2]) * 0.5);
        }
    } else {
        if (GetTextAngle() != 0) SetTextAngle(0);
        GetTextBox(c[0], c[1], c[2], c[3]);
        const unsigned char side = GetLeaderSide();
        // Side 0 puts the landing at the right end of the text, and side 2 does so only when the
        // text lies left of the centre. Other cases leave at the left end.
        const bool right = side == 0 || (side == 2 && textPosition_.x() < 0);
        const ZVCoord& under = right ? c[2] : c[3];
        const double height = solidLeader_ ? under.y() - gap : t.y();
        // The underline starts at the far lower corner and crosses the text's width before the
        // stub of one height. For a right-hand landing with centre x = -20, width 6 and height 2,
        // the x values are -23, -17 and -15.
        if (solidLeader_) landing.push_back(ZVCoord(under.x(), under.y() - gap, 0));
        const double x = right ? t.x() + w / 2 : t.x() - w / 2;
        landing.push_back(ZVCoord(x, height, 0));
        landing.push_back(ZVCoord(right ? x + h : x - h, height, 0));
        // The angle comes from the landing's end, so the remaining piece from there to the circle
        // is radial.
        angle = AngleOf(landing.back());
    }
    const double r = refArc_.GetRadius();
    // This point is on the full circle and may lie off the arc itself; MakeWitnessArc deals with
    // that gap.
    point = ZVCoord(r * std::cos(angle), r * std::sin(angle), 0);
    witness_.SetValues(landing, nullptr);
    witness_.ClearBlanks();
    firstWitnessShown_ = firstLeader_;
}

// Decides whether an extension arc must join the reference arc to the leader. `throughCentre` is
// only ever set to true here, and the early returns leave secondWitnessShown_ alone, so the caller
// has to clear both beforehand.
void ZVCircularDim::MakeWitnessArc(bool& throughCentre, double a, bool arrowsOutside) {
    witnessArc_.SetValues(ZVCoord(0, 0, 0), 0.0, 0.0, 0.0);
    if (refArc_.Closed()) return;
    const double R = refArc_.GetRadius();
    if (!(R > 0)) return;
    const double s = refArc_.GetStartAngle(), e = N(s + refArc_.GetDeltaAngle());
    // The gap as an angle: a factor of 0.5 with height 2 and radius 10 gives 0.1 radian. Adding it
    // to an arc end, or taking it from the leader's angle, shifts the whole extension, so it
    // starts clear of the arc and overruns the leader by the same amount. With the arc ending at
    // 90°, a radius leader at 120° and a gap of 5°, it runs from 95° to 125°.
    const double r = GetWitnessGap() * GetHeight() / R;
    const double ao = N(a + ZVMath::PI);
    // d1 is the turn from the leader on to the arc's start, d2 the turn from the arc's end on to
    // the leader. The smaller one tells which end is nearer.
    const double d1 = N(s - a), d2 = N(a - e);
    const bool aIn = ZVMath::IsAngleBetween(a, s, e), aoIn = ZVMath::IsAngleBetween(ao, s, e);
    bool none = false;
    double start = 0, sweep = 0;
    // The leader already meets the arc. Only a diameter with inside arrows whose opposite point
    // misses the arc still needs an extension, and it goes to that opposite point from the nearer
    // end.
    if (aIn) {
        if (!diametral_ || aoIn || arrowsOutside) {
            none = true;
        } else {
            const double d1o = N(s - ao), d2o = N(ao - e);
            if (d1o < d2o)
                start = ao - r, sweep = d1o;
            else
                start = e + r, sweep = d2o;
        }
    } else if (d1 >= d2) {
        if (diametral_) {
            if (aoIn)
                start = e + r, sweep = d2;
            else
                start = a - r, sweep = s - a;
        } else if (aoIn) {
            none = true;
            // The radius misses the arc on the text's side but meets it on the other, so
            // RefreshDisplay draws the leader from the opposite point instead of extending the
            // arc.
            throughCentre = true;
        } else if (d2 <= ZVMath::MinAngleRad) {
            none = true;
        } else {
            start = e + r, sweep = d2;
        }
    } else {
        if (diametral_) {
            if (aoIn)
                start = a - r, sweep = d1;
            else
                start = e + r, sweep = a - e;
        } else if (aoIn) {
            none = true;
            throughCentre = true;
        } else if (d1 <= ZVMath::MinAngleRad) {
            none = true;
        } else {
            start = a - r, sweep = d1;
        }
    }
    if (none) {
        secondWitnessShown_ = false;
        return;
    }
    witnessArc_.SetValues(ZVCoord(0, 0, 0), R, N(start), sweep);
    secondWitnessShown_ = firstWitness_;
}

// Finds where the line enters and leaves the text box. `near` and `far` are ordered by distance
// from the arc's centre, not from `from`. A box spanning x = 2 to 6 on the line (0, 0) to (10, 0)
// gives (2, 0) and (6, 0).
void ZVCircularDim::LeaderBreakPoints(ZVCoord& near, ZVCoord& far, const ZVCoord& from,
                                      const ZVCoord& to) const {
    ZVCoord c[4];
    GetTextBox(c[0], c[1], c[2], c[3]);
    near = far = ZVCoord(0, 0, 0);
    // Sides in the order left, top, right, bottom, as pairs of corner indices.
    const std::array<std::pair<int, int>, 4> sides{{{2, 0}, {0, 1}, {1, 3}, {3, 2}}};
    bool found = false;
    for (const auto& [i, j] : sides) {
        ZVCoord p;
        double t1 = 0, t2 = 0;
        if (ZVMath::Intersect(from, to, c[i], c[j], p, &t1, &t2, nullptr) != 0) continue;
        // Both fractions must be within 0 to 1, so crossings beyond the ends of the leader or of a
        // side are dropped.
        if (t1 < 0 || t1 > 1 || t2 < 0 || t2 > 1) continue;
        p.z(0);
        (found ? far : near) = p;
        found = true;
    }
    // Also settles a single crossing: the unused point is still the origin, so the hit ends up in
    // `far` and `near` is the origin.
    if (Len(far) < Len(near)) std::swap(near, far);
}

// Rebuilds the whole layout in a fixed order: text value and box, text angle, landing and point P,
// text break, arrow direction, extension arc, then the leader paths. Each step reads results of
// the earlier ones. AddToHDB later draws only from the members and flags set here.
void ZVCircularDim::RefreshDisplay() {
    if (LayoutHeld()) return;
    UpdateDisplayValue();
    backup_geometry();
    leader1_ = ZVLeader();
    leader2_ = ZVLeader();
    witness_ = ZVWitness();
    firstArrowDisplayed_ = true;
    UpdateTextBox();
    const double h = GetHeight(), R = refArc_.GetRadius();
    const double g = IsLeaderGapValue() ? GetLeaderGap() : GetLeaderGap() * h;
    ZVCoord T;
    (void)GetTextCenter(T);
    T.z(0);
    double a = 0;
    HandleAlignedText(a, g, T);
    const bool inside = Len(T) < R;
    ZVCoord P = T;
    g_array<ZVCoord> landing;
    MakeWitness(inside, g, T, a, P, landing);
    const ZVCoord origin(0, 0, 0);
    ZVCoord F = origin, G = origin;
    // F is the crossing nearer the centre and G the farther one, so a leader coming in from P
    // draws to G, jumps to F and goes on. In the other cases both stay at the origin.
    if (inside && !solidLeader_) LeaderBreakPoints(F, G, origin, P);
    bool outside = false;
    switch (GetArrowDirection()) {
        case 1:
            outside = true;
            break;
        case 2:
            // Arrows go outside when the text break and the room for heads exceed the measured
            // value, both sides being doubled. For a diameter with a break of 3 and height 1 that
            // is 6 + 4 = 10, so they go outside below a value of 5.
            outside = 2 * GetTextBreak(a) + (diametral_ ? 4 : 2) * h > 2 * GetMeasuredValue();
            break;
        default:
            break;
    }
    secondWitnessShown_ = false;
    bool throughCentre = false;
    MakeWitnessArc(throughCentre, a, outside);

    const unsigned char style1 = GetArrowStyle(), style2 = GetSecondArrowStyle();
    const double size1 = GetArrowHeight(), size2 = GetSecondArrowHeight();
    const ZVCoord u = Unit(P);
    const double reach = 1.5 * size1;
    Path first, second;
    ZVArrowhead arrow1, arrow2;
    ZVCoord A1, A1o, A2, A2o;
    // Appends at the arc's end of the landing, since its points start at the text.
    const auto extendLanding = [&](const ZVCoord& p) {
        g_array<ZVCoord> pts = witness_.GetPoints();
        pts.push_back(p);
        witness_.SetValues(pts, nullptr);
    };

    if (bentRadial_) {
        ZVCoord K;
        // K is where the line from P to the centre meets the elbow segment. If Intersect reports
        // none, the elbow's end stands in, so the path always has a bend point.
        if (ZVMath::Intersect(P, origin, elbow_.GetStart(), elbow_.GetEnd(), K, nullptr, nullptr, nullptr) !=
            0)
            K = elbow_.GetEnd();
        K.z(0);
        const ZVCoord k = Unit(K - P);
        const bool drawn = firstLeaderShown_ && firstLeader_;
        Attach(P, outside ? P - k : P + k, drawn, style1, size1, arrow1, A1, A1o);
        firstLeaderShown_ = true;
        first.Line(P);
        if (Body(A1, A1o)) first.Jump(A1);
        if (outside) first.Jump(A1o);
        if (inside && !solidLeader_) {
            first.Line(G);
            first.Jump(F);
        }
        // The bent radius goes on from K along the elbow to its start and finishes at refCentre_
        // rather than at the arc's true centre.
        first.Line(K);
        first.Line(elbow_.GetStart());
        first.Line(refCentre_);
        if (inside) {
            firstWitnessShown_ = false;
        } else {
            extendLanding(outside ? A1 : A1o);
            firstWitnessShown_ = firstLeader_;
        }
        leader1_ = ZVLeader(first.points, arrow1, first.blanks);
        return UpdateAll();
    }

    const ZVCoord X(-P.x(), -P.y(), 0);
    const ZVCoord x = Unit(X);
    ZVCoord Nn = origin, Fa = origin;
    LeaderBreakPoints(Nn, Fa, P, X);
    // A solid leader shows both lines even when an arrow is switched off; the heads still depend
    // on firstLeader_ and secondLeader_.
    firstLeaderShown_ = solidLeader_ || firstLeader_;
    secondLeaderShown_ = solidLeader_ || secondLeader_;
    // The second point sets which way the head faces: the centre for an inside arrow, a point
    // beyond the circle for an outside one.
    Attach(P, outside ? P + u * reach : origin, firstLeaderShown_ && firstLeader_, style1, size1, arrow1, A1,
           A1o);
    Attach(X, outside ? X + x * reach : origin, secondLeaderShown_ && secondLeader_, style2, size2, arrow2,
           A2, A2o);
    first.Line(P);
    second.Line(X);

    if (diametral_) {
        if (Body(A1, A1o)) first.Jump(A1);
        if (Body(A2, A2o)) second.Jump(A2);
        if (firstLeaderShown_ && secondLeaderShown_) {
            if (outside) {
                if (inside)
                    first.Line(P + u * reach);
                else
                    extendLanding(A1);
                if (solidLeader_) {
                    first.Jump(A1o);
                    first.Line(origin);
                    firstWitnessShown_ = !inside;
                }
                second.Line(X + x * reach);
                if (solidLeader_) {
                    second.Jump(A2o);
                    second.Line(origin);
                }
            } else {
                // Each half stops at its own side of the text. With radius 10 and text crossed at
                // 4 and 7 on P's side, the first half runs from 10 to 7 and the second from -10
                // through the centre to 4.
                first.Line(inside && !solidLeader_ ? Fa : origin);
                firstWitnessShown_ = !inside;
                second.Line(inside && !solidLeader_ ? Nn : origin);
                extendLanding(firstLeader_ ? A1o : P);
            }
        } else if (firstLeaderShown_) {
            if (outside) {
                first.Line(P + u * reach);
                first.Jump(A1o);
                if (!inside) {
                    extendLanding(P + u * reach);
                } else if (!solidLeader_) {
                    first.Line(G);
                    first.Jump(F);
                }
            } else {
                extendLanding(A1o);
                if (inside && !solidLeader_) {
                    first.Line(G);
                    first.Jump(F);
                }
                first.Line(X);
            }
        } else if (secondLeaderShown_) {
            if (outside) {
                second.Line(X + x * reach);
                second.Jump(A2o);
            }
            if (inside && !solidLeader_) {
                // This line comes from the opposite side, so it meets F before G and the blank
                // runs the other way round.
                second.Line(F);
                second.Jump(G);
            }
            second.Line(P);
            // MakeWitness tied the landing to firstLeader_; here it is shown regardless, so that
            // outside text stays joined to the line.
            if (!inside) firstWitnessShown_ = true;
        } else {
            firstLeaderShown_ = secondLeaderShown_ = false;
        }
    } else {
        secondLeaderShown_ = false;
        if (throughCentre) {
            // The leader starts at the opposite point, which lies on the arc.
            Attach(X, outside ? X + x * reach : origin, true, style1, size1, arrow2, A2, A2o);
            second = Path();
            second.Line(X);
            if (Body(A2, A2o)) second.Jump(A2);
            if (outside) {
                second.Line(X + x * reach);
                second.Jump(A2o);
            }
            if (inside) {
                // F at the origin means at most one crossing was found, so there is no pair to
                // blank between and the line goes straight to G.
                if (!solidLeader_ && Len(F) > 0) {
                    second.Line(F);
                    second.Jump(G);
                }
                second.Line(G);
                firstWitnessShown_ = false;
            } else {
                const ZVCoord& last = witness_.GetNumPoints() > 0 ? witness_.GetPoints().back() : P;
                // The landing can end inside the circle although the text's centre is outside:
                // centre x = -12, half width 2 and height 1 end it at -9 for radius 10. Then the
                // leader goes directly to that end.
                if (Len(last) > R) {
                    second.Line(P);
                    extendLanding(P);
                } else {
                    second.Line(last);
                }
                firstWitnessShown_ = true;
            }
            // The path was built in `second`; the swap puts it in leader1_, the only leader a
            // radius shows.
            std::swap(first, second);
            std::swap(arrow1, arrow2);
            firstLeaderShown_ = true;
        } else {
            if (Body(A1, A1o)) first.Jump(A1);
            if (outside) {
                first.Line(P + u * reach);
                first.Jump(A1o);
                if (!inside)
                    extendLanding(P + u * reach);
                else if (!solidLeader_) {
                    first.Line(G);
                    first.Jump(F);
                }
            } else if (!inside) {
                extendLanding(A1o);
                first.Line(origin);
            } else {
                if (!solidLeader_) {
                    first.Line(G);
                    first.Jump(F);
                }
                first.Line(origin);
            }
        }
    }
    leader1_ = ZVLeader(first.points, arrow1, first.blanks);
    leader2_ = ZVLeader(second.points, arrow2, second.blanks);
    UpdateAll();
}

int ZVCircularDim::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVDimension::AddToHDB(false);
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    ZVGraphicsDB& db = gfx::DB();
    // If the key is 0 or its segment can't be opened, the drawing still happens, in the segment
    // that is open at that moment.
    const auto drawIn = [&](long key, const auto& draw) {
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        draw();
        if (opened) db.CloseSegment();
    };
    if (secondWitnessShown_) drawIn(GetWitnessSegment(), [&] { (void)witnessArc_.AddToHDB(); });
    if (firstLeaderShown_ || secondLeaderShown_ || firstWitnessShown_) {
        drawIn(GetLeaderSegment(), [&] {
            if (firstWitnessShown_) (void)witness_.AddToHDB();
            // The qualified call uses ZVWitness's drawing for the line; the head is added below in
            // the arrow segment with its own style and size.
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
