#pragma once
// The vector back end: draws onto a QPainter that is already active on a paint device (an SVG
// generator, a PDF writer) whose coordinates are `width` x `height` pixels. Hidden surfaces come
// from the software z-buffer: faces go out as one picture underneath, lines, edges, markers and
// text as vectors, cut where faces hide them.
//
// Just before an item's lines, edges, markers or text go onto the painter, the callbacks its
// rendition names for the stages "draw dc polylines", "draw dc edges", "draw dc markers" and
// "draw dc text" get a copy of its rendition to change (colour, weight, pixel dashes), or answer
// false to leave that part of the item out. Printing maps pens and colours there. A "draw dc"
// callback decides by the rendition alone: the items of a segment, which share their rendition,
// are asked once for each stage.
#include "platform/graphics/picture/ZVGRenderer.h"

#include <map>
#include <memory>
#include <utility>

class QPainter;
class ZVGPictureScene;
class ZVGSoftwareRenderer;
struct ZVGRendition;
struct ZVGSceneItem;

class ZVGVectorRenderer : public ZVGRenderer {
public:
    ZVGVectorRenderer(QPainter& painter, int width, int height);  // keeps the painter for its lifetime

    bool Render(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera) override;
    // Leaves the faces' picture out when no face was drawn (the background shows through): a
    // wireframe print holds vectors only.
    void SetPictureOnlyWithFaces(bool on) { pictureOnlyWithFaces_ = on; }
    // Whether the last Render put the faces' picture on the painter.
    bool DrewPicture() const { return drewPicture_; }
    // Faces go out as filled polygons, farthest first, each in its lit colour, instead of as a
    // picture: a device that is sent vectors only. Hidden lines are still cut by the faces' depths.
    void SetFacesAsPolygons(bool on) { facesAsPolygons_ = on; }

private:
    // The item as the callback of `stage` leaves it (in `local`), the item itself without one, or
    // null when the callback turns it down.
    const ZVGSceneItem* Staged(const ZVGSceneItem& item, const char* stage, ZVGSceneItem& local);
    void Lines(const ZVGPictureScene& scene, const ZVGSceneItem& item, const ZVGSoftwareRenderer& faces);
    // The faces of every view as polygons in painter's order.
    void FacePolygons(const ZVGPictureScene& scene);
    void Markers(const ZVGPictureScene& scene, const ZVGSceneItem& item, const ZVGSoftwareRenderer& faces);
    void Text(const ZVGPictureScene& scene, const ZVGSceneItem& item, const ZVGSoftwareRenderer& faces);

    QPainter& painter_;
    const ZVGraphicsDB* db_ = nullptr;  // while Render runs
    bool pictureOnlyWithFaces_ = false;
    bool drewPicture_ = false;
    bool facesAsPolygons_ = false;
    // The answers of the "draw dc" callbacks in this Render, by rendition and stage (null: left out).
    std::map<std::pair<const ZVGRendition*, const char*>, std::shared_ptr<const ZVGRendition>> staged_;
    // The pen of a rendition's lines (true) or edges (false) in this Render.
    struct LinePen;
    std::map<std::pair<const ZVGRendition*, bool>, std::shared_ptr<const LinePen>> pens_;
    int width_, height_;
};
