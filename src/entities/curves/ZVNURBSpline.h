#pragma once
// A NURBS curve: degree, weighted control points (x, y, z in local coordinates, not multiplied by the
// weight, and w), knot vector and open or closed form. One segment with parameter 0..1 (knot[p] to
// knot[n]). Evaluation converts the knot span that holds the parameter to Bezier form and keeps it in a
// two-entry cache (ZVNurbsMath); degrees above 24 are refused there.
// Defined in ZVNURBSpline.cpp (geometry, evaluation, fits, trim, transforms, length, box) and
// ZVNURBSplineText.cpp (export, verify, browser rows, modeller edges).
#include "core/ZVCoor4D.h"
#include "entities/object/ZVEntity.h"
#include "platform/objstore/g_array.h"

class ZVNURBSpline : public zv_stored<ZVNURBSpline, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVNURBSpline", "NSP", 3};

    ZVNURBSpline();  // for the reader
    // Copies, then closes only when the curve really closes.
    ZVNURBSpline(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, int degree, bool rational,
                 bool closed, const g_array<double>& knots, const g_array<ZVCoor4D>& controls);
    // Interpolated through the fit points, open or closed.
    ZVNURBSpline(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, int degree, bool rational,
                 bool closed, const g_array<ZVCoord>& fits);
    // Degree 3, not rational, through the fit points with optional end tangent directions.
    ZVNURBSpline(ZVBase* parent, const ZVEntityAttrib& attrib, const g_array<ZVCoord>& fits,
                 const ZVCoord* startTangent, const ZVCoord* endTangent);
    // Not rational; uniform knots for the controls.
    ZVNURBSpline(ZVBase* parent, const ZVEntityAttrib& attrib, int degree, const g_array<ZVCoor4D>& controls);
    ZVNURBSpline(const ZVNURBSpline& other) = default;
    ZVNURBSpline& operator=(const ZVNURBSpline& other) = default;
    ~ZVNURBSpline() override;

    // ---- own geometry
    int GetDegree() const { return degree_; }
    bool IsRational() const { return rational_; }
    const g_array<double>& GetKnots() const { return knots_; }
    const g_array<ZVCoor4D>& GetControls() const { return controls_; }
    ZVCoor4D GetControl(unsigned i) const;  // control 0 for an index past the end
    void SetDegree(int degree);
    void SetRational(bool rational);
    int SetKnots(const g_array<double>& knots);
    // New uniform knots (for the closed flag as it stood), then closed only when the curve closes.
    void SetControls(const g_array<ZVCoor4D>& controls, bool closed);
    void SetControls(const g_array<ZVCoor4D>& controls, const g_array<double>& knots, bool closed);
    // Past the end: nothing; at the end: appended; else replaced. Knots are made anew.
    void SetControl(unsigned i, const ZVCoor4D& control);
    // Closing happens only when VerifyClosed confirms it; nothing changes for the same value.
    void SetClosed(bool closed);
    // Interpolation through the fit points; too few points leave the curve as it was. 0.
    int SetFits(const g_array<ZVCoord>& fits, bool closed);
    // Stores without updating dependants.
    void SetData(int degree, bool rational, bool closed, const g_array<double>& knots,
                 const g_array<ZVCoor4D>& controls);
    // The distinct knots of the curve's range; the world points at them.
    void GetUniqueKnots(g_array<double>& unique) const;
    void GetNodes(g_array<ZVCoord>& nodes) const;
    // A modeller B-spline edge's curve and placement; false (nothing changes) for any other edge.
    bool SetGeometryByEdge(const ZVModellerShape& edge);
    // Takes the edge's curve only when it differs from this one (degree, form, count, ends); true then.
    bool SetGeometryByEdgeIfChanged(const ZVModellerShape& edge);

    // ---- entity operations
    // Versions 1 and 2 carried a trim range and unused values; the range is applied once read.
    void stream(g_stream& s) override;
    void post_old_to_new() override;
    void OnUpdate() override;
    int AddToHDB(bool ref) override;
    int OnVerifyEntity(std::string& text, int& line) override;
    std::string GetTypeString() const override;
    // The knot, control and weight arrays and "NURBSCTRLPNTS ..." after the matrix block; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    // A curve without controls leaves the store and is refused; knots that do not fit are made anew.
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Rigid: the entity base's. Other types: every control point goes through the transform taken into
    // the curve's own coordinates as a homogeneous point; the knots stay.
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
    // Quadrature over the spans between distinct knots; 68 for a segment other than 1.
    int Length(int segment1, double t1, int segment2, double t2, double& length, const ZVMatrix* projection,
               const ZVMatrix* instance) const override;
    using ZVEntity::Length;
    // Samples per knot span (20 in the longest spans, 5 elsewhere); 41 without a knot range.
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    ZVMaskTypes GetMaskType() const override { return ZVMask_NURBS; }
    int DoTrim(bool trimStart, int segment1, double t1, bool trimEnd, int segment2, double t2) override;
    bool DisplayThroughPartRef() override { return true; }
    int MakeEdge(ZVModellerShape& edge) const override;

protected:
    void GenKnotsForControls();
    bool VerifyClosed() const;
    // Keeps the part between parameters u1 and u2 (through the modeller); 0, or 29 leaving it unchanged.
    int Truncate(double u1, double u2);
    int GenControlsForFitPoints(const g_array<ZVCoord>& fits, bool closed);
    int GenControlsForFitPoints(const g_array<ZVCoord>& fits, const ZVCoord* startTangent, const ZVCoord* endTangent);
    void InitFacetingPoints(int capacity, ZVGPoint* points, double* params, bool* flags, double a, double b,
                            int& n) const override;

private:
    // Every change of the curve drops its converted span, so no evaluation reads a stale one.
    void Changed() const;
    bool DoSetGeometryByEdge(const ZVModellerShape& edge);

    int degree_ = 3;
    bool rational_ = false;
    bool closed_ = false;
    g_array<double> knots_;
    g_array<ZVCoor4D> controls_;
    // The trim range of an older record, applied after loading (not stored).
    bool pendingClosed_ = false;
    double pendingStart_ = 0.0;
    double pendingEnd_ = 1.0;
};
