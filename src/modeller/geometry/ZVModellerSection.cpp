// ZVModellerSection: cutting slabs and the common of a body with one.
#include "modeller/geometry/ZVModellerSection.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <cmath>

#include "core/ZVModellerTolerance.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerHistoryAccess.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

bool Finite(const ZVCoord& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

gp_Pnt Point(const ZVCoord& p) {
    return gp_Pnt(p.x(), p.y(), p.z());
}

ZVModellerOutcome Refused(int code, const char* operation, const char* why) {
    return ZVModellerOutcome::Failed(code, operation, why);
}

// Marks `face` (a face of `body`) in the table of the body's faces.
void MarkFace(const ZVModellerShape& body, const TopoDS_Shape& face, ZVModellerSection::Mark mark,
              std::vector<ZVModellerSection::Mark>& marks) {
    // Keys start at 1 and the table at 0. A key outside the table changes nothing, so a caller may
    // offer a face that `body` might not hold.
    const int key = ZVModellerBodyKeys::KeyOf(body, ZVModellerShapeAccess::Wrap(face));
    if (key > 0 && static_cast<std::size_t>(key) <= marks.size()) marks[key - 1] = mark;
}

}  // namespace

// The input is checked before any kernel work. Then the outline becomes a wire, the wire a planar
// face, and the face a prism. The marks come last: the two ends of the sweep are cut faces, and
// each side face is traced back through the edge that generated it to the outline edge with the
// same middle.
ZVModellerResult<ZVModellerSection::Slab> ZVModellerSection::MakeSlab(const std::vector<ZVCoord>& points,
                                                                      const std::vector<Mark>& edgeMarks,
                                                                      const ZVCoord& normal, double depth) {
    const char* operation = ZVModellerOperation::kMakeEdgeLine;
    const double tolerance = ZVModellerTolerance::SPAresabs();
    if (points.size() < 3 || edgeMarks.size() != points.size())
        return Refused(ZVModellerOutcome::kDegenerate, operation,
                       "a slab needs a closed polygon of three points or more");
    for (const ZVCoord& p : points)
        if (!Finite(p))
            return Refused(ZVModellerOutcome::kNotFinite, operation, "a point of the slab is not finite");
    if (!Finite(normal))
        return Refused(ZVModellerOutcome::kNotFinite, operation, "the slab's normal is not finite");
    const double length = normal.Magnitude();
    if (!(length > tolerance))
        return Refused(ZVModellerOutcome::kDegenerate, operation, "the slab's normal is zero");
    // This has to come before std::min, which would hand back the NaN because its comparison is
    // false, and the test below would then refuse it. A depth of 60000 becomes 50000, while -5
    // stays -5 and is refused.
    if (std::isnan(depth)) depth = kMaxDepth;
    depth = std::min(depth, kMaxDepth);
    if (!(depth > tolerance))
        return Refused(ZVModellerOutcome::kDegenerate, operation, "the slab has no depth");
    // The modulo closes the outline: with four points, i = 3 compares point 0 with point 3. A
    // polygon that repeats its first point at the end is therefore refused.
    for (std::size_t i = 0; i < points.size(); ++i)
        if ((points[(i + 1) % points.size()] - points[i]).Magnitude() <= tolerance)
            return Refused(ZVModellerOutcome::kDegenerate, operation,
                           "two points of the slab's outline meet");

    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<Slab> {
        BRepBuilderAPI_MakeWire wire;
        std::vector<TopoDS_Edge> edges;
        for (std::size_t i = 0; i < points.size(); ++i) {
            BRepBuilderAPI_MakeEdge edge(Point(points[i]), Point(points[(i + 1) % points.size()]));
            if (!edge.IsDone()) return ZVModellerNotDone(ZVModellerOperation::kMakeEdgeLine);
            edges.push_back(edge.Edge());
            wire.Add(edge.Edge());
            if (!wire.IsDone()) return ZVModellerNotDone(ZVModellerOperation::kCoverWires);
        }
        // The second argument accepts planar surfaces only, so this is the step at which an
        // outline with points off one plane fails.
        BRepBuilderAPI_MakeFace face(wire.Wire(), true);
        if (!face.IsDone())
            return Refused(ZVModellerOutcome::kNotPlanar, ZVModellerOperation::kCoverWires,
                           "the slab's outline does not lie in one plane");
        // The outline's own normal (Newell's sum of the edges' cross products).
        ZVCoord area(0, 0, 0);
        // For the unit square (0,0), (1,0), (1,1), (0,1) at z = 0 only the third edge adds
        // anything, (1 - 0) * (1 + 1), and the sum is (0, 0, 2): along the plane's normal, with
        // twice the area as its length. Walking the points the other way round flips the sign,
        // which the fabs below makes harmless.
        for (std::size_t i = 0; i < points.size(); ++i) {
            const ZVCoord& p = points[i];
            const ZVCoord& q = points[(i + 1) % points.size()];
            area += ZVCoord((p.y() - q.y()) * (p.z() + q.z()), (p.z() - q.z()) * (p.x() + q.x()),
                            (p.x() - q.x()) * (p.y() + q.y()));
        }
        // Dividing by the length makes the sweep exactly `depth` long: a normal of (0, 0, 2) with
        // depth 10 gives (0, 0, 10).
        const gp_Vec sweep(normal.x() / length * depth, normal.y() / length * depth,
                           normal.z() / length * depth);
        const double areaLength = area.Magnitude();
        // The quotient is the slab's thickness square to its outline. A sweep of 10 that leans 60
        // degrees away from the plane's normal gives 5, and one within the plane gives 0. The
        // first test also keeps an outline whose area sums to zero from being divided by.
        if (!(areaLength > 0.0) ||
            std::fabs(area.x() * sweep.X() + area.y() * sweep.Y() + area.z() * sweep.Z()) / areaLength <=
                tolerance)
            return Refused(ZVModellerOutcome::kInPlane, "api_sweep_with_options",
                           "the slab's normal lies in its plane");
        BRepPrimAPI_MakePrism prism(face.Face(), sweep, true);
        if (!prism.IsDone()) return ZVModellerNotDone("api_sweep_with_options");
        Slab slab;
        slab.body = ZVModellerShapeAccess::Wrap(prism.Shape());
        // The table gets its full size from the finished body first, since MarkFace drops a key
        // beyond its end. A face that nothing below marks stays kNone.
        slab.faceMarks.assign(
            static_cast<std::size_t>(ZVModellerBodyKeys::Count(slab.body, ZVSubShapeKind::kFace)),
            Mark::kNone);
        // The first shape is the outline's own face and the last is its copy at the far end of the
        // sweep.
        MarkFace(slab.body, prism.FirstShape(), Mark::kCutFace, slab.faceMarks);
        MarkFace(slab.body, prism.LastShape(), Mark::kCutFace, slab.faceMarks);
        // The wire may hold copies of the edges given; the face's own edges are the ones swept.
        for (TopExp_Explorer e(face.Face(), TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            Standard_Real first = 0, last = 0;
            const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
            // Without a 3D curve there is no middle to compare, so the side face of such an edge
            // keeps kNone.
            if (curve.IsNull()) continue;
            // The edges are straight, so the middle of the parameter range is the middle of the
            // segment. It is the same whichever way the edge runs, and so it still matches when
            // the face holds the edge as a copy or reversed.
            const gp_Pnt mid = curve->Value((first + last) / 2);
            // The outline edge whose middle this is gives its mark.
            Mark mark = Mark::kNone;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const ZVCoord m = (points[i] + points[(i + 1) % points.size()]) / 2.0;
                // The middles come from two computations, the kernel's and the one above, so they
                // are compared with some slack. The first outline edge that fits wins.
                if (mid.Distance(Point(m)) <= 10 * tolerance) {
                    mark = edgeMarks[i];
                    break;
                }
            }
            for (const TopoDS_Shape& side : prism.Generated(edge))
                MarkFace(slab.body, side, mark, slab.faceMarks);
        }
        return slab;
    });
}

