/*
 * Copies chosen objects of a part into a part of a design file, opens such a part for reading, and
 * keeps the clipboard file that is written the same way. ExportEntities does the main work in a
 * strict order: open or make the file, empty and fill the target part, save, close, and only then
 * delete the originals and place a reference. WriteClipboard gets its path from ClipboardPath,
 * removes the old file and hands over to ExportEntities. Failures come back as a status with a
 * text; no message is shown here.
 */
#include "app/documents/ZVPartFiles.h"

#include "app/documents/ZVDesignFileDoc.h"
#include "base/ZVResultCode.h"
#include "core/ZVMatrix.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/document/ZVPartTransfer.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Gives the refusals made here one common code. Errors from opening, saving or copying keep their
// own codes and do not pass through this.
ZVError Refused(const std::string& what) {
    return ZVError{kZVInvalid, what};
}

// A preview of one white pixel: the clipboard file is never shown in a file dialog, and drawing a
// large copied part only to store its picture would cost more than the copy.
std::vector<std::uint8_t> BlankPreview() {
    // 40 bytes of bitmap header and 4 bytes for the single 32-bit pixel.
    std::vector<std::uint8_t> dib(44, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        // Stores the low byte first, as the bitmap header needs on any machine: 40 becomes the
        // bytes 28 00 00 00 in hexadecimal.
        for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(0, 40);  // header size
    put32(4, 1);   // width
    put32(8, 1);   // height
    dib[12] = 1;   // planes
    dib[14] = 32;  // bits per pixel
    put32(20, 4);  // image size
    for (std::size_t i = 40; i < 44; ++i) dib[i] = 0xFF;
    return dib;
}

// A private folder: made with 0700 when missing; refused when it is a link, not a folder, or
// another user's; one of ours that others may enter is closed to them.
ZVStatus PrivateFolder(const std::string& folder, bool create) {
    struct stat st {};
    // lstat looks at the entry itself. With stat, a link to a folder would look like a folder and
    // pass the test below.
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT || !create)
            return Refused("the clipboard folder \"" + folder + "\" does not exist");
        // EEXIST is accepted because another process may have made the folder since the first
        // lstat. The second lstat then reads whatever is there, so the checks below apply to it as
        // well.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return Refused("cannot make the clipboard folder \"" + folder + "\": " + std::strerror(errno));
        if (::lstat(folder.c_str(), &st) != 0)
            return Refused("cannot read the clipboard folder \"" + folder + "\": " + std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        return Refused("the clipboard folder \"" + folder + "\" is not a folder");
    if (st.st_uid != ::geteuid())
        return Refused("the clipboard folder \"" + folder + "\" belongs to another user");
    // The mask 077 picks the rights of group and others: 0755 leaves 055 and the folder is set to
    // 0700, while 0700 leaves 0 and nothing is done.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return Refused("the clipboard folder \"" + folder + "\" is open to other users");
    return {};
}

}  // namespace

// These members are defined here because the header only declares ZVDesignFileDoc, and unique_ptr
// needs the complete type to delete it.
ZVPartFiles::OpenedPart::OpenedPart() = default;
ZVPartFiles::OpenedPart::OpenedPart(OpenedPart&&) noexcept = default;
// Taking over the new file closes the one held before. The other object's part pointer is cleared
// so that it does not point into a file it no longer holds.
ZVPartFiles::OpenedPart& ZVPartFiles::OpenedPart::operator=(OpenedPart&& other) noexcept {
    file = std::move(other.file);
    part = std::exchange(other.part, nullptr);
    return *this;
}
ZVPartFiles::OpenedPart::~OpenedPart() = default;

