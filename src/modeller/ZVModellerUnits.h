#pragma once
// Lengths between a document's units (0 inch, 1 millimetre, 2 foot, 3 centimetre, 4 yard, 5 metre,
// 9 custom). These are rounded factors (25 millimetres to the inch, a yard taken as a metre) for the
// remembered sizes and tolerances of a document whose units change; geometry keeps its coordinates.
class ZVModellerUnits {
public:
    // Multiplies the value by the factor from one unit to the other; the same unit, yard and metre
    // between themselves, custom and unknown units leave it.
    static void ConvertUnits(int from, int to, double& value);
};
