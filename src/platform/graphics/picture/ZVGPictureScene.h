#pragma once
// What one picture of a subtree needs, gathered once: the items with their net renditions (after
// the drawing callbacks ran), the lights in world coordinates, the background and the mapping to
// the window with a depth normalised over the subtree's extent. Both back ends draw from it.
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGProjection.h"
#include "platform/graphics/ZVGraphicsDB.h"

class QPainter;

#include <memory>
#include <optional>
#include <vector>

struct ZVGSceneItem {
    const ZVGGeometry* geometry = nullptr;
    zvg::GeomKind kind = zvg::GeomKind::Line;  // a copy: passes that skip an item need not touch it
    std::shared_ptr<const ZVGRendition> rendition;  // shared by the items of one segment
    std::optional<std::vector<ZVGPoint>> points;  // replaced by a callback
    ZVGDrawPart part = ZVGDrawPart::Whole;
};

struct ZVGSceneLight {
    enum class Kind { Distant, Local, Spot } kind = Kind::Distant;
    double position[3] = {0, 0, 0};   // local and spot
    double direction[3] = {0, 0, 1};  // distant: towards the light; spot: from the light outwards
    double cosOuter = -1.0, cosInner = -1.0;
    ZVGRgb color{1, 1, 1};
};

// A point in window space: pixels (origin top left) and depth 0 (near) .. 1 (far), linear across
// the screen so that it interpolates along lines and triangles.
struct ZVGWindowPoint {
    double x = 0, y = 0, z = 0;
};

class ZVGPictureScene {
public:
    // False when the camera or the window size is unusable (nothing is collected then).
    bool Collect(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height);

    const ZVGProjection& Projection() const { return *projection_; }
    const ZVGCamera& Camera() const { return camera_; }
    const std::vector<ZVGSceneItem>& Items() const { return items_; }
    const std::vector<ZVGSceneLight>& Lights() const { return lights_; }
    ZVGRgb Background() const { return background_; }
    bool HasLocalLights() const;  // local or spot lights: the light changes across a face
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Object -> view space of an item's rendition.
    ZVGMatrix ViewMatrix(const ZVGRendition& r) const { return projection_->View() * r.modelling; }
    // View space -> window; false behind the near limit of a perspective camera.
    bool ToWindow(const double view[3], const ZVGRendition& r, ZVGWindowPoint& out) const;
    // Clips a view-space segment to the near limit; false when nothing is left.
    bool ClipNear(double a[3], double b[3]) const;
    // Clips a view-space polygon to the near limit.
    std::vector<std::array<double, 3>> ClipNear(const std::vector<std::array<double, 3>>& poly) const;
    // Lighting of a world-space surface point with a world normal: 1 when the scene has no lights
    // or the rendition does not light faces.
    double Intensity(const ZVGRendition& r, const double worldPoint[3], const double worldNormal[3]) const;

private:
    std::optional<ZVGProjection> projection_;
    ZVGCamera camera_;
    std::vector<ZVGSceneItem> items_;
    std::vector<ZVGSceneLight> lights_;
    ZVGRgb background_{1, 1, 1};
    double dmin_ = 0, dmax_ = 1;
    int width_ = 0, height_ = 0;
};

// Dash lengths in pixels for a line pattern at weight 1 ("- -", "....", "-.-.", "-..-..", with or
// without a leading '['); empty for a continuous line.
std::vector<double> ZVGDashPattern(const std::string& pattern);
// Marker width and height in pixels for a net rendition in a window of this height: the
// callback's pixel size when set, else the marker size relative to the window.
std::pair<double, double> ZVGMarkerPixels(const ZVGRendition& r, int windowHeight);

// The grid geometry made finite around what the camera sees (unlimited counts become the cells
// that cover the field); finite grids come back unchanged.
ZVGGeometry ZVGFiniteGrid(const ZVGGeometry& grid, const ZVGCamera& camera, const ZVGMatrix& modelling);

// The part [t0, t1] of the window segment a-b that lies in the window grown by `margin` pixels
// on each side (Liang-Barsky); false when none does.
bool ZVGClipSegment(const ZVGWindowPoint& a, const ZVGWindowPoint& b, int width, int height, double margin,
                    double& t0, double& t1);

// Where an item draws markers (object coordinates): a marker's point, a grid's vertices; empty
// for other items and when markers are hidden.
std::vector<ZVGPoint> ZVGMarkerPositions(const ZVGPictureScene& scene, const ZVGSceneItem& item);

// A text item as the window shows it: its anchor and its letter height in pixels. Nothing when
// the text is hidden, empty, behind the camera or less than a pixel high.
struct ZVGTextPlacement {
    ZVGWindowPoint anchor;
    double pixelHeight = 0;
};
std::optional<ZVGTextPlacement> ZVGPlaceText(const ZVGPictureScene& scene, const ZVGSceneItem& item);
// Draws a placed text with its net colour and alignment ('<' '*' '>' across, '^' hangs below).
void ZVGDrawText(QPainter& painter, const ZVGSceneItem& item, const ZVGTextPlacement& placement);
