/*
 * Computes point grids from boundary or sweep curves and turns a grid into wireframe entities.
 * TwoCurve carries a profile along a path, and FourCurve fills a patch between three or four
 * sides; both only write points, kept row by row. Create takes such a grid with the same division
 * counts and adds lines, points, polygons or fitted curves to a level. The functions are static
 * and share no state, so the grid and the tangent arrays are all that passes between the two
 * stages. A caller should go on to Create only after a result of 0.
 */
#include "entities/curves/ZVMesh.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr unsigned kTooFewForNurbs = 11100;
constexpr unsigned kTooFewForSplines = 11101;

// The points of one column (k fixed) or one row (r fixed) of the grid.
g_array<ZVCoord> Column(const g_array<ZVCoord>& grid, int columns, int rows, int k) {
    // Steps down the grid one row at a time: with 3 columns and k = 1 it reads elements 1, 4, 7
    // and so on.
    g_array<ZVCoord> out;
    for (int r = 0; r < rows; ++r) out.push_back(grid[static_cast<std::size_t>(r * columns + k)]);
    return out;
}

g_array<ZVCoord> Row(const g_array<ZVCoord>& grid, int columns, int r) {
    g_array<ZVCoord> out;
    for (int k = 0; k < columns; ++k) out.push_back(grid[static_cast<std::size_t>(r * columns + k)]);
    return out;
}

}  // namespace

int ZVMesh::Create(const g_array<ZVCoord>& grid, bool useTangents, const g_array<ZVCoord>& rowStart,
                   const g_array<ZVCoord>& rowEnd, const g_array<ZVCoord>& colStart, const g_array<ZVCoord>& colEnd,
                   int type, int count, int n, const ZVEntityAttrib& attrib, ZVLevel* level) {
    // Both division checks come before the level and the grid are looked at, so the user is told
    // about too few divisions even when the other arguments are unusable. With count = 3 and n =
    // 8, NURBS curves are refused because the rows would have only 4 points.
    if (type == kNurbs && (count < 4 || n < 4)) {
        ZVWinApp::MessageBoxFormat(ZVMB::OK, kTooFewForNurbs);
        return -1;
    }
    if (type == kSplines && (count < 2 || n < 2)) {
        ZVWinApp::MessageBoxFormat(ZVMB::OK, kTooFewForSplines);
        return -1;
    }
    // The kinds are numbered without gaps, so two comparisons catch every unknown value. The
    // switch below relies on this: its default branch can only be kNurbs.
    if (type < kLines || type > kNurbs) return kZVNotSupported;
    // The counts come from the commands; a grid that does not hold them must not be read past its end.
    if (!level || !level->molecule() || count < 1 || n < 1) return kZVInvalid;
    const int columns = count + 1, rows = n + 1;
    // The size must match exactly, not just be large enough: count = 2 and n = 3 need 3 * 4 = 12
    // points. Every later index r * columns + k depends on this.
    if (grid.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) return kZVInvalid;
    const bool smooth = type == kSplines || type == kNurbs;
    // Column tangents are counted by columns and row tangents by rows. Longer arrays are accepted,
    // and the extra elements are not read.
    if (smooth && useTangents &&
        (colStart.size() < static_cast<std::size_t>(columns) || colEnd.size() < static_cast<std::size_t>(columns) ||
         rowStart.size() < static_cast<std::size_t>(rows) || rowEnd.size() < static_cast<std::size_t>(rows)))
        return kZVInvalid;

    ZVStore& store = *level->molecule();
    auto at = [&](int r, int k) { return grid[static_cast<std::size_t>(r * columns + k)]; };
    auto polygon = [&](std::vector<ZVCoord> pts, bool closed) {
        level->add_entity(store.create<ZVPolyline>(nullptr, attrib, pts, closed, false));
    };
    // Every column curve first, then every row curve.
    auto curves = [&](auto&& make) {
        // Fills the tangent arguments when none are wanted, so that make has one signature for all
        // curve kinds. The spline branch passes useTangents along with it, and the NURBS branch
        // puts null pointers in its place.
        const ZVCoord zero(0, 0, 0);
        for (int k = 0; k < columns; ++k)
            make(Column(grid, columns, rows, k), useTangents ? colStart[k] : zero, useTangents ? colEnd[k] : zero);
        for (int r = 0; r < rows; ++r)
            make(Row(grid, columns, r), useTangents ? rowStart[r] : zero, useTangents ? rowEnd[r] : zero);
    };

    switch (type) {
        case kLines: {
            // Neighbouring points that coincide, as in a row that has shrunk to one point, would
            // give a line of no length and are skipped.
            auto line = [&](const ZVCoord& a, const ZVCoord& b) {
                if ((b - a).Magnitude() > 1e-8) level->add_entity(store.create<ZVLine>(nullptr, attrib, a, b));
            };
            // Each grid edge is drawn once: first the edges down the columns, then those along the
            // rows. With count = 2 and n = 3 that is 3 * 3 + 4 * 2 = 17 lines at most.
            for (int k = 0; k < columns; ++k)
                for (int r = 0; r < n; ++r) line(at(r, k), at(r + 1, k));
            for (int r = 0; r < rows; ++r)
                for (int k = 0; k < count; ++k) line(at(r, k), at(r, k + 1));
            break;
        }
        case kPoints:
            for (const ZVCoord& p : grid) level->add_entity(store.create<ZVPoint>(nullptr, attrib, p));
            break;
        case kPolylines:
            curves([&](const g_array<ZVCoord>& pts, const ZVCoord&, const ZVCoord&) {
                polygon(std::vector<ZVCoord>(pts.begin(), pts.end()), false);
            });
            break;
        case kTriangles:
            // Each cell is cut along the diagonal from (r, k + 1) to (r + 1, k). Both triangles
            // list their corners in the same turning sense, which the quadrilaterals below use
            // too, so keep the corner order.
            for (int k = 0; k < count; ++k)
                for (int r = 0; r < n; ++r) {
                    polygon({at(r, k), at(r, k + 1), at(r + 1, k)}, true);
                    polygon({at(r, k + 1), at(r + 1, k + 1), at(r + 1, k)}, true);
                }
            break;
        case kQuads:
            for (int k = 0; k < count; ++k)
                for (int r = 0; r < n; ++r) polygon({at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r + 1, k)}, true);
            break;
        case kSplines:
            curves([&](const g_array<ZVCoord>& pts, const ZVCoord& s, const ZVCoord& e) {
                g_array<double> coeffs;
                // A row or column that cannot be fitted is left out; the remaining curves are
                // still made and Create still returns 0.
                if (ZVSpline::NodesToCoeffs(pts, false, true, useTangents, useTangents, s, e, coeffs) != 0) return;
                // The probe is a local object without a parent, used only to measure the length. A
                // curve shrunk to a point is thus dropped before anything is created in the store.
                const ZVSpline probe(nullptr, attrib, true, false, coeffs);
                if (probe.Length() > 1e-8)
                    level->add_entity(store.create<ZVSpline>(nullptr, attrib, true, false, coeffs));
            });
            break;
        default:  // kNurbs
            curves([&](const g_array<ZVCoord>& pts, const ZVCoord& s, const ZVCoord& e) {
                const ZVCoord* ps = useTangents ? &s : nullptr;
                const ZVCoord* pe = useTangents ? &e : nullptr;
                const ZVNURBSpline probe(nullptr, attrib, pts, ps, pe);
                if (probe.Length() > 1e-8)
                    level->add_entity(store.create<ZVNURBSpline>(nullptr, attrib, pts, ps, pe));
            });
            break;
    }
    return 0;
}

