/*
 * Works out how faces are shaded: it reads the style from a net rendition, turns geometry into
 * triangles with a normal (and perhaps a colour) per corner, and computes what distant lights add
 * to a surface. The normals come out of the triangle step with any length, and the light functions
 * divide by that length themselves. The shadow builder picks one distant light and gathers the
 * triangles that cast shadows, asking the same style reader which items take part.
 */
#include "platform/graphics/picture/ZVGShading.h"

#include "platform/graphics/ZVGOptions.h"
#include "platform/graphics/ZVGRenderStyle.h"

#include <array>
#include <cmath>
#include <map>

namespace {

// The normal of triangle a, b, c by the right-hand rule, not normalised: (0,0,0), (1,0,0), (0,1,0)
// gives (0,0,1). A triangle without area gives a zero vector. The differences are taken in double
// to lose less precision on large coordinates.
ZVGPoint Cross(const ZVGPoint& a, const ZVGPoint& b, const ZVGPoint& c) {
    const double e1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double e2[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    return ZVGPoint::FromDoubles(e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]);
}

}  // namespace

ZVGShadeStyle ZVGReadShadeStyle(const ZVGRendition& r) {
    ZVGShadeStyle s;
    const std::optional<std::string> lighting = r.RenderingOption("lighting");
    // Both switches must agree: the visibility bit has to be set, while a missing option counts as
    // on.
    s.lit = (r.visibility & zvg::kLightingBit) && !(lighting && *lighting == "off");
    if (const std::optional<std::string> li = r.RenderingOption("lighting interpolation"))
        s.smooth = *li != "off";
    const std::optional<std::string> hand = r.Heuristic("polygon handedness");
    const std::string h = hand ? ZVGNormaliseName(*hand) : std::string();
    // Anything but "left", a missing heuristic included, counts as right-handed.
    s.frontIsRight = h != "left";
    // Culling needs a handedness stated as left or right; without one there is no telling which
    // side is the back, so both stay visible.
    if (const std::optional<std::string> cull = r.Heuristic("backplane cull"); cull && ZVGOptionIsOn(*cull))
        s.cullBack = h == "left" || h == "right";
    // An unlit rendition gets no shadows, whatever its mode says.
    if (const std::optional<ZVGUserValue> mode = r.UserIndex(2))
        s.shadows = s.lit && mode->AsInt() == kZVGShadowRenderMode;
    s.faceDepthOffset = ZVGRenderStyle::Of(r).FaceDepthOffset();
    return s;
}

// Fills parallel arrays: three entries of tris per triangle, one normal per corner and, for a
// shell with a colour per point, one colour per corner. When colours are asked for but the shell
// has none, the colour array comes back empty. Normals are the shell's own if usable, else flat
// per triangle, else averaged over the corners that meet.
void ZVGShadeTriangles(const ZVGGeometry& g, bool smooth, std::vector<ZVGPoint>& tris,
                       std::vector<ZVGPoint>& normals, std::vector<ZVGRgb>* colors) {
    const bool own = smooth && g.kind == zvg::GeomKind::Shell && !g.normals.empty();
    if (colors) colors->clear();
    // Colours are three numbers per point; a list of any other length is ignored.
    if (colors && g.kind == zvg::GeomKind::Shell && !g.colors.empty() && g.colors.size() == g.points.size() * 3) {
        const size_t n = g.points.size();
        const bool ownNormals = own && g.normals.size() == n;
        tris.clear(), normals.clear();
        // The face list holds a count followed by that many point indices. In {4,0,1,2,3,-3,4,5,6}
        // the first face occupies entries 1 to 4 and moves f to 5; the count -3 then moves f to 9,
        // and that entry is skipped because its count is below 3.
        for (size_t f = 0; f < g.faces.size();) {
            const int count = g.faces[f];
            const size_t first = f + 1;
            f = first + static_cast<size_t>(std::abs(count));
            if (count < 3 || f > g.faces.size()) continue;
            bool ok = true;
            // One index out of range drops the whole face, so the reads below stay within the
            // point, normal and colour arrays.
            for (size_t k = first; ok && k < f; ++k) ok = g.faces[k] >= 0 && static_cast<size_t>(g.faces[k]) < n;
            if (!ok) continue;
            // A fan around the first corner: a face of 4 gives corners 0,1,2 and 0,2,3, so six
            // entries in each array.
            for (size_t k = 1; k + 1 < static_cast<size_t>(count); ++k)
                for (const size_t c : {first, first + k, first + k + 1}) {
                    const size_t i = static_cast<size_t>(g.faces[c]);
                    tris.push_back(g.points[i]);
                    if (ownNormals) normals.push_back(g.normals[i]);
                    colors->push_back({g.colors[3 * i], g.colors[3 * i + 1], g.colors[3 * i + 2]});
                }
        }
        if (ownNormals) return;
    } else {
        tris = g.Triangles(64, own ? &normals : nullptr);
    }
    // Own normals are kept only when there is one for each corner; otherwise they are computed
    // below.
    if (own && normals.size() == tris.size()) return;
    normals.assign(tris.size(), ZVGPoint{});
    if (!smooth || g.kind != zvg::GeomKind::Shell) {
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
            normals[t] = normals[t + 1] = normals[t + 2] = Cross(tris[t], tris[t + 1], tris[t + 2]);
        return;
    }
    // Corners at one place share the sum of their triangles' normals; a cross product's length
    // is twice the triangle's area, which weighs them.
    std::map<std::array<float, 3>, std::array<double, 3>> sums;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const ZVGPoint n = Cross(tris[t], tris[t + 1], tris[t + 2]);
        for (int k = 0; k < 3; ++k) {
            // The key is the exact position, so separate points at the same coordinates are
            // smoothed together, while points that differ in the last bit are not.
            std::array<double, 3>& s = sums[{tris[t + k].x, tris[t + k].y, tris[t + k].z}];
            s[0] += n.x, s[1] += n.y, s[2] += n.z;
        }
    }
    // A second pass, because a sum is complete only after all triangles have been added.
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const ZVGPoint flat = Cross(tris[t], tris[t + 1], tris[t + 2]);
        for (int k = 0; k < 3; ++k) {
            const std::array<double, 3>& s = sums[{tris[t + k].x, tris[t + k].y, tris[t + k].z}];
            // Opposite triangles that cancel out keep their own normal.
            normals[t + k] = (s[0] * s[0] + s[1] * s[1] + s[2] * s[2] > 0)
                                 ? ZVGPoint::FromDoubles(s[0], s[1], s[2])
                                 : flat;
        }
    }
}

