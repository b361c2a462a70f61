#pragma once
// Straight segments through an ordered list of vertices (in the entity matrix's coordinates),
// optionally closed (segment n joins vertex n-1 back to vertex 0) and, when closed and planar, drawn
// as a polygon filled in its own colour. Segment k (1-based) runs from vertex k-1 to vertex k with
// its own parameter 0..1. Defined in ZVPolyline.cpp (geometry, queries, trim) and
// ZVPolylineText.cpp (display, export, verify, browser rows, modeller edges, distances to others).
#include "entities/object/ZVEntity.h"
#include "platform/objstore/g_array.h"

class ZVPolyline : public zv_stored<ZVPolyline, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPolyline", "PL", 1};

    ZVPolyline();  // for the reader: no vertices
    // Identity matrix; `count` x, y, z triples.
    ZVPolyline(ZVBase* parent, const ZVEntityAttrib& attrib, unsigned long count, const double* xyz, bool closed,
               bool filled);
    ZVPolyline(ZVBase* parent, const ZVEntityAttrib& attrib, const std::vector<ZVCoord>& vertices, bool closed,
               bool filled);
    ZVPolyline(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, unsigned long count, const double* xyz,
               bool closed, bool filled);
    ZVPolyline(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, const std::vector<ZVCoord>& vertices,
               bool closed, bool filled);
    ZVPolyline(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, const std::vector<ZVCoord>& vertices,
               bool closed, bool filled);
    ZVPolyline(const ZVPolyline& other) = default;
    ZVPolyline& operator=(const ZVPolyline& other) = default;

    // ---- own data
    bool IsClosed() const { return closed_; }
    bool IsFilled() const { return filled_; }
    bool Filled() const { return filled_; }
    std::uint32_t FillColor() const { return fill_; }  // 0x00BBGGRR
    unsigned long GetNumPoints() const { return static_cast<unsigned long>(points_.size()); }
    const std::vector<ZVCoord>& GetPoints() const { return points_; }
    void SetClosed(bool closed);
    void SetFilled(bool filled);  // no update
    void SetFillColor(unsigned long rgb);
    void SetPoints(const std::vector<ZVCoord>& vertices);
    void SetPoints(unsigned long count, const double* xyz);
    // Vertex i from a world point; 29 (nothing stored) for an index beyond the last vertex.
    int SetPoint(unsigned long i, const ZVCoord& world);
    // Vertex i in local coordinates; vertex 0 for an index beyond the last (a default point when empty).
    const ZVCoord& GetPoint(unsigned long i) const;
    ZVCoord GetWorldPoint(unsigned long i) const;
    void GetWorldPoints(std::vector<ZVCoord>& out) const;
    // Closed, filled and all vertices within SPAresabs of one plane.
    bool DrawAsFilled() const;
    std::optional<std::uint32_t> DrawnFillColor() const override;  // the fill colour when DrawAsFilled
    // Length of one segment, its ends multiplied by `pre` and measured in `plane`'s view; 0 for a
    // segment that does not exist.
    double Length(int segment, const ZVMatrix* plane, const ZVMatrix* pre) const;

    // ---- distances and crossings with other entities. Positions on this polyline are (s1, t1);
    // on a polyline or another curve (s2, t2). Option `extend` lets open ends run on.
    // 0; 41 (fewer than two vertices), 29 (a polyline pair with fewer than two vertices each).
    int MinDist(const ZVEntity* other, double& dist, ZVCoord& p1, int& s1, double& t1, ZVCoord& p2, int& s2,
                double& t2, bool extend, const ZVMatrix* plane, const ZVMatrix* m1, const ZVMatrix* m2) const;
    int MinDist(const ZVPolyline* other, double& dist, ZVCoord& p1, int& s1, double& t1, ZVCoord& p2, int& s2,
                double& t2, bool extend, const ZVMatrix* plane, const ZVMatrix* m1, const ZVMatrix* m2) const;
    // Appends every crossing (point, segment and parameter on each) to the outputs, which are not
    // emptied first. Each crossing records the segment it lies on.
    int Intersect(const ZVEntity* other, std::vector<ZVCoord>& points, std::vector<int>& segments1,
                  std::vector<double>& params1, std::vector<int>& segments2, std::vector<double>& params2,
                  bool extend, const ZVMatrix* plane, const ZVMatrix* m1, const ZVMatrix* m2) const;
    int Intersect(const ZVPolyline* other, std::vector<ZVCoord>& points, std::vector<int>& segments1,
                  std::vector<double>& params1, std::vector<int>& segments2, std::vector<double>& params2,
                  bool extend, const ZVMatrix* plane, const ZVMatrix* m1, const ZVMatrix* m2) const;
    // The entity base's way in: Intersect with a polyline or any other entity.
    std::optional<int> IntersectBySegments(const ZVEntity& other, std::vector<ZVCoord>& points,
                                           std::vector<int>& segments1, std::vector<double>& params1,
                                           std::vector<int>& segments2, std::vector<double>& params2,
                                           bool extend, const ZVMatrix* plane, const ZVMatrix* m1,
                                           const ZVMatrix* m2) const override;
    // One straight modeller edge per segment placed by the net matrix; a segment the modeller refuses
    // is left out (reported by name unless its ends coincide). 0.
    int MakeSegmentEdges(std::vector<ZVModellerShape>& list) const;
    // The segment edges, for the callers that collect edges or wire bodies of any curve; those of
    // the part an instance's trim keeps.
    void MakeEdges(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs = false,
                   bool withLiveRef = false, const ZVIndirectEntRef* ref = nullptr,
                   ZVLiveRefTable* table = nullptr) const override;

    // ---- entity operations
    void stream(g_stream& s) override;
    void OnUpdate() override;
    int AddToHDB(bool ref) override;
    int OnVerifyEntity(std::string& text, int& line) override;
    std::string GetTypeString() const override;
    // The vertex array block and "POLYLINE ..." after the matrix block, in mode 0 only; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    int AddToTree(ZVDoctorNode* node, int item) const override;
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    void DoCopyEntity(ZVEntity*& copy) override;
    long AddToHDB(int seg1, double t1, int seg2, double t2) const override;
    long AddToHDB() const override;
    int SegmentCount() const override;
    bool Closed() const override { return closed_; }
    // 68 no such segment; 69 t outside 0..1 on an inner end; 76 clamped at the polyline's ends.
    int LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                      ZVCoord* d2, ZVCoord* d3) const override;
    // `segment` is a hint on entry; search true visits the segments in order 1, 2, ...
    int NearPt(const ZVCoord& pick, bool search, ZVCoord& out, int& segment, double& t, double& dist,
               bool extendStart, bool extendEnd, const ZVMatrix* view, const ZVMatrix* place) const override;
    // The nearest vertex: (i + 1, 0) for vertex i, (n - 1, 1) for the last one.
    int EndEnt(const ZVCoord& pick, const ZVMatrix& view, ZVCoord& out, int& segment, double& t,
               const ZVMatrix* place) const override;
    int MidPt(ZVCoord& p, const ZVMatrix* place) const override;
    int MidPt(ZVCoord& p, int& segment, double& t, const ZVMatrix* place) const override;
    // 29 for a distance of 0, beyond 1e10, or past the end of an open polyline of several segments.
    int Along(double dist, ZVCoord& out, int& segment, double& t, bool extend, const ZVMatrix* place,
              double length) const override;
    using ZVEntity::Length;
    double Length() const override;  // local coordinates, the closing segment included
    // 68 for a segment off the polyline or s2 before s1; 69 for a parameter outside 0..1.
    int Length(int segment1, double t1, int segment2, double t2, double& length, const ZVMatrix* plane,
               const ZVMatrix* pre) const override;
    int SegmentCurve(int n, std::vector<ZVCoord>& points, std::vector<ZVCoord>* dirs,
                     const ZVMatrix* place) const override;
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    // Crossings of every segment, the closing one included; 65 with the side when all vertices lie on
    // one side (0: all in the plane), the outputs untouched then.
    int IntersectPlane(const ZVMatrix& plane, bool withEnds, std::vector<ZVCoord>& points,
                       std::vector<int>& segments, std::vector<double>& params, int* side) const override;
    bool InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const override;
    int BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) override;
    ZVMaskTypes GetMaskType() const override { return ZVMask_Polyline; }
    // One line per segment, the closing one included, with the polyline's net attributes and matrix.
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    void GetAttrib(ZVEntityAttrib& attrib) const override;
    using ZVEntity::GetAttrib;
    bool DisplayThroughPartRef() override { return true; }
    // As the entity base's, but each boundary's search starts from the polyline position nearest to
    // the boundary's own picked point, so that the right segment is cut.
    int DoTrimBreakDouble(bool trim, bool divide, const ZVMatrix* place, const ZVMatrix& view, int segment, double t,
                          const ZVEntity* b1, const ZVMatrix* b1Place, const ZVEntity* b2, const ZVMatrix* b2Place,
                          int& s1, double& t1, int& s2, double& t2, ZVAtomSet<ZVEntity>& pieces) override;
    // A trimmed polyline is open. Both positions on one segment and equal: message 10750 and 40.
    int DoTrim(bool trimStart, int segment1, double t1, bool trimEnd, int segment2, double t2) override;

private:
    // Vertices in world coordinates, then through `pre`, then flattened into `plane`; vertex 0
    // repeated at the end of a closed polyline so that segment k runs from [k-1] to [k].
    std::vector<ZVCoord> SegmentEnds(const ZVMatrix* pre, const ZVMatrix* plane) const;

    bool closed_ = false;
    bool filled_ = false;
    std::uint32_t fill_ = 0;
    g_array<ZVCoord> points_;
};
