#pragma once
// The cutting-plane line page without its controls. Every change goes into the live line at once:
// its kind, label, text placement and arrowheads and, editing a placed line, its positions; placing,
// the line shows the sample positions of its kind until the command takes the real ones. Apply tells
// the section view the line drives when its positions changed.
#include <cstddef>
#include <string>

class ZVCuttingPlaneLine;

class ZVCuttingPlaneLinePageModel {
public:
    ZVCuttingPlaneLinePageModel(ZVCuttingPlaneLine& line, bool editing, bool cuttingPlaneOnly);

    bool Editing() const { return editing_; }
    bool Modified() const { return modified_; }
    bool PositionsChanged() const { return positionsChanged_; }
    bool Alternative() const { return alternative_; }
    // The type radios only while placing; the positions list and its buttons only while editing.
    bool TypeEnabled() const { return !editing_; }

    // The label field's text: upper-cased and checked whole (at most two letters, none of I, O or
    // Q); an empty text changes nothing. False when refused: the label stays and the page beeps.
    bool TypeLabel(const std::string& text);
    void SetType(int type);
    void SetAlternative(bool on);
    void SetTextPlacement(int placement);
    void SetFilled(bool on);
    // Leaving the length fields: outside 0 to 1000 (or not a number) refused, false.
    bool SetArrowHeadLength(double length);
    bool SetLeaderLength(double length);

    // ---- the positions (editing)
    void Select(std::ptrdiff_t row);  // -1: none
    std::ptrdiff_t Selected() const { return selected_; }
    bool CanInsert() const;
    bool CanRemove() const;
    bool Insert();
    bool Remove();
    // The selected position was given a new point: the page and the positions are changed.
    void PositionPicked();

    // Apply: the section view hears of changed positions; the page is clean again.
    void OnApply();

private:
    // The type again: placing, the line's positions become the type's samples.
    void ApplyType();
    void Changed() { modified_ = true; }

    ZVCuttingPlaneLine& line_;
    bool editing_;
    bool cuttingPlaneOnly_;
    bool alternative_ = false;
    bool modified_ = false;
    bool positionsChanged_ = false;
    std::ptrdiff_t selected_ = -1;
};
