#pragma once
// Shadows of one distant light: the depth of the nearest face seen from the light, over a square
// grid across everything that casts shadows. Both back ends build it from the same triangles and
// look points up the same way, so their shadows fall on the same pixels.
#include <array>
#include <vector>

class ZVGShadowMap {
public:
    static constexpr int kDefaultSize = 1024;

    // Builds the map for a light shining from `towardsLight` (world, pointing at the light) over
    // world triangles (nine numbers each). False, and an empty map, without triangles or light.
    bool Build(const double towardsLight[3], const std::vector<double>& triangles, int size = kDefaultSize);
    bool Empty() const { return depth_.empty(); }
    int Size() const { return size_; }
    // Depth per cell, row by row (0 at the light's side of the triangles .. 1 beyond them); cells
    // no triangle covers hold 2.
    const std::vector<float>& Depth() const { return depth_; }

    // A world point on the map: across (0..1), up (0..1) and depth.
    void ToMap(const double p[3], double out[3]) const;
    // The same as a row-major 4 x 4 matrix (its last row 0 0 0 1), for shaders.
    std::array<double, 16> Matrix() const;
    // How far behind the nearest face a point must lie to be in shadow, by the cosine between
    // its surface normal and the light: two texels' worth, more on surfaces the light grazes.
    double Bias(double cosine) const;
    double BiasBase() const { return biasBase_; }
    double BiasSlope() const { return biasSlope_; }
    static constexpr double kMaxSlope = 8.0;  // the tangent the bias stops growing at
    // 1 where the light reaches a world point, 0 where something nearer the light hides it.
    double Lit(const double p[3], double cosine) const;

private:
    int size_ = 0;
    std::vector<float> depth_;
    double u_[3] = {}, v_[3] = {}, w_[3] = {};  // the light's frame; w_ points away from the light
    double lo_[3] = {}, span_[3] = {1, 1, 1};
    double biasBase_ = 0, biasSlope_ = 0;
};
