// A hatch follows its border through the move command: the border dragged by the picks of a user
// regenerates the hatch's lines on the same world grid, and one undo takes back both.
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMacroInput.h"
#include "entities/annotations/ZVHatch.h"
#include "select/ZVAttribCommands.h"
#include "select/ZVSelectMacroInput.h"
#include "select/ZVSmartCur.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

class HatchMoveTest : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVWinApp::EnableSelList(true);
        ZVHeldKeys::Set(false, false);
        ZVSmartCur::EnablePos(false);
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVAttribCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
    }
    void TearDown() override {
        core.RemoveController(&controller);
        ZVMacroInput::Set(nullptr);
        ZVSmartCur::EnablePos(true);
        ZVInputPartFixture::TearDown();
    }
    void Run(const std::string& script) {
        Play(script);
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
    }
    // The solid lines as (y, x1, x2), in order.
    static std::vector<std::vector<float>> Lines(const ZVHatch& h) {
        std::vector<std::vector<float>> out;
        const std::vector<float>& a = h.GetLines()[0];
        for (std::size_t i = 0; i + 4 <= a.size(); i += 4) out.push_back({a[i + 1], a[i], a[i + 2]});
        std::sort(out.begin(), out.end());
        return out;
    }

    ZVDBController controller;
};

}  // namespace

TEST_F(HatchMoveTest, MovingTheBorderRegeneratesTheHatchAndOneUndoRestoresBoth) {
    // A square in the empty corner of the part, hatched with lines on y = -8 and -7.
    auto* border = Add(store().create<ZVPolyline>(
        nullptr, ZVEntityAttrib(),
        std::vector<ZVCoord>{{6.5, -8.5, 0}, {8.5, -8.5, 0}, {8.5, -6.5, 0}, {6.5, -6.5, 0}}, true, false));
    auto* hatch = Add(store().create<ZVHatch>(nullptr, ZVEntityAttrib(), ZVMatrix(), nullptr, 1, 0.0, 1.0,
                                              ZVHatch::Types{}, false, std::string()));
    zv_ptr_set<ZVEntity> set;
    set.add(zv_ptr_base(border, kPtrStandard));
    hatch->SetBorderEntities(set);
    doc->NoteState();
    doc->PurgeUndo(true);
    const std::vector<std::vector<float>> before = {{-8, 6.5f, 8.5f}, {-7, 6.5f, 8.5f}};
    ASSERT_EQ(Lines(*hatch), before);

    // The square's right side picked between two hatch lines and dragged by (0.5, 0.25).
    Run("command 43558\nclick active 8.5 -7.5 0\nclick active 8.5 -7.5 0\nclick active 9 -7.25 0\nbackup\n");
    EXPECT_TRUE(Player()->Finished());
    const std::vector<std::vector<float>> after = {{-8, 7, 9}, {-7, 7, 9}};
    EXPECT_EQ(Lines(*hatch), after);

    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(Lines(*hatch), before);
    ZVCoord start, end;
    ASSERT_EQ(border->EndPts(start, end, nullptr), 0);
    EXPECT_NEAR(start.x(), 6.5, 1e-9);
    EXPECT_FALSE(doc->Undo());
}
