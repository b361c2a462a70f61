/*
 * Holds what text entities share: character attributes, the four corners of the text box, an
 * optional base location and the display view. The corners are in the text's own coordinates, and
 * the entity's matrix places them in the world. Setters that alter the look back up the old state,
 * assign, and let Changed measure the box again where needed and redraw. A base location drives
 * the matrix: SetBaseLoc attaches it, and Update then shifts the text onto its point. Following a
 * location can end the text itself, so code that calls Update tests is_ghost before going on.
 */
#include "entities/text/ZVText.h"

#include "base/ZVNumText.h"
#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayAttributes.h"
#include "entities/curves/ZVTextGeometry.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVNumberedValues.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVStandardViews.h"
#include "entities/planes/ZVDispViewRef.h"
#include "entities/text/ZVTextMoves.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>

namespace {

namespace gfx = zv_entity_graphics;

// The drafting set-up of a text's segment is there: its callbacks, set with the rest of it (and
// gone with the rest when its attributes are flushed).
bool HasDraftingSetUp(const ZVGAttributes* a) {
    if (!a) return false;
    const auto has = [a](const char* stage, const char* name) {
        const auto it = a->callbacks.find(stage);
        return it != a->callbacks.end() && it->second == name;
    };
    return has("draw segment tree", "ViewDependant") && has("select segment", "ViewDepSelect") &&
           has("select 3d text", "SelectText");
}

constexpr int kDispViewIndex = 1;  // user index of the segment: the display view it shows in

// Sets or removes the segment's display-view index, when the text is in the display tree.
void SetViewIndex(const ZVBase* text, unsigned long number) {
    // Key 0 means the text has no segment yet. Nothing is lost by returning, since AddToHDB enters
    // the view number when it builds the display.
    if (text->GetSegmentKey(false) == 0) return;
    ZVBase::Segment segment(text, false);
    if (!segment.IsOpen()) return;
    if (number != 0) gfx::DB().SetUserIndex(kDispViewIndex, ZVGUserValue::Int(static_cast<long long>(number)));
    else gfx::DB().UnsetUserIndex(kDispViewIndex);
}

// 255 marks a component without a value of its own, which then counts as having the entity's; a
// colour of 64 or a pen of 0 or 9 ends up as 255.
unsigned char ComponentColour(unsigned char colour) { return colour <= 63 ? colour : 255; }
unsigned char ComponentPen(unsigned char pen) { return pen >= 1 && pen <= 8 ? pen : 255; }

}  // namespace

ZVText::ZVText() = default;

ZVText::ZVText(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m, ZVLocation* base, ZVDispView* view)
    : zv_stored(parent, attrib.entity, m) {
    // Only the pointer is stored here; OnAddToDocument attaches the location later, when it finds
    // that its parent is not this text.
    base_ = base;
    // This measures the box with ZVText's own UpdateTextBox, because an override in a derived
    // class is not reached while the base constructor runs. A derived class has to measure its
    // text itself once its members are set.
    SetAttrib(attrib);
    SetDispView(view);
}

ZVText::ZVText(const ZVTextAttrib& attrib, std::uint32_t id, const ZVMatrix& m, ZVDispView* view, ZVLocation* base,
               ZVBase* parent)
    : zv_stored(attrib.entity, id, m, parent) {
    (void)SetBaseLoc(base);
    SetAttrib(attrib);
    SetDispView(view);
}

// One sequence serves both reading and writing, so the order of the values is the stored layout,
// and a new value needs a new type version with a default for older ones.
void ZVText::stream(g_stream& s) {
    ZVEntity::stream(s);
    const unsigned version = s.type_version(Type);
    s << font_ << justification_ << path_ << horzAlign_ << vertAlign_;
    if (version == 1) {
        s << height_;
        // Version 1 has no component values. The arrow takes the text height, and 255 makes each
        // component fall back on the entity's colour and pen. The test keeps a write from altering
        // the members.
        if (s.is_reading()) {
            arrowHeight_ = height_;
            useComponentAttributes_ = false;
            arrowStyle_ = 0;
            arrowColor_ = arrowPen_ = arrowWidth_ = 255;
            leaderColor_ = leaderPen_ = leaderWidth_ = 255;
            witnessColor_ = witnessPen_ = witnessWidth_ = 255;
        }
    } else {
        s << useComponentAttributes_ << arrowColor_ << arrowPen_ << arrowWidth_ << leaderColor_ << leaderPen_
          << leaderWidth_ << witnessColor_ << witnessPen_ << witnessWidth_ << arrowStyle_ << arrowHeight_ << height_;
    }
    s << aspect_ << angle_ << lineSpacing_ << slant_;
    if (version >= 2) s << supSubScale_;
    else if (s.is_reading()) supSubScale_ = 0.5;
    s << mirrored_ << filled_ << underlined_ << strikeThrough_ << leaderSide_ << dispView_ << dispViewNumber_;
    s << upperLeft_ << upperRight_ << lowerLeft_ << lowerRight_ << base_;
}

