/*
 * Keeps an annotation text together with a shelf line beside it and leaders that run from their
 * arrow tips to the shelf's end. Leaders and locations are two arrays paired by index: a location
 * that follows something moves its leader's tip, while an empty slot leaves the tip where it was.
 * A change backs up first, then alters the data. The layout runs from the text box to the shelf,
 * then to the leaders, because each step reads the result of the one before. Points are held in
 * the text's own coordinates, so anything taken from a location goes through FromWorld.
 */
#include "entities/annotations/ZVLabel.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/structure/ZVLevel.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/GAtom.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

namespace gfx = zv_entity_graphics;

// Two arrowhead attachment points closer together than this count as one point in RunLeader.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

// Every label's arrows start at the text's character height.
ZVNoteAttrib WithArrowHeight(ZVNoteAttrib a) {
    a.arrowHeight = a.height;
    return a;
}

// The type must match exactly: a class derived from ZVLocation does not count. A fixed point has
// nothing to follow, so the label copies its point into the leader's tip and drops it.
bool IsFixedPoint(const ZVLocation* location) {
    return location && &location->type() == &ZVLocation::Type;
}

// Compares exactly, without tolerance, so even the smallest change of the matrix makes Update lay
// out the whole label again.
bool SameMatrix(const ZVMatrix& a, const ZVMatrix& b) {
    const std::span<const double> x = a.StoredValues(), y = b.StoredValues();
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

}  // namespace

// In character heights and shared by all labels: UpdateVector adds the start to a fixed gap of
// half a height and uses the elbow as the shelf's length.
double ZVLabel::s_witnessStart = 0.0;
double ZVLabel::s_witnessElbow = 2.0;

ZVLabel::ZVLabel() = default;

ZVLabel::ZVLabel(ZVBase* parent, const ZVNoteAttrib& attrib, const ZVMatrix& m, const zv_string& text,
                 ZVLocation* base, ZVDispView* view)
    : zv_stored(parent, WithArrowHeight(attrib), m, text, base, view) {
    // The values are static, so making a label this way also sets what later UpdateVector calls on
    // other labels use.
    s_witnessStart = 0.0;
    s_witnessElbow = 2.0;
    UpdateTextBox();
}

ZVLabel::ZVLabel(ZVBase* parent, const ZVNoteAttrib& attrib, const ZVMatrix& m, const zv_string& text,
                 ZVLocation* base, const ZVWitness& witness, const g_array<ZVLeader>& leaders,
                 const std::vector<ZVLocation*>& locations, ZVDispView* view)
    : zv_stored(parent, WithArrowHeight(attrib), m, text, base, view), witness_(witness), leaders_(leaders) {
    // A null entry still takes its slot, which keeps each later location beside its own leader.
    for (std::size_t i = 0; i < locations.size(); ++i) StoreLocation(i, locations[i]);
    UpdateTextBox();
}

ZVLabel::ZVLabel(const ZVNoteAttrib& attrib, std::uint32_t id, const ZVMatrix& m, const char* text,
                 const ZVWitness& witness, const g_array<ZVLeader>& leaders, ZVDispView* view)
    : zv_stored(WithArrowHeight(attrib), id, m, text, view), witness_(witness), leaders_(leaders) {
    UpdateTextBox();
}

