// The length and panel commands: the total length of the selected curves (41892), and the area
// and centroid (41895) or the second moments about a picked point (41898) of the profile they
// make, integrated over panels of a width the user enters (ZVPanelRules).
#include "verify/ZVVerifyCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVDataDisplay.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVNumText.h"
#include "core/zv_ptr_set.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/object/ZVEntity.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "verify/ZVPanelProperties.h"
#include "verify/ZVVerifyAnswers.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// Kept between runs and handed to ResetPositionMethod at each start. Only the command with a
// reference point goes on to use it in a prompt.
int ZVVerifyCommands::s_panelMethod = 0;

namespace {

// The profile may be made of lines, arcs, polylines, conics, splines and NURBS curves.
const std::vector<ZVMaskTypes> kCurveKinds = {ZVMask_Line,  ZVMask_Arc,    ZVMask_Polyline,
                                              ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS};
constexpr unsigned long kSelectFlags = 0x200;  // the selected curves stay highlighted
constexpr unsigned long kWidthButtons = 0x1FFF;
// The markers: the reference point in red, the centroid in cyan.
constexpr int kMarkerSymbol = 2;
// Red is in the low byte, as in a Windows COLORREF, so 0xFFFF00 is blue plus green and not yellow.
constexpr unsigned long kRed = 0x0000FFul, kCyan = 0xFFFF00ul;

// Lists the set's entities in its own order, leaving ghosts out. The pointers are plain and own
// nothing, so the list is built where it is used and not kept.
std::vector<ZVEntity*> Curves(const ZVSelectionSet& set) {
    std::vector<ZVEntity*> out;
    for (ZVEntity* e = set.GetNext(nullptr); e; e = set.GetNext(e))
        if (!e->is_ghost()) out.push_back(e);
    return out;
}

// The matrix leads from view to world coordinates: ProfileBox inverts it to go the other way, and
// the centroid is multiplied by it as it stands. If there is no part view, the matrix is returned
// as constructed.
ZVMatrix ViewMatrix(const ZVPartDoc& doc) {
    ZVMatrix m;
    if (const ZVPartView* view = doc.GetPartView(-1)) view->GetDisplayMatrix(m);
    return m;
}

// The box of the selection in view coordinates: its two world corners taken into the view.
void ProfileBox(const ZVSelectionSet& set, const ZVMatrix& view, ZVCoord& low, ZVCoord& high) {
    ZVCoord min, max;
    // Without a box both corners become one point. They stay equal through the conversion, so the
    // profile width comes out as 0.
    if (set.FindBBox(min, max, nullptr) != 0) min = max = ZVCoord(0, 0, 0);
    // Inverted in a copy, as the caller still needs the view matrix for the record and the
    // centroid marker.
    ZVMatrix toView = view;
    toView.Invert();
    toView.Multiply(min);
    toView.Multiply(max);
    // Turning the corners can swap their order, so each axis is sorted again. In a view turned by
    // 180 degrees about z, the corners (1, 2, 0) and (5, 4, 0) become (-1, -2, 0) and (-5, -4, 0);
    // low is then (-5, -4, 0), high (-1, -2, 0), and the width 4.
    low = ZVCoord(std::min(min.x(), max.x()), std::min(min.y(), max.y()), std::min(min.z(), max.z()));
    high = ZVCoord(std::max(min.x(), max.x()), std::max(min.y(), max.y()), std::max(min.z(), max.z()));
}

// One call sums both lengths, the one in the plane and the one in space. A null matrix stands for
// no active construction plane.
void ShowLengths(ZVPartDoc& doc, unsigned command, const ZVSelectionSet& set) {
    ZVMatrix plane;
    const bool hasPlane = doc.GetActiveCPlaneMatrix(plane) == 0;
    double planeLength = 0, length = 0;
    ZVPanelRules::SumCurveLengths(Curves(set), planeLength, length, hasPlane ? &plane : nullptr);
    ZVDataDisplay display(command);
    display.AddString(ZVVerifyCommands::kLengthHeading);
    display.AddValue(ZVVerifyCommands::kPlaneLength, ZVVerifyCommands::kDigits, planeLength);
    display.AddValue(ZVVerifyCommands::kSpaceLength, ZVVerifyCommands::kDigits, length);
    (void)display.DoModal();
}

// sx and sy change meaning with the command: they are shown as the centroid for the area, and as
// the reference point for the moments.
void ShowPanels(unsigned command, const ZVPanelProperties& r) {
    ZVDataDisplay display(command);
    const int digits = ZVVerifyCommands::kDigits;
    if (command == ZVVerifyCommands::kPanelArea) {
        display.AddString(ZVVerifyCommands::kAreaHeading);
        display.AddValue(ZVVerifyCommands::kPanelAreaLabel, digits, r.area);
        display.AddValue(ZVVerifyCommands::kCentroidX, digits, r.sx);
        display.AddValue(ZVVerifyCommands::kCentroidY, digits, r.sy);
    } else {
        display.AddString(ZVVerifyCommands::kMomentsHeading);
        display.AddValue(ZVVerifyCommands::kPolarMoment, digits, r.polar);
        display.AddValue(ZVVerifyCommands::kMomentX, digits, r.ix);
        display.AddValue(ZVVerifyCommands::kReferenceX, digits, r.sx);
        display.AddValue(ZVVerifyCommands::kMomentY, digits, r.iy);
        display.AddValue(ZVVerifyCommands::kReferenceY, digits, r.sy);
    }
    // This is the width the record was built with, taken from the panel plan, which need not be
    // the number typed in.
    display.AddValue(ZVVerifyCommands::kPanelWidth, digits, r.width);
    (void)display.DoModal();
}

void Refuse(const std::string& text) {
    (void)ZVWinApp::DoMessageBox(text, ZVMB::OK | ZVMB::IconError);
}

}  // namespace

