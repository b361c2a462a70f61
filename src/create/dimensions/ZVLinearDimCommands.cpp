#include "create/dimensions/ZVLinearDimCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVDimAnim.h"
#include "app/startup/ZVAppQueries.h"
#include "core/ZVMath.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVStepMarkers.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/locations/ZVLocation.h"
#include "entities/locations/ZVUnusedLocations.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVDimAttrib.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

int ZVLinearDimCommands::s_locationMethod = 0;
int ZVLinearDimCommands::s_textMethod = 0;

namespace {

using zv_create::Command;
using L = ZVLinearDimCommands;

enum class Axis { Horizontal, Vertical, Parallel };

// One row per command id. Angles in radians in the construction plane (horizontal and vertical
// only); modifier -1 keeps the active one; type is the LINDIM statement's type.
struct Kind {
    unsigned id;
    bool baseline;
    Axis axis;
    double angle;
    bool chained;
    int style;
    int modifier;
    int type;
};

constexpr double kHalfPi = 1.5707963267948966;

constexpr Kind kKinds[] = {
    {41266, false, Axis::Horizontal, 0.0, false, 0, -1, 1},
    {41267, false, Axis::Horizontal, 0.0, true, 0, -1, 1},
    {41268, false, Axis::Vertical, kHalfPi, false, 0, -1, 1},
    {41269, false, Axis::Vertical, kHalfPi, true, 0, -1, 1},
    {41270, false, Axis::Parallel, 0.0, false, 0, -1, 1},
    {41271, false, Axis::Parallel, 0.0, true, 0, -1, 1},
    {41286, false, Axis::Parallel, 0.0, false, 0, 3, 2},
    {41287, false, Axis::Parallel, 0.0, false, 0, 1, 3},
    {41314, true, Axis::Horizontal, 0.0, false, 1, -1, 0},
    {41315, true, Axis::Horizontal, 0.0, false, 0, -1, 0},
    {41316, true, Axis::Horizontal, 0.0, false, 2, -1, 0},
    {41317, true, Axis::Horizontal, 0.0, false, 3, -1, 0},
    {41320, true, Axis::Vertical, -kHalfPi, false, 1, -1, 0},
    {41321, true, Axis::Vertical, -kHalfPi, false, 0, -1, 0},
    // This one turns the other way round from its siblings, and is kept so.
    {41322, true, Axis::Vertical, kHalfPi, false, 2, -1, 0},
    {41323, true, Axis::Vertical, -kHalfPi, false, 3, -1, 0},
    {41326, true, Axis::Parallel, 0.0, false, 1, -1, 0},
    {41327, true, Axis::Parallel, 0.0, false, 0, -1, 0},
    {41330, true, Axis::Parallel, 0.0, false, 2, -1, 0},
    {41331, true, Axis::Parallel, 0.0, false, 3, -1, 0},
};

const Kind* FindKind(unsigned id) {
    for (const Kind& k : kKinds)
        if (k.id == id) return &k;
    return nullptr;
}

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)ZVLinearDimCommands::OnLinearDimension(controller, id);
}

bool Ends(Events r) {
    return ZVCommandChain::Ends(r);
}

// The angle as the recorded assignment writes it: a whole number of degrees with one decimal
// ("90.0"), any other the shortest text that reads back to the same double.
std::string AngleText(double degrees) {
    if (degrees == std::floor(degrees) && std::fabs(degrees) < 1e9) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", degrees);
        return buf;
    }
    return zv_create::Short(degrees);
}

// A copy of a picked location for one dimension, so that the same pick can go on to the next.
ZVLocation* CopyOf(ZVLocation* loc) {
    if (!loc || !loc->molecule()) return nullptr;
    const std::vector<GAtom*> copies = g_partial_deep_copy({loc}, {});
    return copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front());
}