// One body both writes and reads, so the order of the fields is the stored format. On reading,
// both counts are checked before any memory is taken for them.
void ZVLabel::stream(g_stream& s) {
    ZVNote::stream(s);
    // This is the version of the text part. The label's own version is tested separately further
    // down, and a record can need either conversion or both.
    const bool oldText = s.type_version(ZVText::Type) == 1;
    witness_.stream(s, oldText);
    std::uint32_t count = static_cast<std::uint32_t>(leaders_.size());
    s << count;
    if (s.is_reading()) {
        leaders_.clear();
        if (!s.ok()) return;
        // Widened to 64 bits before doubling: in 32 bits a damaged count of 0x80000000 would
        // double to 0 and pass.
        if (!s.holds(static_cast<std::uint64_t>(count) * 2))
            return s.fail("a label's leader count is impossible");
        leaders_.resize(count);
    }
    for (ZVLeader& leader : leaders_) leader.stream(s, oldText);
    std::uint32_t locations = static_cast<std::uint32_t>(locations_.size());
    s << locations;
    if (s.is_reading()) {
        locations_.clear();
        if (!s.ok()) return;
        if (!s.holds(locations)) return s.fail("a label's location count is impossible");
        // The slots must exist as owning pointers before the loop below reads into them.
        locations_.assign(locations, g_ptr<ZVLocation>(kPtrOwning));
    }
    for (g_ptr<ZVLocation>& location : locations_) s << location;
    s << linesUnderText_;
    if (!s.is_reading() || !s.ok()) return;
    if (molecule()) BindLocations();
    if (oldText) {
        // The components' colours and pens were kept with each component then.
        ZVBasicAttrib leader, arrow;
        // These are class-wide values rather than this label's, so they have to be picked up here,
        // before another label is read.
        leader.colour = ZVWitness::s_ucLastColor;
        leader.pen = ZVWitness::s_ucLastPen;
        arrow.colour = ZVArrowhead::s_ucLastColor;
        arrow.pen = ZVArrowhead::s_ucLastPen;
        SetLeaderAttrib(leader);
        SetArrowAttrib(arrow);
        ZVText::SetArrowStyle(ZVArrowhead::s_ucLastStyle);
    }
    if (s.type_version(Type) == 1) {
        // Leaders ran from the shelf to the tip: turn them round, blanks with them.
        for (ZVLeader& leader : leaders_) {
            // Blanks are numbers of stretches between points, so they are mirrored too. With 4
            // points the stretches are 0, 1 and 2 and last is 2: blank 0 becomes 2, and blank 1
            // stays 1.
            g_array<ZVCoord> points = leader.GetPoints();
            std::reverse(points.begin(), points.end());
            g_array<int> blanks;
            const int last = static_cast<int>(points.size()) - 2;
            for (int blank : leader.GetBlanks()) blanks.push_back(last - blank);
            leader.SetValues(points, &blanks);
        }
    }
}

void ZVLabel::initialize() {
    ZVNote::initialize();
    BindLocations();
}

// Has to run again whenever the vector has grown or been replaced, since new slots do not know
// their owner yet. Outside a store it does nothing, and initialize binds the pointers later.
void ZVLabel::BindLocations() {
    if (!molecule()) return;
    for (g_ptr<ZVLocation>& location : locations_) location.bind(this);
}

// Slots skipped by the growth stay null: storing at index 2 in an empty array gives three slots,
// with 0 and 1 empty.
void ZVLabel::StoreLocation(std::size_t index, ZVLocation* location) {
    if (locations_.size() <= index) locations_.resize(index + 1, g_ptr<ZVLocation>(kPtrOwning));
    // Binding precedes the set so that a slot just added knows its label when it takes the
    // location.
    BindLocations();
    locations_[index].set(location);
    // A label still being made is in no store yet: it takes its locations when it joins the part.
    if (location && molecule()) (void)location->Reparent(this);
}

void ZVLabel::DropLocation(std::size_t index) {
    if (index >= locations_.size()) return;
    // The slot keeps its place: the locations run parallel to the leaders. The location goes with
    // it (the owning pointer forgets it once the label is in its store).
    ZVLocation* location = locations_[index].get();
    // In a store this already forgets the location, which is why the next line tests for a ghost:
    // it must not be forgotten twice.
    locations_[index].set(nullptr);
    if (location && !location->is_ghost()) g_forget(location);
}

// Completes what StoreLocation had to put off for a label still being made: locations with another
// parent are moved under this label, and those already here are only told of the document.
bool ZVLabel::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVNote::OnAddToDocument(doc)) return false;
    for (g_ptr<ZVLocation>& location : locations_) {
        ZVLocation* l = location.get();
        if (!l) continue;
        if (l->Parent() != this)
            (void)l->Reparent(this);
        else
            l->OnAddToDocument(doc);
    }
    return true;
}

// ---- leaders and locations

const ZVLeader& ZVLabel::GetLeader(unsigned long index) const {
    // Returned by reference when there are no leaders, so it has to outlive the call.
    static const ZVLeader none;
    if (leaders_.empty()) return none;
    // An index past the end gives the last leader: with 2 leaders, index 5 returns leader 1.
    return leaders_[std::min<std::size_t>(index, leaders_.size() - 1)];
}

// Clamps like GetLeader, so a null result means an empty slot or no locations, not an index out of
// range.
ZVLocation* ZVLabel::GetLocation(unsigned long index) const {
    if (locations_.empty()) return nullptr;
    return locations_[std::min<std::size_t>(index, locations_.size() - 1)].get();
}

