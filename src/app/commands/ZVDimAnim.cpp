#include "app/commands/ZVDimAnim.h"

#include "app/frame/ZVInputEvent.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "entities/text/ZVDimMoves.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>

namespace {

constexpr int kBackUp = 13;
// The variable the position prompt records the new place into, read by the statement after it.
constexpr const char* kPlaceName = "hDimPlace";

bool Ends(int rc) {
    return rc == kBackUp || (rc >= 14 && rc <= 17);
}

// A dimension measured on an arc keeps its point on the circle on the side its text is on, as
// far as the arc reaches there. Run after the text has its new place, so that the point follows
// the text the user sees (also where the drag ends).
void FollowTextOnArc(ZVDimension& dimension) {
    if (auto* linear = dynamic_cast<ZVLinearDim*>(&dimension)) linear->CorrectRadialLocation();
}

// The text of `dimension` at a plain location on `p`; the set realigns when its texts are aligned.
void PlaceText(ZVDimension& dimension, const ZVCoord& p) {
    ZVStore* store = dimension.molecule();
    if (!store) return;
    (void)dimension.SetBaseLoc(store->create<ZVLocation>(p, nullptr, nullptr));
    FollowTextOnArc(dimension);
    if (auto* baseline = dynamic_cast<ZVBaseLinearDim*>(&dimension); baseline && baseline->GetDimStyle() == 1)
        (void)baseline->AlignText();
}

class ZVDimDrag final : public ZVDimMoves {
public:
    Events Move(ZVText& text, const ZVCoord& pick) override;

private:
    template <class Anim>
    static Events Drag(ZVPartDoc& doc, ZVDimension& dimension, Anim& anim);
};

template <class Anim>
Events ZVDimDrag::Drag(ZVPartDoc& doc, ZVDimension& dimension, Anim& anim) {
    int& method = ZVCirDimAnim::RememberedMethod();
    const zv_ptr<ZVEntity> held(zv_ptr_base(&dimension, 6));
    zv_experiment step(&doc);
    g_ptr<ZVLocation> place;
    const std::string prompt = ZVWinApp::LoadString(10568);
    const Events rc = doc.GetPos(prompt.c_str(), method, place, kPlaceName, &anim, 0, nullptr, 0, nullptr, 0,
                                 nullptr, true);
    if (!held.get()) return static_cast<Events>(kBackUp);
    if (Ends(rc)) return rc;
    if (rc < 1 || rc > 9 || !place.get()) return static_cast<Events>(kBackUp);
    ZVLocation* location = place.get();
    place.set_null();
    if (dimension.SetBaseLoc(location) != 0) return static_cast<Events>(kBackUp);
    FollowTextOnArc(dimension);
    if (auto* baseline = dynamic_cast<ZVBaseLinearDim*>(&dimension);
        baseline && baseline->GetDimStyle() == 1) {
        (void)baseline->AlignText();
        baseline->Update(nullptr);
    }
    if (ZVWinApp::IsRecording())
        (void)ZVWinApp::MacroWrite("SETENTLOC " + std::to_string(dimension.GetID()) + ", 0, " + kPlaceName +
                                   "\n\n");
    step.note_state();
    return static_cast<Events>(0);
}

Events ZVDimDrag::Move(ZVText& text, const ZVCoord&) {
    auto* dimension = dynamic_cast<ZVDimension*>(&text);
    if (!dimension) return static_cast<Events>(kBackUp);
    auto* baseline = dynamic_cast<ZVBaseLinearDim*>(dimension);
    if (baseline && baseline->IsChildDim() && baseline->GetDimStyle() == 1) {
        // The set places its aligned texts itself.
        (void)ZVWinApp::DoMessageBox(ZVWinApp::LoadString(15045), ZVMB::OK | ZVMB::IconInformation);
        return static_cast<Events>(0);
    }
    int& method = ZVCirDimAnim::RememberedMethod();
    if (method == 7 || method == 8 || !ZVWinApp::s_bMaintainDefaults) method = 0;
    ZVPartDoc* doc = dimension->GetDocument();
    if (!doc || !dimension->molecule()) return static_cast<Events>(kBackUp);
    if (baseline && baseline->IsParentDim() &&
        (baseline->GetDimStyle() == 2 || baseline->GetDimStyle() == 3)) {
        // A base of staggered texts has none of its own: its nearest child's text moves.
        const std::vector<ZVBaseLinearDim*> children = baseline->Children();
        if (!children.empty()) {
            ZVCoord at(0, 0, 0);
            children.front()->ToWorld(at);
            return Move(*children.front(), at);
        }
    }
    if (dynamic_cast<ZVCircularDim*>(dimension)) {
        ZVCirDimAnim anim(dimension);
        return Drag(*doc, *dimension, anim);
    }
    ZVDimAnim anim(dimension, ZVDimAnim::kFree);
    return Drag(*doc, *dimension, anim);
}

// Both drags: a dimension of the part projects the cursor into its plane; a new one is drawn by
// the animation itself.
void Attach(ZVAnim& anim, ZVEntity* dimension, bool& projected) {
    projected = false;
    if (!dimension) return;
    if (dimension->Parent()) {
        ZVMatrix m;
        dimension->GetNetMatrix(m);
        anim.SetProjectionMatrix(m);
        projected = true;
    } else if (!anim.contains_entity(dimension)) {
        anim.add_entity(dimension);
    }
}

}  // namespace

