// The leader layouts of the geometric tolerance. Coordinates are the tolerance's own: the frame's
// origin at the top-left corner of its first row, rows downwards, h the text height, W and H the
// text box's width and height.
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/text/ZVNote.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Lengths at or below this count as zero, so rounding residue neither moves the frame nor inserts
// a set-back point in a leader.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

// Where a line between two features goes, at `at` or pushed out to keep `clear` from both when
// they lie on one side of it; between them, `at` kept `clear` inside the span, or, with no room,
// `clear` outside the pair on the side of their middle.
double LineLevel(double a, double b, double at, double clear) {
    // Traced with clear 3: features at 0 and 10 with `at` 12 give max(12, 13) = 13; features at 0
    // and 4 with `at` 1 have a span of 4, not above 6, and a middle of 2 above `at`, so the result
    // is 0 - 3 = -3.
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (hi < at) return std::max(at, hi + clear);
    if (lo > at) return std::min(at, lo - clear);
    if (hi - lo <= 2 * clear) return (a + b) / 2 <= at ? hi + clear : lo - clear;
    // The test above guarantees that the lower bound lies below the upper one, which std::clamp
    // requires.
    return std::clamp(at, lo + clear, hi - clear);
}

// Where the frame's edge goes beside two features: `edge` when the features leave room of `clear`,
// else `clear` beyond the nearer one; with the edge between them, beyond the left one for a frame
// on the right and beyond the right one for a frame on the left. `near` is the nearer feature.
double FrameEdge(double a, double b, double edge, double clear, bool right, double& near) {
    // `right` means the frame's right edge faces the features, so the edge is pushed left of them.
    // With features at 30 and 50, clear 4 and edge 28, near becomes 30 and the edge min(28, 26) =
    // 26; an edge at 20 would stay.
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (hi < edge) {
        near = hi;
        return std::max(edge, hi + clear);
    }
    if (lo > edge) {
        near = lo;
        return std::min(edge, lo - clear);
    }
    near = right ? lo : hi;
    return right ? lo - clear : hi + clear;
}

// The point is taken by value and turned in place, so the caller's point keeps its coordinates.
// The aligned layout calls this with -theta to level its points and with theta to turn them back.
ZVCoord Turned(ZVCoord p, double angle) {
    ZVMath::Rotate2DAxis(angle, p);
    return p;
}
}  // namespace

// Chooses the layout by leader type. `shift` is added to the stored start points in layouts 1, 4,
// 5 and 6; the stacked and circular layouts take their positions from the other text and the
// reference arc and ignore it.
void ZVGeoTol::UpdateVector(const ZVCoord& shift) {
    switch (leaderType_) {
        case 0:
            // With nothing to remove, the function leaves before backup_leaders, so a tolerance
            // without leaders records no change each time it is laid out.
            if (leaders_.empty() && witnesses_.empty() && locations_.size() == 0) return;
            backup_leaders();
            leaders_.clear();
            witnesses_.clear();
            locations_.clear();
            return;
        case 1:
        case 4:
            UpdateElbowString(shift);
            return;
        case 3:
            UpdateStack();
            return;
        case 5:
            UpdateHorzVert(shift);
            return;
        case 6:
            UpdateLinear(shift);
            return;
        case 7:
            UpdateCircular();
            return;
        default:
            return;
    }
}

// The caller passes the stored start point as `fallback`, so a leader survives the loss of its
// location: the last known point stays in use. A status other than Valid or Lost also yields the
// fallback but keeps the location for a later layout.
ZVCoord ZVGeoTol::StartPoint(unsigned long i, const ZVCoord& fallback) {
    ZVLocation* l = locations_.at(i);
    if (!l) return fallback;
    ZVCoord p;
    const ZVLocation::Result status = l->GetCoord(p);
    ZVCoord out = fallback;
    if (status == ZVLocation::Valid) {
        FromWorld(p);
        out = p;
    }
    // A lost location is forgotten and the stored start point kept; a fixed point is used once.
    if (status == ZVLocation::Lost || &l->type() == &ZVLocation::Type) locations_.set(i, nullptr);
    return out;
}

