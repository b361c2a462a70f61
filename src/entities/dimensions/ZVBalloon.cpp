/*
 * Keeps, lays out and draws a balloon: an outline centred on the local origin, one or two strings
 * inside it, and leaders from arrow tips to the outline. Slot i of locations_ drives the tip of
 * leaders_[i], so the two lists must stay in step; list callbacks refill a slot whose location
 * goes away by itself. Update first follows the base location, then measures the text box, then
 * lays out the leaders, which attach to that box. Changes are backed up before they are made.
 * Drawing and bursting take the outline from one shared routine.
 */
#include "entities/dimensions/ZVBalloon.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_call_data.h"
#include "display/ZVFontManager.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/text/ZVTextEdit.h"
#include "entities/text/ZVTextRuns.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_ptr_set.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

namespace gfx = zv_entity_graphics;

// Lengths up to this count as zero: Update then leaves the matrix alone, and MakeLeader blanks no
// segment.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51
const double kDeg = ZVMath::PI / 180.0;

// The type must be exactly ZVLocation; a derived, associative location does not count, nor does
// null. A plain location serves both as a fixed point and as an empty slot.
bool IsPlain(const ZVLocation* location) {
    return location && &location->type() == &ZVLocation::Type;
}

// Outlines beyond the table draw nothing, as type 9.
unsigned char Outline(unsigned char type) {
    return type <= 9 ? type : 9;
}

// Closes the outline by repeating the first point. The list must not be empty, since its first
// element is read unconditionally.
g_array<ZVCoord> Ring(std::initializer_list<ZVCoord> points) {
    g_array<ZVCoord> out(points);
    out.push_back(*points.begin());
    return out;
}

}  // namespace

ZVBalloon::ZVBalloon() {
    HookLocations();
}

ZVBalloon::ZVBalloon(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m, ZVLocation* base,
                     unsigned char balloonType, unsigned char leaderType, double diameterRatio,
                     const zv_string& primary, const zv_string& split, ZVDispView* view)
    : zv_stored(parent, attrib, m, base, view),
      balloonType_(balloonType),
      leaderType_(leaderType),
      primary_(primary),
      split_(split),
      diameterRatio_(diameterRatio) {
    HookLocations();
    // Done before the test for a base, so that a balloon without one has its box too.
    UpdateTextBox();
    if (!base) return;
    ZVCoord p;
    // The balloon lets go of a lost location before the location is deleted, and stays where the
    // matrix put it.
    if (base->GetCoord(p) == ZVLocation::Lost) {
        (void)SetBaseLoc(nullptr);
        g_forget(base);
    } else {
        TranslateTo(p);
    }
}

ZVBalloon::ZVBalloon(const ZVBalloon& other)
    : zv_stored(other),
      balloonType_(other.balloonType_),
      leaderType_(other.leaderType_),
      leaders_(other.leaders_),
      locations_(other.locations_),
      primary_(other.primary_),
      split_(other.split_),
      diameterRatio_(other.diameterRatio_),
      stackSide_(other.stackSide_) {
    // The callbacks are registered with their balloon as owner, so a copy has to register its own.
    // The working marks for removals and updates are not copied.
    HookLocations();
}

ZVBalloon& ZVBalloon::operator=(const ZVBalloon& other) {
    if (this == &other) return *this;
    ZVText::operator=(other);
    balloonType_ = other.balloonType_;
    leaderType_ = other.leaderType_;
    leaders_ = other.leaders_;
    locations_ = other.locations_;
    primary_ = other.primary_;
    split_ = other.split_;
    diameterRatio_ = other.diameterRatio_;
    stackSide_ = other.stackSide_;
    HookLocations();
    return *this;
}

// ---- the location slots

void ZVBalloon::HookLocations() {
    // Removing before adding keeps one registration of each callback, because constructors,
    // assignment and initialize may all hook the same list.
    locations_.remove_element_pre_remove_callback(&LocationLeaving, nullptr);
    locations_.remove_element_removed_callback(&LocationLeft, nullptr);
    locations_.add_element_pre_remove_callback(&LocationLeaving, nullptr, this);
    locations_.add_element_removed_callback(&LocationLeft, nullptr, this);
}

// A location that deletes itself (its entity went) leaves the list; its slot is kept with an
// empty one, so that the locations after it stay with their leaders. The balloon's own removals
// clear the mark first, and undo replays the slots as they were.
void ZVBalloon::LocationLeaving(void*, void* callData, GAtom* owner, void*) {
    auto* self = ZVBalloon::downcast(owner);
    auto* data = static_cast<g_ptr_call_data*>(callData);
    if (!self || !data) return;
    // Cleared first, so that an index left by an earlier removal cannot be taken for this one.
    self->leavingAt_ = -1;
    if (self->ownChange_) return;  // the balloon's own removal: the slot goes with it
    // The element may be a ghost already: its place is found from its neighbour.
    std::optional<std::uint32_t> at;
    // Kind 2 is the first slot, 1 the last and 4 the one after the relative: a relative in slot 1
    // gives slot 2. The list still has its old size here. Any other kind leaves -1, and
    // LocationLeft then inserts nothing.
    if (data->kind == 2) {
        at = 0;
    } else if (data->kind == 1) {
        if (self->locations_.size() > 0) at = self->locations_.size() - 1;
    } else if (data->kind == 4) {
        if (auto before = self->locations_.index_of(data->relative.get_even_ghost())) at = *before + 1;
    }
    self->leavingAt_ = at ? static_cast<long>(*at) : -1;
}