// Row 0 is the profile where it lies, and each later row is the profile moved by the product of
// the steps so far. Only the relative motion of the path counts, so the profile need not touch the
// path.
int ZVMesh::TwoCurve(bool followPath, bool keepDirection, const zv_ptr<ZVEntity>& profile, int profileSegs,
                     const ZVDrawInst* /*inst1*/, const zv_ptr<ZVEntity>& path, int pathSegs,
                     const ZVDrawInst* /*inst2*/, g_array<ZVCoord>& grid, bool withTangents,
                     g_array<ZVCoord>& rowStart, g_array<ZVCoord>& rowEnd, g_array<ZVCoord>& colStart,
                     g_array<ZVCoord>& colEnd) {
    const ZVEntity* prof = profile.get();
    const ZVEntity* along = path.get();
    if (!prof || !along || profileSegs < 1 || pathSegs < 1) return kZVInvalid;
    std::vector<ZVCoord> profilePts, pathPts, pathDirs;
    if (const int rc = prof->SegmentCurve(profileSegs, profilePts, nullptr, nullptr); rc != 0) return rc;
    if (const int rc = along->SegmentCurve(pathSegs, pathPts, &pathDirs, nullptr); rc != 0) return rc;

    ZVCoord profStart, profEnd;
    if (withTangents) {
        ZVCoord p;
        if (const int rc = prof->Evaluate(false, false, 1, 0.0, nullptr, &p, &profStart); rc != 0) return rc;
        if (const int rc = prof->Evaluate(false, false, 1, 1.0, nullptr, &p, &profEnd); rc != 0) return rc;
        profStart.Normalize();
        profEnd.Normalize();
        ZVCoord first = pathDirs.front(), last = pathDirs.back();
        first.Normalize();
        last.Normalize();
        colStart.assign(profilePts.size(), first);
        colEnd.assign(profilePts.size(), last);
        rowStart.assign(1, profStart);
        rowEnd.assign(1, profEnd);
    }
    // Turning the order round also makes each direction point backwards, so the directions are
    // negated to point at the next path point again. Without this the points and the directions
    // used for the turns would disagree.
    if (!keepDirection) {
        std::reverse(pathPts.begin(), pathPts.end());
        std::reverse(pathDirs.begin(), pathDirs.end());
        for (ZVCoord& d : pathDirs) d = -d;
    }

    grid.assign(profilePts.begin(), profilePts.end());
    ZVMatrix sweep;
    for (int i = 0; i < pathSegs; ++i) {
        ZVMatrix step;
        if (followPath) {
            // A step brings path point i to the origin, turns there, and moves on to path point i
            // + 1. The order matters: turning before the first shift would swing the profile about
            // the world origin instead of the path point.
            ZVCoord from = pathDirs[i], to = pathDirs[i + 1];
            from.Normalize();
            to.Normalize();
            ZVMatrix turn;
            // A turn that cannot be built ends the sweep with the rows so far already in grid, so
            // the caller must not use the grid after a nonzero result.
            if (const int rc = ZVMath::RotateVectorToVector(from, to, turn); rc != 0) return rc;
            step.Translate(-pathPts[i]);
            step *= turn;
            step.Translate(pathPts[i + 1]);
        } else {
            step.Translate(pathPts[i + 1] - pathPts[i]);
        }
        // The new step goes after the ones already collected, because it starts where they left
        // the profile. For shifts along path points at z = 0, 5 and 8, the steps are 5 and 3, and
        // sweep moves by 5 and then 8.
        sweep *= step;
        // p is a copy: every row starts again from the original profile points, because sweep
        // already holds the whole motion.
        for (ZVCoord p : profilePts) {
            sweep.Multiply(p);
            grid.push_back(p);
        }
        if (withTangents) {
            // Directions go through VectorMultiply, since only the turns may affect them, while
            // the points above use Multiply. With the element assigned before the loop, each array
            // ends up with pathSegs + 1 entries, one per row.
            ZVCoord s = profStart, e = profEnd;
            sweep.VectorMultiply(s);
            sweep.VectorMultiply(e);
            rowStart.push_back(s);
            rowEnd.push_back(e);
        }
    }
    return 0;
}