// A new dimension's drawing taken over from the text prompt, drawn again in place where it now
// stands. Its segment and named subsegments (text, lines of each colour and pen) are kept and only
// their geometry goes: each part drawn again opens its own subsegment and sets the same
// attributes there, the text and the underline subsegments are emptied whole as they are drawn,
// and a part no longer shown leaves its subsegment empty.
void RedrawKeepingSegments(ZVEntity& dim) {
    const long key = dim.GetSegmentKey(false);
    if (key == 0) return;
    {
        const ZVOpenSegment open(key);
        if (open.Key() == kZVGFailed) return;
        ZVDisplayDB::Get().FlushContents("...", "geometry");
    }
    (void)dim.AddToHDB(false);
}

// One run of the handler.
class Placement {
public:
    Placement(Command& cmd, const Kind& kind) : cmd_(cmd), doc_(cmd.doc), kind_(kind), markers_(&cmd.doc) {
        int value = 0;
        threeD_ = doc_.Get(0, value, true) == 0 && value == 1 && !doc_.InLayoutMode();
        if (doc_.GetActiveCPlaneMatrix(cplane_) != 0) cplane_ = ZVMatrix();
    }

    Events Run();

private:
    static std::string T(unsigned id) { return Command::Text(id); }
    static void Say(unsigned id) { Command::Message(id, ZVMB::IconError); }

    // The point of a location, flattened onto the construction plane unless in 3D mode; false
    // when it has none.
    bool PointOf(const g_ptr<ZVLocation>& loc, ZVCoord& p) const {
        if (!loc.get() || loc->GetCoord(p) != ZVLocation::Valid) return false;
        Flatten(p);
        return true;
    }
    void Flatten(ZVCoord& p) const {
        if (threeD_) return;
        doc_.WorldToCPlane(p);
        p.z(0.0);
        doc_.CPlaneToWorld(p);
    }
    double Depth(ZVCoord p) const {
        doc_.WorldToCPlane(p);
        return p.z();
    }
    ZVMatrix Turned(const ZVCoord* origin) const {
        ZVMatrix m = cplane_;
        m.RotateLocal(0.0, 0.0, angle_);
        if (origin) m.TranslateTo(*origin);
        return m;
    }
    void Restart() {
        loc1_.set_null();
        loc2_.set_null();
        locText_.set_null();
        markers_.Clear();
        step_ = 1;
    }
    void ForgetSecond() {
        loc2_.set_null();
        markers_.PopFrom(2);
        step_ = 2;
    }
    Events Ask(unsigned prompt, g_ptr<ZVLocation>& loc, const char* name) {
        const Events r =
            zv_create::PositionAnswer(doc_.GetPos(T(prompt).c_str(), L::s_locationMethod, loc, name));
        unused_.Note(loc.get());
        return r;
    }
    void Record(const std::string& text) const { cmd_.Write(text); }
    void RecordAxisBlock() const {
        Record(
            "CLEAR degAngle, a1x, a1y, a1z, a2x, a2y, a2z\nDOUBLE degAngle, a1x, a1y, a1z, a2x, a2y, a2z\n"
            "LOCATIONCOORD loc1, a1x, a1y, a1z\nLOCATIONCOORD loc2, a2x, a2y, a2z\n"
            "GetAxisAngle a1x, a1y, a1z, a2x, a2y, a2z, 0, degAngle\n\n");
    }

    Events FirstLocation();
    Events SecondLocation();
    Events AxisAngle();
    Events AxisPoints();
    Events FirstDimension();
    Events NextLocation();
    Events NextDimension();
    // The text prompt with `dim` following the cursor; 0 with the text location taken. `taken`,
    // when given, runs with the text location taken while the prompt's drawing of `dim` is still
    // on display: a dimension it places keeps that drawing, moved where it is placed.
    Events AskText(ZVDimension* dim, const ZVCoord* fixedText, const std::function<void()>& taken = {});
    // A new dimension laid out as the cursor at the last picked position places it (held on the
    // line through `fixedText` when given), for the drawing its text prompt starts with.
    void StandAtCursor(ZVDimension& dim, const ZVCoord* fixedText);
    // A copy of a picked location for one dimension, noted with the picks.
    ZVLocation* CopyFor(const g_ptr<ZVLocation>& loc) { return unused_.Note(CopyOf(loc.get())); }
    // The step of a placed dimension: the picks no entity took in are forgotten inside it.
    void NoteStep() {
        unused_.Forget();
        cmd_.NoteState();
    }
    // A dimension made: on the active level, or on the drawing instance its locations see.
    void Place(ZVEntity* dim);

