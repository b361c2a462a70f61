// What the active-settings sheet records replays into a fresh part to the same detail settings:
// every page's SET lines, and a loaded `.dim` file by its path.
#include "dialog/detailing/dimensions/DimDualPageModel.h"
#include "dialog/detailing/dimensions/DimGeneralPageModel.h"
#include "dialog/detailing/dimensions/DimLeadWitPageModel.h"
#include "dialog/detailing/dimensions/DimRepresentPageModel.h"
#include "dialog/detailing/dimensions/DimTextPageModel.h"
#include "macro/ZVMLInterpreter.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <string>

namespace {

using Sheet = ZVDimSettingsSheetModel;

class DimSettingsReplay : public ZVDetailingFixture {
protected:
    // The whole active-settings sheet on `part`.
    struct ActiveSheet {
        // Members are built in declaration order, so the sheet has to stay declared ahead of the
        // five pages, whose constructors take it. The body then runs in a fixed order: fill
        // Working from the part, copy it to Initial, register the pages, load them.
        explicit ActiveSheet(ZVPartDoc& part)
            : sheet(&part, true, nullptr), represent(sheet), dual(sheet), general(sheet), leadWit(sheet),
              text(sheet) {
            part.GetCurrentDetailSettings(sheet.Working(), true);
            // Both copies start equal, so a later difference between them comes from what the test
            // does.
            sheet.Initial() = sheet.Working();
            sheet.SetPage(Sheet::kRepresent, &represent);
            sheet.SetPage(Sheet::kDual, &dual);
            sheet.SetPage(Sheet::kGeneral, &general);
            sheet.SetPage(Sheet::kLeadWit, &leadWit);
            sheet.SetPage(Sheet::kText, &text);
            // The result of GetPage is dereferenced for each index below kPageCount, so a page
            // added to the enum needs its own SetPage call before this loop.
            for (int p = 0; p < Sheet::kPageCount; ++p) sheet.GetPage(static_cast<Sheet::Page>(p))->Load();
        }
        Sheet sheet;
        DimRepresentPageModel represent;
        DimDualPageModel dual;
        DimGeneralPageModel general;
        DimLeadWitPageModel leadWit;
        DimTextPageModel text;
    };
    static ZVDetailSettings Settings(const ZVPartDoc& part) {
        ZVDetailSettings s;
        part.GetCurrentDetailSettings(s, true);
        return s;
    }
    // Runs the recording in a fresh part; "" when it ran, else the reason.
    std::string Replay(const std::string& recording, ZVPartDoc& fresh) {
        // Each call gets a new interpreter, but the part is the caller's and keeps what earlier
        // replays did to it.
        ZVMLInterpreter interpreter(fresh);
        if (interpreter.RunText(recording, "replay.zml").ok()) return "";
        // The line number and colon are put in front even when the reason is empty, so a failed
        // run can't be mistaken for the "" of success.
        return std::to_string(interpreter.ErrorLine()) + ": " + interpreter.ErrorReason();
    }
};

TEST_F(DimSettingsReplay, EveryPagesLinesReplayToTheSameSettings) {
    ActiveSheet s(doc);
    s.represent.SetUnitsEntry(DimRepresentPageModel::kCustomEntry);
    s.represent.SetFactor(4);
    s.represent.SetLinearTolMode(2);
    s.represent.SetTolerance(DimRepresentPageModel::kLinearUpper, 0.05);
    ASSERT_TRUE(s.represent.SetDecimalPointText(","));
    s.dual.ClickCheck(DimDualPageModel::kDisplay, TriYes);
    s.dual.SetUnitsEntry(1);
    s.dual.SetMode(1);
    s.dual.SetRoundingEntry(3);
    s.general.SetNumber(DimGeneralPageModel::kDimSlant, -20);
    s.general.SetNumber(DimGeneralPageModel::kNoteAngle, 30);
    // The font name carries a quote and a backslash, so it only survives the replay if the
    // recording escapes both.
    s.general.SetFont(false, "Quote \"and\\ back");
    s.general.ClickAlignButton(1125);
    s.leadWit.SetWitnessGapPercent(40);
    s.leadWit.ClickComponents(TriYes);
    s.leadWit.SetComponentAttrib(DimLeadWitPageModel::kLeaderPart, 12, 3);
    s.leadWit.SetLeader(5);
    s.text.SetPrefixText("|DIA ");
    s.text.SetSuffixText(" \"typ\" a\\b\nc");  // quotes, a backslash and a line break
    s.text.SetModifier(4);
    // Recording starts after the edits, so the lines come from Ok and not from the setters above.
    StartRecording();
    ASSERT_TRUE(s.sheet.Ok(0));
    const std::string recording = RecordedAll();
    // Guards the comparison at the end: an Ok that changed nothing and recorded nothing could
    // otherwise pass it.
    ASSERT_FALSE(Settings(doc) == ZVDetailSettings());

    ZVPartDoc fresh;
    ASSERT_EQ(Replay(recording, fresh), "") << recording;
    EXPECT_TRUE(Settings(fresh) == Settings(doc)) << recording;
}

TEST_F(DimSettingsReplay, ALoadedFileReplaysByItsPath) {
    ZVDetailSettings saved;
    saved.SetDimCharHeight(0.3);
    saved.SetLeaderStyle(6);
    const std::string path = dir / "a \"quoted\" name.dim";
    ASSERT_EQ(saved.SaveSettings(path.c_str()), 0);
    ActiveSheet s(doc);
    StartRecording();
    // Recording is already on here, so the file's line is caught whether it is written by Load or
    // by Ok.
    ASSERT_EQ(s.sheet.Load(path), 0);
    ASSERT_TRUE(s.sheet.Ok(0));
    const std::string recording = RecordedAll();
    EXPECT_DOUBLE_EQ(Settings(doc).GetDimCharHeight(), 0.3);

    ZVPartDoc fresh;
    ASSERT_EQ(Replay(recording, fresh), "") << recording;
    EXPECT_TRUE(Settings(fresh) == Settings(doc)) << recording;
    // The bare form in a run without anybody to ask, and a file that is not there, stop the run.
    EXPECT_NE(Replay("LoadDimFile\n", fresh).find("no file is named"), std::string::npos);
    // The / binds tighter than +, so the path is joined first and then set between the quotes.
    EXPECT_NE(Replay("LoadDimFile \"" + dir / "none.dim" + "\"\n", fresh).find("could not be read"),
              std::string::npos);
}

}  // namespace
