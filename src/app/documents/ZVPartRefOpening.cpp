// The design files and parts that part references show: found among the open files by path, else
// opened without windows; a part opened this way loads the references it holds in turn.
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/document/references/ZVPartRefLoader.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVRegisteredPath.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <optional>
#include <filesystem>
#include <system_error>

namespace {

// Size and modification time of the file; nothing for a file that cannot be read.
std::optional<std::pair<std::uintmax_t, std::int64_t>> Stamp(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return std::make_pair(size, static_cast<std::int64_t>(time.time_since_epoch().count()));
}

// The design file at its path, else (drive and network paths, which cannot be reached here, too)
// the file of that name in the folders of the paths page, in their order; nothing when neither is
// a file: a folder, a link that leads nowhere or in a circle, or nothing at all.
std::optional<std::string> Search(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return file;
    const std::filesystem::path name = std::filesystem::path(file).filename();
    const ZVNamedFolders* folders = ZVWinApp::Folders();
    if (name.empty() || !folders) return std::nullopt;
    for (const ZVRegisteredPath& path : folders->GetRegisteredPaths()) {
        std::string folder;
        if (folders->GetPath(path.name, folder) != 0 || folder.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.lexically_normal().string();
    }
    return std::nullopt;
}

}  // namespace

class ZVTemplatePartRefLoader : public ZVPartRefLoader {
public:
    explicit ZVTemplatePartRefLoader(ZVDFDocTemplate& owner) : owner_(owner) {}

    ZVPartDoc* OpenPart(const std::string& file, const std::string& part, ZVPartDoc& from,
                        std::string& why) override {
        ZVDesignFileDoc* design = nullptr;
        if (file.empty()) {
            design = from.GetParentDoc();
        } else {
            const std::optional<std::string> searched = Search(file);
            if (!searched) {
                why = "no design file is at \"" + file + "\" nor in the search folders";
                return nullptr;
            }
            const std::string& found = *searched;
            // A file already open is found there; one opened here is stamped for the update's reread.
            const std::size_t before = owner_.files_.size();
            // Read-only: showing a part changes nothing in its file, and other programs may read it.
            auto opened = owner_.OpenDesignFile(found, {}, false, false);
            if (!opened.ok()) {
                why = opened.error().message;
                return nullptr;
            }
            design = opened.value();
            const auto first = owner_.files_.begin();
            const bool wasOpen = std::any_of(first, first + static_cast<std::ptrdiff_t>(before),
                                             [&](const auto& f) { return f.get() == design; });
            if (!wasOpen)
                if (const auto stamp = Stamp(found)) owner_.partRefFiles_[design] = *stamp;
        }
        if (!design) {
            why = "the part belongs to no design file";
            return nullptr;
        }
        auto opened = design->OnOpenPart(part, ZVDesignFileDoc::MustExist, true);
        if (!opened.ok()) {
            why = opened.error().message;
            return nullptr;
        }
        return opened.value();
    }

    int AskLoadFailed(const std::string& userPath, bool offerAbort, std::string& newPath,
                      bool& relative) override {
        return owner_.loadFailedPrompt_ ? owner_.loadFailedPrompt_(userPath, offerAbort, newPath, relative)
                                        : 0;
    }
    void Warn(const std::string& text) override { owner_.partRefWarnings_.push_back(text); }
    void TellCycle(const std::string& name) override {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, 10629, {name});
    }
    int RereadChanged(std::vector<std::string>* kept) override { return owner_.UpdatePartRefs(kept); }

private:
    ZVDFDocTemplate& owner_;
};

std::unique_ptr<ZVPartRefLoader> ZVDFDocTemplate::MakePartRefLoader(ZVDFDocTemplate& owner) {
    return std::make_unique<ZVTemplatePartRefLoader>(owner);
}

int ZVDFDocTemplate::UpdatePartRefs(std::vector<std::string>* kept) {
    std::vector<ZVDesignFileDoc*> changed;
    for (const auto& [design, stamp] : partRefFiles_) {
        const auto now = Stamp(design->GetPathName());
        if (now && *now != stamp) changed.push_back(const_cast<ZVDesignFileDoc*>(design));
    }
    int reread = 0;
    for (ZVDesignFileDoc* design : changed) {
        const std::vector<ZVPartDoc*> parts = design->GetOpenParts();
        const bool busy = std::any_of(parts.begin(), parts.end(),
                                      [](const ZVPartDoc* p) { return p->IsModified() || p->HasViews(); });
        if (busy) {
            if (kept) kept->push_back(design->GetPathName());
            continue;
        }
        std::vector<ZVPartRef*> refs;
        for (ZVPartDoc* part : parts)
            for (ZVPartRef* ref : ZVPartRef::TakeReferencesOf(*part)) refs.push_back(ref);
        RemoveDesignFile(design);
        for (ZVPartRef* ref : refs) ref->ReloadRefPart();
        ++reread;
    }
    return reread;
}
