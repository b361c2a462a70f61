// The mass-properties command: select solids, measure each body, show the records with their total.
#include "verify/ZVVerifyCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/zv_ptr_set.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"
#include "verify/ZVMassPropDialog.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The one runner is built on first use, so registering it works even during the start-up of static
// objects.
ZVMassPropDialog::Runner& DialogRunner() {
    static ZVMassPropDialog::Runner runner;
    return runner;
}

// The two kinds of entity a solid answers: a solid, and a body of surfaces.
constexpr ZVMaskTypes kSolidKinds[] = {static_cast<ZVMaskTypes>(32), static_cast<ZVMaskTypes>(52)};

// Shows the wait cursor for the life of the object, so it is put back on every way out of the
// block. A copy would put it back twice, hence no copying.
class WaitCursor {
public:
    WaitCursor() : frame_(ZVMainFrameCore::Get()) {
        if (frame_) frame_->Window().ShowWaitCursor(true);
    }
    ~WaitCursor() {
        if (frame_) frame_->Window().ShowWaitCursor(false);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    ZVMainFrameCore* frame_;
};

}  // namespace

void ZVMassPropDialog::SetRunner(Runner runner) {
    DialogRunner() = std::move(runner);
}

bool ZVMassPropDialog::HasRunner() {
    return static_cast<bool>(DialogRunner());
}

bool ZVMassPropDialog::Run(ZVPartDoc& doc, std::vector<ZVMassProperties>& records) {
    return DialogRunner() ? DialogRunner()(doc, records) : false;
}

// One record more than solids: the last has no entity, which FillMassProperties takes as the
// total. Two solids give three records, an empty list gives the total alone.
std::vector<ZVMassProperties> ZVVerifyCommands::MeasureSolids(const std::vector<ZVEntity*>& solids) {
    std::vector<ZVMassProperties> records(solids.size() + 1);
    for (std::size_t i = 0; i < solids.size(); ++i) records[i].entity = solids[i];
    for (ZVMassProperties& record : records) FillMassProperties(record);
    return records;
}

// Asks for solids again after each dialog until the user backs up, cancels or ends the command;
// only an ending answer goes through Leave.
bool ZVVerifyCommands::MassProperties(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Short, ZVDBController::Changes::Model, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        ZVSystemMask mask;
        (void)mask.SetEntitiesQuietly({std::begin(kSolidKinds), std::end(kSolidKinds)});
        const std::string prompt = ZVWinApp::LoadString(kMassPrompt);
        for (;;) {
            zv_ptr_set<ZVEntity> set;
            const Events r = doc->GenSel(prompt.c_str(), set, 0);
            if (r == EvBackup || r == EvCancel) return;
            if (ZVCommandChain::Ends(r)) {
                ZVCommandChain::Leave(*ZVMainFrameCore::Get(), id, r);
                return;
            }
            std::vector<ZVEntity*> solids;
            // Null elements and ghosts are passed over and get no record.
            for (auto it = set.begin(); it.valid(); ++it)
                if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) solids.push_back(e);
            std::vector<ZVMassProperties> records;
            {
                // The block ends before the dialog opens, so the wait cursor covers the measuring
                // only.
                WaitCursor wait;
                records = MeasureSolids(solids);
            }
            // Only a dialog that added entities has changed the model, so the state is noted in
            // that case alone.
            if (ZVMassPropDialog::Run(*doc, records)) controller.NoteState();
        }
    });
}
