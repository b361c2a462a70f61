#pragma once
// A direction entity: a base point and a direction, drawn as an arrow as long as its display
// scale from the "?Vector" library segment. The base point is the origin of its entity matrix and
// the direction its +Z axis; as a curve it is the segment from (0,0,0) to (0,0,s) in local
// coordinates. The associative vectors (ZVVector2P, ZVVectorE, ZVVector2E) recompute the matrix
// from what they were made from; GenerateVector builds the matrices.
#include "core/zv_ptr_base.h"
#include "entities/object/ZVEntity.h"

class ZVLocation;

class ZVVector : public zv_stored<ZVVector, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVVector", "VC", 1};

    ZVVector();  // for the reader
    // Identity matrix: along the parent's +Z from its origin.
    ZVVector(ZVBase* parent, const ZVEntityAttrib& attrib, double scale);
    ZVVector(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double scale);
    ZVVector(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, double scale);
    ZVVector(const ZVVector& other) = default;

    double GetDisplayScale() const { return scale_; }
    void SetDisplayScale(double scale);  // stored as given
    ZVCoord GetVector() const;           // the local +Z in world (the scale not applied)
    ZVCoord GetBasePoint() const;

    // ---- matrices of vectors: 0, or 29 for missing or degenerate input (an entity evaluation's
    // own failure code is passed on); the matrix is written only on success.
    static int GenerateVector(const ZVCoord& base, const ZVCoord& tip, ZVMatrix& m);
    static int GenerateVector(const ZVCoord& direction, ZVMatrix& m);
    // From the first location's point to the second's; both must read as valid.
    static int GenerateVector(const ZVLocation* l1, const ZVLocation* l2, ZVMatrix& m);
    // At the entity's point (segment, t), along its tangent, or against it when reversed.
    static int GenerateVector(const zv_ptr<ZVEntity>& e, bool reversed, int segment, double t, ZVMatrix& m);
    // At the start of the segment along the curve, or at its end pointing back along it.
    static int GenerateVector(const zv_ptr<ZVEntity>& e, bool atEnd, int segment, ZVMatrix& m);
    // Two points: from the first to the second. Two lines or vectors (directed by the flags): at
    // their crossing, along the cross product of their directions.
    static int GenerateVector(const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1, bool flag2,
                              ZVMatrix& m);
    // The first vector turned by `angle` about its base towards the second; parallel vectors give
    // no plane to turn in (29).
    static int GenerateVector(const zv_ptr<ZVVector>& first, const zv_ptr<ZVVector>& second, double angle,
                              ZVMatrix& m);

    // ---- object store
    void stream(g_stream& s) override;

    // ---- entity operations
    int AddToHDB(bool ref) override;
    std::string GetTypeString() const override;
    // Direction, base point, tip and display scale.
    int OnVerifyEntity(std::string& text, int& line) override;
    // Vectors write no macro text, not even their matrix.
    int Export(ZVStdioFile*, unsigned char, int) override { return -1; }
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // The arrow as a shaft line and three filled head triangles, made with the vector's matrix.
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // Rigid moves go to the matrix; any other transform moves the base and the tip's direction
    // and builds a fresh matrix, so the vector stays a rigid frame. The scale is kept.
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;

    // ---- curve queries
    using ZVEntity::Length;
    int SegmentCount() const override { return 1; }
    int LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                      ZVCoord* d2, ZVCoord* d3) const override;
    double Length() const override;
    ZVMaskTypes GetMaskType() const override { return ZVMask_Vector; }

protected:
    // ---- what the associative vectors share
    // The entity's reference list (or the reference's document) learns of the vector.
    void RegisterLink(zv_ptr_base& link);
    // After a read, an entity reference held by a link belongs to the vector.
    void AdoptLink(zv_ptr_base& link);
    // A regeneration's outcome: the new matrix on success, the last one kept otherwise; the
    // dependents hear of it either way.
    void Regenerated(int result, const ZVMatrix& m);

    double scale_ = 1.0;
};
