#pragma once
// The interactive back end: draws a subtree of the graphics database with OpenGL into whatever
// context and framebuffer are current, through the same walk, net renditions, includes and
// drawing callbacks as the software back end. What a segment draws is kept in vertex buffers
// between frames and made again only along the paths the drawing generations say changed: a
// camera change re-walks only what depends on the camera (callbacks, lights, grids, texts,
// subwindows), a colour change re-uploads one segment. A segment included several times shares
// one buffer, drawn once per include with that include's attributes. Picking and extents stay the
// database's own.
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGKey.h"
#include "platform/graphics/picture/ZVGRenderer.h"

#include <cstddef>
#include <memory>

class QOpenGLContext;

class ZVGOpenGLRenderer : public ZVGRenderer {
public:
    ZVGOpenGLRenderer(int width, int height);
    ~ZVGOpenGLRenderer() override;
    ZVGOpenGLRenderer(const ZVGOpenGLRenderer&) = delete;
    ZVGOpenGLRenderer& operator=(const ZVGOpenGLRenderer&) = delete;

    // The size in pixels of the framebuffer drawn into.
    void Resize(int width, int height);
    int Width() const;
    int Height() const;

    // Draws into the current context's bound framebuffer. False (nothing drawn) without a current
    // context, with a window of no pixels, an unknown root or a degenerate camera.
    bool Render(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera) override;

    // Deletes every buffer and program; the context they were made in must be current. Call it
    // before that context goes; the next Render makes everything again.
    void ReleaseResources();
    // Forgets every buffer and program without touching OpenGL: their context is gone (lost, or
    // destroyed before ReleaseResources could run). The next Render makes everything again.
    void ForgetResources();

    // What the last Render did: segments whose vertices were made and uploaded, vertex bytes
    // uploaded, draw calls issued, and named images made into textures (tries that failed too).
    size_t SegmentsUploaded() const;
    size_t BytesUploaded() const;
    size_t DrawCalls() const;
    size_t TexturesUploaded() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
