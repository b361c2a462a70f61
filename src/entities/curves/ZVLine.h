#pragma once
// A straight line segment of the wireframe model: start + (end - start) t for t in 0..1, both
// points in the line's local coordinates (those of its entity matrix). It answers the curve
// queries exactly rather than by the entity base's sampling, displays as one line and hands the
// modeller an equivalent straight edge. Defined in ZVLine.cpp (geometry, queries, edits) and
// ZVLineText.cpp (display, export, verify, browser rows).
#include "entities/object/ZVEntity.h"

class ZVLine : public zv_stored<ZVLine, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVLine", "LN", 1};

    ZVLine();  // for the reader: both points (0,0,0)
    // Without a matrix the points are in the parent's coordinates; with one, relative to it.
    ZVLine(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVCoord& start, const ZVCoord& end);
    ZVLine(ZVBase* parent, const ZVEntityAttrib& attrib, double x1, double y1, double z1, double x2, double y2,
           double z2);
    ZVLine(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, const ZVCoord& start, const ZVCoord& end);
    ZVLine(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double x1, double y1, double z1,
           double x2, double y2, double z2);
    ZVLine(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, const ZVCoord& start, const ZVCoord& end);
    ZVLine(const ZVLine& other) = default;
    ZVLine& operator=(const ZVLine& other) = default;

    // A line along a straight modeller edge, from the edge's end to its start (the sense the edges of
    // solids are read in). Null when the edge is not straight or shorter than SPAresabs.
    static std::unique_ptr<ZVLine> FromEdge(ZVBase* parent, const ZVEntityAttrib& attrib,
                                            const ZVModellerShape& edge);

    const ZVCoord& GetStart() const { return start_; }
    const ZVCoord& GetEnd() const { return end_; }
    // Each setter backs up, stores the local point and updates the dependents.
    void SetStart(const ZVCoord& p);
    void SetStart(double x, double y, double z) { SetStart(ZVCoord(x, y, z)); }
    void SetEnd(const ZVCoord& p);
    void SetEnd(double x, double y, double z) { SetEnd(ZVCoord(x, y, z)); }
    ZVCoord GetWorldStart() const;
    ZVCoord GetWorldEnd() const;
    void SetWorldCoords(const ZVCoord& start, const ZVCoord& end);

    // ---- object store
    void stream(g_stream& s) override;

    // ---- entity operations
    void OnUpdate() override;  // a matrix change rebuilds the display: the points carry the matrix
    int AddToHDB(bool ref) override;
    long AddToHDB(int seg1, double t1, int seg2, double t2) const override;
    long AddToHDB() const override;
    int OnVerifyEntity(std::string& text, int& line) override;
    std::string GetTypeString() const override;
    // Mode 0 writes the MATRIXA block when the matrix is not the identity (frame code 9, else 1)
    // and the "LINE ..." statement; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Type 0 without point lists moves the matrix (rigid only); any other transform moves the end
    // points in world and leaves the identity matrix, so scaling and mirroring keep a true line.
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    void DoCopyEntity(ZVEntity*& copy) override;

    // ---- curve queries
    using ZVEntity::InBox;
    using ZVEntity::Length;
    int SegmentCount() const override { return 1; }
    // 68 for a segment other than 1; t outside 0..1 without the extension flag is clamped (76).
    int LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                      ZVCoord* d2, ZVCoord* d3) const override;
    int NearPt(const ZVCoord& pick, bool search, ZVCoord& out, int& segment, double& t, double& dist,
               bool extendStart, bool extendEnd, const ZVMatrix* view, const ZVMatrix* place) const override;
    // 41 for a line of no length (there is no distance along it to find).
    int Along(double dist, ZVCoord& out, int& segment, double& t, bool extend, const ZVMatrix* place,
              double length) const override;
    double Length() const override;  // |end - start| in local coordinates
    // 68 unless both segments are 1; 69 for a parameter outside 0..1. Unsigned, unlike the base's.
    int Length(int segment1, double t1, int segment2, double t2, double& length, const ZVMatrix* projection,
               const ZVMatrix* instance) const override;
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    int IntersectPlane(const ZVMatrix& plane, bool withEnds, std::vector<ZVCoord>& points,
                       std::vector<int>& segments, std::vector<double>& params, int* side) const override;
    ZVMaskTypes GetMaskType() const override { return ZVMask_Line; }
    bool InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const override;
    int BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) override;
    // Positions are evaluated with extension, so a trim can also lengthen the line; 40 (message
    // 10750, line unchanged) when the new ends would lie within 1e-8 of each other.
    int DoTrim(bool trimStart, int segment1, double t1, bool trimEnd, int segment2, double t2) override;
    bool DisplayThroughPartRef() override { return true; }
    int MakeEdge(ZVModellerShape& edge) const override;

private:
    ZVCoord start_{0, 0, 0};
    ZVCoord end_{0, 0, 0};
};
