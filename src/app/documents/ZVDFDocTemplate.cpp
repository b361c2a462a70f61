#include "app/documents/ZVDFDocTemplate.h"

#include "app/documents/ZVDesignFileDoc.h"
#include "base/ZVResultCode.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/document/references/ZVPartRefLoader.h"
#include "platform/storage/ZVStorageError.h"
#include "services/ZVDefaultFilename.h"
#include "services/ZVHost.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace {

constexpr unsigned kAllKinds = 10818;     // the open prompt's first entry: every kind the program opens
constexpr unsigned kAllFiles = 61442;     // "All files (*.*)"
constexpr unsigned kInvalidPath = 61729;  // the file is not there
constexpr unsigned kNoReadAccess = 61731;

// The text of a language id, empty when there is none (no catalog, no such text).
std::string Optional(unsigned id) {
    const ZVLanguageCatalog* catalog = ZVWinApp::Catalog();
    if (!catalog) return {};
    return catalog->Find(id).value_or(std::string());
}

// Field `n` of a file kind's "\n"-separated strings.
std::string DocString(unsigned id, std::size_t n) {
    const std::string all = Optional(id);
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        start = all.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    return all.substr(start, all.find('\n', start) - start);
}

// "name|*ext|" when the kind has both, else nothing.
bool AppendEntry(std::string& filter, unsigned id, std::string* defaultExtension) {
    const std::string name = DocString(id, 3), ext = DocString(id, 4);
    if (name.empty() || ext.empty()) return false;
    filter += name + "|*" + ext + "|";
    if (defaultExtension && defaultExtension->empty()) *defaultExtension = ext;
    return true;
}

}  // namespace

ZVDFDocTemplate::ZVDFDocTemplate() : partRefLoader_(MakePartRefLoader(*this)) {
    ZVPartRefLoader::Set(partRefLoader_.get());
}

ZVDFDocTemplate::~ZVDFDocTemplate() {
    // The files go before the opener and the prompt they may still call.
    files_.clear();
    if (ZVPartRefLoader::Get() == partRefLoader_.get()) ZVPartRefLoader::Set(nullptr);
}

ZVDesignFileDoc* ZVDFDocTemplate::MatchDocType(const std::string& path) const {
    // The file `path` names now, looked up once: an assembly that opens its hundredth part file
    // would otherwise look up both paths of every pair, two stats each for a hundred open files.
    struct stat wanted {};
    if (path.empty() || ::stat(path.c_str(), &wanted) != 0) return nullptr;
    // The same spelling names the same file; another (a link, a relative form) is compared by the
    // file each names now.
    for (const auto& f : files_)
        if (f->GetPathName() == path) return f.get();
    for (const auto& f : files_) {
        struct stat open {};
        if (f->GetPathName().empty() || ::stat(f->GetPathName().c_str(), &open) != 0) continue;
        if (open.st_dev == wanted.st_dev && open.st_ino == wanted.st_ino) return f.get();
    }
    return nullptr;
}

ZVResult<ZVDesignFileDoc*> ZVDFDocTemplate::OpenDesignFile(const std::string& path, const std::string& templatePath,
                                                           bool defaultPart, bool writable) {
    // The default part: the one part of a file of one, else the host's choice (the first part when
    // nobody is there to choose, as in tools). Empty: the choice was cancelled.
    auto defaultName = [](const ZVDesignFileDoc& file) {
        std::string name = file.PromptForPartName(false);
        if (name.empty() && !ZVHost::Get().CanChoosePart() && !file.GetPartsList().empty())
            name = file.GetPartsList().front();
        return name;
    };
    auto noPart = [](ZVDesignFileDoc& file, const std::string& name) {
        const std::vector<std::string>& w = file.Warnings();
        return ZVError{kZVInvalid, !w.empty() ? w.back() : "the part \"" + name + "\" could not be shown"};
    };

    if (!path.empty()) {
        ZVDesignFileDoc* open = MatchDocType(path);
        if (open && writable && open->IsReadOnly() && partRefFiles_.count(open)) {
            // Opened read-only for the references that show it; the user now opens it to work in.
            const std::vector<ZVPartDoc*> parts = open->GetOpenParts();
            const bool busy = std::any_of(parts.begin(), parts.end(),
                                          [](const ZVPartDoc* p) { return p->IsModified() || p->HasViews(); });
            if (!busy) {
                std::vector<ZVPartRef*> refs;
                for (ZVPartDoc* part : parts)
                    for (ZVPartRef* ref : ZVPartRef::TakeReferencesOf(*part)) refs.push_back(ref);
                RemoveDesignFile(open);
                auto reopened = OpenDesignFile(path, templatePath, defaultPart, writable);
                for (ZVPartRef* ref : refs) ref->ReloadRefPart();
                return reopened;
            }
        }
        if (open) {
            // A file already open: its default part comes to the front.
            if (defaultPart) {
                const std::string name = defaultName(*open);
                if (!name.empty()) (void)open->OpenPartShown(name);
            }
            return open;
        }
        auto doc = ZVDesignFileDoc::OnOpenDocument(path, writable);
        if (!doc.ok()) return doc.error();
        (*doc)->SetDocTemplate(this);
        if (defaultPart) {
            if ((*doc)->GetPartsList().empty()) return ZVError{kZVInvalid, ZVWinApp::FormatString(10723, {path})};
            const std::string name = defaultName(**doc);
            if (name.empty()) return ZVError{13, "the choice of a part was cancelled"};
            // Until it is kept here the file closes with everything it opened on any failure.
            if (!(*doc)->OpenPartShown(name)) return noPart(**doc, name);
        }
        files_.push_back(std::move(doc).value());
        return files_.back().get();
    }
    auto doc = ZVDesignFileDoc::OnNewDocument();
    doc->SetDocTemplate(this);
    auto part = doc->OnNewTemplate(templatePath);
    if (!part.ok()) return part.error();
    // A new file starts as made: nothing in it is the user's change yet, so closing it asks nothing.
    (*part)->SetModifiedFlag(false);
    doc->SetModifiedFlag(false);
    if (defaultPart && !OpenPartFrame(*part)) return noPart(*doc, (*part)->GetPartName());
    files_.push_back(std::move(doc));
    return files_.back().get();
}

