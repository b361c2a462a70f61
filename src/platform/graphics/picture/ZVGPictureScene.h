#pragma once
// What one picture of a subtree needs, gathered once: the items with their net renditions (after
// the drawing callbacks ran), the lights in world coordinates, the background and the mapping to
// the window with a depth normalised over the subtree's extent. Both back ends draw from it.
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGProjection.h"
#include "platform/graphics/ZVGraphicsDB.h"

class QPainter;
class QRect;

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct ZVGSceneItem {
    const ZVGGeometry* geometry = nullptr;
    zvg::GeomKind kind = zvg::GeomKind::Line;  // a copy: passes that skip an item need not touch it
    std::shared_ptr<const ZVGRendition> rendition;  // shared by the items of one segment
    std::optional<std::vector<ZVGPoint>> points;  // replaced by a callback
    ZVGDrawPart part = ZVGDrawPart::Whole;
    int view = 0;  // in ZVGPictureScene::Views()
};

// One window of the picture: the picture itself (view 0), or a subwindow or subtree camera that a
// segment below the root starts (ZVGSubwindow), with its camera, its pixels and a depth
// normalised over what it shows.
struct ZVGSceneView {
    std::optional<ZVGProjection> projection;  // over the view's own pixels
    ZVGCamera camera;
    int x0 = 0, y0 = 0, width = 0, height = 0;  // its pixels in the picture, origin top left
    double dmin = 0, dmax = 1;
    // Hidden surfaces are resolved within a layer; a later layer draws over an earlier one. A
    // window of its own starts a layer, a camera alone draws in its owner's.
    int layer = 0;
    std::optional<ZVGRgb> background;  // a subwindow that paints its background

    double PixelX(double x) const { return x0 + projection->PixelX(x); }
    double PixelY(double y) const { return y0 + projection->PixelY(y); }
};

struct ZVGSceneLight {
    enum class Kind { Distant, Local, Spot } kind = Kind::Distant;
    double position[3] = {0, 0, 0};   // local and spot
    double direction[3] = {0, 0, 1};  // distant: towards the light; spot: from the light outwards
    double cosOuter = -1.0, cosInner = -1.0;
    ZVGRgb color{1, 1, 1};
    bool subwindow = false;  // set in a subwindow (a corner triad's light)
    // The window the light lies in (none: the picture's own). A light lights only its own window:
    // a corner triad's light leaves the scene alone, and the scene's lights leave the triads alone.
    ZVGKey window = kZVGNoKey;  // the subwindow's segment
};

// A point in window space: pixels (origin top left) and depth 0 (near) .. 1 (far), linear across
// the screen so that it interpolates along lines and triangles.
struct ZVGWindowPoint {
    double x = 0, y = 0, z = 0;
};

class ZVGPictureScene {
public:
    // False when the camera or the window size is unusable (nothing is collected then). With
    // `cull`, subtrees that lie outside the camera's window are left out.
    bool Collect(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                 bool cull = true);
    // The named callbacks the last Collect ran, each once: what they let through may depend on
    // the camera it was collected through.
    const std::vector<std::string>& CallbacksRun() const { return callbacksRun_; }
    // Looks at the collected items through another camera, as a Collect through it would have,
    // without walking the tree again: for a scene collected whole (no culling), whose items no
    // callback chose by the camera (the caller's judgement, from CallbacksRun) and that has no
    // subwindow (its view may follow the picture's camera). False, with nothing changed, when the
    // scene has a subwindow or the camera is unusable.
    bool Aim(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera);

    // The picture's own view (view 0).
    const ZVGProjection& Projection() const { return *views_[0].projection; }
    const ZVGCamera& Camera() const { return views_[0].camera; }
    const std::vector<ZVGSceneView>& Views() const { return views_; }
    // The view an item of this rendition draws in.
    const ZVGSceneView& ViewOf(const ZVGRendition& r) const;
    // View numbers in drawing order: by layer, then as collected.
    const std::vector<int>& DrawOrder() const { return order_; }
    const std::vector<ZVGSceneItem>& Items() const { return items_; }
    const std::vector<ZVGSceneLight>& Lights() const { return lights_; }
    ZVGRgb Background() const { return background_; }
    bool HasLocalLights() const;  // local or spot lights: the light changes across a face
    int Width() const { return width_; }
    // The database collected from (for the images that textures name); null before Collect.
    const ZVGraphicsDB* Database() const { return db_; }
    int Height() const { return height_; }

