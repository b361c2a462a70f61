/*
 * Turns a list of picked positions into the symbol for a section cut: a stepped or angled line
 * with arrows and labels. Positions, locations and uses are parallel arrays, so an edit that adds,
 * removes or reorders entries must treat all three alike. Update refreshes positions from the
 * locations they are tied to, and ComputeGeometry derives vertices, legs, arcs and arrows from
 * them for drawing, bounding box and burst. The plane methods work from the same positions for the
 * section view, so a change to how uses are read must be made in both places.
 */
#include "entities/annotations/ZVCuttingPlaneLine.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVFontManager.h"
#include "entities/annotations/ZVSectionViewLink.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/text/ZVTextEdit.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/text/ZVArrowhead.h"
#include "entities/text/ZVNote.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>

namespace {

namespace gfx = zv_entity_graphics;

const double kTwoPi = 2 * ZVMath::PI;

// A zero vector comes back as zero instead of being divided by its length, so coinciding points
// give a missing direction rather than NaN coordinates.
ZVCoord Unit(const ZVCoord& v) {
    const double m = v.Magnitude();
    return m > 0 ? ZVCoord(v.x() / m, v.y() / m, v.z() / m) : ZVCoord(0, 0, 0);
}

ZVCoord Scaled(const ZVCoord& v, double k) {
    return ZVCoord(v.x() * k, v.y() * k, v.z() * k);
}

// The foot of p on the unbounded line through a and b (a when they coincide).
ZVCoord Foot(const ZVCoord& p, const ZVCoord& a, const ZVCoord& b) {
    const ZVCoord ab = b - a;
    const double len2 = ab.MagnitudeSq();
    if (len2 <= 0) return a;
    // The dot product over the squared length is the share of ab to walk from a. With a = (0,0), b
    // = (10,0) and p = (3,4) it is 30 / 100, which gives (3,0).
    return a + Scaled(ab, (p - a).Dot(ab) / len2);
}

double Angle(const ZVCoord& v) {
    return ZVMath::atan3(v.y(), v.x());
}

ZVCoord Polar(const ZVCoord& o, double r, double a) {
    return ZVCoord(o.x() + r * std::cos(a), o.y() + r * std::sin(a), o.z());
}

ZVGPoint G(const ZVCoord& p) {
    return ZVGPoint::FromDoubles(p.x(), p.y(), p.z());
}

const char* LinePattern(unsigned char style) {
    switch (style) {
        case 2:
            return "[....";
        case 3:
            return "[-.-.";
        case 4:
            return "[-..-..";
        default:  // 1, and any value without a pattern of its own: solid
            return "[----";
    }
}

void InsertArc(ZVGraphicsDB& db, const ZVCuttingPlaneLine::ArcPiece& a) {
    // The arc is described by its start, middle and end points, with the middle at half the sweep.
    // A start of 0 and a sweep of pi/2 put it at pi/4.
    db.InsertCircularArc(G(Polar(a.centre, a.radius, a.start)),
                         G(Polar(a.centre, a.radius, a.start + a.sweep / 2)),
                         G(Polar(a.centre, a.radius, a.start + a.sweep)));
}

// Stored location pointers: count, then each; the count is checked against the bytes left.
void StreamLocations(g_stream& s, std::vector<g_ptr<ZVLocation>>& pointers) {
    std::uint32_t n = static_cast<std::uint32_t>(pointers.size());
    // When reading, this overwrites n, so the vector's present size no longer matters after it.
    s << n;
    if (s.is_reading()) {
        pointers.clear();
        if (!s.ok()) return;
        // Tested before the vector is sized, so a damaged count cannot cause a huge allocation.
        if (!s.holds(n)) return s.fail("a cutting-plane line's locations have an impossible count");
        pointers.assign(n, g_ptr<ZVLocation>(kPtrStandard));
    }
    for (g_ptr<ZVLocation>& p : pointers) {
        s << p;
        if (!s.ok()) return;
    }
}

}  // namespace

ZVCuttingPlaneLine::ZVCuttingPlaneLine() = default;

// The line's own attributes have no member here: SetAttrib hands them to the entity, while elbow,
// arrow and text each have their own. No positions are added, and ComputeGeometry gives nothing
// until there are two.
ZVCuttingPlaneLine::ZVCuttingPlaneLine(ZVBase* parent, unsigned char standard, unsigned char type,
                                       const std::string& label, unsigned char placement,
                                       const ZVTextAttrib& textAttrib, const ZVEntityAttrib& line,
                                       const ZVEntityAttrib& elbow, const ZVEntityAttrib& arrow,
                                       const ZVEntityAttrib& text, bool filled, double headLength,
                                       double leaderLength, const ZVMatrix& m, ZVDispView* view)
    : zv_stored(parent, textAttrib, m, nullptr, view),
      label_(label),
      type_(type),
      placement_(placement),
      elbow_(elbow.basic),
      arrow_(arrow.basic),
      text_(text.basic),
      filled_(filled),
      standard_(standard),
      headLength_(headLength),
      leaderLength_(leaderLength) {
    (void)text_.SetStyle(1);
    SetAttrib(line);
}

// ---- stream

void ZVCuttingPlaneLine::stream(g_stream& s) {
    ZVText::stream(s);
    // The layout of the fields below depends on the version, so an unknown one is refused before
    // any of them is read.
    const unsigned version = s.type_version(Type);
    if (version != 1 && version != 2) {
        s.fail("a cutting-plane line of version " + std::to_string(version) + " cannot be read");
        return;
    }
    positions_.stream(s);
    StreamLocations(s, locations_);
    uses_.stream(s);
    s << label_ << type_ << placement_;
    // Version 1 keeps seven single bytes at this place, ahead of filled_, where version 2 has
    // three full attribute blocks at the end. Moving this block would shift every field that
    // follows it.
    if (version == 1 && s.is_reading()) {
        unsigned char textColour = 255, elbowColour = 255, arrowColour = 255, textPen = 255, elbowPen = 255,
                      arrowPen = 255, elbowWidth = 255;
        s << textColour << elbowColour << arrowColour << textPen << elbowPen << arrowPen << elbowWidth;
        // A colour above 63, a pen outside 1-8 and an even or too wide elbow width stay inherited.
        if (textColour <= 63) (void)text_.SetColor(textColour);
        if (elbowColour <= 63) (void)elbow_.SetColor(elbowColour);
        if (arrowColour <= 63) (void)arrow_.SetColor(arrowColour);
        if (ZVAttrib::ValidPen(textPen)) (void)text_.SetPen(textPen);
        if (ZVAttrib::ValidPen(elbowPen)) (void)elbow_.SetPen(elbowPen);
        if (ZVAttrib::ValidPen(arrowPen)) (void)arrow_.SetPen(arrowPen);
        if (ZVAttrib::ValidWidth(elbowWidth)) (void)elbow_.SetWidth(elbowWidth);
    }
    s << filled_ << sectionView_ << standard_;
    if (version == 2) {
        s << headLength_ << leaderLength_;
        elbow_.stream(s);
        arrow_.stream(s);
        text_.stream(s);
    } else if (s.is_reading()) {
        // Version 1 carries no lengths, so they get defaults after the standard has been read: 7.5
        // and 17.5 for an ISO-like line, 0.3 and 0.2 for the others.
        headLength_ = Is_ISO_Like() ? 7.5 : 0.3;
        leaderLength_ = Is_ISO_Like() ? 17.5 : 0.2;
    }
    if (s.is_reading() && s.ok()) {
        // Every position has a use and a location slot; a shorter uses array leaves positions
        // without a meaning.
        if (uses_.size() < positions_.size())
            return s.fail("a cutting-plane line has fewer uses than positions");
        if (locations_.size() > positions_.size())
            return s.fail("a cutting-plane line has more locations than positions");
        // From here on the three arrays are equally long, which other methods rely on when they
        // use one index for all of them. For example, 5 positions with 3 locations and 6 uses end
        // as 5, 5 and 5.
        locations_.resize(positions_.size(), g_ptr<ZVLocation>(kPtrStandard));
        uses_.resize(positions_.size());
    }
}

