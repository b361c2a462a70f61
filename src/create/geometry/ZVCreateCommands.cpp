/*
 * Switches the command families of the creation layer on and off as one block. Install clears
 * earlier registrations through Uninstall and then calls one family class after another, from
 * geometry through dimensions, sections and symbols to references. Uninstall runs through the same
 * families in the same order. Nothing is stored here and no call returns a result to check, so the
 * two lists are the whole contract: a family has to stand in both of them.
 */
#include "create/geometry/ZVCreateCommands.h"

#include "create/geometry/ZVLineCommands.h"
#include "create/geometry/ZVTanLineCommands.h"
#include "create/geometry/ZVAngleLineCommands.h"
#include "create/geometry/ZVPointCommands.h"
#include "create/geometry/ZVArcCommands.h"
#include "create/geometry/ZVCircleCommands.h"
#include "create/geometry/ZVTanCircleCommands.h"
#include "create/geometry/ZVAutoSegmentCommands.h"
#include "create/geometry/ZVConicCommands.h"
#include "create/geometry/ZVParabolaCommands.h"
#include "create/geometry/ZVEllipseCommands.h"
#include "create/geometry/ZVSplineCommands.h"
#include "create/geometry/ZVNURBSCommands.h"
#include "create/geometry/ZVPolylineCommands.h"
#include "create/geometry/ZVPolygonCommands.h"
#include "create/geometry/ZVMeshCommands.h"
#include "create/geometry/ZVAxisMeshCommands.h"
#include "create/geometry/ZVPlaneCommands.h"
#include "create/geometry/ZVPlaneOffsetCommands.h"
#include "create/geometry/ZVVectorCommands.h"
#include "create/dimensions/ZVLinearDimCommands.h"
#include "create/dimensions/ZVChamferDimCommands.h"
#include "create/dimensions/ZVCircularDimCommands.h"
#include "create/dimensions/ZVEdgeDimCommands.h"
#include "create/dimensions/ZVAngularDimCommands.h"
#include "create/dimensions/ZVReattachCommand.h"
#include "create/dimensions/ZVCenterLineMoves.h"
#include "create/dimensions/ZVCenterLineCommand.h"
#include "create/dimensions/ZVCoordDimCommand.h"
#include "create/sections/ZVSectionViewCommand.h"
#include "create/symbols/ZVTargetCommand.h"
#include "create/symbols/ZVBalloonCommand.h"
#include "create/symbols/ZVDatumCommands.h"
#include "create/symbols/ZVGeoTolCommand.h"
#include "create/symbols/ZVWeldingCommand.h"
#include "create/symbols/ZVSurfaceTextureCommand.h"
#include "create/symbols/ZVNoteCommands.h"
#include "create/symbols/ZVLabelCommand.h"
#include "create/references/ZVGroupCommands.h"
#include "create/sections/ZVHatchCommand.h"
#include "create/references/ZVCreatePartRef.h"
#include "create/references/ZVPartRefCommands.h"
#include "create/symbols/ZVLeaderCommands.h"

// A new family needs its include above, a line here and a line in Uninstall. If the line in
// Uninstall were forgotten, the call that opens this method would pass the family by, and a second
// Install would register it on top of its first registration.
void ZVCreateCommands::Install() {
    // This runs on the first Install too, so the Uninstall of each family has to accept being
    // called before anything of that family was registered.
    Uninstall();  // twice installed still answers once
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
    // The dimension families start here, followed by sections, symbols and references, so the
    // effect of this method reaches further than the geometry commands.
    ZVLinearDimCommands::Install();
    ZVChamferDimCommands::Install();
    ZVCircularDimCommands::Install();
    ZVEdgeDimCommands::Install();
    ZVAngularDimCommands::Install();
    ZVReattachCommand::Install();
    ZVCenterLineMoves::Install();
    ZVCenterLineCommand::Install();
    ZVCoordDimCommand::Install();
    // The order from here on does not strictly follow the folders: the hatch command is included
    // from the sections folder but is registered among the reference commands.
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

// Keeps the order of Install rather than reversing it, so the two lists can be compared line by
// line. It is reached in two ways, as the first step of Install and as a call of its own, and it
// may therefore run when nothing is registered.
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
    // The families outside geometry are withdrawn here as well; leaving one out would keep its
    // commands registered after the layer is switched off.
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
    // The last family in both lists; past this line each family that Install registers has had its
    // Uninstall called.
    ZVCreatePartRef::Uninstall();
}
