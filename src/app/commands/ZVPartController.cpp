#include "app/commands/ZVPartController.h"

#include "app/documents/ZVPartFiles.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVModelViewCore.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
using K = ZVPartController::Kind;

// The ids of the part's document commands and the frame each runs in.
constexpr ZVPartController::Range kTable[] = {
    {41272, 41275, K::Full}, {41300, 41301, K::Full}, {41378, 41379, K::Full},
    {41442, 41444, K::Dialog}, {41445, 41445, K::Prompt}, {41447, 41448, K::Prompt},
    {41450, 41451, K::Prompt}, {41664, 41664, K::Full}, {41680, 41680, K::Full},
    {41696, 41696, K::Full}, {41712, 41712, K::Full}, {41730, 41731, K::Full},
    {41746, 41746, K::Full}, {41748, 41748, K::Full},
    {41762, 41771, K::Full}, {41778, 41782, K::Full}, {41810, 41812, K::Full},
    {41831, 41831, K::Prompt}, {41906, 41909, K::Full}, {42546, 42547, K::Control},
    {42548, 42548, K::Prompt}, {43553, 43553, K::Prompt}, {43554, 43555, K::Control},
    {43559, 43559, K::Control}, {43575, 43576, K::Control}, {43578, 43583, K::Prompt},
    {43585, 43586, K::Prompt}, {43587, 43591, K::Dialog}, {43600, 43600, K::Control},
    {43601, 43601, K::Prompt}, {43603, 43604, K::Prompt}, {43606, 43607, K::Prompt},
    {43612, 43612, K::Prompt}, {43621, 43622, K::Control}, {43624, 43625, K::Prompt},
    {43628, 43629, K::Prompt}, {43638, 43640, K::Control}, {43648, 43649, K::LockedPrompt},
    {43652, 43653, K::Full}, {43656, 43656, K::LockedDialog}, {43657, 43657, K::LockedPrompt},
    {43658, 43658, K::Full}, {43663, 43663, K::LockedDialog}, {43690, 43690, K::Prompt},
    {43731, 43731, K::Control}, {43733, 43733, K::Full}, {43736, 43739, K::Full},
    {43741, 43741, K::Full}, {43743, 43743, K::Prompt}, {43746, 43756, K::Full},
    {43759, 43759, K::Full}, {43762, 43763, K::Prompt}, {43765, 43765, K::Prompt},
    {43768, 43768, K::LockedPrompt}, {43785, 43789, K::Prompt}, {43790, 43793, K::Full},
    {43795, 43795, K::Full}, {43796, 43796, K::Prompt}, {43800, 43800, K::Full},
    {57634, 57635, K::Full}, {57637, 57637, K::Full}, {57643, 57644, K::LockedControl},
};

// The commands that are only possible in model mode.
constexpr std::pair<unsigned, unsigned> kLayoutRule[] = {
    {41906, 41909}, {42546, 42548}, {43553, 43554}, {43612, 43612}, {43736, 43737}, {43739, 43739},
    {43741, 43741}, {43748, 43749}, {43759, 43759}, {43790, 43793}, {43800, 43800},
};

constexpr unsigned kUndo = 57643, kRedo = 57644, kPurge = 43656, kUndoList = 43657, kPaste = 57637,
                   kModelLayout = 41712;
constexpr unsigned kPlanePopup = 43554, kSetPlane = 43553, kColourWell = 43552;

struct Provided {
    unsigned first;
    unsigned last;
    ZVPartController::ProvidedHandler handler;
};
std::vector<Provided>& ProvidedCommands() {
    static std::vector<Provided> list;
    return list;
}
struct ProvidedUpdateRange {
    unsigned first;
    unsigned last;
    ZVPartController::ProvidedUpdate update;
};
std::vector<ProvidedUpdateRange>& ProvidedUpdates() {
    static std::vector<ProvidedUpdateRange> list;
    return list;
}
const ProvidedUpdateRange* FindUpdate(unsigned id) {
    const std::vector<ProvidedUpdateRange>& list = ProvidedUpdates();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (id >= it->first && id <= it->last) return &*it;
    return nullptr;
}
const Provided* FindProvided(unsigned id) {
    const std::vector<Provided>& list = ProvidedCommands();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (id >= it->first && id <= it->last) return &*it;
    return nullptr;
}
}  // namespace