bool ZVCuttingPlaneLine::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVText::OnAddToDocument(doc)) return false;
    // The locations follow only once the base class has accepted the line, and empty slots are
    // skipped. The ghost state is read after that, so the result reflects the state once they have
    // been added.
    for (const g_ptr<ZVLocation>& p : locations_)
        if (ZVLocation* l = p.get()) l->OnAddToDocument(doc);
    return !is_ghost();
}

// ---- attributes

void ZVCuttingPlaneLine::SetAttrib(const ZVEntityAttrib& attrib) {
    ZVEntity::SetAttrib(attrib);
}
void ZVCuttingPlaneLine::GetNetAttrib(ZVEntityAttrib& attrib) const {
    ZVEntity::GetNetAttrib(attrib);
}
void ZVCuttingPlaneLine::GetNetAttrib(ZVBasicAttrib& attrib) const {
    ZVEntity::GetNetAttrib(attrib);
}

// Index 0 stands for the line's own attributes, which are not a ZVAttrib member, so it gives
// nullptr like an unknown index. The methods below handle 0 themselves.
const ZVAttrib* ZVCuttingPlaneLine::SubAttrib(int index) const {
    switch (index) {
        case 1:
            return &elbow_;
        case 2:
            return &arrow_;
        case 3:
            return &text_;
        default:
            return nullptr;
    }
}

// An index outside 0 to 3 leaves out as the caller passed it.
void ZVCuttingPlaneLine::GetSubAttrib(int index, ZVAttrib& out) const {
    if (index == 0) {
        ZVBasicAttrib own;
        GetNetAttrib(own);
        out = ZVAttrib(own);
    } else if (const ZVAttrib* a = SubAttrib(index)) {
        out = *a;
    }
}

// The range test comes before the backup, so a wrong index changes nothing. It also ensures that
// SubAttrib returns a member in the last branch; the const_cast there only removes the const that
// SubAttrib's return type adds.
void ZVCuttingPlaneLine::SetSubAttrib(int index, const ZVAttrib& attrib) {
    if (index < 0 || index > 3) return;
    backup_geometry();
    if (index == 0) {
        ZVEntityAttrib a;
        attrib.GetValues(a.basic);
        SetAttrib(a);
    } else {
        *const_cast<ZVAttrib*>(SubAttrib(index)) = attrib;
    }
}

void ZVCuttingPlaneLine::GetSubAttrib(int index, ZVEntityAttrib& out) const {
    if (index < 0 || index > 3) return;
    ZVAttrib a;
    GetSubAttrib(index, a);
    a.GetValues(out.basic);
}

// Merges rather than replaces: for elbow, arrow and text, a value equal to kUnset keeps what is
// there, so passing only a colour changes only the colour. Index 0 is passed on whole to
// SetAttrib.
void ZVCuttingPlaneLine::SetSubAttrib(int index, const ZVEntityAttrib& attrib) {
    if (index < 0 || index > 3) return;
    if (index == 0) {
        SetAttrib(attrib);
        return;
    }
    ZVAttrib a = *SubAttrib(index);
    const ZVBasicAttrib& v = attrib.basic;
    if (v.colour != ZVBasicAttrib::kUnset) (void)a.SetColor(v.colour);
    if (v.style != ZVBasicAttrib::kUnset) (void)a.SetStyle(v.style);
    if (v.width != ZVBasicAttrib::kUnset) (void)a.SetWidth(v.width);
    if (v.pen != ZVBasicAttrib::kUnset) (void)a.SetPen(v.pen);
    SetSubAttrib(index, a);
}

// ---- settings

void ZVCuttingPlaneLine::SetStandard(unsigned char standard) {
    backup_geometry();
    standard_ = standard;
}
void ZVCuttingPlaneLine::SetType(unsigned char type) {
    backup_geometry();
    type_ = type;
}
void ZVCuttingPlaneLine::SetTextPlacement(unsigned char placement) {
    backup_geometry();
    placement_ = placement;
}
void ZVCuttingPlaneLine::SetFilledArrowHead(bool filled) {
    backup_geometry();
    filled_ = filled;
}
void ZVCuttingPlaneLine::SetArrowHeadLength(double length) {
    backup_geometry();
    headLength_ = length;
}
void ZVCuttingPlaneLine::SetArrowLeaderLength(double length) {
    backup_geometry();
    leaderLength_ = length;
}
void ZVCuttingPlaneLine::SetSectionView(ZVEntity* view) {
    backup_geometry();
    sectionView_ = view;
}

ZVSectionViewLink* ZVCuttingPlaneLine::Link() const {
    return ZVSectionViewLink::Of(sectionView_.get());
}

void ZVCuttingPlaneLine::SetLabel(const std::string& label) {
    backup_geometry();
    label_ = label;
    // The linked view shows the label twice, so a label A reaches it as A-A. A line without a
    // linked view just keeps the label.
    if (ZVSectionViewLink* view = Link()) view->SetText2(label + "-" + label);
}

void ZVCuttingPlaneLine::NotifySectionView() {
    if (ZVSectionViewLink* view = Link()) view->OnCuttingPlaneLineChanged();
}

// ---- positions

void ZVCuttingPlaneLine::AddPosition(unsigned char use) {
    backup_geometry();
    // The new position starts at the origin with an empty location slot; SetLastLocation or
    // SetCoord can then give it its place.
    positions_.push_back(ZVCoord(0, 0, 0));
    locations_.emplace_back(kPtrStandard);
    uses_.push_back(use);
}

void ZVCuttingPlaneLine::AddSamplePosition(double x, double y, unsigned char use) {
    backup_geometry();
    // Sample coordinates count in units of four text heights, so a sample keeps its proportions at
    // any text size. With a height of 0.5 the unit is 2, and x = 3 becomes 6.
    const double unit = 4 * GetHeight();
    positions_.push_back(ZVCoord(x * unit, y * unit, 0));
    locations_.emplace_back(kPtrStandard);
    uses_.push_back(use);
}

