#pragma once
// A circular arc or full circle: radius, start angle and sweep read in the XY plane of the entity
// matrix, centred at its origin, counter-clockwise about its +Z. One segment, parameter t in 0..1 at
// angle start + t * sweep. A stored sweep of 0 is a full circle (a sweep of 2*PI is stored as 0).
// Angles are radians, normalised into [0, 2*PI); the radius is in part units and stored as given.
// Defined in ZVArc.cpp (geometry, queries, trim) and ZVArcText.cpp (export, verify, browser rows,
// modeller edges).
#include "entities/object/ZVEntity.h"

class ZVModellerShape;
class ZVStore;

class ZVArc : public zv_stored<ZVArc, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVArc", "AR", 1};

    ZVArc();  // for the reader
    // Identity matrix: the circle lies about the parent's origin in its XY plane.
    ZVArc(ZVBase* parent, const ZVEntityAttrib& attrib, double radius, double start, double sweep);
    // The matrix is the circle's frame.
    ZVArc(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double radius, double start,
          double sweep);
    // The frame is `plane` moved in its own axes to `centre` (given in plane coordinates).
    ZVArc(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& plane, const ZVCoord& centre,
          double radius, double start, double sweep);
    ZVArc(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& plane, double x, double y, double z,
          double radius, double start, double sweep);
    // With a given unique ID and no parent.
    ZVArc(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, double radius, double start,
          double sweep);
    // The arc of a circular modeller edge, made in `store`; null (nothing made) for an edge that is
    // not a circle.
    static ZVArc* FromEdge(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const ZVModellerShape& edge);
    ZVArc(const ZVArc& other) = default;
    ZVArc& operator=(const ZVArc& other) = default;

    // ---- own geometry
    double GetRadius() const { return radius_; }
    double GetSAngle() const { return start_; }
    double GetDAngle() const { return sweep_; }  // as stored: 0 for a full circle
    // The sweep with a stored value within MinAngleRad of 0 read as a full turn.
    double GetDeltaAngle() const;
    // Each backs the geometry up, stores (start and sweep normalised) and updates dependants.
    void SetRadius(double radius);
    void SetStart(double start);
    void SetDelta(double sweep);
    ZVCoord GetWorldCenter() const;
    // The point at an absolute angle (world, then through m); t its parameter on the arc. 76 when t
    // lies outside 0..1 (the point is still given), else 0.
    int Polar(double angle, ZVCoord& point, int& segment, double& t, const ZVMatrix* m) const;
    // Takes a circular modeller edge's circle, frame and range. False, and nothing changes, for an edge
    // that is not a circle. A reversed edge gives the arc it traces: the circle's normal is negated
    // and the arc runs over the edge's own range.
    bool SetGeometryByEdge(const ZVModellerShape& edge, bool noBackup);
    // The arc as a modeller edge placed by the net matrix; 29 (edge null, the failed operation
    // reported by name) when the modeller refuses.
    int MakeEdge(ZVModellerShape& edge) const override;
    // The length between two parameters of the one segment: 41 with a matrix, 68 for a segment other
    // than 1, 69 for a parameter outside 0..1.
    virtual int Length(int segment1, double t1, int segment2, double t2, double& length, const ZVMatrix* m) const;
    using ZVEntity::Length;
    double Length() const override { return GetDeltaAngle() * radius_; }

    // ---- entity operations
    void stream(g_stream& s) override;
    void OnUpdate() override;
    int AddToHDB(bool ref) override;
    int OnVerifyEntity(std::string& text, int& line) override;
    std::string GetTypeString() const override;
    // "CIRCLE ..." or "ARC ..." after the matrix block, in mode 0 only; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Rigid: the entity base's. Scale and projection: the circle through three transformed points
    // (29 when there is none). Mirror: 29. Non-uniform: only a pure translation is taken, else 29.
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    void DoCopyEntity(ZVEntity*& copy) override;
    // The elliptical conic the arc becomes under a transform that distorts circles: the arc's
    // attributes, world placement, radius and angles. Null outside a store.
    // Under a stretch or a projection: the ellipse the arc becomes, or the line when its plane is
    // seen edge-on (or the ellipse cannot be fitted).
    ZVEntity* MakeDistortedForm(ZVBase* parent, const ZVMatrix& world, ZVS::XFormType type,
                                std::vector<ZVCoord>* points, std::vector<ZVCoord>* points2) const override;
    long AddToHDB(int seg1, double t1, int seg2, double t2) const override;
    long AddToHDB() const override;
    int SegmentCount() const override { return 1; }
    bool Closed() const override;
    bool CanTrimClosed() const override { return true; }
    // A closed arc wraps t into 0..1 first; 68 for a segment other than 1; 76 when t was clamped.
    int LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                      ZVCoord* d2, ZVCoord* d3) const override;
    // The box of the local rectangle around the arc's extreme points, taken to world.
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    ZVMaskTypes GetMaskType() const override { return ZVMask_Arc; }
    bool DisplayThroughPartRef() override { return true; }

    // Nearest point by angle: t is the angle from the start over the sweep; outside the arc without
    // extension the nearer end by angle (ties go to the end). With a view the general search runs.
    int NearPt(const ZVCoord& pick, bool search, ZVCoord& out, int& segment, double& t, double& dist,
               bool extendStart, bool extendEnd, const ZVMatrix* view, const ZVMatrix* place) const override;
    // t = dist / length, a negative distance counting back from the end; 41 on a zero-length arc.
    int Along(double dist, ZVCoord& out, int& segment, double& t, bool extend, const ZVMatrix* place,
              double length) const override;
    // 65 with the side when the plane misses the circle or lies parallel to it (side 0 within 1e-8).
    int IntersectPlane(const ZVMatrix& plane, bool withEnds, std::vector<ZVCoord>& points,
                       std::vector<int>& segments, std::vector<double>& params, int* side) const override;

    // Keeps (trimStart) the part from t1 and (trimEnd) up to t2, both read on the arc as it was; a
    // reversed pair keeps the complementary arc, an equal pair the full circle. 68 for a segment
    // other than 1. Callers update dependants.
    int DoTrim(bool trimStart, int segment1, double t1, bool trimEnd, int segment2, double t2) override;

private:
    double radius_ = 0.0;
    double start_ = 0.0;
    double sweep_ = 0.0;
};
