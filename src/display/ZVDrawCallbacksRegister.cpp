/*
 * Connects named drawing callbacks to the decision functions of ZVDrawCallbacks. A wrapper gets
 * the callback context, reads user indices, settings or projected points from it, and asks a
 * decision function or kept state what to do. It then writes the result into the rendition or the
 * context, and its return value tells whether the item goes through. State passes between
 * callbacks through s_solid and s_thread, so Solid must run before the solid's children, and
 * TapHole, SolFast or SolNut before the thread pictures of the same item. Register pairs names and
 * wrappers purely by their position in two tables.
 */
#include "display/ZVDrawCallbacks.h"

#include "base/ZVNumText.h"
#include "core/ZVMath.h"
#include "display/ZVUserIndex.h"
#include "platform/graphics/ZVGCallback.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVHost.h"
#include "services/ZVSolidsSettings.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <memory>

// The position of a name here picks its function in the table inside Register, so both lists must
// be changed together, along with kCallbackCount. Too few entries would still compile and leave
// null pointers at the end.
const std::array<const char*, ZVDrawCallbacks::kCallbackCount> ZVDrawCallbacks::kNames = {
    "GridTest",  "ViewDepSelect", "ViewDependant", "SelectText", "DrawInstClip", "LightMarkers",
    "Solid",     "SolFa",         "Flow",          "Smooth",     "SolEd",        "SolFaEdge",
    "SolTrans",  "DrawPartRef",   "ThreadEnt",     "TapHole",    "SolFast",      "SolNut",
    "Simple",    "Simple3D",      "Schematic",     "Detail",     "TapDetail",    "TapDetailNL",
    "Detail3D",  "Top",           "ModelAxis",     "DrawCursor", "DrawText",     "DrawFacet",
    "highlight_geometry", "highlight_polyhedron", "highlight_polyedge", "highlight_polymarker",
};

