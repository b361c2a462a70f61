// CHoopsView: printing one page through the display layer's print driver.
#include "ui/CHoopsView.h"

#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVPrintDriver.h"
#include "display/ZVUserIndex.h"
#include "platform/graphics/ZVGOpenSegment.h"

namespace {
constexpr const char* kPrinterDriver = "/driver/msw/printer";
constexpr long kPrintDebugBits = 0x260000;
}  // namespace

bool CHoopsView::PrintPage(QPainter& painter, int pageWidth, int pageHeight, double dpi,
                           const ZVPrintConfig& config, const std::array<std::string, 6>* stamp) {
    if (!hview_ || hview_->GetViewKey() == 0) return false;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // A copy left by an earlier print that failed half-way goes first.
    if (db.FindSegment(kPrinterDriver) != kZVGNoKey) db.DeleteSegment(kPrinterDriver);
    const ZVGKey driver = db.CreateSegment(kPrinterDriver);
    if (driver == kZVGFailed) return false;
    IncludeScene(driver, driver, kPrintDebugBits, entities_.empty() ? nullptr : &entities_);
    const bool printCamera = printField_.x > 0 && printField_.y > 0 && !(printPosition_ == printTarget_);
    const ZVGCamera camera = printCamera ? PrintCamera() : ViewCamera();
    {
        ZVGOpenSegment open(db, driver);
        db.SetUserIndex(ZVUserIndex::kOutputKind, ZVGUserValue::Int(ZVUserIndex::kOutputPrint));
        db.SetColor("window = white");
        db.UnsetCamera();
    }
    // A view that must print vectors only (a transparent solid was drawn) sends its faces as
    // polygons, as without FastPrint.
    ZVPrintConfig printing = config;
    if (vectorsOnly_) printing.FastPrint = false;
    const bool printed =
        ZVPrintDriver::PrintPage(painter, {pageWidth, pageHeight, dpi}, db, driver, camera, printing, stamp);
    db.DeleteByKey(driver);
    return printed;
}
