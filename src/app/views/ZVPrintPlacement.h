#pragma once
// Where a print from a part view lands, as plain arithmetic in the view's display coordinates (the
// caller takes points through the display matrix): the area that is printed, the paper's field
// over the model, the paper placed by a picked point and the anchor, and the printed window,
// scale, offset and physical size handed to the print driver.
#include <optional>

class ZVPrintPlacement {
public:
    struct Point {
        double x = 0, y = 0;
    };
    struct Rect {
        double left = 0, bottom = 0, right = 0, top = 0;
    };
    // The printed area: the extents (centre and size) clipped to the view window; the whole window
    // when nothing is displayed (both sizes below 1e-8).
    struct Area {
        Point centre;
        double width = 0, height = 0;
    };
    static Area PrintedArea(const Rect& window, const Point& extentsCentre, double extentsWidth,
                            double extentsHeight);

    // The paper over the model in document units: its size in inches over the print scale, times
    // the document units of an inch.
    static Point PaperField(double scale, double paperWidthInches, double paperHeightInches,
                            double unitsPerInch);

    // The paper placed: by the picked point at its anchor (0 top-left .. 8 bottom-right), or centred
    // on the area's centre when the user accepted without a point. `centre` moves with the paper.
    static Rect Place(Point& centre, const Point& field, const std::optional<Point>& picked, int anchor);

    // The same in the world, for a camera looking any way: the paper's centre is the print
    // camera's target. `target`, `position` and `up` are the camera's; `picked` is taken onto the
    // screen's axes through the camera, placed there by the anchor, and the target moves in the
    // plane across the line of sight, so the paper lies where it was shown whatever the direction.
    // Without a point, or with a camera that has no direction, the target stays.
    struct Vec {
        double x = 0, y = 0, z = 0;
    };
    static Vec PlaceTarget(const Vec& target, const Vec& position, const Vec& up, const Point& field,
                           const std::optional<Vec>& picked, int anchor);

    struct Result {
        Rect window;                      // the printed window
        Point targetShift;                // added to the print camera's target and position
        double scaleX = 0, scaleY = 0;    // device pixels per document unit (y negative)
        double offsetX = 0, offsetY = 0;  // device pixels
        double sizeCmX = 0, sizeCmY = 0;  // the physical print size
        Point field;                      // the paper field after calibration and widening
    };
    struct Paper {
        double scale = 1;  // paper length per model length
        double widthInches = 0, heightInches = 0;
        double pixelsWide = 0, pixelsHigh = 0;  // printable area in device pixels
        double calibrationX = 1, calibrationY = 1;
        double dpi = 0;
        double offsetXInches = 0, offsetYInches = 0;
        bool fitted = true;  // Scale 0
    };
    // The final step: `window` (as placed) clipped to the view window and to the paper field around
    // the target after the offsets; the scale and offsets in device pixels; the physical size with
    // the calibration; a fitted print's field widened by two printer pixels.
    static Result Finish(Rect window, const Rect& viewWindow, const Point& centre, Point field,
                         const Paper& paper, double unitsPerInch);
};