    Command& cmd_;
    ZVPartDoc& doc_;
    const Kind& kind_;
    zv_create::StepMarkers markers_;
    ZVUnusedLocations unused_;
    // The text prompts' animation for new dimensions, kept for the run: each joins it while its
    // text is asked.
    std::optional<ZVDimAnim> textAnim_;
    bool threeD_ = false;
    ZVMatrix cplane_;
    int step_ = 1;
    bool backing_ = false;
    bool twoPoints_ = false;
    int axisStep_ = 1;
    double angle_ = 0.0;
    ZVCoord p1_, p2_;
    ZVCoord a1_, a2_;  // the axis by two points
    g_ptr<ZVLocation> loc1_, loc2_, locText_;
    const ZVDrawInst* instance_ = nullptr;
    ZVCoord lastText_;
    g_ptr<ZVBaseLinearDim> parent_;
};

Events Placement::Run() {
    for (;;) {
        Events r = EvNone;
        switch (step_) {
            case 1:
                r = FirstLocation();
                break;
            case 2:
                r = SecondLocation();
                break;
            case 3:
                r = AxisAngle();
                break;
            case 4:
                r = AxisPoints();
                break;
            case 5:
                r = FirstDimension();
                break;
            case 6:
                r = NextLocation();
                break;
            case 7:
                r = NextDimension();
                break;
            default:
                return EvCancel;
        }
        if (Ends(r) || (r == EvBackup && step_ == 0)) return r;
    }
}

Events Placement::FirstLocation() {
    backing_ = false;
    const Events r = Ask(L::kFirstPrompt, loc1_, "loc1");
    if (r == EvBackup) {
        step_ = 0;
        return r;
    }
    if (Ends(r) || r > 9) return r;
    if (ZVAppQueries::IsBadLocation(loc1_.get())) {
        Say(L::kUnusable);
        loc1_.set_null();
        return EvNone;
    }
    if (!PointOf(loc1_, p1_)) {
        Say(L::kFirstLost);
        loc1_.set_null();
        return EvNone;
    }
    markers_.Push(p1_, 1);
    step_ = 2;
    return EvNone;
}

Events Placement::SecondLocation() {
    backing_ = false;
    const Events r = Ask(L::kSecondPrompt, loc2_, "loc2");
    if (r == EvBackup) {
        loc1_.set_null();
        loc2_.set_null();
        markers_.PopFrom(1);
        step_ = 1;
        return EvNone;
    }
    if (Ends(r) || r > 9) return r;
    if (ZVAppQueries::IsBadLocation(loc2_.get())) {
        Say(L::kUnusable);
        loc2_.set_null();
        return EvNone;
    }
    if (!PointOf(loc1_, p1_)) {
        Say(L::kFirstLost);
        Restart();
        return EvNone;
    }
    if (!PointOf(loc2_, p2_)) {
        Say(L::kSecondLost);
        loc2_.set_null();
        return EvNone;
    }
    instance_ = nullptr;
    if (!ZVDimension::InstanceDetailingOK(loc1_.get(), loc2_.get(), instance_)) {
        Say(L::kOtherInstance);
        Restart();
        return EvNone;
    }
    if (ZVMath::Distance(p1_, p2_, nullptr) <= zv_create::kMinLength) {
        Say(L::kCoincide);
        loc2_.set_null();
        return EvNone;
    }
    markers_.Push(p2_, 2);
    step_ = 3;
    return EvNone;
}

