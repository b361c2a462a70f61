// Random input to the program's window from a fixed seed: keys, clicks, drags and wheel turns in
// and around the part's view, and choices from the menu bar, for a bounded number of steps. The
// dialogs and boxes they bring up are closed as Escape closes them; a part closed on the way is
// opened again now and then as from the recent files. Afterwards the program still runs, no
// command is left waiting, and the part on disk opens whole.
#include "tests/ui/ZVProgramFixture.h"

#include "app/documents/ZVFileCommands.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"

#include <QAction>
#include <QDir>
#include <QMenuBar>

#include <filesystem>
#include <random>
#include <vector>

namespace {

constexpr unsigned kSeed = 48;
constexpr int kSteps = 400;
constexpr unsigned kExit = 57665;

class ZVMonkeyWindowTest : public ZVProgramFixture {
protected:
    // The menu bar's commands the monkey may choose: all but leaving the program and the help
    // pages (which would start the desktop's browser).
    std::vector<QAction*> MenuCommands() const {
        std::vector<QAction*> chosen;
        for (QMenu* menu : window->menuBar()->findChildren<QMenu*>())
            for (QAction* action : menu->actions()) {
                const unsigned id = action->property("zvCommandId").toUInt();
                if (id == 0 || id == kExit ||
                    (id >= ZVFileCommands::HelpIndex && id <= ZVFileCommands::DefaultHelp))
                    continue;
                chosen.push_back(action);
            }
        return chosen;
    }
    // Where the monkey's mouse goes: the active part's first view, or the workspace without one.
    QWidget* Target() const {
        if (auto* model = dynamic_cast<ZVModelFrame*>(ActiveFrame())) {
            unsigned layout = 0;
            int width = 0;
            ZVModelView* views[4] = {};
            model->GetVPLayout(layout, views, width);
            if (views[0] && views[0]->isVisible()) return views[0];
        }
        return window->MdiArea()->viewport();
    }
    QPoint Anywhere(QWidget* w) {
        return QPoint(std::uniform_int_distribution<int>(1, std::max(1, w->width() - 2))(rng),
                      std::uniform_int_distribution<int>(1, std::max(1, w->height() - 2))(rng));
    }

    void Step() {
        static const Qt::Key keys[] = {Qt::Key_Escape,   Qt::Key_Return,    Qt::Key_Space,  Qt::Key_Tab,
                                       Qt::Key_Delete,   Qt::Key_Backspace, Qt::Key_Left,   Qt::Key_Up,
                                       Qt::Key_PageDown, Qt::Key_A,         Qt::Key_L,      Qt::Key_Z,
                                       Qt::Key_1,        Qt::Key_5,         Qt::Key_Period, Qt::Key_Minus};
        QWidget* target = Target();
        const int kind = std::uniform_int_distribution<int>(0, 99)(rng);
        if (kind < 25) {
            const Qt::Key key = keys[std::uniform_int_distribution<std::size_t>(0, std::size(keys) - 1)(rng)];
            const bool control = std::uniform_int_distribution<int>(0, 5)(rng) == 0;
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
            QTest::keyClick(focus, key, control ? Qt::ControlModifier : Qt::NoModifier);
        } else if (kind < 50) {
            const bool right = std::uniform_int_distribution<int>(0, 4)(rng) == 0;
            QTest::mouseClick(target, right ? Qt::RightButton : Qt::LeftButton, {}, Anywhere(target));
        } else if (kind < 65) {
            const QPoint from = Anywhere(target), to = Anywhere(target);
            QTest::mousePress(target, Qt::LeftButton, {}, from);
            QTest::mouseMove(target, (from + to) / 2);
            QTest::mouseMove(target, to);
            QTest::mouseRelease(target, Qt::LeftButton, {}, to);
        } else if (kind < 72) {
            QTest::mouseMove(target, Anywhere(target));
        } else if (kind < 94) {
            const std::vector<QAction*> commands = MenuCommands();
            if (!commands.empty())
                commands[std::uniform_int_distribution<std::size_t>(0, commands.size() - 1)(rng)]->trigger();
        } else if (!OpenFile(bracket) || OpenFile(bracket)->GetOpenParts().empty()) {
            (void)window->OpenDocumentFile(bracket);
        }
        ++done;
    }

    std::mt19937 rng{kSeed};
    std::string bracket;
    int done = 0;
};

}  // namespace

TEST_F(ZVMonkeyWindowTest, RandomInputFromAFixedSeedLeavesTheProgramRunningAndThePartWhole) {
    bracket = MakeBracket("bracket.zvd");
    std::size_t entities = 0;
    {
        auto file = ZVDesignFileDoc::OnOpenDocument(bracket, false);
        ASSERT_TRUE(file.ok()) << file.error().message;
        ZVPartDoc* part = (*file)->OpenDefaultPart();
        ASSERT_NE(part, nullptr);
        entities = Entities(*part);
        ASSERT_GT(entities, 0u);
    }
    const auto written = std::filesystem::last_write_time(bracket);
    // No help page starts a browser.
    documents->Commands()->SetHelpViewer([](const std::string&) { return true; });
    ASSERT_TRUE(window->OpenDocumentFile(bracket));

    for (int i = 0; i < kSteps; ++i) Then([this] { Step(); });
    ASSERT_TRUE(RunSteps(25, 50000)) << "stopped after " << done << " steps";
    EXPECT_EQ(done, kSteps);
    QTest::qWait(100);

    // The program still answers: it opens the part again and shows it.
    EXPECT_TRUE(window->isVisible());
    if (!OpenFile(bracket) || OpenFile(bracket)->GetOpenParts().empty()) {
        // A file left open without parts goes first, its changes let go.
        if (ZVDesignFileDoc* left = OpenFile(bracket)) {
            left->ClearAllModifiedFlags();
            ASSERT_TRUE(left->TryCloseDocument());
            Docs()->RemoveDesignFile(left);
        }
        ASSERT_TRUE(window->OpenDocumentFile(bracket));
    }
    ASSERT_NE(OpenFile(bracket), nullptr);
    QTest::qWait(200);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    EXPECT_TRUE(window->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS "/monkey-after.png")));
    ZVPartDoc* active = window->ActivePartDoc();
    EXPECT_TRUE(!active || IsOpenPart(active));

    // On disk the part reads back whole once the program has let it go (what the monkey changed
    // and did not save is let go): as it was, unless a save wrote it again.
    for (const auto& open : Docs()->GetDesignFiles()) open->ClearAllModifiedFlags();
    ASSERT_TRUE(Docs()->CloseAllDocuments());
    auto file = ZVDesignFileDoc::OnOpenDocument(bracket, false);
    ASSERT_TRUE(file.ok()) << file.error().message;
    ZVPartDoc* part = (*file)->OpenDefaultPart();
    ASSERT_NE(part, nullptr);
    if (std::filesystem::last_write_time(bracket) == written) {
        EXPECT_EQ(Entities(*part), entities);
    }
}