// The points must be set and the arrow aligned before the two arrow positions are asked for, since
// the arrowhead is turned along the first segment. Point 0 remains the start point even when a
// set-back point is inserted, and later layouts read it back from there.
void ZVGeoTol::SetLeaderPoints(ZVLeader& leader, const g_array<ZVCoord>& points) const {
    const g_array<int> none;
    leader.SetPoints(points, &none);
    leader.AlignArrow();
    ZVCoord at, opposite;
    leader.GetArrowhead().GetLeaderPos(GetArrowStyle(), GetArrowHeight(), at);
    leader.GetArrowhead().GetOppositeLeaderPos(GetArrowStyle(), GetArrowHeight(), opposite);
    // When the two positions coincide the line may run right to the tip. Otherwise the stretch
    // from the tip to `at` becomes its own segment, blanked so that the line is not drawn there.
    if ((at - opposite).Magnitude() > kTiny) {
        leader.InsertPoint(1, at);
        leader.AddBlank(0);
    }
}

// Moves the tolerance by `t` in its own coordinates. Points already expressed in those coordinates
// do not follow, so a caller must subtract `t` from the ones that have to stay put in the world.
void ZVGeoTol::MoveFrame(const ZVCoord& t) {
    ZVMatrix m = GetMatrix();
    m.TranslateLocal(t);
    SetMatrix(m);
}

// Rows are 2h deep, so -h is the middle of the first row. On the left side the level drops to -2h,
// the middle of two rows, or to -3h, the middle of three, according to the first row's frame type.
double ZVGeoTol::AttachLevel(bool left) const {
    const double h = GetHeight();
    double y = -h;
    if (left && !frames_.empty()) {
        if (frames_[0].GetFrameType() == ZVGdt::FirstOfTwo) y -= h;
        if (frames_[0].GetFrameType() == ZVGdt::FirstOfThree) y -= 2 * h;
    }
    return y;
}

// Lays out leaders that share one horizontal run. The first leader picks the side, the attachment
// point A and the elbow B; each further one bends 2h farther out and ends at the previous elbow.
// With h = 1 on the left, the elbows lie at x = -2, -4, -6 and the ends at 0, -2, -4.
void ZVGeoTol::UpdateElbowString(const ZVCoord& shift) {
    const double h = GetHeight();
    backup_leaders();
    witnesses_.clear();
    const std::size_t locations = locations_.size();
    if (leaders_.empty() || leaders_.size() < locations) {
        leaders_.resize(std::max<std::size_t>(locations, 1));
        // A sole leader here is newly created and has no points. Two default points give it a
        // start at (-8h, -4h), because the loop below reads a stored start only from a leader with
        // more than one point.
        if (leaders_.size() == 1) {
            leaders_[0].AppendPoint(ZVCoord(-8 * h, -4 * h, 0));
            leaders_[0].AppendPoint(ZVCoord(-4 * h, -2 * h, 0));
        }
    }
    // Type 1 keeps one leader and one location; the surplus left over from a string of leaders is
    // cut off.
    if (leaderType_ == 1 && leaders_.size() > 1) {
        leaders_.resize(1);
        if (locations_.size() > 1) locations_.resize(1);
    }
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    const double W = lr.x();
    ZVCoord A, B;
    double step = 0;
    for (std::size_t i = 0; i < leaders_.size(); ++i) {
        ZVLeader& leader = leaders_[i];
        ZVCoord P = leader.GetNumPoints() > 1 ? leader.GetPoint(0) + shift : ZVCoord(0, 0, 0);
        P = StartPoint(static_cast<unsigned long>(i), P);
        if (i == 0) {
            // The frame is brought into the plane of the first start point; the start points' z is
            // then zeroed below, which keeps the leaders flat in that plane.
            if (std::fabs(P.z()) > kTiny) MoveFrame(ZVCoord(0, 0, P.z()));
            if (P.x() <= W / 2) {
                A = ZVCoord(0, AttachLevel(true), 0);
                B = ZVCoord(-2 * h, A.y(), 0);
                step = -2 * h;
            } else {
                // The line ends on the first row's own right edge, which may be short of W, while
                // the elbow clears the widest row by 2h.
                A = ZVCoord(frames_.size() > 1 ? frames_[0].GetWidth() : W, -h, 0);
                B = ZVCoord(W + 2 * h, -h, 0);
                step = 2 * h;
            }
            if (boundary_) {
                // A start point beside the two rows is put level with their top or bottom by
                // moving the frame. With h = 1, y0 = -1 gives t = -1 and P.y = 0; y0 = -3 gives t
                // = 1 and P.y = -4.
                const double y0 = P.y();
                if (y0 > -4 * h && y0 < 0) {
                    const ZVCoord t(0, y0 >= -2 * h ? y0 : y0 + 4 * h, 0);
                    MoveFrame(t);
                    P -= t;
                }
                ZVCoord W1(A.x(), A.y() - 3 * h, 0), W2(B.x(), B.y() - 3 * h, 0);
                if (step > 0 && frames_.size() > 1) {
                    W1.x(frames_[1].GetWidth());
                    W2.x(frames_[1].GetWidth() + 2 * h);
                }
                // A start point level with the first row leads to the second row, and back.
                if (y0 > -2 * h) {
                    std::swap(A, W1);
                    std::swap(B, W2);
                }
                // Where a line pair is parallel there is no meeting point: the witness keeps its ends.
                ZVCoord X;
                double t = 0;
                // The witness is to end on the leader. With h = 1, B = (-2, -1), W1 = (0, -4) and
                // W2 = (-2, -4), a start at (-8, -10) crosses the witness's line at x = -4, so t =
                // 2 and W2 is drawn out to there. From (-1, -10) the crossing has t below 1, so
                // the leader is led through W2 instead and its elbow goes to (-2.5, -1).
                if (ZVMath::Intersect(W1, W2, P, B, X, &t, nullptr, nullptr) == 0) {
                    if (t >= 1) {
                        W2 = X;
                    } else {
                        ZVCoord Y;
                        if (ZVMath::Intersect(P, W2, A, B, Y, nullptr, nullptr, nullptr) == 0) B = Y;
                    }
                }
                witnesses_.assign(1, ZVWitness(g_array<ZVCoord>{W1, W2}));
            }
        }
        P.z(0);
        SetLeaderPoints(leader, g_array<ZVCoord>{P, B});
        // Added after SetLeaderPoints, so that the arrow is aligned with the segment from P to B
        // and the set-back point lands in that segment.
        leader.AppendPoint(A);
        A = B;
        B.x(B.x() + step);
    }
}

