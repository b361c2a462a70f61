// ZVConic: transforms, macro export, verify text, browser rows, repair and modeller edges.
#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVModellerTolerance.h"
#include "core/curves/ZVNurbsFit.h"
#include "entities/curves/ZVConic.h"
#include "core/curves/ZVConicMath.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/structure/ZVLevel.h"
#include "entities/object/detail/ZVModellerReport.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kTiny = 4.440892098500626e-16;  // 2^-51
// OnCleanObject resets a coefficient to zero once its magnitude reaches this limit.
constexpr double kMaxCoefficient = 1e10;

}  // namespace

// Takes no backup itself, so callers must have called backup_geometry first. The order inside
// matters: the new matrix has to be in place before FromWorld, and the new coefficients before the
// angles are turned into parameters.
int ZVConic::SetEllipseAxes(const ZVCoord& centre, const ZVCoord& firstEnd, const ZVCoord& secondEnd,
                            const ZVCoord& startPoint, const ZVCoord& endPoint, bool closed) {
    ZVMatrix frame;
    if (ZVMath::MatrixThreePoints(centre, firstEnd, secondEnd, frame) != 0) return kZVInvalid;
    if (SetNetMatrix(frame, true) != 0) return kZVInvalid;
    g_array<double> coeffs;
    // The frame has its origin at the centre and x towards firstEnd, so the ellipse is generated
    // unrotated about the local origin.
    ZVConicMath::GenEllipse(0, (firstEnd - centre).Magnitude(), (secondEnd - centre).Magnitude(), ZVCoord(0, 0, 0),
                            coeffs);
    coeffs_ = coeffs;
    ZVCoord s = startPoint, e = endPoint;
    FromWorld(s);
    FromWorld(e);
    start_ = ComputeParamAtAngle(std::atan2(s.y(), s.x()));
    // A closed ellipse gets identical ends, which reads as a full turn. Computing the end
    // separately could differ by rounding and leave a tiny arc instead.
    end_ = closed ? start_ : ComputeParamAtAngle(std::atan2(e.y(), e.x()));
    return 0;
}

