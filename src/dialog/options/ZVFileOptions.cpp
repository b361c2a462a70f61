/*
 * Picks by command id a function that runs the matching options dialog modally over the file
 * dialog; other ids give an empty one.
 */
#include "dialog/options/ZVFileOptions.h"

#include "app/frame/ZVMainFrameCore.h"
#include "dialog/options/ZVExportDlg.h"
#include "dialog/options/ZVImportOpts.h"
#include "doccmd/ZVPartFileCommands.h"

ZVFileDialog::OptionsFunction ZVFileOptions::ForCommand(unsigned commandId) {
    if (commandId == ZVPartFileCommands::kImport)
        return [](ZVFileDialog& dialog) {
            // The active part is looked up when the function runs, not when it is picked.
            ZVImportOpts options(GetActivePartDoc(), &dialog);
            (void)options.exec();
        };
    if (commandId == ZVPartFileCommands::kExport)
        return [](ZVFileDialog& dialog) {
            ZVExportDlg options(&dialog);
            (void)options.exec();
        };
    return {};
}
