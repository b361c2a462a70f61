// On a real display: the drawing-view sheet for a new view, its view list answered by a double
// click (which closes it as OK does), and a view's own sheet with its hidden lines' page. All leave
// screenshots.
#include "dialog/options/ZVInstSheet.h"

#include "dialog/dialogs/ZVAttrPage.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/planes/ZVStandardViews.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QDir>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Initialising this constant registers the environment before the tests run; googletest takes
// ownership of the object, so nothing here deletes it.
const auto* const kEnv =
    ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_inst_sheet_window_tests"));

// Returns the screenshot folder, making it and its missing parents first, because saving an image
// does not create folders.
QString Shots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

// Fixture for the sheet on a real display: the catalog and the standard views must be in place
// before a test opens a sheet.
class InstSheetWindow : public EntityDb {
protected:
    void SetUp() override {
        EntityDb::SetUp();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        ZVStandardViews::Build();
        (void)TopLevel(1, "Model");
    }
    void TearDown() override {
        // Released before the base fixture takes the part down.
        ZVStandardViews::Release();
        EntityDb::TearDown();
    }
};

}  // namespace

TEST_F(InstSheetWindow, ADoubleClickedViewClosesTheNewViewsSheetAsOk) {
    ZVDrawInstCommands::NewViewDefaults d;
    d.rendering = 4;
    ZVInstSheet sheet(&doc(), d);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QListWidget* list = sheet.ViewList();
    // Row 4 is the fifth view, the one the new drawing view is named after below.
    list->setCurrentRow(4);
    EXPECT_TRUE(sheet.grab().save(Shots() + "/drawing-view-sheet.png"));
    // visualItemRect gives viewport coordinates, so the clicks go to the list's viewport and not
    // to the list itself.
    const QPoint at = list->visualItemRect(list->item(4)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // Runs the event loop until the sheet hides, for at most three seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }, 3000));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // Closing only hides the sheet, which lives until the test ends, so its choices can still be
    // read to build the view.
    ZVDrawInst* inst = sheet.CreateDrawInst();
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->GetName(), "Right");
}

TEST_F(InstSheetWindow, AViewsOwnSheetShowsItsValues) {
    ZVDrawInst* inst = store().create<ZVDrawInst>(0.5, ZVMatrix(), 2.0, 1, "Detail A");
    TopLevel(2, "Views")->add_entity(inst);
    ZVInstSheet sheet(inst);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(sheet.ViewList()->currentRow(), -1);
    EXPECT_TRUE(sheet.grab().save(Shots() + "/drawing-view-sheet-edit.png"));
    // The hidden lines' page, as the view holds them.
    auto* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // The five line pages and two others.
    ASSERT_EQ(tabs->count(), 7);
    // The line page is itself a tab's widget, so it can be selected without knowing its index.
    tabs->setCurrentWidget(sheet.LinePage(ZVDrawInst::Hidden));
    // Lets the page change be laid out and painted before the height is checked and the picture
    // taken.
    QTest::qWait(50);
    EXPECT_TRUE(sheet.LinePage(ZVDrawInst::Hidden)->isVisible());
    EXPECT_GE(sheet.height(), sheet.sizeHint().height()) << "the page's controls do not fit";
    EXPECT_TRUE(sheet.grab().save(Shots() + "/drawing-view-sheet-hidden-lines-page.png"));
}
