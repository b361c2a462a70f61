/*
 * Draws markers as GL_POINTS sprites, in one call for all the points that share a symbol, size and
 * colour. The vertex shader passes on each marker's centre in window pixels, and the fragment
 * shader measures every sprite pixel from that centre and discards those outside the symbol. Draw
 * builds the program when none is held, and Forget drops it so that the next Draw builds another.
 * Vertex data, viewport and depth state are the caller's and must be set up before Draw.
 */
#include "platform/graphics/opengl/ZVGOpenGLMarkers.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <algorithm>
#include <cmath>

namespace {

// The fragment shader compares `symbol` with these values as bare numbers (kDot is 1, kDisc is 6),
// and kPlus takes its final else branch. Reorder or insert here only together with the shader.
enum Symbol { kPlus, kDot, kCross, kStar, kBox, kRing, kDisc };

// Matches the whole string, case included, so "X" or an unknown symbol becomes a plus.
Symbol SymbolOf(const std::string& s) {
    if (s == ".") return kDot;
    if (s == "x") return kCross;
    if (s == "*") return kStar;
    if (s == "[]") return kBox;
    if (s == "o" || s == "()") return kRing;
    if (s == "(*)" || s == "@") return kDisc;
    return kPlus;
}

// The marker's centre in window pixels, as the software back end finds it (y down from the top
// of the framebuffer); the point only has to cover the symbol, wherever OpenGL centres it.
const char* kVertex = R"(
attribute vec3 position;
uniform mat4 mvp;
uniform float pointSize;
uniform vec4 viewport;
uniform float windowHeight;
varying vec2 centre;
void main()
{
    gl_Position = mvp * vec4(position, 1.0);
    gl_PointSize = pointSize;
    vec2 ndc = gl_Position.xy / gl_Position.w;
    vec2 at = viewport.xy + (ndc * 0.5 + 0.5) * viewport.zw;
    centre = vec2(at.x, windowHeight - at.y);
}
)";

// The pixel of the sprite, counted from its centre pixel (y down), decides. Lines are the
// software back end's: n = the larger extent steps, the other coordinate truncated towards zero.
const char* kFragment = R"(
uniform vec3 color;
uniform int symbol;
uniform float windowHeight;
uniform float hx;
varying vec2 centre;
uniform float hy;
float trunc0(float v) { return sign(v) * floor(abs(v) + 0.0001); }
bool onLine(float px, float py, float x0, float y0, float x1, float y1)
{
    float dx = x1 - x0, dy = y1 - y0;
    float n = max(abs(dx), abs(dy));
    if (n == 0.0) return px == x0 && py == y0;
    if (abs(dx) == n) {
        float i = (px - x0) * sign(dx);
        return i >= 0.0 && i <= n && py == y0 + trunc0(dy * i / n);
    }
    float i = (py - y0) * sign(dy);
    return i >= 0.0 && i <= n && px == x0 + trunc0(dx * i / n);
}
void main()
{
    float h = max(hx, hy);
    float px = floor(gl_FragCoord.x) - floor(centre.x);
    float py = (windowHeight - 1.0 - floor(gl_FragCoord.y)) - floor(centre.y);
    bool on = false;
    if (abs(px) > h + 1.0 || abs(py) > h + 1.0) discard;
    if (symbol == 1 || h == 0.0) {
        on = h == 0.0 ? (px == 0.0 && py == 0.0) : (px >= -1.0 && px <= 0.0 && py >= -1.0 && py <= 0.0);
    } else if (symbol == 2) {
        on = onLine(px, py, -hx, -hy, hx, hy) || onLine(px, py, -hx, hy, hx, -hy);
    } else if (symbol == 3) {
        on = onLine(px, py, -hx, 0.0, hx, 0.0) || onLine(px, py, 0.0, -hy, 0.0, hy) ||
             onLine(px, py, -hx, -hy, hx, hy) || onLine(px, py, -hx, hy, hx, -hy);
    } else if (symbol == 4) {
        on = onLine(px, py, -hx, -hy, hx, -hy) || onLine(px, py, hx, -hy, hx, hy) ||
             onLine(px, py, hx, hy, -hx, hy) || onLine(px, py, -hx, hy, -hx, -hy);
    } else if (symbol == 5 || symbol == 6) {
        if (abs(px) <= hx && abs(py) <= hy) {
            float rr = length(vec2(px / max(1.0, hx), py / max(1.0, hy)));
            float edge = 0.7 / max(1.0, h);
            on = symbol == 6 ? rr <= 1.0 + edge : abs(rr - 1.0) < edge;
        }
    } else {
        on = onLine(px, py, -hx, 0.0, hx, 0.0) || onLine(px, py, 0.0, -hy, 0.0, hy);
    }
    if (!on) discard;
    gl_FragColor = vec4(color, 1.0);
}
)";

}  // namespace

