/*
 * Draws temporary lines, arrows, markers, meshes and polylines in a part's display and takes them
 * away again. Each object keeps the document, the key of what it drew and the data needed to draw
 * it again; a key of 0 means nothing is shown. The array classes hold keys and item data in
 * parallel vectors, so every insertion, removal or swap must be made in both at the same index.
 * Drawing again erases the old item first, and clearing an array erases its items without updates
 * before a single refresh.
 */
#include "app/commands/ZVTempDisplay.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"

#include <algorithm>
#include <utility>

namespace {

// The item a Change* call names: -1 the last; anything else outside the array names none (-1).
int ChangeIndex(int index, int count) {
    // With three items, -1 gives 2 and 1 gives 1, while 3 and -2 both give -1.
    if (count == 0) return -1;
    if (index == -1) return count - 1;
    return index >= 0 && index < count ? index : -1;
}

// Where Insert puts a new item: past the end appends, a negative index inserts at 0.
int InsertIndex(int index, int count) {
    // With three items, 7 gives 3, which appends, and -4 gives 0.
    if (index >= count) return count;
    return std::max(index, 0);
}

// The item Remove takes: none (-1) for a negative index or when only one item is left; past the
// end means the last.
int RemoveIndex(int index, int count) {
    // With three items, 9 gives 2. Unlike in ChangeIndex, -1 does not mean the last item here but
    // takes nothing.
    if (index < 0 || count < 2) return -1;
    return std::min(index, count - 1);
}

// Without a document or a key there is nothing on display to remove, so the key is only reset to
// 0.
void Erase(const ZVPartDoc* doc, long& key, bool update) {
    if (doc && key)
        doc->EraseEntity(key, update);
    else
        key = 0;
}

// Storage is given back once an emptied array had room for more than three items.
template <class T>
void Empty(std::vector<T>& v) {
    // The test is on capacity, not on the number of items: an array that once grew to room for
    // four asks to give it back even if it holds one item now, while room for three is kept for
    // the next use.
    const bool shrink = v.capacity() > 3;
    v.clear();
    if (shrink) v.shrink_to_fit();
}

}  // namespace

// ---- ZVTempLine -----------------------------------------------------------------------------

ZVTempLine::ZVTempLine(const ZVPartDoc* doc, const ZVCoord& start, const ZVCoord& end, bool vector,
                       unsigned char style, int colour, unsigned char width, bool update, int quickMoves) {
    if (vector)
        DrawVector(doc, start, end, style, colour, width, update, quickMoves);
    else
        DrawLine(doc, start, end, style, colour, width, update, quickMoves);
}

ZVTempLine::ZVTempLine(const ZVTempLine& other) {
    *this = other;
}

// The copy draws an item of its own instead of taking over the other's key, so each object erases
// only what it drew. The line shown until now goes first, while doc_ still names the document it
// was drawn in.
ZVTempLine& ZVTempLine::operator=(const ZVTempLine& other) {
    if (this == &other) return *this;
    EraseLine(false);
    if (other.doc_) {
        if (other.vector_)
            DrawVector(other.doc_, other.start_, other.end_, other.style_, other.colour_, other.width_, false,
                       0);
        else
            DrawLine(other.doc_, other.start_, other.end_, other.style_, other.colour_, other.width_, false,
                     0);
    } else {
        // The other line has no document, so there is nothing to draw; its data is still copied
        // for later use.
        doc_ = nullptr;
        style_ = other.style_;
        colour_ = other.colour_;
        width_ = other.width_;
        start_ = other.start_;
        end_ = other.end_;
        vector_ = other.vector_;
    }
    return *this;
}

ZVTempLine::~ZVTempLine() {
    if (doc_ && key_) doc_->EraseEntity(key_, true);
}

void ZVTempLine::DrawLine(const ZVPartDoc* doc, const ZVCoord& start, const ZVCoord& end, unsigned char style,
                          int colour, unsigned char width, bool update, int quickMoves) {
    // The erase must come before doc_ changes, because key_ belongs to the document that drew the
    // old line.
    EraseLine(false);
    doc_ = doc;
    start_ = start;
    end_ = end;
    style_ = style;
    colour_ = colour;
    width_ = width;
    vector_ = false;
    if (doc_) doc_->DrawLine(colour, style, width, start, end, key_, update, quickMoves);
}

