// The leader layouts of the geometric tolerance. Coordinates are the tolerance's own: the frame's
// origin at the top-left corner of its first row, rows downwards, h the text height, W and H the
// text box's width and height.
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/locations/ZVLocation.h"

#include <cmath>
#include <utility>

namespace {
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51
}  // namespace

void ZVGeoTol::UpdateVector(const ZVCoord& shift) {
    switch (leaderType_) {
        case 0:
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
        default:
            // Types 3, 5, 6 and 7 keep the leaders they have.
            return;
    }
}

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

void ZVGeoTol::SetLeaderPoints(ZVLeader& leader, const g_array<ZVCoord>& points) const {
    const g_array<int> none;
    leader.SetPoints(points, &none);
    leader.AlignArrow();
    ZVCoord at, opposite;
    leader.GetArrowhead().GetLeaderPos(GetArrowStyle(), GetArrowHeight(), at);
    leader.GetArrowhead().GetOppositeLeaderPos(GetArrowStyle(), GetArrowHeight(), opposite);
    if ((at - opposite).Magnitude() > kTiny) {
        leader.InsertPoint(1, at);
        leader.AddBlank(0);
    }
}

void ZVGeoTol::MoveFrame(const ZVCoord& t) {
    ZVMatrix m = GetMatrix();
    m.TranslateLocal(t);
    SetMatrix(m);
}

double ZVGeoTol::AttachLevel(bool left) const {
    const double h = GetHeight();
    double y = -h;
    if (left && !frames_.empty()) {
        if (frames_[0].GetFrameType() == ZVGdt::FirstOfTwo) y -= h;
        if (frames_[0].GetFrameType() == ZVGdt::FirstOfThree) y -= 2 * h;
    }
    return y;
}

void ZVGeoTol::UpdateElbowString(const ZVCoord& shift) {
    const double h = GetHeight();
    backup_leaders();
    witnesses_.clear();
    const std::size_t locations = locations_.size();
    if (leaders_.empty() || leaders_.size() < locations) {
        leaders_.resize(std::max<std::size_t>(locations, 1));
        if (leaders_.size() == 1) {
            leaders_[0].AppendPoint(ZVCoord(-8 * h, -4 * h, 0));
            leaders_[0].AppendPoint(ZVCoord(-4 * h, -2 * h, 0));
        }
    }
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
            if (std::fabs(P.z()) > kTiny) MoveFrame(ZVCoord(0, 0, P.z()));
            if (P.x() <= W / 2) {
                A = ZVCoord(0, AttachLevel(true), 0);
                B = ZVCoord(-2 * h, A.y(), 0);
                step = -2 * h;
            } else {
                A = ZVCoord(frames_.size() > 1 ? frames_[0].GetWidth() : W, -h, 0);
                B = ZVCoord(W + 2 * h, -h, 0);
                step = 2 * h;
            }
            if (boundary_) {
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
        leader.AppendPoint(A);
        A = B;
        B.x(B.x() + step);
    }
}
