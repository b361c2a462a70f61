#pragma once
// A sheet drapes over a rectangle of a plane: the rectangle's corners and points sampled along curve
// edges are triangulated in the plane's coordinates (a Delaunay mesh of FacetMesh), and the sheet has
// one planar triangle per mesh triangle at the points' true 3D positions. Extension modules call it;
// the body belongs to the caller.
#include <functional>
#include <vector>

#include "modeller/ZVModellerShape.h"
#include "modeller/facet/FacetMesh.h"

enum FacetCoverResult {
    kCoverOk = 0,
    kCoverDegenerateRectangle = 1,  // a half size at or below 1e-8 (or not finite)
    kCoverZeroNormal = 2,           // the normal has no length (or is not finite)
    kCoverAxisAlongNormal = 3,      // the first axis has no part across the normal
    kCoverWrongShape = 4,           // a curve edge without a curve, or a face that is none
    kCoverNoMesh = 5,               // the points could not be triangulated
    kCoverNoBody = 6,               // the kernel refused the sheet
};

// Stops on the sampling of one curve: a segment halved this often is taken as it is, and no curve
// gives more points than this.
struct FacetCoverLimits {
    int maxHalvings = 30;
    int maxPoints = 100000;
};

// The plane's frame: origin, unit normal, unit first axis across the normal and second axis
// (normal x first axis). Built by FacetCoverFrame from what the caller gives.
struct FacetCoverFrame {
    double o[3], x[3], y[3], n[3];
    // kCoverOk, kCoverZeroNormal or kCoverAxisAlongNormal. The axis is made square to the normal.
    int Set(const double origin[3], const double normal[3], const double xAxis[3]);
    void ToPlane(const double p[3], double& u, double& v) const;
};

// Samples the curve c over [t0, t1] into the mesh as a chain through its next links: the first point,
// the last (unless the curve closes on its first point: then the chain is a cycle), and the middle
// of every segment whose middle lies off its chord by more than 1/32 of the chord's length. The first
// point's index goes to *first. 0; 1 when a limit stopped the refinement or the curve gave a point
// that is not finite (the chain is whole in either case, such points are left out).
int FacetSampleCoverCurve(FacetMesh& mesh, const FacetCoverFrame& frame,
                          const std::function<void(double t, double p[3])>& c, double t0, double t1,
                          int* first, const FacetCoverLimits& limits = {});

// Classes of a face's boundary records while the cover takes the face in.
enum { kLoose = 0, kUpper = 1, kUpright = 2, kLower = 3 };

// The middles of the face mesh's inner edges (live triangles, edges owned by no record) go to the
// cover mesh at their own positions. Next to upright upper edges (records of class kUpright in
// `cls`, by record) a middle's place in the plane moves along its edge away from the end those edges
// meet, by 0.1 x (h - lo) / (hi - lo) of the edge, h its height over the plane: the higher, the
// farther, so that the sheet's points do not crowd the foot of an upright wall.
void FacetTransferCoverMiddles(const FacetMesh& faceMesh, const std::vector<int>& cls,
                               const FacetCoverFrame& frame, double lo, double hi, FacetMesh& cover);

// The sheet over the rectangle of half sizes a (along the first axis) and b, sampled along the
// curve edges, and over the given faces: each face is faceted and the middles of its mesh's inner
// edges join the sheet's points (those next to upright upper edges placed away from them by up to a
// tenth of their edge, the more the higher they lie between the face's lower and upper edges); the
// middles of the faces' edges that are neither upper nor lower join too. *body gets the sheet (one
// shell), or stays null with any result but kCoverOk.
int MakeCoverBody(const std::vector<ZVModellerShape>& curveEdges,
                  const std::vector<ZVModellerShape>& upperEdges,
                  const std::vector<ZVModellerShape>& lowerEdges, const std::vector<ZVModellerShape>& faces,
                  const double origin[3], const double normal[3], const double xAxis[3], double a, double b,
                  ZVModellerShape* body, const FacetCoverLimits& limits = {});
