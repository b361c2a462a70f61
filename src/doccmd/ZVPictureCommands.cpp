/*
 * Turns views of a part, or entities picked in them, into picture files, clipboard contents or a
 * stored thumbnail. Install ties the command numbers to four handlers, and each handler does its
 * work inside ZVPartController::Run. Where a command needs a file name, it asks for it after the
 * viewport, corners or entities have been chosen. Model pictures and bitmap files are written by
 * HBaseModel::WriteHOOPS, while vector pictures go to a function registered by the window layer.
 * The registered functions live in static slots, so setting one affects later runs in whichever
 * part they start.
 */
#include "doccmd/ZVPictureCommands.h"

#include "app/commands/ZVPartController.h"
#include "app/frame/ZVFrameWindow.h"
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
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVEntity.h"
#include "platform/objstore/g_experiment.h"
#include "services/ZVDefaultBool.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {
using C = ZVPictureCommands;

// One row for each model picture command. Install, Uninstall and OnModelPicture walk the same
// table, so a new row is registered, withdrawn and handled without further code. The ids must
// differ, because the lookup goes by id alone.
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

// Gives null for a null view as well as for one that is not a ZVPartViewCore, so callers need no
// check of their own.
HBaseView* ViewObject(ZVPartView* view) {
    auto* core = dynamic_cast<ZVPartViewCore*>(view);
    return core ? core->GetHView() : nullptr;
}

// The static is built on first use, so a setter may run before this file's other statics exist. An
// empty function means that DrawView does the capture.
C::Grabber& GrabberSlot() {
    static C::Grabber grabber;
    return grabber;
}
// An empty function makes ExportVectorClip report the picture as not written.
C::VectorCopier& CopierSlot() {
    static C::VectorCopier copier;
    return copier;
}
// An empty function skips the options step, and the remembered options are used.
C::VectorOptionsAsker& AskerSlot() {
    static C::VectorOptionsAsker asker;
    return asker;
}
// An empty function leaves the copying to Qt's clipboard.
C::ClipboardWriter& ClipboardSlot() {
    static C::ClipboardWriter writer;
    return writer;
}

// The view drawn off-screen at its size, as the viewport shows it, and the rectangle cut out of it
// (pixels outside the view are black).
QImage DrawView(ZVPartView& view, const C::Rect& rect) {
    auto* core = dynamic_cast<ZVPartViewCore*>(&view);
    HBaseView* hview = core ? core->GetHView() : nullptr;
    // The null image returned here is what ExportBitmap tests for and reports to the user.
    if (!hview || hview->GetViewKey() == 0 || core->PixelWidth() <= 0 || core->PixelHeight() <= 0) return {};
    ZVGraphicsDB& gdb = ZVDisplayDB::Get();
    ZVGCamera camera;
    // The camera in effect at the scene segment is used. If none is found there, the renderer gets
    // a default ZVGCamera.
    if (const auto r = gdb.NetRendition(hview->GetSceneKey()); r && r->camera) camera = *r->camera;
    ZVGSoftwareRenderer renderer(core->PixelWidth(), core->PixelHeight());
    if (!renderer.Render(gdb, hview->GetViewKey(), camera)) return {};
    QImage cut(static_cast<int>(rect.width), static_cast<int>(rect.height), QImage::Format_RGB888);
    cut.fill(Qt::black);
    const QImage drawn = renderer.Image().convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < cut.height(); ++y) {
        // Positions stay in 64 bits until they are known to lie inside the drawn image, and only
        // then are they narrowed to int. With left -10, width 100 and a drawn width of 50, columns
        // 0 to 9 stay black, 10 to 59 take pixels 0 to 49, and 60 to 99 stay black.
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
    // Runs on each way out of Grab, so a failed capture also brings the triads back.
    ~CornerAxesHidden() {
        ZVGraphicsStartup::UpdateAxisDisplay(true, true, false);
        HBaseView::UpdateDisplay();
    }
    // A copy would show the triads again when it was destroyed, while the first object still
    // needed them hidden.
    CornerAxesHidden(const CornerAxesHidden&) = delete;
    CornerAxesHidden& operator=(const CornerAxesHidden&) = delete;

private:
    static void Show(bool) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        for (const char* corner : {"?WorldCorner", "?CPlaneCorner"}) {
            // Key 0 means that this corner has no segment, so there is nothing to hide.
            if (db.FindSegment(corner) == 0) continue;
            ZVOpenSegment segment(corner);
            db.SetVisibility("faces=off, text=off, lines=off, edges=off, markers=off");
        }
        // Done before the constructor returns, so that a grabber reading the window's own pixels
        // starts after the triads were switched off.
        HBaseView::UpdateDisplay();
    }
};

