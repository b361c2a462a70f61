/*
 * Connects the measuring command ids to their handlers. Install hands the controller class one
 * shared function, Dispatch, for each id in a table, and Dispatch chooses the handler when a
 * command arrives. Uninstall walks the same table to withdraw them.
 */
#include "verify/ZVVerifyCommands.h"

#include "app/commands/ZVDBController.h"

int ZVVerifyCommands::s_verifyPositionMethod = 0;
int ZVVerifyCommands::s_distanceMethod = 0;
int ZVVerifyCommands::s_distanceToEntityMethod = 0;

namespace {
// The handlers' results are dropped, so a command that did not run is not reported from here.
void Dispatch(ZVDBController& controller, unsigned id) {
    switch (id) {
        case ZVVerifyCommands::kVerifyEntity:
            (void)ZVVerifyCommands::VerifyEntity(controller, id);
            break;
        case ZVVerifyCommands::kDistance:
            (void)ZVVerifyCommands::Distance(controller, id);
            break;
        case ZVVerifyCommands::kVerifyPosition:
            (void)ZVVerifyCommands::VerifyPosition(controller, id);
            break;
        case ZVVerifyCommands::kDistanceToEntity:
            (void)ZVVerifyCommands::DistanceToEntity(controller, id);
            break;
        case ZVVerifyCommands::kMinimumDistance:
            (void)ZVVerifyCommands::MinimumDistance(controller, id);
            break;
        // One handler serves these three commands and tells them apart by the id it is given.
        case ZVVerifyCommands::kLength:
        case ZVVerifyCommands::kPanelArea:
        case ZVVerifyCommands::kPanelMoments:
            (void)ZVVerifyCommands::PanelProperties(controller, id);
            break;
        case ZVVerifyCommands::kAngle:
            (void)ZVVerifyCommands::Angle(controller, id);
            break;
        case ZVVerifyCommands::kMassProperties:
            (void)ZVVerifyCommands::MassProperties(controller, id);
            break;
        default:
            break;
    }
}

// This table and the switch in Dispatch must list the same ids: an id found only here would reach
// the default and do nothing, and one found only there would not be registered.
constexpr unsigned kIds[] = {ZVVerifyCommands::kVerifyEntity,    ZVVerifyCommands::kDistance,
                             ZVVerifyCommands::kVerifyPosition,  ZVVerifyCommands::kDistanceToEntity,
                             ZVVerifyCommands::kMinimumDistance, ZVVerifyCommands::kLength,
                             ZVVerifyCommands::kPanelArea,       ZVVerifyCommands::kPanelMoments,
                             ZVVerifyCommands::kAngle,           ZVVerifyCommands::kMassProperties};
}  // namespace

void ZVVerifyCommands::Install() {
    Uninstall();  // twice installed still answers once
    // Each id is its own range of one, so the ids between 41898 and 42405 stay unclaimed.
    for (unsigned id : kIds) ZVDBController::ProvideCommands(id, id, &Dispatch);
}

void ZVVerifyCommands::Uninstall() {
    for (unsigned id : kIds) ZVDBController::WithdrawCommands(id, id);
}