// Follows the images of the local origin and unit axes to find the new frame, then adapts the
// coefficients where the map changes shape. points receives the world ends from before the change
// and points2 those from after it, one point for a closed curve and two for an open one.
int ZVConic::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                   std::vector<ZVCoord>* points2) {
    const size_t expected = kind_ == Ellipse ? 15 : 9;
    if (coeffs_.size() != expected) return kZVInvalid;
    auto ends = [this](ZVCoord& s, ZVCoord& e) {
        (void)Evaluate(false, false, 1, 0.0, nullptr, &s);
        (void)Evaluate(false, false, 1, 1.0, nullptr, &e);
    };
    // The old ends and the closed state are read before anything changes, since they cannot be
    // recovered afterwards.
    ZVCoord oldStart, oldEnd;
    ends(oldStart, oldEnd);
    const bool wasClosed = Closed();
    ZVMatrix net;
    GetNetMatrix(net);
    ZVCoord o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    // Each point goes through the entity matrix first and the transform second, giving the world
    // positions of the plane's origin and of its unit x and y points.
    for (ZVCoord* c : {&o, &x, &y}) {
        net.Multiply(*c);
        world.Multiply(*c);
    }
    switch (type) {
    case ZVS::Rigid:
        if (const int r = ZVEntity::XForm(world, type, nullptr, nullptr); r != 0) return r;
        break;
    case ZVS::Mirror: {
        ZVMatrix frame;
        // A mirror keeps lengths and right angles, so a frame through the mirrored points carries
        // the whole change and the coefficients stay as they are. Local (2, 1) still lands two
        // steps along the new x and one along the new y.
        if (ZVMath::MatrixThreePoints(o, x, y, frame) != 0) return kZVInvalid;
        backup_geometry();
        if (SetNetMatrix(frame, false) != 0) return kZVInvalid;
        break;
    }
    case ZVS::Scale:
    case ZVS::NonUniform:
    case ZVS::Project: {
        // An affine map takes the plane of the conic to a plane and each rational quadratic piece to
        // one: in the new plane's frame the numerators are mapped by the 2x2 part, the weights stay.
        const ZVCoord ex = x - o, ey = y - o;
        // Rejects a map that flattens the plane to a line, for example a projection seen edge on.
        // The limit grows with the size of the axes: for unit axes it is 3e-12. The negated form
        // also catches NaN.
        if (!(ex.Cross(ey).Magnitude() > 1e-12 * (1 + ex.MagnitudeSq() + ey.MagnitudeSq()))) return kZVInvalid;
        ZVMatrix frame;
        if (ZVMath::MatrixThreePoints(o, x, y, frame) != 0) return kZVInvalid;
        ZVCoord ux = ex;
        ux.Normalize();
        // Removes from ey its part along ux, which leaves the frame's y direction. The map is then
        // upper triangular: ex = (2, 0, 0) and ey = (1, 3, 0) give a = 2, b = 1, c = 3, and local
        // (1, 1) goes to (3, 3), which is ex + ey.
        ZVCoord uy = ey - ux * ey.Dot(ux);
        uy.Normalize();
        const double a = ex.Magnitude(), b = ey.Dot(ux), c = ey.Dot(uy);
        g_array<double> mapped = coeffs_;
        const auto mapPiece = [&](double* xs, double* ys) {
            for (int k = 0; k < 3; ++k) {
                // Both old values are read first, because xs[k] is overwritten before ys[k] is
                // computed. No translation is needed, since the new frame's origin is the image of
                // the old one.
                const double px = xs[k], py = ys[k];
                xs[k] = a * px + b * py;
                ys[k] = c * py;
            }
        };
        mapPiece(&mapped[0], &mapped[3]);
        if (kind_ == Ellipse) mapPiece(&mapped[9], &mapped[12]);
        // The checks that can refuse the transform outright come before the backup. From here on
        // the matrix and coefficients change together.
        backup_geometry();
        if (SetNetMatrix(frame, false) != 0) return kZVInvalid;
        coeffs_ = mapped;
        if (kind_ == Ellipse) {
            // Back to axis form: the mapped halves trace centre + f1 cos(q) + f2 sin(q) with conjugate
            // half-diameters f1, f2; the axes are at the angle that makes them perpendicular.
            ZVCoord centre, p0, q;
            ZVConicMath::GetEllipse(coeffs_, centre, p0, q);
            const ZVCoord f1 = p0 - centre, f2 = q - centre;
            // The axes are where a1 and a2 are perpendicular, which gives tan(2*t0) = 2*f1.f2 /
            // (f1² - f2²). For f1 = (2, 1) and f2 = (1, 2), t0 is 45 degrees, and a1 lies along
            // (1, 1) and a2 along (-1, 1).
            const double t0 = 0.5 * std::atan2(2 * f1.Dot(f2), f1.Dot(f1) - f2.Dot(f2));
            const ZVCoord a1 = f1 * std::cos(t0) + f2 * std::sin(t0), a2 = f2 * std::cos(t0) - f1 * std::sin(t0);
            ZVCoord s, e;
            // The ends must be evaluated now, while the mapped coefficients still match the old
            // start and end fractions. SetEllipseAxes replaces all of these and finds the
            // fractions again from the points.
            ends(s, e);
            ZVCoord cw = centre, e1 = centre + a1, e2 = centre + a2;
            // SetEllipseAxes replaces the entity matrix, so the axis points are handed over in
            // world coordinates.
            for (ZVCoord* p : {&cw, &e1, &e2}) ToWorld(*p);
            if (SetEllipseAxes(cw, e1, e2, s, e, wasClosed) != 0) return kZVInvalid;
        }
        break;
    }
    default: return kZVInvalid;
    }
    // Runs once the matrix, coefficients and ends agree with each other. The failure returns above
    // skip it.
    UpdateAll();
    const bool closed = Closed();
    if (points) {
        points->push_back(oldStart);
        if (!wasClosed) points->push_back(oldEnd);
    }
    if (points2) {
        ZVCoord s, e;
        ends(s, e);
        points2->push_back(s);
        if (!closed) points2->push_back(e);
    }
    return 0;
}

std::string ZVConic::GetTypeString() const { return ZVWinApp::LoadString(305); }

