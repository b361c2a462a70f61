/*
 * Keeps one drafting polyline that is drawn either as a leader with its arrowhead or, without one,
 * as a witness line. The points, blank segments and arrowhead sit in leader_ in the line's own
 * coordinates, while the component colours, pens, arrow style and height lie beside it and come
 * together with it in AddToHDB. Methods that edit an existing line take a backup before touching
 * these fields, and those that change the shape call UpdateAll after a completed change. BurstTo
 * works from the drawn segment, whereas Export works from the stored points.
 */
#include "entities/text/ZVLdrWit.h"

#include "base/ZVNumText.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayAttributes.h"
#include "entities/curves/ZVTextGeometry.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVDispViewRef.h"
#include "entities/structure/ZVLevel.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <cmath>

namespace {

namespace gfx = zv_entity_graphics;

constexpr int kDispViewIndex = 1;  // user index of the segment: the display view it shows in
// An absolute bound: SetArrowStyle takes two attachment points no further apart than this as one
// point.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

// Keeps 0 to 63 and maps the rest to 255, so 63 stays and 64 becomes 255. That is the value the
// component fields start with and the one ReadVersionOne stores for an inherited colour.
unsigned char ComponentColour(unsigned char colour) { return colour <= 63 ? colour : 255; }
// Pens run from 1 to 8; both 0 and 9 become 255.
unsigned char ComponentPen(unsigned char pen) { return pen >= 1 && pen <= 8 ? pen : 255; }

}  // namespace

ZVLdrWit::ZVLdrWit() = default;

// leader_ and the arrowhead flag are set in the initialiser list because SetAttrib ends in
// UpdateAll, which must find the line's shape in place.
ZVLdrWit::ZVLdrWit(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
                   const ZVLeader& leader, bool arrowheadDisplayed)
    : zv_stored(parent, attrib.entity, m), leader_(leader), arrowheadDisplayed_(arrowheadDisplayed) {
    SetAttrib(attrib);
    SetDispView(view);
}

// The witness is wrapped in a leader with a default arrowhead, so both kinds share one storage and
// one set of methods. The false flag is what keeps that arrowhead from being drawn and selects the
// witness colours.
ZVLdrWit::ZVLdrWit(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
                   const ZVWitness& witness)
    : zv_stored(parent, attrib.entity, m), leader_(witness, ZVArrowhead()), arrowheadDisplayed_(false) {
    SetAttrib(attrib);
    SetDispView(view);
}

void ZVLdrWit::stream(g_stream& s) {
    ZVEntity::stream(s);
    const unsigned version = s.type_version(Type);
    // The old layout is only ever read. Writing goes on to the current layout below.
    if (version == 1 && s.is_reading()) {
        ReadVersionOne(s);
        return;
    }
    if (version != 2) {
        s.fail("a leader-witness line of version " + std::to_string(version) + " cannot be read");
        return;
    }
    leader_.stream(s);
    // The same statement reads and writes, so the order of the fields is the stored format. Adding
    // or moving one needs a new version number and a reading path for this one.
    s << arrowheadDisplayed_ << useComponentAttributes_ << arrowColor_ << arrowPen_ << arrowWidth_ << leaderColor_
      << leaderPen_ << leaderWidth_ << witnessColor_ << witnessPen_ << witnessWidth_ << arrowStyle_ << height_ << loc1_
      << loc2_ << dispView_ << dispViewNumber_;
}