// False when the material has no specular colour or a black one. The gloss is set only when the
// answer is true.
bool ZVGShines(const ZVGRendition& r, double& gloss, ZVGRgb& specular) {
    if (!r.material.specular) return false;
    specular = *r.material.specular;
    if (specular.r <= 0 && specular.g <= 0 && specular.b <= 0) return false;
    // Without a gloss of its own a face shines broadly.
    gloss = r.material.gloss && *r.material.gloss > 0 ? *r.material.gloss : 8.0;
    return true;
}

// Sums the highlights of the distant lights in one window, each the cosine between the normal and
// the half vector raised to the gloss. The light directions and toEye are expected at unit length,
// or the half vector would lean towards the longer one. At 30 degrees and gloss 8 a light adds
// about 0.32; the sum is not capped at 1.
double ZVGSpecularShare(const std::vector<ZVGSceneLight>& lights, ZVGKey window, const double nIn[3],
                        const double toEye[3], double gloss) {
    const double len = std::sqrt(nIn[0] * nIn[0] + nIn[1] * nIn[1] + nIn[2] * nIn[2]);
    if (!(len > 0)) return 0;
    double n[3] = {nIn[0] / len, nIn[1] / len, nIn[2] / len};
    // The side turned to the eye shines.
    if (n[0] * toEye[0] + n[1] * toEye[1] + n[2] * toEye[2] < 0)
        for (double& v : n) v = -v;
    double sum = 0;
    for (const ZVGSceneLight& l : lights) {
        if (l.kind != ZVGSceneLight::Kind::Distant || l.window != window) continue;
        double h[3] = {l.direction[0] + toEye[0], l.direction[1] + toEye[1], l.direction[2] + toEye[2]};
        const double hl = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        // A light exactly opposite the eye leaves no half vector to divide by.
        if (!(hl > 0)) continue;
        const double c = (n[0] * h[0] + n[1] * h[1] + n[2] * h[2]) / hl;
        if (c > 0) sum += std::pow(c, gloss);
    }
    return sum;
}

// The index of the first distant light outside subwindows, or -1 when there is none.
int ZVGShadowLight(const std::vector<ZVGSceneLight>& lights) {
    for (size_t i = 0; i < lights.size(); ++i)
        if (lights[i].kind == ZVGSceneLight::Kind::Distant && !lights[i].subwindow)
            return static_cast<int>(i);
    return -1;
}

double ZVGLightShare(const ZVGSceneLight& light, const double n[3]) {
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0)) return 0;
    const double* d = light.direction;
    // The absolute value lights both sides of a face alike. A normal 60 degrees off the light
    // gives 0.75 * 0.5 = 0.375, provided the light's direction has unit length.
    return 0.75 * std::fabs((n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / len);
}

// Builds the shadow map for the picture's own view. Whenever the answer is false, light is -1, so
// a caller can go by either.
bool ZVGBuildShadows(const ZVGPictureScene& scene, ZVGShadowMap& map, int& light) {
    map = ZVGShadowMap();
    light = ZVGShadowLight(scene.Lights());
    if (light < 0) return false;
    std::vector<double> world;
    for (const ZVGSceneItem& item : scene.Items()) {
        const ZVGRendition& r = *item.rendition;
        // Casters are closed areas of view 0 with visible faces and shadows in their style; items
        // drawn as edges only are left out.
        if (item.view != 0 || !item.geometry->IsClosedArea() || item.part == ZVGDrawPart::Edges ||
            !(r.visibility & zvg::kFaceBit) || !ZVGReadShadeStyle(r).shadows)
            continue;
        for (const ZVGPoint& p : item.geometry->Triangles(64)) {
            // The light's direction is in world coordinates, so the corners are taken there too,
            // nine numbers per triangle.
            const ZVGPoint w = r.modelling.Apply(p);
            world.insert(world.end(), {double(w.x), double(w.y), double(w.z)});
        }
    }
    if (!map.Build(scene.Lights()[static_cast<size_t>(light)].direction, world)) {
        light = -1;
        return false;
    }
    return true;
}
