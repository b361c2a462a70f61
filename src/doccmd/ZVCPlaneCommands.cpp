#include "doccmd/ZVCPlaneCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVPartController.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "doccmd/ZVDocDialogs.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVStandardViews.h"
#include "macro/CalculatorEvaluate.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <optional>
#include <string>

namespace {
using C = ZVCPlaneCommands;

constexpr unsigned long kAllButtons = 0x1FFF;
constexpr unsigned long kWays = 0x17FF;        // menu buttons 1-11, back up and escape
constexpr unsigned long kSaveButton = 1u << 8;  // menu button 9
// The variable the recorded plane's values go into.
constexpr const char* kPlaneVariable = "cplane";

// A plane of `matrix` becomes the part's active construction plane, unnamed (number 0), and the
// statements that make it again are recorded.
void ActivateUnnamed(ZVPartController& controller, ZVPartDoc& doc, const ZVMatrix& matrix) {
    ZVStore& store = doc.GetGDoc(true);
    auto* plane = store.create<ZVPlane>(nullptr, ZVEntityAttrib(), matrix, 1.0);
    doc.SetCPlane(store.create<ZVCPlane>(nullptr, "", plane));
    controller.Record(ZVPartDoc::PlaneVariableText(matrix, kPlaneVariable) + "SETCPLANE " + kPlaneVariable +
                      "\n\n");
}

// Key-in rotations about the active plane's own axes: each value taken turns the plane at once and
// the prompt comes back. 0 when button 11 ends it, else the event that ended it.
Events KeyIn(ZVPartController& controller, ZVPartDoc& doc) {
    int direction = 1;
    double angle = 15.0;
    const ZVDefaultInt directionDefault("CPDVKeyInDir", direction);
    const ZVDefaultDouble angleDefault("CPDVKeyInAngle", angle);
    const std::string prompt = ZVWinApp::LoadString(C::kKeyInPrompt);
    const std::string menu = ZVWinApp::LoadString(C::kKeyInMenu);
    for (;;) {
        const Events r =
            ZVPrompts::GetInput(prompt.c_str(), angle, nullptr, kAllButtons, menu.c_str(), direction);
        if (r >= EvMenu1 && r <= EvMenu6) {
            direction = r;
            continue;
        }
        if (r == EvMenu11) return EvNone;
        if (r == EvBackup || ZVCommandChain::Ends(r)) return r;
        if (r != EvNone) continue;
        ZVMatrix m;
        (void)doc.GetActiveCPlaneDisplayMatrix(m);
        const double a = ZVMath::Normalize(angle * ZVMath::DegToRad);
        switch (direction) {
            case 1: m.RotateLocal(a, 0, 0); break;
            case 2: m.RotateLocal(-a, 0, 0); break;
            case 3: m.RotateLocal(0, a, 0); break;
            case 4: m.RotateLocal(0, -a, 0); break;
            case 5: m.RotateLocal(0, 0, a); break;
            case 6: m.RotateLocal(0, 0, -a); break;
            default: break;
        }
        ActivateUnnamed(controller, doc, m);
    }
}
// Saves the active plane under a name the user gives: it joins the part's planes with the next
// number. Without an active plane one is made from the active construction-plane matrix (a view
// must exist). 13 when saved (the menu comes back), else the event that ended it; 29 without a
// view.
Events Save(ZVPartController& controller, ZVPartDoc& doc) {
    const std::string prompt = ZVWinApp::LoadString(C::kSavePrompt);
    std::string name;
    const Events r = ZVPrompts::GetInput(prompt.c_str(), name, "name", kAllButtons, nullptr, 1);
    if (r != EvNone) return r;
    ZVDatabase* db = doc.GetDatabase();
    if (!db) return EvNotActive;
    if (!doc.GetActiveCPlane()) {
        if (!doc.GetPartView(-1) && !doc.GetPartView(0)) return EvNotActive;
        ZVMatrix m;
        (void)doc.GetActiveCPlaneMatrix(m);
        ActivateUnnamed(controller, doc, m);
    }
    ZVCPlane* plane = doc.GetActiveCPlane();
    // A numbered plane is saved already (the button is not offered for one).
    if (!plane || plane->GetNumber() != 0) return EvBackup;
    plane->SetName(name.c_str());
    db->AddCPlane(plane);
    doc.SetActiveCPlane(plane);  // the part keeps the plane's new number
    controller.Record("SAVECPLANE $name\n\n");
    controller.NoteState();
    return EvBackup;
}
// The plane of a view the user picks: a view showing a standard view takes that standard plane,
// any other view's plane becomes the active one, unnamed. 0 when a plane was taken, else the event
// that ended the pick.
Events ViewPlane(ZVPartController& controller, ZVPartDoc& doc) {
    const std::string prompt = ZVWinApp::LoadString(C::kViewPrompt);
    ZVPartView* view = nullptr;
    const Events r = doc.SelPartView(prompt.c_str(), view, false, false);
    if (r != EvNone) return r;
    if (!view) return EvBackup;
    const ZVDispView* shown = view->GetDispView();
    const unsigned long number = shown ? shown->GetNumber() : 0;
    if (number >= 1 && number <= 8) {
        if (doc.SetCPlaneByNumber(static_cast<int>(number)) != 0) return EvBackup;
    } else {
        ZVMatrix m;
        if (shown && shown->GetPlane())
            shown->GetPlane()->ToWorld(m);
        else
            view->GetDisplayMatrix(m);
        ZVStore& store = doc.GetGDoc(true);
        doc.SetCPlane(store.create<ZVCPlane>(nullptr, "", store.create<ZVPlane>(nullptr, ZVEntityAttrib(), m, 1.0)));
    }
    // Replayed, the plane of the viewport active then.
    controller.Record(
        "CLEAR cplane\nDOUBLE cplane[0]\nARRAY cplane[16] = {\\\n"
        "    @dispviewmat[ 0], @dispviewmat[ 1], @dispviewmat[ 2], @dispviewmat[ 3],\\\n"
        "    @dispviewmat[ 4], @dispviewmat[ 5], @dispviewmat[ 6], @dispviewmat[ 7],\\\n"
        "    @dispviewmat[ 8], @dispviewmat[ 9], @dispviewmat[10], @dispviewmat[11],\\\n"
        "    @dispviewmat[12], @dispviewmat[13], @dispviewmat[14], @dispviewmat[15] }\nSETCPLANE cplane\n\n");
    return EvNone;
}

// The list of named planes: a plane chosen there becomes active (and ends the command); a new
// plane defined from it becomes the active one, unnamed, and the menu comes back. 13 for the menu
// again, 0 when a plane was chosen, 29 when the chosen number has no plane, else the event that
// ended the plane's definition.
Events NamedList(ZVPartController& controller, ZVPartDoc& doc) {
    for (;;) {
        const std::optional<int> chosen =
            ZVDocDialogs::Run(doc, C::kPlaneList, static_cast<int>(doc.GetCPlaneNumber()));
        if (!chosen) return EvBackup;
        if (*chosen == C::kNewPlaneAnswer) {
            g_ptr<ZVPlane> plane;
            const Events r = doc.DefinePlane(plane, nullptr, "plane", 0, nullptr);
            if (r == EvBackup) continue;
            if (r != EvNone) return r;
            ZVMatrix m;
            if (plane) plane->ToWorld(m);
            ActivateUnnamed(controller, doc, m);
            return EvBackup;
        }
        if (*chosen < 1 || doc.SetCPlaneByNumber(*chosen) != 0) return EvNotActive;
        controller.Record("SET CPLANE, " + std::to_string(*chosen) + "\n\n");
        return EvNone;
    }
}
}  // namespace

