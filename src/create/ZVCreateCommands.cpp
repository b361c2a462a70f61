/*
 * Switches the creation commands on and off as one set by calling Install or Uninstall on 43
 * command classes in turn. It holds no state and knows no command ids itself: each class decides
 * what its call does. ZVLineCommands, for instance, hands its ids and one handler to
 * zv_create::Provide, which registers them with the database controllers, and its Uninstall
 * withdraws the same ids. Install begins with a full Uninstall, so the two lists must name the
 * same classes for a repeated Install to start from nothing.
 */
#include "create/ZVCreateCommands.h"

#include "create/ZVLineCommands.h"
#include "create/ZVTanLineCommands.h"
#include "create/ZVAngleLineCommands.h"
#include "create/ZVPointCommands.h"
#include "create/ZVArcCommands.h"
#include "create/ZVCircleCommands.h"
#include "create/ZVTanCircleCommands.h"
#include "create/ZVAutoSegmentCommands.h"
#include "create/ZVConicCommands.h"
#include "create/ZVParabolaCommands.h"
#include "create/ZVEllipseCommands.h"
#include "create/ZVSplineCommands.h"
#include "create/ZVNURBSCommands.h"
#include "create/ZVPolylineCommands.h"
#include "create/ZVPolygonCommands.h"
#include "create/ZVMeshCommands.h"
#include "create/ZVAxisMeshCommands.h"
#include "create/ZVPlaneCommands.h"
#include "create/ZVPlaneOffsetCommands.h"
#include "create/ZVVectorCommands.h"
#include "create/ZVLinearDimCommands.h"
#include "create/ZVChamferDimCommands.h"
#include "create/ZVCircularDimCommands.h"
#include "create/ZVEdgeDimCommands.h"
#include "create/ZVAngularDimCommands.h"
#include "create/ZVReattachCommand.h"
#include "create/ZVCenterLineMoves.h"
#include "create/ZVCenterLineCommand.h"
#include "create/ZVCoordDimCommand.h"
#include "create/ZVSectionViewCommand.h"
#include "create/ZVTargetCommand.h"
#include "create/ZVBalloonCommand.h"
#include "create/ZVDatumCommands.h"
#include "create/ZVGeoTolCommand.h"
#include "create/ZVWeldingCommand.h"
#include "create/ZVSurfaceTextureCommand.h"
#include "create/ZVNoteCommands.h"
#include "create/ZVLabelCommand.h"
#include "create/ZVGroupCommands.h"
#include "create/ZVHatchCommand.h"
#include "create/ZVCreatePartRef.h"
#include "create/ZVPartRefCommands.h"
#include "create/ZVLeaderCommands.h"

// Works in two passes: the first withdraws the whole set, the second registers it class by class.
// On the very first call nothing has been registered yet, so each class's Uninstall has to cope
// with running before its own Install. The calls hand back no result that is looked at here, so
// the second pass runs through to the end of the list.
void ZVCreateCommands::Install() {
    Uninstall();  // twice installed still answers once
    // A class added to this list needs its Uninstall added below as well. Otherwise the
    // withdrawing pass above would skip it, and a second Install would register its ids on top of
    // the first registration.
    ZVLineCommands::Install();
    ZVTanLineCommands::Install();
    ZVAngleLineCommands::Install();
    ZVPointCommands::Install();
    ZVArcCommands::Install();
    ZVCircleCommands::Install();
    ZVTanCircleCommands::Install();
    ZVAutoSegmentCommands::Install();
    ZVConicCommands::Install();
    ZVParabolaCommands::Install();
    ZVEllipseCommands::Install();
    ZVSplineCommands::Install();
    ZVNURBSCommands::Install();
    ZVPolylineCommands::Install();
    ZVPolygonCommands::Install();
    ZVMeshCommands::Install();
    ZVAxisMeshCommands::Install();
    ZVPlaneCommands::Install();
    ZVPlaneOffsetCommands::Install();
    ZVVectorCommands::Install();
    ZVLinearDimCommands::Install();
    ZVChamferDimCommands::Install();
    ZVCircularDimCommands::Install();
    ZVEdgeDimCommands::Install();
    ZVAngularDimCommands::Install();
    ZVReattachCommand::Install();
    ZVCenterLineMoves::Install();
    ZVCenterLineCommand::Install();
    ZVCoordDimCommand::Install();
    ZVSectionViewCommand::Install();
    ZVTargetCommand::Install();
    ZVBalloonCommand::Install();
    ZVGeoTolCommand::Install();
    ZVWeldingCommand::Install();
    ZVDatumCommands::Install();
    ZVSurfaceTextureCommand::Install();
    ZVNoteCommands::Install();
    ZVLabelCommand::Install();
    ZVLeaderCommands::Install();
    ZVGroupCommands::Install();
    ZVHatchCommand::Install();
    ZVPartRefCommands::Install();
    ZVCreatePartRef::Install();
}

// Takes the classes in the same order as Install, not in reverse, so no class may count on a later
// one still being registered while it withdraws. It serves both as the public way to switch the
// set off and as the first pass of Install, which is why it has to leave things ready for
// registering again.
void ZVCreateCommands::Uninstall() {
    ZVLineCommands::Uninstall();
    ZVTanLineCommands::Uninstall();
    ZVAngleLineCommands::Uninstall();
    ZVPointCommands::Uninstall();
    ZVArcCommands::Uninstall();
    ZVCircleCommands::Uninstall();
    ZVTanCircleCommands::Uninstall();
    ZVAutoSegmentCommands::Uninstall();
    ZVConicCommands::Uninstall();
    ZVParabolaCommands::Uninstall();
    ZVEllipseCommands::Uninstall();
    ZVSplineCommands::Uninstall();
    ZVNURBSCommands::Uninstall();
    ZVPolylineCommands::Uninstall();
    ZVPolygonCommands::Uninstall();
    ZVMeshCommands::Uninstall();
    ZVAxisMeshCommands::Uninstall();
    ZVPlaneCommands::Uninstall();
    ZVPlaneOffsetCommands::Uninstall();
    ZVVectorCommands::Uninstall();
    ZVLinearDimCommands::Uninstall();
    ZVChamferDimCommands::Uninstall();
    ZVCircularDimCommands::Uninstall();
    ZVEdgeDimCommands::Uninstall();
    ZVAngularDimCommands::Uninstall();
    ZVReattachCommand::Uninstall();
    ZVCenterLineMoves::Uninstall();
    ZVCenterLineCommand::Uninstall();
    ZVCoordDimCommand::Uninstall();
    ZVSectionViewCommand::Uninstall();
    ZVTargetCommand::Uninstall();
    ZVBalloonCommand::Uninstall();
    ZVGeoTolCommand::Uninstall();
    ZVWeldingCommand::Uninstall();
    ZVDatumCommands::Uninstall();
    ZVSurfaceTextureCommand::Uninstall();
    ZVNoteCommands::Uninstall();
    ZVLabelCommand::Uninstall();
    ZVLeaderCommands::Uninstall();
    ZVGroupCommands::Uninstall();
    ZVHatchCommand::Uninstall();
    ZVPartRefCommands::Uninstall();
    ZVCreatePartRef::Uninstall();
}