// Version 1 kept the witness and arrow attributes as attribute records with inherit flags, a
// leader colour and pen equal to the witness's, and the points from the far end to the arrow.
void ZVLdrWit::ReadVersionOne(g_stream& s) {
    bool ignored = false;
    // The flag has no use here but must be consumed, or the values after it would be read out of
    // step.
    s << ignored;
    // The old layout has no separate leader colour and pen, and its component widths are not taken
    // over, so these fields start at 255. The leader colour and pen are replaced below when the
    // witness has its own.
    arrowWidth_ = leaderColor_ = leaderPen_ = leaderWidth_ = witnessWidth_ = 255;
    struct Record {
        unsigned char colour = 0, style = 0, width = 0, pen = 0;
        bool colourInherited = false, styleInherited = false, widthInherited = false, penInherited = false;
    } witness, arrow;
    const auto read = [&](Record& r) {
        s << r.colour << r.style << r.width << r.pen << r.colourInherited << r.styleInherited << r.widthInherited
          << r.penInherited;
    };
    read(witness);
    witnessColor_ = witness.colourInherited ? 255 : witness.colour;
    witnessPen_ = witness.penInherited ? 255 : witness.pen;
    if (!witness.colourInherited) leaderColor_ = witness.colour;
    if (!witness.penInherited) leaderPen_ = witness.pen;
    g_array<ZVCoord> points;
    g_array<int> blanks;
    points.stream(s);
    blanks.stream(s);
    // A failed read may leave the arrays incomplete, so the points are not turned round or stored
    // after one.
    if (!s.ok()) return;
    g_array<ZVCoord> turned(points.rbegin(), points.rend());
    g_array<int> gaps;
    // Segment b joins points b and b + 1. With n points reversed it becomes segment n - 2 - b: of
    // four points, blank 0 turns into 2, while blank 1 stays 1.
    for (int b : blanks) gaps.push_back(static_cast<int>(points.size()) - 2 - b);
    leader_.SetValues(turned, &gaps);
    // The arrow record follows the points in the stream, which is why it is not read together with
    // the witness record.
    read(arrow);
    arrowColor_ = arrow.colourInherited ? 255 : arrow.colour;
    arrowPen_ = arrow.penInherited ? 255 : arrow.pen;
    // One colour or pen that is not inherited is enough to switch the component attributes on.
    useComponentAttributes_ =
        !(witness.colourInherited && witness.penInherited && arrow.colourInherited && arrow.penInherited);
    ZVCoord tip;
    double angle = 0.0;
    s << tip << arrowheadDisplayed_ << arrowStyle_ << angle;
    ZVArrowhead head;
    head.SetValues(tip, angle);
    leader_.SetArrowhead(head);
    s << height_ << loc1_ << loc2_ << dispView_ << dispViewNumber_;
}

void ZVLdrWit::SetDispView(ZVDispView* view) {
    ZVStoreDispViewRef(view, dispView_, dispViewNumber_);
}

unsigned long ZVLdrWit::GetDispViewNumber() const {
    // The number is asked of the view itself while the pointer is set, so a renumbered view is
    // followed. The stored number serves only when the pointer is null.
    if (const ZVDispView* view = dispView_.get()) return view->GetNumber();
    return dispViewNumber_;
}

// ---- attributes

void ZVLdrWit::SetAttrib(const ZVEntityAttrib& attrib) {
    // The caller's attributes are copied, so forcing style and width to 1 does not reach back into
    // them.
    ZVEntityAttrib forced = attrib;
    forced.basic.style = 1;
    forced.basic.width = 1;
    ZVEntity::SetAttrib(forced);
}

