// The program as `zolven` starts it: every dialog a command shows is connected, every command the
// parts' controllers answer has a way in (a menu, a toolbar, a context menu or a key), and the
// dialogs of the grid and snap, the construction planes, the active attributes, the arrow
// direction and the preview picture open from their menus, take a changed value, and change the
// part and the recording. Screenshots of each dialog with its value changed.
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVPartController.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/frame/ZVShortcutTable.h"
#include "dialog/controls/ZVAttrControls.h"
#include "dialog/dialogs/ZVAttributes.h"
#include "dialog/dialogs/ZVGridSnapDlg.h"
#include "dialog/dialogs/ZVListDlg.h"
#include "dialog/dialogs/ZVViewList.h"
#include "dialog/framework/ZVFileDialog.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/ui/ZVProgramFixture.h"
#include "tests/ui/ZVViewportProbe.h"
#include "ui/ZVDialogRunners.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

void CollectIds(const std::vector<ZVCatalogMenuItem>& items, std::set<unsigned>& ids) {
    for (const ZVCatalogMenuItem& item : items) {
        if (item.kind == ZVCatalogMenuItem::Kind::Command) ids.insert(item.id);
        if (item.kind == ZVCatalogMenuItem::Kind::Popup) CollectIds(item.children, ids);
    }
}

class CommandReachWindow : public ZVProgramFixture {
protected:
    void SetUp() override {
        path = MakeBracket("bracket.zvd");
        saved = ZVFileDialog::DesignFilePreview(path);  // the preview the file was saved with
        arguments = {path};
        ZVProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        // The dialogs and popups are answered by the steps here.
        dismisser.stop();
        ASSERT_TRUE(
            ZVWaitFor([this] { return dynamic_cast<ZVModelFrame*>(window->MdiArea()->activeSubWindow()); }));
        frame = dynamic_cast<ZVModelFrame*>(window->MdiArea()->activeSubWindow());
        part = frame->GetPartDoc();
        ASSERT_NE(part, nullptr);
        view = ZVActiveViewport(*frame, *part);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(ZVRepaintAll(ZVViewportsOf(*frame)));
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
        ASSERT_NE(ZVWinApp::Recorder(), nullptr);
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    }
    void TearDown() override {
        // A dialog a failed step left open is closed, so that the window can close.
        Dismiss();
        if (ZVWinApp::Recorder() && ZVWinApp::Recorder()->IsRecording()) ZVWinApp::Recorder()->Stop();
        ZVProgramFixture::TearDown();
    }

    // What was recorded so far.
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The menu bar's item of `id`, chosen as the user chooses it.
    void Choose(unsigned id) {
        Then([this, id] {
            for (QMenu* menu : window->menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
            QAction* action = window->MenuAction(id);
            ASSERT_NE(action, nullptr) << id;
            ASSERT_TRUE(action->isEnabled()) << id;
            action->trigger();
        });
    }
    // The modal dialog of class D once it shows (null when none came).
    template <class D>
    static D* Shown() {
        D* dialog = nullptr;
        (void)ZVWaitFor([&] { return (dialog = dynamic_cast<D*>(QApplication::activeModalWidget())) != nullptr; });
        if (dialog) (void)QTest::qWaitForWindowExposed(dialog);
        return dialog;
    }
    static void Shoot(QWidget& w, const char* name) {
        QTest::qWait(50);
        EXPECT_TRUE(w.grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS "/%1.png").arg(name)));
    }

    std::string path;
    QImage saved;
    ZVModelFrame* frame = nullptr;
    ZVPartDoc* part = nullptr;
    ZVModelView* view = nullptr;
};

}  // namespace

