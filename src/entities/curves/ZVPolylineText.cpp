// ZVPolyline: display, macro export, verify text, browser rows, modeller edges, bursting, and the
// distances and crossings with other entities.
#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVModellerTolerance.h"
#include "entities/object/ZVCurvePair.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/object/ZVModellerEntityAttribs.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/object/detail/ZVModellerReport.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {
// Both MinDist overloads stop searching once a gap is this small, so the answer is then the first
// such segment or pair in search order, not necessarily the closest of several touching ones.
constexpr double kCoincident = 1e-8;

// Narrows to single precision, so callers apply the entity matrix in double precision first and
// convert last.
ZVGPoint ToG(const ZVCoord& p) {
    return ZVGPoint(static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z()));
}

// Turns the graphics failure key into 0, the value OnUpdate reads as "nothing drawn".
long Inserted(ZVGKey key) { return key == kZVGFailed ? 0 : key; }
}  // namespace

std::string ZVPolyline::GetTypeString() const { return ZVWinApp::LoadString(304); }

void ZVPolyline::OnUpdate() {
    // The display bakes the entity matrix into the points, so a moved polyline is drawn again.
    if (MatrixCounted() && !GeometryCounted()) {
        // Redraws just the variants that already have a geometry key, so an update does not create
        // a display that was not there before.
        for (const bool ref : {false, true})
            if (GetGeometryKey(ref) != 0) AddToHDB(ref);
    }
    ZVEntity::OnUpdate();
}

int ZVPolyline::AddToHDB(bool ref) {
    // The segment has to be open before AddToHDB() runs, because that call inserts its primitive
    // without naming a destination. If it does not open, nothing is drawn and the old key stays;
    // the result is 0 either way.
    ParentSegment segment(this, ref);
    if (!segment.IsOpen()) return 0;
    UseGeometryKey(ref, AddToHDB());
    return 0;
}

long ZVPolyline::AddToHDB() const {
    std::vector<ZVGPoint> pts;
    // Each vertex is taken by value, because Multiply changes its argument and the stored vertices
    // must stay in local coordinates.
    for (ZVCoord p : points_) {
        GetMatrix().Multiply(p);
        pts.push_back(ToG(p));
    }
    if (pts.empty()) return 0;
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    if (DrawAsFilled()) return Inserted(db.InsertPolygon(pts));
    // An outline needs vertex 0 repeated to show the closing segment. The polygon above gets each
    // vertex once.
    if (closed_) pts.push_back(pts.front());
    return Inserted(db.InsertPolyline(pts));
}

// Draws the part from (s1, t1) to (s2, t2). A range that runs backwards is taken as passing
// through vertex 0 and is drawn as an outline, while a forward range may also be filled. Fewer
// than two vertices draw nothing.
long ZVPolyline::AddToHDB(int s1, double t1, int s2, double t2) const {
    const int n = static_cast<int>(points_.size());
    if (n < 2) return 0;
    // The modulo lets index n stand for vertex 0, which is where the closing segment ends.
    auto vertex = [this](int i) {
        ZVCoord p = points_[static_cast<std::size_t>(i) % points_.size()];
        GetMatrix().Multiply(p);
        return ToG(p);
    };
    // Unlike vertex, this applies no matrix itself and uses the point just as ParentEvaluate
    // delivers it.
    auto at = [this](int s, double t, bool extend) {
        ZVCoord p;
        (void)ParentEvaluate(extend, extend, s, t, &p);
        return ToG(p);
    };
    std::vector<ZVGPoint> pts;
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    if (s2 < s1 || (s1 == s2 && t1 > t2)) {
        // With four vertices, a range from segment 3 to segment 2 gives the start point, vertices
        // 3, 0 and 1, then the end point. From segment 4 to segment 1 the first loop adds nothing
        // and only vertex 0 lies between the two cut points.
        pts.push_back(at(s1, t1, true));
        for (int i = s1; i < n; ++i) pts.push_back(vertex(i));
        for (int i = 0; i < s2; ++i) pts.push_back(vertex(i));
        pts.push_back(at(s2, t2, true));
        return Inserted(db.InsertPolyline(pts));
    }
    // A range ending on the closing segment is drawn to its true end, not cut at vertex n-1.
    const int count = SegmentCount();
    // Clamping keeps the first vertex index, s1 - 1, from going below 0 and the last from passing
    // the end of the final segment.
    s1 = std::clamp(s1, 1, count);
    s2 = std::clamp(s2, 1, count);
    // Whole segments are collected first: s1 = 2 and s2 = 3 give vertices 1, 2 and 3. The outer
    // two are then replaced by the cut points, unless t1 is 0 or t2 is 1, where the vertex is
    // already the right end.
    for (int i = s1 - 1; i <= s2; ++i) pts.push_back(vertex(i));
    if (ZVMath::CompareToZero(t1) != 0) pts.front() = at(s1, t1, false);
    if (t2 != 1.0) pts.back() = at(s2, t2, false);
    if (DrawAsFilled()) return Inserted(db.InsertPolygon(pts));
    return Inserted(db.InsertPolyline(pts));
}