void ZVBalloon::LocationLeft(void*, void*, GAtom* owner, void*) {
    auto* self = ZVBalloon::downcast(owner);
    if (!self) return;
    const long at = self->leavingAt_;
    self->leavingAt_ = -1;
    ZVStore* store = self->molecule();
    // No slot is put back while the store is not recording, for a ghost balloon, or after one of
    // the balloon's own removals.
    if (at < 0 || self->ownChange_ || !store || self->is_ghost() || !store->records()) return;
    // An index equal to the size is valid: when the last of three locations leaves, at is 2 and
    // the size is 2, and the empty slot goes to the end.
    if (static_cast<std::uint32_t>(at) > self->locations_.size()) return;
    (void)self->locations_.insert(static_cast<std::uint32_t>(at), self->MakeEmptySlot());
}

// An empty slot is a plain location at the origin, parented to the balloon. GetLocation and Tip
// both read it as having no location. Without a store there is nothing to create it in, and the
// result is null.
ZVLocation* ZVBalloon::MakeEmptySlot() {
    ZVStore* store = molecule();
    if (!store) return nullptr;
    ZVLocation* slot = store->create<ZVLocation>(ZVCoord(0, 0, 0), nullptr, nullptr);
    (void)slot->Reparent(this);
    return slot;
}

// Null stands for an index past the end as well as for a slot that is empty or holds a fixed
// point.
ZVLocation* ZVBalloon::GetLocation(unsigned long index) const {
    if (index >= locations_.size()) return nullptr;
    ZVLocation* l = locations_[static_cast<std::uint32_t>(index)];
    return IsPlain(l) ? nullptr : l;
}

void ZVBalloon::TakeLocation(ZVLocation* location) {
    if (location && location->Parent() != this) (void)location->Reparent(this);
}

// ---- stored form

void ZVBalloon::stream(g_stream& s) {
    ZVText::stream(s);
    const unsigned version = s.type_version(Type);
    if (version < 1 || version > 3) {
        s.fail("a balloon of version " + std::to_string(version) + " cannot be read");
        return;
    }
    s << balloonType_ << leaderType_;
    if (version <= 2) {
        unsigned char arrowStyle = 0;
        s << arrowStyle;
        // Those versions kept the leader and arrow attributes in the leaders, which read them
        // into the components' last-read values, and the points from the balloon to the tip.
        std::uint32_t n = 0;
        s << n;
        if (!s.ok()) return;
        // Tested before the list is allocated, so that a damaged count cannot ask for a huge
        // array. The widening to 64 bits keeps the doubled count from wrapping.
        if (!s.holds(static_cast<std::uint64_t>(n) * 2))
            return s.fail("a balloon's leader count is impossible");
        leaders_.assign(n, ZVLeader());
        for (ZVLeader& l : leaders_) {
            l.stream(s, true);
            if (!s.ok()) return;
        }
        // The last-read values come from the last leader streamed, and are applied to the whole
        // balloon. They must be fetched before another component is read.
        ZVBasicAttrib leader, arrow;
        leader.colour = ZVWitness::s_ucLastColor;
        leader.pen = ZVWitness::s_ucLastPen;
        arrow.colour = ZVArrowhead::s_ucLastColor;
        arrow.pen = ZVArrowhead::s_ucLastPen;
        SetLeaderAttrib(leader);
        SetArrowAttrib(arrow);
        SetArrowStyle(ZVArrowhead::s_ucLastStyle);
        for (ZVLeader& l : leaders_) {
            // Leaders now run from the tip to the balloon, so the points are reversed.
            g_array<ZVCoord> points(l.GetPoints().rbegin(), l.GetPoints().rend());
            g_array<int> blanks;
            const int count = static_cast<int>(points.size());
            // Blank b names the segment from point b to b + 1, which turns round with the points:
            // of 4 points, blank 2 (the last segment) becomes 4 - 2 - 2 = 0, the first.
            for (int b : l.GetBlanks()) blanks.push_back(count - b - 2);
            l.SetValues(points, &blanks);
        }
    } else {
        s << leaders_;
    }
    s << locations_ << primary_ << split_ << diameterRatio_ << stackSide_;
    // Version 1 has one more flag at the end; it is read and dropped to keep the stream in step
    // for what follows.
    if (version == 1) {
        bool ignored = false;
        s << ignored;
    }
}

void ZVBalloon::initialize() {
    ZVText::initialize();
    // Hooked again once reading is over, then each pointer is checked. The check goes through the
    // untyped base array, so that it tests the object's real type rather than assuming a location.
    HookLocations();
    for (std::uint32_t i = 0; i < locations_.size(); ++i)
        if (!ZVLocation::downcast(locations_.ptr_array_base::operator[](i)))
            throw g_error(kZVInvalid, "A balloon's leader locations hold an object that is not a location.");
}

