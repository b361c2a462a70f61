#pragma once
// A main window under the test host: the program's own language texts (the catalog of the source
// tree), settings in a scratch folder, and one QApplication for the whole test program.
#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/dialogs/ZVChangeAttrib.h"
#include "dialog/dialogs/ZVGenericEditSheet.h"
#include "dialog/controls/ZVDrawItem.h"
#include "dialog/dialogs/ZVGroupListDlg.h"
#include "dialog/dialogs/ZVMasking.h"
#include "dialog/controls/ZVTBWellButton.h"
#include "entities/document/ZVController.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "ui/ZVMainFrame.h"

#include <QApplication>

#include <memory>
#include <utility>
#include <vector>

// Notes every command routed to it with its restart step, and handles none.
class ZVRecordingController : public ZVController {
public:
    explicit ZVRecordingController(ZVMainFrameCore& core) : core_(core) { core.AddController(this); }
    ~ZVRecordingController() override { core_.RemoveController(this); }
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI*) override {
        if (code == ZVCmdCode::Command) seen.emplace_back(id, core_.GetMessageCount());
        return false;
    }
    std::vector<std::pair<unsigned, int>> seen;

private:
    ZVMainFrameCore& core_;
};

class ZVFrameFixture : public ZVHeadlessFixture {
protected:
    ZVFrameFixture() {
        Application();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(host.texts->Load(ZV_TEST_CATALOG));
    }

    // A frame built as start-up builds it; fails the test when Create does.
    std::unique_ptr<ZVMainFrame> MakeFrame() {
        // As start-up does before the main window: the toolbars' pickers and colour button.
        CreateDrawItemPens();
        RegisterAttributePickers();
        ZVTBWellButton::Register();
        auto frame = std::make_unique<ZVMainFrame>();
        EXPECT_TRUE(frame->Create());
        ZVMasking::Register();
        ZVGroupListDlg::Register();
        ZVChangeAttrib::Register();
        ZVGenericEditSheet::Register();
        frame->resize(1000, 700);
        return frame;
    }

    // Runs a command as a menu item does: queued, then taken at the next turns of Qt's loop.
    static void Run(ZVMainFrame& frame, unsigned id) {
        frame.PostCommand(id, 0);
        Turn();
    }
    static void Turn() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    static QApplication& Application() {
        static int argc = 1;
        static char name[] = "zv_ui_tests";
        static char* argv[] = {name, nullptr};
        // Left to the process's end on purpose: a QApplication destroyed among the static objects at
        // exit outlives parts of Qt it still touches.
        static QApplication* app = new QApplication(argc, argv);
        return *app;
    }
};
