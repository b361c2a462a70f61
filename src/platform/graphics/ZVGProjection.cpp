/*
 * Maps points between world space and a window for one camera, perspective or orthographic. Make
 * checks the input and derives the matrices, half field sizes and scales once; the other methods
 * only read them. Project goes through view space to window units, and ToWorld runs the same steps
 * backwards.
 */
#include "platform/graphics/ZVGProjection.h"

#include <cmath>

std::optional<ZVGProjection> ZVGProjection::Make(const ZVGCamera& camera, int width, int height)
{
    ZVGProjection p;
    // Written as negated tests so that a NaN field size is refused too.
    if (width <= 0 || height <= 0 || !(camera.fieldWidth > 0) || !(camera.fieldHeight > 0)) return std::nullopt;
    if (!camera.ViewMatrix(p.view_)) return std::nullopt;
    p.inverse_ = p.view_.Inverse().value_or(ZVGMatrix());
    p.perspective_ = camera.perspective;
    p.width_ = width;
    p.height_ = height;
    const ZVGPoint d = camera.target - camera.position;
    p.distance_ = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    p.near_ = p.distance_ * 1e-3;
    // Keep the field's aspect; the window's longer side sees more.
    const double fieldAspect = double(camera.fieldWidth) / camera.fieldHeight;
    const double windowAspect = double(width) / height;
    p.halfW_ = camera.fieldWidth / 2.0;
    p.halfH_ = camera.fieldHeight / 2.0;
    if (windowAspect > fieldAspect) {
        // A square field in a 2000 x 1000 window gives scaleX_ 0.5, so window x runs from -2 to 2
        // across the width while y keeps -1 to 1.
        p.scaleX_ = fieldAspect / windowAspect;
        p.scaleY_ = 1.0;
    } else {
        p.scaleX_ = 1.0;
        p.scaleY_ = windowAspect / fieldAspect;
    }
    p.unitsPerPixel_ = 2.0 / (p.scaleY_ * height);
    return p;
}

bool ZVGProjection::ProjectView(const double v[3], double& x, double& y, double& depth) const
{
    depth = -v[2];
    if (perspective_) {
        if (depth <= near_) return false;
        // At the target's distance s is 1, twice as far it is 0.5. The near test above keeps the
        // divisor positive.
        const double s = distance_ / depth;
        x = v[0] * s / halfW_;
        y = v[1] * s / halfH_;
    } else {
        x = v[0] / halfW_;
        y = v[1] / halfH_;
    }
    return true;
}

bool ZVGProjection::Project(const double world[3], double& x, double& y, double& depth) const
{
    double v[3];
    // Apply takes a non-const pointer but only reads its input, so the cast leaves `world`
    // unchanged.
    view_.Apply(const_cast<double*>(world), v);
    return ProjectView(v, x, y, depth);
}

ZVGPoint ZVGProjection::ToWorld(double x, double y, double depth) const
{
    double v[3];
    const double s = perspective_ ? depth / distance_ : 1.0;
    v[0] = x * halfW_ * s;
    v[1] = y * halfH_ * s;
    v[2] = -depth;
    double w[3];
    inverse_.Apply(v, w);
    return ZVGPoint::FromDoubles(w[0], w[1], w[2]);
}

bool ZVGProjection::LinearPixelMap(const ZVGMatrix& vm, double rows[3][4]) const
{
    // Perspective or a projective last row needs a division per point, which linear rows cannot
    // express.
    if (perspective_ || vm.At(3, 0) != 0 || vm.At(3, 1) != 0 || vm.At(3, 2) != 0 || vm.At(3, 3) != 1) return false;
    // These fold the division by the half field and PixelX/PixelY into one factor per axis; ky is
    // negative because pixel rows count downwards.
    const double kx = scaleX_ * 0.5 * width_ / halfW_, ky = -scaleY_ * 0.5 * height_ / halfH_;
    for (int j = 0; j < 4; ++j) {
        rows[0][j] = kx * vm.At(0, j);
        rows[1][j] = ky * vm.At(1, j);
        rows[2][j] = -vm.At(2, j);
    }
    rows[0][3] += 0.5 * width_;
    rows[1][3] += 0.5 * height_;
    return true;
}