void ZVLabel::SetWitness(const ZVWitness& witness) {
    backup_geometry();
    witness_ = witness;
    UpdateAll();
}

// The locations are left alone and pair with the new leaders by index.
void ZVLabel::SetLeaders(const g_array<ZVLeader>& leaders) {
    backup_geometry();
    leaders_ = leaders;
    UpdateAll();
}

void ZVLabel::SetLeader(unsigned long index, const ZVLeader& leader) {
    backup_geometry();
    // Indices between the old end and the new one are filled with default leaders.
    if (index >= leaders_.size()) leaders_.resize(index + 1);
    leaders_[index] = leader;
    UpdateAll();
}

// Takes the leader by reference and aligns the caller's arrowhead too. A location that follows
// something is kept in the new leader's slot; a fixed point only gives its coordinates and is then
// forgotten.
void ZVLabel::AddLeader(ZVLeader& leader, ZVLocation* location) {
    backup_geometry();
    leader.AlignArrow();
    leaders_.push_back(leader);
    const std::size_t index = leaders_.size() - 1;
    // Earlier leaders may have no location, so the array is padded until the new leader's index
    // exists in it.
    if (locations_.size() < leaders_.size())
        locations_.resize(leaders_.size(), g_ptr<ZVLocation>(kPtrOwning));
    BindLocations();
    if (location && !IsFixedPoint(location)) {
        StoreLocation(index, location);
    } else {
        // AppendLocation can leave more locations than leaders, so one may already sit at this
        // index; the new leader must not follow it.
        DropLocation(index);
        if (location) {
            // Its point becomes the new leader's tip.
            ZVCoord p;
            if (location->GetCoord(p) != ZVLocation::Lost) {
                FromWorld(p);
                leaders_[index].SetTip(p);
            }
            if (!location->is_ghost()) g_forget(location);
        }
    }
    // Given a location, Update runs only the leader that follows it, unless the text itself has
    // moved; given null, it rebuilds the layout.
    Update(location && !IsFixedPoint(location) ? location : nullptr);
    UpdateAll();
}

void ZVLabel::ClearLeaders() {
    backup_geometry();
    leaders_.clear();
    // Setting each pointer to null makes it let go of its location before the slots themselves are
    // destroyed.
    for (g_ptr<ZVLocation>& location : locations_) location.set(nullptr);
    locations_.clear();
}

// The index may lie in only one of the two arrays, so each is tested by itself. Removing 1 of
// three pairs makes the old pair 2 the new pair 1 in both.
void ZVLabel::RemoveLeader(unsigned long index) {
    if (index >= leaders_.size() && index >= locations_.size()) return;
    backup_geometry();
    if (index < leaders_.size()) leaders_.erase(leaders_.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < locations_.size()) {
        DropLocation(index);
        // Not erase: it would shift the pointers down by assignment, and assigning an owning
        // pointer forgets the location it held, which the next slot still holds.
        std::vector<g_ptr<ZVLocation>> kept;
        kept.reserve(locations_.size() - 1);
        for (std::size_t i = 0; i < locations_.size(); ++i)
            if (i != index) kept.emplace_back(locations_[i]);
        // Moving the vector hands over its buffer as a whole, so no pointer is assigned one by
        // one. The copies in it are new and need binding.
        locations_ = std::move(kept);
        BindLocations();
    }
}

// The order matters: the location is stored, the layout reads its point, and only then may a fixed
// point go. The layout may have dropped it already, which the null test in IsFixedPoint covers.
int ZVLabel::SetLocation(unsigned long index, ZVLocation* location) {
    backup_geometry();
    StoreLocation(index, location);
    UpdateTextBox();
    // A fixed point has given its point to the leader.
    if (IsFixedPoint(locations_[index].get())) DropLocation(index);
    return 0;
}

// Adds no leader and does no layout; AddLeadersForLocations makes the missing leader at the next
// UpdateVector.
void ZVLabel::AppendLocation(ZVLocation* location) {
    backup_geometry();
    StoreLocation(locations_.size(), location);
}

void ZVLabel::SetLinesUnderText(bool on) {
    if (on == linesUnderText_) return;
    backup();
    linesUnderText_ = on;
    // Switching on also underlines the text, while switching off leaves the underline as it is.
    if (on) SetUnderlined(true);
    // The box takes the underline's room (or gives it back), and the shelf follows it.
    UpdateTextBox();
    UpdateAll();
}

