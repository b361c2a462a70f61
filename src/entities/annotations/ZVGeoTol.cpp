/*
 * Keeps the rows, leaders, witness lines and attached datum symbol of a geometric tolerance in
 * step with its settings, draws them and writes them out as macro statements. A setter takes a
 * backup, changes its field and then, where the layout depends on it, measures the box with
 * UpdateTextBox or lays the leaders out with BuildLeaders. The backup calls also mark which drawn
 * group (leaders, rows or the rest) has changed, and OnUpdate redraws from those marks. Records of
 * what was last drawn let it keep segments that still match. Update follows linked datums and the
 * base location.
 */
#include "entities/annotations/ZVGeoTol.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVOpenSegment.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/detail/ZVSymbolStringFont.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/text/ZVTextEdit.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

namespace font = zv_symbol_font;
// Update takes a base location nearer than this to the frame's origin as not having moved.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

// A counted array of drafting components; `old` reads the component attributes of early streams.
template <typename T>
void StreamComponents(g_stream& s, g_array<T>& items, bool old) {
    // The count goes first so that a reader can size the array before the components follow. It is
    // checked against the bytes left before the resize, so a damaged count cannot ask for a huge
    // allocation: 1000 components in a binary stream need at least 8000 bytes.
    std::uint32_t n = static_cast<std::uint32_t>(items.size());
    s << n;
    if (s.is_reading()) {
        items.clear();
        if (!s.ok()) return;
        // Two counts (points, blanks) of four bytes at least per component.
        if (!s.holds(static_cast<std::uint64_t>(n) * (s.encoding() == g_encoding::binary ? 8 : 4)))
            return s.fail("an array of leaders or witness lines in the stream has an impossible count");
        items.resize(n);
    }
    for (T& item : items) {
        item.stream(s, old);
        // After a failure the remaining components stay as resize made them; the caller sees the
        // error through s.ok().
        if (!s.ok()) break;
    }
}

}  // namespace

ZVGeoTol::ZVGeoTol() = default;

// There are no rows yet, so the first UpdateTextBox measures a box of zero width.
ZVGeoTol::ZVGeoTol(ZVBase* parent, const ZVTextAttrib& attrib, double witnessGap, double arrowGap,
                   const ZVMatrix& m, ZVDispView* view)
    : zv_stored(parent, attrib, m, nullptr, view), witnessGap_(witnessGap), arrowGap_(arrowGap) {
    StoreAlignments(0, 0);
    UpdateTextBox();
}

// The change flags, their counters and the records of what was drawn are not taken over: they
// describe the segments and undo history of the source, not of the copy. A new persistent field
// has to be added here as well as in stream.
ZVGeoTol::ZVGeoTol(const ZVGeoTol& o)
    : zv_stored(o),
      refArc_(o.refArc_),
      standard_(o.standard_),
      witnesses_(o.witnesses_),
      leaders_(o.leaders_),
      locations_(o.locations_),
      boundary_(o.boundary_),
      allAround_(o.allAround_),
      betweenFrom_(o.betweenFrom_),
      betweenTo_(o.betweenTo_),
      datum_(o.datum_),
      leaderType_(o.leaderType_),
      orientation_(o.orientation_),
      arrowDirection_(o.arrowDirection_),
      witnessGap_(o.witnessGap_),
      arrowGap_(o.arrowGap_),
      frames_(o.frames_) {}

void ZVGeoTol::stream(g_stream& s) {
    ZVText::stream(s);
    if (s.kind() == g_stream::undo) {
        // The counters travel only in undo streams. On reading, the local copies hold the restored
        // state's counts while the members still hold the current ones, so a difference in either
        // direction shows that a group changed. Which row changed is not recorded, hence kAllRows.
        std::uint16_t leaders = leadersCount_, frames = framesCount_, other = otherCount_;
        s << leaders << frames << other;
        if (s.is_reading()) {
            // Undo or redo brought another state of a group: it is drawn again.
            if (leaders != leadersCount_) leadersChanged_ = true;
            if (frames != framesCount_) framesChanged_ = true, rowsChanged_ = kAllRows;
            if (other != otherCount_) otherChanged_ = true;
            leadersCount_ = leaders, framesCount_ = frames, otherCount_ = other;
        }
    }
    const bool old = s.type_version(ZVText::Type) == 1;
    s << refArc_ << standard_;
    StreamComponents(s, witnesses_, old);
    // Early streams held the attributes on each component, and reading leaves the last ones in
    // statics. The leaders use the same ZVWitness statics, so the witness values must be picked up
    // here, before the leaders are read.
    if (old && s.is_reading() && s.ok()) {
        ZVBasicAttrib witness;
        witness.colour = ZVWitness::s_ucLastColor, witness.pen = ZVWitness::s_ucLastPen;
        SetWitnessAttrib(witness);
    }
    StreamComponents(s, leaders_, old);
    if (old && s.is_reading() && s.ok()) {
        ZVBasicAttrib leader, arrow;
        leader.colour = ZVWitness::s_ucLastColor, leader.pen = ZVWitness::s_ucLastPen;
        arrow.colour = ZVArrowhead::s_ucLastColor, arrow.pen = ZVArrowhead::s_ucLastPen;
        SetLeaderAttrib(leader);
        SetArrowAttrib(arrow);
        ZVText::SetArrowStyle(ZVArrowhead::s_ucLastStyle);
        // The points go in as a copy, so the argument does not refer to the array that the leader
        // is replacing.
        for (ZVLeader& l : leaders_) l.SetPoints(g_array<ZVCoord>(l.GetPoints()), &l.GetBlanks());
    }
    s << locations_ << boundary_ << allAround_ << betweenFrom_ << betweenTo_ << datum_ << leaderType_
      << orientation_ << arrowDirection_ << witnessGap_ << arrowGap_;
    frames_.stream(s);
}