// The base export runs in every mode, but the array and the command are added in mode 0 only. All
// the text is built first and written with one call.
int ZVPolyline::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVEntity::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    const std::size_t n = points_.size();
    // The array size counts numbers, not vertices, so two vertices give adPoints[6]. The trailing
    // backslash continues the statement on the next line, which is why every row but the last ends
    // with one too.
    std::string text = "CLEAR adPoints\nDOUBLE adPoints[0]\nARRAY adPoints[" + std::to_string(3 * n) + "] = { \\";
    for (std::size_t i = 0; i < n; ++i) {
        const ZVCoord& p = points_[i];
        text += "\n\t" + FormatMacroNumber(p.x(), 0) + ", " + FormatMacroNumber(p.y(), 0) + ", " +
                FormatMacroNumber(p.z(), 0);
        text += i + 1 < n ? ", \\" : "}\n\n";
    }
    // The loop closes the brace after the last vertex, so an empty polyline has to close it here.
    if (n == 0) text += "}\n\n";
    // 1 is open, 2 closed and 3 closed with fill. The fill flag on an open polyline is dropped
    // here, though its colour is still written at the end of the command.
    const int kind = !closed_ ? 1 : (filled_ ? 3 : 2);
    const ZVLevel* level = GetLevel();
    const std::string levelName = level ? level->GetZVMLLevelName() : std::string();
    // The attributes as the user sees them: net colour, style, pen and width.
    text += "POLYLINE " + std::to_string(n) + ", adPoints, " + std::to_string(kind) + ", 9, " + levelName + ", " +
            std::to_string(GetNetColor()) + ", " + std::to_string(GetNetStyle()) + ", " +
            std::to_string(GetGroup() >> 8) + ", " + std::to_string(GetGroup() & 0xFF) + ", " +
            std::to_string(GetNetPen()) + ", " + std::to_string(GetNetWidth()) + ", " + std::to_string(fill_ & 0xFF) +
            ", " + std::to_string((fill_ >> 8) & 0xFF) + ", " + std::to_string((fill_ >> 16) & 0xFF) + "\n\n";
    file->WriteString(text);
    return -1;
}

int ZVPolyline::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    AddVerifyValue(text, 591, static_cast<int>(points_.size()), line);
    for (std::size_t i = 0; i < points_.size(); ++i) {
        // Vertices are numbered from 1 in this text but from 0 in the browser rows of AddToTree.
        text += ZVWinApp::FormatString(538, {static_cast<int>(i + 1)});
        text += "\r\n";
        const ZVCoord w = GetWorldPoint(static_cast<unsigned long>(i));
        AddVerifyValues(text, 0, 548, 10, w, line);
        AddVerifyValues(text, 0, 551, 10, w, line);  // construction-plane display: world until planes exist
    }
    text += ZVWinApp::FormatString(593, {ZVWinApp::LoadString(closed_ ? 951 : 952)}) + "\r\n";
    text += ZVWinApp::FormatString(11020, {ZVWinApp::LoadString(filled_ ? 951 : 952)}) + "\r\n";
    if (filled_) {
        text += ZVWinApp::LoadString(11021) + "\r\n";
        // Red is in the lowest byte, so 0x00FF8040 is listed as 64, 128, 255.
        AddVerifyValue(text, 11022, static_cast<int>(fill_ & 0xFF), line);
        AddVerifyValue(text, 11023, static_cast<int>((fill_ >> 8) & 0xFF), line);
        AddVerifyValue(text, 11024, static_cast<int>((fill_ >> 16) & 0xFF), line);
    }
    return 0;
}

int ZVPolyline::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem("ZVPolyline", item);
    ZVEntity::AddToTree(node, row);
    node->InsertItem("Closed", row, closed_ ? 1 : 0);
    node->InsertItem("Filled", row, filled_ ? 1 : 0);
    char colour[16];
    // The hex text keeps the stored byte order with blue first, so pure red shows as 0x0000FF.
    // Even a full 32-bit value needs just 11 characters with the terminator, which fits the
    // buffer.
    std::snprintf(colour, sizeof colour, "0x%06lX", static_cast<unsigned long>(fill_));
    node->InsertItem("Fill Color", row, colour);
    const int list = node->InsertItem("Points", row);
    for (std::size_t i = 0; i < points_.size(); ++i) {
        node->AddToTree(points_[i], node->InsertItem("Point " + std::to_string(i), list));
    }
    return 0;
}

