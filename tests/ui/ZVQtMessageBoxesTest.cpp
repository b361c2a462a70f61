#include "tests/ui/ZVFrameFixture.h"
#include "ui/ZVQtMessageBoxes.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

using ZVQtMessageBoxesTest = ZVFrameFixture;

// Answers the box that comes up next: ticks its check box when asked and presses `button`.
void AnswerNextBox(QMessageBox::StandardButton button, bool tick, QStringList* seen = nullptr) {
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (seen) {
            for (QAbstractButton* b : box->buttons()) *seen << b->text();
        }
        if (tick) {
            ASSERT_NE(box->checkBox(), nullptr);
            box->checkBox()->setChecked(true);
        }
        box->button(button)->click();
    });
}

TEST_F(ZVQtMessageBoxesTest, ButtonsAnswersAndTheSilencingCheckBox) {
    ZVQtMessageBoxes boxes;
    int splashClosed = 0;
    boxes.SetBeforeFirstBox([&] { ++splashClosed; });

    AnswerNextBox(QMessageBox::No, true);
    EXPECT_EQ(boxes.Show({"ZOLVEN", "Delete it?", ZVMB::YesNo | ZVMB::DontAskAgain | ZVMB::IconQuestion, 0}),
              int(ZVMB::DontAskAgain) | ZVID::No);

    AnswerNextBox(QMessageBox::Retry, false);
    EXPECT_EQ(boxes.Show({"ZOLVEN", "Try again?", ZVMB::RetryCancel, 0}), ZVID::Retry);

    QStringList seen;
    AnswerNextBox(QMessageBox::Cancel, false, &seen);
    EXPECT_EQ(boxes.Show({"ZOLVEN", "Save?", ZVMB::YesNoCancel, 0}), ZVID::Cancel);
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(splashClosed, 1) << "the first box closes the splash, once";
}

}  // namespace
