#include "dialog/options/ZVFileOptions.h"

#include "dialog/options/ZVExportDlg.h"
#include "doccmd/ZVPartFileCommands.h"

ZVFileDialog::OptionsFunction ZVFileOptions::ForCommand(unsigned commandId) {
    if (commandId == ZVPartFileCommands::kExport)
        return [](ZVFileDialog& dialog) {
            ZVExportDlg options(&dialog);
            (void)options.exec();
        };
    return {};
}
