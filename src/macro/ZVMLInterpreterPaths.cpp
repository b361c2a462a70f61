// ZVMLInterpreter's run: the support, user-data and named folders, as the Paths page records them.
// The support and user-data folders, and the named folders "ZVX" and "Languages", decide where
// modules and texts are loaded from: a macro moves them only when somebody says yes, and a run
// without anybody to ask stops there. Other named folders are set as recorded.
#include "macro/detail/ZVMLInterpreterRun.h"
#include "services/ZVHost.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"

#include <cctype>
#include <cstring>

namespace {

// Why the folder cannot become the support (or user-data) folder; "" when it can.
std::string FolderProblem(const std::string& path, bool userData) {
    ZVNamedFolders* folders = ZVWinApp::Folders();
    return folders ? folders->BaseFolderProblem(path, userData) : std::string("no folders are set up");
}

bool SameName(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

bool ZVMLInterpreter::Run::MayMoveLoadFolder(const std::string& what, const std::string& folder) {
    if (!ZVHost::Get().CanAskUser())
        Fail(std::string(keyword_) + ": a macro run without a window does not move the " + what +
             ", which modules and texts load from (to \"" + folder + "\")");
    const std::string question = "A macro moves the " + what + ", which modules and texts load from, to\n" +
                                 folder + "\nDo you want to move it?";
    return ZVWinApp::DoMessageBox(question, ZVMB::YesNo | ZVMB::IconQuestion) == ZVID::Yes;
}

// zv_set_support_path "folder" or zv_set_userdata_path "folder".
void ZVMLInterpreter::Run::DoSetBaseFolder(std::string_view args) {
    ReadArgs(args, 1, 1);
    const std::string folder = Text(0);
    const bool support = std::strcmp(keyword_, "ZV_SET_SUPPORT_PATH") == 0;
    const std::string problem = FolderProblem(folder, !support);
    if (!problem.empty()) Fail(Which(0) + ": \"" + folder + "\" cannot be used: " + problem);
    if (!MayMoveLoadFolder(support ? "support folder" : "user-data folder", folder)) return;
    const int set = support ? ZVWinApp::SetSupportPath(folder) : ZVWinApp::SetUserDataPath(folder);
    if (set == -1) Fail(Which(0) + ": \"" + folder + "\" cannot be used");
}

// zv_set_path "name", "folder".
void ZVMLInterpreter::Run::DoSetNamedFolder(std::string_view args) {
    ReadArgs(args, 2, 2);
    const std::string name = Text(0);
    const std::string folder = Text(1);
    std::string current;
    if (ZVWinApp::GetPath(name, current) == -1) Fail(Which(0) + ": no folder is named \"" + name + "\"");
    if ((SameName(name, "ZVX") || SameName(name, "Languages")) &&
        !MayMoveLoadFolder("folder \"" + name + "\"", folder))
        return;
    if (ZVWinApp::SetPath(name, folder) != 0)
        Fail(std::string(keyword_) + ": the folder could not be stored");
}
