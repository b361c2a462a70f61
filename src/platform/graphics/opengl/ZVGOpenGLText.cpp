/*
 * Paints the texts of a view with QPainter into one picture, uploads it as a texture and lays it
 * over the framebuffer, one quad per text. Draw first drops texts outside the view and, where
 * depths can be read back, those whose anchor is hidden; the rest share the picture but keep their
 * own rectangle and depth. The program and the texture name are made on first need and kept
 * between calls, while the vertex buffer lives for one call.
 */
#include "platform/graphics/opengl/ZVGOpenGLText.h"

#include <QImage>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Positions arrive already in clip space, with w = 1, so no matrix is needed.
const char* kVertex = R"(
attribute vec3 position;
attribute vec2 uv;
varying vec2 at;
void main()
{
    gl_Position = vec4(position, 1.0);
    at = uv;
}
)";

// What a text's anchor may lie behind what is drawn there and still show: the software back end's
// margin for lines.
constexpr double kAnchorTolerance = 1e-5;

// The picture holds the texts as painted, blended onto nothing: colour and coverage.
const char* kFragment = R"(
uniform sampler2D picture;
varying vec2 at;
void main()
{
    vec4 c = texture2D(picture, at);
    if (c.a == 0.0) discard;
    gl_FragColor = c;
}
)";

// Expects four bytes a pixel in the order R, G, B, A; such rows are always a multiple of four
// bytes, which fits the alignment set here. The texture stays bound for the draw that follows.
void Upload(QOpenGLFunctions* gl, unsigned texture, const QImage& image) {
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.constBits());
}

}  // namespace

// Constructor and destructor are defined here because the unique_ptr needs the complete
// QOpenGLShaderProgram, which the header only declares.
ZVGOpenGLText::ZVGOpenGLText() = default;
ZVGOpenGLText::~ZVGOpenGLText() = default;

void ZVGOpenGLText::Forget() {
    program_.reset();
    texture_ = 0;
}

void ZVGOpenGLText::Release(QOpenGLContext* context) {
    // The texture must be deleted before Forget sets its name to 0.
    if (context && texture_) context->functions()->glDeleteTextures(1, &texture_);
    Forget();
}

