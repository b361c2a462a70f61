// On a real display: the print setup dialog, the Print page in the Tools-Options sheet, the
// configuration sheet's six pages and the print preview of a small drawing through the print path,
// each leaving a screenshot.
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/printing/ZVPreviewView.h"
#include "dialog/printing/ZVPrintConfigSheet.h"
#include "dialog/printing/ZVPrintPage.h"
#include "dialog/printing/ZVPrintSetupDlg.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVPrintConfigList.h"
#include "display/ZVPrintDriver.h"
#include "display/ZVUserIndex.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"
#include "tests/support/ZVRunProgram.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Shows the printing dialogs in real windows, checks a few facts that need them on screen and
// saves a picture of each. The fixture first loads the text catalogue and stores two
// configurations, which the Print page then lists. The preview test draws a small scene into the
// display database and paints it through ZVPrintDriver. The last two tests work as a pair: one
// starts a print server and runs this same program again, with the other, normally disabled, as
// the child's only test. GoogleTest owns the environment registered here and sets it up before the
// first test.
const auto* const kEnv =
    ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_printing_window_tests"));

// Saving a picture does not create missing folders, so the folder is made on each call; mkpath
// also succeeds when it already exists.
QString Shots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

class PrintingWindowTest : public ZVHeadlessFixture {
protected:
    // The checks are EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow. The names are added in the order the Print page shows them,
    // which puts "Pens" in row 1.
    PrintingWindowTest() {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        for (const char* name : {"A4 plotter", "Pens"}) {
            ZVPrintConfig c;
            c.ColorOption = 2;
            c.SaveToRegistry(name);
            ZVPrintConfigList::Add(name);
        }
        ZVPrintConfigList::SetDefault("Pens");
    }
};

TEST_F(PrintingWindowTest, TheSetupDialogAndThePrintPage) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    ZVQPrinterMeasure measure(printer);
    ZVPrintConfig config;
    ZVPrintSetupDlg setup(config, measure);
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape)
        << "the configuration's orientation";
    // Exposed does not mean fully painted; the wait runs the event loop so that pending paints are
    // done before the grab.
    QTest::qWait(100);
    EXPECT_TRUE(setup.grab().save(Shots() + "/print-setup.png"));
    setup.reject();

    // Registered before the sheet is constructed, so that the sheet has this page among its tabs.
    // The number is kept to take the registration back once the sheet is gone.
    const int number = ZVPrintPage::Register();
    {
        ZVToolsOptionsSheet sheet;
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        ZVPrintPage* page = nullptr;
        // The cast gives null for pages of other types, and the loop ends at the first match.
        for (int i = 0; i < sheet.Pages()->count() && !page; ++i)
            page = dynamic_cast<ZVPrintPage*>(sheet.Pages()->widget(i));
        ASSERT_NE(page, nullptr);
        sheet.Pages()->setCurrentWidget(page);
        QTest::qWait(100);
        ASSERT_EQ(page->List()->count(), 2);
        EXPECT_EQ(page->List()->item(1)->text(), "Pens *");
        EXPECT_TRUE(sheet.grab().save(Shots() + "/print-page.png"));
        sheet.reject();
    }
    ZVToolsOptionsSheet::UnregisterPage(number);
}

TEST_F(PrintingWindowTest, TheConfigurationSheetShowsItsSixPages) {
    ZVPrintConfig config;
    config.ColorOption = 2;
    config.WidthOption = 1;
    config.PenWidths = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4};
    config.StampEnabled = true;
    config.StampFormats = {"%d.%m.%Y", "%2", "", "", "", "%3"};
    ZVPrintConfigSheet sheet(config, false, {});
    sheet.resize(640, 560);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // These only name the picture files, so their order must follow that of the tabs.
    const char* const names[] = {"general", "colour", "width", "dash-scale", "stamp", "calibration"};
    // An ASSERT, because the loop below indexes both the tabs and the six names.
    ASSERT_EQ(sheet.Tabs()->count(), 6);
    for (int i = 0; i < 6; ++i) {
        sheet.Tabs()->setCurrentIndex(i);
        QTest::qWait(50);
        EXPECT_TRUE(sheet.grab().save(Shots() + "/print-config-" + names[i] + ".png"));
    }
    // The dash samples are drawn from the lengths: a centre line has two kinds of dash.
    const QImage centre = static_cast<QLabel*>(sheet.Control(1350))->pixmap().toImage();
    ASSERT_FALSE(centre.isNull());
    // Counts the colour changes between neighbouring pixels along the middle row. An unbroken line
    // gives at most two, one at each end, and two sharp-edged dashes give four, so more than four
    // means a broken pattern.
    int runs = 0;
    for (int x = 1, y = centre.height() / 2; x < centre.width(); ++x)
        runs += centre.pixelColor(x, y) != centre.pixelColor(x - 1, y);
    EXPECT_GT(runs, 4);
    sheet.reject();
}