// Only a refusal by the text stops the adding; the results of the datum, the rows and the
// locations are not looked at.
bool ZVGeoTol::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVText::OnAddToDocument(doc)) return false;
    if (ZVDatum* d = datum_.get()) d->OnAddToDocument(doc);
    for (const FeatureControlFrame& f : frames_) f.OnAddToDocument(doc);
    for (std::size_t i = 0; i < locations_.size(); ++i)
        if (ZVLocation* l = locations_.at(i)) l->OnAddToDocument(doc);
    return true;
}

Events ZVGeoTol::Edit(const ZVCoord&) {
    return ZVTextEdit::Run(ZVTextEdit::Sheet::GeometricTolerance, *this, static_cast<Events>(0));
}

std::string ZVGeoTol::GetTypeString() const {
    return ZVWinApp::LoadString(324);
}

// The text's rows, then the arc a circular leader layout follows, under the tolerance's own row.
int ZVGeoTol::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    // Taken before the text appends anything, so it is the index of the tolerance's own row: with
    // 4 rows present it is 4.
    const int row = static_cast<int>(node->Rows().size());
    ZVText::AddToTree(node, item);
    refArc_.AddToTree(node, row);
    return 0;
}

// Runs after the row array was assigned, inserted into or resized and before AddRef, since the
// rows hold g_ptr members whose places in memory may have changed. Outside a store there is
// nothing to bind.
void ZVGeoTol::Rebind() {
    if (ZVStore* st = molecule()) st->bind_pointers(this);
}

// ---- change records

void ZVGeoTol::backup_leaders() {
    // The backup comes before the count goes up, so the saved state carries the old count and
    // stream can tell the two apart on undo. The count rises once until OnUpdate clears the flag,
    // however many setters run in between.
    backup();
    if (!leadersChanged_) leadersChanged_ = true, ++leadersCount_;
}

void ZVGeoTol::backup_frames(int row) {
    backup();
    if (!framesChanged_) framesChanged_ = true, ++framesCount_;
    // One bit per row: row 1 adds 1 << 1 = 2. A number outside 0..2 marks the whole set, and marks
    // add up until OnUpdate takes them.
    rowsChanged_ |= row >= 0 && row < 3 ? 1u << row : kAllRows;
}

void ZVGeoTol::backup_other() {
    backup();
    if (!otherChanged_) otherChanged_ = true, ++otherCount_;
}

// ---- rows

int ZVGeoTol::GetFrame(FeatureControlFrame& frame, unsigned index) const {
    if (index >= frames_.size()) return 29;
    frame = frames_[index];
    return 0;
}

// Replacing row 0 by one that differs in its projected zone marks rows 0, 1 and 2, because the
// rows below start where this one ends; otherwise the one row is marked. An index past the end
// returns 29 before any backup is taken.
int ZVGeoTol::SetFrame(const FeatureControlFrame& frame, unsigned index) {
    if (index >= frames_.size()) return 29;
    // A row of another height moves the rows under it.
    if (frames_[index].IsProjected() != frame.IsProjected())
        for (unsigned k = index; k < 3; ++k) backup_frames(static_cast<int>(k));
    else
        backup_frames(static_cast<int>(index));
    frames_[index] = frame;
    Rebind();
    // The new row's datums must know this tolerance as a dependent, or a changed letter would not
    // reach Update.
    frames_[index].AddRef(this);
    // The all-around circle sits on a point of the first leader, which BuildLeaders may move, so
    // its group has to be drawn again too.
    if (allAround_) backup_other();
    UpdateTextBox();
    BuildLeaders();
    return 0;
}

