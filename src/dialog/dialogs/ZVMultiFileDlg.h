#pragma once
// The input of a batch operation over many files: a list of folders whose matching files are all
// taken (with their sub-folders when the box is ticked) and a list of single files. After OK the
// caller processes every file of FileList(); FolderList() holds the folders given while the file
// types match everything ("*.*"), for callers that take folders whole.
//
// Relative entries are taken below the start folder (below the working directory when there is
// none), and the working directory is never changed: the start folder goes to the choosers instead.
// The expansion itself (FilterPatterns, Expand) works without the dialog.
#include "dialog/framework/ZVFileDialog.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class ZVListBoxEditor;
class ZVListBoxFileEditor;

class ZVMultiFileDlg : public QDialog {
public:
    static constexpr unsigned kTemplateId = 30033;
    static constexpr int kFolderListId = 1090, kFileListId = 1184, kSubFoldersId = 1178;
    static constexpr unsigned kFolderTitle = 210, kFileTitle = 211;
    static constexpr int IDOK = 1, IDCANCEL = 2;

    // `value1` and `value2` are kept for the caller; `preview` goes to the file dialog. The title
    // (empty: none of its own), the file types' extension and filter ("description|pattern|...||")
    // and the start folder may be empty.
    ZVMultiFileDlg(int value1, ZVFileDialog::PreviewFunction preview, int value2, const std::string& title,
                   const std::string& extension, const std::string& filter, const std::string& startFolder,
                   QWidget* parent = nullptr);
    ~ZVMultiFileDlg() override;

    // IDOK or IDCANCEL; afterwards FolderList and FileList hold the result.
    int DoModal();
    const std::vector<std::string>& FolderList() const { return folders_; }
    const std::vector<std::string>& FileList() const { return files_; }
    int Value1() const { return value1_; }
    int Value2() const { return value2_; }

    // The sub-folder box (0 or 1).
    int subFolders = 0;

    struct Result {
        std::vector<std::string> folders;
        std::vector<std::string> files;
    };
    // The wildcards of a filter: every second field, each pattern list split at ";", without "*.*"
    // (which takes folders whole) and without empty ones.
    static std::vector<std::string> FilterPatterns(const std::string& filter);
    // With wildcards, every file of each folder entry that matches one of them (case ignored, file
    // names sorted, then the sub-folders' when `subFolders`; a folder reached again through a link
    // is not searched twice); without wildcards, the folder entries themselves. Then each file entry
    // split at ";". Relative entries are taken below `base` (when not empty); empty ones are skipped,
    // and a file found twice is listed once. Folders that cannot be read add nothing.
    static Result Expand(const std::vector<std::string>& folderEntries,
                         const std::vector<std::string>& fileEntries,
                         const std::vector<std::string>& patterns, bool subFolders, const std::string& base);

    // ---- the parts, for tests
    ZVListBoxEditor* FolderEditor() const { return folderEditor_; }
    ZVListBoxFileEditor* FileEditor() const { return fileEditor_; }
    QCheckBox* SubFolderBox() const { return subFolderBox_; }

    void accept() override;

private:
    ZVListBoxEditor* folderEditor_ = nullptr;
    ZVListBoxFileEditor* fileEditor_ = nullptr;
    QCheckBox* subFolderBox_ = nullptr;
    std::vector<std::string> folders_;
    std::vector<std::string> files_;
    std::string title_, extension_, filter_, startFolder_;
    int value1_ = 0, value2_ = 0;
};