void ZVText::initialize() {
    ZVEntity::initialize();
    ZVLocation* base = base_.get();
    if (!base) return;
    // Attached again as when it was set: the location reports to the text, which follows it.
    if (SetBaseLoc(base) == 0) return;
    // The text went with its location: nothing half-read may stay, so the whole read is abandoned.
    if (!is_ghost()) g_forget(this);
    throw g_error(kZVInvalid, "A text could not follow its base location again when it was read.");
}

// The order matters: the entity joins first, then the location is attached, and only then does the
// location join. Attaching runs Update, which may drop the location, so base_ is read again
// afterwards instead of using the earlier pointer.
bool ZVText::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVEntity::OnAddToDocument(doc)) return false;
    ZVLocation* base = base_.get();
    if (!base) return true;
    // Made with its location outside the store: attached now, so that the text follows it.
    if (base->Parent() != this && SetBaseLoc(base) != 0) return false;
    if (ZVLocation* kept = base_.get()) kept->OnAddToDocument(doc);
    return !is_ghost();
}

void ZVText::Update(const ZVBase* changed) {
    ZVLocation* base = base_.get();
    // Null for `changed` means to follow the base whatever happened; a notice from another object
    // is ignored.
    if (!base || (changed && changed != base)) return;
    ZVCoord p;
    const ZVLocation::Result status = base->GetCoord(p);
    ZVCoord move(0, 0, 0);
    if (status == ZVLocation::Valid) {
        // In the text's own coordinates the point is exactly the shift still needed. With an
        // unrotated origin at (10, 0, 0) and a base at (12, 3, 0), the local point (2, 3, 0) moves
        // the origin to (12, 3, 0).
        FromWorld(p);
        move = p;
    } else if (status == ZVLocation::Lost) {
        // A lost location is given up and the text stays where it is, as the move is still zero.
        // Clearing the pointer keeps the test below from reading a forgotten object.
        g_forget(base);
        base = nullptr;
    }
    // A text keeps only associative base locations: a fixed point is its matrix already.
    if (base && &base->type() == &ZVLocation::Type) g_forget(base);
    ZVMatrix m = GetMatrix();
    m.TranslateLocal(move);
    SetMatrix(m);
    UpdateAll();
}

int ZVText::AddToHDB(bool ref) {
    // A reference display adds nothing and reports success.
    if (ref) return 0;
    // The entity display makes the segment; the drafting set-up goes on it.
    const int result = ZVEntity::AddToHDB(false);
    {
        Segment segment(this, false);
        if (segment.IsOpen()) {
            ZVGraphicsDB& db = gfx::DB();
            // A display drawn again in place keeps its set-up, the same every time: it is set once.
            if (!HasDraftingSetUp(db.Attributes(db.OpenKey()))) {
                db.SetCallback("draw segment tree=ViewDependant");
                db.SetCallback("select segment=ViewDepSelect");
                db.SetCallback("select 3d text=SelectText");
                db.SetHeuristics("no backplane cull, concave polygons, intersecting polygons, polygon crossings, "
                                 "no polygon handedness");
                db.SetRenderingOptions("no lighting");
                db.SetVisibility("faces=on, lights=off");
            }
            if (GetLayout()) HC_Draw_On_Top();
            // This stays outside the once-only set-up because the view can change between
            // displays. Number 0 means no particular view and enters no index.
            if (const unsigned long view = GetDispViewNumber(); view != 0)
                db.SetUserIndex(kDispViewIndex, ZVGUserValue::Int(static_cast<long long>(view)));
        }
    }
    return result;
}

std::string ZVText::GetTypeString() const { return ZVWinApp::LoadString(342); }

// ---- drag and burst

Events ZVText::Move(const ZVCoord& pick) { return ZVTextMoves::Run(*this, pick); }

