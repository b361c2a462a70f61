#pragma once
// Ready-made drag animations for commands that drag a rectangle, a circle, a regular polygon or a
// height. Each measures the cursor by its ZVAnim mode and draws its outline into the animation's
// "Animation" subsegment on mouse moves and toggle-key events.
//
// With a plane matrix the animation's segment carries the plane (and no cursor transform), and the
// measurements are taken in the plane alone; without one, in construction-plane coordinates.
#include "app/commands/ZVAnim.h"

#include <vector>

// Length and width from the corner (mode 6).
class ZVRectangleAnim : public ZVAnim {
public:
    ZVRectangleAnim(const ZVCoord& corner, const ZVMatrix* plane);
    void OnEvent(int event) override;
    using ZVAnim::OnEvent;

private:
    bool plane_ = false;
};

// The radius about the centre (mode 4).
class ZVCircleAnim : public ZVAnim {
public:
    ZVCircleAnim(const ZVCoord& centre, const ZVMatrix* plane);
    void OnEvent(int event) override;
    using ZVAnim::OnEvent;

protected:
    bool HasPlane() const { return plane_; }

private:
    bool plane_ = false;
};

// A regular polygon about the centre, inscribed in the dragged circle or circumscribed about it
// (then its vertices lie at radius / cos(pi / sides)). Fewer than three sides are taken as three.
class ZVPolygonAnim : public ZVCircleAnim {
public:
    ZVPolygonAnim(const ZVCoord& centre, int sides, bool inscribed, const ZVMatrix* plane);
    void OnEvent(int event) override;
    using ZVCircleAnim::OnEvent;
    // The distance of the vertices from the centre.
    double GetPolygonRadius() const;
    int GetSides() const { return sides_; }
    // The vertices of the last drawing.
    const std::vector<ZVCoord>& GetVertices() const { return vertices_; }

private:
    std::vector<ZVCoord> vertices_;
    int sides_;
    double step_;
    double factor_ = 1.0;
    bool circumscribed_;
};

// The offset along the frame's z axis from its origin (mode 5); the animation's height mode draws
// the marker and the projection line, nothing else is drawn.
class ZVHeightAnim : public ZVAnim {
public:
    explicit ZVHeightAnim(const ZVMatrix& frame);
};
