#pragma once
// The static geometry and number functions every layer uses: tolerance comparisons, angles, units,
// distances and intersections of plain points and segments, frames and circle constructions.
// Angles are radians unless a name says otherwise. Defined in ZVMath.cpp (comparisons, angles,
// units), ZVMathDistance.cpp (projections, distances, intersections) and ZVMathFrames.cpp (frames and
// circles). The forms that take entities come with the entity layer.
#include <cmath>
#include <span>
#include <vector>

#include "core/ZVCoord.h"

class ZVMatrix;

class ZVMath {
public:
    // Computed at start-up exactly as written (pi is acos(-1)); other constants derive from these values.
    static inline const double PI = std::acos(-1.0);
    static inline const double PI0_25 = PI * 0.25;
    static inline const double PI0_5 = PI * 0.5;
    static inline const double PI1_0 = PI;
    static inline const double PI1_5 = PI * 1.5;
    static inline const double PI2_0 = PI * 2;
    static inline const double PI_DIV6 = PI * 0.16666666666666666;
    static inline const double PI_DIV3 = PI * 0.3333333333333333;
    static inline const double cos30 = std::cos(PI_DIV6);
    static inline const double sec30 = 1 / cos30;
    static inline const double sin30 = std::sin(PI_DIV6);
    static inline const double tan30 = std::tan(PI_DIV6);
    static inline const double cos45 = std::cos(PI0_25);
    static inline const double tan45 = std::tan(PI0_25);
    static inline const double cos60 = std::cos(PI_DIV3);
    static inline const double sin60 = std::sin(PI_DIV3);
    static inline const double tan60 = std::tan(PI_DIV3);
    // cos(PI * 0.8333333333333333) as tabled for the system; glibc rounds the last digit the other way
    // (-0.8660254037844385), and stored results depend on the tabled value.
    static inline const double cos150 = -0.8660254037844387;
    static inline const double sin150 = std::sin(PI * 0.8333333333333333);
    static inline const double DegToRad = PI * 0.005555555555555556;
    static inline const double RadToDeg = 1 / DegToRad;
    static inline const double GradToRad = PI * 0.005;
    static inline const double RadToGrad = 1 / GradToRad;
    static inline const double MinAngleRad = DegToRad * 0.00001;  // 0.00001 degree

    // Unit codes of GetScaleFactor and UnitConversion (also the part's units code for 0-5 and 9).
    enum Unit : unsigned char {
        kInch = 0,
        kMillimetre = 1,
        kFoot = 2,
        kCentimetre = 3,
        kYard = 4,
        kMetre = 5,
        kDegree = 6,
        kRadian = 7,
        kGrad = 8,
        kCustom = 9
    };

    // ---- Comparisons: -1, 0 or 1 ----
    // 1 when v > tol, -1 when v < -tol, else 0.
    static int CompareToZero(double v, double tol);
    // Against 2^-51: 1 when v > 2^-51, 0 when v >= -2^-51, else -1 (so NaN gives -1).
    static int CompareToZero(double v);
    // With d = a - b: 1 when d > tol, 0 when d >= -tol, else -1. Without tol: 2^-51.
    static int CompareDoubles(double a, double b, double tol);
    static int CompareDoubles(double a, double b);
    // 1 when a / b must not be computed: b within the smallest normal double of 0, a or b not finite,
    // or binary exponents more than 665 apart. Else 0.
    static int DivideDoubles(double a, double b);
    // Compares the two values written with 6 significant digits: 0 when the texts agree, else -1 or 1.
    static int CompareFloatSigDigits(float a, float b);
    // Moves v up or down by a relative 1e-5 (by 2^-23 absolute when |v| <= 2^-23).
    static void AdjustFloatValue(float& v, bool up);
    // Greatest common factor of the integer parts of |a| and |b|; 0 when b is within 2^-51 of 0, b when a
    // is; 0 when both integer parts are 0.
    static double GetGCF(double a, double b);

    // ---- Angles ----
    // Into [0, 2*PI); 0 for a value that is not finite or beyond +-1e10.
    static double Normalize(double a);
    // Normalises, then snaps values within MinAngleRad of 0, PI/2, PI, 3*PI/2 and 2*PI (to 0).
    static void RoundAngle(double& a);
    // atan2 normalised into [0, 2*PI); 0 when both are exactly 0.
    static double atan3(double y, double x);
    // True when a lies in the counter-clockwise range start..end (both ends inside, MinAngleRad).
    static bool IsAngleBetween(double a, double start, double end);
    static void RadToDegMinSecs(double rad, int& deg, int& min, int& sec);
    // Splits degrees into whole degrees, minutes and seconds, rounding the seconds (exactly half a
    // second does not round up) and carrying 60s. Non-finite values and values beyond the int range give
    // 0, 0, 0.
    static void DegMinSecFormat(double degrees, int& deg, int& min, int& sec);

