/*
 * Shows the offset from an origin to a dimensioned point as text, with a single leader from the
 * point to the text. Update reads the two locations into stored world coordinates, ComputeOffset
 * turns their difference into the dimension's own frame, and RefreshText and RefreshLeaders build
 * the text and leader from that. Setters that change only the look go through RefreshDisplay,
 * which works from the stored values without asking the locations again. Changes to geometry are
 * preceded by a backup. Drawing, transforming, verifying and bursting all use these stored
 * results.
 */
#include "entities/dimensions/ZVCoordinateDim.h"

#include "base/ZVNumText.h"
#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVTextEdit.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>

namespace {

namespace gfx = zv_entity_graphics;

constexpr double kTiny = 4.440892098500626e-16;  // 2^-51
// Upper limit for the decimals that RefreshText prints, whatever precision_ holds.
constexpr int kMaxPrecision = 12;

// Compares the exact type, so a class derived from ZVLocation does not count as fixed, and neither
// does null.
bool IsFixedPoint(const ZVLocation* l) {
    return l && &l->type() == &ZVLocation::Type;
}

// Units 0 to 5 index the table; higher values use the dimension's own label.
std::string Label(unsigned char units, const std::string& own) {
    static const char* const kLabels[] = {"IN", "mm", "FT", "cm", "YD", "m"};
    return units <= 5 ? kLabels[units] : own;
}

ZVCoord Converted(const ZVCoord& v, unsigned char from, unsigned char to, double customFrom,
                  double customTo) {
    double x = v.x(), y = v.y(), z = v.z();
    // UnitConversion changes its argument in place, so the loop goes through pointers to the three
    // local copies.
    for (double* c : {&x, &y, &z}) ZVMath::UnitConversion(*c, from, to, customFrom, customTo);
    return ZVCoord(x, y, z);
}

}  // namespace

ZVCoordinateDim::ZVCoordinateDim() = default;

ZVCoordinateDim::ZVCoordinateDim(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m,
                                 unsigned char actualUnits, double actualUnitScale, bool threeD,
                                 double shrink, DisplayType type, ZVLocation* origin, ZVLocation* dimensioned,
                                 ZVDispView* view)
    : zv_stored(owner, attrib, m, actualUnits, actualUnitScale, nullptr, view, true),
      shrink_(shrink),
      threeD_(threeD),
      displayType_(type) {
    // Tested before anything is stored: in this mode both a missing point and a plain fixed one
    // are refused.
    if (ZVWinApp::DimsMustBeAttached() && (!dimensioned || IsFixedPoint(dimensioned)))
        throw g_error(kZVInvalid, "A coordinate dimension needs an associative point in this mode.");
    // Only stored here; OnAddToDocument makes the location a child of the dimension later.
    originLoc_.set_raw(origin);
    useDual_ = false;
    modifier_ = 0;
    if (SetDimensionLoc(dimensioned) != 0)
        throw g_error(kZVInvalid, "A coordinate dimension could not keep its point.");
    // Null stands for "everything changed", so both locations are read and the text and leader get
    // their first layout.
    Update(nullptr);
}

Events ZVCoordinateDim::Edit(const ZVCoord&) {
    return ZVTextEdit::Run(ZVTextEdit::Sheet::CoordinateDimension, *this, static_cast<Events>(0));
}

void ZVCoordinateDim::stream(g_stream& s) {
    ZVDimension::stream(s);
    const unsigned version = s.type_version(Type);
    // The same statements read and write, so their order is the stored format and must stay the
    // same in both directions.
    s << originLoc_ << dimLoc_ << shrink_ << threeD_ << multiLine_ << originCoord_ << dimCoord_;
    if (version >= 2)
        s << offset_;
    else if (s.is_reading())
        offset_ = dimCoord_ - originCoord_;
    leader_.stream(s);
    s << displayType_;
}

bool ZVCoordinateDim::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVDimension::OnAddToDocument(doc)) return false;
    for (ZVLocation* l : {originLoc_.get(), dimLoc_.get()}) {
        // Adding or reparenting a location can turn this dimension into a ghost, so it is checked
        // before each location and once more at the end.
        if (is_ghost()) return false;
        if (!l) continue;
        if (l->Parent() != this)
            (void)l->Reparent(this);
        else
            l->OnAddToDocument(doc);
    }
    return !is_ghost();
}

// ---- settings

void ZVCoordinateDim::SetAttrib(const ZVDimAttrib& attrib) {
    backup_geometry();
    ZVDimension::SetAttrib(attrib);
    // Cleared after the base call, so nothing taken from `attrib` survives in them. Whether dual
    // values appear is decided by displayType_ alone.
    modifier_ = 0;
    useDual_ = false;
    ZVText::SetArrowStyle(attrib.arrowStyle);
    RefreshDisplay();
}

