// On a real display: the layout dialog of a part without layouts opens on a new one with Apply on
// and Copy and Delete off; choosing ISO A3 from the paper list fills both units' sizes read-only;
// OK makes the layout. A second opening shows it, and a custom paper makes the sizes editable.
// Both leave screenshots.
#include "dialog/options/ZVLayoutControlDlg.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVLayout.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Registered during static initialisation, before the tests run; googletest owns and deletes the
// environment.
const auto* const kEnv =
    ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_layout_control_window_tests"));

// Makes the folder when it is missing, as saving a picture would otherwise fail.
QString Shots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

// The part gets a top level but no layout, which is what makes the first dialog open on a new one.
class LayoutControlWindow : public EntityDb {
protected:
    void SetUp() override {
        EntityDb::SetUp();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        (void)TopLevel(1, "Model");
    }
    // Finds a control by its id, which the dialog's widgets carry as a decimal object name. W must
    // fit the widget's class, or the result is null.
    template <typename W>
    static W* Control(QWidget& dialog, int id) {
        return dialog.findChild<W*>(QString::number(id));
    }
};

using D = ZVLayoutControlDlg;

}  // namespace

TEST_F(LayoutControlWindow, TheFirstLayoutIsMadeOnIsoA3) {
    {
        // This dialog lives in its own block, so it is gone before the part is checked and the
        // second one opens.
        D dialog(doc(), nullptr);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* apply = Control<QPushButton>(dialog, D::kApply);
        ASSERT_NE(apply, nullptr);
        EXPECT_TRUE(apply->isEnabled());
        EXPECT_FALSE(Control<QPushButton>(dialog, D::kCopy)->isEnabled());
        EXPECT_FALSE(Control<QPushButton>(dialog, D::kDelete)->isEnabled());
        auto* paper = Control<QComboBox>(dialog, D::kPaper);
        ASSERT_EQ(paper->count(), 11);
        // Entry 0 is the custom paper, so a new layout starts on the first listed size.
        EXPECT_EQ(paper->currentIndex(), 1);
        // As the user picks it from the list.
        paper->setCurrentIndex(7);
        // setCurrentIndex does not emit activated, which Qt keeps for the user's own choice, so
        // the test emits it.
        emit paper->activated(7);
        EXPECT_EQ(Control<QLineEdit>(dialog, D::kWidthMm)->text(), "420");
        EXPECT_EQ(Control<QLineEdit>(dialog, D::kHeightMm)->text(), "297");
        EXPECT_TRUE(Control<QLineEdit>(dialog, D::kWidthIn)->isReadOnly());
        auto* name = Control<QComboBox>(dialog, D::kName);
        name->setEditText("Plate views");
        // Setting the text from code does not emit editingFinished either; a user would cause it
        // with Enter or by leaving the field.
        emit name->lineEdit()->editingFinished();
        QApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(Shots() + "/layout-dialog-new.png"));
        // Apply was not clicked, so the layout checked below comes from OK alone.
        QTest::mouseClick(Control<QPushButton>(dialog, D::IDOK), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.Model().ShowOnClose());
    }
    // Stops here when the list is empty, since front() needs an element.
    ASSERT_EQ(db()->GetLayouts().size(), 1u);
    ZVLayout* made = db()->GetLayouts().front();
    EXPECT_EQ(made->GetName(), "Plate views");
    // The paper's list index doubles as its PaperSize value, 7 in both places.
    EXPECT_EQ(made->GetPaperSize(), ZVS::PaperSize(7));

    D again(doc(), nullptr);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(Control<QComboBox>(again, D::kName)->currentText(), "Plate views");
    // An existing layout with nothing changed reverses the first opening: Apply is off and Copy is
    // on.
    EXPECT_FALSE(Control<QPushButton>(again, D::kApply)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(again, D::kCopy)->isEnabled());
    auto* paper = Control<QComboBox>(again, D::kPaper);
    EXPECT_EQ(paper->currentIndex(), 7);
    // Going to the custom entry unlocks the sizes and counts as a pending change, so Apply comes
    // on.
    paper->setCurrentIndex(0);
    emit paper->activated(0);
    EXPECT_FALSE(Control<QLineEdit>(again, D::kWidthIn)->isReadOnly());
    EXPECT_TRUE(Control<QPushButton>(again, D::kAddPaper)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(again, D::kApply)->isEnabled());
    QApplication::processEvents();
    EXPECT_TRUE(again.grab().save(Shots() + "/layout-dialog-custom.png"));
    // Rejecting drops that pending change, so the layout must still hold paper 7.
    again.reject();
    EXPECT_EQ(made->GetPaperSize(), ZVS::PaperSize(7)) << "Cancel applies nothing";
}
