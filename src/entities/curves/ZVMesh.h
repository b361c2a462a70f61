#pragma once
// Wireframe meshes: grids of points computed from curves, and the entities made from a grid.
//
// A grid is (rows) x (columns) points kept row by row: with m columns, the point in row r and
// column k is element r * m + k. `count` is columns - 1 and `n` rows - 1. Entity kinds: 1 grid
// lines, 2 points, 3 polylines, 4 triangles, 5 quadrilaterals, 6 cubic splines, 7 NURBS curves.
// The smooth kinds may take one start and one end tangent per column curve (count + 1 each) and
// per row curve (n + 1 each).
#include "core/ZVCoord.h"
#include "core/zv_ptr_base.h"
#include "platform/objstore/g_array.h"

class ZVDrawInst;
class ZVEntity;
class ZVLevel;
struct ZVEntityAttrib;

class ZVMesh {
public:
    enum Kind { kLines = 1, kPoints, kPolylines, kTriangles, kQuads, kSplines, kNurbs };

    // Makes the entities of `type` from the grid, with the attributes, and adds them to the level.
    // Too few divisions for NURBS curves (below 4) or cubic splines (below 2) are told to the user
    // and give -1; an unknown type 41; a grid or tangent array that does not hold the points the
    // counts ask for, or no level, 29; else 0.
    static int Create(const g_array<ZVCoord>& grid, bool useTangents, const g_array<ZVCoord>& rowStart,
                      const g_array<ZVCoord>& rowEnd, const g_array<ZVCoord>& colStart,
                      const g_array<ZVCoord>& colEnd, int type, int count, int n, const ZVEntityAttrib& attrib,
                      ZVLevel* level);

    // Sweeps the profile (profileSegs divisions) along the path (pathSegs divisions): pathSegs + 1
    // rows of profileSegs + 1 points. followPath turns the profile with the path's tangent, else it
    // is only shifted; keepDirection false runs the path from its end. With tangents, colStart and
    // colEnd get the path's end tangents for every column and rowStart, rowEnd the profile's end
    // tangents carried along every row. Curve results other than 0 are passed on.
    static int TwoCurve(bool followPath, bool keepDirection, const zv_ptr<ZVEntity>& profile, int profileSegs,
                        const ZVDrawInst* inst1, const zv_ptr<ZVEntity>& path, int pathSegs, const ZVDrawInst* inst2,
                        g_array<ZVCoord>& grid, bool withTangents, g_array<ZVCoord>& rowStart,
                        g_array<ZVCoord>& rowEnd, g_array<ZVCoord>& colStart, g_array<ZVCoord>& colEnd);

    // A patch bounded by e1 and e2 opposite each other (count divisions each) and the sides e3
    // and e4 (n divisions each): n + 1 rows of count + 1 points, row 0 along e1, row n along e2.
    // Curves given from the wrong end are turned round; e2 or e4 may be missing (null) when the
    // other two sides meet in a point. 29 when both are missing or a corner gap exceeds 0.00005.
    // turnSections turns e1's and e2's bulges with the sides' section planes.
    static int FourCurve(bool turnSections, const zv_ptr<ZVEntity>& e1, const ZVDrawInst* inst1,
                         const zv_ptr<ZVEntity>& e2, const ZVDrawInst* inst2, const zv_ptr<ZVEntity>& e3,
                         const ZVDrawInst* inst3, const zv_ptr<ZVEntity>& e4, const ZVDrawInst* inst4, int count,
                         int n, g_array<ZVCoord>& grid);
};
