#include "platform/graphics/opengl/ZVGOpenGLText.h"

#include <QImage>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QPicture>

#include <algorithm>

namespace {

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

// Texts are painted without antialiasing: a pixel is either a text's or left alone.
const char* kFragment = R"(
uniform sampler2D picture;
varying vec2 at;
void main()
{
    vec4 c = texture2D(picture, at);
    if (c.a < 0.5) discard;
    gl_FragColor = vec4(c.rgb, 1.0);
}
)";

}  // namespace

ZVGOpenGLText::ZVGOpenGLText() = default;
ZVGOpenGLText::~ZVGOpenGLText() = default;

void ZVGOpenGLText::Forget() {
    program_.reset();
    texture_ = 0;
}

void ZVGOpenGLText::Release(QOpenGLContext* context) {
    if (context && texture_) context->functions()->glDeleteTextures(1, &texture_);
    Forget();
}

bool ZVGOpenGLText::Draw(QOpenGLContext& context, int windowWidth, int windowHeight, const QRect& view,
                         const std::vector<Text>& texts) {
    if (texts.empty() || view.width() <= 0 || view.height() <= 0) return true;
    // Each text is recorded first, for the pixels it may cover, then played into the picture.
    QImage picture(view.size(), QImage::Format_RGBA8888);
    picture.fill(Qt::transparent);
    struct Quad {
        QRect pixels;  // window pixels
        double depth;
    };
    std::vector<Quad> quads;
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.translate(-view.x(), -view.y());
        painter.setClipRect(view);
        for (const Text& t : texts) {
            QPicture recorded;
            {
                QPainter p(&recorded);
                p.setRenderHint(QPainter::TextAntialiasing, false);
                ZVGDrawText(p, *t.item, t.placement);
            }
            QRect covers = recorded.boundingRect().adjusted(-2, -2, 2, 2);
            if (covers.isEmpty()) covers = view;
            covers &= view;
            if (covers.isEmpty()) continue;
            painter.drawPicture(0, 0, recorded);
            quads.push_back({covers, std::clamp(t.placement.anchor.z, 0.0, 1.0)});
        }
    }
    if (quads.empty()) return true;
    QOpenGLFunctions* gl = context.functions();
    if (!program_) {
        program_ = std::make_unique<QOpenGLShaderProgram>();
        program_->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertex);
        program_->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragment);
        program_->bindAttributeLocation("position", 0);
        program_->bindAttributeLocation("uv", 1);
        program_->link();
    }
    if (!program_->isLinked() || !program_->bind()) return false;
    if (!texture_) gl->glGenTextures(1, &texture_);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, texture_);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width(), picture.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, picture.constBits());
    program_->setUniformValue("picture", 0);

    // Two triangles per text: window position and depth, and where in the picture.
    std::vector<float> v;
    for (const Quad& q : quads) {
        const double xs[2] = {double(q.pixels.left()), double(q.pixels.right() + 1)};
        const double ys[2] = {double(q.pixels.top()), double(q.pixels.bottom() + 1)};
        const int corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) {
            const double x = xs[c[0]], y = ys[c[1]];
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
    gl->glDepthRangef(0.0f, 1.0f);
    gl->glDepthMask(GL_FALSE);
    gl->glEnableVertexAttribArray(0);
    gl->glEnableVertexAttribArray(1);
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    gl->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
    gl->glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(quads.size() * 6));
    gl->glDisableVertexAttribArray(1);
    gl->glDepthMask(GL_TRUE);
    buffer.release();
    buffer.destroy();
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    program_->release();
    return true;
}