ZVPartController::Elements ZVPartController::ElementsOf(Kind kind) {
    //      lock   restart           state  masks  status solids
    switch (kind) {
        case Kind::Full: return {false, Restart::Full, true, true, true, true};
        case Kind::Prompt: return {false, Restart::Short, true, true, true, false};
        case Kind::LockedPrompt: return {true, Restart::Short, true, true, true, true};
        case Kind::Dialog: return {false, Restart::None, true, false, true, false};
        case Kind::LockedDialog: return {true, Restart::None, true, false, true, true};
        case Kind::Control: return {false, Restart::None, false, false, true, false};
        case Kind::LockedControl: return {true, Restart::None, false, false, true, true};
        case Kind::Message: return {false, Restart::None, false, false, false, false};
    }
    return {false, Restart::None, false, false, false, false};
}

std::span<const ZVPartController::Range> ZVPartController::Table() {
    return kTable;
}

std::optional<ZVPartController::Kind> ZVPartController::KindOf(unsigned id) {
    if (id == kColourMessage) return Kind::Message;
    const auto it = std::partition_point(std::begin(kTable), std::end(kTable),
                                         [id](const Range& r) { return r.last < id; });
    if (it == std::end(kTable) || id < it->first) return std::nullopt;
    return it->kind;
}

unsigned ZVPartController::DescriptionId(unsigned id) {
    if (id == kPlanePopup) return kSetPlane;
    if (id == kColourMessage) return kColourWell;
    return id;
}

ZVPartController::Rule ZVPartController::RuleOf(unsigned id) {
    if (id == kUndo) return Rule::Undo;
    if (id == kRedo) return Rule::Redo;
    if (id == kPurge || id == kUndoList) return Rule::UndoOrRedo;
    if (id == kPaste) return Rule::Paste;
    for (const auto& [first, last] : kLayoutRule)
        if (id >= first && id <= last) return Rule::Layout;
    return Rule::Default;
}

bool ZVPartController::Enabled(unsigned id, const ZVPartDoc& doc) {
    switch (RuleOf(id)) {
        case Rule::Default: return true;
        case Rule::Layout: return !doc.InLayoutMode();
        case Rule::Undo: return !ZVWinApp::DBLocked() && doc.GetDoc(true)->CanUndoRedo(true);
        case Rule::Redo: return !ZVWinApp::DBLocked() && doc.GetDoc(true)->CanUndoRedo(false);
        case Rule::UndoOrRedo:
            return !ZVWinApp::DBLocked() &&
                   (doc.GetDoc(true)->CanUndoRedo(true) || doc.GetDoc(true)->CanUndoRedo(false));
        case Rule::Paste: return ZVPartFiles::s_clipboardWritten;
    }
    return true;
}

std::optional<bool> ZVPartController::Checked(unsigned id, const ZVPartDoc& doc) {
    // The toggles and the document setting each shows: world coordinates, 3D construction, grid, snap,
    // the camera light and the light markers.
    constexpr std::pair<unsigned, int> kToggles[] = {{43731, 158}, {43640, 0},   {43621, 71},
                                                     {43622, 140}, {42546, 166}, {42547, 167}};
    for (const auto& [toggle, setting] : kToggles) {
        if (toggle != id) continue;
        int on = 0;
        return doc.Get(setting, on, true) == 0 && on != 0;
    }
    return std::nullopt;
}

void ZVPartController::ProvideCommands(unsigned first, unsigned last, ProvidedHandler handler) {
    if (first > last || !handler) return;
    ProvidedCommands().push_back({first, last, std::move(handler)});
}