Events Placement::AxisAngle() {
    const bool prompted = kind_.axis == Axis::Parallel && kind_.id != L::kRadius && kind_.id != L::kDiameter;
    if (!prompted) {
        // Nothing is asked here: backing up passes on to the second location.
        if (backing_) {
            ForgetSecond();
            return EvNone;
        }
        twoPoints_ = false;
        if (kind_.axis == Axis::Parallel) {
            angle_ = ZVMath::ComputeAxisAngle(p1_, p2_, cplane_);
            RecordAxisBlock();
        } else {
            angle_ = kind_.angle;
            Record("CLEAR degAngle\nDOUBLE degAngle\ndegAngle = " + AngleText(angle_ * ZVMath::RadToDeg) +
                   "\n\n");
        }
        step_ = 5;
        return EvNone;
    }
    backing_ = false;
    const double computed = ZVMath::ComputeAxisAngle(p1_, p2_, cplane_);
    double degrees = ZVMath::Normalize(computed) * ZVMath::RadToDeg;
    const Events r = ZVPrompts::GetInput(T(L::kAnglePrompt).c_str(), degrees, "degAngle", 0x1FFF,
                                         T(L::kAngleMenu).c_str(), 0);
    if (r == EvBackup) {
        ForgetSecond();
        return EvNone;
    }
    if (Ends(r)) return r;
    twoPoints_ = false;
    if (r == 0) {
        if (!std::isfinite(degrees)) return EvNone;  // asked again
        angle_ = ZVMath::Normalize(ZVMath::Normalize(degrees * ZVMath::DegToRad));
        // The statement reads the angle as given: a typed one outside a turn is recorded as used.
        if (!ZVWinApp::IsPaused() && (degrees < 0.0 || degrees >= 360.0))
            Record("degAngle = " + zv_create::Short(angle_ * ZVMath::RadToDeg) + "\n\n");
    } else if (r == 2) {
        twoPoints_ = true;
        axisStep_ = 1;
        step_ = 4;
        return EvNone;
    } else {
        // The computed angle stays; the replay computes it from the same two locations.
        angle_ = computed;
        RecordAxisBlock();
    }
    step_ = 5;
    return EvNone;
}

Events Placement::AxisPoints() {
    if (!twoPoints_) {
        step_ = backing_ ? 3 : 5;
        return EvNone;
    }
    ZVCoord& a1 = a1_;
    ZVCoord& a2 = a2_;
    if (backing_) {
        backing_ = false;
        axisStep_ = 1;
    }
    if (axisStep_ == 1) {
        const Events r = zv_create::PositionAnswer(
            doc_.GetPos(T(L::kAxisFirstPrompt).c_str(), L::s_locationMethod, a1, "a1"));
        if (r == EvBackup) {
            backing_ = true;
            step_ = 3;
            return EvNone;
        }
        if (Ends(r) || r > 9) return r;
        axisStep_ = 2;
        return EvNone;
    }
    const Events r = zv_create::PositionAnswer(
        doc_.GetPos(T(L::kAxisSecondPrompt).c_str(), L::s_locationMethod, a2, "a2"));
    if (r == EvBackup) {
        axisStep_ = 1;
        return EvNone;
    }
    if (Ends(r) || r > 9) return r;
    if (ZVMath::Distance(a1, a2, nullptr) <= zv_create::kMinLength) {
        Say(L::kCoincide);
        return EvNone;
    }
    // The angle in the construction plane itself: the depths of the two points do not count.
    angle_ = ZVMath::ComputeAxisAngle(a1, a2, cplane_);
    Record("CLEAR degAngle\nDOUBLE degAngle\nGetAxisAngle xa1, ya1, za1, xa2, ya2, za2, 0, degAngle\n\n");
    step_ = 5;
    return EvNone;
}

