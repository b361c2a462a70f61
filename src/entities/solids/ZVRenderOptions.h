#pragma once
// The rendering settings of one solid, solid face or shadow: its colour, material (ambient,
// diffuse and specular colours, gloss, transparency, name), image texture, and the shadow mesh a
// shadow computation leaves on it (points, face list, normals, texture parameters and one lit flag
// per vertex and light). Not an entity: its owner makes it on the first setting.
// Version 1 records end after the texture; version 2 records have no material name.
#include <cstdint>
#include <string>
#include <vector>

#include "entities/solids/ZVTexture.h"
#include "platform/objstore/g_array.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/zv_stored.h"

class ZVSolidFace;

class ZVRenderOptions : public zv_stored<ZVRenderOptions, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVRenderOptions", "RO", 3};

    ZVRenderOptions() = default;  // no colour, material or texture, no shadows
    ZVRenderOptions(const ZVRenderOptions& other) = default;
    ZVRenderOptions& operator=(const ZVRenderOptions& other) = default;

    void stream(g_stream& s) override;

    // Every setter records the object for undo first (when it changes anything).
    // r = -1 clears the colour (its bytes become 0); otherwise the low byte of each is kept.
    void SetColor(int r, int g, int b);
    // The colour bytes, whether in force or not.
    void GetColor(int& r, int& g, int& b) const;
    bool HasColor() const { return colorSet_; }

    void SetTexture(ZVTexture* texture);
    ZVTexture* GetTexture() const { return texture_.get(); }
    bool HasTexture() const { return !texture_.is_null(); }

    // colour, ambient, diffuse, specular: three ints each (red, green, blue), low bytes kept; the
    // colour is put in force. transmission in percent, gloss 0 or less for none.
    void SetMaterial(ZVTexture* texture, const int* color, const int* ambient, const int* diffuse,
                     const int* specular, int transmission, int gloss, const std::string& name);
    void GetMaterial(ZVTexture*& texture, int* color, int* ambient, int* diffuse, int* specular,
                     int& transmission, int& gloss, std::string& name) const;
    void SetTransparency(int percent);
    int GetTransparency() const { return transmission_; }
    // Drops the colour from force, the material colours, transparency, gloss and the texture; the
    // colour bytes and the material name stay (GetColor still gives them).
    void RemoveMaterial();

    // Shadows (ZVShadow, CalculateShadows). Changes through the references are not recorded for
    // undo: the computation fills them on an object it has recorded.
    bool Shadows() const { return !shadowPoints_.empty(); }
    void ClearShadows();
    // The face's facet mesh as shadow mesh: points, face list, normals and texture parameters (the
    // flags and the light number stay). Null does nothing.
    void InitShadows(const ZVSolidFace* face);
    std::vector<float>& GetShadowPoints() { return shadowPoints_; }
    g_array<std::int32_t>& GetShadowFaces() { return shadowFaces_; }
    std::vector<float>& GetShadowNormals() { return shadowNormals_; }
    std::vector<float>& GetShadowParameters() { return shadowParameters_; }
    // Light number bytes a vertex, vertex-major: 1 lit by that light, 0 in its shadow.
    g_array<std::uint8_t>& GetShadows() { return shadowFlags_; }
    void SetLightNumber(int n) { lightNumber_ = n; }
    int GetLightNumber() const { return lightNumber_; }
    // Kept and stored for extension modules; nothing here reads them.
    const std::vector<float>& ReadVertexColors() const { return vertexColors_; }
    std::vector<float>& GetVertexColors() { return vertexColors_; }

    const std::string& GetMaterialName() const { return materialName_; }

    // The shadow mesh as a shell in the open segment, with its normals (a vertex in the shadow of
    // any light gets none, so that lighting leaves it dark) and, when it has them, its texture
    // parameters with texture interpolation. The shell's key; 0 without shadow points or when the
    // graphics layer refuses the mesh.
    long InsertShell() const;

    // Writes the colour, material, transparency and texture into the open segment (the face's
    // "face" subsegment). A field no longer set leaves what an earlier call wrote; only the
    // "draw segment" callback is taken away first, and put back while the faces let light through.
    void OnUpdate() const;
    void AddToHDB() const { OnUpdate(); }

    // The same settings and shadows; textures compare by their image and mapping values.
    bool SameAs(const ZVRenderOptions& other) const;
    bool OnCleanObject(std::string& /*message*/) { return true; }

private:
    // Whether the shadow arrays fit together: points in threes, normals and parameters one triple
    // a point (or none), flags one byte a point and light (or none), a face list naming points.
    bool ShadowsConsistent() const;

    bool colorSet_ = false;
    std::uint8_t color_[3] = {0, 0, 0};
    std::uint8_t ambient_[3] = {0, 0, 0};  // all zero: not set (so are diffuse and specular)
    std::uint8_t diffuse_[3] = {0, 0, 0};
    std::uint8_t specular_[3] = {0, 0, 0};
    std::int32_t transmission_ = 0;  // percent
    std::int32_t gloss_ = 0;
    std::string materialName_;
    // A texture may be given to several faces of one solid: the link does not own it.
    g_ptr<ZVTexture> texture_{kPtrDependency};
    std::vector<float> vertexColors_;
    std::vector<float> shadowPoints_;  // x y z a vertex, in the owning face's coordinates
    g_array<std::int32_t> shadowFaces_;
    std::vector<float> shadowNormals_;
    std::vector<float> shadowParameters_;
    g_array<std::uint8_t> shadowFlags_;
    std::int32_t lightNumber_ = 0;
};
