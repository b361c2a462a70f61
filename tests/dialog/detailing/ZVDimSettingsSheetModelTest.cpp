// The detail settings sheet without its window: which pages a selection gets, what a selection
// shows when its entities disagree, the file buttons (what they record, and that a bad file
// changes nothing), and Apply as an undo step that a later Cancel keeps.
#include "dialog/detailing/dimensions/ZVDimSettingsSheetModel.h"

#include "dialog/detailing/dimensions/DimDualPageModel.h"
#include "entities/object/zv_experiment.h"
#include "services/ZVMacroText.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using Sheet = ZVDimSettingsSheetModel;

class DimSettingsSheet : public ZVDetailingFixture {};

TEST_F(DimSettingsSheet, PagesFollowTheMaskTypesOfTheSelection) {
    const unsigned all = Sheet::kDimensionPages;
    const unsigned gen = Sheet::Bit(Sheet::kGeneral), lw = Sheet::Bit(Sheet::kLeadWit),
                   text = Sheet::Bit(Sheet::kText);
    // Each row pairs a mask type with the exact set of page bits expected for it; 0 means that the
    // type brings no page at all.
    const struct {
        int type;
        unsigned pages;
    } cases[] = {{9, gen},       {10, gen | lw}, {16, gen | lw},        {18, gen | lw}, {20, gen | lw},
                 {21, gen | lw}, {23, gen | lw}, {28, gen | lw},        {31, gen | lw}, {61, gen | lw},
                 {11, all},      {12, all},      {13, all},             {14, all},      {15, all},
                 {17, gen | lw | text},          {25, lw},              {51, lw},       {1, 0},
                 {19, 0},        {40, 0}};
    for (const auto& c : cases) EXPECT_EQ(Sheet::PagesForMaskType(c.type), c.pages) << "mask type " << c.type;

    // With no selection the sheet edits the part's active settings: it gets the full set of
    // dimension pages but no attribute page.
    Sheet active(&doc, true, nullptr);
    EXPECT_EQ(active.Pages(), all);
    EXPECT_FALSE(active.HasAttributePage());

    const std::vector<ZVEntity*> notes{Note("A"), Note("B")};
    Sheet notesOnly(&doc, false, &notes);
    EXPECT_EQ(notesOnly.Pages(), gen);
    EXPECT_TRUE(notesOnly.HasAttributePage());
}

TEST_F(DimSettingsSheet, ASelectionShowsWhatItsEntitiesShareAndMarksTheRestMixed) {
    ZVDimAttrib three = Attrib(), five = Attrib();
    three.dualPrecision = 3;
    five.dualPrecision = 5;
    three.dualPlacement = five.dualPlacement = 1;
    // The dimensions disagree on precision (3 and 5) but share placement 1. The note must neither
    // turn the shared placement into a mixed value nor take pages away from the dimensions' full
    // set.
    const std::vector<ZVEntity*> set{Note("N"), Dim(0, three), Dim(5, five)};
    Sheet sheet(&doc, false, &set);
    EXPECT_EQ(sheet.Pages(), Sheet::kDimensionPages);
    EXPECT_EQ(sheet.Working().GetDualPrecision(), ZVDetailSettings::kByteMixed);
    EXPECT_EQ(sheet.Working().GetDualPlacement(), 1);
}

// Writes a `.dim` file of one line and answers its path.
std::string DimFile(const ZVScratchFolder& dir, const char* name, const std::string& body) {
    const std::string path = dir / name;
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the path is returned. Binary mode keeps the file size equal to the body size, which the size
    // limit test relies on.
    std::ofstream(path, std::ios::binary) << body;
    return path;
}