// ---- layout

void ZVLabel::UpdateTextBox() {
    ZVNote::UpdateTextBox();
    BuildLeaders();
    if (!linesUnderText_) return;
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    // An eighth of the character height: a height of 8 lowers both bottom corners by 1, and the
    // top corners stay.
    const double drop = GetHeight() / 8;
    ll.y(ll.y() - drop);
    lr.y(lr.y() - drop);
    SetTextBox(ul, ur, ll, lr);
}

// Looks at slot 0 alone and accepts only a Valid result, which is stricter than UpdateLeader,
// where anything but Lost will do. The point comes back in the text's coordinates.
bool ZVLabel::FirstLocationPoint(ZVCoord& point) const {
    const ZVLocation* first = locations_.empty() ? nullptr : locations_[0].get();
    if (!first || first->GetCoord(point) != ZVLocation::Valid) return false;
    FromWorld(point);
    return true;
}

// Side 0 forces the right and 1 the left; any other value decides by where the first leader
// points. In that case the first location's point takes precedence over the stored tip and is also
// handed back through locationPoint.
bool ZVLabel::ShelfOnRight(const ZVCoord& offset, bool decideAlone, ZVCoord* locationPoint) {
    const unsigned char side = GetLeaderSide();
    if (side == 0) return true;
    if (side == 1) return false;
    // With no leader to judge by, the answer is left unless the caller asks for a decision from
    // the location, or from x = 0 without one.
    if (leaders_.empty() && !decideAlone) return false;
    double x = leaders_.empty() ? 0.0 : leaders_[0].GetTip().x();
    ZVCoord p;
    if (FirstLocationPoint(p)) {
        x = p.x();
        if (locationPoint) *locationPoint = p;
    }
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    // Compares with the middle of the box: for a box from 0 to 10, a tip at 7 puts the shelf on
    // the right, and one at exactly 5 on the left.
    return offset.x() + x > (ul.x() + lr.x()) / 2;
}

void ZVLabel::SetShelf(const ZVCoord& start, const ZVCoord& end) {
    witness_.ClearBlanks();
    witness_.SetValues(g_array<ZVCoord>{start, end}, nullptr);
}

// Gives every location without a leader one of its own, so it needs the shelf in place: q is the
// shelf's end. keepAllPoints decides whether bends of the copied leader survive.
void ZVLabel::AddLeadersForLocations(bool keepAllPoints) {
    if (leaders_.size() >= locations_.size()) return;
    // Decided before the loop, since the first leader added would otherwise change the answer for
    // the rest.
    const bool none = leaders_.empty();
    const ZVCoord q =
        witness_.GetNumPoints() ? witness_.GetPoint(witness_.GetNumPoints() - 1) : ZVCoord(0, 0, 0);
    while (leaders_.size() < locations_.size()) {
        ZVLeader leader;
        if (none) {
            // A provisional tip twice as far from the origin as the shelf's end: (10, 4) gives
            // (20, 8). UpdateLeader replaces it once the location yields a point.
            leader.SetValues(g_array<ZVCoord>{q * 2.0, q}, nullptr);
            leader.AlignArrow();
        } else {
            // Further leaders start as copies of the first and so share its arrowhead; its blanks
            // are not taken over.
            leader = leaders_[0];
            g_array<ZVCoord> points = leader.GetPoints();
            if (!keepAllPoints && points.size() > 2) points.resize(2);
            const g_array<int> noBlanks;
            leader.SetValues(points, &noBlanks);
        }
        leaders_.push_back(leader);
    }
}

// Lays out the shelf and then the leaders. The offset shifts the tips that no location determines,
// and it also counts when the side is chosen.
void ZVLabel::UpdateVector(const ZVCoord& offset) {
    backup_geometry();
    const double h = GetHeight();
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    const bool right = ShelfOnRight(offset, false);
    const double y = ul.y() - h / 2;
    double start = 0, end = 0;
    if (right) {
        // With a height of 2, the default statics and a right edge at 10, the shelf runs from 11
        // to 15. On the left, from an edge at 0, it runs from -1 to -5.
        start = lr.x() + (s_witnessStart + 0.5) * h;
        end = start + s_witnessElbow * h;
    } else {
        start = ul.x() - h / 2 - s_witnessStart * h;
        end = start - s_witnessElbow * h;
    }
    SetShelf(ZVCoord(start, y, 0), ZVCoord(end, y, 0));
    AddLeadersForLocations(false);

    // LayUnderline replaces the shelf and looks after leader 0 itself, so the loop then starts at
    // 1 and runs the others to the new shelf end.
    const unsigned first = LayUnderline() ? 1 : 0;
    for (unsigned i = first; i < leaders_.size(); ++i) UpdateLeader(i, offset);
}