// Gives the arrow as one unbroken stroke of eight points: along the shaft to the tip, out to the
// first barb and in to the shaft, out to the second and back to the tip, then to the third and in
// again. The order of the table therefore matters, and some stretches are drawn over on purpose.
// If start and end are both (5, 0, 0), the arrow runs from there to (5, 0, 1).
std::vector<ZVCoord> ZVTempLine::VectorPoints(const ZVCoord& start, const ZVCoord& end) {
    // A unit arrow along z with three barbs at 0.75 (0.08666025 is the barb offset as the arrow
    // has always been drawn, not quite sin 60 / 10).
    static const double kArrow[8][3] = {{0, 0, 0},
                                        {0, 0, 1},
                                        {0.1, 0, 0.75},
                                        {0, 0, 0.75},
                                        {-0.05, 0.08666025, 0.75},
                                        {0, 0, 1},
                                        {-0.05, -0.08666025, 0.75},
                                        {0, 0, 0.75}};
    ZVMatrix m;
    if (ZVMath::MatrixVector(start, end, m) != 0) {
        // No direction (the two points coincide): the arrow stands along z at the start.
        m = ZVMatrix();
        m.Translate(start);
    }
    std::vector<ZVCoord> points;
    points.reserve(8);
    for (const auto& a : kArrow) points.push_back(ZVCoord(a[0], a[1], a[2]) * m);
    return points;
}

void ZVTempLine::DrawVector(const ZVPartDoc* doc, const ZVCoord& start, const ZVCoord& end,
                            unsigned char style, int colour, unsigned char width, bool update,
                            int quickMoves) {
    EraseLine(false);
    doc_ = doc;
    start_ = start;
    end_ = end;
    style_ = style;
    colour_ = colour;
    width_ = width;
    vector_ = true;
    if (doc_) doc_->DrawPolyline(colour, style, width, VectorPoints(start, end), key_, update, quickMoves);
}

void ZVTempLine::EraseLine(bool update) {
    Erase(doc_, key_, update);
}

// ---- ZVTempLineArray ------------------------------------------------------------------------

long ZVTempLineArray::Draw(const Line& l, bool update, int quickMoves) const {
    // The key stays 0 when there is no document, and callers store it all the same so that the
    // vectors stay aligned.
    long key = 0;
    if (!doc_) return 0;
    if (arrowhead_)
        doc_->DrawPolyline(l.colour, l.style, l.width, ZVTempLine::VectorPoints(l.start, l.end), key, update,
                           quickMoves);
    else
        doc_->DrawLine(l.colour, l.style, l.width, l.start, l.end, key, update, quickMoves);
    return key;
}

void ZVTempLineArray::Push(const ZVCoord& start, const ZVCoord& end, unsigned char style, int colour,
                           unsigned char width, bool /*update*/, int /*quickMoves*/) {
    const Line line{start, end, style, colour, width};
    keys_.push_back(Draw(line, true, 0));
    lines_.push_back(line);
}

// Returns 1 while lines remain and 0 once the array is empty: two lines give 1, one line gives 0,
// and so does an array that was already empty.
int ZVTempLineArray::Pop(bool update) {
    if (lines_.empty()) return 0;
    Erase(doc_, keys_.back(), update);
    keys_.pop_back();
    lines_.pop_back();
    return lines_.empty() ? 0 : 1;
}

void ZVTempLineArray::ChangeLine(int index, int colour, unsigned char style, unsigned char width,
                                 bool update) {
    const int i = ChangeIndex(index, Count());
    if (i < 0) return;
    lines_[i].colour = colour;
    lines_[i].style = style;
    lines_[i].width = width;
    // The new attributes are stored before this test, so they are kept even when there is no
    // display to change.
    if (!doc_) return;
    // Must follow the same choice as Draw, since an arrow was put in the display as a polyline and
    // a plain line was not.
    if (arrowhead_)
        (void)doc_->ChangePolyline(keys_[i], colour, style, width, update);
    else
        (void)doc_->ChangeLineAttributes(keys_[i], colour, style, width, update);
}