// The points given to the first two leaders are placeholders on the circle that the circular
// layout replaces. Three leaders must exist and refArc_ must be set before BuildLeaders, because
// UpdateCircular returns early with fewer leaders and no location, and takes its centre and radius
// from the arc.
void ZVGeoTol::SetCircularLeaders(const ZVCoord& centre, double radius) {
    backup_leaders();
    leaders_.resize(3);
    ZVCoord c = centre;
    FromWorld(c);
    SetLeaderPoints(leaders_[0],
                    g_array<ZVCoord>{{c.x() - radius, c.y(), c.z()}, {c.x() - radius, c.y(), c.z()}});
    SetLeaderPoints(leaders_[1],
                    g_array<ZVCoord>{{c.x() + radius, c.y(), c.z()}, {c.x() + radius, c.y(), c.z()}});
    refArc_ = ZVRefArc(centre, radius, 0.0, ZVMath::PI2_0);
    BuildLeaders();
}

// Moves the frame against the text box of the text it is stacked on. Without an entity location on
// another text, or with alignment 0, the frame stays where it is, but old leaders and witnesses
// are gone by then.
void ZVGeoTol::UpdateStack() {
    if (!witnesses_.empty() || !leaders_.empty()) {
        backup_leaders();
        witnesses_.clear();
        leaders_.clear();
    }
    const auto* at = dynamic_cast<const ZVEntityLoc*>(GetBaseLoc());
    const ZVText* other = at ? dynamic_cast<const ZVText*>(at->GetEntity().get()) : nullptr;
    if (!other || other == this) return;
    ZVCoord c0, c1, c2, c3;
    other->GetTextBox(c0, c1, c2, c3);
    const auto* note = dynamic_cast<const ZVNote*>(other);
    // Only a note contributes a gap, its line spacing times its height; it is used above and
    // below, not at the sides.
    const double g = note ? note->GetLineSpacing() * note->GetHeight() : 0.0;
    ZVCoord q;
    switch (GetStackingAlign()) {
        case 1:
            q = ZVCoord(c0.x(), c0.y() + g, 0);
            break;
        case 2:
            q = ZVCoord(c3.x(), c0.y(), 0);
            break;
        case 3:
            q = ZVCoord(c0.x(), c3.y() - g, 0);
            break;
        case 4:
            q = ZVCoord(c0.x(), c0.y(), 0);
            break;
        default:
            return;
    }
    // The corner goes from the other text's coordinates through the world into the tolerance's
    // own, where it is directly the distance to move the frame.
    other->ToWorld(q);
    FromWorld(q);
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    // The frame's origin is its top-left corner, so stacking above adds its depth and stacking on
    // the left subtracts its width. With a corner at y = 0, a gap of 1.5 and a depth of 4, the top
    // goes to 5.5 and the bottom to 1.5.
    if (GetStackingAlign() == 1) q.y(q.y() - lr.y());
    if (GetStackingAlign() == 4) q.x(q.x() - lr.x());
    if (q.Magnitude() > kTiny) MoveFrame(q);
}