    // ---- Displayed numbers ----
    // Rounds x to `places` decimals through its 12-decimal text, as dimension values are shown: the
    // magnitude is rounded (halves up on the text) and the sign kept. Places outside 0..12 and values
    // that are not finite are returned unchanged.
    static double RoundDecimalPlaces(double x, int places);

    // ---- Units ----
    // factor = per-unit factor of `to` over that of `from`; lengths per inch (custom: 1 / custom value),
    // angles in radians per unit. 29 for a code of 10 or more, an angle code with a length code, or a
    // custom value that is not a positive finite number; else 0.
    [[nodiscard]] static int GetScaleFactor(double& factor, unsigned char from, unsigned char to,
                                            double customFrom = 1.0, double customTo = 1.0);
    // value *= the factor when GetScaleFactor succeeds; unchanged otherwise.
    static void UnitConversion(double& value, unsigned char from, unsigned char to, double customFrom = 1.0,
                               double customTo = 1.0);

    // ---- Projection and plain distance ----
    // With a plane matrix, points are taken into its local frame and flattened (z = 0), so that distances
    // are those seen in that view or construction plane; without one they are unchanged.
    static void Project(ZVCoord& p, const ZVMatrix* m);
    static void ProjectVector(ZVCoord& v, const ZVMatrix* m);
    static double Distance(const ZVCoord& a, const ZVCoord& b, const ZVMatrix* m);
    static double DistanceSq(const ZVCoord& a, const ZVCoord& b, const ZVMatrix* m);

    // ---- Segments and parameters ----
    // Steps t below 0 and above 1 into the neighbouring segments (1..count); at the first and last
    // segment t stays outside when allowOutside, else is clamped.
    static void NormalizeSegParam(int& segment, double& t, int count, bool allowOutside);
    // The order in which nearest-point searches visit segments first..last from `start`: start, start-1,
    // the ones above ascending, the rest below descending. -1 (list untouched) when start is outside or
    // first > last; else 0.
    static int BuildSegList(int first, int last, int start, std::vector<int>& list);

    // ---- Nearest points ----
    // Result codes: 0 success; 76 success with a parameter clamped to its segment's end.
    // Point p to segment a-b: t the parameter of the nearest point q on a-b (0 for a zero-length
    // segment), clamped into 0..1 unless unbounded; dist measured as seen through m.
    static int MinDist(const ZVCoord& p, const ZVCoord& a, const ZVCoord& b, double& t, ZVCoord& q,
                       double& dist, bool unbounded, const ZVMatrix* m);
    // Flags for the segment-to-segment MinDist: which ends may extend.
    enum SegmentExtend { kBeforeA = 1, kBeyondB = 2, kBeforeC = 4, kBeyondD = 8, kInfiniteLines = 15 };
    // Segment a-b to segment c-d. Parallel segments (including in 3D) give the pair of an overlapping
    // end and its foot, or the facing ends, with result 0 regardless of the flags.
    static int MinDist(const ZVCoord& a, const ZVCoord& b, const ZVCoord& c, const ZVCoord& d, double& t1,
                       double& t2, ZVCoord& p1, ZVCoord& p2, double& dist, int flags, const ZVMatrix* m);

    // ---- Intersections ----
    // The infinite lines a-b and c-d: 65 when they pass more than 1e-8 apart; else 0 with p on a-b.
    static int Intersect(const ZVCoord& a, const ZVCoord& b, const ZVCoord& c, const ZVCoord& d, ZVCoord& p,
                         double* t1, double* t2, const ZVMatrix* m);
    // The line a-b with the XY plane of m: 29 when parallel (local direction z within 1e-12 of 0, or a
    // zero-length or non-finite line); else 0 with p in world.
    static int Intersect(const ZVMatrix& m, const ZVCoord& a, const ZVCoord& b, ZVCoord& p);

    // ---- Modeller-position helpers (exact doubles, no snapping; lengths compared with 1e-14) ----
    // Distance from p to the infinite line a-b; t the foot's parameter, negative when the foot lies behind
    // a within one segment length.
    static double SegmentDistance(const ZVCoord& a, const ZVCoord& b, const ZVCoord& p, double& t);
    // Distance from p to the circle of the arc start..end about centre and normal; pAngle the angle of p
    // from start in [0, 2*PI], sweep the arc's in (0, 2*PI].
    static double ArcDistance(const ZVCoord& start, const ZVCoord& end, const ZVCoord& centre,
                              const ZVCoord& normal, const ZVCoord& p, double& pAngle, double& sweep);
    // p moved along n onto the plane through q; p itself when n has no length.
    static ZVCoord ProjectToPlane(const ZVCoord& q, const ZVCoord& n, const ZVCoord& p);
    // The point at `angle` on the circle about centre through start, counter-clockwise about n.
    static ZVCoord ArcEval(const ZVCoord& start, const ZVCoord& centre, const ZVCoord& n, double angle);

