// ZVBaseLinearDim: the alignment of the set's texts and the components each member draws. All in
// the base dimension's frame: X is the measuring axis, Y runs across it.
#include "entities/dimensions/ZVBaseLinearDim.h"

#include "core/ZVMath.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <algorithm>
#include <cmath>

namespace {

namespace gfx = zv_entity_graphics;

// Absolute, not scaled to the coordinates: from 4 upward neighbouring doubles lie further apart
// than this, so there the comparisons that use it come down to exact ones.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

// A leader while it is built: points and the blank segments among them.
struct Path {
    // A blank is the index of the point its segment starts from: Line(a), Jump(b), Line(c) gives
    // three points and blank 0, so a-b is left out and b-c is drawn. A Jump into an empty path has
    // no segment to blank and only starts it.
    g_array<ZVCoord> points;
    g_array<int> blanks;
    void Line(const ZVCoord& p) { points.push_back(p); }
    void Jump(const ZVCoord& p) {
        if (!points.empty()) blanks.push_back(static_cast<int>(points.size()) - 1);
        points.push_back(p);
    }
};

}  // namespace

void ZVBaseLinearDim::MoveTextX(double dx) {
    if (dx == 0) return;
    SetTextPosition(textPosition_ + ZVCoord(dx, 0, 0));
}

// In styles 0, 1 and 3 the text stands across the axis, at a quarter or three quarters of a turn
// as the axis angle decides, so that it does not end upside down. In style 2 aligned text runs
// along the axis, turned by half when the axis points roughly backwards (135 to 225 degrees).
void ZVBaseLinearDim::SetTextAngleForStyle() {
    const double pi = ZVMath::PI, a = axisAngle_;
    double angle = 0;
    if (style_ != 2) {
        angle = ZVMath::IsAngleBetween(a, 0, pi - ZVMath::MinAngleRad) ? pi / 2 : 3 * pi / 2;
    } else if (GetAlignedText()) {
        angle = ZVMath::IsAngleBetween(a, 3 * pi / 4, 5 * pi / 4) ? pi : 0;
    } else if (standard_ == 5) {
        const bool along = ZVMath::IsAngleBetween(a, 7 * pi / 4, pi / 4) ||
                           ZVMath::IsAngleBetween(a, 3 * pi / 4, 5 * pi / 4);
        angle = along ? a : a + pi / 2;
    } else {
        angle = a;
    }
    // The angle is normalized before the comparison, so a sum past a full turn is not taken for a
    // change.
    if (ZVMath::Normalize(angle) != GetTextAngle()) SetTextAngle(angle);
}

// ---- alignment