void ZVCuttingPlaneLine::PopBack(unsigned n) {
    for (unsigned i = 0; i < n && !positions_.empty(); ++i) {
        // The backup sits inside the loop so that an empty line, or n = 0, saves nothing. Asking
        // for more positions than there are stops at empty.
        backup_geometry();
        positions_.pop_back();
        if (!locations_.empty()) locations_.pop_back();
        if (!uses_.empty()) uses_.pop_back();
    }
}

// Takes no backup of its own; RemoveAllPositions does that first and then comes here.
void ZVCuttingPlaneLine::ClearPositions() {
    positions_.clear();
    locations_.clear();
    uses_.clear();
}

void ZVCuttingPlaneLine::RemoveAllPositions() {
    backup_geometry();
    ClearPositions();
}

void ZVCuttingPlaneLine::RemovePosition(unsigned index) {
    const unsigned n = GetNumPositions();
    if (index >= n || n < 2) return;
    backup_geometry();
    int k = 0;
    // The CuttingLine uses before the index give the number of the plane the view must drop. They
    // are counted before the erase below, which would shift them.
    for (unsigned i = 0; i < index; ++i)
        if (uses_[i] == CuttingLine) ++k;
    if (ZVSectionViewLink* view = Link()) view->DeletePlane(k);
    // The pair ending at the index when it is the second-to-last or the last position (there is
    // no position after the last), else the pair starting there.
    const unsigned first = (index + 2 == n || index + 1 == n) && index > 0 ? index - 1 : index;
    // With 6 positions, index 2 removes 2 and 3, index 4 removes 3 and 4, and index 5 removes 4
    // and 5. Because a pair goes at a time, the alternation of cutting positions and offsets
    // survives, and so does the plane count that GetNumPlanes takes from the size.
    positions_.erase(positions_.begin() + first, positions_.begin() + first + 2);
    locations_.erase(locations_.begin() + first, locations_.begin() + first + 2);
    uses_.erase(uses_.begin() + first, uses_.begin() + first + 2);
}

void ZVCuttingPlaneLine::SetCoord(unsigned index, const ZVCoord& point) {
    if (index >= positions_.size()) return;
    backup_geometry();
    // Positions are kept flat in the line's own plane, so z is dropped here as it is in the other
    // setters.
    positions_[index] = ZVCoord(point.x(), point.y(), 0);
}

void ZVCuttingPlaneLine::TakeLocation(unsigned index, ZVLocation* location) {
    ZVCoord p;
    (void)location->GetCoord(p);
    // The location answers in world coordinates, while positions are held in the line's own frame.
    // The index is not checked here; SetLocation has done that.
    FromWorld(p);
    positions_[index] = ZVCoord(p.x(), p.y(), 0);
}

void ZVCuttingPlaneLine::SetLocation(unsigned index, ZVLocation* location) {
    if (index >= positions_.size() || !location) return;
    backup_geometry();
    // A plain ZVLocation, recognised by its exact type, serves only for its coordinates. A derived
    // kind is kept in the slot and made a child of this line, so that Update can ask it for its
    // point again.
    if (&location->type() != &ZVLocation::Type) {
        locations_[index] = location;
        (void)location->Reparent(this);
    }
    TakeLocation(index, location);
}

void ZVCuttingPlaneLine::SetLastLocation(ZVLocation* location) {
    if (!positions_.empty()) SetLocation(GetNumPositions() - 1, location);
}

void ZVCuttingPlaneLine::ReverseOrder() {
    backup_geometry();
    std::reverse(positions_.begin(), positions_.end());
    std::reverse(locations_.begin(), locations_.end());
    std::reverse(uses_.begin(), uses_.end());
}

