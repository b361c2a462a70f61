// The main window with design files open in it, on a real X display: the titles that name the file
// and show a change, File > Exit and the question it asks, a fresh program that closes without
// one, and the maximised state that the next start brings back.
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVQtTestApp.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/ZVModelFrame.h"

#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

constexpr unsigned kExit = 57665;

class ZVMainFrameDocumentsWindowTest : public ZVFrameFixture {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS))); }
    void TearDown() override {
        if (frame) frame->Core().SetDesignFiles(nullptr);
        frame.reset();
    }
    // The window with the design files of `docs` opening their parts in it, shown.
    void Show() {
        frame = MakeFrame();
        frame->Core().SetDesignFiles(&docs);
        docs.SetPartFrameOpener(ZVModelFrame::PartFrameOpener(*frame->MdiArea(), &frame->Core()));
        ZVModelFrame::ConnectActivation(*frame->MdiArea(), &frame->Core());
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    // A saved design file of one part, P1.
    std::string SavedFile(const std::string& name) {
        const std::string path = dir / name;
        auto file = ZVDesignFileDoc::OnNewDocument();
        EXPECT_TRUE(file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate).ok());
        EXPECT_TRUE(file->SaveAs(path).ok());
        return path;
    }
    QMdiSubWindow* WindowOf(const ZVPartDoc* part) {
        for (QMdiSubWindow* w : frame->MdiArea()->subWindowList())
            if (auto* model = dynamic_cast<ZVModelFrame*>(w); model && model->GetPartDoc() == part) return w;
        return nullptr;
    }
    static void AddLevel(ZVPartDoc& part) {
        ZVLevel* level = part.GetGDoc().create<ZVLevel>(nullptr, "Added", 30, true, true, true);
        part.GetDatabase()->AddLevel(level);
        part.NoteState();
    }
    void Shot(const char* name) {
        QApplication::processEvents();
        EXPECT_TRUE(frame->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/" + name));
    }

    ZVDFDocTemplate docs;
    std::unique_ptr<ZVMainFrame> frame;
};

TEST_F(ZVMainFrameDocumentsWindowTest, TitlesNameTheFileAndShowAChangeAndTwoFilesTiledDiffer) {
    const std::string a = SavedFile("a.zvd"), b = SavedFile("b.zvd");
    ZVWinApp::PutSetting("Startup", "MaximizeDoc", 0, 1);  // the windows open in normal size
    Show();
    const QString program = frame->windowTitle();
    ZVDesignFileDoc* fileA = docs.OpenDocumentFile(a);
    ZVDesignFileDoc* fileB = docs.OpenDocumentFile(b);
    ASSERT_TRUE(fileA && fileB);
    ZVPartDoc* partA = fileA->GetPart("P1");
    ZVPartDoc* partB = fileB->GetPart("P1");
    ASSERT_TRUE(partA && partB);
    QMdiSubWindow* windowA = WindowOf(partA);
    QMdiSubWindow* windowB = WindowOf(partB);
    ASSERT_TRUE(windowA && windowB);
    frame->MdiArea()->tileSubWindows();
    Turn();
    EXPECT_EQ(windowA->windowTitle(), "a.zvd [P1]");
    EXPECT_EQ(windowB->windowTitle(), "b.zvd [P1]");

    AddLevel(*partA);  // a change, as a command makes it
    Turn();
    EXPECT_EQ(partA->GetTitle(), "a.zvd [P1] *");
    EXPECT_EQ(windowA->windowTitle(), "a.zvd [P1] *");
    EXPECT_EQ(windowB->windowTitle(), "b.zvd [P1]");
    Shot("titles-two-files-tiled.png");

    // Maximised, the part's title joins the program's in the main window's.
    frame->MdiArea()->setActiveSubWindow(windowA);
    windowA->showMaximized();
    Turn();
    EXPECT_EQ(frame->windowTitle(), program + " - [a.zvd [P1] *]");
    ASSERT_TRUE(fileA->Save().ok());
    Turn();
    EXPECT_EQ(windowA->windowTitle(), "a.zvd [P1]") << "saved: no change left to show";
    EXPECT_EQ(frame->windowTitle(), program + " - [a.zvd [P1]]");
    Shot("titles-maximised.png");
}

TEST_F(ZVMainFrameDocumentsWindowTest, FileExitIsEnabledAndAsksAboutAnUnsavedChange) {
    const std::string a = SavedFile("a.zvd");
    Show();
    ZVDesignFileDoc* file = docs.OpenDocumentFile(a);
    ASSERT_NE(file, nullptr);
    AddLevel(*file->GetPart("P1"));

    QAction* exit = frame->MenuAction(kExit);
    ASSERT_NE(exit, nullptr) << "File > Exit is in the menu";
    EXPECT_TRUE(frame->Core().UpdateCommand(kExit).enabled);
    host.boxes.QueueAnswer(ZVID::Cancel);
    exit->trigger();
    Turn();
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_EQ(host.boxes.Shown()[0].text, "Save changes to a.zvd?");
    EXPECT_TRUE(frame->isVisible()) << "Cancel keeps the program";

    host.boxes.QueueAnswer(ZVID::No);
    exit->trigger();
    Turn();
    EXPECT_EQ(host.boxes.Shown().size(), 2u);
    EXPECT_FALSE(frame->isVisible()) << "No lets it go";
}

TEST_F(ZVMainFrameDocumentsWindowTest, AFreshProgramWithNoChangesClosesWithoutAQuestion) {
    Show();
    auto made = docs.OpenDesignFile({}, {}, true);  // the new file a start without a file makes
    ASSERT_TRUE(made.ok()) << made.error().message;
    Turn();
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(frame->MdiArea()->subWindowList()[0]->windowTitle(), "Untitled [Part1]");
    EXPECT_FALSE((*made)->IsModified());
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(host.boxes.Shown().empty()) << host.boxes.Shown()[0].text;
}

TEST_F(ZVMainFrameDocumentsWindowTest, TheMainWindowComesBackMaximisedAsItWasLeft) {
    Show();
    frame->showMaximized();
    ASSERT_TRUE(ZVWaitFor([&] { return frame->isMaximized(); }));
    ASSERT_TRUE(frame->close());
    frame.reset();

    auto next = MakeFrame();  // the next start: placement restored before the window shows
    next->RestorePlacement();
    next->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(next.get()));
    EXPECT_TRUE(ZVWaitFor([&] { return next->isMaximized(); }));
    next->close();
}

}  // namespace
