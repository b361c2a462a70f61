// ZVModelViewCore: the display-view change (43603) and the operations behind its menu buttons.
//
// The command asks for a plane through the part's plane input, whose menu carries the methods of
// the plane (1-5) and this command's own buttons: 6 turn by typed angles, 7 the construction
// plane, 8 the display-view list, 9 save the turned view (only while the viewport shows its own
// camera-following view and the database is not locked). A number typed into the field shows
// that display view. Every way that shows a view records the statement that shows it again.
#include "app/views/ZVModelViewCore.h"

#include "app/frame/ZVBasicConvBar.h"
#include "app/commands/ZVCommandChain.h"
#include "app/frame/ZVConvBarInterface.h"
#include "app/frame/ZVMainFrameCore.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMacroText.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <string>
#include <utility>

namespace {

constexpr Events kRefused = EvNotActive;  // 29: no such view
constexpr unsigned kChangePrompt = 10164, kChangeMenu = 15018;
constexpr unsigned kKeyInPrompt = 10825, kKeyInMenu = 15043, kSavePrompt = 10013;
constexpr unsigned long kButtonsNumbered = 0x16FF, kButtonsTemporary = 0x17FF, kKeyInButtons = 0x1FFF;
constexpr unsigned long kAcceptBit = 0x800, kBackupBit = 0x1000;
constexpr int kListOK = 1, kListCancel = 2, kListNew = 1140;
// The variable the save records its name under (the prompt's own recording sets it).
constexpr const char* kNameVariable = "name";

ZVModelViewCore::ViewListRunner& ViewList() {
    static ZVModelViewCore::ViewListRunner runner;
    return runner;
}

bool Ends(Events e) { return e >= EvEscape && e <= EvDeactivate; }

void Record(const std::string& text) { (void)ZVWinApp::MacroWrite(text); }

std::string SetDispViewText(int number) { return "SET DISPVIEW, " + std::to_string(number) + "\n\n"; }

// One value typed into the bar's field, with the menu's buttons: 0 when a value was accepted
// (read by `take`), else the event that ended the prompt. The bar's state comes back on every way
// out.
template <class Show, class Take>
Events AskField(ZVMainFrameCore& frame, const std::string& prompt, const std::string& menu, unsigned long buttons,
                int highlight, Show show, Take take) {
    ZVConvBarInterface& bar = frame.ConvBar();
    struct Saved {
        ZVConvBarInterface& bar;
        explicit Saved(ZVConvBarInterface& b) : bar(b) { bar.PushState(); }
        ~Saved() { bar.PopState(); }
    } saved(bar);
    bar.SetPrompt(prompt);
    bar.SetMenuText(menu, buttons);
    bar.MenuHighlight(highlight);
    show(bar);
    bar.SetConvBarFocus(0);
    for (;;) {
        const Events e = frame.MessageLoop(false, false, false, 0, false);
        if (frame.QuitRequested()) return EvClose;
        if (e == EvAccept) {
            if (!bar.TakeAccept()) continue;
            take(bar);
            return EvNone;
        }
        if (e >= EvMenu1 && e <= EvDeactivate) return e;
    }
}

// The view takes only the plane's matrix: a plane the input made for it (one of no level) goes
// again in the same step, so that neither a save nor undo finds it; a picked plane stays.
void DropMadePlane(ZVPartDoc& doc, g_ptr<ZVPlane>& plane) {
    ZVPlane* made = plane.get();
    plane.set(nullptr);
    if (made && !made->Parent() && !doc.ContainsEntity(made)) g_forget(made);
}

}  // namespace

void ZVModelViewCore::SetViewListRunner(ViewListRunner runner) { ViewList() = std::move(runner); }

bool ZVModelViewCore::HasViewListRunner() { return static_cast<bool>(ViewList()); }

void ZVModelViewCore::TakePlane(const ZVMatrix& plane) {
    // Turning the camera into the plane's orientation makes the viewport show its own view.
    OrientView(plane, false);
    if (!temporary_) Update(true);
}

