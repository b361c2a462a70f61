#pragma once
// Keeps the open design files: opens a file (or hands back the one already open on that path,
// since a file is locked by its one open), makes new untitled ones from a template, and saves or
// closes them all. Frames and file dialogs are not part of this.
#include "base/ZVResult.h"

#include <memory>
#include <string>
#include <vector>

class ZVDesignFileDoc;
class ZVPartDoc;

class ZVDFDocTemplate {
public:
    ZVDFDocTemplate();
    ~ZVDFDocTemplate();

    // With a path: the open file of that path, else the file opened (and, with `defaultPart`,
    // its first part opened; a file without parts is then refused). Without a path: a new
    // untitled file with a first part made from `templatePath` (empty: the default template).
    [[nodiscard]] ZVResult<ZVDesignFileDoc*> OpenDesignFile(const std::string& path,
                                                            const std::string& templatePath = {},
                                                            bool defaultPart = true);
    // The open design file whose path names the same file as `path`, or null.
    ZVDesignFileDoc* MatchDocType(const std::string& path) const;
    const std::vector<std::unique_ptr<ZVDesignFileDoc>>& GetDesignFiles() const { return files_; }
    // Saves every modified file that has a path; untitled ones are left (they need a name). The
    // first failure stops and is returned.
    [[nodiscard]] ZVStatus SaveAllModified();
    // Closes every file; unsaved changes are dropped.
    void CloseAllDocuments();
    void RemoveDesignFile(ZVDesignFileDoc* doc);
    // Keeps a design file made elsewhere (a new untitled one); null for null.
    ZVDesignFileDoc* AddNewDesignFile(std::unique_ptr<ZVDesignFileDoc> doc);

private:
    std::vector<std::unique_ptr<ZVDesignFileDoc>> files_;
};