int ZVText::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    // Without a store there is nothing to own the new pieces, so the set stays as it was.
    ZVStore* store = molecule();
    if (!store) return 0;
    ZVEntityAttrib attrib;
    GetNetAttrib(attrib);
    // What the text shows, as plain entities with the text's attributes (colour and pen marks of
    // the component subsegments win).
    zv_ptr_set<ZVEntity> made;
    GetTextGeometry(*store, GetSegmentKey(false), 0, attrib, made);
    for (auto it = made.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) pieces.insert(e);
    return 0;
}

// ---- attributes

void ZVText::SetAttrib(const ZVEntityAttrib& attrib) {
    // Style and width are forced to 1 whatever is asked for. GetNetAttrib for basic attributes
    // forces the same two, so an inherited value does not show through either.
    ZVEntityAttrib forced = attrib;
    forced.basic.style = 1;
    forced.basic.width = 1;
    ZVEntity::SetAttrib(forced);
}

void ZVText::SetAttrib(const ZVTextAttrib& attrib) {
    // The box comes last because its size depends on the height, font and spacing set just before.
    SetAttrib(attrib.entity);
    SetLocalAttrib(attrib);
    UpdateTextBox();
}

void ZVText::SetLocalAttrib(const ZVTextAttrib& a) {
    // The backup must precede the first assignment, or the undo image would already hold new
    // values.
    backup_geometry();
    height_ = a.height;
    aspect_ = a.aspect;
    angle_ = a.angle;
    lineSpacing_ = a.lineSpacing;
    justification_ = a.justification;
    path_ = a.path;
    horzAlign_ = a.horzAlign;
    vertAlign_ = a.vertAlign;
    leaderSide_ = a.leaderSide;
    slant_ = a.slant;
    supSubScale_ = a.supSubScale;
    mirrored_ = a.mirrored;
    filled_ = a.filled;
    underlined_ = a.underlined;
    strikeThrough_ = a.strikeThrough;
    font_ = a.font;
    useComponentAttributes_ = a.useComponentAttributes;
    // The three component sets go through their setters so that out-of-range colours and pens
    // become 255.
    SetWitnessAttrib(a.witness);
    SetArrowAttrib(a.arrow);
    SetLeaderAttrib(a.leader);
    arrowStyle_ = a.arrowStyle;
    arrowHeight_ = a.arrowHeight;
}

void ZVText::GetAttrib(ZVTextAttrib& a) const {
    GetNetAttrib(a.entity);
    a.height = height_;
    a.aspect = aspect_;
    a.angle = angle_;
    a.lineSpacing = lineSpacing_;
    a.justification = justification_;
    a.path = path_;
    a.horzAlign = horzAlign_;
    a.vertAlign = vertAlign_;
    a.leaderSide = leaderSide_;
    a.slant = slant_;
    a.supSubScale = supSubScale_;
    a.mirrored = mirrored_;
    a.filled = filled_;
    a.underlined = underlined_;
    a.strikeThrough = strikeThrough_;
    a.font = font_;
    a.useComponentAttributes = useComponentAttributes_;
    a.witness.colour = witnessColor_;
    a.witness.width = witnessWidth_;
    a.witness.pen = witnessPen_;
    a.arrow.colour = arrowColor_;
    a.arrow.width = arrowWidth_;
    a.arrow.pen = arrowPen_;
    a.leader.colour = leaderColor_;
    a.leader.width = leaderWidth_;
    a.leader.pen = leaderPen_;
    a.arrowStyle = arrowStyle_;
    a.arrowHeight = arrowHeight_;
}

void ZVText::GetNetAttrib(ZVEntityAttrib& attrib) const { ZVEntity::GetNetAttrib(attrib); }

void ZVText::GetNetAttrib(ZVBasicAttrib& attrib) const {
    ZVEntity::GetNetAttrib(attrib);
    attrib.style = 1;
    attrib.width = 1;
}

void ZVText::SetUseComponentAttributes(bool use) {
    backup_geometry();
    useComponentAttributes_ = use;
}

ZVLocation* ZVText::GetBaseLoc() const { return base_.get(); }

void ZVText::GetTextBox(ZVCoord& upperLeft, ZVCoord& upperRight, ZVCoord& lowerLeft, ZVCoord& lowerRight) const {
    upperLeft = upperLeft_;
    upperRight = upperRight_;
    lowerLeft = lowerLeft_;
    lowerRight = lowerRight_;
}

