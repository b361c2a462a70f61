/*
 * Moves, warps, splits, offsets, hollows and re-rounds bodies with the Open CASCADE kernel, and
 * measures and checks them. An operation that changes a body refuses bad input first, runs its
 * kernel work inside ZVModellerGuarded, and returns the new body with a history tying old faces
 * and edges to new ones by integer key. Warps, splits, offsets, face removals, shells and blends
 * pass Check before they are handed out. Composite edits remove faces first and build on what is
 * left, merging the histories of the steps in that order. No state is kept between calls.
 */
#include "modeller/bodies/ZVModellerSolidOps.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <gp_Lin.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <Bnd_Box.hxx>
#include <gp_Pln.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <BRepGProp.hxx>
#include <BRepTools_History.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Mat.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerFaceAnalysis.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerHistoryAccess.h"
#include "modeller/detail/ZVModellerProgress.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

// Compared with squared lengths, and scaled by the squared row length where the map may scale. For
// unit rows it allows a length error of about 5e-10, because the square is then off by about 1e-9.
constexpr double kRigidTolerance = 1e-9;

ZVModellerOutcome BadTransform(const char* operation, const char* why) {
    return ZVModellerOutcome::Failed(ZVModellerOutcome::kBadTransform, operation, why);
}

double Dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The kernel's transform of a similarity: the kernel maps column vectors, so its matrix is ours
// transposed. The scale is the cube root of the determinant, negative for a mirror.
gp_Trsf ToTrsf(const ZVModellerSolidOps::Affine& a) {
    // Our points are row vectors, so the indices are swapped on the way in. A quarter turn taking
    // x to y has the rows (0,1,0) and (-1,0,0) here, and the kernel's first matrix row becomes
    // (0,-1,0). SetValues throws for a matrix without volume, so callers refuse flattening maps
    // first and make this call inside the guard.
    const double(&l)[3][3] = a.linear;
    gp_Trsf trsf;
    trsf.SetValues(l[0][0], l[1][0], l[2][0], a.translation.x(),  //
                   l[0][1], l[1][1], l[2][1], a.translation.y(),  //
                   l[0][2], l[1][2], l[2][2], a.translation.z());
    return trsf;
}

// Transposed like ToTrsf, but the matrix is taken as it stands: no single scale is drawn out and
// nothing is made orthogonal, so uneven scales and shears survive.
gp_GTrsf ToGTrsf(const ZVModellerSolidOps::Affine& a) {
    const double(&l)[3][3] = a.linear;
    gp_GTrsf g;
    g.SetVectorialPart(gp_Mat(l[0][0], l[1][0], l[2][0],  //
                              l[0][1], l[1][1], l[2][1],  //
                              l[0][2], l[1][2], l[2][2]));
    g.SetTranslationPart(gp_XYZ(a.translation.x(), a.translation.y(), a.translation.z()));
    return g;
}

// Works for any kernel algorithm that answers Modified, Generated and IsDeleted. The algorithm
// must already have been built, and `input` must be the very shape it was given, since its answers
// are looked up by that shape's own faces, edges and vertices.
template <typename Algo>
Handle(BRepTools_History) HistoryOf(const TopoDS_Shape& input, Algo& algo) {
    TopTools_ListOfShape arguments;
    arguments.Append(input);
    return new BRepTools_History(arguments, algo);
}

// The point at the middle of the face's parameter range moved along the face's outward normal by
// `distance`, with that normal and the kind of the face's surface; none where the kernel cannot tell.
struct MovedPoint {
    gp_Pnt point;
    // Of unit length and pointing out of the material, with the face's orientation already taken
    // into account.
    gp_Vec normal;
    GeomAbs_SurfaceType type;
};
// Used to follow a face through an offset: where its middle should land tells which new face it
// became. The middle is that of the parameter range, not of the trimmed area, so on a face with a
// hole the point can fall outside the face's own boundary. Callers treat an empty answer as
// "cannot tell" and pass over the face.
std::optional<MovedPoint> MovedMiddle(const TopoDS_Face& face, double distance) {
    try {
        double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        const BRepAdaptor_Surface surface(face);
        BRepLProp_SLProps props(surface, 0.5 * (u0 + u1), 0.5 * (v0 + v1), 1, 1e-9);
        if (!props.IsNormalDefined()) return std::nullopt;
        gp_Vec normal(props.Normal());
        // The surface knows nothing of which side the material is on; only the face's orientation
        // does. Without this turn a reversed face would be moved into the body instead of out of
        // it.
        if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
        return MovedPoint{props.Value().Translated(normal * distance), normal, surface.GetType()};
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

// Whether the face's outward normal at its point nearest `point` turns against `normal`: an offset
// face whose side flipped has been pushed through itself (a hole past its axis).
bool TurnedAgainst(const TopoDS_Face& face, const gp_Pnt& point, const gp_Vec& normal) {
    try {
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        // The point is projected onto the whole underlying surface, not the trimmed face, so a
        // normal is found even where the face was cut back around the point. Both normals point
        // out of the material, so a negative dot product means the side has flipped.
        GeomAPI_ProjectPointOnSurf projection(point, surface);
        // A face that cannot be judged counts as not turned: this test only adds a refusal, so an
        // unclear answer lets the offset through.
        if (!projection.IsDone() || projection.NbPoints() == 0) return false;
        double u = 0.0, v = 0.0;
        projection.LowerDistanceParameters(u, v);
        BRepLProp_SLProps props(BRepAdaptor_Surface(face), u, v, 1, 1e-9);
        if (!props.IsNormalDefined()) return false;
        gp_Vec is(props.Normal());
        if (face.Orientation() == TopAbs_REVERSED) is.Reverse();
        return is.Dot(normal) < 0.0;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// Whether the face, on a surface of that kind, holds the point.
bool HoldsPoint(const TopoDS_Face& face, GeomAbs_SurfaceType type, const gp_Pnt& point) {
    try {
        // The kind is compared first because it is cheap and because a neighbour of another kind
        // can touch the same point: a plane that meets a cylinder along an edge must not pass for
        // the cylinder's image.
        if (BRepAdaptor_Surface(face).GetType() != type) return false;
        BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(point).Vertex(), face);
        return distance.IsDone() && distance.Value() <= 1e-6;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// Each face of `offsets` moved along its own normal by its distance (outwards from the material for a
// positive one), the faces around following, in one skin offset with intersection joins. `offsetOf`
// gives the distance by face key, for the images the kernel's record leaves out.
ZVModellerResult<ZVModellerChange> OffsetFaceSet(const ZVModellerShape& body,
                                                 const std::vector<std::pair<TopoDS_Face, double>>& offsets,
                                                 const std::map<int, double>& offsetOf,
                                                 const char* operation) {
    // Three stages: the kernel offset itself, the validity and volume tests, then the repair of
    // the history. The repair runs over the planar faces first and the curved ones after, each new
    // face being given to at most one old face by the repair. The test for turned faces comes last
    // because it needs the images the repair adds.
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    // Faces that all stay where they are leave the body as it is.
    if (std::all_of(offsets.begin(), offsets.end(),
                    [](const auto& o) { return std::abs(o.second) <= 1e-12; }))
        return ZVModellerChange{body, ZVModellerHistory::Unchanged(body)};
    ZVModellerResult<ZVModellerChange> moved =
        ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerChange> {
            BRepOffset_MakeOffset offset;
            // The general offset is 0, so a face without an offset of its own stays on its surface
            // and is only trimmed or extended to meet the moved ones. Intersection joins extend
            // neighbouring faces until they cut each other, which keeps corners sharp where an arc
            // join would round them.
            offset.Initialize(shape, 0.0, 1e-6, BRepOffset_Skin, true, false, GeomAbs_Intersection);
            for (const auto& [face, distance] : offsets)
                if (std::abs(distance) > 1e-12) offset.SetOffsetOnFace(face, distance);
            // The handle must outlive the kernel call that reports to it. Stopped is asked before
            // IsDone, so that a stopped run returns Interrupted() and not the plain not-done
            // outcome.
            const Handle(ZVModellerProgress) offsetStop = new ZVModellerProgress(operation);
            offset.MakeOffsetShape(offsetStop->Start());
            if (offsetStop->Stopped()) return offsetStop->Interrupted();
            if (!offset.IsDone() || offset.Shape().IsNull()) return ZVModellerNotDone(operation);
            TopoDS_Shape result = offset.Shape();
            // A single solid stands for the body as it was.
            if (result.ShapeType() == TopAbs_COMPOUND) {
                // The second step of the explorer tells one solid from several: only a compound
                // with exactly one solid is unwrapped, and one with two or more, or none, is
                // passed on whole.
                TopExp_Explorer solid(result, TopAbs_SOLID);
                if (solid.More()) {
                    const TopoDS_Shape first = solid.Current();
                    solid.Next();
                    if (!solid.More()) result = first;
                }
            }
            const ZVModellerShape made = ZVModellerShapeAccess::Wrap(result);
            return ZVModellerChange{made,
                                    ZVModellerHistoryAccess::From(body, made, HistoryOf(shape, offset))};
        });
    if (!moved) return moved;
    if (ZVModellerOutcome checked = ZVModellerSolidOps::Check(moved->body, operation); !checked.ok())
        return checked;
    // A body can pass Check and still enclose a negative volume, so the sign is tested on its own.
    // The test applies only if the body had a positive volume before; a sheet without one is not
    // refused for it. The negated comparison also catches a volume that is not a number.
    if (!(ZVModellerSolidOps::Volume(moved->body) > 0.0) && ZVModellerSolidOps::Volume(body) > 0.0)
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, operation,
                                         "the move turns the body inside out");
    // The kernel's record misses some planar faces it rebuilt: such a face's image is the new face in
    // its plane, moved by its offset, that no other face took.
    ZVModellerChange change = std::move(moved).value();
    // Keys run from 1 to the count, so `taken` has one entry more than there are faces and entry 0
    // stays unused. The outer `moved` is spent by now; the loops below declare their own variable
    // of that name for a moved point.
    const int oldCount = ZVModellerBodyKeys::Count(body, ZVSubShapeKind::kFace);
    const int newCount = ZVModellerBodyKeys::Count(change.body, ZVSubShapeKind::kFace);
    std::vector<char> taken(static_cast<std::size_t>(newCount) + 1, 0);
    // The images the kernel did record are marked before any guess is made. Otherwise the search
    // below could give a face that already has an owner to a second old face.
    for (int key = 1; key <= oldCount; ++key)
        for (int image : change.history.Images(ZVSubShapeKind::kFace, key))
            if (image >= 1 && image <= newCount) taken[static_cast<std::size_t>(image)] = 1;
    for (int key = 1; key <= oldCount; ++key) {
        if (!change.history.Images(ZVSubShapeKind::kFace, key).empty()) continue;
        const auto was =
            ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key));
        if (!was.ok() || !was->has_value()) continue;
        for (int image = 1; image <= newCount; ++image) {
            if (taken[static_cast<std::size_t>(image)]) continue;
            const auto is = ZVModellerFaces::PlanarFaceFrame(
                ZVModellerBodyKeys::Get(change.body, ZVSubShapeKind::kFace, image));
            if (!is.ok() || !is->has_value()) continue;
            const auto shift = offsetOf.find(key);
            const double distance = shift == offsetOf.end() ? 0.0 : shift->second;
            // A planar face's centroid lies in its plane, so the centroids' distance along the
            // normal is the plane's shift, however much the outline changed. A top at z = 10
            // offset by 3 comes back at z = 13: 13 - 10 - 3 = 0, a match. A side that only grew
            // taller moved its centroid within its own plane, which gives 0 for its offset of 0.
            if (((*is)->normal - (*was)->normal).Magnitude() > 1e-9 ||
                std::abs(((*is)->centroid - (*was)->centroid).Dot((*was)->normal) - distance) > 1e-7)
                continue;
            ZVModellerHistoryAccess::AddImage(change.history, ZVSubShapeKind::kFace, key, image);
            taken[static_cast<std::size_t>(image)] = 1;
            break;
        }
    }
    // A curved face the kernel rebuilt (a hole's wall offset towards its axis): its image is the new
    // face of the same kind of surface that holds the point of the middle of the old face moved along
    // its normal by the offset.
    std::vector<Bnd_Box> boxes;  // of the new faces, by key, made when first needed
    // Old faces that found an image above are skipped, so this pass sees just those still without
    // one. Planar faces can reach it too, when the plane test found nothing for them.
    for (int key = 1; key <= oldCount; ++key) {
        if (!change.history.Images(ZVSubShapeKind::kFace, key).empty()) continue;
        const auto shift = offsetOf.find(key);
        const double distance = shift == offsetOf.end() ? 0.0 : shift->second;
        // For a hole of radius 5 the outward normal points at the axis, so an offset of 1 carries
        // the middle point to 4 from the axis. The new wall has radius 4, is again a cylinder and
        // holds that point.
        const std::optional<MovedPoint> moved = MovedMiddle(
            TopoDS::Face(
                ZVModellerShapeAccess::Shape(ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key))),
            distance);
        if (!moved) continue;
        for (int image = 1; image <= newCount; ++image) {
            if (taken[static_cast<std::size_t>(image)]) continue;
            // The exact distance only for faces whose box holds the point.
            if (boxes.empty()) {
                // Filled at most once for the whole search and indexed by face key, with entry 0
                // left empty. A body in which each face already has its image never pays for the
                // boxes.
                boxes.resize(static_cast<std::size_t>(newCount) + 1);
                for (int k = 1; k <= newCount; ++k) {
                    Bnd_Box& box = boxes[static_cast<std::size_t>(k)];
                    BRepBndLib::Add(ZVModellerShapeAccess::Shape(
                                        ZVModellerBodyKeys::Get(change.body, ZVSubShapeKind::kFace, k)),
                                    box, false);
                    // Widened by the same 1e-6 that HoldsPoint accepts, so the quick box test
                    // cannot throw out a face that the exact distance would have taken.
                    box.Enlarge(1e-6);
                }
            }
            if (boxes[static_cast<std::size_t>(image)].IsOut(moved->point)) continue;
            const TopoDS_Face face = TopoDS::Face(ZVModellerShapeAccess::Shape(
                ZVModellerBodyKeys::Get(change.body, ZVSubShapeKind::kFace, image)));
            if (!HoldsPoint(face, moved->type, moved->point)) continue;
            ZVModellerHistoryAccess::AddImage(change.history, ZVSubShapeKind::kFace, key, image);
            taken[static_cast<std::size_t>(image)] = 1;
            break;
        }
    }
    // Pushed through itself, a face comes back turned the other way: the body is inside out there.
    for (const auto& [key, distance] : offsetOf) {
        if (std::abs(distance) <= 1e-12) continue;
        // A hole of radius 2 offset by 3 towards its axis is the case meant: the middle point
        // passes the axis and ends 1 beyond it, while the old normal still points the way it
        // moved. Faces with no middle or no image are not judged, and faces with no offset are
        // skipped above.
        const std::optional<MovedPoint> moved = MovedMiddle(
            TopoDS::Face(
                ZVModellerShapeAccess::Shape(ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key))),
            distance);
        if (!moved) continue;
        for (int image : change.history.Images(ZVSubShapeKind::kFace, key)) {
            const ZVModellerShape face = ZVModellerBodyKeys::Get(change.body, ZVSubShapeKind::kFace, image);
            if (TurnedAgainst(TopoDS::Face(ZVModellerShapeAccess::Shape(face)), moved->point, moved->normal))
                return ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, operation,
                                                 "the offset turns a face of the body inside out");
        }
    }
    return change;
}

}  // namespace

