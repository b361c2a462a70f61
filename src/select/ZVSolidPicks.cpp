// Placeholder bodies until the solid picks are built.
#include "select/ZVSolidPicks.h"

Events SelectPlanarSolidFaceAndGetMatrix(ZVPartDoc&, ZVMatrix&) {
    return static_cast<Events>(29);
}

bool GetNeighborFaces(ZVSolidFace*, smart_ptr_set<ZVSolidFace>&) {
    return false;
}
