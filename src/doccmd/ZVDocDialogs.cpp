/*
 * Keeps the dialog runners that the layer above registers and calls them for the document
 * commands. Five kinds are held in maps by command id; the grid and snap dialog and the file
 * dialog have one slot each. Every Run function works alike: it looks up the runner, tells the
 * user and answers as if cancelled when there is none, and otherwise calls a copy of it and hands
 * back its answer. AskSaveFile does more, as it prepares the proposed path and remembers the
 * folder chosen.
 */
#include "doccmd/ZVDocDialogs.h"

#include "app/commands/ZVMissingDialog.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVDefaultFilename.h"
#include "services/ZVWinApp.h"

#include <map>
#include <utility>

namespace {
// A function-local static is built on first use, so a runner registered while other static objects
// are still being constructed finds a finished map. The other stores below follow the same
// pattern.
std::map<unsigned, ZVDocDialogs::Runner>& Runners() {
    static std::map<unsigned, ZVDocDialogs::Runner> runners;
    return runners;
}
std::map<unsigned, ZVDocDialogs::TextRunner>& TextRunners() {
    static std::map<unsigned, ZVDocDialogs::TextRunner> runners;
    return runners;
}
ZVDocDialogs::GridSnapRunner& GridSnapRunnerSlot() {
    static ZVDocDialogs::GridSnapRunner runner;
    return runner;
}
ZVDocDialogs::FileRunner& FileRunnerSlot() {
    static ZVDocDialogs::FileRunner runner;
    return runner;
}
std::map<unsigned, ZVDocDialogs::ListRunner>& ListRunners() {
    static std::map<unsigned, ZVDocDialogs::ListRunner> runners;
    return runners;
}
std::map<unsigned, ZVDocDialogs::SheetRunner>& SheetRunners() {
    static std::map<unsigned, ZVDocDialogs::SheetRunner> runners;
    return runners;
}
std::map<unsigned, ZVDocDialogs::TransactedRunner>& TransactedRunners() {
    static std::map<unsigned, ZVDocDialogs::TransactedRunner> runners;
    return runners;
}
}  // namespace

bool ZVDocDialogs::HasRunner(unsigned id) {
    return Runners().count(id) != 0;
}
bool ZVDocDialogs::HasTextRunner(unsigned id) {
    return TextRunners().count(id) != 0;
}
bool ZVDocDialogs::HasGridSnapRunner() {
    return static_cast<bool>(GridSnapRunnerSlot());
}
bool ZVDocDialogs::HasFileRunner() {
    return static_cast<bool>(FileRunnerSlot());
}
bool ZVDocDialogs::HasListRunner(unsigned id) {
    return ListRunners().count(id) != 0;
}
bool ZVDocDialogs::HasSheetRunner(unsigned id) {
    return SheetRunners().count(id) != 0;
}
bool ZVDocDialogs::HasTransactedRunner(unsigned id) {
    return TransactedRunners().count(id) != 0;
}

void ZVDocDialogs::TellMissing(unsigned id) {
    ZVMissingDialog::Tell(id);
}

void ZVDocDialogs::SetRunner(unsigned id, Runner runner) {
    // An empty runner erases the entry instead of being stored, so an id found in the map has
    // something to call. Run and HasRunner rely on this and test only for the id.
    if (runner)
        Runners()[id] = std::move(runner);
    else
        Runners().erase(id);
}

void ZVDocDialogs::ClearRunners() {
    Runners().clear();
    TextRunners().clear();
    // The two single slots have no map to clear; assigning null empties the function, which is
    // what HasGridSnapRunner and HasFileRunner test.
    GridSnapRunnerSlot() = nullptr;
    FileRunnerSlot() = nullptr;
    ListRunners().clear();
    SheetRunners().clear();
    TransactedRunners().clear();
}

std::optional<int> ZVDocDialogs::Run(ZVPartDoc& doc, unsigned id, int current) {
    const auto it = Runners().find(id);
    if (it == Runners().end()) {
        TellMissing(id);
        return std::nullopt;
    }
    // A copy: the dialog may register or remove runners while it is up.
    const Runner runner = it->second;
    return runner(doc, id, current);
}

void ZVDocDialogs::SetTextRunner(unsigned id, TextRunner runner) {
    if (runner)
        TextRunners()[id] = std::move(runner);
    else
        TextRunners().erase(id);
}

