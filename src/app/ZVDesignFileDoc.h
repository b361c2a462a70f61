#pragma once
// One open design file: its compound file, the list of the parts stored in it (the root
// "Contents" record) and the parts open as documents. Parts are opened on demand from their
// sub-storages; a save writes every open part into the file's tree and then the whole file
// beside the old one, renaming it over only when all was written, so a failed save leaves the
// user's file as it was. Backups ("-B") and auto-save versions ("-A") are copies made around that.
#include "base/ZVResult.h"
#include "platform/storage/ZVCompoundFile.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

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
    // reason unless `create` asks for a fresh part in its place.
    [[nodiscard]] ZVResult<ZVPartDoc*> OnOpenPart(const std::string& name, Create create = MustExist);
    // A new part with the next default name, copied from the template design file at
    // `templatePath` when it is not empty (its first part, or `templatePart`).
    [[nodiscard]] ZVResult<ZVPartDoc*> OnNewTemplate(const std::string& templatePath,
                                                     const std::string& templatePart = {});
    // 0 done; -1 new name taken or not a valid name; -2 old name not stored; -4 other failure.
    int OnRenamePart(const std::string& newName, const std::string& oldName);
    // 0 done; -1 not stored; -3 storage failure. An open part is closed first.
    int OnDeletePart(const std::string& name);
    // 0 closed; -1 not open. Unsaved changes of the part are dropped.
    int OnClosePart(const std::string& name);
    // The next default part name: the first number above the last one used that no part has.
    std::string NextPartName();
    // Part names are storage element names: at most 31 characters, none of / \ : ! and not
    // empty; they never name a file-system path.
    static bool IsValidPartName(const std::string& name);

    // ---- saving
    bool IsModified() const;
    void SetModifiedFlag(bool modified = true);
    // Saves over the file's own path, after a backup copy of the previous file when the settings
    // ask for one.
    [[nodiscard]] ZVStatus Save();
    // Saves under another name, which becomes the file's path.
    [[nodiscard]] ZVStatus SaveAs(const std::string& path);
    // Writes a copy; the open file, its path and its modified state stay as they are.
    [[nodiscard]] ZVStatus SaveCopy(const std::string& path);
    // Writes an auto-save version when changes are pending and the settings ask for versions;
    // the path written, empty when none was.
    [[nodiscard]] ZVResult<std::string> AutoSave();
    // Non-fatal problems of the last open, save or backup (a backup not made, variables not
    // stored), one sentence each.
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    explicit ZVDesignFileDoc(std::unique_ptr<ZVCompoundFile> file);
    // Writes the open parts and the parts list into the file's tree; `savePath` and `autoSaving`
    // are told to those who listen before a part saves.
    ZVStatus StoreParts(const std::string& savePath, bool autoSaving);
    void StorePreview();  // the summary thumbnail, from the first open part
    ZVStatus SaveCopy(const std::string& path, bool autoSaving);
    ZVStatus WriteContents();
    void MakeBackup();
    std::unique_ptr<ZVPartDoc> MakePart(const std::string& name);

    std::unique_ptr<ZVCompoundFile> file_;
    std::vector<std::string> partNames_;
    std::map<std::string, std::unique_ptr<ZVPartDoc>> partDocs_;
    std::vector<std::string> warnings_;
    int lastPartNumber_ = 0;
    bool modified_ = false;
    bool partsChanged_ = false;
    bool autoSavePending_ = false;
};
