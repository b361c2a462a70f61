// The general page without its controls: which text groups a selection enables, what stays as each
// entity has it, angles typed in degrees (kept in range, stored as one turn, replayed as degrees),
// the alignment buttons and what the standard does to the leader and witness page.
#include "dialog/detailing/dimensions/DimGeneralPageModel.h"

#include "core/ZVMath.h"
#include "dialog/detailing/dimensions/DimLeadWitPageModel.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <string>
#include <vector>

namespace {

using Gen = DimGeneralPageModel;
using Sheet = ZVDimSettingsSheetModel;
using DS = ZVDetailSettings;

// Runs the general page against the part's active settings or a selection of entities, then checks
// the recorded commands and the values that Ok left behind. A value that differs within the
// selection reads as kRealMixed, and Ok leaves it alone unless it is edited.
class GeneralPage : public ZVDetailingFixture {
protected:
    // The leader and witness page is registered on the same sheet because a change of standard
    // here reaches over to it.
    struct Active {
        explicit Active(ZVPartDoc& doc) : sheet(&doc, true, nullptr), page(sheet), leadWit(sheet) {
            doc.GetCurrentDetailSettings(sheet.Working(), true);
            sheet.SetPage(Sheet::kGeneral, &page);
            sheet.SetPage(Sheet::kLeadWit, &leadWit);
            page.Load();
            leadWit.Load();
        }
        Sheet sheet;
        Gen page;
        DimLeadWitPageModel leadWit;
    };
    // Owns the entity list, since the sheet is given a pointer to it. The list is declared first
    // so that it exists before the sheet and outlives it.
    struct Selection {
        Selection(ZVPartDoc& doc, std::vector<ZVEntity*> set)
            : entities(std::move(set)), sheet(&doc, false, &entities), page(sheet) {
            sheet.SetPage(Sheet::kGeneral, &page);
            page.Load();
        }
        std::vector<ZVEntity*> entities;
        Sheet sheet;
        Gen page;
    };
};

TEST_F(GeneralPage, NotesWithDifferentSlantsKeepThemWhenOnlyTheFontChanges) {
    ZVNote* a = Note("A", 0.1);
    ZVNote* b = Note("B", 0.2);
    Selection s(doc, {a, b});
    EXPECT_TRUE(s.page.NoteGroupEnabled());
    EXPECT_FALSE(s.page.DimGroupEnabled());
    EXPECT_EQ(s.page.Number(Gen::kNoteSlant), DS::kRealMixed);
    s.page.SetFont(false, "Box");
    StartRecording();
    ASSERT_TRUE(s.sheet.Ok(2));
    // The exact match proves that the mixed slant was not recorded along with the font.
    EXPECT_EQ(Recorded(), "SETNOTEFONT \"Box\"\n");
    EXPECT_STREQ(a->GetFont(), "Box");
    EXPECT_STREQ(b->GetFont(), "Box");
    EXPECT_DOUBLE_EQ(a->GetSlant(), 0.1);
    EXPECT_DOUBLE_EQ(b->GetSlant(), 0.2);
}

TEST_F(GeneralPage, OnlyDimensionsLeaveTheNoteGroupOffAndUnrecorded) {
    ZVDimAttrib big = Attrib();
    big.height = 2;
    Selection s(doc, {Dim(0), Dim(5, big)});
    EXPECT_TRUE(s.page.DimGroupEnabled());
    EXPECT_FALSE(s.page.NoteGroupEnabled());
    EXPECT_FALSE(s.page.IsEnabled(Gen::kNoteFont));
    // With no note selected, the disabled group still shows a font.
    EXPECT_EQ(s.page.NoteText().font, ZVDetailSettings().GetNoteFontName());  // the part's
    EXPECT_EQ(s.page.Number(Gen::kDimHeight), DS::kRealMixed);
    s.page.ClickCheck(Gen::kDimUnderline, TriYes);
    StartRecording();
    ASSERT_TRUE(s.sheet.Ok(2));
    EXPECT_EQ(Recorded(), "SET DIMULINE, 1\n");
}

TEST_F(GeneralPage, AnglesAreTypedInDegreesWithinOneTurnEitherWay) {
    Active a(doc);
    // Angles are clamped, not wrapped: 720 becomes 360, where wrapping would give 0.
    a.page.SetNumber(Gen::kDimSlant, 720);
    EXPECT_EQ(a.page.Number(Gen::kDimSlant), 360);
    a.page.SetNumber(Gen::kNoteSlant, -15);
    a.page.SetNumber(Gen::kNoteSpacing, 2000);
    EXPECT_DOUBLE_EQ(a.page.NoteText().spacing, 10.0);
    StartRecording();
    ASSERT_TRUE(a.sheet.Ok(2));
    const std::string recorded = Recorded();
    // -15 is a valid entry, but it is recorded and stored as the same angle within one turn: -15 +
    // 360 = 345. The record is in degrees, the setting in radians.
    EXPECT_NE(recorded.find("SET NOTESLANT, 345.0000000000\n"), std::string::npos) << recorded;
    ZVDetailSettings part;
    doc.GetCurrentDetailSettings(part, true);
    EXPECT_NEAR(part.GetNoteCharSlant(), 345 * ZVMath::DegToRad, 1e-12);
    // After loading again the page shows 345, not the -15 that was typed.
    a.page.Load();
    EXPECT_NEAR(a.page.Number(Gen::kNoteSlant), 345, 1e-9);

    // The recorded degrees replay to the same slant.
    ZVPartDoc fresh;
    ASSERT_EQ(fresh.SetByKeyword("SET NOTESLANT", {{345.0}, ""}), 0);
    ZVDetailSettings replayed;
    fresh.GetCurrentDetailSettings(replayed, true);
    EXPECT_NEAR(replayed.GetNoteCharSlant(), 345 * ZVMath::DegToRad, 1e-12);
}

TEST_F(GeneralPage, AnAlignmentButtonSetsBothValues) {
    // Both alignments start at 0, so the button has to change both and two commands are recorded.
    ASSERT_EQ(doc.Set(40, 0, true), 0);
    ASSERT_EQ(doc.Set(54, 0, true), 0);
    Active a(doc);
    EXPECT_EQ(a.page.PressedAlignButton(true), 1104);
    a.page.ClickAlignButton(1118);
    EXPECT_EQ(a.page.PressedAlignButton(true), 1118);
    StartRecording();
    ASSERT_TRUE(a.sheet.Ok(2));
    EXPECT_EQ(Recorded(), "SET DIMHALIGN, 1\nSET DIMVALIGN, 1\n");
}

TEST_F(GeneralPage, StandardThreeShowsNoWitnessGapWithoutMarkingThatPage) {
    Active a(doc);
    // The gap has to start above zero, or the check after the change of standard would prove
    // nothing.
    ASSERT_GT(a.leadWit.WitnessGap(), 0);
    a.page.SetStandard(3);
    EXPECT_EQ(a.leadWit.WitnessGap(), 0);
    // Only the page where the standard was chosen counts as modified, although the other one shows
    // a new value.
    EXPECT_FALSE(a.leadWit.IsModified());
    EXPECT_TRUE(a.page.IsModified());
}

}  // namespace
