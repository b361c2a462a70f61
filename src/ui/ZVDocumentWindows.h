#pragma once
// What the documents need of the screen, joined at start-up: the file dialog of the file prompts,
// the part chooser of a design file of several parts, the question for a referenced part that
// cannot be loaded, the browser that shows help pages, and the
// main window's opening by path (recent files, dropped files, workspaces) through the document manager.
class ZVApplication;
class ZVDocumentStartup;
class ZVFrameStartup;
struct ZVFilePromptRequest;

#include <string>

namespace ZVDocumentWindows {
// Adds the joining to the main frame's step; `frame` and `docs` were made for `app` before.
void Install(ZVApplication& app, ZVFrameStartup& frame, ZVDocumentStartup& docs);
// The program's file dialog for a prompt; design files opened show their stored preview.
bool PromptWithDialog(const ZVFilePromptRequest& request, std::string& chosen);
// The question for a referenced part that cannot be loaded (the load-failed dialog): 1 with the new
// path and relative flag the user gave, 3 abort (only when offered), 5 ignore.
int AskLoadFailedWithDialog(const std::string& userPath, bool offerAbort, std::string& newPath, bool& relative);
// "Design files (*.zvd)|*.zvd|All files (*.*)|*.*||" -> "Design files (*.zvd);;All files (*.*)", each
// name given the patterns it filters when it does not name them itself.
std::string QtNameFilters(const std::string& filter);
}  // namespace ZVDocumentWindows
