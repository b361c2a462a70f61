/*
 * Composes the text lines that name each module with its version and file path. Lines takes one
 * snapshot of the loaded files and reuses it throughout: the program is its first entry, and
 * LineFor searches it for the libraries, while the language file's line comes from the catalog. A
 * version reported by the running library wins over one read from the resolved file name.
 */
#include "ui/bars/ZVModuleList.h"

#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"

#include <QtGlobal>

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <filesystem>

namespace {

// The name fills 35 columns, so "libz.so.1" gets 26 spaces after it. A longer name pushes the rest
// to the right, and the buffer cuts it at 63 characters.
std::string Padded(const std::string& name) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%-35s", name.c_str());
    return buffer;
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string RealPath(const std::string& path) {
    std::error_code error;
    // The error-code form does not throw for a path that can't be resolved; the path is then
    // returned as given.
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    return error ? path : real.string();
}

// A run-time version a library reports about itself, when it is loaded.
std::string ReportedVersion(const char* library) {
    const std::string name = library;
    if (name == "Qt") return qVersion();
    if (name == "zlib") {
        using Version = const char* (*)();
        // The lookup covers symbols already in the process and loads nothing. When the symbol is
        // absent, the empty result lets the file name decide.
        if (auto version = reinterpret_cast<Version>(dlsym(RTLD_DEFAULT, "zlibVersion"))) return version();
        return {};
    }
    if (name == "libgsf") {
        const auto* major = static_cast<const int*>(dlsym(RTLD_DEFAULT, "libgsf_major_version"));
        const auto* minor = static_cast<const int*>(dlsym(RTLD_DEFAULT, "libgsf_minor_version"));
        const auto* micro = static_cast<const int*>(dlsym(RTLD_DEFAULT, "libgsf_micro_version"));
        if (major && minor && micro)
            return std::to_string(*major) + "." + std::to_string(*minor) + "." + std::to_string(*micro);
    }
    return {};
}

}  // namespace

std::vector<ZVModuleList::Loaded> ZVModuleList::LoadedModules() {
    std::vector<Loaded> modules;
    // The loader reports the program itself under an empty name, which the callback skips, so it
    // is put in first by hand. Lines relies on this when it takes front().
    modules.push_back({"/proc/self/exe", RealPath("/proc/self/exe")});
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& list = *static_cast<std::vector<Loaded>*>(data);
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                list.push_back({info->dlpi_name, RealPath(info->dlpi_name)});
            return 0;
        },
        &modules);
    return modules;
}

std::string ZVModuleList::VersionInFileName(const std::string& path) {
    const std::string name = FileName(path);
    const std::size_t so = name.find(".so.");
    if (so == std::string::npos) return {};
    const std::string version = name.substr(so + 4);
    // Only digits and dots may follow ".so.": "libc.so.6" gives "6", while "Tarvik.so" has no such
    // part and gives nothing.
    if (version.empty() || version.find_first_not_of("0123456789.") != std::string::npos) return {};
    return version;
}

std::string ZVModuleList::LineFor(const std::string& name, const std::vector<Loaded>& loaded,
                                  const std::string& runTimeVersion) {
    for (const Loaded& module : loaded) {
        const std::string file = FileName(module.path);
        // A module matches by the loader's name, by its resolved name, or as a longer version of
        // the wanted name. The added dot lets "libTKernel.so.7.6" match "libTKernel.so.7.6.3" but
        // keeps "libz.so.1" from matching "libz.so.12".
        const bool same = file == name || FileName(module.real) == name ||
                          (file.rfind(name + ".", 0) == 0 && name.find(".so") != std::string::npos);
        if (!same) continue;
        // The resolved name tells more than the link: "libz.so.1" would give "1" where a target
        // "libz.so.1.2.13" gives "1.2.13".
        std::string version = runTimeVersion.empty() ? VersionInFileName(module.real) : runTimeVersion;
        if (version.empty()) return Padded(name) + " no version info  " + module.real;
        char line[1200];
        std::snprintf(line, sizeof line, "%s %-16s %s", Padded(name).c_str(), version.c_str(),
                      module.real.c_str());
        return line;
    }
    return Padded(name) + " not found";
}

std::vector<std::string> ZVModuleList::Lines() {
    const std::vector<Loaded> loaded = LoadedModules();
    std::vector<std::string> lines;

    char version[64];
    // Version 7, 2, 31 with build 5 prints as " 7.2.0031, 0005".
    std::snprintf(version, sizeof version, "%2d.%d.%04d, %04d", ZVWinApp::GetMajorVersion(),
                  ZVWinApp::GetMinorVersion(), ZVWinApp::GetPointVersion(), ZVWinApp::GetBuildNumber());
    lines.push_back(Padded(FileName(loaded.front().real)) + " " + version + " " + loaded.front().real);

    if (const ZVLanguageCatalog* texts = ZVWinApp::Catalog(); texts && !texts->Path().empty()) {
        std::snprintf(version, sizeof version, "%2d.%d.%04d, %04d", texts->Version(0), texts->Version(1),
                      texts->Version(2), texts->Version(3));
        lines.push_back(Padded(ZVLanguageCatalog::kFileName) + " " + version + " " + texts->Path());
    } else {
        lines.push_back(Padded(ZVLanguageCatalog::kFileName) + " not found");
    }

    struct Library {
        const char* name;
        const char* reports;  // who reports its run-time version; null: the file name tells
    };
    static const Library kLibraries[] = {
        {"Tarvik.so", nullptr},           {"VELMORA.so", nullptr},       {"Orlune.so", nullptr},
        {"libQt6Core.so.6", "Qt"},        {"libQt6Gui.so.6", "Qt"},      {"libQt6Widgets.so.6", "Qt"},
        {"libTKernel.so.7.6", nullptr},   {"libTKMath.so.7.6", nullptr}, {"libTKBRep.so.7.6", nullptr},
        {"libTKTopAlgo.so.7.6", nullptr}, {"libTKBO.so.7.6", nullptr},   {"libgsf-1.so.114", "libgsf"},
        {"libglib-2.0.so.0", nullptr},    {"libz.so.1", "zlib"},         {"libstdc++.so.6", nullptr},
        {"libc.so.6", nullptr},           {"libX11.so.6", nullptr},
    };
    // A library that is not loaded still gets its line, ending in "not found". A null reports
    // passes an empty version, so LineFor turns to the file name.
    for (const Library& library : kLibraries)
        lines.push_back(
            LineFor(library.name, loaded, library.reports ? ReportedVersion(library.reports) : ""));
    for (const std::string& other : ZVWinApp::OtherAboutDlls()) lines.push_back(LineFor(other, loaded));
    return lines;
}

std::string ZVModuleList::Text(const std::string& heading, const std::vector<std::string>& lines) {
    std::string text = heading + "\n";
    for (const std::string& line : lines) text += line + "\n";
    return text;
}
