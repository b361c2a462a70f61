#pragma once
// A ready-made shadow mesh that an extension module computed for one light and two solids: points
// and a shell face list in the entity's coordinates, optional texture parameters, and render
// options of its own once it is given a colour, texture or material. Drawn as a lit shell.
#include <cstdint>
#include <string>
#include <vector>

#include "entities/object/ZVEntity.h"
#include "entities/solids/ZVRenderOptions.h"
#include "platform/objstore/g_array.h"

class ZVLight;
class ZVSolid;
class ZVTexture;

class ZVShadow : public zv_stored<ZVShadow, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVShadow", "SD", 1};

    ZVShadow() = default;
    explicit ZVShadow(ZVBase* parent);
    ZVShadow(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m);
    ZVShadow(const ZVShadow& other) = default;
    ZVShadow& operator=(const ZVShadow& other) = default;

    // A record whose arrays do not fit together (points not in threes, parameters not one triple
    // a point, a face naming a missing point, a value not finite) loads without its mesh.
    void stream(g_stream& s) override;

    // Copies the mesh (pointCount floats, faceCount ints) and keeps the light and solids; the
    // texture parameters stay. False, and nothing changed, for a mesh that does not fit together.
    bool SetData(int pointCount, const float* points, int faceCount, const std::int32_t* faces,
                 ZVLight* light, ZVSolid* first, ZVSolid* second);

    // r = -1 clears the colour: a shadow with a texture keeps it under its palette colour, one
    // without drops its render options.
    void SetColor(int r, int g, int b);
    void SetTexture(ZVTexture* texture);
    void SetMaterial(ZVTexture* texture, const int* color, const int* ambient, const int* diffuse,
                     const int* specular, int transmission, int gloss, const std::string& name);
    void GetTexture(ZVTexture*& texture) const;

    const std::vector<float>& GetPoints() const { return points_; }
    const g_array<std::int32_t>& GetFaces() const { return faces_; }
    const std::vector<float>& GetTextureParameters() const { return parameters_; }
    ZVRenderOptions* GetRenderOptions() const { return renderOptions_.get(); }
    ZVLight* GetLight() const { return light_.get(); }
    ZVSolid* GetFirstSolid() const { return first_.get(); }
    ZVSolid* GetSecondSolid() const { return second_.get(); }

    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(60); }
    // Extends the caller's corners by every point; no points leave them as they are.
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    // Moves the points by the world transform (the placement stays); recorded for undo.
    int XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;

    // Whether the arrays fit together (see stream).
    static bool MeshConsistent(const std::vector<float>& points, const g_array<std::int32_t>& faces,
                               const std::vector<float>& parameters);

private:
    ZVRenderOptions* MakeRenderOptions();

    std::vector<float> points_;
    g_array<std::int32_t> faces_;
    std::vector<float> parameters_;
    g_ptr<ZVRenderOptions> renderOptions_{kPtrOwning};
    g_ptr<ZVLight> light_{kPtrStandard};
    g_ptr<ZVSolid> first_{kPtrStandard};
    g_ptr<ZVSolid> second_{kPtrStandard};
};