// Start-up fills every seam through which a command or an entity reaches its dialog.
TEST_F(CommandReachWindow, StartUpConnectsEveryDialog) {
    const std::vector<ZVDialogRunners::Seam> seams = ZVDialogRunners::Seams();
    ASSERT_GT(seams.size(), 40u);
    std::set<std::string> names;
    for (const ZVDialogRunners::Seam& seam : seams) {
        EXPECT_TRUE(names.insert(seam.name).second) << seam.name << " listed twice";
        EXPECT_TRUE(seam.set) << seam.name << " is not connected: its command would do nothing";
    }
}

// Every command the parts' controllers answer stands in a menu, a toolbar, a context menu or the
// default keys, but the few listed here with the reason they need none.
TEST_F(CommandReachWindow, EveryCommandTheControllersAnswerHasAWayIn) {
    const std::map<unsigned, const char*> apart = {
        {0x465, "the colour well's window message (the colour in its parameter), sent by the attribute "
                 "toolbar's well, not a command"},
        {42194, "the plane commands' bare frame: it changes nothing, there is nothing to offer"},
        {42196, "the vector commands' bare frame: it changes nothing, there is nothing to offer"},
    };
    std::set<unsigned> reachable;
    for (unsigned menu : {125u, 498u, 499u, 904u}) {
        const std::vector<ZVCatalogMenuItem>* items = ZVWinApp::Catalog()->Menu(menu);
        ASSERT_NE(items, nullptr) << menu;
        CollectIds(*items, reachable);
    }
    for (const ZVAccel& key : ZVShortcutTable::Defaults()) reachable.insert(key.cmd);
    // The bars the window builds itself (its palettes and lists).
    for (QAction* action : window->findChildren<QAction*>())
        if (const unsigned id = action->property("zvCommandId").toUInt()) reachable.insert(id);

    std::set<unsigned> answered;
    for (unsigned id : ZVPartController::ProvidedIds()) answered.insert(id);
    for (unsigned id : ZVDBController::ProvidedIds()) answered.insert(id);
    ASSERT_GT(answered.size(), 300u);
    std::string missing;
    for (unsigned id : answered)
        if (!reachable.count(id) && !apart.count(id))
            missing += std::to_string(id) + " " + ZVWinApp::LoadString(id) + "\n";
    EXPECT_EQ(missing, "") << "commands without a menu item, toolbar button or key";
    // The list holds only commands still answered and still without a way in.
    for (const auto& [id, why] : apart) {
        EXPECT_TRUE(answered.count(id)) << id << " is no longer answered: " << why;
        EXPECT_FALSE(reachable.count(id)) << id << " has a way in now: " << why;
    }
}

// Tools > Modes > Grid and Snap Settings: the grid switched on with a new spacing and the snap on.
TEST_F(CommandReachWindow, TheGridAndSnapDialogOpensFromItsMenuAndSetsThePart) {
    int grid = -1;
    ASSERT_EQ(part->Get(71, grid, true), 0);
    ASSERT_EQ(grid, 0);
    Choose(43606);
    Then([] {
        ZVGridSnapDlg* dialog = Shown<ZVGridSnapDlg>();
        ASSERT_NE(dialog, nullptr);
        dialog->Switch(ZVGridSnapDlg::kGridOn)->setChecked(true);
        dialog->Field(ZVGridSnapDlg::kGridX)->setText("2.5");
        dialog->Field(ZVGridSnapDlg::kGridY)->setText("1.25");
        dialog->Switch(ZVGridSnapDlg::kSnapOn)->setChecked(true);
        dialog->Field(ZVGridSnapDlg::kSnapX)->setText("0.5");
        Shoot(*dialog, "reach-grid-snap");
        dialog->accept();
    });
    ASSERT_TRUE(RunSteps(200));
    ASSERT_EQ(part->Get(71, grid, true), 0);
    EXPECT_EQ(grid, 1);
    double x = 0, y = 0, ox = 0, oy = 0;
    ASSERT_EQ(part->Get(72, x, y, ox, oy, true), 0);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(y, 1.25);
    int snap = 0;
    ASSERT_EQ(part->Get(140, snap, true), 0);
    EXPECT_EQ(snap, 1);
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("SET GRID, 1\nSET GRIDINC, 2.5, 1.25, "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("SET SNAP, 1\nSET SNAPINC, 0.5, "), std::string::npos) << recorded;
    Shoot(*window, "reach-grid-snap-window");
}