void ZVLdrWit::SetAttrib(const ZVTextAttrib& attrib) {
    SetAttrib(attrib.entity);
    // The entity part is applied first through the other overload; this backup covers the
    // component fields, which change from here on.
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

// Plain forwarding, but declaring only the other overload would hide this one from callers that
// use the class directly.
void ZVLdrWit::GetNetAttrib(ZVEntityAttrib& attrib) const { ZVEntity::GetNetAttrib(attrib); }

void ZVLdrWit::GetNetAttrib(ZVBasicAttrib& attrib) const {
    ZVEntity::GetNetAttrib(attrib);
    // Set after the base call, which would otherwise overwrite them.
    attrib.style = 1;
    attrib.width = 1;
}

// Replaces points, blanks and arrowhead in one step; the arrow style and height are kept.
int ZVLdrWit::SetLeader(const ZVLeader& leader) {
    backup_geometry();
    leader_ = leader;
    UpdateAll();
    return 0;
}

void ZVLdrWit::SetArrowHeight(double height) {
    backup_geometry();
    height_ = height;
}

void ZVLdrWit::SetUseComponentAttributes(bool use) {
    backup_geometry();
    useComponentAttributes_ = use;
}

int ZVLdrWit::SetLeaderAttrib(const ZVBasicAttrib& a) {
    backup_geometry();
    // Only colour, pen and width have a component field; the style in the argument is not used.
    leaderColor_ = a.colour, leaderPen_ = a.pen, leaderWidth_ = a.width;
    return 0;
}

int ZVLdrWit::SetArrowAttrib(const ZVBasicAttrib& a) {
    backup_geometry();
    arrowColor_ = a.colour, arrowPen_ = a.pen, arrowWidth_ = a.width;
    return 0;
}

int ZVLdrWit::SetWitnessAttrib(const ZVBasicAttrib& a) {
    backup_geometry();
    witnessColor_ = a.colour, witnessPen_ = a.pen, witnessWidth_ = a.width;
    return 0;
}

void ZVLdrWit::SetArrowStyle(unsigned char style) {
    backup_geometry();
    ZVCoord before;
    // Measured while arrowStyle_ still holds the old style, since this is where the line meets the
    // arrowhead now.
    leader_.GetArrowhead().GetLeaderPos(arrowStyle_, height_, before);
    const bool firstBlank = leader_.IsBlank(0);
    arrowStyle_ = style;
    // A witness line records the style but keeps its points, as it has no arrowhead to meet.
    if (!arrowheadDisplayed_) return;
    leader_.AlignArrow();
    ZVCoord after, opposite;
    leader_.GetArrowhead().GetLeaderPos(style, height_, after);
    // Both styles attach at the same place, so the polyline already fits.
    if (ZVMath::Distance(before, after, nullptr) <= kTiny) return;
    if (!firstBlank) {
        leader_.GetArrowhead().GetOppositeLeaderPos(style, height_, opposite);
        // When the two ends of the arrowhead coincide there is no stretch to hide, and no point is
        // added.
        if (ZVMath::Distance(after, opposite, nullptr) > kTiny) {
            // Points P0, P1 become P0, after, P1, and segment 0 between P0 and the new point is
            // then blanked. Inserting first matters: blanking before it would hide the original
            // segment.
            leader_.InsertPoint(1, after);
            leader_.AddBlank(0);
        }
    } else if (leader_.GetNumPoints() > 1) {
        // The first segment is already hidden, so moving its far end is enough. Inserting again
        // would add a point at each change of style.
        leader_.SetPoint(1, after);
    }
}

// ---- display, transforms, burst

int ZVLdrWit::AddToHDB(bool ref) {
    // A reference draws nothing of its own.
    if (ref) return 0;
    const int result = ZVEntity::AddToHDB(false);
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    ZVGraphicsDB& db = gfx::DB();
    db.SetHeuristics("no backplane cull");
    db.SetCallback("draw segment tree=ViewDependant");
    db.SetCallback("select segment=ViewDepSelect");
    db.SetRenderingOptions("no lighting");
    db.SetVisibility("faces=on, lights=off");
    if (GetLayout()) HC_Draw_On_Top();
    // Number 0 stands for no view, and then no index is written.
    if (const unsigned long view = GetDispViewNumber(); view != 0)
        db.SetUserIndex(kDispViewIndex, ZVGUserValue::Int(static_cast<long long>(view)));
    // Each component in its colour-and-pen subsegment (or the line's own segment).
    const auto drawIn = [&](unsigned char colour, unsigned char pen, const auto& draw) {
        const long key = OpenColorPenSegment(useComponentAttributes_, colour, pen);
        // With no key, or one that cannot be opened, the component is drawn straight into the
        // line's own segment. The result is kept so that only a segment opened here is closed
        // again.
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        draw();
        if (opened) db.CloseSegment();
    };
    if (arrowheadDisplayed_) {
        // The qualified call draws the polyline alone, leaving the arrowhead to the next call with
        // its own colour and pen.
        drawIn(leaderColor_, leaderPen_, [&] { (void)leader_.ZVWitness::AddToHDB(); });
        drawIn(arrowColor_, arrowPen_, [&] { (void)leader_.AddArrowheadToHDB(arrowStyle_, height_); });
    } else {
        drawIn(witnessColor_, witnessPen_, [&] { (void)leader_.ZVWitness::AddToHDB(); });
    }
    return result;
}

int ZVLdrWit::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                    std::vector<ZVCoord>* points2) {
    // A rigid move is left to the base class, and leader_ keeps its values.
    if (type == ZVS::Rigid) return ZVEntity::XForm(m, type, points, points2);
    backup_geometry();
    // A local point goes out to the world (net), through m, and back into the line's own
    // coordinates (the inverse of net), which stay as they are.
    ZVMatrix net;
    GetNetMatrix(net);
    // With net a shift by 10 along x and m a doubling about the world origin, local x = 1 goes to
    // 11, then 22, and comes back as 12.
    ZVMatrix local = net;
    local *= m;
    local /= net;
    leader_.XForm(local);
    UpdateAll();
    return 0;
}

bool ZVLdrWit::InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const {
    // One point inside is enough. A segment that crosses the box with both ends outside does not
    // count, and a line without points is never inside.
    for (const ZVCoord& local : leader_.GetPoints()) {
        ZVCoord w = local;
        ToWorld(w);
        if (ZVEntity::InBox(w, axes, polygon)) return true;
    }
    return false;
}

