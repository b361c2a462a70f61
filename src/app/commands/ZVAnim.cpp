/*
 * Draws the moving preview of an interactive command in a segment of its own and turns cursor
 * positions into a base point, rotation, scale and sizes. SmartPosBegin hangs the segment into the
 * display; SmartPosUpdate and SmartPosCompute measure the cursor in the animation's plane, store
 * what the mode asks for and end in DoCallback, where the command draws its picture anew. Objects
 * in the entity list are drawn beneath the same segment by callbacks that run when they join or
 * leave. The paths share key_, view_ with its inverse, and base_, so a change to view_ must also
 * renew viewInverse_.
 */
#include "app/commands/ZVAnim.h"

#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVMask.h"
#include "core/ZVMath.h"
#include "display/HBaseModel.h"
#include "display/HUtility.h"
#include "display/ZVDisplayAttributes.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVDisplayInsert.h"
#include "display/ZVModellingMatrix.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/object/ZVBase.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/detail/ZVEntityGraphics.h"

#include <cmath>
#include <numbers>
#include <unordered_map>

namespace {

// Scales and scale distances no larger than this are refused, so the matrix cannot collapse to a
// point and scaleDistance_ can be divided by.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51
constexpr const char* kCallbackName = "ZVAnim";
constexpr int kAnimIndex = 1;  // the user index that names the animation to its draw callback

// The live animations by their registry number. Unguarded: animations live on the one user
// interface thread, as the graphics tree's callbacks do.
std::unordered_map<long long, ZVAnim*>& Registry() {
    static std::unordered_map<long long, ZVAnim*> registry;
    return registry;
}
// Counts up and is not reused, so an index left in the graphics tree by a deleted animation finds
// nothing rather than a newer animation.
long long g_nextId = 0;

HPoint ToPoint(const ZVCoord& p) {
    return HPoint::FromDoubles(p.x(), p.y(), p.z());
}

bool Finite(const ZVCoord& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------

ZVAnim::ZVAnim(EventCallback callback, bool drawCallback, bool transform, bool spriting,
               PositionCallback position)
    : callback_(callback), position_(position), transform_(transform) {
    Init(drawCallback, spriting);
}

// A rotation that is not finite becomes 0, and a scale that is not finite or is practically zero
// becomes 1, because UpdateMatrix uses both without checking them.
ZVAnim::ZVAnim(const ZVMatrix& view, const ZVCoord& base, double rotation, double scale,
               EventCallback callback, bool drawCallback, bool transform, bool spriting,
               PositionCallback position)
    : view_(view),
      base_(base),
      rotation_(std::isfinite(rotation) ? rotation : 0.0),
      scale_(std::isfinite(scale) && std::fabs(scale) > kTiny ? scale : 1.0),
      callback_(callback),
      position_(position),
      transform_(transform) {
    Init(drawCallback, spriting);
    // Must follow Init, which creates the segment: without key_ there is nowhere to write the
    // matrix and UpdateMatrix returns at once.
    UpdateMatrix();
}

// The list callbacks and the registry entry are set up before the segments, so they exist even
// when a segment fails to open. No key is stored in that case, which is why the drawing methods
// test key_ first.
void ZVAnim::Init(bool drawCallback, bool spriting) {
    viewInverse_ = view_;
    viewInverse_.Invert();
    entities_.add_element_added_callback(&DisplayAddCallback, this, nullptr);
    entities_.add_element_removed_callback(&DisplayRemoveCallback, this, nullptr);
    id_ = ++g_nextId;
    Registry()[id_] = this;

    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment library("?Include Library");
    if (library.Key() == kZVGFailed) return;
    // Opened while the library segment is open, so it lies inside it. It comes into view when
    // Display or SmartPosBegin includes it somewhere in the displayed tree.
    ZVOpenSegment segment("");
    if (segment.Key() == kZVGFailed) return;
    key_ = segment.Key();
    if (spriting) {
        db.SetHeuristics("quick moves = spriting");
        HC_Draw_On_Top();
    } else {
        db.SetHeuristics("quick moves");
    }
    db.SetSelectability("everything = off");
    // The lock stops anything drawn beneath from switching selection on again, so the preview is
    // not picked in place of the model.
    db.SetRenderingOptions("attribute lock = selectability");
    {
        // Holds the marker and the dashed line that tie the cursor to the plane. Its attributes
        // are set just once, here; later updates flush its geometry alone so that these survive.
        ZVOpenSegment projection("projection");
        db.SetColorByIndex("geometry", 68);
        db.SetMarkerSymbol("/\\");
        db.SetLinePattern("- -");
        db.SetEdgePattern("- -");
    }
    if (callback_ && drawCallback) {
        RegisterCallback();
        db.SetCallback(std::string("draw segment tree = ") + kCallbackName);
        // The tree carries the registry number, not a pointer: the draw callback looks the
        // animation up and finds null once it has been destroyed.
        db.SetUserIndex(kAnimIndex, ZVGUserValue::Int(id_));
    }
}

ZVAnim::~ZVAnim() {
    // Comes first because emptying the list runs DisplayRemoveCallback, which needs key_ and the
    // segments still in place to find where the members were drawn.
    entities_.clear();
    Registry().erase(id_);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // The kind is asked before deleting, since the key may have gone already, for instance when
    // the whole tree was reset.
    if (key_ && db.KindOf(key_) == ZVGKeyKind::Segment) db.DeleteByKey(key_);
    if (smartPosKey_ && db.KindOf(smartPosKey_) == ZVGKeyKind::Segment) db.DeleteByKey(smartPosKey_);
    UpdateViews();
}

ZVAnim* ZVAnim::FromRegistryKey(long long id) {
    const auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

void ZVAnim::RegisterCallback() {
    // Per tree rather than once per program: a tree that was thrown away and started again
    // (ZVDisplayDB::Reset) has forgotten the name.
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (db.HasCallbackName(kCallbackName)) return;
    db.DefineCallbackName(kCallbackName, [](ZVGCallbackContext& ctx) {
        // A selection pass draws nothing, and neither does a segment without the user index.
        if (ctx.selecting) return true;
        const std::optional<ZVGUserValue> v = ctx.rendition.UserIndex(kAnimIndex);
        if (!v) return true;
        if (ZVAnim* anim = FromRegistryKey(v->AsInt())) anim->DoCallback(ctx.rendition, ctx.segment);
        return true;
    });
}

void ZVAnim::OnEvent(Events, const ZVCoord&, const zv_ptr<ZVEntity>&, const ZVDrawInst*, int, double) {}
void ZVAnim::OnEvent(int) {}

void ZVAnim::UpdateViews() const {
    if (doc_) doc_->UpdateTempDisplay();
}

// ---- transform -------------------------------------------------------------------------------

void ZVAnim::UpdateMatrix() {
    // The matrix is built from the stored view, scale, rotation and base on each call rather than
    // changed in place, so errors do not add up over many mouse moves. With transform_ off the
    // segment keeps the matrix it has.
    if (!transform_ || !key_) return;
    ZVMatrix m = view_;
    if (scale_ != 1.0) {
        const double s[9] = {scale_, 0, 0, 0, scale_, 0, 0, 0, scale_};
        m *= ZVMatrix(9, s);
    }
    if (rotation_ != 0.0) m.Rotate(ZVMath::Normalize(rotation_), ZVCoord(0, 0, 1));
    // A copy is converted to the construction plane; base_ itself stays in world coordinates, as
    // the cursor positions it is compared with.
    ZVCoord base = base_;
    if (doc_) doc_->WorldToCPlane(base);
    m.Translate(base);
    // The matrix goes into whichever segment is open, so the animation's own has to be opened
    // first.
    ZVOpenSegment open(key_);
    if (open.Key() != kZVGFailed) AddToHDB(m);
}

void ZVAnim::Transform(const ZVMatrix& m) {
    view_ *= m;
    // LocalOffset and the kTranslateX mode measure with the inverse, so it has to be renewed with
    // view_ before anything else is measured.
    viewInverse_ = view_;
    viewInverse_.Invert();
    UpdateMatrix();
}

// A world offset is turned into the axes of the construction plane, or used as it is without a
// document; any other offset is taken in the view matrix's own axes.
void ZVAnim::TranslateViewMat(const ZVCoord& offset, bool world) {
    ZVCoord v = offset;
    if (world) {
        if (doc_) doc_->VectorWorldToCPlane(v);
    } else {
        view_.VectorMultiply(v);
    }
    // Tested after the conversion, which catches both a bad offset and a conversion that gave one;
    // view_ is still unchanged here.
    if (!Finite(v)) return;
    view_.Translate(v);
    viewInverse_ = view_;
    viewInverse_.Invert();
    UpdateMatrix();
}

void ZVAnim::Translate(const ZVCoord& offset) {
    if (!Finite(offset)) return;
    base_ += offset;
    UpdateMatrix();
}

// The angles are summed without normalising or snapping, and the plain sum is returned;
// UpdateMatrix normalises it for the matrix alone. An angle that is not finite leaves the sum as
// it was.
double ZVAnim::Rotate(double angle) {
    if (std::isfinite(angle)) rotation_ += angle;
    UpdateMatrix();
    return rotation_;
}

double ZVAnim::Scale(double factor) {
    // The product is tested, not the factor, so a long run of small factors cannot shrink the
    // scale to nothing either. From 2, a factor of 3 gives 6, and a factor of 0 then leaves it at
    // 6. Negative factors pass.
    if (std::isfinite(factor) && std::fabs(scale_ * factor) > kTiny) scale_ *= factor;
    UpdateMatrix();
    return scale_;
}

// Puts the placement and the measured sizes back. The mode, rotation increment, scale distance,
// projection setting and entity list stay as they are.
void ZVAnim::Reset() {
    view_ = ZVMatrix();
    viewInverse_ = ZVMatrix();
    base_ = ZVCoord();
    rotation_ = 0.0;
    scale_ = 1.0;
    radius_ = length_ = width_ = height_ = 0.0;
    UpdateMatrix();
}

void ZVAnim::PlaceOnPlane(const ZVMatrix* plane, const ZVCoord& base) {
    if (plane) {
        // Must run before transform_ is switched off, since UpdateMatrix would then no longer
        // write the matrix to the segment. The plain projection matrix set afterwards makes
        // LocalOffset stop using the document's construction plane.
        Transform(*plane);
        transform_ = false;
        SetProjectionMatrix(ZVMatrix());
    }
    // Measuring starts from the new base at once. The drawn matrix takes it up at the next
    // UpdateMatrix, provided transform_ is still on.
    base_ = base;
}

// Gives the view moved by the base in world coordinates. Unlike the matrix UpdateMatrix draws
// with, it holds neither rotation nor scale, and the base is not converted to the construction
// plane.
void ZVAnim::GetMatrix(ZVMatrix& out) const {
    out = view_;
    out.Translate(base_);
}

// ---- settings --------------------------------------------------------------------------------

void ZVAnim::SetMode(int mode) {
    // A mode out of range is ignored and the current one stays.
    if (mode < 0 || mode > 8) return;
    if ((mode == kScale || mode == kRotateScale) && key_) {
        // The distance from the base point (the segment's origin) to the far side of what the
        // segment holds, measured without the transform the animation applies.
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        // Stays empty when the segment has no matrix of its own, so that none is unset or put back
        // below.
        std::optional<ZVGMatrix> saved;
        if (const ZVGAttributes* a = db.Attributes(key_)) saved = a->modelling;
        std::optional<ZVGBox> box;
        {
            ZVOpenSegment open(key_);
            if (saved) db.UnsetModellingMatrix();
            box = db.ExactExtents(key_);
            if (saved) db.SetModellingMatrix(*saved);
        }
        if (box && !box->Empty()) {
            double c2 = 0.0, d2 = 0.0;
            for (int i = 0; i < 3; ++i) {
                const double c = 0.5 * (box->min[i] + box->max[i]), d = box->max[i] - box->min[i];
                c2 += c * c;
                d2 += d * d;
            }
            // Distance to the box's centre plus half its diagonal, which no corner can exceed. A
            // box from (0,0,0) to (2,2,1) has its centre 1.5 away and a diagonal of 3, so the
            // distance is 1.5 + 1.5 = 3, and a cursor 3 from the base then means scale 1.
            const double distance = std::sqrt(c2) + 0.5 * std::sqrt(d2);
            if (std::isfinite(distance) && distance > kTiny) scaleDistance_ = distance;
        }
    }
    mode_ = mode;
}

// From here on this matrix takes precedence over the document's construction plane in LocalOffset
// and PlaneFrame. UpdateMatrix does not use it.
void ZVAnim::SetProjectionMatrix(const ZVMatrix& m) {
    projectionMatrix_ = m;
    projection_ = true;
}

void ZVAnim::SetScaleDistance(double distance) {
    // The fallback of 1 makes the scale equal to the cursor's distance from the base. A negative
    // distance is accepted and gives negative scales.
    scaleDistance_ = std::isfinite(distance) && std::fabs(distance) > kTiny ? distance : 1.0;
}

void ZVAnim::SetRotationIncrement(double increment) {
    // An increment of 0 switches snapping off; the sign is dropped because SnapRotation tests for
    // a positive value.
    increment_ = std::isfinite(increment) ? std::fabs(increment) : 0.0;
}

void ZVAnim::EnableSpriting(bool on) {
    if (!key_) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment open(key_);
    if (open.Key() == kZVGFailed) return;
    if (on) {
        db.SetHeuristics("quick moves = spriting");
        HC_Draw_On_Top();
    } else {
        db.SetHeuristics("quick moves");
        db.UnsetRenderingOptions("depth range");
        db.UnsetRenderingOptions("face displacement");
    }
}

// ---- measurements ----------------------------------------------------------------------------

ZVCoord ZVAnim::LocalOffset(const ZVCoord& cursor) const {
    // The offset from the base is taken out of the projection or construction plane, then out of
    // the view, which leaves it in the animation's own axes. It is treated as a direction, so
    // translations in the matrices play no part. Rotation and scale are not taken out: what is
    // measured from it is the absolute angle or scale, not a change to the current one.
    ZVCoord v = cursor - base_;
    if (projection_)
        projectionMatrix_.VectorDivide(v);
    else if (doc_)
        doc_->VectorWorldToCPlane(v);
    viewInverse_.VectorMultiply(v);
    return v;
}

double ZVAnim::SnapRotation(double rotation) const {
    // Rounds to the nearest multiple, halves upwards. With an increment of 15, a rotation of 52
    // gives floor(3.47 + 0.5) = 3 steps, or 45, and 53 gives 4 steps, or 60, before normalising.
    if (increment_ > 0.0) rotation = ZVMath::Normalize(increment_ * std::floor(rotation / increment_ + 0.5));
    return rotation;
}

// Distance in the plane, the height above it being dropped. A result that is not finite leaves the
// earlier radius in force. Like the other Compute methods, this stores a value without redrawing
// or updating the matrix.
double ZVAnim::ComputeRadius(const ZVCoord& cursor) {
    ZVCoord v = LocalOffset(cursor);
    v.z(0.0);
    const double r = v.Magnitude();
    if (std::isfinite(r)) radius_ = r;
    return radius_;
}

void ZVAnim::ComputeRect(const ZVCoord& cursor, double& length, double& width) {
    const ZVCoord v = LocalOffset(cursor);
    // Both sides change together or not at all. They keep their sign: a cursor at (-3, 2) gives
    // length -3 and width 2, which tells the quadrant the rectangle lies in.
    if (std::isfinite(v.x()) && std::isfinite(v.y())) {
        length_ = v.x();
        width_ = v.y();
    }
    length = length_;
    width = width_;
}

double ZVAnim::ComputeHeight(const ZVCoord& cursor) {
    const ZVCoord v = LocalOffset(cursor);
    if (std::isfinite(v.z())) height_ = v.z();
    return height_;
}

double ZVAnim::ComputeRotation(const ZVCoord& cursor) {
    ZVCoord v = LocalOffset(cursor);
    // Tested before lastLocal_ is stored, so that member is not overwritten with an unusable
    // point.
    if (!Finite(v)) return rotation_;
    lastLocal_ = v;
    v.z(0.0);
    rotation_ = SnapRotation(ZVMath::atan3(v.y(), v.x()));
    return rotation_;
}

double ZVAnim::ComputeScale(const ZVCoord& cursor) {
    ZVCoord v = LocalOffset(cursor);
    if (!Finite(v)) return scale_;
    lastLocal_ = v;
    v.z(0.0);
    const double s = v.Magnitude() / scaleDistance_;
    if (std::isfinite(s) && std::fabs(s) > kTiny) scale_ = s;
    // The measured value is returned even when it was not stored: with the cursor on the base
    // point this answers 0 while scale_ keeps its last usable value.
    return s;
}

// ---- display ---------------------------------------------------------------------------------

void ZVAnim::Display(ZVPartDoc* doc) {
    if (!doc || !key_) return;
    const long parent = doc->GetActiveModeKey();
    if (!parent) return;
    ZVOpenSegment open(parent);
    // Included by reference, not copied, so later changes to the animation's segment show here
    // without another call.
    if (open.Key() != kZVGFailed) ZVDisplayDB::Get().IncludeSegmentByKey(key_);
}

void ZVAnim::Highlight(unsigned char colour) {
    if (!key_) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment open(key_);
    if (open.Key() == kZVGFailed) return;
    db.SetColorByIndex("geometry", colour);
    db.SetRenderingOptions("attribute lock = color");
}

void ZVAnim::Unhighlight() {
    if (!key_) return;
    ZVOpenSegment open(key_);
    if (open.Key() != kZVGFailed) ZVDisplayDB::Get().UnsetRenderingOptions("attribute lock");
}

// ---- events ----------------------------------------------------------------------------------

void ZVAnim::SmartPosBegin(ZVPartDoc* doc) {
    doc_ = doc;
    // Cleared before DrawOwed, so the drawing left undone for an earlier click is finished and new
    // events draw normally.
    taking_ = false;
    DrawOwed();
    if (!doc_ || !key_) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // A placement from an earlier start that was not ended is removed first, so the animation does
    // not show twice.
    if (smartPosKey_ && db.KindOf(smartPosKey_) == ZVGKeyKind::Segment) db.DeleteByKey(smartPosKey_);
    smartPosKey_ = 0;
    const HBaseModel* model = doc_->GetDisplayModel();
    // The model's segment is used when the animation follows the construction plane. With
    // transform_ off, in a layout or without a display model, it hangs under the active mode's
    // segment instead.
    const long parent =
        (!transform_ || doc_->InLayoutMode() || !model) ? doc_->GetActiveModeKey() : model->GetModelKey();
    if (!parent) return;
    ZVOpenSegment owner(parent);
    if (owner.Key() == kZVGFailed) return;
    ZVOpenSegment placement("");
    if (placement.Key() == kZVGFailed) return;
    // The key of the small segment around the include is kept, not that of the include. Deleting
    // it takes the animation off the display while its own segment lives on for the next start.
    smartPosKey_ = placement.Key();
    db.IncludeSegmentByKey(key_);
    // The part's colour map lives on its model segment: styling the placement with it gives the
    // animation the part's colours wherever the placement hangs (a layout's segment too).
    if (model && model->GetModelKey() && parent != model->GetModelKey())
        db.StyleSegmentByKey(model->GetModelKey());
}

void ZVAnim::SmartPosEnd() {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (smartPosKey_ && db.KindOf(smartPosKey_) == ZVGKeyKind::Segment) db.DeleteByKey(smartPosKey_);
    smartPosKey_ = 0;
    // doc_ is still set after the end, which is what lets the views be redrawn here without the
    // preview.
    UpdateViews();
}

void ZVAnim::SmartPosUpdate(int event, const ZVCoord& cursor) {
    // Other events, and a cursor that is not finite, leave the measured values alone but still
    // reach the command through DoCallback.
    if ((event != EvMouseMove && event != EvToggle) || !Finite(cursor) || !key_) {
        DoCallback(event);
        return;
    }
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        ZVOpenSegment open(key_);
        if (open.Key() == kZVGFailed) return;
        ZVOpenSegment projection("projection");
        // Removes the last marker and line but keeps the colour and dash pattern that Init gave
        // this segment.
        db.FlushContents(".", "geometry");
        // Measured before the switch, while base_ is still the old base; the modes that move the
        // base do not use it.
        const ZVCoord v = LocalOffset(cursor);
        const bool finite = Finite(v);
        switch (mode_) {
            case kTranslate:
            case kTrack:
                // Has to be taken before base_ is overwritten: from (1,0,0) to a cursor at (4,0,0)
                // the step is (3,0,0). kTrack records the base and the step but leaves the matrix,
                // so the drawing does not move with the cursor.
                baseDelta_ = cursor - base_;
                base_ = cursor;
                if (mode_ == kTranslate) UpdateMatrix();
                break;
            case kRadius:
                if (!finite) break;
                radius_ = ZVCoord(v.x(), v.y(), 0.0).Magnitude();
                // With the cursor off the plane, the marker shows its foot point there and the
                // line joins the two. A cursor on the plane would give a line of no length.
                if (std::fabs(v.z()) > kTiny) {
                    HC_Insert_Marker(ZVCoord(v.x(), v.y(), 0.0));
                    HC_Insert_Line(ZVCoord(v.x(), v.y(), 0.0), v);
                }
                break;
            case kHeight:
                if (!finite) break;
                height_ = v.z();
                // The marker sits on the axis at the measured height and the line runs across to
                // the cursor, at right angles to the axis.
                HC_Insert_Marker(ZVCoord(0.0, 0.0, height_));
                HC_Insert_Line(ZVCoord(0.0, 0.0, height_), v);
                break;
            case kRectangle:
                if (!finite) break;
                length_ = v.x();
                width_ = v.y();
                if (std::fabs(v.z()) > kTiny) {
                    HC_Insert_Marker(v);
                    HC_Insert_Line(ZVCoord(v.x(), v.y(), 0.0), v);
                }
                break;
            case kTranslateX: {
                // Taken as a point into the view's axes, where y is set to 0, and brought back.
                // The base thus follows the cursor in x and z but not in y.
                ZVCoord p = cursor * viewInverse_;
                p.y(0.0);
                p = p * view_;
                if (!Finite(p)) break;
                baseDelta_ = p - base_;
                base_ = p;
                UpdateMatrix();
                break;
            }
            default: {  // rotate, scale, or both
                if (!finite) break;
                lastLocal_ = v;
                const double z = v.z();
                const ZVCoord flat(v.x(), v.y(), 0.0);
                if (mode_ == kRotate || mode_ == kRotateScale) {
                    // Drawn along the local x axis with the cursor's distance as its length; the
                    // rotation that UpdateMatrix writes below turns it towards the cursor, up to
                    // any snapping.
                    HC_Insert_Line(ZVCoord(0.0, 0.0, z), ZVCoord(flat.Magnitude(), 0.0, z));
                    rotation_ = SnapRotation(ZVMath::atan3(flat.y(), flat.x()));
                }
                if (mode_ == kScale || mode_ == kRotateScale) {
                    // With a scale distance of 4, a cursor 6 from the base gives scale 1.5. On the
                    // base itself the result is 0, which is refused, and the last scale stays.
                    const double s = flat.Magnitude() / scaleDistance_;
                    if (std::isfinite(s) && std::fabs(s) > kTiny) scale_ = s;
                }
                UpdateMatrix();
                break;
            }
        }
    }
    // Called once the block has closed its segments, because DoCallback opens the animation's
    // segment itself.
    DoCallback(event);
}

// The frame in which the animation's plane lies: the view matrix, then the projection matrix or
// the active construction plane.
static ZVMatrix PlaneFrame(const ZVMatrix& view, bool projection, const ZVMatrix& projectionMatrix,
                           const ZVPartDoc* doc) {
    ZVMatrix frame = view;
    if (projection) {
        frame *= projectionMatrix;
    } else if (doc) {
        ZVMatrix plane;
        // When the document gives no plane matrix (an answer other than 0), the frame remains the
        // view matrix alone.
        if (doc->GetActiveCPlaneMatrix(plane) == 0) frame *= plane;
    }
    return frame;
}

// Finds the point from the last cursor position in the active view: on the animation's axis for
// kHeight, on its plane for the other modes. The point may be used only when the answer is true.
bool ZVAnim::SmartPosCompute(ZVCoord& point) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame || !key_) return false;
    ZVCoord cursor;
    ZVPartView* view = frame->GetLastWorldCoord(cursor);
    if (!view || !Finite(cursor)) return false;