// The search runs in the line's own frame with z cleared, so depth plays no part. Equal distances
// keep the lower index. An empty line also gives 0, so the result alone does not prove that a
// position exists.
unsigned ZVCuttingPlaneLine::NearestPosition(const ZVCoord& world) const {
    ZVCoord p = world;
    FromWorld(p);
    p.z(0);
    unsigned best = 0;
    double bestDistance = INFINITY;
    for (unsigned i = 0; i < positions_.size(); ++i) {
        const double d = (positions_[i] - p).Magnitude();
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

bool ZVCuttingPlaneLine::InsertStep(unsigned index) {
    // A step goes between two positions, so index 0 is taken as 1. A line with fewer than two
    // positions then fails the next test and stays unchanged.
    if (index == 0) index = 1;
    if (index >= positions_.size()) return false;
    backup_geometry();
    int k = 0;
    for (unsigned i = 0; i < index; ++i)
        if (uses_[i] == CuttingLine) ++k;
    // The view is told the number of the new plane, counted as in RemovePosition, before the
    // arrays change.
    if (ZVSectionViewLink* view = Link()) view->InsertPlane(k);
    const ZVCoord from = positions_[index - 1];
    const ZVCoord d = positions_[index] - from;
    // The farther point comes first in the array: between x = 0 and x = 9 the two new positions
    // are 5.994, used as CuttingLine, and 2.997, used as Offset. Two positions at once raise the
    // plane count by one.
    positions_.insert(positions_.begin() + index, {from + Scaled(d, 0.666), from + Scaled(d, 0.333)});
    locations_.insert(locations_.begin() + index, 2, g_ptr<ZVLocation>(kPtrStandard));
    uses_.insert(uses_.begin() + index, {CuttingLine, Offset});
    return true;
}

// ---- updates and transforms

void ZVCuttingPlaneLine::Update(const ZVBase* changed) {
    (void)changed;
    // Which object changed makes no difference: each location is asked again, and positions
    // without one keep their coordinates.
    backup_geometry();
    const std::size_t n = std::min(positions_.size(), locations_.size());
    for (std::size_t i = 0; i < n; ++i) {
        ZVLocation* l = locations_[i].get();
        if (!l) continue;
        ZVCoord p;
        const ZVLocation::Result status = l->GetCoord(p);
        if (status == ZVLocation::Valid) {
            FromWorld(p);
            positions_[i] = ZVCoord(p.x(), p.y(), 0);
        } else if (status == ZVLocation::Lost) {
            // A lost location leaves the position at its last known coordinates, from then on
            // independent. The slot is emptied before the location is given up, so the line no
            // longer refers to it. With a status that is neither Valid nor Lost, both slot and
            // position stay as they are.
            locations_[i] = nullptr;
            g_forget(l);
        }
    }
    UpdateAll();
}

// Moves the positions and leaves the line's matrix alone: each point goes out to world, through m,
// and back into the line's own frame. The Update afterwards lets positions tied to a location
// follow that location again, whatever m did to them.
int ZVCuttingPlaneLine::XForm(const ZVMatrix& m, ZVS::XFormType, std::vector<ZVCoord>*,
                              std::vector<ZVCoord>*) {
    backup_geometry();
    for (ZVCoord& p : positions_) {
        ZVCoord w = p;
        ToWorld(w);
        m.Multiply(w);
        FromWorld(w);
        p = ZVCoord(w.x(), w.y(), 0);
    }
    Update(nullptr);
    return 0;
}

// ---- the section view's questions

int ZVCuttingPlaneLine::GetNumPlanes() const {
    // A plane takes two positions beyond the one or two that the line starts with. So 3 positions
    // give one plane and 5 give two, while an auxiliary line needs 4 for one and 6 for two.
    // Unfinished pairs are rounded away.
    const int n = static_cast<int>(positions_.size());
    if (n == 0) return 0;
    switch (type_) {
        case Auxiliary:
            return n < 2 ? 0 : (n - 2) / 2;
        case Horizontal:
        case Vertical:
        case Aligned:
            return (n - 1) / 2;
        default:
            return 0;
    }
}

// The normal points from the cut towards the side of the first position, which is also where
// ComputeGeometry points the arrows of a horizontal, vertical or auxiliary line. Too few positions
// give a fixed direction instead of an error.
ZVCoord ZVCuttingPlaneLine::GetPlaneNormal() const {
    const std::size_t n = positions_.size();
    if (n == 0) return ZVCoord(1, 0, 0);
    ZVCoord d(0, 0, 0);
    switch (type_) {
        case Horizontal:
            // If the cut lies to the right of the first position, the normal points left. With x =
            // 0 for the first and x = 4 for the second it is (-1, 0, 0).
            d = n >= 2 && positions_[1].x() > positions_[0].x() ? ZVCoord(-1, 0, 0) : ZVCoord(1, 0, 0);
            break;
        case Vertical:
            d = n >= 2 && positions_[1].y() > positions_[0].y() ? ZVCoord(0, -1, 0) : ZVCoord(0, 1, 0);
            break;
        case Auxiliary:
            if (n < 3) return ZVCoord(1, 0, 0);
            // Positions 1 and 2 fix the cut's direction, and the perpendicular from it to position
            // 0 gives the side. If position 0 lies on the cut, the result is zero.
            d = Unit(positions_[0] - Foot(positions_[0], positions_[1], positions_[2]));
            break;
        case Aligned: {
            for (std::size_t i = 1; i < n; ++i) {
                if (uses_[i] != ArrowHead) continue;
                const ZVCoord& o = positions_[0];
                // The normal is the direction of the arm before the first arrowhead, turned a
                // quarter turn to the arrow's side. A difference above a quarter turn is taken as
                // passing through zero: for B = 10 and A = 350 degrees the arrow is clockwise of
                // the arm, so the result is B - 90, not B + 90.
                const double A = Angle(positions_[i] - o), B = Angle(positions_[i - 1] - o);
                double angle;
                if (A > B)
                    angle = A - B <= ZVMath::PI / 2 ? B + ZVMath::PI / 2 : B - ZVMath::PI / 2;
                else
                    angle = B - A > ZVMath::PI / 2 ? B + ZVMath::PI / 2 : B - ZVMath::PI / 2;
                angle = ZVMath::Normalize(angle);
                return ZVCoord(std::cos(angle), std::sin(angle), 0);
            }
            return ZVCoord(0, 0, 0);
        }
        default:
            return ZVCoord(0, 0, 0);
    }
    // Directions that reach this point are in the line's own axes, so they are turned with its
    // matrix but not moved.
    GetMatrix().VectorMultiply(d);
    return d;
}

// Planes are numbered from 0, and 29 is returned when the number or the type has no plane. The
// points come back in world coordinates. Aligned lines are handed on whole, and only they write
// the rotation.
int ZVCuttingPlaneLine::GetPlaneData(int a, unsigned char& firstUse, ZVCoord& first, unsigned char& secondUse,
                                     ZVCoord& second, ZVCoord& normal, double& rotation) const {
    if (type_ == Aligned) return GetAlignedPlaneData(a, firstUse, first, secondUse, second, normal, rotation);
    if (type_ > Aligned || a < 0) return 29;
    normal = GetPlaneNormal();
    ZVCoord w(0, 0, 1);
    ToWorld(w);
    const ZVCoord d = normal.Cross(w);
    const std::size_t need = static_cast<std::size_t>(2 * a + 2);
    // An auxiliary line has one extra position at its start, since two are needed to fix the cut's
    // direction. Plane 0 therefore uses positions 0, 1 and 3, and plane 1 uses 3, 4 and 5; for the
    // other types these are 0, 1, 2 and 2, 3, 4.
    const int e = type_ == Auxiliary && a == 0 ? 1 : 0, f = type_ == Auxiliary && a > 0 ? 1 : 0;
    const std::size_t i1 = 2 * a + f, i2 = 2 * a + 2 + e + f;
    if (uses_.size() < need || i1 + 1 >= positions_.size() || i2 >= positions_.size()) return 29;
    ZVCoord A = positions_[i1], B = positions_[i1 + 1], C = positions_[i2];
    ToWorld(A), ToWorld(B), ToWorld(C);
    firstUse = uses_[i1];
    secondUse = uses_[i2];
    // The feet are taken in the line's plane: w is a point, so on a line placed away from the
    // origin (one drawn in a view on a sheet) d leans out of that plane, and only its part in the
    // plane gives the plane's trace.
    ZVCoord up(0, 0, 1);
    GetMatrix().VectorMultiply(up);
    ZVCoord inPlane = d;
    if (const double u2 = up.MagnitudeSq(); u2 > 0) inPlane = d - Scaled(up, d.Dot(up) / u2);
    // The trace runs through B, and the positions on either side only limit it. On an unrotated
    // horizontal line with A = (0,5), B = (3,2) and C = (1,9), the ends are (3,5) and (3,9).
    first = Foot(A, B, B + inPlane);
    second = Foot(C, B, B + inPlane);
    return 0;
}

// Walks the positions as the aligned branch of ComputeGeometry does, but stops at plane a. O is
// the centre, P the start of the current leg, R the current radius, M the farthest reach on this
// arm, and j the number of the plane being walked. With positions (0,0), (10,0), (0,4), (0,9),
// (3,8) used as centre, cutting, offset, cutting, arrowhead, plane 1 runs from (0,4) to (0,8) with
// its normal along +x.
int ZVCuttingPlaneLine::GetAlignedPlaneData(int a, unsigned char& firstUse, ZVCoord& first,
                                            unsigned char& secondUse, ZVCoord& second, ZVCoord& normal,
                                            double& rotation) const {
    const std::size_t n = positions_.size();
    // A position without a use counts as an arrowhead.
    const auto use = [&](std::size_t i) {
        return i < uses_.size() ? uses_[i] : static_cast<unsigned char>(ArrowHead);
    };
    const ZVCoord z(0, 0, 1);
    rotation = 0;
    bool r = true;
    double B = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (use(i) != ArrowHead) continue;
        const double A = Angle(Unit(positions_[i] - positions_[0]));
        B = Angle(positions_[i - 1] - positions_[0]);
        // Decides the side of the normals from the first arrow: r is false when the arrow lies
        // counterclockwise of its arm, with the same quarter-turn test as in GetPlaneNormal. B
        // stays the reference angle for the rotation of each plane.
        r = !((A > B && A - B <= ZVMath::PI / 2) || (A <= B && B - A > ZVMath::PI / 2));
        break;
    }
    ZVCoord O(0, 0, 0), P(0, 0, 0);
    double s = 0, R = 0, M = 0;
    int j = 0, arrows = 0;
    bool fresh = false;
    const auto sideNormal = [&](const ZVCoord& from, const ZVCoord& to) {
        // The cross product with z points to the right of the direction of travel, so going along
        // +x gives -y. With r false it is turned to the left.
        const ZVCoord v = Unit((to - from).Cross(z));
        return r ? v : -v;
    };
    for (std::size_t k = 0; k < n; ++k) {
        bool finish = false;
        switch (use(k)) {
            case AlignedCenter:
                fresh = true;
                M = 0;
                O = P = positions_[k];
                firstUse = AlignedCenter;
                break;
            case CuttingLine: {
                s = Angle(positions_[k] - O);
                // The rotation is the angle from the arm of the first arrow to this plane. Past
                // that arrow the walk is on the other arm, which is measured against the opposite
                // direction, hence the half turn taken off.
                double turn = ZVMath::Normalize(s - B);
                if (arrows > 0) turn -= ZVMath::PI;
                // Rounding can turn a difference of zero into almost a full turn, which is brought
                // back to zero here.
                if (std::fabs(turn - kTwoPi) < 0.0001) turn = 0;
                rotation = turn;
                // Away from the centre, the leg starts where the arc of the last offset meets the
                // new direction. A fresh leg keeps its start at the centre.
                if (!fresh) P = Polar(O, R, s);
                fresh = false;
                first = P;
                second = positions_[k];
                normal = sideNormal(P, second);
                break;
            }
            case Offset: {
                const ZVCoord v = positions_[k] - O;
                // The radius cannot shrink along one arm, so an offset picked nearer the centre
                // than an earlier one uses the earlier reach.
                R = std::max(v.Magnitude(), M);
                M = R;
                const ZVCoord Q = Polar(O, R, s);
                normal = sideNormal(P, Q);
                if (j == a) {
                    first = P;
                    second = Q;
                    firstUse = secondUse;
                    secondUse = Offset;
                    finish = true;
                } else {
                    ++j;
                    // Not the plane asked for, so the walk goes on along the direction of this
                    // offset.
                    s = Angle(v);
                }
                break;
            }
            case ArrowHead: {
                // The arrow's foot is taken on the line to the position before it, so an arrowhead
                // in first place has nothing to work with.
                if (k == 0) break;
                ++arrows;
                const ZVCoord F = Foot(positions_[k], O, positions_[k - 1]);
                const double D = (F - O).Magnitude();
                // If the last offset already reaches as far as the arrow's foot, no length is left
                // for this plane.
                if (M >= D && j == a) return 29;
                if (M < D && j == a) {
                    first = P;
                    second = F;
                    secondUse = ArrowHead;
                }
                normal = sideNormal(first, second);
                // The first arrow ends one arm. If the wanted plane is still to come, the walk
                // starts again at the centre with no reach, which begins the second arm.
                if (arrows == 1 && j != a) {
                    P = O;
                    fresh = true;
                    firstUse = AlignedCenter;
                    M = 0;
                    secondUse = AlignedCenter;
                }
                if (j >= a) {
                    finish = true;
                } else {
                    // The second arm leaves the centre the other way, so right and left change
                    // places. Without this flip, the two halves of a straight cut would get
                    // opposite normals.
                    r = !r;
                    ++j;
                }
                break;
            }
            default:
                break;
        }
        if (finish) break;
    }
    ToWorld(first);
    ToWorld(second);
    // A direction: turned with the line, not moved with it.
    const ZVDocumentContext* doc = GetDocumentContext();
    // In layout mode the normal stays in the line's own axes; otherwise, and without a document,
    // it is turned into world axes.
    if (!doc || !doc->InLayoutMode()) VectorToWorld(normal);
    return 0;
}

void ZVCuttingPlaneLine::CalcSectionViewMatrix(ZVMatrix& m) const {
    // The matrix is both input and output: its z direction must be read before SetStandardView
    // overwrites it. If that direction is parallel to the normal there is no axis to turn about,
    // and the standard view remains.
    ZVCoord v(0, 0, 1);
    m.VectorMultiply(v);
    const ZVCoord axis = v.Cross(GetPlaneNormal());
    m.SetStandardView(1);
    if (axis.Magnitude() > 1e-12) m.Rotate(ZVMath::PI / 2, axis);
    m.Optimize();
}

// ---- geometry

std::vector<std::pair<double, double>> ZVCuttingPlaneLine::NormalizedArc(double a0, double a1) {
    const double lo = std::min(a0, a1), hi = std::max(a0, a1);
    // Less than half a turn apart, the arc runs straight from the smaller angle to the larger.
    // Otherwise the short way passes through zero and is split there: 350 and 20 degrees give 350
    // with a sweep of 10 and 0 with a sweep of 20. Pieces of up to 0.001 radians are dropped.
    if (hi - lo < ZVMath::PI) return {{lo, hi - lo}};
    std::vector<std::pair<double, double>> pieces;
    if (hi < kTwoPi - 0.001) pieces.emplace_back(hi, kTwoPi - hi);
    if (lo > 0.001) pieces.emplace_back(0.0, lo);
    return pieces;
}

// Works in the line's own frame and starts by emptying g. Horizontal, vertical and auxiliary lines
// fill vertices, aligned ones fill legs and arcs, and arrows are shared. The result is false with
// fewer than two positions or an unknown type, and the callers then draw, measure or burst
// nothing.
bool ZVCuttingPlaneLine::ComputeGeometry(Geometry& g) const {
    g = Geometry();
    const std::size_t n = positions_.size();
    if (n < 2) return false;
    const auto& p = positions_;
    const auto use = [&](std::size_t i) {
        return i < uses_.size() ? uses_[i] : static_cast<unsigned char>(ArrowHead);
    };
    if (type_ == Horizontal || type_ == Vertical) {
        const bool h = type_ == Horizontal;
        std::vector<ZVCoord>& V = g.vertices;
        if (n == 2) {
            V.push_back(p[0]);
            V.push_back(h ? ZVCoord(p[0].x(), p[1].y(), 0) : ZVCoord(p[1].x(), p[0].y(), 0));
        } else {
            // Each vertex takes over one coordinate of the vertex before it, so the line has only
            // right angles. A horizontal line with (0,0), (4,2), (1,6), (7,3), (2,9), where the
            // second and fourth are cutting, gives (4,0), (4,6), (7,6), (7,9): cutting positions
            // set x, the others set y.
            V.push_back(h ? ZVCoord(p[1].x(), p[0].y(), 0) : ZVCoord(p[0].x(), p[1].y(), 0));
            for (std::size_t i = 1; i + 1 < n; ++i) {
                ZVCoord v = V.back();
                const ZVCoord& q = p[i + 1];
                const bool cutting = use(i + 1) == CuttingLine;
                if (h == cutting)
                    v.x(q.x());
                else
                    v.y(q.y());
                V.push_back(v);
            }
        }
        ZVCoord d = h ? ZVCoord(1, 0, 0) : ZVCoord(0, 1, 0);
        const auto cmp = [&](const ZVCoord& c) { return h ? c.x() : c.y(); };
        if (n == 2) {
            // With only two positions the arrow points towards the second one. From three on it
            // points towards the first, as GetPlaneNormal does.
            if (cmp(p[0]) > cmp(p[1])) d = -d;
            g.arrows.push_back({V[1], d, Unit(V[1] - V[0])});
        } else {
            if (cmp(p[1]) > cmp(p[0])) d = -d;
            const ZVCoord along = Unit(V[0] - V[1]);
            g.arrows.push_back({V[0], d, along});
            // The far end gets an arrow only when the last position is meant as one, so a line
            // still being drawn shows a single arrow. Along points outwards at both ends, hence
            // the changed sign.
            if (use(n - 1) == ArrowHead) g.arrows.push_back({V.back(), d, -along});
        }
        return true;
    }
    if (type_ == Auxiliary) {
        std::vector<ZVCoord>& V = g.vertices;
        if (n == 2) {
            V = {p[0], p[1]};
        } else if (n == 3) {
            // With three positions the third stands for the arrow side, so the line runs from its
            // foot to the first position.
            V = {Foot(p[2], p[0], p[1]), p[0]};
        } else {
            V.push_back(Foot(p[0], p[1], p[2]));
            V.push_back(Foot(p[3], p[1], p[2]));
            // Each further segment is square to the one before it, because the previous vertex is
            // itself a foot. With p[1] = (0,0), p[2] = (10,0), p[0] = (0,5), p[3] = (6,2), p[4] =
            // (9,4) and p[5] = (12,7) the vertices are (0,0), (6,0), (6,4), (12,4).
            for (std::size_t j = 2; j + 2 < n; ++j) V.push_back(Foot(p[j + 2], V[j - 1], p[j + 1]));
        }
        if (n >= 3) {
            // The position that shows the arrow side is the third of three, and the first in a
            // longer list.
            const std::size_t k = n == 3 ? 2 : 0;
            const ZVCoord F = Foot(p[k], V[0], V[1]);
            const ZVCoord d = Unit(p[k] - F), along = Unit(V[0] - V[1]);
            g.arrows.push_back({V[0], d, along});
            if (n > 3 && use(n - 1) == ArrowHead) g.arrows.push_back({V.back(), d, -along});
        }
        return true;
    }
    if (type_ != Aligned) return false;

    // The aligned line is one walk over the positions. P is where the next leg starts, r and s are
    // the old and new directions, and fresh means that the leg starts at the centre, so no arc
    // leads to it.
    ZVCoord O(0, 0, 0), P(0, 0, 0), axis(0, 0, 0);
    double r = 0, s = 0, R = 0, M = 0;
    bool fresh = false;
    int arrows = 0;
    const auto arc = [&](double a0, double a1) {
        for (const auto& [start, sweep] : NormalizedArc(a0, a1)) g.arcs.push_back({O, R, start, sweep});
    };
    for (std::size_t k = 0; k < n; ++k) {
        const bool last = k + 1 == n;
        switch (use(k)) {
            case AlignedCenter:
                fresh = true;
                M = 0;
                O = P = p[k];
                break;
            case CuttingLine: {
                // Two positions back is the previous cutting position, with the offset between
                // them, so the arc at radius R joins the two directions. For centre (0,0), cutting
                // (10,0), offset (0,4) and cutting (0,9) there is a leg to (4,0), an arc of a
                // quarter turn at radius 4, and a new start at (0,4).
                r = k >= 2 ? Angle(p[k - 2] - O) : 0;
                s = Angle(p[k] - O);
                if (!fresh) {
                    arc(r, s);
                    P = Polar(O, R, s);
                }
                fresh = false;
                r = s;
                // A line that ends on a cutting position has no arrow to close the leg, so the leg
                // is drawn out to the position itself, if that lies beyond the last offset.
                if (last && (p[k] - O).Magnitude() > M) g.legs.emplace_back(P, p[k]);
                break;
            }
            case Offset: {
                const ZVCoord v = p[k] - O;
                R = std::max(v.Magnitude(), M);
                M = R;
                const ZVCoord Q = Polar(O, R, r);
                g.legs.emplace_back(P, Q);
                s = Angle(v);
                // The next cutting position normally draws this arc; it is drawn here only when
                // there is none to follow.
                if (last) arc(r, s);
                r = s;
                break;
            }
            case ArrowHead: {
                if (k == 0) break;
                ++arrows;
                ZVCoord F = Foot(p[k], O, p[k - 1]);
                const double D = (F - O).Magnitude();
                // The leg runs out to the arrow's foot only if the foot lies beyond the last
                // offset. If it falls short, the arrow is put at P instead, as done below.
                if (M < D) g.legs.emplace_back(P, F);
                ZVCoord e = Unit(p[k] - F);
                const ZVCoord along = Unit(F - O);
                if (M > D) F = P;
                const ZVCoord side = (F - O).Cross(e);
                // The sense in which the first arrow turns about the centre is remembered. Back at
                // the centre with no reach, the walk then begins the second arm.
                if (arrows == 1) {
                    axis = side;
                    P = O;
                    fresh = true;
                    M = 0;
                } else if (side.Dot(axis) > 0) {
                    // Arrows on opposite arms that look the same way turn about the centre in
                    // opposite senses. A second arrow with the same sense as the first would look
                    // the other way, so it is reversed.
                    e = -e;
                }
                g.arrows.push_back({F, e, along});
                break;
            }
            default:
                break;
        }
    }
    return true;
}

// Gives the middle of the label: placement 0 puts it ahead of the arrow, 1 beyond the line's end,
// and 2 behind the arrow. The ISO-like distances differ because there the arrow's tip touches the
// line, while otherwise the arrow starts from it. A vertical line that is not ISO-like, with
// leader 0.2, head 0.3 and height 0.2, has its label 0.675 ahead for placement 0.
ZVCoord ZVCuttingPlaneLine::LabelAnchor(const Arrow& arrow) const {
    const double head = headLength_, leader = leaderLength_;
    double A = GetHeight() / 2;
    // Half the text height is the clearance. Where the offset runs sideways, the half width counts
    // instead, taken as the height times the aspect.
    if ((type_ == Horizontal && placement_ != 1) || (type_ == Vertical && placement_ == 1)) A *= GetAspect();
    const double Q = head / 4;
    const bool iso = Is_ISO_Like();
    switch (placement_) {
        case 0:
            return arrow.p + Scaled(arrow.d, iso ? Q + A : leader + head + Q + A);
        case 1:
            return arrow.p + Scaled(arrow.along, iso ? head + Q + A : Q + A);
        case 2:
            return arrow.p - Scaled(arrow.d, iso ? leader + head + Q + A : Q + A);
        default:
            return arrow.p;
    }
}

bool ZVCuttingPlaneLine::SetFont(ZVFontManager& fm) const {
    ZVTextAttrib a;
    GetAttrib(a);
    return fm.SetAttrib(a.font.c_str(), a.height, a.aspect, a.angle, 0, 0, 0, a.slant, false, a.filled,
                        a.underlined, a.strikeThrough, 1, 1, 1.0);
}

// ---- display

void ZVCuttingPlaneLine::DrawArrow(ZVFontManager& fm, const Arrow& ar) const {
    // An ISO-like arrow has its tip on the line with the leader behind it; otherwise the leader
    // starts on the line and the head lies beyond it. Leader, cross stroke, head and label each
    // have a segment of their own, so the settings of one do not reach the next.
    ZVGraphicsDB& db = gfx::DB();
    const double head = headLength_, leader = leaderLength_;
    const bool iso = Is_ISO_Like();
    db.OpenSegment("");
    db.SetLinePattern("---");
    if (iso)
        db.InsertLine(G(ar.p - Scaled(ar.d, head + leader)), G(ar.p - Scaled(ar.d, head)));
    else
        db.InsertLine(G(ar.p), G(ar.p + Scaled(ar.d, leader)));
    db.CloseSegment();
    if (iso) {
        db.OpenSegment("");
        (void)elbow_.AddToHDB();
        // Set after the elbow attributes, so that the stroke stays solid whatever style they
        // carry.
        db.SetLinePattern("---");
        db.InsertLine(G(ar.p + Scaled(ar.along, head / 2)), G(ar.p - Scaled(ar.along, head / 2)));
        db.CloseSegment();
    }
    db.OpenSegment("");
    (void)arrow_.AddToHDB();
    db.SetHeuristics("no backplane cull");
    db.SetVisibility("faces=on, lights=off");
    if (filled_) {
        db.SetEdgePattern("---");
        db.SetEdgeWeight(1);
    } else {
        db.SetLinePattern("---");
    }
    const ZVCoord F = iso ? ar.p : ar.p + Scaled(ar.d, head + leader);
    (void)ZVArrowhead(F, Angle(ar.d)).AddToHDB(filled_ ? 1 : 0, head);
    db.CloseSegment();
    if (!label_.empty()) {
        db.OpenSegment("");
        (void)text_.AddToHDB();
        const ZVCoord at = LabelAnchor(ar);
        (void)fm.DrawTextA(label_.c_str(), G(at));
        db.CloseSegment();
    }
}

// The base class must run first, because it provides the segment that is reopened by key and drawn
// into. Without a key, or if the segment does not open, its result is returned as it is. Each
// segment opened below has to be closed again on the way out.
int ZVCuttingPlaneLine::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVText::AddToHDB(false);
    const long key = GetSegmentKey(false);
    if (key == 0) return result;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenSegmentByKey(key) == kZVGFailed) return result;
    ZVFontManager fm;
    (void)SetFont(fm);
    Geometry g;
    if (ComputeGeometry(g)) {
        const bool iso = Is_ISO_Like();
        const double half = headLength_ / 2;
        db.OpenSegment("");
        db.SetLinePattern(LinePattern(GetNetStyle()));
        if (!g.vertices.empty()) {
            std::vector<ZVGPoint> pts;
            for (const ZVCoord& v : g.vertices) pts.push_back(G(v));
            db.InsertPolyline(pts);
        }
        for (const auto& [a, b] : g.legs) db.InsertLine(G(a), G(b));
        for (const ArcPiece& a : g.arcs) InsertArc(db, a);
        if (iso) {
            // Heavy strokes over the bends, and over the ends of the aligned legs and arcs.
            db.OpenSegment("");
            (void)elbow_.AddToHDB();
            db.SetLinePattern("---");
            // Only inner vertices are bends. The bound is written as i + 1 < size because size - 1
            // would wrap round for an empty list.
            for (std::size_t i = 1; i + 1 < g.vertices.size(); ++i) {
                const ZVCoord& v = g.vertices[i];
                db.InsertPolyline({G(v + Scaled(Unit(g.vertices[i - 1] - v), half)), G(v),
                                   G(v + Scaled(Unit(g.vertices[i + 1] - v), half))});
            }
            for (const auto& [a, b] : g.legs) {
                const ZVCoord u = Unit(b - a);
                // A leg shorter than one stroke is covered once in full; two strokes would run
                // past its ends.
                if ((b - a).Magnitude() >= half) {
                    db.InsertLine(G(a), G(a + Scaled(u, half)));
                    db.InsertLine(G(b - Scaled(u, half)), G(b));
                } else {
                    db.InsertLine(G(a), G(b));
                }
            }
            for (const ArcPiece& a : g.arcs) {
                if (a.radius <= 0) continue;
                // The stroke length becomes an angle by dividing by the radius: half = 3.75 on a
                // radius of 15 gives 0.25 radians. An arc without a radius has been skipped above
                // to keep this division defined.
                const double hb = half / a.radius;
                if (a.sweep >= hb) {
                    InsertArc(db, {a.centre, a.radius, a.start, hb});
                    InsertArc(db, {a.centre, a.radius, a.start + a.sweep - hb, hb});
                } else {
                    InsertArc(db, a);
                }
            }
            db.CloseSegment();
        }
        db.CloseSegment();
        for (const Arrow& ar : g.arrows) DrawArrow(fm, ar);
    }
    db.CloseSegment();
    return result;
}

