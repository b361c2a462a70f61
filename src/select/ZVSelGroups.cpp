// Placeholder bodies until this part of the selection is built.
#include "select/ZVGenSel.h"

Events ZVGenSel::SelGroup(ZVPartDoc&, const char*, zv_ptr_set<ZVEntity>&, unsigned long,
                          ZVS::SelSetOperation) {
    return static_cast<Events>(29);
}

Events ZVGenSel::SelLevel(ZVPartDoc&, const char*, zv_ptr_set<ZVEntity>&, unsigned long,
                          ZVS::SelSetOperation) {
    return static_cast<Events>(29);
}

int ZVGenSel::SelLevelEnt(ZVPartDoc&, weak_ptr_set<ZVLevel>*, zv_ptr_set<ZVEntity>&, unsigned long,
                          ZVS::SelSetOperation) {
    return 29;
}

Events ZVGenSel::SelPlane(ZVPartDoc&, const char*, zv_ptr_set<ZVEntity>&, unsigned long,
                          ZVS::SelSetOperation) {
    return static_cast<Events>(29);
}

Events ZVGenSel::SelLevels(ZVPartDoc&, const char*, smart_ptr_set<ZVLevel>&, bool, bool, const char*) {
    return static_cast<Events>(29);
}