// A registered writer has the last word: if it returns false, Qt's clipboard is not tried instead.
bool PutOnClipboard(const QImage& image) {
    if (const C::ClipboardWriter writer = ClipboardSlot()) return writer(image);
    // Qt's clipboard needs a QGuiApplication. The cast gives null both for a plain
    // QCoreApplication and when there is no application object, and the copy then fails quietly
    // here and is reported by ExportBitmap.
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
    // The sides are widened before they are multiplied, so the byte count is not computed in int.
    packed.reserve(static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(rgb.height()) * 3);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* row = rgb.constScanLine(y);
        // QImage pads its scan lines to a multiple of four bytes, so only width times 3 bytes are
        // taken from each. A row 5 pixels wide has 15 bytes of colour in a 16-byte line, and the
        // last byte is left out.
        packed.insert(packed.end(), row, row + static_cast<std::ptrdiff_t>(rgb.width()) * 3);
    }
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    constexpr const char* kHolder = "/zv picture export";
    bool written = false;
    {
        // The inner block closes the segment before DeleteSegment is called on it. The image has
        // to stay there until WriteHOOPS has returned, since it is passed by key.
        ZVOpenSegment holder(kHolder);
        const long image = db.InsertImage({0, 0, 0}, rgb.width(), rgb.height(), packed, "rgb");
        written = image != 0 && model->WriteHOOPS(path.c_str(), type, nullptr, image);
    }
    db.DeleteSegment(kHolder);
    if (!written) why = model->LastError();
    return written;
}
}  // namespace

// The corners may come in either order. `rect` may already have been changed when the result is
// false, so it must not be used then.
bool ZVPictureCommands::PixelRect(double x0, double y0, double x1, double y1, Rect& rect) {
    // Two values within this limit differ by at most 8.0e18, which still fits a signed 64-bit
    // integer (about 9.22e18), so none of the casts below can overflow.
    constexpr double kLimit = 4.0e18;  // well inside 64 bits
    for (const double v : {x0, y0, x1, y1})
        if (!std::isfinite(v) || std::fabs(v) > kLimit) return false;
    // The casts drop fractions, and each size comes from the exact difference, not from the
    // truncated edges. Corners (10.7, 20.2) and (110.9, 70.1) give left 10, top 20, width 100 and
    // height 49.
    rect.left = static_cast<std::int64_t>(std::min(x0, x1));
    rect.top = static_cast<std::int64_t>(std::min(y0, y1));
    rect.width = static_cast<std::int64_t>(std::fabs(x1 - x0));
    rect.height = static_cast<std::int64_t>(std::fabs(y1 - y0));
    // Corners less than one pixel apart in either direction end up here, since their difference
    // truncates to 0.
    if (rect.width <= 0 || rect.height <= 0) return false;
    // Each side at most kMaxPixels first, so that the product cannot overflow.
    return rect.width <= kMaxPixels && rect.height <= kMaxPixels && rect.width * rect.height <= kMaxPixels;
}

// Passing an empty function brings back the off-screen drawing.
void ZVPictureCommands::SetGrabber(Grabber grabber) {
    GrabberSlot() = std::move(grabber);
}

QImage ZVPictureCommands::Grab(ZVPartView& view, const Rect& rect) {
    const CornerAxesHidden hidden;
    // Called through a copy, so the slot may be changed while the grabber runs.
    if (const Grabber grabber = GrabberSlot()) return grabber(view, rect);
    return DrawView(view, rect);
}

void ZVPictureCommands::SetClipboardWriter(ClipboardWriter writer) {
    ClipboardSlot() = std::move(writer);
}

// The loop goes round again only for an unusable window; once a picture has been tried, each path
// returns. Failures to draw, copy or write are shown to the user and still return EvNone.
int ZVPictureCommands::ExportBitmap(ZVPartController& controller, unsigned id) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return EvNotActive;
    const std::string first = ZVWinApp::LoadString(kFirstCorner),
                      second = ZVWinApp::LoadString(kSecondCorner);
    for (;;) {
        std::vector<ZVCoord> corners;
        ZVPartView* view = nullptr;
        const Events r = doc->GetWindow(first.c_str(), second.c_str(), nullptr, 0x17FF, 0, corners, &view);
        // Handed on unchanged, because OnBitmap looks for EvDeactivate among these results.
        if (r != EvNone) return r;
        if (!view) return EvNotActive;  // nothing to capture from
        if (corners.size() < 2) continue;
        // Copies, because Convert replaces the coordinates it is given.
        ZVCoord a = corners[0], b = corners[1];
        Rect rect;
        // A window without width or height, or too large to capture, is asked again.
        if (!view->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, a) ||
            !view->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, b) ||
            !PixelRect(a.x(), a.y(), b.x(), b.y(), rect))
            continue;
        // Captured before the file dialog opens, so that the dialog cannot cover a window whose
        // own pixels are grabbed.
        const QImage picture = Grab(*view, rect);
        if (picture.isNull()) {
            ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNotWritten,
                                       {std::string(), std::string("The view could not be drawn.")});
            return EvNone;
        }
        if (id == kBitmapToClipboard) {
            if (!PutOnClipboard(picture))
                ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNoClipboard);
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

