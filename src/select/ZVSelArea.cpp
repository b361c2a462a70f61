// Placeholder bodies until this part of the selection is built.
#include "select/ZVGenSel.h"

Events ZVGenSel::SelWindow(ZVPartDoc&, const char*, zv_ptr_set<ZVEntity>&, unsigned long,
                           ZVS::SelSetOperation) {
    return static_cast<Events>(29);
}

int ZVGenSel::SelWindowEnt(ZVPartDoc&, int, ZVPartView*, const HPoint*, zv_ptr_set<ZVEntity>&, unsigned long,
                           ZVS::SelSetOperation) {
    return 29;
}

Events ZVGenSel::SelPolygon(ZVPartDoc&, const char*, zv_ptr_set<ZVEntity>&, unsigned long,
                            ZVS::SelSetOperation) {
    return static_cast<Events>(29);
}

int ZVGenSel::SelPolygonEnt(ZVPartDoc&, int, ZVPartView*, int, const HPoint*, zv_ptr_set<ZVEntity>&,
                            unsigned long, ZVS::SelSetOperation) {
    return 29;
}

Events ZVGenSel::SelAllDsp(ZVPartDoc&, const char*, zv_ptr_set<ZVEntity>&, unsigned long,
                           ZVS::SelSetOperation) {
    return static_cast<Events>(29);
}

int ZVGenSel::SelAllEnt(ZVPartDoc&, int, ZVPartView*, zv_ptr_set<ZVEntity>&, unsigned long,
                        ZVS::SelSetOperation) {
    return 29;
}
