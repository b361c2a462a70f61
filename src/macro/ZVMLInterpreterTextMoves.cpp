// ZVMLInterpreter's run: what a completed text drag records after its prompt's lines, naming the
// text by its ID as MOVEENT does: SETENTLOC (the text or a leader's tip placed at a location),
// REMOVELEADER and STACKTEXT. The location comes from the prompt's recorded GETPOS; the text gets
// a copy of it, so the run's variable keeps its own.
#include "base/ZVNumText.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/text/ZVText.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>

ZVText* ZVMLInterpreter::Run::TextById(std::size_t i) {
    const double id = Number(i);
    if (id != std::floor(id) || id < 0 || id >= 4294967296.0) Fail(Which(i) + ": an entity ID expected");
    ZVDatabase* db = doc_.GetDatabase();
    ZVEntity* e = db ? db->entity_lookup(static_cast<unsigned long>(id)) : nullptr;
    if (!e) Fail(Which(i) + ": the part has no entity with ID " + zv::FormatShortest(id));
    auto* text = dynamic_cast<ZVText*>(e);
    if (!text) Fail(Which(i) + ": entity " + zv::FormatShortest(id) + " is no text");
    return text;
}

// SETENTLOC id, index, location: index 0 places the text at the location (it follows it when the
// location follows an entity), i >= 1 the tip of leader i; one past the last leader adds one.
void ZVMLInterpreter::Run::DoSetEntLoc(std::string_view text) {
    if (SetCenterLineLoc(text)) return;  // a centre line's move (ZVMLInterpreterDimCommands.cpp)
    ReadArgs(text, 3, 3);
    ZVText* target = TextById(0);
    const int index = Int(1);
    const long leaders = static_cast<long>(target->GetNumLeaders());
    if (index < 0 || index > leaders + 1)
        Fail(Which(1) + ": 0 (the text) or a leader from 1 to " + std::to_string(leaders + 1) + " expected");
    ZVMLLocationVar* handle = HandleVar<ZVMLLocationVar>(2, "an HLOCATION");
    auto* source = dynamic_cast<ZVLocation*>(handle->GetLocation());
    if (!source) Fail(Which(2) + ": " + Name(2) + " refers to no location");
    ZVCoord p;
    if (source->GetCoord(p) != ZVLocation::Valid)
        Fail(Which(2) + ": the location of " + Name(2) + " has no point");
    ZVStore& store = doc_.GetGDoc();
    auto* copy = ZVLocation::downcast(store.adopt(source->copy()));
    if (!copy) Fail(Which(2) + ": the location of " + Name(2) + " cannot be copied");
    (void)copy->Reparent(nullptr);
    copy->OnAddToDocument(&doc_);
    if (index == 0) {
        if (target->SetBaseLoc(copy) != 0)
            Fail(std::string(keyword_) + ": the text could not follow the location");
        // A baseline set of aligned texts realigns after its text moved, as the drag does.
        if (auto* baseline = dynamic_cast<ZVBaseLinearDim*>(target); baseline && baseline->GetDimStyle() == 1) {
            (void)baseline->AlignText();
            baseline->Update(nullptr);
        }
    } else if (target->SetLocation(static_cast<unsigned long>(index - 1), copy) != 0) {
        if (!copy->is_ghost()) g_forget(copy);
        Fail(Which(1) + ": the text takes no leader locations");
    }
}

// REMOVELEADER id, index: leader `index` (from 1) and its location go.
void ZVMLInterpreter::Run::DoRemoveLeader(std::string_view text) {
    ReadArgs(text, 2, 2);
    ZVText* target = TextById(0);
    const int index = Int(1);
    const long leaders = static_cast<long>(target->GetNumLeaders());
    if (index < 1 || index > leaders)
        Fail(Which(1) + ": a leader from 1 to " + std::to_string(leaders) + " expected");
    target->RemoveLeader(static_cast<unsigned long>(index - 1));
}

// STACKTEXT id, otherId, side: the text, without leaders, stacked against the other text on that
// side (1 top, 2 right, 3 bottom, 4 left; 0 at its origin).
void ZVMLInterpreter::Run::DoStackText(std::string_view text) {
    ReadArgs(text, 3, 3);
    ZVText* target = TextById(0);
    ZVText* other = TextById(1);
    if (other == target) Fail(Which(1) + ": a text cannot stack against itself");
    const int side = Int(2);
    if (side < 0 || side > 4) Fail(Which(2) + ": side 0 to 4 expected");
    ZVCoord at(0, 0, 0);
    other->ToWorld(at);
    auto* loc =
        doc_.GetGDoc().create<ZVEntityLoc>(at, zv_ptr<ZVEntity>(zv_ptr_base(other, 6)), nullptr, nullptr);
    target->SetStackingAlign(static_cast<unsigned char>(side));
    target->ClearLeaders();
    if (target->SetBaseLoc(loc) != 0)
        Fail(std::string(keyword_) + ": the text could not follow the other text");
}