TEST_F(PrintingWindowTest, ThePreviewShowsThePageAsItPrints) {
    // Starts from an empty database, so no segment of an earlier test gets into the page; the
    // Reset at the end does the same for the next one.
    ZVDisplayDB::Reset();
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVPrintDriver::Register(db);
    ZVGKey scene;
    {
        // Inserts go to the segment that is open, and this one stays open until the block ends.
        // Its key is copied out because the preview needs it later.
        ZVGOpenSegment open(db, "/preview");
        scene = open.Key();
        db.SetColor("window = white, lines = black, edges = black");
        db.SetVisibility("faces = off");
        db.InsertLine(-8, -4, 0, 8, -4, 0);
        // The three points lie on a circle of radius 3 about the origin.
        db.InsertCircle({-3, 0, 0}, {0, 3, 0}, {3, 0, 0});
    }
    {
        // The path lies under "/preview", so this line belongs to the scene being printed while
        // carrying pen and style indices of its own.
        ZVGOpenSegment open(db, "/preview/pen3");
        db.SetUserIndex(ZVUserIndex::kPen, ZVGUserValue::Int(3));
        db.SetUserIndex(ZVUserIndex::kStyle, ZVGUserValue::Int(3));
        db.InsertLine(-8, 4, 0, 8, 4, 0);
    }
    ZVPrintConfig config;
    config.ColorOption = 2;
    config.StampEnabled = true;
    const ZVPrintDriver::StampLines stamp = {"bracket.zvd - Part1", "", "15.12.2026", "", "", "Zolven"};
    ZVGCamera camera;
    // The drawing spans 16 by 8 units, from -8 to 8 and from -4 to 4, so a field of 20 by 12
    // leaves room round it.
    camera.fieldWidth = 20, camera.fieldHeight = 12;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setResolution(150);
    int printed = 0;
    // The first callback paints the page whenever the preview asks for it; the second stands for
    // the actual printing and only counts. Both capture locals by reference, which is sound
    // because the view is declared after them and destroyed first.
    ZVPreviewView view(
        printer,
        [&](QPrinter* p) {
            QPainter painter(p);
            // Page size and resolution come from the printer passed in, so the pixel counts and
            // the dots per inch belong together.
            const QRect page = p->pageLayout().paintRectPixels(p->resolution());
            ZVPrintDriver::PrintPage(painter, {page.width(), page.height(), double(p->resolution())}, db,
                                     scene, camera, config, &stamp);
        },
        [&] { ++printed; });
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.Preview()->fitInView();
    QTest::qWait(300);
    EXPECT_TRUE(view.grab().save(Shots() + "/print-preview.png"));
    view.PrintFromPreview();
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(view.isVisible());
    ZVDisplayDB::Reset();
}

// Run by CupsQueueIsListedInThePrintDialog in a process of its own, with CUPS_SERVER set before the
// CUPS client first looks for its server (it keeps the one it found for the life of the process).
TEST_F(PrintingWindowTest, DISABLED_ListsTheQueueNamed) {
    const char* queue = std::getenv("ZV_EXPECTED_QUEUE");
    // Run by hand without the variable, the test fails here instead of looking for a null name.
    ASSERT_NE(queue, nullptr);
    const QStringList names = QPrinterInfo::availablePrinterNames();
    EXPECT_TRUE(names.contains(QString::fromUtf8(queue))) << names.join(", ").toStdString();

    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QStringList listed;
    // The dialog's printer box is not picked out by name, so the entries of all its combo boxes
    // are gathered.
    for (const QComboBox* box : dialog.findChildren<QComboBox*>())
        for (int i = 0; i < box->count(); ++i) listed << box->itemText(i);
    EXPECT_TRUE(listed.contains(QString::fromUtf8(queue))) << listed.join(", ").toStdString();
    EXPECT_TRUE(dialog.grab().save(Shots() + "/print-dialog-queue.png"));
    dialog.reject();
}

// A print server of our own stands in for the CUPS daemon and lists one queue: Qt's printer list,
// which the print dialog shows, must have it.
TEST_F(PrintingWindowTest, CupsQueueIsListedInThePrintDialog) {
    // `command -v` is built into the shell, hence sh rather than a program of its own.
    if (RunProgram("/bin/sh", "-c 'command -v python3'").status != 0) GTEST_SKIP() << "no python3";
    // The process id keeps runs that go on at the same time in separate folders.
    const std::string spool =
        QDir::tempPath().toStdString() + "/zv-print-dialog-" + std::to_string(::getpid());
    QDir().mkpath(QString::fromStdString(spool));
    // The shell puts the server in the background, prints its process id and exits, so RunProgram
    // returns while the server runs on. The server's own output goes to the port file, which
    // leaves the id as the only text to parse.
    const ZVProgramOutcome server =
        RunProgram("/bin/sh", "-c 'python3 " + std::string(ZV_FAKE_PRINT_SERVER) + " " + spool +
                                  " ZVDialogQueue > " + spool + "/port 2>&1 & echo $!'");
    const pid_t pid = static_cast<pid_t>(std::stol(server.output));
    // A failing ASSERT returns from the test early, so stopping the server and removing its folder
    // are left to a destructor.
    struct Stop {
        pid_t pid;
        std::string spool;
        ~Stop() {
            ::kill(pid, SIGTERM);
            QDir(QString::fromStdString(spool)).removeRecursively();
        }
    } stop{pid, spool};
    std::string port;
    // The server writes its port some time after it starts. A missing or still empty file leaves
    // `port` empty and is tried again, up to 600 times 50 ms, or 30 seconds of waiting.
    for (int i = 0; i < 600 && port.empty(); ++i) {
        std::ifstream in(spool + "/port");
        std::getline(in, port);
        if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(port.empty()) << "the print server did not start";
    // readlink does not add a terminator; the zeroed buffer and the byte held back supply it.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const ZVProgramOutcome child = RunProgram(
        "/usr/bin/env", "CUPS_SERVER=127.0.0.1:" + port + " ZV_EXPECTED_QUEUE=ZVDialogQueue " + self +
                            " --gtest_also_run_disabled_tests"
                            " --gtest_filter=PrintingWindowTest.DISABLED_ListsTheQueueNamed");
    EXPECT_EQ(child.status, 0) << child.output;
    // The exit status is also 0 when the filter matches no test, so the output must say that one
    // test passed.
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

}  // namespace