void ZVCoordinateDim::SetShrink(double shrink) {
    if (shrink == shrink_) return;
    backup_geometry();
    shrink_ = shrink;
    RefreshDisplay();
}

void ZVCoordinateDim::Set3D(bool threeD) {
    if (threeD == threeD_) return;
    backup_geometry();
    threeD_ = threeD;
    RefreshDisplay();
}

void ZVCoordinateDim::SetDisplayType(DisplayType type) {
    // Values above 9 are ignored, because RefreshText has a layout only for 0 to 9.
    if (type == displayType_ || type > 9) return;
    backup_geometry();
    displayType_ = type;
    RefreshDisplay();
}

void ZVCoordinateDim::SetOriginLoc(ZVLocation* origin) {
    if (origin == originLoc_.get()) return;
    backup();
    originLoc_ = origin;
    if (origin) (void)origin->Reparent(this);
    Update(nullptr);
    // A fixed point is needed only once: Update has copied its coordinates into originCoord_, so
    // the link can go. From then on the origin moves along with the dimensioned point.
    if (!is_ghost() && IsFixedPoint(originLoc_.get())) originLoc_ = nullptr;
}

// Returns 0 on success and kZVInvalid when the point is refused. Without a store the pointer is
// just kept, with no backup, reparenting or update.
int ZVCoordinateDim::SetDimensionLoc(ZVLocation* location) {
    if (!molecule()) {
        dimLoc_.set_raw(location);
        return 0;
    }
    backup();
    // Reparenting and Update may turn this object into a ghost; the guard keeps it valid for the
    // is_ghost tests that follow.
    const g_life_preserver keep(this);
    dimLoc_ = location;
    if (is_ghost()) return 0;
    if (location) (void)location->Reparent(this);
    Update(nullptr);
    if (is_ghost()) return 0;
    if (IsFixedPoint(dimLoc_.get()) && ZVWinApp::DimsMustBeAttached()) {
        dimLoc_ = nullptr;
        return kZVInvalid;
    }
    return 0;
}

// ---- following the locations

bool ZVCoordinateDim::ComputeOffset() {
    // Returns true only when a finite, different offset was stored, which tells Update that the
    // text is out of date. A value that is not finite leaves the last good offset in place.
    ZVCoord v = dimCoord_ - originCoord_;
    VectorFromWorld(v);
    if (!std::isfinite(v.x()) || !std::isfinite(v.y()) || !std::isfinite(v.z())) return false;
    if (v == offset_) return false;
    backup_geometry();
    offset_ = v;
    return true;
}

void ZVCoordinateDim::Update(const ZVBase* changed) {
    const bool wasSuppressed = IsSuppressed();
    ZVText::Update(changed);
    if (is_ghost()) return;
    // Suppression is lifted first and set again below if a location still has no valid
    // coordinates, so the dimension recovers once they return.
    ZVEntity::SetSuppressed(false);
    ZVLocation* origin = originLoc_.get();
    ZVLocation* point = dimLoc_.get();
    // A change in an object this dimension doesn't depend on is ignored, except after suppression,
    // when a new attempt is worthwhile.
    if (!wasSuppressed && changed && changed != origin && changed != point && changed != GetBaseLoc()) return;
    const g_life_preserver keep(this);
    // After suppression both locations are read again, whichever one changed, since the stored
    // coordinates may be behind.
    const auto mine = [&](const ZVLocation* l) { return wasSuppressed || !changed || changed == l; };
    ZVCoord p;
    if (origin && mine(origin)) {
        const ZVLocation::Result status = origin->GetCoord(p);
        if (status == ZVLocation::Lost) {
            // A lost origin is only unlinked; originCoord_ keeps the last position, so the
            // dimension lives on.
            originLoc_ = nullptr;
        } else if (status != ZVLocation::Valid) {
            SetSuppressed(true);
        } else {
            backup_geometry();
            originCoord_ = p;
        }
    }
    if (point && mine(point)) {
        const ZVLocation::Result status = point->GetCoord(p);
        if (status == ZVLocation::Lost) {
            // Losing the dimensioned point goes through g_forget, which can end this dimension,
            // hence the test right after it.
            g_forget(point);
            if (is_ghost()) return;
        } else if (status != ZVLocation::Valid) {
            SetSuppressed(true);
        } else {
            backup_geometry();
            // A fixed origin moves with the point: the offsets stay.
            if (!originLoc_.get()) originCoord_ += p - dimCoord_;
            // Must follow the shift of the origin, which needs the old value. With origin (0, 0,
            // 0) and the point moving from (3, 4, 0) to (5, 4, 0), the origin becomes (2, 0, 0)
            // and the offset stays (3, 4, 0).
            dimCoord_ = p;
        }
    }
    // The text depends on the offset alone, but the leader is rebuilt in any case: the point may
    // have moved while the offset stayed the same.
    if (ComputeOffset()) RefreshText();
    UpdateTextBox();
    RefreshLeaders();
    UpdateAll();
}

