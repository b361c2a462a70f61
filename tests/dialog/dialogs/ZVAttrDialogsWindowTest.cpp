// On a real display: the change-attributes chooser, the active-attributes dialog, the edit sheet of
// a line, the grid and snap dialog and the combo choice, each left as a screenshot; the mouse
// chooses a width and a colour in the chooser.
#include "dialog/controls/ZVAttrControls.h"
#include "dialog/dialogs/ZVAttributes.h"
#include "dialog/dialogs/ZVChangeAttrib.h"
#include "dialog/dialogs/ZVComboDlg.h"
#include "dialog/controls/ZVDrawItem.h"
#include "dialog/dialogs/ZVGenericEditSheet.h"
#include "dialog/dialogs/ZVGridSnapDlg.h"
#include "dialog/controls/ZVImageLists.h"
#include "dialog/controls/ZVSingleColorWell.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts five dialogs on a real display one after another, saves a picture of each, and checks that
// mouse clicks in the chooser end up in its values. The fixture loads the texts and creates the
// pens and image lists before a dialog is built, and each dialog borrows the fixture's document or
// a line of it where it needs one. GoogleTest takes ownership of the environment registered here.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_attr_window_tests"));

QString Shots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

class AttrWindowTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        CreateDrawItemPens();
        ZVImageLists::Create();
    }
    // Undoes SetUp in reverse order; the dialogs are locals of the test body, so they are gone
    // before the image lists are released.
    void TearDown() override {
        ZVImageLists::Release();
        ZVPartTestFixture::TearDown();
    }
    // An ASSERT that fails in here only leaves this helper, so the test goes on to the next
    // dialog.
    static void Shoot(QWidget& w, const char* name) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(100);
        EXPECT_TRUE(w.grab().save(Shots() + "/" + name));
    }
};

TEST_F(AttrWindowTest, TheAttributeEditorsShowTheirControls) {
    ZVChangeAttrib change(&doc);
    Shoot(change, "change-attributes.png");
    ZVAttrControls& c = *change.Controls();
    // Width buttons are numbered upwards from kFirstWidth, so the offset is the width itself: + 4
    // must come back as width 4.
    QAbstractButton* width = c.Button(ZVAttrControls::kFirstWidth + 4);
    QTest::mouseClick(width, Qt::LeftButton);
    QTest::mouseClick(c.ColourWell(), Qt::LeftButton, {}, c.ColourWell()->CellRect(9).center());
    change.accept();
    EXPECT_EQ(change.Values().width, 4);
    EXPECT_EQ(change.Values().color, 9);
    // Exactly one of the eight width buttons may be down, the clicked one.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c.Button(ZVAttrControls::kFirstWidth + i)->isChecked(), i == 4);

    doc.SetActiveWidth(5);
    ZVAttributes active(&doc);
    Shoot(active, "active-attributes.png");
    active.reject();

    ZVLine* line = Line(ZVCoord(0, 0, 0), ZVCoord(1, 1, 0));
    (void)line->SetColor(12);
    ZVGenericEditSheet sheet(*line, nullptr, false);
    Shoot(sheet, "generic-edit.png");
    sheet.reject();

    ZVGridSnapDlg grid(&doc);
    (void)grid.UpdateData(false);
    Shoot(grid, "grid-snap.png");
    grid.reject();

    ZVComboDlg combo("Open Part", {"Bracket", "Shaft", "Cover"}, 0);
    Shoot(combo, "combo-choice.png");
    combo.reject();
}

}  // namespace