    if (mode_ == kHeight) {
        const ZVMatrix axes = PlaneFrame(view_, projection_, projectionMatrix_, doc_);
        ZVCoord local = cursor;
        axes.Divide(local);
        if (!Finite(local)) return false;
        lastLocal_ = local;
        // Axis and cursor as the view shows them: the parameter along the axis of the point
        // nearest the cursor on the screen.
        const ZVCoord origin = ZVCoord(0, 0, 0) * axes, tip = ZVCoord(0, 0, 1) * axes;
        // Axis ends and cursor are all taken into the view's coordinates, so that nearness is
        // judged as the user sees it and depth does not count.
        ZVMatrix display;
        view->GetDisplayMatrix(display);
        ZVCoord o = origin, t = tip, c = cursor;
        display.Divide(o);
        display.Divide(t);
        display.Divide(c);
        const double dx = t.x() - o.x(), dy = t.y() - o.y();
        // The squared length of the unit axis as seen in the view. With the axis seen from (0,0)
        // to (2,0) and the cursor at (3,5), this is 4 and the height is (3*2 + 5*0) / 4 = 1.5 axis
        // units.
        const double along = dx * dx + dy * dy;
        // An axis along the line of sight shows no direction: the cursor's own height stands.
        const double height =
            along > kTiny ? ((c.x() - o.x()) * dx + (c.y() - o.y()) * dy) / along : local.z();
        if (!std::isfinite(height)) return false;
        height_ = height;
        point = origin + (tip - origin) * height;
        {
            ZVOpenSegment open(key_);
            if (open.Key() == kZVGFailed) return false;
            ZVOpenSegment projection("projection");
            ZVGraphicsDB& db = ZVDisplayDB::Get();
            db.FlushContents(".", "geometry");
            HC_Insert_Marker(ZVCoord(0.0, 0.0, height_));
            HC_Insert_Line(ZVCoord(0.0, 0.0, height_), local);
        }
        // Goes straight to DoCallback: SmartPosUpdate would measure the height again from its own
        // offset and overwrite the one found here.
        DoCallback(EvMouseMove);
        return true;
    }

