// A test translator of DXF and DWG files: the converters the batch translation calls by name
// ("dxfbcvt_import", "dxfbcvt_export" and the "dwg" pair) and the options functions "dxf_options"
// and "dwg_options". Its "files" are text: an import fails for a file that cannot be read or that
// starts with "damaged", and throws (caught at the module's border) for one that starts with
// "throw"; an export writes one line naming the format, and fails where it cannot write.
#include "services/zvx.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

// Calls seen: options, imports, exports; the last path imported and exported.
extern "C" {
__attribute__((visibility("default"))) int dwgdxf_state[3] = {0, 0, 0};
__attribute__((visibility("default"))) char dwgdxf_last_import[1024] = {0};
__attribute__((visibility("default"))) char dwgdxf_last_export[1024] = {0};
}

namespace {

void Keep(char* into, const char* path) {
    std::snprintf(into, 1024, "%s", path ? path : "");
}

int Import(const char* path) {
    ++dwgdxf_state[1];
    Keep(dwgdxf_last_import, path);
    std::FILE* in = path ? std::fopen(path, "rb") : nullptr;
    if (!in) return 2;
    char head[16] = {0};
    const std::size_t got = std::fread(head, 1, sizeof head - 1, in);
    std::fclose(in);
    if (got >= 5 && std::strncmp(head, "throw", 5) == 0) throw std::runtime_error("the reader gave up");
    return got >= 7 && std::strncmp(head, "damaged", 7) == 0 ? 1 : 0;
}

int Export(const char* path, const char* format) {
    ++dwgdxf_state[2];
    Keep(dwgdxf_last_export, path);
    std::FILE* out = path ? std::fopen(path, "wb") : nullptr;
    if (!out) return 1;
    const bool written = std::fprintf(out, "%s export\n", format) > 0;
    return std::fclose(out) == 0 && written ? 0 : 1;
}

// No exception leaves the module.
template <typename F>
int Guarded(const char* name, F call) {
    try {
        return call();
    } catch (const std::exception& e) {
        ZVXReportFailure(name, e.what());
    } catch (...) {
        ZVXReportFailure(name, "an unknown exception");
    }
    return ZVX_FAILED;
}

}  // namespace

// Converters are called by the program with (part, path); the part is the program's and not read here.
extern "C" __attribute__((visibility("default"))) int dxf_import(void*, const char* path) {
    return Guarded("dxfbcvt_import", [&] { return Import(path); });
}
extern "C" __attribute__((visibility("default"))) int dwg_import(void*, const char* path) {
    return Guarded("dwgbcvt_import", [&] { return Import(path); });
}
extern "C" __attribute__((visibility("default"))) int dxf_export(void*, const char* path) {
    return Guarded("dxfbcvt_export", [&] { return Export(path, "dxf"); });
}
extern "C" __attribute__((visibility("default"))) int dwg_export(void*, const char* path) {
    return Guarded("dwgbcvt_export", [&] { return Export(path, "dwg"); });
}
extern "C" __attribute__((visibility("default"))) int dwgdxf_options(int32_t, void*) {
    ++dwgdxf_state[0];
    return 0;
}

namespace {
// Registered under the named-function type (the cast goes through the generic function type).
template <typename F>
ZVX_NamedProc Slot(F function) {
    return reinterpret_cast<ZVX_NamedProc>(reinterpret_cast<void (*)()>(function));
}

#define DWGDXF_NAMED(var, name, kind, function)                              \
    const ZVX_Description var##Description = {name, 0, kind, name, name, 0}; \
    const ZVX_NamedFunction var = {name, nullptr, nullptr, 0, &var##Description, Slot(function)};
DWGDXF_NAMED(kDxfImport, "dxfbcvt_import", ZVX_KIND_CALLED, &dxf_import)
DWGDXF_NAMED(kDxfExport, "dxfbcvt_export", ZVX_KIND_CALLED, &dxf_export)
DWGDXF_NAMED(kDwgImport, "dwgbcvt_import", ZVX_KIND_CALLED, &dwg_import)
DWGDXF_NAMED(kDwgExport, "dwgbcvt_export", ZVX_KIND_CALLED, &dwg_export)
DWGDXF_NAMED(kDxfOptions, "dxf_options", ZVX_KIND_OPTIONS, &dwgdxf_options)
DWGDXF_NAMED(kDwgOptions, "dwg_options", ZVX_KIND_OPTIONS, &dwgdxf_options)
#undef DWGDXF_NAMED
const ZVX_NamedFunction* const kNamed[] = {&kDxfImport, &kDxfExport,  &kDwgImport,
                                           &kDwgExport, &kDxfOptions, &kDwgOptions};
}  // namespace

extern "C" __attribute__((visibility("default")))
const ZVX_module ZVXMODS_DwgDxf = {6, kNamed,  0, nullptr, 0, nullptr, 0,       nullptr, 0,       nullptr,
                                   0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, "dwgdxf"};

ZVX_MODULE_EXPORTS("ZVXMODS_DwgDxf")
