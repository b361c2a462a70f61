// The box stretch command: a boundary drawn in a view (a window for 41634, a polygon for 41635),
// the entities inside it and across it, the translation typed or given by two positions, then one
// stretch. The command repeats with a new boundary until the user leaves.
#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/zv_ptr_set.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/object/ZVEntity.h"
#include "select/ZVPick.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "xform/ZVBoxStretch.h"
#include "xform/ZVXFormCommands.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The window prompt differs from the others in lacking the 0x800 button bit.
constexpr unsigned long kAllButtons = 0x1FFF, kWindowButtons = 0x17FF;
// The selection's options in the boundary's view.
constexpr unsigned long kBoxSelectFlags = 0x36;
// Polygon selection modes: wholly inside; inside or partly inside.
constexpr int kWhollyInside = 1, kPartlyInside = 5;

std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

// Gives plain pointers to the entities that are not deleted at this moment. The list does not
// follow later changes to the set.
std::vector<ZVEntity*> Live(const zv_ptr_set<ZVEntity>& set) {
    std::vector<ZVEntity*> out;
    for (auto it = set.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) out.push_back(e);
    return out;
}

// The boundary in the view's own axes, all at the first point's height, and those axes in active
// coordinates. The points come from the prompt in active coordinates.
void ToViewAxes(ZVPartDoc& doc, ZVPartView& view, std::vector<ZVCoord>& points, ZVMatrix& axes) {
    ZVMatrix display;
    view.GetDisplayMatrix(display);
    // Each point passes from active to display coordinates, then through the view, and is last
    // expressed in the axes of the display matrix. The order matters, as each call expects the
    // result of the one before.
    for (ZVCoord& p : points) {
        doc.ActiveToDisplay(p);
        view.FromWorld(p);
        p = p / display;
    }
    // Puts the boundary in one plane: heights 2, 5 and 7 all become 2. The first point is
    // rewritten with its own height, so reading it during the loop is fine.
    for (ZVCoord& p : points) p = ZVCoord(p.x(), p.y(), points.front().z());
    // Converted only now and in a copy, because the points above had to be divided by the matrix
    // in display coordinates.
    axes = display;
    doc.DisplayToActive(axes);
}

}  // namespace