    // The line of sight through the cursor, one unit deep.
    ZVCoord eye = cursor;
    // The step in depth is made in viewpoint space, where z runs along the line of sight. Both
    // points are then given in world coordinates, as the plane is.
    if (!view->Convert(ZVPartView::Space::World, ZVPartView::Space::Viewpoint, eye)) return false;
    ZVCoord deeper(eye.x(), eye.y(), eye.z() - 1.0);
    if (!view->Convert(ZVPartView::Space::Viewpoint, ZVPartView::Space::World, deeper)) return false;
    ZVMatrix lifted = view_;
    // Raises the plane along its own normal by the current height, so a rectangle or radius is
    // picked at that level rather than at the base plane.
    lifted.TranslateLocal(0.0, 0.0, height_);
    const ZVMatrix plane = PlaneFrame(lifted, projection_, projectionMatrix_, doc_);
    ZVCoord hit;
    // Without a usable intersection the caller's point and the measured values stay as they were.
    if (ZVMath::Intersect(plane, cursor, deeper, hit) != 0 || !Finite(hit)) return false;
    point = hit;
    SmartPosUpdate(EvMouseMove, point);
    return true;
}

void ZVAnim::DoCallback(int event) {
    if (!key_) return;
    // A click the prompt may take, whose update the command does itself: nothing is drawn for
    // it unless it is refused.
    const bool mayLeave = taking_ && leaveTaken_ && !callback_;
    if (mayLeave) {
        // Runs the command's handler before any segment is opened or flushed. When the handler
        // calls LeaveDrawing, owed_ is set and the old picture stays untouched; otherwise drawing
        // goes on below, where OnEvent is not called a second time.
        OnEvent(event);
        if (owed_) return;
    }
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        ZVOpenSegment open(key_);
        if (open.Key() == kZVGFailed) return;
        if (doc_) {
            // Read from the document on each drawn event, so a change of active colour, style or
            // width shows at the next mouse move.
            SetColorAttributes(doc_->GetActiveColor(true), false, 0);
            SetStyleAttributes(doc_->GetActiveStyle(true), false);
            SetWidthAttributes(doc_->GetActiveWidth(true), false);
            SetPenAttributes(1, false);
        }
        ZVOpenSegment animation("Animation");
        if (animation.Key() == kZVGFailed) return;
        // The callback and OnEvent draw their whole picture again for each event, so what the last
        // one drew has to go first.
        db.FlushContents(".", "everything");
        if (callback_) {
            // The earlier value is put back rather than false, because a callback may cause
            // another one inside it and the outer call must still count as running.
            const bool was = inCallback_;
            inCallback_ = true;
            callback_(event, this);
            inCallback_ = was;
        }
        if (!mayLeave) OnEvent(event);
    }
    // Left for the command while the prompt takes the click (drawn if it refuses it).
    if (taking_ && owed_) return;
    // All members are redrawn just below, which settles any drawing left undone before.
    owed_ = false;
    // Every member again, each in its place under the animation's segment.
    for (iterator it = entities_.begin(); it != entities_.end(); ++it)
        if (ZVBase* object = ZVBase::downcast(*it)) ShowMember(object, true);
    UpdateViews();
}

