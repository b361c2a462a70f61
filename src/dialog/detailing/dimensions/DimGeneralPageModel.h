#pragma once
// The general (text format) page without its controls: the dimension text (font, height, aspect,
// spacing, slant, flags, justification, the three-by-three alignment, the standard, align-to-
// dimension, auto-centre) and the note text (the same without the last three, with the text angle
// and path). Angles are shown in degrees and kept in radians, spacings shown in percent and kept as
// fractions; a value the selection disagrees on shows an empty box and stays as each entity has it.
// A group is enabled only when the sheet edits an entity that uses it (both in active settings);
// a disabled group shows the part's active values and is neither recorded nor applied.
#include "dialog/detailing/dimensions/ZVDimSettingsSheetModel.h"
#include "entities/object/TriState.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class ZVDimension;
class ZVText;

class DimGeneralPageModel : public ZVDetailPageModel {
public:
    enum Control : int {
        // dimension text
        kDimFont = 1251,
        kDimHeight = 1256,
        kDimAspect = 1366,
        kDimSpacing = 1371,
        kDimSlant = 1265,
        kDimAlign = 1250,
        kDimAutoCenter = 1166,
        kDimFilled = 1246,
        kDimMirror = 1155,
        kDimStrike = 1244,
        kDimUnderline = 1248,
        kStandard = 1242,
        kDimJustifyLeft = 1128,
        kDimJustifyCentre = 1131,
        kDimJustifyRight = 1132,
        // note text
        kNoteFont = 1375,
        kNoteHeight = 1257,
        kNoteAspect = 1367,
        kNoteSpacing = 1374,
        kNoteSlant = 1266,
        kNoteAngle = 1386,
        kNoteFilled = 1389,
        kNoteMirror = 1156,
        kNoteStrike = 1245,
        kNoteUnderline = 1249,
        kNoteJustifyLeft = 1127,
        kNoteJustifyCentre = 1129,
        kNoteJustifyRight = 1130,
        kPathRight = 1562,
        kPathDown = 1563,
        kPathLeft = 1564,
    };
    // The alignment buttons of each group, by horizontal (column) and vertical (row) alignment.
    static constexpr int kDimAlignButtons[3][3] = {{1104, 1108, 1112}, {1114, 1118, 1119}, {1122, 1124, 1126}};
    static constexpr int kNoteAlignButtons[3][3] = {{1103, 1107, 1111}, {1113, 1116, 1117}, {1121, 1123, 1125}};

    struct Group {
        std::string font;
        double height = 0, aspect = 0, spacing = 0, slant = 0, angle = 0;  // fractions and radians
        TriState filled = TriNo, mirror = TriNo, strike = TriNo, underline = TriNo;
        std::uint8_t justify = 0, path = 0, hAlign = 0, vAlign = 0;
        // The dimension text only.
        TriState align = TriNo, autoCenter = TriNo;
        std::uint8_t standard = 0;
    };

    explicit DimGeneralPageModel(ZVDimSettingsSheetModel& sheet);

    const char* Title() const override { return "Detail Settings General Page"; }
    void Load() override;
    bool IsEnabled(int controlId) const override;
    bool DimGroupEnabled() const { return dimEnabled_; }
    bool NoteGroupEnabled() const { return noteEnabled_; }

    const Group& DimText() const { return dim_; }
    const Group& NoteText() const { return note_; }
    // What a number box shows: degrees in [0, 360), percent, or a marker for an empty box.
    double Number(int controlId) const;
    // The alignment button drawn pressed in a group (0 when the alignment is not decided).
    int PressedAlignButton(bool dimension) const;

    // ---- the user's changes (each marks the page modified)
    // Leaving a number box: kept in the box's range (degrees -360..360, percent 0..1000, heights
    // 0..100000, aspects 0..10); an empty box keeps what the value was loaded with.
    void SetNumber(int controlId, double shown);
    void ClickCheck(int controlId, TriState state);
    void SetFont(bool dimension, const std::string& font);
    // Told each note font the user chooses (the note editor shows its text in it).
    void OnNoteFont(std::function<void(const std::string&)> tell) { tellNoteFont_ = std::move(tell); }
    void ClickJustify(int controlId);
    void ClickPath(int controlId);
    void ClickAlignButton(int controlId);
    // Leaving the standard list with this standard: a change reloads the leader and witness page,
    // and standard 3 shows its witness gap as 0 (that page is not marked changed by it).
    void SetStandard(int standard);

protected:
    void WriteLines(std::string& out) const override;
    void StoreActive() override;
    void ApplyToEntities() override;

private:
    static double* NumberField(Group& dim, Group& note, int controlId);
    void ApplyDimText(ZVDimension& dim) const;
    void ApplyNoteText(ZVText& text) const;
    void StoreWorking() const;

    Group dim_, note_;
    Group dimLoaded_, noteLoaded_;
    bool dimEnabled_ = false, noteEnabled_ = false;
    std::map<int, double> typed_;
    std::function<void(const std::string&)> tellNoteFont_;  // angle boxes as typed, until the page loads again
};
