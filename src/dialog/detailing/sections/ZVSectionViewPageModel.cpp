/*
 * Holds the edited options of a section view apart from its controls and carries them into the
 * view on demand. Setters store a value and report through Changed, which marks the page modified
 * and, for some options, asks for the solids to be cut again. The scale has two forms, the text
 * shown and the number last accepted, and TakeScaleText brings the number up to date before use.
 * When editing, OnApply guards ApplyToView with the modified flag; when placing, OnApply does
 * nothing and the caller runs ApplyToView itself.
 */
#include "dialog/detailing/sections/ZVSectionViewPageModel.h"

#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/drawing/ZVSectionViewRules.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <optional>

ZVSectionViewPageModel::ZVSectionViewPageModel(ZVSectionView* view, bool placing, bool inLayout)
    : view_(view), placing_(placing), inLayout_(inLayout) {
    // While placing, the view is not asked for its options, so the member defaults stand until
    // setters replace them.
    if (view_ != nullptr && !placing_) {
        title_ = view_->GetText1();
        projected_ = view_->IsProjected();
        scale_ = view_->GetScale();
        scaleText_ = ZVSectionViewRules::ScaleText(scale_);
        partial_ = view_->IsPartialView();
        drawHLR_ = view_->DrawHLR();
        spacing_ = view_->GetHatchSpacing();
        tangent_ = view_->ShowTangentLines();
        showLabels_ = view_->HasNotes();
    }
    // The projected handler runs once as the page opens: a projected view is cut again at the first
    // Apply after any change.
    SetProjected(projected_);
    // Changed leaves modified_ alone while opening_ is true, so the SetProjected call above can
    // set recut_ without making an untouched page count as edited.
    opening_ = false;
}

void ZVSectionViewPageModel::Changed(bool recut) {
    if (recut) recut_ = true;
    if (!opening_) modified_ = true;
}

bool ZVSectionViewPageModel::IsEnabled(int control) const {
    switch (control) {
        case kTitle:
            return showLabels_;
        case kScale:
            return !projected_;
        case kTangent:
            return drawHLR_;
        case kSpacing:
            return drawHatches_;
        case kReprocessModel:
        case kReprocessLayout:
            return inLayout_;
        case kFlatten:
            return reprocess_ == 1;
        default:
            return true;
    }
}

bool ZVSectionViewPageModel::IsShown(int control) const {
    return control != kSelectOthers || placing_;
}

void ZVSectionViewPageModel::SetShowLabels(bool on) {
    showLabels_ = on;
    Changed();
}

void ZVSectionViewPageModel::SetTitle(const std::string& text) {
    title_ = text;
    Changed();
}

void ZVSectionViewPageModel::SetProjected(bool on) {
    projected_ = on;
    if (on) {
        recut_ = true;
        const ZVDrawInst* primary = view_ != nullptr ? view_->GetPrimaryInstance() : nullptr;
        scale_ = primary != nullptr && primary->GetScale() > 0.0 ? primary->GetScale() : 1.0;
        scaleText_ = ZVSectionViewRules::ScaleText(scale_);
    }
    Changed();
}

bool ZVSectionViewPageModel::ChooseScale(const std::string& text) {
    const std::optional<double> scale = ZVSectionViewRules::ParseScaleText(text);
    if (!scale) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kBadScale);
        return false;
    }
    scale_ = *scale;
    scaleText_ = text;
    Changed();
    return true;
}

void ZVSectionViewPageModel::TypeScale(const std::string& text) {
    scaleText_ = text;
    Changed();
}

// Three outcomes: "1:2" stores its ratio and gives true, unreadable text gives true with scale_
// unchanged, and numbers without a usable ratio show the message, restore the text from scale_ and
// give false.
bool ZVSectionViewPageModel::TakeScaleText() {
    bool unusable = false;
    if (const std::optional<double> typed = ZVSectionViewRules::ReadTypedScale(scaleText_, unusable)) {
        scale_ = *typed;
        return true;
    }
    if (!unusable) return true;
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kBadScale);
    scaleText_ = ZVSectionViewRules::ScaleText(scale_);
    return false;
}

void ZVSectionViewPageModel::SetPartial(bool on) {
    partial_ = on;
    Changed(true);
}

void ZVSectionViewPageModel::SetDrawHLR(bool on) {
    drawHLR_ = on;
    // Overwrites the tangent choice both ways, so a caller setting both must call SetTangentLines
    // afterwards.
    tangent_ = on;
    Changed(true);
}

void ZVSectionViewPageModel::SetTangentLines(bool on) {
    if (!drawHLR_) return;
    tangent_ = on;
    Changed();
}

void ZVSectionViewPageModel::SetDrawHatches(bool on) {
    drawHatches_ = on;
    Changed();
}

bool ZVSectionViewPageModel::SetHatchSpacing(double spacing) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(spacing >= 0.001 && spacing <= 1000.0)) return false;
    spacing_ = spacing;
    Changed();
    return true;
}

void ZVSectionViewPageModel::SetReprocess(int index) {
    reprocess_ = index == 1 ? 1 : 0;
    Changed();
}

void ZVSectionViewPageModel::SetFlatten(bool on) {
    flatten_ = on;
    Changed();
}

void ZVSectionViewPageModel::SetSelectOthers(bool on) {
    selectOthers_ = on;
    Changed();
}

void ZVSectionViewPageModel::ApplyToView(bool keepTitle, const ZVNoteAttrib* first,
                                         const ZVNoteAttrib* second) {
    if (view_ == nullptr) return;
    view_->SetProjected(projected_);
    view_->SetDrawHLR(drawHLR_);
    view_->SetPartialView(partial_);
    view_->SetTangentLines(tangent_);
    if (showLabels_) {
        if (!keepTitle) view_->SetText1(title_, first);
        const ZVCuttingPlaneLine* line = view_->GetCuttingPlaneLine();
        const std::string label = line != nullptr ? line->GetLabel() : std::string();
        // A line labelled A gives "A-A"; with no line the text is just "-".
        view_->SetText2(label + "-" + label, second);
        view_->PositionNotes(ZVCoord(0, 0, 0), ZVCoord(0, 0, 0));
    } else {
        view_->SetText1("");
        view_->SetText2("", nullptr);
    }
    // The scale text as it stands; one that cannot be read keeps the scale.
    (void)TakeScaleText();
    // A near-zero scale is not passed on, and a difference of 1e-12 or less counts as none. A real
    // change also asks for a new cut, which is tested below.
    if (std::fabs(scale_) > 4.440892098500626e-16 && std::fabs(scale_ - view_->GetScale()) > 1e-12) {
        (void)view_->SetScale(scale_);
        recut_ = true;
    }
    if (drawHatches_)
        (void)view_->SetHatchSpacing(spacing_);
    else
        view_->ClearHatches();
    // A view without solids would go with its cut: it is left for its solids to be chosen.
    const bool named = !view_->GetSectionedSolids().empty() || !view_->GetOtherSolids().empty();
    if (recut_ && !placing_ && named) {
        // Only a result of 0 clears the flag, so after any other result the next ApplyToView can
        // try the cut again.
        if (view_->Recut(true) == 0) recut_ = false;
    } else {
        view_->UpdateAll();
    }
}

bool ZVSectionViewPageModel::OnApply() {
    // The scale text is read last, so its message can appear only for a modified page that is
    // being edited. ApplyToView reads the same text again and gets the same scale.
    if (placing_ || !modified_ || !TakeScaleText()) return false;
    ApplyToView(false, nullptr, nullptr);
    modified_ = false;
    return true;
}
