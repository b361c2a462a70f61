/*
 * Checks the forms a conic can be turned into or set from: ends taken from points, implicit
 * equations, centre and axis descriptions, packed cubic pieces and the verify text. The shapes are
 * simple ones with known equations, an ellipse as kind 3 and a parabola as kind 4, so results can
 * be tested against the equation rather than against stored output. Curve data lives in a local
 * plane, and tests that use a tilted frame show which calls work in world coordinates. The helpers
 * decode packed pieces and verify text on their own, without going back through the conic.
 */
#include "entities/curves/ZVConic.h"

#include "tests/support/ZVPartFixture.h"
#include "core/curves/ZVConicMath.h"
#include "entities/solids/ZVEllipseEdge.h"
#include "platform/objstore/ZVStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using ZVConicFormsTest = ZVEntityTestFixture;

namespace {

// The semi-axes are a along x and b along y, centred on the local origin.
g_array<double> Ellipse(double a, double b) {
    g_array<double> c;
    ZVConicMath::GenEllipse(0, a, b, ZVCoord(0, 0, 0), c);
    return c;
}

// y = x^2 / 4 for x from -2 to 2 (x = 4u - 2).
g_array<double> Parabola() { return {0, 4, -2, 4, -4, 1, 0, 0, 1}; }

// The result is in the local plane, unlike World. The bound lets status 76 through as well as 0,
// since the point is wanted at the very ends of the range.
ZVCoord Local(const ZVConic& c, double t) {
    ZVCoord p;
    EXPECT_LE(c.LocalEvaluate(false, false, 1, t, &p, nullptr, nullptr, nullptr), 76);
    return p;
}

// A packed piece at s (x, y in the local plane).
ZVCoord PackedPoint(const double* piece, bool withZ, double s) {
    // Each coordinate is a cubic with four coefficients, highest power first, evaluated by
    // Horner's rule.
    auto cubic = [s](const double* c) { return ((c[0] * s + c[1]) * s + c[2]) * s + c[3]; };
    // The weight comes after the coordinates, at 8 without z and at 12 with it, so a piece takes
    // 12 or 16 doubles. The pieces are rational: every coordinate must be divided by this weight.
    const double w = cubic(piece + (withZ ? 12 : 8));
    return ZVCoord(cubic(piece) / w, cubic(piece + 4) / w, withZ ? cubic(piece + 8) / w : 0.0);
}

}  // namespace

// The picks lie on or off the curve and the nearest curve point becomes the new end. The search
// covers the whole curve, not just the visible part: an arc ending at 0.4 can be stretched to 0.5.
// On the parabola x = 4u - 2, so x = 1 gives u = 0.75.
TEST_F(ZVConicFormsTest, EndsFollowTheNearestCurvePoint) {
    // Ellipse 2 x 1: turn fraction 0.25 is (0, 1), 0.5 is (-2, 0), 0.75 is (0, -1).
    struct Case {
        const char* name;
        unsigned char kind;
        // A start larger than the end means that the arc passes the origin of the parameter, as in
        // 0.75 to 0.25.
        double start, end;
        bool setStart;
        ZVCoord pick;
        double wantStart, wantEnd;
    };
    const Case cases[] = {
        {"whole ellipse, start", 3, 0, 1, true, {0, 1.2, 0}, 0.25, 1},
        {"arc, start inside it", 3, 0.1, 0.4, true, {0, 1.1, 0}, 0.25, 0.4},
        {"arc, end beyond it", 3, 0.1, 0.4, false, {-2.3, 0, 0}, 0.1, 0.5},
        {"arc through the origin, end beyond it", 3, 0.75, 0.25, false, {-2.3, 0, 0}, 0.75, 0.5},
        {"parabola, start", 4, 0, 1, true, {1, 0.25, 0}, 0.75, 1},
        {"parabola, end", 4, 0, 1, false, {-1, 0.25, 0}, 0, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVStore store;
        ZVConic* conic = store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), c.kind, c.start, c.end,
                                               c.kind == 3 ? Ellipse(2, 1) : Parabola());
        ZVCoord pick = c.pick;
        // The picks are written in the local plane, but the two setters expect world points.
        conic->ToWorld(pick);
        EXPECT_EQ(c.setStart ? conic->SetStartPoint(pick) : conic->SetEndPoint(pick), 0);
        // Both ends are checked in each case, because setting one must leave the other where it
        // was.
        EXPECT_NEAR(conic->GetStart(), c.wantStart, 1e-6);
        EXPECT_NEAR(conic->GetEnd(), c.wantEnd, 1e-6);
    }
}

