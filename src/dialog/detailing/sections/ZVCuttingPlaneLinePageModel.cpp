/*
 * Puts page edits straight into a live cutting-plane line and keeps track of what changed. While a
 * line is being placed, ApplyType replaces its positions with samples for the current type; while
 * a placed line is edited, Insert, Remove and PositionPicked work on its real positions. Those
 * three also set a second mark, by which OnApply knows that the section view must be told.
 */
#include "dialog/detailing/sections/ZVCuttingPlaneLinePageModel.h"

#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/drawing/ZVSectionViewRules.h"

ZVCuttingPlaneLinePageModel::ZVCuttingPlaneLinePageModel(ZVCuttingPlaneLine& line, bool editing,
                                                         bool cuttingPlaneOnly)
    : line_(line), editing_(editing), cuttingPlaneOnly_(cuttingPlaneOnly) {
    ApplyType();
    // While placing, the selection stays at -1.
    if (editing_ && line_.GetNumPositions() > 0) selected_ = 0;
}

void ZVCuttingPlaneLinePageModel::ApplyType() {
    // Keeps the real positions of a placed line: SetFilled and the length setters call this in
    // both modes, and going on would replace those positions with samples.
    if (editing_) return;
    line_.ClearPositions();
    for (const ZVSectionViewRules::SamplePosition& p :
         ZVSectionViewRules::SamplePositions(line_.GetType(), alternative_))
        line_.AddSamplePosition(p.x, p.y, p.use);
}

bool ZVCuttingPlaneLinePageModel::TypeLabel(const std::string& text) {
    // The filter works on a copy, so a refused text leaves the line's label alone.
    std::string label = line_.GetLabel();
    switch (ZVSectionViewRules::FilterLabel(text, label)) {
        case ZVSectionViewRules::LabelEdit::Unchanged:
            return true;
        case ZVSectionViewRules::LabelEdit::Refused:
            return false;
        case ZVSectionViewRules::LabelEdit::Accepted:
            break;
    }
    // A text that comes out as the present label does not mark the page modified.
    if (label != line_.GetLabel()) {
        line_.SetLabel(label);
        Changed();
    }
    return true;
}

void ZVCuttingPlaneLinePageModel::SetType(int type) {
    if (editing_ || type < 0 || type > 3) return;
    line_.SetType(static_cast<unsigned char>(type));
    ApplyType();
    Changed();
}

void ZVCuttingPlaneLinePageModel::SetAlternative(bool on) {
    if (editing_) return;
    alternative_ = on;
    ApplyType();
    Changed();
}

void ZVCuttingPlaneLinePageModel::SetTextPlacement(int placement) {
    if (placement < 0 || placement > 2) return;
    line_.SetTextPlacement(static_cast<unsigned char>(placement));
    Changed();
}

void ZVCuttingPlaneLinePageModel::SetFilled(bool on) {
    line_.SetFilledArrowHead(on);
    ApplyType();
    Changed();
}

bool ZVCuttingPlaneLinePageModel::SetArrowHeadLength(double length) {
    // Written as a negated range test because both comparisons are false for NaN, which is thereby
    // refused too.
    if (!(length >= 0.0 && length <= 1000.0)) return false;
    line_.SetArrowHeadLength(length);
    ApplyType();
    Changed();
    return true;
}

bool ZVCuttingPlaneLinePageModel::SetLeaderLength(double length) {
    if (!(length >= 0.0 && length <= 1000.0)) return false;
    line_.SetArrowLeaderLength(length);
    ApplyType();
    Changed();
    return true;
}

void ZVCuttingPlaneLinePageModel::Select(std::ptrdiff_t row) {
    // The sign is tested before the cast, which would turn a negative row into a large unsigned
    // number.
    selected_ = row >= 0 && static_cast<unsigned>(row) < line_.GetNumPositions() ? row : -1;
}

bool ZVCuttingPlaneLinePageModel::CanInsert() const {
    return editing_ && selected_ >= 0 &&
           ZVSectionViewRules::CanInsertPosition(line_.GetUse(static_cast<unsigned>(selected_)));
}

bool ZVCuttingPlaneLinePageModel::CanRemove() const {
    return editing_ && selected_ >= 0 &&
           ZVSectionViewRules::CanRemovePosition(line_.GetType(), line_.GetNumPositions(),
                                                 line_.GetUse(static_cast<unsigned>(selected_)));
}

bool ZVCuttingPlaneLinePageModel::Insert() {
    if (!CanInsert() || !line_.InsertStep(static_cast<unsigned>(selected_))) return false;
    Changed();
    positionsChanged_ = true;
    return true;
}

bool ZVCuttingPlaneLinePageModel::Remove() {
    if (!CanRemove()) return false;
    line_.RemovePosition(static_cast<unsigned>(selected_));
    // The selection stays on the row that moved up, or steps back when the last one went: removing
    // row 3 of 4 leaves 3 positions, so row 2 is selected.
    Select(selected_ < static_cast<std::ptrdiff_t>(line_.GetNumPositions()) ? selected_ : selected_ - 1);
    Changed();
    positionsChanged_ = true;
    return true;
}

void ZVCuttingPlaneLinePageModel::PositionPicked() {
    line_.UpdateAll();
    Changed();
    positionsChanged_ = true;
}

void ZVCuttingPlaneLinePageModel::OnApply() {
    // The position mark is cleared only once a section view has been told; for a line without one
    // it stays set after the apply.
    if (modified_ && line_.GetSectionView() != nullptr && positionsChanged_) {
        line_.NotifySectionView();
        positionsChanged_ = false;
    }
    line_.UpdateAll();
    modified_ = false;
}
