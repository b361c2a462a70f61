#pragma once
// The point target page without its controls. It works on the target itself (the command's
// template): a type or diameter goes into it at once. Placing, it starts from the settings of
// section "Detail" ("TargetType", "TargetRatio", "TargetRepeat"; a damaged one reads as its
// default, a type other than 1 or 2 as the solid point) and gives its values back to them however
// the sheet closes. Editing, it writes no setting and has no repeat option.
#include <string>

class ZVTarget;

class ZVTargetPageModel {
public:
    ZVTargetPageModel(ZVTarget& target, bool editing);

    bool Editing() const { return editing_; }
    int Type() const;
    double Diameter() const;
    bool Repeat() const { return repeat_; }
    bool RepeatEnabled() const { return !editing_; }

    void SetType(int type);  // 0 to 2; anything else is the solid point
    // Leaving the diameter field: false when the calculator refused the text (told) or the
    // target does not take the value; the target keeps its diameter then.
    bool LeaveDiameter(std::string& text);
    void SetRepeat(bool repeat) { repeat_ = repeat && !editing_; }

    // The sheet closing (OK or not): placing, the values become the next placing's defaults.
    void Store() const;

private:
    ZVTarget& target_;
    bool editing_;
    bool repeat_ = false;
};
