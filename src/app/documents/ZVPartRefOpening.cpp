// The design files and parts that part references show: found among the open files by path, else
// opened without windows; a part opened this way loads the references it holds in turn.
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartRef.h"
#include "entities/document/ZVPartRefLoader.h"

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
            // A folder, a link that leads nowhere or in a circle, or nothing at all: no design file.
            std::error_code ec;
            if (!std::filesystem::path(file).is_absolute() || !std::filesystem::is_regular_file(file, ec)) {
                why = "no design file is at \"" + file + "\"";
                return nullptr;
            }
            design = owner_.MatchDocType(file);
            if (!design) {
                auto opened = owner_.OpenDesignFile(file, {}, false);
                if (!opened.ok()) {
                    why = opened.error().message;
                    return nullptr;
                }
                design = opened.value();
                if (const auto stamp = Stamp(file)) owner_.partRefFiles_[design] = *stamp;
            }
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

    void Warn(const std::string& text) override { owner_.partRefWarnings_.push_back(text); }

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
            for (ZVPartRef* ref : std::vector<ZVPartRef*>(part->GetRegisteredPartRefs())) {
                part->UnregisterPartRef(ref, false);
                ref->ForgetReferencedPart();
                refs.push_back(ref);
            }
        RemoveDesignFile(design);
        for (ZVPartRef* ref : refs) (void)ref->LoadRefPart(false);
        ++reread;
    }
    return reread;
}