// ---- Affine

ZVModellerSolidOps::Affine ZVModellerSolidOps::Affine::Then(const Affine& next) const {
    // Applies this map first and `next` second: with row vectors a point becomes p * L + t, so the
    // matrices multiply from left to right and our translation goes through the matrix of `next`.
    // Moving by (1,0,0) and then doubling gives a translation of (2,0,0); doubling first and then
    // moving gives (1,0,0).
    Affine out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.linear[r][c] =
                linear[r][0] * next.linear[0][c] + linear[r][1] * next.linear[1][c] + linear[r][2] * next.linear[2][c];
    const double t[3] = {translation.x(), translation.y(), translation.z()};
    double moved[3];
    for (int c = 0; c < 3; ++c) moved[c] = t[0] * next.linear[0][c] + t[1] * next.linear[1][c] + t[2] * next.linear[2][c];
    out.translation = ZVCoord(moved[0] + next.translation.x(), moved[1] + next.translation.y(),
                              moved[2] + next.translation.z());
    return out;
}

// The factor by which the map scales volume, negative when it mirrors. IsProperRigid reads the
// sign, Warp the size.
double ZVModellerSolidOps::Affine::Determinant() const {
    const double(&l)[3][3] = linear;
    return l[0][0] * (l[1][1] * l[2][2] - l[1][2] * l[2][1]) - l[0][1] * (l[1][0] * l[2][2] - l[1][2] * l[2][0]) +
           l[0][2] * (l[1][0] * l[2][1] - l[1][1] * l[2][0]);
}

bool ZVModellerSolidOps::Affine::IsFinite() const {
    for (const auto& row : linear)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return std::isfinite(translation.x()) && std::isfinite(translation.y()) && std::isfinite(translation.z());
}

// True when the three rows have equal length and stand at right angles to one another: a turn with
// one scale for all directions. Doubling passes, as every squared row is 4; scales of 2, 2 and 3
// fail, as 9 - 4 = 5 is far over 4e-9. Mirrors pass too, because the sign of the determinant is
// not looked at here.
bool ZVModellerSolidOps::Affine::IsSimilarity() const {
    if (!IsFinite()) return false;
    const double s2 = Dot(linear[0], linear[0]);
    if (!(s2 > 0.0)) return false;
    for (int r = 0; r < 3; ++r) {
        if (std::abs(Dot(linear[r], linear[r]) - s2) > kRigidTolerance * s2) return false;
        for (int c = r + 1; c < 3; ++c)
            if (std::abs(Dot(linear[r], linear[c])) > kRigidTolerance * s2) return false;
    }
    return true;
}

// Adds to the similarity a scale of 1 and no mirroring. These are the maps that Place accepts as a
// location.
bool ZVModellerSolidOps::Affine::IsProperRigid() const {
    return IsSimilarity() && std::abs(Dot(linear[0], linear[0]) - 1.0) <= kRigidTolerance && Determinant() > 0.0;
}

// Reads the 16 values row by row with the translation in the last row. The last column must be
// exactly 0, 0, 0 and a nonzero w, because perspective has no place in an Affine. Everything is
// divided by w: a w of 2 with 6 in v[12] gives an x translation of 3.
std::optional<ZVModellerSolidOps::Affine> ZVModellerSolidOps::Affine::Of(const ZVMatrix& m) {
    double v[16];
    m.GetValues(v);
    for (double d : v)
        if (!std::isfinite(d)) return std::nullopt;
    if (v[3] != 0.0 || v[7] != 0.0 || v[11] != 0.0 || v[15] == 0.0) return std::nullopt;
    const double w = v[15];
    Affine a;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a.linear[r][c] = v[4 * r + c] / w;
    a.translation = ZVCoord(v[12] / w, v[13] / w, v[14] / w);
    // Needed again after the division: finite values over a very small w can still overflow.
    if (!a.IsFinite()) return std::nullopt;
    return a;
}

// Writes the layout that Of reads, with w fixed at 1, so an Affine goes through both and comes
// back with its values.
ZVMatrix ZVModellerSolidOps::Affine::ToMatrix() const {
    const double(&l)[3][3] = linear;
    const double m[4][4] = {{l[0][0], l[0][1], l[0][2], 0},
                            {l[1][0], l[1][1], l[1][2], 0},
                            {l[2][0], l[2][1], l[2][2], 0},
                            {translation.x(), translation.y(), translation.z(), 1}};
    return ZVMatrix(m);
}

// ---- bodies

ZVModellerShape ZVModellerSolidOps::Unplaced(const ZVModellerShape& body) {
    // Takes off the outermost location only and leaves the geometry shared with the input, so
    // nothing is copied. A null or unplaced body is returned as it came, which lets callers use
    // this without asking first.
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull() || shape.Location().IsIdentity()) return body;
    return ZVModellerShapeAccess::Wrap(shape.Located(TopLoc_Location()));
}

