// The stop question of long operations: Escape pressed in the main window asks "Stop ...?" and Yes
// stops; Escape elsewhere, or no Escape, asks nothing. The other input that arrived meanwhile does
// not run during the operation, and reaches its widget afterwards.
#include "ui/ZVEscapeQuestion.h"

#include "modeller/ZVInterruptChecker.h"
#include "services/ZVMessageBoxes.h"
#include "tests/ui/ZVFrameFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the interrupt check against key events that wait in Qt's queue. The fixture puts the stop
// question on one window and keeps a second, separate one for the Escape that must not count. Post
// only queues keys, so a test decides when they are delivered: the check sees them first,
// processEvents afterwards.
class ZVEscapeQuestionTest : public ZVFrameFixture {
protected:
    void SetUp() override {
        ZVFrameFixture::SetUp();
        auto* layout = new QVBoxLayout(&window);
        inside = new QLineEdit(&window);
        layout->addWidget(inside);
        window.show();
        elsewhere.show();
        QApplication::processEvents();
        // Taken before the window's question is installed, so that former holds what was there
        // before the test and TearDown can put it back.
        former = ZVInterruptChecker::Install({});
        ZVEscapeQuestion::Install(&window);
        boxes->Clear();
    }
    void TearDown() override {
        (void)ZVInterruptChecker::Install(std::move(former));
        ZVFrameFixture::TearDown();
    }
    static void Post(QWidget* to, int key, const QString& text = QString()) {
        // Qt takes ownership of a posted event and deletes it after delivery, so each must come
        // from new.
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }

    QWidget window;
    QLineEdit* inside = nullptr;
    // Has no parent, so it is a top-level window of its own, outside window.
    QLineEdit elsewhere;
    ZVInterruptChecker::Question former;
};

}  // namespace

TEST_F(ZVEscapeQuestionTest, EscapeInTheWindowAsksAndYesStops) {
    struct Case {
        const char* what;
        bool escapeInWindow, escapeElsewhere;
        int answer;
        bool asked, stops;
    };
    // The first two rows queue Yes as well, so a false result there cannot come from a No.
    const Case cases[] = {
        {"no Escape", false, false, ZVID::Yes, false, false},
        {"Escape elsewhere", false, true, ZVID::Yes, false, false},
        {"Escape, Yes", true, false, ZVID::Yes, true, true},
        {"Escape, No", true, false, ZVID::No, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->Clear();
        // The round before left its "a" here.
        inside->clear();
        Post(inside, Qt::Key_A, QStringLiteral("a"));
        if (c.escapeInWindow) Post(inside, Qt::Key_Escape);
        if (c.escapeElsewhere) Post(&elsewhere, Qt::Key_Escape);
        boxes->QueueAnswer(c.answer);
        EXPECT_EQ(InterruptChecker("XForm"), c.stops);
        // Stops the test on a wrong count, before Shown()[0] is read.
        ASSERT_EQ(boxes->Shown().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes->Shown()[0].text, "Stop XForm?");
        }
        EXPECT_EQ(inside->text(), QString()) << "typing waits while the operation runs";
        QApplication::processEvents();
        EXPECT_EQ(inside->text(), QStringLiteral("a")) << "and arrives afterwards";
        EXPECT_FALSE(InterruptChecker("XForm")) << "an Escape is taken once";
    }
}