void ZVCPlaneCommands::Install() {
    Uninstall();
    ZVPartController::ProvideCommands(kSetPlane, kSetPlane, &OnSetPlane);
    ZVPartController::ProvideCommands(kPopup, kPopup, &OnPopup);
}

void ZVCPlaneCommands::Uninstall() {
    ZVPartController::WithdrawCommands(kSetPlane, kSetPlane);
    ZVPartController::WithdrawCommands(kPopup, kPopup);
}

void ZVCPlaneCommands::OnSetPlane(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const std::string menu = ZVWinApp::LoadString(kMenu);
        const std::string prompt = ZVWinApp::LoadString(kPrompt);
        for (;;) {
            const long number = doc->GetCPlaneNumber();
            std::string value = std::to_string(number < 0 ? 0 : number);
            unsigned long buttons = kWays;
            // A saved plane has its name already; nothing is saved while the database is locked (by
            // others: the command's own change scope holds a lock too).
            if (number > 0 || controller.LockedAtStart()) buttons &= ~kSaveButton;
            g_ptr<ZVPlane> plane;
            Events r = doc->DefinePlane(plane, prompt.c_str(), menu.c_str(), buttons, &value);
            if (r == EvBackup) return;  // backing up from the first prompt leaves quietly
            if (r == EvNone) {
                ZVMatrix m;
                if (plane) plane->ToWorld(m);
                ActivateUnnamed(controller, *doc, m);
                return;
            }
            if (r >= EvMenu6 && r <= EvMenu9) {
                r = r == EvMenu6   ? KeyIn(controller, *doc)
                    : r == EvMenu7 ? ViewPlane(controller, *doc)
                    : r == EvMenu8 ? NamedList(controller, *doc)
                                   : Save(controller, *doc);
                if (r == EvNone) return;
                if (r == EvBackup || r == EvNotActive) continue;
            }
            if (ZVCommandChain::Ends(r)) {
                ZVCommandChain::Leave(*frame, id, r);
                return;
            }
            if (r == EvMenu10) {
                doc->SetCPlane(nullptr);
                controller.Record("SET CPLANE, 0\n\n");
                return;
            }
            if (r == EvAccept) {
                double typed = 0.0;
                if (CalculatorEvaluate(value.c_str(), typed) != 0 || !std::isfinite(typed) ||
                    std::fabs(typed) > 2147483647.0)
                    continue;
                // The part records SET CPLANE itself, also for a number it refuses (asked again).
                if (doc->Set(19, static_cast<int>(std::trunc(typed)), true) == 0) return;
                continue;
            }
            // Any other button asks again.
        }
    });
}

