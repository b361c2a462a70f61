// On a real display: the hatch pattern dialog with the built-in patterns and two of the user's. A
// click on a pattern proposes its angle, the pictures are drawn from each pattern's own line types,
// OK without numbers it can take stays open, and OK gives the chosen hatch.
#include "dialog/detailing/sections/ZVHatchDialog.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class HatchDialogWindow : public ZVDetailingFixture {
protected:
    static ZVHatchFilePattern Pattern(const char* name, bool paired, double angle, ZVHatch::Types codes) {
        ZVHatchFilePattern p;
        p.name = name;
        p.paired = paired;
        p.angle = angle;
        p.codes = std::move(codes);
        return p;
    }
    static void Click(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    // How many pixels of the picture are not white.
    static int Inked(const QImage& image) {
        int n = 0;
        for (int y = 1; y < image.height() - 1; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(HatchDialogWindow, AClickProposesTheAngleAndOkGivesTheHatch) {
    ZVHatchDialogModel model({Pattern("STEEL", false, 30, {1, 1, 0, 2}), Pattern("BRICK", true, 60, {1, 2})});
    ZVHatchDialog dialog(model);
    dialog.resize(760, 560);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.List()->count(), 20);
    EXPECT_EQ(dialog.List()->item(18)->text(), QStringLiteral("STEEL"));
    EXPECT_EQ(dialog.List()->item(0)->text().toStdString(), ZVHatch::BuiltInPatternName(1));
    EXPECT_EQ(dialog.AngleField()->text(), QStringLiteral("45"));
    EXPECT_EQ(dialog.SpacingField()->text(), QStringLiteral("0.125"));
    EXPECT_FALSE(dialog.BorderCheck()->isChecked());

    Click(dialog.List(), 14);
    EXPECT_EQ(model.Entry(), 14);
    EXPECT_EQ(dialog.AngleField()->text(), QStringLiteral("0"));
    Click(dialog.List(), 3);
    EXPECT_EQ(dialog.AngleField()->text(), QStringLiteral("45"));
    Click(dialog.List(), 19);
    EXPECT_EQ(dialog.AngleField()->text(), QStringLiteral("60"));
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    dialog.grab().save(folder + "/hatch-dialog.png");

    dialog.SpacingField()->setText(QStringLiteral("0"));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "a spacing of 0 is refused";
    dialog.SpacingField()->setText(QStringLiteral("0.3"));
    // Without a pattern chosen (a placed hatch of a file pattern opens so), OK waits for one.
    model.SetEntry(ZVHatchDialogModel::kNoEntry);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "OK needs a pattern";
    Click(dialog.List(), 19);
    dialog.SpacingField()->setText(QStringLiteral("0.3"));
    dialog.BorderCheck()->click();
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ZVHatchChoice choice;
    ASSERT_EQ(model.Apply(choice), 0);
    EXPECT_EQ(choice.pattern, 0);
    EXPECT_EQ(choice.types, (ZVHatch::Types{1, 2}));
    EXPECT_TRUE(choice.doubleHatch);
    EXPECT_DOUBLE_EQ(choice.spacing, 0.3);
    EXPECT_TRUE(choice.pickBorder);
}

// The pictures come from the patterns: a pattern that draws no line is blank, a paired one draws
// more than its first family alone, and different patterns give different pictures.
TEST_F(HatchDialogWindow, PicturesAreDrawnFromThePatterns) {
    const QImage none = ZVHatchDialog::Picture({0}, false, 45);
    EXPECT_EQ(Inked(none), 0);
    const QImage single = ZVHatchDialog::Picture({1}, false, 45);
    const QImage paired = ZVHatchDialog::Picture({1, 1}, true, 45);
    EXPECT_GT(Inked(single), 0);
    EXPECT_GT(Inked(paired), Inked(single) * 3 / 2);
    EXPECT_EQ(single.size(), QSize(80, 80));
    ZVHatch::Types a, b;
    bool pa = false, pb = false;
    ASSERT_TRUE(ZVHatch::GetHatchDefinition(1, a, pa));
    ASSERT_TRUE(ZVHatch::GetHatchDefinition(5, b, pb));
    EXPECT_NE(ZVHatchDialog::Picture(a, pa, 45), ZVHatchDialog::Picture(b, pb, 45));
}
