/*
 * Turns what a display segment shows into stored lines, arcs and polylines and collects them in a
 * result set. GetTextGeometry walks the segment and calls itself for subsegments and included
 * segments. For each geometry item it works out the colour, pen and modelling matrix in force,
 * then hands the item to a short-lived Converter. The Converter moves the points to world
 * coordinates before it builds anything, so radii and closure tests are in world units.
 */
#include "entities/curves/ZVTextGeometry.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVUserIndex.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/object/ZVEntityAttrib.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Looks for the mark as a substring of both the keys and the values of the user options; a segment
// without attributes does not hold it.
bool HoldsOrphanUnderline(const ZVGraphicsDB& db, ZVGKey segment) {
    const ZVGAttributes* a = db.Attributes(segment);
    if (!a) return false;
    for (const auto& [key, value] : a->userOptions)
        if (key.find("orphan_underline") != std::string::npos ||
            value.find("orphan_underline") != std::string::npos)
            return true;
    return false;
}

// The colour and pen marks of a segment: its net user indexes 21 and 22.
void ReadMarks(const ZVGraphicsDB& db, ZVGKey segment, ZVEntityAttrib& a) {
    const std::optional<ZVGRendition> net = db.NetRendition(segment);
    if (!net) return;
    if (const std::optional<ZVGUserValue> colour = net->UserIndex(ZVUserIndex::kColor)) {
        const long long v = colour->AsInt();
        // Display colours count from 1 and entity colours from 0, so 8 becomes 7. A value outside
        // 1 to 75 leaves the colour the caller passed in; the range test also makes the narrowing
        // cast lossless.
        if (v >= 1 && v <= 75) a.basic.colour = static_cast<unsigned char>(v - 1);
    }
    if (const std::optional<ZVGUserValue> pen = net->UserIndex(ZVUserIndex::kPen)) {
        const long long v = pen->AsInt();
        // Unlike the colour, the pen number is stored without a shift, and a value outside 1 to 8
        // keeps the caller's pen.
        if (v >= 1 && v <= 8) a.basic.pen = static_cast<unsigned char>(v);
    }
}

// Converts one geometry item at a time. It keeps references to the store, matrix, attributes and
// result set, so it must not outlive them.
class Converter {
public:
    Converter(ZVStore& store, const ZVGMatrix& toWorld, const ZVEntityAttrib& a, zv_ptr_set<ZVEntity>& result)
        : store_(store), toWorld_(toWorld), a_(a), result_(result) {}

    ZVCoord World(const ZVGPoint& p) const {
        double in[3] = {p.x, p.y, p.z}, out[3];
        toWorld_.Apply(in, out);
        return ZVCoord(out[0], out[1], out[2]);
    }
    std::vector<ZVCoord> World(const std::vector<ZVGPoint>& points) const {
        std::vector<ZVCoord> out;
        out.reserve(points.size());
        for (const ZVGPoint& p : points) out.push_back(World(p));
        return out;
    }
    // Entities are created with a null parent, so the result set is how they reach the caller.
    void Add(ZVEntity* e) { result_.insert(zv_ptr<ZVEntity>(e, kPtrStandard)); }
    void Polyline(const std::vector<ZVCoord>& points, bool closed) {
        // Pieces, faces and contours that end up with a single point or none are dropped here, so
        // callers need not test for it.
        if (points.size() < 2) return;
        Add(store_.create<ZVPolyline>(nullptr, a_, points, closed, false));
    }