// Called by the command from its event handler to put the drawing off. False means the drawing is
// not postponed, since no click is being offered or postponing is not enabled.
bool ZVAnim::LeaveDrawing() {
    if (!taking_ || !leaveTaken_) return false;
    owed_ = true;
    return true;
}

// A refused click gets its postponed drawing now. After a taken one owed_ stays set, and the
// drawing is made by the next SmartPosBegin unless a full redraw comes first or Release empties
// the list.
void ZVAnim::EndTake(bool taken) {
    taking_ = false;
    if (!taken) DrawOwed();
}

void ZVAnim::DrawOwed() {
    if (!owed_) return;
    // Lowered before any drawing starts, so a call that arrives here again from within finds
    // nothing owed and returns.
    owed_ = false;
    CatchUp();
    for (iterator it = entities_.begin(); it != entities_.end(); ++it)
        if (ZVBase* object = ZVBase::downcast(*it)) ShowMember(object, true);
    UpdateViews();
}

void ZVAnim::DoCallback(const ZVGRendition& rendition, long segment) {
    // The rendition belongs to the drawing pass and is reachable through the member just for this
    // call. The earlier values are put back afterwards so that nested passes each see their own.
    const ZVGRendition* savedRendition = rendition_;
    const long savedSegment = segmentInfo_;
    const bool savedFlag = inCallback_;
    rendition_ = &rendition;
    segmentInfo_ = segment;
    inCallback_ = true;
    if (callback_) callback_(0, this);
    rendition_ = savedRendition;
    segmentInfo_ = savedSegment;
    inCallback_ = savedFlag;
}

