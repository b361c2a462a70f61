#pragma once
// Stand-in for the mass-properties record of the solids subsystem (subsystem 19), until that
// subsystem brings the real one with the solid it measures: the fields the mass properties dialog
// shows and edits, and the recomputations it calls. The solid itself is reduced to what those need:
// its own centroid and its second moments per unit density about that centroid.
#include "core/ZVCoord.h"

#include <array>
#include <string>

class ZVStdioFile;

struct ZVMassProperties {
    // The values about a point: the kinetic energy of the rotation, then the moments of inertia
    // (xx, yy, zz), the products of inertia (xy, yz, xz), the planar second moments (x², y², z²)
    // and the angular momentum (x, y, z). All of them add up over solids about a common point.
    using Values = std::array<double, 13>;

    std::string name;
    bool hasArea = false, hasPrincipalAxes = false, hasVolume = false;
    double density = 1.0, areaDensity = 1.0;
    ZVCoord angularVelocity{0, 0, 0};
    ZVCoord origin{0, 0, 0};
    double volume = 0.0, area = 0.0;
    ZVCoord centroid{0, 0, 0};
    ZVCoord principalMoments{0, 0, 0};
    std::array<ZVCoord, 3> principalAxes{ZVCoord(1, 0, 0), ZVCoord(0, 1, 0), ZVCoord(0, 0, 1)};
    double accuracy = 0.0;  // the estimated relative accuracy achieved, a fraction
    double mass = 0.0, areaMass = 0.0;
    Values aboutCentroid{}, aboutOrigin{};

    // The solid: its own centroid and its second moments per unit density about it (xx, yy, zz,
    // xy, yz, xz), as the modeller measured them.
    ZVCoord solidCentroid{0, 0, 0};
    std::array<double, 6> unitMoments{};

    // The report's lines (language texts).
    static constexpr unsigned kReportName = 10340, kReportDensity = 10341, kReportAreaDensity = 10342,
                              kReportAngularVelocity = 10343, kReportVolume = 10344, kReportArea = 10345,
                              kReportMass = 10346, kReportAreaMass = 10347, kReportCentroid = 10348,
                              kReportAxesEnd = 10349, kReportBlockHeading = 10350, kReportFirstGroup = 10351,
                              kReportSecondGroup = 10352, kReportEnergy = 10353, kReportThirdGroup = 10354,
                              kReportFourthGroup = 10355, kReportOrigin = 10356, kReportCentroidEnd = 10357,
                              kReportAxesHeading = 10358, kReportFirstAxis = 10359, kReportMomentsHeading = 10362,
                              kReportMoments = 10363;

    // Mass from density and volume (0 within 1e-10), then the values about the centroid and the
    // origin.
    void OnChangeDensity();
    void OnChangeAreaDensity();  // area mass from area density and area (0 within 1e-10)
    void OnChangeAngularVelocity();
    void OnChangeOrigin();

    // Appends the record's block of the printed report: its name, a rule of "=", the area lines
    // when it has an area; then, when it has a volume, the density, volume, mass and angular
    // velocity, the principal axes and moments when it has them, and the values about the
    // centroid and about the origin, each after a rule of "-", and a blank line. A record without
    // a volume ends after its area lines. False when a write failed.
    bool WriteReport(ZVStdioFile& file) const;

    // The values about a point, from the solid's moments moved there.
    Values ValuesAbout(const ZVCoord& point) const;
};
