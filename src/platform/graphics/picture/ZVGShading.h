#pragma once
// How faces are shaded and culled, as a net rendition asks, and the triangles with normals that
// both back ends shade: so a picture and the window light, smooth and cull alike.
#include "platform/graphics/ZVGGeometry.h"
#include "platform/graphics/ZVGRendition.h"
#include "platform/graphics/picture/ZVGPictureScene.h"
#include "platform/graphics/picture/ZVGShadowMap.h"

#include <vector>

struct ZVGShadeStyle {
    // Lights shine on faces: visibility "lights = (faces=on)" and no "no lighting".
    bool lit = true;
    // Lit faces are shaded between vertex normals; "no lighting interpolation" gives each
    // triangle one normal.
    bool smooth = true;
    // "backplane cull" with a "polygon handedness": faces whose back is seen are left out.
    bool cullBack = false;
    // The front of a face: the side its corners run anticlockwise around (right), or clockwise.
    bool frontIsRight = true;
    // The view's render mode (user index 2) is 9: the view's first distant light casts shadows.
    bool shadows = false;
    // How far faces sit behind their edges, as a fraction of the view's depth range (the face
    // displacement of ZVGRenderStyle).
    double faceDepthOffset = 0;
};

ZVGShadeStyle ZVGReadShadeStyle(const ZVGRendition& r);

// The render mode that draws shadows (user index 2 of a view's scene).
inline constexpr int kZVGShadowRenderMode = 9;

// The triangles of a closed area (object coordinates, three corners each) and a normal per
// corner: with `smooth`, a shell's own vertex normals, or else the normals of the triangles that
// meet at a corner averaged by area; without, each triangle's own normal. With `colors`, a shell
// with vertex colours gives a colour per corner too: its faces are cut into fans over their outer
// loops (further loops and faces naming missing vertices left out); `colors` stays empty for
// anything else.
void ZVGShadeTriangles(const ZVGGeometry& g, bool smooth, std::vector<ZVGPoint>& triangles,
                       std::vector<ZVGPoint>& normals, std::vector<ZVGRgb>* colors = nullptr);

// Whether a triangle in window pixels (y down) shows its back under a style that culls.
inline bool ZVGShowsBack(const ZVGShadeStyle& s, double ax, double ay, double bx, double by, double cx,
                         double cy) {
    // Anticlockwise on the screen (y up) is a negative area with y down.
    const double area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
    return s.frontIsRight ? area > 0 : area < 0;
}

// The highlight of a glossy face: the share of specular light (0 .. about 1 a light) at a point
// with this world normal (not unit) seen from `toEye` (unit, from the point towards the eye), from
// the distant lights of its window, by the half-vector rule with the exponent `gloss`. Both sides
// of a face shine, as both are lit. The OpenGL back end's shader follows the same rule.
double ZVGSpecularShare(const std::vector<ZVGSceneLight>& lights, ZVGKey window, const double worldNormal[3],
                        const double toEye[3], double gloss);
// The gloss and specular colour a rendition's faces shine with; false when they do not (no
// specular colour set, or a specular colour of black).
bool ZVGShines(const ZVGRendition& r, double& gloss, ZVGRgb& specular);

// The light that casts shadows: the first distant light outside subwindows; -1 when none.
int ZVGShadowLight(const std::vector<ZVGSceneLight>& lights);
// The share of a distant light on a face with this world normal (not unit), as Intensity adds it.
double ZVGLightShare(const ZVGSceneLight& light, const double worldNormal[3]);
// The shadow map of a picture: the faces of its own view whose style asks for shadows, seen from
// ZVGShadowLight. False, the map empty and `light` -1, when nothing casts shadows.
bool ZVGBuildShadows(const ZVGPictureScene& scene, ZVGShadowMap& map, int& light);
