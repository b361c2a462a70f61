/*
 * Prints a scene onto a painter's page or into a PDF file. PrintPdf sets up the file, writer and
 * painter and hands the page to PrintPage, which works out the plot area, the camera and a picture
 * resolution that fits in memory, then renders the scene through a temporary segment. That segment
 * names callbacks which Register must already have defined in the same database; during rendering
 * they call MapRendition to apply the configuration's colours, widths and dashes. The callbacks
 * find the configuration and resolution in file-level variables, so only one page can be rendered
 * at a time.
 */
#include "display/ZVPrintDriver.h"

#include "display/ZVPrintMapping.h"
#include "display/ZVUserIndex.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGVectorRenderer.h"
#include "services/ZVReplacingFile.h"

#include <QFont>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>

ZVPrintConfig ZVPrintDriver::s_PrintConfig;

namespace {

// The faces' picture, its depths and layers, and the copy the device takes of the picture.
constexpr int kImageBytesPerPixel = 16;

// The page being printed, for the callbacks; null outside PrintPage.
const ZVPrintConfig* s_config = nullptr;
// The resolution of the rendered picture, which can be lower than the page's.
double s_dpi = 0;

// Sets the callbacks' state for one rendering and clears it on every way out of the scope. It
// keeps a pointer, so the configuration must outlive it, and it must not be nested: the inner one
// would clear the state of the outer.
class ActivePrint {
public:
    ActivePrint(const ZVPrintConfig& config, double dpi) {
        s_config = &config;
        s_dpi = dpi;
    }
    ~ActivePrint() {
        s_config = nullptr;
        s_dpi = 0;
    }
    ActivePrint(const ActivePrint&) = delete;
    ActivePrint& operator=(const ActivePrint&) = delete;
};

// Keeps an absent index apart from a stored 0, because 0 is a real value for the style and absence
// is what makes the callers fall back to the next index.
std::optional<long long> Index(const ZVGRendition& r, int index) {
    const std::optional<ZVGUserValue> v = r.UserIndex(index);
    return v ? std::optional<long long>(v->AsInt()) : std::nullopt;
}

// Outside a page the callback returns true and leaves the rendition alone, so ordinary drawing is
// unaffected by it.
ZVGCallback Mapper(ZVPrintDriver::Stage stage) {
    return [stage](ZVGCallbackContext& ctx) {
        return s_config == nullptr || ZVPrintDriver::MapRendition(ctx.rendition, stage, *s_config, s_dpi);
    };
}

// The PDF writer's output straight into a file written whole: nothing reaches the target's name
// until Commit, and the first failure is kept for it.
class ReplacingDevice : public QIODevice {
public:
    explicit ReplacingDevice(ZVReplacingFile& file) : file_(file) {}
    // Sequential, since the file takes bytes only in order and offers no seeking here.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 n) override {
        if (n < 0 || !file_.Write(data, static_cast<std::size_t>(n))) return -1;
        return n;
    }

private:
    ZVReplacingFile& file_;
};

// Red is the lowest byte: 0x000080FF gives red 255/255 = 1, green 128/255, about 0.5, and blue 0.
ZVGRgb RgbOf(std::uint32_t c) {
    return {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f};
}

}  // namespace

void ZVPrintDriver::Register(ZVGraphicsDB& db) {
    db.DefineCallbackName("PrintLine", Mapper(Stage::Line));
    db.DefineCallbackName("PrintPoint", Mapper(Stage::Marker));
    db.DefineCallbackName("PrintText", Mapper(Stage::Text));
}

// Returns false for an entity marked as not printed. Otherwise the part reference's pen, colour,
// width and style are looked up along with the entity's own, colour is applied at every stage, and
// width and dashes only to lines. Widths and dashes come out in pixels at the given dpi, so that
// must be the resolution actually rendered at.
bool ZVPrintDriver::MapRendition(ZVGRendition& r, Stage stage, const ZVPrintConfig& config, double dpi) {
    if (Index(r, ZVUserIndex::kNotPrinted).value_or(0) == 1) return false;
    const int pen = ZVPrintMapping::PenOf(Index(r, ZVUserIndex::kPartRefPen), Index(r, ZVUserIndex::kPen));
    const int colour =
        ZVPrintMapping::ColorIndexOf(Index(r, ZVUserIndex::kPartRefColor), Index(r, ZVUserIndex::kColor));
    std::optional<long long> width = Index(r, ZVUserIndex::kPartRefWidth);
    if (!width) width = Index(r, ZVUserIndex::kWidth);
    const ZVPrintMapping::Attrib a = ZVPrintMapping::PrintAttrib(config, pen, colour, width.value_or(0), dpi);
    if (a.color) {
        const ZVGRgb rgb = RgbOf(*a.color);
        for (zvg::Channel c : {zvg::kLines, zvg::kEdges, zvg::kMarkers, zvg::kText})
            r.color[c] = ZVGColorValue::Rgb(rgb.r, rgb.g, rgb.b);
    }
    if (stage != Stage::Line) return true;
    // A width of 0 means no override, and the weight already in the rendition stays.
    if (a.width > 0) r.lineWeight = r.edgeWeight = static_cast<float>(a.width);
    std::optional<long long> style = Index(r, ZVUserIndex::kPartRefStyle);
    if (!style) style = Index(r, ZVUserIndex::kStyle);
    std::optional<ZVPrintMapping::Dash> dash;
    // An empty optional never equals a number, so an entity without any style is not taken for
    // style 0 and keeps its present pattern.
    if (style == 0) dash = ZVPrintMapping::Dash::Dashed;
    if (style == 3) dash = ZVPrintMapping::Dash::Center;
    if (style == 4) dash = ZVPrintMapping::Dash::Phantom;
    if (dash) {
        const std::vector<std::uint16_t> counts =
            ZVPrintMapping::DashPattern(config, *dash, pen, colour, dpi);
        r.pixelDashes = std::make_shared<const std::vector<double>>(counts.begin(), counts.end());
    }
    return true;
}

