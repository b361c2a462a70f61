// A drawing sheet printed from its window as the user prints it (File > Print, the printer's
// dialog, the print setup, the paper placed), with the model's window behind it turned to an
// isometric view: the page is the whole sheet fitted to the paper, as the software renderer draws
// the sheet, and the file is written when the command ends.
#include "tests/ui/ZVProgramFixture.h"

#include "app/views/ZVLayoutPrint.h"
#include "app/views/ZVModelViewCore.h"
#include "dialog/printing/ZVPrintSetupDlg.h"
#include "display/ZVDisplayDB.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVLayout.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/support/ZVQtTestApp.h"
#include "ui/ZVLayoutFrame.h"
#include "ui/ZVLayoutView.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"
#include "ui/ZVPartPrinting.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

namespace {

class ZVSheetPrintWindowTest : public ZVProgramFixture {
protected:
    // The bracket on an ISO A3 sheet in the bracket's views, as the drawing-sheet example makes it.
    std::string MakeSheet(const std::string& name) {
        const std::string path = dir / name;
        const ZVProgramOutcome made = RunProgram(
            ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/drawing-sheet.script --macro " ZV_EXAMPLES
                             "/bracket.zml --record " + (dir / "sheet.zml") + " --picture " +
                                 (dir / "sheet.png") + " --save " + path);
        EXPECT_EQ(made.status, 0) << made.output;
        return path;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

}  // namespace

TEST_F(ZVSheetPrintWindowTest, AnA3SheetFittedToA4PrintsTheWholeSheetLikeTheRendererAndIsWrittenAtTheEnd) {
    const std::string path = MakeSheet("sheet.zvd");
    ASSERT_TRUE(window->OpenDocumentFile(path));
    auto* model = dynamic_cast<ZVModelFrame*>(ActiveFrame());
    ASSERT_NE(model, nullptr);
    ZVPartDoc* part = model->GetPartDoc();
    ASSERT_NE(part, nullptr);
    // The model's window looks at the part from the isometric view.
    unsigned layout = 0;
    int width = 0;
    ZVModelView* views[4] = {};
    model->GetVPLayout(layout, views, width);
    ASSERT_NE(views[0], nullptr);
    ASSERT_EQ(views[0]->ModelCore()->SetDisplayView(7, true), 0);

    ASSERT_EQ(part->GetDatabase()->GetLayouts().size(), 1u);
    ZVLayout* sheet = part->GetDatabase()->GetLayouts().front();
    part->LoadLayout(sheet);
    auto* sheetFrame = dynamic_cast<ZVLayoutFrame*>(part->GetLayoutFrame());
    ASSERT_NE(sheetFrame, nullptr);
    ZVLayoutView* sheetView = sheetFrame->GetLayoutView();
    ASSERT_NE(sheetView, nullptr);
    window->MdiArea()->setActiveSubWindow(sheetFrame);
    ASSERT_EQ(ActiveFrame(), sheetFrame);
    ASSERT_GT(sheet->GetPaperXSize(), 16.0) << "an A3 sheet, landscape, in inches";

    QPrinter& printer = ZVPartPrinting::Printer();
    const std::string pdf = dir / "sheet.pdf";
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A4));

