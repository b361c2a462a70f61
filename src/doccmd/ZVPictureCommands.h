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
//
// Selected entities of a viewport are drawn into a metafile (43755: a Windows metafile for a
// ".wmf" name in any case, else an enhanced metafile) or onto the clipboard (43653), fitted or at
// a scale, with the options the user sets in their dialog, starting from those the last run left
// ("Defaults": VectorClipScaleOpt, VectorClipMirror, VectorClipText, VectorClipColor,
// VectorClipClip). Whatever is changed for the drawing (texts
// left out) is undone afterwards.
#include "platform/graphics/ZVGPoint.h"
#include "platform/objstore/ptr_set_base.h"

#include <cstdint>
#include <functional>
#include <string>

class QImage;
class ZVEntity;
class ZVPartController;
class ZVPartDoc;
class ZVPartView;

class ZVPictureCommands {
public:
    static constexpr unsigned kSceneFile = 43751, kStreamFile = 43752, kHtmlPage = 43753, kPlot = 43756,
                              kCgm = 43795;
    // Filter texts of the file dialog, by output.
    static constexpr unsigned kSceneFilter = 135, kStreamFilter = 144, kHtmlFilter = 145, kPlotFilter = 148,
                              kCgmFilter = 155;
    // "The picture %1 could not be written." with the reason.
    static constexpr unsigned kNotWritten = 10479;

    static constexpr unsigned kBitmapToClipboard = 43652, kBitmapFile = 43754;
    static constexpr unsigned kImageFilter = 146, kFirstCorner = 10272, kSecondCorner = 10273,
                              kNoClipboard = 10481;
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

    static constexpr unsigned kVectorToClipboard = 43653, kVectorFile = 43755, kMetafileFilter = 147;
    // The options of the vector copy, as they are remembered between runs.
    struct VectorOptions {
        int scaleOption = 0;  // 0 fit to the picture, 1 draw at `scale`
        double scale = 0;     // not remembered: the picked view's scale at every run
        int mirror = 0;       // 0 none, 1 turned over the top, 2 turned about the up direction
        bool text = false;    // false: texts are left out
        int colour = 1;       // 0 everything black
        bool clip = false;    // true: the picture is clipped to the viewport's window
    };
    // What the window layer draws: the view's print camera (its position, target, field and up
    // vector), the part of the window the picture takes (1 the whole), the turn and colours, the
    // entities, the file (empty: the clipboard).
    struct VectorCopy {
        ZVGPoint position, target, field, up;
        float halfWidth = 1.0f, halfHeight = 1.0f;
        int turn = 0;
        bool keepColours = true;
        weak_ptr_set<ZVEntity>* entities = nullptr;
        std::string path;
    };
    // Set by the window layer (the view widget's CopyClipBoard); without it nothing can be drawn
    // and the picture is reported not written.
    using VectorCopier = std::function<bool(ZVPartView& view, const VectorCopy& copy)>;
    static void SetVectorCopier(VectorCopier copier);
    static bool HasVectorCopier();
    // The options dialog the window layer shows after the view and the entities are chosen: it
    // edits the options (the remembered ones, at the view's scale); false: cancelled, and the
    // entities are chosen again. Without one the options are taken as they are.
    using VectorOptionsAsker = std::function<bool(ZVPartDoc& doc, VectorOptions& options)>;
    static void SetVectorOptionsAsker(VectorOptionsAsker asker);
    static bool HasVectorOptionsAsker();
    // The field and scale arithmetic: the picture's print field and centre and its half sizes for
    // a view of window size W by H (viewpoint units) at `viewScale`.
    static void FitVector(const VectorOptions& options, double viewScale, double windowWidth,
                          double windowHeight, double fieldWidth, double fieldHeight, float& halfWidth,
                          float& halfHeight);

    // 0 after drawing, else the event that ended the viewport or selection prompt.
    static int ExportVectorClip(ZVPartController& controller, unsigned id);
    static void OnVector(ZVPartController& controller, unsigned id);

    static void Install();
    static void Uninstall();

    static void OnModelPicture(ZVPartController& controller, unsigned id);

    // The design file's preview picture (43690): the user picks a viewport, whose view of the part
    // is drawn small and stored in the file (ZVPartView::SaveThumbnail, which reports a failure).
    static constexpr unsigned kSaveThumbnail = 43690, kThumbnailPrompt = 10514;
    static void OnSaveThumbnail(ZVPartController& controller, unsigned id);
};
