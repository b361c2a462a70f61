/*
 * Holds, edits, draws and stores a chain of points in which single segments can be blank, and the
 * leader that adds an arrowhead to it. Points and blank segment numbers are two separate lists,
 * and drawing and bursting combine them by asking IsBlank for each segment. The leader does the
 * witness part first and then passes the same call to its arrow, in streaming as well as in
 * bursting, transforming and the tree. Reading an old record also fills static values shared by
 * all witnesses, so a caller that wants them must take them before the next old record is read.
 */
#include "entities/text/ZVWitness.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayDB.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVEntityAttrib.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_stream.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

unsigned char ZVWitness::s_ucLastColor = 0;
unsigned char ZVWitness::s_ucLastPen = 1;
bool ZVWitness::s_bLastDisplayed = false;

namespace {
ZVGPoint G(const ZVCoord& p) { return ZVGPoint::FromDoubles(p.x(), p.y(), p.z()); }
}  // namespace

void ZVWitness::GetValues(g_array<ZVCoord>& points, g_array<int>& blanks) const {
    points = points_;
    blanks = blanks_;
}

// A null blanks pointer keeps the present blank numbers, which then apply to the new points.
void ZVWitness::SetValues(const g_array<ZVCoord>& points, const g_array<int>* blanks) {
    points_ = points;
    if (blanks) blanks_ = *blanks;
}

void ZVWitness::SetPoint(unsigned index, const ZVCoord& p) {
    if (index < points_.size()) points_[index] = p;
}

void ZVWitness::MovePoint(unsigned index, const ZVCoord& delta) {
    if (index < points_.size()) points_[index] += delta;
}

// Only the points shift. Blank numbers stay as they are, so a caller inserting ahead of a blank
// segment has to renumber the blanks itself.
void ZVWitness::InsertPoint(int index, const ZVCoord& p) {
    // With 4 points, index -3 becomes 0 and index 9 becomes 4, which appends.
    const auto at = std::clamp<long>(index, 0, static_cast<long>(points_.size()));
    points_.insert(points_.begin() + at, p);
}

void ZVWitness::RemoveEnd() {
    if (!points_.empty()) points_.pop_back();
}

bool ZVWitness::IsBlank(int segment) const {
    // A plain search, so the list needs no order, and duplicates or numbers beyond the last
    // segment change no answer.
    return std::find(blanks_.begin(), blanks_.end(), segment) != blanks_.end();
}

int ZVWitness::AddToHDB() const {
    if (points_.size() < 2) return 0;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (blanks_.empty()) {
        std::vector<ZVGPoint> pts;
        try {
            pts.reserve(points_.size());
        } catch (const std::bad_alloc&) {
            throw g_error::InsufficientMemory();
        }
        for (const ZVCoord& p : points_) pts.push_back(G(p));
        db.InsertPolyline(pts);
        return 0;
    }
    // With 5 points and blank 1, segments 0, 2 and 3 are inserted as three separate lines; they
    // are not joined as BurstTo joins them.
    for (std::size_t i = 0; i + 1 < points_.size(); ++i)
        if (!IsBlank(static_cast<int>(i))) db.InsertLine(G(points_[i]), G(points_[i + 1]));
    return 0;
}

void ZVWitness::BurstTo(const ZVEntityAttrib& attributes, const ZVMatrix& m, ZVStore& store,
                        ZVAtomSet<ZVEntity>& set) const {
    std::vector<ZVCoord> run;
    // Ends the current run: two points make a line, more make a polyline, and an empty run makes
    // nothing, so blanks in a row or at either end are harmless. The store takes over each new
    // entity and the set receives the pointer adopt returns.
    auto flush = [&] {
        if (run.size() == 2)
            set.insert(static_cast<ZVEntity*>(store.adopt(std::make_unique<ZVLine>(nullptr, attributes, m, run[0], run[1]))));
        else if (run.size() > 2)
            set.insert(static_cast<ZVEntity*>(
                store.adopt(std::make_unique<ZVPolyline>(nullptr, attributes, m, run, false, false))));
        run.clear();
    };
    // With 5 points and blank 1, segment 0 becomes a line, then segments 2 and 3 become one
    // polyline of points 2, 3 and 4. Writing the bound as i + 1 keeps an empty list from wrapping
    // the unsigned size.
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
        if (IsBlank(static_cast<int>(i))) {
            flush();
            continue;
        }
        if (run.empty()) run.push_back(points_[i]);
        run.push_back(points_[i + 1]);
    }
    // The last run has no blank after it to end it.
    flush();
}

void ZVWitness::XForm(const ZVMatrix& m) {
    for (ZVCoord& p : points_) m.Multiply(p);
}

void ZVWitness::stream(g_stream& s, bool old) {
    // Old records carry display values ahead of the points. They must be read in exactly this
    // order to reach the point data, even those that are then dropped. Nothing of the kind is
    // written.
    if (old && s.is_reading()) {
        unsigned char colour = 0, dropped = 0, pen = 0;
        bool colourInherited = false, ignored = false, penInherited = false;
        s << s_bLastDisplayed << colour << dropped << dropped << pen << colourInherited << ignored << ignored
          << penInherited;
        // 255 marks an inherited colour, and likewise an inherited pen below, whatever number was
        // read beside the flag.
        s_ucLastColor = colourInherited ? 255 : colour;
        s_ucLastPen = penInherited ? 255 : pen;
    }
    points_.stream(s);
    blanks_.stream(s);
}

int ZVWitness::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int points = node->InsertItem("Points", item);
    for (std::size_t i = 0; i < points_.size(); ++i)
        node->AddToTree(points_[i], node->InsertItem("Point " + std::to_string(i), points));
    const int blanks = node->InsertItem("Blank Segments", item);
    for (std::size_t i = 0; i < blanks_.size(); ++i)
        node->InsertItem("Segment " + std::to_string(i), blanks, static_cast<long>(blanks_[i]));
    return 0;
}

void ZVLeader::AlignArrow() {
    if (points_.size() < 2) return;
    const ZVCoord& first = points_[0];
    const ZVCoord& second = points_[1];
    // The difference is first minus second, so the arrow points outward at the tip: from (0, 0) to
    // a first point (0, 5) the angle is a quarter turn. Z is left out of the angle.
    arrow_.SetValues(first, std::atan2(first.y() - second.y(), first.x() - second.x()));
}

void ZVLeader::BurstTo(unsigned char style, double size, const ZVEntityAttrib& attributes, const ZVMatrix& m,
                       ZVStore& store, ZVAtomSet<ZVEntity>& set) const {
    ZVWitness::BurstTo(attributes, m, store, set);
    arrow_.BurstTo(style, size, attributes, m, store, set);
}

// Not virtual, so call it on the leader itself: through a ZVWitness reference only the points
// would move and the arrow would stay behind.
void ZVLeader::XForm(const ZVMatrix& m) {
    ZVWitness::XForm(m);
    arrow_.XForm(m);
}

void ZVLeader::stream(g_stream& s, bool old) {
    ZVWitness::stream(s, old);
    arrow_.stream(s, old);
}

int ZVLeader::AddToTree(ZVDoctorNode* node, int item) const {
    ZVWitness::AddToTree(node, item);
    return arrow_.AddToTree(node, item);
}