TEST_F(ZVConicFormsTest, EndFromPointOnABrokenConicReportsTheFailureAndKeepsTheEnd) {
    ZVStore store;
    g_array<double> broken = Ellipse(2, 1);
    // One coefficient short, the array no longer describes a curve, so no nearest point can be
    // found.
    broken.pop_back();
    ZVConic* conic = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 3, 0.1, 0.4, broken);
    EXPECT_NE(conic->SetStartPoint(ZVCoord(0, 1, 0)), 0);
    // An exact comparison: the start must be untouched, not merely close.
    EXPECT_EQ(conic->GetStart(), 0.1);
}

// With semi-axes a and b the equation is b^2 x^2 + a^2 y^2 - a^2 b^2 = 0. The flat case has a = 3
// and b = 1.5, giving 2.25, 9 and -20.25.
TEST_F(ZVConicFormsTest, CentreNormalAndAxisGiveTheEllipseInItsOwnFrame) {
    struct Case {
        const char* name;
        ZVCoord centre, normal, major;
        double ratio;
    };
    const Case cases[] = {
        {"flat", {1, 2, 3}, {0, 0, 2}, {3, 0, 0}, 0.5},
        {"standing", {-1, 0, 4}, {0, 1, 0}, {0, 0, 2}, 0.25},
        {"tilted", {0, 0, 0}, {1, 1, 1}, {1, -1, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> q;
        ZVMatrix frame;
        ZVConic::GetEllipseZOLVENForm(c.centre, c.normal, c.major, c.ratio, q, frame);
        const double a = c.major.Magnitude(), b = a * c.ratio;
        ASSERT_EQ(q.size(), 6u);
        // x^2 comes first, y^2 third and the constant last in the six coefficients.
        EXPECT_NEAR(q[0], b * b, 1e-12);
        EXPECT_NEAR(q[2], a * a, 1e-12);
        EXPECT_NEAR(q[5], -a * a * b * b, 1e-12);
        ZVCoord onMajor(a, 0, 0), onMinor(0, b, 0), up(0, 0, 1);
        // These checks must come before the frame is applied, since Multiply changes the point in
        // place and the equation holds only in local coordinates.
        EXPECT_NEAR(ZVConicMath::ImplicitValue(q, onMajor), 0, 1e-12);
        EXPECT_NEAR(ZVConicMath::ImplicitValue(q, onMinor), 0, 1e-12);
        frame.Multiply(onMajor);
        ExpectNear(onMajor, c.centre + c.major);
        frame.VectorMultiply(up);
        // The normals passed in have lengths 2, 1 and the root of 3; the frame's z axis must come
        // out with length 1 for each of them.
        ZVCoord n = c.normal;
        n.Normalize();
        ExpectNear(up, n);
    }
}

// The longer axis is reported as the major one whichever local axis it lies on. With semi-axes 1
// and 3 it is the y axis of length 3, and the ratio is 1/3 rather than 3.
TEST_F(ZVConicFormsTest, ModellerDescriptionOfAnEllipseIsInWorldCoordinates) {
    struct Case {
        const char* name;
        double a, b, start, end;
        ZVCoord localMajor;
        double ratio;
    };
    const Case cases[] = {
        {"first axis major", 2, 1, 0.1, 0.6, {2, 0, 0}, 0.5},
        {"second axis major", 1, 3, 0.7, 0.2, {0, 3, 0}, 1.0 / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVStore store;
        ZVConic* conic =
            store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, c.start, c.end, Ellipse(c.a, c.b));
        ZVCoord centre, normal, major, s, e;
        double ratio = 0;
        ASSERT_EQ(conic->GetEllipseACISForm(centre, normal, major, ratio, s, e), 0);
        ZVCoord wantCentre(0, 0, 0), wantMajor = c.localMajor, wantNormal(0, 0, 1);
        conic->ToWorld(wantCentre);
        conic->VectorToWorld(wantMajor);
        conic->VectorToWorld(wantNormal);
        ExpectNear(centre, wantCentre);
        ExpectNear(normal, wantNormal);
        // The major axis may point either way along its line, so the sign of the product is
        // ignored.
        EXPECT_NEAR(std::fabs(major.Dot(wantMajor)), wantMajor.MagnitudeSq(), 1e-9);
        EXPECT_NEAR(ratio, c.ratio, 1e-12);
        // The end points are those of the visible part, so for 0.7 to 0.2 they are also taken in
        // the direction through the origin.
        ExpectNear(s, World(*conic, 0));
        ExpectNear(e, World(*conic, 1));
    }
    ZVStore store;
    ZVConic* para = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 4, 0.0, 1.0, Parabola());
    ZVCoord centre, normal, major, s, e;
    double ratio = 0;
    // A parabola has no centre or axis ratio to report, and is refused with 79.
    EXPECT_EQ(para->GetEllipseACISForm(centre, normal, major, ratio, s, e), 79);
}

// An ellipse is packed as two halves, each of length 1 in the breaks, counted from the half in
// which the arc begins. For 0.3 to 0.2 the arc starts at 2 * 0.3 = 0.6, crosses into the second
// half at 1, is back at the origin at 2 and stops at 2 + 2 * 0.2 = 2.4: three pieces.
TEST_F(ZVConicFormsTest, VisiblePartAsPackedPiecesTracesTheArc) {
    struct Case {
        const char* name;
        unsigned char kind;
        double start, end;
        int count;
        double breaks[4];
    };
    const Case cases[] = {
        {"whole ellipse", 3, 0, 1, 2, {0, 1, 2, 0}},
        {"in the first half", 3, 0.1, 0.4, 1, {0.2, 0.8, 0, 0}},
        {"in the second half", 3, 0.6, 0.9, 1, {0.2, 0.8, 0, 0}},
        {"across the halves", 3, 0.25, 0.75, 2, {0.5, 1, 1.5, 0}},
        {"through the origin, second to first", 3, 0.75, 0.25, 2, {0.5, 1, 1.5, 0}},
        {"through the origin within the first", 3, 0.3, 0.2, 3, {0.6, 1, 2, 2.4}},
        {"through the origin within the second", 3, 0.8, 0.6, 3, {0.6, 1, 2, 2.2}},
        {"closed from inside the first half", 3, 0.4, 0.4, 3, {0.8, 1, 2, 2.8}},
        {"parabola", 4, 0, 1, 1, {0, 1, 0, 0}},
    };
    for (bool withZ : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withZ ? ", with z" : ""));
            ZVStore store;
            ZVConic* conic = store.create<ZVConic>(nullptr, ZVEntityAttrib(), c.kind, c.start, c.end,
                                                   c.kind == 3 ? Ellipse(2, 1) : Parabola());
            double packed[ZVConic::kPackedSize];
            // The packed halves are the input of the next conversion, which must be told the same
            // withZ or it would read them with the wrong stride.
            ASSERT_EQ(conic->UnpackCoeffs(packed, withZ), 0);
            double out[ZVConic::kVisibleSize];
            // There is one more break than there are pieces, so three pieces fill the array; with
            // fewer, the entries left over are not compared.
            double breaks[4] = {-1, -1, -1, -1};
            int count = 0;
            ASSERT_EQ(conic->CvtConicToNPbs(packed, out, count, withZ, &breaks), 0);
            ASSERT_EQ(count, c.count);
            for (int i = 0; i <= count; ++i) EXPECT_NEAR(breaks[i], c.breaks[i], 1e-12) << i;
            const int stride = withZ ? 16 : 12;
            // Each piece is cut to its visible part and runs from 0 to 1 again. The first must
            // begin and the last must finish at the arc's ends, and neighbours must meet, which
            // also fixes the order of the pieces.
            ExpectNear(PackedPoint(out, withZ, 0), Local(*conic, 0));
            ExpectNear(PackedPoint(out + (count - 1) * stride, withZ, 1), Local(*conic, 1));
            for (int i = 1; i < count; ++i)
                ExpectNear(PackedPoint(out + i * stride, withZ, 0), PackedPoint(out + (i - 1) * stride, withZ, 1));
            // Every sampled point lies on the curve.
            for (int i = 0; i < count; ++i)
                for (double s : {0.3, 0.7}) {
                    const ZVCoord p = PackedPoint(out + i * stride, withZ, s);
                    // Tested against the equations x^2 / 4 + y^2 = 1 and y - x^2 / 4 = 0, so the
                    // check does not depend on how the piece is parametrised.
                    const double x = p.x(), y = p.y();
                    EXPECT_NEAR(c.kind == 3 ? x * x / 4 + y * y : y - x * x / 4, c.kind == 3 ? 1 : 0, 1e-9);
                }
        }
    }
    ZVStore store;
    // The parabola's nine numbers are three each for x, y and the weight; dropping the last leaves
    // the weight incomplete.
    g_array<double> broken = Parabola();
    broken.pop_back();
    double packed[ZVConic::kPackedSize];
    EXPECT_EQ(store.create<ZVConic>(nullptr, ZVEntityAttrib(), 4, 0.0, 1.0, broken)->UnpackCoeffs(packed, false), 29);
}