// Both are defined here because the header only forward-declares QOpenGLShaderProgram, and
// unique_ptr needs the complete type to delete it.
ZVGOpenGLMarkers::ZVGOpenGLMarkers() = default;
ZVGOpenGLMarkers::~ZVGOpenGLMarkers() = default;

void ZVGOpenGLMarkers::Forget() {
    program_.reset();
}

// Leaves its program bound on success, so the caller must bind its own again before setting
// uniforms or drawing.
bool ZVGOpenGLMarkers::Draw(QOpenGLContext& context, const QMatrix4x4& mvp, const QRect& viewport,
                            int windowHeight, ZVGRgb colour, const std::string& symbol, double wide,
                            double high, int first, int count) {
    // A program that failed to link is kept too: later calls return false without compiling again
    // until Forget.
    if (!program_) {
        program_ = std::make_unique<QOpenGLShaderProgram>();
        program_->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertex);
        program_->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragment);
        // Must come before link() to take effect; attribute 0 is where the caller points the
        // positions.
        program_->bindAttributeLocation("position", 0);
        program_->link();
    }
    if (!program_->isLinked() || !program_->bind()) return false;
    // A marker n pixels wide spans its centre pixel and (n - 1) / 2 on each side.
    const double hx = std::max(0.0, std::floor((wide - 1) / 2 + 0.5)),
                 hy = std::max(0.0, std::floor((high - 1) / 2 + 0.5));
    // A pixel of margin on each side, however OpenGL rounds the point's centre.
    const float size = static_cast<float>(2 * std::max(hx, hy) + 3);
    program_->setUniformValue("mvp", mvp);
    // A 9 x 5 marker has hx = 4 and hy = 2, so its square point is 2 * 4 + 3 = 11 pixels wide. An
    // even width grows by one: 8 also gives hx = 4.
    program_->setUniformValue("pointSize", size);
    // Must equal the glViewport in force, or the computed centre misses the sprite. With x = 100
    // and width 200, ndc 0.5 lands at pixel 250.
    program_->setUniformValue("viewport",
                              QVector4D(viewport.x(), viewport.y(), viewport.width(), viewport.height()));
    // The framebuffer's height, not the viewport's, since gl_FragCoord counts from the
    // framebuffer's bottom.
    program_->setUniformValue("windowHeight", static_cast<float>(windowHeight));
    program_->setUniformValue("hx", static_cast<float>(hx));
    program_->setUniformValue("hy", static_cast<float>(hy));
    // A dot fills two by two pixels whatever its size, but when hx and hy are both 0 every symbol
    // is one pixel.
    program_->setUniformValue("symbol", static_cast<int>(SymbolOf(symbol)));
    program_->setUniformValue("color", QVector3D(colour.r, colour.g, colour.b));
    // `first` counts vertices, not bytes.
    context.functions()->glDrawArrays(GL_POINTS, first, count);
    return true;
}
