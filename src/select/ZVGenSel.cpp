// The general selection: the loop over the selection methods that commands ask through, one method
// run on its own, the selection without prompting from points of a view, and the GENSEL statement
// that a finished selection records.
//
// The loop keeps one result set. Every method adds to it, removes from it or toggles it; the
// members stay highlighted while the loop runs. Members are held by handle: an entity deleted
// while the selection runs is dropped from the set, never followed.
#include "select/ZVGenSel.h"

#include "select/ZVSelGroups.h"

#include "app/commands/ZVInputScript.h"
#include "app/frame/ZVMainFrameCore.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVEntInputSupport.h"
#include "select/ZVGenSelSupport.h"
#include "select/ZVPick.h"
#include "services/ZVMacroText.h"
#include "services/ZVWinApp.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace zv_entinput;

namespace {

constexpr Events kNotActive = EvNotActive;
constexpr int kNotServed = 55;

// Texts of the loop: the first prompt when the caller gives none, the second prompts of add and
// remove mode, and the method menus (with the previous-selection item, add mode, remove mode).
constexpr unsigned kFirstPrompt = 627;
constexpr unsigned kMorePrompt = 628;
constexpr unsigned kRemovePrompt = 629;
constexpr unsigned kPreviousMenu = 651;
constexpr unsigned kRemoveMenu = 662;
constexpr unsigned kAddMenu = 663;

// Button bits of the method menu.
constexpr unsigned long kMethodButtons = 0x7F;
constexpr unsigned long kPlaneButton = 0x20;
constexpr unsigned long kItemButton = 0x80;     // previous selection, or add / remove
constexpr unsigned long kLevelButton = 0x200;   // drawing-instance levels
constexpr unsigned long kItemAndClear = 0x180;  // buttons 8 and 9
constexpr unsigned long kFirstShown = 0x1180;   // 8, 9, back up and escape: no accept yet
constexpr unsigned long kLaterShown = 0x1980;   // and accept

// The texts come from the language resources at each use, so a change of language shows at once.
std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

std::string WithoutTrailingBlanks(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

Events DoGenSel(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& result, unsigned long flags,
                unsigned long buttons, weak_ptr_set<ZVLevel>* drawInstLevels) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame || GetActivePartDoc() != &doc) return kNotActive;
    BarScope bar(*frame);
    zv_gensel::InterruptBlock noInterrupts;
    const zv_gensel::LoopRunning loop;

    unsigned long mask = buttons;
    if (mask == 0) mask = drawInstLevels ? (kMethodButtons | kLevelButton) : kMethodButtons;
    if (doc.InLayoutMode()) mask &= ~kPlaneButton;

    const bool selectionList = ZVWinApp::IsSelListEnabled();
    zv_gensel::DropDeleted(doc.GetLastSelection());
    bool previous = selectionList && !doc.GetLastSelection().empty();
    if (previous) mask |= kItemButton;
    std::string menu = Text(previous ? kPreviousMenu : kAddMenu);
    unsigned long shown = mask | kFirstShown;

    std::string first = WithoutTrailingBlanks(prompt);
    if (first.empty()) first = Text(kFirstPrompt);
    std::string second = Text(kMorePrompt);
    int method = ZVSSelect::SelSmartMethod;
    ZVS::SelSetOperation op = ZVS::SelAdd;

    const auto menuForMode = [&] {
        menu = Text(op == ZVS::SelRemove ? kRemoveMenu : kAddMenu);
        second = Text(op == ZVS::SelRemove ? kRemovePrompt : kMorePrompt);
        shown = mask | kLaterShown;
    };

    // Members whose entity is gone leave the set before and after each method. While the
    // liveness stamp of the stores stays as it was at the last look, no atom came or went: no
    // member was placed or taken out and every one still reaches its entity, so a large set is
    // not walked again for nothing.
    std::uint64_t looked = 0;
    const auto dropDeleted = [&result, &looked] {
        if (looked != 0 && ZVStore::liveness_stamp() == looked) return;
        zv_gensel::DropDeleted(result);
        looked = ZVStore::liveness_stamp();
    };