// Turns the configured region and offsets into page pixels. On a 3300 by 2550 page at 300 dpi, a
// region of 8 by 10 inches offset by 0.5 both ways starts at 150, 150; its width is 2400, and its
// height of 3000 is cut to 2550 - 150 = 2400.
ZVPrintDriver::Area ZVPrintDriver::PlotArea(const Page& page, const ZVPrintConfig& config) {
    Area area{0, 0, page.width, page.height};
    if (!(page.dpi > 0)) return area;
    auto pixels = [&](double inches) {
        const double p = inches * page.dpi;
        // Converting a double beyond the range of int is undefined, so the value is limited first;
        // a non-finite one counts as 0. Fractions are dropped.
        return std::isfinite(p) ? static_cast<int>(std::clamp(p, -1e9, 1e9)) : 0;
    };
    if (config.Region == 1 && config.SizeX > 0 && config.SizeY > 0) {
        area.width = pixels(config.SizeX);
        area.height = pixels(config.SizeY);
    }
    area.x = pixels(config.OffsetX);
    area.y = pixels(config.OffsetY);
    // Kept on the page: what would fall off it is not plotted.
    area.x = std::clamp(area.x, 0, std::max(0, page.width - 1));
    area.y = std::clamp(area.y, 0, std::max(0, page.height - 1));
    // The size is limited after the origin because the room left depends on it. At least one pixel
    // remains, even when the offset lies beyond the page.
    area.width = std::clamp(area.width, 1, std::max(1, page.width - area.x));
    area.height = std::clamp(area.height, 1, std::max(1, page.height - area.y));
    return area;
}

// Enlarges one side of the field to the area's aspect, so nothing in the view is cut off or
// distorted. For an area of 3000 by 2000 (aspect 1.5), a 10 by 10 field becomes 15 by 10, and a 20
// by 10 field becomes 20 by 13.33.
ZVGCamera ZVPrintDriver::FitCamera(const ZVGCamera& camera, const Area& area) {
    ZVGCamera fitted = camera;
    if (area.width <= 0 || area.height <= 0 || !(camera.fieldWidth > 0) || !(camera.fieldHeight > 0))
        return fitted;
    const double aspect = static_cast<double>(area.width) / area.height;
    if (camera.fieldWidth / camera.fieldHeight < aspect)
        fitted.fieldWidth = static_cast<float>(camera.fieldHeight * aspect);
    else
        fitted.fieldHeight = static_cast<float>(camera.fieldWidth / aspect);
    return fitted;
}

// Sizes the field so that one paper inch shows unitsPerInch / Keyin drawing units. With 3000
// pixels at 300 dpi, a scale of 0.5 and 25.4 units per inch, the width is 10 / 0.5 * 25.4 = 508
// units before calibration. Any unusable input falls back to the fitted view.
ZVGCamera ZVPrintDriver::ScaledCamera(const ZVGCamera& camera, const Area& area, double dpi,
                                      const ZVPrintConfig& config, double unitsPerInch) {
    const double scale = config.Keyin;
    if (!(scale > 0) || !std::isfinite(scale) || !(unitsPerInch > 0) || !std::isfinite(unitsPerInch) ||
        !(dpi > 0) || area.width <= 0 || area.height <= 0)
        return FitCamera(camera, area);
    // A calibration pair that gives zero, a negative or a non-finite ratio counts as uncalibrated.
    // A ratio above 1, where the print came out too large, enlarges the field and so shrinks the
    // drawing.
    auto ratio = [](double printed, double geometry) {
        const double r = printed / geometry;
        return std::isfinite(r) && r > 0 ? r : 1.0;
    };
    const bool portrait = area.height > area.width;
    const double calX =
        portrait ? ratio(config.PrintedPX, config.GeometryX) : ratio(config.PrintedLX, config.GeometryY);
    const double calY =
        portrait ? ratio(config.PrintedPY, config.GeometryY) : ratio(config.PrintedLY, config.GeometryX);
    const double w = area.width / dpi / scale * unitsPerInch * calX;
    const double h = area.height / dpi / scale * unitsPerInch * calY;
    // The upper limit keeps the later conversion to float within range.
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0) || w > 1e30 || h > 1e30)
        return FitCamera(camera, area);
    ZVGCamera scaled = camera;
    scaled.fieldWidth = static_cast<float>(w);
    scaled.fieldHeight = static_cast<float>(h);
    return scaled;
}

