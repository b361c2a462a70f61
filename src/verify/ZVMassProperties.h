#pragma once
// The mass properties of one selected solid, or the total of a selection (the record without an
// entity): what the modeller measured of its body, the densities, angular velocity and origin the user
// sets, and what follows from them: mass, and the values about the centroid and about the origin.
//
// The second moments are per unit density and about the world origin: xx = integral of (y² + z²) dV,
// xy = +integral of x*y dV. The values about a point are the moments of inertia (xx, yy, zz) and
// products of inertia (xy, yz, xz, positive as above) about axes through that point, times the
// density; the values about the origin are those about the centroid moved by parallel axes.
#include "core/ZVCoord.h"
#include "entities/object/ZVEntity.h"

#include <array>
#include <string>

class ZVStdioFile;

struct ZVMassProperties {
    // The values about a point: the rotational energy, the moments of inertia (xx, yy, zz), the
    // products of inertia (xy, yz, xz), a reserved triple that stays 0, and the radii of gyration
    // (x, y, z).
    using Values = std::array<double, 13>;
    static constexpr std::size_t kEnergy = 0, kMoments = 1, kProducts = 4, kReserved = 7, kRadii = 10;

    zv_ptr<ZVEntity> entity;  // null in the total
    std::string name;
    bool hasArea = false, hasPrincipalAxes = false, hasVolume = false;
    double density = 1.0, areaDensity = 1.0;
    ZVCoord angularVelocity{0, 0, 0};
    ZVCoord origin{0, 0, 0};
    double volume = 0.0, area = 0.0;
    ZVCoord centroid{0, 0, 0};
    // xx, yy, zz, xy, yz, xz about the world origin, per unit density.
    std::array<double, 6> moments{};
    ZVCoord principalMoments{0, 0, 0};
    std::array<ZVCoord, 3> principalAxes{ZVCoord(0, 0, 0), ZVCoord(0, 0, 0), ZVCoord(0, 0, 0)};
    double accuracy = 0.0;  // the relative accuracy the modeller reached, a fraction
    double mass = 0.0, areaMass = 0.0;
    Values aboutCentroid{}, aboutOrigin{};

    // The record's labels and the report's lines (language texts).
    static constexpr unsigned kTotalLabel = 10584, kLabel = 10794, kNumberedLabel = 10795, kNoBody = 10811;
    static constexpr unsigned kReportName = 10340, kReportDensity = 10341, kReportAreaDensity = 10342,
                              kReportAngularVelocity = 10343, kReportVolume = 10344, kReportArea = 10345,
                              kReportMass = 10346, kReportAreaMass = 10347, kReportCentroid = 10348,
                              kReportAxesEnd = 10349, kReportBlockHeading = 10350, kReportFirstGroup = 10351,
                              kReportSecondGroup = 10352, kReportEnergy = 10353, kReportThirdGroup = 10354,
                              kReportFourthGroup = 10355, kReportOrigin = 10356, kReportCentroidEnd = 10357,
                              kReportAxesHeading = 10358, kReportFirstAxis = 10359,
                              kReportMomentsHeading = 10362, kReportMoments = 10363;

    // Mass from density and volume, the values about the centroid, then OnChangeOrigin.
    void OnChangeDensity();
    // The values about the origin, then OnChangeAngularVelocity.
    void OnChangeOrigin();
    // The rotational energy about the centroid and about the origin.
    void OnChangeAngularVelocity();
    void OnChangeAreaDensity();  // area mass from area density and area

    // Appends the record's block of the printed report: its name, a rule of "=", the area lines
    // when it has an area; then, when it has a volume, the density, volume, mass and angular
    // velocity, the principal axes and moments when it has them, and the values about the
    // centroid and about the origin, each after a rule of "-", and a blank line. A record without
    // a volume ends after its area lines. False when a write failed.
    bool WriteReport(ZVStdioFile& file) const;

    // The values about axes through `point`, with this record's density and angular velocity; its
    // radii from its own mass. Values within 1e-10 of 0 are 0.
    Values ValuesAbout(const ZVCoord& point) const;
    // The radii of gyration and rotational energy of `values` for `mass` and `angularVelocity`.
    static void Complete(Values& values, double mass, const ZVCoord& angularVelocity);
};

// Gives the record its label (the total's, or the entity's ID, colour and level) and, for a solid,
// measures its body (ComputeSolidMassProperties).
void FillMassProperties(ZVMassProperties& record);
// Measures the record's solid: its box, then for a closed body the volume properties and for every
// body the area, each at a relative accuracy of 0.005; the accuracy kept is the smaller of those
// reached. A failed measurement is reported by its name and leaves its part of the record unset; the
// derived values always follow. A solid without a body shows message 10811. False when the record
// holds no solid or its solid no body.
bool ComputeSolidMassProperties(ZVMassProperties& record);