int ZVLdrWit::BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) {
    // The move is worked out on a copy, so that no backup is taken when nothing lies inside.
    g_array<ZVCoord> points = leader_.GetPoints();
    bool moved = false;
    for (ZVCoord& p : points) {
        ZVCoord w = p;
        ToWorld(w);
        if (!ZVEntity::InBox(w, axes, polygon)) continue;
        // The offset is in world coordinates and must be added before the point goes back to local
        // ones.
        w += offset;
        FromWorld(w);
        p = w;
        moved = true;
    }
    // The arrowhead holds its own tip apart from the points, so it is tested and moved separately.
    ZVCoord tip = leader_.GetTip();
    ToWorld(tip);
    const bool tipInside = ZVEntity::InBox(tip, axes, polygon);
    if (!moved && !tipInside) return 0;
    backup_geometry();
    for (unsigned i = 0; i < points.size(); ++i) leader_.SetPoint(i, points[i]);
    if (tipInside) {
        tip += offset;
        FromWorld(tip);
        leader_.SetTip(tip);
    }
    // Aligned last, when both the points and the tip have their new places.
    leader_.AlignArrow();
    UpdateAll();
    return 0;
}

int ZVLdrWit::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    ZVStore* store = molecule();
    // A line outside a store has nowhere to create the pieces, so the set stays as it was.
    if (!store) return 0;
    ZVEntityAttrib attrib;
    GetNetAttrib(attrib);
    zv_ptr_set<ZVEntity> made;
    // The pieces are made from the line's drawn segment and take its net attributes.
    GetTextGeometry(*store, GetSegmentKey(false), 0, attrib, made);
    for (auto it = made.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) pieces.insert(e);
    return 0;
}

// ---- reports and export

std::string ZVLdrWit::GetTypeString() const { return ZVWinApp::LoadString(327); }

int ZVLdrWit::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVEntity::AddToTree(node, item);
    leader_.AddToTree(node, item);
    return 0;
}

int ZVLdrWit::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVEntity::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    const g_array<ZVCoord>& points = leader_.GetPoints();
    // Two numbers per point, x and y, so three points give adPoints[6]; z is not exported.
    std::string out = "CLEAR adPoints\nDOUBLE adPoints[0]\nARRAY adPoints[" + std::to_string(2 * points.size()) +
                      "] = { \\";
    for (std::size_t i = 0; i < points.size(); ++i) {
        out += "\n\t" + FormatMacroNumber(points[i].x(), 0) + ", " + FormatMacroNumber(points[i].y(), 0);
        // A trailing backslash continues the statement on the next line, and the last point closes
        // the brace instead.
        out += i + 1 < points.size() ? ", \\" : "}\n\n";
    }
    // Without points the loop never runs, so the brace is closed here.
    if (points.empty()) out += "}\n\n";
    const ZVLevel* level = GetLevel();
    // The group is written as two numbers, the part above the low byte and the low byte: 515 gives
    // 2 and 3.
    out += "LEADERWIT adPoints, " + std::to_string(arrowheadDisplayed_ ? static_cast<int>(arrowStyle_) : -1) + ", " +
           FormatMacroNumber(height_, 0) + ", 9, " + (level ? level->GetZVMLLevelName() : std::string()) + ", " +
           std::to_string(GetNetColor()) + ", " + std::to_string(GetGroup() >> 8) + ", " +
           std::to_string(GetGroup() & 0xFF) + ", " + std::to_string(GetNetPen()) + "\n\n";
    // The statement has no field for blank segments (a leader whose line starts behind its
    // arrowhead has one): they follow on the line's handle.
    const g_array<int>& blanks = leader_.GetBlanks();
    // LASTENT takes the most recently made entity, so this block must directly follow the
    // LEADERWIT statement.
    if (!blanks.empty()) {
        out += "CLEAR anBlanks\nINT anBlanks[0]\nARRAY anBlanks[" + std::to_string(blanks.size()) + "] = {";
        for (std::size_t i = 0; i < blanks.size(); ++i) out += (i ? ", " : "") + std::to_string(blanks[i]);
        out += "}\n\nCLEAR hLeader\nHENTITY hLeader\nLASTENT hLeader\nLEADERBLANKS hLeader, anBlanks\n\n";
    }
    file->WriteString(out);
    return -1;
}
