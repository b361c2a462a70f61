// The design files and parts that part references show: found among the open files by path, else
// opened without windows; a part opened this way loads the references it holds in turn.
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartRef.h"
#include "entities/document/ZVPartRefLoader.h"

#include <filesystem>
#include <system_error>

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
