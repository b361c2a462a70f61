#pragma once
// A length in a part's units as inches, and back, by the rounded factors of the modeller's unit table
// (25 millimetres to the inch, a yard taken as a metre), as the solids' remembered sizes use them.
// Without a document, and in custom units, the value as it is. (ZVPartSolidsStorage.cpp)
class ZVPartDoc;

double CurrentUnitToInch(const ZVPartDoc* doc, double length);
double InchToCurrentUnit(const ZVPartDoc* doc, double inches);