// `result` keeps EvNone if the command body does not run. The file command is not started again
// after a deactivation.
void ZVPictureCommands::OnBitmap(ZVPartController& controller, unsigned id) {
    int result = EvNone;
    const bool ran = controller.Run(id, [&] { result = ExportBitmap(controller, id); });
    // The clipboard copy starts again in the part that became active.
    if (ran && id == kBitmapToClipboard && result == EvDeactivate)
        if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) frame->PostCommand(id, 3);
}

void ZVPictureCommands::Install() {
    // Withdrawing first lets Install be called repeatedly without registering a handler twice.
    Uninstall();
    for (const Output& o : kOutputs) ZVPartController::ProvideCommands(o.id, o.id, &OnModelPicture);
    for (unsigned id : {kBitmapToClipboard, kBitmapFile})
        ZVPartController::ProvideCommands(id, id, &OnBitmap);
    for (unsigned id : {kVectorToClipboard, kVectorFile})
        ZVPartController::ProvideCommands(id, id, &OnVector);
    ZVPartController::ProvideCommands(kSaveThumbnail, kSaveThumbnail, &OnSaveThumbnail);
}

// Must name the same commands as Install; a command added only there would stay registered.
void ZVPictureCommands::Uninstall() {
    for (const Output& o : kOutputs) ZVPartController::WithdrawCommands(o.id, o.id);
    for (unsigned id : {kBitmapToClipboard, kBitmapFile}) ZVPartController::WithdrawCommands(id, id);
    for (unsigned id : {kVectorToClipboard, kVectorFile}) ZVPartController::WithdrawCommands(id, id);
    ZVPartController::WithdrawCommands(kSaveThumbnail, kSaveThumbnail);
}

void ZVPictureCommands::OnSaveThumbnail(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        const std::string prompt = ZVWinApp::LoadString(kThumbnailPrompt);
        ZVPartView* view = nullptr;
        // Anything but a picked viewport ends the command quietly.
        if (doc->SelPartView(prompt.c_str(), view, false, false) != EvNone || !view) return;
        // The wait cursor while the picture is drawn and stored, also when that fails.
        struct Waiting {
            // Fetched once, before the constructor body, so that the cursor is switched on and off
            // at the same frame. Without a frame both steps are skipped.
            ZVMainFrameCore* frame = ZVMainFrameCore::Get();
            Waiting() {
                if (frame) frame->Window().ShowWaitCursor(true);
            }
            ~Waiting() {
                if (frame) frame->Window().ShowWaitCursor(false);
            }
        } waiting;
        (void)view->SaveThumbnail();
    });
}

// Handles the commands listed in kOutputs and ignores other ids. The display model does the
// writing; this method settles the view, the file and the output type.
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
            // Index -1 asks for the active viewport. If there is no first viewport either, `view`
            // stays null and WriteHOOPS receives a null view object.
            view = doc->GetPartView(-1);
            if (!view) view = doc->GetPartView(0);
        }
        int type = output->type;
        if (id == kPlot && file->filterIndex == kHpglEntry) type = HBaseModel::kHpgl;
        HBaseModel* model = doc->GetDisplayModel();
        // Success leaves at once. Otherwise the message carries the model's last error, or an
        // empty reason when the part has no display model.
        if (model && model->WriteHOOPS(file->path.c_str(), type, ViewObject(view), 0)) return;
        const std::string why = model ? model->LastError() : std::string();
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNotWritten, {file->path, why});
    });
}

void ZVPictureCommands::SetVectorCopier(VectorCopier copier) {
    CopierSlot() = std::move(copier);
}

bool ZVPictureCommands::HasVectorCopier() {
    return static_cast<bool>(CopierSlot());
}

void ZVPictureCommands::SetVectorOptionsAsker(VectorOptionsAsker asker) {
    AskerSlot() = std::move(asker);
}

