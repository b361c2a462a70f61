// ZVMLInterpreter's run: centre lines and marks (CENTERLINE), placed in the frame of the last
// MATRIXA that their export writes first. Every field is read and checked before anything is
// made, so a refused statement leaves the part as it was.
#include "entities/dimensions/ZVCenterLine.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>

// CENTERLINE type, extension, absolute, , , points, 9, level, colour, group, sub-group, pen, width:
// a centre line (types 0 to 2: the DOUBLE array holds both ends, x, y, z each) or a centre mark
// (types 3 to 7: the centre and the radius). Arguments 3 and 4 are the locations the centre line
// command gives; the export writes none, and a replay builds fixed ends. The line style is the
// type's.
void ZVMLInterpreter::Run::DoCenterLine(std::string_view text) {
    ReadArgs(text, 1, 13);
    if (Given(3) && !Given(5)) {
        DoCenterLineAt();  // the command's form on locations (ZVMLInterpreterDimCommands.cpp)
        return;
    }
    ReadArgs(text, 6, 13);
    const int type = Int(0);
    if (type < 0 || type > 7) Fail(Which(0) + ": centre line type 0 to 7 expected");
    const double extension = Number(1);
    if (!std::isfinite(extension)) Fail(Which(1) + ": the extension must be a finite number");
    const int absolute = IntOr(2, 0);
    if (absolute != 0 && absolute != 1) Fail(Which(2) + ": 0 (a factor) or 1 (a length) expected");
    for (std::size_t k = 3; k < 5; ++k)
        if (Given(k)) Fail(Which(k) + ": locations are not replayed; leave it empty");
    const bool mark = type > 2;
    const std::vector<double>& v = Doubles(5);
    const std::size_t want = mark ? 4 : 6;
    if (v.size() != want)
        Fail(Which(5) + ": " + std::to_string(want) + " values expected (" +
             (mark ? "the centre and the radius" : "both ends") + "), the array holds " +
             std::to_string(v.size()));
    for (std::size_t k = 0; k < v.size(); ++k)
        if (!std::isfinite(v[k]))
            Fail(Which(5) + ": element " + std::to_string(k) + " is not a finite number");
    if (mark && v[3] < 0) Fail(Which(5) + ": the radius must not be negative");
    ZVLevel* level = MarkedLevel(6);
    ZVEntityAttrib a = Attributes(ActiveOr(8), ZVCenterLine::StyleOf(static_cast<unsigned char>(type)),
                                  ActiveOr(11), ActiveOr(12));
    const int group = IntOr(9, 0), sub = IntOr(10, 0);
    const ZVCoord first(v[0], v[1], v[2]);
    ZVCenterLine* line = nullptr;
    const auto kind = static_cast<ZVS::CenterlineType>(type);
    if (mark) {
        const double radius = v[3];
        line = doc_.GetGDoc().create<ZVCenterLine>(nullptr, a, placement_, kind, absolute == 1, extension,
                                                   first, nullptr, &radius);
    } else {
        const ZVCoord second(v[3], v[4], v[5]);
        line = doc_.GetGDoc().create<ZVCenterLine>(nullptr, a, placement_, kind, absolute == 1, extension,
                                                   first, &second, nullptr);
    }
    PlaceInGroup(line, level, group, sub);
}