void ZVModelViewCore::OnViewChange() {
    if (!frame_ || !document_) return;
    ZVHandlerOptions options;
    options.doc = document_;
    // Whether saving can be offered is decided by the lock as it stands before the command's own
    // frame is set up around it.
    const bool locked = ZVWinApp::DBLocked();
    // The part's viewport choice has already restarted the command where it had to: it runs where
    // it is called, inside a command that waits too.
    (void)frame_->RunHandler(kViewChange, ZVPreamble::None, options, [this, locked] {
        const Events e = RunViewChange(locked);
        if (e != EvNone) ZVCommandChain::Leave(*frame_, kViewChange, e);
    });
}

Events ZVModelViewCore::RunViewChange(bool locked) {
    const std::string prompt = ZVWinApp::LoadString(kChangePrompt), menu = ZVWinApp::LoadString(kChangeMenu);
    for (;;) {
        std::string text = std::to_string(GetViewNumber());
        const unsigned long buttons = !temporary_ || locked ? kButtonsNumbered : kButtonsTemporary;
        g_ptr<ZVPlane> plane;
        const Events e = document_->DefinePlane(plane, prompt.c_str(), menu.c_str(), buttons, &text);
        if (e == EvBackup || Ends(e)) return e;
        Events done = EvMenu11;  // nothing done: prompt again
        SaveCurrentView(false);
        if (e == EvNone) {
            ZVMatrix m;
            if (ZVPlane* taken = plane.get()) {
                taken->ToWorld(m);
                DropMadePlane(*document_, plane);
                TakePlane(m);
                // The plane is recorded with its values, so that the statement has a plane to show.
                Record(ZVPartDoc::PlaneVariableText(m, "plane") + "SETDISPVIEW plane\n\n");
                done = EvNone;
            }
        } else if (e == EvMenu6) {
            done = DispViewKeyIn();
        } else if (e == EvMenu7) {
            done = DispViewCPlane();
        } else if (e == EvMenu8) {
            done = DispViewList();
        } else if (e == EvMenu9) {
            done = DispViewSave();
        } else if (e == EvAccept) {
            // A typed number, read as the bar reads its fields (through the calculator when the
            // selection layer installed it); anything else prompts again without a message.
            const ZVFieldRead read = ZVBasicConvBar::FieldReader()
                                         ? ZVBasicConvBar::FieldReader()(text)
                                         : ZVFieldRead{};
            if (read.outcome == ZVFieldRead::Outcome::Value && std::isfinite(read.value) &&
                std::fabs(read.value) < 2147483648.0)
                done = DispViewNumber(static_cast<int>(read.value));
        }
        SaveCurrentView(true);
        if (done == EvNone || Ends(done)) return done;
    }
}

Events ZVModelViewCore::DispViewNumber(int number) {
    if (number < 1) return kRefused;
    if (SetDisplayView(static_cast<unsigned>(number), false) != 0) return kRefused;
    // Only a view that was shown is recorded: a replay must not stop on a number that named none.
    Record(SetDispViewText(number));
    return EvNone;
}

Events ZVModelViewCore::DispViewNewPlane() {
    g_ptr<ZVPlane> plane;
    const Events e = document_ ? document_->DefinePlane(plane) : kRefused;
    if (e != EvNone) return e;
    if (ZVPlane* taken = plane.get()) {
        ZVMatrix m;
        taken->ToWorld(m);
        DropMadePlane(*document_, plane);
        TakePlane(m);
    }
    return EvBackup;  // back to the list
}

Events ZVModelViewCore::DispViewList() {
    const ViewListRunner& list = ViewList();
    if (!list || !document_) return kRefused;
    for (;;) {
        unsigned long number = 0;
        const int result = list(*document_, number);
        if (result == kListOK) {
            if (number == 0 || number > 0xFFFFFFFFul) return kRefused;
            if (SetDisplayView(static_cast<unsigned>(number), false) != 0) return kRefused;
            Record(SetDispViewText(static_cast<int>(number)));
            return EvNone;
        }
        if (result == kListCancel) return EvBackup;
        if (result == kListNew) {
            const Events e = DispViewNewPlane();
            if (e == EvBackup) continue;
            return e;
        }
    }
}