// With two rows the valid indexes are -1 to 2, where -1 and 2 both append; -2 or 3 gives 29 and
// changes nothing. An insertion shifts the rows after it, so the whole set is marked.
int ZVGeoTol::AddFrame(const FeatureControlFrame& frame, int index) {
    const int n = static_cast<int>(frames_.size());
    if (index < -1 || index > n) return 29;
    backup_frames();
    const int at = index == -1 ? n : index;
    frames_.insert(frames_.begin() + at, frame);
    Rebind();
    frames_[static_cast<std::size_t>(at)].AddRef(this);
    UpdateTextBox();
    BuildLeaders();
    return 0;
}

void ZVGeoTol::ClearFrames() {
    backup_frames();
    frames_.clear();
    UpdateTextBox();
}

// Growing adds default rows at the end and shrinking drops the last ones. A count outside 1..3 is
// ignored without a backup.
void ZVGeoTol::SetNumFrames(int n) {
    if (n < 1 || n > 3) return;
    backup_frames();
    frames_.resize(static_cast<std::size_t>(n));
    Rebind();
    UpdateTextBox();
    BuildLeaders();
}

// ---- options

void ZVGeoTol::SetStandard(unsigned char standard) {
    backup_geometry();
    standard_ = standard;
    // The attached datum symbol follows the tolerance's standard rather than keeping one of its
    // own.
    if (ZVDatum* d = datum_.get()) d->SetStandard(standard);
    // The rows' widths depend on the standard (the marks each one shows): measured again.
    UpdateTextBox();
}

void ZVGeoTol::SetBoundary(bool boundary) {
    if (boundary == boundary_) return;
    backup_geometry();
    boundary_ = boundary;
    // Turning the boundary on or off both end in layout 1. SetLeaderType clears the boundary for
    // other layouts, so between these two setters a set boundary goes with layout 1.
    leaderType_ = 1;
    UpdateTextBox();  // the box holds the spaced rows and the word under them
}

// The circle is drawn around a leader point and does not count towards the text box, so nothing is
// measured again; only its group is marked.
void ZVGeoTol::SetAllAround(bool allAround) {
    if (allAround == allAround_) return;
    backup_other();
    allAround_ = allAround;
}

void ZVGeoTol::SetBetween(const char* from, const char* to) {
    backup_other();
    // Null is taken as an empty label. An empty first label hides the whole line, even when the
    // second one is given, as UpdateTextBox and DrawOther both test the first.
    betweenFrom_ = from ? from : "";
    betweenTo_ = to ? to : "";
    UpdateTextBox();  // the box holds the labels' line
}

void ZVGeoTol::GetAttrib(ZVDimAttrib& attrib) const {
    ZVText::GetAttrib(static_cast<ZVTextAttrib&>(attrib));
    attrib.witnessGap = witnessGap_;
    attrib.arrowGap = arrowGap_;
}

// ---- leaders

int ZVGeoTol::SetLeaderType(unsigned char type) {
    if (type == 2) return 29;
    if (type == leaderType_) return 0;
    backup_leaders();
    // orientation_ has two meanings: SetOrientation stores 0..2 in it and SetStackingAlign 0..4. A
    // value left from the former layout would be read in the wrong sense, so entering layout 3 or
    // 6 starts from 0.
    if (type == 3 || type == 6) orientation_ = 0;
    leaderType_ = type;
    if (type != 1) boundary_ = false;
    if (allAround_) backup_other();
    BuildLeaders();
    return 0;
}

void ZVGeoTol::SetOrientation(unsigned char orientation) {
    const unsigned char v = orientation == 1 || orientation == 2 ? orientation : 0;
    if (v == orientation_) return;
    backup_leaders();
    orientation_ = v;
    BuildLeaders();
}

// Writes the same field as SetOrientation but admits 1 to 4; another value, such as 5, becomes 0.
void ZVGeoTol::SetStackingAlign(unsigned char align) {
    const unsigned char v = align >= 1 && align <= 4 ? align : 0;
    if (v == orientation_) return;
    backup_leaders();
    orientation_ = v;
    BuildLeaders();
}

void ZVGeoTol::SetArrowDirection(unsigned char direction) {
    const unsigned char v = direction == 1 || direction == 2 ? direction : 0;
    if (v == arrowDirection_) return;
    backup_leaders();
    arrowDirection_ = v;
    BuildLeaders();
}

void ZVGeoTol::SetWitnessGap(double gap) {
    backup_leaders();
    witnessGap_ = gap;
    BuildLeaders();
}

void ZVGeoTol::SetArrowGap(double gap) {
    backup_leaders();
    arrowGap_ = gap;
    BuildLeaders();
}

// The location has to be stored before the box and leaders are worked out, because the layout
// reads it. Only an object whose exact type is ZVLocation is dropped afterwards; a derived
// location stays linked so that it can be followed later. The point of a dropped one survives in
// the leader or witness line, from which Export takes it back.
int ZVGeoTol::SetLocation(unsigned long index, ZVLocation* location) {
    backup_leaders();
    locations_.set(index, location);
    if (location) (void)location->Reparent(this);
    UpdateTextBox();
    BuildLeaders();
    // A fixed point is used once.
    if (ZVLocation* l = locations_.at(index); l && &l->type() == &ZVLocation::Type)
        locations_.set(index, nullptr);
    return 0;
}

