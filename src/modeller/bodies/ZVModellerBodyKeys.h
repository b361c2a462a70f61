#pragma once
// The keys by which the program names the faces and edges of a body: the place (from 1) of a face or
// edge in the body's face or edge map, built once per body value with the body at the identity
// placement, so that moving a body changes none of its keys. Key 0 names nothing. Tables that hold
// keys go through them in key order.
#include <vector>

#include "modeller/ZVModellerShape.h"

enum class ZVSubShapeKind : unsigned char { kFace = 1, kEdge = 2 };

class ZVModellerBodyKeys {
public:
    // How many faces or edges the body has (0 for a null shape).
    static int Count(const ZVModellerShape& body, ZVSubShapeKind kind);
    // The face or edge of that key, placed as the body is; null for a key the body does not have.
    static ZVModellerShape Get(const ZVModellerShape& body, ZVSubShapeKind kind, int key);
    // The key of a face or edge of the body (in either orientation); 0 when it is not one of them.
    static int KeyOf(const ZVModellerShape& body, const ZVModellerShape& subShape);

    // An edge that gets no edge entity and is not drawn: a seam (closed on one face) or a degenerated
    // edge (the pole of a sphere or a cone). False for keys the body does not have.
    static bool IsSeamOrDegenerate(const ZVModellerShape& body, int edgeKey);
    // The area of a face or the length of an edge; 0 for a key the body does not have.
    static double Size(const ZVModellerShape& body, ZVSubShapeKind kind, int key);

    // For every edge key (index key - 1), how many times faces use the edge (a seam counts twice).
    static std::vector<int> EdgeUseCounts(const ZVModellerShape& body);
    // The keys of the faces that meet at an edge, in key order.
    static std::vector<int> EdgeFaces(const ZVModellerShape& body, int edgeKey);
    // The keys of the edges that bound a face, in key order, seams and degenerated edges left out.
    static std::vector<int> FaceEdges(const ZVModellerShape& body, int faceKey);

    // For every edge key (index key - 1), whether the edge is smooth: it joins two faces that meet
    // with a continuous tangent plane (G1 or better as the body records it; where it records nothing,
    // normals parallel within the modeller's resolution at the middle of the edge). Seams, degenerated
    // edges and edges of one face or of more than two are not smooth.
    static std::vector<bool> SmoothEdges(const ZVModellerShape& body);
    // Whether the body is closed (every drawn edge bounds two faces, or two sides of one) and manifold
    // (no edge bounds more than two faces, and the faces round every vertex form one fan, joined across
    // the vertex's edges). Seams and degenerated edges do not count. A body without faces is neither;
    // a null shape leaves both true.
    static void ClosedAndManifold(const ZVModellerShape& body, bool& closed, bool& manifold);
};
