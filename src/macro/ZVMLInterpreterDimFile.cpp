// ZVMLInterpreter's run: the detail settings sheet's file buttons. LoadDimFile "path" reads a
// `.dim` file into the part's active detail settings, SaveDimFile "path" writes them. Without a
// path a load asks for the file where somebody can choose one (a cancel skips the statement); a
// save without a path, or a run without anybody to ask, stops with the reason.
#include "entities/document/ZVPartDoc.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "services/ZVHost.h"

#include <cstring>

void ZVMLInterpreter::Run::DoDimFile(std::string_view args) {
    ReadArgs(args, 0, 1);
    const bool load = std::strcmp(keyword_, "LOADDIMFILE") == 0;
    std::string path;
    if (Given(0)) {
        path = Text(0);
    } else if (load && ZVHost::Get().CanChooseFiles()) {
        const auto chosen = ZVHost::Get().ChooseFileToRead("", "dim", "Detail settings (*.dim)|*.dim||", "", 0);
        if (!chosen) return;
        path = *chosen;
    } else {
        Fail(std::string(keyword_) + ": no file is named");
    }
    if (path.empty()) Fail(Which(0) + ": the file name is empty");
    const int result = load ? doc_.LoadNewDetailSettings(path.c_str(), true)
                            : doc_.SaveCurrentDetailSettings(path.c_str(), true);
    if (result != 0)
        Fail(std::string(keyword_) + ": the file \"" + path + "\" could not be " + (load ? "read" : "written"));
    doc_.SetModifiedFlag(true);
}
