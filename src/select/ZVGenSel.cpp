// Placeholder bodies until this part of the selection is built.
#include "select/ZVGenSel.h"

Events ZVGenSel::GenSel(ZVPartDoc&, const char*, zv_ptr_set<ZVEntity>&, unsigned long, unsigned long,
                        weak_ptr_set<ZVLevel>*) {
    return static_cast<Events>(29);
}

Events ZVGenSel::GenSelMethod(ZVPartDoc&, const char*, int, zv_ptr_set<ZVEntity>&, unsigned long,
                              weak_ptr_set<ZVLevel>*) {
    return static_cast<Events>(29);
}

int ZVGenSel::SelMethod(ZVPartDoc&, int, int, ZVPartView*, zv_ptr_set<ZVEntity>&, const std::vector<ZVCoord>*,
                        unsigned long, weak_ptr_set<ZVLevel>*) {
    return 29;
}

Events ZVGenSel::SelFunction(ZVPartDoc&, const char*, int, zv_ptr_set<ZVEntity>&, unsigned long,
                             ZVS::SelSetOperation) {
    return static_cast<Events>(29);
}

Events ZVGenSel::SelSmart(ZVPartDoc&, const char*, const char*, const char*, unsigned long, unsigned long,
                          zv_ptr_set<ZVEntity>&, unsigned long) {
    return static_cast<Events>(29);
}

Events ZVGenSel::SelSingle(ZVPartDoc&, const char*, zv_ptr_set<ZVEntity>&, unsigned long,
                           ZVS::SelSetOperation) {
    return static_cast<Events>(29);
}

Events ZVGenSel::SelSingleGroup(ZVPartDoc&, zv_ptr<ZVEntity>&, zv_ptr_set<ZVEntity>&, unsigned long,
                                ZVS::SelSetOperation) {
    return static_cast<Events>(29);
}