ZVModellerSolidOps::Affine ZVModellerSolidOps::Placement(const ZVModellerShape& body) {
    Affine a;
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull() || shape.Location().IsIdentity()) return a;
    const gp_Trsf trsf = shape.Location().Transformation();
    // The kernel counts from 1 and maps column vectors, so row and column change places here, the
    // reverse of ToTrsf. Both must keep to the same convention, or Placement(body).Then(map) in
    // Warp would turn a body the wrong way.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a.linear[r][c] = trsf.Value(c + 1, r + 1);
    a.translation = ZVCoord(trsf.Value(1, 4), trsf.Value(2, 4), trsf.Value(3, 4));
    return a;
}

// Sets the location and does not add to it: placing a body twice leaves just the second map in
// force. To move a body from where it stands, pass Placement(body).Then(step). The geometry is
// untouched and shared, which is why scales, mirrors and shears are refused here and belong to
// Warp.
ZVModellerResult<ZVModellerShape> ZVModellerSolidOps::Place(const ZVModellerShape& body, const Affine& map) {
    const char* operation = ZVModellerOperation::kApplyTransform;
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "there is no body to place");
    if (!map.IsProperRigid()) return BadTransform(operation, "a placement turns and moves only");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerShape> {
        const gp_Trsf trsf = ToTrsf(map);
        const TopLoc_Location where = trsf.Form() == gp_Identity ? TopLoc_Location() : TopLoc_Location(trsf);
        return ZVModellerShapeAccess::Wrap(shape.Located(where));
    });
}

// Changes the geometry itself, where Place changes only the location. The body's own placement is
// worked into the map, so the result carries the whole transform in its surfaces and curves. The
// map may scale, mirror or shear; it is refused if it is not finite or if it squeezes the body
// flat.
ZVModellerResult<ZVModellerChange> ZVModellerSolidOps::Warp(const ZVModellerShape& body, const Affine& map,
                                                            const char* operation) {
    if (ZVModellerShapeAccess::Shape(body).IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "there is no body to change");
    if (!map.IsFinite()) return BadTransform(operation, "the transform holds values that are not finite");
    double size = 0.0;
    // The longest row gives the map's scale, so the flatness test depends on shape and not on
    // units. Scaling by 0.001 has a determinant of 1e-9 against a limit of 1e-21 and passes;
    // scales of 1, 1 and 0 give a determinant of 0 and are refused. A matrix of zeros fails as
    // well, since 0 is not greater than 0.
    for (const auto& row : map.linear) size = std::max(size, std::sqrt(Dot(row, row)));
    if (!(std::abs(map.Determinant()) > 1e-12 * size * size * size))
        return BadTransform(operation, "the transform flattens the body");
    // The order matters: the body is first where its placement puts it and is then changed by
    // `map`. As the placement is now part of `total`, it must be taken off the shape, or it would
    // be applied twice.
    const Affine total = Placement(body).Then(map);
    const ZVModellerShape input = Unplaced(body);
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(input);
    ZVModellerResult<ZVModellerChange> changed =
        ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerChange> {
            TopoDS_Shape result;
            Handle(BRepTools_History) history;
            // The two kernel tools are not interchangeable. A similarity keeps planes as planes
            // and cylinders as cylinders, while the general transform turns surfaces into
            // B-splines, which tests for a cylinder no longer recognise. The general one is
            // therefore left for maps that need it. The last argument asks both for copied
            // geometry.
            if (total.IsSimilarity()) {
                BRepBuilderAPI_Transform transform(shape, ToTrsf(total), true);
                if (!transform.IsDone()) return ZVModellerNotDone(operation);
                result = transform.Shape();
                history = HistoryOf(shape, transform);
            } else {
                BRepBuilderAPI_GTransform transform(shape, ToGTrsf(total), true);
                if (!transform.IsDone()) return ZVModellerNotDone(operation);
                result = transform.Shape();
                history = HistoryOf(shape, transform);
            }
            if (result.IsNull()) return ZVModellerNotDone(operation);
            // A map that mirrors turns a solid inside out unless its faces are turned too.
            if (result.ShapeType() == TopAbs_SOLID || result.ShapeType() == TopAbs_COMPSOLID) {
                // The signed volume shows whether the solid is inside out, so the test works
                // whatever tool made it. A shell or a compound is not turned.
                GProp_GProps props;
                BRepGProp::VolumeProperties(result, props);
                if (props.Mass() < 0.0) result.Reverse();
            }
            const ZVModellerShape made = ZVModellerShapeAccess::Wrap(result);
            // The record was made from the shape with its location taken off, and the kernel tells
            // shapes apart by location too. The history must therefore be read against `input`,
            // not `body`.
            return ZVModellerChange{made, ZVModellerHistoryAccess::From(input, made, history)};
        });
    if (!changed) return changed;
    if (ZVModellerOutcome checked = Check(changed->body, operation); !checked.ok()) return checked;
    return changed;
}

ZVModellerResult<ZVModellerChange> ZVModellerSolidOps::CopyBody(const ZVModellerShape& body) {
    const char* operation = ZVModellerOperation::kCopyBody;
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "there is no body to copy");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerChange> {
        // Copies the geometry as well as the topology, so that later changes to one body's
        // surfaces cannot reach the other; the triangulation is left behind. The history pairs the
        // faces and edges of the original with those of the copy.
        BRepBuilderAPI_Copy copier(shape, true, false);
        if (!copier.IsDone() || copier.Shape().IsNull()) return ZVModellerNotDone(operation);
        const ZVModellerShape made = ZVModellerShapeAccess::Wrap(copier.Shape());
        return ZVModellerChange{made, ZVModellerHistoryAccess::From(body, made, HistoryOf(shape, copier))};
    });
}

// An empty outcome means the body is valid. Callers pass their own operation name, so a failure is
// reported under the operation the user asked for. Faults are counted on faces, edges and
// vertices; if the analyzer objects only to a wire, shell or solid, the message comes without a
// count.
ZVModellerOutcome ZVModellerSolidOps::Check(const ZVModellerShape& body, const char* operation) {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "there is no body to check");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerOutcome {
        BRepCheck_Analyzer check(shape);
        if (check.IsValid()) return {};
        std::vector<ZVModellerShape> faulty;
        int count = 0;
        for (TopAbs_ShapeEnum kind : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX})
            for (TopExp_Explorer x(shape, kind); x.More(); x.Next())
                if (!check.IsValid(x.Current())) {
                    ++count;
                    // At most two faulty shapes are handed back, while the count goes on over all
                    // that the loops meet.
                    if (faulty.size() < 2) faulty.push_back(ZVModellerShapeAccess::Wrap(x.Current()));
                }
        std::string message = "the result is not a valid body";
        if (count > 0) message += " (" + std::to_string(count) + " faulty faces, edges or vertices)";
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, operation, std::move(message))
            .WithFaulty(std::move(faulty));
    });
}

namespace {

// The body split by the tool (a face or faces): every piece, checked, with its history.
ZVModellerResult<std::vector<ZVModellerChange>> SplitWith(const ZVModellerShape& body, const TopoDS_Shape& tool,
                                                          const char* operation) {
    // Has no guard of its own, so it must be called from inside ZVModellerGuarded, as both
    // splitting methods do. Pieces come back in the order the kernel lists them, and one bad piece
    // refuses the whole split. The body is the argument and the tool the cutter, so the cutter
    // itself does not end up among the pieces.
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(shape);
    tools.Append(tool);
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.Build();
    if (!splitter.IsDone() || splitter.HasErrors()) return ZVModellerNotDone(operation);
    std::vector<TopoDS_Shape> pieces;
    for (TopExp_Explorer x(splitter.Shape(), TopAbs_SOLID); x.More(); x.Next()) pieces.push_back(x.Current());
    // A sheet body yields no solids, so its shells are taken as pieces. Shells are looked for only
    // then, since the shells of solids would otherwise be counted as pieces of their own.
    if (pieces.empty())
        for (TopExp_Explorer x(splitter.Shape(), TopAbs_SHELL); x.More(); x.Next()) pieces.push_back(x.Current());
    // A tool that misses the body, or cuts into it without parting it, leaves one piece. That
    // counts as a failure and not as an unchanged body.
    if (pieces.size() < 2)
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, operation, "the cut misses the body");
    const Handle(BRepTools_History) history = splitter.History();
    std::vector<ZVModellerChange> changes;
    for (const TopoDS_Shape& piece : pieces) {
        // The record covers the whole split, so each piece draws its own history from it: the same
        // old face can have an image in both pieces when the cut runs through it.
        const ZVModellerShape made = ZVModellerShapeAccess::Wrap(piece);
        if (ZVModellerOutcome checked = ZVModellerSolidOps::Check(made, operation); !checked.ok()) return checked;
        changes.push_back(ZVModellerChange{made, ZVModellerHistoryAccess::From(body, made, history)});
    }
    return changes;
}

}  // namespace

ZVModellerResult<std::vector<ZVModellerChange>> ZVModellerSolidOps::SplitByPlane(const ZVModellerShape& body,
                                                                                 const ZVCoord& origin,
                                                                                 const ZVCoord& normal) {
    const char* operation = "api_slice";
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "there is no body to split");
    // Written as a negated comparison so that a length that is not a number is refused along with
    // one that is too short.
    const double length = normal.Magnitude();
    if (!(length > 1e-12) || !std::isfinite(length) || !std::isfinite(origin.x()) || !std::isfinite(origin.y()) ||
        !std::isfinite(origin.z()))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation, "the plane has no direction");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<std::vector<ZVModellerChange>> {
        // A face of the plane larger than the body's box.
        Bnd_Box box;
        BRepBndLib::Add(shape, box);
        if (box.IsVoid()) return ZVModellerNotDone(operation);
        // Used as the half-width of the cutting face. A cube of side 10 has a diagonal of about
        // 17.3, which gives a half-width of about 35.6; the added 1 keeps the face from shrinking
        // to nothing for a tiny body.
        const double size = 2.0 * std::sqrt(box.SquareExtent()) + 1.0;
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        const gp_Dir n(normal.x() / length, normal.y() / length, normal.z() / length);
        const gp_Pnt o(origin.x(), origin.y(), origin.z());
        // The plane's origin taken near the box, so that the face spans it.
        const gp_Vec toCentre(o, gp_Pnt((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2));
        // The middle of the box dropped onto the plane. For a box from 0 to 10 and the plane z = 5
        // given by the origin (1000,0,5), the centre becomes (5,5,5): the plane is the same, but
        // the finite face now lies across the body.
        const gp_Pnt centre = o.Translated(toCentre - gp_Vec(n) * toCentre.Dot(gp_Vec(n)));
        const TopoDS_Face tool = BRepBuilderAPI_MakeFace(gp_Pln(centre, n), -size, size, -size, size).Face();
        return SplitWith(body, tool, operation);
    });
}

