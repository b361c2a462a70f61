// ZVMLInterpreter's run: LOCATION handle, 0, x, y, z, a fixed world point that the statements
// taking a location (ADDGEOTOLLDR) use once. Only kind 0 is read.
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>

void ZVMLInterpreter::Run::DoLocation(std::string_view text) {
    ReadArgs(text, 5, 5);
    auto* handle = HandleVar<ZVMLLocationVar>(0, "an HLOCATION");
    if (Int(1) != 0) Fail(Which(1) + ": location kind 0 (a fixed point) expected");
    const ZVCoord p(Number(2), Number(3), Number(4));
    for (std::size_t k = 0; k < 3; ++k)
        if (!std::isfinite(p[static_cast<int>(k)])) Fail(Which(2 + k) + ": a coordinate must be a number");
    handle->SetLocation(doc_.GetGDoc().create<ZVLocation>(p, nullptr, nullptr));
}
