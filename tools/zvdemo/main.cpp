// Shows what the program can do so far, headless: the stored forms of a few transforms, what they do to
// a point, and how they reach the modeller. Numbers are written without the C library's locale.
#include <cstdio>
#include <string>

#include "base/ZVNumText.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "modeller/ZVGeomConvert.h"
#include "tools/common/ZVToolCommandLine.h"

namespace {

// Prints one block of text for each sample transform. main builds a matrix and hands it to Show,
// which gathers the stored values, the moved point and the modeller's answer into one string and
// prints it. Some samples start as copies of earlier ones, so the order in main matters: the front
// view feeds two later samples, and the turn with its shift feeds the scaled and the inverse ones.
constexpr const char* kUsage =
    "usage: zvdemo\n"
    "  Shows the stored forms of a few transforms, what they do to a point and how they reach the\n"
    "  modeller.\n";

std::string Text(double v) {
    return zv::FormatGeneral(v, 6);
}

std::string Text(const ZVCoord& p) {
    return "(" + Text(p.x()) + ", " + Text(p.y()) + ", " + Text(p.z()) + ")";
}

std::string StoredForm(const ZVMatrix& m) {
    std::string s = zv::FormatInt(m.Count()) + (m.Count() == 1 ? " value  [" : " values [");
    const auto values = m.StoredValues();
    for (std::size_t i = 0; i < values.size(); ++i) s += (i ? ", " : "") + Text(values[i]);
    s += "]";
    // In the forms of one and of four values the first value is a view number, so its name is
    // added; in other forms it is not read that way.
    if (m.Count() == 1 || m.Count() == 4)
        s += std::string(" ") + ZVMatrix::ViewName(static_cast<int>(values[0]));
    return s;
}

// Multiply changes p in place, so p holds the result when the line is built. The "(1, 2, 3)" in
// the text is fixed and must be changed together with p.
void Show(const char* what, const ZVMatrix& m) {
    ZVCoord p(1, 2, 3);
    m.Multiply(p);
    std::string line = std::string(what) + "\n    stored: " + StoredForm(m) + "\n    (1, 2, 3) -> " + Text(p);
    const auto trsf = ZVGeomConvert::ToTrsf(m);
    if (trsf.ok()) {
        line += "\n    modeller: scale " + Text(trsf->ScaleFactor()) +
                (trsf->IsNegative() ? " (a mirror)" : "") + ", translation " +
                Text(ZVGeomConvert::ToCoord(gp_Vec(trsf->TranslationPart())));
    } else {
        // A refusal is part of the output, not a failure: main goes on to the next sample.
        line += "\n    modeller: refused (" + trsf.error().message + ")";
    }
    std::puts(line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    ZVToolCommandLine line("zvdemo", kUsage);
    if (!line.Parse(argc, argv, 1, {})) return line.Finish();
    if (!line.Words().empty()) return line.Wrong("unexpected argument \"" + line.Words().front() + "\"");
    std::puts("Zolven: the geometry core's transforms and their stored forms\n");

    Show("Identity", ZVMatrix());

    ZVMatrix front;
    front.Rotate(ZVMath::PI / 2, 0, 0);
    Show("Quarter turn about X (recognised as the front view)", front);

    // Two quarter turns about X make a half turn, so (1, 2, 3) should come out as (1, -2, -3).
    ZVMatrix twice = front;
    twice *= front;
    Show("Front view followed by the front view", twice);

    ZVMatrix shift;
    shift.Translate(5, 0, 0);
    Show("Shift by (5, 0, 0)", shift);

    ZVMatrix placed = front;
    placed.Translate(10, 20, 30);
    Show("Front view, then shift by (10, 20, 30)", placed);

    // Angles are in radians, hence the factor. Turning and shifting do not commute, so swapping
    // these calls would give another transform.
    ZVMatrix turned;
    turned.Rotate(0, 0, 30 * ZVMath::DegToRad);
    turned.Translate(1, 1, 0);
    Show("30 degrees about Z, then shift by (1, 1, 0)", turned);

    // Scales a copy, because the inverse at the end needs the unscaled turn.
    ZVMatrix scaled = turned;
    scaled.SetScale(2);
    Show("The same, scaled by 2 (the divisor 0.5 in element 15)", scaled);

    // Only x changes sign: (1, 2, 3) becomes (-1, 2, 3).
    const double mirror[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
    Show("Mirror in the YZ plane", ZVMatrix(9, mirror));

    ZVMatrix plane;
    // 0 means the frame was made; with another result the sample is left out and the exit status
    // stays 0.
    if (plane.PlaneMatrix(ZVCoord(0, 0, 0), ZVCoord(0, 1, 0), ZVCoord(0, 1, 1)) == 0)
        Show("Frame through (0, 0, 0), (0, 1, 0), (0, 1, 1)", plane);

    ZVMatrix inverse = turned;
    inverse.Invert();
    Show("Inverse of the turn and shift", inverse);
    return 0;
}