// The body's side of the result is described by the change built from the kernel's history. The
// slab's side is described by the marks, which are carried from the slab's faces to whatever those
// faces became in the common.
ZVModellerResult<ZVModellerSection::Cut> ZVModellerSection::Intersect(const ZVModellerShape& body,
                                                                      const Slab& slab) {
    const char* operation = ZVModellerOperation::kIntersect;
    const TopoDS_Shape& a = ZVModellerShapeAccess::Shape(body);
    const TopoDS_Shape& b = ZVModellerShapeAccess::Shape(slab.body);
    if (a.IsNull() || b.IsNull())
        return Refused(ZVModellerOutcome::kWrongShape, operation, "there is no body or no slab");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<Cut> {
        BRepAlgoAPI_Common common(a, b);
        if (!common.IsDone() || common.HasErrors()) return ZVModellerNotDone(operation);
        Cut cut;
        const Handle(BRepTools_History) history = common.History();
        const ZVModellerShape result = ZVModellerShapeAccess::Wrap(common.Shape());
        cut.change = ZVModellerChange{result, ZVModellerHistoryAccess::From(body, result, history)};
        // An empty common has no faces, so the table is empty too and MarkFace then leaves it
        // alone.
        cut.faceMarks.assign(
            static_cast<std::size_t>(ZVModellerBodyKeys::Count(result, ZVSubShapeKind::kFace)), Mark::kNone);
        // The slab's faces in the result: their images, or themselves where the common kept them whole.
        const int slabFaces = ZVModellerBodyKeys::Count(slab.body, ZVSubShapeKind::kFace);
        // The loop stops at the shorter of the face count and the mark table, so a slab with too
        // few marks is not read past its end.
        for (int key = 1; key <= slabFaces && static_cast<std::size_t>(key) <= slab.faceMarks.size(); ++key) {
            const Mark mark = slab.faceMarks[key - 1];
            // The result's table already starts out as kNone, so an unmarked face has nothing to
            // pass on.
            if (mark == Mark::kNone) continue;
            const ZVModellerShape slabFace = ZVModellerBodyKeys::Get(slab.body, ZVSubShapeKind::kFace, key);
            const TopoDS_Shape& face = ZVModellerShapeAccess::Shape(slabFace);
            // An empty list of images means that the face was either kept whole or lost
            // altogether. The history is not asked which: MarkFace finds a key for the face in the
            // first case and none in the second.
            if (history.IsNull() || !history->HasModified() || history->Modified(face).IsEmpty()) {
                MarkFace(result, face, mark, cut.faceMarks);  // only where the result still holds it
                continue;
            }
            // One slab face can have several images. A cutting plane through the two legs of a
            // body leaves two separate faces, and both take the mark.
            for (const TopoDS_Shape& image : history->Modified(face))
                MarkFace(result, image, mark, cut.faceMarks);
        }
        return cut;
    });
}