// Runs three commands as one loop over steps, with the id choosing the path: the length stays in
// Select, the area goes from Select to Width, and the moments pass through Reference in between.
// After a result the Width step comes again, so other widths can be tried on the same profile.
bool ZVVerifyCommands::PanelProperties(ZVDBController& controller, unsigned id) {
    return controller.Run(
        id, ZVDBController::Form::Short, ZVDBController::Changes::Nothing, [&controller, id] {
            ZVPartDoc* doc = controller.GetPartDoc();
            if (!doc) return;
            ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
            ZVDBController::ResetPositionMethod(s_panelMethod);
            double entered = 0.01;
            // `entered` needs its starting value before this object is built on it. Nothing reads
            // the object afterwards, but it has to live as long as the command.
            const ZVDefaultDouble remembered("PanelInterval", entered);
            ZVSystemMask mask;
            (void)mask.SetEntitiesQuietly(kCurveKinds);
            const std::string selectPrompt = ZVWinApp::LoadString(kProfilePrompt);
            const std::string widthPrompt = ZVWinApp::LoadString(kWidthPrompt);
            const std::string referencePrompt = ZVWinApp::LoadString(kReferencePrompt);
            ZVSelectionSet selected(true, false, ZVSelectionSet::kSelectedColour);
            ZVTempMarkerArray markers(doc);
            ZVTempPolylineArray panels(doc);
            ZVCoord reference(0, 0, 0);
            const bool second = id == kPanelMoments;
            enum class Step { Select, Reference, Width };
            Step step = Step::Select;
            for (;;) {
                if (step == Step::Select) {
                    markers.Clear();
                    panels.Clear();
                    zv_ptr_set<ZVEntity> set;
                    const Events r = doc->GenSel(selectPrompt.c_str(), set, kSelectFlags);
                    // Backing out of the first step, or cancelling it, just returns. Events that
                    // end the command in favour of something else go through Leave instead, which
                    // is given the event.
                    if (r == EvBackup || r == EvCancel) return;
                    if (ZVCommandChain::Ends(r)) {
                        ZVCommandChain::Leave(frame, id, r);
                        return;
                    }
                    if (set.size() == 0) return;
                    // The selection left them highlighted: the set takes that highlight over and
                    // lets it go with them.
                    for (auto it = set.begin(); it.valid(); ++it)
                        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) selected.SelectHighlighted(e);
                    // The step is left at Select, so after the lengths are shown the next
                    // selection is asked for.
                    if (id == kLength) {
                        ShowLengths(*doc, id, selected);
                        continue;
                    }
                    step = second ? Step::Reference : Step::Width;
                    continue;
                }
                if (step == Step::Reference) {
                    const std::optional<Events> answer = zv_verify::PositionAnswer(
                        doc->GetPos(referencePrompt.c_str(), s_panelMethod, reference));
                    if (!answer) continue;  // a menu button or accept without a position
                    if (*answer == EvBackup) {
                        step = Step::Select;
                        continue;
                    }
                    if (ZVCommandChain::Ends(*answer)) {
                        ZVCommandChain::Leave(frame, id, *answer);
                        return;
                    }
                    step = Step::Width;
                    continue;
                }
                // View and box are taken anew for every width, and the same matrix then serves the
                // box, the panels and the centroid marker, so these agree even if the view changed
                // since the last round.
                const ZVMatrix view = ViewMatrix(*doc);
                ZVCoord low, high;
                ProfileBox(selected, view, low, high);
                // The drawing of the last result goes only now, after its dialog was closed. The
                // reference marker goes with it and has to be pushed again.
                markers.Clear();
                panels.Clear();
                if (second) markers.Push(reference, kMarkerSymbol, kRed);
                const Events r =
                    ZVPrompts::GetInput(widthPrompt.c_str(), entered, nullptr, kWidthButtons, nullptr, 1);
                // Backup leads to the selection for the moments too, passing over the reference
                // point, which is then asked for again after the selection.
                if (r == EvBackup) {
                    step = Step::Select;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) {
                    ZVCommandChain::Leave(frame, id, r);
                    return;
                }
                // Only EvNone means that a width was entered; after any event not handled above
                // the prompt is repeated.
                if (r != EvNone) continue;
                ZVPanelRules::Plan plan;
                const double profileWidth = high.x() - low.x();
                switch (ZVPanelRules::PlanPanels(profileWidth, entered, plan)) {
                    case ZVPanelRules::WidthCheck::TooSmall:
                        Refuse("Panel Width must be greater than " +
                               zv::FormatGeneral(ZVPanelRules::kMinWidth, 6));
                        // This continues the outer loop, not the switch. The step is still Width,
                        // so the user is asked again, while the `break` of the Ok case goes on to
                        // the computation.
                        continue;
                    case ZVPanelRules::WidthCheck::TooWide:
                        Refuse("Panel Width must not be greater than profile width of " +
                               zv::FormatGeneral(profileWidth, 6));
                        continue;
                    case ZVPanelRules::WidthCheck::Ok:
                        break;
                }
                ZVPanelProperties record(low, high, view, plan.width, reference, second);
                // A result of 0 is reported as an open profile and returns to the width prompt.
                // The display is refreshed first, so that it is current behind the message.
                if (ZVPanelRules::ComputePanels(Curves(selected), record, &panels) == 0) {
                    doc->UpdateTempDisplay();
                    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kOpenProfile);
                    continue;
                }
                if (!second) {
                    // The record holds the centroid in view coordinates, while markers need world
                    // ones. A separate point at depth 0 is converted, so ShowPanels still shows
                    // the view values.
                    ZVCoord centroid(record.sx, record.sy, 0);
                    view.Multiply(centroid);
                    markers.Push(centroid, kMarkerSymbol, kCyan);
                }
                doc->UpdateTempDisplay();
                ShowPanels(id, record);
            }
        });
}
