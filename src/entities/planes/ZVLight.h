#pragma once
// A light source placed in the model for shaded and rendered views: a point light (type 0), a
// spot light (1) or a distant light (2), with a colour, a target and, for spots, an outer and an
// inner cone and a concentration. The light is the origin of its entity matrix and behaves as a
// point for geometric queries. Its display holds a real light and, in the "Markers" subsegment
// whose drawing the "LightMarkers" callback decides, a star, the line to the target and the cone
// outlines.
#include "entities/object/ZVEntity.h"

#include <string>

class ZVLight : public zv_stored<ZVLight, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVLight", "LT", 1};

    enum Kind { kPoint = 0, kSpot = 1, kDistant = 2 };
    // Cone units: a radius at the target, a half-angle in degrees, or (inner only) a percentage
    // of the outer cone.
    enum Units { kRadius = 0, kDegrees = 1, kPercent = 2 };

    ZVLight();  // for the reader
    ZVLight(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m);
    ZVLight(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m);
    ZVLight(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVCoord& position);
    ZVLight(const ZVLight& other) = default;
    ZVLight& operator=(const ZVLight& other) = default;

    // Each setter records the light for undo; the caller redraws.
    void SetType(int type);
    void SetOuterConeSize(double size);
    void SetOuterConeUnits(int units);
    void SetInnerConeSize(double size);
    void SetInnerConeUnits(int units);
    void SetConcentration(double concentration);
    void SetColor(double red, double green, double blue);
    void SetTarget(const ZVCoord& world);  // kept in local coordinates

    int GetType() const { return type_; }
    ZVCoord GetWorldCoord() const;
    ZVCoord GetWorldTarget() const;
    // The cosines of the outer and inner half-angles, and the concentration.
    void GetSpotData(double& outer, double& inner, double& concentration) const;
    // The radius of a cone's outline around the target; 0 for unknown units.
    double ConeRadius(bool outer) const;
    // The spot options the graphics system is given: full cone angles, then the concentration.
    std::string SpotOptions() const;

    void stream(g_stream& s) override;

    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    // The position in world and in construction-plane display coordinates.
    int OnVerifyEntity(std::string& text, int& line) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Moves the position only (the matrix becomes a translation); the target keeps its local
    // coordinates.
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;

    using ZVEntity::Length;
    int SegmentCount() const override { return 1; }
    int LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                      ZVCoord* d2, ZVCoord* d3) const override;
    double Length() const override { return 0.0; }
    ZVMaskTypes GetMaskType() const override { return ZVMask_Light; }
    // The drag move of the light's position (ZVEntityMoves).
    Events Move(const ZVCoord& pick) override;

private:
    std::int32_t type_ = kPoint;
    double outerSize_ = 0.0;
    std::int32_t outerUnits_ = kDegrees;
    double innerSize_ = 0.0;
    std::int32_t innerUnits_ = kDegrees;
    double concentration_ = 0.0;
    double red_ = 1.0, green_ = 1.0, blue_ = 1.0;
    ZVCoord target_{0, 0, 0};
};
