#pragma once
// The print driver of the display layer: a scene drawn onto a printer's page (any QPainter on a
// paged device: a QPrinter, a PDF writer) by the vector back end, through a scratch segment that
// includes the scene and names the print callbacks for the back end's "draw dc" stages. The
// callbacks map each item's pen, colour, width and line style by the print configuration; the plot
// stamp goes on last, in the page's corners and edge centres. The page is painted once.
#include "display/ZVPrintConfig.h"
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGKey.h"

#include <array>
#include <cstdint>
#include <string>

class QPainter;
class QPageSize;
class ZVGraphicsDB;
struct ZVGRendition;

class ZVPrintDriver {
public:
    // The configuration that printing uses: the print setup loads the chosen one into it.
    static ZVPrintConfig s_PrintConfig;

    using StampLines = std::array<std::string, 6>;

    // Defines the print callbacks "PrintLine", "PrintPoint" and "PrintText" on the database.
    static void Register(ZVGraphicsDB& db);

    // What the print callbacks do to an item's rendition at a printer of `dpi` dots per inch: its
    // colour, weight and dashes as the configuration maps them. False leaves the item out (a note
    // that is not to be printed).
    enum class Stage { Line, Marker, Text };
    static bool MapRendition(ZVGRendition& r, Stage stage, const ZVPrintConfig& config, double dpi);

    // The page as the painter's window: width and height in device pixels at `dpi`.
    struct Page {
        int width = 0, height = 0;
        double dpi = 0;
        // What the faces' picture may take; 0: the memory the system has free when printing.
        std::uint64_t memory = 0;
    };
    // Where the plotted area lies on the page in device pixels: the whole page, or SizeX by SizeY
    // inches with Region 1, shifted by the offsets and kept on the page.
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };
    static Area PlotArea(const Page& page, const ZVPrintConfig& config);
    // The camera widened across or along so that its field has the area's proportions (the scale
    // that fits the camera's field into the area).
    static ZVGCamera FitCamera(const ZVGCamera& camera, const Area& area);
    // The camera of a keyed-in scale (Scale 1): the area's size on paper over Keyin, in document
    // units (`unitsPerInch` of them an inch), corrected by the calibration of the paper's
    // orientation; the target stays. The fitted camera when the scale or the units are unusable.
    static ZVGCamera ScaledCamera(const ZVGCamera& camera, const Area& area, double dpi,
                                  const ZVPrintConfig& config, double unitsPerInch);

    // Draws `scene` through `camera` onto the painter, then the stamp lines when `stamp` is given.
    // The camera is fitted to the plot area, or scaled as keyed in when the configuration says so
    // and `unitsPerInch` (document units of an inch) is given. The faces' picture is made at the
    // page's resolution, halved while it would not fit in memory. False when nothing was drawn.
    static bool PrintPage(QPainter& painter, const Page& page, ZVGraphicsDB& db, ZVGKey scene,
                          const ZVGCamera& camera, const ZVPrintConfig& config, const StampLines* stamp,
                          double unitsPerInch = 0);
    static void DrawStamp(QPainter& painter, const Page& page, const ZVPrintConfig& config,
                          const StampLines& lines);

    // The resolution an image pass of a page of `widthInches` x `heightInches` takes: `dpi`, halved
    // while the picture would need more than `availableBytes` at 6 bytes a pixel (never below 1).
    static double ImageDpi(double widthInches, double heightInches, double dpi, std::uint64_t availableBytes,
                           int bytesPerPixel = 6);
    // The memory the system has free now.
    static std::uint64_t AvailableMemory();

    // One page into a PDF file at `path`, on `paper` turned as the configuration says, written
    // whole: a failure leaves an earlier file there as it was. The error names the reason.
    static ZVStatus PrintPdf(const std::string& path, const QPageSize& paper, const ZVPrintConfig& config,
                             ZVGraphicsDB& db, ZVGKey scene, const ZVGCamera& camera, const StampLines* stamp,
                             double dpi = 200, double unitsPerInch = 0);
};
