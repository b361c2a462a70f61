#pragma once
// Parts moved through part files: chosen entities and levels written into a part of a design file
// (the part-file export, copy and cut), a part of a design file opened for reading (the import and
// paste), and the clipboard part file that copy, cut and paste share. The commands that call these
// ask and tell the user; these only do the work and say what went wrong.
#include "base/ZVResult.h"

#include <memory>
#include <string>
#include <vector>

class ZVDesignFileDoc;
class ZVEntity;
class ZVLevel;
class ZVMatrix;
class ZVPartDoc;

class ZVPartFiles {
public:
    // What happens to the exported objects in their own part: 0 they stay, 1 they are deleted once
    // the file is written; 2 and 3 they are deleted and a reference to the written part takes
    // their place on the active level, its path absolute (2) or relative to this part's design
    // file when that has a path (3).
    enum Mode { Copy = 0, Move = 1, Reference = 2, RelativeReference = 3 };

    // Writes copies of the objects, moved by `matrix`, into part `partName` of the design file at
    // `path` (made when missing; an empty name: the file's one part, else a new part), replacing
    // what that part held, with this part's units. The file is written whole under a temporary
    // name and renamed over the old one, so a failure leaves it as it was. Move deletes the objects
    // here (those that refuse stay) only after the file was written. Errors: 29 the target part is
    // `source`; the file's own errors when it cannot be opened or written.
    [[nodiscard]] static ZVStatus ExportEntities(ZVPartDoc& source, const std::vector<ZVEntity*>& entities,
                                                 const std::vector<ZVLevel*>& levels, const std::string& path,
                                                 const std::string& partName, const ZVMatrix& matrix,
                                                 int mode);

    // A part of a design file opened for reading only; the file closes with the object.
    struct OpenedPart {
        std::unique_ptr<ZVDesignFileDoc> file;
        ZVPartDoc* part = nullptr;
        OpenedPart();
        OpenedPart(OpenedPart&&) noexcept;
        OpenedPart& operator=(OpenedPart&&) noexcept;
        ~OpenedPart();
    };
    // The part `partName` (empty: the file's first part) of the design file at `path`. A file
    // that is not a design file, is damaged or holds no such part gives the reason.
    [[nodiscard]] static ZVResult<OpenedPart> OpenPart(const std::string& path,
                                                       const std::string& partName = {});

    // ---- the clipboard part file
    // The file copy, cut and paste share: "ccp_temp.zvd" in a folder of this user's alone,
    // "zolven" in $XDG_RUNTIME_DIR, else in the user's cache folder ($XDG_CACHE_HOME, else
    // ~/.cache). With `create` the folder is made (mode 0700); a folder that is a symbolic link,
    // not ours, or open to others is refused (one of ours open to others is closed first). A
    // symbolic link or anything but a regular file at the file's place is refused.
    [[nodiscard]] static ZVResult<std::string> ClipboardPath(bool create);
    // Copy and cut: the objects written into the clipboard file (the old one deleted first), which
    // ends readable by this user alone (0600).
    [[nodiscard]] static ZVStatus WriteClipboard(ZVPartDoc& source, const std::vector<ZVEntity*>& entities,
                                                 const std::vector<ZVLevel*>& levels, const ZVMatrix& matrix,
                                                 int mode);
    static constexpr const char* kClipboardName = "ccp_temp.zvd";
    // Set by copy and cut each time they come to write the clipboard, written or not; paste is
    // offered only then. For the run of the program: an older run's file is not offered.
    static inline bool s_clipboardWritten = false;
};