// Tools > Modes > Construction Plane: the List way chooses standard plane 3 in the list of planes;
// Construction Plane List then chooses plane 5 from the popup at the cursor.
TEST_F(CommandReachWindow, TheConstructionPlaneListAndPopupOpenFromTheirMenus) {
    Choose(43553);
    Then([this] { window->Core().PostEvent(EvMenu8); });  // the List button of the plane prompt
    Then([] {
        ZVViewList* list = Shown<ZVViewList>();
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->List()->count(), 8);
        list->List()->setCurrentRow(2);
        Shoot(*list, "reach-plane-list");
        list->accept();
    });
    ASSERT_TRUE(RunSteps(200));
    EXPECT_EQ(part->GetCPlaneNumber(), 3);

    Choose(43554);
    Then([] {
        QMenu* popup = nullptr;
        ASSERT_TRUE(ZVWaitFor([&] { return (popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
        QAction* five = nullptr;
        for (QAction* action : popup->actions()) {
            if (action->data().toLongLong() == 3) {
                EXPECT_TRUE(action->isChecked()) << "the active plane is checked";
            }
            if (action->data().toLongLong() == 5) five = action;
        }
        ASSERT_NE(five, nullptr);
        popup->setActiveAction(five);
        Shoot(*popup, "reach-plane-popup");
        QTest::keyClick(popup, Qt::Key_Return);
    });
    ASSERT_TRUE(RunSteps(200));
    EXPECT_EQ(part->GetCPlaneNumber(), 5);
    const std::string recorded = Recorded();
    const auto three = recorded.find("SET CPLANE, 3\n"), five = recorded.find("SET CPLANE, 5\n");
    EXPECT_NE(three, std::string::npos) << recorded;
    EXPECT_NE(five, std::string::npos) << recorded;
    EXPECT_LT(three, five);
}

// Tools > Active Attributes: the active-attributes dialog takes width 5, the pen list pen 3, and
// Detail > Quick Text Settings > Arrow Direction its third choice.
TEST_F(CommandReachWindow, TheActiveAttributeDialogsAndTextSettingsOpenFromTheirMenus) {
    ASSERT_NE(part->GetActiveWidth(true), 5);
    ASSERT_NE(part->GetActivePen(true), 3);
    Choose(43585);
    Then([] {
        ZVAttributes* dialog = Shown<ZVAttributes>();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->Controls()->Button(ZVAttrControls::kFirstWidth + 2), Qt::LeftButton);
        Shoot(*dialog, "reach-active-attributes");
        dialog->accept();
    });
    Choose(43588);
    Then([] {
        ZVListDlg* pens = Shown<ZVListDlg>();
        ASSERT_NE(pens, nullptr);
        ASSERT_EQ(pens->List()->count(), 8);
        pens->List()->setCurrentRow(2);
        Shoot(*pens, "reach-pen-list");
        pens->accept();
    });
    Choose(43765);
    Then([this] { window->Core().PostEvent(EvMenu3); });
    ASSERT_TRUE(RunSteps(200));
    EXPECT_EQ(part->GetActiveWidth(true), 5);
    EXPECT_EQ(part->GetActivePen(true), 3);
    int arrows = -1;
    ASSERT_EQ(part->Get(3, arrows, true), 0);
    EXPECT_EQ(arrows, 2);
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("SET LINEWIDTH, 5\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("SET PEN, 3\n"), std::string::npos) << recorded;
}

// File > Preview Picture: the viewport clicked becomes the design file's preview, zoomed in first so
// that it is not the picture the file was saved with; backing out of the pick writes nothing.
TEST_F(CommandReachWindow, ThePreviewPictureIsTakenFromTheViewportPicked) {
    // Two viewports, so that the command asks which one: Escape there stores nothing, the file is
    // not written.
    Choose(43631);  // View > Viewports > Two Side by Side
    ASSERT_TRUE(RunSteps(200));
    ASSERT_TRUE(ZVWaitFor([this] { return ZVViewportsOf(*frame).size() == 2; }));
    ASSERT_TRUE(ZVRepaintAll(ZVViewportsOf(*frame)));
    const auto written = std::filesystem::last_write_time(path);
    Choose(43690);
    Then([this] { window->Core().PostEvent(EvEscape); });
    ASSERT_TRUE(RunSteps(200));
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
    // The left viewport, zoomed in.
    ZVModelView* left = ZVViewportsOf(*frame).front();
    Choose(43626);  // View > Zoom In
    Choose(43690);
    Then([this, left] {
        const QPoint at = left->mapTo(window, left->rect().center());
        QTest::mouseMove(window->windowHandle(), at);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    });
    ASSERT_TRUE(RunSteps(300));
    EXPECT_NE(std::filesystem::last_write_time(path), written);
    // The file is read once the program has let it go.
    for (const auto& file : Docs()->GetDesignFiles()) file->ClearAllModifiedFlags();
    ASSERT_TRUE(Docs()->CloseAllDocuments());
    const ZVResult<QImage> stored = ZVDesignFileDoc::LoadBitmapFromDesignFile(path);
    ASSERT_TRUE(stored.ok()) << stored.error().message;
    const QImage after = *stored;
    EXPECT_EQ(after.size(), QSize(128, 128));
    EXPECT_NE(after, saved);
    EXPECT_TRUE(after.save(QStringLiteral(ZV_TEST_SCREENSHOTS "/reach-preview.png")));
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find(ZVWinApp::LoadString(43690).substr(0, 20)), std::string::npos) << recorded;
}

// The program loses the activation: a window of its own takes it and goes, with no window manager to
// give the activation back (as after a message box, or when the user goes to another program). True
// once the program has no active window.
bool LoseActivation() {
    QWidget other;
    other.resize(240, 120);
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other)) return false;
    other.hide();
    return ZVWaitFor([] { return QApplication::activeWindow() == nullptr; }, 5000);
}