    // The dialogs answered as the user answers them: the printer's as it is, the setup with the
    // sheet fitted to the paper; the paper is accepted where it is offered, centred.
    dismisser.stop();
    int printDialogs = 0, setups = 0;
    bool fitted = false;
    bool placing = false, outlined = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (setups == 1 && !placing && !QApplication::activeModalWidget() && window->Core().InMessageLoop()) {
            // The paper's placement waits for a point or Accept, with the printed area outlined
            // in the sheet's window.
            placing = true;
            const ZVGraphicsDB& shown = ZVDisplayDB::Get();
            for (const ZVGKey child : shown.Children(sheetView->GetConstructionKey()))
                outlined = outlined || shown.ShowSegmentName(child) == "print outline";
            window->Core().PostEvent(EvAccept);
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* choose = qobject_cast<QPrintDialog*>(modal)) {
            ++printDialogs;
            choose->accept();
        } else if (auto* setup = dynamic_cast<ZVPrintSetupDlg*>(modal)) {
            ++setups;
            fitted = setup->Setup().ScaleReadOnly();
            setup->accept();
        } else if (modal) {
            Dismiss();
        }
    });
    answer.start(50);
    QAction* print = window->MenuAction(ZVPartPrinting::kPrint);
    ASSERT_NE(print, nullptr);
    print->trigger();
    const bool ended = ZVWaitFor([&] { return placing && !window->Core().InMessageLoop(); }, 60000);
    answer.stop();
    ASSERT_TRUE(ended) << "the print command did not end";
    dismisser.start(30);
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(setups, 1);
    EXPECT_TRUE(fitted) << "the default setup fits the region";
    EXPECT_TRUE(placing);
    EXPECT_TRUE(outlined) << "no outline in the sheet's window while the paper was placed";

    // Written in full by the time the command ended.
    const std::string written = Read(pdf);
    ASSERT_EQ(written.rfind("%PDF", 0), 0u) << "no PDF when the print command ended";
    EXPECT_NE(written.find("%%EOF", std::max<std::size_t>(written.size(), 64) - 64), std::string::npos)
        << "the file is not finished";
    // One A4 page, landscape as the default configuration prints.
    std::smatch box;
    ASSERT_TRUE(std::regex_search(written, box, std::regex(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")));
    EXPECT_NEAR(std::stod(box[1]), 842, 1);
    EXPECT_NEAR(std::stod(box[2]), 595, 1);

    // The page as a picture of 72 pixels an inch.
    const std::string png = dir / "page";
    ASSERT_EQ(std::system(("pdftoppm -r 72 -aa no -aaVector no -png -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    page = page.convertToFormat(QImage::Format_RGB32);
    ASSERT_NEAR(page.width(), 842, 2);
    ASSERT_NEAR(page.height(), 595, 2);

    // The sheet as the software renderer draws it looking straight down, fitted into the printable
    // area and centred there, on a picture of the page.
    QPageLayout landscape = printer.pageLayout();
    landscape.setOrientation(QPageLayout::Landscape);
    const QRectF printable = landscape.paintRect(QPageLayout::Inch);
    const double paperX = sheet->GetPaperXSize(), paperY = sheet->GetPaperYSize();
    const double scale = std::min(printable.width() / paperX, printable.height() / paperY);
    const QRect area(int(std::lround(printable.left() * 72)), int(std::lround(printable.top() * 72)),
                     int(std::lround(printable.width() * 72)), int(std::lround(printable.height() * 72)));
    ZVGCamera camera;
    camera.target = {float(paperX / 2), float(paperY / 2), 0};
    camera.position = {float(paperX / 2), float(paperY / 2), 10};
    camera.up = {0, 1, 0};
    camera.fieldWidth = float(printable.width() / scale);
    camera.fieldHeight = float(printable.height() / scale);
    camera.perspective = false;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // The sheet's scene carries the window's camera: it looks through this one while drawn.
    const long scene = sheetView->GetSceneKey();
    ASSERT_TRUE(db.Attributes(scene) && db.Attributes(scene)->camera);
    const ZVGCamera shown = *db.Attributes(scene)->camera;
    ZVGSoftwareRenderer renderer(area.width(), area.height());
    {
        ZVGOpenSegment open(db, scene);
        db.SetCamera(camera);
    }
    bool rendered = false;
    {
        // The sheet as it prints: without its border and without the active view's frame.
        const ZVLayoutPrint printing(part, sheet);
        rendered = renderer.Render(db, sheetView->GetViewKey(), camera);
    }
    {
        ZVGOpenSegment open(db, scene);
        db.SetCamera(shown);
    }
    ASSERT_TRUE(rendered);
    QImage expected(page.size(), QImage::Format_RGB32);
    const QImage drawn = renderer.Image().convertToFormat(QImage::Format_RGB32);
    // The renderer's background: the colour most of the picture has.
    std::map<QRgb, int> colours;
    for (int y = 0; y < drawn.height(); y += 3)
        for (int x = 0; x < drawn.width(); x += 3) ++colours[drawn.pixel(x, y)];
    expected.fill(std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                      return a.second < b.second;
                  })->first);
    {
        QPainter p(&expected);
        p.drawImage(area.topLeft(), drawn);
    }
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS) + "/sheet-print";
    EXPECT_TRUE(page.save(shots + ".png"));
    EXPECT_TRUE(expected.save(shots + "-software.png"));

    // Inside the sheet's border (which does not print), ink for ink within a pixel both ways.
    const QPoint lowLeft(area.center().x() - int(std::lround((paperX / 2 - 0.3) * scale * 72)),
                         area.center().y() + int(std::lround((paperY / 2 - 0.3) * scale * 72)));
    const QPoint upRight(area.center().x() + int(std::lround((paperX / 2 - 0.3) * scale * 72)),
                         area.center().y() - int(std::lround((paperY / 2 - 0.3) * scale * 72)));
    const QRect inside = QRect(lowLeft, upRight).normalized();
    int inkedPage = 0, inkedSoftware = 0;
    EXPECT_LT(zv_test::UnmatchedInk(page, expected, inside, inkedPage), 0.03) << "printed ink the sheet has not";
    // The screen draws the views' outlines three pixels wide, the paper with its pen: their far
    // edge is the share of the sheet's ink further than a pixel from the printed line.
    EXPECT_LT(zv_test::UnmatchedInk(expected, page, inside, inkedSoftware), 0.06) << "the sheet's ink not printed";
    EXPECT_GT(inkedPage, 2000) << "the sheet's views are printed";
    EXPECT_GT(inkedSoftware, 2000);
}
