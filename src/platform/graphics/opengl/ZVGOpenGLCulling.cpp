/*
 * Projects the eight corners of a box's view-space bounds to pixels and compares their extent with
 * the window grown by the margin.
 */
#include "platform/graphics/opengl/ZVGOpenGLCulling.h"

#include <algorithm>

bool ZVGOutsideView(const ZVGBox& box, const ZVGMatrix& objectToView, const ZVGProjection& projection,
                    double margin) {
    if (box.Empty()) return true;
    const ZVGBox vb = box.Transformed(objectToView);
    if (projection.Perspective() && -vb.min[2] <= projection.NearLimit()) return false;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    // The bits of k pick the corner: k = 5 (binary 101) takes max x, min y, max z.
    for (int k = 0; k < 8; ++k) {
        const double v[3] = {(k & 1) ? vb.max[0] : vb.min[0], (k & 2) ? vb.max[1] : vb.min[1],
                             (k & 4) ? vb.max[2] : vb.min[2]};
        double x, y, d;
        // One corner without a pixel position leaves the extent unknown, so the box counts as
        // visible.
        if (!projection.ProjectView(v, x, y, d)) return false;
        const double px = projection.PixelX(x), py = projection.PixelY(y);
        lo[0] = std::min(lo[0], px), hi[0] = std::max(hi[0], px);
        lo[1] = std::min(lo[1], py), hi[1] = std::max(hi[1], py);
    }
    return hi[0] < -margin || lo[0] > projection.Width() + margin || hi[1] < -margin ||
           lo[1] > projection.Height() + margin;
}
