// ZVMLInterpreter's run: the changes of the baseline set commands on sets already in the part.
// BASEDIMSET dimension, "OFFSET", spacing gives the set the dimension belongs to (a child stands
// for its base) another spacing. Every field is read and checked before anything changes.
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "macro/detail/ZVMLInterpreterRun.h"

#include <cmath>
#include <string>

void ZVMLInterpreter::Run::DoBaseDimSet(std::string_view text) {
    ReadArgs(text, 3, 3);
    auto* dim = dynamic_cast<ZVBaseLinearDim*>(EntityVar(Name(0)));
    if (!dim || dim->is_ghost()) Fail(Which(0) + ": " + args_[0].text + " is not a baseline dimension");
    const std::string& key = Text(1);
    if (key != "OFFSET") Fail(Which(1) + ": \"" + key + "\" is not a change of a baseline set (OFFSET)");
    const double offset = Number(2);
    if (!std::isfinite(offset)) Fail(Which(2) + ": a finite spacing expected");
    ZVBaseLinearDim* root = dim->GetParentDim() ? dim->GetParentDim() : dim;
    if (root->SetOffsetValue(offset) != 0)
        Fail(Which(0) + ": the set staggers its texts and keeps no spacing");
}
