#include "modeller/geometry/ZVModellerHatchRegions.h"

#include <BRepAdaptor_Curve.hxx>
#include <BOPAlgo_Builder.hxx>
#include <BOPAlgo_BuilderFace.hxx>
#include <BOPTools_AlgoTools.hxx>
#include <Geom_Surface.hxx>
#include <TopLoc_Location.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <ElCLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI.hxx>
#include <GeomProjLib.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom2dInt_GInter.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <TopAbs.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>

#include "modeller/geometry/ZVModellerTransform.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

// Hits closer than this along a grid line are one hit; vertices this close to a line lie on it.
constexpr double kHitTolerance = 1e-7;

ZVModellerOutcome GridRefused(const std::string& message) {
    return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, ZVHatchRegionOperation::kGrid, message);
}

// The border curves moved into the hatch plane and flattened onto z = 0. A curve whose flat image has no
// extent (a line square to the plane, a zero-length curve) is left out.
ZVModellerOutcome FlattenBorders(const std::vector<ZVHatchBorderCurve>& borders, TopTools_ListOfShape& flat,
                                 Bnd_Box& box) {
    const Handle(Geom_Plane) plane = new Geom_Plane(gp::XOY());
    for (const ZVHatchBorderCurve& border : borders) {
        ZVModellerShape placed = border.edge;
        if (placed.IsNull() || !placed.IsEdge()) continue;
        const ZVModellerOutcome moved = ZVModellerTransform::Apply(placed, border.toPlane);
        if (!moved.ok()) return moved;
        const ZVModellerOutcome projected =
            ZVModellerGuarded(ZVHatchRegionOperation::kProject, [&]() -> ZVModellerOutcome {
                const TopoDS_Edge edge = TopoDS::Edge(ZVModellerShapeAccess::Shape(placed));
                if (BRep_Tool::Degenerated(edge)) return {};
                Standard_Real first = 0.0;
                Standard_Real last = 0.0;
                const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
                if (curve.IsNull() || !(last - first > 0.0)) return {};
                Bnd_Box own;
                BRepBndLib::Add(edge, own);
                if (own.IsVoid()) return {};
                double x0, y0, z0, x1, y1, z1;
                own.Get(x0, y0, z0, x1, y1, z1);
                // The box carries the edge's tolerance on every side: a curve square to the plane keeps
                // twice that in x and y.
                const double flatExtent = std::max(x1 - x0, y1 - y0) - 2.0 * BRep_Tool::Tolerance(edge);
                if (!(flatExtent > 10.0 * kHitTolerance)) return {};
                // A curve in the plane already (the usual border) is taken as it is.
                const double slack = BRep_Tool::Tolerance(edge) + kHitTolerance;
                if (std::abs(z0) <= slack && std::abs(z1) <= slack) {
                    flat.Append(edge);
                    box.Add(own);
                    return {};
                }
                const Handle(Geom_Curve) trimmed = new Geom_TrimmedCurve(curve, first, last);
                const Handle(Geom_Curve) onPlane =
                    GeomProjLib::ProjectOnPlane(trimmed, plane, gp::DZ(), true);
                if (onPlane.IsNull()) return {};
                BRepBuilderAPI_MakeEdge make(onPlane);
                if (!make.IsDone()) return {};
                const TopoDS_Edge made = make.Edge();
                flat.Append(made);
                BRepBndLib::Add(made, box);
                return {};
            });
        if (!projected.ok()) return projected;
    }
    return {};
}

// One edge of the split disk as a flat curve with its box.
struct FlatEdge {
    Handle(Geom2d_Curve) curve;  // trimmed to the edge
    bool straight = false;
    bool circular = false;
    gp_Circ2d circle;  // for a circular edge, over first .. last
    double first = 0.0, last = 0.0;
    // The faces on the left and on the right of the edge's own direction (-1: none found).
    int left = -1, right = -1;
    gp_Pnt2d start, end;
    double lo[2], hi[2];
};

struct FlatFace {
    TopoDS_Face face;
    double lo[2], hi[2];
    bool hatched = false;
    // The face's inside test, built on first use: most faces are asked many times.
    std::shared_ptr<BRepTopAdaptor_FClass2d> inside;
};

// The hatch line of one grid position: along axis `along` (0: X, 1: Y) at the other coordinate `at`,
// from `from` to `to` along its axis.
struct GridRay {
    int along;
    double at;
    double from;
    double to;
};

