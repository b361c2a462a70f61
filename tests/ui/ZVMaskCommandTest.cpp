// The application's mask command opens the selection mask dialog on the user's mask, inside the
// command frame that counts it as a user of that mask: what OK chose outlives the command only
// when it is maintained.
#include "app/commands/ZVMask.h"
#include "dialog/dialogs/ZVMasking.h"
#include "tests/ui/ZVFrameFixture.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTimer>

#include <functional>

namespace {

class ZVMaskCommandTest : public ZVFrameFixture {
protected:
    ZVMaskCommandTest() { Reset(); }
    ~ZVMaskCommandTest() override { Reset(); }
    static void Reset() {
        ZVUserMask::s_user_mask.Clear();
        ZVUserMask::s_bMaintain = false;
    }
    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
};

TEST_F(ZVMaskCommandTest, TheMaskDialogOpensFromItsCommand) {
    EXPECT_TRUE(frame->Core().UpdateCommand(ZVMasking::kMaskCommand).enabled);
    for (const bool maintain : {true, false}) {
        SCOPED_TRACE(maintain);
        Reset();
        int offered = 0;
        bool opened = false;
        // The dialog is looked for until it is up: the command is taken at a later turn of the loop.
        std::function<void(int)> whenOpen = [&](int tries) {
            auto* dialog = dynamic_cast<ZVMasking*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (tries > 0) QTimer::singleShot(10, [&, tries] { whenOpen(tries - 1); });
                return;
            }
            opened = true;
            EXPECT_EQ(dialog->Kind(), ZVUserMask::kUserMask);
            EXPECT_EQ(frame->Core().RunningCommands(), 1u);
            offered = dialog->TypeList()->count();
            dialog->TypeList()->item(1)->setCheckState(Qt::Checked);  // lines
            dialog->Switch(ZVMasking::kMaintain)->setChecked(maintain);
            dialog->accept();
        };
        QTimer::singleShot(0, [&] { whenOpen(200); });
        Run(*frame, ZVMasking::kMaskCommand);
        EXPECT_TRUE(opened);
        EXPECT_EQ(offered, 46) << "the command's own mask lets every type through";
        EXPECT_EQ(frame->Core().RunningCommands(), 0u);
        EXPECT_EQ(ZVUserMask::s_bMaintain, maintain);
        std::vector<ZVMaskTypes> types;
        (void)ZVUserMask::s_user_mask.GetEntities(types);
        EXPECT_EQ(types, maintain ? std::vector<ZVMaskTypes>{ZVMaskTypes(2)} : std::vector<ZVMaskTypes>{});
    }
}

}  // namespace