int ZVBaseLinearDim::AlignText() {
    // A child only sets its own angle and hands over to the base, which places the whole set. The
    // base sets every child's angle first, because the text breaks and boxes read further down
    // depend on it.
    backup_geometry();
    SetTextAngleForStyle();
    if (ZVBaseLinearDim* base = GetParentDim()) return base->AlignText();
    const std::vector<ZVBaseLinearDim*> all = children_.elements();
    for (ZVBaseLinearDim* c : all) c->SetTextAngleForStyle();
    if (style_ == 2) {
        const double pi2 = ZVMath::PI / 2;
        // Children come in ascending value, so the first positive one splits the set: from p1 on
        // lies the positive side, before it the rest, zero included. With no positive child p1
        // equals the size.
        std::size_t p1 = all.size();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i]->ActualValue() > 0) {
                p1 = i;
                break;
            }
        // Stacks one side outwards from its innermost text, which keeps its place and whose sign
        // of Y gives the direction. Each step is the sum of the two neighbours' breaks, so the
        // texts touch without overlapping: breaks 2, 3 and 3 from Y 10 give 10, 15 and 21.
        const auto stack = [&](ZVBaseLinearDim* start, auto next, std::size_t count) {
            double y = start->textPosition_.y(), r = start->GetTextBreak(pi2);
            const bool down = y < 0;
            for (std::size_t k = 1; k < count; ++k) {
                ZVBaseLinearDim* c = next(k);
                const double b = c->GetTextBreak(pi2);
                y = down ? y - (r + b) : y + (r + b);
                r = b;
                c->SetTextPosition(ZVCoord(c->textPosition_.x(), y, c->textPosition_.z()));
            }
        };
        if (p1 < all.size())
            stack(
                all[p1], [&](std::size_t k) { return all[p1 + k]; }, all.size() - p1);
        // The innermost text of the other side takes the height of the innermost positive one, so
        // both stacks start on the same line. This has to follow the positive stack's start and
        // precede its own stack, which reads that height.
        if (p1 > 0) {
            ZVBaseLinearDim* n1 = all[p1 - 1];
            if (p1 < all.size())
                n1->SetTextPosition(
                    ZVCoord(n1->textPosition_.x(), all[p1]->textPosition_.y(), n1->textPosition_.z()));
            stack(
                n1, [&](std::size_t k) { return all[p1 - 1 - k]; }, p1);
        }
        return 0;
    }
    if (all.empty()) {
        // A base dimension alone has no neighbour to avoid; if it may not jog, its text is pulled
        // back over its own point.
        if (!allowJogging_) {
            ZVCoord c;
            (void)GetTextCenter(c);
            if (std::fabs(c.x() - coord_.x()) > kTiny) MoveTextX(coord_.x() - c.x());
        }
        return 0;
    }
    // The members in their order along the axis, with the base dimension between the children of
    // value zero or less and the positive ones. The pushing below relies on neighbours here being
    // neighbours on the common line.
    std::vector<ZVBaseLinearDim*> sequence;
    for (ZVBaseLinearDim* c : all)
        if (c->ActualValue() <= 0) sequence.push_back(c);
    const std::size_t self = sequence.size();
    sequence.push_back(this);
    for (ZVBaseLinearDim* c : all)
        if (c->ActualValue() > 0) sequence.push_back(c);
    // The anchor is the text that stays exactly over its point while the others give way. The base
    // takes the part if it may not jog; otherwise it goes to the non-jogging child of smallest
    // absolute value, and to the base again if there is none. With non-jogging children at -30,
    // -10 and 20 the anchor moves from -30 to -10, and 20 ends the search.
    std::size_t anchor = self;
    bool found = false;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        ZVBaseLinearDim* m = sequence[i];
        if (m->allowJogging_) continue;
        if (m == this) {
            anchor = i;
            found = true;
            break;
        }
        if (!found) {
            anchor = i;
            found = true;
        } else if (std::fabs(m->ActualValue()) > std::fabs(sequence[anchor]->ActualValue())) {
            break;
        } else {
            anchor = i;
        }
    }
    ZVBaseLinearDim* a = sequence[anchor];
    // The anchor does not pass through AlignElement, where the other children take over the common
    // height, so it gets it here.
    if (a != this) a->witHeight_ = witHeight_;
    ZVCoord c;
    (void)a->GetTextCenter(c);
    a->MoveTextX(a->coord_.x() - c.x());
    // Outwards from the anchor in both directions: each text is measured against a neighbour that
    // already has its final place, so the order of these loops matters.
    for (std::size_t i = anchor + 1; i < sequence.size(); ++i)
        sequence[i]->AlignElement(sequence[i - 1], true);
    for (std::size_t i = anchor; i-- > 0;) sequence[i]->AlignElement(sequence[i + 1], false);
    return 0;
}

