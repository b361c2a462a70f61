/*
 * Runs commands whose work is a function in an extension module, found by name in a constant
 * table. Install hands the table's ids to the part controller with OnExtensionCommand as their
 * common handler. The handler turns the id back into its row, resolves the function through ZVX
 * and calls it inside controller.Run. No state is kept between runs here, so a new command of this
 * kind needs just a new row.
 */
#include "doccmd/ZVExtensionCommands.h"

#include "app/commands/ZVPartController.h"
#include "entities/document/ZVPartDoc.h"
#include "extension/ZVX.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include <iterator>
#include <string>

namespace {
using E = ZVExtensionCommands::Entry;
// The flag must agree with the parameters the function really takes: it selects the signature its
// pointer is cast to, and the compiler cannot check that. Find goes through the rows from the top,
// so of two rows with one id the second would never be reached.
constexpr E kEntries[] = {
    {41272, "<Dorvane>Merge", false},
    {41273, "<Dorvane>Align", false},
    {41274, "<Dorvane>AlignStep", false},
    {41275, "<Dorvane>Parallel", false},
    {41300, "<Dorvane>AngleChain", false},
    {41301, "<Dorvane>AngleBase", false},
    {41378, "<Dorvane>Dorvane", false},
    {41379, "<Dorvane>Config", false},
    {41906, "<Glimora>gmui_selgen", true},
    {41907, "<Glimora>gmui_seldel", true},
    {41908, "<Glimora>gmui_clear", true},
    {41909, "<Glimora>gmui_export_massdata", true},
    {43736, "<dwgdxf>dxf_import", true},
    {43737, "<dwgdxf>dwg_import", true},
    {43738, "<iges>ImportIGES", true},
    {43739, "<ZVStep>ImportStep", true},
    {43741, "<ZVParasolid>ImportParasolid", true},
    {43746, "<dwgdxf>dxf_export", true},
    {43747, "<dwgdxf>dwg_export", true},
    {43748, "<iges>ExportIGES", true},
    {43749, "<ZVStep>ExportStep", true},
    {43750, "<Glimora>gmui_export_polyfile", true},
    {43759, "<ZVParasolid>ExportParasolid", true},
    {43790, "<ZVProE>ImportProE", true},
    {43791, "<ZVCatiaV4>ImportCATIA_V4", true},
    {43792, "<ZVUnigraphics>ImportUG", true},
    {43793, "<ZVCatiaV4>ExportCATIA_V4", true},
    {43800, "<ZVCatiaV5>ImportCATIA_V5", true},
};

const E* Find(unsigned id) {
    for (const E& e : kEntries)
        if (e.id == id) return &e;
    return nullptr;
}
}  // namespace

std::span<const ZVExtensionCommands::Entry> ZVExtensionCommands::Table() {
    return kEntries;
}

void ZVExtensionCommands::Install() {
    // Withdraws the ids first, so that a repeated Install starts from the same point as the first
    // one.
    Uninstall();
    for (const E& e : kEntries) ZVPartController::ProvideCommands(e.id, e.id, &OnExtensionCommand);
}

void ZVExtensionCommands::Uninstall() {
    for (const E& e : kEntries) ZVPartController::WithdrawCommands(e.id, e.id);
}

void ZVExtensionCommands::OnExtensionCommand(ZVPartController& controller, unsigned id) {
    const E* entry = Find(id);
    if (!entry) return;
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        ZVX* module = nullptr;
        // GetFunc gives the place where the function pointer is kept and fills in module. The
        // module, the place and the pointer in it can each be missing, and the call below needs
        // the module for its texts as well as the pointer.
        ZVX_NamedProc* slot = ZVX::GetFunc(entry->function, module);
        if (!module || !slot || !*slot) {
            // Nothing to call: say which function is missing instead of ending without a word.
            ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNotFound,
                                       {std::string(entry->function)});
            return;
        }
        // The module's own texts are current during the call; the language texts come back after,
        // also when the function throws (the frame then reports it).
        ZVRes texts;
        ZVRes::SetCurrent(module->GetResources());
        if (entry->passDocument)
            (void)reinterpret_cast<int (*)(ZVPartDoc*)>(reinterpret_cast<void (*)()>(*slot))(doc);
        else
            (void)(*slot)();
    });
}
