// Verify entity: the picked entity's own verification text, and with Next the members of a
// composite one after the other.
#include "verify/ZVVerifyCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVDataDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVSelectionSet.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVCopious.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVComposite.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVRefOverlayValues.h"
#include "services/ZVWinApp.h"
#include "verify/ZVVerifyAnswers.h"

#include <optional>

namespace {

// The entity prompt's flags: entities of every drawing instance, none inside referenced parts.
constexpr unsigned long kPickFlags = 0x0006;
// The entity's reference control bit that keeps it from being verified.
constexpr std::uint32_t kNoVerify = 0x10000000;

// The entity after `e` in the walk: a composite's first member, a member's next sibling; null
// after the last member and for any other entity.
ZVEntity* NextInWalk(ZVEntity* e) {
    if (auto* composite = dynamic_cast<ZVComposite*>(e)) return composite->GetNextEntity(nullptr);
    if (auto* parent = dynamic_cast<ZVComposite*>(e->Parent())) return parent->GetNextEntity(e);
    return nullptr;
}

// Shows the entity and the ones after it while the user answers Next.
void Walk(ZVPartDoc& doc, ZVEntity* first) {
    ZVSelectionSet shown(true, false, ZVSelectionSet::kSelectedColour);
    zv_ptr<ZVEntity> current(first, kPtrStandard);
    while (ZVEntity* e = current.get()) {
        shown.DeSelectAll(false);
        shown.Select(e, true);
        // Extension modules that keep data on the entity hear of it first.
        ZVRefOverlayValues values;
        values.entity = e;
        ZVCallbackLists::CallRefOverlay(RefOverlay::VerifyEntity, &doc, e->copious_list().elements(), values);
        // A module may have taken it away meanwhile; held by pointer, so asked again.
        e = current.get();
        if (!e || e->Forbids(kNoVerify)) break;
        ZVDataDisplay display(ZVVerifyCommands::kVerifyEntity);
        int line = display.GetNextIndex();
        (void)e->OnVerifyEntity(display.text, line);
        while (display.GetNextIndex() < line) display.Increment();
        if (display.DoModal() != ZVDataDisplay::kNext) break;
        e = current.get();
        ZVEntity* next = e ? NextInWalk(e) : nullptr;
        current = next;
    }
}

}  // namespace

bool ZVVerifyCommands::VerifyEntity(ZVDBController& controller, unsigned id) {
    return controller.Run(
        id, ZVDBController::Form::Short, ZVDBController::Changes::Nothing, [&controller, id] {
            ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
            ZVPartDoc* doc = controller.GetPartDoc();
            if (!doc) return;
            const std::string prompt = ZVWinApp::LoadString(kVerifyEntityPrompt);
            ZVCommandChain chain;
            while (chain.Running()) {
                zv_ptr<ZVEntity> picked;
                ZVDrawInst* inst = nullptr;
                const std::optional<Events> answer =
                    zv_verify::EntityAnswer(doc->GetOneEntity(prompt.c_str(), picked, inst, kPickFlags));
                if (!answer) continue;
                if (chain.Take(*answer) == 0) break;
                if (ZVEntity* e = picked.get()) Walk(*doc, e);
                chain.GoTo(1);
            }
            chain.Leave(frame, id);
        });
}
