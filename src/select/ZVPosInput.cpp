// ZVPosInput: the position prompt with its method menu, its single-method and associative forms,
// and what a position records while the macro recorder runs.
#include "select/ZVPosInput.h"

#include "app/frame/ZVConvBarInterface.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/locations/ZVLocation.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "select/ZVPosInputParts.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVMacroText.h"
#include "services/ZVMessageBoxes.h"

#include <cctype>
#include <optional>
#include <typeinfo>

// Asks the user for a position and answers with a location or plain coordinates. Both GetPos forms
// run GetPosTaking, which sets up prompt, menu and rubber band, then calls RunMethod in a loop
// until a method makes a position or an event ends the prompt. GetPosMethod is a leaner loop
// around the same RunMethod, while GetPosDetail and GetPosAssociated wrap GetPos. A method that
// answers through a sheet view leaves a note with NoteSheetView, which must be taken before the
// next method runs. Macro lines for a position are written only once it has been made.
extern bool g_bSelectingEdges;

using namespace zvpos;

namespace {

constexpr unsigned kMethodMenu = 600;
constexpr unsigned kMethodMenuDone = 618;
constexpr unsigned kMethodMenuNext = 619;
constexpr unsigned kNotAttachedText = 845;
constexpr unsigned long kDefaultMask = 0x11FF;  // methods 1-9, back up and escape
// This bit and the next choose a menu text in GetPosTaking. Both lie above 0x1FFF, so they are cut
// off before the mask reaches SetMenuText.
constexpr unsigned long kUseMenu618 = 0x2000;
constexpr unsigned long kUseMenu619 = 0x4000;
constexpr unsigned long kButton11 = 0x400;
constexpr int kMacroDecimals = 10;
constexpr const char* kErrorGuard = "if (@error != 0)\n    exit\n\n";

// ---- recording

std::string Quoted(const char* text) {
    return "\"" + EscapeMacroString(text ? text : "") + "\"";
}

void Write(const std::string& text) {
    (void)ZVWinApp::MacroWrite(text);
}

// The location form: the statement that asks again on replay, in both recording modes, since a
// location cannot be written as literal numbers.
void RecordLocation(const char* prompt, int method, const std::string& name) {
    // For the name P, method 3 and the prompt Start this writes CLEAR P, HLOCATION P and GETPOS
    // "Start", 3, P, then the guard that leaves the macro when the replayed prompt fails.
    Write("CLEAR " + name + "\nHLOCATION " + name + "\nGETPOS " + Quoted(prompt) + ", " +
          std::to_string(method) + ", " + name + "\n\n" + kErrorGuard);
}

void RecordPoint(const char* prompt, int method, const ZVCoord& p, const std::string& name) {
    // The name P1 gives the three macro variables xP1, yP1 and zP1.
    const std::string x = "x" + name, y = "y" + name, z = "z" + name;
    const std::string names = x + ", " + y + ", " + z;
    // In this mode the macro asks again on replay and copies the answer from @xworld, @yworld and
    // @zworld; otherwise the coordinates are written as numbers and replay asks nothing.
    if (ZVWinApp::IsPaused()) {
        Write("CLEAR " + names + "\nDOUBLE " + names + "\nGETPOS " + Quoted(prompt) + ", " +
              std::to_string(method) + "\n\n" + kErrorGuard + x + " = @xworld\n" + y + " = @yworld\n" + z +
              " = @zworld\n\n");
        return;
    }
    // Written at every position of a recorded command: the comment and the lines in one piece.
    const std::string_view comment = prompt ? prompt : "";
    std::string text;
    // An estimate to save reallocations, not a limit. Each axis line has 24 characters beyond its
    // name: 4 for the equals sign, blanks and line end, and 20 for the number.
    text.reserve(comment.size() + 2 * names.size() + 3 * (x.size() + 24) + 28);
    ZVMacroRecorder::AppendComment(text, comment);
    text.append("CLEAR ").append(names).append("\nDOUBLE ").append(names).append("\n");
    const std::string* axes[3] = {&x, &y, &z};
    const double values[3] = {p.x(), p.y(), p.z()};
    for (int i = 0; i < 3; ++i)
        text.append(*axes[i]).append(" = ").append(FormatMacroNumber(values[i], kMacroDecimals)).append("\n");
    text += '\n';
    Write(text);
}

// ---- scopes of GetPos

// The caller's rubber band, from the start of the prompt to every way out.
// The part may close while the prompt waits: then nothing is left to stop.
class RubberbandScope {
public:
    RubberbandScope(ZVPartDoc& doc, int type, const std::vector<ZVCoord>* points, int value) : doc_(&doc) {
        doc.StartRubberband(type, points, value);
    }
    ~RubberbandScope() { Stop(); }
    RubberbandScope(const RubberbandScope&) = delete;
    RubberbandScope& operator=(const RubberbandScope&) = delete;
    // May be called early and again by the destructor: the flag lets only the first call reach the
    // part.
    void Stop() {
        if (running_ && doc_) doc_.Get()->StopRubberband();
        running_ = false;
    }

private:
    ZVPartDocPtr doc_;
    bool running_ = true;
};

// While a position is asked, curves standing for edges of solids snap like the curves they are.
class EdgeSwitchScope {
public:
    // The old value is kept rather than assumed, so nested prompts each put back what they found.
    EdgeSwitchScope() : saved_(g_bSelectingEdges) { g_bSelectingEdges = false; }
    ~EdgeSwitchScope() { g_bSelectingEdges = saved_; }
    EdgeSwitchScope(const EdgeSwitchScope&) = delete;
    EdgeSwitchScope& operator=(const EdgeSwitchScope&) = delete;

private:
    bool saved_;
};

// The menu texts, loaded once for the run.
const std::string& MenuText(unsigned id) {
    // The first call loads all three texts, whichever is asked for. Being static, they outlive
    // each prompt, so GetPosTaking may hold a pointer to one.
    static const std::string menu600 = Text(kMethodMenu);
    static const std::string menu618 = Text(kMethodMenuDone);
    static const std::string menu619 = Text(kMethodMenuNext);
    return id == kMethodMenuDone ? menu618 : id == kMethodMenuNext ? menu619 : menu600;
}

// Kept between calls of GetPosAssociated: GetPos writes the method that succeeded back into it. 0
// means none, which GetPos turns into the smart method.
int s_associatedMethod = 0;

}  // namespace

