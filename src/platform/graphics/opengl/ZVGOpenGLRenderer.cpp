#include "platform/graphics/opengl/ZVGOpenGLRenderer.h"

#include "platform/graphics/ZVGProjection.h"
#include "platform/graphics/ZVGRenderStyle.h"
#include "platform/graphics/ZVGShellEdges.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/opengl/ZVGOpenGLCulling.h"
#include "platform/graphics/opengl/ZVGOpenGLLines.h"
#include "platform/graphics/opengl/ZVGOpenGLMarkers.h"
#include "platform/graphics/opengl/ZVGOpenGLShadows.h"
#include "platform/graphics/opengl/ZVGOpenGLText.h"
#include "platform/graphics/opengl/ZVGOpenGLTextures.h"
#include "platform/graphics/picture/ZVGPictureScene.h"
#include "platform/graphics/picture/ZVGShading.h"

#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_set>
#include <unordered_map>

namespace {

using zvg::GeomKind;

constexpr int kMaxLights = 8;
constexpr GLenum kProgramPointSize = 0x8642;  // GL_PROGRAM_POINT_SIZE, not in the ES 2 headers
// Faces sit behind their own edges: the software back end's depth margin (2e-5 of the depth
// range, plus the render style's face offset) in units of a 24-bit depth buffer, and the depth
// slope per pixel.
constexpr float kFaceUnits = 335.0f;
constexpr double kDepthUnits = 16777216.0;
// Entries of segments a walk did not reach (culled, or gone) are kept this many frames, so that
// what comes back into view is not made again.
constexpr uint64_t kKeptFrames = 120;

const char* kVertexShader = R"(
attribute vec3 position;
attribute vec3 normal;
attribute vec2 texCoord;
attribute vec3 vertexColor;
uniform mat4 mvp;
uniform mat4 model;
uniform mat3 normalMatrix;
uniform int lit;
uniform int lightCount;
uniform vec4 lights[8];
uniform float pointSize;
uniform int shadowLight;
uniform mat4 shadowMatrix;
uniform int shines;
uniform float gloss;
uniform vec3 eye;
uniform int eyePerspective;
varying float shade;
varying float sun;
varying float shine;
varying vec3 shadowAt;
varying vec2 picturePos;
varying vec3 cornerColor;
void main()
{
    gl_Position = mvp * vec4(position, 1.0);
    picturePos = texCoord;
    cornerColor = vertexColor;
    gl_PointSize = pointSize;
    shade = 1.0;
    sun = 0.0;
    shine = 0.0;
    vec4 world = model * vec4(position, 1.0);
    shadowAt = (shadowMatrix * world).xyz;
    if (lit == 1) {
        vec3 n = normalMatrix * normal;
        float len = length(n);
        if (len > 0.0) {
            n = n / len;
            vec3 p = world.xyz;
            float sum = 0.25;
            for (int i = 0; i < 8; ++i) {
                if (i >= lightCount) break;
                vec3 l = lights[i].xyz;
                if (lights[i].w > 0.5) l = normalize(lights[i].xyz - p);
                // The light that casts shadows is added per pixel, where it reaches.
                if (i == shadowLight) sun = 0.75 * abs(dot(n, l));
                else sum += 0.75 * abs(dot(n, l));
            }
            shade = min(1.0, sum);
            if (shines == 1) {
                // The highlight by the half vector of each distant light, on the side seen.
                vec3 toEye = normalize(eyePerspective == 1 ? eye - p : eye);
                vec3 m = dot(n, toEye) < 0.0 ? -n : n;
                for (int i = 0; i < 8; ++i) {
                    if (i >= lightCount) break;
                    if (lights[i].w > 0.5) continue;
                    vec3 h = lights[i].xyz + toEye;
                    float hl = length(h);
                    if (hl <= 0.0) continue;
                    float c = dot(m, h / hl);
                    if (c > 0.0) shine += pow(c, gloss);
                }
            }
        }
    }
}
)";

// Continuous lines and edges, and the points that show those shorter than two pixels: with
// `ends`, one point per line pair at one end (`position`, `other` the other end), put outside
// the view when the pair is longer.
const char* kLineVertexShader = R"(
attribute vec3 position;
attribute vec3 other;
uniform mat4 mvp;
uniform vec2 halfViewport;
uniform float pointSize;
uniform int ends;
void main()
{
    vec4 at = mvp * vec4(position, 1.0);
    if (ends == 1) {
        vec4 to = mvp * vec4(other, 1.0);
        if (at.w > 0.0 && to.w > 0.0) {
            vec2 d = (at.xy / at.w - to.xy / to.w) * halfViewport;
            if (dot(d, d) >= 4.0) at = vec4(2.0, 2.0, 2.0, 1.0);
        }
    }
    gl_Position = at;
    gl_PointSize = pointSize;
}
)";
// Continuous one-pixel lines drawn in one pass, short ones included. A rasteriser fills the
// pixels whose diamond a line leaves, so a line shorter than two pixels may fill neither end's
// pixel. Such a line is drawn from a quarter of a pixel before the centre of its first end's
// pixel to three quarters beyond the centre of its other end's pixel, along the axis it runs
// most along (to the right within one pixel): it then fills both ends' pixels and those between,
// as the software back end does, and no end lies on a diamond's border, where rasterisers
// differ. Each end reads the other from the vertices themselves (`coords`, three floats a
// vertex); which end it is comes from its place in the draw (`first`).
const char* kLineSnapVertexShader = R"(#version 140
in vec3 position;
uniform mat4 mvp;
uniform vec2 halfViewport;
uniform int first;
uniform samplerBuffer coords;
void main()
{
    vec4 at = mvp * vec4(position, 1.0);
    bool start = ((gl_VertexID - first) & 1) == 0;
    int o = 3 * (start ? gl_VertexID + 1 : gl_VertexID - 1);
    vec4 to = mvp * vec4(texelFetch(coords, o).r, texelFetch(coords, o + 1).r, texelFetch(coords, o + 2).r, 1.0);
    if (at.w > 0.0 && to.w > 0.0) {
        vec2 p = (at.xy / at.w + 1.0) * halfViewport;
        vec2 q = (to.xy / to.w + 1.0) * halfViewport;
        vec2 d = q - p;
        if (dot(d, d) < 4.0) {
            vec2 from = floor(start ? p : q) + 0.5;
            vec2 upTo = floor(start ? q : p) + 0.5;
            vec2 u = upTo - from;
            vec2 axis = abs(u.x) >= abs(u.y) ? vec2(u.x < 0.0 ? -1.0 : 1.0, 0.0) : vec2(0.0, u.y < 0.0 ? -1.0 : 1.0);
            vec2 w = start ? from - 0.25 * axis : upTo + 0.75 * axis;
            at.xy = (w / halfViewport - 1.0) * at.w;
        }
    }
    gl_Position = at;
}
)";
const char* kLineSnapFragmentShader = R"(#version 140
uniform vec3 color;
out vec4 fragColor;
void main()
{
    fragColor = vec4(color, 1.0);
}
)";
const char* kLineFragmentShader = R"(
uniform vec3 color;
void main()
{
    gl_FragColor = vec4(color, 1.0);
}
)";
// Line pools: large enough that a scene of many segments draws from a few, small enough that a
// driver gives one readily (12 bytes a vertex).
constexpr int kPoolMinVertices = 1 << 16;
constexpr int kPoolMaxVertices = 1 << 22;

const char* kFragmentShader = R"(
uniform vec3 color;
uniform vec3 specular;
uniform float opacity;
uniform int shadowLight;
uniform int textured;
uniform int colored;
uniform sampler2D picture;
varying float shade;
varying float sun;
varying float shine;
varying vec3 shadowAt;
varying vec2 picturePos;
varying vec3 cornerColor;
void main()
{
    // A picture shows its own colours, unlit.
    if (textured == 1) {
        gl_FragColor = vec4(texture2D(picture, picturePos).rgb, opacity);
        return;
    }
    float s = shade;
    if (shadowLight >= 0) s = min(1.0, shade + sun * ShadowLit(shadowAt, sun / 0.75));
    vec3 base = colored == 1 ? cornerColor : color;
    gl_FragColor = vec4(base * s + specular * shine, opacity);
}
)";

template <typename FaceBuffer>
float ClipDepth(const FaceBuffer& b, const QMatrix4x4& mvp)
{
    // The depth of the faces' centre after projection (larger is farther).
    const std::vector<float>& p = b.facePositions;
    if (p.size() < 3) return 0;
    double c[3] = {0, 0, 0};
    for (size_t i = 0; i + 2 < p.size(); i += 3) c[0] += p[i], c[1] += p[i + 1], c[2] += p[i + 2];
    const double n = static_cast<double>(p.size() / 3);
    const QVector3D at = mvp.map(QVector3D(float(c[0] / n), float(c[1] / n), float(c[2] / n)));
    return std::isfinite(at.z()) ? at.z() : 0.0f;
}

bool IsLineKind(GeomKind k)
{
    return k == GeomKind::Line || k == GeomKind::Polyline || k == GeomKind::CircularArc || k == GeomKind::EllipticalArc;
}

// The vertices one segment's items (or one callback's copy of them) draw, in object coordinates:
// line pairs of lines and of edges, marker points, and triangles with their normals. Edges come by
// kind: the outlines of areas other than shells (perimeters whose patterns run on along them),
// then a shell's perimeters, hard and smooth edges (ZVGShellEdges); the shells' tables stay for
// the silhouettes of each frame. Shells with vertex parameters keep their faces apart twice: shaded
// (`paramFaces`), for a face colour that is no picture, and as a fan over each face's corners with
// the picture's coordinates (`textured`: position, then s and t), for one that is. Shells with
// vertex colours keep their faces apart too (`colorFaces`: position, normal, colour).
struct MeshBuilder {
    std::vector<float> lines, edges, perimeterEdges, hardEdges, smoothEdges, markers, faces, paramFaces, textured,
        colorFaces;
    std::vector<std::shared_ptr<const ZVGShellEdges>> shells;

