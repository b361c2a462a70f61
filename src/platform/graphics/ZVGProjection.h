#pragma once
// World -> window mapping of one camera for a window of a given size: window coordinates run
// from -1 to 1 across the shorter side's field and further along the longer side, y up.
// Depth is the distance in front of the camera along its view direction.
#include "platform/graphics/ZVGCamera.h"

#include <optional>

class ZVGProjection {
public:
    // Nothing when the camera is degenerate or the window has no pixels.
    static std::optional<ZVGProjection> Make(const ZVGCamera& camera, int width, int height);

    // False for a point at or behind the near limit of a perspective camera.
    bool Project(const double world[3], double& x, double& y, double& depth) const;
    bool ProjectView(const double view[3], double& x, double& y, double& depth) const;
    // The world point at window coordinates (x, y) and the given depth in front of the camera;
    // depth 0 of a perspective camera is its position. Inverse of Project.
    ZVGPoint ToWorld(double x, double y, double depth) const;
    const ZVGMatrix& View() const { return view_; }
    bool Perspective() const { return perspective_; }
    double NearLimit() const { return near_; }
    // For an orthographic camera and an affine object -> view matrix: pixel x, pixel y and depth as
    // linear functions of object coordinates (rows of 4: x, y, z, constant). False otherwise.
    bool LinearPixelMap(const ZVGMatrix& objectToView, double rows[3][4]) const;
    // Window units (-1..1 across the field) per pixel.
    double UnitsPerPixel() const { return unitsPerPixel_; }
    // Window coordinates -> pixels of the window (origin top left).
    double PixelX(double x) const { return (x * scaleX_ + 1.0) * 0.5 * width_; }
    double PixelY(double y) const { return (1.0 - y * scaleY_) * 0.5 * height_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    ZVGMatrix view_;
    ZVGMatrix inverse_;
    bool perspective_ = false;
    double halfW_ = 1.0, halfH_ = 1.0;  // field half sizes (window unit 1 at the target)
    double distance_ = 1.0;
    double near_ = 0.0;
    double scaleX_ = 1.0, scaleY_ = 1.0;  // window units -> -1..1 of the pixel grid
    double unitsPerPixel_ = 0.01;
    int width_ = 1, height_ = 1;
};
