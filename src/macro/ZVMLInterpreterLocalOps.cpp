// ZVMLInterpreter's run: LOCALOP, the local-operation functions that the solids commands record.
#include "macro/ZVMLLocalOps.h"
#include "macro/detail/ZVMLInterpreterRun.h"

#include "base/ZVNumText.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntity.h"

#include <cmath>

// LOCALOP "name", value, id1[, id2 ...]: the function's name, the radius or thickness given (0 for a
// prune), then the picked faces' entity IDs, all faces of one solid.
void ZVMLInterpreter::Run::DoLocalOp(std::string_view text) {
    ReadArgs(text, 3, 4096);
    const std::string name = Text(0);
    ZVMLLocalOps* ops = ZVMLLocalOps::Get();
    if (!ops) Fail(std::string(keyword_) + " cannot run without the program's solids commands");
    if (!ops->Knows(name)) Fail(Which(0) + ": no local operation is called \"" + name + "\"");
    const double value = Number(1);
    if (!std::isfinite(value)) Fail(Which(1) + ": the value is not finite");
    ZVDatabase* db = doc_.GetDatabase();
    std::vector<ZVEntity*> faces;
    for (std::size_t i = 2; Given(i); ++i) {
        const double id = Number(i);
        if (id != std::floor(id) || id < 0 || id >= 4294967296.0) Fail(Which(i) + ": an entity ID expected");
        ZVEntity* e = db ? db->entity_lookup(static_cast<unsigned long>(id)) : nullptr;
        if (!e) Fail(Which(i) + ": the part has no entity with ID " + zv::FormatShortest(id));
        faces.push_back(e);
    }
    std::string reason;
    if (ops->Run(doc_, name, value, faces, reason) != 0)
        Fail(std::string(keyword_) + ": " + (reason.empty() ? "the operation was refused" : reason));
}