namespace {

// Whether segments ab and cd of the plane cross or touch.
bool Cross2D(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    // The sign tells on which side of line pq the point r lies, with 0 for on the line within
    // 1e-12. Two segments cross properly when each has its ends on opposite sides of the other;
    // the four tests after that catch an end lying on the other segment.
    const auto orient = [](double px, double py, double qx, double qy, double rx, double ry) {
        const double v = (qx - px) * (ry - py) - (qy - py) * (rx - px);
        return v > 1e-12 ? 1 : v < -1e-12 ? -1 : 0;
    };
    const auto within = [](double p, double q, double r) { return std::min(p, q) - 1e-12 <= r && r <= std::max(p, q) + 1e-12; };
    const int o1 = orient(ax, ay, bx, by, cx, cy), o2 = orient(ax, ay, bx, by, dx, dy);
    const int o3 = orient(cx, cy, dx, dy, ax, ay), o4 = orient(cx, cy, dx, dy, bx, by);
    if (o1 != o2 && o3 != o4 && o1 != 0 && o2 != 0 && o3 != 0 && o4 != 0) return true;
    // Being in line is not enough, the point must also lie within the segment's span. With ab from
    // (0,0) to (2,0), a c at (1,0) touches it, while one at (3,0) is in line but outside.
    // Overlapping segments in one line are caught the same way, as at least one end lies inside
    // the other.
    if (o1 == 0 && within(ax, bx, cx) && within(ay, by, cy)) return true;
    if (o2 == 0 && within(ax, bx, dx) && within(ay, by, dy)) return true;
    if (o3 == 0 && within(cx, dx, ax) && within(cy, dy, ay)) return true;
    return o4 == 0 && within(cx, dx, bx) && within(cy, dy, by);
}

}  // namespace

ZVModellerResult<ZVModellerShape> ZVModellerSolidOps::PolygonPrism(const std::vector<ZVCoord>& polygon,
                                                                   const ZVCoord& direction,
                                                                   const ZVModellerShape& through) {
    const char* operation = ZVModellerOperation::kMakeLine;
    const auto refuse = [&](int code, const char* why) { return ZVModellerOutcome::Failed(code, operation, why); };
    // The distinct corners, without a closing repeat of the first.
    std::vector<ZVCoord> corners;
    // A corner is dropped when it is within 1e-9 of the one kept before it. Doubled points would
    // give edges of no length, which have no place in the wire and would upset the rule about
    // neighbours in the crossing test.
    for (const ZVCoord& p : polygon) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            return refuse(ZVModellerOutcome::kNotFinite, "a corner is not finite");
        if (corners.empty() || (p - corners.back()).Magnitude() > 1e-9) corners.push_back(p);
    }
    while (corners.size() > 1 && (corners.front() - corners.back()).Magnitude() <= 1e-9) corners.pop_back();
    if (corners.size() < 3) return refuse(ZVModellerOutcome::kDegenerate, "the polygon has fewer than three corners");
    // The polygon's normal (Newell's), which is zero for corners in one line.
    ZVCoord normal(0, 0, 0);
    // Each edge adds its share, so no single corner has to be a good one and concave outlines work
    // too. The length is twice the enclosed area: a unit square in the xy plane, taken
    // anticlockwise, gives (0,0,2).
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const ZVCoord& a = corners[i];
        const ZVCoord& b = corners[(i + 1) % corners.size()];
        normal = normal + ZVCoord((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                                  (a.x() - b.x()) * (a.y() + b.y()));
    }
    double size = 0.0;
    for (const ZVCoord& p : corners) size = std::max(size, (p - corners.front()).Magnitude());
    // The normal has the size of an area, so it is measured against the square of the polygon's
    // extent. A small but well-shaped polygon passes, and a long sliver with next to no area does
    // not.
    if (!(normal.Magnitude() > 1e-9 * size * size)) return refuse(ZVModellerOutcome::kDegenerate, "the corners lie in one line");
    const ZVCoord n = normal * (1.0 / normal.Magnitude());
    // The slack is 1e-6, growing with the polygon once it is larger than 1, so that rounding in
    // large coordinates does not refuse a flat outline.
    for (const ZVCoord& p : corners)
        if (std::abs((p - corners.front()).Dot(n)) > 1e-6 * std::max(1.0, size))
            return refuse(ZVModellerOutcome::kNotPlanar, "the corners are not in one plane");
    const double along = direction.Magnitude();
    if (!(along > 1e-12) || !std::isfinite(along)) return refuse(ZVModellerOutcome::kDegenerate, "there is no direction");
    const ZVCoord dir = direction * (1.0 / along);
    // A sweep within the polygon's own plane would enclose no volume. The value is the cosine
    // between the direction and the normal, so either side of the polygon will do.
    if (std::abs(dir.Dot(n)) < 1e-9) return refuse(ZVModellerOutcome::kInPlane, "the direction lies in the polygon's plane");
    // Crossings, seen in the polygon's plane.
    const ZVCoord u = std::abs(n.x()) < 0.9 ? ZVCoord(1, 0, 0).Cross(n) : ZVCoord(0, 1, 0).Cross(n);
    const ZVCoord e1 = u * (1.0 / u.Magnitude()), e2 = n.Cross(e1);
    const std::size_t k = corners.size();
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t j = i + 1; j < k; ++j) {
            // Neighbouring edges always touch at their common corner and would be reported as
            // crossing. In a quadrilateral only the pairs (0,2) and (1,3) remain; in a triangle
            // none does. The second condition covers the last edge, which meets the first.
            if (j == i + 1 || (i == 0 && j == k - 1)) continue;  // neighbours share a corner
            const ZVCoord &a = corners[i], &b = corners[(i + 1) % k], &c = corners[j], &d = corners[(j + 1) % k];
            if (Cross2D(a.Dot(e1), a.Dot(e2), b.Dot(e1), b.Dot(e2), c.Dot(e1), c.Dot(e2), d.Dot(e1), d.Dot(e2)))
                return refuse(ZVModellerOutcome::kSelfCrossing, "the polygon crosses itself");
        }
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerShape> {
        BRepBuilderAPI_MakePolygon wire;
        for (const ZVCoord& p : corners) wire.Add(gp_Pnt(p.x(), p.y(), p.z()));
        wire.Close();
        if (!wire.IsDone()) return ZVModellerNotDone(operation);
        BRepBuilderAPI_MakeFace face(wire.Wire(), true);
        if (!face.IsDone()) return ZVModellerNotDone(operation);
        // Long enough each way to pass through the body's box.
        double reach = 1.0;
        // `through` may be null. The reach then stays at 1, and the prism extends by 1 on each
        // side of the polygon.
        const TopoDS_Shape& target = ZVModellerShapeAccess::Shape(through);
        if (!target.IsNull()) {
            Bnd_Box box;
            BRepBndLib::Add(target, box);
            if (!box.IsVoid()) reach += 2.0 * std::sqrt(box.SquareExtent());
            if (!box.IsVoid()) {
                double x0, y0, z0, x1, y1, z1;
                box.Get(x0, y0, z0, x1, y1, z1);
                // The distance from polygon to body along the sweep is added, so that a polygon
                // drawn far off still reaches. With a cube from 0 to 10, a polygon at z = 100 and
                // a sweep along z, the reach is 1 + 34.6 + 95, about 130.6, and the prism runs
                // from about -30.6 to 230.6.
                reach += std::abs((ZVCoord((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2) - corners.front()).Dot(dir));
            }
        }
        gp_Trsf back;
        back.SetTranslation(gp_Vec(-dir.x() * reach, -dir.y() * reach, -dir.z() * reach));
        // The face starts one reach behind the polygon and is swept by two, so the prism passes
        // through the body whichever way `direction` points.
        const TopoDS_Shape start = face.Face().Moved(TopLoc_Location(back));
        BRepPrimAPI_MakePrism prism(start, gp_Vec(dir.x(), dir.y(), dir.z()) * (2.0 * reach), true);
        if (!prism.IsDone()) return ZVModellerNotDone(operation);
        return ZVModellerShapeAccess::Wrap(prism.Shape());
    });
}

// Turns one move vector into an offset per face and leaves the rest to OffsetFaceSet. A planar
// face can only move along its normal, and the faces around it follow. Curved faces are accepted
// only where the move slides them along themselves, such as the wall of a round hole moved along
// its axis. One face that fits neither case refuses the whole move.
ZVModellerResult<ZVModellerChange> ZVModellerSolidOps::MoveFaces(const ZVModellerShape& body,
                                                                 const std::vector<int>& faceKeys,
                                                                 const ZVCoord& vector) {
    const char* operation = "api_move_faces";
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "there is no body");
    if (faceKeys.empty() || !std::isfinite(vector.x()) || !std::isfinite(vector.y()) || !std::isfinite(vector.z()))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation, "there is no face or no move");
    // Each caught face's offset.
    std::vector<std::pair<TopoDS_Face, double>> offsets;
    std::map<int, double> offsetOf;
    for (int key : faceKeys) {
        const ZVModellerShape face = ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key);
        if (face.IsNull())
            return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "the body has no such face");
        const auto frame = ZVModellerFaces::PlanarFaceFrame(face);
        if (frame.ok() && frame->has_value()) {
            // Only the part of the move along the normal counts. With the vector (3,0,4) a top
            // face facing z is offset by 4 and a side facing x by 3, while a face looking along y
            // stays at 0.
            offsets.emplace_back(TopoDS::Face(ZVModellerShapeAccess::Shape(face)), vector.Dot((*frame)->normal));
            offsetOf[key] = offsets.back().second;
            continue;
        }
        // A face the move slides along its own surface stays.
        bool slides = false;
        try {
            const BRepAdaptor_Surface surface(TopoDS::Face(ZVModellerShapeAccess::Shape(face)));
            const gp_Vec v(vector.x(), vector.y(), vector.z());
            // Tested before a direction is made of the vector, because the kernel throws for a
            // direction without length. A move of nothing slides any face.
            if (v.Magnitude() <= 1e-12) {
                slides = true;
            } else if (surface.GetType() == GeomAbs_Cylinder) {
                // Parallel holds for both senses of the direction, so a move down the axis slides
                // the wall just as one up the axis does. A sliding face gets no entry in
                // `offsets`, and OffsetFaceSet reads that as an offset of 0. If every caught face
                // slides, the list stays empty and the body is returned unchanged.
                slides = surface.Cylinder().Axis().Direction().IsParallel(gp_Dir(v), 1e-9);
            } else if (surface.GetType() == GeomAbs_SurfaceOfExtrusion) {
                slides = surface.Direction().IsParallel(gp_Dir(v), 1e-9);
            }
        } catch (const Standard_Failure&) {
            slides = false;
        }
        if (!slides)
            return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation,
                                             "a caught face is neither planar nor slid along its own surface")
                .WithFaulty({face});
    }
    return OffsetFaceSet(body, offsets, offsetOf, operation);
}

