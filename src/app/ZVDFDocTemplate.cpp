/*
 * Owns the open design files through unique_ptr and hands out raw pointers, which stay valid while
 * the list grows and end when their file is removed or all are closed. A document joins the list
 * only after its opening or making has succeeded, so an error return destroys it and leaves the
 * list unchanged.
 */
#include "app/ZVDFDocTemplate.h"

#include "app/ZVDesignFileDoc.h"
#include "base/ZVResultCode.h"
#include "services/ZVWinApp.h"

#include <filesystem>
#include <system_error>

// Defined here, where ZVDesignFileDoc is complete, because destroying the unique_ptr elements
// needs the full type.
ZVDFDocTemplate::ZVDFDocTemplate() = default;
ZVDFDocTemplate::~ZVDFDocTemplate() = default;

ZVDesignFileDoc* ZVDFDocTemplate::MatchDocType(const std::string& path) const {
    for (const auto& f : files_) {
        if (f->GetPathName().empty()) continue;
        std::error_code ec;
        // The error_code form returns false instead of throwing when a path does not exist; two
        // spellings of one file still match.
        if (std::filesystem::equivalent(f->GetPathName(), path, ec)) return f.get();
    }
    return nullptr;
}

ZVResult<ZVDesignFileDoc*> ZVDFDocTemplate::OpenDesignFile(const std::string& path, const std::string& templatePath,
                                                           bool defaultPart) {
    if (!path.empty()) {
        // An open file comes back as it is: defaultPart is not looked at and no part is opened.
        if (ZVDesignFileDoc* open = MatchDocType(path)) return open;
        auto doc = ZVDesignFileDoc::OnOpenDocument(path);
        if (!doc.ok()) return doc.error();
        if (defaultPart) {
            if ((*doc)->GetPartsList().empty()) return ZVError{kZVInvalid, ZVWinApp::FormatString(10723, {path})};
            auto part = (*doc)->OnOpenPart((*doc)->GetPartsList().front());
            if (!part.ok()) return part.error();
        }
        files_.push_back(std::move(doc).value());
        return files_.back().get();
    }
    auto doc = ZVDesignFileDoc::OnNewDocument();
    auto part = doc->OnNewTemplate(templatePath);
    if (!part.ok()) return part.error();
    files_.push_back(std::move(doc));
    return files_.back().get();
}

ZVStatus ZVDFDocTemplate::SaveAllModified() {
    for (const auto& f : files_) {
        if (!f->IsModified() || f->GetPathName().empty()) continue;
        // Files saved before the failing one stay saved.
        if (auto s = f->Save(); !s.ok()) return s;
    }
    return {};
}

void ZVDFDocTemplate::CloseAllDocuments() { files_.clear(); }

void ZVDFDocTemplate::RemoveDesignFile(ZVDesignFileDoc* doc) {
    for (auto it = files_.begin(); it != files_.end(); ++it)
        if (it->get() == doc) {
            files_.erase(it);
            return;
        }
}

ZVDesignFileDoc* ZVDFDocTemplate::AddNewDesignFile(std::unique_ptr<ZVDesignFileDoc> doc) {
    if (!doc) return nullptr;
    files_.push_back(std::move(doc));
    return files_.back().get();
}
