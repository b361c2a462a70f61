#pragma once
// Conversions between our geometric values and Open CASCADE's: the border where positions, directions
// and placements enter the modeller. Expected failures (a zero vector asked for as a direction, a
// transform the modeller cannot hold) come back as results with code 29, never as exceptions.
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include "base/ZVResult.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"

class ZVGeomConvert {
public:
    // Exact copies of the three doubles.
    static gp_Pnt ToPnt(const ZVCoord& p) { return {p.x(), p.y(), p.z()}; }
    static gp_Vec ToVec(const ZVCoord& v) { return {v.x(), v.y(), v.z()}; }
    // The unit direction of v; 29 for a vector of no length or with a non-finite component.
    [[nodiscard]] static ZVResult<gp_Dir> ToDir(const ZVCoord& v);

    // Stored through ZVCoord::SetValues, so components within 2^-51 of zero become 0.
    static ZVCoord ToCoord(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
    static ZVCoord ToCoord(const gp_Vec& v) { return {v.X(), v.Y(), v.Z()}; }
    static ZVCoord ToCoord(const gp_Dir& d) { return {d.X(), d.Y(), d.Z()}; }

    // The modeller's transform of a matrix: local x along row 0, local y along row 1 (made perpendicular),
    // z completing a frame whose handedness follows the matrix (a mirror becomes a negative scale, so
    // circles stay circles), the translation, and the uniform scale 1 / element 15 when it differs from 1
    // by more than SPAresabs. Stretch, shear and the projective column are not carried (the modeller's
    // transforms are similarities). 29 for a matrix with no usable x or y direction, a zero or
    // non-finite divisor, or non-finite values.
    [[nodiscard]] static ZVResult<gp_Trsf> ToTrsf(const ZVMatrix& m);
    // The matrix of a modeller transform: the rotation (negated for a negative scale), the translation
    // and the scale's magnitude stored as the divisor 1 / |s|; optimised to the shortest form.
    static ZVMatrix ToMatrix(const gp_Trsf& t);
};
