#pragma once
// Marker symbols in the OpenGL back end: each marker a point as wide as the symbol, whose pixels
// are chosen as the software back end plots the symbol, so that a picture and the window
// show the same "+", "x", "*", "[]", "o", "()", "(*)", "@" and ".".
#include "platform/graphics/ZVGColor.h"

#include <QMatrix4x4>
#include <QRect>

#include <memory>
#include <string>

class QOpenGLContext;
class QOpenGLShaderProgram;

class ZVGOpenGLMarkers {
public:
    ZVGOpenGLMarkers();
    ~ZVGOpenGLMarkers();

    // Draws `count` marker points of the bound vertex buffer (three floats each, from `first`)
    // through `mvp` into the viewport (OpenGL's pixels, origin bottom left) of a framebuffer
    // `windowHeight` pixels high, each `wide` x `high` pixels. Binds its own program; false when
    // that fails.
    bool Draw(QOpenGLContext& context, const QMatrix4x4& mvp, const QRect& viewport, int windowHeight,
              ZVGRgb colour, const std::string& symbol, double wide, double high, int first, int count);
    // Forgets the program (its context is gone or going).
    void Forget();

private:
    std::unique_ptr<QOpenGLShaderProgram> program_;
};
