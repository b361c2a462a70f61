// The progress scopes of the model in the main window: the status bar's indicator beside the
// message pane, and an MDI area that does not repaint while the outermost scope lives. And the
// message pane's notice of a failed auto-save.
#include "tests/ui/ZVFrameFixture.h"

#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/controls/ZVStatusBarProgress.h"
#include "services/ZVProgressCtrl.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVScratchFolder.h"

#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>

#include <filesystem>
#include <string>

namespace {

using ZVMainFrameProgressTest = ZVFrameFixture;

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(ZVMainFrameProgressTest, TheMdiAreaDoesNotRepaintWhileTheOutermostScopeLives) {
    auto frame = MakeFrame();
    frame->show();
    Turn();
    ASSERT_EQ(&ZVProgressSink::Current(), frame->ProgressSink());
    QWidget* viewport = frame->MdiArea()->viewport();
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    viewport->update();
    Turn();
    ASSERT_GT(counter.paints, 0) << "the area paints on this platform";
    counter.paints = 0;
    {
        ZVProgressCtrl outer("Building the display...", 2);
        Turn();  // the status bar makes room for the bar: no repaint of the windows' area either
        ASSERT_NE(frame->ProgressBar(), nullptr);
        EXPECT_TRUE(frame->ProgressBar()->isVisible());
        EXPECT_EQ(frame->StatusPane(1)->text(), "Building the display...");
        {
            ZVProgressCtrl inner("", 10);
            for (int i = 0; i < 10; ++i) {
                inner.Step();
                viewport->update();
                Turn();
            }
            EXPECT_EQ(frame->ProgressBar()->value(), 10);
            EXPECT_EQ(frame->ProgressBar()->maximum(), 20);
        }
        viewport->repaint();
        Turn();
        EXPECT_FALSE(frame->MdiArea()->updatesEnabled());
        EXPECT_EQ(counter.paints, 0);
    }
    EXPECT_TRUE(frame->MdiArea()->updatesEnabled());
    viewport->update();
    Turn();
    EXPECT_GT(counter.paints, 0) << "the area repaints again once the progress ends";
    EXPECT_FALSE(frame->ProgressBar()->isVisible());
    EXPECT_EQ(frame->StatusPane(1)->text().toStdString(), frame->Core().StatusText());

    ZVStatusBarProgress* sink = frame->ProgressSink();
    frame.reset();
    EXPECT_NE(&ZVProgressSink::Current(), static_cast<ZVProgressSink*>(sink))
        << "the window's sink goes with it";
}

// An auto-save that fails is told in the message pane with its reason in sight, however deep the
// file's folder; the pane's tip holds the whole text.
TEST_F(ZVMainFrameProgressTest, AFailedAutoSaveShowsItsReasonInTheMessagePane) {
    ZVScratchFolder dir;
    const std::string deep = dir / (std::string(40, 'd') + "/" + std::string(40, 'e') + "/" + std::string(40, 'f'));
    std::filesystem::create_directories(deep);
    const std::string path = deep + "/pending.zvd";
    {
        auto made = ZVDesignFileDoc::OnNewDocument();
        ASSERT_TRUE(made->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate).ok());
        ASSERT_TRUE(made->SaveAs(path).ok());
    }
    const std::string blocker = dir / "blocker";
    ZVScratchFolder::WriteFile(blocker, "not a folder");
    ZVWinApp::PutSetting("Saving", "AutoSaveVersions", 1, 0);
    ZVWinApp::PutSetting("Saving", "AutoSaveDirectory", blocker + "/versions", std::string());
    ZVDFDocTemplate docs;
    auto file = docs.OpenDesignFile(path, {}, false);
    ASSERT_TRUE(file.ok());
    (*file)->SetModifiedFlag(true);

    auto frame = MakeFrame();
    frame->Core().SetDesignFiles(&docs);
    frame->show();
    Turn();
    frame->Core().OnTimer(ZVMainFrameCore::kAutoSaveTimer);
    Turn();
    frame->Core().SetDesignFiles(nullptr);
    QLabel* pane = frame->StatusPane(1);
    const QString text = pane->text();
    // The notice up to the end of its reason: the system's word on why.
    const QString why = QStringLiteral("Not a directory");
    const qsizetype at = text.indexOf(why);
    ASSERT_GE(at, 0) << text.toStdString();
    const QString shown = text.left(at + why.size());
    EXPECT_LE(pane->fontMetrics().horizontalAdvance(shown), pane->contentsRect().width())
        << "the reason is cut: " << text.toStdString();
    EXPECT_EQ(pane->toolTip(), text);
    ZVWinApp::PutSetting("Saving", "AutoSaveVersions", 0, 0);
}

}  // namespace