void ZVLabel::UpdateLeader(unsigned index, const ZVCoord& offset) {
    if (index >= leaders_.size()) return;
    ZVLeader& leader = leaders_[index];
    const ZVCoord q =
        witness_.GetNumPoints() ? witness_.GetPoint(witness_.GetNumPoints() - 1) : ZVCoord(0, 0, 0);
    const g_array<int> noBlanks;
    if (leader.GetNumPoints() < 2) {
        leader.SetValues(g_array<ZVCoord>{q * 2.0, q}, &noBlanks);
        leader.AlignArrow();
        return;
    }
    // Only a starting value: a location that still yields a point overrides it, offset included.
    ZVCoord arrow = leader.GetTip() + offset;
    if (index < locations_.size()) {
        if (ZVLocation* location = locations_[index].get()) {
            ZVCoord p;
            if (location->GetCoord(p) == ZVLocation::Lost) {
                // Its entity has gone: the leader stays where it pointed last.
                DropLocation(index);
            } else {
                // The location answers in world coordinates, the leader is stored in the text's. A
                // fixed point can go at once, because RunLeader stores its point as the tip.
                FromWorld(p);
                arrow = p;
                if (IsFixedPoint(location)) DropLocation(index);
            }
        }
    }
    RunLeader(leader, arrow, q);
}

// Replaces the whole path, so earlier bends and blanks are lost. The result has two points, or
// three when the arrowhead takes up room at the tip.
void ZVLabel::RunLeader(ZVLeader& leader, const ZVCoord& arrow, const ZVCoord& end) const {
    const g_array<int> noBlanks;
    leader.SetValues(g_array<ZVCoord>{arrow, end}, &noBlanks);
    // The arrowhead needs its direction from the straight run first, since its attachment points
    // are asked for next.
    leader.AlignArrow();
    // An arrowhead whose leader attaches behind its tip covers the first stretch: it is not drawn.
    ZVCoord attach, opposite;
    leader.GetArrowhead().GetLeaderPos(GetArrowStyle(), GetArrowHeight(), attach);
    leader.GetArrowhead().GetOppositeLeaderPos(GetArrowStyle(), GetArrowHeight(), opposite);
    if ((attach - opposite).Magnitude() > kTiny) {
        // With the tip at 0, the attachment at 3 and the end at 10, stretch 0 (0 to 3) is blanked
        // and stretch 1 (3 to 10) is drawn.
        leader.SetValues(g_array<ZVCoord>{arrow, attach, end}, &noBlanks);
        leader.AddBlank(0);
    }
}

// Returns true when leader 0 belongs to the underline layout, even if it has too few points to be
// run; UpdateVector then skips it.
bool ZVLabel::LayUnderline() {
    if (!linesUnderText_ || leaders_.empty()) return false;
    ZVLeader& leader = leaders_[0];
    if (leader.GetNumPoints() < 2) return true;
    const double h = GetHeight();
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    // The tip is kept out of the text's band: above the middle of the box's left edge it goes
    // at least a height over the top, else at least a height under the bottom.
    const ZVCoord m = (ul + ll) * 0.5;
    ZVCoord tip = leader.GetPoint(0);
    ZVCoord underStart;
    if (tip.y() > m.y()) {
        // For a box from y = 0 to 10 and a height of 2, a tip at 7 moves up to 12 and one at 3
        // moves down to -2. Tips already outside the band keep their place.
        if (tip.y() < ul.y()) tip.y(ul.y() + h);
        // An eighth of a height below a first line one height tall: with the top at 10 and a
        // height of 2, y is 7.75.
        underStart = ZVCoord(ul.x(), ul.y() - 1.125 * h, ul.z());
    } else {
        if (tip.y() > ll.y()) tip.y(ll.y() - h);
        underStart = ll;
    }
    // The start is on the box's left edge, so normally the shelf runs outwards to the left: from 0
    // with a height of 2 it ends at -4. Were the right edge not further right, it would run the
    // other way.
    const double dx = underStart.x() < ur.x() ? -2 * h : 2 * h;
    const ZVCoord underEnd(underStart.x() + dx, underStart.y(), underStart.z());
    SetShelf(underStart, underEnd);
    RunLeader(leader, tip, underEnd);
    return true;
}

