#pragma once
// A piecewise-linear map of one surface parameter to the faceter's mesh parameter (or back): up
// to seven pieces, each with the breakpoint where it ends, a scale and an offset. A value falls in
// the piece given by how many breakpoints are at or below it, so a value exactly at a breakpoint
// belongs to the piece above. A breakpoint of DBL_MAX ends the list.
#include <cfloat>

struct FacetParameterMap {
    static constexpr int kPieces = 7;
    double breakpoint[kPieces] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
    double scale[kPieces] = {1, 1, 1, 1, 1, 1, 1};
    double offset[kPieces] = {0, 0, 0, 0, 0, 0, 0};

    int Piece(double x) const {
        int i = 0;
        while (i < kPieces - 1 && breakpoint[i] <= x) ++i;
        return i;
    }
    double operator()(double x) const {
        const int i = Piece(x);
        return x * scale[i] + offset[i];
    }
    // One piece of that scale.
    static FacetParameterMap Uniform(double s) {
        FacetParameterMap m;
        m.scale[0] = s;
        return m;
    }
    // The map back: breakpoints carried through this map, scales inverted.
    FacetParameterMap Inverse() const {
        FacetParameterMap m;
        for (int i = 0; i < kPieces; ++i) {
            m.breakpoint[i] = breakpoint[i] == DBL_MAX ? DBL_MAX : (*this)(breakpoint[i]);
            m.scale[i] = 1 / scale[i];
            m.offset[i] = -offset[i] / scale[i];
        }
        return m;
    }
};