gp_Pnt2d RayPoint(const GridRay& ray, double u) {
    return ray.along == 0 ? gp_Pnt2d(u, ray.at) : gp_Pnt2d(ray.at, u);
}

double Along(const GridRay& ray, const gp_Pnt2d& p) {
    return ray.along == 0 ? p.X() : p.Y();
}
double Across(const GridRay& ray, const gp_Pnt2d& p) {
    return ray.along == 0 ? p.Y() : p.X();
}

// Where a grid line meets a border, and the face the line runs into after it when the meeting is a
// clean crossing of one edge (else -1: the stretch after it is classified by its midpoint).
struct Hit {
    double at;
    int after;
    bool operator<(const Hit& o) const { return at < o.at; }
};

// The face a line entering across an edge with tangent `tangent` (the edge's own direction) runs into.
int FaceAfter(const GridRay& ray, const FlatEdge* edge, double tx, double ty) {
    if (!edge) return -1;
    const double length = std::hypot(tx, ty);
    if (!(length > 0.0)) return -1;
    // The ray's direction against the edge's left normal (-ty, tx).
    const double side = (ray.along == 0 ? -ty : tx) / length;
    if (side > 1e-9) return edge->left;
    if (side < -1e-9) return edge->right;
    return -1;  // running along the edge
}

void SegmentHits(const GridRay& ray, const gp_Pnt2d& a, const gp_Pnt2d& b, const FlatEdge* edge,
                 std::vector<Hit>& hits) {
    const double va = Across(ray, a) - ray.at;
    const double vb = Across(ray, b) - ray.at;
    if (std::abs(va) <= kHitTolerance) hits.push_back({Along(ray, a), -1});
    if (std::abs(vb) <= kHitTolerance) hits.push_back({Along(ray, b), -1});
    if ((va > kHitTolerance && vb < -kHitTolerance) || (va < -kHitTolerance && vb > kHitTolerance)) {
        const double t = va / (va - vb);
        hits.push_back({Along(ray, a) + t * (Along(ray, b) - Along(ray, a)),
                        FaceAfter(ray, edge, b.X() - a.X(), b.Y() - a.Y())});
    }
}

// A circular arc meets the line where the circle does and the point's parameter lies on the arc.
void CircleHits(const GridRay& ray, const FlatEdge& edge, std::vector<Hit>& hits) {
    const gp_Pnt2d centre = edge.circle.Location();
    const double r = edge.circle.Radius();
    const double across = ray.at - Across(ray, centre);
    if (std::abs(across) > r + kHitTolerance) return;
    const double half = std::sqrt(std::max(0.0, r * r - across * across));
    const double along = Along(ray, centre);
    const double period = 2.0 * std::numbers::pi;
    const double slack = kHitTolerance / r;
    for (double u : {along - half, along + half}) {
        const gp_Pnt2d p = RayPoint(ray, u);
        double t = ElCLib::Parameter(edge.circle, p);
        while (t < edge.first - slack) t += period;
        while (t > edge.last + slack) t -= period;
        if (half <= kHitTolerance) {  // a touch: one point, and no crossing
            if (t >= edge.first - slack && t <= edge.last + slack) hits.push_back({u, -1});
            break;
        }
        // At the arc's ends the crossing may be a vertex of several edges.
        // (A whole circle has no ends: its seam is no vertex of anything else.)
        const bool whole = std::abs(edge.last - edge.first - period) <= slack;
        const bool atEnd = !whole && (t < edge.first + slack || t > edge.last - slack);
        if (t >= edge.first - slack && t <= edge.last + slack) {
            const double rx = p.X() - centre.X(), ry = p.Y() - centre.Y();
            const double sense = edge.circle.IsDirect() ? 1.0 : -1.0;
            hits.push_back({u, atEnd ? -1 : FaceAfter(ray, &edge, -ry * sense, rx * sense)});
        }
    }
}

