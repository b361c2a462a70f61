/*
 * Collects picked points in a loop and builds a NURBS spline from them. Each pass makes or drops
 * the provisional spline to suit the point count, asks for a position while an animation bends the
 * spline to the cursor, then acts on the answer: a point, back up, done, the options menu or an
 * end of the command. The picks are held both as fit points and as controls of weight 1, and these
 * arrays and the markers must change together. A finished spline empties them and the loop goes on
 * with the next one.
 */
#include "create/geometry/ZVNURBSCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "create/geometry/ZVNURBSCreateAnim.h"
#include "create/detail/ZVCreateExport.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/curves/ZVNURBSpline.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <memory>
#include <string>

int ZVNURBSCommands::s_method = 0;

namespace {

using zv_create::Command;

constexpr int kMarker = 1;
// Position prompt buttons: menu buttons 1-10 (the methods and the options), back up and escape;
// with the method menu that offers done (button 11 and accept) once the spline has its points.
constexpr unsigned long kPickMask = 0x13FF, kDoneMask = 0x33FF;
// The options menu: reverse (7), degree (8), open (9), closed (10), back (1), back up and escape.
constexpr unsigned long kOptionsMask = 0x13C1;
constexpr int kReverse = 7, kDegree = 8, kOpen = 9, kClosed = 10;

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)ZVNURBSCommands::OnNURBS(controller, id);
}

// The spline being built: in the part's store but in no level, forgotten unless it was added.
struct Building {
    // Null while there are too few points for the degree, and again once a level has taken the
    // spline.
    ZVNURBSpline* spline = nullptr;
    ~Building() { Drop(); }
    void Drop() {
        if (spline && !spline->Parent()) g_forget(spline);
        spline = nullptr;
    }
};

}  // namespace

void ZVNURBSCommands::Install() {
    zv_create::Provide({kFitPoints, kControlPoints}, &Dispatch);
}

void ZVNURBSCommands::Uninstall() {
    zv_create::Withdraw({kFitPoints, kControlPoints});
}

