/*
 * Keeps two parallel lists, the rows shown and the values stored under "Paths", both filled by
 * Load with the support folder first, the user-data folder second and the named folders after
 * them. EditFolder can change settings while the page is still open, which is why Load takes the
 * stored values beforehand and Cancel writes them back. Apply sets every row and builds the macro
 * lines that Record returns.
 */
#include "app/frame/ZVPathsModel.h"

#include "services/ZVMacroText.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"

namespace {

// Why the folder cannot become the support (or user-data) folder; "" when it can.
std::string FolderProblem(const std::string& path, bool userData) {
    ZVNamedFolders* folders = ZVWinApp::Folders();
    return folders ? folders->BaseFolderProblem(path, userData) : std::string("no folders are set up");
}

constexpr const char* kSection = "Paths";
// Read back when "Paths" holds no value of that name: no folder can be named so.
constexpr const char* kAbsent = "\x1f";

std::string Quoted(const std::string& text) {
    return "\"" + EscapeMacroString(text) + "\"";
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The lookup's status is dropped, so `folder` stays empty unless GetPath fills it.
std::string Resolved(const std::string& name) {
    std::string folder;
    (void)ZVWinApp::GetPath(name, folder);
    return folder;
}

}  // namespace

void ZVPathsModel::Load() {
    rows.clear();
    stored_.clear();
    recorded_.clear();
    rows.push_back({ZVWinApp::LoadString(kSupportLabel), "", ZVWinApp::GetSupportPath(), ""});
    rows.push_back({ZVWinApp::LoadString(kUserDataLabel), "", ZVWinApp::GetUserDataPath(), ""});
    stored_.push_back({"Support", std::nullopt});
    stored_.push_back({"UserData", std::nullopt});
    if (ZVNamedFolders* folders = ZVWinApp::Folders())
        for (const ZVRegisteredPath& path : folders->GetRegisteredPaths()) {
            rows.push_back({path.displayText, path.name, Resolved(path.name), ""});
            stored_.push_back({path.name, std::nullopt});
        }
    // The baseline for recording: Apply compares rows 0 and 1 with it, since EditFolder may
    // already have put the new folder into effect.
    for (Row& row : rows) row.opening = row.folder;
    for (Stored& s : stored_) {
        // Reading with the marker as default tells an absent setting from one stored as an empty
        // text.
        const std::string value = ZVWinApp::GetSetting(kSection, s.key.c_str(), kAbsent);
        if (value != kAbsent) s.value = value;
    }
}

void ZVPathsModel::RefreshNamed() {
    for (std::size_t i = 2; i < rows.size(); ++i) rows[i].folder = Resolved(rows[i].name);
}

bool ZVPathsModel::EditFolder(std::size_t row, const std::string& text) {
    refusal.clear();
    if (row >= rows.size()) return false;
    if (row >= 2 || text == rows[row].opening) {
        rows[row].folder = text;
        return true;
    }
    // Checked before anything is applied, so that a refused folder leaves every setting as it was.
    refusal = FolderProblem(text, row == 1);
    if (!refusal.empty()) return false;
    // A new support folder takes the user-data folder shown in row 1 with it. That one goes first,
    // so its refusal returns before the support folder is touched.
    if (row == 0 && ZVWinApp::SetUserDataPath(rows[1].folder) == -1) {
        refusal = "the user-data folder \"" + rows[1].folder + "\" cannot be kept: " +
                  FolderProblem(rows[1].folder, true);
        return false;
    }
    // Named rows the user edited are kept first; the others keep their settings, so that a relative
    // one follows the new base folder.
    for (std::size_t i = 2; i < rows.size(); ++i)
        if (rows[i].folder != Resolved(rows[i].name)) (void)ZVWinApp::SetPath(rows[i].name, rows[i].folder);
    const int set = row == 0 ? ZVWinApp::SetSupportPath(text) : ZVWinApp::SetUserDataPath(text);
    if (set == -1) {
        refusal = FolderProblem(text, row == 1);
        return false;
    }
    rows[row].folder = text;
    // Read back after the support folder has changed, and before the named rows are resolved
    // again.
    if (row == 0) rows[1].folder = ZVWinApp::GetUserDataPath();
    RefreshNamed();
    return true;
}

bool ZVPathsModel::Apply() {
    recorded_.clear();
    // Folders of blanks alone count as empty, and fewer than two rows means that Load has not run.
    if (rows.size() < 2 || Trimmed(rows[0].folder).empty() || Trimmed(rows[1].folder).empty()) return false;
    recorded_.push_back(std::string("// ") + kCaption);
    (void)ZVWinApp::SetSupportPath(rows[0].folder);
    if (rows[0].folder != rows[0].opening)
        recorded_.push_back("zv_set_support_path " + Quoted(rows[0].folder));
    (void)ZVWinApp::SetUserDataPath(rows[1].folder);
    if (rows[1].folder != rows[1].opening)
        recorded_.push_back("zv_set_userdata_path " + Quoted(rows[1].folder));
    for (std::size_t i = 2; i < rows.size(); ++i) {
        // Compared before SetPath: afterwards the name would already resolve to the new folder and
        // no line would be recorded.
        if (rows[i].folder != Resolved(rows[i].name))
            recorded_.push_back("zv_set_path " + Quoted(rows[i].name) + ", " + Quoted(rows[i].folder));
        (void)ZVWinApp::SetPath(rows[i].name, rows[i].folder);
    }
    recorded_.push_back("");
    return true;
}

void ZVPathsModel::Cancel() {
    for (const Stored& s : stored_) {
        // With the marker as default, a value equal to a folder's usual default is still written;
        // Load never keeps the marker itself as a value.
        if (s.value)
            (void)ZVWinApp::PutSetting(kSection, s.key.c_str(), *s.value, std::string(kAbsent));
        else
            (void)ZVWinApp::DeleteSetting(kSection, s.key.c_str());
    }
}
