#pragma once
// Picks that hand the solid modeller's bodies, faces and edges to the solids commands, the face
// questions of the selection code (the faces under a point, at an edge, around a face) and the
// planar-face question.
//
// The picks take program entities with the entity prompt or the general selection, under a
// selection mask made from the modeller type asked for, and give the modeller entities behind them.
// A modeller failure is shown to the user with the operation's name and counts as "found nothing":
// the caller's outputs are then left as they were.
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_base.h"
#include "entities/object/ZVS.h"
#include "modeller/bodies/ZVModellerEntityList.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/ZVModellerShape.h"
#include "platform/objstore/ptr_set_base.h"

class ZVEntity;
class ZVPartDoc;
class ZVPartView;
class ZVSolid;
class ZVSolidFace;

// The modeller type filters of the picks: the modeller's own body, face and edge types, and two of
// this program's (an open body such as a sheet, and any body, open or closed).
namespace ZVSolidPick {
inline constexpr int BODY_TYPE = 1;
inline constexpr int FACE_TYPE = 2;
inline constexpr int EDGE_TYPE = 3;
inline constexpr int kOpenBody = 32000;
inline constexpr int kAnyBody = 32001;
}  // namespace ZVSolidPick

// ---- one modeller entity. 0 with the entity in `out`, else the ending event of the prompt (14
// after message 4973 when the pick has no modeller entity; 29 without a document). With `modify`
// the solid of the picked entity is marked dirty (not in a drawing layout).
Events SelectOneEntity(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out,
                       unsigned long flags, bool modify);
Events SelectOneEntity(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out,
                       zv_ptr<ZVEntity>& picked, unsigned long flags, bool modify);
// Also the pick point, moved onto the body along the view for faces and bodies.
Events SelectOneEntity(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out, ZVCoord* point,
                       unsigned long flags, bool modify);
// The listed modeller entities cannot be picked.
Events SelectOneEntityExcept(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out,
                             const ZVModellerEntityList& except, unsigned long flags, bool modify);
Events SelectOneEntityExcept(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out,
                             const ZVModellerEntityList& except, zv_ptr<ZVEntity>& picked,
                             unsigned long flags, bool modify);
// Only the listed modeller entities can be picked.
Events SelectOneEntityFrom(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out,
                           const ZVModellerEntityList& from, unsigned long flags, bool modify);
Events SelectOneEntityFrom(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out,
                           const ZVModellerEntityList& from, zv_ptr<ZVEntity>& picked, unsigned long flags,
                           bool modify);

// ---- many modeller entities, through the general selection. 0 with the entities added to `out`
// (each once); else the ending event (14 after message 4974, `out` emptied, when a selected entity
// has no modeller entity). Entities of the drafting add-on are shown and left out. `picked`, when
// given, receives the program entities taken.
Events SelectManyEntities(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerEntityList& out,
                          unsigned long flags, bool modify);
Events SelectManyEntities(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerEntityList& out,
                          smart_ptr_set<ZVEntity>& picked, unsigned long flags, bool modify);
Events SelectManyEntitiesExcept(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerEntityList& out,
                                const ZVModellerEntityList& except, unsigned long flags, bool modify);
Events SelectManyEntitiesExcept(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerEntityList& out,
                                const ZVModellerEntityList& except, smart_ptr_set<ZVEntity>& picked,
                                unsigned long flags, bool modify);
Events SelectManyEntitiesFrom(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerEntityList& out,
                              const ZVModellerEntityList& from, unsigned long flags, bool modify);
Events SelectManyEntitiesFrom(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerEntityList& out,
                              const ZVModellerEntityList& from, smart_ptr_set<ZVEntity>& picked,
                              unsigned long flags, bool modify);

// ---- the face questions
// Moves `point` onto the entity along `direction` (with `useView`, into the screen of the active
// view, written back to `direction`): a ray from 2R back (R = max(1000, |point|)) so that it starts
// outside any body near the point. The point stays where the ray misses. Always 0.
Events GetCoordOnBody(const ZVModellerShape& entity, ZVCoord& point, ZVCoord& direction, bool useView);
// The faces of the solid under a point of the view, nearest first: true with them in `out`
// (emptied first); false with `out` untouched when no face lies there.
bool PickSolidFaces(ZVSolid* solid, ZVPartView* view, const ZVCoord& point, smart_ptr_set<ZVSolidFace>& out);
// The faces that meet at the edge behind an edge curve of a solid: true with them in `out`; false
// with `out` untouched for a curve that shows no edge of a solid.
bool GetEdgeFaces(ZVEntity* edgeCurve, smart_ptr_set<ZVSolidFace>& out);
// The faces that border a face (never the face itself): true with them in `out`; false when there
// are none (`out` emptied) or the face has no modeller face or the modeller fails (`out` untouched).
bool GetNeighborFaces(ZVSolidFace* face, smart_ptr_set<ZVSolidFace>& out);

// The modeller entity behind a program entity: a solid's body, a face's modeller face, the edge
// behind an edge curve of a solid; null for anything else.
ZVModellerShape ModellerEntityOf(const ZVEntity* entity);

// The world matrix of a planar face's plane: origin at the frame's centroid, x along its x axis,
// z along its normal, taken through the picked entity's own placement.
ZVMatrix PlanarFaceWorldMatrix(const ZVModellerFaces::PlaneFrame& frame, const zv_ptr<ZVEntity>& picked);

// A planar face of a solid, picked by the user: its plane as a matrix (origin at the face's
// centroid, z along its outward normal). 0, else the ending event (29 after message 3568 for a
// pick that is not a planar solid face, or after the modeller's report); `matrix` changes only on 0.
Events SelectPlanarSolidFaceAndGetMatrix(ZVPartDoc& doc, ZVMatrix& matrix);
