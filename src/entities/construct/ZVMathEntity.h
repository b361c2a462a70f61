#pragma once
// The distance, intersection and placement functions whose inputs are entities: they live with the
// entity layer because the core's ZVMath knows only plain points. Entities are reached through
// their virtual operations (Evaluate, NearPt, EndPts, GetMaskType, SegmentCount, Closed); lines and
// arcs get analytic methods, everything else the curve-pair solvers of ZVCurvePair.
//
// Results: 0 success; 29 an analytic method declines (callers fall back); 33 a pointer that leads to
// no entity; 65 no intersection (the nearest distance exceeds 1e-8); 76 success with a parameter
// clamped to the end of its segment. An optional plane matrix `plane` makes every distance the one
// seen in its XY plane.
#include "core/ZVCoord.h"
#include "core/zv_ptr_base.h"

#include <vector>

class ZVArc;
class ZVDrawInst;
class ZVEntity;
class ZVLine;
class ZVMatrix;

class ZVMathEntity {
public:
    // The placement of the pointer's entity beyond its own world matrix, multiplied into m: the
    // reference's transform for a pointer through an entity reference, then, for a model entity
    // seen through the drawing instance `inst`, the instance's placement of the model on its sheet
    // (a sheet entity is where it is). Always 0.
    static int BuildWorldMatrix(const zv_ptr<ZVEntity>& e, const ZVDrawInst* inst, ZVMatrix& m);
    // The entity's Evaluate through `m` (identity when null) and its placement; with `flatten` the z
    // of every output is 0. 33 when the pointer leads to no entity.
    static int Evaluate(const zv_ptr<ZVEntity>& e, const ZVDrawInst* inst, bool flatten, bool extendStart,
                        bool extendEnd, int segment, double t, const ZVMatrix* m, ZVCoord* point,
                        ZVCoord* d1 = nullptr, ZVCoord* d2 = nullptr, ZVCoord* d3 = nullptr);
    static int Evaluate(ZVEntity* e, const ZVDrawInst* inst, bool flatten, bool extendStart, bool extendEnd,
                        int segment, double t, const ZVMatrix* m, ZVCoord* point, ZVCoord* d1 = nullptr,
                        ZVCoord* d2 = nullptr, ZVCoord* d3 = nullptr);
    // Takes a parameter outside 0..1 round a closed one-segment curve (-0.3 becomes 0.7); otherwise t
    // is left as it is.
    static void CheckClosedParam(const ZVEntity* e, double& t);
    // The end a position is nearer to by parameter: atStart when t < 0.5, endT 0 or 1.
    static void NearestEndPoint(const ZVEntity* e, const ZVDrawInst* inst, int segment, double t, double& endT,
                                bool& atStart);

    // Nearest points of two entities. t1 and t2 hold the caller's current parameters on entry (they
    // choose among several answers) and the nearest positions on exit; p1 and p2 are in world.
    static int MinDist(const zv_ptr<ZVEntity>& e1, const ZVDrawInst* inst1, const zv_ptr<ZVEntity>& e2,
                       const ZVDrawInst* inst2, double& dist, ZVCoord& p1, int& seg1, double& t1, ZVCoord& p2,
                       int& seg2, double& t2, bool unbounded, const ZVMatrix* plane);
    // MinDist's answer when the entities meet within 1e-8: 0 with p on the first; 65 when they do not;
    // MinDist's other results passed on.
    static int Intersect(const zv_ptr<ZVEntity>& e1, const ZVDrawInst* inst1, const zv_ptr<ZVEntity>& e2,
                         const ZVDrawInst* inst2, ZVCoord& p, int& seg1, double& t1, int& seg2, double& t2,
                         bool unbounded, const ZVMatrix* plane);
    // Crossings of the infinite line origin + s dir with the entity, as values of s (params emptied
    // first). 33 for no entity.
    static int Intersect(const ZVCoord& origin, const ZVCoord& dir, const zv_ptr<ZVEntity>& e,
                         std::vector<double>& params, const ZVMatrix* plane);
    // The same for every entity of a set, with a unit direction (flattened into the plane when one is
    // given); the values of all entities that answer, sorted ascending. 0.
    static int Intersect(const ZVCoord& origin, const ZVCoord& dir, const std::vector<zv_ptr<ZVEntity>>& set,
                         std::vector<double>& params, const ZVMatrix* plane);

    // The analytic methods of MinDist; each declines with 29 where it does not apply. The arcs and the
    // line are placed by their matrices m1, m2 after their own world matrices.
    static int MinDistArcArc(const ZVArc& a1, const ZVMatrix& m1, const ZVArc& a2, const ZVMatrix& m2,
                             double& dist, ZVCoord& p1, double& t1, ZVCoord& p2, double& t2, bool unbounded,
                             const ZVMatrix* plane);
    static int MinDistLineArc(const ZVLine& line, const ZVMatrix& m1, const ZVArc& arc, const ZVMatrix& m2,
                              double& dist, ZVCoord& p1, double& t1, ZVCoord& p2, double& t2, bool unbounded,
                              const ZVMatrix* plane);
};