// Stores the location without laying out the leaders, so a build has to follow the last one
// appended.
void ZVGeoTol::AppendLocation(ZVLocation* location) {
    backup_leaders();
    locations_.append(location);
    if (location) (void)location->Reparent(this);
}

void ZVGeoTol::ClearLeaders() {
    backup_leaders();
    witnesses_.clear();
    leaders_.clear();
    locations_.clear();
}

void ZVGeoTol::RemoveLeader(unsigned long index) {
    // The two arrays may differ in length because fixed points are dropped from locations_, so
    // each is tested by itself: index 2 with three leaders and one location removes just the
    // leader.
    if (index >= locations_.size() && index >= leaders_.size()) return;
    backup_leaders();
    if (index < leaders_.size()) leaders_.erase(leaders_.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < locations_.size()) locations_.erase(index);
}

void ZVGeoTol::SetRefArc(const ZVRefArc& arc) {
    backup_geometry();
    refArc_ = arc;
    UpdateAll();
}

// ---- the datum symbol

ZVDatum* ZVGeoTol::GetDatum() const {
    return datum_.get();
}

void ZVGeoTol::SetDatum(ZVDatum* datum) {
    // Setting the present datum again must stop here, before the owning pointer is assigned.
    if (datum == datum_.get()) return;
    backup();
    datum_ = datum;
    if (!datum) return;
    (void)datum->Reparent(this);
    // A tolerance without a segment has nowhere to show the datum yet; AddToHDB draws it together
    // with the rest.
    if (GetSegmentKey(false) != 0) DisplayObject(false, datum);
}

void ZVGeoTol::Reparenting(ZVBase* child) {
    if (child && static_cast<GAtom*>(child) == datum_.get()) {
        backup();
        datum_.behaviors(kPtrStandard);  // it leaves, it is not deleted
        datum_ = nullptr;
        // Ownership is switched back on for the next datum that SetDatum stores.
        datum_.behaviors(kPtrOwning);
    }
}

// ---- text box and updates

void ZVGeoTol::UpdateTextBox() {
    const double h = GetHeight();
    double w = 0;
    {
        ZVFontManager fm;
        (void)font::Use(fm, *this);
        // UpdateSize also stores the width in each row, so it has to run for the narrower rows as
        // well as the widest.
        for (FeatureControlFrame& f : frames_) w = std::max(w, f.UpdateSize(*this, fm));
    }
    double height = boundary_ ? 6.5 * h : 2 * h * static_cast<double>(frames_.size());
    if (!betweenFrom_.empty()) height += 1.5 * h;
    SetTextBox(ZVCoord(0, 0, 0), ZVCoord(w, 0, 0), ZVCoord(0, -height, 0), ZVCoord(w, -height, 0));
    if (ZVDatum* d = datum_.get()) d->Update(this);
    UpdateAll();
}

// A null `changed` refreshes from the base location whatever caused the call; otherwise the base
// counts only if it is the object that changed. Rows are asked first through PreUpdate, so that a
// backup is taken only when one of them is affected, and before it is altered.
void ZVGeoTol::Update(const ZVBase* changed) {
    if (updating_) {
        // The update came back round a cycle of dependents: the base location is given up.
        if (GetBaseLoc()) (void)SetBaseLoc(nullptr);
        return;
    }
    updating_ = true;
    bool rows = false;
    for (FeatureControlFrame& f : frames_)
        if (f.PreUpdate(changed)) {
            backup_frames();
            f.Update(changed);
            rows = true;
        }
    ZVLocation* base = GetBaseLoc();
    // In layout 3 the base is the text that the frame is stacked against, so the frame is not
    // moved onto its coordinate but laid out again in the last branch.
    if (leaderType_ != 3 && base && (!changed || changed == base)) {
        ZVCoord p(0, 0, 0);
        // FromWorld turns the base point into local coordinates, where the frame's origin is zero,
        // so p is the move still to be made. An invalid result is set to zero and leaves the frame
        // where it is.
        const ZVLocation::Result status = base->GetCoord(p);
        if (status == ZVLocation::Valid)
            FromWorld(p);
        else
            p = ZVCoord(0, 0, 0);
        // The base is released when it is lost or when it is a plain fixed point, which has served
        // its purpose once the frame is moved.
        if (status == ZVLocation::Lost || &base->type() == &ZVLocation::Type) (void)SetBaseLoc(nullptr);
        if (p.Magnitude() > kTiny) {
            ZVMatrix m = GetMatrix();
            m.TranslateLocal(p);
            SetMatrix(m);
            UpdateTextBox();
            // A point that stays put in the world shifts the opposite way in local coordinates:
            // after the frame moves by (3, 0, 0), such a point changes by (-3, 0, 0).
            UpdateVector(ZVCoord(-p.x(), -p.y(), -p.z()));
        } else {
            UpdateTextBox();
            BuildLeaders();
        }
    } else if (rows || (leaderType_ == 3 && base && (!changed || changed == base))) {
        // A stacked frame follows the text it stands against.
        UpdateTextBox();
        BuildLeaders();
    }
    UpdateAll();
    // Cleared only after UpdateAll, so a dependent that leads back here during that call still
    // meets the guard at the top.
    updating_ = false;
}

