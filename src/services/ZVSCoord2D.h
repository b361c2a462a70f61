#pragma once
// A 2D coordinate handed to extension modules: two doubles, no base class.
class ZVSCoord2D {
public:
    ZVSCoord2D() = default;
    ZVSCoord2D(double nx, double ny) : x(nx), y(ny) {}
    // The direction angle in radians, 0 to 2*pi (atan3).
    double Angle() const;

    double x = 0, y = 0;
};
