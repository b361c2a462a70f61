#pragma once
// The vector back end: draws onto a QPainter that is already active on a paint device (an SVG
// generator, a PDF writer) whose coordinates are `width` x `height` pixels. Hidden surfaces come
// from the software z-buffer: faces go out as one picture underneath, lines, edges, markers and
// text as vectors, cut where faces hide them.
#include "platform/graphics/picture/ZVGRenderer.h"

class QPainter;
class ZVGPictureScene;
class ZVGSoftwareRenderer;
struct ZVGSceneItem;

class ZVGVectorRenderer : public ZVGRenderer {
public:
    ZVGVectorRenderer(QPainter& painter, int width, int height);  // keeps the painter for its lifetime

    bool Render(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera) override;

private:
    void Lines(const ZVGPictureScene& scene, const ZVGSceneItem& item, const ZVGSoftwareRenderer& faces);
    void Markers(const ZVGPictureScene& scene, const ZVGSceneItem& item, const ZVGSoftwareRenderer& faces);
    void Text(const ZVGPictureScene& scene, const ZVGSceneItem& item, const ZVGSoftwareRenderer& faces);

    QPainter& painter_;
    int width_, height_;
};
