// On a real display: the database browser of a small part, opened down to a line's own rows,
// drawn with its picture and both columns. It leaves a screenshot.
#include "dialog/dialogs/ZVDoctorView.h"

#include "tests/dialog/ZVDoctorViewFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const auto* const kEnv =
    ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_doctor_window_tests"));

QString Shots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

using DoctorWindowTest = ZVDoctorViewFixture;

TEST_F(DoctorWindowTest, ShowsAnOpenedEntityWithItsValues) {
    browser->resize(820, 560);
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    QTreeWidgetItem* line = EntityRow(Entity(Role::LineA));
    ASSERT_NE(line, nullptr);
    line->setExpanded(true);
    QTreeWidgetItem* start = Child(line, "Start");
    ASSERT_NE(start, nullptr);
    start->setExpanded(true);
    Child(Root(), "Levels")->setExpanded(true);
    browser->scrollToItem(start->child(2));
    QApplication::processEvents();

    const QImage shot = browser->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(Shots() + "/database-browser.png"));
    // The line's start shows its coordinates in the value column.
    const QRect x = browser->visualItemRect(start->child(0));
    EXPECT_TRUE(x.isValid());
    EXPECT_EQ(start->child(0)->text(1), "0");
    EXPECT_EQ(start->child(1)->text(0), "Y");
}

}  // namespace