int ZVConic::Export(ZVStdioFile* file, unsigned char flag, int option) {
    // The base writes its block first, because the equation that follows is in local coordinates
    // and needs the matrix to place it. The two end points are world coordinates, of which only x
    // and y are written.
    ZVEntity::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    ZVCoord s, e;
    std::vector<double> q;
    GetQuadratic(s, e, q);
    const ZVLevel* level = GetLevel();
    auto n = [](double v) { return FormatMacroNumber(v, 0); };
    auto i = [](int v) { return std::to_string(v); };
    // The attributes as the user sees them (net colour, style, pen and width); the group code's high
    // byte is the group, its low byte the sub-group.
    const std::string text = "CONIC " + n(q[0]) + ", " + n(q[1]) + ", " + n(q[2]) + ", " + n(q[3]) + ", " + n(q[4]) +
                             ", " + n(q[5]) + ", \\\n      " + n(s.x()) + ", " + n(s.y()) + ", " + n(e.x()) + ", " +
                             n(e.y()) + ", , 9, " + (level ? level->GetZVMLLevelName() : std::string()) + ", " +
                             i(GetNetColor()) + ", " + i(GetNetStyle()) + ", " + i(GetGroup() >> 8) + ", " +
                             i(GetGroup() & 0xFF) + ", " + i(GetNetPen()) + ", " + i(GetNetWidth()) + "\n\n";
    file->WriteString(text);
    return -1;
}

namespace {

// The line a*x + b*y + c = 0 through p along d in the conic's plane, (a, b) of unit length.
void LineThrough(const ZVCoord& p, const ZVCoord& d, double out[3]) {
    // d must have some length in x and y, since it is the divisor. The line through (0, 1) along
    // (1, 0) gives 0, 1, -1, that is y = 1.
    const double len = std::hypot(d.x(), d.y());
    out[0] = -d.y() / len;
    out[1] = d.x() / len;
    out[2] = -(out[0] * p.x() + out[1] * p.y());
}

}  // namespace

