// The detail text settings bar in the main window: its fields follow the active part, an expression
// typed into one is applied when the user leaves the field or presses Accept with the focus in it
// (the prompt does not get that Accept), and a text the calculator refuses keeps the focus there.
#include "entities/document/ZVPartDoc.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/bars/ZVSettingsBar.h"

#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

using Bar = ZVSettingsBarModel::Field;

class SettingsBarTest : public ZVFrameFixture {};

TEST_F(SettingsBarTest, FieldsFollowThePartAndApplyWhenLeftOrAccepted) {
    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    auto doc = std::make_unique<ZVPartDoc>();
    ZVPartDoc* active = nullptr;
    auto* bar = new ZVSettingsBar(QStringLiteral("Settings"), [&] { return active; }, frame.get());
    frame->show();
    bar->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    bar->UpdateFields();
    QLineEdit* height = bar->Field(ZVSettingsBarModel::kDimHeight);
    QLineEdit* angle = bar->Field(ZVSettingsBarModel::kNoteAngle);
    ASSERT_NE(height, nullptr);
    EXPECT_FALSE(height->isEnabled()) << "no part";

    active = doc.get();
    ASSERT_EQ(doc->Set(41, 0.2, true), 0);
    bar->UpdateFields();
    EXPECT_TRUE(height->isEnabled());
    EXPECT_EQ(height->text(), "0.2");

    // Accept with the focus in the field applies the field's expression.
    height->setText("2*0.0625");
    height->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(bar->AcceptFocused());
    double value = 0;
    ASSERT_EQ(doc->Get(41, value, true), 0);
    EXPECT_EQ(value, 0.125);
    EXPECT_EQ(height->text(), "0.125");

    // Leaving a field applies it: an angle typed in degrees is stored in radians, normalised.
    angle->setFocus();
    QApplication::processEvents();
    angle->setText("-90");
    height->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(doc->Get(102, value, true), 0);
    EXPECT_NEAR(value, 1.5 * 3.141592653589793, 1e-12);

    // Without the focus in a field the bar takes no accept.
    frame->activateWindow();
    frame->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(bar->AcceptFocused());
    active = nullptr;
}

}  // namespace