    // Object -> view space of an item's rendition, through the camera of its view.
    ZVGMatrix ViewMatrix(const ZVGRendition& r) const { return ViewOf(r).projection->View() * r.modelling; }
    // View space -> picture; false behind the near limit of a perspective camera.
    bool ToWindow(const double view[3], const ZVGRendition& r, ZVGWindowPoint& out) const;
    // Clips a view-space segment to the near limit of the rendition's view; false when nothing is left.
    bool ClipNear(const ZVGRendition& r, double a[3], double b[3]) const;
    // Clips a view-space polygon to the near limit of the rendition's view.
    std::vector<std::array<double, 3>> ClipNear(const ZVGRendition& r, const std::vector<std::array<double, 3>>& poly) const;
    // Lighting of a world-space surface point with a world normal: 1 when the scene has no lights
    // or the rendition does not light faces. `without` leaves one light out (the one casting
    // shadows, whose share is added per pixel).
    double Intensity(const ZVGRendition& r, const double worldPoint[3], const double worldNormal[3], int without = -1) const;

private:
    const ZVGraphicsDB* db_ = nullptr;
    // The view of a subwindow, made with its owners' on first need; -1 when it shows nothing
    // (an empty window, an unusable camera).
    int ViewFor(const ZVGraphicsDB& db, const std::shared_ptr<const ZVGSubwindow>& sub);
    // The picture's own depth range, from the root's extent through its camera.
    void MainDepthRange(const ZVGraphicsDB& db, ZVGKey root);

    std::vector<ZVGSceneView> views_;
    std::unordered_map<const ZVGSubwindow*, int> viewIndex_;
    std::vector<int> order_;
    std::vector<ZVGSceneItem> items_;
    std::vector<ZVGSceneLight> lights_;
    std::vector<std::string> callbacksRun_;
    ZVGRgb background_{1, 1, 1};
    int width_ = 0, height_ = 0;
};

// The depth range a view shows: the subtree's extent seen from the camera, padded a little. Both
// back ends take it, so they resolve hidden surfaces alike; the cached bounds are loose under
// rotations, which only spends a little depth precision.
void ZVGDepthRange(const std::optional<ZVGBox>& box, const ZVGMatrix& toView, const ZVGProjection& projection,
                   double& dmin, double& dmax);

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

// A text item as the window shows it: its anchor, its letter height in pixels, and where one
// letter height runs on the screen along its baseline and up its letters (pixels, y down). Text
// whose font has "transforms = on" lies in its segment's XY plane, turned, slanted and
// foreshortened with it; other text stands level and upright, its height in object units taken
// as seen face on, so that turning its segment towards the camera cannot make it vanish. Nothing
// when the text is hidden, empty, behind the camera or less than a pixel high.
struct ZVGTextPlacement {
    ZVGWindowPoint anchor;
    double pixelHeight = 0;
    double across[2] = {0, 0};
    double up[2] = {0, 0};
};
std::optional<ZVGTextPlacement> ZVGPlaceText(const ZVGPictureScene& scene, const ZVGSceneItem& item);
// The same through any view: object -> view space of the item, and view space -> window.
using ZVGToWindow = std::function<bool(const double view[3], ZVGWindowPoint& out)>;
std::optional<ZVGTextPlacement> ZVGPlaceText(const ZVGSceneItem& item, const ZVGMatrix& viewMatrix,
                                             const ZVGToWindow& toWindow);
// Draws a text in a TrueType font from the graphics layer's outlines (ZVGFontOutline.h), as its
// net text font lays it out: filled, or hollow with "outline". False when the text font names no
// installed TrueType font.
// The file of the TrueType font a rendition's text font names; empty when none.
std::string ZVGOutlineFontFile(const ZVGRendition& r);
bool ZVGDrawOutlineText(QPainter& painter, const ZVGSceneItem& item, const ZVGTextPlacement& placement);
// Draws a placed text with its net colour and alignment ('<' '*' '>' across, '^' hangs below).
// A text font naming an installed TrueType font draws through ZVGDrawOutlineText.
void ZVGDrawText(QPainter& painter, const ZVGSceneItem& item, const ZVGTextPlacement& placement);
// Window pixels a placed text may paint (its letters' box through the placement, with a margin):
// what ZVGDrawText covers.
QRect ZVGTextBounds(const ZVGSceneItem& item, const ZVGTextPlacement& placement);