ZVModellerResult<ZVModellerChange> ZVModellerSolidOps::OffsetFaces(const ZVModellerShape& body,
                                                                   const std::map<int, double>& distances) {
    const char* operation = "api_offset_faces";
    if (ZVModellerShapeAccess::Shape(body).IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "there is no body");
    if (distances.empty())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                         "there is no face to offset");
    std::vector<std::pair<TopoDS_Face, double>> offsets;
    // Takes faces of any surface kind, unlike MoveFaces, since the distance is along each face's
    // own normal and needs no direction. The map holds each key once, and the same map serves
    // later to look up the distance of a face whose image has to be found.
    for (const auto& [key, distance] : distances) {
        if (!std::isfinite(distance))
            return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                             "the offset is not finite");
        const ZVModellerShape face = ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key);
        if (face.IsNull())
            return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation,
                                             "the body has no such face");
        offsets.emplace_back(TopoDS::Face(ZVModellerShapeAccess::Shape(face)), distance);
    }
    return OffsetFaceSet(body, offsets, distances, operation);
}

// The kernel takes the faces away and extends their neighbours until they close the gap, so this
// works for a hole, a boss or a blend whose neighbours can meet. All keys are looked up before any
// kernel work, and one unknown key refuses the call.
ZVModellerResult<ZVModellerChange> ZVModellerSolidOps::RemoveFaces(const ZVModellerShape& body,
                                                                   const std::vector<int>& faceKeys) {
    const char* operation = "api_remove_faces";
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "there is no body");
    if (faceKeys.empty())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                         "there is no face to remove");
    TopTools_ListOfShape faces;
    for (int key : faceKeys) {
        const ZVModellerShape face = ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key);
        if (face.IsNull())
            return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation,
                                             "the body has no such face");
        faces.Append(ZVModellerShapeAccess::Shape(face));
    }
    ZVModellerResult<ZVModellerChange> removed =
        ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerChange> {
            BRepAlgoAPI_Defeaturing defeaturing;
            defeaturing.SetShape(shape);
            defeaturing.AddFacesToRemove(faces);
            defeaturing.SetRunParallel(false);
            // The history is read from the algorithm after the build, so it has to be told
            // beforehand to keep its record.
            defeaturing.SetToFillHistory(true);
            const Handle(ZVModellerProgress) defeaturingStop = new ZVModellerProgress(operation);
            defeaturing.Build(defeaturingStop->Start());
            if (defeaturingStop->Stopped()) return defeaturingStop->Interrupted();
            if (!defeaturing.IsDone() || defeaturing.Shape().IsNull()) return ZVModellerNotDone(operation);
            const ZVModellerShape made = ZVModellerShapeAccess::Wrap(defeaturing.Shape());
            return ZVModellerChange{made,
                                    ZVModellerHistoryAccess::From(body, made, HistoryOf(shape, defeaturing))};
        });
    if (!removed) return removed;
    if (ZVModellerOutcome checked = Check(removed->body, operation); !checked.ok()) return checked;
    return removed;
}

// The faces that share an edge with the given ones without being among them, each once, in the
// order met. An empty answer for a non-empty list means that the faces form a closed skin of their
// own.
std::vector<int> ZVModellerSolidOps::BorderFaces(const ZVModellerShape& body,
                                                 const std::vector<int>& faceKeys) {
    std::vector<int> border;
    for (int key : faceKeys)
        for (int edge : ZVModellerBodyKeys::FaceEdges(body, key))
            for (int other : ZVModellerBodyKeys::EdgeFaces(body, edge))
                if (std::find(faceKeys.begin(), faceKeys.end(), other) == faceKeys.end() &&
                    std::find(border.begin(), border.end(), other) == border.end())
                    border.push_back(other);
    return border;
}

bool ZVModellerSolidOps::InOneShell(const ZVModellerShape& body, const std::vector<int>& faceKeys) {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull() || faceKeys.empty()) return false;
    // A body with an inner void has more than one shell. One shell must hold all the faces; having
    // each of them in some shell is not enough. A key without a face fails in every shell, so the
    // answer is then false, as it is for an empty list.
    for (TopExp_Explorer shell(shape, TopAbs_SHELL); shell.More(); shell.Next()) {
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(shell.Current(), TopAbs_FACE, faces);
        const bool all = std::all_of(faceKeys.begin(), faceKeys.end(), [&](int key) {
            const ZVModellerShape face = ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key);
            return !face.IsNull() && faces.Contains(ZVModellerShapeAccess::Shape(face));
        });
        if (all) return true;
    }
    return false;
}

// Returns the feature itself as a body, not the body without it: the faces are removed, and the
// difference between the two bodies is what they bounded. The two tests first refuse faces that
// cannot be healed over. An empty list passes them both and is refused by RemoveFaces.
ZVModellerResult<ZVModellerShape> ZVModellerSolidOps::PruneFeature(const ZVModellerShape& body,
                                                                   const std::vector<int>& faceKeys) {
    if (!faceKeys.empty() && !InOneShell(body, faceKeys))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, "api_remove_faces",
                                         "the faces do not lie in one shell");
    if (!faceKeys.empty() && BorderFaces(body, faceKeys).empty())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, "api_remove_faces",
                                         "the faces make a whole shell: no face is left to close the gap");
    const ZVModellerResult<ZVModellerChange> without = RemoveFaces(body, faceKeys);
    if (!without) return without.outcome();
    // Removing a boss leaves less; removing a pocket fills it.
    const bool boss = Volume(without->body) < Volume(body);
    // The smaller body is always taken from the larger. If a body of 1050 drops to 1000, the faces
    // were a boss and body less remainder gives 50; if 950 grows to 1000, they were a pocket and
    // remainder less body gives the 50 that filled it.
    const ZVModellerResult<ZVModellerChange> feature =
        boss ? ZVModellerPrimitives::Subtract(body, without->body)
             : ZVModellerPrimitives::Subtract(without->body, body);
    if (!feature) return feature.outcome();
    if (!(Volume(feature->body) > 0.0))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, "api_subtract",
                                         "the faces bound no feature");
    return feature->body;
}

// Finds the faces of a hollow from its rim. The first open face with exactly two loops is the rim:
// its outer loop borders the outside, its other loop the hollow. The face across an edge of that
// inner loop starts a flood over shared edges. For a box hollowed from the top, with the rim open,
// this gives the four inner sides and the floor.
std::vector<int> ZVModellerSolidOps::InnerWall(const ZVModellerShape& body,
                                               const std::vector<int>& openKeys) {
    std::vector<int> inner;
    try {
        for (int open : openKeys) {
            const ZVModellerShape face = ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, open);
            if (face.IsNull()) continue;
            const TopoDS_Face f = TopoDS::Face(ZVModellerShapeAccess::Shape(face));
            std::vector<TopoDS_Wire> loops;
            for (TopExp_Explorer w(f, TopAbs_WIRE); w.More(); w.Next())
                loops.push_back(TopoDS::Wire(w.Current()));
            // A face with one loop has no inner rim, and with more than two it is not clear which
            // loop leads to the hollow, so the next open face is tried.
            if (loops.size() != 2) continue;
            const TopoDS_Wire outer = BRepTools::OuterWire(f);
            const TopoDS_Wire& hole = loops[0].IsSame(outer) ? loops[1] : loops[0];
            TopExp_Explorer first(hole, TopAbs_EDGE);
            if (!first.More()) return inner;
            const int edge = ZVModellerBodyKeys::KeyOf(body, ZVModellerShapeAccess::Wrap(first.Current()));
            // The edge belongs to the rim and to one face of the hollow; the one that is not the
            // rim is where the flood begins. All openings of a hollow must be in `openKeys`: a rim
            // left out is no barrier, and the flood would run across it to the outside.
            for (int other : ZVModellerBodyKeys::EdgeFaces(body, edge))
                if (other != open) {
                    inner.push_back(other);
                    break;
                }
            // The open faces are the barrier: the flood stays on the inner side.
            for (std::size_t i = 0; i < inner.size(); ++i)
                for (int e : ZVModellerBodyKeys::FaceEdges(body, inner[i]))
                    for (int next : ZVModellerBodyKeys::EdgeFaces(body, e))
                        if (std::find(openKeys.begin(), openKeys.end(), next) == openKeys.end() &&
                            std::find(inner.begin(), inner.end(), next) == inner.end())
                            inner.push_back(next);
            return inner;
        }
    } catch (const Standard_Failure&) {
        // A half-finished flood would pass for a complete wall, so nothing is returned instead.
        inner.clear();
    }
    return inner;
}

double ZVModellerSolidOps::WallThickness(const ZVModellerShape& body, const std::vector<int>& openKeys) {
    const std::vector<int> inner = InnerWall(body, openKeys);
    if (inner.empty()) return 1e6;
    double thinnest = 1e7;
    try {
        IntCurvesFace_ShapeIntersector rays;
        rays.Load(ZVModellerShapeAccess::Shape(body), 1e-7);
        for (int key : inner) {
            const std::optional<MovedPoint> at = MovedMiddle(
                TopoDS::Face(
                    ZVModellerShapeAccess::Shape(ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key))),
                0.0);
            if (!at || at->normal.Magnitude() <= 1e-12) continue;
            // The outward normal of an inner face points into the hollow, so the ray goes the
            // other way, through the wall. The direction has unit length, so the parameter of a
            // hit is a distance. Each face is measured at one point only, its middle.
            rays.Perform(gp_Lin(at->point, gp_Dir(-at->normal)), 0.0, 1e9);
            if (!rays.IsDone()) continue;
            // Hits within 1e-6 are the starting face itself and are skipped. For a cup with walls
            // of 2 and a floor of 3 the result is 2.
            for (int i = 1; i <= rays.NbPnt(); ++i)
                if (const double w = rays.WParameter(i); w > 1e-6) thinnest = std::min(thinnest, w);
        }
    } catch (const Standard_Failure&) {
        return thinnest;
    }
    return thinnest;
}

