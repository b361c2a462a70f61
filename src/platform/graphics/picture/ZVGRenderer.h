#pragma once
// One interface for drawing a subtree of the graphics database through a camera. The software
// back end (ZVGSoftwareRenderer) is deterministic and serves pictures and tests; the vector back
// end (ZVGVectorRenderer) draws onto any Qt paint device (SVG, PDF); the interactive OpenGL back
// end of the views implements the same interface.
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGKey.h"

class ZVGraphicsDB;

class ZVGRenderer {
public:
    virtual ~ZVGRenderer() = default;
    // False when nothing could be drawn (unknown root, degenerate camera).
    virtual bool Render(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera) = 0;
};