void Placement::StandAtCursor(ZVDimension& dim, const ZVCoord* fixedText) {
    const ZVMatrix frame = Turned(&p1_);
    ZVCoord at = p2_;
    if (fixedText) {
        // Held on the line through the text before, as the drag holds it.
        ZVCoord before = *fixedText;
        frame.Divide(before);
        frame.Divide(at);
        at = ZVCoord(at.x(), before.y(), at.z());
        frame.Multiply(at);
    }
    const ZVDimension::LayoutHold hold;
    (void)dim.SetNetMatrix(frame, false);
    dim.Update(nullptr);
    (void)dim.SetBaseLoc(doc_.GetGDoc().create<ZVLocation>(at, nullptr, nullptr));
}

Events Placement::AskText(ZVDimension* dim, const ZVCoord* fixedText, const std::function<void()>& taken) {
    // A dimension of a set has its own animation; a new one joins the run's.
    std::optional<ZVDimAnim> own;
    ZVDimAnim* anim = nullptr;
    if (dim && !dim->Parent()) {
        // Until the cursor moves it is where the last position was picked: the new dimension is
        // laid out there before the animation first draws it.
        StandAtCursor(*dim, fixedText);
        if (!textAnim_) {
            textAnim_.emplace();
            // The animation ends as the prompt returns: a taken text place is drawn where it is placed.
            textAnim_->SetTakenLeftUndrawn(true);
        }
        anim = &*textAnim_;
        anim->Reset();
        anim->SetMode(ZVDimAnim::kRotate);
        anim->SetData(dim);
    } else {
        anim = &own.emplace(dim, ZVDimAnim::kRotate);
        anim->SetTakenLeftUndrawn(true);
    }
    // Every way out leaves the dimension out of the animation and its picture.
    class Leave {
    public:
        Leave(ZVDimAnim& anim, ZVDimension* dim) : anim_(anim), dim_(zv_ptr_base(dim, 6)) {}
        ~Leave() {
            anim_.SetData(nullptr);
            if (ZVEntity* dim = dim_.get()) anim_.Release(dim);
        }
        Leave(const Leave&) = delete;
        Leave& operator=(const Leave&) = delete;

    private:
        ZVDimAnim& anim_;
        const zv_ptr<ZVEntity> dim_;
    } leave(*anim, dim);
    anim->SetAnchor(p1_, Depth(p1_));
    anim->SetAxisAngle(angle_);
    if (fixedText) {
        ZVCoord t = *fixedText;
        Turned(&p1_).Divide(t);
        anim->SetFixedOffset(t.y());
    }
    // A dimension of a set is drawn as it joins its own animation: shown where the cursor is.
    if (dim && dim->Parent()) anim->StartAt(p2_);
    locText_.set_null();
    const Events r = zv_create::PositionAnswer(
        doc_.GetPosDetail(T(L::kTextPrompt).c_str(), L::s_textMethod, locText_, "locText", "loc1", anim));
    unused_.Note(locText_.get());
    if (r >= 1 && r <= 9 && !locText_.get()) return EvCancel;
    if (r < 1 || r > 9) return r;
    if (taken) taken();
    return EvNone;
}

void Placement::Place(ZVEntity* dim) {
    if (instance_) {
        const_cast<ZVDrawInst*>(instance_)->Tag(dim);
        return;
    }
    if (ZVLevel* level = doc_.GetActiveLevel(true, true)) level->add_entity(dim);
}

