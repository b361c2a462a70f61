#pragma once
// The circle and working-plane constructions that the circle and tangent-line creation commands
// call: the centre of three points (with its rates of change), the common plane of two or three
// entities, a circle of given radius tangent to two entities, and a circle tangent to or through
// three entities. They take entities, so they live above the core math.
//
// Results are int codes: 0 success, 29 no solution or unusable input. Segment numbers and
// parameters passed by reference are the picked positions on entry (found by NearPt) and the
// tangent positions on success; a point entity's position becomes segment 1, parameter 0.
// `circle` receives the working plane moved to the circle's centre.
//
// Drawing instances: when every entity is a model entity seen through one drawing instance, the
// construction is made in the model (a radius taken back to the model's scale, the working plane
// taken back through the instance) and its answer placed where the instance shows it on its sheet;
// otherwise every entity is taken at its own world place.
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_base.h"

#include <vector>

class ZVEntity;
class ZVDrawInst;

class ZVMathConstruct {
public:
    // The centre of the circle through three points, in the XY plane (z of the result 0). Nearly
    // collinear points give a far centre, not an error: the denominator is kept at least 0.00001.
    static void CenterThreePoints(const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3, ZVCoord& centre);
    // The same centre and the rates of change of its x (dx1..dx3) and y (dy1..dy3) when point i
    // moves along direction ti.
    static void CenterThreePoints(const ZVCoord& p1, const ZVCoord& t1, const ZVCoord& p2, const ZVCoord& t2,
                                  const ZVCoord& p3, const ZVCoord& t3, ZVCoord& centre, double& dx1, double& dx2,
                                  double& dx3, double& dy1, double& dy2, double& dy3);

    // The common plane of two entities (or plain points, when isEntityN is false). 1 with `plane`
    // set and m1, m2 (the entities' world placements on entry) re-expressed relative to it; 0 when
    // there is none: then, with a view, plane becomes the view's inverse and m1, m2 are taken
    // through the view.
    static int BuildMatrixTwoEntities(bool isEntity1, const ZVEntity* e1, int seg1, const ZVCoord& p1,
                                      bool isEntity2, const ZVEntity* e2, int seg2, const ZVCoord& p2,
                                      const ZVMatrix* view, ZVMatrix& plane, ZVMatrix& m1, ZVMatrix& m2);
    // The common plane of three entities, with the same outputs as the two-entity form.
    static int BuildMatrixThreeEntities(const ZVEntity* e1, int seg1, const ZVEntity* e2, int seg2,
                                        const ZVEntity* e3, int seg3, const ZVMatrix* view, ZVMatrix& plane,
                                        ZVMatrix& m1, ZVMatrix& m2, ZVMatrix& m3);

    // A circle of `radius` tangent to two entities (or through a point entity and tangent to the
    // other). inPlane works in the entities' common plane, otherwise in the plane of `view`.
    static int Circle2TanPtRad(bool inPlane, double radius, const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2,
                               int& seg1, double& t1, ZVCoord& p1, int& seg2, double& t2, ZVCoord& p2,
                               ZVMatrix& circle, const ZVDrawInst* d1, const ZVDrawInst* d2, const ZVMatrix* view);
    // A circle tangent to (or through, for point entities) three entities; radius is an output.
    static int Circle3TanPt(bool inPlane, const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2,
                            const zv_ptr<ZVEntity>& e3, int& seg1, double& t1, ZVCoord& p1, int& seg2, double& t2,
                            ZVCoord& p2, int& seg3, double& t3, ZVCoord& p3, ZVMatrix& circle, double& radius,
                            const ZVDrawInst* d1, const ZVDrawInst* d2, const ZVDrawInst* d3, const ZVMatrix* view);

    // The line p1-p2 touching e1 and e2, each tangentially (tangentN) or at a right angle. seg and
    // t are the starting guesses on entry, which alone decide which of several lines is found. A
    // point entity is a fixed end. 0 with the positions and end points, else 29.
    static int LineTanPerp(bool inPlane, const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool tangent1,
                           int& seg1, double& t1, ZVCoord& p1, bool tangent2, int& seg2, double& t2, ZVCoord& p2,
                           const ZVDrawInst* inst1, const ZVDrawInst* inst2, const ZVMatrix* M);

    // Parameter wrap of the Newton solvers: a closed entity's parameter is taken back into 0..1,
    // an open one's is left alone.
    static double CheckClosedParam(const ZVEntity& e, double t);
};