namespace {

using CB = ZVDrawCallbacks;
using Ctx = ZVGCallbackContext;
namespace UI = ZVUserIndex;

const ZVDrawSettings& Settings()
{
    return ZVHost::Get().DrawSettings();
}

// An unset index can't be told from a stored value equal to def. Callers therefore pass -1 where 0
// is a meaningful number, such as a facet node.
long long UserInt(const ZVGRendition& r, int index, long long def = 0)
{
    const std::optional<ZVGUserValue> v = r.UserIndex(index);
    return v ? v->AsInt() : def;
}

// An unset index reads as 0.0, which the callers treat as not given: GridTest then draws no grid
// and ModelAxis applies no depth shift.
double UserFloat(const ZVGRendition& r, int index)
{
    const std::optional<ZVGUserValue> v = r.UserIndex(index);
    return v ? v->AsDouble() : 0.0;
}

// The option is stored as text. A missing option and one that does not parse both count as 0,
// meaning no displacement.
double FaceDisplacement(const ZVGRendition& r)
{
    const std::optional<std::string> v = r.RenderingOption("face displacement");
    if (!v) return 0.0;
    return zv::ParseDouble(*v).value_or(0.0);
}

// The map is shared and const, so it is copied, changed and swapped in. Other holders of the old
// map keep their values; writing in place would change their options too. A null map starts as an
// empty one.
void SetOption(std::shared_ptr<const ZVGOptionMap>& map, const std::string& name, const std::string& value)
{
    auto copy = map ? std::make_shared<ZVGOptionMap>(*map) : std::make_shared<ZVGOptionMap>();
    (*copy)[name] = value;
    map = std::move(copy);
}

// Window coordinates (-1..1 across the field) of a point in the segment's own coordinates; NaN
// when it cannot be projected.
std::array<double, 2> Window(const Ctx& ctx, const ZVGPoint& local)
{
    const double nan = std::nan("");
    if (!ctx.projection) return {nan, nan};
    // The modelling matrix comes first, because Project expects world coordinates.
    const ZVGPoint w = ctx.rendition.modelling.Apply(local);
    const double world[3] = {w.x, w.y, w.z};
    double x = 0, y = 0, depth = 0;
    if (!ctx.projection->Project(world, x, y, depth)) return {nan, nan};
    return {x, y};
}

// The same point in pixels of the window.
std::array<double, 2> Pixel(const Ctx& ctx, const ZVGPoint& local)
{
    const std::array<double, 2> w = Window(ctx, local);
    // Testing one coordinate is enough, since Window sets both to NaN together. The NaN pair is
    // passed on so that callers can still see the failure.
    if (!ctx.projection || !std::isfinite(w[0])) return w;
    return {ctx.projection->PixelX(w[0]), ctx.projection->PixelY(w[1])};
}

// The camera's right or up direction (row 0 or 1 of the view) and its view direction, in world axes.
ZVGPoint CameraAxis(const ZVGProjection& p, int row)
{
    // The rows of the view matrix are the camera's axes in world space. Row 2 points back toward
    // the viewer, which is why ThreadDecision negates it to get the view direction.
    const ZVGMatrix& v = p.View();
    return {static_cast<float>(v.At(row, 0)), static_cast<float>(v.At(row, 1)), static_cast<float>(v.At(row, 2))};
}

// Pixels covered by a world length of 1 along a camera axis at a world point.
double PixelsPerUnit(const ZVGProjection& p, const ZVGPoint& at, const ZVGPoint& dir)
{
    // Both ends of the step are projected and their distance is taken in pixels. The result is per
    // unit length only if dir has length 1. It depends on the place too, as perspective shrinks
    // what is farther away. 0 means that an end could not be projected.
    const double a[3] = {at.x, at.y, at.z};
    const double b[3] = {at.x + dir.x, at.y + dir.y, at.z + dir.z};
    double ax, ay, ad, bx, by, bd;
    if (!p.Project(a, ax, ay, ad) || !p.Project(b, bx, by, bd)) return 0.0;
    return std::hypot(p.PixelX(bx) - p.PixelX(ax), p.PixelY(by) - p.PixelY(ay));
}

// Squeezes the item's depth into 0 to high, so it lands ahead of most things drawn over the full
// range. A smaller high goes further forward: the model axis with 0.01 comes before most of a
// highlight with 0.1.
void DrawInFront(ZVGRendition& r, float high)
{
    r.depthLow = 0.0f;
    r.depthHigh = high;
}

// --- the callbacks --------------------------------------------------------------------------------

bool GridTest(Ctx& ctx)
{
    const ZVGRendition& r = ctx.rendition;
    // An unset output kind reads as 0 and so passes this test.
    if (!(r.visibility & CB::VisibilityBit(11)) || UserInt(r, UI::kOutputKind) != 0) return false;
    const float sx = static_cast<float>(UserFloat(r, UI::kGridSpacingX));
    const float sy = static_cast<float>(UserFloat(r, UI::kGridSpacingY));
    // With a zero spacing the cell corners would fall on each other and give no cell to measure.
    if (sx == 0.0f || sy == 0.0f) return false;
    if (!ctx.projection) return true;  // measuring extents: nothing on screen to judge
    return CB::GridCellsVisible({Pixel(ctx, {0, 0, 0}), Pixel(ctx, {sx, 0, 0}), Pixel(ctx, {0, sy, 0}),
                                 Pixel(ctx, {sx, sy, 0}), Pixel(ctx, {-sx, sy, 0})});
}

bool ViewDepVisible(const ZVGRendition& r)
{
    // The defaults differ on purpose of the comparison: an entity without a view gives 0 and a
    // view without one gives -1, so two unset indices do not reach the decision as equal.
    return CB::ViewDependentVisible(true, UserInt(r, UI::kEntityDispView), UserInt(r, UI::kViewDispView, -1));
}

bool ViewDepSelect(Ctx& ctx)
{
    return ViewDepVisible(ctx.rendition);
}

bool ViewDependant(Ctx& ctx)
{
    // Same test as ViewDepSelect, but this one also holds the item back during selection output.
    return ViewDepVisible(ctx.rendition) && UserInt(ctx.rendition, UI::kOutputKind) != UI::kOutputSelection;
}

bool SelectText(Ctx& ctx)
{
    // A pick counts as a point pick when the host says so or when the query itself is a point with
    // a position.
    const bool pointPick = Settings().pointPick ||
                           (ctx.pick && ctx.pick->kind == ZVGPickQuery::Kind::Point && !ctx.pick->region.empty());
    // Outside a point pick the text goes through, leaving the ordinary selection test in charge.
    // The check for an empty region also protects the front() call below.
    if (!ctx.selecting || !pointPick || !ctx.projection || !ctx.pick || ctx.pick->region.empty()) return true;
    const float w = static_cast<float>(UserFloat(ctx.rendition, UI::kTextWidth));
    const float h = static_cast<float>(UserFloat(ctx.rendition, UI::kTextHeight));
    const double screen = ZVWinApp::s_dScreenSize;
    // Proximity is a length and the screen size is length per pixel, so the quotient is in pixels:
    // 0.1 over 0.01 grows the box by 10 pixels. An unknown screen size gives no growth.
    const double grow = screen > 0.0 ? Settings().selectionProximity / screen : 0.0;
    const auto& pick = ctx.pick->region.front();
    const bool inside =
        CB::TextPickInside({Pixel(ctx, {0, 0, 0}), Pixel(ctx, {w, 0, 0}), Pixel(ctx, {w, h, 0}),
                            Pixel(ctx, {0, h, 0})},
                           ctx.projection->PixelX(pick.first), ctx.projection->PixelY(pick.second), grow);
    // Anywhere inside its box, also off its letters.
    if (inside && ctx.selectAnyway) *ctx.selectAnyway = true;
    return inside;
}

bool DrawInstClip(Ctx& ctx)
{
    ZVGRendition& r = ctx.rendition;
    const float hw = static_cast<float>(UserFloat(r, UI::kClipHalfWidth));
    const float hh = static_cast<float>(UserFloat(r, UI::kClipHalfHeight));
    const ZVGPoint local[4] = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    std::array<std::array<double, 2>, 4> pixels;
    std::array<std::array<double, 2>, 4> window;
    // Each corner is needed twice: in pixels to choose the kind of clip, and in window
    // coordinates, the units in which the region is stored.
    for (int i = 0; i < 4; ++i) {
        pixels[i] = Pixel(ctx, local[i]);
        window[i] = Window(ctx, local[i]);
    }
    const CB::Clip clip = CB::InstanceClip(UserInt(r, UI::kOutputKind), pixels);
    if (clip == CB::Clip::Nothing) return false;
    // Returning here leaves any inherited clip in force.
    if (clip == CB::Clip::None || !ctx.projection) return true;
    for (const auto& w : window)
        if (!std::isfinite(w[0]) || !std::isfinite(w[1])) return false;  // the frame is behind the camera
    // The clip replaces an inherited one.
    auto region = std::make_shared<std::vector<std::pair<double, double>>>();
    // A polygon keeps the four corners in their order round the frame. A rectangle is rebuilt from
    // the opposite corners 0 and 2.
    if (clip == CB::Clip::Polygon) {
        for (const auto& w : window) region->emplace_back(w[0], w[1]);
    } else {
        // Min and max are needed because a turned frame can swap its corners: (0.5, -0.2) and
        // (-0.5, 0.2) give x from -0.5 to 0.5 and y from -0.2 to 0.2.
        const double x0 = std::min(window[0][0], window[2][0]), x1 = std::max(window[0][0], window[2][0]);
        const double y0 = std::min(window[0][1], window[2][1]), y1 = std::max(window[0][1], window[2][1]);
        *region = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    }
    r.clip = std::move(region);
    return true;
}

bool LightMarkers(Ctx& ctx)
{
    // Unset reads as 0, so these markers appear only where the index was set to something else.
    return UserInt(ctx.rendition, UI::kLightMarkers) != 0;
}

// The edges in the colour of the faces, pushed in front of them.
void BlackEdges(ZVGRendition& r)
{
    r.color[zvg::kLines] = r.color[zvg::kFaces];
    r.color[zvg::kEdges] = r.color[zvg::kFaces];
    // Once this is stored, FaceDisplacement no longer reads 0 on this rendition, and 0 is what
    // Detail3D requires before it calls BlackEdges.
    SetOption(r.renderingOptions, "face displacement", "72");
}

bool Solid(Ctx& ctx)
{
    ZVGRendition& r = ctx.rendition;
    // The displacement is read before BlackEdges can overwrite it, so the decision sees the value
    // the solid came with.
    const CB::SolidAnswer a =
        CB::DecideSolid(static_cast<int>(UserInt(r, UI::kRenderMode)), UserInt(r, UI::kRenderSelected),
                        UserInt(r, UI::kViewDispView, -1), UserInt(r, UI::kTangentEdges), UserInt(r, UI::kDrawInstKey),
                        r.visibility, FaceDisplacement(r));
    if (a.blackEdges) BlackEdges(r);
    return a.draw;
}

bool SolFa(Ctx& ctx)
{
    uint32_t clear = 0;
    if (!CB::DecideSolidFaces(clear)) return false;
    // Only the bits named by the decision are cleared; the other inherited bits stay. When the
    // answer is false the rendition is left untouched.
    ctx.rendition.visibility &= ~clear;
    return true;
}

// The three solid children ignore their context and answer from s_solid, so they reflect the last
// solid decided.
bool Flow(Ctx&) { return CB::DecideSolidChild(CB::SolidChild::Flow); }
bool Smooth(Ctx&) { return CB::DecideSolidChild(CB::SolidChild::Smooth); }
bool SolEd(Ctx&) { return CB::DecideSolidChild(CB::SolidChild::Edges); }

bool SolFaEdge(Ctx& ctx)
{
    const ZVGRendition& r = ctx.rendition;
    bool front = false, split = false;
    const long long a = UserInt(r, UI::kFaceEdgeCountA), b = UserInt(r, UI::kFaceEdgeCountB);
    const bool draw = CB::DecideFaceEdge(UserInt(r, UI::kSolidFaces), a, b, front, split);
    if (front) DrawInFront(ctx.rendition, 0.1f);
    const ZVGGeometry* g = ctx.geometry;
    // Only shells and polygons have boundary loops to split. Other kinds are drawn whole even when
    // a split is asked for.
    const bool loops = g && (g->kind == zvg::GeomKind::Shell || g->kind == zvg::GeomKind::Polygon);
    if (draw && split && loops && ctx.points) {
        // Each listed edge takes three consecutive user indices, so the third edge (i = 2) reads
        // offsets 6, 7 and 8 from kFaceEdgeList. The default of -1 marks a node as not given; 0
        // would name a real node.
        std::vector<std::array<long long, 3>> listed(CB::LeftOutFaceEdges(a, b));
        for (size_t i = 0; i < listed.size(); ++i)
            for (int k = 0; k < 3; ++k)
                listed[i][k] = UserInt(r, UI::kFaceEdgeList + static_cast<int>(3 * i) + k, -1);
        const std::vector<int> none;
        // A polygon passes an empty face list, which makes SplitFaceEdges treat its points as one
        // loop. The pieces go to the context and the item's own points stay as they are.
        ctx.edgePieces =
            CB::SplitFaceEdges(*ctx.points, g->kind == zvg::GeomKind::Shell ? g->faces : none, listed,
                               (r.visibility & zvg::kInteriorEdgeBit) != 0);
    }
    return draw;
}

bool SolTrans(Ctx&)
{
    CB::s_bTransparentDrawn = true;
    return true;
}

bool DrawPartRef(Ctx& ctx)
{
    ZVGRendition& r = ctx.rendition;
    // Presence is tested, not value, so a stored RGB of 0 still overrides with black.
    if (!r.UserIndex(UI::kPartRefColor) || !r.UserIndex(UI::kRgb)) return true;
    const std::array<float, 3> c = CB::RgbOf(UserInt(r, UI::kRgb));
    const ZVGColorValue v = ZVGColorValue::Rgb(c[0], c[1], c[2]);
    // In render mode 8 the faces keep their own colour while lines, edges, markers and text take
    // the override.
    const bool keepFaces = UserInt(r, UI::kRenderMode) == 8;
    for (int ch : {zvg::kLines, zvg::kEdges, zvg::kFaces, zvg::kMarkers, zvg::kText})
        if (!(ch == zvg::kFaces && keepFaces)) r.color[ch] = v;
    SetOption(r.renderingOptions, "face displacement", "4600");
    return true;
}

// Runs the thread decision for the segment being drawn.
void ThreadDecision(Ctx& ctx)
{
    const ZVGRendition& r = ctx.rendition;
    CB::ThreadState& s = CB::s_thread;
    ZVGPoint view{0, 0, -1};
    // The projection is preferred. The camera of the rendition stands in when there is none, and
    // without either the view runs down the negative z axis.
    if (ctx.projection) view = CameraAxis(*ctx.projection, 2) * -1.0f;
    else if (r.camera) view = r.camera->target - r.camera->position;
    const ZVGPoint o = r.modelling.Apply(ZVGPoint{0, 0, 0});
    // Subtracting the transformed origin removes the translation and leaves the direction of the
    // local z axis.
    ZVGPoint axis = r.modelling.Apply(ZVGPoint{0, 0, 1}) - o;
    auto unit = [](ZVGPoint p) {
        const double len = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
        // A zero vector is returned as it is, which avoids a division by zero and makes t below 0.
        return len > 0.0 ? p * static_cast<float>(1.0 / len) : p;
    };
    view = unit(view);
    axis = unit(axis);
    // Both vectors have unit length, so t is a cosine: 1 or -1 when looking along the thread axis,
    // 0 when looking straight across it.
    const double t = double(view.x) * axis.x + double(view.y) * axis.y + double(view.z) * axis.z;
    CB::DecideThread(static_cast<int>(UserInt(r, UI::kRenderMode)), UserInt(r, UI::kThreadRenderMode), t, s.tapMarker);
    // FaceViewer reads viewDir later in the pass, so the stored direction must belong to the same
    // segment tree as the picture being turned.
    s.viewDir[0] = view.x, s.viewDir[1] = view.y, s.viewDir[2] = view.z;
    s.origin[0] = o.x, s.origin[1] = o.y, s.origin[2] = o.z;
    s.axis[0] = axis.x, s.axis[1] = axis.y, s.axis[2] = axis.z;
}

// Answers from the last thread decision, so one must already have run for this item.
bool ThreadEnt(Ctx&) { return CB::s_thread.entityCompanion; }

bool TapHole(Ctx& ctx)
{
    // Must be set before ThreadDecision, which reads the flag back from s_thread and hands it to
    // DecideThread.
    CB::s_thread.tapMarker = true;
    ThreadDecision(ctx);
    return true;
}

bool SolFastOrNut(Ctx& ctx)
{
    // Clears what an earlier TapHole left behind; otherwise a fastener or nut would be decided as
    // a tapped hole.
    CB::s_thread.tapMarker = false;
    ThreadDecision(ctx);
    return true;
}

// A flat thread picture turned about its local y axis to face the viewer.
bool FaceViewer(Ctx& ctx, bool flag)
{
    if (!flag) return false;
    ZVGRendition& r = ctx.rendition;
    ZVGPoint x = r.modelling.ApplyVector(ZVGPoint{1, 0, 0});
    const double len = std::sqrt(double(x.x) * x.x + double(x.y) * x.y + double(x.z) * x.z);
    // With a collapsed x axis there is no angle to measure, so the picture is drawn unturned.
    if (len == 0.0) return true;
    const double* v = CB::s_thread.viewDir;
    // Rounding can push the quotient slightly past 1, for which acos would return NaN.
    const double cosA = std::clamp((x.x * v[0] + x.y * v[1] + x.z * v[2]) / len, -1.0, 1.0);
    const double a = std::acos(cosA) - ZVMath::PI0_5;
    // Offsets of up to 0.001 radian are ignored and leave the matrix unchanged.
    if (std::fabs(a) <= 0.001) return true;
    ZVGMatrix rot;
    rot.Set(0, 0, std::cos(a));
    rot.Set(0, 2, std::sin(a));
    rot.Set(2, 0, -std::sin(a));
    rot.Set(2, 2, std::cos(a));
    // Multiplying on the right turns the picture in its own coordinates before it is placed. On
    // the left, the turn would swing it around the world origin.
    r.modelling = r.modelling * rot;
    return true;
}

bool Simple(Ctx& ctx) { return FaceViewer(ctx, CB::s_thread.simple); }
bool Schematic(Ctx& ctx) { return FaceViewer(ctx, CB::s_thread.schematic); }
bool Detail(Ctx& ctx) { return FaceViewer(ctx, CB::s_thread.detail); }
// Shares the detail flag with Detail; only TapDetailNL has a tap flag of its own.
bool TapDetail(Ctx& ctx) { return FaceViewer(ctx, CB::s_thread.detail); }
bool TapDetailNL(Ctx& ctx) { return FaceViewer(ctx, CB::s_thread.tapDetailNL); }
bool Simple3D(Ctx&) { return CB::s_thread.simple3D; }
bool Top(Ctx&) { return CB::s_thread.top; }

bool Detail3D(Ctx& ctx)
{
    if (!CB::s_thread.detail3D) return false;
    ZVGRendition& r = ctx.rendition;
    const long long m = UserInt(r, UI::kRenderMode);
    // A displacement that is already set is respected, so edges get this treatment only where the
    // value is still 0.
    if (m >= 4 && m <= 6 && ZVSolidsSettings::CfgVars().DrawEdgeBlack != 0 && FaceDisplacement(r) == 0.0) BlackEdges(r);
    // Mode 7 hides edges, lines, markers, text and vertices but still returns true, so whatever
    // else is visible is drawn.
    if (m == 7)
        r.visibility &= ~(CB::VisibilityBit(1) | CB::VisibilityBit(2) | CB::VisibilityBit(3) | CB::VisibilityBit(4) |
                          CB::VisibilityBit(15));
    return true;
}

bool ModelAxis(Ctx& ctx)
{
    ZVGRendition& r = ctx.rendition;
    if (!Settings().axisInModel || r.visibility == 0 || UserInt(r, UI::kOutputKind) != 0 || !ctx.projection)
        return false;
    const double depth = UserFloat(r, UI::kCPlaneDepth);
    // Work is done on a copy, so the rendition keeps its matrix if the axis turns out not to be
    // drawable.
    ZVGMatrix placed = r.modelling;
    if (depth != 0.0) placed = placed * ZVGMatrix::Translation(0, 0, depth);
    const ZVGPoint origin = placed.Apply(ZVGPoint{0, 0, 0});
    // Measured along the camera's right direction, so the scale does not depend on how the model
    // is turned. If one unit covers 20 pixels, the default target of 100 gives a scale of 5.
    const double scale = CB::ModelAxisScale(PixelsPerUnit(*ctx.projection, origin, CameraAxis(*ctx.projection, 0)));
    if (scale == 0.0) return false;
    r.modelling = placed * ZVGMatrix::Scaling(scale, scale, scale);
    // The text size is divided by the factor the axis is multiplied by: a scale of 5 gives 0.04
    // oru.
    SetOption(r.textFont, "size", zv::FormatShortest(0.2 / scale) + " oru");
    SetOption(r.textFont, "transforms", "off");
    DrawInFront(r, 0.01f);
    return true;
}

bool DrawCursor(Ctx& ctx)
{
    const std::array<int, 2> size =
        CB::CursorMarkerSize(ZVWinApp::s_bCustomCursor, ZVWinApp::s_dCursorSize, ZVWinApp::s_dScreenSize,
                             ZVWinApp::s_nSystemCursorWidth, 1.0);
    ctx.rendition.markerPixelsWide = static_cast<float>(size[0]);
    ctx.rendition.markerPixelsHigh = static_cast<float>(size[1]);
    return true;
}

bool DrawText(Ctx& ctx)
{
    ZVGRendition& r = ctx.rendition;
    // Passes false for restricted, unlike ViewDepVisible, which passes true.
    if (!CB::ViewDependentVisible(false, UserInt(r, UI::kEntityDispView), UserInt(r, UI::kViewDispView, -1)))
        return false;
    const long long pen = UserInt(r, UI::kPen);
    // An unset pen reads as 0, so such text keeps its inherited weight and height.
    if (pen < 1 || pen > 8) return true;
    r.lineWeight = static_cast<float>(pen);
    if (!ctx.projection || !ctx.geometry || ctx.geometry->points.empty()) return true;
    bool inObjectUnits = true;
    // The call also sets inObjectUnits. When it comes back false the size is used directly as
    // pixels.
    const double size = ZVGTextSize(r, inObjectUnits);
    double pixels = size;
    if (inObjectUnits) {
        const ZVGPoint at = ctx.geometry->points.front();
        const std::array<double, 2> a = Pixel(ctx, at);
        // Stepping up by the text height in local coordinates and projecting both ends takes in
        // the modelling scale as well as the zoom. Ends at (100, 200) and (100, 212) give 12
        // pixels.
        const std::array<double, 2> b = Pixel(ctx, at + ZVGPoint{0, static_cast<float>(size), 0});
        pixels = std::hypot(b[0] - a[0], b[1] - a[1]);
    }
    const double legible = CB::LegibleTextPixels(pixels, ZVWinApp::s_dScreenSize, ctx.projection->Height());
    // The font is changed only when a limit applied. With 0.002 inch per pixel, 0.254 mm is 5
    // pixels, so text 3 pixels high is set to 5 px.
    if (legible != pixels) SetOption(r.textFont, "size", zv::FormatShortest(legible) + " px");
    return true;
}

bool DrawFacet(Ctx& ctx)
{
    // An exact fit needs the full set of points, so nothing is thinned for it.
    if (!ctx.points || !ctx.projection || UserInt(ctx.rendition, UI::kOutputKind) == UI::kOutputFittingExact)
        return true;
    std::vector<ZVGPoint>& pts = *ctx.points;
    // The same limits as in ThinPolyline, tested early to save converting points that would come
    // back unchanged.
    if (pts.size() < 10 || pts.size() > 10000) return true;
    // World size of one pixel across and up the screen, the larger of the two.
    const ZVGPoint at = ctx.rendition.modelling.Apply(pts.front());
    // The pixel size is taken at the first point and used for the whole polyline.
    const double px = PixelsPerUnit(*ctx.projection, at, CameraAxis(*ctx.projection, 0));
    const double py = PixelsPerUnit(*ctx.projection, at, CameraAxis(*ctx.projection, 1));
    // Written as a negated comparison so that NaN is turned away along with 0.
    if (!(px > 0.0) || !(py > 0.0)) return true;
    // With 50 pixels per unit across and 40 up, p is the larger of 0.02 and 0.025, so 0.025.
    const double p = std::max(1.0 / px, 1.0 / py);
    // Thinning runs in world space because p is a world length.
    std::vector<ZVGPoint> world;
    world.reserve(pts.size());
    for (const ZVGPoint& q : pts) world.push_back(ctx.rendition.modelling.Apply(q));
    const std::vector<ZVGPoint> thinWorld = CB::ThinPolyline(world, p);
    // Map back to the item's own points, which the thinning kept in order.
    std::vector<ZVGPoint> thin;
    thin.reserve(thinWorld.size());
    // j only moves forward and steps past each match, so repeated points are not matched to the
    // same entry twice. If A, B, C, D thins to A, C, D, the item's points 0, 2 and 3 are kept. The
    // comparison is exact, so thinning must return its points unaltered.
    size_t j = 0;
    for (const ZVGPoint& w : thinWorld) {
        while (j < world.size() && !(world[j] == w)) ++j;
        if (j < world.size()) thin.push_back(pts[j++]);
    }
    pts = std::move(thin);
    return true;
}

// Serves both highlight_geometry and highlight_polymarker, and unlike HighlightPolyhedron it does
// not consult the highlightInFront setting.
bool HighlightInFront(Ctx& ctx)
{
    DrawInFront(ctx.rendition, 0.1f);
    return true;
}

bool HighlightPolyhedron(Ctx& ctx)
{
    // A highlighted face of a solid keeps its place in depth: what stands in front of it (another
    // solid on it) still hides it.
    if (UserInt(ctx.rendition, UI::kSolidFaces) == 1) return true;
    if (Settings().highlightInFront) DrawInFront(ctx.rendition, 0.1f);
    return true;
}

bool HighlightPolyedge(Ctx& ctx)
{
    const long long m = UserInt(ctx.rendition, UI::kRenderMode);
    // Edges of a solid's face keep their depth in render modes 0 and 1. An unset mode reads as 0
    // and is treated the same way.
    if (UserInt(ctx.rendition, UI::kSolidFaces) == 1 && (m == 0 || m == 1)) return true;
    DrawInFront(ctx.rendition, 0.1f);
    return true;
}

}  // namespace

