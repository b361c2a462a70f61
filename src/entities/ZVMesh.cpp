/*
 * Lays a mesh over a grid of points and adds it to a level as lines, points, polylines, polygons
 * or curves. The grid is one array stored row after row, with count + 1 points to a row and n + 1
 * rows. TwoCurve fills such a grid by carrying a profile along a path, and Create checks a grid
 * before it adds entities from it. Neither calls the other or keeps state between calls; they
 * share only the layout of the arrays.
 */
#include "entities/ZVMesh.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/ZVEntity.h"
#include "entities/ZVLevel.h"
#include "entities/ZVLine.h"
#include "entities/ZVNURBSpline.h"
#include "entities/ZVPoint.h"
#include "entities/ZVPolyline.h"
#include "entities/ZVSpline.h"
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
    g_array<ZVCoord> out;
    // With 4 columns, column 1 takes elements 1, 5, 9 and so on.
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
    // count and n are numbers of segments, so the smallest NURBS mesh has 5 points each way. This
    // check and the next show a message and return -1; the later ones return a code without a
    // message.
    if (type == kNurbs && (count < 4 || n < 4)) {
        ZVWinApp::MessageBoxFormat(ZVMB::OK, kTooFewForNurbs);
        return -1;
    }
    if (type == kSplines && (count < 2 || n < 2)) {
        ZVWinApp::MessageBoxFormat(ZVMB::OK, kTooFewForSplines);
        return -1;
    }
    // The switch below takes a type it does not name for kNurbs, so types outside the range have
    // to be refused here.
    if (type < kLines || type > kNurbs) return 41;
    // The counts come from the commands; a grid that does not hold them must not be read past its end.
    if (!level || !level->molecule() || count < 1 || n < 1) return 29;
    const int columns = count + 1, rows = n + 1;
    if (grid.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) return 29;
    const bool smooth = type == kSplines || type == kNurbs;
    if (smooth && useTangents &&
        (colStart.size() < static_cast<std::size_t>(columns) || colEnd.size() < static_cast<std::size_t>(columns) ||
         rowStart.size() < static_cast<std::size_t>(rows) || rowEnd.size() < static_cast<std::size_t>(rows)))
        return 29;

    ZVStore& store = *level->molecule();
    auto at = [&](int r, int k) { return grid[static_cast<std::size_t>(r * columns + k)]; };
    auto polygon = [&](std::vector<ZVCoord> pts, bool closed) {
        level->add_entity(store.create<ZVPolyline>(nullptr, attrib, pts, closed, false));
    };
    // Every column curve first, then every row curve.
    auto curves = [&](auto&& make) {
        const ZVCoord zero(0, 0, 0);
        for (int k = 0; k < columns; ++k)
            make(Column(grid, columns, rows, k), useTangents ? colStart[k] : zero, useTangents ? colEnd[k] : zero);
        for (int r = 0; r < rows; ++r)
            make(Row(grid, columns, r), useTangents ? rowStart[r] : zero, useTangents ? rowEnd[r] : zero);
    };

    switch (type) {
        case kLines: {
            auto line = [&](const ZVCoord& a, const ZVCoord& b) {
                // Neighbouring grid points may coincide; a line of length 1e-8 or less is left
                // out.
                if ((b - a).Magnitude() > 1e-8) level->add_entity(store.create<ZVLine>(nullptr, attrib, a, b));
            };
            // With count 4 and n 2 this gives up to 5 * 2 = 10 lines along the columns, then 3 * 4
            // = 12 along the rows.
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
            for (int k = 0; k < count; ++k)
                for (int r = 0; r < n; ++r) {
                    // Both triangles share the diagonal from at(r, k + 1) to at(r + 1, k) and run
                    // the same way round, so the cells of a mesh are oriented alike.
                    polygon({at(r, k), at(r, k + 1), at(r + 1, k)}, true);
                    polygon({at(r, k + 1), at(r + 1, k + 1), at(r + 1, k)}, true);
                }
            break;
        case kQuads:
            // The corners go round the cell; taken row by row they would make a polygon that
            // crosses itself.
            for (int k = 0; k < count; ++k)
                for (int r = 0; r < n; ++r) polygon({at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r + 1, k)}, true);
            break;
        case kSplines:
            curves([&](const g_array<ZVCoord>& pts, const ZVCoord& s, const ZVCoord& e) {
                g_array<double> coeffs;
                // The return leaves only this curve out; the other rows and columns are still
                // made, and Create returns 0.
                if (ZVSpline::NodesToCoeffs(pts, false, true, useTangents, useTangents, s, e, coeffs) != 0) return;
                // The probe is a local object outside the store. Measuring it first keeps a curve
                // without length, such as a row whose points all coincide, out of both store and
                // level.
                const ZVSpline probe(nullptr, attrib, true, false, coeffs);
                if (probe.Length() > 1e-8)
                    level->add_entity(store.create<ZVSpline>(nullptr, attrib, true, false, coeffs));
            });
            break;
        default:  // kNurbs
            curves([&](const g_array<ZVCoord>& pts, const ZVCoord& s, const ZVCoord& e) {
                // Without tangents s and e are zero vectors, so null is passed in place of a
                // direction that has no length.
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

// Samples the profile once and moves those points along the path, one row for each path point, so
// later rows are the same profile displaced and not sampled again. A failing turn returns its code
// with the grid already partly filled.
int ZVMesh::TwoCurve(bool followPath, bool keepDirection, const zv_ptr<ZVEntity>& profile, int profileSegs,
                     const ZVDrawInst* /*inst1*/, const zv_ptr<ZVEntity>& path, int pathSegs,
                     const ZVDrawInst* /*inst2*/, g_array<ZVCoord>& grid, bool withTangents,
                     g_array<ZVCoord>& rowStart, g_array<ZVCoord>& rowEnd, g_array<ZVCoord>& colStart,
                     g_array<ZVCoord>& colEnd) {
    const ZVEntity* prof = profile.get();
    const ZVEntity* along = path.get();
    if (!prof || !along || profileSegs < 1 || pathSegs < 1) return 29;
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
        // Row 0 is the profile where it stands, with its own end directions; the loop below
        // appends one pair for each further row.
        rowStart.assign(1, profStart);
        rowEnd.assign(1, profEnd);
    }
    // The order and the sign of the directions change together, so pathDirs[i] still belongs to
    // pathPts[i] and points the way of travel. Path points at x = 0, 1, 3 then give steps of -2
    // and -1.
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
            ZVCoord from = pathDirs[i], to = pathDirs[i + 1];
            from.Normalize();
            to.Normalize();
            ZVMatrix turn;
            if (const int rc = ZVMath::RotateVectorToVector(from, to, turn); rc != 0) return rc;
            // The turn is about path point i, so that point goes to the origin first and from
            // there to the next path point. Turning without this would swing the profile about the
            // world origin.
            step.Translate(-pathPts[i]);
            step *= turn;
            step.Translate(pathPts[i + 1]);
        } else {
            // These steps add up to pathPts[i + 1] - pathPts[0], so each row stays parallel to the
            // profile.
            step.Translate(pathPts[i + 1] - pathPts[i]);
        }
        sweep *= step;
        // p is a copy because Multiply changes it in place, and sweep, which holds all steps so
        // far, must act on the unmoved profile.
        for (ZVCoord p : profilePts) {
            sweep.Multiply(p);
            grid.push_back(p);
        }
        if (withTangents) {
            ZVCoord s = profStart, e = profEnd;
            sweep.VectorMultiply(s);
            sweep.VectorMultiply(e);
            rowStart.push_back(s);
            rowEnd.push_back(e);
        }
    }
    return 0;
}
