#pragma once
// One open design file: its compound file, the list of the parts stored in it (the root
// "Contents" record) and the parts open as documents. Parts are opened on demand from their
// sub-storages; a save writes every open part into the file's tree and then the whole file
// beside the old one, renaming it over only when all was written, so a failed save leaves the
// user's file as it was. Backups ("-B") and auto-save versions ("-A") are copies made around that.
#include "base/ZVResult.h"
#include "platform/storage/ZVCompoundFile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HBaseModel;
class QImage;
class ZVDFDocTemplate;
class ZVPartDoc;

class ZVDesignFileDoc {
public:
    ~ZVDesignFileDoc();
    ZVDesignFileDoc(const ZVDesignFileDoc&) = delete;
    ZVDesignFileDoc& operator=(const ZVDesignFileDoc&) = delete;

    // A new untitled file that lives in memory until its first SaveAs.
    static std::unique_ptr<ZVDesignFileDoc> OnNewDocument();
    // Opens a design file; no part is opened yet. Without `writable` (or when the file cannot be
    // written) the file is open read-only and a save over it is refused. Errors name the file;
    // nothing stays open after one.
    [[nodiscard]] static ZVResult<std::unique_ptr<ZVDesignFileDoc>> OnOpenDocument(const std::string& path,
                                                                                  bool writable = true);

    const std::string& GetPathName() const { return file_->Path(); }
    std::string GetTitle() const;  // the file name, or "Untitled"
    bool IsReadOnly() const { return !file_->IsWritable(); }
    ZVCompoundFile& File() { return *file_; }
    const ZVCompoundFile& File() const { return *file_; }

    // ---- parts
    const std::vector<std::string>& GetPartsList() const { return partNames_; }
    // The open part of that name, or null.
    ZVPartDoc* GetPart(const std::string& name) const;
    std::vector<ZVPartDoc*> GetOpenParts() const;  // in the order of the parts list
    enum Create { MustExist = 0, OpenOrCreate = 1, CreateAnew = 2 };
    // Opens (or returns the open) part. A stored part that cannot be read is refused with the
    // reason unless `create` asks for a fresh part in its place. A `hidden` part is open only so
    // that part references can show it: it closes by itself when the last of them goes.
    [[nodiscard]] ZVResult<ZVPartDoc*> OnOpenPart(const std::string& name, Create create = MustExist,
                                                  bool hidden = false);
    // A new part with the next default name, copied from the template design file at
    // `templatePath` when it is not empty (its first part, or `templatePart`).
    [[nodiscard]] ZVResult<ZVPartDoc*> OnNewTemplate(const std::string& templatePath,
                                                     const std::string& templatePart = {});
    // 0 done; -1 new name taken or not a valid name; -2 old name not stored; -4 other failure.
    // Renames and deletes are written into the file at once, apart from its own save.
    int OnRenamePart(const std::string& newName, const std::string& oldName);
    // 0 done; -1 not stored; -3 storage failure. An open part is closed first.
    int OnDeletePart(const std::string& name);
    // 0 closed; -1 not open; -2 kept open: other open parts show it through part references and
    // the close was not forced, or the user said no to the forced close (message 10459). Unsaved
    // changes of the part are dropped; the references that showed it are suppressed.
    int OnClosePart(const std::string& name, bool force = false);
    // The next default part name: the first number above the last one used that no part has.
    std::string NextPartName();
    // Part names are storage element names: at most 31 characters, none of / \ : ! and not
    // empty; they never name a file-system path.
    static bool IsValidPartName(const std::string& name);
    // One of its open parts asked the host to be closed (ZVHost::RequestClose): it closes as a
    // close through the part tree would, unless the whole file is closing.
    void OnPartAsksToClose(ZVPartDoc& part);

