#pragma once
// Shadows in the OpenGL back end: the shadow map both back ends build (ZVGShadowMap) kept as a
// texture, its depths packed into 24 bits of colour so that any OpenGL can sample them, and what
// the face shader needs to look it up as the software back end does.
#include "platform/graphics/picture/ZVGShadowMap.h"

#include <QMatrix4x4>

#include <functional>
#include <vector>

class QOpenGLFunctions;
class QOpenGLShaderProgram;

class ZVGOpenGLShadows {
public:
    // Builds the map from world triangles unless the same light and casters were given last
    // time (`casters` names them), and uploads it. False when nothing casts shadows.
    bool Update(QOpenGLFunctions& gl, const double towardsLight[3], const std::vector<const void*>& casters,
                const std::function<std::vector<double>()>& worldTriangles);
    bool Ready() const { return texture_ != 0 && !map_.Empty(); }
    // Binds the map to texture unit 1 and sets the shader's "shadowMatrix", "shadowMap",
    // "shadowSize", "biasBase" and "biasSlope".
    void Bind(QOpenGLFunctions& gl, QOpenGLShaderProgram& program) const;
    // Deletes the texture (its context current) or forgets it (its context gone).
    void Release(QOpenGLFunctions* gl);
    void Forget();

    // The fragment shader's look-up: 1 where the light reaches, 0 in shadow.
    static const char* ShaderSource();

private:
    ZVGShadowMap map_;
    unsigned texture_ = 0;
    std::vector<const void*> casters_;
    double light_[3] = {0, 0, 0};
};
