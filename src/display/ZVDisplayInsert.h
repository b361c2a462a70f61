#pragma once
// Geometry insertion into the open segment from the program's own points and transforms. Each
// HC_Insert_* has an HC_KInsert_* twin that returns the key of the new geometry; 0 means nothing
// was inserted. Doubles are narrowed to floats on the way into the tree.
//
// Circles, arcs and ellipses that the placement flattens into a line (seen edge on) are refused
// by the graphics layer as colinear; these helpers then insert a polyline or a line instead, so
// an edge-on curve still shows.
#include "platform/graphics/ZVGPoint.h"

class ZVCoord;
class ZVMatrix;

long HC_KInsert_Line(const ZVCoord& a, const ZVCoord& b);
long HC_KInsert_Line(const HPoint& a, const HPoint& b);
void HC_Insert_Line(const ZVCoord& a, const ZVCoord& b);
void HC_Insert_Line(const HPoint& a, const HPoint& b);

long HC_KInsert_Marker(const ZVCoord& p);
long HC_KInsert_Marker(const HPoint& p);
void HC_Insert_Marker(const ZVCoord& p);
void HC_Insert_Marker(const HPoint& p);

// A full circle of the radius in the XY plane of the placement (identity, or a shift to centre).
long HC_KInsert_Full_Arc(double radius);
long HC_KInsert_Full_Arc(const ZVCoord& centre, double radius);
long HC_KInsert_Full_Arc(const ZVMatrix& placement, double radius);
void HC_Insert_Full_Arc(double radius);
void HC_Insert_Full_Arc(const ZVCoord& centre, double radius);
void HC_Insert_Full_Arc(const ZVMatrix& placement, double radius);

// A circular arc from `start` through `sweep` (radians, counter-clockwise in the placement's XY
// plane). A sweep of 0 or a full turn (within the program's smallest angle) is a full circle.
long HC_KInsert_Arc(double radius, double start, double sweep);
long HC_KInsert_Arc(const ZVCoord& centre, double radius, double start, double sweep);
long HC_KInsert_Arc(const ZVMatrix& placement, double radius, double start, double sweep);
void HC_Insert_Arc(double radius, double start, double sweep);
void HC_Insert_Arc(const ZVCoord& centre, double radius, double start, double sweep);
void HC_Insert_Arc(const ZVMatrix& placement, double radius, double start, double sweep);

// A conic stored as two rational quadratic pieces: 18 doubles, for each piece the coefficients of
// x(t), y(t) and w(t) in the order t^2, t, 1. The first form inserts the full ellipse, the second
// the arc between two parameters (radians of the full turn). A conic whose weights make its points
// undefined inserts nothing (0).
long HC_KInsert_Ellipse(const ZVMatrix& placement, const double* conic);
long HC_KInsert_Ellipse(const ZVMatrix& placement, double start, double end, const double* conic);