    // ---- more part operations (ZVDesignFileParts.cpp)
    // Reads an open part again from the file, dropping its unsaved changes; the references that
    // showed it show the part read again. 0 done; -1 not stored; -3 not open; 4 the stored part
    // cannot be read (the open part and its references stay as they were).
    int OnReloadPart(const std::string& name);
    // Appends the stored part names; 0.
    int GetPartsList(std::vector<std::string>& names) const;
    // The part the user means: with `showDialog` the host's choice (ZVHost::ChoosePart); otherwise
    // the part-name cursor's part, else the one part of a file that has exactly one, else the host's
    // choice. Empty when nothing was chosen.
    std::string PromptForPartName(bool showDialog) const;
    // The part PromptForPartName names, opened; null when none was named or it does not open.
    ZVPartDoc* OpenDefaultPart();
    // The default name that number `n` gives (the English text "Part%1" without language texts).
    static std::string DefaultPartName(int n);
    // While a shell print runs over a file: the number (from 1) of the stored part the prompt
    // names without asking; 0 when idle. It returns to 0 after the last part.
    static int& PartNameCursor();
    // The prompt for the design file at `path`: number 1's default name when no file is there; the
    // prompt of the file when it is open in `docs`; else of the file opened for the question.
    static std::string PromptForPartName(ZVDFDocTemplate& docs, const std::string& path, bool showDialog);
    // Finds, opens, or (with `create` 1 or 2) makes the design file at `path` and its part
    // `partName` (empty: the one the user or the file names). 0 with `file` and `part` set; 13 the
    // prompt was cancelled; 29 the file is of an older part format and cannot be converted; 36 no
    // part name found; 59 no path and nothing to create; 60 the part is not in the file; 61 the
    // file or the part does not open. The flags tell the caller what to close again: the file
    // (`fileOpened`), the part (`partOpened`), and a converted copy to delete (`converted`).
    // `interactive` shows the messages; otherwise nothing is asked.
    static int GetDocs(ZVDFDocTemplate& docs, std::string& path, std::string& partName, bool interactive,
                       bool& converted, bool& fileOpened, bool& partOpened, ZVDesignFileDoc*& file, ZVPartDoc*& part,
                       int create, bool hidden);
    // A new part: with no path and not `newFile`, in the design file of `active` (the part the
    // user works in; 30 without one); otherwise in the file at `path` through GetDocs, whose codes
    // come back unchanged. `partName` receives the new part's name.
    static int NewPart(ZVDFDocTemplate& docs, ZVPartDoc* active, ZVPartDoc*& part, std::string& path,
                       std::string& partName, bool newFile);

    // ---- the user's side: windows, the save question and closing (ZVDesignFileClose.cpp)
    // The document manager that keeps this file (null for a file kept by none: tools, tests).
    void SetDocTemplate(ZVDFDocTemplate* docs) { docs_ = docs; }
    ZVDFDocTemplate* GetDocTemplate() const { return docs_; }
    // Opens the part and shows it through the document manager's part windows; a part whose window
    // cannot be made is closed again when this opened it (null then).
    ZVPartDoc* OpenPartShown(const std::string& name);
    // A new part with the next default name from `templatePath` (empty: the default template),
    // shown when `activate`.
    [[nodiscard]] ZVResult<ZVPartDoc*> OnNewPart(bool activate, const std::string& templatePath = {});
    // A part closed through its own windows: it goes. When no part of the file is open any more
    // the file closes too and leaves its document manager: true then, and this object is gone.
    bool OnPartClosed(const std::string& name);
    // The save question for the whole file when it is modified: Yes saves (an untitled file asks
    // for a name first), No marks every open part and the file as not modified so that no part asks
    // again, Cancel keeps everything. True when the close may go on.
    bool SaveModified();
    // The picture a save stores as the file's preview (a device-independent bitmap, as
    // StoreThumbnail takes it), asked for once the file's name is settled and before anything is
    // written; empty, or no source: the save draws the first open part itself.
    using PreviewSource = std::function<std::vector<uint8_t>()>;
    // Saves under `path`; an empty path asks for one (the file's own name proposed). With `replace`
    // the path becomes the file's, and `preview` gives its preview, else a copy is written.
    // Failures are told; false then (also for a cancelled prompt). A save that succeeded with
    // warnings (Warnings) tells them, once.
    bool DoSave(const std::string& path, bool replace = true, const PreviewSource& preview = {});
    // Saves over the file's own path; an untitled or read-only file asks for a name.
    bool DoFileSave(const PreviewSource& preview = {});
    void ClearAllModifiedFlags();
    // Closes every open part without force (after the save question); when none stays open the
    // file may go: true. A Cancel or a part that other parts still show keeps it open.
    bool TryCloseDocument();
    // The display set-up of a part about to be shown (ZVDesignFileDisplay.cpp): its display model,
    // which the views include, with the part drawn into it, the smart cursor's marker segments, the
    // construction plane, grid, snap and lights. Once per part; kept until the part closes. False
    // when the display model cannot be made.
    bool PostNewOpenInit(ZVPartDoc& part);
    // Replaces the preview picture of the file (a device-independent bitmap) and writes it to the
    // file at once when the file has a name and may be written; nothing else of the file changes.
    [[nodiscard]] ZVStatus StoreThumbnail(const std::vector<uint8_t>& dib);

