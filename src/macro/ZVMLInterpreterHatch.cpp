// ZVMLInterpreter's run: hatches (XHATCH) and what a hatch's export adds after its statement
// (HATCHEXTRA). A hatch is replayed from its lines, in the frame of the last MATRIXA: it has no
// borders, so it does not follow anything. Every field is read and checked before anything is made.
#include "entities/annotations/ZVHatch.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>

namespace {

// Values of one line array: more than any drawing needs, few enough to refuse a runaway array.
constexpr std::size_t kMaxLineValues = 4u << 22;
constexpr std::size_t kMaxTypes = 1u << 12;

}  // namespace

// XHATCH pattern, solid, dashed, centre, phantom, double, 9, level, colour, style, group, sub-group,
// pen: a hatch with the lines of the four DOUBLE arrays (x1, y1, x2, y2 per line; an array left out
// has none), pattern 0-255 and the double flag 0 or 1. A colour or pen left out is the part's, a
// style left out is solid.
void ZVMLInterpreter::Run::DoXHatch(std::string_view text) {
    ReadArgs(text, 6, 13);
    const int pattern = Int(0);
    if (pattern < 0 || pattern > 255) Fail(Which(0) + ": a pattern number from 0 to 255 expected");
    ZVHatch::LineArrays lines;
    for (std::size_t k = 0; k < 4; ++k) {
        if (!Given(1 + k)) continue;
        const std::vector<double>& v = Doubles(1 + k);
        if (v.size() % 4 != 0)
            Fail(Which(1 + k) + ": x1, y1, x2, y2 of whole lines expected, the array holds " +
                 std::to_string(v.size()) + " values");
        if (v.size() > kMaxLineValues) Fail(Which(1 + k) + ": more hatch lines than a hatch can hold");
        for (double d : v)
            if (!std::isfinite(d)) Fail(Which(1 + k) + ": the line ends must be finite numbers");
        lines[k].assign(v.begin(), v.end());
    }
    const int doubleFlag = Int(5);
    if (doubleFlag != 0 && doubleFlag != 1) Fail(Which(5) + ": the double-hatch flag 0 or 1 expected");
    ZVLevel* level = MarkedLevel(6);
    const ZVEntityAttrib attrib = Attributes(ActiveOr(8), IntOr(9, 1), ActiveOr(12), 1);
    const int group = IntOr(10, 0), sub = IntOr(11, 0);
    // A pattern of the user's own keeps the statement's double flag; its sequence comes with
    // HATCHEXTRA (until then one solid line, as for an unknown pattern).
    const ZVHatch::Types types{ZVHatch::kSolid};
    ZVHatch* hatch = doc_.GetGDoc().create<ZVHatch>(nullptr, attrib, placement_, nullptr, lines, 0.0, 0.0,
                                                    static_cast<unsigned char>(pattern), &types,
                                                    doubleFlag == 1, std::string());
    PlaceInGroup(hatch, level, group, sub);
}

// HATCHEXTRA hatch, spacing, angle, "name", line types: what XHATCH leaves out, given to the hatch
// the handle names. The line types are an INT array of codes 0 to 4; left out, the hatch keeps the
// sequence its pattern gave it.
void ZVMLInterpreter::Run::DoHatchExtra(std::string_view text) {
    ReadArgs(text, 4, 5);
    auto* handle = HandleVar<ZVMLEntityVar>(0, "an HENTITY");
    const double spacing = Number(1), angle = Number(2);
    if (!std::isfinite(spacing) || !(spacing >= 0)) Fail(Which(1) + ": the spacing must not be negative");
    if (!std::isfinite(angle)) Fail(Which(2) + ": the angle must be a finite number");
    const std::string name = Text(3);
    auto* target = dynamic_cast<ZVHatch*>(zv_ptr<ZVEntity>(handle->GetEntity()).get());
    if (!target) Fail(Which(0) + ": " + args_[0].text + " refers to no hatch");
    ZVHatch::Types types = target->GetTypes();
    if (Given(4)) {
        const std::vector<int>& codes = Ints(4);
        if (codes.size() > kMaxTypes) Fail(Which(4) + ": more line types than a pattern can hold");
        types.clear();
        for (int c : codes) {
            if (c < 0 || c > 4) Fail(Which(4) + ": line types 0 to 4 expected");
            types.push_back(static_cast<std::uint8_t>(c));
        }
    }
    target->SetReplayedData(spacing, angle, name, types);
}
