// A test translator: STEP import and export entries, the converters the batch translation calls by
// name, and its options function "step_options".
#include "services/zvx.h"

// Calls seen: step_options, stepbcvt_import, stepbcvt_export; the direction and parent window the
// last step_options call was given (0 import, 1 export).
extern "C" {
__attribute__((visibility("default"))) int step_state[3] = {0, 0, 0};
__attribute__((visibility("default"))) int32_t step_options_direction = -1;
__attribute__((visibility("default"))) void* step_options_parent = nullptr;
}

// The options function is called by the program with arguments (its kind says so): the direction
// and the window to open its dialog over. It is registered under the named-function type.
extern "C" __attribute__((visibility("default"))) int step_options(int32_t direction, void* parent) {
    ++step_state[0];
    step_options_direction = direction;
    step_options_parent = parent;
    return 0;
}

namespace {
ZVX_ENTRY(step_import) {
    return ++step_state[1], 0;
}
ZVX_ENTRY(step_export) {
    return ++step_state[2], 0;
}
ZVX_COMMAND(step_command, argument) {
    return argument;
}

const ZVX_Description kOptions = {"step_options", 0, ZVX_KIND_OPTIONS, "step_options", "STEP options", 0};
const ZVX_Description kImport = {"stepbcvt_import", 0, ZVX_KIND_CALLED, "stepbcvt_import", "STEP import", 0};
const ZVX_Description kExport = {"stepbcvt_export", 0, ZVX_KIND_CALLED, "stepbcvt_export", "STEP export", 0};
// Registered under the named-function type (the cast goes through the generic function type).
const ZVX_NamedProc kOptionsProc =
    reinterpret_cast<ZVX_NamedProc>(reinterpret_cast<void (*)()>(&step_options));
const ZVX_NamedFunction kOptionsFn = {"step_options", nullptr, nullptr, 0, &kOptions, kOptionsProc};
const ZVX_NamedFunction kImportFn = {"stepbcvt_import", nullptr, nullptr, 0, &kImport, &step_import};
const ZVX_NamedFunction kExportFn = {"stepbcvt_export", nullptr, nullptr, 0, &kExport, &step_export};
const ZVX_NamedFunction* const kNamed[] = {&kOptionsFn, &kImportFn, &kExportFn};
const ZVX_Function kImports[] = {{90, 0, &step_command, nullptr, 0, "STEP", 0, 0, 0, 0, 1, nullptr}};
const ZVX_Function kExports[] = {{91, 0, &step_command, nullptr, 0, "STEP", 0, 0, 0, 0, 2, nullptr}};
}  // namespace

extern "C" __attribute__((visibility("default")))
const ZVX_module ZVXMODS_Step = {3, kNamed,   0, nullptr, 0, nullptr, 0,       nullptr, 1,       kImports,
                                 1, kExports, 0, nullptr, 0, nullptr, nullptr, nullptr, "ZVStep"};

ZVX_MODULE_EXPORTS("ZVXMODS_Step")
