#pragma once
// The program's named drawing callbacks: what each one decides for the item the graphics layer is
// about to draw or select. Every decision is a plain function of the values it reads (user indices,
// render mode, projected points), so it can be tried without a window; Register binds the 34
// names to wrappers that read those values from the callback context and act on its rendition.
// Defined in ZVDrawCallbacks.cpp (decisions) and ZVDrawCallbacksRegister.cpp (wrappers, names).
//
// Visibility bits named by number below map to the graphics layer as: bit 1 edges, bit 2 lines,
// bit 3 markers, bit 4 text, bit 11 markers of a grid, bit 15 vertices.
#include "platform/graphics/ZVGPoint.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class ZVGraphicsDB;
struct ZVGRendition;

class ZVDrawCallbacks {
public:
    static constexpr int kCallbackCount = 34;
    // In the order the start-up defines them.
    static const std::array<const char*, kCallbackCount> kNames;

    // Defines every name in kNames on the database.
    static void Register(ZVGraphicsDB& db);
    // Whether what a callback of this name lets through, and how, may depend on the camera or the
    // projection it is drawn through: true for every name not known to choose by the tree alone.
    static bool SeesCamera(std::string_view name);

    // ---- Process state the callbacks keep; the settings they read are the host's
    // (ZVHost::DrawSettings) -----------------------------------------------------------------------
    static bool s_bTransparentDrawn;  // set by "SolTrans"; the part view clears and reads it

    // Per-draw state of a solid, set by "Solid" and read by its children in the same pass.
    struct SolidState {
        bool faces = true, edges = true, flow = true, smooth = true;
        bool hiddenLine1 = false;  // wireframe with edges shown
        bool hiddenLine2 = false;  // hidden-line mode outside a drawing instance
        int renderMode = 0;
    };
    static SolidState s_solid;

    // Per-draw state of a thread, set by the thread deciders.
    struct ThreadState {
        bool asEntity = true;
        bool entityCompanion = true;
        bool simple = false, schematic = false, detail = false, tapDetailNL = false;
        bool simple3D = false, detail3D = false, top = false;
        bool tapMarker = false;
        int threadMode = 0;
        double viewDir[3] = {0, 0, -1};
        double origin[3] = {0, 0, 0};
        double axis[3] = {0, 0, 1};
    };
    static ThreadState s_thread;

    // ---- Decisions -------------------------------------------------------------------------------
    // GridTest: the window pixels of the grid origin and of (sx,0), (0,sy), (sx,sy), (-sx,sy).
    static bool GridCellsVisible(const std::array<std::array<double, 2>, 5>& pixels);

    // View dependence: entity's display view (index 1), the view's display view (index 0).
    static bool ViewDependentVisible(bool restricted, long long entityView, long long viewView);

    // SelectText: the text box corners and the pick point in window pixels; grow in pixels. Inside
    // (strictly), the text is selected even where the pick's own test of its letters misses.
    static bool TextPickInside(const std::array<std::array<double, 2>, 4>& corners, double pickX, double pickY,
                               double grow);

    // DrawInstClip.
    enum class Clip { None, Nothing, Rectangle, Polygon };
    static Clip InstanceClip(long long outputKind, const std::array<std::array<double, 2>, 4>& corners);

    // Solid: resets and fills s_solid; answers whether the solid is drawn at all and whether the
    // rendition gets the black-edge treatment. visibility: the rendition's visibility bits.
    struct SolidAnswer {
        bool draw = true;
        bool blackEdges = false;
    };
    static SolidAnswer DecideSolid(int renderMode, long long renderSelected, long long viewDispView,
                                   long long tangentEdges, long long drawInstKey, uint32_t visibility,
                                   double faceDisplacement);
    // SolFa: false draws nothing; clearVisibility: bits to clear on the rendition first.
    static bool DecideSolidFaces(uint32_t& clearVisibility);
    enum class SolidChild { Flow, Smooth, Edges };
    static bool DecideSolidChild(SolidChild child);
    // SolFaEdge: faceIndex = user index 25; a, b = user indices 36 and 37 (-1 when unset counts
    // are taken as 0). front: draw with the front depth range. split: draw only the edges that
    // SplitFaceEdges leaves (listed edges are drawn by another face, or are smooth ones not
    // wanted).
    static bool DecideFaceEdge(long long faceIndex, long long a, long long b, bool& front);
    static bool DecideFaceEdge(long long faceIndex, long long a, long long b, bool& front, bool& split);
    // The number of listed edges SolFaEdge leaves out, from the same counts: a first, then b
    // unless smooth edges are wanted (their three values each follow a's from index 38).
    static int LeftOutFaceEdges(long long a, long long b);
    // The edges of a face's shell (or polygon) as drawn, less the listed edges: each listed edge
    // is given by three facet node numbers (start, end, a point inside; -1 when not given; a
    // closed edge has its start only) and stands for the run of boundary edges from its start to
    // its end (through its inner point, else the shorter way round; a closed edge: the whole
    // boundary loop through its start). Nodes are the same point when every coordinate differs by
    // less than 1e-8. faces: a shell's face list (count, nodes ...), empty for one loop through
    // every point. The drawn loops come back as polylines broken where an edge is left out.
    // Without `interior`, a shell's edges inside its outline (used by two of its faces) are left out
    // too, as a rendition without interior edges draws none.
    static std::vector<std::vector<ZVGPoint>> SplitFaceEdges(
        const std::vector<ZVGPoint>& points, const std::vector<int>& faces,
        const std::vector<std::array<long long, 3>>& listed, bool interior = true);

    // Thread decision: t = cosine between the thread axis and the view direction.
    static void DecideThread(int renderMode, long long threadRenderMode, double t, bool tapMarker);

    // DrawFacet: thinned points of a polyline; p = larger world size of one pixel. Polylines of
    // fewer than 10 or more than 10000 points come back unchanged.
    static std::vector<ZVGPoint> ThinPolyline(const std::vector<ZVGPoint>& points, double p);

    // ModelAxis: the scale that shows a unit length as `target` pixels, given the pixel length of
    // the projected unit vector; 0 when it cannot be drawn.
    static double ModelAxisScale(double unitPixels, double target = 100.0);

    // DrawCursor: marker width and height in pixels.
    static std::array<int, 2> CursorMarkerSize(bool custom, double cursorSize, double screenSize,
                                               int systemCursorWidth, double pixelAspect);

    // DrawText: the pixel height a pen-carrying text is drawn at: its own, but at least 0.254 mm on
    // a screen of `screenSize` inches per pixel, and below the height of the window it is drawn in
    // (at most 0.99999 of `windowPixels`; no upper limit when that is 0).
    static double LegibleTextPixels(double textPixels, double screenSize, double windowPixels = 0.0);

    // DrawPartRef: the override colour (0..1 each) of an RGB value 0x00BBGGRR.
    static std::array<float, 3> RgbOf(long long colorRef);

    // Visibility bits by the numbers used above.
    static uint32_t VisibilityBit(int number);
};
