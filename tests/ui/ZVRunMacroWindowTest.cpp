// Tools > Run Macro in the main window as a user reaches it: the menu item, the macro file chosen in
// the file dialog, the macro's questions answered in the conversation bar, the holes in the part of
// the window that is current. Nothing sets the part the macro runs in but the window: it follows
// the part windows as they come and go. A file that is no macro is told once and changes nothing.
#include "app/extensions/ZVMacroModule.h"
#include "base/ZVResultCode.h"
#include "dialog/framework/ZVFileDialog.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "macro/ZVMLModuleHost.h"
#include "select/ZVSelectMacroInput.h"
#include "tests/support/ZVQtTestApp.h"
#include "tests/support/ZVScratchFolder.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/ZVModelFrame.h"
#include "ui/bars/ZVConversationBar.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

constexpr unsigned kRunMacro = 43643;

class ZVRunMacroWindowTest : public ZVFrameFixture {
protected:
    void SetUp() override {
        ZVMacroModule::Get().SetModulePath(std::string(ZV_TEST_BIN_DIR) + "/support/Orlune.so");
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    }
    void TearDown() override {
        ZVMacroInput::Set(nullptr);
        ZVMacroModule::Get().SetModulePath({});
        ZVMacroModule::Get().Free();
    }
    std::size_t Entities() {
        std::size_t n = 0;
        for (ZVDatabaseIterator it(part.GetDatabase()); it.valid(); ++it) ++n;
        return n;
    }
    // Picks `path` in the macro file dialog as soon as it shows.
    static void ChooseWhenAsked(const std::string& path) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, path] {
            auto* dialog = dynamic_cast<ZVFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer->stop();
            timer->deleteLater();
            dialog->selectFile(QString::fromStdString(path));
            dialog->accept();
        });
        timer->start();
    }
    static void TypeInto(QLineEdit* field, const char* text) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    ZVPartDoc part;
    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
};

TEST_F(ZVRunMacroWindowTest, RunMacroFromTheToolsMenuRunsInTheCurrentPartAndAsksInTheBar) {
    EXPECT_EQ(ZVMLModuleHost::Target(), nullptr) << "no part window yet";
    QPointer<ZVModelFrame> window = ZVModelFrame::OpenPart(*frame->MdiArea(), part, &frame->Core());
    ASSERT_TRUE(window);
    Turn();
    ASSERT_EQ(ZVMLModuleHost::Target(), &part) << "the part window's part became the target";

    QAction* item = frame->MenuAction(kRunMacro);
    ASSERT_TRUE(item) << "Run Macro is in the menus";
    EXPECT_TRUE(frame->Core().UpdateCommand(kRunMacro).enabled);

    // The answers of examples/hole-row.script, given in the bar as each question waits there.
    ZVConversationBar& bar = *frame->ConvBarWidget();
    QPushButton* accept = bar.Button(ZVConversationBar::kAccept);
    const std::vector<std::pair<QString, std::function<void()>>> answers = {
        {"Spacing between the holes",
         [&] {
             TypeInto(bar.Field(0), "2*3");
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
             EXPECT_TRUE(frame->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/run-macro-question.png"));
             QTest::mouseClick(accept, Qt::LeftButton);
         }},
        {"Hole size", [&] { QTest::mouseClick(bar.Button(ZVConversationBar::kFirstMenu), Qt::LeftButton); }},
    };
    std::size_t next = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!frame->Core().InMessageLoop() || next >= answers.size()) return;
        if (bar.Prompt()->text() != answers[next].first) return;
        answers[next++].second();
    });
    driver.start(30);
    QTimer guard;  // a macro that would not end fails the test instead of hanging it
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { frame->Core().PostEvent(EvEscape); });
    guard.start(20000);

    ChooseWhenAsked(ZV_EXAMPLES "/hole-row.zml");
    item->trigger();
    ASSERT_TRUE(ZVWaitFor([&] { return next == answers.size() && !frame->Core().InMessageLoop(); }, 30000))
        << "the macro stopped at question " << next;
    ASSERT_TRUE(ZVWaitFor([&] { return Entities() == 3u; }));
    EXPECT_TRUE(ZVMLModuleHost::LastError().ok()) << ZVMLModuleHost::LastErrorReason();
    EXPECT_TRUE(host.boxes.Shown().empty());
    Turn();
    EXPECT_TRUE(frame->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/run-macro-holes.png"));
    driver.stop();

    // A picture chosen by mistake: one message naming it and why, and the part as it was.
    const std::string picture = dir / "picture.zml";
    // (a PNG's signature and the start of its first chunk: the Ctrl+Z inside is no text's end)
    ZVScratchFolder::WriteFile(picture, std::string("CIRCLE 0,0,0,5\n\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 31));
    ChooseWhenAsked(picture);
    item->trigger();
    ASSERT_TRUE(ZVWaitFor([&] { return !host.boxes.Shown().empty(); }));
    Turn();
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_EQ(host.boxes.Shown()[0].text, picture + ":0: cannot read the macro file " + picture +
                                              ": it is a binary file, not text (byte 26 at offset 21)");
    EXPECT_EQ(Entities(), 3u);

    // The window goes: so does the target.
    delete window.data();
    Turn();
    EXPECT_EQ(ZVMLModuleHost::Target(), nullptr);
}

}  // namespace
