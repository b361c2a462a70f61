/*
 * Takes a view from a print command to a painted page. Route selects the command, SetupPrint
 * settles printer, scale and paper position and stores them in the view as print camera and size,
 * and PrintView paints one page from what is stored there. While a preview window exists s_uiPrint
 * is set, and Print Direct then reuses the stored setup instead of making a new one. ShellPrint
 * works without a view: it has its own QPrinter and gives ZVPartPrint::Print a callback that draws
 * the page.
 */
#include "ui/ZVPartPrinting.h"

#include "app/views/ZVLayoutPrint.h"
#include "app/views/ZVPartPrint.h"
#include "app/views/ZVPrintPlacement.h"
#include "app/views/ZVPrintPrompts.h"
#include "core/ZVMath.h"
#include "dialog/printing/ZVPreviewView.h"
#include "dialog/printing/ZVPrintSetupDlg.h"
#include "display/HBaseView.h"
#include "display/ZVDrawCallbacks.h"
#include "display/ZVPrintDriver.h"
#include "display/ZVPrintMapping.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"
#include "ui/ZVLayoutView.h"
#include "ui/ZVPartViewWidget.h"
#include "ui/ZVPrintJobStatus.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <ctime>
#include <memory>

namespace ZVPartPrinting {

namespace {

std::unique_ptr<QPrinter> s_printer;
bool s_uiPrint = false;  // a print or preview from the menus has its setup made

void Tell(const std::string& text) {
    ZVWinApp::DoMessageBox(text, ZVMB::OK | ZVMB::IconError);
}

// The time is read when the page is printed, not when the setup is made, so each page printed from
// an open preview gets its own time.
std::array<std::string, 6> Stamp(ZVPartViewWidget& view) {
    ZVPartDoc* doc = view.GetDocument();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ZVPrintMapping::StampLines(ZVPrintDriver::s_PrintConfig.StampFormats, local, ZVPartPrint::InsertsOf(doc));
}

}  // namespace

QPrinter& Printer() {
    // Made on the first call and not as a static object, since a QPrinter needs a running
    // QApplication. Without a default printer it is built with no queue, the case SetupPrint tests
    // for before a direct print.
    if (!s_printer) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        s_printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                  : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    return *s_printer;
}

// Each pass of the loop fits the setup to the area to print, runs the dialog and asks for the
// paper position; Backup at a prompt starts another pass. The print camera and size are written
// only after the loop, so a cancelled setup leaves the earlier ones in the view.
bool SetupPrint(ZVPartViewWidget& view, bool direct) {
    QPrinter& printer = Printer();
    if (!direct) {
        QPrintDialog choose(&printer, QApplication::activeWindow());
        choose.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        if (choose.exec() != QDialog::Accepted) return false;
    } else if (printer.outputFormat() == QPrinter::NativeFormat && printer.printerName().isEmpty()) {
        // A native printer without a name has no queue behind it. One set to write a file, such as
        // a PDF, has a different output format and doesn't come here.
        Tell("There is no printer to print on.");
        return false;
    }
    ZVQPrinterMeasure measure(printer);
    ZVPrintSetupDlg dialog(ZVPrintDriver::s_PrintConfig, measure, QApplication::activeWindow());
    // This check covers direct printing too, where the dialog object is used for its setup
    // calculations but never shown.
    if (const std::string problem = dialog.Setup().Problem(); !problem.empty()) {
        Tell(problem);
        return false;
    }
    // What is shown, in inches.
    ZVPartDoc* doc = view.GetDocument();
    double u = 1.0;  // document units of an inch
    if (doc) doc->UnitConversion(u, ZVMath::kInch, 1.0, false);
    // The extents are divided by u below, so a zero, negative or non-finite value falls back to 1.
    // In a millimetre part u is 25.4, and an area 254 wide reaches the setup as 10 inches.
    if (!(u > 0) || !std::isfinite(u)) u = 1.0;
    HPoint size{0, 0, 0}, centre{0, 0, 0};
    view.Entities().clear();  // the whole part unless the user selects
    // Faces seen through a transparent solid cannot go into the faces' picture: a view that drew
    // one while its extents were measured prints vectors only.
    ZVDrawCallbacks::s_bTransparentDrawn = false;
    bool shown = view.GetHView() && view.GetHView()->GetModelExact(size, centre);
    view.SetVectorsOnly(ZVDrawCallbacks::s_bTransparentDrawn);
    // Taken once before the loop, so every pass and the final placement start from the same
    // camera.
    const ZVGCamera camera = view.ShownCamera();
    int method = 0;  // the placement's position method, from the smart cursor each print
    std::optional<ZVPrintPlacement::Vec> picked;
    for (;;) {
        // The window is given relative to the camera's target: a field of 10 by 6 becomes -5, -3
        // to 5, 3. If no extents could be measured, zeros stand for the size.
        const ZVPrintPlacement::Area area =
            ZVPrintPlacement::PrintedArea({-camera.fieldWidth / 2.0, -camera.fieldHeight / 2.0,
                                           camera.fieldWidth / 2.0, camera.fieldHeight / 2.0},
                                          {0, 0}, shown ? size.x : 0.0, shown ? size.y : 0.0);
        // Set again on each pass, because a selection made in the previous one changes the area.
        dialog.Setup().SetGeometry(area.width / u, area.height / u);
        // Direct printing needs the fitted geometry but neither the dialog nor a paper position,
        // so it leaves the loop here with the paper centred.
        if (direct) break;
        const int result = dialog.exec();
        if (result == ZVPrintSetupDlg::kSelect) {
            // Only what the user selects prints; its extents are what the setup fits.
            if (!doc) return false;
            zv_ptr_set<ZVEntity> chosen;
            const Events e = ZVPrintPrompts::AskSelection(*doc, chosen);
            // Backup returns to the dialog with the view's earlier selection untouched, since that
            // is cleared only after a completed prompt. Any other event but EvNone ends the setup.
            if (e == EvBackup) continue;
            if (e != EvNone) return false;
            view.Entities().clear();
            for (auto it = chosen.begin(); it.valid(); ++it)
                if (ZVEntity* entity = zv_ptr_set<ZVEntity>::element(it)) view.Entities().insert(entity);
            ZVDrawCallbacks::s_bTransparentDrawn = false;
            // From here size and centre describe the chosen entities alone, so the next pass fits
            // the setup to them. The transparency flag was reset just before, so it too answers
            // for this selection only.
            shown = view.Core()->GetModelExact(size, centre, view.Entities());
            view.SetVectorsOnly(ZVDrawCallbacks::s_bTransparentDrawn);
            continue;
        }
        if (result != QDialog::Accepted) return false;
        // The paper over the model: a box of its size follows the cursor, held at the anchor.
        if (!doc) break;
        const ZVPrintSetup& placing = dialog.Setup();
        const ZVPrintPlacement::Point paperField = ZVPrintPlacement::PaperField(
            placing.PlotScale(), placing.PrintableWidth(), placing.PrintableHeight(), u);
        ZVCoord at;
        Events e = EvNone;
        {
            const HPoint aim = shown ? centre : camera.target;
            // The eye moves by the same vector as the aim, which keeps the viewing direction and
            // distance. A camera at (0, 0, 10) looking at the origin, with the aim at (5, 2, 0),
            // gets its eye at (5, 2, 10).
            const HPoint eye(aim.x + (camera.position.x - camera.target.x),
                             aim.y + (camera.position.y - camera.target.y),
                             aim.z + (camera.position.z - camera.target.z));
            // An area with practically no width or height takes half the paper instead: width 0
            // with a paper field 11 wide gives hw = 5.5.
            const double hw = area.width / 2 < 1e-8 ? paperField.x / 2 : area.width / 2;
            const double hh = area.height / 2 < 1e-8 ? paperField.y / 2 : area.height / 2;
            // This object lives only as long as the enclosing block, so it is gone before the
            // answer to the prompt is acted on.
            const ZVPrintPrompts::PaperOnScreen onScreen(*view.Core(), aim, eye, paperField.x, paperField.y, aim,
                                                         hw, hh);
            e = ZVPrintPrompts::AskPaperPosition(*doc, method, paperField.x, paperField.y,
                                                 ZVPrintDriver::s_PrintConfig.Anchor, at);
        }
        if (e == EvBackup) continue;
        // Events from EvMenu1 to 9 carry a picked point. 11 and EvAccept go on without one, which
        // leaves the paper centred, and what remains cancels the print.
        if (e >= EvMenu1 && e <= 9)
            picked = ZVPrintPlacement::Vec{at.x(), at.y(), at.z()};
        else if (e != 11 && e != EvAccept)
            return false;
        break;
    }
    // The paper over the model, centred on what is shown or placed where the user put it; the
    // view keeps its own camera.
    const ZVPrintSetup& setup = dialog.Setup();
    // Worked out again because paperField belongs to the loop body, and direct printing leaves the
    // loop before it is computed.
    const ZVPrintPlacement::Point field =
        ZVPrintPlacement::PaperField(setup.PlotScale(), setup.PrintableWidth(), setup.PrintableHeight(), u);
    ZVGPoint target = shown ? ZVGPoint{float(centre.x), float(centre.y), float(centre.z)} : camera.target;
    if (picked) {
        // The paper lies across the line of sight, as it was shown, whichever way the view looks.
        const ZVPrintPlacement::Vec placed = ZVPrintPlacement::PlaceTarget(
            {target.x, target.y, target.z}, {camera.position.x, camera.position.y, camera.position.z},
            {camera.up.x, camera.up.y, camera.up.z}, field, picked, ZVPrintDriver::s_PrintConfig.Anchor);
        target = {float(placed.x), float(placed.y), float(placed.z)};
    }
    // Position follows the target by the camera's own offset, so moving the paper neither turns
    // the view nor changes its distance.
    const ZVGPoint position{target.x + (camera.position.x - camera.target.x),
                            target.y + (camera.position.y - camera.target.y),
                            target.z + (camera.position.z - camera.target.z)};
    // Calibration multiplies the camera field here and the paper size below alike, so the ratio
    // between them holds. A factor of 1.02 makes a field of 100 into 102 and a paper width of 20
    // into 20.4.
    const ZVGPoint paper{float(field.x * setup.CalibrationX()), float(field.y * setup.CalibrationY()), 0};
    view.SetPrintCamera(&target, &position, &paper, &camera.up);
    // The factor 2.54 turns inches into centimetres: a printable width of 10 is passed as 25.4
    // before calibration.
    view.SetPrintSize(float(setup.PrintableWidth() * 2.54 * setup.CalibrationX()),
                      float(setup.PrintableHeight() * 2.54 * setup.CalibrationY()));
    return true;
}

// Uses whatever print camera and size the view holds and asks the user nothing, which lets the
// preview call it repeatedly after a single setup.
bool PrintView(ZVPartViewWidget& view, QPrinter& printer) {
    const int dpi = printer.resolution();
    const QRect page = printer.pageLayout().paintRectPixels(dpi);
    // Both values are needed later: the field is scaled to the page's pixels, and the dpi goes to
    // PrintPage.
    if (page.isEmpty() || dpi <= 0) {
        Tell("The printer reports a page or a resolution of zero: nothing was printed.");
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        Tell("The printer could not be started: nothing was printed.");
        return false;
    }
    // The configuration and the application switch must both be on. Otherwise PrintPage gets a
    // null stamp, not six empty lines.
    const bool stampOn = ZVPrintDriver::s_PrintConfig.StampEnabled && ZVWinApp::s_bTimeStampEnabled;
    const std::array<std::string, 6> stamp = stampOn ? Stamp(view) : std::array<std::string, 6>{};
    // Extensions draw under the page and over it: the printed window, the scale in device pixels
    // per document unit (y negative) and the offset, the same arrays both times.
    const ZVGCamera camera = view.PrintField().x > 0 ? view.PrintCamera() : view.ShownCamera();
    // Left, bottom, right and top of the field around the target: a target at (10, 5) with a 20 by
    // 10 field gives 0, 0, 20, 10.
    double window[4] = {camera.target.x - camera.fieldWidth / 2.0, camera.target.y - camera.fieldHeight / 2.0,
                        camera.target.x + camera.fieldWidth / 2.0,
                        camera.target.y + camera.fieldHeight / 2.0};
    // A page 4800 pixels wide over a field 10 units wide gives 480 pixels a unit. The y factor is
    // negative because device rows count downwards.
    double scale[2] = {page.width() / double(camera.fieldWidth), -page.height() / double(camera.fieldHeight)};
    double offset[2] = {0.0, 0.0};
    // The number is this view's index in the part. It stays 0 when there is no document or the
    // view is not in its list, which ends at the first null.
    int number = 0;
    if (ZVPartDoc* doc = view.GetDocument())
        for (int i = 0; ZVPartView* v = doc->GetPartView(i); ++i)
            if (v == view.Core()) number = i;
    // Phase 0 runs before the page is drawn and phase 1 after it, both with the same painter.
    auto overlay = [&](int phase) {
        ZVCallbackLists::CallCallbackList(
            "ovl_print", zv::callback::Print{view.GetDocument(), phase, number, window, scale, offset,
                                             &painter, &printer});
    };
    bool printed = false;
    {
        // A sheet prints without its border, and the part is as it was afterwards.
        std::unique_ptr<ZVLayoutPrint> sheet;
        // Only a layout view gets this object; for other views the pointer stays empty. It is
        // declared ahead of quiet and so destroyed after it, when both overlays have been drawn.
        if (auto* layout = dynamic_cast<ZVLayoutView*>(&view)) {
            const ZVPrintConfig& c = ZVPrintDriver::s_PrintConfig;
            const int mode = view.GetHView() ? view.GetHView()->GetRenderMode() : 0;
            const ZVLayoutPrint::Steps steps{c.ExtractHLR, c.FastPrint, view.VectorsOnly(), mode};
            sheet = std::make_unique<ZVLayoutPrint>(view.GetDocument(), layout->GetLayout(), steps);
        }
        // Messages raised while the page is drawn are kept, not shown.
        ZVSuppressErrors quiet;
        overlay(0);
        printed = view.PrintPage(painter, page.width(), page.height(), dpi, ZVPrintDriver::s_PrintConfig,
                                 stampOn ? &stamp : nullptr);
        overlay(1);
    }
    // Ending the painter finishes the job on the printer, so the question whether it was refused
    // can only come after this.
    painter.end();
    if (!printed) {
        Tell("Nothing could be printed from this view.");
        return false;
    }
    if (const std::optional<std::string> refused = ZVPrintJobStatus::Refused(printer)) {
        Tell("Nothing was printed: " + *refused + ".");
        return false;
    }
    return true;
}

// True means the command belongs here, not that something was printed: a cancelled setup, a failed
// page and a missing view all return true.
bool Route(ZVPartViewWidget* view, unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    if (id != kPrintSetup && id != kPrint && id != kPrintDirect && id != kPrintPreview) return false;
    if (code == ZVCmdCode::UpdateUI) {
        if (!ui) return false;
        // Print Setup works on the application's printer alone, so it stays enabled without a
        // view.
        ui->Enable(view != nullptr || id == kPrintSetup);
        return true;
    }
    if (id == kPrintSetup) {
        QPageSetupDialog dialog(&Printer(), QApplication::activeWindow());
        (void)dialog.exec();
        return true;
    }
    if (!view) return true;
    switch (id) {
        case kPrint:
            if (SetupPrint(*view, false)) (void)PrintView(*view, Printer());
            break;
        case kPrintDirect:
            // With a preview open the setup it was made with is used again. Otherwise SetupPrint
            // runs in direct mode, without dialogs.
            if (s_uiPrint || SetupPrint(*view, true)) (void)PrintView(*view, Printer());
            break;
        case kPrintPreview: {
            if (!SetupPrint(*view, false)) break;
            s_uiPrint = true;
            // The first callback paints on the printer the preview hands it, the second on the
            // application's printer. Neither runs SetupPrint again, so both depend on the one just
            // completed.
            auto* preview = new ZVPreviewView(
                Printer(), [view](QPrinter* p) { (void)PrintView(*view, *p); },
                [view] { (void)PrintView(*view, Printer()); }, nullptr);
            // Closing the window deletes it, which emits destroyed and clears s_uiPrint; without
            // this attribute a closed preview would leave the flag set.
            preview->setAttribute(Qt::WA_DeleteOnClose, true);
            QObject::connect(preview, &QObject::destroyed, [] { s_uiPrint = false; });
            preview->resize(900, 700);
            preview->show();
            break;
        }
        default:
            break;
    }
    return true;
}

ZVStatus ShellPrint(ZVPartDoc& part, const std::string& file, const std::string& partName,
                    const std::string& printer) {
    const QPrinterInfo info = printer.empty() ? QPrinterInfo::defaultPrinter()
                                              : QPrinterInfo::printerInfo(QString::fromStdString(printer));
    if (info.isNull())
        return ZVError{kZVInvalid, printer.empty() ? "there is no default printer"
                                                   : "there is no printer \"" + printer + "\""};
    const ZVResult<ZVPrintConfig> config = ZVPartPrint::Config({});
    // The page is drawn with this configuration, not with s_PrintConfig, which the menu commands
    // use.
    if (!config) return config.error();
    QPrinter device(info, QPrinter::HighResolution);
    // The orientation must be set before the callback reads the page rectangle, because landscape
    // swaps its width and height.
    device.setPageOrientation(config->Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    device.setDocName(QString::fromStdString(partName));
    // Print supplies the scene, camera, stamp and unit scale, and the callback only puts them on
    // the device. It refers to device and config, both locals of this call, by reference.
    return ZVPartPrint::Print(
        part, *config, ZVPartPrint::Inserts(file, partName),
        [&](ZVGraphicsDB& db, ZVGKey scene, const ZVGCamera& camera, const std::array<std::string, 6>* stamp,
            double unitsPerInch) -> ZVStatus {
            const int dpi = device.resolution();
            const QRect page = device.pageLayout().paintRectPixels(dpi);
            if (page.isEmpty() || dpi <= 0)
                return ZVError{kZVInvalid, "the printer reports a page or a resolution of zero"};
            QPainter painter;
            if (!painter.begin(&device)) return ZVError{kZVInvalid, "the printer could not be started"};
            const bool drawn = ZVPrintDriver::PrintPage(painter, {page.width(), page.height(), double(dpi)},
                                                        db, scene, camera, *config, stamp, unitsPerInch);
            // Ended before either check, so the job is complete on the device when its status is
            // read.
            painter.end();
            if (!drawn) return ZVError{kZVInvalid, "nothing could be printed"};
            if (const std::optional<std::string> refused = ZVPrintJobStatus::Refused(device))
                return ZVError{kZVInvalid, *refused};
            return {};
        });
}

}  // namespace ZVPartPrinting