// ---- ZVDimAnim

ZVDimAnim::ZVDimAnim(ZVDimension* dimension, int mode)
    : ZVAnim(nullptr, false, false) {
    SetMode(mode);
    SetData(dimension);
}

ZVDimension* ZVDimAnim::GetDimension() const {
    return dynamic_cast<ZVDimension*>(dimension_.get());
}

void ZVDimAnim::SetData(ZVEntity* dimension) {
    dimension_ = zv_ptr<ZVEntity>(zv_ptr_base(dimension, 6));
    followOwed_ = false;
    auto* dim = GetDimension();
    if (!dim) return;
    // The cursor moves the text, never the animation's own segment.
    SetTransformFlag(false);
    bool projected = false;
    Attach(*this, dim, projected);
    anchor_ = ZVCoord(0, 0, 0);
    dim->ToWorld(anchor_);
    axisAngle_ = dim->GetAxisAngle();
    // The text's offset across the axis, kept while it slides along it.
    ZVCoord text(0, 0, 0);
    if (ZVLocation* at = dim->GetBaseLoc(); at && at->GetCoord(text) == ZVLocation::Valid) {
        AxisFrame().Divide(text);
        yOffset_ = text.y();
    }
}

ZVMatrix ZVDimAnim::AxisFrame() const {
    ZVMatrix frame;
    if (ZVPartDoc* doc = GetPartDoc()) (void)doc->GetActiveCPlaneMatrix(frame);
    ZVMatrix turned;
    turned.Rotate(0.0, 0.0, axisAngle_);
    turned *= frame;
    turned.TranslateTo(anchor_);
    return turned;
}

void ZVDimAnim::OnEvent(int event) {
    if (event != EvMouseMove && event != EvToggle) return;
    followOwed_ = false;
    ZVDimension* dim = GetDimension();
    if (!dim) return;
    // A new dimension placed by the click is laid out and drawn where the command puts it: the
    // click's place is taken only if the prompt refuses the click.
    if (!dim->Parent() && contains_entity(dim) && LeaveDrawing()) {
        followOwed_ = true;
        return;
    }
    Follow(*dim, GetBasePt());
    dim->OnUpdate();
}

void ZVDimAnim::StartAt(const ZVCoord& p) {
    ZVDimension* dim = GetDimension();
    if (!dim) return;
    Follow(*dim, p);
    dim->OnUpdate();
}

void ZVDimAnim::CatchUp() {
    if (!followOwed_) return;
    followOwed_ = false;
    ZVDimension* dim = GetDimension();
    if (!dim) return;
    // Drawn by the animation next, with one layout.
    const ZVDimension::LayoutHold hold;
    Follow(*dim, GetBasePt());
}

void ZVDimAnim::Follow(ZVDimension& dim, ZVCoord p) {
    if (rotate_) {
        (void)dim.SetNetMatrix(AxisFrame(), false);
        dim.Update(nullptr);
    }
    if (constrain_) {
        const ZVMatrix frame = AxisFrame();
        frame.Divide(p);
        p = ZVCoord(p.x(), yOffset_, p.z());
        frame.Multiply(p);
    }
    PlaceText(dim, p);
}

// ---- ZVCirDimAnim

ZVCirDimAnim::ZVCirDimAnim(ZVDimension* dimension) : ZVAnim(nullptr, false, false) {
    SetData(dimension);
}

ZVDimension* ZVCirDimAnim::GetDimension() const {
    return dynamic_cast<ZVDimension*>(dimension_.get());
}

void ZVCirDimAnim::SetData(ZVEntity* dimension) {
    dimension_ = zv_ptr<ZVEntity>(zv_ptr_base(dimension, 6));
    SetTransformFlag(false);
    bool projected = false;
    Attach(*this, GetDimension(), projected);
}

void ZVCirDimAnim::OnEvent(int event) {
    if (event != EvMouseMove && event != EvToggle) return;
    ZVDimension* dim = GetDimension();
    if (!dim) return;
    PlaceText(*dim, GetBasePt());
    dim->OnUpdate();
}

int& ZVCirDimAnim::RememberedMethod() {
    static int method = 0;
    return method;
}

void ZVCirDimAnim::Install() {
    static ZVDimDrag drag;
    ZVDimMoves::Set(&drag);
}
