#pragma once
// A point of the wireframe model: the origin of its entity matrix, shown as a marker. It answers
// the curve queries as a curve of one segment that is the same point for every parameter, so
// snapping and distances treat it like any curve. Any transform leaves a pure translation as its
// matrix.
#include "entities/object/ZVEntity.h"

class ZVPoint : public zv_stored<ZVPoint, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPoint", "PT", 1};  // the entity base's data only

    ZVPoint();  // for the reader
    ZVPoint(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVCoord& position);
    ZVPoint(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m);  // the point is m's origin
    ZVPoint(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m);
    ZVPoint(const ZVPoint& other) = default;
    ZVPoint& operator=(const ZVPoint& other) = default;

    ZVCoord GetWorldCoord() const;

    // ---- entity operations
    void OnUpdate() override;
    int AddToHDB(bool ref) override;
    long AddToHDB(int seg1, double t1, int seg2, double t2) const override;  // the marker; positions ignored
    long AddToHDB() const override;
    int OnVerifyEntity(std::string& text, int& line) override;
    std::string GetTypeString() const override;
    // Mode 0 writes "POINT ..." with the world-free translation and frame code 1, never a MATRIXA
    // block; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    void DoCopyEntity(ZVEntity*& copy) override;

    // ---- curve queries
    using ZVEntity::EndEnt;
    using ZVEntity::Length;
    int SegmentCount() const override { return 1; }
    // Every output is (0,0,0) for any parameter (never clamped); 68 for a segment other than 1.
    int LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                      ZVCoord* d2, ZVCoord* d3) const override;
    int NearPt(const ZVCoord& pick, bool search, ZVCoord& out, int& segment, double& t, double& dist,
               bool extendStart, bool extendEnd, const ZVMatrix* view, const ZVMatrix* place) const override;
    int EndEnt(const ZVCoord& pick, const ZVMatrix& view, ZVCoord& out, int& segment, double& t,
               const ZVMatrix* place) const override;
    double Length() const override { return 0.0; }
    int Length(int, double, int, double, double& length, const ZVMatrix*, const ZVMatrix*) const override {
        length = 0.0;
        return 0;
    }
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    // Never crosses: 65, with the side of the point (0 when it lies in the plane); arrays untouched.
    int IntersectPlane(const ZVMatrix& plane, bool withEnds, std::vector<ZVCoord>& points,
                       std::vector<int>& segments, std::vector<double>& params, int* side) const override;
    ZVMaskTypes GetMaskType() const override { return ZVMask_Point; }
    bool IsHLREnt() const override { return false; }
    bool DisplayThroughPartRef() override { return true; }
    // A body of the one point for hidden-line work; a failure is reported and nothing is added.
    void MakeBodies(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs, bool plain,
                    bool features, bool deepCopy, bool withLiveRef, const ZVIndirectEntRef* ref, ZVLiveRefTable* table,
                    bool skip) const override;
};