    void Clear()
    {
        lines.clear();
        edges.clear();
        perimeterEdges.clear();
        hardEdges.clear();
        smoothEdges.clear();
        markers.clear();
        faces.clear();
        paramFaces.clear();
        textured.clear();
        colorFaces.clear();
        shells.clear();
    }
    bool Empty() const
    {
        return lines.empty() && edges.empty() && perimeterEdges.empty() && hardEdges.empty() && smoothEdges.empty() &&
               markers.empty() && faces.empty() && paramFaces.empty() && textured.empty() && colorFaces.empty();
    }
    static void Put(std::vector<float>& v, const ZVGPoint& p)
    {
        v.push_back(p.x);
        v.push_back(p.y);
        v.push_back(p.z);
    }
    static void Polyline(std::vector<float>& v, const std::vector<ZVGPoint>& pl)
    {
        for (size_t i = 0; i + 1 < pl.size(); ++i) {
            Put(v, pl[i]);
            Put(v, pl[i + 1]);
        }
    }
    void Add(const ZVGGeometry& g0, const std::vector<ZVGPoint>* points, ZVGDrawPart part, const ZVGCamera& camera,
             const ZVGMatrix& modelling, bool smooth)
    {
        const ZVGGeometry* g = &g0;
        ZVGGeometry changed;
        if (points) {
            changed = g0;
            changed.points = *points;
            g = &changed;
        }
        if (g->kind == GeomKind::Line || g->kind == GeomKind::Polyline) {
            Polyline(lines, g->points);
        } else if (IsLineKind(g->kind)) {
            for (const std::vector<ZVGPoint>& pl : g->Outline(96)) Polyline(lines, pl);
        } else if (g->kind == GeomKind::Shell) {
            if (part != ZVGDrawPart::Edges) {
                if (!g->colors.empty() && g->colors.size() == g->points.size() * 3) {
                    AddColored(*g, smooth);
                } else if (g->params.empty() || g->params.size() != g->points.size() * 3) {
                    AddFaces(*g, smooth);
                } else {
                    AddFaces(*g, smooth, paramFaces);
                    AddTextured(*g);
                }
            }
            if (part != ZVGDrawPart::Faces) {
                std::shared_ptr<const ZVGShellEdges> table = points ? ZVGShellEdges::Build(*g) : ZVGShellEdges::Of(*g);
                for (const ZVGShellEdges::Edge& e : table->Edges()) {
                    std::vector<float>& to = e.kind == ZVGShellEdges::Kind::Perimeter ? perimeterEdges
                                             : e.kind == ZVGShellEdges::Kind::Hard    ? hardEdges
                                                                                      : smoothEdges;
                    Put(to, e.a);
                    Put(to, e.b);
                }
                if (table->FaceCount() > 0) shells.push_back(std::move(table));
            }
        } else if (g->IsClosedArea()) {
            if (part != ZVGDrawPart::Edges) AddFaces(*g, smooth);
            if (part != ZVGDrawPart::Faces)
                for (const std::vector<ZVGPoint>& pl : g->Outline(96)) Polyline(edges, pl);
        } else if (g->kind == GeomKind::Marker && !g->points.empty()) {
            Put(markers, g->points.front());
        } else if (g->kind == GeomKind::Grid) {
            const ZVGGeometry fg = ZVGFiniteGrid(*g, camera, modelling);
            for (const std::vector<ZVGPoint>& pl : fg.Outline(96)) Polyline(edges, pl);
            const ZVGPoint o = fg.points[0], u = fg.points[1] - o, v = fg.points[2] - o;
            for (int i = 0; i <= fg.count1; ++i)
                for (int j = 0; j <= fg.count2; ++j) Put(markers, o + u * float(i) + v * float(j));
        }
    }
    void AddFaces(const ZVGGeometry& g, bool smooth) { AddFaces(g, smooth, faces); }
    void AddFaces(const ZVGGeometry& g, bool smooth, std::vector<float>& to)
    {
        std::vector<ZVGPoint> tris, normals;
        ZVGShadeTriangles(g, smooth, tris, normals);
        for (size_t t = 0; t < tris.size(); ++t) {
            Put(to, tris[t]);
            Put(to, normals[t]);
        }
    }
    void AddColored(const ZVGGeometry& g, bool smooth)
    {
        std::vector<ZVGPoint> tris, normals;
        std::vector<ZVGRgb> colors;
        ZVGShadeTriangles(g, smooth, tris, normals, &colors);
        if (colors.size() != tris.size()) return;
        for (size_t t = 0; t < tris.size(); ++t) {
            Put(colorFaces, tris[t]);
            Put(colorFaces, normals[t]);
            colorFaces.insert(colorFaces.end(), {colors[t].r, colors[t].g, colors[t].b});
        }
    }
    // Parameter v runs up the picture, whose rows are uploaded from the top: t = 1 - v. Faces of
    // fewer than three corners, further loops (holes) and corners out of range are left out.
    void AddTextured(const ZVGGeometry& g)
    {
        const size_t n = g.points.size();
        for (size_t f = 0; f < g.faces.size();) {
            const int count = g.faces[f];
            const size_t first = f + 1;
            f = first + static_cast<size_t>(std::abs(count));
            if (count < 3 || f > g.faces.size()) continue;
            bool ok = true;
            for (size_t k = first; ok && k < f; ++k) ok = g.faces[k] >= 0 && static_cast<size_t>(g.faces[k]) < n;
            if (!ok) continue;
            auto corner = [&](size_t k) {
                const size_t i = static_cast<size_t>(g.faces[first + k]);
                Put(textured, g.points[i]);
                textured.push_back(g.params[i * 3]);
                textured.push_back(1.0f - g.params[i * 3 + 1]);
            };
            for (size_t k = 1; k + 1 < static_cast<size_t>(count); ++k) {
                corner(0);
                corner(k);
                corner(k + 1);
            }
        }
    }
};

// A vertex buffer shared by the static segments that draw lines only: each holds its line pairs
// in a range of its own, so that segments drawn one after the other with the same line state draw
// in one call, and a segment made again writes only its range. A range is free again when its
// segment's buffer goes; a frame draws only the ranges of what it reached, never a free one.
struct LinePool {
    QOpenGLBuffer buffer{QOpenGLBuffer::VertexBuffer};
    int capacity = 0;          // vertices
    int live = 0;              // vertices in ranges held
    std::map<int, int> free_;  // first vertex -> count, apart and not touching

    // First fit; false when no free range is long enough.
    bool Take(int count, int& first)
    {
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            if (it->second < count) continue;
            first = it->first;
            const int rest = it->second - count;
            free_.erase(it);
            if (rest > 0) free_[first + count] = rest;
            live += count;
            return true;
        }
        return false;
    }
    void Give(int first, int count)
    {
        live -= count;
        auto next = free_.lower_bound(first);
        if (next != free_.end() && next->first == first + count) {
            count += next->second;
            next = free_.erase(next);
        }
        if (next != free_.begin()) {
            auto before = std::prev(next);
            if (before->first + before->second == first) {
                before->second += count;
                return;
            }
        }
        free_[first] = count;
    }
};