std::vector<ZVCPlaneCommands::Item> ZVCPlaneCommands::PopupItems(ZVPartDoc& doc) {
    std::vector<Item> items;
    const long active = doc.GetCPlaneNumber();
    auto add = [&](const ZVCPlane* plane) {
        if (!plane) return;
        const long n = static_cast<long>(plane->GetNumber());
        items.push_back({n, ZVWinApp::FormatString(kPopupItem, {static_cast<long long>(n), plane->GetName()}),
                         n == active});
    };
    for (unsigned n = 1; n <= 8; ++n) add(ZVStandardViews::CPlane(n));
    if (const ZVDatabase* db = doc.GetDatabase())
        for (std::size_t i = 0; i < db->cplane_list().size(); ++i) add(db->cplane_list().at(i));
    return items;
}

void ZVCPlaneCommands::OnPopup(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        // The menu shows at the cursor; its runner answers the chosen plane's number.
        const std::optional<int> chosen = ZVDocDialogs::Run(*doc, kPopup, static_cast<int>(doc->GetCPlaneNumber()));
        if (!chosen || *chosen < 1 || *chosen == doc->GetCPlaneNumber()) return;
        if (doc->SetCPlaneByNumber(*chosen) == 0) controller.Record("SET CPLANE, " + std::to_string(*chosen) + "\n\n");
    });
}