// ---- display

void ZVGeoTol::DrawLeaders() const {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment group("Leaders");
    // Draws into the segment with the given key when it can be opened, else straight into the
    // surrounding group, so nothing is lost for want of a subsegment. Only a segment opened here
    // is closed.
    const auto in = [&](long key, const auto& draw) {
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        draw();
        if (opened) db.CloseSegment();
    };
    in(GetLeaderSegment(), [&] {
        // The qualified call draws just the line part of a leader; its head follows in the arrow
        // segment, which has attributes of its own.
        for (const ZVLeader& l : leaders_) (void)l.ZVWitness::AddToHDB();
    });
    in(GetArrowSegment(), [&] {
        // The connecting leader of the linear and circular layouts has no arrowhead.
        std::size_t n = leaders_.size();
        if ((leaderType_ == 6 || leaderType_ == 7) && n > 0) --n;
        for (std::size_t i = 0; i < n; ++i)
            if (leaders_[i].GetNumPoints() > 1)
                (void)leaders_[i].AddArrowheadToHDB(GetArrowStyle(), GetArrowHeight());
    });
    in(GetWitnessSegment(), [&] {
        for (const ZVWitness& w : witnesses_) (void)w.AddToHDB();
    });
    // OnUpdate compares against this record, so it is taken after the drawing it describes.
    leadersDrawn_.value = LeadersDrawnNow();
}

// Holds what the leader drawing depends on. A new input to DrawLeaders must be added here, or
// OnUpdate would find the record equal and leave the old drawing in place.
ZVGeoTol::LeadersDrawn ZVGeoTol::LeadersDrawnNow() const {
    return LeadersDrawn{{leaders_.begin(), leaders_.end()},
                        {witnesses_.begin(), witnesses_.end()},
                        leaderType_,
                        GetArrowStyle(),
                        GetArrowHeight()};
}

// Gathers the placing and lettering shared by the rows. An attribute missing here would let
// DrawRow keep strings drawn with its former value.
ZVGeoTol::RowsDrawnWith ZVGeoTol::RowsDrawnNow() const {
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    RowsDrawnWith w{ul.x(), ul.y(), ul.z(), GetHeight(), GetAspect(), GetFont(), standard_, boundary_};
    w.lineSpacing = GetLineSpacing(), w.slant = GetSlant();
    w.justification = GetJustification(), w.path = GetPath();
    w.mirrored = GetMirrored(), w.filled = GetFilled(), w.underlined = GetUnderlined();
    w.strikeThrough = GetStrikeThrough();
    return w;
}

// Bit i of `rows` asks for row i to be drawn, and `keep` allows its former strings and lines to be
// reused. Without `keep` the piece records start afresh.
void ZVGeoTol::DrawFrames(unsigned rows, bool keep) const {
    ZVFontManager fm;
    (void)font::Use(fm, *this);
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    if (!keep || !rowPieces_.value) rowPieces_.value.emplace();
    double y = 0;
    for (unsigned i = 0; i < 3; ++i) {
        const bool draw = (rows >> i) & 1u;
        std::optional<ZVOpenSegment> row;
        if (draw) row.emplace(("Frame" + std::to_string(i + 1)).c_str());
        // A row that no longer exists still has its segment opened and emptied, so a third row
        // disappears after the count falls to two.
        if (i >= frames_.size()) {
            if (draw) {
                ZVDisplayDB::Get().FlushContents(".", "everything");
                (*rowPieces_.value)[i] = RowDrawn();
            }
            continue;
        }
        // The depth is needed for rows that are not drawn too, as the next row starts below it.
        // Rows 4 deep start at 0, -4 and -8; with a boundary and height 2 a gap of 2 follows each,
        // giving 0, -6 and -12.
        double bottom = y - frames_[i].Depth(*this);
        if (draw) {
            ZVCoord cursor;
            DrawRow(i, frames_[i], fm, ZVCoord(ul.x(), y, ul.z()), cursor, keep);
            bottom = cursor.y();
        }
        y = bottom - (boundary_ ? GetHeight() : 0.0);
    }
    rowsDrawnWith_.value = RowsDrawnNow();
}

