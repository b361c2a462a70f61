#pragma once
// The coordinate dimension page without its controls. It works on the dimension itself (the
// command's template while placing, the placed dimension while editing): every change goes into it
// at once. Units are list entries 0..5 (inch .. metre) and 6, the custom unit (stored as 9) with
// its own factor; a standard unit's scale is the factor from the dimension's actual units. While
// placing, the custom factors and the other choices start from, and on OK go back to, the settings
// of section "Detail"; a damaged setting reads as its default. While editing, the dimension's own
// scales are kept and no setting is written.
#include <string>

class ZVCoordinateDim;

class ZVCoordDimPageModel {
public:
    static constexpr int kCustomEntry = 6;

    ZVCoordDimPageModel(ZVCoordinateDim& dim, bool editing);

    bool Editing() const { return editing_; }
    unsigned char ActualUnits() const;
    double ActualScale() const;  // the actual unit scale for custom actual units, else 1
    int PrimaryEntry() const { return primaryEntry_; }
    double PrimaryScale() const { return primaryScale_; }
    int DualEntry() const { return dualEntry_; }
    double DualScale() const { return dualScale_; }
    double Shrink() const;
    int DisplayType() const;
    bool ThreeD() const;
    bool Point() const { return point_; }
    bool PrimaryScaleEditable() const { return primaryEntry_ == kCustomEntry; }
    bool DualScaleEditable() const { return dualEntry_ == kCustomEntry; }

    // The user's changes, each straight into the dimension.
    void SetPrimaryEntry(int entry);
    void SetDualEntry(int entry);
    // Leaving a scale field (only the custom entry's is editable): false when the calculator
    // refused the text (told) or the value is not a positive number.
    bool LeavePrimaryScale(std::string& text);
    bool LeaveDualScale(std::string& text);
    bool LeaveShrink(std::string& text);
    void SetDisplayType(int type);
    void Set3D(bool threeD);
    void SetPoint(bool point) { point_ = point; }

    // OK while placing: the choices become the settings the next placing starts from.
    void Apply() const;

private:
    void WriteUnits(bool dual);

    ZVCoordinateDim& dim_;
    bool editing_;
    int primaryEntry_ = 0, dualEntry_ = 0;
    double primaryScale_ = 1, dualScale_ = 1;
    double primaryCustom_ = 1, dualCustom_ = 1;
    bool point_ = false;
};