// First puts the text centre over the member's point, on the far side of the common height, then
// pushes it along X only if it overlaps the neighbour. After a neighbour reaching from 8 to 12, a
// text from 10 to 14 moves by 2 and starts at 12. `after` tells on which side of the neighbour it
// belongs.
void ZVBaseLinearDim::AlignElement(ZVBaseLinearDim* neighbour, bool after) {
    if (style_ == 2 || !neighbour || neighbour->style_ == 2) return;
    backup_geometry();
    if (const ZVBaseLinearDim* base = GetParentDim()) witHeight_ = base->witHeight_;
    const double h = witHeight_, b = GetTextBreak(GetTextAngle());
    ZVCoord c;
    (void)GetTextCenter(c);
    const ZVCoord target(coord_.x(), h <= 0 ? h - b : h + b, coord_.z());
    if (target != c) SetTextPosition(textPosition_ + (target - c));
    ZVCoord ul, ur, ll, lr, nul, nur, nll, nlr;
    GetTextBox(ul, ur, ll, lr);
    neighbour->GetTextBox(nul, nur, nll, nlr);
    // All four corners are compared because the text is turned, so which corner lies furthest
    // along X depends on its angle.
    const double low = std::min({ul.x(), ur.x(), ll.x(), lr.x()}),
                 high = std::max({ul.x(), ur.x(), ll.x(), lr.x()});
    const double nlow = std::min({nul.x(), nur.x(), nll.x(), nlr.x()});
    const double nhigh = std::max({nul.x(), nur.x(), nll.x(), nlr.x()});
    if (after && low < nhigh)
        MoveTextX(nhigh - low);
    else if (!after && high > nlow)
        MoveTextX(nlow - high);
}

// ---- components

int ZVBaseLinearDim::AdjustTextHorizontal(const double span[3], double allowance, bool inside, double low,
                                          double high) {
    const double left = span[0], centre = span[1], right = span[2];
    const auto le = [](double a, double b) { return a <= b + kTiny; };
    if (le(low, centre) && le(centre, high)) {
        // With the arrows inside, the room shrinks by the allowance at both ends. Ends 0 and 100
        // with allowance 15 leave 15 to 85, so a text from 5 to 35 moves by 10. A text too wide
        // for the room stays where it is.
        if (inside) low += allowance, high -= allowance;
        if (high - low <= right - left) return 1;
        if (le(left, low))
            MoveTextX(low - left);
        else if (le(high, right))
            MoveTextX(high - right);
        return 1;
    }
    if (le(centre, low)) {
        // Beyond an end the allowance counts only when the arrows are outside, since their short
        // tails then take up that space.
        const double limit = inside ? low : low - allowance;
        if (right - limit > kTiny) MoveTextX(limit - right);
        return 0;
    }
    const double limit = inside ? high : high + allowance;
    if (limit - left > kTiny) MoveTextX(limit - left);
    return 2;
}

