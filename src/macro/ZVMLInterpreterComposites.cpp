// ZVMLInterpreter's run: the changes of the composite commands on existing composites: ADDCOMPOSITE
// of the current selection, COMPOSITENAME and REMOVECOMPOSITE. Members keep their place in world
// when they join or leave, as the commands keep them.
#include "macro/detail/ZVMLInterpreterRun.h"

#include "core/ZVMatrix.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVComposite.h"

#include <vector>

namespace {

std::vector<ZVEntity*> Live(const zv_ptr_set<ZVEntity>& set) {
    std::vector<ZVEntity*> out;
    for (auto it = set.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) out.push_back(e);
    return out;
}

}  // namespace

void ZVMLInterpreter::Run::AddSelectionToComposite(ZVComposite& composite) {
    if (!owner_.selected_)
        Fail(std::string(keyword_) + ": nothing was selected before it (GENSEL selects the new members)");
    std::vector<ZVEntity*> joining;
    for (ZVEntity* e : Live(owner_.selection_)) {
        // A composite inside the entity would make the parent chain a loop.
        for (const ZVBase* up = &composite; up; up = up->Parent())
            if (up == e) Fail(std::string(keyword_) + ": a composite cannot hold itself");
        if (e->Parent() != &composite) joining.push_back(e);
    }
    if (joining.empty()) Fail(std::string(keyword_) + ": the selection holds no entity to add");
    ZVMatrix toComposite;
    composite.GetNetMatrix(toComposite);
    toComposite.Invert();
    for (ZVEntity* e : joining) (void)e->XFormMove(toComposite, ZVS::Rigid);
    composite.entity_list_append(joining);
}

void ZVMLInterpreter::Run::DoCompositeName(std::string_view text) {
    ReadArgs(text, 2, 2);
    auto* composite = dynamic_cast<ZVComposite*>(EntityVar(Name(0)));
    if (!composite) Fail(Which(0) + ": " + args_[0].text + " is not a composite");
    composite->SetName(Text(1).c_str());
}

void ZVMLInterpreter::Run::DoRemoveComposite(std::string_view text) {
    ReadArgs(text, 0, 0);
    if (!owner_.selected_)
        Fail(std::string(keyword_) + ": nothing was selected before it (GENSEL selects the members)");
    for (ZVEntity* e : Live(owner_.selection_)) {
        auto* composite = dynamic_cast<ZVComposite*>(e->Parent());
        if (!composite) continue;
        ZVMatrix toWorld;
        composite->GetNetMatrix(toWorld);
        (void)e->XFormMove(toWorld, ZVS::Rigid);
        (void)composite->RemoveEntity(e);
    }
}
