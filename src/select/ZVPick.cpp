// Placeholder bodies, replaced by the pick services.
#include "select/ZVPick.h"

void SetPickSelectability(unsigned long, bool) {}
void RestorePickSelectability(unsigned long) {}
ZVDrawInst* ActivePickDrawInst(ZVPartDoc&, unsigned long) { return nullptr; }
bool ResolvePickedEntity(zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, bool, ZVDrawInst*, zv_ptr_set<ZVEntity>*,
                         zv_ptr_set<ZVEntity>*, ZVPartView*, const ZVCoord*, ZVMask*) {
    return false;
}
bool AcceptPickCandidate(const zv_ptr<ZVEntity>&, ZVDrawInst*, zv_ptr_set<ZVEntity>*, zv_ptr_set<ZVEntity>*,
                         ZVMask*) {
    return false;
}
int CollectHoopsSelection(zv_ptr_set<ZVEntity>&, ZVPartDoc*, const std::vector<ZVGPickHit>&, unsigned long, bool,
                          ZVDrawInst*, ZVS::SelSetOperation, ZVMask*) {
    return 0;
}
int FindEnt(ZVPartDoc&, ZVPartView* view, const ZVCoord&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*,
            double*, zv_ptr_set<ZVEntity>*) {
    return view ? 33 : 54;
}
int ApplySelSetOperation(zv_ptr_set<ZVEntity>&, const zv_ptr_set<ZVEntity>&, ZVS::SelSetOperation, bool, bool, bool) {
    return 0;
}
void HighlightEntities(zv_ptr_set<ZVEntity>&, bool, bool, bool) {}
void UnhighlightEntities(zv_ptr_set<ZVEntity>&, bool, bool, bool) {}
void WarnNoEntityFound() {}
