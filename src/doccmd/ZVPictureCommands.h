#pragma once
// Pictures of a part written to files: the whole model as a scene file, a stream file, an HTML page
// with its stream file, an HP-GL or HP-GL/2 plot or a CGM file, each through the part's display
// model (HBaseModel::WriteHOOPS) with the camera of a view. The file is asked with the program's
// file dialog; a picture that could not be written is reported, and an earlier file of that name
// stays as it was.
//
// A window of a viewport drawn by the user is captured as a 24-bit picture, without the axis
// triads at the window corner, and put on the clipboard (43652) or written as a TIFF or BMP file
// (43754; the filter's second entry writes BMP).
#include <cstdint>
#include <functional>

class QImage;
class ZVPartController;
class ZVPartView;

class ZVPictureCommands {
public:
    static constexpr unsigned kSceneFile = 43751, kStreamFile = 43752, kHtmlPage = 43753, kPlot = 43756,
                              kCgm = 43795;
    // Filter texts of the file dialog, by output.
    static constexpr unsigned kSceneFilter = 135, kStreamFilter = 144, kHtmlFilter = 145, kPlotFilter = 148,
                              kCgmFilter = 155;
    // "The picture %1 could not be written." with the reason.
    static constexpr unsigned kNotWritten = 10277;

    static constexpr unsigned kBitmapToClipboard = 43652, kBitmapFile = 43754;
    static constexpr unsigned kImageFilter = 146, kFirstCorner = 10272, kSecondCorner = 10273,
                              kNoClipboard = 10278;
    // The largest capture taken: a rectangle of more pixels is refused before anything is made for it.
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 26;

    // The rectangle of two window corners in the view's pixels (left, top, width, height), in 64
    // bits; false for corners that are not finite, for no width or height and for more than
    // kMaxPixels.
    struct Rect {
        std::int64_t left = 0, top = 0, width = 0, height = 0;
    };
    static bool PixelRect(double x0, double y0, double x1, double y1, Rect& rect);

    // Captures the view's pixels in `rect` (the window layer may grab its own window); by default
    // the view is drawn off-screen at its size. The axis triads are hidden while it runs.
    using Grabber = std::function<QImage(ZVPartView& view, const Rect& rect)>;
    static void SetGrabber(Grabber grabber);
    static QImage Grab(ZVPartView& view, const Rect& rect);
    // Puts a picture on the system clipboard; false when the clipboard could not be had.
    using ClipboardWriter = std::function<bool(const QImage& image)>;
    static void SetClipboardWriter(ClipboardWriter writer);

    // Asks for the window and captures it; 0 when it ran to its end, 29 when the file dialog was
    // cancelled, else the event that ended the window prompt.
    static int ExportBitmap(ZVPartController& controller, unsigned id);
    static void OnBitmap(ZVPartController& controller, unsigned id);

    static void Install();
    static void Uninstall();

    static void OnModelPicture(ZVPartController& controller, unsigned id);
};
