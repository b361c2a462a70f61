// The hidden-line extraction commands driven through their real sheet by input scripts: OK goes on
// to the selection and the curves, Cancel ends the command with nothing made.
#include "dialog/options/ZVExtractHLSheet.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "solids/ZVExtractHLCommand.h"
#include "tests/create/ZVCreateFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Kind and ends of every entity, sorted: what a replay must make again.
std::vector<std::string> Dump(const std::vector<ZVEntity*>& entities) {
    std::vector<std::string> out;
    for (ZVEntity* e : entities) {
        ZVCoord a, b;
        char text[200];
        if (e->EndPts(a, b, nullptr) != 0) a = b = ZVCoord(0, 0, 0);
        std::snprintf(text, sizeof text, "%s %.6f %.6f %.6f %.6f %.6f %.6f", typeid(*e).name(), a[0], a[1], a[2], b[0],
                      b[1], b[2]);
        out.emplace_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class ExtractHLScripts : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVExtractHLCommand::Install();
        ZVExtractHLSheet::Register();
        auto box = ZVModellerPrimitives::Box({6, -9, 0}, 3, 2, 1);
        ASSERT_TRUE(box.ok());
        ASSERT_NE(doc->InsertBody(*box), nullptr);
        doc->PurgeUndo(true);
        before = Entities();
    }
    void TearDown() override {
        ZVExtractHLCommand::SetSheetRunner(nullptr);
        ZVExtractHLCommand::Uninstall();
        ZVCreateFixture::TearDown();
    }
};

TEST_F(ExtractHLScripts, OKSelectsAndExtractsAndCancelEnds) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        Run(std::string("command 42294\nsheet ") + (ok ? "ok\nclick active 6 -8 1\naccept\n" : "cancel\n"));
        EXPECT_EQ(Player()->Error(), "");
        if (!ok) {
            EXPECT_EQ(Entities(), before);
            continue;
        }
        EXPECT_GE(Entities().size(), before.size() + 4) << "the box's outline";
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Entities(), before);
    }
}

// Two solids caught by one window: the run makes both outlines, and its recording, replayed with the
// same answers to the selection, makes the same entities again.
TEST_F(ExtractHLScripts, AWindowOfTwoSolidsReplaysToTheSameEntities) {
    auto second = ZVModellerPrimitives::Box({12, -9, 0}, 2, 2, 2);
    ASSERT_TRUE(second.ok());
    ASSERT_NE(doc->InsertBody(*second), nullptr);
    doc->PurgeUndo(true);
    before = Entities();
    const std::string window = "menu 3\nmenu 1\nclick active 5 -10 0\nclick active 15 -6 0\naccept\n";
    StartRecording();
    Run("command 42294\nsheet ok\n" + window);
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<std::string> made = Dump(Built());
    EXPECT_GE(made.size(), 8u) << "both outlines";
    const std::string recorded = Recorded();
    ASSERT_TRUE(doc->Undo());
    ASSERT_EQ(Entities(), before);
    ReplayHere(recorded, window);
    EXPECT_EQ(Dump(Built()), made) << recorded;
}

}  // namespace
