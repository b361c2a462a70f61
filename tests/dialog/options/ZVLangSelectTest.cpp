// The language choice at start-up: the names sorted, Escape and closing leave it open, Enter and a
// double click take the selected name; without a screen the usual language is taken unasked.
#include "dialog/options/ZVLangSelect.h"

#include "tests/support/ZVHeadlessFixture.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
using ZVLangSelectTest = ZVHeadlessFixture;
}  // namespace

TEST_F(ZVLangSelectTest, OnlyChoosingLeavesIt) {
    ZVLangSelect dialog({"Nederlands", "Deutsch", "English"});
    dialog.show();
    QListWidget* list = dialog.findChild<QListWidget*>(QString::number(ZVLangSelect::kList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "Deutsch");
    EXPECT_EQ(list->item(2)->text(), "Nederlands");

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "Escape does nothing";
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.close()) << "the window cannot be closed";

    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selected, "English");
}

TEST_F(ZVLangSelectTest, ADoubleClickChoosesAndNoScreenTakesTheUsualLanguage) {
    ZVLangSelect dialog({"Deutsch", "Nederlands"});
    dialog.show();
    QListWidget* list = dialog.List();
    list->setCurrentRow(1);
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(dialog.selected, "Nederlands");
    EXPECT_FALSE(dialog.isVisible());

    EXPECT_EQ(ZVLangSelect::Choose({"Deutsch", "English"}), "English");
    EXPECT_EQ(ZVLangSelect::Choose({"Nederlands", "Deutsch"}), "Nederlands");
}