bool ZVBalloon::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVText::OnAddToDocument(doc)) return false;
    for (std::uint32_t i = 0; i < locations_.size(); ++i)
        if (ZVLocation* l = locations_[i]) {
            // The location gets the balloon as its parent before it is told of the document.
            TakeLocation(l);
            l->OnAddToDocument(doc);
        }
    return true;
}

// ---- outline, box and texts

void ZVBalloon::GetExportSymbolGeometry(std::vector<ZVWitness>& lines,
                                        std::vector<ZVWitnessArc>& arcs) const {
    lines.clear();
    arcs.clear();
    // All sizes follow from the half height r; l is half the straight length of the wide outlines.
    // UpdateTextBox and the leader layouts repeat these proportions, so a change here must be made
    // there too.
    const double r = GetHalfHeight(), l = 2.5 * r;
    const ZVCoord o(0, 0, 0);
    switch (Outline(balloonType_)) {
        case 0:
            arcs.emplace_back(o, r, 0.0, 0.0);
            break;
        case 1:
            lines.emplace_back(Ring({{-r, r, 0}, {r, r, 0}, {r, -r, 0}, {-r, -r, 0}}));
            break;
        case 2:
            lines.emplace_back(Ring({{-r, r, 0}, {r, r, 0}, {r, -r, 0}, {-r, -r, 0}}));
            arcs.emplace_back(o, r, 0.0, 0.0);
            break;
        case 3:
            arcs.emplace_back(o, r, 0.0, 0.0);
            lines.emplace_back(g_array<ZVCoord>{{-r, 0, 0}, {r, 0, 0}});
            break;
        case 4: {
            // r is the distance from the centre to a side, so the corners lie at 2r/sqrt(3), about
            // 1.155r. The remainder k % 6 makes the seventh point exactly equal to the first,
            // which closes the hexagon.
            const double d = 2 * r / std::sqrt(3.0);
            g_array<ZVCoord> hex;
            for (int k = 0; k <= 6; ++k)
                hex.push_back(ZVCoord(d * std::cos(k % 6 * 60 * kDeg), d * std::sin(k % 6 * 60 * kDeg), 0));
            lines.emplace_back(hex);
            break;
        }
        case 5: {
            // An equilateral triangle around the circle of radius r: its top is at 2r, its base at
            // -r, and half its base is sqrt(3) r.
            const double h = std::sqrt(3.0) * r;
            lines.emplace_back(Ring({{0, 2 * r, 0}, {-h, -r, 0}, {h, -r, 0}}));
            break;
        }
        case 6:
            lines.emplace_back(Ring({{-l, r, 0}, {l, r, 0}, {l, -r, 0}, {-l, -r, 0}}));
            break;
        case 7:
            lines.emplace_back(g_array<ZVCoord>{{l, r, 0}, {-l, r, 0}});
            lines.emplace_back(g_array<ZVCoord>{{l, -r, 0}, {-l, -r, 0}});
            // Arcs are given by start angle and sweep: the right cap starts at 270 degrees and
            // turns 180, through 0 to 90. It reaches x = l + r = 3.5r, the edge UpdateTextBox
            // uses.
            arcs.emplace_back(ZVCoord(l, 0, 0), r, 270 * kDeg, ZVMath::PI);
            arcs.emplace_back(ZVCoord(-l, 0, 0), r, 90 * kDeg, ZVMath::PI);
            break;
        case 8:
            lines.emplace_back(Ring({{l, r, 0}, {-l, r, 0}, {-l, -r, 0}, {l, -r, 0}, {l + r, 0, 0}}));
            break;
        default:
            break;
    }
}

// The text record the strings are measured and drawn with: anchored at its lower left, without
// the text's own superscript scale; a split balloon's texts at half height.
ZVTextAttrib ZVBalloon::TextAttrib() const {
    ZVTextAttrib a;
    GetAttrib(a);
    if (Outline(balloonType_) == 3) a.height /= 2;
    return a;
}

namespace {

// The extent of a string in part units with the record's height and aspect; 0 by 0 when empty or
// the font refuses.
void Extent(const zv_string& text, const ZVTextAttrib& a, double& w, double& h) {
    w = h = 0;
    const std::vector<ZVTextRun> runs = ZVTextRuns(text);
    ZVFontManager fm;
    // The font is set up at unit height, so the measured extent is scaled afterwards: the height
    // by the text height, the width by the aspect as well.
    if (!runs.empty() && ZVUseTextFont(fm, a, 0.0, 0, 2, 1.0) && fm.GetTextExtent(runs, &w, &h)) {
        w *= a.height * a.aspect;
        h *= a.height;
    }
    // Guards against a height or aspect that is not finite, which would otherwise spread into the
    // text box and the leader ends.
    if (!std::isfinite(w) || !std::isfinite(h)) w = h = 0;
}

}  // namespace