void EdgeHits(const GridRay& ray, const FlatEdge& edge, std::vector<Hit>& hits) {
    const int across = 1 - ray.along;
    if (ray.at < edge.lo[across] - kHitTolerance || ray.at > edge.hi[across] + kHitTolerance) return;
    if (edge.straight) {
        SegmentHits(ray, edge.start, edge.end, &edge, hits);
        return;
    }
    if (edge.circular) {
        CircleHits(ray, edge, hits);
        return;
    }
    // The ends first: a curve that ends on the line meets it there whatever the intersector finds.
    if (std::abs(Across(ray, edge.start) - ray.at) <= kHitTolerance)
        hits.push_back({Along(ray, edge.start), -1});
    if (std::abs(Across(ray, edge.end) - ray.at) <= kHitTolerance) hits.push_back({Along(ray, edge.end), -1});
    const gp_Dir2d dir = ray.along == 0 ? gp_Dir2d(1, 0) : gp_Dir2d(0, 1);
    const Handle(Geom2d_Line) line = new Geom2d_Line(RayPoint(ray, ray.from), dir);
    const Handle(Geom2d_TrimmedCurve) span = new Geom2d_TrimmedCurve(line, 0.0, ray.to - ray.from);
    Geom2dAPI_InterCurveCurve meet(span, edge.curve, kHitTolerance);
    const Geom2dInt_GInter& inner = meet.Intersector();
    for (int i = 1; i <= inner.NbPoints(); ++i) {
        const IntRes2d_IntersectionPoint& point = inner.Point(i);
        gp_Pnt2d p;
        gp_Vec2d tangent;
        edge.curve->D1(point.ParamOnSecond(), p, tangent);
        hits.push_back({Along(ray, point.Value()), FaceAfter(ray, &edge, tangent.X(), tangent.Y())});
    }
    for (int i = 1; i <= inner.NbSegments(); ++i) {
        const IntRes2d_IntersectionSegment& overlap = inner.Segment(i);
        if (overlap.HasFirstPoint()) hits.push_back({Along(ray, overlap.FirstPoint().Value()), -1});
        if (overlap.HasLastPoint()) hits.push_back({Along(ray, overlap.LastPoint().Value()), -1});
    }
}

// Whether the point lies on a straight edge that runs along the line.
bool AlongStraightEdge(const GridRay& ray, const FlatEdge& edge, const gp_Pnt2d& p) {
    if (!edge.straight) return false;
    if (std::abs(Across(ray, edge.start) - ray.at) > kHitTolerance ||
        std::abs(Across(ray, edge.end) - ray.at) > kHitTolerance)
        return false;
    const double a = Along(ray, edge.start), b = Along(ray, edge.end), u = Along(ray, p);
    return u >= std::min(a, b) - kHitTolerance && u <= std::max(a, b) + kHitTolerance;
}

bool InsidePolygon(const std::array<ZVCoord, 4>& c, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = 3; i < 4; j = i++) {
        const double xi = c[i].x(), yi = c[i].y(), xj = c[j].x(), yj = c[j].y();
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// An edge of the plane as a flat curve with its box; false for a degenerate edge or one without a
// curve.
bool MakeFlatEdge(const TopoDS_Edge& edge, FlatEdge& flat) {
    if (BRep_Tool::Degenerated(edge)) return false;
    Standard_Real first = 0.0;
    Standard_Real last = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull()) return false;
    const Handle(Geom2d_Curve) onPlane = GeomAPI::To2d(curve, gp_Pln(gp::XOY()));
    flat.curve = new Geom2d_TrimmedCurve(onPlane, first, last);
    flat.start = flat.curve->Value(flat.curve->FirstParameter());
    flat.end = flat.curve->Value(flat.curve->LastParameter());
    BRepAdaptor_Curve adaptor(edge);
    flat.straight = adaptor.GetType() == GeomAbs_Line;
    if (const Handle(Geom2d_Circle) circle = Handle(Geom2d_Circle)::DownCast(onPlane); !circle.IsNull()) {
        flat.circular = true;
        flat.circle = circle->Circ2d();
        flat.first = first;
        flat.last = last;
    }
    Bnd_Box box;
    BRepBndLib::Add(edge, box);
    double z0, z1;
    box.Get(flat.lo[0], flat.lo[1], z0, flat.hi[0], flat.hi[1], z1);
    return true;
}

