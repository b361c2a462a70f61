// The hatch command with its dialog, played by input scripts: the dialog's sheet step chooses the
// pattern, each selection of borders makes one hatch, back-up returns to the dialog, and the
// recordings replay to the same hatches in a fresh part.
#include "create/sections/ZVHatchCommand.h"
#include "dialog/detailing/common/ZVDetailingRunners.h"
#include "dialog/detailing/sections/ZVHatchDialog.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/text/ZVTextEdit.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A window selection from (x0, y0) to (x1, y1), then accept.
std::string Window(double x0, double y0, double x1, double y1) {
    return "menu 3\nmenu 1\nclick active " + std::to_string(x0) + " " + std::to_string(y0) +
           " 0\nclick active " + std::to_string(x1) + " " + std::to_string(y1) + " 0\naccept\n";
}

class HatchScripts : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        // A language folder of the test's own with two user patterns.
        const fs::path support = dir.Path() / "support", language = support / "Lang" / "English";
        fs::create_directories(language);
        std::ofstream(language / "xhatch.dat") << "STEEL 0 30 1102\nBRICK 1 60 1 2 1\n";
        host.folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir.Path().string());
        ASSERT_EQ(host.folders->SetSupportPath(support.string()), 0);
        ZVDetailingRunners::Register();
        // A square of four lines in the free lower right of the part.
        const ZVCoord c[4] = {{6, -9, 0}, {9, -9, 0}, {9, -6, 0}, {6, -6, 0}};
        for (int i = 0; i < 4; ++i) square.push_back(AddLine(c[i], c[(i + 1) % 4]));
        doc->PurgeUndo(true);
        before = Entities();
    }
    void TearDown() override {
        ZVHatchDialog::Uninstall();
        ZVCreateFixture::TearDown();
    }
    std::vector<ZVHatch*> Hatches() {
        std::vector<ZVHatch*> out;
        for (ZVEntity* e : Built())
            if (auto* h = dynamic_cast<ZVHatch*>(e)) out.push_back(h);
        return out;
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) texts.push_back(r.text);
        boxes->Clear();
        return texts;
    }
    const std::string kSquare = Window(5.5, -9.5, 9.5, -5.5);
    std::vector<ZVLine*> square;
};

}  // namespace

