#pragma once
// An ellipse (whole or an arc), a parabola piece or a hyperbola piece, stored as rational quadratic
// pieces in the XY plane of the entity matrix (ZVConicMath): nine coefficients for a parabola or
// hyperbola, whose parameter is the piece parameter; fifteen for an ellipse (its second half shares the
// first half's weight), whose start and end are fractions of the full turn, an arc with start >= end
// running through the turn origin. One segment, t in 0..1 over the visible part.
// Defined in ZVConic.cpp (geometry, evaluation, trim, length) and ZVConicText.cpp (transforms, export,
// verify, browser rows, repair, modeller edges).
#include "entities/object/ZVEntity.h"
#include "platform/objstore/g_array.h"

class ZVStore;

class ZVConic : public zv_stored<ZVConic, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVConic", "CN", 1};
    enum ConType : unsigned char { Ellipse = 3, Parabola = 4, Hyperbola = 5 };

    ZVConic();  // for the reader
    // A start outside 0..1 becomes 0, an end outside 0..1 becomes 1.
    ZVConic(ZVBase* parent, const ZVEntityAttrib& attrib, unsigned char kind, double start, double end,
            const g_array<double>& coeffs);
    ZVConic(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, unsigned char kind, double start,
            double end, const g_array<double>& coeffs);
    ZVConic(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, unsigned char kind, double start,
            double end, const g_array<double>& coeffs);
    ZVConic(const ZVConic& other) = default;
    ZVConic& operator=(const ZVConic& other) = default;

    // The elliptical conic that stands in for an arc's copy under a transform that distorts circles,
    // made in `store` from the arc's parent, attributes, world matrix, radius, start angle and sweep
    // (radians; full: a whole circle). Null when the store refuses it.
    static ZVConic* FromCircle(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& world,
                               double radius, double startAngle, double sweep, bool full);

    // ---- own geometry
    unsigned char GetType() const { return kind_; }
    double GetStart() const { return start_; }
    double GetEnd() const { return end_; }
    const g_array<double>& GetCoeffs() const { return coeffs_; }
    void SetType(unsigned char kind);
    void SetCoeffs(const g_array<double>& coeffs);
    // An ellipse wraps the value into 0..1 (turn fractions); the other kinds store it as given.
    void SetStart(double start);
    void SetEnd(double end);
    double GetStartAngle() const { return ComputeAngleAtParam(0); }
    double GetEndAngle() const { return ComputeAngleAtParam(1); }
    void SetStartAngle(double angle);
    void SetEndAngle(double angle);  // angle 0 gives end 1, the full turn
    // The ends at the curve points nearest to world points p1 and p2 on the whole base curve. A
    // nearest-point result other than 0 or 76 is returned.
    int SetPoints(const ZVCoord& p1, const ZVCoord& p2);
    // Ellipse only (79 otherwise): the centre in world coordinates.
    int GetWorldCenter(ZVCoord& centre) const;
    // The start (end) at the curve point nearest to a world point; an ellipse may reach past its ends to
    // find it. A nearest-point result other than 0 or 76 is returned and nothing changes.
    int SetStartPoint(const ZVCoord& p);
    int SetEndPoint(const ZVCoord& p);

    // ---- other ellipse forms (ZVConicForms.cpp)
    // An ellipse given by centre, normal, major axis and axis ratio: its implicit equation in its own
    // frame (origin at the centre, x along the major axis, z along the normal) and that frame.
    static void GetEllipseZOLVENForm(const ZVCoord& centre, const ZVCoord& normal, const ZVCoord& majorAxis,
                                     double ratio, std::vector<double>& implicit, ZVMatrix& frame);
    // This ellipse as the modeller describes one, all in world coordinates: centre, unit normal, major
    // semi-axis vector, minor/major ratio, and the points where the arc starts and ends. 79 for a conic
    // that is not a well-formed ellipse.
    int GetEllipseACISForm(ZVCoord& centre, ZVCoord& normal, ZVCoord& majorAxis, double& ratio,
                           ZVCoord& startPoint, ZVCoord& endPoint) const;
    // Packed pieces: per piece and coordinate (x, y, z when asked for, w) the cubic coefficients
    // (c3 = 0, c2, c1, c0) of the piece parameter, 12 or 16 values a piece, two pieces at most.
    static constexpr int kPackedSize = 32;
    static constexpr int kVisibleSize = 48;
    // All stored pieces in packed form, the rest of the buffer zero: 0; 29 for a wrong coefficient count.
    int UnpackCoeffs(double (&buffer)[kPackedSize], bool withZ) const;
    // The visible part of packed pieces as 1 to 3 parts re-expressed on 0..1, written one after another
    // into out; count is their number. breaks, when given, receive count + 1 values along the curve: the
    // first part's starting piece parameter, then each part's end, a whole piece adding 1.
    int CvtConicToNPbs(const double (&packed)[kPackedSize], double (&out)[kVisibleSize], int& count, bool withZ,
                       double (*breaks)[4]) const;
    // Extent in x and y of one packed piece over 0..1 (ends and turning points).
    static int ConSegBBox(const double* piece, bool withZ, double& xmin, double& ymin, double& xmax, double& ymax);

    // ---- the conic geometry for creation commands and extension modules (ZVConicForms.cpp). Each
    // forwards to ZVConicMath, where the mathematics and its results are described; implicit
    // equations are the six values A..F, stored coefficients the entity's pieces.
    static int NormalizeConic(g_array<double>& implicit, ZVCoord& centre, double& angle, double* a, double* b,
                              double* c);
    static int GenEllipse(double angle, double a, double b, const ZVCoord& centre, g_array<double>& coeffs);
    static int GenConic2P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& t0, const ZVCoord& t1, double rho,
                          g_array<double>& implicit);
    static int GenConic3P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& p2, int i, int j, const ZVCoord& ti,
                          const ZVCoord& tj, g_array<double>& implicit);
    static int GenConic4P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3, int k,
                          const ZVCoord& tk, g_array<double>& implicit);
    static int GenConic5P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3,
                          const ZVCoord& p4, g_array<double>& implicit);
    static void GetEllipse(const g_array<double>& coeffs, ZVCoord& centre, ZVCoord& firstEnd, ZVCoord& secondEnd);
    static void GetEllipse(const g_array<double>& coeffs, ZVCoord& centre, double& angle, double& a, double& b);

    // Kind, coefficients and ends from an implicit equation in local coordinates and world points near
    // the wanted ends: 84 for a size other than 6, 79 when no conic results (nothing changes then).
    int SetQuadratic(const ZVCoord& start, const ZVCoord& end, const std::vector<double>& implicit);
    // A parabola piece from its focus and two points of its directrix, between the curve points nearest
    // to start and end (all world points): 0; 29 (nothing changes) for a directrix of no length or a
    // focus on it.
    int SetParabolaFromFocus(const ZVCoord& focus, const ZVCoord& directrix1, const ZVCoord& directrix2,
                             const ZVCoord& start, const ZVCoord& end);
    // The ellipse through six points (world coordinates) in their common plane, running from the first
    // point to the sixth through the others. False, and nothing changes, when the points are not on one
    // ellipse (within 0.01 * SPAresabs for the sixth) or not in one plane.
    bool SetGeometryFromSixPoints(const ZVCoord points[6], bool noBackup);
    // An elliptical modeller edge's ellipse, frame and range (kind unchanged). False, and nothing changes,
    // for any other edge. A reversed edge gives the ellipse it traces: the normal is negated and the
    // ellipse runs over the edge's own range.
    bool SetGeometryByEdge(const ZVModellerShape& edge, bool noBackup);
    // World end points and the implicit equation (local coordinates) of the first piece.
    void GetQuadratic(ZVCoord& start, ZVCoord& end, std::vector<double>& implicit) const;

    // ---- entity operations
    void stream(g_stream& s) override;
    void OnUpdate() override;
    int AddToHDB(bool ref) override;
    int OnVerifyEntity(std::string& text, int& line) override;
    std::string GetTypeString() const override;
    // "CONIC ..." after the matrix block, in mode 0 only; always -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    bool OnCleanObject(std::string& log) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Rigid: the entity base's. Scale, mirror and non-uniform: the pieces are mapped exactly (an
    // affine image of a conic is a conic of the same kind), an ellipse is then brought back to its
    // axis form. Projection: the frame follows the transformed unit axes. Others: 29.
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    void DoCopyEntity(ZVEntity*& copy) override;
    long AddToHDB(int seg1, double t1, int seg2, double t2) const override;
    long AddToHDB() const override;
    int SegmentCount() const override { return 1; }
    bool Closed() const override;
    bool CanTrimClosed() const override { return kind_ == Ellipse; }
    int LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                      ZVCoord* d2, ZVCoord* d3) const override;
    // Quadrature over the smooth pieces (conic halves) between the two positions; 41 for a segment
    // other than 1.
    int Length(int segment1, double t1, int segment2, double t2, double& length, const ZVMatrix* projection,
               const ZVMatrix* instance) const override;
    using ZVEntity::Length;
    ZVMaskTypes GetMaskType() const override { return ZVMask_Conic; }
    int DoTrim(bool trimStart, int segment1, double t1, bool trimEnd, int segment2, double t2) override;
    bool DisplayThroughPartRef() override { return true; }
    int MakeEdge(ZVModellerShape& edge) const override;