namespace zvpos {

namespace {
// Ties a view to the one location it was noted for. The location is compared by address and not
// read through this pointer.
struct SheetViewNote {
    const ZVLocation* loc = nullptr;
    zv_ptr<ZVEntity> view;
};
SheetViewNote& LastSheetView() {
    static SheetViewNote note;
    return note;
}
}  // namespace

// A null view clears the note, whatever location is given.
void NoteSheetView(const ZVLocation* loc, ZVDrawInst* view) {
    SheetViewNote& note = LastSheetView();
    if (!view && !note.loc && note.view.value_is_null()) return;  // cleared already, as mostly
    note.loc = view ? loc : nullptr;
    note.view = zv_ptr<ZVEntity>(zv_ptr_base(view, kPtrStandard));
}

// Answers once: the note is cleared even when it belongs to another location, so a second call
// gives null. GetPosPolarDelta therefore notes the view again after moving its base.
ZVDrawInst* TakeSheetView(const ZVLocation* loc) {
    SheetViewNote& note = LastSheetView();
    ZVDrawInst* view = loc && note.loc == loc ? ZVDrawInst::downcast(note.view.get()) : nullptr;
    note = SheetViewNote{};
    return view && !view->is_ghost() ? view : nullptr;
}

// `method` is what runs and `caller` is who wants the answer. They differ when an offset asks for
// its base: method 3 for a polar offset arrives as 3 and 7, and the end-point method is told 7. A
// free point can come back only from methods 1 to 4.
Events RunMethod(ZVPartDoc& doc, int method, int caller, g_ptr<ZVLocation>& loc, ZVPartView** view,
                 bool smart, ZVAnim* anim, unsigned long mask, std::optional<ZVCoord>* freePoint) {
    switch (method) {
        case GPSmart:
        case GPPoint:
        case GPEnd:
        case GPCenterMid:
            return ZVPosInput::GetSmartPos(doc, method,
                                           caller == GPPolar || caller == GPDelta ? caller : method, loc,
                                           view, smart, anim, freePoint);
        case GPIntersect:
            return ZVPosInput::GetSmartPosIntrsct(doc, caller, loc, view, mask);
        case GPAlong:
            return ZVPosInput::GetSmartPosAlongC(doc, caller, loc, view, mask);
        case GPPolar:
        case GPDelta:
            return ZVPosInput::GetPosPolarDelta(doc, method, loc, view, smart);
        case GPKeyIn:
            return ZVPosInput::GetPosKeyIn(doc, loc, view);
        default:
            // No method ran and `loc` is untouched; the loops read this as nothing made.
            return EvNone;
    }
}

}  // namespace zvpos