// Looking at the end points alone would miss an extreme. The upper half of the ellipse runs
// between (2, 0) and (-2, 0) and reaches y = 1 only in between; the parabola's ends are both at y
// = 1 and its lowest point 0 is inside.
TEST_F(ZVConicFormsTest, PackedPieceExtentIncludesItsTurningPoints) {
    struct Case {
        const char* name;
        unsigned char kind;
        int piece;
        double xmin, ymin, xmax, ymax;
    };
    const Case cases[] = {
        {"upper half of an ellipse", 3, 0, -2, 0, 2, 1},
        {"lower half of an ellipse", 3, 1, -2, -1, 2, 0},
        {"parabola through its vertex", 4, 0, -2, 0, 2, 1},
    };
    for (bool withZ : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withZ ? ", with z" : ""));
            ZVStore store;
            ZVConic* conic = store.create<ZVConic>(nullptr, ZVEntityAttrib(), c.kind, 0.0, 1.0,
                                                   c.kind == 3 ? Ellipse(2, 1) : Parabola());
            double packed[ZVConic::kPackedSize];
            ASSERT_EQ(conic->UnpackCoeffs(packed, withZ), 0);
            double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
            // The second half of the ellipse starts one piece further on, which is 12 or 16
            // doubles depending on z.
            EXPECT_EQ(ZVConic::ConSegBBox(packed + c.piece * (withZ ? 16 : 12), withZ, xmin, ymin, xmax, ymax), 0);
            EXPECT_NEAR(xmin, c.xmin, 1e-12);
            EXPECT_NEAR(ymin, c.ymin, 1e-12);
            EXPECT_NEAR(xmax, c.xmax, 1e-12);
            EXPECT_NEAR(ymax, c.ymax, 1e-12);
        }
    }
}

