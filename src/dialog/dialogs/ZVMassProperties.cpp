/*
 * Recomputes the derived figures of a mass record and writes them out as report text. An edited
 * density, area density, angular velocity or origin must be stored in the record first; the
 * matching OnChange method then refreshes what depends on it, with ValuesAbout supplying the
 * blocks about the centroid and the origin. WriteReport only reads the stored results, so an edit
 * without its OnChange call would print old numbers.
 */
#include "dialog/dialogs/ZVMassProperties.h"

#include "base/ZVNumText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {
// The limit is inclusive and ignores the sign: 1e-10 and -3e-11 both give 0, while 2e-10 is kept.
double ZeroNear(double v) {
    return std::fabs(v) <= 1e-10 ? 0.0 : v;
}

// A report line: the language text with its numbers put in (12 significant digits, as the dialog
// shows them), then the line's end.
class ReportWriter {
public:
    explicit ReportWriter(ZVStdioFile& file) : file_(file) {}
    void Line(unsigned id, std::initializer_list<double> values = {}) {
        std::vector<std::string> texts;
        for (double v : values) texts.push_back(zv::FormatGeneral(v, 12));
        std::string line;
        // The last case reads three texts, so a list must hold none, one or at least three
        // numbers.
        switch (texts.size()) {
            case 0: line = ZVWinApp::FormatString(id, {}); break;
            case 1: line = ZVWinApp::FormatString(id, {texts[0]}); break;
            default: line = ZVWinApp::FormatString(id, {texts[0], texts[1], texts[2]}); break;
        }
        Text(line + "\n");
    }
    void Line(unsigned id, const ZVCoord& c) { Line(id, {c.x(), c.y(), c.z()}); }
    // The write stands before && so that it is still tried after an earlier failure; once false,
    // ok_ stays false.
    void Text(const std::string& text) { ok_ = file_.WriteString(text) && ok_; }
    bool Ok() const { return ok_; }

private:
    ZVStdioFile& file_;
    bool ok_ = true;
};

// The value, then its groups of three: the block as the report shows it.
void WriteValues(ReportWriter& out, const ZVMassProperties::Values& v) {
    // The energy, v[0], is not part of the block; WriteReport prints it separately, for the
    // centroid only.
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
    if (!hasVolume) return out.Ok();
    out.Line(kReportDensity, {density});
    out.Line(kReportVolume, {volume});
    out.Line(kReportMass, {mass});
    out.Line(kReportAngularVelocity, angularVelocity);
    if (hasPrincipalAxes) {
        out.Line(kReportAxesHeading);
        // Relies on the three axis texts having consecutive ids, 10359 to 10361.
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
    // Only the stored mass is rounded to 0; ValuesAbout works from density and volume, not from
    // mass.
    mass = ZeroNear(density * volume);
    aboutCentroid = ValuesAbout(centroid);
    aboutOrigin = ValuesAbout(origin);
}

void ZVMassProperties::OnChangeAreaDensity() {
    areaMass = ZeroNear(areaDensity * area);
}

void ZVMassProperties::OnChangeAngularVelocity() {
    aboutCentroid = ValuesAbout(centroid);
    aboutOrigin = ValuesAbout(origin);
}

void ZVMassProperties::OnChangeOrigin() {
    // The block about the centroid does not depend on the origin, so it is left alone.
    aboutOrigin = ValuesAbout(origin);
}

// With density 3, volume 2, zero unit moments and d = (1, 0, 0), mxx is 6, so iyy and izz are 6
// and ixx is 0. Turning at (0, 0, 2) then gives lz = 12 and an energy of 0.5 * 2 * 12 = 12.
ZVMassProperties::Values ZVMassProperties::ValuesAbout(const ZVCoord& point) const {
    const double d[3] = {solidCentroid.x() - point.x(), solidCentroid.y() - point.y(),
                         solidCentroid.z() - point.z()};
    // Second moments about the point (parallel axes), times the density.
    const double mxx = density * (unitMoments[0] + volume * d[0] * d[0]);
    const double myy = density * (unitMoments[1] + volume * d[1] * d[1]);
    const double mzz = density * (unitMoments[2] + volume * d[2] * d[2]);
    const double mxy = density * (unitMoments[3] + volume * d[0] * d[1]);
    const double myz = density * (unitMoments[4] + volume * d[1] * d[2]);
    const double mxz = density * (unitMoments[5] + volume * d[0] * d[2]);
    const double ixx = myy + mzz, iyy = mxx + mzz, izz = mxx + myy;
    const double w[3] = {angularVelocity.x(), angularVelocity.y(), angularVelocity.z()};
    const double lx = ixx * w[0] - mxy * w[1] - mxz * w[2];
    const double ly = -mxy * w[0] + iyy * w[1] - myz * w[2];
    const double lz = -mxz * w[0] - myz * w[1] + izz * w[2];
    const double energy = 0.5 * (w[0] * lx + w[1] * ly + w[2] * lz);
    // WriteValues and WriteReport pick these by index, so the order must match Values.
    return {energy, ixx, iyy, izz, mxy, myz, mxz, mxx, myy, mzz, lx, ly, lz};
}
