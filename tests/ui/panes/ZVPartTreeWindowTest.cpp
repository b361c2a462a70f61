// The part tree in the main window on a real display: a design file of three parts, one open and
// showing a layout in the active window, one open on its model; the active row is bold with its
// mark. The screenshot is written for a person to look at.
#include "tests/ui/ZVFrameFixture.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "dialog/controls/ZVImageLists.h"
#include "dialog/framework/ZVInterfaceFonts.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "ui/ZVPartFrame.h"
#include "ui/panes/ZVPartTree.h"
#include "ui/panes/ZVPartTreeFileNode.h"
#include "ui/panes/ZVPartTreeLayoutNode.h"
#include "ui/panes/ZVPartTreePartNode.h"

#include <QDir>
#include <QMdiArea>
#include <QTest>

namespace {

// Shows a design file in a main window on an X display and checks that the tree finds the file,
// its open parts and the active layout with no Sync call from the test. The file is saved first
// and then reopened through the document template given to the frame, and two of its parts get
// windows. Pictures of the whole frame and of the pane are saved at the end.
class TestPartFrame : public ZVPartFrame {
public:
    using ZVPartFrame::ZVPartFrame;
    bool IsLayoutFrame() const override { return false; }
    int GetTabWidth() const override { return 0; }
    void SetTabWidth(int) override {}
};

using ZVPartTreeWindowTest = ZVFrameFixture;

TEST_F(ZVPartTreeWindowTest, ShowsTheFileItsPartsAndTheActiveLayout) {
    // Stops the test at once on any other platform plugin, such as an offscreen one.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ZVInterfaceFonts::Create();
    ZVImageLists::Create();
    const std::string path = dir / "gearbox.zvd";
    {
        auto made = ZVDesignFileDoc::OnNewDocument();
        for (const char* name : {"Housing", "Cover", "Shaft"})
            ASSERT_TRUE(made->OnOpenPart(name, ZVDesignFileDoc::OpenOrCreate).ok());
        ASSERT_TRUE(made->SaveAs(path).ok());
    }
    ZVDFDocTemplate docs;
    // Both docs and sheet are declared outside the block that holds the frame, so they outlive the
    // tree that shows them.
    ZVLayout sheet;
    sheet.SetName("Sheet 1");
    {
        auto frame = MakeFrame();
        frame->Core().SetDesignFiles(&docs);
        frame->resize(1000, 640);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ZVDesignFileDoc* file = docs.OpenDesignFile(path, {}, false).value();
        ZVPartDoc* housing = file->OnOpenPart("Housing").value();
        ZVPartDoc* shaft = file->OnOpenPart("Shaft").value();
        housing->SetLayoutMode(true);
        housing->SetActiveLayout(&sheet);
        // Housing comes last so that its window ends up active, and with it the layout it shows.
        for (ZVPartDoc* part : {shaft, housing}) {
            auto* window = new TestPartFrame(part);
            window->setWindowTitle(QString::fromStdString(part->GetPartName()));
            frame->MdiArea()->addSubWindow(window);
            window->show();
            frame->MdiArea()->setActiveSubWindow(window);
        }
        // Gives the event loop time to run the tree's own update; calling Sync here would defeat
        // the check that follows.
        QTest::qWait(200);
        Turn();

        ZVPartTree* tree = frame->PartTree();
        ASSERT_EQ(tree->Files().size(), 1u) << "the tree found the file by itself";
        ZVPartTreePartNode* row = tree->Files().front()->FindPart("Housing");
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->FindLayout(&sheet), nullptr);
        EXPECT_EQ(tree->ActiveNode(), static_cast<ZVPartTreeNode*>(row->FindLayout(&sheet)));
        EXPECT_TRUE(row->FindLayout(&sheet)->Item()->font(0).bold());
        EXPECT_TRUE(tree->isVisible());
        // A row inside a collapsed branch has an empty rectangle, so a height above zero shows
        // that the branch is expanded.
        EXPECT_GT(tree->visualItemRect(row->FindLayout(&sheet)->Item()).height(), 0);

        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
        EXPECT_TRUE(frame->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/part-tree.png"));
        EXPECT_TRUE(tree->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/part-tree-pane.png"));
        // The part has to let go of sheet here, because sheet is declared after docs and is
        // therefore destroyed before it.
        housing->DeleteLayout(&sheet);
    }
    ZVImageLists::Release();
}

}  // namespace
