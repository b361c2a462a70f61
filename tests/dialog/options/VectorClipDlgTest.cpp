// The vector copy's options: the scale field follows the scale option, choosing the scale selects
// its whole text so that typing replaces it, OK takes every control and Cancel leaves the options.
#include "dialog/options/VectorClipDlg.h"

#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace {
using VectorClipDlgTest = ZVHeadlessFixture;
}  // namespace

TEST_F(VectorClipDlgTest, TheScaleFieldFollowsItsOptionAndOKTakesTheControls) {
    VectorClipDlg::Options start;
    start.scale = 2.5;
    VectorClipDlg dlg(start);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_FALSE(dlg.ScaleField()->isEnabled()) << "fitted: no scale";
    EXPECT_EQ(dlg.ScaleField()->text(), "2.5");

    dlg.ScaleOption(1)->click();
    EXPECT_TRUE(dlg.ScaleField()->isEnabled());
    EXPECT_EQ(dlg.ScaleField()->selectedText(), "2.5") << "typing replaces the whole scale";
    dlg.ScaleField()->setText("4");
    dlg.findChild<QRadioButton*>("2494")->click();
    dlg.findChild<QCheckBox*>("2495")->setChecked(true);
    dlg.findChild<QRadioButton*>("1281")->click();
    dlg.findChild<QCheckBox*>("2496")->setChecked(true);
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    const VectorClipDlg::Options& o = dlg.Values();
    EXPECT_EQ(std::make_tuple(o.scaleOption, o.scale, o.mirror, o.text, o.colour, o.clip),
              std::make_tuple(1, 4.0, 2, true, 0, true));

    VectorClipDlg again(o);
    EXPECT_TRUE(again.ScaleField()->isEnabled()) << "opened at a given scale";
    again.ScaleOption(0)->click();
    EXPECT_FALSE(again.ScaleField()->isEnabled());
    again.reject();
    EXPECT_EQ(again.Values().scaleOption, 1) << "Cancel takes nothing";
}
