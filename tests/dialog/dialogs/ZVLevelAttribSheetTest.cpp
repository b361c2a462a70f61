// The level attribute sheet: the choice it is given comes back as the page shows it when the user
// chooses OK unchanged, and nothing comes back on Cancel.
#include "dialog/dialogs/ZVLevelAttribSheet.h"

#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Closes the sheet once it is up: accepted or rejected (given up after five seconds).
void WhenSheetUp(bool accept) {
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, accept] {
        auto* sheet = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
        if (!(sheet && sheet->isVisible()) && ++*ticks < 250) return;
        timer->stop();
        timer->deleteLater();
        ASSERT_NE(sheet, nullptr) << "the sheet did not open";
        if (accept)
            sheet->accept();
        else
            sheet->reject();
    });
    timer->start(20);
}

class ZVLevelAttribSheetTest : public ZVPartTestFixture {};

TEST_F(ZVLevelAttribSheetTest, OkGivesBackThePagesChoiceAndCancelNothing) {
    ZVLevelChanges::AttribChoice choice;
    choice.setColor = false;
    choice.setPen = true, choice.pen = 3;
    choice.setStyle = true, choice.style = 1;
    choice.setWidth = true, choice.width = 2;
    WhenSheetUp(true);
    ASSERT_TRUE(ZVLevelAttribSheet::Run(doc, choice));
    EXPECT_FALSE(choice.setColor);
    EXPECT_TRUE(choice.setPen && choice.setStyle && choice.setWidth);
    EXPECT_EQ(choice.pen, 3);
    EXPECT_EQ(choice.style, 1);
    EXPECT_EQ(choice.width, 2);

    ZVLevelChanges::AttribChoice cancelled = choice;
    WhenSheetUp(false);
    EXPECT_FALSE(ZVLevelAttribSheet::Run(doc, cancelled));
}

}  // namespace