void ZVTempLineArray::Insert(int index, const ZVCoord& start, const ZVCoord& end, unsigned char style,
                             int colour, unsigned char width, bool update, int quickMoves) {
    const int i = InsertIndex(index, Count());
    const Line line{start, end, style, colour, width};
    keys_.insert(keys_.begin() + i, Draw(line, update, quickMoves));
    lines_.insert(lines_.begin() + i, line);
}

// Returns the index actually removed, which for an index past the end is the last one. The result
// is 0 both when the first line went and when nothing was removed; Count() tells the two apart.
int ZVTempLineArray::Remove(int index, bool update) {
    const int i = RemoveIndex(index, Count());
    if (i < 0) return 0;
    Erase(doc_, keys_[i], update);
    keys_.erase(keys_.begin() + i);
    lines_.erase(lines_.begin() + i);
    return i;
}

// A bad index returns -1 and leaves both output points as they were.
int ZVTempLineArray::GetLineCoords(int index, ZVCoord& start, ZVCoord& end) const {
    if (index < 0 || index >= Count()) return -1;
    start = lines_[index].start;
    end = lines_[index].end;
    return 0;
}

void ZVTempLineArray::Clear() {
    // The keys are needed for erasing, so this runs before the vectors are emptied.
    for (long& key : keys_) Erase(doc_, key, false);
    Empty(keys_);
    Empty(lines_);
    if (doc_) doc_->UpdateTempDisplay();
}

// ---- ZVTempMarker and ZVTempMarkerArray -------------------------------------------------------

ZVTempMarker::ZVTempMarker(const ZVPartDoc* doc, const ZVCoord& point, int symbol) : doc_(doc), symbol_(symbol) {
    if (doc_) doc_->DrawMarker(symbol, point, key_, 0xFFFFFFFFul);
    shown_ = key_ != 0;
}

void ZVTempMarker::MoveTo(const ZVCoord& point) {
    if (!doc_) return;
    ZVCoord at = point;
    doc_->ActiveToDisplay(at);
    // The comparison is made on the converted point, so the same input still moves the marker when
    // its display position has changed. A hidden marker is never skipped here.
    if (shown_ && at.x() == shownAt_.x() && at.y() == shownAt_.y() && at.z() == shownAt_.z()) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const ZVGPoint p = HPoint::FromDoubles(at.x(), at.y(), at.z());
    // The segment made for the marker is used again while it is still where markers go now; the
    // marker in it takes the new point in place.
    if (key_ && db.KindOf(key_) == ZVGKeyKind::Segment && db.ShowOwner(key_) == doc_->GetActiveModeKey()) {
        // The stored marker key is trusted only if it is still geometry and still lies in this
        // object's segment.
        if (markerKey_ && db.KindOf(markerKey_) == ZVGKeyKind::Geometry && db.ShowOwner(markerKey_) == key_) {
            if (!db.EditGeometryPoints(markerKey_, {p})) return;
        } else {
            // No usable marker is known, as after Hide or on the first move: the segment is
            // emptied and a new marker inserted, whose key lets the next move edit it in place. A
            // failure returns before shownAt_ is set, so the new position is not recorded as
            // shown.
            ZVOpenSegment open(key_);
            if (open.Key() == kZVGFailed) return;
            db.FlushContents(".", "geometry");
            markerKey_ = db.InsertMarker(p);
        }
        doc_->UpdateTempDisplay();
    } else {
        // The segment is gone or belongs to another mode now, so the marker is drawn from scratch.
        // The marker key is dropped with it, because it named geometry in the old segment.
        Erase(doc_, key_, false);
        markerKey_ = 0;
        doc_->DrawMarker(symbol_, point, key_, 0xFFFFFFFFul);
    }
    shown_ = key_ != 0;
    shownAt_ = at;
}

