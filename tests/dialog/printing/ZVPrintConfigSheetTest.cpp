// The print configuration sheet driven through its controls.
#include "dialog/printing/ZVPrintConfigSheet.h"

#include "app/views/ZVPartPrint.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVLayout.h"
#include "services/ZVHeadlessMessageBoxes.h"

#include "tests/support/ZVPartFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Works the sheet through numeric control ids, with helpers that fail by naming the id when a
// control is not there. The sheet edits the caller's configuration directly: clicking an option
// changes it at once, while typed text reaches it when the fields are read by Exchange(true) or
// accept. Exchange(false) goes the other way and fills the fields from the configuration. The
// stamp tests also check the inserts that a part supplies.
class PrintConfigSheetTest : public ZVPartTestFixture {
protected:
    void Click(ZVPrintConfigSheet& sheet, int id) {
        auto* button = qobject_cast<QAbstractButton*>(sheet.Control(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // setText() does not emit editingFinished, so the text stays unread until the sheet reads its
    // fields or a test emits that signal itself.
    void Type(ZVPrintConfigSheet& sheet, int id, const char* text) {
        QLineEdit* field = sheet.Field(id);
        ASSERT_NE(field, nullptr) << id;
        field->setText(QString::fromUtf8(text));
    }
    std::string Shown(ZVPrintConfigSheet& sheet, int id) { return sheet.Field(id)->text().toStdString(); }
};

TEST_F(PrintConfigSheetTest, TheSixPagesComeInOrder) {
    ZVPrintConfig c;
    ZVPrintConfigSheet sheet(c, false, {});
    ASSERT_EQ(sheet.Tabs()->count(), 6);
    const char* const titles[] = {"General", "Colour", "Width", "Dash scale", "Stamp", "Calibration"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sheet.Tabs()->tabText(i).toStdString(), titles[i]);
}

TEST_F(PrintConfigSheetTest, ASecondWidthOptionShowsItsOwnTableWithoutCopying) {
    ZVPrintConfig c;
    // Option 1 sets widths by pen, option 2 by colour.
    c.WidthOption = 1;
    c.PenWidths[0] = 0.25, c.PenWidths[1] = 0.35;
    c.ColorWidths[0] = 0.7;
    ZVPrintConfigSheet sheet(c, false, {});
    // The width fields share one run of ids and show whichever table is in use: 8065 is entry 0,
    // 8066 entry 1 and 8128 entry 63. By pen, 8073, which is entry 8, is already disabled.
    EXPECT_EQ(Shown(sheet, 8065), "0.25");
    EXPECT_FALSE(sheet.Field(8073)->isEnabled()) << "colour fields are not in use by pen";
    Type(sheet, 8066, "0.5");  // typed, then the option changes before it is read
    Click(sheet, 2656);
    EXPECT_EQ(c.WidthOption, 2);
    EXPECT_EQ(Shown(sheet, 8065), "0.7") << "the colour widths show";
    // The 0.5 typed for pen 1 must not turn up here, since this field now shows entry 1 of the
    // colour table.
    EXPECT_EQ(Shown(sheet, 8066), "0");
    EXPECT_EQ(c.ColorWidths[1], 0.0) << "nothing was copied into the colour table";
    EXPECT_TRUE(sheet.Field(8128)->isEnabled());
    Type(sheet, 8128, "1.5");
    ASSERT_TRUE(sheet.Exchange(true));
    EXPECT_EQ(c.ColorWidths[63], 1.5);
    EXPECT_EQ(c.PenWidths[0], 0.25) << "the pen table is kept";
}

TEST_F(PrintConfigSheetTest, InchesToMillimetresConvertTheDashes) {
    ZVPrintConfig c;
    ZVPrintConfigSheet sheet(c, false, {});
    Click(sheet, 2679);
    EXPECT_EQ(c.SpacingUnits, 1);
    // This is 0.0625 x 25.4. A second conversion would give 40.3225, which the repeated click
    // below rules out.
    EXPECT_DOUBLE_EQ(c.DashLarge, 1.5875);
    EXPECT_EQ(Shown(sheet, 1453), "1.5875");
    Click(sheet, 2679);
    EXPECT_DOUBLE_EQ(c.DashLarge, 1.5875) << "the same unit again changes nothing";
}

TEST_F(PrintConfigSheetTest, RefusedFieldsKeepTheSheetOpenAndTheValues) {
    ZVPrintConfig c;
    ZVPrintConfigSheet sheet(c, false, {});
    struct Case {
        int id;
        const char* text;
        int page;
    };
    for (const Case k : {Case{1453, "0", 0}, Case{5101, "12.5", 4}, Case{5280, "-1", 5}}) {
        (void)sheet.Exchange(false);
        // The fields have just been refilled from c, so the refused text of the case before is
        // gone and this copy holds the values that must survive.
        const ZVPrintConfig before = c;
        boxes->Clear();
        Type(sheet, k.id, k.text);
        // Moves to the Colour page, so that the refused field is on a page out of sight when
        // accept runs.
        sheet.Tabs()->setCurrentIndex(1);
        sheet.accept();
        // The sheet is not shown in this test, so visibility would tell nothing; a QDialog's
        // result stays Rejected until it is accepted.
        EXPECT_EQ(sheet.result(), QDialog::Rejected) << k.text << ": still open";
        EXPECT_FALSE(boxes->Shown().empty()) << k.text;
        EXPECT_EQ(c.DashLarge, before.DashLarge) << k.text;
        EXPECT_EQ(c.StampSize, before.StampSize) << k.text;
        EXPECT_EQ(c.PrintedPX, before.PrintedPX) << k.text;
    }
}

TEST_F(PrintConfigSheetTest, PenButtonsAndTheGridFollowTheColourOption) {
    ZVPrintConfig c;
    c.ColorOption = 1;
    ZVPrintConfigSheet sheet(c, false, {});
    EXPECT_FALSE(sheet.Control(1431)->isEnabled());
    EXPECT_FALSE(sheet.Control(2000)->isEnabled());
    EXPECT_FALSE(sheet.Control(5262)->isEnabled()) << "no part is open";
    // Button 2659 enables the pen buttons, 2660 the grid (2000), and 2657 neither of them, which
    // is also how the sheet starts with option 1.
    Click(sheet, 2659);
    EXPECT_TRUE(sheet.Control(1438)->isEnabled());
    EXPECT_FALSE(sheet.Control(2000)->isEnabled());
    Click(sheet, 2660);
    EXPECT_FALSE(sheet.Control(1431)->isEnabled());
    EXPECT_TRUE(sheet.Control(2000)->isEnabled());
    Click(sheet, 2657);
    EXPECT_FALSE(sheet.Control(1431)->isEnabled());
    EXPECT_FALSE(sheet.Control(2000)->isEnabled());

    // All 64 palette entries are alike, so entry 10 can stand for the rest. Button 5262, disabled
    // without a part, copies them into the configuration.
    ZVPrintConfigSheet withPart(c, true, std::vector<std::uint32_t>(64, 0x00FF00));
    Click(withPart, 5262);
    EXPECT_EQ(c.ColorNumbers[10], 0x00FF00u) << "the part's palette";
}

TEST_F(PrintConfigSheetTest, TheStampIsExchangedAsSixFormats) {
    ZVPrintConfig c;
    // Eight formats are cut to the six the page has fields for. In the other direction a list of
    // one is padded to six, and the second field, 5093, shows empty.
    c.StampFormats = {"a", "b", "c", "d", "e", "f", "g", "h"};
    ZVPrintConfigSheet sheet(c, false, {});
    ASSERT_TRUE(sheet.Exchange(true));
    EXPECT_EQ(c.StampFormats, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    c.StampFormats = {"%2"};
    ASSERT_TRUE(sheet.Exchange(false));
    EXPECT_EQ(c.StampFormats.size(), 6u);
    EXPECT_EQ(Shown(sheet, 5093), "");
}

// The Test button tries the formats on a sample file, part and sheet: each insert shows a value.
TEST_F(PrintConfigSheetTest, TheStampTestFillsEveryInsertWithASample) {
    ZVPrintConfig c;
    // Each insert is tried alone, then two together: "%3 of %2" becomes "Part1 of Filename.zvd".
    // Text without an insert comes back unchanged.
    c.StampFormats = {"%1", "%2", "%3", "%4", "%3 of %2", "plain"};
    ZVPrintConfigSheet sheet(c, false, {});
    // The lines show in a dialog of their own, closed as soon as it is up.
    QTimer::singleShot(0, [] {
        if (QWidget* shown = QApplication::activeModalWidget()) shown->close();
    });
    Click(sheet, 5098);
    EXPECT_EQ(sheet.TestedStamp(), (std::vector<std::string>{"/ZOLVEN/ZVD/Filename.zvd", "Filename.zvd", "Part1",
                                                             "Layout1", "Part1 of Filename.zvd", "plain"}));
}

// A print's stamp names the part's file, the part and the sheet it shows (none while it shows its
// model); without a part the samples stand in.
TEST_F(PrintConfigSheetTest, TheStampInsertsOfAPartNameTheSheetItShows) {
    EXPECT_EQ(ZVPartPrint::InsertsOf(nullptr), ZVPartPrint::SampleInserts());
    doc.SetPartName("Bracket");
    ZVPrintMapping::StampInserts inserts = ZVPartPrint::InsertsOf(&doc);
    // The inserts count from 0 and the formats from 1, so index 2 fills %3, the part, and index 3
    // fills %4, the sheet.
    EXPECT_EQ(inserts[2], "Bracket");
    EXPECT_EQ(inserts[3], "");
    auto* sheet = store().create<ZVLayout>(1.0, "Views", "", true, 11.0, 8.5, true);
    doc.GetDatabase()->add_layout(sheet);
    doc.SetLayoutMode(true);
    doc.SetActiveLayout(sheet);
    inserts = ZVPartPrint::InsertsOf(&doc);
    EXPECT_EQ(inserts[3], "Views");
    doc.SetLayoutMode(false);
    doc.SetActiveLayout(nullptr);
}

TEST_F(PrintConfigSheetTest, OkTakesTheFieldsAndTheUserSizeFollowsItsMillimetres) {
    ZVPrintConfig c;
    ZVPrintConfigSheet sheet(c, false, {});
    EXPECT_FALSE(sheet.Field(2630)->isEnabled());
    Click(sheet, 1042);
    EXPECT_TRUE(sheet.Field(2631)->isEnabled());
    // 254 millimetres are 10 inches, which the paired field 2630 shows and SizeX stores.
    Type(sheet, 2631, "254");
    // Emitted by hand, because setting the text from code does not, and the paired field follows
    // this signal.
    emit sheet.Field(2631)->editingFinished();
    EXPECT_EQ(Shown(sheet, 2630), "10");
    // The anchor buttons start at id 1050, so adding 8 selects anchor 8.
    Click(sheet, 1050 + 8);
    Type(sheet, 5092, "%d %2");
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(c.Region, 1);
    EXPECT_DOUBLE_EQ(c.SizeX, 10);
    EXPECT_EQ(c.Anchor, 8);
    EXPECT_EQ(c.StampFormats[0], "%d %2");
}

}  // namespace