// One upload of a MeshBuilder: lines, edges (outlines, perimeters, hard, smooth) and markers in one buffer,
// faces in another. The line and edge vertices are also kept here: patterned lines find where
// along their pattern each vertex lies for every frame.
struct Buffer {
    QOpenGLBuffer points{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer faces{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer textured{QOpenGLBuffer::VertexBuffer};  // MeshBuilder::textured
    QOpenGLBuffer colored{QOpenGLBuffer::VertexBuffer};   // MeshBuilder::colorFaces
    int coloredCount = 0;                                 // vertices
    int lineCount = 0, edgeCount = 0, markerCount = 0, faceCount = 0;  // vertices
    // Faces of the shells with vertex parameters come last: the first `plainFaceCount` are the
    // faces drawn shaded whatever the face colour.
    int plainFaceCount = 0, texturedCount = 0;
    int outlineCount = 0, perimeterCount = 0, hardCount = 0, smoothCount = 0;  // edgeCount, by kind
    std::vector<float> lineVertices;                                   // lines, then edges
    std::vector<std::shared_ptr<const ZVGShellEdges>> shells;
    uint64_t generation = 0;
    size_t bytes = 0;
    bool smooth = true;               // how its faces were shaded
    std::vector<float> facePositions;  // object coordinates, three per corner: what casts shadows
    ZVGBox bounds;                     // of everything in it, object coordinates
    // A static segment's lines only: its vertices go to a LinePool (`pool`, from vertex `first`),
    // and its own buffer is made only where it is drawn alone (a pattern, hidden lines, no pool).
    bool poolable = false;
    std::shared_ptr<LinePool> pool;
    int first = 0;

    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer()
    {
        if (pool) pool->Give(first, lineCount);
    }

    // The buffer of its own that lines, edges and markers are drawn from one segment at a time.
    QOpenGLBuffer& Points()
    {
        if (!points.isCreated() && !lineVertices.empty()) {
            points.create();
            points.bind();
            points.setUsagePattern(QOpenGLBuffer::StaticDraw);
            points.allocate(lineVertices.data(), static_cast<int>(lineVertices.size() * sizeof(float)));
        }
        return points;
    }

    // `lineOnly`: a static segment's; when it draws lines alone, its own buffer is left for Points().
    void Upload(const MeshBuilder& m, bool lineOnly = false)
    {
        facePositions.clear();
        facePositions.reserve(m.faces.size() / 2);
        bounds = ZVGBox();
        for (const std::vector<float>* v : {&m.lines, &m.edges, &m.perimeterEdges, &m.hardEdges, &m.smoothEdges, &m.markers})
            for (size_t i = 0; i + 2 < v->size(); i += 3) bounds.Add((*v)[i], (*v)[i + 1], (*v)[i + 2]);
        for (const std::vector<float>* v : {&m.faces, &m.paramFaces})
            for (size_t i = 0; i + 5 < v->size(); i += 6) {
                bounds.Add((*v)[i], (*v)[i + 1], (*v)[i + 2]);
                facePositions.insert(facePositions.end(), &(*v)[i], &(*v)[i + 3]);
            }
        for (size_t i = 0; i + 8 < m.colorFaces.size(); i += 9) {
            bounds.Add(m.colorFaces[i], m.colorFaces[i + 1], m.colorFaces[i + 2]);
            facePositions.insert(facePositions.end(), &m.colorFaces[i], &m.colorFaces[i + 3]);
        }
        lineCount = static_cast<int>(m.lines.size() / 3);
        outlineCount = static_cast<int>(m.edges.size() / 3);
        perimeterCount = static_cast<int>(m.perimeterEdges.size() / 3);
        hardCount = static_cast<int>(m.hardEdges.size() / 3);
        smoothCount = static_cast<int>(m.smoothEdges.size() / 3);
        edgeCount = outlineCount + perimeterCount + hardCount + smoothCount;
        markerCount = static_cast<int>(m.markers.size() / 3);
        plainFaceCount = static_cast<int>(m.faces.size() / 6);
        faceCount = plainFaceCount + static_cast<int>(m.paramFaces.size() / 6);
        texturedCount = static_cast<int>(m.textured.size() / 5);
        coloredCount = static_cast<int>(m.colorFaces.size() / 9);
        shells = m.shells;
        lineVertices.clear();
        for (const std::vector<float>* v : {&m.lines, &m.edges, &m.perimeterEdges, &m.hardEdges, &m.smoothEdges})
            lineVertices.insert(lineVertices.end(), v->begin(), v->end());
        const size_t pointFloats = lineVertices.size() + m.markers.size();
        bytes = (pointFloats + m.faces.size() + m.paramFaces.size() + m.textured.size() + m.colorFaces.size()) *
                sizeof(float);
        poolable = lineOnly && lineCount > 0 && edgeCount == 0 && markerCount == 0 && faceCount == 0 &&
                   texturedCount == 0 && coloredCount == 0 && shells.empty();
        if (pointFloats > 0 && !poolable) {
            points.create();
            points.bind();
            points.setUsagePattern(QOpenGLBuffer::StaticDraw);
            points.allocate(static_cast<int>(pointFloats * sizeof(float)));
            int at = 0;
            for (const std::vector<float>* v :
                 {&m.lines, &m.edges, &m.perimeterEdges, &m.hardEdges, &m.smoothEdges, &m.markers}) {
                if (!v->empty()) points.write(at, v->data(), static_cast<int>(v->size() * sizeof(float)));
                at += static_cast<int>(v->size() * sizeof(float));
            }
            points.release();
        }
        if (faceCount > 0) {
            faces.create();
            faces.bind();
            faces.setUsagePattern(QOpenGLBuffer::StaticDraw);
            faces.allocate(static_cast<int>((m.faces.size() + m.paramFaces.size()) * sizeof(float)));
            if (!m.faces.empty()) faces.write(0, m.faces.data(), static_cast<int>(m.faces.size() * sizeof(float)));
            if (!m.paramFaces.empty())
                faces.write(static_cast<int>(m.faces.size() * sizeof(float)), m.paramFaces.data(),
                            static_cast<int>(m.paramFaces.size() * sizeof(float)));
            faces.release();
        }
        if (texturedCount > 0) {
            textured.create();
            textured.bind();
            textured.setUsagePattern(QOpenGLBuffer::StaticDraw);
            textured.allocate(m.textured.data(), static_cast<int>(m.textured.size() * sizeof(float)));
            textured.release();
        }
        if (coloredCount > 0) {
            colored.create();
            colored.bind();
            colored.setUsagePattern(QOpenGLBuffer::StaticDraw);
            colored.allocate(m.colorFaces.data(), static_cast<int>(m.colorFaces.size() * sizeof(float)));
            colored.release();
        }
    }
};

// What one segment, reached along one path, draws: its buffers with the net rendition each is
// drawn with.
struct Piece {
    std::shared_ptr<const ZVGRendition> rendition;
    std::shared_ptr<Buffer> buffer;
    ZVGShadeStyle style;
    // A segment's items drawn as they are (no callback changed them): which ones, so that the
    // next walk that draws the same items of the unchanged segment takes the buffer as it is.
    uint64_t items = 0;
    size_t itemCount = 0;
};

// Whether the lines of two renditions draw alike: one call may draw both.
bool SameLines(const ZVGRendition& a, const ZVGRendition& b)
{
    if (&a == &b) return true;
    if (a.lineWeight != b.lineWeight || a.depthLow != b.depthLow || a.depthHigh != b.depthHigh) return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.modelling.At(r, c) != b.modelling.At(r, c)) return false;
    const ZVGRgb x = a.Rgb(zvg::kLines), y = b.Rgb(zvg::kLines);
    return x.r == y.r && x.g == y.g && x.b == y.b;
}

// A continuous line pattern: drawn as plain line pairs.
bool Continuous(const std::string& pattern) { return pattern.find_first_not_of("-[]") == std::string::npos; }

// A text item of a segment, placed anew in every frame.
struct TextPiece {
    std::shared_ptr<const ZVGRendition> rendition;
    const ZVGGeometry* geometry = nullptr;
};

struct Entry {
    uint64_t generation = 0, subtreeGeneration = 0;
    bool ownValid = false;      // pieces hold the segment's own items as last walked
    bool subtreeValid = false;  // `subtree` may stand for the whole subtree
    std::vector<Piece> pieces;
    std::vector<TextPiece> texts;
    std::vector<Entry*> subtree;  // the entries drawn below it in the last walk, itself first
    uint64_t frame = 0;
};

struct GLView {
    std::optional<ZVGProjection> projection;
    ZVGCamera camera;
    int x0 = 0, y0 = 0, width = 0, height = 0;  // pixels, origin top left
    double dmin = 0, dmax = 1;
    int layer = 0;
    bool ownWindow = false;
    std::optional<ZVGRgb> background;
    QMatrix4x4 projectionMatrix;
};

// View space -> clip space of a view: the window coordinates of ZVGProjection, stretched as it
// stretches them over the pixels, and the depth between dmin and dmax.
QMatrix4x4 ClipMatrix(const GLView& v)
{
    const ZVGProjection& p = *v.projection;
    const double halfW = v.camera.fieldWidth / 2.0, halfH = v.camera.fieldHeight / 2.0;
    const double sx = 2.0 * p.PixelX(1.0) / p.Width() - 1.0;
    const double sy = 1.0 - 2.0 * p.PixelY(1.0) / p.Height();
    const double n = v.dmin, f = std::max(v.dmax, v.dmin * 1.000001 + 1e-9);
    QMatrix4x4 m;
    m.fill(0.0f);
    if (p.Perspective()) {
        const ZVGPoint d = v.camera.target - v.camera.position;
        const double distance = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
        m(0, 0) = static_cast<float>(sx * distance / halfW);
        m(1, 1) = static_cast<float>(sy * distance / halfH);
        m(2, 2) = static_cast<float>(-(f + n) / (f - n));
        m(2, 3) = static_cast<float>(-2.0 * f * n / (f - n));
        m(3, 2) = -1.0f;
    } else {
        m(0, 0) = static_cast<float>(sx / halfW);
        m(1, 1) = static_cast<float>(sy / halfH);
        m(2, 2) = static_cast<float>(-2.0 / (f - n));
        m(2, 3) = static_cast<float>(-(f + n) / (f - n));
        m(3, 3) = 1.0f;
    }
    return m;
}

QMatrix4x4 ToQt(const ZVGMatrix& m)
{
    QMatrix4x4 q;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) q(r, c) = static_cast<float>(m.At(r, c));
    return q;
}

}  // namespace

struct ZVGOpenGLRenderer::State : ZVGDrawSink {
    int width = 1, height = 1;
    QOpenGLContext* context = nullptr;  // what the buffers and the program belong to
    std::unique_ptr<QOpenGLShaderProgram> program;
    ZVGOpenGLLines patterned;  // dashed and hidden lines, silhouettes
    ZVGOpenGLMarkers markers;
    ZVGOpenGLShadows shadows;
    ZVGOpenGLText text;
    ZVGTextureCache textures;  // the named images faces show
    std::map<std::vector<ZVGKey>, std::unique_ptr<Entry>> entries;
    // What static segments draw, kept for every renderer that shares it.
    struct Store {
        std::unordered_map<ZVGKey, std::shared_ptr<Buffer>> shared;  // static segments' own items
        std::vector<std::shared_ptr<LinePool>> pools;
        bool poolsRefused = false;  // the driver refused even a small pool: segments draw one at a time
        const ZVGraphicsDB* db = nullptr;             // what it holds the segments of
        const QOpenGLContextGroup* group = nullptr;  // where its buffers live
    };
    std::shared_ptr<Store> store = std::make_shared<Store>();
    std::function<bool(size_t)> refuses;
    std::unique_ptr<QOpenGLShaderProgram> lineProgram;  // continuous lines: position and colour only
    // One-pixel continuous lines in one pass, where the context reads buffers in vertex shaders:
    // the program, the texture that shows it the vertices, and how many floats that may show.
    std::unique_ptr<QOpenGLShaderProgram> snapProgram;
    GLuint coordTexture = 0;
    GLint coordTexels = 0;
    uint64_t frame = 0;
    uint64_t inherited = ~uint64_t{0};
    ZVGCamera camera;  // of the walk: grids are made finite around it

    // Per walk.
    std::vector<Entry*> frameList;
    // This walk's subwindows by the segment that starts them: kept pieces of static segments
    // hold the subwindow of the walk that made them, and find this frame's view through it.
    std::unordered_map<ZVGKey, std::shared_ptr<const ZVGSubwindow>> subwindows;
    std::vector<ZVGSceneLight> lights;
    struct Frame {
        Entry* entry = nullptr;
        size_t start = 0;
        ZVGWalkSegment info;
        ZVGWalkStep step = ZVGWalkStep::Descend;
        bool skipped = false, forcing = false, ownDone = false, sharedReady = false;
        bool incomplete = false;  // something below was culled: what is kept holds for this view only
        std::shared_ptr<const ZVGRendition> rendition;  // static segments: the one all items share
        ZVGShadeStyle style;                            // and how it shades faces
    };
    std::vector<Frame> stack;
    int forceDepth = 0;
    MeshBuilder builder;
    const ZVGRendition* lastRendition = nullptr;
    std::shared_ptr<const ZVGRendition> groupRendition;  // callbacks' items: the group being built
    ZVGShadeStyle groupStyle;
    // The group's items as they are, not yet built: kept for the buffer of the last walk.
    struct Pending {
        const ZVGGeometry* geometry;
        ZVGDrawPart part;
    };
    std::vector<Pending> pending;
    bool groupAsTheyAre = true;
    uint64_t groupItems = 0;
    std::vector<Piece> previous;  // the segment's pieces of the last walk, while it is walked again
    bool previousUsable = false;  // the segment has not changed since

