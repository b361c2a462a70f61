#pragma once
// One piece of geometry in a segment. The defining points are kept as inserted (local
// coordinates of the owning segment); drawing and picking work on the derived outline and
// triangles, so every consumer sees a conic or a grid the same way.
#include "platform/graphics/ZVGBox.h"
#include "platform/graphics/ZVGKey.h"
#include "platform/graphics/ZVGPoint.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZVGShellEdges;

namespace zvg {
enum class GeomKind {
    Line,
    Polyline,
    Marker,
    Circle,           // through three points
    CircularArc,      // start, middle, end
    Ellipse,          // centre, major point, minor point
    EllipticalArc,    // as Ellipse, from start to end (fractions of the full turn)
    Polygon,
    Shell,            // vertices + face list (count, indices...) + optional vertex normals
    Grid,             // quadrilateral: origin, ref1, ref2; counts (0 = unlimited)
    Text,
    Image,
    DistantLight,     // points[0]: direction towards the light
    LocalLight,       // points[0]: position
    SpotLight,        // points[0]: position, points[1]: target
};
const char* GeomKindName(GeomKind k);  // "line", "polyline", ... as the text dump writes them
}  // namespace zvg

struct ZVGGeometry {
    ZVGKey key = kZVGNoKey;
    zvg::GeomKind kind = zvg::GeomKind::Line;
    std::vector<ZVGPoint> points;
    std::vector<int> faces;            // shell: n, i0 .. in-1, n, ...; broken polyline: see Broken
    std::vector<ZVGPoint> normals;     // shell: one per vertex, or empty
    float start = 0.0f, end = 1.0f;    // elliptical arc
    int count1 = 0, count2 = 0;        // grid; a shell made as a mesh: its rows and columns
    std::vector<float> params;         // shell: three vertex parameters (u, v, w) a vertex, or empty
    std::vector<float> colors;         // shell: a colour (r, g, b in 0..1) a vertex, or empty
    float outerCone = 30.0f, innerCone = 0.0f;  // spot light, degrees
    std::string text;                  // text string
    std::string alignment;             // text alignment ("<^", "*" ...)
    int width = 0, height = 0;         // image
    std::vector<uint8_t> pixels;       // image, RGB bytes, rows top to bottom
    std::string format;                // image format name as inserted ("rgb", "RGB")
    // A shell's edges with their neighbouring faces (ZVGShellEdges::Of), made on first need. A
    // shell's points and faces do not change once inserted, so the table never goes stale.
    mutable std::shared_ptr<const ZVGShellEdges> edgeTable;
    // Its item in the owning segment's pick index (ZVGSegment::items), so that the index marks it
    // removed without a search; -1 or stale (another segment's) until the index takes it in.
    mutable int pickItem = -1;
    // Set only while a move of many pieces (ZVGraphicsDB::MoveManyByKey) takes it out of its segment.
    mutable bool leaving = false;

    // A polyline drawn in pieces (the strokes of a glyph): `faces` holds the point count of each
    // piece, together all the points. Its pieces are drawn and picked as separate polylines.
    bool Broken() const;
    bool IsLight() const;
    bool IsConic() const;
    bool IsClosedArea() const;  // circle, ellipse, polygon, shell: has an inside

    // Conic as centre + a cos t + b sin t for t in [t0, t1]; false when the points define none.
    bool Conic(ZVGPoint& centre, ZVGPoint& a, ZVGPoint& b, double& t0, double& t1) const;
    // Polylines that draw the outline (lines, conics, polygon and shell edges, finite grid lines).
    std::vector<std::vector<ZVGPoint>> Outline(int conicSegments = 64) const;
    // Triangles of the inside (circle, ellipse, polygon, shell): three points each. Polygons and
    // shell faces fill by the even-odd rule: a self-crossing loop fills its lobes only, and a shell
    // face whose count is negative is a further loop (a hole) of the face before it. With
    // `normals`, a shell's vertex normals come back per corner (empty when it has none).
    std::vector<ZVGPoint> Triangles(int conicSegments = 64, std::vector<ZVGPoint>* normals = nullptr) const;
    // Exact bounds in local coordinates; lights and unlimited grid directions add nothing.
    ZVGBox Bounds() const;
    // Exact bounds after a transform (conics analytically, the rest through their points).
    ZVGBox BoundsIn(const ZVGMatrix& m) const;
};

// Triangulates a simple planar polygon (ear clipping in its best-fit plane); indices into pts.
std::vector<int> ZVGTriangulate(const std::vector<ZVGPoint>& pts);

// One corner of a fill triangle: the point (1 - t) * pts[a] + t * pts[b], on an edge of a loop
// (a == b, t == 0 at a vertex), so that anything given per vertex blends the same way.
struct ZVGBlend {
    int a = 0, b = 0;
    double t = 0.0;
};
// Triangulates the even-odd inside of closed loops (indices into pts) in their best-fit plane:
// a point is inside when a ray from it crosses the loops' edges an odd number of times, so loops
// within loops are holes and self-crossing loops fill their lobes only. Three corners per
// triangle. A single loop that neither crosses nor touches itself is ear-clipped at its vertices.
std::vector<ZVGBlend> ZVGTriangulateLoops(const std::vector<ZVGPoint>& pts, const std::vector<std::vector<int>>& loops);