TEST_F(CommandReachWindow, CommandsStayWithThePartWhileTheProgramIsNotActive) {
    // The workspace's part window stays the one commands work in: a command starts, its prompts take
    // the clicks that come, and a prompt waiting as the program loses the activation goes on.
    ASSERT_TRUE(LoseActivation());
    EXPECT_EQ(window->ActivePartDoc(), part);
    EXPECT_TRUE(window->Core().UpdateCommand(40999).enabled) << "Line";
    const std::size_t before = Entities(*part);
    const auto click = [this](QPoint offset) {
        Then([this, offset] {
            const QPoint at = view->mapTo(window, view->rect().center() + offset);
            QTest::mouseMove(window->windowHandle(), at);
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        });
    };
    Then([this] { window->Core().PostCommand(40999); });
    click({-60, 0});
    click({60, 40});
    Then([this] { window->Core().PostEvent(EvEscape); });
    ASSERT_TRUE(RunSteps(150));
    EXPECT_EQ(Entities(*part), before + 1) << "the line of the two clicks";

    bool lost = false;
    dismisser.start(30);  // a box that comes (a line too short) must not wait for ever
    Then([this] { window->Core().PostCommand(40999); });
    click({-60, 0});
    Then([this, &lost] {
        lost = LoseActivation();
        // The workspace says it has no active window (as it does when the program goes to the back
        // behind a box), its window still current.
        emit window->MdiArea()->subWindowActivated(nullptr);
    });
    click({60, 40});
    Then([this] { window->Core().PostEvent(EvEscape); });
    ASSERT_TRUE(RunSteps(150));
    EXPECT_TRUE(lost);
    EXPECT_EQ(Entities(*part), before + 2) << "the second point taken after the activation went";
}