// Call this after the new value is stored. Pass true for values that alter the box corners, such
// as height or font, and false for those that only alter the drawing; the box must be right before
// UpdateAll redraws.
void ZVText::Changed(bool textBox) {
    if (textBox) UpdateTextBox();
    UpdateAll();
}

void ZVText::SetHeight(double height) {
    // An equal value returns before the backup, so it costs neither an undo step nor a redraw. The
    // other setters with this test work the same way.
    if (height == height_) return;
    backup_geometry();
    height_ = height;
    Changed(true);
}

void ZVText::SetAspect(double aspect) {
    if (aspect == aspect_) return;
    backup_geometry();
    aspect_ = aspect;
    Changed(true);
}

void ZVText::SetLineSpacing(double spacing) {
    if (spacing == lineSpacing_) return;
    backup_geometry();
    lineSpacing_ = spacing;
    Changed(true);
}

void ZVText::SetSlant(double slant) {
    if (slant == slant_) return;
    backup_geometry();
    slant_ = slant;
    Changed(true);
}

void ZVText::SetTextAngle(double angle) {
    if (angle == angle_) return;
    backup_geometry();
    // The stored angle is the normalised one, so reading it back may give a different number from
    // the one passed in.
    angle_ = ZVMath::Normalize(angle);
    Changed(true);
}

void ZVText::SetPath(unsigned char path) {
    if (path == path_) return;
    backup_geometry();
    path_ = path;
    Changed(true);
}

void ZVText::SetFont(const char* font) {
    backup_geometry();
    // A null font name is stored as an empty string.
    font_ = font ? font : "";
    Changed(true);
}

void ZVText::SetArrowHeight(double height) {
    if (height == arrowHeight_) return;
    backup_geometry();
    arrowHeight_ = height;
    Changed(false);
}

void ZVText::SetLeaderSide(unsigned char side) {
    if (side == leaderSide_) return;
    backup_geometry();
    leaderSide_ = side;
    Changed(false);
}

void ZVText::SetJustification(unsigned char justification) {
    if (justification == justification_) return;
    backup_geometry();
    justification_ = justification;
    Changed(false);
}

void ZVText::SetMirrored(bool mirrored) {
    if (mirrored == mirrored_) return;
    backup_geometry();
    mirrored_ = mirrored;
    Changed(false);
}

void ZVText::SetUnderlined(bool underlined) {
    if (underlined == underlined_) return;
    backup_geometry();
    underlined_ = underlined;
    Changed(false);
}

void ZVText::SetSupSubScale(double scale) {
    backup_geometry();
    supSubScale_ = scale;
    Changed(false);
}

void ZVText::SetStrikeThrough(bool strikeThrough) {
    if (strikeThrough == strikeThrough_) return;
    backup_geometry();
    strikeThrough_ = strikeThrough;
}

void ZVText::SetFilled(bool filled) {
    if (filled == filled_) return;
    backup_geometry();
    filled_ = filled;
}

void ZVText::SetArrowStyle(unsigned char style) {
    backup_geometry();
    arrowStyle_ = style;
}

void ZVText::SetWitnessAttrib(const ZVBasicAttrib& attrib) {
    backup_geometry();
    witnessColor_ = ComponentColour(attrib.colour);
    witnessPen_ = ComponentPen(attrib.pen);
}

void ZVText::SetLeaderAttrib(const ZVBasicAttrib& attrib) {
    backup_geometry();
    leaderColor_ = ComponentColour(attrib.colour);
    leaderPen_ = ComponentPen(attrib.pen);
}

void ZVText::SetArrowAttrib(const ZVBasicAttrib& attrib) {
    backup_geometry();
    arrowColor_ = ComponentColour(attrib.colour);
    arrowPen_ = ComponentPen(attrib.pen);
}

// ---- display view

void ZVText::SetDispView(unsigned number) {
    // The same number may be skipped only when no view object is set. A stored view takes
    // precedence over the number, so it has to be dropped even if the numbers agree.
    if (number == dispViewNumber_ && !dispView_.get()) return;
    backup();
    dispView_ = nullptr;
    // Standard views run from 1 to 8; anything else, such as 9, is stored as 0, meaning none.
    dispViewNumber_ = number >= 1 && number <= 8 ? number : 0;
    SetViewIndex(this, GetDispViewNumber());
}

