/*
 * Turns the depths of a ZVGShadowMap into an OpenGL texture and gives a face shader what it needs
 * to test points against it. Update rebuilds and uploads only when the light or the casters
 * change, Bind then hands texture and uniforms to a program, and ShaderSource holds the GLSL that
 * undoes Update's packing. Packing and shader must change together.
 */
#include "platform/graphics/opengl/ZVGOpenGLShadows.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <algorithm>
#include <cmath>
#include <cstdint>

bool ZVGOpenGLShadows::Update(QOpenGLFunctions& gl, const double towardsLight[3],
                              const std::vector<const void*>& casters,
                              const std::function<std::vector<double>()>& worldTriangles) {
    // Casters are compared by address and order, the light by exact value; worldTriangles is
    // called only past this test.
    if (Ready() && casters == casters_ && std::equal(light_, light_ + 3, towardsLight)) return true;
    casters_ = casters;
    std::copy(towardsLight, towardsLight + 3, light_);
    if (!map_.Build(towardsLight, worldTriangles())) return false;
    const int n = map_.Size();
    std::vector<uint8_t> rgb(static_cast<size_t>(n) * n * 3);
    const std::vector<float>& depth = map_.Depth();
    for (size_t i = 0; i < depth.size(); ++i) {
        // Depth 0.5 becomes 8388608, stored as bytes 128, 0, 0; the shader puts the three bytes
        // together again and divides by 16777215.
        const auto d =
            static_cast<uint32_t>(std::lround(std::clamp(double(depth[i]), 0.0, 1.0) * 16777215.0));
        rgb[3 * i] = static_cast<uint8_t>(d >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(d >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(d);
    }
    if (!texture_) gl.glGenTextures(1, &texture_);
    gl.glBindTexture(GL_TEXTURE_2D, texture_);
    // Filtering would average the bytes of neighbouring depths separately and yield depths that
    // belong to neither.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are 3 * n bytes without padding; with n = 5 the default alignment of 4 would read 16
    // bytes a row instead of 15.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, n, n, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void ZVGOpenGLShadows::Bind(QOpenGLFunctions& gl, QOpenGLShaderProgram& program) const {
    gl.glActiveTexture(GL_TEXTURE1);
    gl.glBindTexture(GL_TEXTURE_2D, texture_);
    // Unit 0 is made active again so that a later bind that names no unit does not replace the
    // shadow map.
    gl.glActiveTexture(GL_TEXTURE0);
    const std::array<double, 16> m = map_.Matrix();
    QMatrix4x4 q;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) q(r, c) = static_cast<float>(m[static_cast<size_t>(r * 4 + c)]);
    program.setUniformValue("shadowMatrix", q);
    program.setUniformValue("shadowMap", 1);
    program.setUniformValue("shadowSize", static_cast<float>(map_.Size()));
    program.setUniformValue("biasBase", static_cast<float>(map_.BiasBase()));
    program.setUniformValue("biasSlope", static_cast<float>(map_.BiasSlope()));
}

void ZVGOpenGLShadows::Release(QOpenGLFunctions* gl) {
    if (gl && texture_) gl->glDeleteTextures(1, &texture_);
    Forget();
}

// With texture_ at 0 Ready() is false, so the next Update builds afresh even for the same light.
void ZVGOpenGLShadows::Forget() {
    texture_ = 0;
    map_ = ZVGShadowMap();
    casters_.clear();
}

// Points outside the map count as lit. The bias grows with the tangent of the angle between light
// and normal, capped at 8: a cosine of 0.6 gives 0.8 / 0.6, about 1.33 times biasSlope on top of
// biasBase.
const char* ZVGOpenGLShadows::ShaderSource() {
    return R"(
uniform sampler2D shadowMap;
uniform float shadowSize;
uniform float biasBase;
uniform float biasSlope;
float ShadowLit(vec3 m, float cosine)
{
    if (m.x < 0.0 || m.y < 0.0 || m.x >= 1.0 || m.y >= 1.0) return 1.0;
    vec3 q = floor(texture2D(shadowMap, (floor(m.xy * shadowSize) + 0.5) / shadowSize).rgb * 255.0 + 0.5);
    float d = (q.r * 65536.0 + q.g * 256.0 + q.b) / 16777215.0;
    float c = clamp(abs(cosine), 0.001, 1.0);
    float bias = biasBase + biasSlope * min(8.0, sqrt(1.0 - c * c) / c);
    return m.z <= d + bias ? 1.0 : 0.0;
}
)";
}