namespace {

constexpr double kCornerTol = 0.00005;

bool Meets(const ZVCoord& a, const ZVCoord& b) { return (a - b).Magnitude() <= kCornerTol; }

// One boundary of a patch: its ends, end directions, and its points (and tangents) once divided.
struct Side {
    // Null stands for a missing side. The pointer is borrowed from the caller's zv_ptr and is not
    // released here.
    const ZVEntity* e = nullptr;
    ZVCoord start, end, startDir, endDir;
    bool reversed = false;
    std::vector<ZVCoord> pts, dirs;

    bool Ends() {
        return e && e->EndPts(start, end, startDir, endDir, nullptr) == 0;
    }
    // The curve itself is not changed: only the ends are swapped and the flag is flipped, which
    // Divide later applies to the points. A second call restores the first state, and the corner
    // search in FourCurve relies on that.
    void Reverse() {
        reversed = !reversed;
        std::swap(start, end);
        std::swap(startDir, endDir);
    }
    ZVCoord First() const { return start; }
    ZVCoord Last() const { return end; }
    // Leaves segs + 1 points running from First() to Last(), whichever way the curve itself runs.
    // A missing side becomes that many copies of the meeting point with zero directions, so the
    // loops in FourCurve can index all four sides alike.
    int Divide(int segs, bool withDirs, const ZVCoord& meeting) {
        if (!e) {
            pts.assign(static_cast<std::size_t>(segs) + 1, meeting);
            dirs.assign(pts.size(), ZVCoord(0, 0, 0));
            return 0;
        }
        if (const int rc = e->SegmentCurve(segs, pts, withDirs ? &dirs : nullptr, nullptr); rc != 0) return rc;
        if (reversed) {
            std::reverse(pts.begin(), pts.end());
            std::reverse(dirs.begin(), dirs.end());
            for (ZVCoord& d : dirs) d = -d;
        }
        return 0;
    }
};

// Avoids dividing by a length near zero: such a vector gives the fallback, which is returned as it
// is and not normalized.
ZVCoord UnitOr(const ZVCoord& v, const ZVCoord& fallback) {
    const double len = v.Magnitude();
    return len > 1e-12 ? v / len : fallback;
}

// Feet of a curve's points on the chord from its first to its last point, and their chord
// parameters.
void ChordFeet(const std::vector<ZVCoord>& pts, std::vector<ZVCoord>& feet, std::vector<double>& x) {
    const std::size_t m = pts.size();
    const ZVCoord a = pts.front(), d = pts.back() - pts.front();
    const double len2 = d.MagnitudeSq();
    feet.resize(m);
    x.resize(m);
    for (std::size_t k = 0; k < m; ++k) {
        // u is the projection on the chord, and it may fall outside 0 to 1 where the curve bulges
        // past its ends. For a chord from (0,0,0) to (10,0,0) and the point (3,4,0), u = 30 / 100
        // = 0.3 and the foot is (3,0,0), which leaves an offset of (0,4,0).
        if (len2 > 1e-24) {
            const double u = (pts[k] - a).Dot(d) / len2;
            feet[k] = a + d * u;
            x[k] = u;
        } else {
            // A closed or collapsed curve has no chord to project on. All feet are then the first
            // point and the parameters are spaced evenly, for example 0, 0.25, 0.5, 0.75, 1 for
            // five points.
            feet[k] = a;
            x[k] = m > 1 ? static_cast<double>(k) / static_cast<double>(m - 1) : 0.0;
        }
    }
}

// Turns v by the rotation that takes from to to; if that rotation cannot be built, v comes back
// unchanged.
ZVCoord Turned(const ZVCoord& from, const ZVCoord& to, const ZVCoord& v) {
    ZVMatrix turn;
    if (ZVMath::RotateVectorToVector(from, to, turn) != 0) return v;
    ZVCoord out = v;
    turn.VectorMultiply(out);
    return out;
}

}  // namespace