void ZVPolyline::MakeEdges(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs,
                           bool withLiveRef, const ZVIndirectEntRef* ref, ZVLiveRefTable* table) const {
    if (inst && ZVDrawInstView::Of(inst)->FindTrim(this)) {
        // The segment edges of a trimmed copy.
        ZVEntity::MakeEdges(list, inst, withAttribs, withLiveRef, ref, table);
        return;
    }
    // New edges go into a list of their own so that attributes and live references are attached to
    // them alone, not to edges the caller had already collected.
    std::vector<ZVModellerShape> edges;
    (void)MakeSegmentEdges(edges);
    if (withAttribs) ZVModellerEntityAttribs::AttachAttribAndModToENTITYList(*this, inst, edges);
    if (withLiveRef) ZVModellerEntityAttribs::AttachLiveRefToENTITYList(*this, ref, table, edges);
    list.insert(list.end(), edges.begin(), edges.end());
}

// Builds each edge in local coordinates and then moves it by the net matrix. Refused segments are
// skipped while the result stays 0, so an edge's place in the list need not match its segment
// number.
int ZVPolyline::MakeSegmentEdges(std::vector<ZVModellerShape>& list) const {
    ZVMatrix net;
    GetNetMatrix(net);
    const std::size_t n = points_.size();
    for (int k = 1; k <= SegmentCount(); ++k) {
        const ZVCoord& a = points_[k - 1];
        // On the closing segment k equals n and the index wraps to vertex 0. An open polyline
        // stops at k = n - 1, so it does not wrap.
        const ZVCoord& b = points_[static_cast<std::size_t>(k) % n];
        auto made = ZVModellerEdgeMaker::Line(a, b);
        if (!made.ok()) {
            // A segment whose ends coincide is simply left out.
            if ((b - a).Magnitude() > ZVModellerTolerance::SPAresabs())
                ErrorMessage(made.outcome(), "api_mk_ed_line", GetDocument());
            continue;
        }
        ZVModellerShape edge = std::move(made).value();
        // An edge that cannot be moved is dropped as well, since keeping it would leave it in
        // local coordinates among placed ones.
        if (const ZVModellerOutcome moved = ZVModellerTransform::Apply(edge, net); !moved.ok()) {
            ErrorMessage(moved, "api_apply_transf", GetDocument());
            continue;
        }
        list.push_back(std::move(edge));
    }
    return 0;
}

// Creates the lines in the polyline's own store, so a polyline outside any store cannot be burst
// and gives kZVInvalid. The polyline itself is left as it is.
int ZVPolyline::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    ZVStore* store = molecule();
    if (!store || SegmentCount() < 1) return kZVInvalid;
    ZVEntityAttrib attrib;
    GetNetAttrib(attrib);
    const std::size_t n = points_.size();
    for (int k = 1; k <= SegmentCount(); ++k) {
        // The ends are passed in local coordinates together with the entity matrix, so they must
        // not be multiplied by it beforehand.
        ZVLine* line = store->create<ZVLine>(nullptr, attrib, GetMatrix(), points_[k - 1],
                                             points_[static_cast<std::size_t>(k) % n]);
        pieces.insert(line);
    }
    return 0;
}

