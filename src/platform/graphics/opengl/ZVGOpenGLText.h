#pragma once
// Texts in the OpenGL back end: painted exactly as the software back end paints them (TrueType
// outlines of the graphics layer, or the system font), into a picture of the view's pixels that
// is then laid over the framebuffer, whole where its anchor is not hidden (as the software back
// end decides), so that a picture and the window agree. Stroked fonts need none of this: they arrive as
// polylines.
#include "platform/graphics/picture/ZVGPictureScene.h"

#include <QRect>

#include <memory>
#include <vector>

class QOpenGLContext;
class QOpenGLShaderProgram;

class ZVGOpenGLText {
public:
    struct Text {
        const ZVGSceneItem* item = nullptr;
        ZVGTextPlacement placement;  // window pixels, origin top left
    };
    ZVGOpenGLText();
    ~ZVGOpenGLText();

    // Draws the texts of one view (its pixels in the window of `windowWidth` x `windowHeight`,
    // origin top left) over the current framebuffer: a text whose anchor something nearer hides
    // is left out (OpenGL ES, which cannot read depths back, hides each text's pixels by its
    // anchor's depth instead). Leaves the viewport at the whole window.
    bool Draw(QOpenGLContext& context, int windowWidth, int windowHeight, const QRect& view,
              const std::vector<Text>& texts);
    // Deletes the texture and program (their context current) or forgets them (context gone).
    void Release(QOpenGLContext* context);
    void Forget();

private:
    std::unique_ptr<QOpenGLShaderProgram> program_;
    unsigned texture_ = 0;
};
