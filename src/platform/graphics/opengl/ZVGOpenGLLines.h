#pragma once
// Lines the OpenGL back end draws with a pattern (dashed line and edge patterns, the hidden
// lines of the hidden-line modes) and lines it makes for one frame only (silhouettes). A pattern
// runs along the screen as the software back end runs it: its position is the distance in pixels
// from where the line began, carried on from one piece to the next when a piece starts where the
// one before ended, so dashes fall alike in a picture and in the window. The distances are found
// on the processor for each frame, from the vertices the back end keeps beside its buffers.
#include "platform/graphics/ZVGColor.h"

#include <QMatrix4x4>
#include <QOpenGLBuffer>

#include <memory>
#include <vector>

class QOpenGLFunctions;
class QOpenGLShaderProgram;
class ZVGMatrix;
class ZVGProjection;

class ZVGOpenGLLines {
public:
    ZVGOpenGLLines();
    ~ZVGOpenGLLines();
    ZVGOpenGLLines(const ZVGOpenGLLines&) = delete;
    ZVGOpenGLLines& operator=(const ZVGOpenGLLines&) = delete;

    // Makes the program in the current context on first need; false when it cannot be made.
    bool Ensure();
    // Drops the program and buffers (their context is gone or is about to go).
    void Forget();

    struct Style {
        QMatrix4x4 mvp;                // object -> clip space
        ZVGRgb color;
        float weight = 1.0f;           // line width in pixels; dashes grow with it
        std::vector<double> dashes;    // ZVGDashPattern at weight 1; empty: continuous
    };
    // Draws line pairs: `count` vertices from `vertices` (x, y, z floats in object coordinates).
    // With `uploaded`, those same vertices already lie in that buffer from vertex `first` on;
    // else they are uploaded for this draw. `objectToView` and `projection` place them on the
    // screen for the pattern; with `carry`, a pair that starts where the one before ended goes on
    // with its pattern, else every pair starts it afresh (a shell's edges). Leaves this class's
    // program bound and attribute 2 disabled.
    void Draw(QOpenGLFunctions* gl, const float* vertices, int count, QOpenGLBuffer* uploaded, int first,
              const ZVGMatrix& objectToView, const ZVGProjection& projection, const Style& style, bool carry);

private:
    std::unique_ptr<QOpenGLShaderProgram> program_;
    QOpenGLBuffer distances_{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer vertices_{QOpenGLBuffer::VertexBuffer};
    std::vector<float> scratch_;
};
