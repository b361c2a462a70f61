#pragma once
// The label format page without its controls: the text formats of a section view's two notes and
// of its cutting-plane line, and the line's drafting standard. The first format belongs to the
// first note ("SECTION"); the second to the second note ("A-A") and to the line's labels. Without a
// section view the first format has nothing to go to and its group is disabled; the standard list
// stays in use. Apply keeps each note where the user left it relative to its ideal place.
#include <string>

class ZVCuttingPlaneLine;
class ZVSectionView;
struct ZVNoteAttrib;

class ZVSectionViewLabelFormatPageModel {
public:
    struct Format {
        std::string font;
        double height = 1.0, aspect = 1.0;
        double slant = 0.0;  // radians
        bool filled = false, strike = false, underline = false;
    };

    // Either may be null.
    ZVSectionViewLabelFormatPageModel(ZVSectionView* view, ZVCuttingPlaneLine* line);

    // What the edit sheets load: the view's notes' own formats, or the document's active note
    // format (the second at twice its height) for a missing note; the line's own text format for the
    // second when there is no view.
    static void LoadedFormats(ZVSectionView* view, ZVCuttingPlaneLine* line, ZVNoteAttrib& first,
                              ZVNoteAttrib& second);

    void SetLabelFormats(const ZVNoteAttrib& first, const ZVNoteAttrib& second);
    // Into records that keep every other value they hold.
    void GetLabelFormats(ZVNoteAttrib& first, ZVNoteAttrib& second) const;

    bool FirstGroupEnabled() const { return view_ != nullptr; }
    bool StandardEnabled() const { return true; }
    const Format& First() const { return first_; }
    const Format& Second() const { return second_; }
    // The slant as shown, in degrees in [0, 360).
    static double SlantDegrees(const Format& f);

    // `second` picks the group. A height or aspect that is not a positive finite number, or a slant
    // that is not finite, is refused: false, nothing changed.
    void SetFont(bool second, const std::string& font);
    bool SetHeight(bool second, double height);
    bool SetAspect(bool second, double aspect);
    bool SetSlantDegrees(bool second, double degrees);
    void SetFilled(bool second, bool on);
    void SetStrike(bool second, bool on);
    void SetUnderline(bool second, bool on);
    int Standard() const { return standard_; }
    // 0 to 4; the line takes it at once, as the list shows it.
    bool SetStandard(int standard);
    bool Modified() const { return modified_; }

    // The first format onto the first note and the second onto the second note, both kept at their
    // offsets from their ideal places; the second format and the standard onto the line.
    void OnApply();

private:
    Format& Group(bool second) { return second ? second_ : first_; }

    ZVSectionView* view_;
    ZVCuttingPlaneLine* line_;
    Format first_, second_;
    int standard_ = 0;
    bool modified_ = false;
};
