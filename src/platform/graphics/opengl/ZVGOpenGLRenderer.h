#pragma once
// The interactive back end: draws a subtree of the graphics database with OpenGL into whatever
// context and framebuffer are current, through the same walk, net renditions, includes and
// drawing callbacks as the software back end. What a segment draws is kept in vertex buffers
// between frames and made again only along the paths the drawing generations say changed: a
// camera change re-walks only what depends on the camera (callbacks, lights, grids, texts,
// subwindows), a colour change re-uploads one segment. A segment included several times shares
// one buffer, drawn once per include with that include's attributes. The lines of static segments
// share large buffers, a range each, so that segments drawn alike one after another draw in one
// call. Picking and extents stay the database's own.
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGKey.h"
#include "platform/graphics/picture/ZVGRenderer.h"

#include <cstddef>
#include <functional>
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

    // Draws from the buffers `other` keeps of static segments, and keeps its own there: renderers
    // of several views of one database, in contexts of one share group, hold one copy. Where a
    // frame finds the database or the share group not the ones the buffers were made for, the
    // renderer goes back to buffers of its own.
    void ShareBuffersWith(const ZVGOpenGLRenderer& other);

    // Stands for a driver that refuses vertex buffers of some sizes (in bytes): where the shared
    // buffers of static segments' lines cannot be had, segments draw one at a time. Null: ask the
    // driver only.
    void RefuseBufferSizes(std::function<bool(size_t bytes)> refuses);

    // What the last Render did: segments whose vertices were made and uploaded, vertex bytes
    // uploaded, pieces drawn (a segment's items of one rendition, the silhouettes or texts of one
    // view, ...), the draws those took (segments drawn together from a shared buffer take one),
    // and named images made into textures (tries that failed too).
    size_t SegmentsUploaded() const;
    size_t BytesUploaded() const;
    size_t DrawCalls() const;
    size_t Draws() const;
    size_t TexturesUploaded() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
