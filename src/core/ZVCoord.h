#pragma once
// A 3D point or direction in part units: the value every position of the model is made of.
// A plain 24-byte value; components within 2^-51 of zero are stored as exactly 0.0 on the paths named
// below (the constructors from values, SetValues and the arithmetic), never on copies or single setters.
//
// An object-store stream takes it through `stream` (ZVCoordStream.cpp: x, y, z as three doubles, no
// tag). The layers above convert it themselves: the display to its graphics point where it draws
// (display/ZVDisplayInsert.cpp), the modeller in modeller/ZVGeomConvert.h. The database browser's rows
// ("X", "Y", "Z") are ZVDoctorNode::AddToTree(const ZVCoord&, row) of the entity layer.
#include <cmath>
#include <string>

class ZVMatrix;
class g_stream;

class ZVCoord {
public:
    // Values whose magnitude is at most this are stored as 0.0 (the same tolerance as
    // ZVMath::CompareToZero with one argument).
    static constexpr double kSnap = 4.440892098500626e-16;  // 2^-51

    ZVCoord() = default;
    ZVCoord(double x, double y, double z) { SetValues(x, y, z); }
    explicit ZVCoord(const double* xyz) { SetValues(xyz); }

    void SetValues(double x, double y, double z) {
        x_ = Snap(x);
        y_ = Snap(y);
        z_ = Snap(z);
    }
    void SetValues(const double* xyz) { SetValues(xyz[0], xyz[1], xyz[2]); }

    double x() const { return x_; }
    double y() const { return y_; }
    double z() const { return z_; }
    // The single-component setters store the value as given (no snapping).
    void x(double v) { x_ = v; }
    void y(double v) { y_ = v; }
    void z(double v) { z_ = v; }
    // Index 1 is y, 2 is z, anything else x.
    double operator[](unsigned i) const { return i == 1 ? y_ : i == 2 ? z_ : x_; }
    double& operator[](unsigned i) { return i == 1 ? y_ : i == 2 ? z_ : x_; }

    ZVCoord& operator+=(const ZVCoord& o) {
        SetValues(x_ + o.x_, y_ + o.y_, z_ + o.z_);
        return *this;
    }
    ZVCoord& operator-=(const ZVCoord& o) {
        SetValues(x_ - o.x_, y_ - o.y_, z_ - o.z_);
        return *this;
    }
    ZVCoord& operator*=(double f) {
        SetValues(x_ * f, y_ * f, z_ * f);
        return *this;
    }
    // Does nothing for a divisor within 2^-51 of zero (a NaN divisor divides).
    ZVCoord& operator/=(double d) {
        if (DivisorUsable(d)) SetValues(x_ / d, y_ / d, z_ / d);
        return *this;
    }

    ZVCoord operator+(const ZVCoord& o) const { return {x_ + o.x_, y_ + o.y_, z_ + o.z_}; }
    ZVCoord operator-(const ZVCoord& o) const { return {x_ - o.x_, y_ - o.y_, z_ - o.z_}; }
    ZVCoord operator-() const { return {-x_, -y_, -z_}; }
    ZVCoord operator*(double f) const { return {x_ * f, y_ * f, z_ * f}; }
    // Unguarded: a zero divisor gives infinite or NaN components, stored as they come.
    ZVCoord operator/(double d) const { return {x_ / d, y_ / d, z_ / d}; }

    double Dot(const ZVCoord& o) const { return x_ * o.x_ + y_ * o.y_ + z_ * o.z_; }
    ZVCoord Cross(const ZVCoord& o) const {
        return {y_ * o.z_ - z_ * o.y_, z_ * o.x_ - x_ * o.z_, x_ * o.y_ - y_ * o.x_};
    }
    double Magnitude() const;
    double MagnitudeSq() const { return x_ * x_ + y_ * y_ + z_ * z_; }
    // Direction of the XY projection, in [0, 2*PI); 0 for a vector along z.
    double Angle() const;
    // Unit length in place; a vector shorter than kSnap stays as it is.
    void Normalize() { *this /= Magnitude(); }

    // Equal when the points are at most 2^-51 apart; no other tolerance.
    bool operator==(const ZVCoord& o) const;
    bool operator!=(const ZVCoord& o) const { return !(*this == o); }

    // Point transforms (translation applied): Multiply maps local to world, Divide world to local.
    // Directions go through ZVMatrix::VectorMultiply / VectorDivide; there is no operator for them.
    ZVCoord operator*(const ZVMatrix& m) const;
    ZVCoord operator/(const ZVMatrix& m) const;
    ZVCoord& operator*=(const ZVMatrix& m);
    ZVCoord& operator/=(const ZVMatrix& m);

    // Repair of a stored value while a part is cleaned: non-finite components become 0, components
    // beyond +-1e10 become +-1e8 (exactly +-1e10 stays). `report` is not written.
    void OnCleanObject(std::string& report);

    // One comparison of the magnitude: a test on each side of zero would branch on the sign, which is
    // random for rotated data and costs a misprediction per component. NaN is kept.
    static double Snap(double v) { return std::fabs(v) <= kSnap ? 0.0 : v; }
    // The divisor guard of every operator/=: true when d > 2^-51 or d is not >= -2^-51 (NaN).
    static bool DivisorUsable(double d) { return d > kSnap || !(d >= -kSnap); }

    // The value as a sub-atom of an object-store stream (defined in ZVCoordStream.cpp).
    void stream(g_stream& s);

private:
    double x_ = 0.0;
    double y_ = 0.0;
    double z_ = 0.0;
};