Events Placement::FirstDimension() {
    if (!PointOf(loc1_, p1_) || ZVAppQueries::IsBadLocation(loc1_.get())) {
        Say(L::kFirstLost);
        Restart();
        return EvNone;
    }
    if (!PointOf(loc2_, p2_) || ZVAppQueries::IsBadLocation(loc2_.get())) {
        Say(L::kSecondLost);
        ForgetSecond();
        return EvNone;
    }
    ZVDimAttrib attrib;
    doc_.HandleDimAttrib(attrib, nullptr, true, true);
    if (kind_.modifier >= 0) attrib.modifier = static_cast<unsigned char>(kind_.modifier);
    std::string prefix, suffix;
    (void)doc_.Get(36, prefix, true);
    (void)doc_.Get(37, suffix, true);
    const ZVDatabase* db = doc_.GetDatabase();
    const unsigned char units = db ? db->GetUnits() : 0;
    const double scale = db ? db->GetUnitScale() : 1.0;
    ZVPartView* view = ZVDBController::GetActiveChildView();
    ZVDispView* dispView = view ? view->GetDispView() : nullptr;
    const ZVMatrix m = Turned(nullptr);
    ZVStore& store = doc_.GetGDoc();

    zv_experiment change(&doc_);
    if (!kind_.baseline) {
        // The copies one after the other, first to second, as a replay of the statement makes them.
        ZVLocation* const first = CopyFor(loc1_);
        ZVLocation* const second = CopyFor(loc2_);
        auto* dim = store.create<ZVLinearDim>(nullptr, attrib, m, prefix.c_str(), suffix.c_str(), nullptr,
                                              first, second, units, scale, -angle_, dispView, threeD_, 0);
        const zv_ptr<ZVEntity> held(zv_ptr_base(dim, 6));
        bool placed = false;
        const auto layOut = [&] {
            // Its place and its text's place, laid out once.
            const ZVDimension::LayoutHold hold;
            dim->Update(nullptr);
            (void)locText_->GetCoord(lastText_);
            (void)dim->SetNetMatrix(Turned(&p1_), true);
            (void)dim->SetBaseLoc(locText_.get());
        };
        const Events r = AskText(dim, nullptr, [&] {
            // Laid out and put on the active level while the prompt's drawing is still on display:
            // the level takes that drawing over and it is drawn again where it now stands.
            ZVLevel* level = instance_ || !held.get() ? nullptr : doc_.GetActiveLevel(true, true);
            if (!level) return;
            layOut();
            level->add_entity(dim);
            RedrawKeepingSegments(*dim);
            placed = true;
        });
        if (r == EvBackup) {
            backing_ = true;
            step_ = 4;
            return EvNone;
        }
        if (r != EvNone) return r;
        if (!held.get()) {
            Say(L::kNotMade);
            markers_.Clear();
            return EvNone;
        }
        if (!placed) {
            layOut();
            Place(dim);
        }
        change.note_state();
        Record("LINDIM degAngle, " + std::to_string(kind_.type) + ", , locText, , , , loc1, loc2\n\n");
        if (kind_.chained) {
            // The next dimension starts where this one ends: at its own second location, which
            // stays when the picks go.
            loc1_ = dim->GetLocation(1);
            p1_ = p2_;
            Record("HCOPY loc1, loc2\n");
            loc2_.set_null();
            locText_.set_null();
            step_ = 6;
        } else {
            Restart();
        }
        NoteStep();
        return EvNone;
    }

    const auto style = static_cast<unsigned char>(kind_.style);
    auto* set = store.create<ZVBaseLinearDim>(nullptr, attrib, m, nullptr, CopyFor(loc1_), style, units,
                                              scale, -angle_, dispView);
    const zv_ptr<ZVEntity> held(zv_ptr_base(set, 6));
    set->Set3DConstMode(threeD_);
    if (kind_.style != 2) {
        const Events r = AskText(set, nullptr);
        if (r == EvBackup) {
            backing_ = true;
            step_ = 4;
            return EvNone;
        }
        if (r != EvNone) return r;
    }
    // The set's statement comes once its first child is placed: a back-up from the child's text
    // leaves no set behind in the recording either. Style 0 keeps the set's text location apart,
    // since the child's prompt fills locText again.
    std::string setBlock = "CLEAR hBaseDim\n\nHENTITY hBaseDim\n\nBASEDIM hBaseDim, degAngle, " +
                           std::to_string(kind_.style) + ",, loc1";
    if (kind_.style == 0) {
        Record("CLEAR locBaseText\nHLOCATION locBaseText\nHCOPY locBaseText, locText\n\n");
        setBlock += ",, locBaseText\n\n";
    } else {
        setBlock += kind_.style == 2 ? "\n\n" : ",, locText\n\n";
    }
    if (kind_.style != 0 && kind_.style != 2) {
        Record(setBlock);
        setBlock.clear();
    }
    if (!held.get()) {
        Say(L::kNotMade);
        Restart();
        return EvNone;
    }
    set->Update(nullptr);
    (void)set->SetNetMatrix(Turned(&p1_), true);
    if (kind_.style != 2) (void)set->SetBaseLoc(locText_.get());
    Place(set);
    locText_.set_null();
    ZVBaseLinearDim* child =
        set->AddDimension(nullptr, prefix.c_str(), suffix.c_str(), CopyFor(loc2_), nullptr);
    if (!child) {
        Restart();
        return EvNone;
    }
    child->Set3DConstMode(threeD_);
    if (kind_.style == 0 || kind_.style == 2) {
        const Events r = AskText(child, nullptr);
        if (r == EvBackup) {
            backing_ = true;
            step_ = 4;
            return EvNone;
        }
        if (r != EvNone) return r;
        child->Update(nullptr);
        (void)child->SetBaseLoc(locText_.get());
    }
    change.note_state();
    Record(setBlock + "ADDBASEDIM hBaseDim, loc2, , locText\n\n");
    parent_ = set;
    // Further dimensions of the set measure from its own base location.
    loc1_ = set->GetLocation();
    loc2_.set_null();
    locText_.set_null();
    step_ = 6;
    NoteStep();
    return EvNone;
}