ZVStatus ZVPartFiles::ExportEntities(ZVPartDoc& source, const std::vector<ZVEntity*>& entities,
                                     const std::vector<ZVLevel*>& levels, const std::string& path,
                                     const std::string& partName, const ZVMatrix& matrix, int mode) {
    if (path.empty()) return Refused("no file name to export to");
    std::unique_ptr<ZVDesignFileDoc> file;
    struct stat st {};
    // This one answer is used three times: to open or create the file, to test for an export into
    // the source itself, and to choose between Save and SaveAs.
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        auto opened = ZVDesignFileDoc::OnOpenDocument(path, true);
        if (!opened.ok()) return opened.error();
        file = std::move(opened).value();
        // Opening can succeed on a file that cannot be written, so this is tested before any
        // copying is done.
        if (file->IsReadOnly()) return Refused("\"" + path + "\" cannot be written");
    } else {
        file = ZVDesignFileDoc::OnNewDocument();
    }
    std::string name = partName;
    if (name.empty())
        name = file->GetPartsList().size() == 1 ? file->GetPartsList().front() : file->NextPartName();
    // The test needs the final name, so it follows the choice of name. It must come before the
    // target is emptied, or the stored part would be replaced by just the selection.
    if (const ZVDesignFileDoc* own = source.GetParentDoc();
        own && exists && own->GetPathName() == file->GetPathName() && source.GetPartName() == name)
        return ZVError{29, "a part cannot be exported into itself"};
    auto part = file->OnOpenPart(name, ZVDesignFileDoc::OpenOrCreate);
    if (!part.ok()) return part.error();
    ZVPartDoc& target = **part;
    ZVDatabase* from = source.GetDatabase();
    ZVDatabase* to = target.GetDatabase();
    if (!from || !to) return Refused("the part has no database");

    // The units are settled before the target is emptied; nothing reaches the file unless the
    // whole copy is made.
    (void)to->SetUnits(from->GetUnits());
    (void)to->SetUnitScale(from->GetUnitScale());
    to->DeleteAllObjects();
    // On failure the function returns without saving, and the changed target is dropped together
    // with the file object.
    if (const int r = ZVPartTransfer::CopySelection(source, target, entities, levels, matrix); r != 0)
        return ZVError{r, "the part cannot take the copies"};
    target.SetModifiedFlag(true);
    const ZVStatus saved = exists ? file->Save(BlankPreview()) : file->SaveAs(path, BlankPreview());
    if (!saved) return saved;
    // Written and closed: a reference placed below opens the file as any other.
    const std::string full = file->GetPathName() + "#" + name;
    // The full name is put together first because it reads the path from this object. The target
    // part and its database were reached through the file too, and are not used after this.
    file.reset();

    // The objects leave their part only once their copies are safely written.
    if (mode == Move || mode == Reference || mode == RelativeReference) {
        // Null entries and ghosts are left out, so the calls below get only live objects.
        std::vector<ZVLevel*> gone;
        for (ZVLevel* l : levels)
            if (l && !l->is_ghost()) gone.push_back(l);
        std::vector<ZVEntity*> goneEntities;
        for (ZVEntity* e : entities)
            if (e && !e->is_ghost()) goneEntities.push_back(e);
        if (from) {
            // The database is told while all the objects still exist; they are forgotten
            // afterwards.
            from->OnDeleteAny(gone);
            from->OnDeleteAny(goneEntities);
        }
        // The ghost test is repeated because an object may have gone since the lists were made,
        // for example along with another one forgotten before it.
        for (ZVLevel* l : gone)
            if (!l->is_ghost()) g_forget(l);
        for (ZVEntity* e : goneEntities)
            if (!e->is_ghost()) g_forget(e);
    }
    // In their place, a reference to the part written, placed where they were.
    if (mode == Reference || mode == RelativeReference) {
        // The copies were moved by the matrix, so the reference needs its inverse to show them at
        // the old place: a shift of 10 along x is undone by one of -10. The matrix must therefore
        // be invertible for these modes.
        ZVMatrix back = matrix;
        back.Invert();
        auto* ref = source.GetGDoc().create<ZVPartRef>(nullptr, ZVEntityAttrib(), back, std::string(), name);
        std::string relative;
        const ZVDesignFileDoc* own = source.GetParentDoc();
        // The absolute path is used in the relative mode too when the source has no design file or
        // no relative path can be built.
        if (mode == RelativeReference && own &&
            ZVPartRef::BuildRelativePath(own->GetPathName(), full, relative)) {
            ref->SetReferencedPart(relative, true);
        } else {
            ref->SetReferencedPart(full, false);
        }
        ZVLevel* level = source.GetActiveLevel(true);
        // The reference already exists in the source's store at this point, so it is taken out
        // again before the error is returned.
        if (!level) {
            g_forget(ref);
            return Refused("the part has no level for the reference");
        }
        // The result of the load that follows is dropped: the export counts as done even if the
        // reference cannot load its part yet.
        level->add_entity(ref);
        (void)ref->QuietLoadRefPart();
    }
    return {};
}

ZVResult<ZVPartFiles::OpenedPart> ZVPartFiles::OpenPart(const std::string& path,
                                                        const std::string& partName) {
    auto opened = ZVDesignFileDoc::OnOpenDocument(path, false);
    if (!opened.ok()) return opened.error();
    OpenedPart out;
    out.file = std::move(opened).value();
    const std::vector<std::string>& names = out.file->GetPartsList();
    // Tested before front() is called below, which is undefined on an empty list.
    if (names.empty()) return Refused("\"" + path + "\" holds no part");
    auto part = out.file->OnOpenPart(partName.empty() ? names.front() : partName, ZVDesignFileDoc::MustExist);
    if (!part.ok()) return part.error();
    // The pointer stays good when the result is moved out, since moving the unique_ptr does not
    // move the file object. On the error returns above, the local object closes the file.
    out.part = *part;
    return out;
}

ZVResult<std::string> ZVPartFiles::ClipboardPath(bool create) {
    std::string base;
    // A variable counts only when it holds an absolute path; otherwise the next one is tried. With
    // /run/user/1000 the result is /run/user/1000/zolven/ccp_temp.zvd.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        base = runtime;
    } else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') {
        base = cache;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        base = std::string(home) + "/.cache";
        // The result can be ignored: the folder usually exists, and if it could not be made,
        // making the subfolder fails and is reported there.
        if (create) (void)::mkdir(base.c_str(), 0700);
    } else {
        return Refused("no folder of this user's for the clipboard");
    }
    const std::string folder = base + "/zolven";
    if (ZVStatus ok = PrivateFolder(folder, create); !ok) return ok.error();
    const std::string path = folder + "/" + kClipboardName;
    struct stat st {};
    // A missing file is no error, so the path returned may name nothing yet.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return Refused("\"" + path + "\" is not a regular file; the clipboard is not used through it");
    return path;
}

ZVStatus ZVPartFiles::WriteClipboard(ZVPartDoc& source, const std::vector<ZVEntity*>& entities,
                                     const std::vector<ZVLevel*>& levels, const ZVMatrix& matrix, int mode) {
    auto path = ClipboardPath(true);
    if (!path.ok()) return path.error();
    // With the old file gone, the export starts a new design file and no earlier part stays in it.
    // It also means the previous clipboard is lost even if the export then fails.
    if (::unlink(path->c_str()) != 0 && errno != ENOENT)
        return Refused("cannot remove the old clipboard file \"" + *path + "\": " + std::strerror(errno));
    if (ZVStatus done = ExportEntities(source, entities, levels, *path, {}, matrix, mode); !done) return done;
    // Nobody else can enter the folder, so the file is the one just written.
    if (::chmod(path->c_str(), 0600) != 0)
        return Refused("cannot make \"" + *path + "\" private: " + std::strerror(errno));
    return {};
}