    // ---- Plane rotations and points ----
    // Counter-clockwise about z; components stored as computed (no snapping).
    static void Rotate2DAxis(double angle, ZVCoord& p);
    static void Rotate2DAxisOffset(double angle, ZVCoord& p, const ZVCoord& centre);
    static void PointAtAngleDist(const ZVCoord& p, double angle, double dist, ZVCoord& q);
    // The vector from the line a-b toward p, perpendicular to it, as long as p's distance from the line.
    // Zero when p lies on the line.
    static void GetOffsetVector(const ZVCoord& p, const ZVCoord& a, const ZVCoord& b, ZVCoord& v);
    // Direction angle of p1->p2 in m's axes, snapped by RoundAngle.
    static double ComputeAxisAngle(const ZVCoord& p1, const ZVCoord& p2, const ZVMatrix& m);

    // ---- Frames: 0 on success, 29 for degenerate or non-finite input (m is then not written) ----
    // Origin, a point on the local x axis, a point in the local XY plane.
    [[nodiscard]] static int MatrixThreePoints(const ZVCoord& origin, const ZVCoord& onX, const ZVCoord& inXY,
                                               ZVMatrix& m);
    // Local x along xDir, local XY plane through `second`; no translation.
    [[nodiscard]] static int MatrixTwoVectors(const ZVCoord& xDir, const ZVCoord& second, ZVMatrix& m);
    // Local z along origin->target, local origin at origin. m is the identity after a refusal.
    [[nodiscard]] static int MatrixVector(const ZVCoord& origin, const ZVCoord& target, ZVMatrix& m);
    // The rotation turning `from` onto `to` (meant for directions of equal length).
    [[nodiscard]] static int RotateVectorToVector(const ZVCoord& from, const ZVCoord& to, ZVMatrix& m);
    // Compares the z axes: 1 parallel same sense, -1 parallel opposite, 2 perpendicular, 0 otherwise.
    static int CompareMatrices(const ZVMatrix& a, const ZVMatrix& b);

    // ---- Circles and arcs ----
    // The two centres of circles of radius r through p1 and p2 (in the XY plane): 29 when the points are
    // more than 2r apart or the input is not finite.
    [[nodiscard]] static int GenerateArc2P(const ZVCoord& p1, const ZVCoord& p2, double r, ZVCoord& c1,
                                           ZVCoord& c2);
    // The circle through three points: m's origin is the centre, its x axis points at p1 and its z axis
    // is the normal of p1, p2, p3 in that order. 1 when two points coincide, 2 when they are collinear,
    // 29 for non-finite input; else 0.
    [[nodiscard]] static int CircleThreePoints(const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3,
                                               double& r, ZVMatrix& m);
    // As CircleThreePoints; the arc runs counter-clockwise about m's z from p1 (start 0) to p3.
    [[nodiscard]] static int ArcThreePoints(const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3,
                                            double& r, double& start, double& end, ZVMatrix& m);
    // The arc that leaves `tangentPoint` along `tangent` and ends at `endPoint`. `plane` is the plane
    // to build in (the active construction plane), or in 3D any matrix: the arc then lies in the
    // plane of the tangent and the end. On success `plane` is the arc's matrix (centre at its
    // origin, counter-clockwise about its z from the tangent point to the end), with the radius
    // (positive) and the start and sweep in radians. An end to the right of the tangent in the
    // plane turns the frame over, so that the arc still leaves the point along the tangent.
    // Shows nothing: 0, or the message to show: 3116 when the end lies on the tangent line, 10522
    // when the tangent has no direction in the plane or the end lies on its line there. The
    // outputs are unspecified after a refusal.
    static constexpr int kEndOnTangent = 3116;
    static constexpr int kTangentInPlane = 10522;
    [[nodiscard]] static int GenArcTanPos(bool threeD, ZVCoord tangentPoint, ZVCoord endPoint,
                                          const ZVCoord& tangent, ZVMatrix& plane, double& radius,
                                          double& start, double& sweep);
    // True when all points lie within the modeller's absolute tolerance (SPAresabs) of one plane.
    static bool IsPlanar(std::span<const ZVCoord> pts);
};