// Chooses the least work that suffices: a full layout if the text moved, the leaders of the
// changed location if it did not, and a rebuild of the leaders when no cause is given.
void ZVLabel::Update(const ZVBase* changed) {
    backup_geometry();
    const ZVMatrix before = GetMatrix();
    ZVText::Update(changed);
    // The text's own update can end the label's life, and nothing may be laid out after that.
    if (is_ghost()) return;
    if (!SameMatrix(GetMatrix(), before)) {
        UpdateTextBox();
    } else if (changed) {
        bool found = false;
        for (std::size_t i = 0; i < locations_.size(); ++i)
            if (locations_[i].get() == changed) {
                // The loop goes on after a match, so every slot holding this location is handled.
                UpdateLeader(static_cast<unsigned>(i), ZVCoord(0, 0, 0));
                found = true;
            }
        // The change concerned neither the text's place nor a leader, so the display is left
        // alone.
        if (!found) return;
    } else {
        BuildLeaders();
    }
    UpdateAll();
}

// ---- transforms and display

void ZVLabel::TransformLeaders(const ZVMatrix& local) {
    witness_.XForm(local);
    for (ZVLeader& leader : leaders_) leader.XForm(local);
}

int ZVLabel::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                   std::vector<ZVCoord>* points2) {
    // A rigid move changes only the matrix, and the leaders follow because their points are
    // relative to it.
    if (type == ZVS::Rigid) return ZVText::XForm(m, type, points, points2);
    ZVMatrix local;
    // Taken before the text is transformed, as that call may change the matrix.
    GetNetMatrix(local);
    local *= m;
    const int result = ZVText::XForm(m, type, points, points2);
    if (result != 0) return result;
    ZVMatrix net;
    GetNetMatrix(net);
    // What remains of the transform once the text's new matrix has taken its share. If that matrix
    // took all of it, this is the identity and the points stay; if it took none of a scale by 2, a
    // point at 3 goes to 6.
    local /= net;
    backup_geometry();
    TransformLeaders(local);
    UpdateAll();
    return result;
}

void ZVLabel::DrawLeaders() const {
    ZVGraphicsDB& db = gfx::DB();
    const auto drawIn = [&](long key, const auto& draw) {
        // With no key, or when the segment fails to open, the lines are still drawn into whatever
        // is open now; only a segment opened here is closed.
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        draw();
        if (opened) db.CloseSegment();
    };
    drawIn(GetLeaderSegment(), [&] {
        (void)witness_.AddToHDB();
        // The qualified call draws just the leader's line. The arrowheads go into their own
        // segment below, so the two can differ in attributes.
        for (const ZVLeader& leader : leaders_) (void)leader.ZVWitness::AddToHDB();
    });
    drawIn(GetArrowSegment(), [&] {
        for (const ZVLeader& leader : leaders_)
            (void)leader.AddArrowheadToHDB(GetArrowStyle(), GetArrowHeight());
    });
}

int ZVLabel::AddToHDB(bool ref) {
    if (ref) return 0;
    (void)ZVNote::AddToHDB(false);
    Segment segment(this, false);
    if (segment.IsOpen()) DrawLeaders();
    return 0;
}

int ZVLabel::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const {
    ZVNote::BBox(min, max, view, extra);
    // The point comes by value because each step changes it in place: to world, through the extra
    // matrix if given, then into the view.
    const auto add = [&](ZVCoord p) {
        ToWorld(p);
        if (extra) extra->Multiply(p);
        ZVMath::Project(p, view);
        ExtendBBox(p, min, max);
    };
    for (const ZVCoord& p : witness_.GetPoints()) add(p);
    for (const ZVLeader& leader : leaders_) {
        for (const ZVCoord& p : leader.GetPoints()) add(p);
        add(leader.GetTip());
    }
    return 0;
}

// ---- reports and export

std::string ZVLabel::GetTypeString() const {
    return ZVWinApp::LoadString(309);
}