Events ZVModelViewCore::DispViewCPlane() {
    if (!document_) return kRefused;
    const ZVCPlane* cplane = document_->GetActiveCPlane();
    const long number = document_->GetCPlaneNumber();
    if (cplane && number >= 1 && number <= 8) return DispViewNumber(static_cast<int>(number));
    ZVMatrix m;
    if (cplane && cplane->GetPlane()) {
        cplane->GetPlane()->ToWorld(m);
    } else if (document_->GetActiveCPlaneMatrix(m) != 0) {
        return kRefused;
    }
    TakePlane(m);
    // The values themselves: the active plane of the replaying part may be another one, or none.
    Record(ZVPartDoc::PlaneVariableText(m, "dispviewmat") + "SETDISPVIEW dispviewmat\n\n");
    return EvBackup;
}

Events ZVModelViewCore::DispViewKeyIn() {
    if (!frame_) return kRefused;
    int direction = 1;
    double angle = 15.0;
    const ZVDefaultInt keepDirection("CPDVKeyInDir", direction);
    const ZVDefaultDouble keepAngle("CPDVKeyInAngle", angle);
    const std::string prompt = ZVWinApp::LoadString(kKeyInPrompt), menu = ZVWinApp::LoadString(kKeyInMenu);
    for (;;) {
        if (direction < 1 || direction > 6) direction = 1;
        double typed = angle;
        const Events e = AskField(
            *frame_, prompt, menu, kKeyInButtons, direction, [&](ZVConvBarInterface& bar) { bar.SetEditValue(typed); },
            [&](ZVConvBarInterface& bar) { bar.GetEditValue(typed); });
        if (e == EvNone) {
            if (!std::isfinite(typed)) continue;
            angle = typed;
            switch (direction) {
                case 1: OrbitCamera(0, angle); break;
                case 2: OrbitCamera(0, -angle); break;
                case 3: OrbitCamera(angle, 0); break;
                case 4: OrbitCamera(-angle, 0); break;
                case 5: RollCamera(angle); break;
                default: RollCamera(-angle); break;
            }
            MarkViewChanged();
            continue;
        }
        if (e >= EvMenu1 && e <= EvMenu6) {
            direction = e;
            continue;
        }
        if (e == EvMenu11) return EvNone;
        if (e >= EvBackup && e <= EvDeactivate) return e;
    }
}

Events ZVModelViewCore::DispViewSave() {
    if (!frame_ || !document_ || !document_->GetDatabase()) return kRefused;
    const std::string prompt = ZVWinApp::LoadString(kSavePrompt);
    std::string name;
    const Events e = AskField(
        *frame_, prompt, std::string(), kKeyInButtons & (kAcceptBit | kBackupBit), 1,
        [](ZVConvBarInterface& bar) { bar.SetEditValue(std::string()); },
        [&](ZVConvBarInterface& bar) { name = bar.GetEditValue(); });
    if (e != EvNone) return e;
    // The typed name goes into the variable first, as the prompt of the name records it.
    if (ZVWinApp::IsRecording()) {
        const std::string quoted = "\"" + EscapeMacroString(name) + "\"";
        if (ZVWinApp::IsPaused())
            Record("GETSTR \"" + EscapeMacroString(prompt) + "\", " + quoted + ", $" + kNameVariable +
                   "\n\nif (@error != 0)\n    exit\n\n");
        else
            (void)ZVWinApp::MacroWriteComment(prompt), Record(std::string("$") + kNameVariable + " = " + quoted + "\n\n");
    }
    ZVMatrix m;
    GetDisplayMatrix(m);
    ZVStore& store = document_->GetGDoc(false);
    auto* saved = store.create<ZVDispView>(nullptr, name.c_str(), store.create<ZVPlane>(m));
    document_->GetDatabase()->AddDispView(saved);
    (void)SetDisplayView(static_cast<unsigned>(saved->GetNumber()), false);
    Record(std::string("SAVEDISPVIEW $") + kNameVariable + "\n\n");
    frame_->NoteCommandState(*document_);
    return EvNone;
}
