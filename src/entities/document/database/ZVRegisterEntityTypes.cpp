/*
 * Fills the type registry for the whole model in one call, then connects the core's entity
 * pointers to the model. The core types go in first, then each group of entity types through
 * g_register_types, which takes the classes as template arguments and so needs their full
 * definitions; that is why so many headers are included. The groups run roughly from references
 * and levels through geometry, annotations and drawings up to the database. The resolver is
 * installed last, when the types it may meet are registered.
 */
#include "entities/document/database/ZVRegisterEntityTypes.h"

#include "core/ZVRegisterCoreTypes.h"
#include "core/zv_ptr_base.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/annotations/ZVTarget.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/dimensions/ZVGenericDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVDrawInstAttribMod.h"
#include "entities/drawing/ZVEntityHLR.h"
#include "entities/drawing/ZVDrawInstTrimMod.h"
#include "entities/drawing/ZVSectionGapPoints.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/document/references/ZVOleEntity.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/locations/ZVAlongEntLoc.h"
#include "entities/locations/ZVCenterLoc.h"
#include "entities/locations/ZVDiametralLoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVIntersectLoc.h"
#include "entities/locations/ZVMidpointLoc.h"
#include "entities/locations/ZVRadialLoc.h"
#include "entities/object/ZVCopious.h"
#include "entities/object/ZVEntRef.h"
#include "entities/object/ZVEntRefMatrix.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVLight.h"
#include "entities/planes/ZVPlane2Ent.h"
#include "entities/planes/ZVPlane2LinePt.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/dimensions/ZVCenterLine.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVLdrWitArc.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVText.h"
#include "entities/planes/ZVPlane3P.h"
#include "entities/planes/ZVPlaneEntPt.h"
#include "entities/planes/ZVPlaneEntity.h"
#include "entities/planes/ZVPlaneTangent.h"
#include "entities/planes/ZVVector2E.h"
#include "entities/planes/ZVVector2P.h"
#include "entities/planes/ZVVectorE.h"
#include "entities/solids/ZVArcEdge.h"
#include "entities/solids/ZVEllipseEdge.h"
#include "entities/solids/ZVLineEdge.h"
#include "entities/solids/ZVRenderOptions.h"
#include "entities/solids/ZVShadow.h"
#include "entities/solids/ZVShell.h"
#include "entities/solids/ZVSolid.h"
#include "entities/solids/ZVSplineEdge.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"

void ZVRegisterEntityTypes() {
    // The core lies below the model and cannot name entity types, so its own types are registered
    // by its own function, ahead of everything that builds on them.
    ZVRegisterCoreTypes();
    // Floor by floor; a type's bases come in with it.
    g_register_types<ZVEntRef, ZVEntRefMatrix, ZVIndirectEntRef, ZVCopious>();
    // A new stored type needs both its include above and an entry in one of these lists; including
    // the header alone registers nothing.
    g_register_types<ZVLevel, ZVGroup, ZVComposite>();
    g_register_types<ZVPoint, ZVLine, ZVArc, ZVConic, ZVPolyline, ZVSpline, ZVNURBSpline>();
    g_register_types<ZVEntityLoc, ZVEndEntLoc, ZVMidpointLoc, ZVCenterLoc, ZVAlongEntLoc, ZVRadialLoc,
                     ZVDiametralLoc, ZVIntersectLoc>();
    g_register_types<ZVPlane3P, ZVPlane2Ent, ZVPlane2LinePt, ZVPlaneEntPt, ZVPlaneEntity, ZVPlaneTangent>();
    g_register_types<ZVVectorE, ZVVector2E, ZVVector2P, ZVLight, ZVCPlane, ZVDispView>();
    // ZVSolidFace has no include under its own name and arrives through another header of the
    // list. The same holds for ZVTextureImage, ZVTexture, ZVSectionViewPlane, CEndPoint and
    // CMatch, so dropping a header that looks unrelated can break these lines.
    g_register_types<ZVSolid, ZVSolidFace, ZVLineEdge, ZVArcEdge, ZVEllipseEdge, ZVSplineEdge, ZVShell>();
    g_register_types<ZVTextureImage, ZVTexture, ZVRenderOptions, ZVShadow>();
    g_register_types<ZVText, ZVNote, ZVLdrWit>();
    g_register_types<ZVLabel, ZVSurfaceTexture, ZVTarget>();
    g_register_types<ZVWeldingSymbol, ZVCuttingPlaneLine>();
    g_register_types<ZVDatum, ZVDatumTarget, ZVGeoTol>();
    g_register_types<ZVHatch>();
    g_register_types<ZVDimension, ZVLinearDim, ZVAngularDim, ZVCircularDim, ZVGenericDim, ZVChamferDim, ZVCoordinateDim, ZVBaseLinearDim>();
    // The first three types were already listed with the annotations' texts above; ZVLdrWitArc is
    // the one this call adds. Listing a type again relies on the same property that lets the whole
    // function run more than once.
    g_register_types<ZVText, ZVNote, ZVLdrWit, ZVLdrWitArc>();
    g_register_types<ZVCenterLine, ZVBalloon>();
    g_register_types<ZVLayout, ZVDrawInst, ZVDrawInstAttribMod, ZVDrawInstTrimMod>();
    g_register_types<ZVSectionView, ZVSectionViewPlane>();
    g_register_types<CEndPoint, CMatch>();  // transient: never written, dropped on read
    g_register_types<ZVEntityHLR>();
    g_register_types<ZVDatabase, ZVPartRef>();
    g_register_types<ZVOleEntity>();
    // The core receives the address of the object that Resolver() refers to, not a copy made here,
    // so that object has to live as long as entity pointers are resolved through it.
    zv_ptr_base::set_entity_resolver(&ZVEntRef::Resolver());
}
