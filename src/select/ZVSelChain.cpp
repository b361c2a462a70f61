// Placeholder bodies until this part of the selection is built.
#include "select/ZVGenSel.h"

Events ZVGenSel::SelChain(ZVPartDoc&, const char*, zv_ptr_set<ZVEntity>&, unsigned long,
                          ZVS::SelSetOperation) {
    return static_cast<Events>(29);
}

int ZVGenSel::SelChainEnt(ZVPartDoc&, ZVPartView*, const ZVCoord&, double, double, zv_ptr_set<ZVEntity>&,
                          unsigned long, ZVS::SelSetOperation) {
    return 29;
}

Events ZVGenSel::QuickChain(ZVPartDoc&, const zv_ptr<ZVEntity>&, bool, zv_ptr_set<ZVEntity>&, unsigned long) {
    return static_cast<Events>(29);
}