void ZVText::SetDispView(ZVDispView* view) {
    // Null is not cut short, because a standard view number may still be set when there is no view
    // object.
    if (view && view == dispView_.get()) return;
    backup();
    ZVStoreDispViewRef(view, dispView_, dispViewNumber_);
    SetViewIndex(this, GetDispViewNumber());
}

ZVDispView* ZVText::GetDispView() const {
    // A view object wins over the number, and with neither the result is null.
    if (ZVDispView* view = dispView_.get()) return view;
    return dispViewNumber_ >= 1 && dispViewNumber_ <= 8 ? ZVStandardViews::DispView(dispViewNumber_) : nullptr;
}

unsigned long ZVText::GetDispViewNumber() const {
    // The number is asked of the view each time, so it follows the view if that is renumbered.
    if (const ZVDispView* view = dispView_.get()) return view->GetNumber();
    return dispViewNumber_;
}

// ---- base location and leaders

int ZVText::SetBaseLoc(ZVLocation* location) {
    // Not in a store yet (still being made): the pointer is all there is to set.
    if (!molecule()) {
        base_ = location;
        return 0;
    }
    backup();
    base_ = location;
    // Detaching leaves the text where its matrix last put it.
    if (!location) return 0;
    (void)location->Reparent(this);
    // The location is already this text's child here, and Update now moves the text onto it. The
    // ghost test must come straight after, before any member is used again.
    Update(location);
    if (is_ghost()) return kZVInvalid;
    if (ZVLocation* base = base_.get(); base && &base->type() == &ZVLocation::Type) base_ = nullptr;
    UpdateAll();
    return 0;
}

// Tells whether the text or one of its leader tips lies nearest to a world point. The result is 0
// for the text and i + 1 for leader i, and `point` is replaced by the text's origin or that tip,
// in world coordinates. With no leaders, `point` is left untouched.
unsigned long ZVText::NearestLeaderPoint(const g_array<ZVLeader>& leaders, ZVCoord& point) const {
    if (leaders.empty()) return 0;
    ZVCoord p = point;
    FromWorld(p);
    // Depth is dropped so that distances are measured in the plane of the text. The tips are
    // compared by x and y alone for the same reason.
    p.z(0);
    ZVCoord ul = upperLeft_, lr = lowerRight_, ll = lowerLeft_;
    ul.z(0);
    lr.z(0);
    ll.z(0);
    // The box with its lower-left corner at the origin and its bottom edge along +X.
    const double a = -ZVMath::atan3(lr.y() - ll.y(), lr.x() - ll.x());
    // Turning by minus the bottom edge's angle makes the inside test a plain range check even for
    // slanted text.
    auto turned = [&](const ZVCoord& q) {
        const double x = q.x() - ll.x(), y = q.y() - ll.y();
        return ZVCoord(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a), 0);
    };
    const ZVCoord box = turned(p);
    const double w = turned(lr).x(), h = turned(ul).y();
    const bool insideX = box.x() >= 0 && box.x() <= w, insideY = box.y() >= 0 && box.y() <= h;
    ZVCoord origin(0, 0, 0);
    ToWorld(origin);
    if (insideX && insideY) {
        point = origin;
        return 0;
    }
    // The distance to the box is taken per axis and is 0 on an axis where the point lies within
    // the range. For a box 4 wide and 1 high, the point (6, 2) gives dx 2 and dy 1, so a squared
    // distance of 5.
    double dx = 0, dy = 0;
    if (!insideX) dx = box.x() < 0 ? box.x() : box.x() - w;
    if (!insideY) dy = box.y() < 0 ? box.y() : box.y() - h;
    double best = dx * dx + dy * dy;
    unsigned long index = 0;
    ZVCoord bestPoint;
    for (std::size_t i = 0; i < leaders.size(); ++i) {
        const ZVCoord& tip = leaders[i].GetTip();
        const double ex = tip.x() - p.x(), ey = tip.y() - p.y();
        const double d = ex * ex + ey * ey;
        // The strict comparison settles ties for the text first, then for the leader that comes
        // earlier. Squared distances are enough, as only their order counts.
        if (d < best) {
            best = d;
            index = static_cast<unsigned long>(i + 1);
            bestPoint = tip;
        }
    }
    if (index == 0) {
        point = origin;
        return 0;
    }
    // Tips are held in the text's own coordinates, so the chosen one is converted on the way out.
    ToWorld(bestPoint);
    point = bestPoint;
    return index;
}