    for (;;) {
        dropDeleted();
        frame->SetMenuText(menu, shown);
        Events e = EvNone;
        if (method == ZVSSelect::SelSmartMethod) {
            const std::string afterFirst = Text(kAddMenu);
            e = ZVGenSel::SelSmart(doc, first.c_str(), second.c_str(),
                                   previous ? afterFirst.c_str() : nullptr, mask, mask | kItemAndClear,
                                   result, flags | ZVSel::kHighlight);
        } else if (method == ZVSSelect::SelLevelMethod) {
            // A caller's mask may offer the levels without a set to fill: nothing is asked then,
            // and the loop goes back to smart selection.
            e = SelDrawInstLevels(doc, nullptr, drawInstLevels, op);
        } else {
            e = ZVGenSel::SelFunction(doc, nullptr, method, result, flags | ZVSel::kHighlight, op);
        }
        dropDeleted();

        if (e == EvNone) {
            if (method == ZVSSelect::SelSmartMethod) break;
            // Without the selection list one method finishes the selection, unless Ctrl is held as
            // it ends.
            if (!selectionList && !ZVHeldKeys::Ctrl()) break;
            method = ZVSSelect::SelSmartMethod;
            previous = false;
            menuForMode();
            continue;
        }
        if (e >= EvMenu1 && e <= EvMenu7) {
            method = e;
            continue;
        }
        switch (e) {
            case EvMenu8:
                if (previous && result.empty()) {
                    result = doc.GetLastSelection();
                    zv_gensel::DropDeleted(result);
                    HighlightEntities(result, true, false, true);
                } else {
                    op = op == ZVS::SelRemove ? ZVS::SelAdd : ZVS::SelRemove;
                }
                menuForMode();
                break;
            case EvMenu9:
                UnhighlightEntities(result, true, false, true);
                result.clear();
                op = ZVS::SelAdd;
                menu = Text(previous ? kPreviousMenu : kAddMenu);
                second = Text(kMorePrompt);
                shown = mask | kFirstShown;
                break;
            case EvMenu10:
                method = ZVSSelect::SelLevelMethod;
                break;
            case EvBackup:
                if (method != ZVSSelect::SelSmartMethod) {
                    method = ZVSSelect::SelSmartMethod;
                    break;
                }
                [[fallthrough]];
            case EvEscape:
            case EvCancel:
            case EvClose:
            case EvDeactivate:
                UnhighlightEntities(result, true, false, true);
                return e;
            case kNotActive:
                // A method that cannot run here hands back to the smart selection rather than
                // being asked again and again.
                if (method == ZVSSelect::SelSmartMethod) {
                    UnhighlightEntities(result, true, false, true);
                    return e;
                }
                method = ZVSSelect::SelSmartMethod;
                break;
            default:
                break;  // the current method again
        }
    }

    if (!(flags & ZVSel::kHighlight)) UnhighlightEntities(result, true, false, true);
    if (ZVWinApp::IsRecording() && !zv_gensel::RecordingOff::Active())
        (void)ZVWinApp::MacroWrite(zv_gensel::GenSelText(prompt, flags));
    return EvNone;
}

// A successful selection becomes the document's last selection while the selection list is on.
void NoteLastSelection(ZVPartDoc& doc, const zv_ptr_set<ZVEntity>& result) {
    if (ZVWinApp::IsSelListEnabled()) doc.GetLastSelection() = result;
}

}  // namespace

namespace zv_gensel {

InterruptBlock::InterruptBlock() : former_(ZVInterruptChecker::Install({})) {}
InterruptBlock::~InterruptBlock() {
    (void)ZVInterruptChecker::Install(std::move(former_));
}

void DropDeleted(zv_ptr_set<ZVEntity>& set) {
    std::vector<zv_ptr<ZVEntity>> gone;
    set.for_each_element([&gone](const zv_ptr_base& p) {
        if (!p.reaches_entity()) gone.emplace_back(p);
    });
    for (const zv_ptr<ZVEntity>& p : gone) set.erase(p);
}

std::string GenSelText(const char* prompt, unsigned long flags) {
    const auto bit = [](bool on) { return on ? "1" : "0"; };
    return std::string("CLEAR nNumSel\nINT nNumSel\nGENSEL \"") + EscapeMacroString(prompt ? prompt : "") +
           "\", nNumSel, " + bit(flags & ZVSel::kLockSelectability) + ", " + bit(flags & ZVSel::kOwner) +
           ", " + bit(!(flags & ZVSel::kNoReferences)) + ", 0, " + bit(flags & ZVSel::kAcceptOffered) + ", " +
           bit(!(flags & ZVSel::kAnyDrawInst)) + "\n\nif (@error != 0)\n    exit\n\n";
}

}  // namespace zv_gensel

