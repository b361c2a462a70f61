// On a real display: the selection mask dialog over a part, with the user's mask checked and a
// command's mask in force, and the entity count of the part. Both leave screenshots.
#include "dialog/controls/ZVDrawItem.h"
#include "dialog/dialogs/ZVEntCountDlg.h"
#include "dialog/dialogs/ZVMasking.h"
#include "dialog/controls/ZVMultiColorWell.h"
#include "dialog/trees/ZVTreeCtrl.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/app/ZVMaskTestSupport.h"
#include "tests/support/ZVQtTestApp.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Brings the selection mask dialog and the entity count dialog up on a display, saves a picture of
// each and checks what their controls show. A test application is set up once for the run, and the
// fixture then gives each test the language catalogue, the drawing pens and the type tables. The
// mask test merges a command's mask with the user's into the dialog's choices before showing it;
// the count test adds entities on three levels, counts them and hands the counts to the dialog.
void RegisterMaskTestTypes() {
    RegisterEntityTestTypes();
    g_register_types<MaskTestEntity, MaskTestText, MaskTestDimension>();
}

namespace {

// Registered while statics are initialised, so it is in place before any test runs. Googletest
// owns the environment object, so nothing here deletes it.
const auto* const kEnv =
    ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_masking_window_tests"));

QString Shots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

class MaskingWindowTest : public MaskFixture {
protected:
    MaskingWindowTest() {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        CreateDrawItemPens();
        ZVMasking::InitTypeTables();
    }
};

TEST_F(MaskingWindowTest, TheMaskDialogShowsItsControls) {
    // The command selects texts and dimensions in colours 1-8, any style; the user's mask keeps
    // labels of colour 3 and style 2.
    ZVMask command;
    (void)command.SetEntitiesQuietly({ZVMaskTypes(38)});
    // 0xFF sets bits 0 to 7, which is why cell 7 is still enabled below while cell 8 is disabled.
    command.SetColor(0xFFU, 0);
    (void)ZVUserMask::s_user_mask.SetEntities({ZVMaskTypes(10)});
    (void)ZVUserMask::s_user_mask.AddColor(3);
    (void)ZVUserMask::s_user_mask.AddStyle(1);
    ZVMasking dialog(&doc, ZVUserMask::kUserMask);
    dialog.GetChoices() = ZVMasking::Prepare(ZVUserMask::kUserMask, command, &ZVUserMask::s_user_mask, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Runs the event loop a little longer, so that pending painting is done before the picture is
    // taken.
    QTest::qWait(100);
    EXPECT_TRUE(dialog.grab().save(Shots() + "/mask-dialog.png"));

    EXPECT_EQ(dialog.TypeList()->count(), 17);
    EXPECT_EQ(dialog.TypeList()->item(1)->text().toStdString(), "Labels");
    EXPECT_EQ(dialog.TypeList()->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(dialog.ColourWell()->IsSelected(3));
    EXPECT_TRUE(dialog.ColourWell()->IsCellDisabled(8));
    EXPECT_FALSE(dialog.ColourWell()->IsCellDisabled(7));
    // The style is counted from zero: AddStyle(1) checks the second button, kFirstStyle + 1.
    EXPECT_TRUE(dialog.Button(ZVMasking::kFirstStyle + 1)->isChecked());
    EXPECT_FALSE(dialog.Button(ZVMasking::kFirstWidth)->icon().isNull()) << "the width samples are drawn";
    dialog.reject();
}

TEST_F(MaskingWindowTest, TheEntityCountShowsThePartsTypes) {
    Make(top, 2);
    Make(top, 2);
    Make(low, 3);
    Make(low, 1);
    Make<MaskTestDimension>(mid, 14);
    ASSERT_EQ(doc.SetActiveLevel(top, nullptr), 0);
    const ZVEntityCountPair counts = CountPartEntities(&doc);
    ZVEntCountDlg dialog(&counts.first, &counts.second, true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(100);
    EXPECT_TRUE(dialog.grab().save(Shots() + "/entity-count.png"));
    // Five entities carry four different numbers (2 twice, then 3, 1 and 14), and equal ones share
    // a row.
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 4);
    dialog.accept();
}

}  // namespace
