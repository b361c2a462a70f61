#pragma once
// The solid modeller's tolerances, process-wide: set from the active part's coincident distance and
// spline tolerance when a part becomes active. Kept here, below the modeller layer, because plain
// geometry (ZVMath::IsPlanar) compares against them too.
class ZVModellerTolerance {
public:
    // Absolute distance below which two positions are one (default 1e-6, part units).
    static double SPAresabs();
    // Fit tolerance of approximated curves and surfaces (default 1e-3, part units).
    static double SPAresfit();
    // Angular/normal resolution, fixed.
    static constexpr double SPAresnor = 1e-10;

    // Set the two from the active part: its coincident distance (SPAresabs) and its spline
    // tolerance (SPAresfit). False (nothing changes) for a value that is not a positive finite number.
    [[nodiscard]] static bool SetCoincidenceTolerance(double value);
    [[nodiscard]] static bool SetFitTolerance(double value);
};
