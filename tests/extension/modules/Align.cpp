// Two test modules that serve the same named function: AlignA plainly, AlignB in front of it.
#include "services/zvx.h"

namespace {
ZVX_ENTRY(align) {
    return ALIGN_RESULT;
}
const ZVX_NamedFunction kAlign = {"Align", nullptr, nullptr, ALIGN_FLAGS, nullptr, &align};
const ZVX_NamedFunction* const kNamed[] = {&kAlign};
}  // namespace

extern "C" __attribute__((visibility("default")))
const ZVX_module ZVXMODS_Align = {1, kNamed,  0, nullptr, 0, nullptr, 0,       nullptr, 0,      nullptr,
                                  0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, "Align"};

ZVX_MODULE_EXPORTS("ZVXMODS_Align")