bool ZVPrintDriver::PrintPage(QPainter& painter, const Page& page, ZVGraphicsDB& db, ZVGKey scene,
                              const ZVGCamera& camera, const ZVPrintConfig& config, const StampLines* stamp,
                              double unitsPerInch) {
    if (page.width <= 0 || page.height <= 0 || !(page.dpi > 0)) return false;
    // The scene is drawn through a scratch segment of its own that names the print callbacks.
    ZVGKey scratch = kZVGNoKey;
    {
        // The inner block closes the segment before it is rendered. Output kind and callbacks are
        // set on this segment, so the scene's own segment is not edited.
        ZVGOpenSegment open(db, "/zolven print");
        scratch = open.Key();
        if (scratch == kZVGFailed || scratch == kZVGNoKey) return false;
        db.IncludeSegmentByKey(scene);
        db.SetUserIndex(ZVUserIndex::kOutputKind, ZVGUserValue::Int(ZVUserIndex::kOutputPrint));
        db.SetCallback(
            "draw dc polylines = PrintLine, draw dc edges = PrintLine, draw dc markers = PrintPoint, "
            "draw dc text = PrintText");
    }
    const Area area = PlotArea(page, config);
    const ZVGCamera printed = config.Scale == 1 && unitsPerInch > 0
                                  ? ScaledCamera(camera, area, page.dpi, config, unitsPerInch)
                                  : FitCamera(camera, area);
    // The back end draws at the picture's resolution: at a coarser one the painter scales it up,
    // and widths and dashes are mapped at that resolution so that they come out the same.
    const double imageDpi = ImageDpi(area.width / page.dpi, area.height / page.dpi, page.dpi,
                                     page.memory > 0 ? page.memory : AvailableMemory(), kImageBytesPerPixel);
    // Page pixels per picture pixel. With a 600 dpi page and a 300 dpi picture it is 2, and an
    // area 4800 pixels wide is rendered 2400 wide.
    const double shrink = page.dpi / imageDpi;
    bool drawn = false;
    {
        ActivePrint active(config, imageDpi);
        painter.save();
        // The clip is set before the transforms and is therefore in page pixels. Translating
        // before scaling keeps the area's origin from being multiplied by the shrink factor.
        painter.setClipRect(area.x, area.y, area.width, area.height);
        painter.translate(area.x, area.y);
        painter.scale(shrink, shrink);
        // Rounded up so that the picture covers the area's last partial pixel; the clip removes
        // the excess.
        const int width = std::max(1, static_cast<int>(std::ceil(area.width / shrink)));
        const int height = std::max(1, static_cast<int>(std::ceil(area.height / shrink)));
        ZVGVectorRenderer renderer(painter, width, height);
        renderer.SetPictureOnlyWithFaces(true);
        // Without FastPrint the faces go out as polygons rather than as a picture.
        renderer.SetFacesAsPolygons(!config.FastPrint);
        drawn = renderer.Render(db, scratch, printed);
        painter.restore();
    }
    // Deleted whether or not the rendering succeeded, so no scratch segment is left in the
    // database.
    db.DeleteByKey(scratch);
    // Drawn after the painter is restored, so the stamp is placed on the whole page and not
    // clipped to the plot area.
    if (drawn && stamp) DrawStamp(painter, page, config, *stamp);
    return drawn;
}

