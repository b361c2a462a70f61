// A stand-in extension module for the commands served by modules, built as "Dorvane" (functions
// without an argument) and as "dwgdxf" (functions given the part). Each function counts its calls
// and keeps the argument it was given; the module counts its loads; "Merge" throws.
#include "services/zvx.h"

#include <stdexcept>

#define STUB_CAT2(a, b) a##_##b
#define STUB_CAT(a, b) STUB_CAT2(a, b)
#define STUB_STATE(what) STUB_CAT(STUB_MODULE, what)
#define STUB_TEXT2(a) #a
#define STUB_TEXT(a) STUB_TEXT2(a)

extern "C" {
// Calls of the served functions, loads of the module, the last argument.
__attribute__((visibility("default"))) int STUB_STATE(calls) = 0;
__attribute__((visibility("default"))) int STUB_STATE(loads) = 0;
__attribute__((visibility("default"))) void* STUB_STATE(argument) = nullptr;
}

namespace {

int Open() {
    ++STUB_STATE(loads);
    return 0;
}
#ifdef STUB_DOCUMENT
int Served(void* part) {
    ++STUB_STATE(calls);
    STUB_STATE(argument) = part;
    return 0;
}
int Throws(void*) {
    throw std::runtime_error("the stand-in module gave up");
}
#else
int Served() {
    ++STUB_STATE(calls);
    return 0;
}
int Throws() {
    throw std::runtime_error("the stand-in module gave up");
}
#endif

template <typename F>
ZVX_NamedProc Slot(F function) {
    return reinterpret_cast<ZVX_NamedProc>(reinterpret_cast<void (*)()>(function));
}

const ZVX_NamedFunction kOpen = {"stub_open", nullptr, nullptr, ZVX_OPEN, nullptr, Slot(&Open)};
#ifdef STUB_DOCUMENT
const ZVX_NamedFunction kServed = {"dxf_import", nullptr, nullptr, 0, nullptr, Slot(&Served)};
const ZVX_NamedFunction kThrows = {"dwg_import", nullptr, nullptr, 0, nullptr, Slot(&Throws)};
#else
const ZVX_NamedFunction kServed = {"Align", nullptr, nullptr, 0, nullptr, Slot(&Served)};
const ZVX_NamedFunction kThrows = {"Merge", nullptr, nullptr, 0, nullptr, Slot(&Throws)};
#endif
const ZVX_NamedFunction* const kNamed[] = {&kServed, &kThrows, &kOpen};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ZVX_module ZVXMODS_Stub = {
    3, kNamed, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr,
    nullptr, STUB_TEXT(STUB_MODULE)};

ZVX_MODULE_EXPORTS("ZVXMODS_Stub")