// The box encloses the outline of the current type, so it has to be renewed before leaders that
// attach to it. Types 0 to 3 keep the square of half side r.
void ZVBalloon::UpdateTextBox() {
    const double r = GetHalfHeight(), l = 2.5 * r;
    double left = -r, right = r, bottom = -r, top = r;
    switch (Outline(balloonType_)) {
        case 4: {
            const double d = 2 * r / std::sqrt(3.0);
            // The order matters: bottom is taken from the top just assigned, d sin 60 = r.
            left = -d, right = d, top = d * std::sin(60 * kDeg), bottom = -top;
            break;
        }
        case 5:
            left = -std::sqrt(3.0) * r, right = -left, bottom = -r, top = 2 * r;
            break;
        case 6:
            left = -l, right = l;
            break;
        case 7:
            left = -3.5 * r, right = 3.5 * r;
            break;
        case 8:
            left = -l, right = l + r;
            break;
        // With no outline the box is that of the primary text alone, centred on the origin; an
        // empty text gives a box of no size.
        case 9: {
            double w = 0, h = 0;
            Extent(primary_, TextAttrib(), w, h);
            left = -w / 2, right = w / 2, bottom = -h / 2, top = h / 2;
            break;
        }
        default:
            break;
    }
    SetTextBox(ZVCoord(left, top, 0), ZVCoord(right, top, 0), ZVCoord(left, bottom, 0),
               ZVCoord(right, bottom, 0));
}

// An unchanged or unknown type returns before the backup, so it leaves no undo record. Otherwise
// the box comes first, since leaders are laid out against it.
void ZVBalloon::SetBalloonType(unsigned char type) {
    if (type == balloonType_ || type > 9) return;
    backup_geometry();
    balloonType_ = type;
    UpdateTextBox();
    BuildLeaders();
    UpdateAll();
}

void ZVBalloon::SetPrimaryText(const char* text) {
    backup_geometry();
    (void)primary_.SetString(text);
    UpdateTextBox();
    UpdateAll();
}

void ZVBalloon::SetSplitText(const char* text) {
    backup_geometry();
    (void)split_.SetString(text);
    UpdateTextBox();
    UpdateAll();
}

void ZVBalloon::SetDiameterRatio(double ratio) {
    // A ratio that is not a number would put no finite point into the outline or the leaders.
    if (ratio == diameterRatio_ || !std::isfinite(ratio)) return;
    backup_geometry();
    diameterRatio_ = ratio;
    UpdateTextBox();
    BuildLeaders();
    UpdateAll();
}

// ---- leaders

const ZVLeader& ZVBalloon::GetLeader(unsigned long index) const {
    static const ZVLeader kNone;
    if (leaders_.empty()) return kNone;
    return leaders_[std::min<std::size_t>(index, leaders_.size() - 1)];
}

void ZVBalloon::SetLeaderType(unsigned char type) {
    // Types above 4 are ignored. The current type is not skipped, so setting it again lays the
    // leaders out anew.
    if (type > 4) return;
    backup_geometry();
    leaderType_ = type;
    BuildLeaders();
    UpdateAll();
}

void ZVBalloon::SetStackingAlign(unsigned char side) {
    // Sides 1 to 4 are top, right, bottom and left of the host text; any other value becomes 0,
    // which UpdateStack takes as centred on the host's origin.
    const unsigned char value = side >= 1 && side <= 4 ? side : 0;
    if (value == stackSide_) return;
    backup_geometry();
    stackSide_ = value;
    BuildLeaders();
    UpdateAll();
}

void ZVBalloon::ClearLeaders() {
    backup_geometry();
    leaders_.clear();
    while (locations_.size() > 0) {
        ZVLocation* l = locations_[locations_.size() - 1];
        // Marks the removal as the balloon's own. Otherwise LocationLeft would put an empty slot
        // back each time and the loop would not end.
        const OwnChange own(*this);
        (void)locations_.erase_at(locations_.size() - 1);
        // The pointer was read before the erase, as its slot is gone now. A location that is
        // already a ghost must not be forgotten twice.
        if (l && !l->is_ghost()) g_forget(l);
    }
}

void ZVBalloon::RemoveLeader(unsigned long index) {
    // The lists may differ in length, so the index is refused only when it is past the end of
    // both. Erasing it in both keeps later pairs together: after removing 1, leader 2 and location
    // 2 are both number 1.
    if (index >= leaders_.size() && index >= locations_.size()) return;
    backup_geometry();
    if (index < leaders_.size()) leaders_.erase(leaders_.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < locations_.size()) {
        ZVLocation* l = locations_[static_cast<std::uint32_t>(index)];
        {
            const OwnChange own(*this);
            (void)locations_.erase_at(static_cast<std::uint32_t>(index));
        }
        if (l && !l->is_ghost()) g_forget(l);
    }
    BuildLeaders();
    UpdateAll();
}

// Only adds the location and takes it over; no leader is laid out here, so its tip follows at the
// next Update.
void ZVBalloon::AppendLocation(ZVLocation* location) {
    if (!location) return;
    backup_geometry();
    (void)locations_.append(location);
    TakeLocation(location);
}