namespace {

// The location form; `taken`, when given, receives the sheet point of a location seen through a
// view on the sheet (and is left alone otherwise).
Events GetPosTaking(ZVPartDoc& doc, const char* prompt, int& method, g_ptr<ZVLocation>& loc, const char* name,
                    ZVAnim* anim, int rbType, const std::vector<ZVCoord>* rbPoints, int rbValue,
                    ZVPartView** view, unsigned long mask, const char* menu, bool smart,
                    std::optional<ZVCoord>* taken, std::optional<ZVCoord>* freePoint = nullptr) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    // Left before `loc` is cleared or anything is shown, so the caller's location keeps its old
    // value.
    if (frame == nullptr || GetActivePartDoc() != &doc) return EvDeactivate;
    if (mask == 0) mask = kDefaultMask;

    // Declared ahead of the rubber band and the edge switch, so it is destroyed after them on
    // every return below.
    BarScope bar(*frame);
    RubberbandScope rubberband(doc, rbType, rbPoints, rbValue);

    // The caller's menu, else one of the loaded ones, which is not copied.
    std::string callerMenu;
    const std::string* menuText = &callerMenu;
    if (menu != nullptr) {
        callerMenu = menu;
        // With the caller's own text these bits no longer pick a menu; they only decide whether
        // button 11 and accept are offered. Without them accept is removed even if the caller
        // asked for it.
        if (mask & (kUseMenu618 | kUseMenu619))
            mask |= kButton11 | kAccept;
        else
            mask &= ~kAccept;
    } else if (mask & (kUseMenu618 | kUseMenu619)) {
        // When both bits are set, text 618 wins.
        menuText = &MenuText(mask & kUseMenu618 ? kMethodMenuDone : kMethodMenuNext);
        mask |= kButton11 | kAccept;
    } else {
        menuText = &MenuText(kMethodMenu);
        mask &= ~kAccept;
    }
    loc.set_null();
    // A remembered 0 or anything above 11 starts with the smart method.
    int current = method >= GPSmart && method <= 11 ? method : GPSmart;
    frame->SetPrompt(prompt ? prompt : "");
    frame->SetMenuText(*menuText, (mask | kBackup) & 0x1FFF);
    EdgeSwitchScope edges;

