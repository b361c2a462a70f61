#include "doccmd/ZVPictureCommands.h"

#include "app/commands/ZVPartController.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/frame/ZVInputEvent.h"
#include "app/views/ZVPartViewCore.h"
#include "core/ZVCoord.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "doccmd/ZVDocDialogs.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QImage>

#include <cmath>
#include <string>
#include <vector>

namespace {
using C = ZVPictureCommands;

struct Output {
    unsigned id;
    const char* key;  // the file dialog's folder memory
    const char* extension;
    unsigned filter;
    bool pickView;  // the user picks the viewport; otherwise the active one, else the first
    int type;       // HBaseModel::OutputType (plots: the HP-GL/2 one unless the filter says HP-GL)
};
constexpr Output kOutputs[] = {
    {C::kSceneFile, "HOOPS", "hmf", C::kSceneFilter, false, HBaseModel::kSceneFile},
    {C::kStreamFile, "HOOPS", "hsf", C::kStreamFilter, false, HBaseModel::kStreamFile},
    {C::kHtmlPage, "HOOPS", "html", C::kHtmlFilter, false, HBaseModel::kHtmlPage},
    {C::kPlot, "HPGL", "hp", C::kPlotFilter, true, HBaseModel::kHpgl2},
    {C::kCgm, "CGM", "cgm", C::kCgmFilter, true, HBaseModel::kCgm},
};
// The filter entry of the plot dialog that asks for HP-GL.
constexpr int kHpglEntry = 2;

HBaseView* ViewObject(ZVPartView* view) {
    auto* core = dynamic_cast<ZVPartViewCore*>(view);
    return core ? core->GetHView() : nullptr;
}

C::Grabber& GrabberSlot() {
    static C::Grabber grabber;
    return grabber;
}
C::ClipboardWriter& ClipboardSlot() {
    static C::ClipboardWriter writer;
    return writer;
}

// The view drawn off-screen at its size, as the viewport shows it, and the rectangle cut out of it
// (pixels outside the view are black).
QImage DrawView(ZVPartView& view, const C::Rect& rect) {
    auto* core = dynamic_cast<ZVPartViewCore*>(&view);
    HBaseView* hview = core ? core->GetHView() : nullptr;
    if (!hview || hview->GetViewKey() == 0 || core->PixelWidth() <= 0 || core->PixelHeight() <= 0) return {};
    ZVGraphicsDB& gdb = ZVDisplayDB::Get();
    ZVGCamera camera;
    if (const auto r = gdb.NetRendition(hview->GetSceneKey()); r && r->camera) camera = *r->camera;
    ZVGSoftwareRenderer renderer(core->PixelWidth(), core->PixelHeight());
    if (!renderer.Render(gdb, hview->GetViewKey(), camera)) return {};
    QImage cut(static_cast<int>(rect.width), static_cast<int>(rect.height), QImage::Format_RGB888);
    cut.fill(Qt::black);
    const QImage drawn = renderer.Image().convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < cut.height(); ++y) {
        const std::int64_t from = rect.top + y;
        if (from < 0 || from >= drawn.height()) continue;
        for (int x = 0; x < cut.width(); ++x) {
            const std::int64_t at = rect.left + x;
            if (at >= 0 && at < drawn.width())
                cut.setPixel(x, y, drawn.pixel(static_cast<int>(at), static_cast<int>(from)));
        }
    }
    return cut;
}

// Hides the axis triads at the window corners while it lives; the settings show them again after.
class CornerAxesHidden {
public:
    CornerAxesHidden() { Show(false); }
    ~CornerAxesHidden() {
        ZVGraphicsStartup::UpdateAxisDisplay(true, true, false);
        HBaseView::UpdateDisplay();
    }
    CornerAxesHidden(const CornerAxesHidden&) = delete;
    CornerAxesHidden& operator=(const CornerAxesHidden&) = delete;

private:
    static void Show(bool) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        for (const char* corner : {"?WorldCorner", "?CPlaneCorner"}) {
            if (db.FindSegment(corner) == 0) continue;
            ZVOpenSegment segment(corner);
            db.SetVisibility("faces=off, text=off, lines=off, edges=off, markers=off");
        }
        HBaseView::UpdateDisplay();
    }
};

bool PutOnClipboard(const QImage& image) {
    if (const C::ClipboardWriter writer = ClipboardSlot()) return writer(image);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setImage(image);
    return true;
}

// Writes the picture through the display model as TIFF (type 3) or BMP (type 4): a temporary
// segment holds it as an RGB image, packed row after row without padding.
bool WriteImage(ZVPartDoc& doc, const QImage& picture, const std::string& path, int type, std::string& why) {
    HBaseModel* model = doc.GetDisplayModel();
    if (!model) return false;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    std::vector<std::uint8_t> packed;
    packed.reserve(static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(rgb.height()) * 3);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* row = rgb.constScanLine(y);
        packed.insert(packed.end(), row, row + static_cast<std::ptrdiff_t>(rgb.width()) * 3);
    }
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    constexpr const char* kHolder = "/zv picture export";
    bool written = false;
    {
        ZVOpenSegment holder(kHolder);
        const long image = db.InsertImage({0, 0, 0}, rgb.width(), rgb.height(), packed, "rgb");
        written = image != 0 && model->WriteHOOPS(path.c_str(), type, nullptr, image);
    }
    db.DeleteSegment(kHolder);
    if (!written) why = model->LastError();
    return written;
}
}  // namespace

