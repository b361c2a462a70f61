// Placeholder body until the face chain is built.
#include "select/ZVGenSel.h"

Events ZVGenSel::SelChainFace(ZVPartDoc&, const char*, zv_ptr_set<ZVEntity>&, unsigned long,
                              ZVS::SelSetOperation) {
    return static_cast<Events>(29);
}
