// ZVMLInterpreter's run: the changes of the baseline set commands on sets already in the part.
// The dimension is an HENTITY or an entity ID (a pick names a set; the commands name the member
// they changed by its ID). BASEDIMSET dimension, "KEY"[, value] changes the set the dimension
// belongs to:
//   "OFFSET", spacing   every dimension of the set (a child stands for its base) takes the spacing;
//   "DELETE"            the dimension goes (one that carries others is refused);
//   "ALIGN"             the set's texts are realigned and hang on no location;
//   "MAKEBASE"          a child becomes the base of its set.
// MOVEBASEDIM child, location[, text location] moves a child onto the location (an HLOCATION); its
// text goes to the text location where the set places texts one by one.
// Every field is read and checked before anything changes.
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/locations/ZVLocation.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

ZVLocation* CopyOf(ZVLocation* loc) {
    if (!loc || !loc->molecule()) return nullptr;
    const std::vector<GAtom*> copies = g_partial_deep_copy({loc}, {});
    return copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front());
}

}  // namespace

// A baseline dimension named by an HENTITY or by its entity ID.
ZVBaseLinearDim* ZVMLInterpreter::Run::BaselineArg(std::size_t i) {
    ZVEntity* e = nullptr;
    if (args_[i].kind == ZVMLExpressionEngine::Argument::Kind::Number) {
        const double id = Number(i);
        if (id != std::floor(id) || id < 0 || id >= 4294967296.0) Fail(Which(i) + ": an entity ID expected");
        ZVDatabase* db = doc_.GetDatabase();
        e = db ? db->entity_lookup(static_cast<unsigned long>(id)) : nullptr;
    } else {
        e = EntityVar(Name(i));
    }
    auto* dim = dynamic_cast<ZVBaseLinearDim*>(e);
    if (!dim || dim->is_ghost()) Fail(Which(i) + ": " + args_[i].text + " is not a baseline dimension");
    return dim;
}

void ZVMLInterpreter::Run::DoBaseDimSet(std::string_view text) {
    ReadArgs(text, 2, 3);
    ZVBaseLinearDim* dim = BaselineArg(0);
    const std::string& key = Text(1);
    ZVBaseLinearDim* root = dim->GetParentDim() ? dim->GetParentDim() : dim;
    if (key == "OFFSET") {
        if (!Given(2)) Fail(Which(2) + ": the spacing is missing");
        const double offset = Number(2);
        if (!std::isfinite(offset)) Fail(Which(2) + ": a finite spacing expected");
        if (root->SetOffsetValue(offset) != 0)
            Fail(Which(0) + ": the set staggers its texts and keeps no spacing");
        return;
    }
    if (key != "DELETE" && key != "ALIGN" && key != "MAKEBASE")
        Fail(Which(1) + ": \"" + key +
             "\" is not a change of a baseline set (OFFSET, DELETE, ALIGN, MAKEBASE)");
    if (Given(2)) Fail(Which(2) + ": " + key + " takes no value");
    if (key == "DELETE") {
        if (!dim->Children().empty()) Fail(Which(0) + ": the dimension carries others and cannot be deleted");
        g_forget(dim);
    } else if (key == "ALIGN") {
        root->RealignTexts();
    } else {
        if (!dim->IsChildDim()) Fail(Which(0) + ": a base dimension is the base already");
        if (dim->MakeBase() != 0) Fail(Which(0) + ": the points of the set could not be exchanged");
    }
}

void ZVMLInterpreter::Run::DoMoveBaseDim(std::string_view text) {
    ReadArgs(text, 2, 3);
    ZVBaseLinearDim* dim = BaselineArg(0);
    if (!dim->IsChildDim()) Fail(Which(0) + ": a base dimension does not move within its set");
    ZVLocation* point = LocationArg(1);
    const unsigned char style = dim->GetDimStyle();
    ZVLocation* textAt = nullptr;
    if (style != 1 && style != 3 && Given(2)) {
        auto* loc = dynamic_cast<ZVLocation*>(HandleVar<ZVMLLocationVar>(2, "an HLOCATION")->GetLocation());
        if (!loc) Fail(Which(2) + ": " + args_[2].text + " refers to no location");
        ZVCoord p;
        if (loc->GetCoord(p) != ZVLocation::Valid) Fail(Which(2) + ": the location has no point");
        textAt = loc;
    }
    if (dim->SetLocation(CopyOf(point)) != 0 || dim->is_ghost())
        Fail(Which(1) + ": the dimension cannot measure this location");
    if (textAt) {
        dim->Update(nullptr);
        (void)dim->SetBaseLoc(CopyOf(textAt));
    }
}
