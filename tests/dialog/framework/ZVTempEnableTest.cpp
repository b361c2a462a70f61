// A modal dialog steps aside while the user picks in the model and comes back as it was, however
// the pick ends; the event that ended the pick decides whether the dialog goes on.
#include "dialog/framework/ZVTempEnable.h"

#include "app/frame/ZVHeadlessFrame.h"
#include "app/frame/ZVInputEvent.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <stdexcept>

namespace {

class ZVTempEnableTest : public ZVHeadlessFixture {
protected:
    ZVTempEnableTest() {
        main.resize(500, 400);
        main.show();
    }

    // Runs `pick` from inside the dialog's exec(), as a button of the dialog would, and returns
    // what exec() returned. A dialog still running after the pick ends with 42.
    int ExecWithPick(const std::function<void()>& pick) {
        QTimer::singleShot(0, &dialog, [this, pick] {
            pick();
            if (dialog.isVisible()) {
                // Still running: let Qt's loop turn once, so an exit the pick caused would show.
                QTimer::singleShot(0, &dialog, [this] { dialog.done(42); });
            }
        });
        return dialog.exec();
    }

    // A prompt's wait: Qt's events go on while the frame's loop waits for input.
    static void Turn() {
        QEventLoop nested;
        QTimer::singleShot(10, &nested, &QEventLoop::quit);
        nested.exec();
    }

    void ExpectSteppedAside() {
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.isEnabled());
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "the main window takes input";
        EXPECT_TRUE(main.isEnabled());
    }
    void ExpectBack() {
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.isEnabled());
        EXPECT_EQ(QGuiApplication::modalWindow(), dialog.windowHandle()) << "modal again";
    }

    QMainWindow main;
    QDialog dialog{&main};
};

TEST_F(ZVTempEnableTest, StepsAsideWhileThePickRunsAndTheDialogKeepsRunning) {
    const int result = ExecWithPick([this] {
        ASSERT_EQ(QGuiApplication::modalWindow(), dialog.windowHandle());
        {
            ZVTempEnable aside(&main, &dialog);
            ExpectSteppedAside();
            Turn();
            ExpectSteppedAside();
        }
        ExpectBack();
        EXPECT_TRUE(ZVTempEnable::ReturnToDialog(dialog, EvNone)) << "a value: back to the dialog";
        EXPECT_TRUE(ZVTempEnable::ReturnToDialog(dialog, EvBackup)) << "back up: back to the dialog";
        EXPECT_TRUE(ZVTempEnable::ReturnToDialog(dialog, EvMenu3));
    });
    EXPECT_EQ(result, 42) << "stepping aside did not end the dialog";
}

TEST_F(ZVTempEnableTest, AnExceptionInThePickBringsTheDialogBack) {
    main.setEnabled(false);  // whatever state the main window had comes back too
    const int result = ExecWithPick([this] {
        try {
            ZVTempEnable aside(&main, &dialog);
            EXPECT_TRUE(main.isEnabled());
            throw std::runtime_error("the pick failed");
        } catch (const std::runtime_error&) {
        }
        ExpectBack();
        EXPECT_FALSE(main.isEnabled());
    });
    EXPECT_EQ(result, 42);
}

TEST_F(ZVTempEnableTest, EscapeCloseAndDeactivateGoToTheFrameAndEndTheDialog) {
    ZVHeadlessFrame frame;
    for (const int event : {int(EvEscape), int(EvClose), int(EvDeactivate)}) {
        SCOPED_TRACE(event);
        const int result = ExecWithPick([&] {
            {
                ZVTempEnable aside(&main, &dialog);
                Turn();
            }
            EXPECT_FALSE(ZVTempEnable::ReturnToDialog(dialog, event));
        });
        EXPECT_EQ(result, QDialog::Rejected);
        ASSERT_EQ(frame.Core().Queue().Size(), 1u);
        ZVQueuedInput posted = const_cast<ZVInputQueue&>(frame.Core().Queue()).Take();
        EXPECT_EQ(posted.kind, ZVQueuedInput::Kind::Event);
        EXPECT_EQ(posted.code, event);
    }
}

TEST_F(ZVTempEnableTest, AnotherCommandTakingOverEndsTheDialogQuietly) {
    ZVHeadlessFrame frame;
    const int result = ExecWithPick([&] {
        { ZVTempEnable aside(&main, &dialog); }
        EXPECT_FALSE(ZVTempEnable::ReturnToDialog(dialog, EvCancel));
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(frame.Core().Queue().Empty()) << "15 is not posted again";
}

}  // namespace