void ZVBaseLinearDim::RefreshBaselineDisplay() {
    const ZVBaseLinearDim* base = GetParentDim();
    if (!base) return;
    UpdateDisplayValue();
    SetTextAngleForStyle();
    firstLeaderShown_ = solidLeader_ || firstLeader_;
    secondLeaderShown_ = solidLeader_ || secondLeader_;
    // The text box has to be rebuilt after the value and the angle and before the centre is read,
    // because everything below is placed from that centre.
    UpdateTextBox();
    const double h = GetHeight();
    const ZVCoord B = base->coord_, P = coord_;
    ZVCoord c;
    (void)GetTextCenter(c);
    // Auto centring wins over a text location; of a valid location only the X is followed, so the
    // height of the dimension line stays as it was.
    if (GetAutoCenter()) {
        MoveTextX((B.x() + P.x()) / 2 - c.x());
    } else if (ZVLocation* text = GetBaseLoc()) {
        ZVCoord p;
        if (text->GetCoord(p) == ZVLocation::Valid) {
            FromWorld(p);
            MoveTextX(p.x() - textPosition_.x());
        }
    }
    (void)GetTextCenter(c);
    // The dimension line runs through the middle of the text, or, with a solid leader, below its
    // lower edge by the leader gap, which is a length or a multiple of the text height.
    double y = c.y();
    if (solidLeader_) {
        ZVCoord ul, ur, ll, lr;
        GetTextBox(ul, ur, ll, lr);
        y = lr.y() - (IsLeaderGapValue() ? GetLeaderGap() : GetLeaderGap() * h);
    }
    const double t = GetTextBreak(0);
    const bool positive = P.x() >= 0;
    const double low = positive ? B.x() : P.x(), high = positive ? P.x() : B.x();
    bool inside = true;
    if (GetArrowDirection() == 1)
        inside = false;
    else if (GetArrowDirection() == 2)
        inside = high - low >= 2 * t + h;
    int placement = 1;
    if (!GetAutoCenter()) {
        const double span[3] = {c.x() - t, c.x(), c.x() + t};
        placement = AdjustTextHorizontal(span, 1.5 * h, inside, low, high);
        (void)GetTextCenter(c);
    }
    const double bl = c.x() - t, br = c.x() + t, bc = c.x();
    // The base end carries the first arrowhead, the child's end the second.
    const bool baseLow = positive;
    const auto endOf = [&](bool lowEnd) { return ZVCoord(lowEnd ? low : high, y, 0); };
    // Starts the leader of one end: the end point, a blank over the arrowhead, and a tail of 1.5
    // text heights. `near` and `far` are the arrowhead's leader positions on the tail's side and
    // on the opposite one, from which the placements below continue.
    const auto build = [&](bool lowEnd, bool first, Path& path, ZVCoord& near, ZVCoord& far,
                           ZVArrowhead& arrow) {
        const ZVCoord at = endOf(lowEnd);
        const double inward = lowEnd ? 1 : -1, step = inside ? inward : -inward;
        // A throwaway leader of unit length, there only to turn the arrowhead along the tail.
        ZVLeader scratch(g_array<ZVCoord>{at, at + ZVCoord(step, 0, 0)}, ZVArrowhead());
        scratch.AlignArrow();
        arrow = scratch.GetArrowhead();
        const bool drawn = first ? firstLeaderShown_ && firstLeader_ : secondLeaderShown_ && secondLeader_;
        const unsigned char style = drawn ? (first ? GetArrowStyle() : GetSecondArrowStyle()) : 255;
        const double size = first ? GetArrowHeight() : GetSecondArrowHeight();
        arrow.GetLeaderPos(style, size, near);
        arrow.GetOppositeLeaderPos(style, size, far);
        path.Line(at);
        if (ZVMath::Distance(near, at, nullptr) > kTiny) path.Jump(near);
        path.Line(at + ZVCoord(1.5 * h * step, 0, 0));
    };
    Path lowPath, highPath;
    ZVCoord lowNear, lowFar, highNear, highFar;
    ZVArrowhead lowArrow, highArrow;
    build(true, baseLow, lowPath, lowNear, lowFar, lowArrow);
    build(false, !baseLow, highPath, highNear, highFar, highArrow);
    const bool lowShown = baseLow ? firstLeaderShown_ : secondLeaderShown_;
    const bool highShown = baseLow ? secondLeaderShown_ : firstLeaderShown_;
    const auto at = [&](double x) { return ZVCoord(x, y, 0); };
    // Text between the ends: inside arrows run up to the text, or meet at its centre when the
    // leader is solid. Outside arrows keep only their tails, unless a solid leader has to be
    // carried through between the ends.
    if (placement == 1) {
        if (inside) {
            lowPath.Line(at(solidLeader_ ? bc : bl));
            highPath.Line(at(solidLeader_ ? bc : br));
        } else if (solidLeader_) {
            lowPath.Jump(lowFar);
            lowPath.Line(at(bc));
            highPath.Jump(highFar);
            highPath.Line(at(bc));
        }
    } else if (placement == 0) {
        if (inside) {
            if (!highShown) lowPath.Line(endOf(false));
            lowPath.Jump(lowFar);
        }
        lowPath.Line(at(solidLeader_ ? bl : br));
        if (lowShown && inside)
            highPath.Line(lowNear);
        else if (lowShown && solidLeader_) {
            highPath.Jump(highFar);
            highPath.Line(lowFar);
        } else if (!lowShown && inside) {
            highPath.Line(at(br));
        }
    } else if (placement == 2) {
        if (inside) {
            if (!lowShown) highPath.Line(endOf(true));
            highPath.Jump(highFar);
        }
        highPath.Line(at(solidLeader_ ? br : bl));
        if (highShown && inside)
            lowPath.Line(highNear);
        else if (highShown && solidLeader_) {
            lowPath.Jump(lowFar);
            lowPath.Line(highFar);
        } else if (!highShown && inside) {
            lowPath.Line(at(bl));
        }
    }
    ZVLeader lowLeader(lowPath.points, lowArrow, lowPath.blanks),
        highLeader(highPath.points, highArrow, highPath.blanks);
    lowLeader.AlignArrow();
    highLeader.AlignArrow();
    // Whatever side the child lies on, leader1_ belongs to the base end and leader2_ to the
    // child's end; the witness line below and GetArrowTip count on it.
    leader1_ = baseLow ? lowLeader : highLeader;
    leader2_ = baseLow ? highLeader : lowLeader;
    witHeight_ = y;
    const double g = GetArrowGap() * h;
    ZVCoord tip = leader2_.GetPoint(0);
    // The witness line goes past the dimension line by the arrow gap: from a point at Y 0 to a
    // line at 20 with gap 2 it ends at 22.
    tip.y(P.y() >= y ? tip.y() - g : tip.y() + g);
    CreateWitness(witness_, P, &tip);
    // A child draws a single witness line, its own, which is the second of the pair in the
    // settings; the base line belongs to the base dimension.
    firstWitnessShown_ = secondWitness_;
}