// The modeller's face builder with the holes placed by a ray rather than by trying each hole in each
// face: from a hole's leftmost point a line runs left to the first border it meets, and the loop on
// this side of that border bounds the same face (it is the face's outer loop, or another hole of it
// further left). Holes that this cannot place (a curve other than a line or an arc, a vertex met)
// are tried in the faces as the modeller does it.
class HatchFaceBuilder : public BOPAlgo_BuilderFace {
protected:
    void PerformAreas(const Message_ProgressRange&) override {
        myAreas.Clear();
        TopLoc_Location location;
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(myFace, location);
        const double tolerance = BRep_Tool::Tolerance(myFace);
        std::vector<TopoDS_Wire> loops;
        for (const TopoDS_Shape& w : myLoops) loops.push_back(TopoDS::Wire(w));
        const int n = static_cast<int>(loops.size());
        std::vector<bool> hole(n);
        for (int i = 0; i < n; ++i) hole[i] = BOPTools_AlgoTools::IsHole(loops[i], myFace);

        // Every edge of the loops once, its sides named by the loops that use it.
        TopTools_IndexedMapOfShape edgeMap;
        std::vector<FlatEdge> edges;
        std::vector<int> loopOf;  // by edge
        std::vector<std::vector<int>> edgesOf(n);
        std::vector<bool> placeable(n, true);
        for (int i = 0; i < n; ++i)
            for (TopExp_Explorer x(loops[i], TopAbs_EDGE); x.More(); x.Next()) {
                int e = edgeMap.FindIndex(x.Current()) - 1;
                if (e < 0) {
                    e = edgeMap.Add(x.Current()) - 1;
                    edges.emplace_back();
                    if (!MakeFlatEdge(TopoDS::Edge(x.Current()), edges.back())) {
                        edges.back().lo[0] = edges.back().lo[1] = 1.0;  // never met
                        edges.back().hi[0] = edges.back().hi[1] = -1.0;
                        placeable[i] = false;
                    }
                }
                FlatEdge& flat = edges[e];
                if (!flat.straight && !flat.circular) placeable[i] = false;
                if (x.Current().Orientation() == TopAbs_FORWARD) flat.left = i;
                if (x.Current().Orientation() == TopAbs_REVERSED) flat.right = i;
                edgesOf[i].push_back(e);
            }
        double xmin = 0.0;
        for (const FlatEdge& e : edges) xmin = std::min(xmin, e.lo[0]);

        // Each placeable hole: the loop met left of its leftmost point.
        std::vector<int> next(n, -1);
        for (int h = 0; h < n; ++h) {
            if (!hole[h] || !placeable[h]) continue;
            gp_Pnt2d left(std::numeric_limits<double>::infinity(), 0.0);
            for (int e : edgesOf[h]) {
                const FlatEdge& f = edges[e];
                for (const gp_Pnt2d& p : {f.start, f.end})
                    if (p.X() < left.X()) left = p;
                if (f.circular) {
                    const gp_Pnt2d west(f.circle.Location().X() - f.circle.Radius(), f.circle.Location().Y());
                    double t = ElCLib::Parameter(f.circle, west);
                    while (t < f.first) t += 2.0 * std::numbers::pi;
                    if (t <= f.last && west.X() < left.X()) left = west;
                }
            }
            const GridRay ray{0, left.Y(), xmin - 1.0, left.X()};
            std::vector<Hit> met;
            for (std::size_t e = 0; e < edges.size(); ++e)
                if (std::find(edgesOf[h].begin(), edgesOf[h].end(), static_cast<int>(e)) == edgesOf[h].end())
                    EdgeHits(ray, edges[e], met);
            const Hit* nearest = nullptr;
            bool crowded = false;
            for (const Hit& m : met) {
                if (m.at >= left.X() - kHitTolerance) continue;
                if (nearest && std::abs(m.at - nearest->at) <= kHitTolerance) crowded = true;
                if (!nearest || m.at > nearest->at) {
                    if (nearest && m.at - nearest->at > kHitTolerance) crowded = false;
                    nearest = &m;
                }
            }
            if (nearest && !crowded && nearest->after >= 0 && nearest->after != h) next[h] = nearest->after;
        }

        // The faces: each outer loop with the holes whose chain leads to it.
        std::vector<TopoDS_Face> faces(n);
        BRep_Builder make;
        for (int i = 0; i < n; ++i) {
            if (hole[i]) continue;
            make.MakeFace(faces[i], surface, location, tolerance);
            make.Add(faces[i], loops[i]);
        }
        std::vector<TopoDS_Wire> unplaced;
        for (int h = 0; h < n; ++h) {
            if (!hole[h]) continue;
            int at = h;
            for (int steps = 0; at >= 0 && hole[at] && steps <= n; ++steps) at = next[at];
            if (at >= 0 && !hole[at])
                make.Add(faces[at], loops[h]);
            else
                unplaced.push_back(loops[h]);
        }
        // The rest as the modeller places them: in the smallest outer loop that holds a point of theirs.
        for (const TopoDS_Wire& w : unplaced) {
            TopExp_Explorer x(w, TopAbs_EDGE);
            if (!x.More()) continue;
            BRepAdaptor_Curve c(TopoDS::Edge(x.Current()));
            const gp_Pnt p = c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
            int best = -1;
            double bestArea = std::numeric_limits<double>::infinity();
            for (int i = 0; i < n; ++i) {
                if (hole[i]) continue;
                TopoDS_Face outer;
                make.MakeFace(outer, surface, location, tolerance);
                make.Add(outer, loops[i]);
                Bnd_Box box;
                BRepBndLib::Add(outer, box);
                if (box.IsOut(p)) continue;
                BRepTopAdaptor_FClass2d inside(outer, kHitTolerance);
                if (inside.Perform(gp_Pnt2d(p.X(), p.Y())) != TopAbs_IN) continue;
                double x0, y0, z0, x1, y1, z1;
                box.Get(x0, y0, z0, x1, y1, z1);
                if ((x1 - x0) * (y1 - y0) < bestArea) bestArea = (x1 - x0) * (y1 - y0), best = i;
            }
            if (best >= 0) make.Add(faces[best], w);
        }
        for (int i = 0; i < n; ++i)
            if (!hole[i]) myAreas.Append(faces[i]);
    }
};

