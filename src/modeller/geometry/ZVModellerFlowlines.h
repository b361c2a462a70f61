#pragma once
// How many flowlines (isoparametric lines drawn across a face so that curved faces read as curved) a
// solid face gets: by the kind of its surface, the user's counts per kind, and, when flowlines are
// switched off, by the loops that bound it (a full sphere or torus, bounded by nothing, still shows
// a few lines; a cylinder cut round by circles needs no line along it).
//
// Loops: the outer wire of a face is loop type 1, the other wires type 2, and a wire that holds a
// seam is type 3 (seam along u: a surface closed in u), 4 (along v) or 5 (both). A wire of nothing
// but seams and degenerated edges is no loop at all.
#include <cstdint>
#include <vector>

#include "modeller/ZVModellerShape.h"

class ZVModellerFlowlines {
public:
    enum FaceType : std::uint8_t {
        kPlanarOrOther = 0,
        kConical = 1,
        kToroidal = 2,
        kSpherical = 3,
        kSpline = 4
    };

    // The user's counts per kind of face (their low bytes) and whether flowlines are drawn at all.
    struct Counts {
        bool draw = true;
        std::uint8_t planeU = 0, planeV = 0, cylinderU = 4, cylinderV = 0, torusU = 4, torusV = 4;
        std::uint8_t sphereU = 4, sphereV = 1, splineU = 0, splineV = 0;
    };

    // Planar (and anything not below) 0, cones and cylinders 1, tori 2, spheres 3, free-form 4; 0 for a
    // shape that is not a face.
    static FaceType TypeOf(const ZVModellerShape& face);
    // The loop types of the face's wires, the outer wire first.
    static std::vector<int> LoopTypes(const ZVModellerShape& face);

    // The counts a new face gets: by type while flowlines are drawn; else by its loops (EdgesOnly),
    // or as a face without loops (NoLoop). `u` and `v` keep their values where no rule sets them.
    static void GetNumberFlowlinesToDraw(const ZVModellerShape& face, FaceType type, const Counts& counts,
                                         std::uint8_t& u, std::uint8_t& v);
    static void GetNumberFlowlinesToDrawWhenNoLoop(const ZVModellerShape& face, FaceType type,
                                                   std::uint8_t& u, std::uint8_t& v);
    // As NoLoop, but a conical face gets one U line.
    static void GetNumberFlowlinesToDrawWhenMoreThanOneLoop(const ZVModellerShape& face, FaceType type,
                                                            std::uint8_t& u, std::uint8_t& v);
    static void GetNumberFlowlinesToDrawWhenEdgesOnly(const ZVModellerShape& face, FaceType type,
                                                      const std::vector<int>& loops, std::uint8_t& u,
                                                      std::uint8_t& v);
    // A requested count stays; for 0: none when a circle bounds the cone or cylinder, else one (also
    // for a face without edges).
    static std::uint8_t GetNumberVLinesToDrawOnConicalFace(const ZVModellerShape& face,
                                                           std::uint8_t requested);

    // The flowlines of a face (ZVModellerFlowlineCurves.cpp): `u` lines of constant u and `v` of
    // constant v. Along a periodic direction the lines lie at its start plus k periods / n; along
    // any other at (k + 1) / (n + 1) of the face's range; the one U line of a conical face at u = 0.
    // A spline face with `evenLengths` spaces them by equal lengths along the face's middle lines.
    // Each line is cut to the face by its boundary: every piece inside is one edge, in the face's
    // coordinates (placed as the face is). Failures give what was made so far.
    struct Lines {
        std::vector<ZVModellerShape> u, v;
    };
    static Lines GetFlowLines(const ZVModellerShape& face, FaceType type, int u, int v, bool evenLengths);
};