    for (;;) {
        frame->MenuHighlight(current);
        Events result;
        // A caller that passes 10 or 11 as its method gets it straight back as the event, with no
        // position asked.
        if (current == 10 || current == 11) {
            return static_cast<Events>(current);
        } else if (current >= GPSmart && current <= GPKeyIn) {
            // Each round starts without a note: one left from an earlier round could match a new
            // location made at the same address.
            zvpos::NoteSheetView(nullptr, nullptr);
            if (freePoint) freePoint->reset();
            result = zvpos::RunMethod(doc, current, current, loc, view, smart, anim, mask, freePoint);
            // Backing up out of an offset returns to the smart method; backing up out of another
            // method ends the prompt.
            if ((current == GPPolar || current == GPDelta) && result == EvBackup) result = EvMenu1;
        } else {
            current = GPSmart;
            continue;
        }

        if (result == EvNone) {
            const bool free = freePoint && freePoint->has_value() && !loc;
            if (!loc && !free) continue;  // nothing was made after all: ask again
            rubberband.Stop();
            // Written only on success, so after a cancelled prompt the caller still has the method
            // it passed in.
            method = current;
            // A point of the model seen through a view is answered where the view shows it.
            ZVCoord point;
            if (free)
                point = **freePoint;
            else
                (void)loc->GetCoord(point);
            // TakeSheetView stands first so that the note is used up even when `taken` is null.
            if (zvpos::TakeSheetView(loc.get()) && taken) *taken = point;
            if (PlainMacroName(name) && ZVWinApp::IsRecording()) RecordLocation(prompt, current, name);
            // The last position, which @xworld ... and @xinput ... report.
            frame->SetLastWorldPick(frame->GetLastView(), point);
            // Handle2D changes its argument, so it works on a copy and the world point is stored
            // beside the converted one.
            ZVCoord input = point;
            doc.Handle2D(input, true);
            ZVMLSystemVars::SetLastPosition(point, input);
            // Success is reported as the method number, 1 to 9, not as EvNone; GetPosAssociated
            // depends on this.
            return static_cast<Events>(current);
        }
        // A menu choice, or a method that names its successor, switches method within the same
        // prompt. Backing up from the depth choice of an intersection gives 5 and so starts the
        // intersection again.
        if (result >= EvMenu1 && result <= EvMenu9) {
            current = result;
            continue;
        }
        if (result == EvMenu10 || result == EvMenu11) return result;
        // Accept reaches the caller as button 11, so it has one event to test for both.
        if (result == EvAccept) return EvMenu11;
        if (result >= EvBackup && result <= EvDeactivate) return result;
        // Anything else asks again with the same method.
    }
}

}  // namespace

Events ZVPosInput::GetPos(ZVPartDoc& doc, const char* prompt, int& method, g_ptr<ZVLocation>& loc,
                          const char* name, ZVAnim* anim, int rbType, const std::vector<ZVCoord>* rbPoints,
                          int rbValue, ZVPartView** view, unsigned long mask, const char* menu, bool smart) {
    return GetPosTaking(doc, prompt, method, loc, name, anim, rbType, rbPoints, rbValue, view, mask, menu, smart,
                        nullptr);
}

// `point` is written only when a position was made. It has passed through Handle2D, and so have
// the numbers recorded.
Events ZVPosInput::GetPos(ZVPartDoc& doc, const char* prompt, int& method, ZVCoord& point, const char* name,
                          ZVAnim* anim, int rbType, const std::vector<ZVCoord>* rbPoints, int rbValue,
                          ZVPartView** view, unsigned long mask, const char* menu, bool smart) {
    g_ptr<ZVLocation> loc(kPtrOwning);
    std::optional<ZVCoord> onSheet;
    // A free point of the smart method needs no location: none is made only to go again.
    std::optional<ZVCoord> free;
    // The null name keeps the location form from being recorded; RecordPoint below writes the
    // coordinates instead.
    const Events result = GetPosTaking(doc, prompt, method, loc, nullptr, anim, rbType, rbPoints, rbValue, view,
                                       mask, menu, smart, &onSheet, &free);
    if (loc || free) {
        ZVCoord p;
        if (loc)
            (void)loc->GetCoord(p);
        else
            p = *free;
        if (onSheet) p = *onSheet;
        doc.Handle2D(p, true);
        point = p;
        if (PlainMacroName(name) && ZVWinApp::IsRecording()) RecordPoint(prompt, result, p, name);
    }
    loc.set_null();  // the temporary location leaves the store
    return result;
}

// Unlike GetPos, success is EvNone, and nothing is recorded or stored as the last position.
Events ZVPosInput::GetPosMethod(ZVPartDoc& doc, const char* prompt, int method, g_ptr<ZVLocation>& loc,
                                ZVPartView** view, bool smart, ZVAnim* anim) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (frame == nullptr || GetActivePartDoc() != &doc) return EvNotActive;
    BarScope bar(*frame);
    loc.set_null();
    frame->SetPrompt(prompt ? prompt : "");
    // The offsets need the full menu, since their base point can be taken by other methods.
    if (method == GPPolar || method == GPDelta)
        frame->SetMenuText(MenuText(kMethodMenu), kDefaultMask);
    else
        frame->SetMenuText("", kBackup);
    int current = method >= GPSmart && method <= GPKeyIn ? method : GPSmart;
    for (;;) {
        // The zero mask means that the curve methods do not offer accept.
        const Events result = zvpos::RunMethod(doc, current, current, loc, view, smart, anim, 0);
        if (result == EvNone && loc) return EvNone;
        if (result >= EvMenu1 && result <= EvMenu9) {
            current = result;
            continue;
        }
        if (result >= EvAccept && result <= EvDeactivate) return result;
    }
}

