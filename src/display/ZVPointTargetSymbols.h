#pragma once
// The include segments a point target draws, one per kind, each of unit outer diameter centred on
// the origin in the XY plane (the target scales it by its diameter); each name is an alias of a
// segment of the include library:
//   "?PointTargetSolid"     a filled disc;
//   "?PointTargetQuadRing"  a ring with two opposite quarters filled, between radii 0.25 and 0.5;
//   "?PointTargetQuad"      a circle with two opposite quarters filled and its two diameters.
class ZVGraphicsDB;

namespace ZVPointTargetSymbols {

// Builds every one that is still empty; running it again changes nothing.
void Build(ZVGraphicsDB& db);

}  // namespace ZVPointTargetSymbols
