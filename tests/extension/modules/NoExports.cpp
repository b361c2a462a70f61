// A test module without ZVXModuleExports: it loads, but its descriptor is never found.
#include "services/zvx.h"

namespace {
const ZVX_Function kToolbar[] = {{300, 0, nullptr, "Hidden", 0, "Hidden", 0, 0, 0, 0, 1, nullptr}};
}
extern "C" __attribute__((visibility("default"))) const ZVX_module ZVXMODS_NoExports = {
    0, nullptr, 0, nullptr,  0, nullptr, 0,       nullptr, 0,          nullptr,
    0, nullptr, 1, kToolbar, 0, nullptr, nullptr, nullptr, "NoExports"};
