/*
 * Carries out the viewport commands from one table that gives, for each id, the kind of view it
 * needs and whether it may go to every viewport at once. Install registers OnCommand for each id
 * in the table. When a command arrives, OnCommand finds its entry and, inside the controller's
 * Run, lets the controller choose the view or views and applies the operation to them. The table
 * is the only state and it is constant, so a new command needs an id, a table row in the right
 * place and, unless it is a render command, a case in Apply.
 */
#include "doccmd/ZVViewportCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVPartController.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVModelViewCore.h"

#include <algorithm>
#include <iterator>

namespace {
using N = ZVViewportCommands::Needs;

// The ids are sparse, 20 of them spread over 43578 to 43796, so entries are searched for by id and
// not indexed.
enum : unsigned {
    kFlat = 43578,
    kHiddenDashed = 43579,
    kHiddenRemoved = 43580,
    kSilhouette = 43581,
    kSmooth = 43582,
    kWire = 43583,
    kAutoscale = 43601,
    kViewChange = 43603,
    kPan = 43607,
    kZoomDouble = 43624,
    kZoomHalf = 43625,
    kZoomScale = 43628,
    kSmoothNoWire = 43762,
    kSmoothWire = 43763,
    kThreadNone = 43785,
    kThreadSimple = 43786,
    kThreadSchematic = 43787,
    kThreadDetail = 43788,
    kThreadDetailNoHidden = 43789,
    kShadow = 43796,
};

// In rising order of id. The prompting operations ask for input in the chosen viewport, so they
// cannot go to every viewport at once.
constexpr ZVViewportCommands::Entry kTable[] = {
    {kFlat, N::PartView, true},
    {kHiddenDashed, N::PartView, true},
    {kHiddenRemoved, N::PartView, true},
    {kSilhouette, N::PartView, true},
    {kSmooth, N::PartView, true},
    {kWire, N::PartView, true},
    {kAutoscale, N::PartView, true},
    {kViewChange, N::ModelView, false},
    {kPan, N::PartView, false},
    {kZoomDouble, N::PartView, true},
    {kZoomHalf, N::PartView, true},
    {kZoomScale, N::PartView, false},
    {kSmoothNoWire, N::PartView, true},
    {kSmoothWire, N::PartView, true},
    {kThreadNone, N::PartView, true},
    {kThreadSimple, N::PartView, true},
    {kThreadSchematic, N::PartView, true},
    {kThreadDetail, N::PartView, true},
    {kThreadDetailNoHidden, N::PartView, true},
    {kShadow, N::PartView, true},
};

// The binary search relies on the table's rising order; a row out of place could make other ids
// unfindable too. The search gives the first entry not below the id, so the equality test is
// needed: 43600 lands on kAutoscale (43601) and yields null.
const ZVViewportCommands::Entry* Find(unsigned id) {
    const auto it = std::partition_point(std::begin(kTable), std::end(kTable),
                                         [id](const ZVViewportCommands::Entry& e) { return e.id < id; });
    return it != std::end(kTable) && it->id == id ? &*it : nullptr;
}

// What the command does to one view.
void Apply(unsigned id, ZVPartViewCore& view) {
    switch (id) {
        case kAutoscale:
            view.OnViewAutoscale();
            break;
        case kZoomDouble:
            view.OnViewZoomDouble();
            break;
        case kZoomHalf:
            view.OnViewZoomHalf();
            break;
        case kZoomScale:
            view.OnViewZoomScale();
            break;
        case kPan:
            view.OnViewPan();
            break;
        // The render modes, silhouette, thread and shadow ids all arrive here and the view tells
        // them apart by id. A new part-view id without its own case would also be treated as a
        // render command.
        default:
            (void)view.OnRenderCommand(id);
            break;
    }
}
}  // namespace

std::span<const ZVViewportCommands::Entry> ZVViewportCommands::Table() {
    return kTable;
}

// Withdrawing first lets Install be called again without adding to an earlier registration.
void ZVViewportCommands::Install() {
    Uninstall();
    for (const Entry& e : kTable) ZVPartController::ProvideCommands(e.id, e.id, &OnCommand);
}

void ZVViewportCommands::Uninstall() {
    for (const Entry& e : kTable) ZVPartController::WithdrawCommands(e.id, e.id);
}

void ZVViewportCommands::OnCommand(ZVPartController& controller, unsigned id) {
    // The entry points into the constant table, so the pointer the lambda captures stays valid.
    const Entry* entry = Find(id);
    if (!entry) return;
    (void)controller.Run(id, [&controller, entry] {
        const unsigned command = entry->id;
        // The model-view branch calls OnViewChange without looking at the id, because kViewChange
        // is the only entry that needs a model view. A second such command would need a choice
        // here as Apply makes for part views.
        const int e =
            entry->needs == Needs::ModelView
                ? controller.ApplyToModelViews([](ZVModelViewCore& v) { v.OnViewChange(); }, entry->offerAll)
                : controller.ApplyToPartViews([command](ZVPartViewCore& v) { Apply(command, v); },
                                              entry->offerAll);
        // One choice, one application: an ending event leaves as the prompts' endings do; the
        // part not being the active one simply ends the command.
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        // Only results from EvBackup to EvDeactivate are passed on as events; with any other
        // result, or without a main frame, the command just ends.
        if (frame && e >= EvBackup && e <= EvDeactivate)
            ZVCommandChain::Leave(*frame, command, static_cast<Events>(e));
    });
}