int ZVCuttingPlaneLine::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const {
    // The box starts inside out, so the first point added sets both corners. If there is no
    // geometry it is returned in that state, and a caller must not take it for a real extent.
    min = ZVCoord(1e10, 1e10, 1e10);
    max = ZVCoord(-1e10, -1e10, -1e10);
    Geometry g;
    if (!ComputeGeometry(g)) return 0;
    const auto add = [&](ZVCoord p) {
        // The order matters: from the line's frame to world, then the extra matrix, then the
        // projection into the view.
        ToWorld(p);
        if (extra) extra->Multiply(p);
        ZVMath::Project(p, view);
        ExtendBBox(p, min, max);
    };
    ZVFontManager fm;
    const bool font = SetFont(fm);
    const bool iso = Is_ISO_Like();
    for (const Arrow& ar : g.arrows) {
        double w = 0, t = 0;
        // The label is measured in the line's own frame and taken as centred on its anchor.
        // Without a font or a label the size stays zero, and only the anchor itself counts.
        if (font && !label_.empty()) (void)fm.GetTextExtent(label_.c_str(), &w, &t);
        const ZVCoord at = LabelAnchor(ar);
        add(at + ZVCoord(-w / 2, -t / 2, 0));
        add(at + ZVCoord(w / 2, t / 2, 0));
        if (iso) {
            add(ar.p);
            add(ar.p - Scaled(ar.d, leaderLength_ + headLength_));
            add(ar.p + Scaled(ar.along, headLength_ / 4));
        } else {
            add(ar.p + Scaled(ar.d, leaderLength_ + headLength_));
            add(ar.p);
        }
    }
    for (const ZVCoord& v : g.vertices) add(v);
    for (const auto& [a, b] : g.legs) add(a), add(b);
    return 0;
}

