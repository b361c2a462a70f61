#pragma once
// The section view page without its controls: the view's options (projection, scale, partial view,
// hidden lines, tangent lines, hatches, the title of the first note) as the page shows them, which
// controls are enabled, and how they go into the view. Editing, a change that needs the solids cut
// again sets the recut flag and Apply cuts them; placing, the command applies the values itself.
#include <string>

class ZVSectionView;
struct ZVNoteAttrib;

class ZVSectionViewPageModel {
public:
    // Control ids of the page.
    enum Control : int {
        kShowLabels = 1902,
        kTitle = 1646,
        kProjected = 1690,
        kScale = 1691,
        kPartial = 1692,
        kDrawHLR = 1693,
        kTangent = 5162,
        kDrawHatches = 5170,
        kSpacing = 5171,
        kReprocessModel = 5160,
        kReprocessLayout = 5161,
        kFlatten = 5159,
        kSelectOthers = 5163,
    };
    static constexpr unsigned kBadScale = 4948;

    // `view` may be null (a page shown before there is a view); `inLayout` tells whether the
    // document shows a sheet.
    ZVSectionViewPageModel(ZVSectionView* view, bool placing, bool inLayout);

    bool IsEnabled(int control) const;
    bool IsShown(int control) const;
    bool Modified() const { return modified_; }
    bool RecutWanted() const { return recut_; }

    bool ShowLabels() const { return showLabels_; }
    const std::string& Title() const { return title_; }
    bool Projected() const { return projected_; }
    const std::string& ScaleText() const { return scaleText_; }
    double Scale() const { return scale_; }
    bool Partial() const { return partial_; }
    bool DrawHLR() const { return drawHLR_; }
    bool TangentLines() const { return tangent_; }
    bool DrawHatches() const { return drawHatches_; }
    double HatchSpacing() const { return spacing_; }
    int Reprocess() const { return reprocess_; }
    bool Flatten() const { return flatten_; }
    bool SelectOthers() const { return selectOthers_; }

    void SetShowLabels(bool on);
    void SetTitle(const std::string& text);
    // On: the scale list goes off and shows the primary drawing view's scale (1:1 without one).
    void SetProjected(bool on);
    // A ratio chosen from the list: false, with message 4948 and the text as it was, for one that
    // does not give a usable scale ("1:0", "x:").
    bool ChooseScale(const std::string& text);
    // Typing only marks the page; the text is read at Apply (an unreadable one keeps the scale).
    void TypeScale(const std::string& text);
    // The scale text as the view takes it, in single precision: a text that cannot be read keeps
    // the scale; numbers that give no scale ("1:0") are refused with message 4948, false, and the
    // text of the scale kept comes back.
    bool TakeScaleText();
    void SetPartial(bool on);
    // Hidden lines off takes tangent lines off and disables them.
    void SetDrawHLR(bool on);
    void SetTangentLines(bool on);
    void SetDrawHatches(bool on);
    // Outside 0.001 to 1000 (or not a number): refused, false.
    bool SetHatchSpacing(double spacing);
    void SetReprocess(int index);
    void SetFlatten(bool on);
    void SetSelectOthers(bool on);

    // The values into the view: flags, the notes (the first note's text unless `keepTitle`, the
    // second the line's label twice), the scale, the hatches, and, editing, a new cut when one is
    // wanted (a projected view keeps to its projection line).
    void ApplyToView(bool keepTitle, const ZVNoteAttrib* first, const ZVNoteAttrib* second);
    // Editing and modified: ApplyToView, and the page is clean again. True when it applied; false
    // also for a typed scale that is refused (the page stays modified).
    bool OnApply();

private:
    void Changed(bool recut = false);

    ZVSectionView* view_;
    bool placing_;
    bool inLayout_;
    bool opening_ = true;
    bool modified_ = false;
    bool recut_ = false;
    bool showLabels_ = true;
    std::string title_ = "SECTION";
    bool projected_ = true;
    std::string scaleText_ = "1:1";
    double scale_ = 1.0;
    bool partial_ = false;
    bool drawHLR_ = true;
    bool tangent_ = true;
    bool drawHatches_ = true;
    double spacing_ = 0.25;
    int reprocess_ = 0;
    bool flatten_ = false;
    bool selectOthers_ = false;
};