int ZVBalloon::SetLocation(unsigned long index, ZVLocation* location) {
    // Missing slots are filled first: index 3 on a list of one location adds empty slots 1 and 2,
    // and the location is then appended as 3. A null location does no more than this padding.
    backup_geometry();
    while (locations_.size() < index) (void)locations_.append(MakeEmptySlot());
    if (location) {
        if (index < locations_.size()) {
            ZVLocation* old = locations_[static_cast<std::uint32_t>(index)];
            // Setting the location already held must not replace it, as the old one is forgotten,
            // and that would be the very location being set.
            if (old != location) {
                {
                    const OwnChange own(*this);
                    (void)locations_.replace(static_cast<std::uint32_t>(index), location);
                }
                if (old && !old->is_ghost()) g_forget(old);
            }
        } else {
            (void)locations_.append(location);
        }
        TakeLocation(location);
        // A fixed point is the leader's tip at once; its location then stands for an empty slot.
        ZVCoord p;
        if (IsPlain(location) && location->GetCoord(p) == ZVLocation::Valid) {
            FromWorld(p);
            p.z(0);
            if (leaders_.size() <= index) leaders_.resize(index + 1);
            // Both points are the tip, because Tip reads a stored leader only when it has two
            // points or more. The layout that follows replaces this stub and keeps its first
            // point.
            leaders_[index] = ZVLeader(g_array<ZVCoord>{p, p}, ZVArrowhead(p, 0.0));
        }
    }
    UpdateTextBox();
    // A location other than the base makes Update lay out only the box and leaders; null makes it
    // follow the base location as well.
    Update(location);
    return 0;
}

ZVCoord ZVBalloon::Tip(unsigned i, const ZVCoord& offset, bool fresh) {
    // The offset makes up for a move of the balloon's own frame. If the balloon moves by (10, 0),
    // the offset is (-10, 0), and a free tip at (-20, -5) becomes (-30, -5), the same place in the
    // world. A fresh leader has no stored tip and starts from the offset alone.
    ZVCoord tip = offset;
    if (!fresh && i < leaders_.size() && leaders_[i].GetNumPoints() >= 2)
        tip = leaders_[i].GetPoint(0) + offset;
    ZVLocation* l = i < locations_.size() ? locations_[i] : nullptr;
    if (!l || IsPlain(l)) return tip;
    ZVCoord p;
    const ZVLocation::Result status = l->GetCoord(p);
    // A valid associative location overrides the stored tip. With a status that is neither valid
    // nor lost, the stored tip stands.
    if (status == ZVLocation::Valid) {
        FromWorld(p);
        p.z(0);
        tip = p;
    } else if (status == ZVLocation::Lost) {
        g_forget(l);  // its slot stays, empty
    }
    return tip;
}

// From the tip through the points after it; the line starts behind an arrowhead that sits back
// from its tip (the first segment blanked).
ZVLeader ZVBalloon::MakeLeader(const ZVCoord& tip, const std::vector<ZVCoord>& rest) const {
    g_array<ZVCoord> points{tip};
    points.insert(points.end(), rest.begin(), rest.end());
    ZVLeader leader(points, ZVArrowhead(tip, 0.0));
    // The head is created at angle 0 and has to be turned along the first segment before its tail
    // is asked for, since the tail depends on its direction.
    leader.AlignArrow();
    ZVCoord tail, opposite;
    leader.GetArrowhead().GetLeaderPos(GetArrowStyle(), GetArrowHeight(), tail);
    leader.GetArrowhead().GetOppositeLeaderPos(GetArrowStyle(), GetArrowHeight(), opposite);
    if (ZVMath::Distance(tail, opposite, nullptr) > kTiny) {
        // Tip, elbow, attach become tip, tail, elbow, attach; segment 0, from tip to tail, is then
        // left undrawn under the head.
        leader.InsertPoint(1, tail);
        leader.AddBlank(0);
    }
    return leader;
}

void ZVBalloon::UpdateVector(const ZVCoord& offset) {
    // Type 0 drops the locations along with the leaders. Types 1 and 4 share the elbow layout,
    // with one leader or one for each location; type 3 moves the balloon against its host instead
    // of drawing a leader.
    switch (leaderType_) {
        case 0:
            ClearLeaders();
            break;
        case 1:
        case 4:
            UpdateElbowString(offset);
            break;
        case 2:
            UpdateStraight(offset);
            break;
        case 3:
            UpdateStack();
            break;
        default:
            break;
    }
}

