/*
 * Checks how a part keeps the values that new entities start with, and how those values reach the
 * entities. The model and each layout used have their own settings record. Setters write to the
 * record of the space that is active, and the Handle methods merge that record with the one a
 * caller gives, which may be null. A layout's record begins as a copy of the model's when it is
 * first asked for through a non-const part, so the order of setting values and switching spaces
 * matters in these tests. Whole records are compared by their archive images, which also covers
 * fields that no test names.
 */
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVStreamImage.h"

#include "platform/storage/ZVArchive.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/curves/ZVPoint.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "entities/settings/ZVSettings.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/settings/ZVTextAttrib.h"

#include <array>
#include <string>

namespace {

// For each setter the refused values stand before the accepted one, so their expected results are
// what the part gives before anything was accepted. A new case for a refused value belongs before
// the accepted one too.
TEST_F(SysVals, ActiveAttributeSettersStoreTheirRangeAndRecordEachChange) {
    StartRecording();
    struct Case {
        const char* what;
        // Setter and getter are paired as member pointers so that one loop serves the whole table.
        // The bool is the in-context flag, and false keeps the call on this part.
        void (ZVPartDoc::*set)(unsigned char, bool);
        unsigned char (ZVPartDoc::*get)(bool) const;
        int value;
        int stored;  // what the getter gives afterwards
    };
    const Case cases[] = {
        {"colour 64 is beyond the palette", &ZVPartDoc::SetActiveColor, &ZVPartDoc::GetActiveColor, 64, 0},
        {"colour 5 is recorded as 6", &ZVPartDoc::SetActiveColor, &ZVPartDoc::GetActiveColor, 5, 5},
        {"even width", &ZVPartDoc::SetActiveWidth, &ZVPartDoc::GetActiveWidth, 2, 1},
        {"width 17", &ZVPartDoc::SetActiveWidth, &ZVPartDoc::GetActiveWidth, 17, 1},
        {"width 3", &ZVPartDoc::SetActiveWidth, &ZVPartDoc::GetActiveWidth, 3, 3},
        {"style 0", &ZVPartDoc::SetActiveStyle, &ZVPartDoc::GetActiveStyle, 0, 1},
        {"style 4", &ZVPartDoc::SetActiveStyle, &ZVPartDoc::GetActiveStyle, 4, 4},
        {"pen 9", &ZVPartDoc::SetActivePen, &ZVPartDoc::GetActivePen, 9, 1},
        {"pen 8", &ZVPartDoc::SetActivePen, &ZVPartDoc::GetActivePen, 8, 8},
        {"witness style 4", &ZVPartDoc::SetActiveWitnessStyle, &ZVPartDoc::GetActiveWitnessStyle, 4, 0},
        {"witness style 3", &ZVPartDoc::SetActiveWitnessStyle, &ZVPartDoc::GetActiveWitnessStyle, 3, 3},
        {"leader style 8", &ZVPartDoc::SetActiveLeaderStyle, &ZVPartDoc::GetActiveLeaderStyle, 8, 0},
        {"leader style 7", &ZVPartDoc::SetActiveLeaderStyle, &ZVPartDoc::GetActiveLeaderStyle, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (doc().*c.set)(static_cast<unsigned char>(c.value), false);
        EXPECT_EQ((doc().*c.get)(false), c.stored);
    }
    // The fill colour is checked outside the table because its value does not fit the unsigned
    // char that the table's setters take.
    doc().SetActivePolylineFill(0xA0B0C, false);
    EXPECT_EQ(doc().GetActivePolylineFill(), 0xA0B0Cu);
    // Refused values leave no statement behind. Only the colour is written one higher than it is
    // stored, 5 as 6; the other numbers are written as they are, in the order of the calls.
    EXPECT_EQ(Recorded(),
              "SET COLOR, 6\n"
              "SET LINEWIDTH, 3\n"
              "SET LINESTYLE, 4\n"
              "SET PEN, 8\n"
              "SET WITNESS, 3\n"
              "SET LEADER, 7\n"
              "SET FILLCOLOR, 0xA0B0C\n");
}

TEST_F(SysVals, ALayoutStartsAsACopyOfTheModelAndThenGoesItsOwnWay) {
    doc().SetActiveColor(12);
    ASSERT_EQ(doc().Set(106, 0.35), 0);
    ZVLayout sheet;
    sheet.SetName("Sheet 1");
    doc().SetLayoutMode(true);
    doc().SetActiveLayout(&sheet);
    // Asking through the non-const part makes the layout's record if there is none yet, and this
    // is the moment the model's values are copied. Values set in the model later would not be in
    // it.
    ZVSettings* layout = doc().GetActiveSettings(false);
    ZVSettings* model = doc().Record().settings.Find("");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(layout, model);
    // Equal images mean that the whole serialized record was copied, not just the colour and the
    // note height set above.
    EXPECT_EQ(ArchiveImage(*layout), ArchiveImage(*model));

    doc().SetActiveColor(20);
    ASSERT_EQ(doc().Set(106, 0.5), 0);
    // The layout now holds 20 and 0.5, while the model must still have 12 and 0.35. A record
    // shared between the spaces would show the new values here.
    EXPECT_EQ(model->colour, 12);
    EXPECT_EQ(model->detail.GetNoteCharHeight(), 0.35);

    // Back to the model and again to the layout: each space finds its own record again.
    doc().SetActiveLayout(nullptr);
    doc().SetLayoutMode(false);
    EXPECT_EQ(doc().GetActiveColor(), 12);
    doc().SetLayoutMode(true);
    doc().SetActiveLayout(&sheet);
    EXPECT_EQ(doc().GetActiveColor(), 20);
    // The same address as before shows that coming back finds the old record and does not build
    // another copy from the model.
    EXPECT_EQ(doc().GetActiveSettings(false), layout);
}

// The cached record must not outlive the records: reading a part replaces them all.
TEST_F(SysVals, ReplacedRecordsAreNeverReachedThroughTheCache) {
    // This use of the active record fills the cache. Without it there would be nothing stale to
    // reach after the replacement, and the test would prove nothing.
    doc().SetActiveColor(12);
    ZVPartRecord fresh;
    auto model = std::make_unique<ZVSettings>();
    model->colour = 33;
    fresh.settings.Put("", std::move(model));
    // The move assignment replaces the whole set of records at once and does not pass through the
    // part's setters, so the part gets no call that tells it to drop the cached pointer.
    doc().Record() = std::move(fresh);
    EXPECT_EQ(doc().GetActiveColor(), 33);
    doc().SetActiveColor(34);
    // Writing is checked as well as reading: the 34 must arrive in the new record and not in the
    // one that went.
    EXPECT_EQ(doc().Record().settings.Find("")->colour, 34);
}

TEST_F(SysVals, HandleAttribTakesGivenValuesAndFillsTheUnsetOnes) {
    doc().SetActiveColor(7);
    doc().SetActivePen(3);
    doc().SetActiveStyle(2);
    doc().SetActiveWidth(5);
    doc().SetActivePolylineFill(0x102030);

    ZVEntityAttrib out;
    // With no given record the settings supply colour, pen, style, width and fill. The two groups
    // and the reference control have no counterpart in the settings and become 0.
    doc().HandleAttrib(out, nullptr);
    EXPECT_EQ(out.basic.colour, 7);
    EXPECT_EQ(out.basic.pen, 3);
    EXPECT_EQ(out.basic.style, 2);
    EXPECT_EQ(out.basic.width, 5);
    EXPECT_EQ(out.fill, 0x102030);
    EXPECT_EQ(out.group, 0);
    EXPECT_EQ(out.subGroup, 0);
    EXPECT_EQ(out.refControl, 0);

    ZVEntityAttrib given;
    given.basic.colour = 40;
    given.basic.width = 9;
    given.group = 4;
    given.subGroup = 2;
    given.refControl = 6;
    // Only colour and width are set in the basic part of the given record, so 40 and 9 are taken
    // from it, while pen 3 and style 2 still come from the settings.
    doc().HandleAttrib(out, &given);
    EXPECT_EQ(out.basic.colour, 40);
    EXPECT_EQ(out.basic.pen, 3);
    EXPECT_EQ(out.basic.style, 2);
    EXPECT_EQ(out.basic.width, 9);
    EXPECT_EQ(out.fill, 0x102030);
    EXPECT_EQ(out.group, 4);
    EXPECT_EQ(out.subGroup, 2);
    EXPECT_EQ(out.refControl, 6);
}

// New texts take the note settings of the detail settings wherever the given record leaves a value
// unset; flags and arrow styles always come from a given record.
TEST_F(SysVals, HandleTextAttribFillsWhatTheGivenRecordLeavesUnset) {
    doc().SetActiveColor(7);
    ZVDetailSettings& d = doc().GetActiveSettings(false)->detail;
    // The arguments are font, aspect, line spacing, height, slant, angle and path, as the checks
    // below read them back. Height is the fourth, so 2.5 and not 1.5 must come out as the text
    // height.
    d.SetNoteFontInformation("Serif", 0.8, 1.5, 2.5, 0.1, 0.3, 1);
    // The first four flags are filled, strike-through, underlined and mirrored, followed by
    // justification and the horizontal and vertical alignment.
    d.SetNoteFontFlags(1, 0, 1, 0, 2, 1, 2);
    d.SetFirstArrowStyle(3);
    d.SetSecondArrowStyle(5);
    // The witness colour and pen are handed out only while this switch is on; the second half of
    // the test turns it off in the given record.
    d.SetUseComponentAttributes(TriYes);
    d.SetWitnessColor(9);
    d.SetWitnessPen(4);

    ZVTextAttrib out;
    doc().HandleTextAttrib(out, nullptr);
    EXPECT_EQ(out.entity.basic.colour, 7);
    EXPECT_EQ(out.font, "Serif");
    EXPECT_EQ(out.aspect, 0.8);
    EXPECT_EQ(out.lineSpacing, 1.5);
    EXPECT_EQ(out.slant, 0.1);
    EXPECT_EQ(out.angle, 0.3);
    EXPECT_EQ(out.path, 1);
    // The text height is the arrows' height too.
    EXPECT_EQ(out.height, 2.5);
    EXPECT_EQ(out.arrowHeight, 2.5);
    EXPECT_EQ(out.secondArrowHeight, 2.5);
    EXPECT_TRUE(out.filled);
    EXPECT_FALSE(out.strikeThrough);
    EXPECT_TRUE(out.underlined);
    EXPECT_FALSE(out.mirrored);
    EXPECT_EQ(out.justification, 2);
    EXPECT_EQ(out.horzAlign, 1);
    EXPECT_EQ(out.vertAlign, 2);
    EXPECT_EQ(out.arrowStyle, 3);
    EXPECT_EQ(out.secondArrowStyle, 5);
    EXPECT_TRUE(out.useComponentAttributes);
    EXPECT_EQ(out.witness.colour, 9);
    EXPECT_EQ(out.witness.pen, 4);

    ZVTextAttrib given;
    given.height = 0;          // unset: the detail settings' height, in all three
    given.aspect = 3.0;        // kept
    given.justification = 255;  // unset
    given.filled = false;      // flags are taken as given
    given.arrowStyle = 7;
    given.useComponentAttributes = false;
    // A new record is used because `out` already holds the witness colour 9. Reusing it would hide
    // whether the second call left the witness attributes alone.
    ZVTextAttrib fresh;
    doc().HandleTextAttrib(fresh, &given);
    EXPECT_EQ(fresh.height, 2.5);
    EXPECT_EQ(fresh.arrowHeight, 2.5);
    EXPECT_EQ(fresh.aspect, 3.0);
    EXPECT_EQ(fresh.justification, 2);
    EXPECT_EQ(fresh.font, "Serif");
    EXPECT_FALSE(fresh.filled);
    EXPECT_EQ(fresh.arrowStyle, 7);
    EXPECT_FALSE(fresh.useComponentAttributes);
    EXPECT_EQ(fresh.witness.colour, ZVBasicAttrib::kUnset);  // component attributes off: left alone
}

TEST_F(SysVals, SetNoteAttribMakesTheRecordWhatNewNotesGet) {
    // The constructor takes colour, style, width and pen in this order, which is not the order in
    // which the other tests set them.
    ZVNoteAttrib note(12, 3, 5, 2);
    note.font = "Mono";
    note.height = 4.0;
    note.aspect = 0.9;
    note.lineSpacing = 2.0;
    note.angle = 0.5;
    note.slant = 0.2;
    note.path = 3;
    note.strikeThrough = true;
    note.mirrored = true;
    note.justification = 1;
    note.horzAlign = 2;
    note.vertAlign = 1;
    doc().SetNoteAttrib(note);

    ZVNoteAttrib out;
    // With no given record the values can come only from the settings, so this reads back what
    // SetNoteAttrib stored there.
    doc().HandleNoteAttrib(out, nullptr);
    EXPECT_EQ(out.entity.basic.colour, 12);
    EXPECT_EQ(out.entity.basic.style, 3);
    EXPECT_EQ(out.entity.basic.width, 5);
    EXPECT_EQ(out.entity.basic.pen, 2);
    EXPECT_EQ(out.font, "Mono");
    EXPECT_EQ(out.height, 4.0);
    EXPECT_EQ(out.aspect, 0.9);
    EXPECT_EQ(out.lineSpacing, 2.0);
    EXPECT_EQ(out.angle, 0.5);
    EXPECT_EQ(out.slant, 0.2);
    EXPECT_EQ(out.path, 3);
    EXPECT_TRUE(out.strikeThrough);
    EXPECT_TRUE(out.mirrored);
    EXPECT_FALSE(out.filled);
    EXPECT_EQ(out.justification, 1);
    EXPECT_EQ(out.horzAlign, 2);
    EXPECT_EQ(out.vertAlign, 1);
    EXPECT_FALSE(out.fileNote);
}

TEST_F(SysVals, HandleDimAttribTakesTheLinearOrAngularSettingsAndPutsWrongKindsRight) {
    ZVDetailSettings& d = doc().GetActiveSettings(false)->detail;
    d.SetDimCharHeight(0.25);
    d.SetDimFontName("Sans");
    d.SetPrimaryLinearPrecision(2);
    d.SetPrimaryAngularPrecision(1);
    d.SetPrimaryLinearRep(5);  // an angular representation set for lengths
    d.SetPrimaryAngularRep(4);
    d.SetPrimaryUnits(9);
    d.SetPrimaryLabel("furlong");
    d.SetAngularUnits(2);  // a length unit set for angles
    d.SetLinearTolMode(2);
    d.SetLinearTolUpperValue(0.01);
    d.SetLinearTolLowerValue(-0.02);
    d.SetAngularTolMode(3);
    d.SetLeaderStyle(5);
    d.SetWitnessStyle(2);
    d.SetUseDualDimension(TriYes);

    ZVDimAttrib linear;
    doc().HandleDimAttrib(linear, nullptr, true);
    EXPECT_EQ(linear.height, 0.25);
    EXPECT_EQ(linear.arrowHeight, 0.25);
    EXPECT_EQ(linear.font, "Sans");
    EXPECT_EQ(linear.precision, 2);
    // Representation 5 belongs to angles, so a linear dimension gets 0 in its place. The stored
    // setting is corrected on the way out, and the caller need not check it.
    EXPECT_EQ(linear.representation, 0);
    EXPECT_EQ(linear.units, 9);
    EXPECT_EQ(linear.unitLabel, "furlong");
    EXPECT_EQ(linear.toleranceType, 2);
    EXPECT_EQ(linear.positiveTolerance, 0.01);
    EXPECT_EQ(linear.negativeTolerance, -0.02);
    EXPECT_TRUE(linear.useDual);
    // Leader style 5: the first leader, not the second, solid.
    EXPECT_TRUE(linear.firstLeader);
    EXPECT_FALSE(linear.secondLeader);
    EXPECT_TRUE(linear.solidLeader);
    // Witness style 2: the second witness line only.
    EXPECT_FALSE(linear.firstWitness);
    EXPECT_TRUE(linear.secondWitness);

    ZVDimAttrib angular;
    // The angular branch must not write the unit label. A preset text shows this, where a default
    // label could not be told from a written one.
    angular.unitLabel = "kept";
    doc().HandleDimAttrib(angular, nullptr, false);
    EXPECT_EQ(angular.precision, 1);
    EXPECT_EQ(angular.representation, 4);
    // The settings hold 2, a length unit, and an angle cannot be given in it, so degrees are put
    // in its place.
    EXPECT_EQ(angular.units, 6);  // degrees
    EXPECT_EQ(angular.roundoff, 255);
    EXPECT_EQ(angular.unitLabel, "kept");
    EXPECT_EQ(angular.toleranceType, 3);

    ZVDimAttrib given;
    // Wrong kinds are put right in a given record as well: 9 is not an angular representation and
    // becomes 3. The height 0 and the precision 255 count as unset and are filled with 0.25 and
    // the angular precision 1.
    given.representation = 9;
    given.height = 0;
    given.precision = 255;
    given.solidLeader = true;
    given.firstLeader = false;
    ZVDimAttrib out;
    doc().HandleDimAttrib(out, &given, false);
    EXPECT_EQ(out.representation, 3);
    EXPECT_EQ(out.height, 0.25);
    EXPECT_EQ(out.precision, 1);
    EXPECT_FALSE(out.firstLeader);
    EXPECT_FALSE(out.solidLeader);  // a given record leaves the solid-leader flag as it was
    // The label set in the settings is "furlong"; it belongs to lengths and must not turn up on an
    // angle.
    EXPECT_EQ(out.unitLabel, "IN");
}

// A drawing space that has no record yet fills new entities' attributes with what its first record
// will hold (the model's), never with whatever the caller's record held before.
TEST_F(SysVals, HandleAttribInASpaceWithoutARecordUsesWhatItsRecordWillHold) {
    doc().SetActiveColor(7);
    ZVLayout sheet;
    sheet.SetName("Unused");
    doc().SetLayoutMode(true);
    doc().SetActiveLayout(&sheet);
    // The const reference selects the lookup that returns null for a space without a record. The
    // non-const one would make the record and so spoil the case under test.
    const ZVPartDoc& constDoc = doc();
    ASSERT_EQ(constDoc.GetActiveSettings(false), nullptr);
    ZVEntityAttrib out;
    // Neither 99 nor 5 occurs in the settings, so either of them left in the output means that the
    // call gave up without filling it.
    out.basic.colour = 99;
    out.fill = 5;
    constDoc.HandleAttrib(out, nullptr);
    // The 7 was set while the model was active, so it shows that the model's record stands in for
    // the missing one.
    EXPECT_EQ(out.basic.colour, 7);
    EXPECT_EQ(out.fill, 0xFF00);
    EXPECT_EQ(constDoc.GetActiveSettings(false), nullptr) << "reading makes no record";
    // The sheet is a local and goes before the part does, so the part has to let go of it first.
    doc().SetActiveLayout(nullptr);
}

TEST_F(SysVals, ComponentAttributesComeFromTheDetailSettingsOnlyWhenSwitchedOn) {
    ASSERT_EQ(doc().Set(155, 9), 0);  // witness colour
    ASSERT_EQ(doc().Set(157, 4), 0);  // witness pen
    ZVBasicAttrib attrib;
    attrib.style = 2;
    attrib.width = 3;
    // The witness colour 9 and pen 4 are already stored when the switch goes off, so the unset
    // values below come from the switch and not from missing settings.
    ASSERT_EQ(doc().Set(34, 0), 0);
    EXPECT_FALSE(doc().UseComponentAttributes());
    doc().GetWitnessAttrib(attrib);
    EXPECT_EQ(attrib.colour, ZVBasicAttrib::kUnset);
    EXPECT_EQ(attrib.pen, ZVBasicAttrib::kUnset);
    ASSERT_EQ(doc().Set(34, 1), 0);
    EXPECT_TRUE(doc().UseComponentAttributes());
    doc().GetWitnessAttrib(attrib);
    EXPECT_EQ(attrib.colour, 9);
    EXPECT_EQ(attrib.pen, 4);
    EXPECT_EQ(attrib.style, 2) << "style and width stay";
    EXPECT_EQ(attrib.width, 3);
}

TEST_F(SysVals, SettingThePaletteMarksThePartModified) {
    std::array<std::uint32_t, ZVPartRecord::kPaletteSize> colours{};
    colours[10] = 0x0000FF;
    // The flag is cleared first because earlier changes to the part may have set it, and the check
    // would then pass without the palette.
    doc().SetModifiedFlag(false);
    doc().SetPalette(colours);
    EXPECT_TRUE(doc().IsModified());
    EXPECT_EQ(doc().GetPalette()[10], 0x0000FFu);
}

TEST_F(SysVals, ANotedChangeIsRecordedAsAStateAndANoteWithoutChangeIsNot) {
    doc().NoteState(true);  // whatever making the part left open
    StartRecording();
    doc().GetActiveLevel(true)->add_entity(
        doc().GetGDoc().create<ZVPoint>(nullptr, ZVEntityAttrib{}, ZVCoord(1, 2, 3)));
    doc().NoteState(true);
    doc().NoteState(true);  // nothing changed since: no second state
    const std::string recorded = Recorded();
    // "NoteState" and its line end are 10 characters, so this compares the last line of the
    // recording.
    EXPECT_EQ(recorded.substr(recorded.size() - 10), "NoteState\n");
    // The first and last occurrence at the same place mean that there is just one. The check on
    // the last line alone would also pass with two states in a row.
    EXPECT_EQ(recorded.find("NoteState"), recorded.rfind("NoteState"));
}

TEST(ZVSettings, ResetKeepsTheDetailSettingsAndCopiesAreExact) {
    ZVSettings s;
    s.colour = 9;
    s.gridIncrements = {1, 2, 3, 4};
    s.detail.SetDimCharHeight(0.75);
    s.detail.SetPrefix("|DIA");
    const ZVSettings copy(s);
    EXPECT_EQ(ArchiveImage(copy), ArchiveImage(s));
    // Reset puts the record's own values, such as colour and grid, back to their defaults but
    // leaves the detail settings, which callers must reset separately if they want that too.
    s.Reset();
    EXPECT_EQ(s.colour, 0);
    EXPECT_EQ(s.gridIncrements, (std::array<double, 4>{0.5, 0.5, 0.0, 0.0}));
    EXPECT_EQ(s.detail.GetDimCharHeight(), 0.75);
    // The kept prefix "|DIA" has 4 characters more than the default one, and the reset record is
    // longer by just these 4 bytes. Another difference in length would point to a field that Reset
    // missed or wrongly changed.
    EXPECT_EQ(ArchiveImage(ZVSettings()).size(), ArchiveImage(s).size() - 4) << "only the prefix text differs in length";
}

TEST(ZVSettings, AShortRecordLeavesTheTargetAsItWas) {
    ZVSettings source;
    source.colour = 5;
    source.detail.SetNoteCharHeight(2.0);
    const std::vector<uint8_t> whole = ArchiveImage(source);
    // The cuts fall near the start, further in, and one byte before the end. The last is the
    // hardest: nearly the whole record has been read when the failure shows, and still none of it
    // may have reached the target.
    for (size_t cut : {size_t{3}, size_t{60}, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        ZVSettings target;
        target.colour = 44;
        // The image is taken after the colour is set to 44, so a target that was reset to defaults
        // on failure is caught as well as one that was partly filled.
        const std::vector<uint8_t> before = ArchiveImage(target);
        ZVArchive ar{std::span<const uint8_t>(whole).first(cut)};
        target.Serialize(ar);
        EXPECT_TRUE(ar.Failed());
        EXPECT_EQ(ArchiveImage(target), before);
    }
}

}  // namespace
