/*
 * Gives the creation commands their common run, their recording and their reading of prompt
 * answers. Run finds the part and the main frame, bundles them with the controller and id in a
 * Command, and hands that to the command's body. Two function-local statics carry a position
 * method across a part switch: Run sets them, and ResetPositionMethod reads one of them while the
 * body runs. The answer functions reduce raw prompt results to the few cases a command chain
 * handles.
 */
#include "create/detail/ZVCreateFrame.h"

#include "app/commands/ZVDBController.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVPartViewCore.h"
#include "base/ZVNumText.h"
#include "services/ZVMacroText.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

namespace zv_create {

bool Command::Recording() const {
    return controller.Recording();
}

void Command::Write(std::string_view text) const {
    if (Recording()) (void)ZVWinApp::MacroWrite(text);
}

std::string Command::Text(unsigned textId) {
    return ZVWinApp::LoadString(textId);
}

void Command::Message(unsigned textId, unsigned icon) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | icon, textId);
}

void Command::NoteState() const {
    controller.NoteState();
}

ZVLevel* Command::Level() const {
    ZVLevel* level = doc.GetActiveLevel(true, true);
    if (!level) Message(ZVDBController::kNoLevelMessage, ZVMB::IconError);
    return level;
}

namespace {
// The command that a part switch ended, to be restarted in the part now active; 0 for none.
unsigned& RestartedByPartSwitch() {
    static unsigned id = 0;
    return id;
}
// Whether the running creation command is such a restart.
bool& KeepingMethod() {
    static bool keep = false;
    return keep;
}
}  // namespace

// A command ended by EvDeactivate leaves its id behind for the next run to compare. If command 500
// ends so and 500 runs next, it keeps its method; if 600 runs next, it does not, and the stored id
// is cleared, so a later 500 starts afresh.
bool Run(ZVDBController& controller, unsigned id, const std::function<void(Command&)>& body) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        // Saves the flag before it is changed and puts it back on every way out of the body, so a
        // run started inside another does not disturb the outer one's flag.
        struct Keep {
            bool saved = KeepingMethod();
            ~Keep() { KeepingMethod() = saved; }
        } keep;
        KeepingMethod() = RestartedByPartSwitch() == id;
        // Cleared only after the comparison above, and before the body, so that one part switch
        // serves a single run.
        RestartedByPartSwitch() = 0;
        Command command{controller, *frame, *doc, id};
        body(command);
        if (frame->CommandEnding() == EvDeactivate) RestartedByPartSwitch() = id;
    });
}

void ResetPositionMethod(int& method) {
    if (!KeepingMethod()) ZVDBController::ResetPositionMethod(method);
}

void Provide(std::initializer_list<unsigned> ids, void (*handler)(ZVDBController&, unsigned)) {
    for (unsigned id : ids) ZVDBController::ProvideCommands(id, id, handler);
}

void Withdraw(std::initializer_list<unsigned> ids) {
    for (unsigned id : ids) ZVDBController::WithdrawCommands(id, id);
}

// A result of 0 lies in neither range and becomes EvCancel here, whereas ValueAnswer takes 0 as
// success; the two cannot be swapped.
Events PositionAnswer(Events result) {
    if ((result >= 1 && result <= EvAccept) || (result >= EvBackup && result <= EvDeactivate)) return result;
    return EvCancel;
}

std::optional<Events> ValueAnswer(Events result) {
    if (result == 0 || (result >= EvBackup && result <= EvDeactivate)) return result;
    // An empty optional means ask again, so the caller must test it before using the event.
    if (result >= 1 && result <= EvAccept) return std::nullopt;
    return EvCancel;
}

std::string Num(double value) {
    return FormatMacroNumber(value, 0);
}

std::string Short(double value) {
    return zv::FormatShortest(value);
}

ZVPartViewCore* ActivePartView() {
    return dynamic_cast<ZVPartViewCore*>(ZVDBController::GetActiveChildView());
}

void ExtendToActiveView(ZVCoord& a, ZVCoord& b) {
    if (ZVPartViewCore* view = ActivePartView()) view->ExtendToBorder(a, b, 0);
}

}  // namespace zv_create
