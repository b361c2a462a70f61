#pragma once
// A point or vector handed to extension modules: three doubles, no base class. Components within
// 2^-51 of zero are snapped to exactly 0 by Set, assignment and the arithmetic below.
// Conversions to and from the model's ZVCoord belong to the layers above the core.
class ZVSCoord {
public:
    static constexpr double kZero = 4.440892098500626e-16;  // 2^-51

    ZVSCoord() = default;
    ZVSCoord(double x, double y, double z) { Set(x, y, z); }
    ZVSCoord(const ZVSCoord& other) = default;
    ZVSCoord& operator=(const ZVSCoord& other) {
        Set(other.x, other.y, other.z);
        return *this;
    }

    void Set(double nx, double ny, double nz) {
        x = Snap(nx);
        y = Snap(ny);
        z = Snap(nz);
    }
    // Only when |s| exceeds 2^-51; otherwise nothing changes.
    ZVSCoord& operator/=(double s);
    ZVSCoord operator/(double s) const;

    double Length() const;
    double LengthSquared() const { return x * x + y * y + z * z; }
    double Dot(const ZVSCoord& o) const { return x * o.x + y * o.y + z * o.z; }
    ZVSCoord Cross(const ZVSCoord& o) const;
    // A zero vector stays zero.
    ZVSCoord& Normalize();

    static double Snap(double v) { return v >= -kZero && v <= kZero ? 0.0 : v; }

    double x = 0, y = 0, z = 0;
};
