/*
 * Draws pairs of vertices as separate lines, through a shader that discards the fragments falling
 * in the gaps of a dash pattern. Draw first works out on the CPU how many pixels along the pattern
 * each vertex lies, then feeds those distances to the shader beside the positions, which come from
 * the caller's buffer or from one filled here. The program and buffers are made on first use and
 * reused until Forget drops them, so drawing and forgetting both need the OpenGL context current.
 */
#include "platform/graphics/opengl/ZVGOpenGLLines.h"

#include "platform/graphics/ZVGMatrix.h"
#include "platform/graphics/ZVGProjection.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <algorithm>
#include <cmath>

namespace {

// Must equal the array size and loop bound written as 8 in the fragment shader.
constexpr int kMaxDashes = 8;

const char* kVertexShader = R"(
attribute vec3 position;
attribute float distance;
uniform mat4 mvp;
varying float along;
void main()
{
    gl_Position = mvp * vec4(position, 1.0);
    along = distance;
}
)";

// Dashes alternate drawn and left out, starting drawn, as ZVGDashPattern gives them.
const char* kFragmentShader = R"(
uniform vec3 color;
uniform float dashes[8];
uniform int dashCount;
uniform float period;
varying float along;
void main()
{
    if (dashCount > 0) {
        float p = mod(along, period);
        bool on = true;
        for (int i = 0; i < 8; ++i) {
            if (i >= dashCount || p < dashes[i]) break;
            p -= dashes[i];
            on = !on;
        }
        if (!on) discard;
    }
    gl_FragColor = vec4(color, 1.0);
}
)";

}  // namespace

ZVGOpenGLLines::ZVGOpenGLLines() = default;
ZVGOpenGLLines::~ZVGOpenGLLines() = default;

bool ZVGOpenGLLines::Ensure()
{
    // A program that failed to link is kept, so later draws give up here instead of compiling it
    // again.
    if (program_) return program_->isLinked();
    program_ = std::make_unique<QOpenGLShaderProgram>();
    program_->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
    program_->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
    // Locations take effect at linking, so they are bound before it; Draw uses the same 0 and 2.
    program_->bindAttributeLocation("position", 0);
    program_->bindAttributeLocation("distance", 2);
    return program_->link();
}

void ZVGOpenGLLines::Forget()
{
    program_.reset();
    distances_.destroy();
    vertices_.destroy();
}

// `v` already points at the first vertex to draw, three floats each, while `first` counts vertices
// into `uploaded`. Dashes are measured from `v` even when the positions come from `uploaded`.
void ZVGOpenGLLines::Draw(QOpenGLFunctions* gl, const float* v, int count, QOpenGLBuffer* uploaded, int first,
                          const ZVGMatrix& objectToView, const ZVGProjection& projection, const Style& style,
                          bool carry)
{
    if (count < 2 || !Ensure()) return;
    const float scale = std::max(1.0f, style.weight);
    // Where along the pattern each vertex lies, in pixels.
    scratch_.assign(static_cast<size_t>(count), 0.0f);
    if (!style.dashes.empty()) {
        auto pixel = [&](const float* p, double& x, double& y) {
            double in[3] = {p[0], p[1], p[2]}, view[3], wx, wy, depth;
            objectToView.Apply(in, view);
            if (!projection.ProjectView(view, wx, wy, depth)) return false;
            x = projection.PixelX(wx);
            y = projection.PixelY(wy);
            return true;
        };
        float carried = 0.0f;
        for (int i = 0; i + 1 < count; i += 2) {
            const float* a = v + 3 * i;
            const float* b = a + 3;
            // Only an exactly equal shared point carries the pattern on: lines of 30 and 20 pixels
            // get 0 to 30 and 30 to 50, or 0 to 20 for the second if they do not join. The test of
            // i keeps a[-3] inside the array.
            const bool continues = carry && i > 0 && a[0] == a[-3] && a[1] == a[-2] && a[2] == a[-1];
            const float start = continues ? carried : 0.0f;
            double ax, ay, bx, by;
            // An end that cannot be projected gives length 0, so the whole line takes the
            // pattern's state at its start.
            const float length = pixel(a, ax, ay) && pixel(b, bx, by) ? static_cast<float>(std::hypot(bx - ax, by - ay)) : 0.0f;
            scratch_[static_cast<size_t>(i)] = start;
            scratch_[static_cast<size_t>(i) + 1] = start + length;
            carried = start + length;
        }
    }
    if (!distances_.isCreated()) {
        distances_.create();
        distances_.setUsagePattern(QOpenGLBuffer::StreamDraw);
    }
    distances_.bind();
    distances_.allocate(scratch_.data(), static_cast<int>(scratch_.size() * sizeof(float)));
    gl->glEnableVertexAttribArray(2);
    gl->glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);

    if (uploaded) {
        uploaded->bind();
        // The pointer call records the buffer bound at that moment, hence the bind just before;
        // the offset is in bytes, so `first` = 10 gives 120.
        gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float),
                                  reinterpret_cast<const void*>(static_cast<size_t>(first) * 3 * sizeof(float)));
    } else {
        if (!vertices_.isCreated()) {
            vertices_.create();
            vertices_.setUsagePattern(QOpenGLBuffer::StreamDraw);
        }
        vertices_.bind();
        vertices_.allocate(v, count * 3 * static_cast<int>(sizeof(float)));
        gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    }

    program_->bind();
    program_->setUniformValue("mvp", style.mvp);
    program_->setUniformValue("color", QVector3D(style.color.r, style.color.g, style.color.b));
    // Entries past the eighth are dropped. Dashes {4, 2} at weight 2 become {8, 4} with period 12;
    // a fragment 21 pixels along falls at 9, past the 8 drawn, and is discarded.
    const int n = std::min<int>(kMaxDashes, static_cast<int>(style.dashes.size()));
    GLfloat dashes[kMaxDashes] = {};
    float period = 0.0f;
    for (int i = 0; i < n; ++i) {
        dashes[i] = static_cast<float>(style.dashes[static_cast<size_t>(i)]) * scale;
        period += dashes[i];
    }
    program_->setUniformValueArray("dashes", dashes, kMaxDashes, 1);
    // A pattern summing to zero is drawn solid.
    program_->setUniformValue("dashCount", period > 0 ? n : 0);
    program_->setUniformValue("period", std::max(period, 1.0f));
    gl->glLineWidth(scale);
    gl->glDrawArrays(GL_LINES, 0, count);
    // Left enabled, array 2 would still be read by later draws that supply no distances.
    gl->glDisableVertexAttribArray(2);
}