void ZVBalloon::UpdateElbowString(const ZVCoord& offset) {
    backup_geometry();
    const double r = GetHalfHeight();
    std::size_t n = leaders_.size();
    const std::size_t locations = locations_.size();
    // Type 1 ends with one leader at most. Type 4 keeps surplus leaders and grows to the number of
    // locations, at least one: 2 leaders with 3 locations give 3, none with none give 1.
    if (n > 0 && n >= locations) {
        if (leaderType_ == 1 && n > 1) n = 1;
    } else {
        n = leaderType_ == 1 ? 1 : std::max<std::size_t>(locations, 1);
    }
    // One elbow leader keeps the first location only.
    if (leaderType_ == 1) {
        // Removal goes from the end, so that slot 0 stays with leader 0.
        while (locations_.size() > 1) {
            ZVLocation* l = locations_[locations_.size() - 1];
            {
                const OwnChange own(*this);
                (void)locations_.erase_at(locations_.size() - 1);
            }
            if (l && !l->is_ghost()) g_forget(l);
        }
    }
    // Taken before the resize: leaders from this index on are new and have no tip of their own to
    // keep.
    const std::size_t before = leaders_.size();
    leaders_.resize(n);
    std::vector<ZVCoord> tips(n);
    for (std::size_t i = 0; i < n; ++i) tips[i] = Tip(static_cast<unsigned>(i), offset, i >= before);
    // The very first leader, with no location to follow, gets a default tip below the balloon. For
    // a circle it is at x = -4r, beyond the elbow at -3r and the outline at -r.
    if (before == 0 && n == 1 && !GetLocation(0)) {
        switch (Outline(balloonType_)) {
            case 6:
                tips[0] = ZVCoord(-5 * r, -2 * r, 0);
                break;
            case 7:
                tips[0] = ZVCoord(-6 * r, -2 * r, 0);
                break;
            case 8:
                tips[0] = ZVCoord(5 * r, -2 * r, 0);
                break;
            case 9:
                tips[0] = ZVCoord(-8 * r, -4 * r, 0);
                break;
            default:
                tips[0] = ZVCoord(-4 * r, -2 * r, 0);
                break;
        }
    }
    if (n == 0) return;
    // The first tip decides the side for all leaders, since they share one elbow.
    const bool right = tips[0].x() >= 0;
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    double a = 0;
    // The triangle's box is widest at its base, but the leader meets it at y = 0. From the top at
    // 2r, with half the corner angle of 30 degrees, the side is there at 2r tan 30, about 1.155r.
    if (Outline(balloonType_) == 5)
        a = (right ? 1 : -1) * 2 * r * std::tan(30 * kDeg);
    else
        a = right ? ur.x() + (Outline(balloonType_) == 8 ? r / 2 : 0) : ul.x();
    const ZVCoord attach(a, 0, 0), elbow(right ? a + 2 * r : a - 2 * r, 0, 0);
    // Leader 0 runs through the elbow to the outline; the others end at the elbow and share its
    // last stretch.
    for (std::size_t i = 0; i < n; ++i)
        leaders_[i] = i == 0 ? MakeLeader(tips[i], {elbow, attach}) : MakeLeader(tips[i], {elbow});
}

void ZVBalloon::UpdateStraight(const ZVCoord& offset) {
    const unsigned char type = Outline(balloonType_);
    if (type > 5) return;  // these outlines keep their leader as it is
    backup_geometry();
    const double r = GetHalfHeight();
    const bool fresh = leaders_.empty();
    if (leaders_.size() != 1) leaders_.resize(1);
    ZVCoord tip = Tip(0, offset, fresh);
    if (fresh && !GetLocation(0)) tip = ZVCoord(-4 * r, -2 * r, 0);
    // The leader points at the centre, so its end s is where the ray from the centre to the tip
    // crosses the outline.
    const double angle = ZVMath::atan3(tip.y(), tip.x());
    ZVCoord s(0, 0, 0);
    switch (type) {
        case 0:
        case 3: {
            const double d = std::hypot(tip.x(), tip.y());
            // A tip exactly at the centre has no direction; s then stays at the origin and no
            // division by zero occurs.
            if (d > 0) s = ZVCoord(r * tip.x() / d, r * tip.y() / d, 0);
            break;
        }
        case 1:
        case 2: {
            // Steep rays leave through the top or bottom side, the rest through the left or right.
            // The default tip (-4r, -2r) is at about 206.6 degrees, whose tangent is 0.5, so s is
            // (-r, -0.5r).
            const double deg = angle / kDeg;
            if ((deg > 45 && deg < 135) || (deg > 225 && deg < 315)) {
                const double t = std::tan(90 * kDeg - angle);
                s = tip.y() >= 0 ? ZVCoord(r * t, r, 0) : ZVCoord(-r * t, -r, 0);
            } else {
                const double t = std::tan(angle);
                s = tip.x() >= 0 ? ZVCoord(r, r * t, 0) : ZVCoord(-r, -r * t, 0);
            }
            break;
        }
        case 4: {
            // The crossing is worked out on the top side, sector 1, and then turned to sector k.
            // At angle 0, k is 0 and s is (0.577r, r); turned by -60 degrees it lands on the
            // corner (1.155r, 0). The remainder covers an angle that rounds up to a full turn.
            const int k = static_cast<int>(std::floor(angle / (60 * kDeg))) % 6;
            s = ZVCoord(r * std::tan(30 * kDeg - (angle - 60 * kDeg * k)), r, 0);
            ZVMath::Rotate2DAxis(60 * kDeg * (k - 1), s);
            break;
        }
        case 5: {
            // Sectors start at the lower right corner, 330 degrees: 0 is the right side, 1 the
            // left, 2 the base. The crossing is worked out on the base and turned by 120 degrees
            // either way for the other two.
            const int k = static_cast<int>(std::floor((angle + 30 * kDeg) / (120 * kDeg))) % 3;
            s = ZVCoord(r * std::tan(angle - 30 * kDeg - 120 * kDeg * k), -r, 0);
            if (k == 0) ZVMath::Rotate2DAxis(120 * kDeg, s);
            if (k == 1) ZVMath::Rotate2DAxis(-120 * kDeg, s);
            break;
        }
        default:
            break;
    }
    leaders_[0] = MakeLeader(tip, {s});
}