// Removes the marker but keeps its segment and key_, so that a later MoveTo can fill the same
// segment again.
void ZVTempMarker::Hide() {
    if (!shown_) return;
    shown_ = false;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (!key_ || db.KindOf(key_) != ZVGKeyKind::Segment) return;
    if (markerKey_ && db.KindOf(markerKey_) == ZVGKeyKind::Geometry && db.ShowOwner(markerKey_) == key_) {
        db.DeleteByKey(markerKey_);
    } else {
        // The marker's own key is not known here, for instance when it has not moved since it was
        // first drawn, so all geometry in the segment is removed instead.
        ZVOpenSegment open(key_);
        if (open.Key() == kZVGFailed) return;
        db.FlushContents(".", "geometry");
    }
    markerKey_ = 0;
    doc_->UpdateTempDisplay();
}

ZVTempMarker::~ZVTempMarker() {
    Erase(doc_, key_, true);
}

void ZVTempMarkerArray::Clear() {
    for (long& key : keys_) Erase(doc_, key, false);
    Empty(keys_);
    Empty(points_);
    if (doc_) doc_->UpdateTempDisplay();
}

void ZVTempMarkerArray::Push(const ZVCoord& point, int symbol, unsigned long colour) {
    long key = 0;
    if (doc_) doc_->DrawMarker(symbol, point, key, colour);
    keys_.push_back(key);
    points_.push_back(point);
}

int ZVTempMarkerArray::Pop() {
    if (points_.empty()) return 0;
    Erase(doc_, keys_.back(), true);
    keys_.pop_back();
    points_.pop_back();
    return points_.empty() ? 0 : 1;
}

void ZVTempMarkerArray::ChangeMarker(int symbol, unsigned long colour, int index) {
    const int i = ChangeIndex(index, Count());
    if (i >= 0 && doc_) doc_->ChangeMarker(keys_[i], symbol, colour);
}

void ZVTempMarkerArray::MoveMarker(int index, const ZVCoord& point) {
    if (index < 0 || index >= Count()) return;
    // The stored point changes first, and does so even if the marker has no segment on display to
    // move.
    points_[index] = point;
    const long key = keys_[index];
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (!key || db.KindOf(key) != ZVGKeyKind::Segment) return;
    ZVOpenSegment open(key);
    if (open.Key() == kZVGFailed) return;
    // Emptying the segment removes the marker at the old point; the segment and its key stay, so
    // keys_ needs no change.
    db.FlushContents(".", "geometry");
    db.InsertMarker(HPoint::FromDoubles(point.x(), point.y(), point.z()));
}

void ZVTempMarkerArray::Insert(int index, const ZVCoord& point, int symbol, unsigned long colour) {
    const int i = InsertIndex(index, Count());
    long key = 0;
    if (doc_) doc_->DrawMarker(symbol, point, key, colour);
    keys_.insert(keys_.begin() + i, key);
    points_.insert(points_.begin() + i, point);
}

int ZVTempMarkerArray::Remove(int index) {
    const int i = RemoveIndex(index, Count());
    if (i < 0) return 0;
    Erase(doc_, keys_[i], true);
    keys_.erase(keys_.begin() + i);
    points_.erase(points_.begin() + i);
    return i;
}

int ZVTempMarkerArray::GetMarkerCoord(int index, ZVCoord& point) const {
    // A bad index sets the point to the origin, so callers must check the result to tell it from a
    // real marker there.
    if (index < 0 || index >= Count()) {
        point = ZVCoord(0, 0, 0);
        return -1;
    }
    point = points_[index];
    return 0;
}

// Only the order changes: keys and points move together and nothing is drawn again. The range is
// tested first, so with three markers (1, 1) gives -3 but (5, 5) gives -1.
int ZVTempMarkerArray::SwapMarkerByIdx(int i, int j) {
    if (i < 0 || j < 0 || i >= Count() || j >= Count()) return -1;
    if (i == j) return -3;
    std::swap(keys_[i], keys_[j]);
    std::swap(points_[i], points_[j]);
    return 0;
}

// ---- ZVTempMesh -----------------------------------------------------------------------------