int ZVText::GetTextCenter(ZVCoord& out) const {
    // The midpoint of a diagonal is the centre at any text angle. The result is in the text's own
    // coordinates, not the world's.
    out = ZVCoord((upperLeft_.x() + lowerRight_.x()) / 2, (upperLeft_.y() + lowerRight_.y()) / 2, upperLeft_.z());
    return 0;
}

void ZVText::OffsetTextBox(const ZVCoord& delta) {
    // Only the corners shift; the matrix, and so the text's origin, stays.
    backup();
    upperLeft_ += delta;
    upperRight_ += delta;
    lowerLeft_ += delta;
    lowerRight_ += delta;
}

void ZVText::SetTextBox(const ZVCoord& upperLeft, const ZVCoord& upperRight, const ZVCoord& lowerLeft,
                        const ZVCoord& lowerRight) {
    backup();
    upperLeft_ = upperLeft;
    upperRight_ = upperRight;
    lowerLeft_ = lowerLeft;
    lowerRight_ = lowerRight;
}

// Finds on which side of the other text's box the world point lies and stores that side as this
// text's stacking alignment. The box's two diagonals split the plane into four: 1 above, 2 right,
// 3 below and 4 left.
void ZVText::ComputeStackingAlign(ZVText* other, ZVCoord point) {
    if (!other) return;
    other->FromWorld(point);
    ZVCoord ul, ur, ll, lr;
    other->GetTextBox(ul, ur, ll, lr);
    const double a = -ZVMath::atan3(lr.y() - ll.y(), lr.x() - ll.x());
    auto turned = [&](const ZVCoord& q) {
        const double x = q.x() - ll.x(), y = q.y() - ll.y();
        return ZVCoord(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a), 0);
    };
    // In the turned frame these become fractions: fa runs from 0 at the left edge to 1 at the
    // right, and fb from 0 at the bottom to 1 at the top.
    const ZVCoord u = turned(ul), r = turned(lr), p = turned(point);
    const double across = r.x() - u.x(), up = u.y() - r.y();
    // A box without width or height stacks by the side the point lies on.
    const double fa = across != 0 ? (p.x() - u.x()) / across : (p.x() >= u.x() ? 2.0 : -1.0);
    const double fb = up != 0 ? (p.y() - r.y()) / up : (p.y() >= r.y() ? 2.0 : -1.0);
    unsigned char side = 0;
    // For a box 4 wide and 2 high, the point (5, 1) gives fa 1.25 and fb 0.5. fa is the larger and
    // exceeds 1 - fb, so the side is 2. The exact centre gives 3.
    if (fa >= fb) side = fa > 1 - fb ? 2 : 3;
    else side = fa > 1 - fb ? 1 : 4;
    SetStackingAlign(side);
}

// The vector is not used here. Null makes Update follow the base location unconditionally, which
// puts a text with a valid base back on it after a move.
void ZVText::UpdateVector(const ZVCoord&) { Update(nullptr); }

void ZVText::MoveBase(const ZVCoord& delta) {
    backup_matrix();
    ZVCoord local = delta;
    // The shift arrives in world directions, while TranslateLocal works along the text's own axes.
    VectorFromWorld(local);
    ZVMatrix m = GetMatrix();
    m.TranslateLocal(local);
    SetMatrix(m);
    // The vector passed on leads from the new origin back to the old one: a move of 5 along the
    // local X axis gives (-5, 0, 0).
    UpdateVector(ZVCoord(-local.x(), -local.y(), -local.z()));
    if (!is_ghost()) UpdateAll();
}

void ZVText::MoveBase(const ZVMatrix& frame, const ZVCoord& point) {
    backup_matrix();
    // The old origin must be taken before the matrix changes. The way back to it is then expressed
    // in the axes of the new frame.
    ZVCoord oldOrigin(0, 0, 0);
    ToWorld(oldOrigin);
    (void)SetNetMatrix(frame, true);
    TranslateTo(point);
    ZVCoord back = oldOrigin - point;
    VectorFromWorld(back);
    UpdateVector(back);
    if (!is_ghost()) UpdateAll();
}

