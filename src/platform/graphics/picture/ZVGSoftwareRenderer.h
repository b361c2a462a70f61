#pragma once
// The deterministic software back end: a z-buffer of our own drawing into a QImage. Hidden
// surfaces are resolved per pixel, so intersecting shells cut each other exactly; edges and lines
// win over the faces they lie on. Subwindows (the corner axis windows) draw after the views they
// lie in and over them, each resolving its own hidden surfaces. Text needs a QGuiApplication
// (fonts) and is left out without one.
#include "platform/graphics/ZVGRenderStyle.h"
#include "platform/graphics/picture/ZVGPictureScene.h"
#include "platform/graphics/picture/ZVGRenderer.h"
#include "platform/graphics/picture/ZVGShadowMap.h"

#include <QImage>

#include <vector>

class ZVGSoftwareRenderer : public ZVGRenderer {
public:
    ZVGSoftwareRenderer(int width, int height);

    bool Render(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera) override;
    // The scene the last Render collected, kept for the next: a caller may collect it (and aim
    // it) itself and then draw it with Draw.
    ZVGPictureScene& Scene() { return scene_; }
    // Draws the kept scene as Render draws what it collects.
    void Draw();
    // Faces only, for the vector back end: the image holds the background and the faces, the
    // depth buffer what lines and markers are tested against.
    bool RenderFaces(const ZVGPictureScene& scene);

    const QImage& Image() const { return image_; }
    // Window depth per pixel (0 near .. 1 far; 2 where nothing was drawn).
    const std::vector<float>& Depth() const { return depth_; }
    float DepthAt(int x, int y) const;
    // The layer (ZVGSceneView::layer) of what was drawn last at a pixel: a later layer hides what
    // an earlier one drew there, whatever the depths. 0 outside the picture.
    int LayerAt(int x, int y) const;
    // Lines (and edges) drawn in the last Render: what the benchmarks count.
    size_t LinesDrawn() const { return linesDrawn_; }

private:
    // Makes every pixel the background again, empty in depth and layer. The pixels drawn since the
    // last clear are listed while they are few: only those are put back then, as long as the
    // background is the same.
    void Clear(ZVGRgb background);
    // Lists pixel `i` (y * width + x) as drawn. A pixel drawn again is listed again (putting it
    // back twice does no harm): a write and a step, where a test of whether it was listed cost
    // a read and a branch for every pixel drawn.
    void Drawn(size_t i)
    {
        if (drawnCount_ < drawn_.size())
            drawn_[drawnCount_++] = static_cast<uint32_t>(i);
        else
            drawnAll_ = true;
    }
    // Makes the view's pixels the ones drawn into and its layer the current one; paints its
    // background when it has one.
    void BeginView(const ZVGSceneView& view);
    // Whether something at depth z may draw over the pixel, by layer and then by depth.
    bool Wins(size_t pixel, double z, double tolerance) const
    {
        return layer_[pixel] < currentLayer_ || (layer_[pixel] == currentLayer_ && z <= depth_[pixel] + tolerance);
    }
    void DrawFaces(const ZVGPictureScene& scene, const ZVGSceneItem& item);
    // The faces of one view: opaque ones, then those that let light through, farthest first.
    void DrawAllFaces(const ZVGPictureScene& scene, int view);
    // A shell with vertex parameters whose face colour names a defined image: the image mapped
    // by the parameters, unlit, so that a picture shows its own colours. False when the item is
    // not such a shell (it is then drawn as usual).
    bool DrawTexturedFaces(const ZVGPictureScene& scene, const ZVGSceneItem& item);
    // uv: each corner's u, v and its weight across the screen (1 / depth in perspective, else 1).
    void TexturedTriangle(const ZVGWindowPoint v[3], const double uv[3][3], const ZVGGeometry& image, double bias);
    // With `hidden`, only the parts of lines and edges that faces hide, for renditions whose
    // hidden-line options draw them: dimmed, in the hidden-line pattern, leaving depth alone.
    void DrawLines(const ZVGPictureScene& scene, const ZVGSceneItem& item, bool hidden = false);
    const ZVGRenderStyle& StyleOf(const ZVGRendition& r);
    void DrawMarkers(const ZVGPictureScene& scene, const ZVGSceneItem& item);
    void DrawImage(const ZVGPictureScene& scene, const ZVGSceneItem& item);
    void DrawText(const ZVGPictureScene& scene, const ZVGSceneItem& item);
    // Lighting per pixel, for local and spot lights whose light changes across a face.
    struct PixelLighting {
        const ZVGPictureScene* scene;
        const ZVGRendition* rendition;
        double point[3][3];   // world positions of the corners
        double normal[3][3];  // world normals of the corners
        // With shadows: the corners' lighting without the shadowing light, and that light's share.
        const ZVGShadowMap* shadows = nullptr;
        double base[3] = {0, 0, 0};
        double sun[3] = {0, 0, 0};
    };
    void Triangle(const ZVGWindowPoint v[3], const double shade[3], ZVGRgb color, double bias,
                  const PixelLighting* lighting = nullptr);
    // Returns the pattern position at the end of the segment.
    double Segment(ZVGWindowPoint a, ZVGWindowPoint b, uint32_t argb, double weight, const std::vector<double>& dashes,
                   double patternPos);
    // A thin continuous line across or down the window at one depth, sampled from t0 to t1 in
    // `steps`, as a run of pixels: the pixels the sampling would have drawn. False for any other line.
    bool Span(const ZVGWindowPoint& a, const ZVGWindowPoint& b, double t0, double t1, int steps, uint32_t argb);
    void Plot(int x, int y, double z, uint32_t argb, int size);
    void SetClip(const ZVGPictureScene& scene, const ZVGRendition& r);  // the item's clip in pixels
    bool Clipped(double px, double py) const;
    void MarkerSymbol(double x, double y, double z, const std::string& symbol, double wide, double high, uint32_t argb);