std::vector<unsigned> ZVPartController::ProvidedIds() {
    std::set<unsigned> ids;
    for (const Provided& p : ProvidedCommands())
        for (unsigned id = p.first; id <= p.last; ++id) ids.insert(id);
    return {ids.begin(), ids.end()};
}

void ZVPartController::WithdrawCommands(unsigned first, unsigned last) {
    std::erase_if(ProvidedCommands(), [&](const Provided& p) { return p.first == first && p.last == last; });
}

void ZVPartController::ProvideUpdates(unsigned first, unsigned last, ProvidedUpdate update) {
    if (first > last || !update) return;
    ProvidedUpdates().push_back({first, last, std::move(update)});
}

void ZVPartController::WithdrawUpdates(unsigned first, unsigned last) {
    std::erase_if(ProvidedUpdates(),
                  [&](const ProvidedUpdateRange& p) { return p.first == first && p.last == last; });
}

bool ZVPartController::OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    if (ZVController::OnCmdMsg(id, code, ui)) return true;
    if (code == ZVCmdCode::UpdateUI && ui) {
        if (const ProvidedUpdateRange* provided = FindUpdate(id)) {
            const ProvidedUpdate update = provided->update;
            // The handler works on a copy: one that fails half-way changes nothing it was shown.
            ZVCmdUI answer = *ui;
            bool answered = false;
            auto ask = [&] {
                update(*this, answer);
                answered = true;
            };
            if (ZVMainFrameCore* frame = ZVMainFrameCore::Get())
                (void)frame->ExceptionFrame(ask);
            else
                ask();
            if (answered)
                *ui = std::move(answer);
            else
                ui->Enable(false);
            ui->handled = true;
            return true;
        }
    }
    const Provided* provided = FindProvided(id);
    if (!provided) return false;
    if (code == ZVCmdCode::UpdateUI) {
        if (!ui) return false;
        ZVPartDoc* doc = GetPartDoc();
        bool enabled = false;
        std::optional<bool> checked;
        // The rules run in the commands' failure frame: a failure leaves the item disabled.
        auto ask = [&] {
            enabled = doc && Enabled(id, *doc);
            if (doc) checked = Checked(id, *doc);
        };
        if (ZVMainFrameCore* frame = ZVMainFrameCore::Get())
            (void)frame->ExceptionFrame(ask);
        else
            ask();
        ui->Enable(enabled);
        if (checked) ui->SetCheck(*checked ? 1 : 0);
        return true;
    }
    // A copy: the handler may run nested prompts during which the list could change.
    const ProvidedHandler handler = provided->handler;
    handler(*this, id);
    return true;
}

bool ZVPartController::OnWndMsg(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                 std::intptr_t* result) {
    if (ZVController::OnWndMsg(message, wParam, lParam, result)) return true;
    if (message != kColourMessage) return false;
    const Provided* provided = FindProvided(message);
    if (!provided) return false;
    const ProvidedHandler handler = provided->handler;
    struct Restore {
        std::intptr_t& slot;
        std::intptr_t saved;
        ~Restore() { slot = saved; }
    } restore{messageParam_, messageParam_};
    messageParam_ = lParam;
    handler(*this, message);
    if (result) *result = 0;
    return true;
}

bool ZVPartController::Run(unsigned id, const std::function<void()>& body) {
    return Run(id, KindOf(id).value_or(Kind::Full), body);
}