int ZVConic::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    ZVCoord s, e;
    std::vector<double> q;
    GetQuadratic(s, e, q);
    // An unknown kind has no heading, but its end points and equation are still listed.
    const unsigned heading = kind_ == Ellipse ? 516 : kind_ == Parabola ? 535 : kind_ == Hyperbola ? 523 : 0;
    if (heading != 0) text += ZVWinApp::LoadString(heading) + "\r\n";
    AddVerifyValues(text, 540, 548, 10, s, line);
    AddVerifyValues(text, 541, 551, 10, WorldToCPlaneDisplay(s), line);
    AddVerifyValues(text, 517, 548, 10, e, line);
    AddVerifyValues(text, 518, 551, 10, WorldToCPlaneDisplay(e), line);
    text += ZVWinApp::LoadString(557) + "\r\n";
    // Divided by A as it was before the loop: q[0] itself becomes 1 on the way.
    if (const double a0 = q[0]; std::fabs(a0) > kTiny)
        for (double& v : q) v /= a0;
    // The labels for A..F have consecutive string numbers, so the index selects both the label and
    // the value.
    for (int k = 0; k < 6; ++k) AddVerifyValue(text, 503 + k, q[k], line);
    // The equation's own axes: u and v turned by the angle that removes its xy term. Points are shown
    // in world coordinates; lines are given in the conic's plane.
    std::vector<double> n = q;
    ZVCoord c;
    double angle = 0, na = 0, nb = 0, nc = 0;
    // Works on the copy n, so the coefficients in q stay as printed. The parabola and hyperbola
    // sections run only if the kind found here agrees with the stored one, because they rely on
    // na, nb and nc.
    const int found = ZVConicMath::NormalizeConic(n, c, angle, &na, &nb, &nc);
    const ZVCoord u(std::cos(angle), std::sin(angle), 0), v(-std::sin(angle), std::cos(angle), 0);
    // The point is taken by value, so the conversion to world coordinates does not disturb the
    // local points that later lines still use.
    auto point = [&](unsigned id, ZVCoord p) {
        ToWorld(p);
        AddVerifyValues(text, id, 548, 10, p, line);
    };
    auto axisAngle = [&] {
        AddVerifyValue(text, 500, angle * 180 / ZVMath::PI, line);
        AddVerifyValue(text, 513, angle, line);
    };
    if (kind_ == Ellipse && coeffs_.size() == 15) {
        ZVCoord centre, firstEnd, secondEnd;
        ZVConicMath::GetEllipse(coeffs_, centre, firstEnd, secondEnd);
        // The far end of each axis is the near end reflected through the centre.
        const ZVCoord firstOther = centre * 2 - firstEnd, secondOther = centre * 2 - secondEnd;
        const double a = (firstEnd - centre).Magnitude(), b = (secondEnd - centre).Magnitude();
        const double major = std::max(a, b), minor = std::min(a, b);
        // Eccentricity: half-axes 5 and 3 give sqrt(1 - 9/25) = 0.8. The test on major avoids
        // dividing by zero for a collapsed ellipse.
        AddVerifyValue(text, 515, major > 0 ? std::sqrt(1 - (minor * minor) / (major * major)) : 0.0, line);
        axisAngle();
        point(530, firstEnd);
        point(528, firstOther);
        AddVerifyValue(text, 529, 2 * a, line);
        point(533, secondEnd);
        point(531, secondOther);
        AddVerifyValue(text, 532, 2 * b, line);
        // The foci lie on the longer axis at sqrt(major² - minor²) from the centre. With half-axes
        // 5 and 3 that is 4, so the axis vector is scaled by 4/5.
        ZVCoord toFocus = a >= b ? firstEnd - centre : secondEnd - centre;
        if (major > 0) toFocus *= std::sqrt(major * major - minor * minor) / major;
        point(522, centre + toFocus);
        point(522, centre - toFocus);
        point(501, centre);
        text += ZVWinApp::FormatString(593, {ZVWinApp::LoadString(Closed() ? 951 : 952)});
        text += "\r\n";
    } else if (kind_ == Parabola && found == Parabola) {
        // Normalised as b*y'^2 + c*x' = 0 (a = 0) or a*x'^2 + c*y' = 0 (b = 0) about the vertex; the
        // focus lies p along the axis, the directrix p behind the vertex.
        const ZVCoord axis = na == 0 ? u : v;
        // Takes the squared term's coefficient as 1, so that y'² = -nc*x' = 4*p*x'. An nc of -8
        // gives p = 2, and the sign of p tells which way the parabola opens along the axis.
        const double p = -nc / 4;
        AddVerifyValue(text, 515, 1.0, line);
        axisAngle();
        point(562, c);
        point(522, c + axis * p);
        AddVerifyValue(text, 558, axis.x(), line);
        AddVerifyValue(text, 559, axis.y(), line);
        // The directrix is axis.x*x + axis.y*y + d = 0 through the point p behind the vertex. With
        // the vertex at (3, 0), the axis along x and p = 2, d is -1, the line x = 1.
        AddVerifyValue(text, 560, p - (axis.x() * c.x() + axis.y() * c.y()), line);
        AddVerifyValue(text, 561, 2 * std::fabs(p), line);
    } else if (kind_ == Hyperbola && found == Hyperbola) {
        // Normalised as a*x'^2 + b*y'^2 + c = 0 about the centre; the transverse axis is the one
        // the curve crosses.
        const bool alongU = -nc / na > 0;
        const double ta = std::sqrt(alongU ? -nc / na : -nc / nb), cb = std::sqrt(alongU ? nc / nb : nc / na);
        const ZVCoord tu = alongU ? u : v, cv = alongU ? v : u;
        AddVerifyValue(text, 515, std::sqrt(1 + (cb * cb) / (ta * ta)), line);
        axisAngle();
        point(562, c + tu * ta);
        point(562, c - tu * ta);
        AddVerifyValue(text, 563, 2 * ta, line);
        point(568, c + cv * cb);
        point(569, c - cv * cb);
        AddVerifyValue(text, 564, 2 * cb, line);
        // Unlike the ellipse, the focal distance adds the squares: half-axes 2 and 1 give sqrt(5),
        // which lies beyond the vertex at 2.
        const double f = std::sqrt(ta * ta + cb * cb);
        point(522, c + tu * f);
        point(522, c - tu * f);
        point(501, c);
        // The two asymptotes pass through the centre with slopes +cb/ta and -cb/ta, measured from
        // the transverse axis.
        for (double side : {1.0, -1.0}) {
            double l[3];
            LineThrough(c, tu * ta + cv * (side * cb), l);
            for (int k = 0; k < 3; ++k) AddVerifyValue(text, 565 + k, l[k], line);
        }
    }
    return 0;
}

int ZVConic::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem("ZVConic", item);
    ZVEntity::AddToTree(node, row);
    node->InsertItem("Type", row, static_cast<int>(kind_));
    const int coeffRow = node->InsertItem("Coefficients", row);
    // Lists however many coefficients are stored, whatever the kind expects, so a damaged conic
    // can be inspected too.
    for (size_t k = 0; k < coeffs_.size(); ++k)
        node->InsertItem("Coefficient " + std::to_string(k), coeffRow, coeffs_[k]);
    node->InsertItem("Start Param", row, start_);
    node->InsertItem("End Param", row, end_);
    return 0;
}