void ZVAnim::SmartSelUpdate(Events event, const ZVCoord& point, const zv_ptr<ZVEntity>& entity,
                            const ZVDrawInst* instance, int segment, double parameter) {
    // The overridable handler runs before the position callback, and the views are refreshed after
    // both, so they show the changes of either.
    OnEvent(event, point, entity, instance, segment, parameter);
    if (position_) {
        const bool was = inCallback_;
        inCallback_ = true;
        position_(event, this, point, entity, instance, segment, parameter);
        inCallback_ = was;
    }
    UpdateViews();
}

// ---- entity list -----------------------------------------------------------------------------

void ZVAnim::ShowMember(ZVBase* object, bool redisplay) {
    // An entity is drawn in a subsegment that carries its attributes, which members with equal
    // attributes can share; any other object goes directly into the animation's segment. With
    // redisplay the object's update is run, without it the object is inserted for the first time.
    if (!object || !key_) return;
    ZVOpenSegment open(key_);
    if (open.Key() == kZVGFailed) return;
    if (ZVEntity* entity = object->GetEntityPtr()) {
        const long attributes = zv_entity_graphics::CreateSegmentForChild(entity, nullptr, nullptr);
        if (attributes == kZVGFailed) return;
        ZVOpenSegment child(attributes);
        if (child.Key() == kZVGFailed) return;
        if (redisplay)
            entity->OnUpdate();
        else
            entity->AddToHDB(false);
        // Geometry that draws itself into its parent's segment has none to go to when it lies
        // outside the part: it goes into the attribute subsegment open here, redrawn on every
        // event as the command changes it.
        if (!entity->Parent() && entity->GetSegmentKey(false) == 0 &&
            (redisplay || entity->GetGeometryKey(false) == 0))
            if (const long geometry = entity->AddToHDB(); geometry != 0)
                entity->UseGeometryKey(false, geometry);
        return;
    }
    if (redisplay)
        object->OnUpdate();
    else
        object->AddToHDB(false);
}