int ZVText::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                  std::vector<ZVCoord>* points2) {
    // A rigid transform leaves the character size alone, so the entity's handling is enough. Types
    // outside Scale to Mirror change nothing.
    if (type == ZVS::Rigid) return ZVEntity::XForm(m, type, points, points2);
    if (type < ZVS::Scale || type > ZVS::Mirror) return 0;
    backup_geometry();
    // Three points stand for one character: its origin, its width along X and its height along Y.
    // Their transformed positions give the new frame and, for uneven transforms, the new size.
    ZVCoord o(0, 0, 0), x(aspect_ * height_, 0, 0), y(0, height_, 0);
    for (ZVCoord* p : {&o, &x, &y}) {
        ToWorld(*p);
        m.Multiply(*p);
    }
    ZVMatrix frame;
    // If the transformed points give no frame, the text keeps its matrix and size.
    if (ZVMath::MatrixThreePoints(o, x, y, frame) != 0) return 0;
    const double oldHeight = height_;
    if (type == ZVS::Scale) {
        const double s = std::fabs(m.GetScale());
        // A zero or infinite scale would ruin the height, so it is left out.
        if (s > 0 && std::isfinite(s)) height_ /= s;
    } else if (type == ZVS::NonUniform || type == ZVS::Project) {
        // Back in the new frame, the points show the size directly. A height of 2 with aspect 0.5
        // gives an X tip at 1; stretched to twice the width alone, the tip is at 2 and h stays 2,
        // so the aspect becomes 1.
        for (ZVCoord* p : {&o, &x, &y}) frame.Divide(*p);
        const double h = y.y() - o.y();
        if (h != 0 && std::isfinite(h)) {
            height_ = h;
            aspect_ = (x.x() - o.x()) / h;
        }
    }
    (void)SetNetMatrix(frame, false);
    // Arrowheads keep their proportion to the text: when the height goes from 2 to 3, an arrow
    // height of 4 becomes 6.
    if (height_ != oldHeight && oldHeight != 0) arrowHeight_ *= height_ / oldHeight;
    return 0;
}

int ZVText::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVEntity::Export(file, flag, option);
    // The arrays are written only for flag 0 and with a file; the entity's own export has run in
    // either case.
    if (flag != 0 || !file) return -1;
    auto n = [](double v) { return FormatMacroNumber(v, 0); };
    auto i = [](long long v) { return std::to_string(v); };
    // A macro reads these values by index, so their order is fixed: angle at 0, height at 1, on to
    // strike-through at 12. The array size must match the number of values.
    file->WriteString("CLEAR adTextAtt\nDOUBLE adTextAtt[0]\nARRAY adTextAtt[13] = {" + n(angle_) + ", " +
                      n(height_) + ", " + n(aspect_) + ", " + n(lineSpacing_) + ", " + n(slant_) + ", " +
                      i(justification_) + ", " + i(path_) + ", " + i(horzAlign_) + ", " + i(vertAlign_) + ", " +
                      i(mirrored_ ? 1 : 0) + ", " + i(filled_ ? 1 : 0) + ", " + i(underlined_ ? 1 : 0) + ", " +
                      i(strikeThrough_ ? 1 : 0) + "}\n\n");
    // The group is split into its high and low bytes, so 0x0305 is written as 3, 5.
    file->WriteString("CLEAR anEntAtt\nINT anEntAtt[0]\nARRAY anEntAtt[8] = {" + i(GetNetColor()) + ", 0, " +
                      i(GetNetPen()) + ", " + i(GetStyle()) + ", 1, " + i(GetGroup() >> 8) + ", " +
                      i(GetGroup() & 0xFF) + ", " + i(GetRefControl()) + "}\n\n");
    return -1;
}

long ZVText::GetWitnessSegment() const {
    return OpenColorPenSegment(useComponentAttributes_, witnessColor_, witnessPen_);
}

long ZVText::GetLeaderSegment() const {
    return OpenColorPenSegment(useComponentAttributes_, leaderColor_, leaderPen_);
}

long ZVText::GetArrowSegment() const { return OpenColorPenSegment(useComponentAttributes_, arrowColor_, arrowPen_); }