Events Placement::NextLocation() {
    const Events r =
        zv_create::PositionAnswer(doc_.GetPos(T(L::kNextPrompt).c_str(), L::s_locationMethod, loc2_, "loc2",
                                              nullptr, 0, nullptr, 0, nullptr, 0x31FF));
    unused_.Note(loc2_.get());
    // The finishing button (11, as accept gives it), back-up or the other menu button: a new run.
    if (r == EvMenu10 || r == EvMenu11 || r == EvAccept || r == EvBackup) {
        Restart();
        return EvNone;
    }
    if (Ends(r) || r > 9) return r;
    if (ZVAppQueries::IsBadLocation(loc2_.get())) {
        Say(L::kUnusable);
        loc2_.set_null();
        return EvNone;
    }
    instance_ = nullptr;
    if (!ZVDimension::InstanceDetailingOK(loc1_.get(), loc2_.get(), instance_)) {
        Say(L::kOtherInstance);
        loc2_.set_null();
        return EvNone;
    }
    if (!PointOf(loc2_, p2_)) {
        Say(L::kSecondLost);
        loc2_.set_null();
        return EvNone;
    }
    if (!PointOf(loc1_, p1_)) {
        Say(L::kFirstLost);
        Restart();
        return EvNone;
    }
    if (ZVMath::Distance(p1_, p2_, nullptr) <= zv_create::kMinLength) {
        Say(L::kCoincide);
        loc2_.set_null();
        return EvNone;
    }
    markers_.Push(p2_, 6);
    step_ = 7;
    return EvNone;
}