ZVTempMesh::ZVTempMesh(const ZVPartDoc* doc, const std::vector<ZVCoord>& points, int rows, int columns,
                       bool quads, bool markers)
    : doc_(doc) {
    // The product is taken in size_t so that large row and column counts do not overflow int.
    // Input that does not fit leaves the object with nothing drawn.
    if (!doc_ || rows < 2 || columns < 2 ||
        points.size() != static_cast<size_t>(rows) * static_cast<size_t>(columns))
        return;
    const HBaseModel* model = doc_->GetDisplayModel();
    if (!model || !model->GetModelKey()) return;
    std::vector<HPoint> pts;
    pts.reserve(points.size());
    // Taken by value, because ActiveToDisplay converts the point in place and the caller's points
    // must not change.
    for (ZVCoord p : points) {
        doc_->ActiveToDisplay(p);
        pts.push_back(HPoint::FromDoubles(p.x(), p.y(), p.z()));
    }
    // The mesh as a shell of its quadrilaterals, row by row.
    std::vector<int> faces;
    // Each face takes five numbers, its corner count and four indices: 3 rows by 4 columns make 2
    // * 3 faces and 30 numbers.
    faces.reserve(static_cast<size_t>(rows - 1) * (columns - 1) * 5);
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c) {
            // The corners go round the cell, not across it. With 4 columns, row 1 and column 2
            // give a = 6 and the face 4, 6, 7, 11, 10.
            const int a = r * columns + c;
            faces.insert(faces.end(), {4, a, a + 1, a + columns + 1, a + columns});
        }
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        // The mesh gets a new segment inside the model's. The inner block closes both, the new one
        // first, before the display is updated.
        ZVOpenSegment owner(model->GetModelKey());
        if (owner.Key() == kZVGFailed) return;
        ZVOpenSegment item("");
        if (item.Key() == kZVGFailed) return;
        // Kept before anything is inserted, so the destructor can erase the segment.
        key_ = item.Key();
        db.SetVisibility("edges = off");
        if (quads) db.SetVisibility("edges = on");
        db.SetVisibility(markers ? "markers = on" : "markers = off");
        db.SetColorByIndex("everything", 68);
        db.InsertShell(pts, faces);
    }
    doc_->UpdateTempDisplay();
}

ZVTempMesh::~ZVTempMesh() {
    Erase(doc_, key_, true);
}

// ---- ZVTempPolyline ---------------------------------------------------------------------------

ZVTempPolyline::ZVTempPolyline(const ZVPartDoc* doc, const std::vector<ZVCoord>& points, unsigned char style,
                               int colour, unsigned char width) {
    DrawPolyline(doc, points, style, colour, width);
}

ZVTempPolyline::ZVTempPolyline(const ZVTempPolyline& other) {
    *this = other;
}

// As with a line, the copy draws its own item and never shares a key. The old one is erased before
// doc_ is replaced.
ZVTempPolyline& ZVTempPolyline::operator=(const ZVTempPolyline& other) {
    if (this == &other) return *this;
    ErasePolyline(false);
    doc_ = other.doc_;
    style_ = other.style_;
    colour_ = other.colour_;
    width_ = other.width_;
    points_ = other.points_;
    if (doc_) doc_->DrawPolyline(colour_, style_, width_, points_, key_, true, 0);
    return *this;
}

ZVTempPolyline::~ZVTempPolyline() {
    Erase(doc_, key_, true);
}

void ZVTempPolyline::DrawPolyline(const ZVPartDoc* doc, const std::vector<ZVCoord>& points,
                                  unsigned char style, int colour, unsigned char width) {
    ErasePolyline(false);
    doc_ = doc;
    points_ = points;
    style_ = style;
    colour_ = colour;
    width_ = width;
    if (doc_) doc_->DrawPolyline(colour_, style_, width_, points_, key_, true, 0);
}

void ZVTempPolyline::ErasePolyline(bool update) {
    Erase(doc_, key_, update);
}