void ZVBaseLinearDim::RefreshNonBaselineDisplay() {
    UpdateDisplayValue();
    const double h = GetHeight();
    ZVCoord Q;
    (void)GetTextCenter(Q);
    const double b = GetTextBreak(GetTextAngle());
    // The edge of the text that faces the measured point, where the witness line ends.
    const double w = Q.y() <= coord_.y() ? Q.y() + b : Q.y() - b;
    witHeight_ = w;
    const double gw = GetWitnessGap() * h;
    const bool above = coord_.y() > w;
    const ZVCoord S(coord_.x(), above ? coord_.y() - gw : coord_.y() + gw, coord_.z());
    const ZVCoord E(Q.x(), w, Q.z());
    g_array<ZVCoord> points;
    // A text straight over its point needs one straight line; one pushed aside gets a jog.
    if (std::fabs(Q.x() - coord_.x()) <= kTiny) {
        points = {S, E};
    } else {
        const bool below = Q.y() <= coord_.y();
        const ZVCoord F(Q.x(), below ? w + h : w - h, Q.z());
        // From one text height before the text the jog runs back at 45 degrees to the vertical
        // through the point. With the point at (0, 0), the text at X 3, its edge at 20 and height
        // 2, F is (3, 18) and the jog meets the vertical at (0, 15).
        const ZVCoord dir(Q.x() <= coord_.x() ? 2 : -2, coord_.y() >= w ? 2 : -2, 0);
        ZVCoord J;
        const bool met = ZVMath::Intersect(F, F + dir, coord_, coord_ + ZVCoord(0, 1, 0), J, nullptr, nullptr,
                                           nullptr) == 0 &&
                         std::isfinite(J.y()) && ((J.y() - coord_.y()) * (F.y() - coord_.y()) > 0);
        // A text pushed too far aside would put that corner behind the measured point; the line
        // then bends one more witness gap after its start, at whatever slope reaches F.
        if (met)
            points = {S, ZVCoord(coord_.x(), J.y(), coord_.z()), F, E};
        else
            points = {S, ZVCoord(S.x(), above ? S.y() - gw : S.y() + gw, S.z()), F, E};
    }
    witness_.SetValues(points, nullptr);
    witness_.ClearBlanks();
    firstWitnessShown_ = true;
    firstLeaderShown_ = false;
    secondLeaderShown_ = false;
    leader1_ = ZVLeader();
    leader2_ = ZVLeader();
    if (style_ != 3) return;
    const double g = GetArrowGap() * h;
    ZVCoord far = coord_;
    const ZVBaseLinearDim* base = GetParentDim();
    if (base) {
        // The chain starts at the arrow tip of the neighbour nearer the base, or at the base point
        // for the innermost child. Only the X of it counts, as the height is replaced to keep the
        // line parallel to the axis.
        if (const ZVBaseLinearDim* prior = base->GetPriorDim(this))
            prior->GetArrowTip(far);
        else
            far = base->coord_;
    }
    const ZVCoord near(Q.x(), above ? w + g : w - g, Q.z());
    far.y(near.y());
    secondLeaderShown_ = secondLeader_;
    ZVLeader chain(g_array<ZVCoord>{far, near}, ZVArrowhead());
    chain.AlignArrow();
    leader2_ = chain;
}