int ZVMesh::FourCurve(bool turnSections, const zv_ptr<ZVEntity>& e1, const ZVDrawInst* /*inst1*/,
                      const zv_ptr<ZVEntity>& e2, const ZVDrawInst* /*inst2*/, const zv_ptr<ZVEntity>& e3,
                      const ZVDrawInst* /*inst3*/, const zv_ptr<ZVEntity>& e4, const ZVDrawInst* /*inst4*/,
                      int count, int n, g_array<ZVCoord>& grid) {
    Side s1, s2, s3, s4;
    s1.e = e1.get(), s2.e = e2.get(), s3.e = e3.get(), s4.e = e4.get();
    // At most one side may be missing, and only e2 or e4; e1 and e3 are always needed because the
    // corner search starts from them.
    if (!s2.e && !s4.e) return kZVInvalid;
    if (!s1.e || !s3.e || count < 1 || n < 1) return kZVInvalid;
    if (!s1.Ends() || !s3.Ends() || (s2.e && !s2.Ends()) || (s4.e && !s4.Ends())) return kZVInvalid;

    // e1 and e3 start at one corner.
    bool joined = false;
    // Flipping e1, then e3, then e1 again goes through all four combinations of directions. The
    // first one whose starts meet is kept.
    for (int tries = 0; tries < 4 && !joined; ++tries) {
        if (tries == 1 || tries == 3) s1.Reverse();
        if (tries == 2) s3.Reverse();
        joined = Meets(s1.First(), s3.First());
    }
    if (!joined) return kZVInvalid;
    // Makes the side start at the given corner, turning it round only when just its far end lies
    // there. False means neither end meets the corner.
    auto startAt = [](Side& s, const ZVCoord& corner) {
        if (Meets(s.First(), corner)) return true;
        if (!Meets(s.Last(), corner)) return false;
        s.Reverse();
        return true;
    };
    ZVCoord meeting;
    // e4 has to leave from the end of e1, and e2 from the end of e3. Both then run to the one
    // remaining corner, where their ends must meet.
    if (s4.e && !startAt(s4, s1.Last())) return kZVInvalid;
    if (s2.e && !startAt(s2, s3.Last())) return kZVInvalid;
    if (s2.e && s4.e && !Meets(s2.Last(), s4.Last())) return kZVInvalid;
    // Without e2 the sides e3 and e4 must close in a point themselves. That point then serves for
    // the whole of the last row.
    if (!s2.e) {
        if (!Meets(s3.Last(), s4.Last())) return kZVInvalid;
        meeting = s3.Last();
    }
    if (!s4.e) {
        if (!Meets(s1.Last(), s2.Last())) return kZVInvalid;
        meeting = s1.Last();
    }

    // e1 and e2 are divided across the patch and need points only. e3 and e4 are divided along it
    // and also give the directions from which the section normals are made.
    if (const int rc = s1.Divide(count, false, meeting); rc != 0) return rc;
    if (const int rc = s2.Divide(count, false, meeting); rc != 0) return rc;
    if (const int rc = s3.Divide(n, true, meeting); rc != 0) return rc;
    if (const int rc = s4.Divide(n, true, meeting); rc != 0) return rc;

    // Section normals of every row, one per side.
    std::vector<ZVCoord> na(static_cast<std::size_t>(n) + 1), nb(na.size());
    if (turnSections) {
        // These keep the previous row's normal and tangent, for rows where the two sides meet and
        // no chord is left to build a normal from.
        ZVCoord prevMean, prevTangent;
        for (int i = 0; i <= n; ++i) {
            const ZVCoord chord = s4.pts[i] - s3.pts[i];
            const ZVCoord t3 = s3.dirs[i], t4 = s4.e ? s4.dirs[i] : s3.dirs[i];
            const ZVCoord meanTangent = UnitOr(UnitOr(t3, {}) + UnitOr(t4, {}), UnitOr(t3, {0, 0, 1}));
            // The normal of a section is at right angles to both the chord between the sides and
            // the side's direction. A missing e4 has no directions of its own, so it shares the
            // normal of e3.
            if (chord.Magnitude() > 1e-12) {
                na[i] = UnitOr(chord.Cross(t3), {0, 0, 1});
                nb[i] = s4.e ? UnitOr(chord.Cross(t4), na[i]) : na[i];
            } else if (i == 0) {
                // The first row has no earlier normal to carry on, so the start directions of two
                // sides must define one. If these are parallel no plane is fixed and the patch is
                // refused.
                const ZVCoord c = s3.startDir.Cross(s4.e ? s4.startDir : s1.startDir);
                if (c.Magnitude() <= 1e-12) return kZVInvalid;
                na[i] = nb[i] = UnitOr(c, {0, 0, 1});
            } else {
                // A later row without a chord, such as the tip of a patch without e2, takes the
                // previous normal, turned as the mean tangent has turned since then.
                na[i] = nb[i] = UnitOr(Turned(prevTangent, meanTangent, prevMean), prevMean);
            }
            prevMean = UnitOr(na[i] + nb[i], na[i]);
            prevTangent = meanTangent;
        }
    }

    std::vector<ZVCoord> foot1, foot2;
    std::vector<double> x1, x2;
    ChordFeet(s1.pts, foot1, x1);
    ChordFeet(s2.pts, foot2, x2);
    // The old grid is cleared only here, after every check and division has succeeded, so a failed
    // call leaves it untouched.
    grid.clear();
    for (int i = 0; i <= n; ++i) {
        const double s = static_cast<double>(i) / n;
        const ZVCoord p3 = s3.pts[i], across = s4.pts[i] - s3.pts[i];
        for (int k = 0; k <= count; ++k) {
            // Mixes the normals of the two sides by the position x along the chord, giving na at x
            // = 0 and nb at x = 1.
            auto blend = [&](int row, double x) { return UnitOr(na[row] * (1 - x) + nb[row] * x, na[row]); };
            ZVCoord off1 = s1.pts[k] - foot1[k];
            // Without e2 there is no second bulge, and the last row takes its spacing from e1, so
            // the columns stay matched.
            const double xw = s2.e ? x2[k] : x1[k];
            ZVCoord off2 = s2.e ? s2.pts[k] - foot2[k] : ZVCoord(0, 0, 0);
            if (turnSections) {
                // The bulge of e1 is turned from the plane of row 0 to that of row i, and the
                // bulge of e2 from the plane of row n. Each curve thus keeps its shape at its own
                // end of the patch.
                off1 = Turned(blend(0, x1[k]), blend(i, x1[k]), off1);
                off2 = Turned(blend(n, xw), blend(i, xw), off2);
            }
            // V is the section shaped like e1 and W the one shaped like e2, both stretched between
            // the sides in this row. With n = 4, row 1 has s = 0.25 and takes 0.75 V + 0.25 W; row
            // 0 is V alone and row n is W alone, so the patch meets both curves.
            const ZVCoord V = p3 + across * x1[k] + off1;
            const ZVCoord W = p3 + across * xw + off2;
            grid.push_back(V * (1 - s) + W * s);
        }
    }
    return 0;
}
