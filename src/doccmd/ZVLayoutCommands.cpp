/*
 * Switches a part between its model and its layouts, and runs the dialogs and the object
 * activation that go with them. Install registers one handler per command id, and the handlers do
 * their work inside controller.Run. Dialogs that change the part run in a transaction that is
 * accepted on OK and rejected otherwise; a layout the user asked to see is loaded after that
 * transaction has ended. The page of the detail settings sheet is the one thing remembered from
 * run to run.
 */
#include "doccmd/ZVLayoutCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVPartController.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/ole/ZVCntrItem.h"
#include "app/views/ZVPartViewCore.h"
#include "doccmd/ZVDocDialogs.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/document/references/ZVOleEntity.h"
#include "platform/objstore/g_experiment.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>
#include <vector>

int ZVLayoutCommands::s_lastDetailPage = 0;

void ZVLayoutCommands::Install() {
    // Withdrawing first lets Install be called again. An id added below must also go into the list
    // in Uninstall, or it stays registered.
    Uninstall();
    ZVPartController::ProvideCommands(kSwitch, kSwitch, &OnSwitch);
    ZVPartController::ProvideCommands(kLayouts, kLayouts, &OnLayouts);
    ZVPartController::ProvideCommands(kDetailSettings, kDetailSettings, &OnDetailSettings);
    ZVPartController::ProvideCommands(kAttributes, kAttributes, &OnAttributes);
    ZVPartController::ProvideCommands(kActivateObject, kActivateObject, &OnActivateObject);
}

void ZVLayoutCommands::Uninstall() {
    for (unsigned id : {kSwitch, kLayouts, kDetailSettings, kAttributes, kActivateObject})
        ZVPartController::WithdrawCommands(id, id);
}

void ZVLayoutCommands::OnSwitch(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetModelFrame()) return;
        // With a layout shown, the command goes back to the model, which a null layout stands for.
        if (doc->InLayoutMode()) {
            doc->LoadLayout(nullptr);
            return;
        }
        ZVDatabase* db = doc->GetDatabase();
        if (!db) return;
        // When the layout frame exists and the database names an active layout, that layout comes
        // back without a question. The choice below is for a part that lacks one of the two.
        if (doc->GetLayoutFrame() && db->GetActiveLayout()) {
            doc->LoadLayout(db->GetActiveLayout());
            return;
        }
        const std::vector<ZVLayout*> layouts = db->GetLayouts();
        ZVLayout* chosen = nullptr;
        // One layout needs no question, several bring up a list of names, and none leads to the
        // layout control dialog.
        if (layouts.size() == 1) {
            chosen = layouts.front();
        } else if (layouts.size() > 1) {
            std::vector<std::string> names;
            // A null entry still gets a row, with an empty name, so the list has as many rows as
            // there are entries. The search below skips null entries when it turns the chosen name
            // back into a layout.
            for (const ZVLayout* layout : layouts)
                names.push_back(layout ? layout->GetName() : std::string());
            const std::optional<std::string> name = ZVDocDialogs::RunList(*doc, kSwitch, names, 0);
            if (!name) return;
            // Two layouts of one name: the first of them.
            for (ZVLayout* layout : layouts)
                if (layout && layout->GetName() == *name) {
                    chosen = layout;
                    break;
                }
        } else {
            // No layout yet: the layout control dialog, in which the user makes one.
            g_experiment transaction(doc->GetGDoc(true));
            // Runs under kLayouts, not under the id of the switch, so the user gets the same
            // dialog that OnLayouts opens.
            const auto answer = ZVDocDialogs::RunTransacted(*doc, kLayouts, transaction, 0);
            if (!answer || !answer->ok) {
                transaction.reject();
                return;
            }
            transaction.accept();
            controller.NoteState();
            // Can be null after an OK that names no layout to show; the part then stays in the
            // model.
            chosen = answer->show;
        }
        if (chosen) doc->LoadLayout(chosen);
    });
}

void ZVLayoutCommands::OnLayouts(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        ZVLayout* show = nullptr;
        {
            // The inner block ends the life of the transaction before the layout is loaded, which
            // is why show is declared outside it.
            g_experiment transaction(doc->GetGDoc(true));
            const auto answer = ZVDocDialogs::RunTransacted(*doc, id, transaction, 0);
            if (!answer || !answer->ok) {
                transaction.reject();
                return;
            }
            transaction.accept();
            show = answer->show;
        }
        controller.NoteState();
        if (show) doc->LoadLayout(show);
    });
}

void ZVLayoutCommands::OnDetailSettings(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        g_experiment transaction(doc->GetGDoc(true));
        const auto answer = ZVDocDialogs::RunTransacted(*doc, id, transaction, s_lastDetailPage);
        if (!answer || !answer->ok) {
            transaction.reject();
            return;
        }
        // Taken over on OK alone: after a cancel the next run opens on the page of the last OK.
        s_lastDetailPage = answer->activePage;
        transaction.accept();
    });
}

void ZVLayoutCommands::OnAttributes(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        // The dialog applies what the user chose itself.
        if (ZVPartDoc* doc = controller.GetPartDoc()) (void)ZVDocDialogs::Run(*doc, id, 0);
    });
}

void ZVLayoutCommands::OnActivateObject(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        auto* view = dynamic_cast<ZVPartViewCore*>(doc->GetPartView(-1));
        if (!view) return;
        // The mask and the suspension below are locals of the run, so the early returns end them
        // without steps of their own.
        ZVSystemMask mask;
        (void)mask.SetEntitiesQuietly({static_cast<ZVMaskTypes>(kOleMask)});
        const ZVSuspendActiveInstance suspended(doc->GetActiveLayout());
        const std::string prompt = ZVWinApp::LoadString(kObjectPrompt);
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        const Events e = doc->GetOneEntity(prompt.c_str(), picked, inst);
        // A back-up at this one prompt has no earlier step to go to and ends the command quietly.
        // Other ending events are handed to Leave with this id.
        if (e != EvNone) {
            if (e != EvBackup && ZVCommandChain::Ends(e)) ZVCommandChain::Leave(*frame, id, e);
            return;
        }
        // One object a run; a pick that is no embedded object ends quietly.
        auto* entity = dynamic_cast<ZVOleEntity*>(picked.get());
        if (!entity) return;
        // The picked entity is the drawing's side of the object; the item that can be opened is
        // kept in the document's map under the entity's ID. An ID without an entry, or an entry of
        // another class, ends the run without a message.
        const auto it = doc->OleItems().find(entity->GetID());
        auto* item = it != doc->OleItems().end() ? dynamic_cast<ZVCntrItem*>(it->second.get()) : nullptr;
        if (!item) return;
        (void)item->LoadItem(true, true);
        // The item is loaded and made the view's selection before its verb runs; a verb that fails
        // is reported with its own error text.
        view->SetSelected(item);
        if (ZVStatus opened = item->DoVerb(); !opened.ok())
            ZVWinApp::DoMessageBox(opened.error().message, ZVMB::OK | ZVMB::IconWarning);
    });
}