    size_t segmentsUploaded = 0, bytesUploaded = 0, drawCalls = 0, draws = 0, texturesUploaded = 0;

    void BeginWalk(uint64_t inheritedGeneration) override
    {
        if (inheritedGeneration != inherited)
            for (auto& [path, e] : entries) e->ownValid = e->subtreeValid = false;
        inherited = inheritedGeneration;
        frameList.clear();
        subwindows.clear();
        lights.clear();
        stack.clear();
        forceDepth = 0;
    }

    ZVGWalkStep BeginSegment(const ZVGWalkSegment& info) override
    {
        if (!stack.empty() && !stack.back().ownDone) FinishOwn(stack.back());
        std::unique_ptr<Entry>& slot = entries[*info.path];
        if (!slot) slot = std::make_unique<Entry>();
        Entry& e = *slot;
        const bool forced = forceDepth > 0;
        Frame f;
        f.entry = &e;
        f.info = info;
        f.info.path = nullptr;
        if (!forced && info.subtreeStatic && e.subtreeValid && e.generation == info.generation &&
            e.subtreeGeneration == info.subtreeGeneration) {
            for (Entry* x : e.subtree) {
                x->frame = frame;
                frameList.push_back(x);
            }
            f.skipped = f.ownDone = true;
            stack.push_back(f);
            return ZVGWalkStep::Skip;
        }
        e.frame = frame;
        f.start = frameList.size();
        frameList.push_back(&e);
        // A changed segment changes what everything below it inherits.
        f.forcing = !e.ownValid || e.generation != info.generation;
        if (f.forcing) ++forceDepth;
        if (!forced && info.ownStatic && e.ownValid && e.generation == info.generation) {
            f.step = ZVGWalkStep::ChildrenOnly;
            f.ownDone = true;
        } else {
            previousUsable = e.generation == info.generation && !e.pieces.empty();
            previous = std::move(e.pieces);
            e.pieces.clear();
            e.texts.clear();
            builder.Clear();
            pending.clear();
            lastRendition = nullptr;
            groupRendition.reset();
            if (info.ownStatic) {
                const auto it = store->shared.find(info.segment);
                f.sharedReady = it != store->shared.end() && it->second->generation == info.generation;
            }
        }
        stack.push_back(f);
        return f.step;
    }

    void EndSegment() override
    {
        Frame& f = stack.back();
        if (!f.skipped) {
            if (!f.ownDone) FinishOwn(f);
            Entry& e = *f.entry;
            e.subtree.assign(frameList.begin() + static_cast<std::ptrdiff_t>(f.start), frameList.end());
            e.generation = f.info.generation;
            e.subtreeGeneration = f.info.subtreeGeneration;
            e.ownValid = true;
            e.subtreeValid = f.info.subtreeStatic && !f.incomplete;
            if (f.forcing) --forceDepth;
        }
        const bool incomplete = f.incomplete;
        stack.pop_back();
        if (incomplete && !stack.empty()) stack.back().incomplete = true;
    }

    // A segment reached twice in one walk, each time with a subwindow of its own, leaves the
    // second subtree's items to be made anew in every walk.
    bool BeginSubwindow(const std::shared_ptr<const ZVGSubwindow>& sub) override
    {
        return subwindows.emplace(sub->segment, sub).second;
    }

    void Culled() override
    {
        if (!stack.empty()) stack.back().incomplete = true;
    }

    void NewRendition() override { lastRendition = nullptr; }

    void Draw(const ZVGGeometry& g, const ZVGRendition& r, const std::vector<ZVGPoint>* points, ZVGDrawPart part) override
    {
        if (g.IsLight()) {
            AddLight(g, r);
            return;
        }
        if (stack.empty()) return;
        Frame& f = stack.back();
        const ZVGCamera& cam = (r.subwindow && r.subwindow->camera) ? *r.subwindow->camera : camera;
        if (f.info.ownStatic) {
            if (!f.rendition) {
                f.rendition = std::make_shared<const ZVGRendition>(r);
                f.style = ZVGReadShadeStyle(r);
                // A buffer kept for another include's shading is made again for this one.
                if (f.sharedReady && store->shared[f.info.segment]->smooth != f.style.smooth)
                    f.sharedReady = false;
            }
            if (g.kind == GeomKind::Text) f.entry->texts.push_back({f.rendition, &g});
            else if (!f.sharedReady) builder.Add(g, points, part, cam, r.modelling, f.style.smooth);
            return;
        }
        if (&r != lastRendition || !groupRendition) {
            FlushGroup(*f.entry);
            groupRendition = std::make_shared<const ZVGRendition>(r);
            groupStyle = ZVGReadShadeStyle(r);
            lastRendition = &r;
            // Items under callbacks are the callbacks' to decide in every frame; the others here
            // (in a window or through a camera of their own) draw the same vertices every time.
            groupAsTheyAre = !r.callbacks || r.callbacks->empty();
        }
        if (g.kind == GeomKind::Text) {
            f.entry->texts.push_back({groupRendition, &g});
        } else if (groupAsTheyAre && !points && g.kind != GeomKind::Grid) {
            // What does not hang on the camera or a callback is built only when it is not kept.
            pending.push_back({&g, part});
            groupItems = Mix(groupItems, reinterpret_cast<uintptr_t>(&g) * 4 + static_cast<uintptr_t>(part));
        } else {
            BuildPending();
            groupAsTheyAre = false;
            builder.Add(g, points, part, cam, r.modelling, groupStyle.smooth);
        }
    }

    static uint64_t Mix(uint64_t h, uint64_t v)
    {
        uint64_t z = h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    void BuildPending()
    {
        static const ZVGMatrix identity;  // grids alone read the camera and the modelling
        for (const Pending& p : pending)
            builder.Add(*p.geometry, nullptr, p.part, camera, identity, groupStyle.smooth);
        pending.clear();
    }

    void FlushGroup(Entry& e)
    {
        if (groupRendition && groupAsTheyAre && !pending.empty()) {
            const size_t k = e.pieces.size();
            if (previousUsable && k < previous.size() && previous[k].itemCount == pending.size() &&
                previous[k].items == groupItems && previous[k].buffer->smooth == groupStyle.smooth) {
                e.pieces.push_back(
                    {groupRendition, previous[k].buffer, groupStyle, groupItems, pending.size()});
                pending.clear();
            }
        }
        const size_t count = pending.size();
        BuildPending();
        if (groupRendition && !builder.Empty()) {
            auto b = std::make_shared<Buffer>();
            b->Upload(builder);
            b->smooth = groupStyle.smooth;
            ++segmentsUploaded;
            bytesUploaded += b->bytes;
            e.pieces.push_back({groupRendition, std::move(b), groupStyle, groupAsTheyAre ? groupItems : 0,
                                groupAsTheyAre ? count : 0});
        }
        builder.Clear();
        groupRendition.reset();
        groupAsTheyAre = true;
        groupItems = 0;
    }

    void FinishOwn(Frame& f)
    {
        f.ownDone = true;
        Entry& e = *f.entry;
        if (f.info.ownStatic) {
            std::shared_ptr<Buffer>& b = store->shared[f.info.segment];
            if (!f.sharedReady && f.rendition) {
                b = std::make_shared<Buffer>();
                b->Upload(builder, true);
                b->generation = f.info.generation;
                b->smooth = f.style.smooth;
                ++segmentsUploaded;
                bytesUploaded += b->bytes;
            }
            if (f.rendition && b) e.pieces.push_back({f.rendition, b, f.style});
            if (!b) store->shared.erase(f.info.segment);
            builder.Clear();
        } else {
            FlushGroup(e);
        }
        previous.clear();
        previousUsable = false;
    }

    void AddLight(const ZVGGeometry& g, const ZVGRendition& r)
    {
        ZVGSceneLight l;
        const ZVGMatrix& m = r.modelling;
        double p0[3] = {g.points[0].x, g.points[0].y, g.points[0].z};
        if (g.kind == GeomKind::DistantLight) {
            const ZVGPoint d = m.ApplyVector(g.points[0]);
            const double len = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
            if (!(len > 0)) return;
            l.direction[0] = d.x / len, l.direction[1] = d.y / len, l.direction[2] = d.z / len;
        } else {
            // Spot lights light as local lights here; their cone is left to a later pass.
            m.Apply(p0, l.position);
            l.kind = ZVGSceneLight::Kind::Local;
        }
        l.subwindow = r.subwindow != nullptr;
        l.window = r.subwindow ? r.subwindow->segment : kZVGNoKey;
        lights.push_back(l);
    }

    // Drops what no longer draws: entries not reached for a while, buffers no entry holds. An
    // entry's subtree is reached whenever the entry is, so no kept entry points at a dropped one.
    void Sweep()
    {
        for (auto it = entries.begin(); it != entries.end();) {
            if (frame - it->second->frame > kKeptFrames) it = entries.erase(it);
            else ++it;
        }
        for (auto it = store->shared.begin(); it != store->shared.end();) {
            if (it->second.use_count() == 1) it = store->shared.erase(it);
            else ++it;
        }
        std::erase_if(store->pools, [](const std::shared_ptr<LinePool>& p) { return p->live == 0; });
    }

    bool EnsureProgram()
    {
        if (program) return program->isLinked();
        program = std::make_unique<QOpenGLShaderProgram>();
        program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
        program->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                         QByteArray(ZVGOpenGLShadows::ShaderSource()) + kFragmentShader);
        program->bindAttributeLocation("position", 0);
        program->bindAttributeLocation("normal", 1);
        program->bindAttributeLocation("texCoord", 2);
        program->bindAttributeLocation("vertexColor", 3);
        return program->link();
    }

