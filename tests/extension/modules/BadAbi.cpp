// A test module built for another version of the module kit.
#include "services/zvx.h"

extern "C" __attribute__((visibility("default"))) const char* const* ZVXModuleExports(int32_t* abiVersion) {
    static const char* const names[] = {nullptr};
    *abiVersion = ZVX_ABI_VERSION + 98;
    return names;
}