std::optional<std::string> ZVDocDialogs::RunText(ZVPartDoc& doc, unsigned id, const std::string& current) {
    const auto it = TextRunners().find(id);
    if (it == TextRunners().end()) {
        TellMissing(id);
        return std::nullopt;
    }
    const TextRunner runner = it->second;
    return runner(doc, id, current);
}

// Needs no branch for an empty runner: storing it empties the slot, and RunGridSnap then reports
// the dialog as missing.
void ZVDocDialogs::SetGridSnapRunner(GridSnapRunner runner) {
    GridSnapRunnerSlot() = std::move(runner);
}

bool ZVDocDialogs::RunGridSnap(ZVPartDoc& doc, GridSnap& values) {
    // The copy is taken before the test, so the runner tested is the one called, even if the slot
    // is replaced while the dialog is up.
    const GridSnapRunner runner = GridSnapRunnerSlot();
    if (!runner) {
        TellMissing(kGridSnapId);
        return false;
    }
    return runner(doc, values);
}

void ZVDocDialogs::SetFileRunner(FileRunner runner) {
    FileRunnerSlot() = std::move(runner);
}

std::optional<ZVDocDialogs::FileAnswer> ZVDocDialogs::AskSaveFile(ZVPartDoc& doc, const std::string& key,
                                                                  const std::string& extension,
                                                                  unsigned filterText, unsigned helpId) {
    // A part without a parent document passes an empty path on to the default name.
    const ZVDesignFileDoc* file = doc.GetParentDoc();
    ZVDefaultFilename name(key, extension, file ? file->GetPathName() : std::string());
    const FileRequest request{key, extension, name.Path(), ZVWinApp::LoadString(filterText), helpId};
    const FileRunner runner = FileRunnerSlot();
    if (!runner) {
        // The file runner has one slot for all commands, so helpId is what tells the user which
        // command lacks its dialog.
        TellMissing(helpId);
        return std::nullopt;
    }
    std::optional<FileAnswer> answer = runner(doc, request);
    // OK with an empty path counts as cancelled; returning here also leaves the key's remembered
    // folder as it was.
    if (!answer || answer->path.empty()) return std::nullopt;
    // Assigning the chosen path is the step that remembers its folder under the key, so it comes
    // only after a real answer.
    name = answer->path;
    return answer;
}

void ZVDocDialogs::SetListRunner(unsigned id, ListRunner runner) {
    if (runner)
        ListRunners()[id] = std::move(runner);
    else
        ListRunners().erase(id);
}

std::optional<std::string> ZVDocDialogs::RunList(ZVPartDoc& doc, unsigned id,
                                                 const std::vector<std::string>& items, int preselected) {
    const auto it = ListRunners().find(id);
    if (it == ListRunners().end()) {
        TellMissing(id);
        return std::nullopt;
    }
    const ListRunner runner = it->second;
    return runner(doc, id, items, preselected);
}

void ZVDocDialogs::SetSheetRunner(unsigned id, SheetRunner runner) {
    if (runner)
        SheetRunners()[id] = std::move(runner);
    else
        SheetRunners().erase(id);
}

std::optional<ZVDocDialogs::SheetAnswer> ZVDocDialogs::RunSheet(ZVPartDoc& doc, unsigned id,
                                                                const Sheet& sheet) {
    const auto it = SheetRunners().find(id);
    if (it == SheetRunners().end()) {
        TellMissing(id);
        return std::nullopt;
    }
    const SheetRunner runner = it->second;
    return runner(doc, id, sheet);
}

void ZVDocDialogs::SetTransactedRunner(unsigned id, TransactedRunner runner) {
    if (runner)
        TransactedRunners()[id] = std::move(runner);
    else
        TransactedRunners().erase(id);
}

// The runner answers a plain Transacted, so nothing comes back only when no runner is set; a
// cancelled dialog comes back as a value with ok false. The transaction is passed through and
// neither kept nor rejected here, which leaves that to the caller.
std::optional<ZVDocDialogs::Transacted> ZVDocDialogs::RunTransacted(ZVPartDoc& doc, unsigned id,
                                                                    g_experiment& transaction,
                                                                    int firstPage) {
    const auto it = TransactedRunners().find(id);
    if (it == TransactedRunners().end()) {
        TellMissing(id);
        return std::nullopt;
    }
    const TransactedRunner runner = it->second;
    return runner(doc, id, transaction, firstPage);
}
