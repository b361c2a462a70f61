// A test module that refuses to unload while veto_close is set, and to load while the environment
// names ZV_TEST_VETO_OPEN.
#include "services/zvx.h"

#include <cstdlib>

extern "C" {
__attribute__((visibility("default"))) int veto_close = 1;
}

extern "C" __attribute__((visibility("default"))) int ZVXCanOpenClose(int closing) {
    return closing ? veto_close : std::getenv("ZV_TEST_VETO_OPEN") != nullptr;
}

namespace {
const ZVX_Function kToolbar[] = {{200, 0, nullptr, "VetoRun", 0, "Veto", 0, 0, 0, 0, 1, nullptr}};
}
extern "C" __attribute__((visibility("default")))
const ZVX_module ZVXMODS_Veto = {0, nullptr, 0, nullptr,  0, nullptr, 0,       nullptr, 0,     nullptr,
                                 0, nullptr, 1, kToolbar, 0, nullptr, nullptr, nullptr, "Veto"};

ZVX_MODULE_EXPORTS("ZVXMODS_Veto")