// Draws one straight witness line from P to a point R on the frame's outline. The frame slides
// along one axis until R is level with P or in line above or below it, so the line needs no elbow.
void ZVGeoTol::UpdateHorzVert(const ZVCoord& shift) {
    if (witnesses_.empty() && locations_.size() == 0) return;
    const double h = GetHeight();
    if (witnesses_.size() != 1) {
        backup_leaders();
        witnesses_.resize(1);
    }
    leaders_.clear();
    ZVWitness& w = witnesses_[0];
    ZVCoord P = (w.GetNumPoints() > 0 ? w.GetPoint(0) : ZVCoord(0, 0, 0)) + shift;
    P = StartPoint(0, P);
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    const double W = lr.x();
    const std::size_t n = frames_.size();
    const double Hh = 2 * h * static_cast<double>(n);
    // The larger offset from the frame's origin decides the direction; equal offsets give a
    // vertical line.
    const bool vertical = std::fabs(P.x()) <= std::fabs(P.y());
    const bool right = P.x() > 0;
    const auto width = [&](std::size_t row) { return row < n ? frames_[row].GetWidth() : W; };
    ZVCoord R(right ? W : 0, 0, 0);
    int row = 0;
    if (!vertical) {
        // For a horizontal line, `row` says which height of the frame is attached: 0 the top, 1
        // the middle, 2 the bottom. With one row and h = 1, P = (10, 1) picks the middle, R.y =
        // -1, so the frame moves up by 2.
        if (P.y() > Hh)
            row = 0, R.y(0);
        else if (P.y() >= -Hh)
            row = 1, R.y(-Hh / 2);
        else
            row = 2, R.y(-Hh);
        // Rows can differ in width, so R is put on the edge of the row it meets. The middle of two
        // rows is their common border, where the wider row gives the edge.
        if (right && n == 2) R.x(row == 0 ? width(0) : row == 2 ? width(1) : std::max(width(0), width(1)));
        if (right && n == 3) R.x(width(static_cast<std::size_t>(row)));
    } else {
        row = P.y() <= 0 ? 2 : 0;
        R.y(row == 2 ? -Hh : 0);
        // A vertical line on the right runs at x = W. Where the outer row is narrower than that, R
        // moves on to the nearest row that reaches W: with three rows and a short first one, to
        // -2h if the second is full width, else to -4h.
        if (right && n == 2 && width(row == 0 ? 0 : 1) < W) R.y(-Hh / 2);
        if (right && n == 3) {
            if (row == 0 && width(0) < W) R.y(width(1) < W ? -4 * h : -2 * h);
            if (row == 2 && width(2) < W) R.y(width(1) >= W ? -4 * h : -2 * h);
        }
    }
    ZVCoord T = P - R;
    if (vertical)
        T.y(0);
    else
        T.x(0);
    MoveFrame(T);
    // The frame has moved by T, so P is reduced by T to keep its place in the world.
    P -= T;
    P.z(0);
    R.z(0);
    ZVCoord G = P;
    const double gap = witnessGap_ * h;
    if (!vertical)
        G.x(right ? P.x() - gap : P.x() + gap);
    else
        G.y(row == 0 ? P.y() - gap : P.y() + gap);
    backup_leaders();
    const g_array<int> blanks{0};
    // The segment from P to G is blanked and leaves the witness gap at the feature. P is still
    // stored as point 0, from which the next layout starts.
    w.SetPoints(g_array<ZVCoord>{P, G, R}, &blanks);
}