// Each body is moved into the frame by a placement, and one box gathers them all, so the corners
// come out in the frame's coordinates without being converted.
ZVModellerResult<ZVModellerSection::Box> ZVModellerSection::BoxInFrame(
    const std::vector<ZVModellerShape>& bodies, const ZVCoord& origin, const ZVCoord& xDir,
    const ZVCoord& yDir) {
    const char* operation = ZVModellerOperation::kEntityBox;
    if (!Finite(origin) || !Finite(xDir) || !Finite(yDir))
        return Refused(ZVModellerOutcome::kNotFinite, operation, "the frame is not finite");
    // Only z and x go into the frame, so yDir need not be square to xDir. For x = (1, 0, 0) and y
    // = (1, 1, 0), z is (0, 0, 1) and the frame's own y becomes (0, 1, 0).
    const ZVCoord zDir(xDir.y() * yDir.z() - xDir.z() * yDir.y(), xDir.z() * yDir.x() - xDir.x() * yDir.z(),
                       xDir.x() * yDir.y() - xDir.y() * yDir.x());
    const double tiny = 1e-12;
    // The length of z is |x| * |y| * sin(angle), so the second test limits the sine whatever the
    // lengths are: for two directions 1000 long the bound is 1e-6. A zero yDir makes both sides 0
    // and is refused as well.
    if (!(xDir.Magnitude() > tiny) || !(zDir.Magnitude() > tiny * xDir.Magnitude() * yDir.Magnitude()))
        return Refused(ZVModellerOutcome::kDegenerate, operation,
                       "the frame's directions are zero or parallel");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<Box> {
        const gp_Ax3 frame(Point(origin), gp_Dir(zDir.x(), zDir.y(), zDir.z()),
                           gp_Dir(xDir.x(), xDir.y(), xDir.z()));
        gp_Trsf toFrame;
        toFrame.SetTransformation(frame);  // world to frame coordinates
        const TopLoc_Location location(toFrame);
        Bnd_Box box;
        for (const ZVModellerShape& body : bodies) {
            const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
            if (shape.IsNull()) continue;
            // The two flags keep the box tight: it is taken from the exact geometry, not from a
            // triangulation, and it is not widened by the shapes' tolerances.
            BRepBndLib::AddOptimal(shape.Moved(location), box, false, false);
        }
        // An empty list, or one with nothing but null bodies, ends here. The check must come
        // before Get, which throws for a void box.
        if (box.IsVoid())
            return Refused(ZVModellerOutcome::kDegenerate, operation, "the bodies have no extent");
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        return Box{ZVCoord(x0, y0, z0), ZVCoord(x1, y1, z1)};
    });
}