    // ---- the preview picture (ZVDesignFilePreview.cpp)
    // The preview stored in the design file at `path`, for file dialogs and the desktop's
    // thumbnails. The file is only read. Errors say why: no design file, no preview in it, or a
    // stored picture that is damaged or of a kind not read (only uncompressed 24- and 32-bit).
    [[nodiscard]] static ZVResult<QImage> LoadBitmapFromDesignFile(const std::string& path);
    // A device-independent bitmap (header and pixels, no file header) as a picture, every size and
    // offset checked against the bytes; `what` names it in errors.
    [[nodiscard]] static ZVResult<QImage> ImageFromDib(const std::vector<uint8_t>& dib,
                                                       const std::string& what);

    // ---- saving
    // A part that no view shows gets its preview drawn on a save only up to this many entities.
    static constexpr std::size_t kPreviewEntityLimit = 50'000;
    bool IsModified() const;
    void SetModifiedFlag(bool modified = true);
    // Saves over the file's own path, after a backup copy of the previous file when the settings
    // ask for one. The file is written once, with its preview: `preview` when given, else the
    // picture of the first open part.
    [[nodiscard]] ZVStatus Save(const std::vector<uint8_t>& preview = {});
    // Saves under another name, which becomes the file's path; the preview as Save stores it.
    [[nodiscard]] ZVStatus SaveAs(const std::string& path, const std::vector<uint8_t>& preview = {});
    // Writes a copy; the open file, its path and its modified state stay as they are.
    [[nodiscard]] ZVStatus SaveCopy(const std::string& path);
    // Writes an auto-save version when changes are pending and the settings ask for versions;
    // the path written, empty when none was. A failure keeps the changes pending for the next try.
    [[nodiscard]] ZVResult<std::string> AutoSave();
    // Non-fatal problems of the last open, save or backup (a backup not made, variables not
    // stored), one sentence each.
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    explicit ZVDesignFileDoc(std::unique_ptr<ZVCompoundFile> file);
    // Writes the open parts and the parts list into the file's tree; `savePath` and `autoSaving`
    // are told to those who listen before a part saves.
    ZVStatus StoreParts(const std::string& savePath, bool autoSaving);
    // The summary thumbnail: `preview`, else drawn from the first open part.
    void StorePreview(const std::vector<uint8_t>& preview = {});
    ZVStatus SaveCopy(const std::string& path, bool autoSaving);
    ZVStatus WriteContents();
    // A rename or delete of a stored part reaches the file on disk at once (a file with a path that
    // may be written); a failure is kept as a warning and the next save writes it. True when the
    // file on disk now holds the change.
    bool CommitPartsList();
    // After a rename or delete: commits it, and marks the file modified only when that failed.
    void NotePartsListChange();
    void MakeBackup();
    std::unique_ptr<ZVPartDoc> MakePart(const std::string& name, bool hidden = false);
    // Takes the open part out of the map and closes it; its references are suppressed.
    void CloseOpenPart(const std::string& name);
    std::vector<std::string>::iterator FindStored(const std::string& name);

    std::unique_ptr<ZVCompoundFile> file_;
    std::vector<std::string> partNames_;
    std::map<std::string, std::unique_ptr<ZVPartDoc>> partDocs_;
    std::vector<std::string> warnings_;
    int lastPartNumber_ = 0;
    bool modified_ = false;
    bool partsChanged_ = false;
    bool autoSavePending_ = false;
    // Each open part's change count (ZVPartDoc::ChangeCount) as the last auto-save copy holds it.
    std::map<std::string, std::uint64_t> autoSavedChanges_;
    bool closingAll_ = false;  // the destructor runs: parts asking to be closed are left alone
    ZVDFDocTemplate* docs_ = nullptr;
    // The display models of the parts shown (PostNewOpenInit), by part; they go before their part.
    std::map<const ZVPartDoc*, std::unique_ptr<HBaseModel>> displays_;
    void ReleaseDisplay(ZVPartDoc& part);
};
