// A part closed every way the window offers (File > Close, Close All, the part window's own close,
// the part tree's Close Part) while another file stays open, each followed by a click-free mouse
// move and idle time, in which the update handlers ask about the active part: nothing may reach
// the closed part, and the file left open keeps its part whole.
#include "tests/ui/ZVProgramFixture.h"

#include "app/commands/ZVMainController.h"
#include "app/documents/ZVFileCommands.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"
#include "ui/panes/ZVPartTree.h"
#include "ui/panes/ZVPartTreeFileNode.h"
#include "ui/panes/ZVPartTreePartNode.h"

#include <QAction>

#include <filesystem>

namespace {

class ZVPartCloseWindowTest : public ZVProgramFixture {
protected:
    // Clicks in the middle of the active part's first view, then Escape, as the user who met the
    // fault did.
    void ClickInTheViewThenEscape() {
        Then([this] {
            auto* model = dynamic_cast<ZVModelFrame*>(ActiveFrame());
            ASSERT_NE(model, nullptr);
            unsigned layout = 0;
            int width = 0;
            ZVModelView* views[4] = {};
            model->GetVPLayout(layout, views, width);
            ASSERT_NE(views[0], nullptr);
            QTest::mouseClick(views[0], Qt::LeftButton, {}, views[0]->rect().center());
        });
        Then([this] { QTest::keyClick(window, Qt::Key_Escape); });
    }
};

}  // namespace

TEST_F(ZVPartCloseWindowTest, APartClosedEveryWayLeavesNothingReachingItAndTheOtherFileWhole) {
    const std::string bracket = MakeBracket("bracket.zvd");
    const std::string keptPath = dir / "kept.zvd";
    std::filesystem::copy_file(bracket, keptPath);

    struct Way {
        const char* name;
        bool closesEverything;
        std::function<void(ZVDesignFileDoc& file, ZVPartDoc& part)> close;
    };
    const std::vector<Way> ways = {
        {"File > Close", false,
         [this](ZVDesignFileDoc&, ZVPartDoc&) {
             QAction* close = window->MenuAction(ZVFileCommands::FileClose);
             ASSERT_NE(close, nullptr);
             close->trigger();
         }},
        {"Close All", true,
         [this](ZVDesignFileDoc&, ZVPartDoc&) {
             if (QAction* all = window->MenuAction(ZVMainController::CloseAll))
                 all->trigger();
             else
                 window->PostCommand(ZVMainController::CloseAll, 0);
         }},
        {"the window's close", false,
         [this](ZVDesignFileDoc&, ZVPartDoc&) {
             ASSERT_NE(ActiveFrame(), nullptr);
             ActiveFrame()->close();
         }},
        {"the part tree's Close Part", false,
         [this](ZVDesignFileDoc& file, ZVPartDoc& part) {
             ZVPartTree* tree = window->PartTree();
             ASSERT_NE(tree, nullptr);
             tree->Sync();
             ZVPartTreeFileNode* row = tree->FindFile(&file);
             ASSERT_NE(row, nullptr);
             ZVPartTreePartNode* partRow = row->FindPart(part.GetPartName());
             ASSERT_NE(partRow, nullptr);
             tree->Select(partRow);
             EXPECT_TRUE(tree->RunCommand(ZVPartTree::ClosePart));
         }},
    };

    // The new file the program starts with would be offered for saving by Close All; it is let go.
    for (const auto& started : Docs()->GetDesignFiles()) started->ClearAllModifiedFlags();

    std::size_t keptEntities = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        if (!OpenFile(keptPath)) {
            ASSERT_TRUE(window->OpenDocumentFile(keptPath));
            ASSERT_NE(OpenFile(keptPath), nullptr);
            ASSERT_FALSE(OpenFile(keptPath)->GetOpenParts().empty());
            keptEntities = Entities(*OpenFile(keptPath)->GetOpenParts()[0]);
            ASSERT_GT(keptEntities, 0u);
        }
        const std::string closedPath =
            dir / (std::string("closed-") + std::to_string(&way - ways.data()) + ".zvd");
        std::filesystem::copy_file(bracket, closedPath);
        ASSERT_TRUE(window->OpenDocumentFile(closedPath));
        ZVDesignFileDoc* closed = OpenFile(closedPath);
        ASSERT_NE(closed, nullptr);
        ASSERT_EQ(closed->GetOpenParts().size(), 1u);
        ZVPartDoc* part = closed->GetOpenParts()[0];
        ASSERT_EQ(window->ActivePartDoc(), part);

        ClickInTheViewThenEscape();
        Then([&] { way.close(*closed, *part); });
        MoveAndIdle();
        ASSERT_TRUE(RunSteps());
        QTest::qWait(100);

        ZVDesignFileDoc* still = OpenFile(closedPath);
        EXPECT_TRUE(!still || still->GetOpenParts().empty()) << "the part is closed";
        // What the update handlers reach as the active part is an open part, or none.
        ZVPartDoc* active = window->ActivePartDoc();
        EXPECT_TRUE(!active || IsOpenPart(active));
        if (ZVPartFrame* shown = ActiveFrame(); shown && shown->GetPartDoc()) {
            EXPECT_TRUE(IsOpenPart(shown->GetPartDoc()));
        }
        if (way.closesEverything) {
            EXPECT_EQ(OpenFile(keptPath), nullptr);
        } else {
            ZVDesignFileDoc* kept = OpenFile(keptPath);
            ASSERT_NE(kept, nullptr) << "the other file stays open";
            ASSERT_EQ(kept->GetOpenParts().size(), 1u);
            EXPECT_EQ(Entities(*kept->GetOpenParts()[0]), keptEntities);
            EXPECT_FALSE(kept->IsModified());
        }
        if (still) {
            // A file the part tree left open without parts goes as the user would close it.
            ZVDFDocTemplate* docs = Docs();
            ASSERT_TRUE(still->TryCloseDocument());
            docs->RemoveDesignFile(still);
        }
    }

    // On disk the files read back whole, once the program has let them go.
    ASSERT_TRUE(Docs()->CloseAllDocuments());
    for (const std::string& path : {keptPath, bracket}) {
        auto file = ZVDesignFileDoc::OnOpenDocument(path, false);
        ASSERT_TRUE(file.ok()) << path << ": " << file.error().message;
        ZVPartDoc* part = (*file)->OpenDefaultPart();
        ASSERT_NE(part, nullptr) << path;
        EXPECT_EQ(Entities(*part), keptEntities) << path;
    }
}