TEST_F(DimSettingsSheet, LoadThenOkRecordsTheFileAndNoSetLineForTheLoadedValues) {
    ZVDetailSettings saved;
    saved.SetDualPrecision(5);
    saved.SetUseDualDimension(TriYes);
    // The quotes in the name make the recorded line differ from the raw path, which is why the
    // expected text below goes through EscapeMacroString.
    const std::string path = dir / "with \"quote\".dim";
    ASSERT_EQ(saved.SaveSettings(path.c_str()), 0);

    Sheet sheet(&doc, true, nullptr);
    doc.GetCurrentDetailSettings(sheet.Working(), true);
    DimDualPageModel dual(sheet);
    sheet.SetPage(Sheet::kDual, &dual);
    dual.Load();
    StartRecording();
    ASSERT_EQ(sheet.Load(path), 0);
    // Loading marks the page as modified although nobody clicked on it. Ok must still write no SET
    // line, because the LoadDimFile line already stands for these values.
    EXPECT_TRUE(dual.IsModified());
    ASSERT_TRUE(sheet.Ok(1));
    const std::string recorded = RecordedAll();
    EXPECT_NE(recorded.find("LoadDimFile \"" + EscapeMacroString(path) + "\"\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("SET "), std::string::npos) << recorded;
    // The loaded values reached the part all the same.
    ZVDetailSettings active;
    doc.GetCurrentDetailSettings(active, true);
    EXPECT_EQ(active.GetDualPrecision(), 5);
    EXPECT_EQ(active.GetUseDualDimension(), TriYes);
}

TEST_F(DimSettingsSheet, ABadFileIsToldWithItsPathAndChangesNothing) {
    const std::string missing = dir / "missing.dim";
    // One byte over the limit is the smallest file that has to be refused for its size.
    const std::string large = DimFile(dir, "large.dim", std::string(ZVDetailSettings::kMaxDimFileBytes + 1, 'x'));
    // Three ways to fail: a file that is not there, one that is too large, and a folder in place
    // of a file. Each must give 29.
    for (const std::string& path : {missing, large, dir.Path().string()}) {
        Sheet sheet(&doc, true, nullptr);
        // A known value in Working, so that a failed load which still overwrote the settings would
        // show up below.
        sheet.Working().SetDualPrecision(4);
        DimDualPageModel dual(sheet);
        sheet.SetPage(Sheet::kDual, &dual);
        dual.Load();
        // Emptied in each round, so the count of one below belongs to this path alone.
        boxes->Clear();
        StartRecording();
        EXPECT_EQ(sheet.Load(path), 29) << path;
        EXPECT_FALSE(dual.IsModified());
        EXPECT_EQ(sheet.Working().GetDualPrecision(), 4);
        // Has to be an ASSERT, since the next line indexes the first box.
        ASSERT_EQ(boxes->Shown().size(), 1u) << path;
        EXPECT_NE(boxes->Shown()[0].text.find(path), std::string::npos);
        EXPECT_EQ(Recorded(), "") << path;
    }
}

TEST_F(DimSettingsSheet, DefaultsThenOkChangesThePartAndRecordsNoSetLine) {
    // The part is moved to 6 decimals first, so that going back to the default is a visible
    // change.
    ASSERT_EQ(doc.Set(64, 6, true), 0);  // dual decimals
    Sheet sheet(&doc, true, nullptr);
    doc.GetCurrentDetailSettings(sheet.Working(), true);
    DimDualPageModel dual(sheet);
    sheet.SetPage(Sheet::kDual, &dual);
    dual.Load();
    StartRecording();
    sheet.Defaults();
    ASSERT_TRUE(sheet.Ok(0));
    EXPECT_EQ(Recorded(), "");
    ZVDetailSettings active;
    doc.GetCurrentDetailSettings(active, true);
    // The expected value is read from a newly built settings object, so the test holds even if the
    // default itself is changed.
    EXPECT_EQ(active.GetDualPrecision(), ZVDetailSettings().GetDualPrecision());
}

TEST_F(DimSettingsSheet, SaveRecordsThePagesLinesThenTheFile) {
    Sheet sheet(&doc, true, nullptr);
    doc.GetCurrentDetailSettings(sheet.Working(), true);
    DimDualPageModel dual(sheet);
    sheet.SetPage(Sheet::kDual, &dual);
    dual.Load();
    // An edit that is still pending, with neither Ok nor Apply called: Save has to bring it into
    // both the recording and the file.
    dual.ClickCheck(DimDualPageModel::kDisplay, TriYes);
    const std::string path = dir / "out.dim";
    StartRecording();
    ASSERT_EQ(sheet.Save(path), 0);
    const std::string recorded = RecordedAll();
    const auto set = recorded.find("SET DUALDIM, 1\n");
    const auto file = recorded.find("SaveDimFile \"" + EscapeMacroString(path) + "\"\n");
    ASSERT_NE(set, std::string::npos) << recorded;
    // npos is the largest value of its type, so without this check a missing SaveDimFile line
    // would pass the order test that follows. The SET line has to come first so that a replay has
    // the value in place when it saves.
    ASSERT_NE(file, std::string::npos) << recorded;
    EXPECT_LT(set, file);
    EXPECT_LT(recorded.find("// Detail Settings Dual Page"), set);
    // Reads the file back into separate settings, which shows that the edit was written to disk
    // and not just recorded.
    ZVDetailSettings read;
    ASSERT_EQ(read.LoadSettings(path.c_str()), 0);
    EXPECT_EQ(read.GetUseDualDimension(), TriYes);
    // No file chosen: nothing written, nothing recorded.
    EXPECT_EQ(sheet.Save(""), 29);
}

// Follows one dimension through two Applies and one unapplied change. useDual goes to true, then
// to false; dualPlacement goes to 1 without a sheet Apply and must fall back to 0 when the
// transaction ends.
TEST_F(DimSettingsSheet, ApplyIsKeptByALaterCancel) {
    ZVLinearDim* dim = Dim(0);
    const std::vector<ZVEntity*> set{dim};
    {
        // The inner block exists for this object: leaving it destroys the transaction, which is
        // the Cancel. The sheet and page are declared later and so are destroyed before it.
        zv_experiment transaction(&doc);
        Sheet sheet(&doc, false, &set);
        sheet.SetTransaction(&transaction);
        DimDualPageModel dual(sheet);
        sheet.SetPage(Sheet::kDual, &dual);
        dual.Load();
        dual.ClickCheck(DimDualPageModel::kDisplay, TriYes);
        ASSERT_TRUE(sheet.Apply(1));
        ZVDimAttrib a;
        dim->GetAttrib(a);
        EXPECT_TRUE(a.useDual);
        dual.ClickCheck(DimDualPageModel::kDisplay, TriNo);
        ASSERT_TRUE(sheet.Apply(1));
        dual.SetPlacement(1);
        // Called on the page directly and not through the sheet's Apply, so the placement reaches
        // the dimension without becoming a kept step.
        dual.OnApply(false);
        dim->GetAttrib(a);
        EXPECT_EQ(a.dualPlacement, 1);
        // Cancel: the transaction is destroyed unaccepted.
    }
    ZVDimAttrib a;
    dim->GetAttrib(a);
    // false is the value of the second Apply; going back only as far as the first would leave true
    // here.
    EXPECT_FALSE(a.useDual);
    EXPECT_EQ(a.dualPlacement, 0);
}

}  // namespace