// Runs inside the insertion into the entity list, with the animation as context as Init registered
// it. Joining the list is therefore enough to be drawn, without waiting for an event.
void ZVAnim::DisplayAddCallback(void*, void* data, GAtom*, void* context) {
    auto* anim = static_cast<ZVAnim*>(context);
    const auto* call = static_cast<const g_ptr_call_data*>(data);
    if (!anim || !call) return;
    ZVBase* object = ZVBase::downcast(call->element.get());
    // An object already on display (in the part, or in another animation) stays where it is.
    if (object && object->GetEitherKey(false) == 0) anim->ShowMember(object, false);
}

void ZVAnim::DisplayRemoveCallback(void*, void* data, GAtom*, void* context) {
    auto* anim = static_cast<ZVAnim*>(context);
    const auto* call = static_cast<const g_ptr_call_data*>(data);
    if (!anim || !call) return;
    ZVBase* object = ZVBase::downcast(call->element.get());
    // Only a temporary object, and only where this animation drew it: one in the part's database
    // keeps its place in the part's display, and one that was on display elsewhere when it
    // joined (another animation's, say) stays there.
    if (!object || object->Parent() || !anim->key_) return;
    const long key = object->GetEitherKey(false);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (key == 0 || db.KindOf(key) == ZVGKeyKind::None) return;
    // Looks two levels up: the subsegment the object was drawn in, then that one's owner, which
    // has to be this animation's segment. This must be found before RemoveFromHDB, after which the
    // object's key no longer leads anywhere.
    const long holder = db.ShowOwner(key);
    if (holder == kZVGNoKey || holder == kZVGFailed || db.KindOf(holder) != ZVGKeyKind::Segment ||
        db.ShowOwner(holder) != anim->key_)
        return;
    object->RemoveFromHDB(false);
    // The attribute subsegment the member was drawn in goes with its last occupant, unless the
    // animation is kept for further members: the next one drawn with the same attributes finds it
    // set up (its name says what it sets).
    if (anim->keepHolders_) return;
    // Another member may share the subsegment; while it still holds geometry it is kept.
    for (const ZVGContent& c : db.ShowContents(holder, "geometry", true))
        if (db.KindOf(c.key) == ZVGKeyKind::Geometry) return;
    db.DeleteByKey(holder);
}