// Returns false when the entity is not to be kept, otherwise true after mending what can be
// mended. The reason text in `deleted` doubles as the flag that skips the later checks.
bool ZVConic::OnCleanObject(std::string& log) {
    if (!ZVEntity::OnCleanObject(log)) return false;
    const char* deleted = nullptr;
    if (kind_ == Ellipse) {
        if (coeffs_.size() != 15) deleted = "Wrong number of coefficients for ellipse, entity deleted\r\n";
    } else if (kind_ == Parabola || kind_ == Hyperbola) {
        if (coeffs_.size() != 9) deleted = "Wrong number of coefficients for conic, entity deleted\r\n";
    } else {
        deleted = "Invalid m_ucType for conic, entity deleted\r\n";
    }
    if (!deleted) {
        bool anyNonZero = false;
        for (size_t k = 0; k < coeffs_.size(); ++k) {
            // NaN, infinity and huge values become zero and are logged one by one. The non-zero
            // test below sees the value after the reset, so a conic left with nothing but zeros is
            // deleted.
            if (!std::isfinite(coeffs_[k]) || std::fabs(coeffs_[k]) >= kMaxCoefficient) {
                coeffs_[k] = 0.0;
                char line[64];
                std::snprintf(line, sizeof line, "Coefficient %d reset to zero.\r\n", static_cast<int>(k));
                log += line;
            }
            if (std::fabs(coeffs_[k]) > kTiny) anyNonZero = true;
        }
        if (!anyNonZero) deleted = "No non-zero coefficients, entity deleted.\r\n";
    }
    if (deleted) {
        log += deleted;
        // Nothing may touch the object after g_forget, so the message is logged before it and the
        // function returns straight after.
        if (molecule()) g_forget(this);
        return false;
    }
    // Brings an end into 0..1: -0.1 becomes 0 and 1.2 becomes 1. Non-finite values, positive
    // infinity included, take the first branch and become 0, because NaN would pass both
    // comparisons unnoticed.
    const auto repair = [&log](double& v, const char* small, const char* large) {
        if (!std::isfinite(v) || v < 0) {
            log += small;
            v = 0.0;
        } else if (v > 1) {
            log += large;
            v = 1.0;
        }
    };
    repair(start_, "Start parameter too small, reset to zero.\r\n", "Start parameter too large, reset to one.\r\n");
    repair(end_, "End parameter too small, reset to zero.\r\n", "End parameter too large, reset to one.\r\n");
    return true;
}

