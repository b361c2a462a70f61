// The print setup dialog over a printer: what the fields show and allow, the refused scale, the
// orientation kept in step with the configuration and put back on Cancel.
#include "dialog/printing/ZVPrintSetupDlg.h"

#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVPartFixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

// Runs the dialog over a QPrinter that writes PDF, so no print device is needed. Each test builds
// a ZVQPrinterMeasure on the printer, opens the dialog on a configuration object and works its
// controls by their numeric ids. The dialog writes into that object and into the printer's page
// layout, and the tests check both. Where StorePlot ran first, the dialog fills the object from
// the stored values.
class PrintSetupDlgTest : public ZVPartTestFixture {
protected:
    // A stored configuration has two parts, its values under its name and its entry in the list of
    // names; both are written before the dialog is constructed.
    void StorePlot(const ZVPrintConfig& c) {
        c.SaveToRegistry("Plot");
        ASSERT_TRUE(ZVWinApp::Settings()->PutStringList("PrintConfig", "Configs", {"Plot", "Other"}));
    }
};

TEST_F(PrintSetupDlgTest, TheRegionFieldsFollowTheRegionChoice) {
    ZVPrintConfig stored;
    stored.Orientation = 0;
    StorePlot(stored);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    ZVQPrinterMeasure measure(printer);
    ZVPrintConfig config;
    ZVPrintSetupDlg dlg(config, measure);
    EXPECT_TRUE(dlg.Field(2630)->isReadOnly());
    EXPECT_TRUE(dlg.Field(2637)->isReadOnly());
    // The expected width is read from the printer after the dialog is built, so it follows the
    // page as the dialog left it.
    EXPECT_NEAR(dlg.Field(2631)->text().toDouble(),
                printer.pageLayout().paintRect(QPageLayout::Millimeter).width(), 1e-6)
        << "the printable width";
    static_cast<QAbstractButton*>(dlg.Control(1042))->click();
    EXPECT_FALSE(dlg.Field(2631)->isReadOnly());
    // The field takes millimetres while SizeX and field 2630 hold inches: 254 / 25.4 = 10.
    dlg.Field(2631)->setText("254");
    // setText does not emit editingFinished, so the test sends the signal that leaving the field
    // would give.
    emit dlg.Field(2631)->editingFinished();
    EXPECT_DOUBLE_EQ(config.SizeX, 10);
    EXPECT_EQ(dlg.Field(2630)->text(), "10");
}

TEST_F(PrintSetupDlgTest, ALandscapeConfigurationTurnsThePrinterAndCancelTurnsItBack) {
    ZVPrintConfig stored;  // landscape
    // Unequal sides make the swap visible: turning the page from portrait to landscape exchanges 8
    // by 6, and SizeX reads 6.
    stored.Region = 1, stored.SizeX = 8, stored.SizeY = 6;
    StorePlot(stored);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Portrait);
    ZVQPrinterMeasure measure(printer);
    ZVPrintConfig config;
    ZVPrintSetupDlg dlg(config, measure);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(config.SizeX, 6);
    dlg.reject();
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(config.SizeX, 6) << "the swapped values stay";
}

TEST_F(PrintSetupDlgTest, AKeyedScaleOutOfRangeKeepsTheDialogOpen) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    ZVQPrinterMeasure measure(printer);
    ZVPrintConfig config;
    ZVPrintSetupDlg dlg(config, measure);
    EXPECT_TRUE(dlg.Field(1049)->isReadOnly()) << "a fitted scale";
    static_cast<QAbstractButton*>(dlg.Control(1048))->click();
    EXPECT_FALSE(dlg.Field(1049)->isReadOnly());
    // The refused value must not reach the configuration either, so Keyin is still 1.0 after
    // accept().
    dlg.Field(1049)->setText("0.00001");
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(config.Keyin, 1.0);
    dlg.Field(1049)->setText("0.5");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(config.Keyin, 0.5);
    // The anchor button writes to the configuration at once, with no further accept().
    static_cast<QAbstractButton*>(dlg.Control(1058))->click();
    EXPECT_EQ(config.Anchor, 8);
}

}  // namespace
