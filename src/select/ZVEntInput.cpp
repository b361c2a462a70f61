// Placeholder bodies, replaced by the entity input.
#include "select/ZVEntInput.h"

namespace {
constexpr Events kNotYet = static_cast<Events>(29);
}

Events ZVEntInput::GetOneEntity(ZVPartDoc&, const char*, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*,
                                double*, ZVPartView**, ZVCoord*, const char*, ZVAnim*, std::string*,
                                zv_ptr_set<ZVEntity>*, const char*, unsigned long) {
    return kNotYet;
}
Events ZVEntInput::GetTwoEntities(ZVPartDoc&, bool, const char*, const char*, const char*, zv_ptr<ZVEntity>&,
                                  ZVDrawInst*&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*, double*, int*,
                                  double*, ZVPartView**, ZVCoord*, const char*, const char*, ZVAnim*) {
    return kNotYet;
}
Events ZVEntInput::GetPolygon(ZVPartDoc&, const char*, std::vector<ZVCoord>&, ZVPartView**) { return kNotYet; }
Events ZVEntInput::GetWindow(ZVPartDoc&, const char*, const char*, const char*, unsigned long, int,
                             std::vector<ZVCoord>&, ZVPartView**) {
    return kNotYet;
}
Events ZVEntInput::HatchSelection(ZVPartDoc&, zv_ptr_set<ZVEntity>&) { return kNotYet; }
