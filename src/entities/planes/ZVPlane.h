#pragma once
// A reference plane of the model: the XY plane of its entity matrix, drawn as a small triangular
// symbol (corners (0,0,0), (2s,0,0), (0,s,0) in local coordinates, s the display scale) from the
// "?Plane" library segment. Construction planes and display views own one each. The associative
// planes derived from it follow the entities they were made from.
#include "core/zv_ptr_base.h"
#include "entities/object/ZVEntity.h"

class ZVLocation;

class ZVPlane : public zv_stored<ZVPlane, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPlane", "PLN", 1};

    ZVPlane();  // for the reader: display scale 1
    explicit ZVPlane(const ZVMatrix& m);  // no parent, display scale 1
    explicit ZVPlane(int view);           // no parent, a standard view, display scale 1
    ZVPlane(ZVBase* parent, const ZVEntityAttrib& attrib, double scale);
    ZVPlane(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double scale);
    // Through the origin with that normal, moved along it by offset; a normal too short to use
    // gives the world XY plane.
    ZVPlane(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVCoord& normal, double offset, double scale);
    ZVPlane(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, double scale);
    ZVPlane(const ZVPlane& other) = default;

    void stream(g_stream& s) override;

    double GetDisplayScale() const { return scale_; }
    // Stores |scale| clamped into 1e-8 .. 1e10 (NaN becomes 1e-8); no redisplay.
    void SetDisplayScale(double scale);
    ZVCoord GetWorldCoord() const;
    void GetEquation(double e[4]) const;  // a x + b y + c z + d = 0 of the net matrix

    // 0, or 29 (m untouched) for a normal shorter than 1e-8.
    [[nodiscard]] static int GeneratePlane(const ZVCoord& origin, const ZVCoord& normal, double offset, ZVMatrix& m);
    [[nodiscard]] static int GeneratePlane(const ZVCoord& normal, double offset, ZVMatrix& m);
    // Origin p1, X axis towards p2, p3 in the XY plane; 29 for collinear points.
    [[nodiscard]] static int GeneratePlane(const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3, ZVMatrix& m);
    static void GenerateEquation(const ZVMatrix& m, double& a, double& b, double& c, double& d);
    // The forms that associative planes follow (ZVPlaneGenerate.cpp). A curve's chosen end is its
    // start when its flag is set, its end otherwise; its chord runs from the chosen end to the
    // other. 0, or 29 (m untouched) for a missing entity, an invalid location or degenerate input.
    // Three locations read as valid.
    [[nodiscard]] static int GeneratePlane(const ZVLocation* l1, const ZVLocation* l2, const ZVLocation* l3,
                                           ZVMatrix& m);
    // The entity's own XY plane moved along its Z by offset.
    [[nodiscard]] static int GeneratePlane(const zv_ptr<ZVEntity>& e, double offset, ZVMatrix& m);
    // The normal plane of a curve at (segment, t), moved along the tangent by offset.
    [[nodiscard]] static int GeneratePlane(const zv_ptr<ZVEntity>& e, int segment, double t, double offset,
                                           ZVMatrix& m);
    // Through the point: parallel to a plane entity, or normal to another entity's chord.
    [[nodiscard]] static int GeneratePlane(const zv_ptr<ZVEntity>& e, bool flag, const ZVLocation* l, ZVMatrix& m);
    [[nodiscard]] static int GeneratePlane(const zv_ptr<ZVEntity>& e, bool flag, const ZVCoord& point, ZVMatrix& m);
    // Two points, lines, polylines, planes or vectors.
    [[nodiscard]] static int GeneratePlane(const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1,
                                           bool flag2, ZVMatrix& m);
    // The plane of the two chords, through the point.
    [[nodiscard]] static int GeneratePlane(const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1,
                                           bool flag2, const ZVLocation* l, ZVMatrix& m);
    [[nodiscard]] static int GeneratePlane(const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1,
                                           bool flag2, const ZVCoord& point, ZVMatrix& m);

    // ---- entity operations
    int AddToHDB(bool ref) override;
    int OnVerifyEntity(std::string& text, int& line) override;
    std::string GetTypeString() const override;
    int Export(ZVStdioFile*, unsigned char, int) override { return -1; }
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    int SegmentCount() const override { return 2; }
    // The two legs of the symbol: segment 1 along X (length 2s), segment 2 along Y (length s);
    // 68 for another segment, 76 when t was clamped into 0..1.
    int LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                      ZVCoord* d2, ZVCoord* d3) const override;
    // The nearest corner to the pick, seen in the view's plane: (1, 0) origin, (1, 1) X, (2, 1) Y;
    // ties go to the earlier corner.
    int EndEnt(const ZVCoord& pick, const ZVMatrix& view, ZVCoord& out, int& segment, double& t,
               const ZVMatrix* place) const override;
    // The nearest corner, like EndEnt; the distance is measured in the view's plane.
    int NearPt(const ZVCoord& pick, bool search, ZVCoord& out, int& segment, double& t, double& dist,
               bool extendStart, bool extendEnd, const ZVMatrix* view, const ZVMatrix* place) const override;
    using ZVEntity::EndEnt;
    using ZVEntity::NearPt;
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    ZVMaskTypes GetMaskType() const override { return ZVMask_Plane; }
    // One closed, filled polyline along the symbol's triangle, placed by the plane's matrix, with
    // the plane's net attributes; no parent (the caller places it). The plane itself stays.
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    bool DisplayThroughPartRef() override { return true; }
    // The drag move within the plane's own XY plane. An associative plane follows the entities it
    // was made from and refuses with message 10573 (13, back up).
    Events Move(const ZVCoord& pick) override;

private:
    void Corners(ZVCoord out[3], const ZVMatrix* extra) const;

    double scale_ = 1.0;
};
