#pragma once
// What the OpenGL back end leaves out of a frame: what it keeps from earlier frames is drawn only
// where it can show, by the same rule by which the culling walk leaves out subtrees.
#include "platform/graphics/ZVGBox.h"
#include "platform/graphics/ZVGMatrix.h"
#include "platform/graphics/ZVGProjection.h"

// Whether a box (object coordinates) seen through object -> view space and a projection lies
// wholly outside the projection's pixels grown by `margin` pixels on each side (markers and wide
// lines reach past their points). A box reaching behind a perspective camera is never outside.
bool ZVGOutsideView(const ZVGBox& box, const ZVGMatrix& objectToView, const ZVGProjection& projection,
                    double margin = 64);
