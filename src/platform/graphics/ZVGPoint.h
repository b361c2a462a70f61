#pragma once
// The graphics layer's own point: three floats, the precision the segment tree stores and draws.
// Program coordinates are doubles; they are narrowed when they enter the tree.
#include <cmath>

struct ZVGPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    ZVGPoint() = default;
    ZVGPoint(float px, float py, float pz) : x(px), y(py), z(pz) {}
    static ZVGPoint FromDoubles(double px, double py, double pz)
    {
        return {static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz)};
    }

    ZVGPoint operator+(const ZVGPoint& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ZVGPoint operator-(const ZVGPoint& o) const { return {x - o.x, y - o.y, z - o.z}; }
    ZVGPoint operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const ZVGPoint& o) const { return x == o.x && y == o.y && z == o.z; }

    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

// The name the calling code knows the point type by.
using HPoint = ZVGPoint;
