#include "platform/graphics/ZVGGeometry.h"

#include <cmath>

namespace {

const double kPi = std::acos(-1.0);

struct V3 {
    double x, y, z;
};
V3 D(const ZVGPoint& p) { return {p.x, p.y, p.z}; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Mul(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
ZVGPoint F(V3 v) { return ZVGPoint::FromDoubles(v.x, v.y, v.z); }

// Circumcentre of three points and the unit normal of their plane (oriented p1 -> p2 -> p3).
bool Circumcentre(const ZVGPoint& p1, const ZVGPoint& p2, const ZVGPoint& p3, V3& centre, V3& normal)
{
    const V3 a = Sub(D(p1), D(p3)), b = Sub(D(p2), D(p3));
    const V3 n = Cross(a, b);
    const double nn = Dot(n, n);
    if (!(nn > 1e-12 * Dot(a, a) * Dot(b, b)) || nn == 0.0) return false;
    const V3 t = Cross(Sub(Mul(b, Dot(a, a)), Mul(a, Dot(b, b))), n);
    centre = Add(D(p3), Mul(t, 1.0 / (2.0 * nn)));
    const V3 o = Cross(Sub(D(p2), D(p1)), Sub(D(p3), D(p1)));
    normal = Mul(o, 1.0 / std::sqrt(Dot(o, o)));
    return true;
}

bool AngleInRange(double t, double t0, double t1)
{
    while (t < t0) t += 2 * kPi;
    while (t > t0 + 2 * kPi) t -= 2 * kPi;
    return t <= t1;
}

std::vector<ZVGPoint> SampleConic(V3 c, V3 a, V3 b, double t0, double t1, int segments)
{
    const int n = std::max(4, static_cast<int>(std::ceil(segments * (t1 - t0) / (2 * kPi))));
    std::vector<ZVGPoint> out;
    out.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = (i == n) ? t1 : t0 + (t1 - t0) * i / n;
        out.push_back(F(Add(c, Add(Mul(a, std::cos(t)), Mul(b, std::sin(t))))));
    }
    return out;
}

std::vector<std::vector<int>> ShellFaces(const ZVGGeometry& g)
{
    std::vector<std::vector<int>> faces;
    size_t i = 0;
    while (i < g.faces.size()) {
        const int n = std::abs(g.faces[i++]);
        std::vector<int> f;
        for (int k = 0; k < n && i < g.faces.size(); ++k) f.push_back(g.faces[i++]);
        faces.push_back(std::move(f));
    }
    return faces;
}

}  // namespace

const char* zvg::GeomKindName(GeomKind k)
{
    switch (k) {
    case GeomKind::Line: return "line";
    case GeomKind::Polyline: return "polyline";
    case GeomKind::Marker: return "marker";
    case GeomKind::Circle: return "circle";
    case GeomKind::CircularArc: return "circular arc";
    case GeomKind::Ellipse: return "ellipse";
    case GeomKind::EllipticalArc: return "elliptical arc";
    case GeomKind::Polygon: return "polygon";
    case GeomKind::Shell: return "shell";
    case GeomKind::Grid: return "grid";
    case GeomKind::Text: return "text";
    case GeomKind::Image: return "image";
    case GeomKind::DistantLight: return "distant light";
    case GeomKind::LocalLight: return "local light";
    case GeomKind::SpotLight: return "spot light";
    }
    return "?";
}

bool ZVGGeometry::IsLight() const
{
    return kind == zvg::GeomKind::DistantLight || kind == zvg::GeomKind::LocalLight ||
           kind == zvg::GeomKind::SpotLight;
}

bool ZVGGeometry::IsConic() const
{
    using zvg::GeomKind;
    return kind == GeomKind::Circle || kind == GeomKind::CircularArc || kind == GeomKind::Ellipse ||
           kind == GeomKind::EllipticalArc;
}

bool ZVGGeometry::IsClosedArea() const
{
    using zvg::GeomKind;
    return kind == GeomKind::Circle || kind == GeomKind::Ellipse || kind == GeomKind::Polygon ||
           kind == GeomKind::Shell;
}

bool ZVGGeometry::Conic(ZVGPoint& centre, ZVGPoint& a, ZVGPoint& b, double& t0, double& t1) const
{
    using zvg::GeomKind;
    if (points.size() < 3) return false;
    if (kind == GeomKind::Circle || kind == GeomKind::CircularArc) {
        V3 c, n;
        if (!Circumcentre(points[0], points[1], points[2], c, n)) return false;
        const V3 va = Sub(D(points[0]), c);
        const V3 vb = Cross(n, va);
        centre = F(c), a = F(va), b = F(vb);
        t0 = 0.0;
        t1 = 2 * kPi;
        if (kind == GeomKind::CircularArc) {
            const V3 e = Sub(D(points[2]), c);
            double t = std::atan2(Dot(e, vb), Dot(e, va));
            if (t <= 0.0) t += 2 * kPi;
            t1 = t;
        }
        return true;
    }
    if (kind == GeomKind::Ellipse || kind == GeomKind::EllipticalArc) {
        const V3 c = D(points[0]), va = Sub(D(points[1]), c), vb = Sub(D(points[2]), c);
        const V3 n = Cross(va, vb);
        if (!(Dot(n, n) > 1e-12 * Dot(va, va) * Dot(vb, vb)) || Dot(n, n) == 0.0) return false;
        centre = F(c), a = F(va), b = F(vb);
        t0 = 0.0;
        t1 = 2 * kPi;
        if (kind == GeomKind::EllipticalArc) {
            double s = start, e = end;
            if (e <= s) e += 1.0;
            t0 = s * 2 * kPi;
            t1 = e * 2 * kPi;
        }
        return true;
    }
    return false;
}

std::vector<std::vector<ZVGPoint>> ZVGGeometry::Outline(int conicSegments) const
{
    using zvg::GeomKind;
    std::vector<std::vector<ZVGPoint>> out;
    switch (kind) {
    case GeomKind::Line:
    case GeomKind::Polyline:
        if (points.size() >= 2) out.push_back(points);
        break;
    case GeomKind::Polygon:
        if (points.size() >= 2) {
            out.push_back(points);
            out.back().push_back(points.front());
        }
        break;
    case GeomKind::Shell:
        for (const std::vector<int>& f : ShellFaces(*this)) {
            std::vector<ZVGPoint> loop;
            for (int i : f)
                if (i >= 0 && i < static_cast<int>(points.size())) loop.push_back(points[i]);
            if (loop.size() >= 2) {
                loop.push_back(loop.front());
                out.push_back(std::move(loop));
            }
        }
        break;
    case GeomKind::Grid:
        if (points.size() >= 3 && count1 > 0 && count2 > 0) {
            const ZVGPoint u = points[1] - points[0], v = points[2] - points[0];
            for (int i = 0; i <= count1; ++i)
                out.push_back({points[0] + u * float(i), points[0] + u * float(i) + v * float(count2)});
            for (int j = 0; j <= count2; ++j)
                out.push_back({points[0] + v * float(j), points[0] + v * float(j) + u * float(count1)});
        }
        break;
    default:
        if (IsConic()) {
            ZVGPoint c, a, b;
            double t0, t1;
            if (Conic(c, a, b, t0, t1)) out.push_back(SampleConic(D(c), D(a), D(b), t0, t1, conicSegments));
        }
        break;
    }
    return out;
}

std::vector<ZVGPoint> ZVGGeometry::Triangles(int conicSegments) const
{
    using zvg::GeomKind;
    std::vector<ZVGPoint> tris;
    if (kind == GeomKind::Circle || kind == GeomKind::Ellipse) {
        ZVGPoint c, a, b;
        double t0, t1;
        if (!Conic(c, a, b, t0, t1)) return tris;
        const std::vector<ZVGPoint> ring = SampleConic(D(c), D(a), D(b), t0, t1, conicSegments);
        for (size_t i = 0; i + 1 < ring.size(); ++i) tris.insert(tris.end(), {c, ring[i], ring[i + 1]});
    } else if (kind == GeomKind::Polygon) {
        for (int i : ZVGTriangulate(points)) tris.push_back(points[i]);
    } else if (kind == GeomKind::Shell) {
        for (const std::vector<int>& f : ShellFaces(*this)) {
            std::vector<ZVGPoint> loop;
            bool ok = true;
            for (int i : f) {
                if (i < 0 || i >= static_cast<int>(points.size())) ok = false;
                else loop.push_back(points[i]);
            }
            if (!ok || loop.size() < 3) continue;
            if (loop.size() == 3) {
                tris.insert(tris.end(), loop.begin(), loop.end());
                continue;
            }
            for (int i : ZVGTriangulate(loop)) tris.push_back(loop[i]);
        }
    }
    return tris;
}

ZVGBox ZVGGeometry::Bounds() const { return BoundsIn(ZVGMatrix()); }

ZVGBox ZVGGeometry::BoundsIn(const ZVGMatrix& m) const
{
    using zvg::GeomKind;
    ZVGBox box;
    if (IsLight()) return box;
    if (IsConic()) {
        ZVGPoint c, a, b;
        double t0, t1;
        if (!Conic(c, a, b, t0, t1)) {
            for (const ZVGPoint& p : points) box.Add(m.Apply(p));
            return box;
        }
        const ZVGPoint cw = m.Apply(c), aw = m.ApplyVector(a), bw = m.ApplyVector(b);
        const double ca[3] = {cw.x, cw.y, cw.z}, av[3] = {aw.x, aw.y, aw.z}, bv[3] = {bw.x, bw.y, bw.z};
        auto at = [&](double t) {
            box.Add(ca[0] + av[0] * std::cos(t) + bv[0] * std::sin(t), ca[1] + av[1] * std::cos(t) + bv[1] * std::sin(t),
                    ca[2] + av[2] * std::cos(t) + bv[2] * std::sin(t));
        };
        at(t0);
        at(t1);
        for (int i = 0; i < 3; ++i) {
            const double t = std::atan2(bv[i], av[i]);
            for (double cand : {t, t + kPi})
                if (AngleInRange(cand, t0, t1)) at(cand);
        }
        return box;
    }
    if (kind == GeomKind::Grid && points.size() >= 3) {
        const ZVGPoint u = points[1] - points[0], v = points[2] - points[0];
        box.Add(m.Apply(points[0]));
        if (count1 > 0) box.Add(m.Apply(points[0] + u * float(count1)));
        if (count2 > 0) box.Add(m.Apply(points[0] + v * float(count2)));
        if (count1 > 0 && count2 > 0) box.Add(m.Apply(points[0] + u * float(count1) + v * float(count2)));
        return box;
    }
    if (kind == GeomKind::Shell) {
        // Only vertices that a face uses count.
        for (const std::vector<int>& f : ShellFaces(*this))
            for (int i : f)
                if (i >= 0 && i < static_cast<int>(points.size())) box.Add(m.Apply(points[i]));
        return box;
    }
    const size_t n = (kind == GeomKind::Text || kind == GeomKind::Image || kind == GeomKind::Marker) ? 1 : points.size();
    for (size_t i = 0; i < n && i < points.size(); ++i) box.Add(m.Apply(points[i]));
    return box;
}

std::vector<int> ZVGTriangulate(const std::vector<ZVGPoint>& pts)
{
    std::vector<int> out;
    const int n = static_cast<int>(pts.size());
    if (n < 3) return out;
    // Newell normal picks the projection plane.
    V3 nrm{0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const V3 a = D(pts[i]), b = D(pts[(i + 1) % n]);
        nrm.x += (a.y - b.y) * (a.z + b.z);
        nrm.y += (a.z - b.z) * (a.x + b.x);
        nrm.z += (a.x - b.x) * (a.y + b.y);
    }
    const double ax = std::fabs(nrm.x), ay = std::fabs(nrm.y), az = std::fabs(nrm.z);
    const int drop = (ax >= ay && ax >= az) ? 0 : (ay >= az ? 1 : 2);
    std::vector<double> u(n), v(n);
    for (int i = 0; i < n; ++i) {
        const V3 p = D(pts[i]);
        u[i] = drop == 0 ? p.y : p.x;
        v[i] = drop == 2 ? p.y : p.z;
    }
    double area = 0.0;
    for (int i = 0; i < n; ++i) area += u[i] * v[(i + 1) % n] - u[(i + 1) % n] * v[i];
    const double sign = area >= 0 ? 1.0 : -1.0;
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i) idx[i] = i;
    auto cross = [&](int a, int b, int c) { return ((u[b] - u[a]) * (v[c] - v[a]) - (v[b] - v[a]) * (u[c] - u[a])) * sign; };
    int guard = 0;
    while (idx.size() > 3 && guard < 4 * n * n) {
        ++guard;
        bool clipped = false;
        const int m = static_cast<int>(idx.size());
        for (int i = 0; i < m; ++i) {
            const int a = idx[(i + m - 1) % m], b = idx[i], c = idx[(i + 1) % m];
            if (cross(a, b, c) <= 0) continue;
            bool inside = false;
            for (int k : idx) {
                if (k == a || k == b || k == c) continue;
                if (cross(a, b, k) >= 0 && cross(b, c, k) >= 0 && cross(c, a, k) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {a, b, c});
            idx.erase(idx.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate: fall back to a fan of what is left
    }
    for (size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
    return out;
}
