// The level pane in the tab pane of a model window on a real X display: a part of a few levels
// with colours, pens, styles and widths of their own, one hidden and one not selectable, the pen
// list open in a cell; written as the screenshot "level-pane.png".
#include "dialog/controls/ZVImageLists.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/panes/ZVLevelNode.h"
#include "ui/panes/ZVLevelView.h"
#include "ui/ZVModelFrame.h"

#include <QDir>
#include <QMdiArea>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

namespace {

// Builds a small level tree in a part, opens the part in a model window and changes levels through
// the pane on the window's first tab. The changes go through the pane's own calls, and each of
// them must report success before the frame is grabbed to a picture. That picture is compared with
// nothing: the checks cover the calls' results, one greyed row and the end of the window.
class LevelPaneWindowTest : public ZVFrameFixture {};

TEST_F(LevelPaneWindowTest, TheModelWindowShowsTheLevelTreeInItsTabPane) {
    ZVPartDoc part;  // outlives the window
    ZVImageLists::Create();
    auto frame = MakeFrame();
    frame->resize(1400, 800);
    frame->show();
    ZVStore& store = part.GetGDoc(false);
    // A null parent puts the level at the top of the database. Numbers count within one parent, so
    // Geometry, Holes, Construction and Sketch can all be 1.
    const auto level = [&](ZVLevel* parent, int number, const char* name) {
        ZVLevel* l = store.create<ZVLevel>(nullptr, name, number, true, true, true);
        if (parent)
            parent->AddLevel(l);
        else
            part.GetDatabase()->AddLevel(l);
        return l;
    };
    ZVLevel* geometry = level(nullptr, 1, "Geometry");
    ZVLevel* holes = level(geometry, 1, "Holes");
    level(geometry, 2, "Fillets");
    ZVLevel* notes = level(nullptr, 2, "Notes");
    ZVLevel* hidden = level(notes, 1, "Construction");
    level(hidden, 1, "Sketch");
    ZVLevel* frames = level(nullptr, 3, "Frames");
    (void)part.SetActiveLevel(geometry, nullptr);
    part.NoteState();

    // A QPointer turns null when its object is destroyed, which the last check on window relies
    // on.
    QPointer<ZVModelFrame> window = ZVModelFrame::OpenPart(*frame->MdiArea(), part, &frame->Core());
    ASSERT_TRUE(window);
    window->showMaximized();
    window->SetTabWidth(900);
    ZVLevelView* pane = window->LevelView();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(window->TabWindow()->widget(0), pane);
    pane->expandAll();
    EXPECT_TRUE(pane->SetAttribute(geometry, ZVLevelView::kColor, 4));
    EXPECT_TRUE(pane->SetAttribute(geometry, ZVLevelView::kPen, 2));
    EXPECT_TRUE(pane->SetAttribute(holes, ZVLevelView::kColor, 12));
    EXPECT_TRUE(pane->SetAttribute(holes, ZVLevelView::kStyle, 3));
    EXPECT_TRUE(pane->SetAttribute(notes, ZVLevelView::kWidth, 7));
    EXPECT_TRUE(pane->ToggleFlag(hidden, ZVLevelView::kDisplayed));
    EXPECT_TRUE(pane->ToggleFlag(frames, ZVLevelView::kSelectable));
    pane->OpenPicker(pane->FindNode(notes), ZVLevelView::kPen);
    ASSERT_NE(pane->Picker(), nullptr);
    // Sketch, the one child of hidden, must look undisplayed although its own flag was not
    // toggled.
    EXPECT_TRUE(pane->FindNode(pane->FindNode(hidden)->GetLevel()->level_list()[0])
                    ->IsGreyed(ZVLevelView::kDisplayed));
    Turn();
    QTest::qWait(200);
    Turn();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    EXPECT_TRUE(frame->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/level-pane.png"));
    pane->ProcessAndDestroyEditLabel(false);
    window->close();
    Turn();
    // Carries out pending deferred deletions here, as the test does not return to an event loop
    // first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    // The frame goes before the image lists, the reverse of their creation.
    frame.reset();
    ZVImageLists::Release();
}

}  // namespace