// Lays the row out as pieces, then brings its open segment to that state with as few changes as it
// can. The record of keys and placings is replaced only at the end, since the former one is needed
// for matching.
void ZVGeoTol::DrawRow(unsigned i, const FeatureControlFrame& frame, ZVFontManager& fm, const ZVCoord& origin,
                       ZVCoord& cursor, bool keep) const {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    RowDrawn& drawn = (*rowPieces_.value)[i];
    RowDrawn now;
    frame.Pieces(*this, fm, origin, cursor, now.pieces);
    now.keys.assign(now.pieces.size(), 0);
    now.placings.assign(now.pieces.size(), std::nullopt);
    const auto draw = [&](std::size_t k) {
        const FeatureControlFrame::Piece& p = now.pieces[k];
        if (!p.text) {
            now.lines.push_back(db.InsertLine(p.x1, p.y1, 0, p.x2, p.y2, 0));
            return;
        }
        // The font manager reports only the key of its last string, so a key that did not change
        // means that this piece made no segment; its own key then stays 0.
        const long last = fm.LastTextKey();
        FeatureControlFrame::Draw(fm, p);
        // A string that drew nothing (no fonts listed) names no segment.
        if (fm.LastTextKey() == last) return;
        now.keys[k] = fm.LastTextKey();
        now.placings[k] = fm.LastTextPlacing();
    };
    // The strings and lines kept are those drawn before into this row's segment, as it still
    // holds them: else the row is drawn whole.
    if (keep) {
        // String segments are compared sorted, because their order does not matter here. Lines are
        // compared in order, because they are reused by position below.
        std::vector<long> held = db.Children(db.OpenKey());
        std::vector<long> before;
        for (long k : drawn.keys)
            if (k != 0) before.push_back(k);
        std::sort(held.begin(), held.end());
        std::sort(before.begin(), before.end());
        std::vector<long> heldLines;
        for (const ZVGContent& c : db.ShowContents(db.OpenKey(), "geometry")) heldLines.push_back(c.key);
        keep = held == before && heldLines == drawn.lines && drawn.keys.size() == drawn.pieces.size() &&
               drawn.placings.size() == drawn.pieces.size();
    }
    if (!keep) {
        db.FlushContents(".", "everything");
        for (std::size_t k = 0; k < now.pieces.size(); ++k) draw(k);
        drawn = std::move(now);
        return;
    }
    // The lines take the places of the lines before, in their order: a line where it was stays,
    // one moved is moved, and those left over go or come. A string drawn before and shown again
    // the same keeps its segment: in its place, or moved to its new one; the others are drawn,
    // and what is left of the row before goes.
    std::vector<const FeatureControlFrame::Piece*> linesBefore;
    for (const FeatureControlFrame::Piece& q : drawn.pieces)
        if (!q.text) linesBefore.push_back(&q);
    // Counts the former lines that were given a new role. With 5 lines before and 7 now, 5 are
    // reused and 2 are drawn further down; with 5 before and 3 now, the loop after this one
    // deletes 2.
    std::size_t reused = 0;
    for (const FeatureControlFrame::Piece& p : now.pieces) {
        if (p.text) continue;
        if (reused == drawn.lines.size() || reused == linesBefore.size()) break;
        const FeatureControlFrame::Piece& q = *linesBefore[reused];
        const long key = drawn.lines[reused++];
        if ((q.x1 != p.x1 || q.y1 != p.y1 || q.x2 != p.x2 || q.y2 != p.y2) &&
            !db.EditGeometryPoints(key, {ZVGPoint::FromDoubles(p.x1, p.y1, 0), ZVGPoint::FromDoubles(p.x2, p.y2, 0)})) {
            // Refused (as its insertion would have been): gone, and the row is drawn whole next time.
            db.DeleteByKey(key);
            now.lines.push_back(kZVGFailed);
            continue;
        }
        now.lines.push_back(key);
    }
    for (std::size_t j = reused; j < drawn.lines.size(); ++j) db.DeleteByKey(drawn.lines[j]);
    std::vector<bool> used(drawn.pieces.size(), false);
    // Finds an unused former string with the same text for piece k, either at the same point or
    // elsewhere. One without a recorded placing cannot be moved, so it matches only in its own
    // place.
    const auto take = [&](std::size_t k, bool samePlace) {
        const FeatureControlFrame::Piece& p = now.pieces[k];
        for (std::size_t j = 0; j < drawn.pieces.size(); ++j) {
            const FeatureControlFrame::Piece& q = drawn.pieces[j];
            if (used[j] || !q.text || q.string != p.string) continue;
            const bool same = q.x1 == p.x1 && q.y1 == p.y1;
            if (samePlace != same || (!same && !drawn.placings[j])) continue;
            if (!same) ZVFontManager::MoveText(drawn.keys[j], *drawn.placings[j], HPoint::FromDoubles(p.x1, p.y1, 0));
            used[j] = true;
            now.keys[k] = drawn.keys[j];
            now.placings[k] = drawn.placings[j];
            return;
        }
    };
    // Strings that did not move are matched first. With "A" at x = 1 and 5 before and at 5 and 9
    // now, the one at 5 stays and the one at 1 moves to 9; a single pass would give the first to
    // the piece at 5 and move both.
    for (std::size_t k = 0; k < now.pieces.size(); ++k)
        if (now.pieces[k].text) take(k, true);
    for (std::size_t k = 0; k < now.pieces.size(); ++k)
        if (now.pieces[k].text && now.keys[k] == 0) take(k, false);
    // Numbers the line pieces only, since the other branch of the condition is taken for text.
    // Lines numbered from `reused` on have no former line and are drawn, as are strings still
    // without a key.
    std::size_t line = 0;
    for (std::size_t k = 0; k < now.pieces.size(); ++k)
        if (now.pieces[k].text ? now.keys[k] == 0 : line++ >= reused) draw(k);
    for (std::size_t j = 0; j < drawn.pieces.size(); ++j)
        if (!used[j] && drawn.keys[j] != 0) db.DeleteByKey(drawn.keys[j]);
    drawn = std::move(now);
}