Events Placement::NextDimension() {
    std::string prefix, suffix;
    (void)doc_.Get(36, prefix, true);
    (void)doc_.Get(37, suffix, true);
    zv_experiment change(&doc_);
    if (kind_.baseline) {
        ZVBaseLinearDim* set = parent_.get();
        ZVBaseLinearDim* child =
            set ? set->AddDimension(nullptr, prefix.c_str(), suffix.c_str(), CopyFor(loc2_), nullptr)
                : nullptr;
        if (!child) {
            Say(L::kNotMade);
            Restart();
            return EvNone;
        }
        child->Set3DConstMode(set->Is3DConstMode());
        if (kind_.style == 0 || kind_.style == 2) {
            const Events r = AskText(child, nullptr);
            if (r == EvBackup) {
                loc2_.set_null();
                markers_.PopFrom(6);
                step_ = 6;
                return EvNone;
            }
            if (r != EvNone) return r;
            child->Update(nullptr);
            (void)child->SetBaseLoc(locText_.get());
        }
        change.note_state();
        Record("ADDBASEDIM hBaseDim, loc2, , locText\n\n");
        loc2_.set_null();
        locText_.set_null();
        step_ = 6;
        NoteStep();
        return EvNone;
    }

    ZVDimAttrib attrib;
    doc_.HandleDimAttrib(attrib, nullptr, true, true);
    if (kind_.modifier >= 0) attrib.modifier = static_cast<unsigned char>(kind_.modifier);
    const ZVDatabase* db = doc_.GetDatabase();
    ZVPartView* view = ZVDBController::GetActiveChildView();
    ZVLocation* const first = CopyFor(loc1_);
    ZVLocation* const second = CopyFor(loc2_);
    auto* dim = doc_.GetGDoc().create<ZVLinearDim>(nullptr, attrib, Turned(nullptr), prefix.c_str(),
                                                   suffix.c_str(), nullptr, first, second,
                                                   db ? db->GetUnits() : 0, db ? db->GetUnitScale() : 1.0,
                                                   -angle_, view ? view->GetDispView() : nullptr, threeD_, 0);
    const zv_ptr<ZVEntity> held(zv_ptr_base(dim, 6));
    const Events r = AskText(dim, &lastText_);
    if (r == EvBackup) {
        loc2_.set_null();
        markers_.PopFrom(6);
        step_ = 6;
        return EvNone;
    }
    if (r != EvNone) return r;
    if (!held.get()) {
        Say(L::kNotMade);
        markers_.Clear();
        return EvNone;
    }
    const ZVMatrix m = Turned(&p1_);
    ZVCoord at, previous = lastText_;
    {
        // Its place and its text's place, laid out once.
        const ZVDimension::LayoutHold hold;
        dim->Update(nullptr);
        (void)dim->SetNetMatrix(m, true);
        // The text stays on the line through the first text of the chain, parallel to the axis.
        (void)locText_->GetCoord(at);
        m.Divide(at);
        m.Divide(previous);
        at = ZVCoord(at.x(), previous.y(), at.z());
        m.Multiply(at);
        (void)dim->SetBaseLoc(unused_.Note(doc_.GetGDoc().create<ZVLocation>(at, nullptr, nullptr)));
    }
    Place(dim);
    change.note_state();
    Record("LOCATION locText, 0, " + zv_create::Short(at.x()) + ", " + zv_create::Short(at.y()) + ", " +
           zv_create::Short(at.z()) + "\n");
    Record("LINDIM degAngle, 1, , locText, , , , loc1, loc2, , , , 9\n\n");
    p1_ = p2_;
    Record("HCOPY loc1, loc2\n");
    loc1_ = dim->GetLocation(1);
    loc2_.set_null();
    locText_.set_null();
    step_ = 6;
    NoteStep();
    return EvNone;
}

}  // namespace

void ZVLinearDimCommands::Install() {
    for (const Kind& k : kKinds) ZVDBController::ProvideCommands(k.id, k.id, &Dispatch);
}

void ZVLinearDimCommands::Uninstall() {
    for (const Kind& k : kKinds) ZVDBController::WithdrawCommands(k.id, k.id);
}

bool ZVLinearDimCommands::OnLinearDimension(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [id](Command& cmd) {
        const Kind* kind = FindKind(id);
        if (!kind) return;
        zv_create::ResetPositionMethod(s_locationMethod);
        zv_create::ResetPositionMethod(s_textMethod);
        Placement run(cmd, *kind);
        const Events ending = run.Run();
        if (Ends(ending)) ZVCommandChain::Leave(cmd.frame, id, ending);
    });
}
