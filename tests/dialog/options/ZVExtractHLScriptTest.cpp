// The hidden-line extraction commands driven through their real sheet by input scripts: OK goes on
// to the selection and the curves, Cancel ends the command with nothing made.
#include "dialog/options/ZVExtractHLSheet.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/ZVModellerPrimitives.h"
#include "solids/ZVExtractHLCommand.h"
#include "tests/create/ZVCreateFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

}  // namespace