bool ZVDrawCallbacks::SeesCamera(std::string_view name)
{
    // These two choose by the user indices they inherit, whatever the camera.
    return name != "ViewDependant" && name != "LightMarkers";
}

void ZVDrawCallbacks::Register(ZVGraphicsDB& db)
{
    using Fn = bool (*)(Ctx&);
    // Entry i belongs to kNames[i]. SolFast and SolNut share one wrapper, so SolFastOrNut must
    // stay listed twice to keep the later entries aligned.
    static constexpr Fn kFunctions[kCallbackCount] = {
        GridTest,  ViewDepSelect, ViewDependant, SelectText, DrawInstClip, LightMarkers,
        Solid,     SolFa,         Flow,          Smooth,     SolEd,        SolFaEdge,
        SolTrans,  DrawPartRef,   ThreadEnt,     TapHole,    SolFastOrNut, SolFastOrNut,
        Simple,    Simple3D,      Schematic,     Detail,     TapDetail,    TapDetailNL,
        Detail3D,  Top,           ModelAxis,     DrawCursor, DrawText,     DrawFacet,
        HighlightInFront, HighlightPolyhedron, HighlightPolyedge, HighlightInFront,
    };
    for (int i = 0; i < kCallbackCount; ++i) db.DefineCallbackName(kNames[i], kFunctions[i]);
}
