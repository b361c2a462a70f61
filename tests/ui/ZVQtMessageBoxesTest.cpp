/*
 * Checks what message boxes show and return by running them for real. Show returns only once a
 * button has been pressed, so each AnswerNextBox call comes before its Show and leaves a queued
 * answer that runs while the box is up. The value Show returns is then compared with the button
 * pressed.
 */
#include "dialog/framework/ZVMessageBox.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/ZVQtMessageBoxes.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

namespace {

using ZVQtMessageBoxesTest = ZVFrameFixture;

// Answers the box that comes up next: ticks its check box when asked and presses button `id`.
void AnswerNextBox(int id, bool tick, QStringList* seen = nullptr, QString* caption = nullptr) {
    // The lambda runs after this function has returned, so it copies the pointers, and what they
    // point to must live until Show is done.
    QTimer::singleShot(0, [=] {
        auto* box = dynamic_cast<ZVMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (seen) {
            for (const ZVMessageBox::BTNDATA& b : box->Buttons()) *seen << box->Button(b.id)->text();
        }
        if (caption) *caption = box->windowTitle();
        if (tick) {
            ASSERT_NE(box->CheckBox(), nullptr);
            box->CheckBox()->setChecked(true);
        }
        ASSERT_NE(box->Button(id), nullptr);
        box->Button(id)->click();
    });
}

TEST_F(ZVQtMessageBoxesTest, ButtonsAnswersAndTheSilencingCheckBox) {
    ZVQtMessageBoxes boxes;
    int splashClosed = 0;
    boxes.SetBeforeFirstBox([&] { ++splashClosed; });

    AnswerNextBox(ZVID::No, true);
    // The ticked box comes back as a flag joined to the button's id, so one int carries both
    // answers.
    EXPECT_EQ(boxes.Show({"ZOLVEN", "Delete it?", ZVMB::YesNo | ZVMB::DontAskAgain | ZVMB::IconQuestion, 0}),
              int(ZVMB::DontAskAgain) | ZVID::No);

    AnswerNextBox(ZVID::Retry, false);
    EXPECT_EQ(boxes.Show({"ZOLVEN", "Try again?", ZVMB::RetryCancel, 0}), ZVID::Retry);

    QStringList seen;
    QString caption;
    AnswerNextBox(ZVID::Cancel, false, &seen, &caption);
    EXPECT_EQ(boxes.Show({"Zolven - bracket", "Save?", ZVMB::YesNoCancel, 0}), ZVID::Cancel);
    EXPECT_EQ(seen, QStringList({"&Yes", "&No", "Cancel"}));
    EXPECT_EQ(caption, "Zolven - bracket");
    EXPECT_EQ(splashClosed, 1) << "the first box closes the splash, once";

    // Buttons of its own, in order, with their captions and the default asked for.
    ZVMessageBoxRequest own{"ZOLVEN", "The file is gone.", ZVMB::OwnButtons | ZVMB::IconWarning, 0};
    // Each pair is a button id and the number of its caption text: 11026 appears as "&Find the
    // file...".
    own.buttons = {{ZVID::OK, 11026}, {ZVID::Cancel, 11027}, {ZVID::Ignore, 11030}};
    own.defaultId = ZVID::Ignore;
    QStringList ownSeen;
    // Cancel is pressed although Ignore is the default, so the result can only come from the
    // click.
    AnswerNextBox(ZVID::Cancel, false, &ownSeen);
    EXPECT_EQ(boxes.Show(own), ZVID::Cancel);
    EXPECT_EQ(ownSeen, QStringList({"&Find the file...", "&Delete the note", "&Ignore"}));
    EXPECT_EQ(ZVMessageBoxes::DefaultAnswer(own), ZVID::Ignore);
}

}  // namespace
