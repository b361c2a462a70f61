#pragma once
// Printing a part from its view: the application's printer (made on first use, kept for the run),
// the print setup before a print or a preview, and the commands Print Setup (57606), Print
// (57607), Print Direct (57608) and Print Preview (57609). A print is one page: the view's scene
// through the print camera, drawn by the display layer's print driver with the printing
// configuration (ZVPrintDriver::s_PrintConfig) that the setup dialog loads.
#include "base/ZVResult.h"
#include "entities/document/ZVCmdUI.h"

#include <string>

class QPrinter;
class ZVPartDoc;
class ZVPartViewWidget;

namespace ZVPartPrinting {

constexpr unsigned kPrintSetup = 57606, kPrint = 57607, kPrintDirect = 57608, kPrintPreview = 57609;

// The application's printer: the system's default printer when there is one.
QPrinter& Printer();
// Whether printing may go on. Not direct: the printer is chosen in the print dialog and the
// setup dialog runs; direct: the printer as set. Sets the view's print camera and size; the
// view's own camera is never changed. False after telling why, or when the user cancelled.
bool SetupPrint(ZVPartViewWidget& view, bool direct);
// Prints one page of the view on the printer; false after telling why not.
bool PrintView(ZVPartViewWidget& view, QPrinter& printer);
// The four commands for the view (the part's active view); false when `id` is none of them.
bool Route(ZVPartViewWidget* view, unsigned id, ZVCmdCode code, ZVCmdUI* ui);
// Printing from the shell on a printer of the system: `printer` a queue name, empty for the
// default printer; the part as ZVPartPrint frames it, with the default configuration. The error
// names a queue that does not exist.
ZVStatus ShellPrint(ZVPartDoc& part, const std::string& file, const std::string& partName,
                    const std::string& printer);

}  // namespace ZVPartPrinting