// Builds the edge in local coordinates and then moves it by the entity matrix, so the axes, ends
// and tangents below are all local.
int ZVConic::MakeEdge(ZVModellerShape& edge) const {
    edge = ZVModellerShape();
    const size_t expected = kind_ == Ellipse ? 15 : 9;
    if (coeffs_.size() != expected) return kZVInvalid;
    const char* operation = kind_ == Ellipse ? "api_mk_ed_ellipse" : "api_mk_ed_conic";
    auto made = [&]() -> ZVModellerResult<ZVModellerShape> {
        if (kind_ == Ellipse) {
            ZVCoord m, p0, q;
            ZVConicMath::GetEllipse(coeffs_, m, p0, q);
            const ZVCoord f1 = p0 - m, f2 = q - m;
            const bool secondMajor = f2.Magnitude() > f1.Magnitude();
            // When the second axis is the longer, the minor direction is -f1, which keeps the turn
            // counter-clockwise about +z. With f1 = (1, 0) and f2 = (0, 2), major is (0, 2) and
            // minor (-1, 0). Using +f1 would run the edge backwards.
            const ZVCoord major = secondMajor ? f2 : f1, minor = secondMajor ? -f1 : f2;
            const double ratio = minor.Magnitude() / major.Magnitude();
            // The modeller's ellipse is parametrised by the eccentric angle, not the polar angle of a
            // point, so each end is read off its coordinates along the two axes.
            const auto eccentric = [&](double t) {
                ZVCoord p;
                (void)LocalEvaluate(false, false, 1, t, &p, nullptr, nullptr, nullptr);
                const ZVCoord d = p - m;
                // Dividing by the squared axis lengths gives the cosine and sine of the eccentric
                // angle. With half-axes 4 and 1, the point (2.83, 0.71) gives 45 degrees, while
                // its polar angle is about 14.
                return std::atan2(d.Dot(minor) / minor.MagnitudeSq(), d.Dot(major) / major.MagnitudeSq());
            };
            const double s = eccentric(0.0);
            // Equal angles stand for the whole ellipse. Evaluating the end separately could leave
            // a rounding gap.
            const double e = Closed() ? s : eccentric(1.0);
            return ZVModellerEdgeMaker::Ellipse(m, ZVCoord(0, 0, 1), major, ratio, s, e);
        }
        ZVCoord p0, p1, t0, t1;
        (void)LocalEvaluate(false, false, 1, 0.0, &p0, &t0, nullptr, nullptr);
        (void)LocalEvaluate(false, false, 1, 1.0, &p1, &t1, nullptr, nullptr);
        t0.Normalize();
        t1.Normalize();
        // A rho of 0.5 is the parabola. A hyperbola computes its own from the implicit equation
        // and its ends, and keeps 0.5 if that fails.
        double rho = 0.5;
        if (kind_ == Hyperbola) {
            std::vector<double> q;
            ZVConicMath::PieceImplicit(coeffs_.data(), q);
            ZVCoord apex;
            if (ZVConicMath::ComputeRho(q, apex, p0, p1, rho) != 0) rho = 0.5;
        }
        return ZVModellerEdgeMaker::Conic(p0, t0, p1, t1, rho);
    }();
    if (!made.ok()) {
        ErrorMessage(made.outcome(), operation, GetDocument());
        return kZVInvalid;
    }
    ZVModellerShape shape = std::move(made).value();
    ZVMatrix net;
    GetNetMatrix(net);
    if (const ZVModellerOutcome moved = ZVModellerTransform::Apply(shape, net); !moved.ok()) {
        ErrorMessage(moved, "api_apply_transf", GetDocument());
        // On this failure the caller receives the shape along with the error code, so a filled
        // edge alone does not mean success.
        edge = std::move(shape);
        return kZVInvalid;
    }
    edge = std::move(shape);
    return 0;
}

bool ZVConic::SetGeometryByEdge(const ZVModellerShape& edge, bool noBackup) {
    const auto ellipse = ZVModellerEdgeQuery::EllipseData(edge);
    const auto range = ZVModellerEdgeQuery::ParamRange(edge);
    if (!ellipse || !range) return false;
    // With the normal negated for a reversed edge, the edge's own range runs forwards on the ellipse,
    // so the conic keeps the edge's points and direction.
    const ZVCoord normal = ZVModellerEdgeQuery::IsReversed(edge) ? -ellipse->normal : ellipse->normal;
    const ZVCoord& c = ellipse->centre;
    ZVMatrix frame;
    if (ZVMath::MatrixThreePoints(c, c + ellipse->majorAxis, c + normal.Cross(ellipse->majorAxis), frame) != 0)
        return false;
    // The edge's data is relative to its owner, so the owner's transform is applied after the
    // frame to reach world coordinates.
    frame *= ZVModellerTransform::OwnerTransform(edge);
    if (!noBackup) backup_geometry();
    if (SetNetMatrix(frame, true) != 0) return false;
    const double a = ellipse->majorAxis.Magnitude(), b = a * ellipse->ratio;
    g_array<double> coeffs;
    ZVConicMath::GenEllipse(0, a, b, ZVCoord(0, 0, 0), coeffs);
    coeffs_ = coeffs;
    // A range within 1e-10 of a full turn counts as the whole ellipse, which is stored with equal
    // ends.
    const bool whole = range->hi - range->lo >= ZVMath::PI2_0 - 1e-10;
    // The reverse of the conversion in MakeEdge: the edge's eccentric angle becomes the polar
    // angle of the point it denotes. With a = 2 and b = 1, 45 degrees gives the point (1.41, 0.71)
    // at about 26.6 degrees.
    start_ = ComputeParamAtAngle(ZVMath::atan3(b * std::sin(range->lo), a * std::cos(range->lo)));
    end_ = whole ? start_ : ComputeParamAtAngle(ZVMath::atan3(b * std::sin(range->hi), a * std::cos(range->hi)));
    UpdateAll();
    return true;
}