bool ZVPictureCommands::HasVectorOptionsAsker() {
    return static_cast<bool>(AskerSlot());
}

// Computes the two factors stored in VectorCopy, where 1 stands for the whole window. A window
// without width or height leaves both at 1.
void ZVPictureCommands::FitVector(const VectorOptions& options, double viewScale, double windowWidth,
                                  double windowHeight, double fieldWidth, double fieldHeight,
                                  float& halfWidth, float& halfHeight) {
    double sx = 1.0, sy = 1.0;
    if (windowWidth > 0 && windowHeight > 0) {
        // Each direction is scaled by itself, and nothing limits the result to 1. A field of 50 by
        // 50 at scale 1, in a window of 200 by 100 seen at view scale 0.5, gives 50 / 100 = 0.5
        // and 50 / 50 = 1.
        if (options.scaleOption == 1 && options.scale > 0 && viewScale > 0) {
            sx = fieldWidth * options.scale / (windowWidth * viewScale);
            sy = fieldHeight * options.scale / (windowHeight * viewScale);
        } else {
            // The field's proportions, filling the window along its tighter side.
            const double rx = fieldWidth / windowWidth, ry = fieldHeight / windowHeight;
            // The side that fills more of the window keeps factor 1 and the other shrinks with it.
            // A field of 100 by 20 in a window of 200 by 100 has rx 0.5 and ry 0.2, so sy becomes
            // 20 / (100 * 0.5) = 0.4. If both ratios are 0, nothing is divided and both factors
            // stay 1.
            if (rx > ry)
                sy = fieldHeight / (windowHeight * rx);
            else if (ry != 0)
                sx = fieldWidth / (windowWidth * ry);
        }
    }
    // Zero, negative and non-finite factors become 1, for instance when the field has width but no
    // height and sy comes out as 0.
    halfWidth = std::isfinite(sx) && sx > 0 ? static_cast<float>(sx) : 1.0f;
    halfHeight = std::isfinite(sy) && sy > 0 ? static_cast<float>(sy) : 1.0f;
}