bool ZVPartController::Run(unsigned id, Kind kind, const std::function<void()>& body) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    ZVPartDoc* doc = GetPartDoc();
    if (!frame || !doc) return false;
    const Elements e = ElementsOf(kind);
    // Locked: nothing at all, not even the solids check.
    if (e.lockGuard && ZVWinApp::DBLocked()) return false;

    ZVHandlerOptions options;
    options.frame = kind == Kind::Message     ? ZVCommandFrame::Message
                    : e.inputState            ? ZVCommandFrame::Full
                                              : ZVCommandFrame::Light;
    options.masks = e.masks;
    options.solids = e.solids;
    // Undo, redo and purge move over the part's states. The switch between model and layout
    // changes what is shown, and forgets the history of a part that has none (which a change
    // scope around it must not hold open); what its layout dialog changes it notes itself.
    const bool movesStates = id == kUndo || id == kRedo || id == kPurge || id == kUndoList || id == kModelLayout;
    options.doc = movesStates ? nullptr : doc;
    const ZVPreamble preamble = e.restart == Restart::Full    ? ZVPreamble::CancelRestart
                                : e.restart == Restart::Short ? ZVPreamble::Light
                                                              : ZVPreamble::None;
    // Kinds without a restart never post themselves, so the described id may stand for the command.
    const unsigned runAs = e.restart == Restart::None ? DescriptionId(id) : id;
    const bool locked = ZVWinApp::DBLocked();
    return frame->RunHandler(runAs, preamble, options, [this, &body, locked] {
        struct Sample {
            bool& slot;
            bool saved;
            ~Sample() { slot = saved; }
        } recording{recording_, recording_}, lock{lockedAtStart_, lockedAtStart_};
        recording_ = ZVWinApp::IsRecording();
        lockedAtStart_ = locked;
        body();
    });
}

namespace {
// One viewport chosen, or all of them: the operation goes to each view of class T.
// The number a macro names `view` by (its place among the part's views from 1), 0 when none.
int MacroNumber(const ZVPartDoc& doc, const ZVPartView* view) {
    for (int i = 0; const ZVPartView* v = doc.GetPartView(i); ++i)
        if (v == view) return i + 1;
    return 0;
}

template <typename T>
int ApplyToViews(const ZVPartController& controller, const ZVPartDoc* doc,
                 const std::function<void(T&)>& operation, bool offerAll) {
    if (!doc || !operation) return EvNotActive;
    ZVPartView* chosen = nullptr;
    const Events e = doc->SelPartView(nullptr, chosen, false, offerAll);
    if (e == EvNone) {
        if (auto* view = dynamic_cast<T*>(chosen)) operation(*view);
        return EvNone;
    }
    // Not the active part: nothing was asked, so nothing is applied (not even to every view).
    if (e == EvNotActive || (e >= EvBackup && e <= EvDeactivate)) return e;
    // Accept, or an answer that names no view: every view of the part, in its order.
    const std::vector<ZVPartView*> views = doc->GetViews();
    for (ZVPartView* v : views) {
        // An operation may close views of the part: only those still shown are visited.
        const std::vector<ZVPartView*>& now = doc->GetViews();
        if (std::find(now.begin(), now.end(), v) == now.end()) continue;
        auto* view = dynamic_cast<T*>(v);
        if (!view) continue;
        // The statements written for this view name it: a replay applies each once to its own view,
        // not every one of them to every view.
        if (const int number = MacroNumber(*doc, view); number > 0)
            controller.Record("nVP = " + std::to_string(number) + "\n");
        operation(*view);
    }
    return EvNone;
}
}  // namespace

int ZVPartController::ApplyToPartViews(const PartViewOperation& operation, bool offerAll) {
    return ApplyToViews<ZVPartViewCore>(*this, GetPartDoc(), operation, offerAll);
}

int ZVPartController::ApplyToModelViews(const ModelViewOperation& operation, bool offerAll) {
    return ApplyToViews<ZVModelViewCore>(*this, GetPartDoc(), operation, offerAll);
}

void ZVPartController::Record(std::string_view text) const {
    if (recording_) (void)ZVWinApp::MacroWrite(text);
}

void ZVPartController::NoteState() {
    ZVPartDoc* doc = GetPartDoc();
    if (!doc) return;
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get())
        frame->NoteCommandState(*doc);
    else
        doc->NoteState(true);
}