Events ZVGenSel::GenSel(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& result, unsigned long flags,
                        unsigned long buttons, weak_ptr_set<ZVLevel>* drawInstLevels) {
    result.clear();
    const Events e = DoGenSel(doc, prompt, result, flags & ~ZVSel::kCallerKeepsLast, buttons, drawInstLevels);
    if (e == EvNone && !(flags & ZVSel::kCallerKeepsLast)) NoteLastSelection(doc, result);
    return e;
}

Events ZVGenSel::GenSelMethod(ZVPartDoc& doc, const char* prompt, int method, zv_ptr_set<ZVEntity>& result,
                              unsigned long flags, weak_ptr_set<ZVLevel>* drawInstLevels) {
    result.clear();
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame || GetActivePartDoc() != &doc) return kNotActive;
    zv_gensel::InterruptBlock noInterrupts;
    Events e = EvNone;
    if (method == ZVSSelect::SelSmartMethod) {
        e = SelSmart(doc, prompt, "", "", 0, 0, result, flags | ZVSel::kHighlight);
    } else if (method == ZVSSelect::SelLevelMethod) {
        if (!drawInstLevels) return kNotActive;
        e = ZVGenSel::SelLevels(doc, prompt, *drawInstLevels, false, false, nullptr);
        if (e == EvAccept) e = EvNone;
    } else {
        e = SelFunction(doc, prompt, method, result, flags | ZVSel::kHighlight, ZVS::SelAdd);
    }
    zv_gensel::DropDeleted(result);
    if (e == EvNone) {
        if (!(flags & ZVSel::kHighlight)) UnhighlightEntities(result, true, false, true);
        NoteLastSelection(doc, result);
    }
    return e;
}

int ZVGenSel::SelMethod(ZVPartDoc& doc, int method, int mode, ZVPartView* view, zv_ptr_set<ZVEntity>& result,
                        const std::vector<ZVCoord>* points, unsigned long flags,
                        weak_ptr_set<ZVLevel>* levels) {
    result.clear();
    if (GetActivePartDoc() != &doc) return kNotActive;
    // The points as window points of the view, through its display matrix.
    std::vector<HPoint> window;
    if (points && view) {
        ZVMatrix display;
        view->GetDisplayMatrix(display);
        for (const ZVCoord& p : *points) {
            ZVCoord w = p * display;
            if (!view->Convert(ZVPartView::Space::World, ZVPartView::Space::Window, w)) continue;
            window.push_back(HPoint::FromDoubles(w.x(), w.y(), 0.0));
        }
    }
    int rc = kNotServed;
    switch (method) {
        case ZVSSelect::SelWindowMethod:
            if (window.size() < 2) return 33;
            rc = SelWindowEnt(doc, mode, view, window.data(), result, flags, ZVS::SelAdd);
            break;
        case ZVSSelect::SelPolygonMethod:
            rc = SelPolygonEnt(doc, mode, view, static_cast<int>(window.size()), window.data(), result, flags,
                               ZVS::SelAdd);
            break;
        case ZVSSelect::SelAllDspMethod:
            rc = SelAllEnt(doc, mode, view, result, flags, ZVS::SelAdd);
            break;
        case ZVSSelect::SelLevelMethod:
            rc = SelLevelEnt(doc, levels, result, flags, ZVS::SelAdd);
            break;
        default:
            return kNotServed;
    }
    zv_gensel::DropDeleted(result);
    if (rc == 0) NoteLastSelection(doc, result);
    return rc;
}

Events ZVGenSel::SelFunction(ZVPartDoc& doc, const char* prompt, int method, zv_ptr_set<ZVEntity>& set,
                             unsigned long flags, ZVS::SelSetOperation op) {
    switch (method) {
        case ZVSSelect::SelSingleMethod:
            return SelSingle(doc, prompt, set, flags, op);
        case ZVSSelect::SelChainMethod:
            return SelChain(doc, prompt, set, flags, op);
        case ZVSSelect::SelWindowMethod:
            return SelWindow(doc, prompt, set, flags, op);
        case ZVSSelect::SelPolygonMethod:
            return SelPolygon(doc, prompt, set, flags, op);
        case ZVSSelect::SelGroupMethod:
            return SelGroup(doc, prompt, set, flags, op);
        case ZVSSelect::SelPlaneMethod:
            return SelPlane(doc, prompt, set, flags, op);
        case ZVSSelect::SelAllDspMethod:
            return SelAllDsp(doc, prompt, set, flags, op);
        case ZVSSelect::SelLevelMethod:
            return SelLevel(doc, prompt, set, flags, op);
        default:
            return kNotActive;
    }
}
