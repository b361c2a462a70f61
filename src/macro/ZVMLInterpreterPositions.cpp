// ZVMLInterpreter's run: the statements of positions and locations (LOCATIONCOORD,
// WORLDTOCPLANE), the smart cursor's settings (SET POSSNAP..., SET SELTOGGLE) and the replay of
// an entity's drag move (MOVEENT).
#include "app/commands/ZVMacroInput.h"
#include "base/ZVNumText.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityMoves.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "services/ZVMacroText.h"

#include <cmath>

void ZVMLInterpreter::Run::StoreInto(std::string_view text, std::size_t i, double value) {
    const std::vector<std::string_view> raw = MacroArguments(text);
    if (i >= raw.size() || raw[i].empty()) Fail(Which(i) + ": a variable expected");
    // The shortest text that reads back to the same double: the stored value is the one computed.
    const std::string line = std::string(raw[i]) + " = " + zv::FormatShortest(value);
    double ignored = 0.0;
    if (engine_.EvaluateLine(line, ignored) != ZVMLExpressionEngine::kValue)
        Fail(Which(i) + ": cannot store into " + std::string(raw[i]) +
             (engine_.LastError().empty() ? std::string() : " (" + engine_.LastError() + ")"));
}

// LOCATIONCOORD location, x, y, z: the location's world point (with its offset) into the three
// variables or array elements.
void ZVMLInterpreter::Run::DoLocationCoord(std::string_view text) {
    ReadArgs(text, 4, 4);
    ZVMLLocationVar* handle = HandleVar<ZVMLLocationVar>(0, "an HLOCATION");
    auto* loc = dynamic_cast<ZVLocation*>(handle->GetLocation());
    if (!loc) Fail(Which(0) + ": " + Name(0) + " refers to no location");
    ZVCoord p;
    if (const ZVLocation::Result status = loc->GetCoord(p); status != ZVLocation::Valid)
        Fail(Which(0) + ": the location of " + Name(0) + " is " +
             (status == ZVLocation::Lost         ? "lost"
              : status == ZVLocation::Suppressed ? "suppressed"
                                                 : "not available"));
    const double v[3] = {p.x(), p.y(), p.z()};
    for (std::size_t k = 0; k < 3; ++k) StoreInto(text, k + 1, v[k]);
}

// WORLDTOCPLANE x, y, z: the world point held by the three variables or array elements, taken into
// the active construction plane's coordinates in place.
void ZVMLInterpreter::Run::DoWorldToCPlane(std::string_view text) {
    ReadArgs(text, 3, 3);
    ZVCoord p(Number(0), Number(1), Number(2));
    doc_.WorldToCPlane(p);
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
        Fail(std::string(keyword_) + ": the point has no place in the construction plane");
    const double v[3] = {p.x(), p.y(), p.z()};
    for (std::size_t k = 0; k < 3; ++k) StoreInto(text, k, v[k]);
}

// MOVEENT id, dx, dy, dz: the entity with that ID moved by the world offset, as its drag move
// moved it (ZVEntityMoves::Translate).
void ZVMLInterpreter::Run::DoMoveEnt(std::string_view text) {
    ReadArgs(text, 4, 4);
    const double id = Number(0);
    if (id != std::floor(id) || id < 0 || id >= 4294967296.0) Fail(Which(0) + ": an entity ID expected");
    const ZVCoord delta(Number(1), Number(2), Number(3));
    ZVDatabase* db = doc_.GetDatabase();
    ZVEntity* e = db ? db->entity_lookup(static_cast<unsigned long>(id)) : nullptr;
    if (!e) Fail(Which(0) + ": the part has no entity with ID " + zv::FormatShortest(id));
    if (const int rc = ZVEntityMoves::Translate(*e, delta); rc != 0)
        Fail(std::string(keyword_) + ": the entity refused the move (code " + std::to_string(rc) + ")");
}

// DELENT: deletes the entities of the current selection; those that refuse their deletion stay,
// and those gone already are skipped.
void ZVMLInterpreter::Run::DoDelEnt(std::string_view text) {
    ReadArgs(text, 0, 0);
    if (!owner_.selected_) Fail("DELENT: nothing was selected before it (GENSEL selects what it deletes)");
    std::vector<ZVEntity*> doomed;
    for (auto it = owner_.selection_.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) doomed.push_back(e);
    if (ZVDatabase* db = doc_.GetDatabase()) db->OnDeleteAny(doomed);
    for (ZVEntity* e : doomed)
        if (!e->is_ghost()) g_forget(e);
}

// SET POSSNAP..., SET SELTOGGLE: switches (0 or 1), the search radius (inches, not negative) and
// the toggle key's code (1 to 255). A program without the smart cursor has nothing to set; the run
// goes on and says so.
void ZVMLInterpreter::Run::DoSelectionSetting(const std::string& keyword, std::string_view values) {
    ReadArgs(values, 1, 1);
    const double v = Number(0);
    const std::string what = "SET " + keyword;
    if (keyword == "POSSNAP_SIZE") {
        if (v < 0) Fail(what + ": the search radius must not be negative");
    } else if (keyword == "SELTOGGLE") {
        if (v != std::floor(v) || v < 1 || v > 255) Fail(what + ": a key code 1 to 255 expected");
    } else if (v != 0 && v != 1) {
        Fail(what + ": 0 or 1 expected");
    }
    const int rc = input_ ? input_->SetSelectionSetting(keyword, v) : ZVMacroInput::kNotProvided;
    if (rc == ZVMacroInput::kNotProvided)
        Notice(what + ": this program has no smart cursor; the setting is left alone");
    else if (rc != 0)
        Fail(what + ": the value is refused (code " + std::to_string(rc) + ")");
}