void ZVAnim::add_entity(ZVBase* object, int kind, const ZVBase* relative) {
    if (!object) return;
    entities_.insert(object, kind, const_cast<ZVBase*>(relative));
}

void ZVAnim::remove_entity(iterator& it) {
    // An iterator into another list is refused, as erasing through it would act on a list that is
    // not this animation's.
    if (!it.valid() || !entities_.set() || it.node()->set() != entities_.set()) return;
    entities_.erase(it);
}

void ZVAnim::remove_entity(ZVBase* object) {
    if (object && entities_.contains(object)) entities_.erase(object);
}

void ZVAnim::Release(ZVBase* object) {
    // DisplayRemoveCallback reads this flag while the removal runs. It covers this one removal
    // alone, so other removals still delete an emptied subsegment.
    keepHolders_ = true;
    remove_entity(object);
    keepHolders_ = false;
    // With no members left there is nothing to catch up on, so the next start does not redraw for
    // it.
    if (entities_.size() == 0) owed_ = false;
    UpdateViews();
}

void ZVAnim::remove_entity_range(iterator& first, iterator& last) {
    // Both ends must come from this list; erase moves first on to the next member, which is what
    // ends the loop.
    if (first.valid() && entities_.set() && first.node()->set() != entities_.set()) return;
    while (first.valid() && first != last) entities_.erase(first);
}

ZVAnim::iterator ZVAnim::entity_list_iterator(ptr_container_base::GIteratorAction action,
                                              const ZVBase* object) const {
    iterator it;
    _g_ptr_container_iterator(it, entities_, action, object);
    return it;
}

void ZVAnim::entity_list(const EntitySet& objects) {
    // Those leaving are gathered before any is erased, since erasing would disturb the iteration.
    // Members found in both lists are not removed, so their graphics are not taken down and
    // rebuilt.
    std::vector<ZVBase*> leaving;
    for (iterator it = entities_.begin(); it != entities_.end(); ++it)
        if (!objects.contains(*it))
            if (ZVBase* object = ZVBase::downcast(*it)) leaving.push_back(object);
    for (ZVBase* object : leaving) entities_.erase(object);
    entity_list_append(objects);
}

void ZVAnim::entity_list_append(const EntitySet& objects) {
    // Gathered first: `objects` may be this very list.
    std::vector<ZVBase*> joining;
    for (iterator it = objects.begin(); it != objects.end(); ++it)
        if (ZVBase* object = ZVBase::downcast(*it)) joining.push_back(object);
    for (ZVBase* object : joining) entities_.insert(object, 0, nullptr);
}

void ZVAnim::entity_list_clear() {
    entities_.clear();
}

bool ZVAnim::contains_entity(const ZVBase* object) const {
    return entities_.contains(object);
}

void ZVAnim::query_entity(const ZVMask* mask, EntitySet& out) const {
    query_entity(
        [mask](const ZVBase* object) {
            // Without a mask every object passes; with one, an object that is not an entity is
            // left out, because the mask can judge entities only.
            if (!mask) return true;
            const ZVEntity* entity = object->GetEntityPtr();
            return entity && mask->evaluate(entity);
        },
        out);
}

void ZVAnim::query_entity(const std::function<bool(const ZVBase*)>& accept, EntitySet& out) const {
    std::vector<ZVBase*> passing;
    for (iterator it = entities_.begin(); it != entities_.end(); ++it) {
        ZVBase* object = ZVBase::downcast(*it);
        if (object && (!accept || accept(object))) passing.push_back(object);
    }
    // Emptied after the search, so the result also comes out right when it is the very list being
    // searched. Earlier contents are replaced, not added to.
    out.clear();
    for (ZVBase* object : passing) out.insert(object, 0, nullptr);
}

void ZVAnim::add_entity_added_callback(g_element_callback fn, void* context) {
    entities_.add_element_added_callback(fn, context, nullptr);
}
void ZVAnim::add_entity_removed_callback(g_element_callback fn, void* context) {
    entities_.add_element_removed_callback(fn, context, nullptr);
}
void ZVAnim::add_entity_pre_remove_callback(g_element_callback fn, void* context) {
    entities_.add_element_pre_remove_callback(fn, context, nullptr);
}
void ZVAnim::remove_entity_added_callback(g_element_callback fn, void* context) {
    entities_.remove_element_added_callback(fn, context);
}
void ZVAnim::remove_entity_removed_callback(g_element_callback fn, void* context) {
    entities_.remove_element_removed_callback(fn, context);
}
void ZVAnim::remove_entity_pre_remove_callback(g_element_callback fn, void* context) {
    entities_.remove_element_pre_remove_callback(fn, context);
}

// ---- drawing helpers -------------------------------------------------------------------------