// ---- burst

int ZVCuttingPlaneLine::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    // Rebuilds what AddToHDB draws as separate entities in the same store and collects them in
    // pieces. The ISO-like strokes over bends and leg ends are not rebuilt. Without a store or
    // geometry, nothing is created.
    ZVStore* store = molecule();
    if (!store) return 0;
    Geometry g;
    if (!ComputeGeometry(g)) return 0;
    ZVBase* parent = Parent();
    ZVEntityAttrib attrib;
    GetNetAttrib(attrib);
    const ZVMatrix& m = GetMatrix();
    const auto add = [&](ZVEntity* e) { pieces.insert(e); };
    const auto world = [&](ZVCoord p) {
        ToWorld(p);
        return p;
    };
    if (!g.vertices.empty()) add(store->create<ZVPolyline>(parent, attrib, m, g.vertices, false, false));
    for (const ArcPiece& a : g.arcs) {
        // The arc gets the line's matrix with its origin moved to the arc's centre, so its angles
        // keep their meaning. The polyline above takes the local vertices with the matrix itself,
        // and the lines below take world points.
        ZVMatrix at = m;
        at.TranslateTo(world(a.centre));
        add(store->create<ZVArc>(parent, attrib, at, a.radius, a.start, a.sweep));
    }
    for (const auto& [a, b] : g.legs) add(store->create<ZVLine>(parent, attrib, world(a), world(b)));
    ZVEntityAttrib leaderAttrib = attrib;
    leaderAttrib.basic.style = 1;
    const bool iso = Is_ISO_Like();
    ZVEntityAttrib headAttrib = attrib;
    ZVBasicAttrib own;
    arrow_.GetValues(own);
    // The head starts from the line's net attributes, and only values set in arrow_ replace them.
    for (unsigned char ZVBasicAttrib::*f :
         {&ZVBasicAttrib::colour, &ZVBasicAttrib::style, &ZVBasicAttrib::width, &ZVBasicAttrib::pen})
        if (own.*f != ZVBasicAttrib::kUnset) headAttrib.basic.*f = own.*f;
    if (filled_) {
        headAttrib.basic.width = 1;
        // An inherited arrow colour fills with the colour the line itself shows.
        const unsigned char colour = own.colour != ZVBasicAttrib::kUnset ? own.colour : GetNetColor();
        if (ZVDocumentContext* doc = GetDocumentContext())
            headAttrib.fill = static_cast<int>(doc->GetColorValue(colour));
    }
    ZVFontManager fm;
    const bool font = SetFont(fm);
    std::vector<ZVCoord> labels;
    for (const Arrow& ar : g.arrows) {
        const double head = headLength_, leader = leaderLength_;
        if (iso) {
            add(store->create<ZVLine>(parent, leaderAttrib, world(ar.p - Scaled(ar.d, head + leader)),
                                      world(ar.p - Scaled(ar.d, head))));
            add(store->create<ZVLine>(parent, leaderAttrib, world(ar.p + Scaled(ar.along, head / 2)),
                                      world(ar.p - Scaled(ar.along, head / 2))));
        } else {
            add(store->create<ZVLine>(parent, leaderAttrib, world(ar.p), world(ar.p + Scaled(ar.d, leader))));
        }
        const ZVCoord F = iso ? ar.p : ar.p + Scaled(ar.d, head + leader);
        ZVArrowhead(F, Angle(ar.d)).BurstTo(filled_ ? 1 : 0, head, headAttrib, m, *store, pieces);
        double w = 0, t = 0;
        if (!font || (!label_.empty() && !fm.GetTextExtent(label_.c_str(), &w, &t))) break;
        // A note is placed by a corner, not by its middle, so half of the measured size is taken
        // off the anchor.
        labels.push_back(LabelAnchor(ar) - ZVCoord(w / 2, t / 2, 0));
    }
    // A note per label point there is (a line with one arrow has one).
    if (!label_.empty()) {
        ZVTextAttrib ta;
        GetAttrib(ta);
        ZVNoteAttrib na;
        // Assigning through the base reference replaces only the ZVTextAttrib part of na; the rest
        // keeps its initial values.
        static_cast<ZVTextAttrib&>(na) = ta;
        ZVBasicAttrib textOwn;
        text_.GetValues(textOwn);
        for (unsigned char ZVBasicAttrib::*f :
             {&ZVBasicAttrib::colour, &ZVBasicAttrib::style, &ZVBasicAttrib::width, &ZVBasicAttrib::pen})
            if (textOwn.*f != ZVBasicAttrib::kUnset) na.entity.basic.*f = textOwn.*f;
        na.horzAlign = 0;
        na.vertAlign = 2;
        for (std::size_t i = 0; i < labels.size() && i < 2; ++i) {
            ZVMatrix at = m;
            at.TranslateTo(world(labels[i]));
            add(static_cast<ZVEntity*>(
                store->adopt(std::make_unique<ZVNote>(parent, na, at, zv_string(label_), nullptr, nullptr))));
        }
    }
    return 0;
}