// With nothing stored the dialog opens on the first pattern at 0.125 and 45 degrees; the square
// gives one hatch with the square as its borders, as one undo step.
TEST_F(HatchScripts, TheFirstRunHatchesWithTheFirstPattern) {
    Run("command 41458\nsheet ok\n" + kSquare + "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVHatch*> made = Hatches();
    ASSERT_EQ(made.size(), 1u);
    const ZVHatch& h = *made[0];
    EXPECT_EQ(h.GetPattern(), 1);
    EXPECT_EQ(h.GetPatternName(), ZVHatch::BuiltInPatternName(1));
    EXPECT_DOUBLE_EQ(h.GetSpacing(), 0.125);
    EXPECT_NEAR(h.GetAngle(), ZVMath::PI0_25, 1e-12);
    EXPECT_GT(h.GetNumLines(), 10u);
    EXPECT_EQ(h.GetBorderEntities().size(), 4u);
    EXPECT_EQ(h.GetLevel(), level);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(UndoSteps(*doc), 1);
    EXPECT_TRUE(Hatches().empty());
}

// An empty selection asks again without a message; two lines that enclose nothing give 4698 and
// leave no hatch and no undo step; the square afterwards still gives its hatch.
TEST_F(HatchScripts, SelectionsThatGiveNoHatchLeaveNothing) {
    AddLine({-8, -9, 0}, {-5, -9, 0});
    AddLine({-8, -8, 0}, {-5, -8, 0});
    doc->PurgeUndo(true);
    before = Entities();
    Run("command 41458\nsheet ok\naccept\n" + Window(-8.5, -9.5, -4.5, -7.5) + kSquare +
        "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Boxes(), std::vector<std::string>{ZVWinApp::LoadString(ZVHatchCommand::kNoLines)});
    ASSERT_EQ(Hatches().size(), 1u);
    EXPECT_EQ(Hatches()[0]->GetBorderEntities().size(), 4u);
    EXPECT_EQ(UndoSteps(*doc), 1);
}

// Back-up returns to the dialog, which shows what was left in it; a click's angle, a typed spacing,
// a file pattern (number 0, the file's codes and flag, no name). The entry and spacing are kept for
// the next run; a stored entry past the list opens on the first pattern, and a cancelled dialog
// ends the command with nothing more made.
TEST_F(HatchScripts, BackUpReturnsToTheDialogAndFilePatternsGiveNumberZero) {
    Run("command 41458\nsheet ok entry=14 spacing=0.25\n" + kSquare + "backup\nsheet ok entry=19\n" + kSquare +
        "backup\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    std::vector<ZVHatch*> made = Hatches();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->GetPattern(), 15);
    EXPECT_NEAR(made[0]->GetAngle(), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(made[0]->GetSpacing(), 0.25);
    EXPECT_EQ(made[1]->GetPattern(), 0);
    EXPECT_EQ(made[1]->GetPatternName(), "");
    EXPECT_EQ(made[1]->GetTypes(), (ZVHatch::Types{1, 2}));
    EXPECT_TRUE(made[1]->IsDoubleHatch());
    EXPECT_NEAR(made[1]->GetAngle(), ZVMath::PI / 3, 1e-12);
    EXPECT_DOUBLE_EQ(made[1]->GetSpacing(), 0.25) << "the dialog keeps its spacing";
    EXPECT_GT(made[1]->GetNumLines(), 0u);
    EXPECT_EQ(ZVWinApp::GetSetting("Defaults", "HatchPattern", -1), 19);
    EXPECT_DOUBLE_EQ(ZVWinApp::GetSetting("Defaults", "HatchSpacing", -1.0), 0.25);

    ZVWinApp::PutSetting("Defaults", "HatchPattern", 500, 0);
    Run("command 41458\nsheet ok\n" + kSquare + "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    made = Hatches();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2]->GetPattern(), 1);
    EXPECT_NEAR(made[2]->GetAngle(), ZVMath::PI0_25, 1e-12) << "every run starts at 45 degrees";
}

// The dialog refuses OK without numbers it can take: the script stops there and nothing is made.
TEST_F(HatchScripts, TheDialogRefusesFieldsNoHatchTakes) {
    for (const char* field : {"spacing=0", "spacing=-1", "angle=400", "entry=99"}) {
        SCOPED_TRACE(field);
        Run(std::string("command 41458\nsheet ok ") + field + "\n" + kSquare + "escape\n");
        EXPECT_NE(Player()->Error(), "");
        EXPECT_TRUE(Hatches().empty());
    }
}

// Recorded in both modes, the hatches replay (the selections answered again) with the same lines,
// pattern, sequence, spacing, angle and frame, without borders: a replayed hatch follows nothing.
TEST_F(HatchScripts, RecordedHatchesReplayToTheSameHatches) {
    struct Kept {
        unsigned char pattern;
        ZVHatch::Types types;
        bool paired;
        std::string name;
        double angle, spacing;
        ZVHatch::LineArrays lines;
        ZVMatrix m;
    };
    const auto keep = [](const ZVHatch& h) {
        Kept k{h.GetPattern(), h.GetTypes(), h.IsDoubleHatch(), h.GetPatternName(), h.GetAngle(),
               h.GetSpacing(), h.GetLines(), ZVMatrix()};
        h.GetNetMatrix(k.m);
        return k;
    };
    for (const bool inputMode : {false, true}) {
        SCOPED_TRACE(inputMode ? "input mode" : "literal mode");
        StartRecording(inputMode);
        Run("command 41458\nsheet ok entry=16 angle=30 spacing=0.4\n" + kSquare + "backup\nsheet ok entry=18\n" +
            kSquare + "escape\n");
        EXPECT_EQ(Player()->Error(), "");
        const std::string recorded = Recorded();
        SCOPED_TRACE(recorded);
        std::vector<Kept> want;
        for (ZVHatch* h : Hatches()) want.push_back(keep(*h));
        ASSERT_EQ(want.size(), 2u);
        EXPECT_NE(recorded.find("XHATCH 17, adSolidRL"), std::string::npos);
        EXPECT_NE(recorded.find("HATCHEXTRA hHatch"), std::string::npos);
        while (!Hatches().empty() && doc->Undo()) {
        }
        ASSERT_TRUE(Hatches().empty());

        ReplayHere(recorded, kSquare + kSquare);
        const std::vector<ZVHatch*> got = Hatches();
        ASSERT_EQ(got.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const Kept k = keep(*got[i]);
            EXPECT_EQ(k.pattern, want[i].pattern);
            EXPECT_EQ(k.types, want[i].types);
            EXPECT_EQ(k.paired, want[i].paired);
            EXPECT_EQ(k.name, want[i].name);
            EXPECT_NEAR(k.angle, want[i].angle, 1e-9);
            EXPECT_NEAR(k.spacing, want[i].spacing, 1e-9);
            EXPECT_TRUE(got[i]->GetBorderEntities().empty());
            for (std::size_t t = 0; t < 4; ++t) {
                ASSERT_EQ(k.lines[t].size(), want[i].lines[t].size()) << "type " << t;
                for (std::size_t n = 0; n < k.lines[t].size(); ++n)
                    EXPECT_NEAR(k.lines[t][n], want[i].lines[t][n], 1e-5);
            }
            for (const ZVCoord& p : {ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(0, 1, 0)}) {
                ZVCoord pa = p, pb = p;
                pa *= want[i].m;
                pb *= k.m;
                EXPECT_LT((pa - pb).Magnitude(), 1e-9);
            }
        }
        while (!Hatches().empty() && doc->Undo()) {
        }
    }
}

// A placed hatch's Edit opens the dialog on the hatch; OK gives it the dialog's pattern, angle
// and spacing as one undo step, and cancel leaves it as it was.
TEST_F(HatchScripts, EditingAPlacedHatchThroughTheDialog) {
    Run("command 41458\nsheet ok\n" + kSquare + "escape\n");
    ASSERT_EQ(Hatches().size(), 1u);
    ZVHatch* h = Hatches()[0];
    doc->PurgeUndo(true);
    Play("sheet cancel entry=3 spacing=0.5\n");
    EXPECT_EQ(h->Edit(ZVCoord(7, -7, 0)), EvBackup);
    EXPECT_EQ(h->GetPattern(), 1);
    EXPECT_DOUBLE_EQ(h->GetSpacing(), 0.125);
    Play("sheet ok entry=3 spacing=0.5\n");
    EXPECT_EQ(h->Edit(ZVCoord(7, -7, 0)), EvNone);
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(h->GetPattern(), 4);
    EXPECT_DOUBLE_EQ(h->GetSpacing(), 0.5);
    EXPECT_GT(h->GetNumLines(), 0u);
    EXPECT_EQ(UndoSteps(*doc), 1);
}