// Ties the frame to two features. Each witness line starts at a feature and keeps it as its point
// 0; leaders 0 and 1 are the arrows and leader 2 connects them to the frame. Orientation 0 has a
// horizontal arrow line, 1 a vertical one, and otherwise the line is parallel to the one through
// both features.
void ZVGeoTol::UpdateLinear(const ZVCoord& shift) {
    if (witnesses_.size() < 2 && locations_.size() < 2) return;
    const double h = GetHeight();
    backup_leaders();
    witnesses_.resize(2);
    leaders_.resize(3);
    ZVCoord P1 = witnesses_[0].GetNumPoints() > 0 ? witnesses_[0].GetPoint(0) + shift : ZVCoord(0, 0, 0);
    ZVCoord P2 = witnesses_[1].GetNumPoints() > 0 ? witnesses_[1].GetPoint(0) + shift : ZVCoord(0, 0, 0);
    P1 = StartPoint(0, P1);
    P2 = StartPoint(1, P2);
    if (std::fabs(P1.z()) > kTiny) MoveFrame(ZVCoord(0, 0, P1.z()));
    P1.z(0);
    P2.z(0);
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    const double W = lr.x(), H = -lr.y();
    const double wg = witnessGap_, ag = arrowGap_;
    const unsigned char orientation = GetOrientation();
    const double firstWidth = frames_.size() > 1 ? frames_[0].GetWidth() : W;
    const g_array<int> blank0{0};

    // Arrow leaders along one axis: inside (towards the middle) or outside (tails away).
    const auto arrows = [&](const ZVCoord& a, const ZVCoord& b, bool inside, const ZVCoord& axis,
                            double turn) {
        const ZVCoord m = (a + b) / 2;
        // The sign of `along` tells whether b follows a on the axis, so outside tails point away
        // from each other in either order. With a at 0, b at 3 and h = 1, the tails end at -2 and
        // 5.
        const double along = (b.x() - a.x()) * axis.x() + (b.y() - a.y()) * axis.y();
        const ZVCoord away = axis * (along >= 0 ? -2 * h : 2 * h);
        if (inside) {
            SetLeaderPoints(leaders_[0], g_array<ZVCoord>{Turned(a, turn), Turned(m, turn)});
            SetLeaderPoints(leaders_[1], g_array<ZVCoord>{Turned(b, turn), Turned(m, turn)});
        } else {
            SetLeaderPoints(leaders_[0], g_array<ZVCoord>{Turned(a, turn), Turned(a + away, turn)});
            SetLeaderPoints(leaders_[1], g_array<ZVCoord>{Turned(b, turn), Turned(b - away, turn)});
        }
    };
    const auto connect = [&](std::vector<ZVCoord> points) {
        g_array<ZVCoord> line(points.begin(), points.end());
        const g_array<int> none;
        leaders_[2].SetPoints(line, &none);
        leaders_[2].AlignArrow();
    };

    if (orientation == 0 || orientation == 1) {
        // True when the features' middle lies right of the frame's middle; the frame is then
        // attached by its right side.
        const bool right = P1.x() + P2.x() > W;
        const double yL = AttachLevel(!right);
        if (orientation == 0) {
            const double yD = LineLevel(P1.y(), P2.y(), yL, ag);
            double xN = 0;
            const double xF = FrameEdge(P1.x(), P2.x(), right ? W : 0, 2 * h, right, xN);
            // xF is where the facing edge must go, so on the right the width is taken off to get
            // the origin. The move is purely horizontal, which leaves yD valid afterwards.
            const ZVCoord T(right ? xF - W : xF, 0, 0);
            MoveFrame(T);
            P1 -= T, P2 -= T, xN -= T.x();
            for (int k = 0; k < 2; ++k) {
                const ZVCoord& P = k == 0 ? P1 : P2;
                // The sign points from the feature to the arrow line, so the gap opens towards the
                // line and the witness overshoots it by wg. From y = -10 to a line at -1 with wg =
                // 1, the points are at -10, -9 and 0.
                const double sign = P.y() < yD ? 1 : -1;
                witnesses_[k].SetPoints(
                    g_array<ZVCoord>{P, {P.x(), P.y() + sign * wg, 0}, {P.x(), yD + sign * wg, 0}}, &blank0);
            }
            // Direction 0 puts the arrows inside, 1 outside, and 2 inside from a span of 4h, where
            // each arrow has at least 2h up to the middle.
            const bool inside =
                arrowDirection_ == 0 || (arrowDirection_ == 2 && std::fabs(P1.x() - P2.x()) >= 4 * h);
            arrows(ZVCoord(P1.x(), yD, 0), ZVCoord(P2.x(), yD, 0), inside, ZVCoord(1, 0, 0), 0.0);
            ZVCoord F(right ? W : 0, yD, 0);
            if (right && frames_.size() > 1) F.x(F.x() - (W - firstWidth));
            connect({ZVCoord(xN, yD, 0), F});
        } else {
            double yN = 0;
            // Each return first stores the nearer feature in yN through the comma operator, then
            // yields the attachment level, 2h clear of both features. With features at 0 and 10,
            // yL = 4 and h = 1, the middle 5 is above yL, so yN = 0 and yF = -2.
            const double yF = [&] {
                const double lo = std::min(P1.y(), P2.y()), hi = std::max(P1.y(), P2.y());
                if (hi < yL) return yN = hi, std::max(yL, hi + 2 * h);
                if (lo > yL) return yN = lo, std::min(yL, lo - 2 * h);
                if ((P1.y() + P2.y()) / 2 <= yL) return yN = hi, hi + 2 * h;
                return yN = lo, lo - 2 * h;
            }();
            const double xD = LineLevel(P1.x(), P2.x(), right ? W + 2 * h : -2 * h, ag);
            const ZVCoord T(right ? xD - W - 2 * h : xD + 2 * h, yF - yL, 0);
            MoveFrame(T);
            P1 -= T, P2 -= T;
            const double x = xD - T.x(), yn = yN - T.y(), yf = yF - T.y();
            for (int k = 0; k < 2; ++k) {
                const ZVCoord& P = k == 0 ? P1 : P2;
                const double sign = P.x() < x ? 1 : -1;
                witnesses_[k].SetPoints(
                    g_array<ZVCoord>{P, {P.x() + sign * wg, P.y(), 0}, {x + sign * wg, P.y(), 0}}, &blank0);
            }
            const bool inside =
                arrowDirection_ == 0 || (arrowDirection_ == 2 && std::fabs(P1.y() - P2.y()) >= 4 * h);
            arrows(ZVCoord(x, P1.y(), 0), ZVCoord(x, P2.y(), 0), inside, ZVCoord(0, 1, 0), 0.0);
            ZVCoord F(right ? W : 0, yf, 0);
            if (right && frames_.size() > 1) F.x(F.x() - (W - firstWidth));
            connect({ZVCoord(x, yn, 0), ZVCoord(x, yf, 0), F});
        }
        return;
    }

    // Aligned: built with the points' line turned level, then turned back.
    double theta = ZVMath::Normalize(std::atan2(P2.y() - P1.y(), P2.x() - P1.x()));
    if (theta > ZVMath::PI1_5)
        theta -= ZVMath::PI2_0;
    else if (theta > ZVMath::PI0_5)
        theta -= ZVMath::PI;
    const ZVCoord p1 = Turned(P1, -theta), p2 = Turned(P2, -theta);
    const bool right = p1.x() + p2.x() > 0;
    const ZVCoord K =
        Turned(right ? ZVCoord(W + 2 * h, -h, 0) : ZVCoord(-2 * h, AttachLevel(true), 0), -theta);
    // Both points have the same y once levelled, so p1 stands for both. An elbow nearer to them
    // than ag is pushed away on its own side: with p1.y = 0 and ag = 3, 1 becomes 3 and -2 becomes
    // -3.
    double yD = K.y();
    if (K.y() > p1.y() && K.y() < p1.y() + ag)
        yD = p1.y() + ag;
    else if (K.y() > p1.y() - ag && K.y() < p1.y())
        yD = p1.y() - ag;
    double xN = 0;
    const double xF = FrameEdge(p1.x(), p2.x(), K.x(), 1.5 * h + H, right, xN);
    const ZVCoord Kb = Turned(ZVCoord(xF, yD, 0), theta);
    // `lift` is the attachment level with its sign reversed. Subtracting T therefore puts the
    // elbow at that level, 2h outside the frame, and the last segment runs horizontally.
    double lift = h;
    if (!right && !frames_.empty() && frames_[0].GetFrameType() == ZVGdt::FirstOfTwo) lift += h;
    if (!right && !frames_.empty() && frames_[0].GetFrameType() == ZVGdt::FirstOfThree) lift += 2 * h;
    const ZVCoord T(right ? Kb.x() - W - 2 * h : Kb.x() + 2 * h, Kb.y() + lift, 0);
    MoveFrame(T);
    // Everything below in the moved frame: turned back, then less T.
    const auto back = [&](const ZVCoord& p) { return Turned(p, theta) - T; };
    for (int k = 0; k < 2; ++k) {
        const ZVCoord& p = k == 0 ? p1 : p2;
        const double sign = p.y() < yD ? 1 : -1;
        witnesses_[k].SetPoints(
            g_array<ZVCoord>{back(p), back({p.x(), p.y() + sign * wg, 0}), back({p.x(), yD + sign * wg, 0})},
            &blank0);
    }
    const bool inside = arrowDirection_ == 0 || (arrowDirection_ == 2 && std::fabs(p1.x() - p2.x()) >= 4 * h);
    const ZVCoord a = back(ZVCoord(p1.x(), yD, 0)), b = back(ZVCoord(p2.x(), yD, 0));
    const ZVCoord axis = Turned(ZVCoord(1, 0, 0), theta);
    arrows(a, b, inside, axis, 0.0);
    const ZVCoord elbow = Kb - T;
    ZVCoord F(right ? W : 0, elbow.y(), 0);
    if (right && frames_.size() > 1) F.x(F.x() - (W - firstWidth));
    connect({back(ZVCoord(xN, yD, 0)), elbow, F});
}