ZVDesignFileDoc* ZVDFDocTemplate::OpenDocumentFile(const std::string& path) {
    auto opened = OpenDesignFile(path, {}, true);
    if (opened.ok()) return *opened;
    const ZVError& e = opened.error();
    if (e.code == 13) return nullptr;  // the user cancelled the part choice
    std::string text = e.message;
    if (e.code == zvstg::kFileNotFound || e.code == zvstg::kPathNotFound)
        text = ZVWinApp::FormatString(kInvalidPath, {path});
    else if (e.code == zvstg::kAccessDenied || e.code == zvstg::kShareViolation ||
             e.code == zvstg::kLockViolation)
        text = ZVWinApp::FormatString(kNoReadAccess, {path}) + "\n" + e.message;
    ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, text, {});
    return nullptr;
}

ZVStatus ZVDFDocTemplate::SaveAllModified() {
    // A copy: a file saved under a new name stays, but a prompt may run the event loop.
    std::vector<ZVDesignFileDoc*> files;
    for (const auto& f : files_) files.push_back(f.get());
    for (ZVDesignFileDoc* f : files)
        if (!f->SaveModified()) return ZVError{13, "\"" + f->GetTitle() + "\" was not saved"};
    return {};
}

// Each file that closes restarts the walk, since closing may close others; a pass that closes
// none ends it (a part that refuses to close would otherwise keep it going for ever).
bool ZVDFDocTemplate::CloseAllDocuments() {
    for (bool closed = true; closed && !files_.empty();) {
        closed = false;
        for (std::size_t i = 0; i < files_.size(); ++i) {
            ZVDesignFileDoc* file = files_[i].get();
            if (!file->TryCloseDocument()) continue;
            RemoveDesignFile(file);
            closed = true;
            break;
        }
    }
    return files_.empty();
}

void ZVDFDocTemplate::RemoveDesignFile(ZVDesignFileDoc* doc) {
    for (auto it = files_.begin(); it != files_.end(); ++it)
        if (it->get() == doc) {
            // Out of the list first: the parts' close may look for it.
            std::unique_ptr<ZVDesignFileDoc> gone = std::move(*it);
            files_.erase(it);
            partRefFiles_.erase(doc);
            gone.reset();
            return;
        }
}

ZVDesignFileDoc* ZVDFDocTemplate::AddNewDesignFile(std::unique_ptr<ZVDesignFileDoc> doc) {
    if (!doc) return nullptr;
    doc->SetDocTemplate(this);
    files_.push_back(std::move(doc));
    return files_.back().get();
}

bool ZVDFDocTemplate::OpenPartFrame(ZVPartDoc* part) {
    if (!part) return false;
    if (!frameOpener_) return true;
    // Showing a part (and the layout it shows coming back) is no change of the part.
    const bool modified = part->IsModified();
    // The views include the part's display model: it is there before its windows are.
    ZVDesignFileDoc* file = part->GetParentDoc();
    const bool shown = (!file || file->PostNewOpenInit(*part)) && frameOpener_(*part);
    part->SetModifiedFlag(modified);
    return shown;
}

std::string ZVDFDocTemplate::BuildFilter(bool open, bool designFiles, std::string* defaultExtension) {
    std::string filter;
    if (defaultExtension) defaultExtension->clear();
    if (designFiles || !open) {
        AppendEntry(filter, kDesignFileStrings, defaultExtension);
        AppendEntry(filter, kPartTemplateStrings[0], defaultExtension);
    } else {
        filter += Optional(kAllKinds);
        AppendEntry(filter, kDesignFileStrings, defaultExtension);
        for (unsigned id : kPartTemplateStrings) AppendEntry(filter, id, defaultExtension);
    }
    std::string all = Optional(kAllFiles);
    if (all.empty()) all = "All files (*.*)";
    filter += all + "|*.*||";
    return filter;
}

bool ZVDFDocTemplate::DoPromptFileName(std::string& fileName, unsigned titleId, bool open, bool designFiles,
                                       unsigned helpId) {
    ZVDefaultFilename last("DesignFiles", "zvd", {});
    ZVFilePromptRequest request;
    request.open = open;
    request.title = ZVWinApp::LoadString(titleId);
    request.filter = BuildFilter(open, designFiles, &request.defaultExtension);
    request.helpId = helpId != 0 ? helpId : pendingHelpId_;
    pendingHelpId_ = 0;
    request.fileName = fileName;
    const std::filesystem::path given(fileName);
    const bool fromLast = fileName.empty() || given.is_relative();
    request.folder =
        fromLast ? std::filesystem::path(last.Path()).parent_path().string() : given.parent_path().string();
    if (fromLast) request.fileName = given.filename().string();
    std::string chosen;
    if (!prompt_ || !prompt_(request, chosen) || chosen.empty()) return false;
    fileName = chosen;
    if (fromLast) last = chosen;  // its folder is remembered as the scope ends
    return true;
}
