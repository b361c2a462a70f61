// The program with its window: start-up with the splash window and the main window, Qt's event loop,
// then the main window's close and shut-down. Usage: kUsage below.
#include "app/ZVApplication.h"
#include "app/ZVDocumentStartup.h"
#include "select/ZVSelectInput.h"
#include "select/ZVSelectMacroInput.h"
#include "tools/common/ZVToolCommandLine.h"
#include "ui/ZVDocumentWindows.h"
#include "ui/ZVFrameStartup.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZVQtMessageBoxes.h"
#include "verify/ZVVerifyCommands.h"

#include <QApplication>

#include <memory>

namespace {

constexpr const char* kUsage =
    "usage: zolven [FILE]\n"
    "  Starts Zolven with its main window.\n"
    "  FILE   a design file to open\n";

}  // namespace

int main(int argc, char** argv) {
    ZVToolCommandLine line("zolven", kUsage);
    if (!line.Parse(argc, argv, 1, {})) return line.Finish();
    if (line.Words().size() > 1) return line.Wrong("only one file can be opened");

    QApplication qt(argc, argv);
    ZVStartupOptions options;
    options.arguments = line.Words();
    auto boxes = std::make_unique<ZVQtMessageBoxes>();
    ZVQtMessageBoxes* shownBoxes = boxes.get();
    options.messageBoxes = std::move(boxes);

    ZVApplication app(std::move(options));
    ZVFrameStartup frame(app, shownBoxes);
    ZVDocumentStartup documents(app);
    ZVDocumentWindows::Install(app, frame, documents);
    ZVSelectMacroInput::Install(app);  // the macro's input statements wait in the prompts
    ZVSelectInput::Install();  // positions, entities and picks of the parts
    // The measuring commands of the parts.
    ZVVerifyCommands::Install();
    if (!app.InitInstance()) {
        app.Shutdown();
        return 1;
    }
    const int result = QApplication::exec();
    // A quit that did not come through the main window's close still keeps its bars and place.
    if (frame.Frame() && frame.Frame()->isVisible()) frame.Frame()->close();
    app.Shutdown();
    return result;
}