// Runs as a loop over numbered steps: 1 takes the boundary and finds the entities, 2 asks how the
// translation is given, 3 takes a typed vector or the first position, and 4 takes the second
// position. The sets, boundary, axes and first position live outside the loop because later steps
// need them, while v and run start afresh on each pass. A step that breaks without moving the
// chain is asked again.
bool ZVXFormCommands::OnXFormBoxMove(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        int option = 1;
        const ZVDefaultInt rememberOption("XFormBoxMoveOption", option);
        static int method = 1;  // the positions' method is kept between uses
        ZVDBController::ResetPositionMethod(method);
        ZVSystemMask mask;
        (void)mask.SetEntitiesQuietly(MovableKinds());
        ZVSelectionSet shown(true, false, ZVSelectionSet::kSelectedColour);
        ZVTempMarkerArray markers(doc);
        std::vector<ZVEntity*> inside, crossing;
        std::vector<ZVCoord> boundary;
        ZVMatrix axes;
        ZVCoord from;
        ZVCommandChain chain;
        while (chain.Running()) {
            ZVCoord v;
            bool run = false;
            switch (chain.Step()) {
                case 1: {
                    // The chain returns here after each stretch and after a rejected boundary, so
                    // the highlighting and markers of the round before are removed first.
                    shown.DeSelectAll(true);
                    markers.Clear();
                    boundary.clear();
                    ZVPartView* view = nullptr;
                    const Events r = id == kBoxWindow ? doc->GetWindow(nullptr, nullptr, nullptr,
                                                                       kWindowButtons, 0, boundary, &view)
                                                      : doc->GetPolygon(nullptr, boundary, &view);
                    if (r == EvBackup) return;  // backing up from the boundary ends quietly
                    if (ZVCommandChain::Ends(r)) {
                        chain.Take(r);
                        break;
                    }
                    // Without a view or a second point there is no boundary to work with, so the
                    // prompt comes up again.
                    if (r != EvNone || !view || boundary.size() < 2) break;
                    // Must precede the rectangle below, whose sides run along the view's axes and
                    // not along the active ones.
                    ToViewAxes(*doc, *view, boundary, axes);
                    if (id == kBoxWindow) {
                        // The rectangle of the two corners, in the view's axes.
                        const ZVCoord a = boundary[0], b = boundary[1];
                        // Corners (0, 0) and (4, 3) become (0, 0), (4, 0), (4, 3), (0, 3), going
                        // round the rectangle in order, all at the height of the first.
                        boundary = {a, ZVCoord(b.x(), a.y(), a.z()), ZVCoord(b.x(), b.y(), a.z()),
                                    ZVCoord(a.x(), b.y(), a.z())};
                    }
                    zv_ptr_set<ZVEntity> wholly, partly;
                    (void)doc->SelMethod(ZVSSelect::SelPolygonMethod, kWhollyInside, view, wholly, &boundary,
                                         kBoxSelectFlags);
                    (void)doc->SelMethod(ZVSSelect::SelPolygonMethod, kPartlyInside, view, partly, &boundary,
                                         kBoxSelectFlags);
                    inside = Live(wholly);
                    crossing.clear();
                    // The second selection also returns the entities wholly inside, so those are
                    // taken out: with A inside and A and B partly inside, only B is crossing.
                    for (ZVEntity* e : Live(partly))
                        if (std::find(inside.begin(), inside.end(), e) == inside.end()) crossing.push_back(e);
                    if (inside.empty() && crossing.empty()) {
                        WarnNoEntityFound();
                        break;
                    }
                    // Done before Prune shortens the sets, so the user sees all that was found,
                    // composites and members alike, while the question below is open.
                    for (const auto* set : {&inside, &crossing})
                        for (ZVEntity* e : *set) shown.Select(e, false);
                    shown.HighlightAll(true);
                    if (ZVBoxStretch::Prune(inside, crossing)) {
                        const int answer = ZVWinApp::DontWarnMessageBox("XFormManualDim", kManualDimMessage,
                                                                        ZVMB::YesNo | ZVMB::IconQuestion);
                        // The answer may carry the bit for not asking again, which is masked off
                        // so that Yes still compares equal. Any other answer stays in step 1,
                        // where the pruned sets are built anew.
                        if ((answer & ~static_cast<int>(ZVMB::DontAskAgain)) != ZVID::Yes) break;
                    }
                    chain.GoTo(2);
                    break;
                }
                case 2: {
                    // The prompt works on a copy, so backing out or leaving does not alter the
                    // remembered option.
                    int choice = option;
                    const Events r =
                        ZVPrompts::GetInput(Text(kBoxOptionPrompt).c_str(), Text(kBoxOptionMenu).c_str(),
                                            choice, nullptr, kAllButtons);
                    if (r == EvBackup || ZVCommandChain::Ends(r)) {
                        chain.Take(r);
                    } else if (r >= EvMenu1 && r <= EvMenu11) {
                        // Answer 2 means two positions, and any other menu answer means a typed
                        // vector.
                        option = r == 2 ? 2 : 1;
                        chain.GoTo(3);
                    }
                    break;
                }
                case 3:
                    if (option == 2) {
                        const Events r = doc->GetPos(Text(kFromPrompt).c_str(), method, from);
                        // Take returns the step the chain has reached. Only 4 means that the
                        // position was accepted, so a marker is not left behind after backing up.
                        if (chain.Take(r) == 4) markers.Push(from);
                        break;
                    } else {
                        int world = 1;
                        (void)doc->Get(kWorldCoordinates, world);
                        v = ZVCoord(0, 0, 0);
                        const Events r = ZVPrompts::GetInput(Text(kVectorPrompt).c_str(), world ? 3 : 4, v,
                                                             nullptr, kAllButtons, nullptr, 1, false);
                        // An accepted vector also moves the chain to 4, but no second position is
                        // asked for: run is set below, and the chain goes back to 1 before the
                        // next pass.
                        if (chain.Take(r) != 4) break;
                        if (!world) {
                            ZVMatrix cplane;
                            // The vector was typed in the construction plane's axes and is turned
                            // into active ones. As a direction it takes no part of the plane's
                            // origin, and it stays as typed when there is no plane.
                            if (doc->GetActiveCPlaneMatrix(cplane) == 0) cplane.VectorMultiply(v);
                        }
                        run = true;
                    }
                    break;
                // Step 4, reached only when the translation is given by two positions.
                default: {
                    ZVCoord to;
                    const Events r = doc->GetPos(Text(kToPrompt).c_str(), method, to);
                    // Backing up asks for the first position again, so its marker is removed to
                    // keep it from showing twice.
                    if (r == EvBackup) (void)markers.Pop();
                    if (chain.Take(r) != 5) break;
                    // From (1, 2, 0) to (4, 2, 0) the translation is (3, 0, 0).
                    v = to - from;
                    run = true;
                    break;
                }
            }
            // Passes that only gathered input end here.
            if (!run) continue;
            // Set before the stretch, so that a refused one also goes on with a new boundary.
            chain.GoTo(1);
            // A refused stretch, for example when pruning emptied both sets, changed nothing, so
            // it is neither recorded nor noted as a state.
            if (ZVBoxStretch::Stretch(*doc, inside, crossing, axes, boundary, v) != 0) continue;
            if (controller.Recording())
                (void)ZVWinApp::MacroWrite(ZVBoxStretch::RecordText(inside, crossing, axes, boundary, v));
            controller.NoteState();
        }
        chain.Leave(*frame, id);
    });
}