bool ZVPictureCommands::PixelRect(double x0, double y0, double x1, double y1, Rect& rect) {
    constexpr double kLimit = 4.0e18;  // well inside 64 bits
    for (const double v : {x0, y0, x1, y1})
        if (!std::isfinite(v) || std::fabs(v) > kLimit) return false;
    rect.left = static_cast<std::int64_t>(std::min(x0, x1));
    rect.top = static_cast<std::int64_t>(std::min(y0, y1));
    rect.width = static_cast<std::int64_t>(std::fabs(x1 - x0));
    rect.height = static_cast<std::int64_t>(std::fabs(y1 - y0));
    if (rect.width <= 0 || rect.height <= 0) return false;
    // Each side at most kMaxPixels first, so that the product cannot overflow.
    return rect.width <= kMaxPixels && rect.height <= kMaxPixels && rect.width * rect.height <= kMaxPixels;
}

void ZVPictureCommands::SetGrabber(Grabber grabber) {
    GrabberSlot() = std::move(grabber);
}

QImage ZVPictureCommands::Grab(ZVPartView& view, const Rect& rect) {
    const CornerAxesHidden hidden;
    if (const Grabber grabber = GrabberSlot()) return grabber(view, rect);
    return DrawView(view, rect);
}

void ZVPictureCommands::SetClipboardWriter(ClipboardWriter writer) {
    ClipboardSlot() = std::move(writer);
}

int ZVPictureCommands::ExportBitmap(ZVPartController& controller, unsigned id) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return EvNotActive;
    const std::string first = ZVWinApp::LoadString(kFirstCorner), second = ZVWinApp::LoadString(kSecondCorner);
    for (;;) {
        std::vector<ZVCoord> corners;
        ZVPartView* view = nullptr;
        const Events r = doc->GetWindow(first.c_str(), second.c_str(), nullptr, 0x17FF, 0, corners, &view);
        if (r != EvNone) return r;
        if (!view || corners.size() < 2) continue;
        ZVCoord a = corners[0], b = corners[1];
        Rect rect;
        // A window without width or height, or too large to capture, is asked again.
        if (!view->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, a) ||
            !view->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, b) ||
            !PixelRect(a.x(), a.y(), b.x(), b.y(), rect))
            continue;
        const QImage picture = Grab(*view, rect);
        if (picture.isNull()) continue;
        if (id == kBitmapToClipboard) {
            if (!PutOnClipboard(picture)) ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNoClipboard);
            return EvNone;
        }
        if (id != kBitmapFile) return EvNone;
        const auto file = ZVDocDialogs::AskSaveFile(*doc, "ExportImage", "tif", kImageFilter, id);
        if (!file) return EvNotActive;
        const int type = file->filterIndex == 2 ? HBaseModel::kBmpImage : HBaseModel::kTiffImage;
        std::string why;
        if (!WriteImage(*doc, picture, file->path, type, why))
            ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNotWritten, {file->path, why});
        return EvNone;
    }
}

void ZVPictureCommands::OnBitmap(ZVPartController& controller, unsigned id) {
    int result = EvNone;
    const bool ran = controller.Run(id, [&] { result = ExportBitmap(controller, id); });
    // The clipboard copy starts again in the part that became active.
    if (ran && id == kBitmapToClipboard && result == EvDeactivate)
        if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) frame->PostCommand(id, 3);
}

void ZVPictureCommands::Install() {
    Uninstall();
    for (const Output& o : kOutputs) ZVPartController::ProvideCommands(o.id, o.id, &OnModelPicture);
    for (unsigned id : {kBitmapToClipboard, kBitmapFile}) ZVPartController::ProvideCommands(id, id, &OnBitmap);
}

void ZVPictureCommands::Uninstall() {
    for (const Output& o : kOutputs) ZVPartController::WithdrawCommands(o.id, o.id);
    for (unsigned id : {kBitmapToClipboard, kBitmapFile}) ZVPartController::WithdrawCommands(id, id);
}

void ZVPictureCommands::OnModelPicture(ZVPartController& controller, unsigned id) {
    const Output* output = nullptr;
    for (const Output& o : kOutputs)
        if (o.id == id) output = &o;
    if (!output) return;
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        ZVPartView* view = nullptr;
        // A viewport not picked ends the command, whatever ended the prompt.
        if (output->pickView && doc->SelPartView(nullptr, view, false, false) != EvNone) return;
        const auto file = ZVDocDialogs::AskSaveFile(*doc, output->key, output->extension, output->filter, id);
        if (!file) return;
        if (!output->pickView) {
            view = doc->GetPartView(-1);
            if (!view) view = doc->GetPartView(0);
        }
        int type = output->type;
        if (id == kPlot && file->filterIndex == kHpglEntry) type = HBaseModel::kHpgl;
        HBaseModel* model = doc->GetDisplayModel();
        if (model && model->WriteHOOPS(file->path.c_str(), type, ViewObject(view), 0)) return;
        const std::string why = model ? model->LastError() : std::string();
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNotWritten, {file->path, why});
    });
}