void ZVBalloon::UpdateStack() {
    backup_geometry();
    leaders_.clear();
    auto* at = ZVEntityLoc::downcast(GetBaseLoc());
    ZVText* host = at ? dynamic_cast<ZVText*>(at->GetEntity().get()) : nullptr;
    // Stacking needs a base location on another text. Without one the balloon keeps its place, but
    // its leaders are already gone.
    if (!host || host == this) return;
    ZVMatrix frame;
    host->GetNetMatrix(frame);
    // The balloon first takes the host's orientation, so that the edges are parallel when the
    // distance between them is measured.
    frame.RemoveTranslation();
    (void)SetNetMatrix(frame, false);
    ZVCoord hul, hur, hll, hlr;
    host->GetTextBox(hul, hur, hll, hlr);
    ZVCoord p(0, 0, 0);
    switch (stackSide_) {
        case 1:
            p.y(hul.y());
            break;
        case 2:
            p.x(hur.x());
            break;
        case 3:
            p.y(hll.y());
            break;
        case 4:
            p.x(hul.x());
            break;
        default:
            break;
    }
    // The point on the host's edge goes through world coordinates into the balloon's frame, as the
    // two frames differ.
    host->ToWorld(p);
    FromWorld(p);
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    // The balloon's facing edge is put on the host's: with the host's top at 3 in this frame and
    // the balloon's bottom at -2, it moves up by 5.
    switch (stackSide_) {
        case 1:
            p.y(p.y() - ll.y());
            break;
        case 2:
            p.x(p.x() - ll.x());
            break;
        case 3:
            p.y(p.y() - ul.y());
            break;
        case 4:
            p.x(p.x() - ur.x());
            break;
        default:
            break;
    }
    ZVMatrix m = GetMatrix();
    m.TranslateLocal(p);
    backup_matrix();
    SetMatrix(m);
}

void ZVBalloon::Update(const ZVBase* changed) {
    if (updating_) {
        // Reached again from within its own update: the balloon follows itself through what it
        // is stacked on. The base location goes, which ends the cycle.
        if (GetBaseLoc()) (void)SetBaseLoc(nullptr);
        return;
    }
    if (!molecule()) return;
    // Every path from here must reach the reset at the end. A return in between would make the
    // next call look like a cycle and drop the base location.
    updating_ = true;
    ZVLocation* base = GetBaseLoc();
    if (!base || (changed && changed != base)) {
        UpdateTextBox();
        BuildLeaders();
    } else {
        ZVCoord p;
        const ZVLocation::Result status = base->GetCoord(p);
        bool moved = false;
        // A stacked balloon does not go to the location's point; UpdateStack finds its place from
        // the host.
        if (status == ZVLocation::Valid && leaderType_ != 3) {
            FromWorld(p);
            if (std::hypot(p.x(), p.y(), p.z()) > kTiny) {
                backup_matrix();
                ZVMatrix m = GetMatrix();
                m.TranslateLocal(p);
                SetMatrix(m);
                UpdateTextBox();
                // In the balloon's own frame p is the distance moved, so its negative keeps free
                // tips where they are in the world.
                UpdateVector(ZVCoord(0, 0, 0) - p);
                moved = true;
            }
        }
        // A fixed point is the balloon's place now; a lost location leaves it where it is.
        if (status == ZVLocation::Lost || IsPlain(base)) {
            (void)SetBaseLoc(nullptr);
            if (!base->is_ghost()) g_forget(base);
        }
        // After a move the layout is already done. Dropping the base may have turned the balloon
        // into a ghost, so this is tested before it is touched again.
        if (!moved && !is_ghost()) {
            UpdateTextBox();
            BuildLeaders();
        }
    }
    if (!is_ghost()) UpdateAll();
    updating_ = false;
}

// ---- display

