// The program without a window: runs start-up, shows what it found, optionally records a short
// macro, and shuts down. Usage: kUsage below.
#include "base/ZVBeforeExit.h"
#include "app/startup/ZVApplication.h"
#include "extension/ZVXRegistry.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVMacroText.h"
#include "services/ZVRegisteredPath.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "tools/common/ZVToolCommandLine.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Drives the application object through a whole run from the console: check the arguments, start
// up, print the start-up log and the registered folders, record a few macro lines if asked, shut
// down and print what that added to the log. Bad arguments and a missing file are settled before
// the application is built, so nothing has to be shut down for them. Once InitInstance has run,
// the failed and the successful path both call Shutdown before returning.
constexpr const char* kUsage =
    "usage: zvheadless [--record FILE.zml] [--print FILE | --print-to FILE PRINTER | FILE]\n"
    "  Runs start-up without a window, shows the named folders and shuts down.\n"
    "  --record FILE.zml   records a short macro into the file\n"
    "  --print FILE, -p FILE, --print-to FILE PRINTER, -pt FILE PRINTER, FILE\n"
    "                      what start-up is asked to do with a file\n";

}  // namespace

int main(int argc, char** argv) {
    // Declared first so that it is destroyed last, after app, whichever return is taken.
    const ZVBeforeExit::Guard stopWorkers;  // the hidden-line workers stop before the exit
    ZVToolCommandLine line("zvheadless", kUsage);
    if (!line.Parse(argc, argv, 1, {{"--record", 1}, {"--print", 1, "-p"}, {"--print-to", 2, "-pt"}}))
        return line.Finish();
    // An option counts once however many values it takes: --print-to FILE PRINTER alone gives 1,
    // while FILE --print FILE gives 2 and is refused.
    if (line.Words().size() + line.Has("--print") + line.Has("--print-to") > 1)
        return line.Wrong("only one file can be opened or printed");
    // The file to open or print must be there: a name that finds nothing is said so, and start-up
    // does not run for it.
    std::string file;
    if (!line.Words().empty()) file = line.Words().front();
    if (line.Has("--print")) file = line.Value("--print");
    if (line.Has("--print-to")) file = line.Value("--print-to");
    std::error_code ec;
    // The error_code overloads do not throw, so a path that cannot be examined is refused here
    // like a missing one.
    if (!file.empty() && !std::filesystem::is_regular_file(file, ec)) {
        std::fprintf(stderr, "zvheadless: %s: %s\n", file.c_str(),
                     std::filesystem::exists(file, ec) ? "not a file" : "no such file");
        return 1;
    }
    ZVStartupOptions options;
    const std::string recordTo = line.Value("--record");
    // Rebuilds the arguments from the parsed options, so -pt FILE PRINTER reaches start-up as
    // --print-to, FILE, PRINTER.
    for (const char* option : {"--print", "--print-to"}) {
        if (!line.Has(option)) continue;
        options.arguments.push_back(option);
        for (const std::string& value : line.Values(option)) options.arguments.push_back(value);
    }
    for (const std::string& word : line.Words()) options.arguments.push_back(word);
    auto boxes = std::make_unique<ZVHeadlessMessageBoxes>();
    boxes->SetEcho(true);
    // Ownership passes to options and from there to app. Echo has to be set before this move,
    // which leaves boxes null.
    options.messageBoxes = std::move(boxes);

    ZVApplication app(std::move(options));
    ZVExtensionStartup::AddSteps(app);
    const bool started = app.InitInstance();
    for (const std::string& line : app.Log()) std::printf("%s\n", line.c_str());
    if (!started) {
        app.Shutdown();
        std::printf("start-up stopped\n");
        return 1;
    }

    std::printf("\n%s\nlanguage texts: %s\nsupport folder: %s\nuser-data folder: %s\n",
                ZVWinApp::GetFullProductName().c_str(), app.CatalogPath().c_str(),
                ZVWinApp::GetSupportPath().c_str(), ZVWinApp::GetUserDataPath().c_str());
    for (const ZVRegisteredPath& p : ZVWinApp::Folders()->GetRegisteredPaths()) {
        // Declared inside the loop so that a lookup that leaves it untouched prints blank, not the
        // previous entry's folder.
        std::string folder;
        (void)ZVWinApp::GetPath(p.name, folder);
        std::printf("  %-12s %-20s %s\n", p.name.c_str(), p.displayText.c_str(), folder.c_str());
    }

    if (!recordTo.empty()) {
        ZVMacroRecorder& recorder = *ZVWinApp::Recorder();
        if (const ZVStatus s = recorder.Start(recordTo); !s) {
            std::fprintf(stderr, "%s\n", s.error().message.c_str());
        } else {
            (void)ZVWinApp::MacroWriteDesc(43548);
            (void)ZVWinApp::MacroWrite("$name = \"" + EscapeMacroString("a \"quoted\" name") + "\"\n\n");
            (void)ZVWinApp::MacroWrite("SCALE 1, " + FormatMacroNumber(0.5, 0) + "\n\n");
            recorder.Stop();
            std::printf("\nrecorded %s\n", recordTo.c_str());
        }
    }

    std::printf("\n");
    // Shutdown adds to the same log. With 12 entries here and 15 afterwards, the loop prints
    // entries 12 to 14 and repeats none from start-up.
    const std::size_t before = app.Log().size();
    app.Shutdown();
    for (std::size_t i = before; i < app.Log().size(); ++i) std::printf("%s\n", app.Log()[i].c_str());
    return 0;
}