// Tries each segment against the other entity and keeps the smallest distance. On entry s1, t1 and
// t2 are starting hints; on return they hold the position found. If no segment gives a usable
// result, dist keeps the largest double although 0 is returned.
int ZVPolyline::MinDist(const ZVEntity* other, double& dist, ZVCoord& p1, int& s1, double& t1, ZVCoord& p2, int& s2,
                        double& t2, bool extend, const ZVMatrix* plane, const ZVMatrix* m1,
                        const ZVMatrix* m2) const {
    const int count = SegmentCount();
    if (count < 1 || !other) return kZVNotSupported;
    if (s1 < 1 || s1 > count) s1 = 1;
    const std::vector<ZVCoord> v = SegmentEnds(m1, nullptr);
    std::vector<int> order;
    if (ZVMath::BuildSegList(1, count, s1, order) != 0) return kZVInvalid;
    dist = std::numeric_limits<double>::max();
    // The hints are saved because s1, t1 and t2 are overwritten whenever a closer segment turns
    // up, while later segments still need the values given on entry.
    const int hint = s1;
    const double hintT = t1, otherT = t2;
    // A line or vector is fully described by its two ends, so those pairs are solved directly;
    // other entities go through the iterative search.
    const bool straight = other->GetMaskType() == ZVMask_Line || other->GetMaskType() == ZVMask_Vector;
    ZVCoord os, oe;
    if (straight && other->EndPts(os, oe, m2) != 0) return kZVNotSupported;
    for (const int k : order) {
        // The other entity may be extended for every segment, but this polyline only at its open
        // outer ends. Extending an inner end would give positions that are not on the polyline.
        int bits = 0;
        if (extend) {
            bits = ZVCurvePair::kExtendStartB | ZVCurvePair::kExtendEndB;
            if (!closed_ && k == 1) bits |= ZVCurvePair::kExtendStartA;
            if (!closed_ && k == count) bits |= ZVCurvePair::kExtendEndA;
        }
        double d = std::numeric_limits<double>::max(), u1 = k == hint ? hintT : 0.0, u2 = otherT;
        ZVCoord q1, q2;
        int r = 0;
        if (straight) {
            r = ZVMath::MinDist(v[k - 1], v[k], os, oe, u1, u2, q1, q2, d, bits, plane);
        } else {
            // A one-segment stand-in for the segment, outside any store.
            const ZVPolyline piece(nullptr, ZVEntityAttrib(), std::vector<ZVCoord>{v[k - 1], v[k]}, false, false);
            // The hinted segment is searched within a quarter of its length around the hint, so
            // 0.6 gives 0.35 to 0.85. Other segments are searched over their whole range.
            const double lo = k == hint ? hintT - 0.25 : 0.0, hi = k == hint ? hintT + 0.25 : 1.0;
            // The piece gets no matrix because m1 is already in its vertices; passing it again
            // would place the segment twice.
            r = ZVCurvePair::MinDistIterate(piece, *other, d, q1, u1, q2, u2, lo, hi, bits, plane, nullptr, m2);
        }
        // Code 76, a position clamped at an end, still counts as a result. The strict comparison
        // means that on a tie, as at a shared vertex, the segment visited first is kept.
        if ((r == 0 || r == 76) && d < dist) {
            dist = d;
            s1 = k;
            s2 = 1;
            t1 = u1;
            t2 = u2;
            p1 = q1;
            p2 = q2;
            if (dist <= kCoincident) break;
        }
    }
    return 0;
}

// Compares each segment of one polyline with each of the other. Only s1 and s2 serve as hints, by
// setting the visiting order; t1 and t2 are pure outputs.
int ZVPolyline::MinDist(const ZVPolyline* other, double& dist, ZVCoord& p1, int& s1, double& t1, ZVCoord& p2,
                        int& s2, double& t2, bool extend, const ZVMatrix* plane, const ZVMatrix* m1,
                        const ZVMatrix* m2) const {
    const int countA = SegmentCount(), countB = other ? other->SegmentCount() : 0;
    if (countA < 1 || countB < 1) return kZVInvalid;
    if (s1 < 1 || s1 > countA) s1 = 1;
    if (s2 < 1 || s2 > countB) s2 = 1;
    const std::vector<ZVCoord> a = SegmentEnds(m1, nullptr), b = other->SegmentEnds(m2, nullptr);
    std::vector<int> orderA, orderB;
    if (ZVMath::BuildSegList(1, countA, s1, orderA) != 0 || ZVMath::BuildSegList(1, countB, s2, orderB) != 0)
        return kZVInvalid;
    dist = std::numeric_limits<double>::max();
    for (const int i : orderA) {
        for (const int j : orderB) {
            int bits = 0;
            if (extend) {
                // A and B are the ends of this polyline's segment, C and D those of the other's.
                // Each polyline runs on only where it is open and the segment is its first or
                // last.
                if (!closed_ && i == 1) bits |= ZVMath::kBeforeA;
                if (!closed_ && i == countA) bits |= ZVMath::kBeyondB;
                if (!other->closed_ && j == 1) bits |= ZVMath::kBeforeC;
                if (!other->closed_ && j == countB) bits |= ZVMath::kBeyondD;
            }
            double u1 = 0.0, u2 = 0.0, d = 0.0;
            ZVCoord q1, q2;
            const int r = ZVMath::MinDist(a[i - 1], a[i], b[j - 1], b[j], u1, u2, q1, q2, d, bits, plane);
            if ((r == 0 || r == 76) && d < dist) {
                dist = d;
                s1 = i;
                s2 = j;
                t1 = u1;
                t2 = u2;
                p1 = q1;
                p2 = q2;
                if (dist <= kCoincident) return 0;
            }
        }
    }
    return 0;
}