void ZVAnim::SetAttributes(unsigned char colour, unsigned char style, unsigned char width,
                           unsigned char pen) {
    // Sets attributes on the open segment, so callers open one of their own first. 255 leaves
    // colour, width or pen as inherited, and so do a width of 0 and a style outside 1 to 4. Style
    // 2 takes the second pattern, the dotted one.
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (colour != 255) db.SetColorByIndex("geometry", colour);
    static const char* const kPatterns[] = {"----", "....", "-.-.", "-..-.."};
    if (style >= 1 && style <= 4) {
        db.SetLinePattern(kPatterns[style - 1]);
        db.SetEdgePattern(kPatterns[style - 1]);
    }
    if (width != 255 && width > 0) {
        db.SetLineWeight(width);
        db.SetEdgeWeight(width);
    }
    if (pen != 255) db.SetUserIndex(ZVUserIndex::kPen, ZVGUserValue::Int(pen));
}

void ZVAnim::DrawLine(const ZVCoord& p1, const ZVCoord& p2) {
    HC_Insert_Line(p1, p2);
}

void ZVAnim::DrawLine(const ZVCoord& p1, const ZVCoord& p2, unsigned char colour, unsigned char style,
                      unsigned char width, unsigned char pen) {
    // An unnamed segment of its own keeps these attributes from reaching whatever is drawn next in
    // the surrounding segment.
    ZVOpenSegment open("");
    if (open.Key() == kZVGFailed) return;
    SetAttributes(colour, style, width, pen);
    HC_Insert_Line(p1, p2);
}

void ZVAnim::DrawRectangle(const ZVCoord& p1, const ZVCoord& p2) {
    // The first corner sets the height of all four, and the second one's z is ignored: (0,0,5) and
    // (3,2,9) give a rectangle of 3 by 2 at z = 5.
    const double z = p1.z();
    const ZVCoord a(p1.x(), p1.y(), z), b(p2.x(), p1.y(), z), c(p2.x(), p2.y(), z), d(p1.x(), p2.y(), z);
    HC_Insert_Line(a, b);
    HC_Insert_Line(b, c);
    HC_Insert_Line(c, d);
    HC_Insert_Line(d, a);
}

void ZVAnim::DrawRectangle(double a, double b) {
    HUtility::InsertRectangle(nullptr, 0.0f, 0.0f, static_cast<float>(a), static_cast<float>(b));
}

void ZVAnim::DrawBox(const ZVCoord& p1, const ZVCoord& p2) {
    // Applies to the open segment as a whole, so anything else drawn in it also shows its edges
    // without faces or markers.
    ZVDisplayDB::Get().SetVisibility("edges = on, faces = off, markers = off");
    const HPoint lo = ToPoint(p1), hi = ToPoint(p2);
    HUtility::InsertBox(&lo, &hi);
}

void ZVAnim::DrawBox(double x, double y, double z) {
    // Centred on the origin in x and y but standing on z = 0: sizes 4, 2 and 3 run from (-2,-1,0)
    // to (2,1,3).
    DrawBox(ZVCoord(-x / 2, -y / 2, 0.0), ZVCoord(x / 2, y / 2, z));
}

void ZVAnim::DrawCircle(const ZVCoord& centre, double radius, AxisPlane plane) {
    if (!std::isfinite(radius)) return;
    HUtility::CreateAxisCircle(ToPoint(centre), static_cast<float>(radius), plane);
}

void ZVAnim::DrawCircle(double radius, AxisPlane plane) {
    DrawCircle(ZVCoord(), radius, plane);
}

void ZVAnim::DrawCircle(double radius, AxisPlane plane, unsigned char colour, unsigned char style,
                        unsigned char width, unsigned char pen) {
    DrawCircle(ZVCoord(), radius, plane, colour, style, width, pen);
}

void ZVAnim::DrawCircle(const ZVCoord& centre, double radius, AxisPlane plane, unsigned char colour,
                        unsigned char style, unsigned char width, unsigned char pen) {
    ZVOpenSegment open("");
    if (open.Key() == kZVGFailed) return;
    SetAttributes(colour, style, width, pen);
    DrawCircle(centre, radius, plane);
}

void ZVAnim::DrawArc(const ZVCoord& centre, double radius, double start, double end, const ZVCoord* normal) {
    if (!std::isfinite(radius) || std::fabs(radius) <= kTiny || !std::isfinite(start) || !std::isfinite(end))
        return;
    ZVDisplayDB::Get().SetVisibility("faces = off");
    ZVMatrix placement;
    // A normal from which no plane can be made falls back to the default placement, dropping
    // whatever the failed call may have left in the matrix.
    if (normal && placement.PlaneMatrix(*normal, ZVCoord()) != 0) placement = ZVMatrix();
    placement.TranslateLocal(centre);
    // The arc takes a sweep, not an end angle, hence the difference of the two.
    HC_Insert_Arc(placement, radius, start, ZVMath::Normalize(end - start));
}

void ZVAnim::DrawPolygon(const std::vector<ZVCoord>& points) {
    if (points.size() < 3) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.SetVisibility("faces = off");
    // Without these the polygon could vanish depending on the order of its points or the side it
    // is seen from.
    db.SetHeuristics("no backplane cull, no polygon handedness");
    std::vector<HPoint> pts;
    for (const ZVCoord& p : points) pts.push_back(ToPoint(p));
    db.InsertPolygon(pts);
}

void ZVAnim::DrawPolyline(const std::vector<ZVCoord>& points) {
    // One point makes no line. Unlike the polygon, the line is not closed: a caller who wants that
    // repeats the first point at the end.
    if (points.size() < 2) return;
    std::vector<HPoint> pts;
    for (const ZVCoord& p : points) pts.push_back(ToPoint(p));
    ZVDisplayDB::Get().InsertPolyline(pts);
}
