/*
 * Measures a solid's area, volume and moments through the modeller, derives its mass values from
 * them, and writes the report. FillMassProperties names the record and lets
 * ComputeSolidMassProperties fill the geometry. The derived values follow in a fixed chain: a new
 * density recalculates the mass and the values about the centroid, then those about the origin,
 * then the energy and radii. The stored volume and moments do not include the density, so changing
 * density, origin or angular velocity needs no new measurement.
 */
#include "verify/ZVMassProperties.h"

#include "base/ZVNumText.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/bodies/ZVModellerMassProps.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {
constexpr double kSmallestNormal = 2.2250738585072014e-308;

// Takes rounding noise of up to 1e-10 on either side as 0, so a result meant to vanish is not
// shown as a tiny number.
double ZeroNear(double v) {
    return std::fabs(v) <= 1e-10 ? 0.0 : v;
}

// A report line: the language text with its numbers put in (12 significant digits, as the dialog
// shows them), then the line's end.
class ReportWriter {
public:
    explicit ReportWriter(ZVStdioFile& file) : file_(file) {}
    // The values must number none, one or three: the default case reads three texts without
    // checking.
    void Line(unsigned id, std::initializer_list<double> values = {}) {
        std::vector<std::string> texts;
        for (double v : values) texts.push_back(zv::FormatGeneral(v, 12));
        std::string line;
        switch (texts.size()) {
            case 0:
                line = ZVWinApp::FormatString(id, {});
                break;
            case 1:
                line = ZVWinApp::FormatString(id, {texts[0]});
                break;
            default:
                line = ZVWinApp::FormatString(id, {texts[0], texts[1], texts[2]});
                break;
        }
        Text(line + "\n");
    }
    void Line(unsigned id, const ZVCoord& c) { Line(id, {c.x(), c.y(), c.z()}); }
    // The write stands before ok_, so later text is still written after a failure, while ok_ stays
    // false once it has been.
    void Text(const std::string& text) { ok_ = file_.WriteString(text) && ok_; }
    bool Ok() const { return ok_; }

private:
    ZVStdioFile& file_;
    bool ok_ = true;
};

// The value, then its groups of three: the block as the report shows it.
void WriteValues(ReportWriter& out, const ZVMassProperties::Values& v) {
    out.Line(ZVMassProperties::kReportBlockHeading);
    out.Line(ZVMassProperties::kReportFirstGroup, {v[1], v[2], v[3]});
    out.Line(ZVMassProperties::kReportSecondGroup, {v[4], v[5], v[6]});
    out.Line(ZVMassProperties::kReportThirdGroup, {v[7], v[8], v[9]});
    out.Line(ZVMassProperties::kReportFourthGroup, {v[10], v[11], v[12]});
}
}  // namespace

bool ZVMassProperties::WriteReport(ZVStdioFile& file) const {
    ReportWriter out(file);
    out.Text(ZVWinApp::FormatString(kReportName, {name}) + "\n");
    out.Text(std::string(39, '=') + "\n");
    if (hasArea) {
        out.Line(kReportArea, {area});
        out.Line(kReportAreaDensity, {areaDensity});
        out.Line(kReportAreaMass, {areaMass});
    }
    // A record without a volume, such as an open body's, ends after its area.
    if (!hasVolume) return out.Ok();
    out.Line(kReportDensity, {density});
    out.Line(kReportVolume, {volume});
    out.Line(kReportMass, {mass});
    out.Line(kReportAngularVelocity, angularVelocity);
    if (hasPrincipalAxes) {
        out.Line(kReportAxesHeading);
        // The texts of the three axes must have consecutive numbers.
        for (unsigned i = 0; i < 3; ++i) out.Line(kReportFirstAxis + i, principalAxes[i]);
        out.Line(kReportMomentsHeading);
        out.Line(kReportMoments, principalMoments);
        out.Line(kReportAxesEnd);
    }
    const std::string rule = std::string(70, '-') + "\n";
    out.Text(rule);
    out.Line(kReportCentroid, centroid);
    out.Line(kReportEnergy, {aboutCentroid[0]});
    WriteValues(out, aboutCentroid);
    out.Line(kReportCentroidEnd);
    out.Text(rule);
    out.Line(kReportOrigin, origin);
    WriteValues(out, aboutOrigin);
    out.Text("\n\n");
    return out.Ok();
}

void ZVMassProperties::OnChangeDensity() {
    // The mass comes first because ValuesAbout hands it to Complete for the radii. OnChangeOrigin
    // then carries the new density on to the values about the origin.
    mass = ZeroNear(density * volume);
    aboutCentroid = ValuesAbout(centroid);
    OnChangeOrigin();
}

void ZVMassProperties::OnChangeAreaDensity() {
    areaMass = ZeroNear(areaDensity * area);
}

void ZVMassProperties::OnChangeOrigin() {
    aboutOrigin = ValuesAbout(origin);
    OnChangeAngularVelocity();
}

// Moments and products do not depend on the rotation, so they are kept and only the values worked
// out from them are completed anew.
void ZVMassProperties::OnChangeAngularVelocity() {
    Complete(aboutCentroid, mass, angularVelocity);
    Complete(aboutOrigin, mass, angularVelocity);
}