// The split disk: its faces with their even-odd marks and its edges as flat curves.
struct Regions {
    std::vector<FlatFace> faces;
    std::vector<FlatEdge> edges;
};

ZVModellerOutcome MarkRegions(const TopoDS_Shape& split, const gp_Pnt& centre, double radius,
                              Regions& regions) {
    return ZVModellerGuarded(ZVHatchRegionOperation::kMark, [&]() -> ZVModellerOutcome {
        TopTools_IndexedMapOfShape faceMap;
        TopExp::MapShapes(split, TopAbs_FACE, faceMap);
        TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
        TopExp::MapShapesAndAncestors(split, TopAbs_EDGE, TopAbs_FACE, edgeFaces);

        const int count = faceMap.Extent();
        std::vector<std::vector<int>> neighbours(count);
        int rim = -1;
        for (int e = 1; e <= edgeFaces.Extent(); ++e) {
            const TopoDS_Edge edge = TopoDS::Edge(edgeFaces.FindKey(e));
            std::vector<int> around;
            for (const TopoDS_Shape& face : edgeFaces.FindFromIndex(e)) {
                const int index = faceMap.FindIndex(face) - 1;
                if (index >= 0 && std::find(around.begin(), around.end(), index) == around.end())
                    around.push_back(index);
            }
            for (int a : around)
                for (int b : around)
                    if (a != b &&
                        std::find(neighbours[a].begin(), neighbours[a].end(), b) == neighbours[a].end())
                        neighbours[a].push_back(b);
            if (rim < 0 && !around.empty() && !BRep_Tool::Degenerated(edge)) {
                // The disk's rim is the only edge that far from the centre.
                BRepAdaptor_Curve curve(edge);
                const gp_Pnt mid = curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter()));
                if (std::abs(mid.Distance(centre) - radius) <= 1e-6 * radius) rim = around.front();
            }
        }
        if (rim < 0) return ZVModellerNotDone(ZVHatchRegionOperation::kMark);

        // Breadth first from the rim: each step across a border flips the mark.
        std::vector<int> depth(count, -1);
        std::deque<int> queue = {rim};
        depth[rim] = 0;
        while (!queue.empty()) {
            const int face = queue.front();
            queue.pop_front();
            for (int next : neighbours[face])
                if (depth[next] < 0) {
                    depth[next] = depth[face] + 1;
                    queue.push_back(next);
                }
        }
        for (int i = 0; i < count; ++i) {
            FlatFace flat;
            flat.face = TopoDS::Face(faceMap(i + 1));
            flat.hatched = depth[i] > 0 && depth[i] % 2 == 1;
            Bnd_Box box;
            BRepBndLib::Add(flat.face, box);
            double z0, z1;
            box.Get(flat.lo[0], flat.lo[1], z0, flat.hi[0], flat.hi[1], z1);
            regions.faces.push_back(flat);
        }

        TopTools_IndexedMapOfShape edgeMap;
        TopExp::MapShapes(split, TopAbs_EDGE, edgeMap);
        std::vector<int> flatIndex(edgeMap.Extent(), -1);
        for (int e = 1; e <= edgeMap.Extent(); ++e) {
            FlatEdge flat;
            if (!MakeFlatEdge(TopoDS::Edge(edgeMap(e)), flat)) continue;
            flatIndex[e - 1] = static_cast<int>(regions.edges.size());
            regions.edges.push_back(flat);
        }
        // Which face lies on which side of each edge, from the edge's use in the face: on the plane
        // (normal +Z) a face lies left of the edges it uses forwards. A face used reversed lists its
        // edges reversed too, so its own orientation is taken out again.
        for (int i = 0; i < count; ++i) {
            const TopoDS_Face& face = regions.faces[i].face;
            const bool faceReversed = face.Orientation() == TopAbs_REVERSED;
            for (TopExp_Explorer x(face, TopAbs_EDGE); x.More(); x.Next()) {
                const int e = edgeMap.FindIndex(x.Current()) - 1;
                if (e < 0 || flatIndex[e] < 0) continue;
                TopAbs_Orientation use = x.Current().Orientation();
                if (faceReversed) use = TopAbs::Reverse(use);
                FlatEdge& flat = regions.edges[flatIndex[e]];
                if (use == TopAbs_FORWARD) flat.left = i;
                if (use == TopAbs_REVERSED) flat.right = i;
            }
        }
        return {};
    });
}

