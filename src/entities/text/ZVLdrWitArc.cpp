/*
 * Keeps one circular arc that is drawn as a leader with an arrowhead or, when the arrowhead is
 * off, as a witness arc. The shape sits in leader_ and the component colours, pens, arrow style
 * and height beside it; AddToHDB joins the two, choosing leader and arrow colours or witness
 * colours by arrowheadDisplayed_. Edits of an existing arc take a backup before the fields change.
 * BurstTo takes its pieces from the drawn segment, so it depends on what AddToHDB put there.
 */
#include "entities/text/ZVLdrWitArc.h"

#include "core/ZVMatrix.h"
#include "display/ZVDisplayAttributes.h"
#include "entities/curves/ZVTextGeometry.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVDispViewRef.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

namespace {

namespace gfx = zv_entity_graphics;

constexpr int kDispViewIndex = 1;  // user index of the segment: the display view it shows in

// Colours 0 to 63 pass unchanged and higher ones become 255, the value the component fields start
// with; 64 gives 255.
unsigned char ComponentColour(unsigned char colour) {
    return colour <= 63 ? colour : 255;
}
// Pens 1 to 8 pass unchanged; 0 and 9 both give 255.
unsigned char ComponentPen(unsigned char pen) {
    return pen >= 1 && pen <= 8 ? pen : 255;
}

}  // namespace

ZVLdrWitArc::ZVLdrWitArc() = default;

// For a caller without a matrix: the base class is built from the parent and attributes alone, and
// the rest matches the constructor below.
ZVLdrWitArc::ZVLdrWitArc(ZVBase* parent, const ZVTextAttrib& attrib, const ZVLeaderArc& leader,
                         ZVDispView* view, bool arrowheadDisplayed)
    : zv_stored(parent, attrib.entity), leader_(leader), arrowheadDisplayed_(arrowheadDisplayed) {
    SetAttrib(attrib);
    SetDispView(view);
}

// The arc is stored before the body runs, because SetAttrib calls UpdateAll and needs the shape to
// be there.
ZVLdrWitArc::ZVLdrWitArc(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
                         const ZVLeaderArc& leader, bool arrowheadDisplayed)
    : zv_stored(parent, attrib.entity, m), leader_(leader), arrowheadDisplayed_(arrowheadDisplayed) {
    SetAttrib(attrib);
    SetDispView(view);
}

void ZVLdrWitArc::stream(g_stream& s) {
    ZVEntity::stream(s);
    // Checked before any field of the arc is touched, so a refused version leaves them as they
    // were. The test also holds when writing.
    if (s.type_version(Type) != 1) {
        s.fail("an arc leader-witness line of version " + std::to_string(s.type_version(Type)) +
               " cannot be read");
        return;
    }
    leader_.stream(s);
    // One statement serves reading and writing, which makes this order the stored format. A change
    // to it needs a new version in kStoredAs and a branch for the old one.
    s << arrowheadDisplayed_ << useComponentAttributes_ << arrowColor_ << arrowPen_ << arrowWidth_
      << leaderColor_ << leaderPen_ << leaderWidth_ << witnessColor_ << witnessPen_ << witnessWidth_
      << arrowStyle_ << height_ << loc_ << dispView_ << dispViewNumber_;
}

void ZVLdrWitArc::SetDispView(ZVDispView* view) {
    ZVStoreDispViewRef(view, dispView_, dispViewNumber_);
}

unsigned long ZVLdrWitArc::GetDispViewNumber() const {
    // A set pointer gives the view's current number; the stored one is the fallback for a null
    // pointer.
    if (const ZVDispView* view = dispView_.get()) return view->GetNumber();
    return dispViewNumber_;
}

// ---- attributes

void ZVLdrWitArc::SetAttrib(const ZVEntityAttrib& attrib) {
    ZVEntityAttrib forced = attrib;
    // Forced on a copy, so the caller's attributes stay as passed while the entity always gets
    // style and width 1.
    forced.basic.style = 1;
    forced.basic.width = 1;
    ZVEntity::SetAttrib(forced);
}

void ZVLdrWitArc::SetAttrib(const ZVTextAttrib& attrib) {
    SetAttrib(attrib.entity);
    // The call above handles the entity part; the backup here comes before the first component
    // field is written.
    backup_geometry();
    arrowColor_ = ComponentColour(attrib.arrow.colour);
    arrowPen_ = ComponentPen(attrib.arrow.pen);
    arrowWidth_ = attrib.arrow.width;
    leaderColor_ = ComponentColour(attrib.leader.colour);
    leaderPen_ = ComponentPen(attrib.leader.pen);
    leaderWidth_ = attrib.leader.width;
    witnessColor_ = ComponentColour(attrib.witness.colour);
    witnessPen_ = ComponentPen(attrib.witness.pen);
    witnessWidth_ = attrib.witness.width;
    useComponentAttributes_ = attrib.useComponentAttributes;
    arrowStyle_ = attrib.arrowStyle;
    height_ = attrib.arrowHeight;
    UpdateAll();
}

// Forwards to the base class and keeps this overload visible beside the next one, which would
// otherwise hide it.
void ZVLdrWitArc::GetNetAttrib(ZVEntityAttrib& attrib) const {
    ZVEntity::GetNetAttrib(attrib);
}

