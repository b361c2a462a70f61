// ZVMLInterpreter's run: the statements that the creation commands record to find their geometry
// again at replay: matrix handles (BUILDWORLDMATRIX, GETPROJECTIONMATRIX, MATROTATE), points and
// vectors (PROJECT, VECTORMULTIPLY, CROSSPROD, CPLANETOWORLD, ROTATE2DAXIS, ROTATE2DAXISOFFSET,
// ATAN3, DISTANCE, EXTENDLINE), entity queries (ENDPOINTS, NEARPOINT, EVALUATEENT, ENTINFO,
// ENTLENGTH, ALONGENT), the constructions (LINETANPERP, ARCFROM2PNTRAD, ARCTANPOINT,
// ARCTHREEPOINTS, CIRCLE3TANPT, CIRCLE2TANPOINTRAD) and the trim of an entity (TRIMENT).
//
// Points and vectors are DOUBLE arrays of at least three elements (x, y, z). Angles are degrees.
// Matrix handles are INT values: 0 the active construction plane, 1 the world, 9 the frame of the
// last MATRIXA, -1 none, and from 10 up the matrices the run made. A statement that makes a
// matrix stores a new handle; the matrix itself never changes.
//
// Entity queries answer in a frame: the matrix argument, where the statement takes one, carries
// the entity's own coordinates to the answer's (BUILDWORLDMATRIX gives the one to the world, and
// 9 after "MATRIXA 9, @matrix" is the picked entity's own matrix); without one the answer is in
// the entity's own coordinates. ENDPOINTS answers in the world.
//
// Failures: a wrong argument, or a handle that leads to no entity, stops the run. EVALUATEENT,
// ENTINFO, ENTLENGTH, ALONGENT and ARCTHREEPOINTS set @error to 0 or to the failure's code and
// leave their outputs alone, as their recorded texts test @error after them; every other
// statement that finds no answer stops the run with the reason, since the statements after it
// would build from values that were never computed.
#include "app/views/ZVMacroViews.h"
#include "base/ZVNumText.h"
#include "core/ZVMath.h"
#include "entities/construct/ZVMathConstruct.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVPoint.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/variables/ZVMLDoubleArrayVar.h"
#include "entities/variables/ZVMLDrawInstVar.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFirstRunMatrix = 10;
// The shortest length and the largest radius the creation commands accept.
constexpr double kMinLength = 1e-8;
constexpr double kMaxLength = 1e10;
// A loop that makes a matrix each pass would otherwise hold memory without end.
constexpr std::size_t kMaxRunMatrices = 1u << 20;

