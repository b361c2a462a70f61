/*
 * Draws rubber-band outlines from measurements that the base animation takes of the cursor. The
 * constructors choose the measuring mode and place the band on its plane or point; the event
 * handlers then read length, width, height or radius and redraw. With a plane, shapes are drawn
 * about the segment's own origin, otherwise about the base point in construction-plane
 * coordinates.
 */
#include "app/commands/ZVRubberbandAnims.h"

#include "entities/document/ZVPartDoc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A point in construction-plane coordinates (as given without a document).
ZVCoord InCPlane(const ZVAnim& anim, const ZVCoord& p) {
    ZVCoord q = p;
    if (const ZVPartDoc* doc = anim.GetPartDoc()) doc->WorldToCPlane(q);
    return q;
}

bool Draws(int event) {
    return event == EvMouseMove || event == EvToggle;
}

}  // namespace

ZVRectangleAnim::ZVRectangleAnim(const ZVCoord& corner, const ZVMatrix* plane)
    : ZVAnim(nullptr, false, true, false, nullptr), plane_(plane != nullptr) {
    SetMode(kRectangle);
    PlaceOnPlane(plane, corner);
}

void ZVRectangleAnim::OnEvent(int event) {
    if (!Draws(event)) return;
    const double l = GetLength(), w = GetWidth(), h = GetHeight();
    if (plane_) {
        // The first corner is repeated to close the outline: length 4, width 2 and height 0 give
        // (0,0,0), (4,0,0), (4,2,0), (0,2,0), (0,0,0).
        DrawPolyline(
            {ZVCoord(0, 0, h), ZVCoord(l, 0, h), ZVCoord(l, w, h), ZVCoord(0, w, h), ZVCoord(0, 0, h)});
    } else {
        const ZVCoord p = InCPlane(*this, GetBasePt());
        DrawRectangle(p, p + ZVCoord(l, w, 0));
    }
}

ZVCircleAnim::ZVCircleAnim(const ZVCoord& centre, const ZVMatrix* plane)
    : ZVAnim(nullptr, false, true, false, nullptr), plane_(plane != nullptr) {
    SetMode(kRadius);
    PlaceOnPlane(plane, centre);
}

void ZVCircleAnim::OnEvent(int event) {
    if (!Draws(event)) return;
    if (plane_)
        DrawCircle(GetRadius(), kXYPlane);
    else
        DrawCircle(InCPlane(*this, GetBasePt()), GetRadius(), kXYPlane);
}

// step_ divides by the member sides_, already raised to at least 3, so sides_ must stay declared
// before step_.
ZVPolygonAnim::ZVPolygonAnim(const ZVCoord& centre, int sides, bool inscribed, const ZVMatrix* plane)
    : ZVCircleAnim(centre, plane),
      sides_(std::max(sides, 3)),
      step_(2.0 * std::numbers::pi / sides_),
      circumscribed_(!inscribed) {
    vertices_.resize(sides_);
    // For 6 sides the factor is 1 / cos(30°), about 1.155, so a dragged radius of 10 puts the
    // vertices at 11.55 and the edges touch the circle. With at least 3 sides the cosine is never
    // below 0.5.
    if (circumscribed_) factor_ = 1.0 / std::cos(std::numbers::pi / sides_);
}

double ZVPolygonAnim::GetPolygonRadius() const {
    return circumscribed_ ? GetRadius() * factor_ : GetRadius();
}

void ZVPolygonAnim::OnEvent(int event) {
    if (!Draws(event)) return;
    // The dragged circle, dotted, then the polygon about it.
    const ZVCoord centre = HasPlane() ? ZVCoord() : InCPlane(*this, GetBasePt());
    DrawCircle(centre, GetRadius(), kXYPlane, 68, 2, 1, 255);
    const double r = GetPolygonRadius();
    // The first vertex lies on the positive x axis; 4 sides at radius 10 give (10,0), (0,10),
    // (-10,0), (0,-10) about the centre.
    for (int i = 0; i < sides_; ++i) {
        const double t = i * step_;
        vertices_[i] = centre + ZVCoord(r * std::cos(t), r * std::sin(t), 0.0);
    }
    DrawPolygon(vertices_);
}

ZVHeightAnim::ZVHeightAnim(const ZVMatrix& frame) : ZVAnim(nullptr, false, true, true, nullptr) {
    Transform(frame);
    PlaceOnPlane(nullptr, frame.GetOffset());
    SetTransformFlag(false);
    SetProjectionMatrix(ZVMatrix());
    SetMode(kHeight);
}
