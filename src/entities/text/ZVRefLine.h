/*
 * Two small value types hold a line by its end points and an arc by its centre, radius, start
 * angle and delta angle. They compare by value and own no display segment or store entry. Their
 * setters only assign, so whoever holds one must handle undo and redrawing. BurstTo leaves the
 * object as it was, while XForm changes it in place.
 */
#pragma once
// Reference lines and arcs: construction geometry that dimensions keep for their measurement. The
// arc's values are stored as given (no normalisation).
#include "core/ZVCoord.h"

// Declarations are enough here because these types appear only as references or pointers.
class g_stream;
class ZVDoctorNode;
class ZVMatrix;
class ZVStore;
class ZVEntity;
struct ZVEntityAttrib;
template <typename T>
class ZVAtomSet;

class ZVRefLine {
public:
    ZVRefLine() = default;
    ZVRefLine(const ZVCoord& start, const ZVCoord& end) : start_(start), end_(end) {}
    bool operator==(const ZVRefLine& o) const = default;

    const ZVCoord& GetStart() const { return start_; }
    const ZVCoord& GetEnd() const { return end_; }
    void SetStart(const ZVCoord& p) { start_ = p; }
    void SetEnd(const ZVCoord& p) { end_ = p; }
    void SetValues(const ZVCoord& start, const ZVCoord& end) {
        start_ = start;
        end_ = end;
    }
    // 0 the start, any other index the end.
    const ZVCoord& operator[](int i) const { return i == 0 ? start_ : end_; }
    // The reference is writable, so an assignment through it changes the stored point directly.
    ZVCoord& operator[](int i) { return i == 0 ? start_ : end_; }

    int AddToHDB() const;
    void BurstTo(const ZVEntityAttrib& attributes, const ZVMatrix& m, ZVStore& store,
                 ZVAtomSet<ZVEntity>& set) const;
    void XForm(const ZVMatrix& m);
    void stream(g_stream& s);
    int AddToTree(ZVDoctorNode* node, int item) const;

private:
    ZVCoord start_{0, 0, 0};
    ZVCoord end_{0, 0, 0};
};

class ZVRefArc {
public:
    ZVRefArc() = default;
    ZVRefArc(const ZVCoord& centre, double radius, double start, double delta)
        : centre_(centre), radius_(radius), start_(start), delta_(delta) {}
    // The radius and angles compare exactly, without tolerance or wrapping, so a start of 0
    // differs from a start of 2 pi.
    bool operator==(const ZVRefArc& o) const = default;

    const ZVCoord& GetCenter() const { return centre_; }
    double GetRadius() const { return radius_; }
    double GetStartAngle() const { return start_; }
    double GetDeltaAngle() const { return delta_; }
    void SetCenter(const ZVCoord& c) { centre_ = c; }
    void SetRadius(double r) { radius_ = r; }
    void SetStartAngle(double a) { start_ = a; }
    void SetDeltaAngle(double a) { delta_ = a; }
    void SetValues(const ZVCoord& centre, double radius, double start, double delta);
    // A full circle: the delta angle, snapped, within 2^-51 of 0.
    bool Closed() const;

    int AddToHDB() const;  // drawn whatever the radius
    void BurstTo(const ZVEntityAttrib& attributes, const ZVMatrix& m, ZVStore& store,
                 ZVAtomSet<ZVEntity>& set) const;
    void XForm(const ZVMatrix& m);
    void stream(g_stream& s);
    int AddToTree(ZVDoctorNode* node, int item) const;

private:
    ZVCoord centre_{0, 0, 0};
    // A default arc has radius 1 but a delta of 0.
    double radius_ = 1.0;
    // Both angles are in radians, as XForm passes the start to cos and sin.
    double start_ = 0.0;
    double delta_ = 0.0;
};
