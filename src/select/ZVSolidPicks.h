#pragma once
// Picks that hand the solid modeller's bodies, faces and edges to the solids commands, and the
// planar-face question.
#include "core/ZVMatrix.h"
#include "entities/object/ZVS.h"
#include "platform/objstore/ptr_set_base.h"

class ZVPartDoc;
class ZVSolidFace;

// A planar face of a solid, picked by the user: its plane as a matrix (origin at the face's
// centroid, z along its outward normal). 0, else the ending event; `matrix` changes only on 0.
Events SelectPlanarSolidFaceAndGetMatrix(ZVPartDoc& doc, ZVMatrix& matrix);

// The faces that border a face (never the face itself). False when the modeller fails.
bool GetNeighborFaces(ZVSolidFace* face, smart_ptr_set<ZVSolidFace>& out);
