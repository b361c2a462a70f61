// ZVMLInterpreter's run: LOCATION handle, kind, ... sets a location handle as the commands record
// it. Kind 0 is a fixed point: "LOCATION h, 0, x, y, z" with the world coordinates, which the
// annotation statements taking a location (LABEL, ADDGEOTOLLDR) use; kinds 2 to 4, on an arc, are
// read with the dimension commands' statements (ZVMLInterpreterDimCommands.cpp).
#include "entities/locations/ZVLocation.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>

void ZVMLInterpreter::Run::DoLocation(std::string_view text) {
    ReadArgs(text, 2, 10);
    auto* handle = HandleVar<ZVMLLocationVar>(0, "an HLOCATION");
    if (Number(1) == 2 || Number(1) == 3 || Number(1) == 4) {
        DoLocationOnArc(text, static_cast<int>(Number(1)));  // on an arc (ZVMLInterpreterDimCommands.cpp)
        return;
    }
    if (Number(1) != 0)
        Fail(Which(1) + ": only location kind 0 (a fixed point) and kinds 2 to 4 (on an arc) are read");
    ReadArgs(text, 5, 5);
    const ZVCoord point(Number(2), Number(3), Number(4));
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(point[k])) Fail(Which(2 + static_cast<std::size_t>(k)) + ": a coordinate must be a number");
    GiveHandle(handle, doc_.GetGDoc().create<ZVLocation>(point, nullptr, nullptr));
}