int ZVBalloon::AddToHDB(bool ref) {
    if (ref) return 0;
    // The text's own drawing comes first; its segment is then reopened by key to take the outline,
    // strings and leaders. Without a segment its result is passed on as it is.
    const int result = ZVText::AddToHDB(false);
    const long key = GetSegmentKey(false);
    if (key == 0) return result;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenSegmentByKey(key) == kZVGFailed) return result;
    std::vector<ZVWitness> lines;
    std::vector<ZVWitnessArc> arcs;
    GetExportSymbolGeometry(lines, arcs);
    for (const ZVWitness& w : lines) (void)w.AddToHDB();
    if (!arcs.empty()) {
        // The arcs get a segment of their own, so that hiding faces draws them as open curves
        // without affecting anything else.
        db.OpenSegment("");
        db.SetVisibility("faces=off");
        for (const ZVWitnessArc& a : arcs) (void)a.AddToHDB();
        db.CloseSegment();
    }
    const ZVTextAttrib a = TextAttrib();
    ZVFontManager fm;
    const double r = GetHalfHeight();
    const auto draw = [&](const zv_string& text, double centreY) {
        const std::vector<ZVTextRun> runs = ZVTextRuns(text);
        if (runs.empty() || !ZVUseTextFont(fm, a, a.angle, 0, 2, 1.0)) return;
        double w = 0, h = 0;
        // Text is placed by its lower left corner, so half its extent is taken off to centre it. A
        // split balloon centres its texts at r/2 and -r/2, one in each half of the circle.
        Extent(text, a, w, h);
        (void)fm.DrawTextA(runs, HPoint(static_cast<float>(-w / 2), static_cast<float>(centreY - h / 2), 0));
    };
    if (Outline(balloonType_) == 3) {
        draw(primary_, r / 2);
        draw(split_, -r / 2);
    } else {
        draw(primary_, 0);
    }
    const auto inSegment = [&](long segment, const auto& body) {
        // With no key, or one that does not open, the body still runs and draws into the balloon's
        // segment.
        const bool opened = segment != 0 && db.OpenSegmentByKey(segment) != kZVGFailed;
        body();
        if (opened) db.CloseSegment();
    };
    inSegment(GetLeaderSegment(), [&] {
        // The qualified call draws the line alone; the heads follow in the arrow segment, which
        // lets lines and arrows carry different attributes.
        for (const ZVLeader& l : leaders_) (void)l.ZVWitness::AddToHDB();
    });
    inSegment(GetArrowSegment(), [&] {
        for (const ZVLeader& l : leaders_) (void)l.AddArrowheadToHDB(GetArrowStyle(), GetArrowHeight());
    });
    db.CloseSegment();
    return result;
}

// ---- transforms, burst, edit and reports

int ZVBalloon::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                     std::vector<ZVCoord>* points2) {
    // A rigid transform is carried by the matrix alone, and the leaders move with it.
    if (type == ZVS::Rigid) return ZVText::XForm(m, type, points, points2);
    ZVMatrix before;
    GetNetMatrix(before);
    before *= m;
    // A failure of the text's transform returns before the leaders are changed.
    if (const int r = ZVText::XForm(m, type, points, points2); r != 0) return r;
    ZVMatrix after;
    GetNetMatrix(after);
    // Leads from the old frame through m into the new frame. The leaders thereby take up whatever
    // part of m the text did not put into its matrix; if it took all of it, this is the identity.
    ZVMatrix local = before;
    local /= after;
    backup_geometry();
    for (ZVLeader& l : leaders_) l.XForm(local);
    return 0;
}

int ZVBalloon::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    (void)ZVText::BurstTo(pieces);
    ZVStore* store = molecule();
    if (!store) return 0;
    ZVEntityAttrib attrib;
    GetNetAttrib(attrib);
    ZVMatrix m;
    GetNetMatrix(m);
    // The text's pieces come from the base class; the outline adds its lines and arcs with the
    // balloon's net attributes and matrix, so they land where they were drawn.
    std::vector<ZVWitness> lines;
    std::vector<ZVWitnessArc> arcs;
    GetExportSymbolGeometry(lines, arcs);
    for (const ZVWitness& w : lines) w.BurstTo(attrib, m, *store, pieces);
    for (const ZVWitnessArc& a : arcs) a.BurstTo(attrib, m, *store, pieces);
    return 0;
}

Events ZVBalloon::Edit(const ZVCoord&) {
    return ZVTextEdit::Run(ZVTextEdit::Sheet::Balloon, *this, static_cast<Events>(0));
}

std::string ZVBalloon::GetTypeString() const {
    return ZVWinApp::LoadString(318);
}

int ZVBalloon::OnVerifyEntity(std::string& text, int& line) {
    return ZVText::OnVerifyEntity(text, line);
}

int ZVBalloon::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVText::AddToTree(node, item);
    node->InsertItem("Type", item, static_cast<int>(balloonType_));
    node->InsertItem("Leader Type", item, static_cast<int>(leaderType_));
    node->InsertItem("Arrow Style", item, static_cast<int>(GetArrowStyle()));
    node->InsertItem("Primary Text", item, static_cast<std::string>(primary_).c_str());
    node->InsertItem("Split Text", item, static_cast<std::string>(split_).c_str());
    node->InsertItem("Dia Ratio", item, diameterRatio_);
    node->InsertItem("Stacking Side", item, static_cast<int>(stackSide_));
    // Leaders and locations are listed by slot, so equal numbers belong together. Empty slots
    // appear among the locations as well.
    for (std::size_t i = 0; i < leaders_.size(); ++i)
        leaders_[i].AddToTree(node, node->InsertItem("Leader " + std::to_string(i), item));
    for (std::uint32_t i = 0; i < locations_.size(); ++i)
        if (ZVLocation* l = locations_[i])
            l->AddToTree(node, node->InsertItem("Location " + std::to_string(i), item));
    return 0;
}