// Fits the conic in the points' plane from the first five, uses the sixth as a check, and rebuilds
// the axis form through SetEllipseAxes. The backup waits until every test of the fit has passed.
bool ZVConic::SetGeometryFromSixPoints(const ZVCoord points[6], bool noBackup) {
    const std::span<const ZVCoord> all(points, 6);
    if (!ZVMath::IsPlanar(all)) return false;
    // Plane: through the centroid, normal by Newell's sum (robust for any order of the points).
    ZVCoord centroid(0, 0, 0), normal(0, 0, 0);
    for (const ZVCoord& p : all) centroid += p / 6.0;
    for (int i = 0; i < 6; ++i) normal += (points[i] - centroid).Cross(points[(i + 1) % 6] - centroid);
    ZVMatrix plane;
    // Coincident or collinear points add up to no normal and so define no plane.
    if (normal.Magnitude() <= 1e-12 || plane.PlaneMatrix(normal, centroid) != 0) return false;
    ZVCoord local[6];
    for (int i = 0; i < 6; ++i) local[i] = points[i] / plane;
    // x^2 + k0*x*y + k1*y^2 + k2*x + k3*y - k4 = 0 through the first five points.
    std::vector<double> a(25);
    double k[5];
    for (int r = 0; r < 5; ++r) {
        const double x = local[r].x(), y = local[r].y();
        // Each row is one point's equation with x² moved to the right side, and the matrix is
        // filled column by column. A circle of radius 2 about the origin solves to k = 0, 1, 0, 0,
        // 4.
        const double row[5] = {x * y, y * y, x, y, -1};
        for (int c = 0; c < 5; ++c) a[r + 5 * c] = row[c];
        k[r] = -x * x;
    }
    std::vector<int> index;
    ZVNurbsFit::Decompose(a, 5, index);
    for (int r = 0; r < 5; ++r)
        if (std::fabs(a[r + 5 * r]) < 1e-14) return false;
    // The solution replaces the right side in k, and `value` below reads it from there.
    ZVNurbsFit::Solve(a, 5, index, k);
    const auto value = [&](const ZVCoord& p) {
        const double x = p.x(), y = p.y();
        return x * x + k[0] * x * y + k[1] * y * y + k[2] * x + k[3] * y - k[4];
    };
    const double tol = ZVModellerTolerance::SPAresabs();
    // A negative k0² - 4*k1 is what makes the conic an ellipse; a circle gives -4. The second test
    // is the residual of the sixth point in the equation, not a distance.
    if (!(k[0] * k[0] - 4 * k[1] <= -tol) || !(std::fabs(value(local[5])) <= 0.01 * tol)) return false;
    // Centre, then the axes of the quadratic part [1, k0/2; k0/2, k1]: the major one along the smaller
    // eigenvalue.
    const double det = 4 * k[1] - k[0] * k[0];
    // The centre is where both partial derivatives vanish. For x² + y² - 2x = 0, det is 4 and x is
    // 4/4 = 1.
    const ZVCoord c((-2 * k[1] * k[2] + k[0] * k[3]) / det, (k[0] * k[2] - 2 * k[3]) / det, 0);
    const double rhs = -value(c);
    const double half = k[0] / 2, mean = (1 + k[1]) / 2, spread = std::hypot((1 - k[1]) / 2, half);
    // For x² + 4y² = 4, mean is 2.5 and spread 1.5, so the eigenvalues are 1 and 4. With rhs 4 the
    // half-axes become 2 and 1.
    const double small = mean - spread, large = mean + spread;
    // Without a positive rhs the equation describes a single point or no real curve, and the
    // square roots below would fail.
    if (!(small > 0) || !(rhs > 0)) return false;
    const double theta = 0.5 * std::atan2(2 * half, 1 - k[1]);  // direction of the larger eigenvalue
    // The minor direction a quarter turn counter-clockwise from the major one, so that the frame keeps
    // the plane's normal.
    const ZVCoord majorDir(-std::sin(theta), std::cos(theta), 0), minorDir(-std::cos(theta), -std::sin(theta), 0);
    const double major = std::sqrt(rhs / small), minor = std::sqrt(rhs / large);
    // Orient the ellipse so that it runs from the first point through the third to the sixth.
    if (!noBackup) backup_geometry();
    ZVCoord centre = c * plane, firstEnd = (c + majorDir * major) * plane, secondEnd = (c + minorDir * minor) * plane;
    // Positive when the first, third and sixth points turn counter-clockwise in the plane.
    // Reflecting the second axis end otherwise reverses the frame's normal, so that increasing
    // parameters follow the points.
    const double turn = ((local[2] - local[0]).Cross(local[5] - local[0])).z();
    if (turn < 0) secondEnd = centre * 2 - secondEnd;  // clockwise through the points: mirror the frame
    if (SetEllipseAxes(centre, firstEnd, secondEnd, points[0], points[5], false) != 0) return false;
    UpdateAll();
    return true;
}