int ZVLabel::OnVerifyEntity(std::string& text, int& line) {
    ZVNote::OnVerifyEntity(text, line);
    return 0;
}

int ZVLabel::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    int row = item;
    // A derived type gets a separate row for its label part, while a plain label writes straight
    // under the given item.
    if (&type() != &ZVLabel::Type) row = node->InsertItem(ZVLabel::Type.class_name(), item);
    ZVNote::AddToTree(node, row);
    witness_.AddToTree(node, node->InsertItem("Witness", row));
    for (std::size_t i = 0; i < leaders_.size(); ++i)
        leaders_[i].AddToTree(node, node->InsertItem("Leader " + std::to_string(i), row));
    for (std::size_t i = 0; i < locations_.size(); ++i) {
        const int at = node->InsertItem("Location " + std::to_string(i), row);
        if (const ZVLocation* location = locations_[i].get()) location->AddToTree(node, at);
    }
    return 0;
}

int ZVLabel::Export(ZVStdioFile* file, unsigned char flag, int option) {
    // Has to come first, since the LABEL statement names adTextAtt and anEntAtt, which are not
    // declared here.
    ZVText::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    const ZVLevel* level = GetLevel();
    const std::string levelName = level ? level->GetZVMLLevelName() : std::string();
    std::string out = "STRING $LabelText\n$LabelText = \"" +
                      EscapeMacroString(static_cast<std::string>(GetText())) + "\"\n";
    // A label without leaders leaves both arrays out: an empty array list cannot be read back.
    const bool arrays = !leaders_.empty();
    if (arrays) {
        // anLengths holds the points per leader and adPoints all their x, y pairs in one run:
        // leaders of 3 and 2 points give {3, 2} and 10 numbers.
        out += "CLEAR anLengths\nINT anLengths[0]\nARRAY anLengths[" + std::to_string(leaders_.size()) +
               "] = { ";
        std::size_t total = 0;
        for (std::size_t i = 0; i < leaders_.size(); ++i) {
            if (i) out += ", ";
            out += std::to_string(leaders_[i].GetNumPoints());
            total += leaders_[i].GetNumPoints();
        }
        out += "}\n\n";
        out += "CLEAR adPoints\nDOUBLE adPoints[0]\nARRAY adPoints[" + std::to_string(2 * total) + "] = { \\";
        // The separator depends on this flag rather than on the indices, so a leader without
        // points leaves no stray comma.
        bool firstPoint = true;
        for (const ZVLeader& leader : leaders_) {
            const g_array<ZVCoord>& points = leader.GetPoints();
            // Counts down, so each leader is written from the shelf to the tip, the reverse of how
            // it is stored.
            for (std::size_t k = points.size(); k-- > 0;) {
                if (!firstPoint) out += ", \\";
                firstPoint = false;
                out +=
                    "\n\t" + FormatMacroNumber(points[k].x(), 0) + ", " + FormatMacroNumber(points[k].y(), 0);
            }
        }
        out += "}\n\n";
    }
    // The twelfth value is the character height as a whole number; the height itself travels in
    // adTextAtt.
    const double height = GetHeight();
    // Converting a NaN, an infinity or a value too large for the integer is undefined, so those
    // become 0; 2.9 becomes 2.
    const long long whole =
        std::isfinite(height) && std::fabs(height) < 1e15 ? static_cast<long long>(height) : 0;
    // Fields are told apart by position, so without arrays two bare commas hold their places.
    out += "LABEL $LabelText, " + std::to_string(GetLeaderSide()) +
           (arrays ? ", adPoints, anLengths" : ", , ") + ", , , , , 9, " + levelName + ", " +
           std::to_string(GetArrowStyle()) + ", " + std::to_string(whole) + ", \"" +
           EscapeMacroString(GetFont()) + "\", adTextAtt, anEntAtt\n\n";
    // What the statement has no field for, so that a replay gives the same label.
    out += "CLEAR hText\nHENTITY hText\nLASTENT hText\nTEXTEXTRA hText, " + std::to_string(GetArrowStyle()) +
           ", " + FormatMacroNumber(GetArrowHeight(), 0) + ", " + FormatMacroNumber(GetSupSubScale(), 0) +
           ", " + std::to_string(GetLeaderSide()) + "\n\n";
    file->WriteString(out);
    return -1;
}