// Collects the input in steps (1 the viewport, 2 the entities, 3 the options and file), so that
// backing out returns to an earlier step. It then fits a camera around the entities and hands
// everything to the registered copier.
int ZVPictureCommands::ExportVectorClip(ZVPartController& controller, unsigned id) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return EvNotActive;
    // The remembered options, written back however the run ends; values out of range take their
    // defaults.
    VectorOptions o;
    // These objects are tied to the fields of `o` and must be declared after it: they are then
    // destroyed first, while the fields they write back still exist.
    const ZVDefaultInt scaleOption("VectorClipScaleOpt", o.scaleOption);
    const ZVDefaultInt mirror("VectorClipMirror", o.mirror);
    const ZVDefaultBool text("VectorClipText", o.text);
    const ZVDefaultInt colour("VectorClipColor", o.colour);
    const ZVDefaultBool clip("VectorClipClip", o.clip);
    // Checked after the remembered values have been loaded; a stored mirror of 5, for example,
    // becomes 0. The colour needs no check, since any value but 0 keeps the colours.
    if (o.scaleOption != 0 && o.scaleOption != 1) o.scaleOption = 0;
    if (o.mirror < 0 || o.mirror > 2) o.mirror = 0;

    ZVPartView* view = nullptr;
    smart_ptr_set<ZVEntity> picked;
    std::string path;
    int step = 1;
    while (step != 0) {
        if (step == 1) {
            const Events r = doc->SelPartView(nullptr, view, false, false);
            if (r != EvNone) return r;
            if (!view) return EvNotActive;
            step = 2;
        } else if (step == 2) {
            // Emptied on each entry, so entities from a choice the user backed out of do not join
            // the new one.
            picked.clear();
            const Events r = doc->GenSel(nullptr, picked, 118);
            if (r == EvBackup) {
                step = 1;
                continue;
            }
            if (r != EvNone) return r;
            step = 3;
        } else {
            // The remembered options at the view's scale, as the user sets them.
            o.scale = view->GetScale();
            if (AskerSlot() && !AskerSlot()(*doc, o)) {
                step = 2;
                continue;
            }
            // The clipboard command needs no file. Its path stays empty, which later tells the
            // copier and the failure message that the clipboard was meant.
            if (id != kVectorFile) break;
            const auto file = ZVDocDialogs::AskSaveFile(*doc, "ExportWMF", "wmf", kMetafileFilter, id);
            // Cancelling the file dialog goes back to choosing entities and does not end the
            // command.
            if (!file) {
                step = 2;
                continue;
            }
            path = file->path;
            break;
        }
    }

    // Texts left out: they leave the set only, the part keeps them.
    if (!o.text) {
        // Gathered first and erased afterwards, so the set is not changed while it is being
        // iterated.
        std::vector<ZVEntity*> texts;
        for (auto it = picked.begin(); it != picked.end(); ++it)
            if (auto* e = dynamic_cast<ZVEntity*>(*it); e && e->GetMaskType() == ZVMask_Note)
                texts.push_back(e);
        for (ZVEntity* e : texts) picked.erase(e);
    }
    const ZVSuspendActiveInstance suspended(doc->GetActiveLayout());
    g_experiment drawing(doc->GetGDoc(true));  // never kept: what the drawing changes goes again

    auto* core = dynamic_cast<ZVPartViewCore*>(view);
    VectorCopy copy;
    if (core) core->GetCamera(&copy.target, &copy.position, &copy.field, &copy.up);
    // The window's size in viewpoint units.
    ZVCoord low(-1, -1, 0), high(1, 1, 0);
    (void)view->Convert(ZVPartView::Space::Window, ZVPartView::Space::Viewpoint, low);
    (void)view->Convert(ZVPartView::Space::Window, ZVPartView::Space::Viewpoint, high);
    // Absolute values, because the converted corners may come out in either order.
    const double w = std::fabs(high.x() - low.x()), h = std::fabs(high.y() - low.y());
    // The whole window around the camera position is the starting value, and it stays in use when
    // the view is not a ZVPartViewCore.
    HPoint field(static_cast<float>(w), static_cast<float>(h), 0.0f);
    HPoint centre = copy.position;
    if (core) (void)core->GetModelExact(field, centre, picked);
    // Cuts the field down to its overlap with the window, in viewpoint space where the window's
    // borders follow the axes. A field 60 wide centred at 40 spans 10 to 70; in a window from -50
    // to 50 that leaves 10 to 50, so the width becomes 40 and the centre 30. If the first
    // conversion fails, the field stays unclipped.
    if (o.clip) {
        ZVCoord c(centre.x, centre.y, centre.z);
        if (view->Convert(ZVPartView::Space::World, ZVPartView::Space::Viewpoint, c)) {
            const double x0 = std::max(c.x() - field.x / 2.0, std::min(low.x(), high.x()));
            const double x1 = std::min(c.x() + field.x / 2.0, std::max(low.x(), high.x()));
            const double y0 = std::max(c.y() - field.y / 2.0, std::min(low.y(), high.y()));
            const double y1 = std::min(c.y() + field.y / 2.0, std::max(low.y(), high.y()));
            field =
                HPoint(static_cast<float>(std::fabs(x1 - x0)), static_cast<float>(std::fabs(y1 - y0)), 0.0f);
            ZVCoord middle((x0 + x1) / 2.0, (y0 + y1) / 2.0, c.z());
            if (view->Convert(ZVPartView::Space::Viewpoint, ZVPartView::Space::World, middle))
                centre = HPoint(static_cast<float>(middle.x()), static_cast<float>(middle.y()),
                                static_cast<float>(middle.z()));
        }
    }
    // The target moves by the same offset as the position, which keeps the viewing direction. This
    // has to come before the position is overwritten, since the old position is needed for the
    // offset.
    copy.target =
        HPoint(copy.target.x + centre.x - copy.position.x, copy.target.y + centre.y - copy.position.y,
               copy.target.z + centre.z - copy.position.z);
    copy.position = centre;
    copy.field = field;
    FitVector(o, o.scale, w, h, field.x, field.y, copy.halfWidth, copy.halfHeight);
    copy.turn = o.mirror;
    copy.keepColours = o.colour != 0;
    // Points to a local set, so the copier may use it only during the call.
    copy.entities = &picked;
    copy.path = path;
    const VectorCopier copier = CopierSlot();
    const bool drawn = copier && copier(*view, copy);
    // Rolled back before a message can appear, so the drawing's changes are gone while the user
    // reads it.
    drawing.reject();
    if (!drawn) {
        if (path.empty())
            ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNoClipboard);
        else
            ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNotWritten, {path, std::string()});
    }
    return EvNone;
}

// Restarts only the clipboard command, and only when a prompt ended because another part became
// active. A failed drawing returns EvNone and so does not lead to a restart.
void ZVPictureCommands::OnVector(ZVPartController& controller, unsigned id) {
    int result = EvNone;
    const bool ran = controller.Run(id, [&] { result = ExportVectorClip(controller, id); });
    if (ran && id == kVectorToClipboard && result == EvDeactivate)
        if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) frame->PostCommand(id, 3);
}
