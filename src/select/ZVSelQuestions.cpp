// Placeholder bodies until this part of the selection is built.
#include "select/ZVGenSel.h"

Events ZVGenSel::SelPartView(const ZVPartDoc&, const char*, ZVPartView*&, bool, bool, int*) {
    return static_cast<Events>(29);
}

Events ZVGenSel::SelectSide(ZVPartDoc&, const char*, const ZVMatrix&, bool&, bool) {
    return static_cast<Events>(29);
}

Events ZVGenSel::SelectSide(ZVPartDoc&, const char*, const ZVCoord&, const ZVCoord&, bool&, bool) {
    return static_cast<Events>(29);
}

Events ZVGenSel::SelectSide(ZVPartDoc&, const char*, const std::vector<ZVCoord>&, const std::vector<ZVCoord>&,
                            bool&) {
    return static_cast<Events>(29);
}

Events ZVGenSel::SelectVector(ZVPartDoc&, const char*, const ZVCoord&, const ZVCoord&, const ZVCoord&,
                              bool&) {
    return static_cast<Events>(29);
}

Events ZVGenSel::SelectVectors(ZVPartDoc&, const char*, const std::vector<ZVCoord>&,
                               const std::vector<ZVCoord>&, int&) {
    return static_cast<Events>(29);
}
