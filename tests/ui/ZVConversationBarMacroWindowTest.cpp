// The example macro examples/hole-row.zml run in the main window on a real display, answered in the
// conversation bar as a user answers it: a command posted to the window runs the macro file through
// the interpreter module; each of its input statements waits in the bar, where the test types and
// clicks. The variables and the part hold the answers at the end.
#include "app/extensions/ZVMacroModule.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLModuleHost.h"
#include "select/ZVSelectMacroInput.h"
#include "tests/support/ZVQtTestApp.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/bars/ZVConversationBar.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

constexpr unsigned kRunExample = 41002;

// Runs the example as a command of its own, as the macro menus will.
class RunExampleCommand : public ZVController {
public:
    explicit RunExampleCommand(ZVMainFrameCore& core) : core_(core) { core.AddController(this); }
    ~RunExampleCommand() override { core_.RemoveController(this); }
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override {
        if (id != kRunExample) return false;
        if (code == ZVCmdCode::UpdateUI) {
            if (ui) ui->Enable(true);
            return true;
        }
        core_.RunHandler(id, ZVPreamble::CancelRestart, [this] {
            result = ZVMacroModule::Get().RunMacroFile(ZV_EXAMPLES "/hole-row.zml");
            ++runs;
        });
        return true;
    }
    int result = -1;
    int runs = 0;

private:
    ZVMainFrameCore& core_;
};

class ZVConversationBarMacroWindowTest : public ZVFrameFixture {
protected:
    void SetUp() override {
        ZVMacroModule::Get().SetModulePath(std::string(ZV_TEST_BIN_DIR) + "/support/Orlune.so");
        ZVMLModuleHost::SetTarget(&part);
        // As start-up does: the input statements ask through the prompts.
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    }
    void TearDown() override {
        ZVMacroInput::Set(nullptr);
        ZVMLModuleHost::SetTarget(nullptr);
        ZVMacroModule::Get().SetModulePath({});
        ZVMacroModule::Get().Free();
    }
    ZVConversationBar& Bar() { return *frame->ConvBarWidget(); }
    static void Shot(QWidget& window, const char* name) {
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/" + name));
    }
    static double Number(const char* name) {
        double value = -1;
        EXPECT_EQ(ZVMLVars::GetValue(name, value, nullptr, nullptr), 0) << name;
        return value;
    }
    std::size_t Entities() {
        std::size_t n = 0;
        for (ZVDatabaseIterator it(part.GetDatabase()); it.valid(); ++it) ++n;
        return n;
    }
    // Types into a field as a user does: its text selected, the new text typed over it.
    static void TypeInto(QLineEdit* field, const char* text) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    ZVPartDoc part;
    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    RunExampleCommand command{frame->Core()};
};

TEST_F(ZVConversationBarMacroWindowTest, TheExampleWaitsInTheBarAndTakesTheTypedAnswers) {
    ZVConversationBar& bar = Bar();
    QPushButton* accept = bar.Button(ZVConversationBar::kAccept);
    // What the bar showed at each question, and the answer given there. Each step acts once, when
    // its question is up; the click ends the wait and the macro goes on to the next question.
    struct Seen {
        QString prompt;
        QString field0;
        std::vector<QString> captions;
        int highlight = 0;
    };
    std::vector<Seen> seen;
    const auto note = [&] {
        Seen s{bar.Prompt()->text(), bar.Field(0)->text(), {}, 0};
        for (unsigned id = ZVConversationBar::kFirstMenu; id < ZVConversationBar::kAccept; ++id) {
            if (!bar.Button(id)->isVisible()) continue;
            s.captions.push_back(bar.Button(id)->text());
            if (bar.Button(id)->isDown()) s.highlight = int(id - ZVConversationBar::kFirstMenu) + 1;
        }
        seen.push_back(s);
    };
    const std::vector<std::pair<QString, std::function<void()>>> answers = {
        {"Spacing between the holes",
         [&] {
             TypeInto(bar.Field(0), "2*3");
             Shot(*frame, "conversation-bar-macro-length.png");
             QTest::mouseClick(accept, Qt::LeftButton);
         }},
        {"Number of holes",
         [&] {
             TypeInto(bar.Field(0), "3");
             QTest::mouseClick(accept, Qt::LeftButton);
         }},
        {"Centre of the first hole",
         [&] {
             TypeInto(bar.Field(1), "10");
             TypeInto(bar.Field(2), "20");
             TypeInto(bar.Field(3), "0");
             QTest::mouseClick(accept, Qt::LeftButton);
         }},
        {"Hole size",
         [&] {
             Shot(*frame, "conversation-bar-macro-menu.png");
             QTest::mouseClick(bar.Button(ZVConversationBar::kFirstMenu), Qt::LeftButton);
         }},
    };
    std::size_t next = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!frame->Core().InMessageLoop() || next >= answers.size()) return;
        if (bar.Prompt()->text() != answers[next].first) return;
        note();
        answers[next++].second();
    });
    driver.start(30);
    // A macro that would not end fails the test instead of hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { frame->Core().PostEvent(EvEscape); });
    guard.start(20000);

    frame->PostCommand(kRunExample, 0);
    ASSERT_TRUE(ZVWaitFor([&] { return command.runs == 1 && !frame->Core().InMessageLoop(); }, 30000));
    driver.stop();
    EXPECT_EQ(command.result, 0);
    EXPECT_TRUE(ZVMLModuleHost::LastError().ok()) << ZVMLModuleHost::LastErrorReason();
    ASSERT_EQ(next, answers.size()) << "the macro stopped at question " << next;

    // The bar showed each question, with its default in the field, and the menu's captions.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].prompt, "Spacing between the holes");
    EXPECT_EQ(seen[0].field0, "20");
    EXPECT_EQ(seen[1].field0, "4");
    EXPECT_EQ(seen[3].captions, (std::vector<QString>{"M4", "M6", "M8", "M10"}));
    EXPECT_EQ(seen[3].highlight, 2) << "the default choice is drawn pressed";

    // The answers reached the macro's variables, and the holes the part.
    EXPECT_EQ(Number("spacing"), 6.0) << "2*3 went through the calculator";
    EXPECT_EQ(Number("count"), 3.0);
    EXPECT_EQ(Number("x0"), 10.0);
    EXPECT_EQ(Number("y0"), 20.0);
    EXPECT_EQ(Number("size"), 1.0);
    EXPECT_EQ(Entities(), 3u);

    // Once the command has ended, the bar is emptied at idle.
    ASSERT_TRUE(ZVWaitFor([&] { return bar.Prompt()->text().isEmpty(); }));
}

}  // namespace