// Places up to six lines, skipping empty ones. Each position is a point on the page, and the
// alignment says which edge of the text touches it.
void ZVPrintDriver::DrawStamp(QPainter& painter, const Page& page, const ZVPrintConfig& config,
                              const StampLines& lines) {
    QFont font(QString::fromStdString(config.StampFont));
    font.setPointSizeF(std::clamp(config.StampSize, 1, 1000));
    painter.save();
    painter.setFont(font);
    const ZVGRgb rgb = RgbOf(config.StampColor);
    painter.setPen(QColor::fromRgbF(rgb.r, rgb.g, rgb.b));
    const double w = page.width, h = page.height;
    for (int i = 0; i < 6; ++i) {
        if (lines[i].empty()) continue;
        const ZVPrintMapping::StampPlace at =
            ZVPrintMapping::StampPosition(i, config.StampLROffset, config.StampTBOffset);
        // The stamp's square runs -1..1 across the page with positive x on the left.
        const double px = (1.0 - at.x) / 2.0 * w, py = (1.0 - at.y) / 2.0 * h;
        int flags = Qt::TextDontClip;
        // The box is as large as the page and is shifted until the wanted edge lies on the point.
        // For right-aligned text at px = 2400 on a page 2400 wide, the box moves to 0 and its
        // right edge falls on 2400.
        QRectF box(px, py, w, h);
        switch (at.alignment[0]) {
            case '<':
                flags |= Qt::AlignLeft;
                break;
            case '>':
                flags |= Qt::AlignRight, box.moveLeft(px - w);
                break;
            default:
                flags |= Qt::AlignHCenter, box.moveLeft(px - w / 2);
                break;
        }
        // Here the point is the text's bottom edge, so the box moves up by its full height.
        if (at.alignment[1] == 'v') {
            flags |= Qt::AlignBottom;
            box.moveTop(py - h);
        } else {
            flags |= Qt::AlignTop;
        }
        painter.drawText(box, flags,
                         QString::fromUtf8(lines[i].data(), static_cast<qsizetype>(lines[i].size())));
    }
    painter.restore();
}

// Halves the resolution until the picture fits in the available memory. At 600 dpi, 10 by 8 inches
// with 16 bytes per pixel needs 6000 * 4800 * 16 = 460.8 million bytes; with 256 MiB available it
// drops to 300 dpi, which needs 115.2 million. It stops at 1 dpi even if that does not fit.
double ZVPrintDriver::ImageDpi(double widthInches, double heightInches, double dpi,
                               std::uint64_t availableBytes, int bytesPerPixel) {
    if (!(dpi > 0) || !std::isfinite(dpi)) return 1;
    const double available = static_cast<double>(availableBytes);
    while (dpi > 1) {
        const double pixels = std::floor(widthInches * dpi) * std::floor(heightInches * dpi);
        if (pixels * std::max(1, bytesPerPixel) <= available) break;
        dpi = std::max(1.0, dpi / 2);
    }
    return dpi;
}

std::uint64_t ZVPrintDriver::AvailableMemory() {
    // Physical pages free at this moment, so the same page may be rendered at another resolution
    // on another run.
    const long pages = ::sysconf(_SC_AVPHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return 256u << 20;  // unknown: a modest amount
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

ZVStatus ZVPrintDriver::PrintPdf(const std::string& path, const QPageSize& paper, const ZVPrintConfig& config,
                                 ZVGraphicsDB& db, ZVGKey scene, const ZVGCamera& camera,
                                 const StampLines* stamp, double dpi, double unitsPerInch) {
    if (path.empty()) return ZVError{kZVInvalid, "no file was named for the print"};
    if (!paper.isValid()) return ZVError{kZVInvalid, "the paper size is not known"};
    // Only 1 gives landscape; both 0 and 2 give portrait here.
    const QPageLayout::Orientation turn =
        config.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QPageLayout layout(paper, turn, QMarginsF(0, 0, 0, 0));
    // The writer takes a whole number, so anything below 1 would become 0. The negated test also
    // catches NaN.
    if (!(dpi >= 1) || !std::isfinite(dpi))
        return ZVError{kZVInvalid, "the print's resolution is not usable"};

    ZVReplacingFile file;
    if (ZVStatus open = file.Open(path); !open) return open;
    ReplacingDevice device(file);
    if (!device.open(QIODevice::WriteOnly)) return ZVError{kZVInvalid, "the print could not be started"};
    bool drawn = false;
    {
        // The writer and painter live in this block so that both are gone before the device is
        // closed and the file committed.
        QPdfWriter pdf(&device);
        pdf.setResolution(static_cast<int>(dpi));
        pdf.setPageLayout(layout);
        pdf.setCreator("Zolven");
        QPainter painter;
        if (!painter.begin(&pdf)) return ZVError{kZVInvalid, "the print could not be started"};
        // Without this hint the PDF engine may store the faces' picture with lossy compression.
        painter.setRenderHint(QPainter::LosslessImageRendering, true);
        // Size and resolution are read back from the writer, because the fraction of dpi was
        // dropped and the layout decides the pixel size.
        const Page page{pdf.width(), pdf.height(), static_cast<double>(pdf.resolution())};
        drawn = PrintPage(painter, page, db, scene, camera, config, stamp, unitsPerInch);
        painter.end();
    }
    device.close();
    // An unfinished file goes with `file`; the target stays as it was.
    if (!drawn) return ZVError{kZVInvalid, "nothing could be printed (an empty scene or an unusable view)"};
    return file.Commit();
}
