#pragma once
// A homogeneous point (x, y, z, w), the weighted control point of NURBS curves. Nothing here snaps;
// arithmetic acts on x, y, z and leaves the weight alone.
// Seam: `stream(g_stream&)` (x, y, z, w as four doubles). The database browser's rows are
// ZVDoctorNode::AddToTree(const ZVCoor4D&, row) of the entity layer.
#include "core/ZVCoord.h"

class ZVMatrix;
class g_stream;

class ZVCoor4D {
public:
    ZVCoor4D() = default;
    ZVCoor4D(double x, double y, double z, double w) : x_(x), y_(y), z_(z), w_(w) {}
    explicit ZVCoor4D(const double* xyzw) { SetValues(xyzw); }
    ZVCoor4D(const ZVCoord& p, double w) { SetValues(p, w); }

    void SetValues(double x, double y, double z, double w) {
        x_ = x;
        y_ = y;
        z_ = z;
        w_ = w;
    }
    void SetValues(const double* xyzw) { SetValues(xyzw[0], xyzw[1], xyzw[2], xyzw[3]); }
    void SetValues(const ZVCoord& p, double w) { SetValues(p.x(), p.y(), p.z(), w); }
    // The point receives x, y, z unchanged (not snapped).
    void GetValues(ZVCoord& p, double& w) const {
        p.x(x_);
        p.y(y_);
        p.z(z_);
        w = w_;
    }

    double x() const { return x_; }
    double y() const { return y_; }
    double z() const { return z_; }
    double w() const { return w_; }
    // 0 x, 1 y, 2 z, 3 w, anything else x.
    double operator[](int i) const { return i == 1 ? y_ : i == 2 ? z_ : i == 3 ? w_ : x_; }
    double& operator[](int i) { return i == 1 ? y_ : i == 2 ? z_ : i == 3 ? w_ : x_; }

    ZVCoor4D& operator+=(const ZVCoor4D& o) {
        x_ += o.x_;
        y_ += o.y_;
        z_ += o.z_;
        return *this;
    }
    ZVCoor4D& operator-=(const ZVCoor4D& o) {
        x_ -= o.x_;
        y_ -= o.y_;
        z_ -= o.z_;
        return *this;
    }
    ZVCoor4D& operator*=(double f) {
        x_ *= f;
        y_ *= f;
        z_ *= f;
        return *this;
    }
    ZVCoor4D& operator/=(double d) {
        if (ZVCoord::DivisorUsable(d)) {
            x_ /= d;
            y_ /= d;
            z_ /= d;
        }
        return *this;
    }
    // The left operand's weight is kept.
    ZVCoor4D operator+(const ZVCoor4D& o) const { return {x_ + o.x_, y_ + o.y_, z_ + o.z_, w_}; }
    ZVCoor4D operator-(const ZVCoor4D& o) const { return {x_ - o.x_, y_ - o.y_, z_ - o.z_, w_}; }
    ZVCoor4D operator*(double f) const { return {x_ * f, y_ * f, z_ * f, w_}; }
    ZVCoor4D operator/(double d) const { return {x_ / d, y_ / d, z_ / d, w_}; }

    // ZVMatrix::Multiply / Divide in their homogeneous forms.
    ZVCoor4D& operator*=(const ZVMatrix& m);
    ZVCoor4D& operator/=(const ZVMatrix& m);

    // The value as a sub-atom of an object-store stream (defined in ZVCoor4DStream.cpp).
    void stream(g_stream& s);

private:
    double x_ = 0.0;
    double y_ = 0.0;
    double z_ = 0.0;
    double w_ = 1.0;
};
