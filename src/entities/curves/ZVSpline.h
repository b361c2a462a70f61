#pragma once
// A parametric cubic spline in 2D (x, y) or 3D, open or closed: a chain of cubic pieces stored as blocks
// of (c3, c2, c1, c0) per coordinate in the entity's local coordinates (ZVSplineMath), and the global
// parameter at each piece start, derived from the coefficients so that the derivative is continuous.
// One segment, t in 0..1 over the whole chain.
// Defined in ZVSpline.cpp (geometry, evaluation, trim, transforms, length) and ZVSplineText.cpp
// (export, verify, browser rows, modeller edges).
#include "entities/object/ZVEntity.h"
#include "platform/objstore/g_array.h"

class ZVSpline : public zv_stored<ZVSpline, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVSpline", "SP", 2};

    ZVSpline();  // for the reader
    ZVSpline(ZVBase* parent, const ZVEntityAttrib& attrib, bool is3D, bool closed, const g_array<double>& coeffs);
    ZVSpline(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, bool is3D, bool closed,
             const g_array<double>& coeffs);
    ZVSpline(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, bool is3D, bool closed,
             const g_array<double>& coeffs);
    ZVSpline(const ZVSpline& other) = default;
    ZVSpline& operator=(const ZVSpline& other) = default;

    // The interpolation the spline commands use (ZVSplineMath::NodesToCoeffs).
    [[nodiscard]] static int NodesToCoeffs(const g_array<ZVCoord>& nodes, bool closed, bool is3D,
                                           bool useStartTangent, bool useEndTangent, const ZVCoord& startTangent,
                                           const ZVCoord& endTangent, g_array<double>& coeffs);

    // ---- own geometry
    bool Is3D() const { return is3D_; }
    bool IsClosed() const { return closed_; }
    const g_array<double>& GetCoeffs() const { return coeffs_; }
    const g_array<double>& GetParamValues() const { return params_; }
    void SetClosed(bool closed);
    // 29 (nothing changes) for a count that is not a positive multiple of the block size.
    int SetCoeffs(bool is3D, const g_array<double>& coeffs);
    void SetCoeffs(const g_array<double>& coeffs) { (void)SetCoeffs(is3D_, coeffs); }
    int LocalSegmentCount() const;
    // Piece starts and the last end (local coordinates) and the end tangents NodesToCoeffs takes back.
    void GetNodes(g_array<ZVCoord>& nodes, ZVCoord& startTangent, ZVCoord& endTangent) const;
    // The same curve as a cubic B-spline on the global parameter; 0.
    int GenerateNURBS(g_array<ZVCoord>& controls, g_array<double>& knots) const;
    // Trims to the global parameter range of piece positions (piece numbers from 1, clamped).
    void ConversionTrim(int piece1, int piece2, double t1, double t2);

    // ---- entity operations
    // Version 1 carried a trim range after the flags; it is applied once the record is read.
    void stream(g_stream& s) override;
    void post_old_to_new() override;
    void OnUpdate() override;
    int AddToHDB(bool ref) override;
    int OnVerifyEntity(std::string& text, int& line) override;
    std::string GetTypeString() const override;
    // "SPLINE ..." with its coefficient array after the matrix block, in mode 0 only; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    // A spline without pieces leaves the store and is refused.
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Rigid: the entity base's. Other types: the coefficients go through the transform taken into the
    // spline's own coordinates (a 2D spline becomes 3D).
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    void DoCopyEntity(ZVEntity*& copy) override;
    long AddToHDB(int seg1, double t1, int seg2, double t2) const override;
    long AddToHDB() const override;
    int SegmentCount() const override { return 1; }
    bool Closed() const override { return closed_; }
    bool CanExtendCurve() const override { return false; }
    int LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                      ZVCoord* d2, ZVCoord* d3) const override;
    // Quadrature over the pieces between the two positions; 68 for a segment other than 1.
    int Length(int segment1, double t1, int segment2, double t2, double& length, const ZVMatrix* projection,
               const ZVMatrix* instance) const override;
    using ZVEntity::Length;
    ZVMaskTypes GetMaskType() const override { return ZVMask_Spline; }
    // 68 for a flagged position off segment 1, 69 for a flagged parameter outside 0..1; leaves it open.
    int DoTrim(bool trimStart, int segment1, double t1, bool trimEnd, int segment2, double t2) override;
    bool DisplayThroughPartRef() override { return true; }
    int MakeEdge(ZVModellerShape& edge) const override;

protected:
    // Keeps the part between global parameters u1 and u2; the trim's result (0 or 29: unchanged).
    int Truncate(double u1, double u2);
    void UpdateParamValues();
    void InitFacetingPoints(int capacity, ZVGPoint* points, double* params, bool* flags, double a, double b,
                            int& n) const override;

private:
    bool is3D_ = true;
    bool closed_ = false;
    g_array<double> coeffs_;
    g_array<double> params_;
    // The trim range of a version-1 record, applied after loading (not stored).
    double pendingStart_ = 0.0;
    double pendingEnd_ = 1.0;
};