int ZVPolyline::Intersect(const ZVEntity* other, std::vector<ZVCoord>& points, std::vector<int>& segments1,
                          std::vector<double>& params1, std::vector<int>& segments2, std::vector<double>& params2,
                          bool extend, const ZVMatrix* plane, const ZVMatrix* m1, const ZVMatrix* m2) const {
    const int count = SegmentCount();
    if (count < 1 || !other) return kZVNotSupported;
    const std::vector<ZVCoord> v = SegmentEnds(m1, nullptr);
    for (int k = 1; k <= count; ++k) {
        const ZVPolyline piece(nullptr, ZVEntityAttrib(), std::vector<ZVCoord>{v[k - 1], v[k]}, false, false);
        int bits = 0;
        if (extend && !closed_) {
            // An open polyline of three segments gets 13, 0 and 14, while a single segment is both
            // first and last and gets 15. Closed polylines keep 0 throughout.
            if (k == 1) bits = 13;
            if (k == count) bits = bits ? 15 : 14;
        }
        std::vector<ZVCoord> found;
        std::vector<double> u1, u2;
        const int r = ZVCurvePair::IntersectCurves(piece, *other, found, u1, u2, bits, plane, nullptr, m2);
        // A segment without a usable result is passed over rather than ending the search, so 0 can
        // come back with nothing appended.
        if (r != 0 && r != 76) continue;
        for (std::size_t i = 0; i < found.size(); ++i) {
            // The five outputs grow together, so one index describes the same crossing in all of
            // them, provided they had equal lengths on entry. The other entity counts as a single
            // segment, hence the 1.
            points.push_back(found[i]);
            segments1.push_back(k);
            params1.push_back(u1[i]);
            segments2.push_back(1);
            params2.push_back(u2[i]);
        }
    }
    return 0;
}

std::optional<int> ZVPolyline::IntersectBySegments(const ZVEntity& other, std::vector<ZVCoord>& points,
                                                   std::vector<int>& segments1, std::vector<double>& params1,
                                                   std::vector<int>& segments2, std::vector<double>& params2,
                                                   bool extend, const ZVMatrix* plane, const ZVMatrix* m1,
                                                   const ZVMatrix* m2) const {
    // The cast selects the overload that reports real segment numbers for both polylines. Either
    // way a value is returned, so the caller's optional is filled even when the result is an error
    // code.
    if (const ZVPolyline* polyline = downcast(&other))
        return Intersect(polyline, points, segments1, params1, segments2, params2, extend, plane, m1, m2);
    return Intersect(&other, points, segments1, params1, segments2, params2, extend, plane, m1, m2);
}

int ZVPolyline::Intersect(const ZVPolyline* other, std::vector<ZVCoord>& points, std::vector<int>& segments1,
                          std::vector<double>& params1, std::vector<int>& segments2, std::vector<double>& params2,
                          bool extend, const ZVMatrix* plane, const ZVMatrix* m1, const ZVMatrix* m2) const {
    const int countA = SegmentCount(), countB = other ? other->SegmentCount() : 0;
    if (countA < 1 || countB < 1) return kZVNotSupported;
    const std::vector<ZVCoord> a = SegmentEnds(m1, nullptr), b = other->SegmentEnds(m2, nullptr);
    // Decides whether a parameter lies on the polyline or its permitted extension. With extend and
    // an open polyline of five segments, 1.3 is accepted on segment 5 but refused on segment 2.
    // Both limits are inclusive, so a crossing exactly at an inner vertex can be recorded for both
    // segments that meet there.
    auto accepted = [extend](double u, bool open, int k, int count) {
        if (u >= 0.0 && u <= 1.0) return true;
        if (!extend || !open) return false;
        return (u < 0.0 && k == 1) || (u > 1.0 && k == count);
    };
    for (int i = 1; i <= countA; ++i) {
        for (int j = 1; j <= countB; ++j) {
            ZVCoord p;
            double u1 = 0.0, u2 = 0.0;
            if (ZVMath::Intersect(a[i - 1], a[i], b[j - 1], b[j], p, &u1, &u2, plane) != 0) continue;
            // The parameters can fall outside 0..1, so both must pass, each judged by its own
            // polyline's openness and segment count.
            if (!accepted(u1, !closed_, i, countA) || !accepted(u2, !other->closed_, j, countB)) continue;
            points.push_back(p);
            segments1.push_back(i);
            segments2.push_back(j);
            params1.push_back(u1);
            params2.push_back(u2);
        }
    }
    return 0;
}