protected:
    // The steps of the construction, for classes that build on the conic (ZVConicForms.cpp; they
    // forward to ZVConicMath as well).
    static void GenEllipse(double a, double b, double c, double out[18], const ZVCoord& centre, double angle);
    static int GenParabola(const g_array<double>& implicit, double a, double b, double c, double angle,
                           const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& vertex, double out[9]);
    static int GenHyperbola(const g_array<double>& implicit, double a, double b, double c, double angle,
                            const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& centre, double out[18]);
    static int GenHyperbolaBranch(const g_array<double>& implicit, const ZVCoord& q0, const ZVCoord& q1,
                                  double out[9]);
    static int ComputeRho(const g_array<double>& implicit, ZVCoord& apex, const ZVCoord& p0, const ZVCoord& p1,
                          double& rho);
    static int ConicLineInt(const g_array<double>& implicit, const ZVCoord& p, const ZVCoord& q, ZVCoord& x1,
                            ZVCoord& x2);
    static int NumPntForConSeg(double x1, double y1, double x2, double y2);

    double ComputeParamAtAngle(double angle) const;
    double ComputeAngleAtParam(double t) const;
    // Parabola and hyperbola: re-expresses the piece so that start 0 and end 1 are the visible part.
    void Reparm();

private:
    // Rebuilds an ellipse in axis form about the local origin from world points: the centre, the ends of
    // its two axes (the second counter-clockwise from the first) and the points where it starts and ends.
    int SetEllipseAxes(const ZVCoord& centre, const ZVCoord& firstEnd, const ZVCoord& secondEnd,
                       const ZVCoord& startPoint, const ZVCoord& endPoint, bool closed);

    unsigned char kind_ = Ellipse;
    g_array<double> coeffs_;
    double start_ = 0.0;
    double end_ = 1.0;
};