    bool EnsureLineProgram()
    {
        if (lineProgram) return lineProgram->isLinked();
        lineProgram = std::make_unique<QOpenGLShaderProgram>();
        lineProgram->addShaderFromSourceCode(QOpenGLShader::Vertex, kLineVertexShader);
        lineProgram->addShaderFromSourceCode(QOpenGLShader::Fragment, kLineFragmentShader);
        lineProgram->bindAttributeLocation("position", 0);
        lineProgram->bindAttributeLocation("other", 1);
        return lineProgram->link();
    }

    // The one-pass line program, where the context has what it needs; else the line program and
    // its points draw short lines.
    bool EnsureSnapProgram(QOpenGLFunctions& gl)
    {
        if (snapProgram) return snapProgram->isLinked() && coordTexture != 0;
        snapProgram = std::make_unique<QOpenGLShaderProgram>();
        const QSurfaceFormat format = context ? context->format() : QSurfaceFormat();
        if (!context || context->isOpenGLES() || format.version() < qMakePair(3, 1)) return false;
        if (!snapProgram->addShaderFromSourceCode(QOpenGLShader::Vertex, kLineSnapVertexShader) ||
            !snapProgram->addShaderFromSourceCode(QOpenGLShader::Fragment, kLineSnapFragmentShader))
            return false;
        snapProgram->bindAttributeLocation("position", 0);
        if (!snapProgram->link()) return false;
        while (gl.glGetError() != GL_NO_ERROR) {
        }
        gl.glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &coordTexels);
        gl.glGenTextures(1, &coordTexture);
        if (gl.glGetError() != GL_NO_ERROR || coordTexels <= 0) coordTexture = 0;
        return coordTexture != 0;
    }

    // A pool of `vertices`, or null where the driver refuses that size.
    std::shared_ptr<LinePool> MakePool(QOpenGLFunctions& gl, int vertices)
    {
        const size_t bytes = static_cast<size_t>(vertices) * 3 * sizeof(float);
        if (refuses && refuses(bytes)) return nullptr;
        auto pool = std::make_shared<LinePool>();
        for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i) {
        }
        if (!pool->buffer.create()) return nullptr;
        pool->buffer.bind();
        pool->buffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
        pool->buffer.allocate(static_cast<int>(bytes));
        const bool refused =
            gl.glGetError() == GL_OUT_OF_MEMORY || pool->buffer.size() != static_cast<int>(bytes);
        pool->buffer.release();
        if (refused) return nullptr;
        pool->capacity = vertices;
        pool->free_[0] = vertices;
        return pool;
    }

    // Gives the static segments' lines of this frame that have no range yet one, in the order
    // they are drawn: free ranges of the store->pools first, then a new pool for the rest. A pool the
    // driver refuses is tried again at half the size; those left over draw one at a time.
    void Place(QOpenGLFunctions& gl, const std::vector<Buffer*>& waiting)
    {
        std::vector<Buffer*> rest;
        for (Buffer* b : waiting) {
            bool placed = false;
            for (const std::shared_ptr<LinePool>& pool : store->pools)
                if (pool->Take(b->lineCount, b->first)) {
                    Write(pool, *b);
                    placed = true;
                    break;
                }
            if (!placed) rest.push_back(b);
        }
        size_t at = 0;
        while (!store->poolsRefused) {
            // A segment longer than any pool draws alone.
            while (at < rest.size() && rest[at]->lineCount > kPoolMaxVertices) ++at;
            if (at == rest.size()) return;
            int64_t wanted = 0;
            for (size_t i = at; i < rest.size(); ++i) wanted += rest[i]->lineCount;
            const int64_t roomy =
                std::clamp<int64_t>(wanted + wanted / 4, kPoolMinVertices, kPoolMaxVertices);
            int vertices = static_cast<int>(roomy);
            std::shared_ptr<LinePool> pool;
            while (!(pool = MakePool(gl, vertices)) && vertices / 2 >= rest[at]->lineCount &&
                   vertices > kPoolMinVertices)
                vertices /= 2;
            if (!pool) {
                if (store->pools.empty()) store->poolsRefused = true;
                return;
            }
            store->pools.push_back(pool);
            for (; at < rest.size() && pool->Take(rest[at]->lineCount, rest[at]->first); ++at)
                Write(pool, *rest[at]);
        }
    }
    void Write(const std::shared_ptr<LinePool>& pool, Buffer& b)
    {
        b.pool = pool;
        pool->buffer.bind();
        pool->buffer.write(static_cast<int>(b.first * 3 * sizeof(float)), b.lineVertices.data(),
                           static_cast<int>(b.lineCount * 3 * sizeof(float)));
        pool->buffer.release();
    }

    void Forget()
    {
        entries.clear();
        store = std::make_shared<Store>();  // others sharing it keep theirs
        lineProgram.reset();
        snapProgram.reset();
        coordTexture = 0;  // it went with the context
        coordTexels = 0;
        frameList.clear();
        stack.clear();
        program.reset();
        patterned.Forget();
        markers.Forget();
        shadows.Forget();
        text.Forget();
        textures.Forget();
        context = nullptr;
        inherited = ~uint64_t{0};
    }
};

ZVGOpenGLRenderer::ZVGOpenGLRenderer(int width, int height) : state_(std::make_unique<State>())
{
    Resize(width, height);
}

ZVGOpenGLRenderer::~ZVGOpenGLRenderer()
{
    // Buffers left for a context that is no longer current would be deleted in the wrong one.
    if (state_->context && QOpenGLContext::currentContext() == state_->context) ReleaseResources();
    else ForgetResources();
}

void ZVGOpenGLRenderer::Resize(int width, int height)
{
    state_->width = std::max(0, width);
    state_->height = std::max(0, height);
}

int ZVGOpenGLRenderer::Width() const { return state_->width; }
int ZVGOpenGLRenderer::Height() const { return state_->height; }
size_t ZVGOpenGLRenderer::SegmentsUploaded() const { return state_->segmentsUploaded; }
size_t ZVGOpenGLRenderer::BytesUploaded() const { return state_->bytesUploaded; }
size_t ZVGOpenGLRenderer::DrawCalls() const { return state_->drawCalls; }
size_t ZVGOpenGLRenderer::Draws() const { return state_->draws; }
size_t ZVGOpenGLRenderer::TexturesUploaded() const { return state_->texturesUploaded; }

void ZVGOpenGLRenderer::ShareBuffersWith(const ZVGOpenGLRenderer& other)
{
    if (other.state_->store == state_->store) return;
    state_->entries.clear();
    state_->store = other.state_->store;
}

void ZVGOpenGLRenderer::RefuseBufferSizes(std::function<bool(size_t bytes)> refuses)
{
    state_->refuses = std::move(refuses);
    state_->store->poolsRefused = false;
}

void ZVGOpenGLRenderer::ReleaseResources()
{
    State& s = *state_;
    // Textures are ours to delete; buffers and programs delete themselves.
    if (s.context && QOpenGLContext::currentContext() == s.context) {
        s.shadows.Release(s.context->functions());
        s.text.Release(s.context);
        ZVGOpenGLTextureStore store(*s.context->functions());
        s.textures.Release(store);
        if (s.coordTexture) s.context->functions()->glDeleteTextures(1, &s.coordTexture);
    }
    s.Forget();
}

void ZVGOpenGLRenderer::ForgetResources()
{
    // Qt's resource guards know when their context has gone and then delete nothing; in a live
    // context that is not current they defer the deletion until it is.
    state_->Forget();
}