bool ZVGOpenGLText::Draw(QOpenGLContext& context, int windowWidth, int windowHeight, const QRect& view,
                         const std::vector<Text>& texts) {
    // Nothing to draw counts as success; false is kept for a program that does not link or bind.
    if (texts.empty() || view.width() <= 0 || view.height() <= 0) return true;
    // Painted in the software back end's own format, each text with a painter of its own as it
    // paints them; each text's pixels are then drawn at its anchor's depth.
    QImage picture(view.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    struct Quad {
        QRect pixels;  // window pixels
        double depth;
    };
    std::vector<Quad> quads;
    QOpenGLFunctions* gl = context.functions();
    // Desktop OpenGL reads depths back: a text shows whole where its anchor is not hidden.
    const bool readDepth = !context.isOpenGLES();
    while (gl->glGetError() != GL_NO_ERROR) {
    }
    for (const Text& t : texts) {
        const QRect covers = ZVGTextBounds(*t.item, t.placement) & view;
        if (covers.isEmpty()) continue;
        const int ax = static_cast<int>(std::floor(t.placement.anchor.x)),
                  ay = static_cast<int>(std::floor(t.placement.anchor.y));
        // An anchor outside the view is not tested, so a text that only reaches into the view is
        // still drawn.
        if (readDepth && view.contains(ax, ay)) {
            float depth = 1.0f;
            // OpenGL counts rows from the bottom: in a window 600 high, row 0 from the top is read
            // as row 599.
            gl->glReadPixels(ax, windowHeight - 1 - ay, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
            // Over a depth of 0.5, an anchor at 0.50002 is left out and one at 0.500005 still
            // shows. If the read fails, the text is drawn.
            if (gl->glGetError() == GL_NO_ERROR && t.placement.anchor.z > double(depth) + kAnchorTolerance)
                continue;
        }
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        // After this shift the painter takes window pixels, so the clip and the placement need no
        // conversion: with view.x() at 100, window column 100 lands in picture column 0.
        painter.translate(-view.x(), -view.y());
        painter.setClipRect(view);
        ZVGDrawText(painter, *t.item, t.placement);
        // Clamped because a depth outside 0..1 would put the quad beyond the clip volume and lose
        // the text, even with the depth test off.
        quads.push_back({covers, std::clamp(t.placement.anchor.z, 0.0, 1.0)});
    }
    if (quads.empty()) return true;
    if (!program_) {
        program_ = std::make_unique<QOpenGLShaderProgram>();
        program_->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertex);
        program_->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragment);
        // Attribute locations take effect at link time, so they are bound before link(); the draw
        // below relies on 0 and 1.
        program_->bindAttributeLocation("position", 0);
        program_->bindAttributeLocation("uv", 1);
        program_->link();
    }
    // A program that failed to link is kept, so later calls fail here without compiling it again.
    if (!program_->isLinked() || !program_->bind()) return false;
    if (!texture_) gl->glGenTextures(1, &texture_);
    gl->glActiveTexture(GL_TEXTURE0);
    // ARGB32 holds each pixel as a 32-bit word whose byte order depends on the machine; RGBA8888
    // has the fixed byte order GL_RGBA asks for.
    Upload(gl, texture_, picture.convertToFormat(QImage::Format_RGBA8888));
    program_->setUniformValue("picture", 0);

    // Two triangles per text: window position and depth, and where in the picture.
    std::vector<float> v;
    for (const Quad& q : quads) {
        // QRect::right() is the last pixel inside, not the edge: left 10 and width 5 give right
        // 14, so the quad runs from 10 to 15.
        const double xs[2] = {double(q.pixels.left()), double(q.pixels.right() + 1)};
        const double ys[2] = {double(q.pixels.top()), double(q.pixels.bottom() + 1)};
        const int corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) {
            const double x = xs[c[0]], y = ys[c[1]];
            // In an 800 x 600 window the corner (200, 150) becomes (-0.5, 0.5), and depth 0.25
            // becomes -0.5. With a view starting at x = 100 and 400 wide, its u is 0.25. v grows
            // downwards like y, as the picture's top row is uploaded first.
            v.insert(v.end(),
                     {float(2 * x / windowWidth - 1), float(1 - 2 * y / windowHeight), float(2 * q.depth - 1),
                      float((x - view.x()) / view.width()), float((y - view.y()) / view.height())});
        }
    }
    QOpenGLBuffer buffer(QOpenGLBuffer::VertexBuffer);
    buffer.create();
    buffer.bind();
    buffer.allocate(v.data(), static_cast<int>(v.size() * sizeof(float)));
    gl->glViewport(0, 0, windowWidth, windowHeight);
    // The full range maps the -1..1 depth of the vertices back to the anchor's own window depth.
    gl->glDepthRangef(0.0f, 1.0f);
    // Texts leave the depth buffer as it was, so a later text's anchor is tested against the scene
    // and not against texts.
    gl->glDepthMask(GL_FALSE);
    // Without read depths, each text's pixels are tested at its anchor's depth instead.
    if (readDepth) gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_BLEND);
    // The picture's colours are not premultiplied by alpha, so the source factor has to be
    // GL_SRC_ALPHA.
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glEnableVertexAttribArray(0);
    gl->glEnableVertexAttribArray(1);
    // A vertex is five floats, 20 bytes: position at byte 0, uv at byte 12. The offsets refer to
    // the buffer bound above.
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    gl->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
    gl->glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(quads.size() * 6));
    gl->glDisableVertexAttribArray(1);
    gl->glDisable(GL_BLEND);
    // Depth test and depth writes are left on and blending off, whatever they were before the
    // call.
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthMask(GL_TRUE);
    buffer.release();
    buffer.destroy();
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    program_->release();
    return true;
}