// Gives an existing hollow a new wall thickness in two steps: the inner wall is removed so that
// the body becomes full again, and the full body is hollowed anew through the same openings.
// Starting from the full body means the new thickness does not depend on the old one, and the
// outer faces keep their place.
ZVModellerResult<ZVModellerChange> ZVModellerSolidOps::ReShell(const ZVModellerShape& body,
                                                               const std::vector<int>& openKeys,
                                                               double thickness) {
    const char* operation = "api_hollow_body";
    if (!std::isfinite(thickness) || !(thickness > 0.0))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                         "the thickness is not above 0");
    const std::vector<int> inner = InnerWall(body, openKeys);
    if (inner.empty())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                         "no open face has exactly two loops");
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    ZVModellerResult<ZVModellerChange> hollowed =
        ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerChange> {
            // The hollow filled.
            BRepAlgoAPI_Defeaturing fill;
            fill.SetShape(shape);
            for (int key : inner)
                fill.AddFaceToRemove(
                    ZVModellerShapeAccess::Shape(ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key)));
            fill.SetRunParallel(false);
            fill.SetToFillHistory(true);
            const Handle(ZVModellerProgress) fillStop = new ZVModellerProgress(operation);
            fill.Build(fillStop->Start());
            if (fillStop->Stopped()) return fillStop->Interrupted();
            // Reported under the removing step's name, so the outcome tells a hollow that could
            // not be filled from one that could not be made again.
            if (!fill.IsDone() || fill.Shape().IsNull()) return ZVModellerNotDone("api_remove_faces");
            const TopoDS_Shape filled = fill.Shape();
            Handle(BRepTools_History) history = HistoryOf(shape, fill);
            // Hollowed again through what became of the open faces: their images in the filled body,
            // or, where the record does not say, the filled body's face through the open face's middle.
            TopTools_IndexedMapOfShape filledFaces;
            TopExp::MapShapes(filled, TopAbs_FACE, filledFaces);
            TopTools_ListOfShape open;
            for (int key : openKeys) {
                const TopoDS_Face face = TopoDS::Face(
                    ZVModellerShapeAccess::Shape(ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key)));
                if (face.IsNull()) continue;
                // The face itself is added as a candidate because Modified is empty for a face the
                // fill left alone. The test against the faces of the filled body then drops
                // whichever candidates are no longer there.
                TopTools_ListOfShape images = history->Modified(face);
                images.Append(face);
                bool found = false;
                for (const TopoDS_Shape& image : images)
                    if (filledFaces.Contains(image)) {
                        open.Append(image);
                        found = true;
                    }
                if (found) continue;
                // An offset of 0 leaves the point on the face. An empty `middle` ends the loop
                // before it starts, and an opening that is not found is left out; only when none
                // is found does the operation fail.
                const std::optional<MovedPoint> middle = MovedMiddle(face, 0.0);
                for (int i = 1; middle && i <= filledFaces.Extent(); ++i)
                    if (HoldsPoint(TopoDS::Face(filledFaces(i)), middle->type, middle->point)) {
                        open.Append(filledFaces(i));
                        break;
                    }
            }
            if (open.IsEmpty()) return ZVModellerNotDone(operation);
            BRepOffsetAPI_MakeThickSolid thick;
            const Handle(ZVModellerProgress) thickStop = new ZVModellerProgress(operation);
            // The minus sign puts the new wall inside the filled body, so the outside keeps its
            // size. The listed faces are left off, which makes the openings.
            thick.MakeThickSolidByJoin(filled, open, -thickness, 1e-6, BRepOffset_Skin, false, false,
                                       GeomAbs_Intersection, false, thickStop->Start());
            if (thickStop->Stopped()) return thickStop->Interrupted();
            if (!thick.IsDone() || thick.Shape().IsNull()) return ZVModellerNotDone(operation);
            // Joins body to filled and filled to hollowed into one record from the first body to
            // the last. The order is fixed: the step merged in must start from the shapes the
            // record so far ends with.
            history->Merge(HistoryOf(filled, thick));
            const ZVModellerShape made = ZVModellerShapeAccess::Wrap(thick.Shape());
            return ZVModellerChange{made, ZVModellerHistoryAccess::From(body, made, history)};
        });
    if (!hollowed) return hollowed;
    if (ZVModellerOutcome checked = Check(hollowed->body, operation); !checked.ok()) return checked;
    // Walls thicker than the room inside can give a result the analyzer accepts but whose volume
    // is not positive, so this is tested after Check.
    if (!(Volume(hollowed->body) > 0.0))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, operation,
                                         "the walls turn the body inside out");
    return hollowed;
}

// A blend's radius cannot simply be edited, so the blend face is removed, its two supports are
// extended until they meet in an edge again, and that edge is rounded anew. A radius of 0 or less
// stops after the removal and leaves the edge sharp. For a blend that belongs to a chain,
// ReBlendChain does the same for the whole run.
ZVModellerResult<ZVModellerChange> ZVModellerSolidOps::ReBlend(const ZVModellerShape& body, int blendKey,
                                                               double radius) {
    const char* operation = "api_blend_edges";
    if (!std::isfinite(radius))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                         "the radius is not finite");
    const std::vector<int> supports = ZVModellerFaceAnalysis::SmoothNeighbours(body, blendKey);
    // Exactly two supports are needed, because the new blend is built on the one edge they come to
    // share. A blend with a third smooth neighbour, such as the next piece of a chain, is refused
    // here.
    if (ZVModellerFaceAnalysis::ConstantFaceRadius(body, blendKey) <= 0.0 || supports.size() != 2)
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation,
                                         "the face is no blend between two faces");
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    const auto faceOf = [&body](int key) {
        return TopoDS::Face(
            ZVModellerShapeAccess::Shape(ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key)));
    };
    ZVModellerResult<ZVModellerChange> changed =
        ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerChange> {
            BRepAlgoAPI_Defeaturing remove;
            remove.SetShape(shape);
            remove.AddFaceToRemove(faceOf(blendKey));
            remove.SetRunParallel(false);
            remove.SetToFillHistory(true);
            const Handle(ZVModellerProgress) removeStop = new ZVModellerProgress(operation);
            remove.Build(removeStop->Start());
            if (removeStop->Stopped()) return removeStop->Interrupted();
            if (!remove.IsDone() || remove.Shape().IsNull()) return ZVModellerNotDone("api_remove_faces");
            const TopoDS_Shape removed = remove.Shape();
            Handle(BRepTools_History) history = HistoryOf(shape, remove);
            if (radius <= 0.0) {
                const ZVModellerShape made = ZVModellerShapeAccess::Wrap(removed);
                return ZVModellerChange{made, ZVModellerHistoryAccess::From(body, made, history)};
            }
            // The edge the two supports' images now share.
            const auto imagesOf = [&history](const TopoDS_Shape& face) {
                // An empty list from Modified has two meanings, unchanged or gone. IsRemoved tells
                // them apart, so that an untouched support stands for itself and a removed one
                // gives nothing.
                TopTools_ListOfShape images = history->Modified(face);
                if (images.IsEmpty() && !history->IsRemoved(face)) images.Append(face);
                return images;
            };
            TopTools_IndexedMapOfShape first;
            // All edges of the first support go into a map, and the first edge of the second
            // support found in it is taken. The map ignores orientation, which is needed because
            // two faces run along a common edge in opposite senses.
            for (const TopoDS_Shape& f : imagesOf(faceOf(supports[0])))
                TopExp::MapShapes(f, TopAbs_EDGE, first);
            TopoDS_Edge shared;
            for (const TopoDS_Shape& f : imagesOf(faceOf(supports[1])))
                for (TopExp_Explorer e(f, TopAbs_EDGE); e.More() && shared.IsNull(); e.Next())
                    if (first.Contains(e.Current())) shared = TopoDS::Edge(e.Current());
            if (shared.IsNull()) return ZVModellerNotDone(operation);
            BRepFilletAPI_MakeFillet blend(removed);
            // The edge belongs to the body without the blend, so the fillet must be built on
            // `removed` and not on the original shape. The kernel carries the fillet on over edges
            // that continue this one smoothly.
            blend.Add(radius, shared);
            const Handle(ZVModellerProgress) blendStop = new ZVModellerProgress(operation);
            blend.Build(blendStop->Start());
            if (blendStop->Stopped()) return blendStop->Interrupted();
            if (!blend.IsDone() || blend.Shape().IsNull()) return ZVModellerNotDone(operation);
            // Must come before the history is read below, or the new body's faces would be looked
            // for in the record of the removal alone.
            history->Merge(HistoryOf(removed, blend));
            const ZVModellerShape made = ZVModellerShapeAccess::Wrap(blend.Shape());
            ZVModellerChange change{made, ZVModellerHistoryAccess::From(body, made, history)};
            // The blend face entity goes on as the new blend.
            for (const TopoDS_Shape& f : blend.Generated(shared))
                if (const int key = ZVModellerBodyKeys::KeyOf(made, ZVModellerShapeAccess::Wrap(f));
                    key != 0) {
                    ZVModellerHistoryAccess::AddImage(change.history, ZVSubShapeKind::kFace, blendKey, key);
                    break;
                }
            return change;
        });
    if (!changed) return changed;
    if (ZVModellerOutcome checked = Check(changed->body, operation); !checked.ok()) return checked;
    return changed;
}

