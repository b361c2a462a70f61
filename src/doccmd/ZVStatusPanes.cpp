/*
 * Turns the state of the active part into status bar texts. On an update request UpdatePane
 * collects the cursor, the Ctrl key and the snapping state into an Input, and Text picks the
 * wording by pane id. The depth, plane and level cases compare with the record in Last() and store
 * the new value there before returning a text. An empty optional means that the pane is left
 * alone, which differs from an empty string, which is set as its text.
 */
#include "doccmd/ZVStatusPanes.h"

#include "app/commands/ZVInputScript.h"
#include "app/commands/ZVPartController.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVNumText.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "select/ZVSmartCur.h"
#include "services/ZVWinApp.h"

#include <array>
#include <limits>

namespace {
struct Shown {
    // The lowest double serves as "nothing shown yet", so a first depth of 0 still counts as a
    // change.
    double depth = std::numeric_limits<double>::lowest();
    long plane = 0;
    std::optional<std::string> level;  // none: no level's number is on the pane
};
Shown& Last() {
    static Shown shown;
    return shown;
}

constexpr std::array<const char*, 10> kUnitNames = {"IN", "mm", "FT", "cm", "YD", "m", "DG", "RD", "GR", "UD"};

// Get answers 0 on success. A setting that can't be read counts as 0, which gives the first unit
// name or the "off" choice of a mode pane.
int IntSetting(const ZVPartDoc& doc, int id) {
    int v = 0;
    return doc.Get(id, v, true) == 0 ? v : 0;
}
}  // namespace

void ZVStatusPanes::Reset() {
    Last() = Shown{};
}

// Asking has a side effect for the depth, plane and level panes: the value counts as shown once
// its text is returned, so a second call with the same value gives nothing. The caller has to
// display what it gets.
std::optional<std::string> ZVStatusPanes::Text(unsigned pane, ZVPartDoc& doc, const Input& input) {
    switch (pane) {
        case kCoordinates: {
            // The conversion works in place, so it is done on a copy of the cursor.
            ZVCoord p = input.cursor;
            doc.WorldToCPlaneDisplay(p);
            const double v = input.index == 4 ? p.y() : input.index == 5 ? p.z() : p.x();
            // Letter and value follow the same index: 4 with y at 2.5 gives "YC: 2.5000". An index
            // outside 3 to 5 falls back to X in both lines.
            const int letter = input.index >= 3 && input.index <= 5 ? input.index - 3 : 0;
            // A value within 1e-8 of 0 is shown as 0, never as "-0.0000".
            return std::string(1, "XYZ"[letter]) + "C: " + zv::FormatFixed(v <= 1e-8 && v >= -1e-8 ? 0.0 : v, 4);
        }
        case kUnits: {
            const int units = IntSetting(doc, 147);
            // A unit number outside the ten names blanks the pane instead of reading past the
            // array.
            return units >= 0 && units < static_cast<int>(kUnitNames.size()) ? kUnitNames[units] : "";
        }
        case kWorld: return ZVWinApp::LoadString(IntSetting(doc, 158) ? 59147 : 59148);
        case kConst3D: return ZVWinApp::LoadString(IntSetting(doc, 0) ? 59149 : 59150);
        case kDepth: {
            double depth = 0.0;
            // A failed read keeps the old text. The comparison is exact, so a change too small for
            // the four decimals still sets the text again.
            if (doc.Get(26, depth, true) != 0 || depth == Last().depth) return std::nullopt;
            Last().depth = depth;
            const std::string text = zv::FormatFixed(depth, 4);
            return ZVWinApp::FormatString(370, {text});
        }
        // Snapping on with Ctrl up, or off with Ctrl down, gives the first text; when the two
        // flags are equal, setting 140 chooses between the other two.
        case kSnap: {
            // Ctrl turns the smart cursor's snapping the other way while it is held.
            if (input.positionSnap != input.ctrl) return ZVWinApp::LoadString(59156);
            return ZVWinApp::LoadString(IntSetting(doc, 140) ? 59157 : 59158);
        }
        case kPlane: {
            const long number = doc.GetCPlaneNumber();
            if (number >= 0) {
                if (number == Last().plane) return std::nullopt;
                Last().plane = number;
                return ZVWinApp::FormatString(59159, {static_cast<long long>(number)});
            }
            // All negative plane numbers are remembered as -1, so going from one to another keeps
            // the text.
            if (Last().plane == -1) return std::nullopt;
            Last().plane = -1;
            return ZVWinApp::LoadString(59160);
        }
        case kLevel: {
            ZVLevel* level = doc.GetActiveLevel(false, true);
            if (!level) {
                // The pane no longer shows a level: the next active level is shown whatever its
                // number, also the one shown before.
                Last().level.reset();
                return ZVWinApp::LoadString(59164);
            }
            std::string name, number;
            (void)level->GetLevelLabel(name, number);
            // Levels are compared by the text of their number, so another level with the same
            // number, even in another part, leaves the pane as it is. An empty record equals no
            // number.
            if (number == Last().level) return std::nullopt;
            Last().level = number;
            return ZVWinApp::FormatString(59165, {number});
        }
        default: return std::nullopt;
    }
}

namespace {
void UpdatePane(ZVPartController& controller, ZVCmdUI& ui) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return;
    ZVStatusPanes::Input input;
    // Without a main frame the cursor keeps its default value and the other panes still work.
    if (const ZVMainFrameCore* frame = ZVMainFrameCore::Get()) (void)frame->GetLastWorldCoord(input.cursor);
    input.index = ui.index;
    input.ctrl = ZVHeldKeys::Ctrl();
    input.positionSnap = ZVSmartCur::IsPosEnabled();
    ui.Enable(true);
    if (std::optional<std::string> text = ZVStatusPanes::Text(ui.id, *doc, input))
        ui.SetText(std::move(*text));
}
}  // namespace

void ZVStatusPanes::Install() {
    Uninstall();
    for (unsigned pane : kPanes) ZVPartController::ProvideUpdates(pane, pane, &UpdatePane);
}

void ZVStatusPanes::Uninstall() {
    for (unsigned pane : kPanes) ZVPartController::WithdrawUpdates(pane, pane);
}