bool ZVGOpenGLRenderer::Render(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera)
{
    State& s = *state_;
    s.segmentsUploaded = s.bytesUploaded = s.drawCalls = s.draws = s.texturesUploaded = 0;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || s.width <= 0 || s.height <= 0) return false;
    if (s.context != context) {
        // Another context (or a lost one made anew): nothing made in the old one is usable here.
        if (s.context) ForgetResources();
        s.context = context;
    }
    std::optional<ZVGProjection> projection = ZVGProjection::Make(camera, s.width, s.height);
    if (!projection || db.KindOf(root) != ZVGKeyKind::Segment) return false;
    if (!s.EnsureProgram()) return false;
    QOpenGLFunctions* gl = context->functions();
    QOpenGLExtraFunctions* extra = context->extraFunctions();
    const QOpenGLContextGroup* group = context->shareGroup();
    if ((s.store->db && s.store->db != &db) || (s.store->group && s.store->group != group)) {
        // Kept for another database, or in buffers this context cannot reach: start afresh, alone.
        s.entries.clear();
        s.store = std::make_shared<State::Store>();
    }
    s.store->db = &db;
    s.store->group = group;

    // Walk: what changed is made again, what did not is taken from the entries.
    ++s.frame;
    s.camera = camera;
    try {
        db.Walk(root, &*projection, s, true);
    } catch (...) {
        // A drawing callback threw halfway: what the walk had begun to remake is unfinished, so
        // nothing kept may stand in for anything; the next frame makes everything again.
        for (auto& [path, e] : s.entries) e->ownValid = e->subtreeValid = false;
        s.store->shared.clear();
        s.stack.clear();
        throw;
    }
    s.Sweep();
    ZVGOpenGLTextureStore textureStore(*gl);
    s.textures.BeginFrame(db, textureStore);
    const size_t texturesBefore = s.textures.Made();

    // The views: the picture's and the subwindows' below the root.
    std::vector<GLView> views;
    std::unordered_map<const ZVGSubwindow*, int> viewIndex;
    {
        GLView& main = views.emplace_back();
        main.projection = projection;
        main.camera = camera;
        main.width = s.width;
        main.height = s.height;
        ZVGMatrix toView = projection->View();
        const ZVGKey owner = db.ShowOwner(root);
        if (owner != kZVGNoKey)
            if (const std::optional<ZVGRendition> net = db.NetRendition(owner)) toView = toView * net->modelling;
        ZVGDepthRange(db.Extents(root), toView, *projection, main.dmin, main.dmax);
        main.projectionMatrix = ClipMatrix(main);
    }
    std::function<int(const std::shared_ptr<const ZVGSubwindow>&)> viewFor = [&](const std::shared_ptr<const ZVGSubwindow>& kept) {
        if (!kept) return 0;
        // A piece kept from an earlier walk draws in this walk's subwindow of the same segment.
        const auto live = s.subwindows.find(kept->segment);
        const std::shared_ptr<const ZVGSubwindow>& sub = live != s.subwindows.end() ? live->second : kept;
        if (const auto it = viewIndex.find(sub.get()); it != viewIndex.end()) return it->second;
        viewIndex[sub.get()] = -1;
        const int owner = viewFor(sub->owner);
        if (owner < 0) return -1;
        const std::array<double, 4>& w = sub->window;
        GLView v;
        v.x0 = static_cast<int>(std::lround((w[0] + 1) / 2 * s.width));
        v.y0 = static_cast<int>(std::lround((1 - w[3]) / 2 * s.height));
        v.width = static_cast<int>(std::lround((w[1] + 1) / 2 * s.width)) - v.x0;
        v.height = static_cast<int>(std::lround((1 - w[2]) / 2 * s.height)) - v.y0;
        v.camera = sub->camera ? *sub->camera : views[0].camera;
        v.projection = ZVGProjection::Make(v.camera, v.width, v.height);
        if (!v.projection) return -1;
        int layers = 0;
        for (const GLView& x : views) layers = std::max(layers, x.layer);
        v.layer = sub->ownWindow ? layers + 1 : views[owner].layer;
        v.ownWindow = sub->ownWindow;
        if (sub->ownWindow && !sub->clear) v.background = sub->background;
        ZVGDepthRange(db.Extents(sub->segment), v.projection->View() * sub->above, *v.projection, v.dmin, v.dmax);
        v.projectionMatrix = ClipMatrix(v);
        views.push_back(std::move(v));
        return viewIndex[sub.get()] = static_cast<int>(views.size()) - 1;
    };
    struct Draw {
        const Piece* piece;
        int view;
    };
    std::vector<Draw> draws;
    draws.reserve(s.frameList.size());
    for (const Entry* e : s.frameList)
        for (const Piece& p : e->pieces) {
            const int v = viewFor(p.rendition->subwindow);
            // What is kept from earlier frames is left out where it cannot show, as the walk
            // leaves out what it reaches anew.
            if (v == 0 && ZVGOutsideView(p.buffer->bounds, projection->View() * p.rendition->modelling, *projection))
                continue;
            if (v >= 0) draws.push_back({&p, v});
        }
    std::vector<int> order(views.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return views[a].layer < views[b].layer; });

    // Static segments' continuous lines are drawn from the pools, runs of them in one call.
    auto pooled = [](const Piece& p) {
        const ZVGRendition& r = *p.rendition;
        return p.buffer->poolable && (r.visibility & zvg::kLineBit) && Continuous(r.linePattern);
    };
    const bool pooling = !s.store->poolsRefused && s.EnsureLineProgram();
    if (pooling) {
        std::vector<Buffer*> waiting;
        std::unordered_set<const Buffer*> seen;
        for (const Draw& d : draws)
            if (!d.piece->buffer->pool && pooled(*d.piece) && seen.insert(d.piece->buffer.get()).second)
                waiting.push_back(d.piece->buffer.get());
        if (!waiting.empty()) s.Place(*gl, waiting);
    }

    // The background of the root's window.
    ZVGRgb background{1, 1, 1};
    if (const std::optional<ZVGRendition> net = db.NetRendition(root)) background = net->Rgb(zvg::kWindow);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glViewport(0, 0, s.width, s.height);
    gl->glDepthMask(GL_TRUE);
    gl->glClearColor(background.r, background.g, background.b, 1.0f);
    gl->glClearDepthf(1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LEQUAL);
    gl->glDisable(GL_CULL_FACE);
    gl->glDisable(GL_BLEND);
    if (!context->isOpenGLES()) gl->glEnable(kProgramPointSize);

    QOpenGLShaderProgram& prog = *s.program;
    prog.bind();
    const int uMvp = prog.uniformLocation("mvp"), uModel = prog.uniformLocation("model");
    const int uNormal = prog.uniformLocation("normalMatrix"), uLit = prog.uniformLocation("lit");
    const int uColor = prog.uniformLocation("color"), uPointSize = prog.uniformLocation("pointSize");
    const int uTextured = prog.uniformLocation("textured"), uColored = prog.uniformLocation("colored");
    prog.setUniformValue(uColored, 0);
    prog.setUniformValue(uPointSize, 1.0f);
    prog.setUniformValue(uTextured, 0);
    prog.setUniformValue("picture", 0);
    const int uOpacity = prog.uniformLocation("opacity");
    prog.setUniformValue(uOpacity, 1.0f);
    const int uShines = prog.uniformLocation("shines"), uGloss = prog.uniformLocation("gloss");
    const int uSpecular = prog.uniformLocation("specular"), uEye = prog.uniformLocation("eye");
    const int uEyePerspective = prog.uniformLocation("eyePerspective");
    prog.setUniformValue(uShines, 0);

    // Shadows: the faces of the picture's own view that ask for them, from the light that casts them.
    const int shadowLight = ZVGShadowLight(s.lights);
    bool shadowsOn = false;
    if (shadowLight >= 0) {
        std::vector<const void*> casters;
        std::vector<const Draw*> casting;
        for (const Draw& d : draws)
            if (d.view == 0 && d.piece->style.shadows &&
                d.piece->buffer->faceCount + d.piece->buffer->coloredCount > 0 &&
                (d.piece->rendition->visibility & zvg::kFaceBit)) {
                casters.insert(casters.end(), {d.piece->buffer.get(), d.piece->rendition.get()});
                casting.push_back(&d);
            }
        if (!casting.empty())
            shadowsOn = s.shadows.Update(*gl, s.lights[static_cast<size_t>(shadowLight)].direction, casters, [&] {
                std::vector<double> world;
                for (const Draw* d : casting) {
                    const ZVGMatrix& m = d->piece->rendition->modelling;
                    const std::vector<float>& p = d->piece->buffer->facePositions;
                    for (size_t i = 0; i + 2 < p.size(); i += 3) {
                        double in[3] = {p[i], p[i + 1], p[i + 2]}, out[3];
                        m.Apply(in, out);
                        world.insert(world.end(), {out[0], out[1], out[2]});
                    }
                }
                return world;
            });
        if (shadowsOn) s.shadows.Bind(*gl, prog);
    }
    const int uShadowLight = prog.uniformLocation("shadowLight");
    prog.setUniformValue(uShadowLight, -1);
    gl->glEnableVertexAttribArray(0);

    const ZVGRendition* lastR = nullptr;
    int lastView = -1;
    QMatrix4x4 viewProjection;
    auto setPiece = [&](const Draw& d) {
        const ZVGRendition& r = *d.piece->rendition;
        if (&r == lastR && d.view == lastView) return;
        lastR = &r;
        lastView = d.view;
        const GLView& v = views[static_cast<size_t>(d.view)];
        const QMatrix4x4 model = ToQt(r.modelling);
        prog.setUniformValue(uMvp, v.projectionMatrix * ToQt(v.projection->View()) * model);
        prog.setUniformValue(uModel, model);
        prog.setUniformValue(uNormal, model.normalMatrix());
        gl->glDepthRangef(r.depthLow, r.depthHigh);
    };
    auto setColor = [&](const ZVGRgb& c) { prog.setUniformValue(uColor, QVector3D(c.r, c.g, c.b)); };
    // Renditions below one segment's rendering options share them: read them once.
    const ZVGOptionMap* styleOptions = nullptr;
    bool styleRead = false;
    ZVGRenderStyle styleCache;
    auto styleOf = [&](const ZVGRendition& r) -> const ZVGRenderStyle& {
        if (!styleRead || r.renderingOptions.get() != styleOptions) {
            styleCache = ZVGRenderStyle::Of(r);
            styleOptions = r.renderingOptions.get();
            styleRead = true;
        }
        return styleCache;
    };

    // Each light lights only the window it lies in.
    std::unordered_map<ZVGKey, int> viewOfWindow;
    for (const auto& [sub, index] : viewIndex)
        if (index >= 0) viewOfWindow[sub->segment] = index;
    auto lightView = [&](const ZVGSceneLight& l) {
        if (l.window == kZVGNoKey) return 0;
        const auto it = viewOfWindow.find(l.window);
        return it == viewOfWindow.end() ? -1 : it->second;
    };

    for (const int vi : order) {
        const GLView& v = views[static_cast<size_t>(vi)];
        int viewLights = 0, viewShadow = -1;
        for (size_t i = 0; i < s.lights.size() && viewLights < kMaxLights; ++i) {
            const ZVGSceneLight& l = s.lights[i];
            if (lightView(l) != vi) continue;
            const bool local = l.kind != ZVGSceneLight::Kind::Distant;
            const double* at = local ? l.position : l.direction;
            prog.setUniformValue(QStringLiteral("lights[%1]").arg(viewLights).toUtf8().constData(),
                                 QVector4D(float(at[0]), float(at[1]), float(at[2]), local ? 1.0f : 0.0f));
            if (static_cast<int>(i) == shadowLight) viewShadow = viewLights;
            ++viewLights;
        }
        prog.setUniformValue("lightCount", viewLights);
        gl->glViewport(v.x0, s.height - v.y0 - v.height, v.width, v.height);
        if (vi != 0 && v.ownWindow) {
            // A window of its own draws over what lies under it, whatever the depths.
            gl->glEnable(GL_SCISSOR_TEST);
            gl->glScissor(v.x0, s.height - v.y0 - v.height, v.width, v.height);
            GLbitfield bits = GL_DEPTH_BUFFER_BIT;
            if (v.background) {
                gl->glClearColor(v.background->r, v.background->g, v.background->b, 1.0f);
                bits |= GL_COLOR_BUFFER_BIT;
            }
            gl->glClear(bits);
        }
        lastR = nullptr;
        // Faces first, behind their edges by the polygon offset.
        gl->glEnableVertexAttribArray(1);
        gl->glEnable(GL_POLYGON_OFFSET_FILL);
        auto drawFaces = [&](const Draw& d) {
            const ZVGRendition& r = *d.piece->rendition;
            setPiece(d);
            const ZVGShadeStyle& style = d.piece->style;
            gl->glPolygonOffset(1.0f, kFaceUnits + static_cast<float>(style.faceDepthOffset * kDepthUnits));
            // Hidden-line drawing: faces only hide what lies behind them, in the window colour.
            const bool hider = styleOf(r).HidesLines();
            prog.setUniformValue(uLit, !hider && viewLights > 0 && style.lit ? 1 : 0);
            prog.setUniformValue(uShadowLight, !hider && shadowsOn && style.shadows && d.view == 0 ? viewShadow : -1);
            if (style.cullBack) {
                gl->glEnable(GL_CULL_FACE);
                gl->glCullFace(GL_BACK);
                gl->glFrontFace(style.frontIsRight ? GL_CCW : GL_CW);
            } else {
                gl->glDisable(GL_CULL_FACE);
            }
            setColor(r.Rgb(hider ? zvg::kWindow : zvg::kFaces));
            double gloss = 0;
            ZVGRgb specular;
            const bool shines = !hider && viewLights > 0 && style.lit && ZVGShines(r, gloss, specular);
            prog.setUniformValue(uShines, shines ? 1 : 0);
            if (shines) {
                const ZVGCamera& c = v.camera;
                prog.setUniformValue(uGloss, static_cast<float>(gloss));
                prog.setUniformValue(uSpecular, QVector3D(specular.r, specular.g, specular.b));
                prog.setUniformValue(uEyePerspective, c.perspective ? 1 : 0);
                prog.setUniformValue(uEye, c.perspective ? QVector3D(c.position.x, c.position.y, c.position.z)
                                                         : QVector3D(c.position.x - c.target.x, c.position.y - c.target.y,
                                                                     c.position.z - c.target.z));
            } else {
                prog.setUniformValue(uSpecular, QVector3D(0, 0, 0));
            }
            Buffer& b = *d.piece->buffer;
            // A face colour naming a picture: shells with vertex parameters show it. A name whose
            // image is gone (or unusable) leaves them plain, in the colour's own white.
            const std::string& picture = r.color[zvg::kFaces].texture;
            const unsigned texture =
                !hider && b.texturedCount > 0 && !picture.empty() ? s.textures.Texture(db, picture, textureStore) : 0;
            const int shaded = texture ? b.plainFaceCount : b.faceCount;
            if (shaded > 0) {
                b.faces.bind();
                gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
                gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                                          reinterpret_cast<const void*>(3 * sizeof(float)));
                gl->glDrawArrays(GL_TRIANGLES, 0, shaded);
                ++s.drawCalls, ++s.draws;
            }
            if (b.coloredCount > 0) {
                // Lit like the other faces, in the colours of their corners (the window's when hiding).
                prog.setUniformValue(uColored, hider ? 0 : 1);
                gl->glEnableVertexAttribArray(3);
                b.colored.bind();
                gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 9 * sizeof(float), nullptr);
                gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 9 * sizeof(float),
                                          reinterpret_cast<const void*>(3 * sizeof(float)));
                gl->glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, 9 * sizeof(float),
                                          reinterpret_cast<const void*>(6 * sizeof(float)));
                gl->glDrawArrays(GL_TRIANGLES, 0, b.coloredCount);
                ++s.drawCalls, ++s.draws;
                gl->glDisableVertexAttribArray(3);
                prog.setUniformValue(uColored, 0);
            }
            if (texture) {
                // Unlit and unshadowed, both sides.
                prog.setUniformValue(uLit, 0);
                prog.setUniformValue(uShadowLight, -1);
                prog.setUniformValue(uTextured, 1);
                gl->glDisable(GL_CULL_FACE);
                gl->glActiveTexture(GL_TEXTURE0);
                gl->glBindTexture(GL_TEXTURE_2D, texture);
                gl->glDisableVertexAttribArray(1);
                gl->glEnableVertexAttribArray(2);
                b.textured.bind();
                gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
                gl->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                                          reinterpret_cast<const void*>(3 * sizeof(float)));
                gl->glDrawArrays(GL_TRIANGLES, 0, b.texturedCount);
                ++s.drawCalls, ++s.draws;
                gl->glDisableVertexAttribArray(2);
                gl->glEnableVertexAttribArray(1);
                gl->glBindTexture(GL_TEXTURE_2D, 0);
                prog.setUniformValue(uTextured, 0);
            }
        };
        // Opaque faces first; then faces that let light through, farthest first, blended over
        // what lies behind them and hiding nothing.
        std::vector<std::pair<float, const Draw*>> clear;
        for (const Draw& d : draws) {
            if (d.view != vi || d.piece->buffer->faceCount + d.piece->buffer->coloredCount == 0) continue;
            const ZVGRendition& r = *d.piece->rendition;
            if (!(r.visibility & zvg::kFaceBit)) continue;
            if (r.FaceTransmission() > 0)
                clear.emplace_back(ClipDepth(*d.piece->buffer, v.projectionMatrix * ToQt(v.projection->View()) *
                                                                   ToQt(r.modelling)),
                                   &d);
            else
                drawFaces(d);
        }
        if (!clear.empty()) {
            std::stable_sort(clear.begin(), clear.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            gl->glEnable(GL_BLEND);
            // The picture's own alpha stays opaque: a window or a read-back image shows no holes.
            gl->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            gl->glDepthMask(GL_FALSE);
            for (const auto& [depth, d] : clear) {
                prog.setUniformValue(uOpacity, static_cast<float>(1.0 - d->piece->rendition->FaceTransmission()));
                drawFaces(*d);
            }
            prog.setUniformValue(uOpacity, 1.0f);
            gl->glDepthMask(GL_TRUE);
            gl->glDisable(GL_BLEND);
        }
        gl->glDisable(GL_POLYGON_OFFSET_FILL);
        gl->glDisable(GL_CULL_FACE);
        prog.setUniformValue(uShines, 0);
        prog.setUniformValue(uSpecular, QVector3D(0, 0, 0));
        prog.setUniformValue(uShadowLight, -1);
        gl->glDisableVertexAttribArray(1);
        gl->glVertexAttrib3f(1, 0, 0, 0);
        prog.setUniformValue(uLit, 0);
        // What faces hide of lines and edges (for renditions whose hidden-line options draw it),
        // then lines and edges, then markers.
        for (int pass = 0; pass < 3; ++pass) {
            lastR = nullptr;
            const bool snapping = pass == 1 && s.EnsureSnapProgram(*gl);
            const QOpenGLBuffer* bound = nullptr;
            const bool hiddenPass = pass == 0;
            if (hiddenPass) {
                gl->glDepthFunc(GL_GREATER);
                gl->glDepthMask(GL_FALSE);
            }
            // Pooled lines drawn one after another alike, from one range of one pool.
            struct Run {
                const ZVGRendition* rendition = nullptr;
                LinePool* pool = nullptr;
                int first = 0, count = 0;
                size_t pieces = 0;
            } run;
            bool lineProgramBound = false;
            const ZVGRendition* lineRendition = nullptr;  // whose transform and depths it holds
            const ZVGRendition* snapBound = nullptr;      // the one-pass program bound, for this one
            // Continuous line pairs, through the line program.
            auto plainLines = [&](QOpenGLBuffer& buffer, int first, int count, const ZVGRendition& r,
                                  ZVGRgb color, float weight) {
                QOpenGLShaderProgram& lp = *s.lineProgram;
                buffer.bind();
                bound = nullptr;
                gl->glLineWidth(std::max(1.0f, weight));
                if (snapping && weight <= 1.0f &&
                    static_cast<qint64>(buffer.size()) / static_cast<qint64>(sizeof(float)) <= s.coordTexels) {
                    QOpenGLShaderProgram& sp = *s.snapProgram;
                    if (snapBound != &r) {
                        sp.bind();
                        sp.setUniformValue("halfViewport", QVector2D(v.width / 2.0f, v.height / 2.0f));
                        sp.setUniformValue("mvp", v.projectionMatrix * ToQt(v.projection->View()) * ToQt(r.modelling));
                        sp.setUniformValue("coords", 0);
                        gl->glDepthRangef(r.depthLow, r.depthHigh);
                        snapBound = &r;
                        lineProgramBound = false;
                    }
                    sp.setUniformValue("color", QVector3D(color.r, color.g, color.b));
                    sp.setUniformValue("first", first);
                    gl->glBindTexture(GL_TEXTURE_BUFFER, s.coordTexture);
                    extra->glTexBuffer(GL_TEXTURE_BUFFER, GL_R32F, buffer.bufferId());
                    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
                    gl->glDrawArrays(GL_LINES, first, count);
                    gl->glBindTexture(GL_TEXTURE_BUFFER, 0);
                    return;
                }
                if (!lineProgramBound || snapBound) {
                    lp.bind();
                    lp.setUniformValue("halfViewport", QVector2D(v.width / 2.0f, v.height / 2.0f));
                    lineProgramBound = true;
                    snapBound = nullptr;
                    lineRendition = nullptr;
                }
                if (lineRendition != &r) {
                    const QMatrix4x4 mvp =
                        v.projectionMatrix * ToQt(v.projection->View()) * ToQt(r.modelling);
                    lp.setUniformValue("mvp", mvp);
                    gl->glDepthRangef(r.depthLow, r.depthHigh);
                    lineRendition = &r;
                }
                lp.setUniformValue("color", QVector3D(color.r, color.g, color.b));
                lp.setUniformValue("ends", 0);
                gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
                gl->glDrawArrays(GL_LINES, first, count);
                // A line shorter than a pixel or two leaves the rasteriser little or nothing to fill:
                // both its ends are drawn as points too, so that it shows as the software back end
                // shows it (far out, a band of them; a grid of such lines without gaps).
                lp.setUniformValue("ends", 1);
                lp.setUniformValue("pointSize", std::max(1.0f, weight));
                const auto at = [](int vertex) {
                    return reinterpret_cast<const void*>(size_t(vertex) * 3 * sizeof(float));
                };
                gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), at(first));
                gl->glEnableVertexAttribArray(1);
                gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), at(first + 1));
                gl->glDrawArrays(GL_POINTS, 0, count / 2);
                gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), at(first + 1));
                gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), at(first));
                gl->glDrawArrays(GL_POINTS, 0, count / 2);
                gl->glDisableVertexAttribArray(1);
                gl->glVertexAttrib3f(1, 0, 0, 0);
            };
            auto flushRun = [&] {
                if (run.count == 0) return;
                const ZVGRendition& r = *run.rendition;
                plainLines(run.pool->buffer, run.first, run.count, r, r.Rgb(zvg::kLines), r.lineWeight);
                s.drawCalls += run.pieces;
                ++s.draws;
                run.count = 0;
            };
            // Back to the main program for what draws alone.
            auto leaveRuns = [&] {
                flushRun();
                if (!lineProgramBound && !snapBound) return;
                lineProgramBound = false;
                snapBound = nullptr;
                prog.bind();
                lastR = nullptr;
                bound = nullptr;
            };
            for (const Draw& d : draws) {
                if (d.view != vi) continue;
                Buffer& b = *d.piece->buffer;
                const ZVGRendition& r = *d.piece->rendition;
                if (pass == 1 && b.pool && pooled(*d.piece)) {
                    if (run.count > 0 && run.pool == b.pool.get() && run.first + run.count == b.first &&
                        SameLines(*run.rendition, r)) {
                        run.count += b.lineCount;
                        ++run.pieces;
                    } else {
                        flushRun();
                        run = {&r, b.pool.get(), b.first, b.lineCount, 1};
                    }
                    continue;
                }
                const bool lines = pass < 2 && b.lineCount > 0 && (r.visibility & zvg::kLineBit);
                const bool edges = pass < 2 && b.edgeCount > 0 && (r.visibility & zvg::kEdgeBit);
                const bool markers = pass == 2 && b.markerCount > 0 && (r.visibility & zvg::kMarkerBit);
                if (!lines && !edges && !markers) continue;
                leaveRuns();
                const ZVGRenderStyle* style = nullptr;
                if (hiddenPass) {
                    style = &styleOf(r);
                    if (!style->DrawsHiddenLines()) continue;
                }
                if (markers) {
                    // The marker program has uniforms of its own; it reads the points bound here.
                    gl->glDepthRangef(r.depthLow, r.depthHigh);
                    if (bound != &b.Points()) {
                        b.Points().bind();
                        gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
                        bound = &b.Points();
                    }
                    const auto [wide, high] = ZVGMarkerPixels(r, v.height);
                    s.markers.Draw(*context, v.projectionMatrix * ToQt(v.projection->View()) * ToQt(r.modelling),
                                   QRect(v.x0, s.height - v.y0 - v.height, v.width, v.height), s.height, r.Rgb(zvg::kMarkers),
                                   r.markerSymbol, wide, high, b.lineCount + b.edgeCount, b.markerCount);
                    ++s.drawCalls, ++s.draws;
                    continue;
                }
                setPiece(d);
                // Only patterned lines and silhouettes need the transform on the processor.
                std::optional<ZVGMatrix> objectToView;
                auto toView = [&]() -> const ZVGMatrix& {
                    if (!objectToView) objectToView = v.projection->View() * r.modelling;
                    return *objectToView;
                };
                // Through the patterned-line program: what has a pattern, or is made this frame.
                auto patternedDraw = [&](const float* vertices, int first, int count, ZVGRgb color, float weight,
                                         const std::vector<double>& dashes, bool fromBuffer, bool carry) {
                    ZVGOpenGLLines::Style ls;
                    ls.mvp = v.projectionMatrix * ToQt(v.projection->View()) * ToQt(r.modelling);
                    ls.color = color;
                    ls.weight = weight;
                    ls.dashes = dashes;
                    s.patterned.Draw(gl, vertices, count, fromBuffer ? &b.Points() : nullptr, first, toView(),
                                     *v.projection, ls, carry);
                    ++s.drawCalls, ++s.draws;
                    prog.bind();
                    bound = nullptr;
                    lineProgramBound = false;
                    snapBound = nullptr;
                    lastR = nullptr;
                };
                auto drawRange = [&](int first, int count, ZVGRgb color, float weight, const std::vector<double>& dashes,
                                     bool carry) {
                    if (count <= 0) return;
                    if (!dashes.empty() || hiddenPass) {
                        patternedDraw(b.lineVertices.data() + 3 * static_cast<size_t>(first), first, count, color, weight,
                                      dashes, true, carry);
                        return;
                    }
                    plainLines(b.Points(), first, count, r, color, weight);
                    ++s.drawCalls, ++s.draws;  // one piece drawn
                };
                // The common continuous line needs no pattern made.
                auto dashesOf = [](const std::string& pattern) {
                    return pattern.find_first_not_of("-[]") == std::string::npos ? std::vector<double>() : ZVGDashPattern(pattern);
                };
                const ZVGRgb window = hiddenPass ? r.Rgb(zvg::kWindow) : ZVGRgb{};
                if (lines) {
                    ZVGRgb color = r.Rgb(zvg::kLines);
                    std::vector<double> dashes = dashesOf(r.linePattern);
                    if (hiddenPass) {
                        color = style->Dimmed(color, window);
                        dashes = ZVGDashPattern(style->hiddenPattern);
                    }
                    drawRange(0, b.lineCount, color, r.lineWeight, dashes, true);
                }
                if (edges) {
                    ZVGRgb color = r.Rgb(zvg::kEdges);
                    std::vector<double> dashes = dashesOf(r.edgePattern);
                    if (hiddenPass) {
                        color = style->Dimmed(color, window);
                        dashes = ZVGDashPattern(style->hiddenPattern);
                    }
                    // Edges by kind, in the order the software back end draws a shell's.
                    const uint32_t kinds = r.visibility;
                    int at = b.lineCount;
                    if (kinds & zvg::kPerimeterEdgeBit) {
                        drawRange(at, b.outlineCount, color, r.edgeWeight, dashes, true);
                        drawRange(at + b.outlineCount, b.perimeterCount, color, r.edgeWeight, dashes, false);
                    }
                    at += b.outlineCount + b.perimeterCount;
                    if (kinds & zvg::kHardEdgeBit) drawRange(at, b.hardCount, color, r.edgeWeight, dashes, false);
                    at += b.hardCount;
                    if (kinds & zvg::kInteriorEdgeBit) drawRange(at, b.smoothCount, color, r.edgeWeight, dashes, false);
                    if (ZVGShellEdges::NeedsFacing(kinds) && !b.shells.empty()) {
                        std::vector<ZVGPoint> pairs;
                        for (const auto& shell : b.shells)
                            shell->SelectSilhouettes(kinds, shell->FacingEye(toView(), v.projection->Perspective()), pairs);
                        if (!pairs.empty()) {
                            std::vector<float> flat;
                            flat.reserve(pairs.size() * 3);
                            for (const ZVGPoint& p : pairs) flat.insert(flat.end(), {p.x, p.y, p.z});
                            patternedDraw(flat.data(), 0, static_cast<int>(pairs.size()), color, r.edgeWeight, dashes,
                                          false, false);
                        }
                    }
                }
            }
            leaveRuns();
            if (hiddenPass) {
                gl->glDepthFunc(GL_LEQUAL);
                gl->glDepthMask(GL_TRUE);
            }
            if (pass == 2) prog.bind();
        }
        // Texts last, over what lies behind their anchors.
        std::vector<ZVGSceneItem> textItems;
        for (const Entry* e : s.frameList)
            for (const TextPiece& t : e->texts)
                if (viewFor(t.rendition->subwindow) == vi)
                    textItems.push_back({t.geometry, GeomKind::Text, t.rendition, std::nullopt, ZVGDrawPart::Whole, vi});
        if (!textItems.empty()) {
            std::vector<ZVGOpenGLText::Text> texts;
            for (const ZVGSceneItem& item : textItems) {
                const ZVGRendition& r = *item.rendition;
                const auto toWindow = [&](const double view[3], ZVGWindowPoint& out) {
                    double x, y, dist;
                    if (!v.projection->ProjectView(view, x, y, dist)) return false;
                    out.x = v.x0 + v.projection->PixelX(x);
                    out.y = v.y0 + v.projection->PixelY(y);
                    const double z = v.projection->Perspective() ? (1.0 / v.dmin - 1.0 / dist) / (1.0 / v.dmin - 1.0 / v.dmax)
                                                                 : (dist - v.dmin) / (v.dmax - v.dmin);
                    out.z = r.depthLow + (r.depthHigh - r.depthLow) * z;
                    return true;
                };
                if (const std::optional<ZVGTextPlacement> placed = ZVGPlaceText(item, v.projection->View() * r.modelling, toWindow))
                    texts.push_back({&item, *placed});
            }
            s.text.Draw(*context, s.width, s.height, QRect(v.x0, v.y0, v.width, v.height), texts);
            s.drawCalls += texts.empty() ? 0 : 1;
            s.draws += texts.empty() ? 0 : 1;
            prog.bind();
        }
        gl->glDisable(GL_SCISSOR_TEST);
    }
    QOpenGLBuffer::release(QOpenGLBuffer::VertexBuffer);
    gl->glDisableVertexAttribArray(0);
    s.textures.EndFrame(db, textureStore, kKeptFrames);
    s.texturesUploaded = s.textures.Made() - texturesBefore;
    gl->glDepthRangef(0.0f, 1.0f);
    gl->glLineWidth(1.0f);
    gl->glViewport(0, 0, s.width, s.height);
    prog.release();
    return true;
}