namespace {

// What a shape became through a step: its images, itself where the step left it alone, nothing where
// the step removed it.
TopTools_ListOfShape ImagesThrough(const Handle(BRepTools_History) & history, const TopoDS_Shape& shape) {
    // The list is copied because the history's own list must not be appended to.
    TopTools_ListOfShape images = history->Modified(shape);
    if (images.IsEmpty() && !history->IsRemoved(shape)) images.Append(shape);
    return images;
}

// A map of shapes carried through a step.
void Carry(TopTools_IndexedMapOfShape& shapes, const Handle(BRepTools_History) & history) {
    // The history passed in must start from the very shapes now in the map: the step just made,
    // not the merged record. An edge split in two puts both parts in the map, and a removed one
    // drops out.
    TopTools_IndexedMapOfShape carried;
    for (int i = 1; i <= shapes.Extent(); ++i)
        for (const TopoDS_Shape& image : ImagesThrough(history, shapes(i))) carried.Add(image);
    shapes = carried;
}

// The edges of `shape` that are no image of an edge it had before (`old`), that part two faces of
// `between` and where those faces meet sharply.
std::vector<TopoDS_Edge> NewSharpEdgesBetween(const TopoDS_Shape& shape,
                                              const TopTools_IndexedMapOfShape& old,
                                              const TopTools_IndexedMapOfShape& between) {
    std::vector<TopoDS_Edge> edges;
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    // Lists for each edge the faces that use it, which is how the edge's two sides are found
    // below.
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, faces);
    const ZVModellerShape wrapped = ZVModellerShapeAccess::Wrap(shape);
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Shape& edge = faces.FindKey(i);
        // Old edges are left out because the caller wants only those the last step brought up.
        // Degenerate edges, such as the pole of a sphere, have no length to round.
        if (old.Contains(edge) || BRep_Tool::Degenerated(TopoDS::Edge(edge))) continue;
        const TopTools_ListOfShape& two = faces(i);
        // Passes over the free border of a sheet, edges where more than two faces meet, and the
        // seam of a closed surface, which has the same face on both sides.
        if (two.Extent() != 2 || two.First().IsSame(two.Last())) continue;
        if (!between.Contains(two.First()) || !between.Contains(two.Last())) continue;
        // The key is taken in `shape` as it is now, since keys of the body before the step do not
        // apply to it.
        const int key = ZVModellerBodyKeys::KeyOf(wrapped, ZVModellerShapeAccess::Wrap(edge));
        const ZVModellerFaceAnalysis::Convexity c = ZVModellerFaceAnalysis::EdgeConvexity(wrapped, key);
        if (c == ZVModellerFaceAnalysis::Convexity::kConvex ||
            c == ZVModellerFaceAnalysis::Convexity::kConcave)
            edges.push_back(TopoDS::Edge(edge));
    }
    return edges;
}

bool IsTangent(ZVModellerFaceAnalysis::Convexity c) {
    using C = ZVModellerFaceAnalysis::Convexity;
    // The counterpart of the sharp cases above: edges over which the faces run on without a
    // corner, as a blend does into its supports.
    return c == C::kConvexTangent || c == C::kConcaveTangent || c == C::kSmooth;
}

}  // namespace

// Works in three steps: the chain and the smaller blends that run into it are removed together,
// the edges that come back are rounded with `radius`, and the smaller blends are then rebuilt with
// their own radii. The larger blend goes first because the smaller ones end on its faces. With a
// radius of 0 or less both rounding steps are skipped, so all those edges stay sharp.
ZVModellerResult<ZVModellerChange> ZVModellerSolidOps::ReBlendChain(const ZVModellerShape& body,
                                                                    const std::vector<int>& faceKeys,
                                                                    double radius) {
    const char* operation = "api_blend_edges";
    if (!std::isfinite(radius))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                         "the radius is not finite");
    std::vector<int> selected;
    // The first key sets the chain and the radius that the others are compared with. An empty list
    // gives 0 and is refused like a face that is no blend.
    const double r0 =
        faceKeys.empty() ? 0.0 : ZVModellerFaceAnalysis::SameRadiusChain(body, faceKeys[0], selected);
    if (!(r0 > 0.0))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "the face is no blend");
    const auto has = [](const std::vector<int>& list, int key) {
        return std::find(list.begin(), list.end(), key) != list.end();
    };
    for (int key : faceKeys)
        if (!has(selected, key)) {
            if (ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key).IsNull())
                return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation,
                                                 "the body has no such face");
            // The other given faces join the selection even when they are not in the first one's
            // chain; they only have to exist.
            selected.push_back(key);
        }

    // The chain's neighbours, and the smaller blends running into it with their own supports.
    struct Record {
        // One smaller chain: its own blend faces, the faces it runs smoothly into, and the radius
        // it is to get back. These are keys of the body before any change, so they are turned into
        // shapes again once the faces have been removed.
        std::vector<int> faces, supports;
        double radius = 0.0;
    };
    std::vector<int> neighbours;
    std::vector<Record> records;
    const auto inRecord = [&](int key) {
        return std::any_of(records.begin(), records.end(),
                           [&](const Record& r) { return has(r.faces, key); });
    };
    for (int face : selected)
        for (int edge : ZVModellerBodyKeys::FaceEdges(body, face)) {
            // A blend meets its supports and the blends running into it smoothly. What lies across
            // a sharp edge, such as an end face, is no support.
            if (!IsTangent(ZVModellerFaceAnalysis::EdgeConvexity(body, edge))) continue;
            for (int other : ZVModellerBodyKeys::EdgeFaces(body, edge)) {
                if (has(selected, other) || has(neighbours, other) || inRecord(other)) continue;
                const double r = ZVModellerFaceAnalysis::ConstantFaceRadius(body, other);
                // With a chain of radius 5, a touching blend of radius 2 becomes a record to be
                // rebuilt, while a plane or a blend of radius 8 counts as a neighbour that stays.
                // The tolerance keeps a radius that is equal but for rounding from being taken as
                // smaller.
                if (r > 0.0 && r < r0 - ZVModellerFaceAnalysis::kChainTolerance) {
                    Record record;
                    record.radius = ZVModellerFaceAnalysis::SameRadiusChain(body, other, record.faces);
                    // The supports may name faces of the chain being replaced. These have no image
                    // after the removal and drop out then, and the new blend faces take their
                    // place further down.
                    for (int f : record.faces)
                        for (int s : ZVModellerFaceAnalysis::SmoothNeighbours(body, f))
                            if (!has(record.faces, s) && !has(record.supports, s))
                                record.supports.push_back(s);
                    records.push_back(std::move(record));
                } else {
                    neighbours.push_back(other);
                }
            }
        }

    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    const auto faceOf = [&body](int key) {
        return ZVModellerShapeAccess::Shape(ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key));
    };
    ZVModellerResult<ZVModellerChange> changed =
        ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerChange> {
            // Chain and smaller blends go in one removal, because they border on one another: the
            // remaining faces can only be extended to their sharp edges once all the blends
            // between them are gone.
            BRepAlgoAPI_Defeaturing remove;
            remove.SetShape(shape);
            for (int key : selected) remove.AddFaceToRemove(faceOf(key));
            for (const Record& r : records)
                for (int key : r.faces) remove.AddFaceToRemove(faceOf(key));
            remove.SetRunParallel(false);
            remove.SetToFillHistory(true);
            const Handle(ZVModellerProgress) removeStop = new ZVModellerProgress(operation);
            remove.Build(removeStop->Start());
            if (removeStop->Stopped()) return removeStop->Interrupted();
            if (!remove.IsDone() || remove.Shape().IsNull()) return ZVModellerNotDone("api_remove_faces");
            TopoDS_Shape current = remove.Shape();
            Handle(BRepTools_History) history = HistoryOf(shape, remove);

            // Every edge the body had, and the faces of interest, as they are after each step.
            TopTools_IndexedMapOfShape old, around;
            // Whatever edge is not in this map after a step is one the step created. The map has
            // to be carried through every step, or the untouched and trimmed edges of the body
            // would look new and be rounded as well.
            TopExp::MapShapes(shape, TopAbs_EDGE, old);
            Carry(old, history);
            for (int key : neighbours)
                for (const TopoDS_Shape& image : ImagesThrough(history, faceOf(key))) around.Add(image);
            // One set of support faces for each record, at the same index. The sets are kept apart
            // so that an edge is rounded only where two supports of the same smaller blend meet.
            std::vector<TopTools_IndexedMapOfShape> supports(records.size());
            for (std::size_t i = 0; i < records.size(); ++i)
                for (int key : records[i].supports)
                    for (const TopoDS_Shape& image : ImagesThrough(history, faceOf(key)))
                        supports[i].Add(image);

            TopoDS_Shape firstBlend;
            if (radius > 0.0) {
                // The edges where the chain's neighbours now meet. If there are none, the faces
                // closed the gap in some other way and there is nothing to carry the new blend.
                const std::vector<TopoDS_Edge> edges = NewSharpEdgesBetween(current, old, around);
                if (edges.empty()) return ZVModellerNotDone(operation);
                BRepFilletAPI_MakeFillet blend(current);
                for (const TopoDS_Edge& e : edges) blend.Add(radius, e);
                const Handle(ZVModellerProgress) blendStop = new ZVModellerProgress(operation);
                blend.Build(blendStop->Start());
                if (blendStop->Stopped()) return blendStop->Interrupted();
                if (!blend.IsDone() || blend.Shape().IsNull()) return ZVModellerNotDone(operation);
                // Kept apart from the merged record because the maps hold shapes of `current`,
                // which is where this step begins. Both maps are carried before `current` moves on
                // to the new shape.
                Handle(BRepTools_History) step = HistoryOf(current, blend);
                Carry(old, step);
                for (TopTools_IndexedMapOfShape& s : supports) Carry(s, step);
                // The new blend faces support every smaller blend that ran into the chain.
                for (const TopoDS_Edge& e : edges)
                    for (const TopoDS_Shape& f : blend.Generated(e)) {
                        // Only the first new face is remembered; it is to stand for the old blend
                        // in the history.
                        if (firstBlend.IsNull()) firstBlend = f;
                        for (TopTools_IndexedMapOfShape& s : supports) s.Add(f);
                    }
                history->Merge(step);
                current = blend.Shape();
            }
            // Built on the body that already has the new chain, as the edges to round include
            // those between its faces and the older supports. Edges found here are compared with
            // `old` as carried through the first rounding.
            if (radius > 0.0 && !records.empty()) {
                BRepFilletAPI_MakeFillet again(current);
                int added = 0;
                for (std::size_t i = 0; i < records.size(); ++i)
                    for (const TopoDS_Edge& e : NewSharpEdgesBetween(current, old, supports[i])) {
                        again.Add(records[i].radius, e);
                        ++added;
                    }
                // With no edge to round, the body from the first rounding is the result; a fillet
                // without edges is not built.
                if (added > 0) {
                    const Handle(ZVModellerProgress) againStop = new ZVModellerProgress(operation);
                    again.Build(againStop->Start());
                    if (againStop->Stopped()) return againStop->Interrupted();
                    if (!again.IsDone() || again.Shape().IsNull()) return ZVModellerNotDone(operation);
                    Handle(BRepTools_History) step = HistoryOf(current, again);
                    history->Merge(step);
                    // Rounding the smaller blends trims the faces they run into, so the remembered
                    // face is followed through this step too. If it is gone, it is left null and
                    // no image is added for it.
                    if (!firstBlend.IsNull()) {
                        const TopTools_ListOfShape images = ImagesThrough(step, firstBlend);
                        firstBlend = images.IsEmpty() ? TopoDS_Shape() : images.First();
                    }
                    current = again.Shape();
                }
            }
            const ZVModellerShape made = ZVModellerShapeAccess::Wrap(current);
            ZVModellerChange change{made, ZVModellerHistoryAccess::From(body, made, history)};
            // A single blend face goes on as the first new blend.
            if (faceKeys.size() == 1 && !firstBlend.IsNull())
                if (const int key = ZVModellerBodyKeys::KeyOf(made, ZVModellerShapeAccess::Wrap(firstBlend));
                    key != 0)
                    ZVModellerHistoryAccess::AddImage(change.history, ZVSubShapeKind::kFace, faceKeys[0],
                                                      key);
            // With several faces given, no extra image is added: it would not be clear which old
            // face the first new blend continues.
            return change;
        });
    if (!changed) return changed;
    if (ZVModellerOutcome checked = Check(changed->body, operation); !checked.ok()) return checked;
    return changed;
}