// Builds a parabola piece wide enough for both picked points, lets SetPoints find the ends on it,
// and has Reparm cut it to the visible part.
int ZVConic::SetParabolaFromFocus(const ZVCoord& focus, const ZVCoord& directrix1, const ZVCoord& directrix2,
                                  const ZVCoord& start, const ZVCoord& end) {
    ZVCoord f = focus, d1 = directrix1, d2 = directrix2, s = start, e = end;
    for (ZVCoord* p : {&f, &d1, &d2, &s, &e}) {
        // The work is done in the entity's own plane, so any height of the points above it is
        // dropped.
        FromWorld(*p);
        p->z(0);
    }
    const ZVCoord dir = d2 - d1;
    const double len2 = dir.MagnitudeSq();
    if (!(len2 > kTiny)) return kZVInvalid;
    const ZVCoord foot = d1 + dir * ((f - d1).Dot(dir) / len2);
    // The vertex is halfway between the focus and its foot on the directrix. Focus (0, 1) with
    // directrix y = -1 gives the vertex (0, 0) and focal length 1, the curve y = x²/4.
    const ZVCoord vertex = (f + foot) * 0.5;
    const double focal = (vertex - f).Magnitude();
    if (ZVMath::CompareToZero(focal) == 0) return kZVInvalid;
    // A frame at the vertex with x along the directrix and the focus on +y: there y = x^2 / (4 f).
    double angle = std::atan2(dir.y(), dir.x());
    const auto toFrame = [&](const ZVCoord& p) {
        const double c = std::cos(angle), sn = std::sin(angle);
        const ZVCoord d = p - vertex;
        return ZVCoord(c * d.x() + sn * d.y(), -sn * d.x() + c * d.y(), 0);
    };
    // A half turn puts the focus on +y. toFrame reads angle by reference, so the calls below
    // already use the turned frame.
    if (toFrame(f).y() < 0) angle += ZVMath::PI;
    double lo = 0, hi = 0;
    bool any = false;
    for (const ZVCoord& p : {s, e}) {
        const ZVCoord q = toFrame(p);
        double xs[2] = {q.x(), q.x()};
        // Besides the point's own x, the range takes in the x where the curve reaches the point's
        // height, on the same side. With focal length 1, the point (1, 4) contributes both 1 and
        // 4.
        if (q.y() > 0) xs[1] = std::copysign(std::sqrt(4 * focal * q.y()), q.x());
        for (double x : xs) {
            lo = any ? std::min(lo, x) : x;
            hi = any ? std::max(hi, x) : x;
            any = true;
        }
    }
    // Two picks at the same x would give a piece of no length, so it is widened by 1 on each side.
    if (!(hi - lo > kTiny)) {
        lo -= 1;
        hi += 1;
    }
    // x runs linearly over [lo, hi]; y = x^2 / (4 f); both turned and moved back.
    const double d = hi - lo, k = 1 / (4 * focal);
    // Highest power first: x = d*u + lo and y = k*x². For lo = -2, hi = 2 and focal length 1 these
    // are 0, 4, -2 and 4, -4, 1, so u = 0 is (-2, 1) and u = 0.5 is the vertex.
    const double px[3] = {0, d, lo}, py[3] = {k * d * d, 2 * k * lo * d, k * lo * lo};
    const double c = std::cos(angle), sn = std::sin(angle);
    g_array<double> coeffs(9, 0.0);
    for (int i = 0; i < 3; ++i) {
        // The rotation applies to every power of u, but the vertex is added to the constant term
        // only. Adding it elsewhere would bend the curve instead of moving it.
        coeffs[i] = c * px[i] - sn * py[i] + (i == 2 ? vertex.x() : 0.0);
        coeffs[3 + i] = sn * px[i] + c * py[i] + (i == 2 ? vertex.y() : 0.0);
    }
    // The weight is the constant 1, so the piece is an ordinary polynomial.
    coeffs[8] = 1;
    backup_geometry();
    kind_ = Parabola;
    coeffs_ = coeffs;
    // The full range has to be set before SetPoints, which searches the new piece and not the ends
    // of the old curve.
    start_ = 0.0;
    end_ = 1.0;
    (void)SetPoints(start, end);
    Reparm();
    return 0;
}