namespace {

// Verify rows by text number. The tests run without the language texts, so each row reads
// "[missing text <id>] <values> <line>"; a point's rows carry 10 before each coordinate.
std::vector<std::vector<double>> Rows(const std::string& text, int id) {
    std::vector<std::vector<double>> rows;
    const std::string key = "[missing text " + std::to_string(id) + "]";
    // The search moves on by one character after each hit, so repeated rows are collected in the
    // order of the text.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        std::vector<double> values;
        std::size_t pos = at + key.size();
        const std::size_t stop = text.find('\n', pos);
        while (pos < stop) {
            char* next = nullptr;
            const double v = std::strtod(text.c_str() + pos, &next);
            // strtod consumes nothing when the next thing is not a number, such as the bracket
            // that opens the following row. Leaving here avoids looping on the same position.
            if (next == text.c_str() + pos) break;
            // The row's own line number is collected too, as the last entry, so callers index
            // values from the front.
            values.push_back(v);
            pos = static_cast<std::size_t>(next - text.c_str());
        }
        rows.push_back(values);
    }
    return rows;
}

// The world points written under a heading: the X, Y and Z rows that follow each occurrence.
std::vector<ZVCoord> Points(const std::string& text, int heading) {
    std::vector<ZVCoord> out;
    // Including the line end matches the number only where it stands alone as a heading, not where
    // values follow it.
    const std::string key = "[missing text " + std::to_string(heading) + "]\r\n";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        // Cutting the text at the heading makes the first X, Y and Z rows found the ones that
        // belong to it.
        const std::string rest = text.substr(at + key.size());
        const auto x = Rows(rest, 548), y = Rows(rest, 549), z = Rows(rest, 550);
        if (x.empty() || y.empty() || z.empty()) break;
        // Index 1 skips the 10 that precedes the coordinate.
        out.emplace_back(x[0].at(1), y[0].at(1), z[0].at(1));
    }
    return out;
}