// Draws the arrows along the line from the circle's centre to the frame's elbow. Leaders 0 and 1
// are the arrows; leader 2 runs from the circle to the elbow and on to the first row.
void ZVGeoTol::UpdateCircular() {
    if (leaders_.size() < 3 && locations_.size() == 0) return;
    const double h = GetHeight();
    backup_leaders();
    leaders_.resize(3);
    ZVCoord O = refArc_.GetCenter();
    FromWorld(O);
    ZVMatrix net;
    GetNetMatrix(net);
    double values[16];
    net.GetValues(values);
    // The arc is kept in world coordinates; the radius is converted with an element of the net
    // matrix, as the centre is by FromWorld.
    const double r = refArc_.GetRadius() * values[15];
    if (std::fabs(r) <= kTiny) return;
    if (std::fabs(O.z()) > kTiny) {
        MoveFrame(ZVCoord(0, 0, O.z()));
        O.z(0);
    }
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    const double W = lr.x(), H = -lr.y();
    const bool right = O.x() > W / 2;
    ZVCoord A = right ? ZVCoord(W + 2 * h, -h, 0) : ZVCoord(-2 * h, AttachLevel(true), 0);
    const ZVCoord V = A - O;
    const double length = V.Magnitude();
    if (length <= kTiny) return;  // the elbow on the centre: no direction to leave the circle by
    const ZVCoord U = V / length;
    ZVCoord T(0, 0, 0);
    // The elbow must stay at least H outside the circle. With r = 5, H = 2 and a distance of 4, it
    // is pushed out along U to 7 from the centre, and T takes the frame along.
    if (length < H + r) {
        const ZVCoord pushed = O + U * (H + r);
        T = pushed - A;
        A = pushed;
    }
    ZVCoord X1 = O + U * r, X2 = O - U * r;
    const bool inside = arrowDirection_ == 0 || (arrowDirection_ == 2 && r >= 2 * h);
    // The frame follows the pushed elbow; the circle's points stay where they are in the world.
    if (T.Magnitude() > kTiny) {
        MoveFrame(T);
        O -= T, X1 -= T, X2 -= T, A -= T;
    }
    if (inside) {
        SetLeaderPoints(leaders_[0], g_array<ZVCoord>{X1, O});
        SetLeaderPoints(leaders_[1], g_array<ZVCoord>{X2, O});
    } else {
        SetLeaderPoints(leaders_[0], g_array<ZVCoord>{X1, X1 + U * (2 * h)});
        const g_array<ZVCoord> none;
        const g_array<int> noBlanks;
        // The second leader is emptied rather than removed: the connector stays at index 2, and
        // the size check at the top still finds three leaders next time.
        leaders_[1].SetPoints(none, &noBlanks);
    }
    ZVCoord F(right ? W : 0, A.y(), 0);
    if (right && frames_.size() > 1) F.x(F.x() - (W - frames_[0].GetWidth()));
    const g_array<int> noBlanks;
    leaders_[2].SetPoints(g_array<ZVCoord>{X1, A, F}, &noBlanks);
}
