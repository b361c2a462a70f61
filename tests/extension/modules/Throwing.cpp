// A test module whose open function throws: its load must fail and leave nothing behind.
#include "services/zvx.h"

#include <stdexcept>

namespace {
// Throwing is the whole behaviour here: the error escapes the open function, so the caller never
// receives a return value.
ZVX_ENTRY(throwing_open) {
    throw std::runtime_error("cannot open");
}
ZVX_ENTRY(throwing_run) {
    return 1;
}
ZVX_COMMAND(throwing_command, argument) {
    return argument;
}
const ZVX_NamedFunction kOpen = {"throwing_open", nullptr, nullptr, ZVX_OPEN, nullptr, &throwing_open};
const ZVX_NamedFunction kRun = {"ThrowingRun", nullptr, nullptr, 0, nullptr, &throwing_run};
// The open entry stands second, after an ordinary function; its ZVX_OPEN flag, not its place in
// the table, marks it.
const ZVX_NamedFunction* const kNamed[] = {&kRun, &kOpen};
const ZVX_Function kToolbar[] = {{400, 0, &throwing_command, nullptr, 0, "T", 0, 0, 0, 0, 1, nullptr}};
}  // namespace
extern "C" __attribute__((visibility("default"))) const ZVX_module ZVXMODS_Throwing = {
    2, kNamed,  0, nullptr,  0, nullptr, 0,       nullptr, 0,         nullptr,
    0, nullptr, 1, kToolbar, 0, nullptr, nullptr, nullptr, "Throwing"};

ZVX_MODULE_EXPORTS("ZVXMODS_Throwing")