// Cuts along the surface the edge sweeps when seen along `direction`, which is extended both ways
// through the body. The edge may lie in front of the body or behind it. It has to run right across
// the body in that view, because a cut that does not part it leaves one piece and is refused by
// SplitWith.
ZVModellerResult<std::vector<ZVModellerChange>> ZVModellerSolidOps::SplitBySweptEdge(
    const ZVModellerShape& body, const ZVModellerShape& edge, const ZVCoord& direction) {
    const char* operation = "api_slice";
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    const TopoDS_Shape& curve = ZVModellerShapeAccess::Shape(edge);
    if (shape.IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "there is no body to split");
    const double length = direction.Magnitude();
    if (curve.IsNull() || !(length > 1e-12) || !std::isfinite(length))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation, "there is no curve or no view");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<std::vector<ZVModellerChange>> {
        Bnd_Box box;
        BRepBndLib::Add(shape, box);
        // The curve is added to the same box, so the reach also covers the gap between it and the
        // body. For a cube from 0 to 10 and a curve at z = 50 the diagonal is up to about 52, the
        // reach about 105, and a sweep along z runs from about -55 to 155.
        BRepBndLib::Add(curve, box);
        if (box.IsVoid()) return ZVModellerNotDone(operation);
        const double reach = 2.0 * std::sqrt(box.SquareExtent()) + 1.0;
        const gp_Vec dir(direction.x() / length, direction.y() / length, direction.z() / length);
        gp_Trsf back;
        back.SetTranslation(dir * -reach);
        BRepPrimAPI_MakePrism sweep(curve.Moved(TopLoc_Location(back)), dir * (2.0 * reach), true);
        if (!sweep.IsDone()) return ZVModellerNotDone(operation);
        return SplitWith(body, sweep.Shape(), operation);
    });
}

// The distance is 0 where the line meets the body and infinite where it cannot be measured: no
// body, no direction or a kernel failure. `along` may be null, and it is written only when a
// measured distance is returned, so on infinity it keeps the caller's value.
double ZVModellerSolidOps::DistanceFromLine(const ZVModellerShape& body, const ZVCoord& point, const ZVCoord& direction,
                                            double* along) {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    const double length = direction.Magnitude();
    if (shape.IsNull() || !(length > 1e-12)) return std::numeric_limits<double>::infinity();
    try {
        Bnd_Box box;
        BRepBndLib::Add(shape, box);
        const double reach = 2.0 * std::sqrt(box.SquareExtent()) + (point - ZVCoord(0, 0, 0)).Magnitude() + 1.0;
        const gp_Pnt p(point.x(), point.y(), point.z());
        const gp_Vec dir(direction.x() / length, direction.y() / length, direction.z() / length);
        const TopoDS_Edge line = BRepBuilderAPI_MakeEdge(p.Translated(dir * -reach), p.Translated(dir * reach)).Edge();
        BRepExtrema_DistShapeShape distance(line, shape);
        if (!distance.IsDone() || distance.NbSolution() < 1) return std::numeric_limits<double>::infinity();
        if (along) {
            // The nearest solution towards the viewer (the lowest along the view).
            double best = std::numeric_limits<double>::infinity();
            // Several points can be equally near. Each is measured from `point` along the unit
            // direction, negative behind it, and the smallest is kept: of solutions at 3 and 8 the
            // result is 3.
            for (int i = 1; i <= distance.NbSolution(); ++i)
                best = std::min(best, gp_Vec(p, distance.PointOnShape1(i)).Dot(dir));
            *along = best;
        }
        return distance.Value();
    } catch (const Standard_Failure&) {
        return std::numeric_limits<double>::infinity();
    }
}

ZVCoord ZVModellerSolidOps::Centre(const ZVModellerShape& body) {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull()) return {};
    try {
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props);
        // A sheet has no volume to weigh, so its centre is taken by area. The size of the volume
        // is tested and not its sign, so an inside-out solid still uses its volume. A null body or
        // a kernel failure gives a default coordinate.
        if (!(std::abs(props.Mass()) > 1e-12)) BRepGProp::SurfaceProperties(shape, props);
        const gp_Pnt c = props.CentreOfMass();
        return ZVCoord(c.X(), c.Y(), c.Z());
    } catch (const Standard_Failure&) {
        return {};
    }
}

bool ZVModellerSolidOps::Contains(const ZVModellerShape& body, const ZVCoord& point) {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull()) return false;
    try {
        BRepClass3d_SolidClassifier classifier(shape, gp_Pnt(point.x(), point.y(), point.z()), 1e-6);
        // A point on the skin counts as contained, within 1e-6. A null body and a kernel failure
        // both answer false.
        return classifier.State() == TopAbs_IN || classifier.State() == TopAbs_ON;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// One line for each sub-shape with a fault of its own, from vertices up to solids. An empty list
// means that the body is valid or null, so every other way out must leave at least one line.
std::vector<std::string> ZVModellerSolidOps::CheckReport(const ZVModellerShape& body) {
    std::vector<std::string> lines;
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull()) return lines;
    try {
        BRepCheck_Analyzer check(shape);
        if (check.IsValid()) return lines;
        const TopoDS_Shape atOrigin = shape.Located(TopLoc_Location());
        const struct {
            TopAbs_ShapeEnum kind;
            const char* name;
        } kinds[] = {{TopAbs_VERTEX, "vertex"}, {TopAbs_EDGE, "edge"},   {TopAbs_WIRE, "wire"},
                     {TopAbs_FACE, "face"},     {TopAbs_SHELL, "shell"}, {TopAbs_SOLID, "solid"}};
        for (const auto& k : kinds) {
            TopTools_IndexedMapOfShape map;
            TopExp::MapShapes(atOrigin, k.kind, map);
            for (int i = 1; i <= map.Extent(); ++i) {
                // The numbers come from the shape with its location taken off, but the analyzer
                // knows the sub-shapes as they are placed. The location is put back before it is
                // asked, or the parts of a placed body would not be found.
                const TopoDS_Shape placed = map(i).Moved(shape.Location());
                if (check.IsValid(placed)) continue;
                std::ostringstream line;
                line << k.name << " " << i << ":";
                // Its own faults, and those it has inside each shape that holds it; a shape that is
                // faulty only through what it holds is named by that.
                const Handle(BRepCheck_Result)& result = check.Result(placed);
                bool any = false;
                const auto print = [&](const BRepCheck_ListOfStatus& statuses) {
                    for (const BRepCheck_Status status : statuses)
                        if (status != BRepCheck_NoError) {
                            line << " ";
                            BRepCheck::Print(status, line);
                            any = true;
                        }
                };
                if (result.IsNull()) continue;
                print(result->Status());
                // A shape can be sound alone and faulty within the one that holds it, such as an
                // edge whose curve does not fit one of its faces. The iterator goes through these
                // holders.
                for (result->InitContextIterator(); result->MoreShapeInContext(); result->NextShapeInContext())
                    print(result->StatusOnShape());
                if (!any) continue;
                std::string text = line.str();
                // The kernel's printing ends each status with a line break, and every entry of the
                // report has to stay on one line.
                std::replace(text.begin(), text.end(), '\n', ' ');
                lines.push_back(text);
            }
        }
        // The analyzer refused the body without naming a status, so a general line is added to
        // keep an invalid body from giving the empty list of a valid one.
        if (lines.empty()) lines.emplace_back("body: faulty");
    } catch (const Standard_Failure& failure) {
        lines.emplace_back(std::string("the check failed: ") + failure.GetMessageString());
    }
    return lines;
}

// Looks at edges and vertices only, not at faces. A null body, or one without edges and vertices,
// gives 0.
double ZVModellerSolidOps::LargestTolerance(const ZVModellerShape& body) {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    double largest = 0.0;
    if (shape.IsNull()) return largest;
    for (TopExp_Explorer x(shape, TopAbs_EDGE); x.More(); x.Next())
        largest = std::max(largest, BRep_Tool::Tolerance(TopoDS::Edge(x.Current())));
    for (TopExp_Explorer x(shape, TopAbs_VERTEX); x.More(); x.Next())
        largest = std::max(largest, BRep_Tool::Tolerance(TopoDS::Vertex(x.Current())));
    return largest;
}

// The volume is signed, and negative for a solid whose faces point inwards; the tests for
// inside-out bodies rely on that. A null body and a kernel failure give 0, so a test for more than
// 0 refuses them too.
double ZVModellerSolidOps::Volume(const ZVModellerShape& body) {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull()) return 0.0;
    try {
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props);
        return props.Mass();
    } catch (const Standard_Failure&) {
        return 0.0;
    }
}