void ZVBaseLinearDim::GetArrowTip(ZVCoord& out) const {
    leader2_.GetArrowhead().GetOppositeLeaderPos(GetSecondArrowStyle(), GetSecondArrowHeight(), out);
}

void ZVBaseLinearDim::RefreshDisplay() {
    if (LayoutHeld()) return;
    backup_geometry();
    if (ZVBaseLinearDim* base = GetParentDim()) {
        (void)base;
        CalculateValue();
        if (style_ == 2)
            RefreshBaselineDisplay();
        else
            RefreshNonBaselineDisplay();
        UpdateAll();
        return;
    }
    CalculateValue();
    const std::vector<ZVBaseLinearDim*> all = children_.elements();
    // The children come first: the base witness line must reach the outermost dimension line, and
    // their heights are known only once they are refreshed.
    if (style_ == 2) {
        UpdateDisplayValue();
        if (all.empty()) return UpdateAll();
        for (ZVBaseLinearDim* c : all) c->RefreshDisplay();
        // In ascending order the outermost line of each side belongs to the first or the last
        // child, so comparing these two is enough: heights -12 and 30 give 30.
        const double first = all.front()->witHeight_, last = all.back()->witHeight_;
        const double h = std::fabs(last) >= std::fabs(first) ? last : first;
        const double g = GetArrowGap() * GetHeight();
        const bool over = coord_.y() >= h;
        const ZVCoord end(coord_.x(), over ? h - g : h + g, coord_.z());
        CreateWitness(witness_, coord_, &end);
        textPosition_.y(over ? -1 : 1);
        firstLeaderShown_ = secondLeaderShown_ = false;
        firstWitnessShown_ = firstWitness_;
    } else {
        RefreshNonBaselineDisplay();
        // In style 3 the call above may have turned on a dimension line for this member too, but
        // the base has no neighbour to chain to.
        firstLeaderShown_ = secondLeaderShown_ = false;
        for (ZVBaseLinearDim* c : all) c->RefreshDisplay();
    }
    UpdateAll();
}

int ZVBaseLinearDim::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVDimension::AddToHDB(false);
    {
        Segment segment(this, false);
        if (!segment.IsOpen()) return result;
        ZVGraphicsDB& db = gfx::DB();
        // A part without a segment of its own, or whose segment does not open, is drawn straight
        // into the member's segment; only what was opened here is closed.
        const auto drawIn = [&](long key, const auto& draw) {
            const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
            draw();
            if (opened) db.CloseSegment();
        };
        if (firstWitnessShown_) drawIn(GetWitnessSegment(), [&] { (void)witness_.AddToHDB(); });
        if (firstLeaderShown_ || secondLeaderShown_) {
            drawIn(GetLeaderSegment(), [&] {
                // The ZVWitness version is called by name to draw the line alone; the arrowheads
                // go into their own segment below, and only if their leader is switched on, since
                // a solid leader shows the lines without it.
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
    }
    // The children draw inside the set's segment.
    for (ZVBaseLinearDim* child : children_.elements()) (void)child->AddToHDB(false);
    return result;
}

void ZVBaseLinearDim::RemovedFromHDB(bool ref) {
    if (GetSegmentKey(ref) != 0)
        for (ZVBaseLinearDim* child : children_.elements()) child->RemovedFromHDB(ref);
    ZVDimension::RemovedFromHDB(ref);
}