int ZVText::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem(type().class_name(), item);
    ZVEntity::AddToTree(node, row);
    // Bytes are widened to int so that they appear as numbers rather than characters.
    const auto byte = [&](const char* label, unsigned char v) { node->InsertItem(label, row, static_cast<int>(v)); };
    const auto flag = [&](const char* label, bool v) { node->InsertItem(label, row, v ? 1 : 0); };
    node->InsertItem("Font Name", row, font_.c_str());
    node->InsertItem("Text Height", row, height_);
    node->InsertItem("Text Aspect", row, aspect_);
    node->InsertItem("Text Angle", row, angle_);
    node->InsertItem("Line Spacing", row, lineSpacing_);
    node->InsertItem("Slant", row, slant_);
    node->InsertItem("Super/Sub script Scale", row, supSubScale_);
    byte("Justification", justification_);
    byte("Path", path_);
    flag("Mirrored", mirrored_);
    flag("Filled", filled_);
    flag("Underlined", underlined_);
    flag("Strike Through", strikeThrough_);
    byte("Horz Align", horzAlign_);
    byte("Vert Align", vertAlign_);
    byte("Leader Side", leaderSide_);
    node->InsertItem("Disp View Ptr", row, ZVDoctorNode::TreeText(dispView_.get()).c_str());
    node->InsertItem("Disp View", row, static_cast<unsigned long>(dispViewNumber_));
    node->AddToTree(upperLeft_, node->InsertItem("Upper Left", row));
    node->AddToTree(upperRight_, node->InsertItem("Upper Right", row));
    node->AddToTree(lowerLeft_, node->InsertItem("Lower Left", row));
    node->AddToTree(lowerRight_, node->InsertItem("Lower Right", row));
    node->AddNode(node->InsertItem("Base Location", row), base_.get());
    flag("Component Attributes", useComponentAttributes_);
    byte("Arrow Color", arrowColor_);
    byte("Arrow Pen", arrowPen_);
    byte("Leader Color", leaderColor_);
    byte("Leader Pen", leaderPen_);
    byte("Witness Color", witnessColor_);
    byte("Witness Pen", witnessPen_);
    return 0;
}

// Appends the text's properties to the entity's own report. `line` is the caller's running number,
// and it advances only for numeric entries, so a derived class can continue the numbering after
// this returns.
int ZVText::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    const auto add = [&](unsigned id, std::initializer_list<ZVTextArg> values) {
        std::string l = ZVWinApp::FormatString(id, values);
        // A message that already ends in a newline is not given a second one.
        if (l.empty() || l.back() != '\n') l += "\r\n";
        text += l;
    };
    // A number at its places (within 1e-8 of 0 shown as 0), published as the next numbered value.
    const auto number = [&](unsigned id, double v, int places) {
        if (std::fabs(v) <= 1e-8) v = 0;
        add(id, {zv::FormatFixed(v, places), line});
        // The value is published under the same number that the line above shows, so the increment
        // has to come last. The published value keeps its full precision, while the report shows
        // it rounded to `places`.
        ZVNumberedValues::Set(static_cast<unsigned>(line), v);
        ++line;
    };
    const auto word = [&](unsigned id, unsigned textId) { add(id, {ZVWinApp::LoadString(textId)}); };
    const auto yesNo = [&](unsigned id, bool v) { word(id, v ? 951 : 952); };
    const auto side = [](unsigned char v) -> unsigned { return v == 1 ? 950 : v == 2 ? 352 : 353; };
    add(9000, {font_});
    number(9002, height_, 7);
    number(9003, aspect_, 2);
    number(9004, ZVMath::Normalize(angle_) * ZVMath::RadToDeg, 7);
    number(9008, ZVMath::Normalize(slant_) * ZVMath::RadToDeg, 4);
    number(9042, supSubScale_, 4);
    number(9005, lineSpacing_, 4);
    // The limit keeps the string number within 953 to 956 for any stored path byte; the vertical
    // alignment below is held to 390 to 392 likewise.
    word(9007, 953 + std::min<unsigned>(path_, 3));
    word(9006, side(justification_));
    word(9013, side(horzAlign_));
    word(9014, 390 + std::min<unsigned>(vertAlign_, 2));
    yesNo(9009, mirrored_);
    yesNo(9010, filled_);
    yesNo(9051, useComponentAttributes_);
    const unsigned char colour = GetNetColor(), pen = GetNetPen();
    // A component marked 255 reports the entity's net value, so the user sees the colour or pen in
    // effect and not the marker.
    const auto own = [](unsigned char v, unsigned char net) { return static_cast<double>(v == 255 ? net : v); };
    number(9033, own(arrowColor_, colour), 0);
    number(9034, own(arrowPen_, pen), 0);
    number(9036, own(leaderColor_, colour), 0);
    number(9037, own(leaderPen_, pen), 0);
    number(9039, own(witnessColor_, colour), 0);
    number(9040, own(witnessPen_, pen), 0);
    return 0;
}