    void Convert(const ZVGGeometry& g) {
        switch (g.kind) {
            case zvg::GeomKind::Circle: {
                if (g.points.size() < 3) return;
                double r = 0;
                ZVMatrix m;
                // A non-zero result means the three points gave no circle, and the item is
                // skipped.
                if (ZVMath::CircleThreePoints(World(g.points[0]), World(g.points[1]), World(g.points[2]), r,
                                              m) != 0)
                    return;
                // The last two values are start angle and sweep; a full circle is passed as 0 and
                // 0.
                Add(store_.create<ZVArc>(nullptr, a_, m, r, 0.0, 0.0));
                return;
            }
            case zvg::GeomKind::CircularArc: {
                if (g.points.size() < 3) return;
                double r = 0, start = 0, end = 0;
                ZVMatrix m;
                if (ZVMath::ArcThreePoints(World(g.points[0]), World(g.points[1]), World(g.points[2]), r,
                                           start, end, m) != 0)
                    return;
                // ZVArc takes a sweep rather than an end angle, so angles 0.5 and 2.0 are passed
                // as 0.5 and 1.5.
                Add(store_.create<ZVArc>(nullptr, a_, m, r, start, end - start));
                return;
            }
            case zvg::GeomKind::Line:
                if (g.points.size() < 2) return;
                Add(store_.create<ZVLine>(nullptr, a_, World(g.points[0]), World(g.points[1])));
                return;
            case zvg::GeomKind::Polyline: {
                if (g.Broken()) {
                    // Each visible run of a broken polyline becomes an open polyline of its own,
                    // since joining them would fill the gaps.
                    for (const std::vector<ZVGPoint>& piece : g.Outline()) Polyline(World(piece), false);
                    return;
                }
                std::vector<ZVCoord> points = World(g.points);
                bool closed = false;
                // A repeated end point marks a closed outline. The duplicate is removed and the
                // flag set instead, so A, B, C, A becomes A, B, C closed. Two points are never
                // reduced to one.
                if (points.size() > 2 && (points.front() - points.back()).Magnitude() < 1e-8) {
                    points.pop_back();
                    closed = true;
                }
                Polyline(points, closed);
                return;
            }
            case zvg::GeomKind::Polygon:
                Polyline(World(g.points), true);
                return;
            case zvg::GeomKind::Shell: {
                // The face list: a count (its sign marks holes) and that many vertex indexes.
                for (std::size_t i = 0; i < g.faces.size();) {
                    // For the list {4, 0, 1, 2, 3, -3, 4, 5, 6} this reads a face of four vertexes
                    // and then a hole of three; the hole becomes a polyline like any other face.
                    const int n = std::abs(g.faces[i++]);
                    std::vector<ZVCoord> face;
                    // The bound on i ends a list that stops before its count is reached. An index
                    // outside the points is left out, but i still advances, so the next count is
                    // read from the right place.
                    for (int k = 0; k < n && i < g.faces.size(); ++k, ++i) {
                        const int v = g.faces[i];
                        if (v >= 0 && static_cast<std::size_t>(v) < g.points.size())
                            face.push_back(World(g.points[v]));
                    }
                    if (!face.empty()) Polyline(face, false);
                }
                return;
            }
            case zvg::GeomKind::Text: {
                std::vector<ZVGPoint> points;
                std::vector<int> counts;
                if (!ZVFontManager::GetTextItemOutline(g.key, points, counts)) return;
                // The position runs on across contours because the points form one flat list:
                // counts {4, 3} take points 0 to 3, then 4 to 6.
                std::size_t at = 0;
                for (const int count : counts) {
                    std::vector<ZVCoord> contour;
                    for (int k = 0; k < count && at < points.size(); ++k, ++at)
                        contour.push_back(World(points[at]));
                    Polyline(contour, false);
                }
                return;
            }
            default:
                return;
        }
    }

private:
    ZVStore& store_;
    const ZVGMatrix& toWorld_;
    const ZVEntityAttrib& a_;
    zv_ptr_set<ZVEntity>& result_;
};

}  // namespace

void GetTextGeometry(ZVStore& store, long segment, long includer, const ZVEntityAttrib& attributes,
                     zv_ptr_set<ZVEntity>& result) {
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    // Also ends the recursion when an include refers to something other than a segment.
    if (db.KindOf(segment) != ZVGKeyKind::Segment) return;
    // The mark is tested only when the segment is not reached through an include. It holds back
    // just the geometry directly in this segment; subsegments and includes are still walked.
    const bool orphan = includer == 0 && HoldsOrphanUnderline(db, segment);
    for (const ZVGContent& c : db.ShowContents(segment, "geometry, subsegments, includes")) {
        if (c.kind == ZVGKeyKind::Segment) {
            // Passing 0 makes the subsegment use its own net marks and matrix, even when its
            // parent was reached through an include. The caller's attributes are passed on
            // unchanged.
            GetTextGeometry(store, c.key, 0, attributes, result);
            continue;
        }
        if (c.kind == ZVGKeyKind::Include) {
            const ZVGKey target = db.ReferenceTarget(c.key);
            // The segment holding the include goes along as includer, because the target does not
            // itself say where this use of it is placed.
            if (target != kZVGNoKey) GetTextGeometry(store, target, segment, attributes, result);
            continue;
        }
        if (c.kind != ZVGKeyKind::Geometry || orphan) continue;
        const ZVGGeometry* g = db.Geometry(c.key);
        if (!g) continue;
        // A fresh copy for each item, so marks read for one do not carry over to the next.
        ZVEntityAttrib a = attributes;
        // For included geometry the marks come from the owner of the including segment, while the
        // matrix below comes from the including segment itself.
        ReadMarks(db, includer != 0 ? db.ShowOwner(includer) : segment, a);
        const std::optional<ZVGRendition> net = db.NetRendition(includer != 0 ? includer : segment);
        // Without a net rendition there is no matrix to world coordinates, so the item is skipped.
        if (!net) continue;
        Converter(store, net->modelling, a, result).Convert(*g);
    }
}