// Shows the stored points again, in place when the same document still has the segment, otherwise
// by erasing and drawing anew. The second way keeps the document already held and takes the one
// passed in only if there is none.
void ZVTempPolyline::RefreshDisplay(const ZVPartDoc* doc, bool update) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (doc && doc == doc_ && key_ && db.KindOf(key_) == ZVGKeyKind::Segment) {
        std::vector<HPoint> pts;
        pts.reserve(points_.size());
        for (ZVCoord p : points_) {
            doc_->ActiveToDisplay(p);
            pts.push_back(HPoint::FromDoubles(p.x(), p.y(), p.z()));
        }
        {
            ZVOpenSegment open(key_);
            if (open.Key() == kZVGFailed) return;
            db.FlushContents(".", "geometry");
            // Fewer than two points make no line, so the segment stays empty but keeps its key for
            // a later refresh.
            if (pts.size() >= 2) db.InsertPolyline(pts);
        }
        (void)doc_->ChangePolyline(key_, colour_, style_, width_, false);
    } else {
        ErasePolyline(true);
        if (!doc_) doc_ = doc;
        if (doc_) doc_->DrawPolyline(colour_, style_, width_, points_, key_, false, 1);
    }
    if (update && doc_) doc_->UpdateTempDisplay();
}

// Changes the stored point only; the display follows at the next RefreshDisplay. An index past the
// end is ignored.
void ZVTempPolyline::SetCoord(unsigned index, const ZVCoord& point) {
    if (index < points_.size()) points_[index] = point;
}

// ---- ZVTempPolylineArray ----------------------------------------------------------------------

long ZVTempPolylineArray::Draw(const Polyline& p, bool update, int quickMoves) const {
    long key = 0;
    if (doc_) doc_->DrawPolyline(p.colour, p.style, p.width, p.points, key, update, quickMoves);
    return key;
}

void ZVTempPolylineArray::Clear() {
    for (long& key : keys_) Erase(doc_, key, false);
    Empty(keys_);
    Empty(polylines_);
    if (doc_) doc_->UpdateTempDisplay();
}

void ZVTempPolylineArray::Push(const std::vector<ZVCoord>& points, unsigned char style, int colour,
                               unsigned char width, bool update, int quickMoves) {
    Polyline p{points, style, colour, width};
    keys_.push_back(Draw(p, update, quickMoves));
    // The points are moved out only after Draw above has read them.
    polylines_.push_back(std::move(p));
}

int ZVTempPolylineArray::Pop(bool update) {
    if (polylines_.empty()) return 0;
    Erase(doc_, keys_.back(), update);
    keys_.pop_back();
    polylines_.pop_back();
    return polylines_.empty() ? 0 : 1;
}

void ZVTempPolylineArray::ChangePolyline(int index, int colour, unsigned char style, unsigned char width,
                                         bool update) {
    const int i = ChangeIndex(index, Count());
    if (i < 0) return;
    polylines_[i].colour = colour;
    polylines_[i].style = style;
    polylines_[i].width = width;
    // Only the attributes change, so the item keeps its key and its points.
    if (doc_) (void)doc_->ChangePolyline(keys_[i], colour, style, width, update);
}

void ZVTempPolylineArray::Insert(int index, const std::vector<ZVCoord>& points, unsigned char style,
                                 int colour, unsigned char width, bool update, int quickMoves) {
    const int i = InsertIndex(index, Count());
    Polyline p{points, style, colour, width};
    keys_.insert(keys_.begin() + i, Draw(p, update, quickMoves));
    polylines_.insert(polylines_.begin() + i, std::move(p));
}

// Never removes the last polyline left; Pop or Clear does that.
int ZVTempPolylineArray::Remove(int index, bool update) {
    const int i = RemoveIndex(index, Count());
    if (i < 0) return 0;
    Erase(doc_, keys_[i], update);
    keys_.erase(keys_.begin() + i);
    polylines_.erase(polylines_.begin() + i);
    return i;
}

// The points returned are the stored ones, not converted for display.
int ZVTempPolylineArray::GetPolylineCoord(int index, std::vector<ZVCoord>& points) const {
    if (index < 0 || index >= Count()) return -1;
    points = polylines_[index].points;
    return 0;
}