// ---- reports and the drags

std::string ZVCuttingPlaneLine::GetTypeString() const {
    return ZVWinApp::LoadString(10748);
}

int ZVCuttingPlaneLine::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVText::AddToTree(node, node->InsertItem("ZVText", item));
    // The stored byte is used directly as the index into this table, so the order of the names
    // must match the values of the uses. The same holds for the three tables below, and a value
    // past the end is shown as a question mark.
    static const char* const kUses[] = {"ArrowHead", "CuttingLine", "Offset", "Aligned Center"};
    const int coords = node->InsertItem("Coords", item);
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const int c = node->InsertItem("Coord " + std::to_string(i), coords);
        node->InsertItem("Use", c, uses_[i] < 4 ? kUses[uses_[i]] : "?");
        node->AddToTree(positions_[i], c);
        if (!LocationValid(static_cast<unsigned>(i))) node->InsertItem("Location = NULL", c);
    }
    node->InsertItem("Label", item, label_.c_str());
    static const char* const kTypes[] = {"Horizontal", "Vertical", "Auxiliary", "Aligned"};
    node->InsertItem("Projection Type", item, type_ < 4 ? kTypes[type_] : "?");
    static const char* const kPlacements[] = {"Tip", "Base", "Next To"};
    node->InsertItem("Text Placement", item, placement_ < 3 ? kPlacements[placement_] : "?");
    static const char* const kStandards[] = {"ANSI", "KS", "ISO", "DIN", "JIS"};
    node->InsertItem("Standard", item, standard_ < 5 ? kStandards[standard_] : "?");
    node->InsertItem("Filled Arrowhead", item, static_cast<long>(filled_));
    node->InsertItem("Arrowhead Length", item, headLength_);
    node->InsertItem("Arrow Leader Length", item, leaderLength_);
    elbow_.AddToTree(node, item, "Elbow Attr");
    arrow_.AddToTree(node, item, "Arrow Attr");
    text_.AddToTree(node, item, "Text Attr");
    return 0;
}

Events ZVCuttingPlaneLine::Edit(const ZVCoord&) {
    return ZVTextEdit::Run(ZVTextEdit::Sheet::CuttingPlaneLine, *this, static_cast<Events>(0));
}

Events ZVCuttingPlaneLine::Move(const ZVCoord& pick) {
    ZVCuttingPlaneLineMoves* moves = ZVCuttingPlaneLineMoves::Get();
    // The drag is carried out by a separate object that may not be there; a fixed event value is
    // then returned and the line stays as it is. Insert works the same way.
    return moves ? moves->Move(*this, pick) : static_cast<Events>(13);
}

Events ZVCuttingPlaneLine::Insert(unsigned index) {
    ZVCuttingPlaneLineMoves* moves = ZVCuttingPlaneLineMoves::Get();
    return moves ? moves->Insert(*this, index) : static_cast<Events>(13);
}
