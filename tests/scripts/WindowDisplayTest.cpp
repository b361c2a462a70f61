// The display the window tests run on: an X server with OpenGL that really draws. Every window
// test stands on this; when it fails, the others' failures say nothing about our code.
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFramebufferObject>
#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QGuiApplication> StartGui()
{
    static int argc = 1;
    static char name[] = "WindowDisplayTest";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

TEST(WindowDisplay, IsAnXDisplayWithOpenGLThatDraws)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display (scripts/test.sh starts Xvfb)";
    auto app = StartGui();
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    QOpenGLContext context;
    ASSERT_TRUE(context.create()) << "no OpenGL context on this display";
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    ASSERT_TRUE(context.makeCurrent(&surface));

    QOpenGLFramebufferObject target(64, 48, QOpenGLFramebufferObject::Depth);
    ASSERT_TRUE(target.bind());
    QOpenGLFunctions* gl = context.functions();
    gl->glViewport(0, 0, 64, 48);
    gl->glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(0, 0, 32, 48);
    gl->glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glDisable(GL_SCISSOR_TEST);
    const QImage picture = target.toImage();
    target.release();

    // The screenshot directory is there for every window test to write into.
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(picture.save(shots + "/window-display.png"));

    // Left half blue, right half red, top to bottom.
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(picture.pixelColor(5, 40), QColor(Qt::blue));
    EXPECT_EQ(picture.pixelColor(60, 5), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(60, 40), QColor(Qt::red));
    context.doneCurrent();
}

} // namespace