void ZVGeoTol::DrawOther() const {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment group("Other");
    const double h = GetHeight();
    if (allAround_ && (leaderType_ == 1 || leaderType_ == 4) && !leaders_.empty() &&
        leaders_[0].GetNumPoints() > 1) {
        const ZVCoord& c = leaders_[0].GetPoint(1);
        // The circle is centred on the leader's second point and given by three points on it, at
        // 0, 90 and 180 degrees; at height 2 its radius is 1.
        const double r = 0.5 * h;
        db.InsertCircle(ZVGPoint::FromDoubles(c.x() + r, c.y(), c.z()),
                        ZVGPoint::FromDoubles(c.x(), c.y() + r, c.z()),
                        ZVGPoint::FromDoubles(c.x() - r, c.y(), c.z()));
    }
    ZVFontManager fm;
    // The circle needs no font, so it is drawn before this exit.
    if (!font::Use(fm, *this)) return;
    if (boundary_) {
        zv_string word;
        word.AddEntry(ZVSSymbol::Text, "BOUNDARY");
        // Placed 0.25 of the height above the bottom of the 6.5 high box that UpdateTextBox sets.
        // A boundary takes precedence over the between labels.
        font::Draw(fm, word, 0.25 * h, -6.25 * h);
    } else if (!betweenFrom_.empty()) {
        zv_string between(betweenFrom_);
        if (!betweenTo_.empty()) between.AddEntry(ZVSSymbol::Between, betweenTo_.c_str());
        // Must agree with UpdateTextBox: for two rows the line is at -5.25 times the height, in a
        // box that ends at -5.5.
        font::Draw(fm, between, 0.25 * h, -(2.0 * static_cast<double>(frames_.size()) + 1.25) * h);
    }
}

int ZVGeoTol::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVText::AddToHDB(false);
    // The groups are named segments inside the tolerance's own one, so that has to be open before
    // they are drawn.
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    if (ZVDatum* d = datum_.get()) (void)d->AddToHDB(false);
    DrawLeaders();
    DrawFrames();
    DrawOther();
    return result;
}

void ZVGeoTol::RemovedFromHDB(bool ref) {
    // The records name segments that are going away; if they were kept, a later update could take
    // them for what is on display.
    if (!ref) rowsDrawnWith_.value.reset(), leadersDrawn_.value.reset(), rowPieces_.value.reset();
    if (ZVDatum* d = datum_.get()) d->RemovedFromHDB(ref);
    ZVText::RemovedFromHDB(ref);
}

void ZVGeoTol::OnUpdate() {
    // When the geometry as a whole is counted as changed, the separate group marks are only
    // cleared and the update is left to ZVEntity.
    if (GeometryCounted()) {
        leadersChanged_ = framesChanged_ = otherChanged_ = false;
        rowsChanged_ = 0;
        ZVEntity::OnUpdate();
        return;
    }
    // The flags are taken and cleared even when there is no segment to draw in. A flag left set
    // would stop the next backup from raising its counter.
    const bool leaders = std::exchange(leadersChanged_, false);
    const bool frames = std::exchange(framesChanged_, false);
    unsigned rows = std::exchange(rowsChanged_, 0u);
    const bool other = std::exchange(otherChanged_, false);
    if ((leaders || frames || other) && GetSegmentKey(false) != 0) {
        Segment segment(this, false);
        if (segment.IsOpen()) {
            ZVGraphicsDB& db = ZVDisplayDB::Get();
            // Only the groups that changed are drawn again.
            // Leaders laid out again where they were keep their segments.
            if (leaders && leadersDrawn_.value != LeadersDrawnNow()) {
                db.FlushContents("Leaders", "everything");
                DrawLeaders();
            }
            if (frames) {
                // Rows whose content, place and lettering are as last drawn keep their segments,
                // and within a row drawn again the strings that come again the same.
                const bool keep = rowsDrawnWith_.value == RowsDrawnNow();
                // Another box, standard or lettering affects each row, so the marks for single
                // rows are no longer enough.
                if (!keep) rows = kAllRows;
                DrawFrames(rows, keep);
            }
            if (other) {
                db.FlushContents("Other", "everything");
                DrawOther();
            }
        }
    }
    ZVEntity::OnUpdate();
}