// ---- text and leader

void ZVCoordinateDim::RefreshText() {
    const ZVCoord V = Converted(offset_, actualUnits_, units_, actualUnitScale_, unitScale_);
    // The shrink factor is the part taken away: 0.02 turns 100 into 98.
    const ZVCoord S = V * (1 - shrink_);
    // Converted from the actual units again, not from V, so the dual value doesn't depend on the
    // primary units.
    const ZVCoord D = Converted(offset_, actualUnits_, dualUnits_, actualUnitScale_, dualConversion_);
    const ZVCoord DS = D * (1 - shrink_);
    const std::string primary = Label(units_, unitLabel_), dual = Label(dualUnits_, dualLabel_);
    const int places = std::min<int>(precision_, kMaxPrecision);
    // Builds one line of text. With label mm, two places and offset (10, 5) it gives "mm(10.00,
    // 5.00)", and with a shrink of 0.02 the shrunk form is "mms(9.80, 4.90)". The third value
    // appears only in 3D.
    const auto line = [&](const std::string& label, bool shrunk, const ZVCoord& v) {
        std::string out = label + (shrunk ? "s(" : "(") + zv::FormatFixed(v.x(), places) + ", " +
                          zv::FormatFixed(v.y(), places);
        if (threeD_) out += ", " + zv::FormatFixed(v.z(), places);
        return out + ")";
    };
    const std::string p = line(primary, false, V), ps = line(primary, true, S), d = line(dual, false, D),
                      ds = line(dual, true, DS);
    std::string text;
    // Types 0 to 3 give one line, 4 to 7 two, and 8 and 9 three. The last two differ in which
    // units lead and which shrunk line closes the text.
    switch (displayType_) {
        case 0:
            text = p;
            break;
        case 1:
            text = ps;
            break;
        case 2:
            text = d;
            break;
        case 3:
            text = ds;
            break;
        case 4:
            text = p + "\n" + d;
            break;
        case 5:
            text = d + "\n" + p;
            break;
        case 6:
            text = p + "\n" + ps;
            break;
        case 7:
            text = d + "\n" + ds;
            break;
        case 8:
            text = p + "\n" + d + "\n" + ps;
            break;
        case 9:
            text = d + "\n" + p + "\n" + ds;
            break;
        default:
            break;
    }
    backup_geometry();
    text_.ClearEntries();
    text_.AddEntry(0, text.c_str());
    UpdateTextBox();
}

// Lays the leader from the point to the nearer side of the text, ending in a horizontal stub of
// two text heights. It needs an up-to-date text box, so callers refresh the text or the box first.
void ZVCoordinateDim::RefreshLeaders() {
    const double h = GetHeight();
    ZVCoord P = dimCoord_;
    FromWorld(P);
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    // Extremes over all four corners, so the result holds for turned text too, where the upper
    // left corner need not be the leftmost.
    const double left = std::min({ul.x(), ur.x(), ll.x(), lr.x()}),
                 right = std::max({ul.x(), ur.x(), ll.x(), lr.x()});
    const double top = std::max({ul.y(), ur.y(), ll.y(), lr.y()}),
                 bottom = std::min({ul.y(), ur.y(), ll.y(), lr.y()});
    const double m = (left + right) / 2, ym = (top + bottom) / 2;
    const bool rightSide = P.x() >= m;
    // T1 is on the text's edge and T2 is the bend. For a box from x = 10 to 20, height 2 and a
    // point at x = 30, they are at 20 and 24.
    const ZVCoord T1(rightSide ? right : left, ym, 0), T2(rightSide ? right + 2 * h : left - 2 * h, ym, 0);
    backup_geometry();
    // The leader is laid out flat at z = 0. If the point is off that plane, the whole frame moves
    // along its own z axis until the point lies in it.
    if (std::fabs(P.z()) > kTiny) {
        backup_matrix();
        ZVMatrix frame = GetMatrix();
        frame.TranslateLocal(ZVCoord(0, 0, P.z()));
        SetMatrix(frame);
        P.z(0);
    }
    ZVLeader leader(g_array<ZVCoord>{P, T2}, ZVArrowhead());
    // The head has to be aligned before its attachment points are read below, and it is aligned
    // towards the bend, so T1 is appended only afterwards.
    leader.AlignArrow();
    ZVCoord near, opposite;
    leader.GetArrowhead().GetLeaderPos(GetArrowStyle(), GetArrowHeight(), near);
    leader.GetArrowhead().GetOppositeLeaderPos(GetArrowStyle(), GetArrowHeight(), opposite);
    if (ZVMath::Distance(near, opposite, nullptr) > kTiny) {
        // The points become P, near, T2, T1, and blank 0 hides P to near, where the head is drawn.
        // A head without length needs neither.
        leader.InsertPoint(1, near);
        leader.AddBlank(0);
    }
    leader.AppendPoint(T1);
    leader_ = leader;
}