// The coordinates are passed on as the location gives them, without Handle2D; `point` keeps its
// value unless the result is EvNone.
Events ZVPosInput::GetPosMethod(ZVPartDoc& doc, const char* prompt, int method, ZVCoord& point,
                                ZVPartView** view, bool smart, ZVAnim* anim) {
    g_ptr<ZVLocation> loc(kPtrOwning);
    const Events result = GetPosMethod(doc, prompt, method, loc, view, smart, anim);
    if (result == EvNone && loc) (void)loc->GetCoord(point);
    loc.set_null();
    return result;
}

Events ZVPosInput::GetPosDetail(ZVPartDoc& doc, const char* prompt, int& method, g_ptr<ZVLocation>& loc,
                                const char* name, const char* refName, ZVAnim* anim) {
    // Decided once, so the line that restores the depth is written exactly when the lines that
    // change it were, even if the position is cancelled.
    const bool record = PlainMacroName(name) && PlainMacroName(refName) && ZVWinApp::IsRecording();
    if (record) {
        (void)ZVWinApp::MacroWriteComment("Determine and set the depth forposition selection");
        // Must precede GETPOS in the macro, which then works at the reference's depth. With @depth
        // 2 and a reference at plane z 5, replay sets depth 7 and puts back 2 afterwards.
        Write(std::string(
                  "CLEAR dCPlaneDepth\nDOUBLE dCPlaneDepth\ndCPlaneDepth = @depth\nCLEAR depthX, depthY, "
                  "depthZ\nDOUBLE depthX, depthY, depthZ\nLOCATIONCOORD ") +
              refName +
              ", depthX, depthY, depthZ\nWORLDTOCPLANE depthX, depthY, depthZ\ndepthZ = depthZ + "
              "dCPlaneDepth\nSET DEPTH, depthZ\n\n");
    }
    const Events result =
        GetPos(doc, prompt, method, loc, name, anim, 0, nullptr, 0, nullptr, 0, nullptr, true);
    if (record) Write("\nSET DEPTH, dCPlaneDepth\n");
    return result;
}

Events ZVPosInput::GetPosAssociated(ZVPartDoc& doc, const char* prompt, g_ptr<ZVLocation>& loc, bool more,
                                    const char* name, ZVAnim* anim) {
    // An offset method is not carried over to the next call, and no method is when defaults are
    // not maintained.
    if (s_associatedMethod == GPPolar || s_associatedMethod == GPDelta || !ZVWinApp::s_bMaintainDefaults)
        s_associatedMethod = 0;
    // Both masks hold 0xFF, methods 1 to 8, and leave out method 9, typed coordinates. The extra
    // 0x4000 selects menu 619 and with it button 11 and accept.
    const unsigned long mask = more ? 0x50FF : 0x10FF;
    for (;;) {
        // Recorded below, once the position is taken: a refused free point leaves no line behind.
        const Events result = GetPos(doc, prompt, s_associatedMethod, loc, nullptr, anim, 0, nullptr, 0,
                                     nullptr, mask, nullptr, true);
        if (result >= EvMenu10 && result <= EvDeactivate) return result;
        if (result < EvMenu1 || !loc) continue;
        // Tests for exactly the base class: derived locations such as ZVIntersectLoc pass, while a
        // plain ZVLocation, which an intersection with a chosen depth also makes, is refused.
        if (typeid(*loc.get()) == typeid(ZVLocation)) {
            // A free point follows nothing: the caller needs a point that belongs to an entity.
            (void)ZVWinApp::DoMessageBox(Text(kNotAttachedText), ZVMB::OK | ZVMB::IconError);
            loc.set_null();
            continue;
        }
        if (PlainMacroName(name) && ZVWinApp::IsRecording()) RecordLocation(prompt, result, name);
        // The method number from GetPos is turned into EvNone here; the method itself stays in
        // s_associatedMethod.
        return EvNone;
    }
}
