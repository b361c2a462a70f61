// The program without a window: runs start-up, shows what it found, optionally records a short
// macro, and shuts down. Usage: zvheadless [--record file.zml] [file to open]
#include "app/ZVApplication.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVMacroText.h"
#include "services/ZVRegisteredPath.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    ZVStartupOptions options;
    std::string recordTo;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--record" && i + 1 < argc) {
            recordTo = argv[++i];
        } else {
            options.arguments.push_back(a);
        }
    }
    auto boxes = std::make_unique<ZVHeadlessMessageBoxes>();
    boxes->SetEcho(true);
    options.messageBoxes = std::move(boxes);

    ZVApplication app(std::move(options));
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
    const std::size_t before = app.Log().size();
    app.Shutdown();
    for (std::size_t i = before; i < app.Log().size(); ++i) std::printf("%s\n", app.Log()[i].c_str());
    return 0;
}
