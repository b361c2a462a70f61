#pragma once
// A 2D point in part units. Like ZVCoord, but its in-place arithmetic works on the fields directly and
// does not snap; the constructors from values, SetValues and the operators returning a new value do.
// Seam: `stream(g_stream&)` (x, y as two doubles). The database browser's rows ("X", "Y") are
// ZVDoctorNode::AddToTree(const ZVCoord2D&, row) of the entity layer.
#include "core/ZVCoord.h"

class g_stream;

class ZVCoord2D {
public:
    ZVCoord2D() = default;
    ZVCoord2D(double x, double y) { SetValues(x, y); }
    explicit ZVCoord2D(const double* xy) { SetValues(xy); }

    void SetValues(double x, double y) {
        x_ = ZVCoord::Snap(x);
        y_ = ZVCoord::Snap(y);
    }
    void SetValues(const double* xy) { SetValues(xy[0], xy[1]); }

    double x() const { return x_; }
    double y() const { return y_; }
    void x(double v) { x_ = v; }
    void y(double v) { y_ = v; }
    // Index 1 is y, anything else x.
    double operator[](unsigned i) const { return i == 1 ? y_ : x_; }
    double& operator[](unsigned i) { return i == 1 ? y_ : x_; }

    ZVCoord2D& operator+=(const ZVCoord2D& o) {
        x_ += o.x_;
        y_ += o.y_;
        return *this;
    }
    ZVCoord2D& operator-=(const ZVCoord2D& o) {
        x_ -= o.x_;
        y_ -= o.y_;
        return *this;
    }
    ZVCoord2D& operator*=(double f) {
        x_ *= f;
        y_ *= f;
        return *this;
    }
    ZVCoord2D& operator/=(double d) {
        if (ZVCoord::DivisorUsable(d)) {
            x_ /= d;
            y_ /= d;
        }
        return *this;
    }

    ZVCoord2D operator+(const ZVCoord2D& o) const { return {x_ + o.x_, y_ + o.y_}; }
    ZVCoord2D operator-(const ZVCoord2D& o) const { return {x_ - o.x_, y_ - o.y_}; }
    ZVCoord2D operator-() const { return {-x_, -y_}; }
    ZVCoord2D operator*(double f) const { return {x_ * f, y_ * f}; }
    ZVCoord2D operator/(double d) const { return {x_ / d, y_ / d}; }

    // The ZVCoord equality of (x, y, 0) and (x', y', 0).
    bool operator==(const ZVCoord2D& o) const { return ZVCoord(x_, y_, 0.0) == ZVCoord(o.x_, o.y_, 0.0); }
    bool operator!=(const ZVCoord2D& o) const { return !(*this == o); }

    // The value as a sub-atom of an object-store stream (defined in ZVCoord2DStream.cpp).
    void stream(g_stream& s);

private:
    double x_ = 0.0;
    double y_ = 0.0;
};