bool Finite(const ZVCoord& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// The placement that, after the entity's own world matrix, gives `frame` (own coordinates to the
// answer's); without a frame it takes the world back to the entity's own coordinates.
ZVMatrix AnswerPlace(const ZVEntity& e, const ZVMatrix* frame) {
    ZVMatrix place;
    e.ToWorld(place);
    place.Invert();
    if (frame) place *= *frame;
    return place;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Arguments: points, entities, drawing instances and matrix handles

ZVCoord ZVMLInterpreter::Run::PointArg(std::size_t i) {
    const std::vector<double>& v = Doubles(i);
    if (v.size() < 3)
        Fail(Which(i) + ": " + args_[i].text + " holds " + std::to_string(v.size()) +
             " values, a point needs 3");
    return ZVCoord(v[0], v[1], v[2]);
}

void ZVMLInterpreter::Run::StorePoint(std::size_t i, const ZVCoord& p) {
    if (!Finite(p)) Fail(std::string(keyword_) + ": the point found is not finite");
    const std::string& name = Name(i);
    ZVMLVar* var = nullptr;
    if (ZVMLVars::GetVariable(name, var, &doc_, ZVMLVars::kLookUp) != 0)
        Fail(Which(i) + ": " + name + " is not defined");
    auto* array = dynamic_cast<ZVMLDoubleArrayVar*>(var);
    if (!array || array->GetNumDims() != 1) Fail(Which(i) + ": " + name + " is not a DOUBLE array");
    const double v[3] = {p.x(), p.y(), p.z()};
    for (unsigned k = 0; k < 3; ++k)
        if (array->SetValue(k, v[k]) != 0)
            Fail(Which(i) + ": " + name + " has room for fewer than the 3 values of a point");
}

void ZVMLInterpreter::Run::StoreNumber(std::string_view text, std::size_t i, double value) {
    if (!std::isfinite(value)) Fail(std::string(keyword_) + ": the value found is not finite");
    StoreInto(text, i, value);
}

zv_ptr<ZVEntity> ZVMLInterpreter::Run::EntityArg(std::size_t i) {
    ZVMLEntityVar* handle = HandleVar<ZVMLEntityVar>(i, "an HENTITY");
    zv_ptr<ZVEntity> e(handle->GetEntity());
    if (!e.get()) Fail(Which(i) + ": " + Name(i) + " refers to no entity (none picked, or deleted since)");
    return e;
}

// The drawing instance an HDRAWINST refers to; none (the entity taken in the model) when it refers
// to none or the instance is gone.
ZVDrawInst* ZVMLInterpreter::Run::InstanceArg(std::size_t i) {
    if (!Given(i)) return nullptr;
    return dynamic_cast<ZVDrawInst*>(HandleVar<ZVMLDrawInstVar>(i, "an HDRAWINST")->GetDrawInst());
}

int ZVMLInterpreter::Run::NewMatrix(const ZVMatrix& m) {
    if (matrices_.size() >= kMaxRunMatrices)
        Fail(std::string(keyword_) + ": the macro made more than " + std::to_string(kMaxRunMatrices) +
             " matrices");
    matrices_.push_back(m);
    return kFirstRunMatrix + static_cast<int>(matrices_.size() - 1);
}

bool ZVMLInterpreter::Run::MatrixArg(std::size_t i, ZVMatrix& m) {
    if (!Given(i)) return false;
    const double v = Number(i);
    if (v != std::floor(v)) Fail(Which(i) + ": a matrix handle is a whole number");
    if (v == -1) return false;
    if (v == 0) {
        m = CPlane();
        return true;
    }
    if (v == 1) {
        m = ZVMatrix();
        return true;
    }
    if (v == 9) {
        m = placement_;
        return true;
    }
    const double index = v - kFirstRunMatrix;
    if (!(index >= 0 && index < static_cast<double>(matrices_.size())))
        Fail(Which(i) + ": " + zv::FormatShortest(v) + " is no matrix handle of this run");
    m = matrices_[static_cast<std::size_t>(index)];
    return true;
}

ZVMatrix ZVMLInterpreter::Run::CPlane() const {
    ZVMatrix m;
    if (doc_.GetActiveCPlaneMatrix(m) != 0) return ZVMatrix();
    return m;
}

bool ZVMLInterpreter::Run::Construct3D() const {
    int value = 0;
    return doc_.Get(0, value, true) == 0 && value != 0;
}

// ---------------------------------------------------------------------------------------------
// Matrices

// BUILDWORLDMATRIX entity, instance, matrix: the frame that carries the entity's own coordinates
// to the world (its net matrix, then the placement of a referenced part or drawing instance).
void ZVMLInterpreter::Run::DoBuildWorldMatrix(std::string_view text) {
    ReadArgs(text, 3, 3);
    const zv_ptr<ZVEntity> e = EntityArg(0);
    const ZVDrawInst* inst = InstanceArg(1);
    (void)Name(2);
    ZVMatrix m;
    e->ToWorld(m);
    (void)ZVMathEntity::BuildWorldMatrix(e, inst, m);
    StoreNumber(text, 2, NewMatrix(m));
}

// GETPROJECTIONMATRIX matrix: in 2D construction the active construction plane as it is now (its
// XY plane is where PROJECT flattens), in 3D construction -1 (none).
void ZVMLInterpreter::Run::DoGetProjectionMatrix(std::string_view text) {
    ReadArgs(text, 1, 1);
    (void)Name(0);
    StoreNumber(text, 0, Construct3D() ? -1 : NewMatrix(CPlane()));
}

// MATROTATE matrix, ax, ay, az, result: the matrix (the identity for -1) turned about the world X,
// Y and Z axes by the three angles, in that order, as a new matrix.
void ZVMLInterpreter::Run::DoMatRotate(std::string_view text) {
    ReadArgs(text, 5, 5);
    ZVMatrix m;
    (void)MatrixArg(0, m);
    const double ax = Number(1), ay = Number(2), az = Number(3);
    (void)Name(4);
    m.Rotate(ax * ZVMath::DegToRad, ay * ZVMath::DegToRad, az * ZVMath::DegToRad);
    StoreNumber(text, 4, NewMatrix(m));
}

// ---------------------------------------------------------------------------------------------
// Points and vectors

// PROJECT point, matrix: the point flattened onto the matrix's XY plane (carried into it, z set
// to 0, carried back); nothing for -1.
void ZVMLInterpreter::Run::DoProject(std::string_view text) {
    ReadArgs(text, 2, 2);
    ZVCoord p = PointArg(0);
    ZVMatrix m;
    if (!MatrixArg(1, m)) return;
    m.Divide(p);
    p.z(0.0);
    m.Multiply(p);
    StorePoint(0, p);
}

// VECTORMULTIPLY matrix, vector: the direction carried by the matrix's axes (no translation).
void ZVMLInterpreter::Run::DoVectorMultiply(std::string_view text) {
    ReadArgs(text, 2, 2);
    ZVMatrix m;
    const bool given = MatrixArg(0, m);
    ZVCoord v = PointArg(1);
    if (!given) return;
    m.VectorMultiply(v);
    StorePoint(1, v);
}

// CROSSPROD result, a, b: result = a x b (result may be a or b).
void ZVMLInterpreter::Run::DoCrossProd(std::string_view text) {
    ReadArgs(text, 3, 3);
    const ZVCoord a = PointArg(1), b = PointArg(2);
    (void)PointArg(0);
    StorePoint(0, a.Cross(b));
}

// CPLANETOWORLD point: from the active construction plane's coordinates to the world, in place.
void ZVMLInterpreter::Run::DoCPlaneToWorld(std::string_view text) {
    ReadArgs(text, 1, 1);
    ZVCoord p = PointArg(0);
    CPlane().Multiply(p);
    StorePoint(0, p);
}

// ROTATE2DAXIS angle, vector: turned counter-clockwise about the z axis, in place.
void ZVMLInterpreter::Run::DoRotate2DAxis(std::string_view text) {
    ReadArgs(text, 2, 2);
    const double angle = Number(0) * ZVMath::DegToRad;
    ZVCoord v = PointArg(1);
    ZVMath::Rotate2DAxis(angle, v);
    StorePoint(1, v);
}

// ROTATE2DAXISOFFSET angle, x, y, z, cx, cy, cz: the point held by the first three variables
// turned counter-clockwise about the centre's z axis, in place.
void ZVMLInterpreter::Run::DoRotate2DAxisOffset(std::string_view text) {
    ReadArgs(text, 7, 7);
    const double angle = Number(0) * ZVMath::DegToRad;
    ZVCoord p(Number(1), Number(2), Number(3));
    const ZVCoord centre(Number(4), Number(5), Number(6));
    ZVMath::Rotate2DAxisOffset(angle, p, centre);
    const double v[3] = {p.x(), p.y(), p.z()};
    for (std::size_t k = 0; k < 3; ++k) StoreNumber(text, k + 1, v[k]);
}

// ATAN3 result, y, x: the direction angle of (x, y) in degrees, 0 up to 360; 0 for (0, 0).
void ZVMLInterpreter::Run::DoAtan3(std::string_view text) {
    ReadArgs(text, 3, 3);
    const double y = Number(1), x = Number(2);
    StoreNumber(text, 0, ZVMath::atan3(y, x) * ZVMath::RadToDeg);
}

// DISTANCE result, x1, y1, z1, x2, y2, z2: the distance between the two points.
void ZVMLInterpreter::Run::DoDistance(std::string_view text) {
    ReadArgs(text, 7, 7);
    const ZVCoord a(Number(1), Number(2), Number(3)), b(Number(4), Number(5), Number(6));
    StoreNumber(text, 0, ZVMath::Distance(a, b, nullptr));
}

// EXTENDLINE a, b: the line's two points moved to the border of the part's active view, as the
// line commands extend their lines. Without a view (or a program without views) the points stay.
void ZVMLInterpreter::Run::DoExtendLine(std::string_view text) {
    ReadArgs(text, 2, 2);
    ZVCoord a = PointArg(0), b = PointArg(1);
    ZVMacroViews* views = ZVMacroViews::Get();
    if (!views || !doc_.HasViews()) return;
    ZVPartView* view = doc_.GetPartView(-1);
    if (!view) view = doc_.GetPartView(0);
    if (!view || views->ExtendToBorder(*view, a, b) != 0) return;
    StorePoint(0, a);
    StorePoint(1, b);
}

// ---------------------------------------------------------------------------------------------
// Entity queries

// ENDPOINTS entity, instance, start, end: the two ends in the world.
void ZVMLInterpreter::Run::DoEndPoints(std::string_view text) {
    ReadArgs(text, 4, 4);
    const zv_ptr<ZVEntity> e = EntityArg(0);
    const ZVDrawInst* inst = InstanceArg(1);
    (void)PointArg(2);
    (void)PointArg(3);
    ZVMatrix place;
    (void)ZVMathEntity::BuildWorldMatrix(e, inst, place);
    ZVCoord s, t;
    if (const int rc = e->EndPts(s, t, place.IsIdentity() ? nullptr : &place); rc != 0)
        Fail(std::string(keyword_) + ": the entity has no ends (code " + std::to_string(rc) + ")");
    StorePoint(2, s);
    StorePoint(3, t);
}

// NEARPOINT entity, instance, point, search, result [, segment, parameter, distance], extend
// start, extend end [, projection, frame]: the point of the entity nearest the given one, as seen
// in the projection's XY plane (in space without one). With search 0 and a segment and parameter
// given, those are the starting guess; the segment, parameter and distance, where named, receive
// the answer.
void ZVMLInterpreter::Run::DoNearPoint(std::string_view text) {
    ReadArgs(text, 10, 12);
    const zv_ptr<ZVEntity> e = EntityArg(0);
    (void)InstanceArg(1);
    const ZVCoord pick = PointArg(2);
    bool search = Number(3) != 0;
    (void)PointArg(4);
    int segment = 1;
    double t = 0.0;
    if (Given(5) != Given(6)) Fail(std::string(keyword_) + ": the segment and the parameter go together");
    if (Given(5)) {
        segment = Int(5);
        t = Number(6);
    } else {
        search = true;
    }
    if (Given(7)) (void)Name(7);
    const bool extendStart = Number(8) != 0, extendEnd = Number(9) != 0;
    ZVMatrix projection, frame;
    const bool projected = MatrixArg(10, projection);
    const bool framed = MatrixArg(11, frame);
    const ZVMatrix place = AnswerPlace(*e.get(), framed ? &frame : nullptr);
    ZVCoord out;
    double dist = 0.0;
    const int rc = e->NearPt(pick, search, out, segment, t, dist, extendStart, extendEnd,
                             projected ? &projection : nullptr, &place);
    if (rc != 0 && rc != 76)
        Fail(std::string(keyword_) + ": no nearest point on the entity (code " + std::to_string(rc) + ")");
    StorePoint(4, out);
    if (Given(5)) {
        StoreNumber(text, 5, segment);
        StoreNumber(text, 6, t);
    }
    if (Given(7)) StoreNumber(text, 7, dist);
}

// EVALUATEENT entity, instance, flatten, extend start, extend end, segment, parameter, [frame],
// point [, first derivative [, second derivative]]: the entity's point (and derivatives) at the
// position; flatten sets their z to 0. @error 0, or the evaluation's code with nothing stored.
void ZVMLInterpreter::Run::DoEvaluateEnt(std::string_view text) {
    ReadArgs(text, 9, 11);
    const zv_ptr<ZVEntity> e = EntityArg(0);
    (void)InstanceArg(1);
    const bool flatten = Number(2) != 0, extendStart = Number(3) != 0, extendEnd = Number(4) != 0;
    const int segment = Int(5);
    const double t = Number(6);
    ZVMatrix frame;
    const bool framed = MatrixArg(7, frame);
    (void)PointArg(8);
    const bool first = Given(9), second = Given(10);
    if (first) (void)PointArg(9);
    if (second) (void)PointArg(10);
    const ZVMatrix place = AnswerPlace(*e.get(), framed ? &frame : nullptr);
    ZVCoord p, d1, d2;
    const int rc = e->Evaluate(extendStart, extendEnd, segment, t, &place, &p, first ? &d1 : nullptr,
                               second ? &d2 : nullptr);
    if (rc != 0 && rc != 76) {
        ZVMLSystemVars::SetErrorVal(rc);
        return;
    }
    if (flatten)
        for (ZVCoord* c : {&p, &d1, &d2}) c->z(0.0);
    StorePoint(8, p);
    if (first) StorePoint(9, d1);
    if (second) StorePoint(10, d2);
    ZVMLSystemVars::SetErrorVal(0);
}

// ENTINFO entity, segments, start segment, start parameter, end segment, end parameter, closed:
// the entity's segment count, where it starts and ends, and 1 when it is closed. @error 0, or 41
// for an entity without segments.
void ZVMLInterpreter::Run::DoEntInfo(std::string_view text) {
    ReadArgs(text, 7, 7);
    const zv_ptr<ZVEntity> e = EntityArg(0);
    for (std::size_t k = 1; k < 7; ++k) (void)Name(k);
    const int count = e->SegmentCount();
    if (count < 1) {
        ZVMLSystemVars::SetErrorVal(41);
        return;
    }
    const double values[6] = {static_cast<double>(count), 1.0, 0.0,
                              static_cast<double>(count), 1.0, e->Closed() ? 1.0 : 0.0};
    for (std::size_t k = 0; k < 6; ++k) StoreNumber(text, k + 1, values[k]);
    ZVMLSystemVars::SetErrorVal(0);
}

// ENTLENGTH entity, length: the entity's length in the world. @error 0, or the code with nothing
// stored.
void ZVMLInterpreter::Run::DoEntLength(std::string_view text) {
    ReadArgs(text, 2, 2);
    const zv_ptr<ZVEntity> e = EntityArg(0);
    (void)Name(1);
    double length = 0.0;
    if (const int rc = e->Length(length, nullptr); rc != 0) {
        ZVMLSystemVars::SetErrorVal(rc);
        return;
    }
    StoreNumber(text, 1, length);
    ZVMLSystemVars::SetErrorVal(0);
}

// ALONGENT entity, instance, distance, point [, frame]: the point at that arc length from the
// start (a negative one, -0 included: back from the end). Without a frame the point is in the entity's own
// coordinates, for "POINT ..., 9" after "MATRIXA 9, @matrix". @error 0, or the code (71 beyond
// the curve) with nothing stored.
void ZVMLInterpreter::Run::DoAlongEnt(std::string_view text) {
    ReadArgs(text, 4, 5);
    const zv_ptr<ZVEntity> e = EntityArg(0);
    (void)InstanceArg(1);
    const double dist = Number(2);
    (void)PointArg(3);
    ZVMatrix frame;
    const bool framed = MatrixArg(4, frame);
    const ZVMatrix place = AnswerPlace(*e.get(), framed ? &frame : nullptr);
    ZVCoord p;
    int segment = 1;
    double t = 0.0;
    // "-d" with d 0 is the end itself: the sign, not the value, says from which end.
    const int rc = std::signbit(dist) && dist == 0.0
                       ? e->Evaluate(false, false, std::max(1, e->SegmentCount()), 1.0, &place, &p)
                       : e->Along(dist, p, segment, t, false, &place, 0.0);
    if (rc != 0 && rc != 76) {
        ZVMLSystemVars::SetErrorVal(rc);
        return;
    }
    StorePoint(3, p);
    ZVMLSystemVars::SetErrorVal(0);
}

// ---------------------------------------------------------------------------------------------
// Constructions

// LINETANPERP tangent1, entity1, instance1, segment1, parameter1, point1, tangent2, [entity2],
// [instance2], segment2, parameter2, point2: the line from point1 on the first entity to point2 on
// the second (or to point2 as given, without a second entity), tangent to each entity whose flag
// is 1 and perpendicular to it otherwise; the segments and parameters are the starting guesses and
// receive the answer. In 2D construction the line lies in the construction plane.
void ZVMLInterpreter::Run::DoLineTanPerp(std::string_view text) {
    ReadArgs(text, 12, 12);
    const bool tangent1 = Number(0) != 0;
    const zv_ptr<ZVEntity> e1 = EntityArg(1);
    const ZVDrawInst* i1 = InstanceArg(2);
    int s1 = Int(3);
    double t1 = Number(4);
    (void)PointArg(5);
    const bool tangent2 = Number(6) != 0;
    zv_ptr<ZVEntity> e2;
    if (Given(7)) e2 = EntityArg(7);
    const ZVDrawInst* i2 = InstanceArg(8);
    int s2 = Int(9);
    double t2 = Number(10);
    ZVCoord p1, p2 = PointArg(11);
    ZVMatrix inverse = CPlane();
    inverse.Invert();
    // Without a second entity the line ends at the point: a point entity made for the solver and
    // never added to the part.
    ZVPoint* fixed = nullptr;
    if (!e2.get()) {
        fixed = doc_.GetGDoc().create<ZVPoint>(nullptr, ZVEntityAttrib(), p2);
        e2 = zv_ptr<ZVEntity>(zv_ptr_base(fixed, 6));
    }
    const int rc = ZVMathConstruct::LineTanPerp(Construct3D(), e1, e2, tangent1, s1, t1, p1, tangent2, s2, t2,
                                                p2, i1, i2, &inverse);
    if (fixed) g_forget(fixed);
    if (rc != 0) Fail(std::string(keyword_) + ": no line touches the entities as asked (10526)");
    StoreNumber(text, 3, s1);
    StoreNumber(text, 4, t1);
    StorePoint(5, p1);
    StoreNumber(text, 9, s2);
    StoreNumber(text, 10, t2);
    StorePoint(11, p2);
}

// ARCFROM2PNTRAD xs, ys, zs, xe, ye, ze, radius, centre1, centre2: the centres of the two circles
// of the radius through both points, in their XY plane at the start's depth; centre1 lies right
// of the chord from the start to the end.
void ZVMLInterpreter::Run::DoArcFrom2PntRad(std::string_view text) {
    ReadArgs(text, 9, 9);
    const ZVCoord s(Number(0), Number(1), Number(2));
    ZVCoord e(Number(3), Number(4), Number(5));
    const double r = Number(6);
    (void)PointArg(7);
    (void)PointArg(8);
    e.z(s.z());
    if (!(r >= kMinLength && r <= kMaxLength))
        Fail(Which(6) + ": the radius " + zv::FormatShortest(r) + " is outside 1e-8 to 1e10 (4427)");
    ZVCoord c1, c2;
    if (ZVMath::GenerateArc2P(s, e, r, c1, c2) != 0)
        Fail(std::string(keyword_) + ": no arc of that radius joins the two points (4428)");
    StorePoint(7, c1);
    StorePoint(8, c2);
}

// ARCTANPOINT entity, segment, parameter, instance, xe, ye, ze, direction, radius, start, end,
// matrix: the arc that leaves the entity at the end of the segment nearer the parameter, along the
// curve (direction 1) or against it (any other direction), and ends at the point; in the
// construction plane, or in 3D construction in the plane of the tangent and the point. The angles
// are degrees in the matrix's frame, which gets a new handle.
void ZVMLInterpreter::Run::DoArcTanPoint(std::string_view text) {
    ReadArgs(text, 12, 12);
    const zv_ptr<ZVEntity> e = EntityArg(0);
    const int segment = Int(1);
    const double picked = Number(2);
    const ZVDrawInst* inst = InstanceArg(3);
    const ZVCoord end(Number(4), Number(5), Number(6));
    const bool along = Number(7) == 1;
    for (std::size_t k = 8; k < 12; ++k) (void)Name(k);
    double t = 0.0;
    bool atStart = true;
    ZVMathEntity::NearestEndPoint(e.get(), inst, segment, picked, t, atStart);
    ZVMatrix place;
    (void)ZVMathEntity::BuildWorldMatrix(e, inst, place);
    ZVCoord p, d;
    if (const int rc = e->Evaluate(false, false, segment, t, &place, &p, &d); rc != 0 && rc != 76)
        Fail(std::string(keyword_) + ": the entity cannot be evaluated at that end (10518, code " +
             std::to_string(rc) + ")");
    if (!along) d = d * -1.0;
    const bool threeD = Construct3D();
    ZVMatrix plane = threeD ? ZVMatrix() : CPlane();
    double radius = 0, start = 0, sweep = 0;
    if (const int rc = ZVMath::GenArcTanPos(threeD, p, end, d, plane, radius, start, sweep); rc != 0)
        Fail(std::string(keyword_) +
             (rc == ZVMath::kEndOnTangent
                  ? ": the end lies on the tangent line (3116)"
                  : ": the tangent has no direction toward the end in the plane (10522)"));
    StoreNumber(text, 8, radius);
    StoreNumber(text, 9, start * ZVMath::RadToDeg);
    StoreNumber(text, 10, (start + sweep) * ZVMath::RadToDeg);
    StoreNumber(text, 11, NewMatrix(plane));
}

// ARCTHREEPOINTS x1, y1, z1, x2, y2, z2, x3, y3, z3, radius, [start], [end], matrix: the arc from
// the first point through the second to the third (or, without start and end, its circle), placed
// as the three-point commands place it: out of 3D construction, or when its plane is parallel to
// the construction plane, in the construction plane with the angles measured from its X axis.
// @error 0, or 1 (two points coincide), 2 (the points lie on a line), 29, with nothing stored.
void ZVMLInterpreter::Run::DoArcThreePoints(std::string_view text) {
    ReadArgs(text, 13, 13);
    const ZVCoord p1(Number(0), Number(1), Number(2)), p2(Number(3), Number(4), Number(5)),
        p3(Number(6), Number(7), Number(8));
    (void)Name(9);
    if (Given(10)) (void)Name(10);
    if (Given(11)) (void)Name(11);
    (void)Name(12);
    double r = 0.0, s = 0.0, w = 0.0;
    ZVMatrix m;
    if (const int rc = ZVMath::ArcThreePoints(p1, p2, p3, r, s, w, m); rc != 0) {
        ZVMLSystemVars::SetErrorVal(rc);
        return;
    }
    const ZVMatrix k = CPlane();
    ZVCoord zc(0, 0, 1), zk(0, 0, 1);
    m.VectorMultiply(zc);
    k.VectorMultiply(zk);
    if (!Construct3D() || ZVMath::CompareToZero(zc.Cross(zk).MagnitudeSq()) == 0) {
        ZVCoord x(1, 0, 0);
        k.VectorMultiply(x);
        m.VectorDivide(x);
        const double a = ZVMath::atan3(x.y(), x.x());
        ZVCoord centre;
        m.Multiply(centre);
        ZVMatrix placed = k;
        placed.TranslateTo(centre);
        s = zc.Dot(zk) > 0 ? -a : a + (ZVMath::PI2_0 - w);
        m = placed;
    }
    StoreNumber(text, 9, r);
    if (Given(10)) StoreNumber(text, 10, ZVMath::Normalize(s) * ZVMath::RadToDeg);
    if (Given(11)) StoreNumber(text, 11, (ZVMath::Normalize(s) + w) * ZVMath::RadToDeg);
    StoreNumber(text, 12, NewMatrix(m));
    ZVMLSystemVars::SetErrorVal(0);
}

// CIRCLE3TANPT e1, e2, e3, s1, t1, [p1], s2, t2, [p2], s3, t3, [p3], centre, i1, i2, i3: the
// circle tangent to (or through, for point entities) the three entities, from the picked
// positions; the positions receive the contact points' and the named points the contacts; the
// centre is in the world. In 2D construction it lies in the construction plane.
void ZVMLInterpreter::Run::DoCircle3TanPt(std::string_view text) {
    ReadArgs(text, 16, 16);
    const zv_ptr<ZVEntity> e1 = EntityArg(0), e2 = EntityArg(1), e3 = EntityArg(2);
    int s[3] = {Int(3), Int(6), Int(9)};
    double t[3] = {Number(4), Number(7), Number(10)};
    for (std::size_t k : {5u, 8u, 11u})
        if (Given(k)) (void)PointArg(k);
    (void)PointArg(12);
    const ZVDrawInst* i1 = InstanceArg(13);
    const ZVDrawInst* i2 = InstanceArg(14);
    const ZVDrawInst* i3 = InstanceArg(15);
    ZVCoord p[3];
    ZVMatrix circle;
    double radius = 0.0;
    ZVMatrix inverse = CPlane();
    inverse.Invert();
    if (ZVMathConstruct::Circle3TanPt(Construct3D(), e1, e2, e3, s[0], t[0], p[0], s[1], t[1], p[1], s[2],
                                      t[2], p[2], circle, radius, i1, i2, i3, &inverse) != 0)
        Fail(std::string(keyword_) + ": no circle touches the three entities from the picked places");
    for (std::size_t k = 0; k < 3; ++k) {
        StoreNumber(text, 3 + 3 * k, s[k]);
        StoreNumber(text, 4 + 3 * k, t[k]);
        if (Given(5 + 3 * k)) StorePoint(5 + 3 * k, p[k]);
    }
    StorePoint(12, circle.GetOffset());
}

// CIRCLE2TANPOINTRAD in3D, radius, e1, e2, s1, t1, [p1], s2, t2, [p2], matrix, i1, i2: the circle
// of the radius tangent to the two entities (through a point entity), in their common plane when
// in3D is not 0, else in the construction plane; the matrix (centre at its origin) gets a new
// handle, the positions the contacts'.
void ZVMLInterpreter::Run::DoCircle2TanPointRad(std::string_view text) {
    ReadArgs(text, 13, 13);
    const bool in3D = Number(0) != 0;
    const double radius = Number(1);
    if (!(radius >= kMinLength && radius <= kMaxLength))
        Fail(Which(1) + ": the radius " + zv::FormatShortest(radius) + " is outside 1e-8 to 1e10");
    const zv_ptr<ZVEntity> e1 = EntityArg(2), e2 = EntityArg(3);
    int s1 = Int(4), s2 = Int(7);
    double t1 = Number(5), t2 = Number(8);
    if (Given(6)) (void)PointArg(6);
    if (Given(9)) (void)PointArg(9);
    (void)Name(10);
    const ZVDrawInst* i1 = InstanceArg(11);
    const ZVDrawInst* i2 = InstanceArg(12);
    ZVCoord p1, p2;
    ZVMatrix circle;
    ZVMatrix inverse = CPlane();
    inverse.Invert();
    if (ZVMathConstruct::Circle2TanPtRad(in3D, radius, e1, e2, s1, t1, p1, s2, t2, p2, circle, i1, i2,
                                         &inverse) != 0)
        Fail(std::string(keyword_) +
             ": no circle of that radius touches the two entities from the picked places");
    StoreNumber(text, 4, s1);
    StoreNumber(text, 5, t1);
    if (Given(6)) StorePoint(6, p1);
    StoreNumber(text, 7, s2);
    StoreNumber(text, 8, t2);
    if (Given(9)) StorePoint(9, p2);
    StoreNumber(text, 10, NewMatrix(circle));
}

// TRIMENT entity, instance, segment, parameter, keep: the entity cut at the position, keeping the
// part from its start to the position (keep 0) or from the position to its end (keep 1); through
// a drawing instance only that view's picture of it.
void ZVMLInterpreter::Run::DoTrimEnt(std::string_view text) {
    ReadArgs(text, 5, 5);
    zv_ptr<ZVEntity> e = EntityArg(0);
    ZVDrawInst* inst = InstanceArg(1);
    const int segment = Int(2);
    const double t = Number(3);
    const double keep = Number(4);
    if (keep != 0 && keep != 1) Fail(Which(4) + ": 0 (keep the start) or 1 (keep the end) expected");
    if (segment < 1 || segment > e->SegmentCount())
        Fail(Which(2) + ": the entity has no segment " + std::to_string(segment));
    // An entity of a referenced part belongs to that part: it is built from, never changed.
    if (e.GetEntRef()) Fail(std::string(keyword_) + ": the entity belongs to a referenced part");
    int rc = 0;
    if (inst)
        rc = inst->Trim(e, keep == 1, segment, t);
    else
        rc = e->Trim(keep == 1, segment, t);
    if (rc != 0)
        Fail(std::string(keyword_) + ": the entity refused the trim (code " + std::to_string(rc) + ")");
}