bool ZVNURBSCommands::OnNURBS(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [](Command& cmd) {
        int& method = s_method;
        zv_create::ResetPositionMethod(method);
        const bool byControls = cmd.id == kControlPoints;
        const std::string first = Command::Text(kFirstPrompt), next = Command::Text(kNextPrompt);
        const std::string pointMenu = Command::Text(kPointMenu);
        const std::string optionsPrompt = Command::Text(kOptionsPrompt);
        const std::string optionsMenu = Command::Text(byControls ? kControlOptionsMenu : kFitOptionsMenu);
        const std::string degreePrompt = Command::Text(kDegreePrompt);
        // Degree and closure start afresh with each run of the command but carry over from one
        // spline to the next within it.
        int degree = 3;
        bool closed = false;
        g_array<ZVCoord> fits;
        g_array<ZVCoor4D> controls;
        ZVTempMarkerArray markers(&cmd.doc);
        Building building;
        // Gives the spline the picked points alone. The animation leaves its cursor point in the
        // spline, so this has to run after a change to the picks; before a spline exists it does
        // nothing.
        const auto giveSpline = [&] {
            if (!building.spline) return;
            if (byControls)
                building.spline->SetControls(controls, closed);
            else
                (void)building.spline->SetFits(fits, closed);
        };
        ZVCommandChain chain;
        while (chain.Running()) {
            const int n = static_cast<int>(fits.size());
            // A spline of degree d needs d + 1 control points, and the cursor supplies the last
            // one. With degree 3 the spline therefore appears after three picks, and backing up to
            // two drops it again.
            if (n < degree) {
                building.Drop();
            } else if (!building.spline) {
                ZVEntityAttrib attrib;
                cmd.doc.HandleAttrib(attrib, nullptr, true);
                // The extra control at the origin only brings the count up to degree + 1, for
                // instance three picks and one filler for degree 3. The animation replaces it with
                // the cursor point.
                g_array<ZVCoor4D> provisional = controls;
                provisional.push_back(ZVCoor4D(ZVCoord(), 1.0));
                building.spline =
                    cmd.doc.GetGDoc().create<ZVNURBSpline>(nullptr, attrib, degree, provisional);
            }
            Events result;
            ZVCoord p;
            {
                // The inner block ends the animation before the answer is handled, because the
                // code below may change the spline, hand it to a level or let the next pass drop
                // it, and the animation holds a plain pointer to it.
                std::unique_ptr<ZVNURBSCreateAnim> anim;
                if (n >= degree && building.spline)
                    anim = std::make_unique<ZVNURBSCreateAnim>(building.spline, n, byControls, closed,
                                                               &controls, &fits);
                result = cmd.doc.GetPos(n == 0 ? first.c_str() : next.c_str(), method, p, nullptr, anim.get(),
                                        0, nullptr, 0, nullptr, n > degree ? kDoneMask : kPickMask,
                                        pointMenu.c_str());
            }
            // Answers 1 to 9 all mean that p holds a position; 10 opens the options and 11
            // finishes the spline.
            if (result >= 1 && result <= 9) {
                fits.push_back(p);
                controls.push_back(ZVCoor4D(p, 1.0));
                markers.Push(p, kMarker);
                giveSpline();
                continue;
            }
            if (result == EvBackup) {
                // With no point left to take back, the backup goes to the chain as the command's
                // own answer.
                if (n == 0) {
                    chain.Take(EvBackup);
                    continue;
                }
                fits.pop_back();
                controls.pop_back();
                (void)markers.Pop();
                giveSpline();
                continue;
            }
            if (ZVCommandChain::Ends(result)) {
                chain.Take(result);
                continue;
            }
            if (result == EvMenu11 || result == EvAccept) {
                // Done needs degree + 1 real picks, since the cursor point no longer counts: four
                // for degree 3.
                if (!building.spline || n <= degree) continue;
                // A closed control polygon repeats its first control at the end, so A B C D
                // becomes A B C D A. The fit form passes only the closed flag.
                if (closed && byControls) controls.push_back(controls.front());
                // Replaces the shape that last followed the cursor with the picked points before
                // the spline is stored.
                giveSpline();
                // Read again here, so the spline gets the attributes active when it is finished
                // rather than those from its creation.
                ZVEntityAttrib attrib;
                cmd.doc.HandleAttrib(attrib, nullptr, true);
                building.spline->SetAttrib(attrib);
                ZVLevel* level = cmd.Level();
                if (!level) continue;
                ZVNURBSpline* spline = building.spline;
                level->add_entity(spline);
                // The level holds the spline now. Clearing the pointer keeps Drop away from it and
                // lets the next pass start a new one.
                building.spline = nullptr;
                if (cmd.Recording()) cmd.Write(zv_create::ExportStatement(*spline));
                cmd.NoteState();
                fits.clear();
                controls.clear();
                markers.Clear();
                continue;
            }
            if (result != EvMenu10) continue;
            // The options menu, until it goes back to the points.
            for (bool again = true; again;) {
                // The menu is shown again only after a backup from the degree prompt or a rejected
                // degree; the other choices return to the points.
                again = false;
                int choice = closed ? kClosed : kOpen;
                const Events option = ZVPrompts::GetInput(optionsPrompt.c_str(), optionsMenu.c_str(), choice,
                                                          nullptr, kOptionsMask);
                if (ZVCommandChain::Ends(option)) {
                    chain.Take(option);
                } else if (option == kReverse) {
                    // Both arrays turn round together, and the markers are pushed again in the new
                    // order so that a backup still pops the right one. After A B C the list is C B
                    // A: the next point follows A, and a backup removes A.
                    std::reverse(fits.begin(), fits.end());
                    std::reverse(controls.begin(), controls.end());
                    markers.Clear();
                    for (const ZVCoord& q : fits) markers.Push(q, kMarker);
                    giveSpline();
                } else if (option == kDegree) {
                    int typed = degree;
                    const Events r =
                        ZVPrompts::GetInput(degreePrompt.c_str(), typed, nullptr, 0x1FFF, nullptr, 1);
                    if (ZVCommandChain::Ends(r)) {
                        chain.Take(r);
                    } else if (r == EvBackup) {
                        again = true;
                    } else if (r == EvNone && typed >= 1 && typed <= kMaxDegree) {
                        // The next pass tests the point count against the new degree. Going from 3
                        // to 5 with four points drops the spline until a fifth is picked.
                        degree = typed;
                        if (building.spline) {
                            building.spline->backup_geometry();
                            building.spline->SetDegree(degree);
                            building.spline->UpdateAll();
                        }
                    } else {
                        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kDegreeRange, {1, kMaxDegree});
                        again = true;
                    }
                } else if (option == kOpen || option == kClosed) {
                    // The flag takes effect through the next animation and the next giveSpline
                    // call.
                    closed = option == kClosed;
                }
            }
        }
        chain.Leave(cmd.frame, cmd.id);
    });
}