void ZVCoordinateDim::RefreshDisplay() {
    if (LayoutHeld()) return;
    RefreshText();
    RefreshLeaders();
    UpdateAll();
}

// ---- display, transforms, burst

int ZVCoordinateDim::AddToHDB(bool ref) {
    // A reference pass draws nothing and reports 0.
    if (ref) return 0;
    const int result = ZVDimension::AddToHDB(false);
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    ZVGraphicsDB& db = gfx::DB();
    const auto drawIn = [&](long key, const auto& draw) {
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        draw();
        if (opened) db.CloseSegment();
    };
    drawIn(GetLeaderSegment(), [&] { (void)leader_.ZVWitness::AddToHDB(); });
    // The head goes into its own segment, apart from the line, so the two can have different
    // display settings.
    drawIn(GetArrowSegment(), [&] { (void)leader_.AddArrowheadToHDB(GetArrowStyle(), GetArrowHeight()); });
    return result;
}

int ZVCoordinateDim::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                           std::vector<ZVCoord>* points2) {
    // A rigid move is left entirely to ZVDimension; the steps below are for transforms that can
    // change the measured offset.
    if (type == ZVS::Rigid) return ZVDimension::XForm(m, type, points, points2);
    backup_geometry();
    m.Multiply(originCoord_);
    m.Multiply(dimCoord_);
    if (const int r = ZVDimension::XForm(m, type, points, points2); r != 0) return r;
    (void)ComputeOffset();
    RefreshText();
    RefreshLeaders();
    return 0;
}

int ZVCoordinateDim::OnVerifyEntity(std::string& text, int& line) {
    ZVDimension::OnVerifyEntity(text, line);
    // Both points are kept in world coordinates.
    AddVerifyValues(text, 9062, 548, 10, originCoord_, line);
    // The same point once more, this time in construction plane coordinates.
    AddVerifyValues(text, 9064, 551, 10, WorldToCPlaneDisplay(originCoord_), line);
    AddVerifyValues(text, 9063, 548, 10, dimCoord_, line);
    AddVerifyValues(text, 9065, 551, 10, WorldToCPlaneDisplay(dimCoord_), line);
    AddVerifyValue(text, 9066, shrink_, line);
    // The display types' names are texts 2554 to 2563.
    const std::string shown =
        displayType_ <= 9 ? ZVWinApp::LoadString(2554u + displayType_) : std::to_string(displayType_);
    text += ZVWinApp::FormatString(9067, {shown});
    text += "\r\n";
    return 0;
}

int ZVCoordinateDim::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    // Without a store no new entity can be created, so nothing is burst.
    ZVStore* store = molecule();
    if (!store) return 0;
    (void)ZVDimension::BurstTo(pieces);
    // Fewer than two points make no line, so only the base class's pieces remain.
    if (leader_.GetNumPoints() < 2) return 0;
    ZVTextAttrib a;
    ZVText::GetAttrib(a);
    ZVMatrix net;
    GetNetMatrix(net);
    // The leader becomes an entity of its own. Its points are in the dimension's frame, so it is
    // created with a default matrix and then given the dimension's net matrix, which keeps it in
    // the same place.
    auto* w = store->create<ZVLdrWit>(nullptr, a, ZVMatrix(), nullptr, leader_, true);
    (void)w->SetNetMatrix(net, false);
    pieces.insert(w);
    return 0;
}

std::string ZVCoordinateDim::GetTypeString() const {
    return ZVWinApp::LoadString(317);
}

int ZVCoordinateDim::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem(type().class_name(), item);
    ZVDimension::AddToTree(node, row);
    // Each location is listed next to its stored coordinate, since the coordinate remains in use
    // after the location has been dropped.
    node->AddNode(node->InsertItem("Origin Location", row), originLoc_.get());
    node->AddToTree(originCoord_, node->InsertItem("Origin Coord", row));
    node->AddNode(node->InsertItem("Dimensioned Location", row), dimLoc_.get());
    node->AddToTree(dimCoord_, node->InsertItem("Dimensioned Coord", row));
    node->InsertItem("Shrink Factor", row, shrink_);
    node->InsertItem("3D Coordinate", row, threeD_ ? 1 : 0);
    node->InsertItem("Multi-line Enabled", row, multiLine_ ? 1 : 0);
    leader_.AddToTree(node, node->InsertItem("Leader", row));
    node->InsertItem("Display style", row, static_cast<int>(displayType_));
    return 0;
}
