#pragma once
// A camera of the segment tree: where it looks from and to, which way is up, how much it sees.
// The field is the width and height of the visible area at the target; the picture keeps the
// field's aspect and widens it to the window's aspect.
#include "platform/graphics/ZVGMatrix.h"
#include "platform/graphics/ZVGPoint.h"

struct ZVGCamera {
    ZVGPoint position{0.0f, 0.0f, 5.0f};
    ZVGPoint target{0.0f, 0.0f, 0.0f};
    ZVGPoint up{0.0f, 1.0f, 0.0f};
    float fieldWidth = 2.0f;
    float fieldHeight = 2.0f;
    bool perspective = false;

    bool operator==(const ZVGCamera& o) const
    {
        return position == o.position && target == o.target && up == o.up &&
               fieldWidth == o.fieldWidth && fieldHeight == o.fieldHeight && perspective == o.perspective;
    }
    // World -> camera axes: x right, y up, z towards the viewer (the camera looks along -z).
    // False when position and target coincide or up is parallel to the view direction.
    bool ViewMatrix(ZVGMatrix& out) const;
};