// ---- export

int ZVGeoTol::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVText::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    const auto n = [](double v) { return FormatMacroNumber(v, 0); };
    const auto i = [](long v) { return std::to_string(v); };
    const auto q = [](const std::string& s) { return "\"" + EscapeMacroString(s) + "\""; };
    const ZVLevel* level = GetLevel();
    const std::string levelName = level ? level->GetZVMLLevelName() : std::string();
    // The labels go into macro string variables first, and the SETGEOTOL statement below refers to
    // them by name.
    file->WriteString("CLEAR Betw1, Betw2\nSTRING $Betw1, $Betw2\n$Betw1 = " + q(betweenFrom_) +
                      "\n$Betw2 = " + q(betweenTo_) + "\n");
    file->WriteString("CLEAR hGeotol\nHENTITY hGeotol\nGEOTOL hGeotol, " +
                      i(static_cast<long>(frames_.size())) + ", , , , , 9, " + levelName + "\n");
    file->WriteString("SETGEOTOL hGeotol, " + i(static_cast<long>(frames_.size())) + ", " + i(standard_) +
                      ", " + i(boundary_) + ", " + i(allAround_) + ", , $Betw1, $Betw2, " + i(GetNetColor()) +
                      ", " + i(GetNetPen()) + ", " + n(GetHeight()) + ", " + n(GetAspect()) + ", " +
                      n(witnessGap_) + ", " + n(arrowGap_) + ", " + q(GetFont()) + "\n");
    for (std::size_t k = 0; k < frames_.size(); ++k) frames_[k].WriteZVML(file, static_cast<int>(k));
    file->WriteString("SETGEOTOLLEADERS hGeotol, " + i(leaderType_) + ", " + i(orientation_) + ", " +
                      i(arrowDirection_) + "\n");
    if (leaderType_ == 7) {
        // Angles are held in radians and written in degrees, so a start of PI / 2 appears as 90.
        // The end angle is start plus delta, normalized before it is converted.
        const double deg = 180.0 / ZVMath::PI;
        const double end = ZVMath::Normalize(refArc_.GetStartAngle() + refArc_.GetDeltaAngle());
        file->WriteString("CLEAR adRefArc\nDOUBLE adRefArc[0]\nARRAY adRefArc[5] = { " +
                          n(refArc_.GetCenter().x()) + ", " + n(refArc_.GetCenter().y()) + ", " +
                          n(refArc_.GetRadius()) + ", " + n(refArc_.GetStartAngle() * deg) + ", " +
                          n(end * deg) + " }\n");
        // The circle the arrows stand across, which no statement above carries.
        file->WriteString("SETGEOTOLREFARC hGeotol, adRefArc\n");
    }
    file->WriteString("CLEAR hGeotolLoc\nHLOCATION hGeotolLoc\n");
    // The starts that came from fixed points (used once and dropped) are written as fixed points
    // too, so that a replay lays its leaders out from the same points: the elbow leaders' first
    // points, and the features at the witness lines of layouts 5 and 6.
    const bool elbows = leaderType_ == 1 || leaderType_ == 4;
    const bool witnessed = leaderType_ == 5 || leaderType_ == 6;
    const std::size_t kept = elbows ? leaders_.size() : witnessed ? witnesses_.size() : 0;
    // With one location and three elbow leaders this gives 3, so the loop runs past the end of
    // locations_ and relies on at() giving null there.
    const std::size_t starts = std::max(locations_.size(), kept);
    for (std::size_t k = 0; k < starts; ++k) {
        const ZVLocation* l = locations_.at(k);
        ZVCoord p;
        if (l) {
            (void)l->GetCoord(p);
        } else if (elbows && k < leaders_.size() && leaders_[k].GetNumPoints() > 0) {
            p = leaders_[k].GetPoint(0);
            // Leader and witness points are local to the tolerance, while the LOCATION statements
            // carry world coordinates, as the linked locations supply them.
            ToWorld(p);
        } else if (witnessed && k < witnesses_.size() && witnesses_[k].GetNumPoints() > 0) {
            p = witnesses_[k].GetPoint(0);
            ToWorld(p);
        } else {
            continue;
        }
        file->WriteString("LOCATION hGeotolLoc, 0, " + n(p.x()) + ", " + n(p.y()) + ", " + n(p.z()) +
                          "\nADDGEOTOLLDR hGeotol, hGeotolLoc\n");
    }
    file->WriteString("\n");
    return -1;
}