bool InHatchedFace(Regions& regions, double x, double y) {
    for (FlatFace& face : regions.faces) {
        if (x < face.lo[0] || x > face.hi[0] || y < face.lo[1] || y > face.hi[1]) continue;
        if (!face.inside) face.inside = std::make_shared<BRepTopAdaptor_FClass2d>(face.face, kHitTolerance);
        // A midpoint lies in exactly one face; on a border it lies in none.
        if (face.inside->Perform(gp_Pnt2d(x, y)) == TopAbs_IN) return face.hatched;
    }
    return false;
}

}  // namespace

std::array<std::vector<float>, 4> ZVHatchRegionResult::LineArrays() const {
    std::array<std::vector<float>, 4> arrays;
    for (const ZVHatchGridLine& line : lines) {
        if (line.code < 1 || line.code > 4) continue;
        std::vector<float>& out = arrays[line.code - 1];
        for (const ZVHatchSegment& s : line.segments) {
            out.push_back(static_cast<float>(s.x1));
            out.push_back(static_cast<float>(s.y1));
            out.push_back(static_cast<float>(s.x2));
            out.push_back(static_cast<float>(s.y2));
        }
    }
    return arrays;
}

ZVModellerResult<ZVHatchRegionResult> ZVModellerHatchRegions::Compute(
    const std::vector<ZVHatchBorderCurve>& borders, const std::vector<ZVHatchTextHole>& holes,
    const ZVHatchGrid& grid) {
    const double s = grid.spacing;
    if (!std::isfinite(s) || !(s > 0.0)) return GridRefused("the hatch spacing is not a positive number");
    const std::size_t n = grid.doubleHatch ? grid.types.size() / 2 : grid.types.size();
    if (n < 1) return GridRefused("the hatch has no line types");
    const double ox = grid.origin.x();
    const double oy = grid.origin.y();
    if (!std::isfinite(ox) || !std::isfinite(oy)) return GridRefused("the hatch origin is not finite");
    if (borders.size() > kHatchMaxBorderCurves)
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, ZVHatchRegionOperation::kBorders,
                                         "the hatch border has " + std::to_string(borders.size()) +
                                             " pieces, more than the " +
                                             std::to_string(kHatchMaxBorderCurves) + " a hatch follows");

    TopTools_ListOfShape flat;
    Bnd_Box box;
    if (const ZVModellerOutcome flattened = FlattenBorders(borders, flat, box); !flattened.ok())
        return flattened;
    ZVHatchRegionResult result;
    if (flat.IsEmpty() || box.IsVoid()) return result;

    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    const gp_Pnt lo(xmin, ymin, 0.0);
    const gp_Pnt hi(xmax, ymax, 0.0);
    const gp_Pnt centre((xmin + xmax) / 2, (ymin + ymax) / 2, 0.0);
    const double radius = 0.6 * lo.Distance(hi);
    if (!(radius > 10.0 * kHitTolerance)) return result;

    // The grid: k from one below the box to one above it, in both directions.
    const double kxLow = std::floor((xmin - ox) / s) - 1.0;
    const double kxHigh = std::ceil((xmax - ox) / s) + 1.0;
    const double kyLow = std::floor((ymin - oy) / s) - 1.0;
    const double kyHigh = std::ceil((ymax - oy) / s) + 1.0;
    if (!std::isfinite(kxLow) || !std::isfinite(kxHigh) || !std::isfinite(kyLow) || !std::isfinite(kyHigh) ||
        kyHigh - kyLow + 1.0 > kHatchMaxLinesPerFamily ||
        (grid.doubleHatch && kxHigh - kxLow + 1.0 > kHatchMaxLinesPerFamily))
        return GridRefused("the hatch spacing is too fine for the size of its border");

    TopoDS_Shape split;
    const ZVModellerOutcome splitting =
        ZVModellerGuarded(ZVHatchRegionOperation::kSplit, [&]() -> ZVModellerOutcome {
            const gp_Circ rimCircle(gp_Ax2(centre, gp::DZ()), radius);
            const TopoDS_Edge rim = BRepBuilderAPI_MakeEdge(rimCircle);
            const TopoDS_Wire rimWire = BRepBuilderAPI_MakeWire(rim);
            BRepBuilderAPI_MakeFace disk(gp_Pln(gp::XOY()), rimWire, true);
            if (!disk.IsDone()) return ZVModellerNotDone(ZVHatchRegionOperation::kSplit);
            // The curves are cut at their crossings among themselves first (the rim crosses nothing),
            // then the disk is built into the faces they bound.
            BOPAlgo_Builder fuse;
            for (const TopoDS_Shape& e : flat) fuse.AddArgument(e);
            fuse.SetRunParallel(false);
            fuse.SetUseOBB(true);
            fuse.SetNonDestructive(true);  // the callers' edges are values: never changed in place
            fuse.Perform();
            if (fuse.HasErrors()) return ZVModellerNotDone(ZVHatchRegionOperation::kSplit);
            const TopoDS_Face diskFace = disk.Face();
            TopTools_ListOfShape pieces;
            for (TopExp_Explorer x(diskFace, TopAbs_EDGE); x.More(); x.Next()) pieces.Append(x.Current());
            // Each piece once (pieces shared by overlapping curves too), in both senses.
            TopTools_IndexedMapOfShape cut;
            TopExp::MapShapes(fuse.Shape(), TopAbs_EDGE, cut);
            TopTools_ListOfShape once;
            for (int i = 1; i <= cut.Extent(); ++i) once.Append(cut(i).Oriented(TopAbs_FORWARD));
            BRepLib::BuildPCurveForEdgesOnPlane(once, diskFace);
            for (const TopoDS_Shape& e : once) {
                pieces.Append(e);
                pieces.Append(e.Reversed());
            }
            HatchFaceBuilder builder;
            builder.SetFace(diskFace);
            builder.SetShapes(pieces);
            builder.SetRunParallel(false);
            builder.Perform();
            if (builder.HasErrors()) return ZVModellerNotDone(ZVHatchRegionOperation::kSplit);
            TopoDS_Compound faces;
            BRep_Builder make;
            make.MakeCompound(faces);
            for (const TopoDS_Shape& f : builder.Areas()) make.Add(faces, f);
            split = faces;
            return {};
        });
    if (!splitting.ok()) return splitting;

    Regions regions;
    {
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(split, TopAbs_FACE, faces);
        result.faceCount = faces.Extent();
        if (faces.Extent() < 2) return result;
    }
    if (const ZVModellerOutcome marked = MarkRegions(split, centre, radius, regions); !marked.ok())
        return marked;
    result.enclosed = true;

    const ZVModellerOutcome scanned =
        ZVModellerGuarded(ZVHatchRegionOperation::kScan, [&]() -> ZVModellerOutcome {
            std::vector<Hit> hits;
            auto cast = [&](int family, double kLow, double kHigh) {
                const std::size_t offset = family == 0 ? 0 : n;
                const double o = family == 0 ? oy : ox;
                const double from = (family == 0 ? centre.X() : centre.Y()) - radius - s;
                const double to = (family == 0 ? centre.X() : centre.Y()) + radius + s;
                // The edges each line position can meet, found once from the edges' boxes.
                const int across = 1 - family;
                const std::size_t positions = static_cast<std::size_t>(kHigh - kLow) + 1;
                std::vector<std::vector<int>> near(positions);
                for (std::size_t e = 0; e < regions.edges.size(); ++e) {
                    const FlatEdge& edge = regions.edges[e];
                    const double first = std::max(kLow, std::ceil((edge.lo[across] - kHitTolerance - o) / s));
                    const double last =
                        std::min(kHigh, std::floor((edge.hi[across] + kHitTolerance - o) / s));
                    for (double kk = first; kk <= last; kk += 1.0)
                        near[static_cast<std::size_t>(kk - kLow)].push_back(static_cast<int>(e));
                }
                for (double kk = kLow; kk <= kHigh; kk += 1.0) {
                    const long long k = static_cast<long long>(kk);
                    const long long index = ((k % static_cast<long long>(n)) + n) % n;
                    const unsigned char code = grid.types[offset + static_cast<std::size_t>(index)];
                    if (code == 0) continue;
                    const GridRay ray{family, kk * s + o, from, to};
                    hits.clear();
                    for (int e : near[static_cast<std::size_t>(kk - kLow)])
                        EdgeHits(ray, regions.edges[e], hits);
                    for (const ZVHatchTextHole& hole : holes)
                        for (std::size_t i = 0; i < 4; ++i) {
                            const ZVCoord& a = hole.corners[i];
                            const ZVCoord& b = hole.corners[(i + 1) % 4];
                            SegmentHits(ray, gp_Pnt2d(a.x(), a.y()), gp_Pnt2d(b.x(), b.y()), nullptr, hits);
                        }
                    std::sort(hits.begin(), hits.end());
                    // Hits within the tolerance are one; where several meet (a vertex, a text box's
                    // side on a border) the stretch after them is classified by its midpoint.
                    std::size_t kept = 0;
                    for (std::size_t i = 0; i < hits.size(); ++i) {
                        if (kept > 0 && hits[i].at - hits[kept - 1].at <= kHitTolerance) {
                            hits[kept - 1].after = -1;
                            continue;
                        }
                        hits[kept++] = hits[i];
                    }
                    hits.resize(kept);
                    ZVHatchGridLine line;
                    line.family = family;
                    line.k = k;
                    line.code = code;
                    for (std::size_t i = 0; i + 1 < hits.size(); ++i) {
                        const gp_Pnt2d mid = RayPoint(ray, 0.5 * (hits[i].at + hits[i + 1].at));
                        const int after = hits[i].after;
                        const std::vector<int>& edgesNear = near[static_cast<std::size_t>(kk - kLow)];
                        // A stretch along a straight border lies in no face: no classification needed.
                        const bool along =
                            after < 0 && std::any_of(edgesNear.begin(), edgesNear.end(), [&](int e) {
                                return AlongStraightEdge(ray, regions.edges[e], mid);
                            });
                        const bool hatched = after >= 0 ? regions.faces[after].hatched
                                             : along    ? false
                                                        : InHatchedFace(regions, mid.X(), mid.Y());
                        if (!hatched) continue;
                        const bool inHole =
                            std::any_of(holes.begin(), holes.end(), [&](const ZVHatchTextHole& h) {
                                return InsidePolygon(h.corners, mid.X(), mid.Y());
                            });
                        if (inHole) continue;
                        const gp_Pnt2d a = RayPoint(ray, hits[i].at);
                        const gp_Pnt2d b = RayPoint(ray, hits[i + 1].at);
                        line.segments.push_back({a.X(), a.Y(), b.X(), b.Y()});
                    }
                    if (!line.segments.empty()) result.lines.push_back(std::move(line));
                }
            };
            cast(0, kyLow, kyHigh);
            if (grid.doubleHatch) cast(1, kxLow, kxHigh);
            return {};
        });
    if (!scanned.ok()) return scanned;
    return result;
}