std::string VerifyText(ZVConic& c) {
    std::string text;
    int line = 1;
    EXPECT_EQ(c.OnVerifyEntity(text, line), 0);
    return text;
}

}  // namespace

TEST_F(ZVConicFormsTest, VerifyTextDescribesEachKind) {
    // Values come at six significant digits.
    ZVStore store;
    // y = x^2 / 4: vertex at the origin, focus (0, 1), directrix y = -1.
    {
        ZVConic* para = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 4, 0.0, 1.0, Parabola());
        const std::string text = VerifyText(*para);
        EXPECT_NE(text.find("[missing text 535]"), std::string::npos);
        // The curve as x^2 - 4y = 0, in the order x^2, xy, y^2, x, y, constant.
        const double implicit[6] = {1, 0, 0, 0, -4, 0};
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(Rows(text, 503 + k).at(0).at(0), implicit[k], 1e-5) << k;
        EXPECT_NEAR(Rows(text, 515).at(0).at(0), 1, 1e-12);
        ASSERT_EQ(Points(text, 562).size(), 1u);
        ExpectNear(Points(text, 562)[0], ZVCoord(0, 0, 0), 1e-5);
        ASSERT_EQ(Points(text, 522).size(), 1u);
        ExpectNear(Points(text, 522)[0], ZVCoord(0, 1, 0), 1e-5);
        // The directrix as a line: 0x + 1y + 1 = 0. The last of the four values, 2, equals the
        // distance from it to the focus.
        EXPECT_NEAR(Rows(text, 558).at(0).at(0), 0, 1e-5);
        EXPECT_NEAR(Rows(text, 559).at(0).at(0), 1, 1e-5);
        EXPECT_NEAR(Rows(text, 560).at(0).at(0), 1, 1e-5);
        EXPECT_NEAR(Rows(text, 561).at(0).at(0), 2, 1e-5);
    }
    // x^2 / 4 - y^2 = 1, right branch: vertices (+-2, 0), foci (+-sqrt 5, 0), asymptotes y = +-x / 2.
    {
        // The entity starts as a parabola and becomes a hyperbola through SetQuadratic. Both ends
        // satisfy the new equation: 2.5^2 - 4 * 0.75^2 - 4 = 6.25 - 2.25 - 4 = 0.
        ZVConic* hyper = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 4, 0.0, 1.0, Parabola());
        ASSERT_EQ(hyper->SetQuadratic(ZVCoord(2.5, 0.75, 0), ZVCoord(2.5, -0.75, 0), {1, 0, -4, 0, 0, -4}), 0);
        ASSERT_EQ(hyper->GetType(), ZVConic::Hyperbola);
        const std::string text = VerifyText(*hyper);
        EXPECT_NE(text.find("[missing text 523]"), std::string::npos);
        EXPECT_NEAR(Rows(text, 505).at(0).at(0), -4, 1e-5);
        EXPECT_NEAR(Rows(text, 508).at(0).at(0), -4, 1e-5);
        // The eccentricity: the focal distance sqrt(4 + 1) over the semi-axis 2.
        EXPECT_NEAR(Rows(text, 515).at(0).at(0), std::sqrt(5.0) / 2, 1e-5);
        const auto vertices = Points(text, 562), foci = Points(text, 522);
        ASSERT_EQ(vertices.size(), 2u);
        ASSERT_EQ(foci.size(), 2u);
        // Which vertex comes first is left open; the sum of 0 shows that the two lie on opposite
        // sides.
        EXPECT_NEAR(std::fabs(vertices[0].x()), 2, 1e-5);
        EXPECT_NEAR(vertices[0].x() + vertices[1].x(), 0, 1e-5);
        EXPECT_NEAR(std::fabs(foci[0].x()), std::sqrt(5.0), 1e-5);
        EXPECT_NEAR(foci[0].y(), 0, 1e-5);
        // These are the full axis lengths, twice the semi-axes 2 and 1.
        EXPECT_NEAR(Rows(text, 563).at(0).at(0), 4, 1e-5);
        EXPECT_NEAR(Rows(text, 564).at(0).at(0), 2, 1e-5);
        ExpectNear(Points(text, 501).at(0), ZVCoord(0, 0, 0), 1e-5);
        ASSERT_EQ(Points(text, 568).size(), 1u);
        EXPECT_NEAR(std::fabs(Points(text, 568)[0].y()), 1, 1e-5);
        // Each asymptote line a*x + b*y + c = 0 holds the centre and a point of slope +-1/2.
        const auto a = Rows(text, 565), b = Rows(text, 566), c = Rows(text, 567);
        ASSERT_EQ(a.size(), 2u);
        double slopes = 0;
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(c[k][0], 0, 1e-5);
            EXPECT_NEAR(std::hypot(a[k][0], b[k][0]), 1, 1e-5);
            // Each slope is 0.5 in size, so a sum of 0 proves that one rises and the other falls
            // instead of the same line being written twice.
            slopes += -a[k][0] / b[k][0];
            EXPECT_NEAR(std::fabs(-a[k][0] / b[k][0]), 0.5, 1e-5);
        }
        EXPECT_NEAR(slopes, 0, 1e-5);
    }
    // Semi-axes 1 along x and 2 along y: the foci lie on y at +-sqrt 3.
    {
        ZVConic* ellipse = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 3, 0.0, 1.0, Ellipse(1, 2));
        const std::string text = VerifyText(*ellipse);
        EXPECT_NE(text.find("[missing text 516]"), std::string::npos);
        const auto foci = Points(text, 522);
        ASSERT_EQ(foci.size(), 2u);
        EXPECT_NEAR(foci[0].x(), 0, 1e-5);
        EXPECT_NEAR(std::fabs(foci[0].y()), std::sqrt(3.0), 1e-5);
        EXPECT_NEAR(foci[0].y() + foci[1].y(), 0, 1e-5);
        EXPECT_NEAR(Rows(text, 500).at(0).at(0), 0, 1e-5);
        EXPECT_NEAR(Rows(text, 513).at(0).at(0), 0, 1e-5);
        // The focal distance sqrt(4 - 1) over the longer semi-axis 2.
        EXPECT_NEAR(Rows(text, 515).at(0).at(0), std::sqrt(3.0) / 2, 1e-5);
    }
}