    ZVGPictureScene scene_;  // of the last Render
    QImage image_;
    // The share of light the faces being drawn let through (0 opaque): they blend and hide nothing.
    double transmission_ = 0;
    // The highlight of each corner of the triangle being drawn, and its colour; null: none.
    const double* shine_ = nullptr;
    // The colours at a triangle's three corners, blended across it instead of its one colour.
    const ZVGRgb* cornerColors_ = nullptr;
    ZVGRgb specular_;
    std::vector<float> depth_;
    std::vector<uint8_t> layer_;
    // Room for the pixels drawn since the last clear, an eighth of the picture's: past that a
    // clear puts back every pixel. The first drawnCount_ are listed.
    std::vector<uint32_t> drawn_;
    size_t drawnCount_ = 0;
    bool drawnAll_ = true;  // too many to list, or drawn unlisted: all are cleared
    uint32_t clearedArgb_ = 0;         // the background of the last clear
    uint8_t currentLayer_ = 0;  // of the view being drawn
    int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;  // the view's pixels: [x0_, x1_) x [y0_, y1_)
    int width_, height_;
    size_t linesDrawn_ = 0;
    std::vector<std::pair<double, double>> clip_;  // pixels; empty: no clip
    uint32_t* pixels_ = nullptr;                   // the image's rows, fetched once per picture
    size_t stride_ = 0;                            // pixels per row
    // What DrawLines derived from the last rendition it saw: items of a segment share it.
    const ZVGRendition* linesFor_ = nullptr;
    ZVGMatrix linesView_;
    std::vector<double> lineDashes_, edgeDashes_;
    ZVGShadowMap shadows_;  // of the last Render, empty without shadows
    int shadowLight_ = -1;  // the light that casts them, in the scene's lights
    const ZVGOptionMap* styleFor_ = nullptr;  // the rendering options `style_` was read from
    bool styleRead_ = false;
    ZVGRenderStyle style_;
    bool hiddenPass_ = false;  // Segment draws only where faces hide the line
};
