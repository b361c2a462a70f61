#pragma once
// The lines of the About box's module list: every module the program is made of or runs on, with its
// version and the file it was loaded from, for support requests. Versions come from what the running
// process can tell: our own version compiled in, the version a library reports at run time (Qt,
// libgsf, zlib), else the version in the real file name of the loaded library (libTKernel.so.7.6.3).
#include <string>
#include <vector>

class ZVModuleList {
public:
    struct Loaded {
        std::string path;  // as the loader names it
        std::string real;  // with symbolic links resolved
    };

    // The shared libraries loaded into the process now (dl_iterate_phdr), the program first.
    static std::vector<Loaded> LoadedModules();

    // The module list: the program, the language texts, the companion modules, the libraries the
    // program runs on, then the names of ZVWinApp::OtherAboutDlls. Each a line of its own.
    static std::vector<std::string> Lines();
    // One line for a module name ("libQt6Core.so.6"): found among `loaded` by file name (a name
    // without a version matches every version of it) with its version and path, or "%-35s not found".
    static std::string LineFor(const std::string& name, const std::vector<Loaded>& loaded,
                               const std::string& runTimeVersion = {});
    // The version at the end of a library file name: "libz.so.1.2.13" -> "1.2.13"; empty without one.
    static std::string VersionInFileName(const std::string& path);
    // Lines joined with "\n", each ending with one (the text the Copy button puts on the clipboard).
    static std::string Text(const std::string& heading, const std::vector<std::string>& lines);
};
