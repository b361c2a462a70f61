// The program with its window: start-up with the splash window and the main window, Qt's event loop,
// then the main window's close and shut-down. Usage: kUsage below.
#include "base/ZVBeforeExit.h"
#include "app/startup/ZVApplication.h"
#include "app/documents/ZVDocumentStartup.h"
#include "app/documents/ZVFileCommands.h"
#include "dialog/dialogs/ZVDataDisplayDialog.h"
#include "tools/common/ZVToolCommandLine.h"
#include "ui/ZVFrameStartup.h"
#include "dialog/framework/ZVInterfaceFonts.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZVModalScope.h"
#include "ui/ZVPartPrinting.h"
#include "ui/ZVProgramStartup.h"
#include "ui/ZVQtMessageBoxes.h"

#include <QApplication>

#include <memory>
#include <optional>

namespace {

constexpr const char* kUsage =
    "usage: zolven [FILE]\n"
    "       zolven --print FILE | --print-to FILE PRINTER\n"
    "  Starts Zolven with its main window.\n"
    "  FILE   a design file to open\n"
    "  --print, --print-to: prints every part of FILE and ends, without a window: 0 when all\n"
    "         printed, 1 after naming the parts that did not. PRINTER \"pdf:FOLDER\" writes\n"
    "         FOLDER/<file>-<part>.pdf.\n";

// The measuring commands' reports in their dialog over the main window, counted as a modal dialog
// of the window, with the program's help pages.
class WindowDataDisplay final : public ZVDataDisplayView {
public:
    WindowDataDisplay(ZVMainFrame* window, ZVFileCommands* commands)
        : dialogs_(window, ZVInterfaceFonts::fontMonospaced(), [commands](unsigned topic) {
              if (commands) commands->ShowHelp(topic);
          }) {}
    int DoModal(ZVDataDisplay& display) override {
        ZVModalScope modal;
        return dialogs_.DoModal(display);
    }

private:
    ZVDataDisplayDialogView dialogs_;
};

}  // namespace

int main(int argc, char** argv) {
    const ZVBeforeExit::Guard stopWorkers;  // the hidden-line workers stop before the exit
    ZVToolCommandLine line("zolven", kUsage);
    if (!line.Parse(argc, argv, 1, {{"--print", 1}, {"--print-to", 2}})) return line.Finish();
    if (line.Words().size() > 1) return line.Wrong("only one file can be opened");
    const bool print = line.Has("--print") || line.Has("--print-to");
    if (print && (!line.Words().empty() || (line.Has("--print") && line.Has("--print-to"))))
        return line.Wrong("printing takes one file and nothing else");

    QApplication qt(argc, argv);
    ZVStartupOptions options;
    options.arguments = line.Words();
    if (line.Has("--print")) options.arguments = {"--print", line.Value("--print")};
    if (line.Has("--print-to"))
        options.arguments = {"--print-to", line.Values("--print-to")[0], line.Values("--print-to")[1]};
    auto boxes = std::make_unique<ZVQtMessageBoxes>();
    ZVQtMessageBoxes* shownBoxes = boxes.get();
    options.messageBoxes = std::move(boxes);

    ZVApplication app(std::move(options));
    ZVFrameStartup frame(app, shownBoxes);
    ZVDocumentStartup documents(app);
    // The windows, every command's dialog, the input and every layer's commands.
    ZVProgramStartup::Install(app, frame, documents);
    documents.SetShellPrinter(&ZVPartPrinting::ShellPrint);  // the system's printers
    if (!app.InitInstance()) {
        app.Shutdown();
        return 1;
    }
    if (const std::optional<int> printed = documents.ShellPrintStatus()) {
        app.Shutdown();
        return *printed;
    }
    WindowDataDisplay dataDisplay(frame.Frame(), documents.Commands());
    ZVDataDisplay::SetView(&dataDisplay);
    const int result = QApplication::exec();
    ZVDataDisplay::SetView(nullptr);
    // A quit that did not come through the main window's close still keeps its bars and place.
    if (frame.Frame() && frame.Frame()->isVisible()) frame.Frame()->close();
    app.Shutdown();
    return result;
}
