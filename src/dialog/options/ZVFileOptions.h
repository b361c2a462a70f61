#pragma once
// The Options button of the file dialog a command shows: the command's own options dialog, by the
// command id the file prompt carries (the part-file import's and export's; nothing for other
// commands).
#include "dialog/framework/ZVFileDialog.h"

namespace ZVFileOptions {
ZVFileDialog::OptionsFunction ForCommand(unsigned commandId);
}  // namespace ZVFileOptions
