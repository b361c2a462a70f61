#pragma once
// What the local operations ask of a body's faces before they change it: the radius a face keeps
// along its edges, the chain of connected faces of the same radius (a hole of several pieces, a run
// of fillets), how two faces meet at an edge, and the faces that meet one tangentially. Faces and
// edges are named by their keys (ZVModellerBodyKeys); seams and degenerated edges take no part.
// Nothing here throws: a face or edge the kernel cannot analyse counts as having no radius, or as
// meeting its neighbour in an unknown way.
#include <vector>

#include "modeller/ZVModellerShape.h"

class ZVModellerFaceAnalysis {
public:
    // How two faces meet at an edge, taken at the edge's middle.
    enum Convexity : int {
        kUnknown = 0,         // not an edge between two faces, or the kernel could not tell
        kConvex = 1,          // a sharp edge where the material lies inside the angle below 180°
        kConcave = 2,         // a sharp edge the other way
        kConvexTangent = 3,   // tangent faces, each falling away below the other's tangent plane
        kConcaveTangent = 4,  // tangent faces, each rising above the other's tangent plane
        kSmooth = 5,          // tangent faces whose sides cannot be told apart (one surface, say)
    };

    // A principal curvature counts when its magnitude is above this; two radii are equal within it.
    static constexpr double kCurvatureTolerance = 1e-5;
    // A neighbour joins a chain when its radius is within this of the start face's.
    static constexpr double kChainTolerance = 1e-4;

    // The radius the face keeps at the middle of every edge (the radius of a cylinder, the tube
    // radius of a torus blend); 0 for a plane, for a face of fewer than two edges, or for a face
    // whose radius changes from edge to edge.
    static double ConstantFaceRadius(const ZVModellerShape& body, int faceKey);
    // The start face and every face connected to it through edges, each of the start face's radius
    // (within kChainTolerance), in the order they are reached; returns the start face's radius.
    // An unknown key leaves `chain` empty.
    static double SameRadiusChain(const ZVModellerShape& body, int startKey, std::vector<int>& chain);
    // How the two faces of the edge meet; kUnknown unless exactly two faces share it.
    static Convexity EdgeConvexity(const ZVModellerShape& body, int edgeKey);
    // The faces (other than this one) that meet the face at tangent edges, in key order.
    static std::vector<int> SmoothNeighbours(const ZVModellerShape& body, int faceKey);
    // The radius of the face's larger principal curvature at the middle of its parameter range, or
    // `otherwise` where the face is flat there (or the kernel cannot tell).
    static double MiddleRadius(const ZVModellerShape& body, int faceKey, double otherwise);
};