TEST_F(ZVConicFormsTest, EllipseEdgeFromAnEquationIsMadeOnlyForAnEllipse) {
    struct Case {
        const char* name;
        std::vector<double> implicit;
        bool made;
    };
    // x^2 / 4 + y^2 = 1 and x^2 / 4 - y^2 = 1, both through (2, 0).
    const Case cases[] = {
        {"ellipse", {1, 0, 4, 0, 0, -4}, true},
        {"hyperbola", {1, 0, -4, 0, 0, -4}, false},
        {"too few coefficients", {1, 0, 4, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVStore store;
        const ZVMatrix frame = TiltedFrame();
        ZVCoord start(2, 0, 0), end(0, 1, 0);
        frame.Multiply(start);
        frame.Multiply(end);
        // The frame and the end points are in world coordinates, while the equation is read in the
        // frame's local plane.
        ZVEllipseEdge* edge =
            ZVEllipseEdge::FromQuadratic(store, nullptr, ZVEntityAttrib(), frame, start, end, c.implicit, true);
        EXPECT_EQ(edge != nullptr, c.made);
        // A refused equation must leave no half-made entity behind in the store.
        EXPECT_EQ(store.live_count(), c.made ? 1u : 0u);
        if (!edge) continue;
        EXPECT_EQ(edge->GetType(), ZVConic::Ellipse);
        EXPECT_TRUE(edge->IsSolidFlowline());
        // The edge must run from the given start to the given end, not the other way round.
        ExpectNear(World(*edge, 0), start, 1e-7);
        ExpectNear(World(*edge, 1), end, 1e-7);
    }
}
