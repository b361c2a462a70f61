// Placeholder bodies, replaced by the position input.
#include "select/ZVPosInput.h"

#include "entities/locations/ZVLocation.h"

namespace {
constexpr Events kNotYet = static_cast<Events>(29);
}

Events ZVPosInput::GetPos(ZVPartDoc&, const char*, int&, g_ptr<ZVLocation>&, const char*, ZVAnim*, int,
                          const std::vector<ZVCoord>*, int, ZVPartView**, unsigned long, const char*, bool) {
    return kNotYet;
}
Events ZVPosInput::GetPos(ZVPartDoc&, const char*, int&, ZVCoord&, const char*, ZVAnim*, int,
                          const std::vector<ZVCoord>*, int, ZVPartView**, unsigned long, const char*, bool) {
    return kNotYet;
}
Events ZVPosInput::GetPosMethod(ZVPartDoc&, const char*, int, g_ptr<ZVLocation>&, ZVPartView**, bool, ZVAnim*) {
    return kNotYet;
}
Events ZVPosInput::GetPosMethod(ZVPartDoc&, const char*, int, ZVCoord&, ZVPartView**, bool, ZVAnim*) {
    return kNotYet;
}
Events ZVPosInput::GetPosDetail(ZVPartDoc&, const char*, int&, g_ptr<ZVLocation>&, const char*, const char*,
                                ZVAnim*) {
    return kNotYet;
}
Events ZVPosInput::GetPosAssociated(ZVPartDoc&, const char*, g_ptr<ZVLocation>&, bool, const char*, ZVAnim*) {
    return kNotYet;
}
Events ZVPosInput::GetSmartPos(ZVPartDoc&, int, int, g_ptr<ZVLocation>&, ZVPartView**, bool, ZVAnim*) {
    return kNotYet;
}
Events ZVPosInput::GetPosKeyIn(ZVPartDoc&, g_ptr<ZVLocation>&, ZVPartView**) { return kNotYet; }
Events ZVPosInput::GetSmartPosIntrsct(ZVPartDoc&, int, g_ptr<ZVLocation>&, ZVPartView**, unsigned long) {
    return kNotYet;
}
Events ZVPosInput::GetSmartPosAlongC(ZVPartDoc&, int, g_ptr<ZVLocation>&, ZVPartView**, unsigned long) {
    return kNotYet;
}
Events ZVPosInput::GetPosPolarDelta(ZVPartDoc&, int, g_ptr<ZVLocation>&, ZVPartView**, bool) { return kNotYet; }
void ZVPosInput::ComputeCursorPoint(ZVPartDoc&, bool, ZVSmartCur&, ZVCoord&, ZVAnim*) {}