void ZVLdrWitArc::GetNetAttrib(ZVBasicAttrib& attrib) const {
    ZVEntity::GetNetAttrib(attrib);
    // The base class fills the whole structure, so the fixed values must follow its call.
    attrib.style = 1;
    attrib.width = 1;
}

// Only the shape and its arrowhead are replaced; colours, arrow style and height stay.
int ZVLdrWitArc::SetLeader(const ZVLeaderArc& leader) {
    backup_geometry();
    leader_ = leader;
    UpdateAll();
    return 0;
}

void ZVLdrWitArc::SetArrowStyle(unsigned char style) {
    backup_geometry();
    // Unlike in ZVLdrWit, the arc is not reshaped to meet the new arrowhead.
    arrowStyle_ = style;
}

void ZVLdrWitArc::SetArrowHeight(double height) {
    backup_geometry();
    height_ = height;
}

void ZVLdrWitArc::SetUseComponentAttributes(bool use) {
    backup_geometry();
    useComponentAttributes_ = use;
}

int ZVLdrWitArc::SetLeaderAttrib(const ZVBasicAttrib& a) {
    backup_geometry();
    // The style in the argument has no component field and is dropped, here and in the two methods
    // below.
    leaderColor_ = a.colour, leaderPen_ = a.pen, leaderWidth_ = a.width;
    return 0;
}

int ZVLdrWitArc::SetArrowAttrib(const ZVBasicAttrib& a) {
    backup_geometry();
    arrowColor_ = a.colour, arrowPen_ = a.pen, arrowWidth_ = a.width;
    return 0;
}

int ZVLdrWitArc::SetWitnessAttrib(const ZVBasicAttrib& a) {
    backup_geometry();
    witnessColor_ = a.colour, witnessPen_ = a.pen, witnessWidth_ = a.width;
    return 0;
}

// ---- display, transforms, burst

int ZVLdrWitArc::AddToHDB(bool ref) {
    // A reference has nothing to draw.
    if (ref) return 0;
    const int result = ZVEntity::AddToHDB(false);
    Segment segment(this, false);
    // Without an open segment the settings below would have no segment of this arc to go to, so
    // the base result is returned as it is.
    if (!segment.IsOpen()) return result;
    ZVGraphicsDB& db = gfx::DB();
    db.SetHeuristics("no backplane cull");
    db.SetCallback("draw segment tree=ViewDependant");
    db.SetCallback("select segment=ViewDepSelect");
    db.SetRenderingOptions("no lighting");
    db.SetVisibility("faces=on, lights=off");
    if (GetLayout()) HC_Draw_On_Top();
    // A zero number means the arc belongs to no view, and the index is left out.
    if (const unsigned long view = GetDispViewNumber(); view != 0)
        db.SetUserIndex(kDispViewIndex, ZVGUserValue::Int(static_cast<long long>(view)));
    const auto drawIn = [&](unsigned char colour, unsigned char pen, const auto& draw) {
        const long key = OpenColorPenSegment(useComponentAttributes_, colour, pen);
        // A missing key or a failed open is no error: the component then goes into the arc's own
        // segment. Closing depends on this flag, so that opens and closes stay in balance.
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        draw();
        if (opened) db.CloseSegment();
    };
    if (arrowheadDisplayed_) {
        // Calling the witness form by its qualified name draws the bare arc; the arrowhead comes
        // next in its own subsegment.
        drawIn(leaderColor_, leaderPen_, [&] { (void)leader_.ZVWitnessArc::AddToHDB(); });
        drawIn(arrowColor_, arrowPen_, [&] { (void)leader_.AddArrowheadToHDB(arrowStyle_, height_); });
    } else {
        drawIn(witnessColor_, witnessPen_, [&] { (void)leader_.ZVWitnessArc::AddToHDB(); });
    }
    return result;
}

int ZVLdrWitArc::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                       std::vector<ZVCoord>* points2) {
    // Rigid transforms are the base class's work and do not touch leader_.
    if (type == ZVS::Rigid) return ZVEntity::XForm(m, type, points, points2);
    // Taken before leader_ is transformed, so that the earlier shape is the one saved.
    backup_geometry();
    ZVMatrix net;
    GetNetMatrix(net);
    ZVMatrix inverse = net;
    inverse.Invert();
    ZVMatrix local = inverse;
    local *= m;
    local *= net;
    leader_.XForm(local);
    UpdateAll();
    return 0;
}

int ZVLdrWitArc::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    ZVStore* store = molecule();
    // Without a store there is no place for new entities; the set is left alone and the result is
    // still 0.
    if (!store) return 0;
    ZVEntityAttrib attrib;
    GetNetAttrib(attrib);
    zv_ptr_set<ZVEntity> made;
    // New entities are first collected in a local set, and only its non-null elements are passed
    // on to the caller's.
    GetTextGeometry(*store, GetSegmentKey(false), 0, attrib, made);
    for (auto it = made.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) pieces.insert(e);
    return 0;
}

// ---- reports and export

std::string ZVLdrWitArc::GetTypeString() const {
    return ZVWinApp::LoadString(462);
}

int ZVLdrWitArc::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVEntity::AddToTree(node, item);
    leader_.AddToTree(node, item);
    return 0;
}

int ZVLdrWitArc::Export(ZVStdioFile* file, unsigned char flag, int option) {
    // The base class writes what is exported; the result is -1 whatever it returns.
    ZVEntity::Export(file, flag, option);
    return -1;
}
