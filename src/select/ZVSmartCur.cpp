// Placeholder bodies, replaced by the smart cursor.
#include "select/ZVSmartCur.h"

#include "entities/locations/ZVLocation.h"

struct ZVSmartCur::State {};

void ZVSmartCur::Init() {}
void ZVSmartCur::SetTooltip(ZVSmartCurTooltip*) {}
void ZVSmartCur::EnableEnt(bool) {}
bool ZVSmartCur::IsEntEnabled() { return true; }
void ZVSmartCur::EnablePos(bool) {}
bool ZVSmartCur::IsPosEnabled() { return true; }
void ZVSmartCur::EnablePnt(bool) {}
bool ZVSmartCur::IsPntEnabled() { return true; }
void ZVSmartCur::EnableEnd(bool) {}
bool ZVSmartCur::IsEndEnabled() { return true; }
void ZVSmartCur::EnableCtr(bool) {}
bool ZVSmartCur::IsCtrEnabled() { return true; }
void ZVSmartCur::EnableMid(bool) {}
bool ZVSmartCur::IsMidEnabled() { return true; }
void ZVSmartCur::EnableQuad(bool) {}
bool ZVSmartCur::IsQuadEnabled() { return true; }
void ZVSmartCur::EnableX3d(bool) {}
bool ZVSmartCur::IsX3dEnabled() { return false; }
void ZVSmartCur::EnableX2d(bool) {}
bool ZVSmartCur::IsX2dEnabled() { return false; }
void ZVSmartCur::EnableTooltip(bool) {}
bool ZVSmartCur::IsTooltipEnabled() { return true; }
void ZVSmartCur::SetSnap(int) {}
int ZVSmartCur::GetSnap() { return 0x1F; }
void ZVSmartCur::SetSelProx(double) {}
double ZVSmartCur::GetSelProx() { return 0.2; }
void ZVSmartCur::SetToggleKey(unsigned short) {}
unsigned short ZVSmartCur::GetToggleKey() { return 9; }
ZVSmartCur::ZVSmartCur(int, int) : state_(nullptr) {}
ZVSmartCur::~ZVSmartCur() = default;
void ZVSmartCur::Evaluate(unsigned long, zv_ptr_set<ZVEntity>*) {}
void ZVSmartCur::Toggle() {}
bool ZVSmartCur::GetSnapPoint(ZVCoord&) const { return false; }
ZVLocation* ZVSmartCur::MakeLocation() { return nullptr; }
bool ZVSmartCur::GetEntity(int, zv_ptr<ZVEntity>&, ZVDrawInst*&, int*, double*, bool) { return false; }
void ZVSmartCur::Erase(bool) {}
int ZVSmartCur::CandidateCount() const { return 0; }
int ZVSmartCur::CurrentKind() const { return -1; }
const std::string& ZVSmartCur::LastTooltipText() {
    static const std::string none;
    return none;
}