ZVMassProperties::Values ZVMassProperties::ValuesAbout(const ZVCoord& point) const {
    // About the centroid c the moments are J - V c², and moving them to p by parallel axes adds
    // V (c - p)²; together J - V (2 c.p - p²), which is J itself at the world origin.
    const double c[3] = {centroid.x(), centroid.y(), centroid.z()};
    const double p[3] = {point.x(), point.y(), point.z()};
    // With volume 2, density 1, centroid (3, 0, 0) and J about y of 100: the centroid gives 100 -
    // 2 * 9 = 82, the point (1, 0, 0) gives 100 - 2 * 5 = 90, which is 82 plus 2 * 2² for the
    // shift.
    const auto square = [&](int i) { return 2 * c[i] * p[i] - p[i] * p[i]; };
    // The same shift for the products: 0 at the world origin, c[i] * c[j] at the centroid.
    const auto cross = [&](int i, int j) { return c[i] * p[j] + p[i] * c[j] - p[i] * p[j]; };
    const double v = volume, rho = density;
    Values out{};
    out[kMoments + 0] = ZeroNear(rho * (moments[0] - v * (square(1) + square(2))));
    out[kMoments + 1] = ZeroNear(rho * (moments[1] - v * (square(0) + square(2))));
    out[kMoments + 2] = ZeroNear(rho * (moments[2] - v * (square(0) + square(1))));
    // The products are kept in the order xy, yz, xz, and Complete reads them in that order.
    out[kProducts + 0] = ZeroNear(rho * (moments[3] - v * cross(0, 1)));
    out[kProducts + 1] = ZeroNear(rho * (moments[4] - v * cross(1, 2)));
    out[kProducts + 2] = ZeroNear(rho * (moments[5] - v * cross(0, 2)));
    Complete(out, mass, angularVelocity);
    return out;
}

void ZVMassProperties::Complete(Values& values, double mass, const ZVCoord& w) {
    for (std::size_t k = 0; k < 3; ++k) {
        values[kReserved + k] = 0.0;
        // A moment of 18 with a mass of 2 gives a radius of 3, the root of 9.
        const double moment = values[kMoments + k];
        // A moment a hair below 0 (rounding of a thin body) has no real radius: 0 as for no mass.
        values[kRadii + k] =
            mass > kSmallestNormal && moment > 0.0 ? ZeroNear(std::sqrt(moment / mass)) : 0.0;
    }
    // Half of w.I.w, the tensor holding the products negated (they are taken positive here).
    const double ixx = values[kMoments], iyy = values[kMoments + 1], izz = values[kMoments + 2];
    // With ixx and iyy 2, pxy 1 and w (1, 1, 0) the energy is 0.5 * (2 + 2) - 1 = 1.
    const double pxy = values[kProducts], pyz = values[kProducts + 1], pxz = values[kProducts + 2];
    const double x = w.x(), y = w.y(), z = w.z();
    values[kEnergy] =
        ZeroNear(0.5 * (ixx * x * x + iyy * y * y + izz * z * z) - pxy * x * y - pyz * y * z - pxz * x * z);
}

void FillMassProperties(ZVMassProperties& record) {
    ZVEntity* e = record.entity.get();
    // A record without an entity stands for the total and gets only its name here.
    if (!e) {
        record.name = ZVWinApp::LoadString(ZVMassProperties::kTotalLabel);
        return;
    }
    const ZVLevel* level = e->GetLevel();
    const std::string number = level ? level->GetLevelNumberString() : std::string();
    const std::string levelName = level ? level->GetDescriptor() : std::string();
    const std::string id = std::to_string(e->GetID()), colour = std::to_string(int(e->GetColor()) + 1);
    record.name = number.empty()
                      ? ZVWinApp::FormatString(ZVMassProperties::kLabel, {id, colour, levelName})
                      : ZVWinApp::FormatString(ZVMassProperties::kNumberedLabel, {id, colour, number});
    (void)ComputeSolidMassProperties(record);
}

// False means there was no solid or no body to measure. True does not mean every measurement
// worked: hasVolume and hasArea tell which values were obtained, and each failure shows its own
// message.
bool ComputeSolidMassProperties(ZVMassProperties& record) {
    auto* solid = dynamic_cast<ZVSolid*>(record.entity.get());
    if (!solid) return false;
    const ZVPartDoc* doc = solid->GetDocument();
    const ZVModellerShape body = solid->GetBody(true);
    if (body.IsNull()) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, ZVMassProperties::kNoBody);
        return false;
    }
    using Props = ZVModellerMassProps;
    const ZVModellerResult<Props::Box> box = Props::BodyBox(body);
    // An open body whose box was found skips both branches without a message and is measured for
    // its area alone.
    if (box.ok() && Props::IsClosed(body)) {
        const ZVCoord root = (box->low + box->high) * 0.5;
        const ZVModellerResult<Props::Volume> measured =
            Props::VolumeProperties(body, root, Props::ProjectionNormal(*box));
        if (measured.ok()) {
            record.volume = measured->volume;
            record.centroid = measured->centroid;
            record.moments = measured->moments;
            record.principalMoments = measured->principalMoments;
            record.principalAxes = measured->principalAxes;
            record.accuracy = measured->accuracy;
            record.hasVolume = record.hasPrincipalAxes = true;
        } else {
            ErrorMessage(measured.outcome(), ZVModellerOperation::kBodyMassProperties, doc);
        }
    } else if (!box.ok()) {
        ErrorMessage(box.outcome(), ZVModellerOperation::kBodyBox, doc);
    }
    const ZVModellerResult<Props::Area> area = Props::SurfaceArea(body);
    if (area.ok()) {
        record.area = area->area;
        // With both measured, the record keeps the smaller of the two accuracies.
        record.accuracy = record.hasVolume ? std::min(record.accuracy, area->accuracy) : area->accuracy;
        record.hasArea = true;
    } else {
        ErrorMessage(area.outcome(), ZVModellerOperation::kEntityArea, doc);
    }
    // These come last, because they read the volume, centroid, moments and area stored above.
    record.OnChangeDensity();
    record.OnChangeAreaDensity();
    return true;
}
