// The composite commands over the shared input part: members keep their place in world when they
// join or leave a turned composite, a new composite takes the selection, and a removal with nothing
// to remove changes nothing.
#include "modify/ZVCompositeCommands.h"

#include "app/commands/ZVDBController.h"
#include "entities/curves/ZVLine.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVLevel.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const char* const kWindow = "menu 3\nmenu 1\nclick active -1 -1 0\nclick active 5 5 0\naccept\n";

class CompositeCommands : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVSmartCur::EnablePos(false);
        ZVCompositeCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
        doc->PurgeUndo(true);
    }
    void TearDown() override {
        core.RemoveController(&controller);
        ZVCompositeCommands::Uninstall();
        ZVInputPartFixture::TearDown();
    }
    int UndoSteps() {
        int n = 0;
        while (doc->Undo() && n < 100) ++n;
        return n;
    }
    ZVDBController controller;
};

TEST_F(CompositeCommands, AMemberOfATurnedCompositeStaysPutInWorldWhenItJoinsAndLeaves) {
    ZVMatrix turned;
    turned.Rotate(std::acos(-1.0) / 3, ZVCoord(0, 0, 1));
    turned.Translate(ZVCoord(10, 5, 0));
    auto* composite = store().create<ZVComposite>(nullptr, ZVEntityAttrib(), "Turned", turned);
    level->add_entity(composite);
    auto* line = As<ZVLine>(Role::LineB);
    const ZVCoord s = line->GetWorldStart(), e = line->GetWorldEnd();
    ASSERT_EQ(ZVCompositeCommands::AddMembers(*composite, {line}), 0);
    EXPECT_EQ(line->Parent(), composite);
    EXPECT_LT((line->GetWorldStart() - s).Magnitude(), 1e-9);
    EXPECT_LT((line->GetWorldEnd() - e).Magnitude(), 1e-9);
    ASSERT_EQ(ZVCompositeCommands::RemoveMembers({line}), 0);
    EXPECT_NE(line->Parent(), composite);
    EXPECT_LT((line->GetWorldStart() - s).Magnitude(), 1e-9);
    EXPECT_LT((line->GetWorldEnd() - e).Magnitude(), 1e-9);
}

TEST_F(CompositeCommands, CreateTakesTheSelectionAndARemovalOfNonMembersChangesNothing) {
    Play(std::string("command 41858\nanswer Bolts\n") + kWindow + "escape\n");
    Player()->Play(core);
    EXPECT_EQ(Player()->Error(), "");
    auto* line = As<ZVLine>(Role::LineA);
    auto* composite = dynamic_cast<ZVComposite*>(line->Parent());
    ASSERT_NE(composite, nullptr);
    EXPECT_STREQ(composite->GetName(), "Bolts");
    EXPECT_EQ(As<ZVLine>(Role::LineB)->Parent(), composite);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(line->Parent(), level);

    // Nothing selected is a member: the selection is recorded, nothing changes, and the part keeps
    // no empty undo step.
    host.recorder = std::make_unique<ZVMacroRecorder>();
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    Play(std::string("command 41862\n") + kWindow + "escape\n");
    Player()->Play(core);
    ZVWinApp::Recorder()->Stop();
    EXPECT_EQ(Player()->Error(), "");
    std::ifstream in(dir / "recorded.zml", std::ios::binary);
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(recorded.find("GENSEL"), std::string::npos) << recorded;
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(line->Parent(), level);
}

}  // namespace
