#include "app/documents/ZVDesignFileDoc.h"

#include "app/ole/ZVCntrItem.h"
#include "app/documents/ZVPartContents.h"
#include "app/documents/ZVPartStorage.h"
#include "app/documents/ZVPartThumbnail.h"
#include "base/ZVResultCode.h"
#include "display/HBaseModel.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "platform/storage/ZVDesignFileContents.h"
#include "platform/storage/ZVDocProperties.h"
#include "platform/storage/ZVSaveVersions.h"
#include "platform/storage/ZVStorageError.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVRegularFile.h"
#include "services/ZVReplacingFile.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kContents = "Contents";

void Tell(const char* list, ZVPartDoc* doc) { ZVCallbackLists::CallCallbackList(list, zv::callback::Doc{doc}); }

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// How many versions of a kind to keep, and where: section "Saving" of the settings.
int VersionsToKeep(ZVSaveVersions::Kind kind) {
    const CKeyData key = ZVWinApp::GetSettingSectionKey("Saving", false);
    return ZVWinApp::GetSetting(key, kind == ZVSaveVersions::Kind::Backup ? "BackupVersions" : "AutoSaveVersions", 0);
}

std::string VersionsFolder(ZVSaveVersions::Kind kind) {
    const CKeyData key = ZVWinApp::GetSettingSectionKey("Saving", false);
    return ZVWinApp::GetSetting(key, kind == ZVSaveVersions::Kind::Backup ? "BackupDirectory" : "AutoSaveDirectory",
                                "");
}

constexpr const char* kDefaultTemplate = "Default.zvt";
// The templates that come with the program, in the support folder.
constexpr const char* kShippedTemplates = "ZVT";

struct TemplateChoice {
    std::string path;
    bool isDefault = false;  // the default template, neither given nor chosen by the user
};

// The template path: the argument, else the "NewPartTemplate" setting; relative ones lie in the
// "Templates" folder, and one that is not there is taken from the templates that come with the
// program, so that the default template serves until the user puts one of their own in its place.
TemplateChoice ResolveTemplate(const std::string& given) {
    TemplateChoice choice{given, false};
    if (choice.path.empty()) {
        const CKeyData key = ZVWinApp::GetSettingSectionKey("Misc", false);
        choice.path = ZVWinApp::GetSetting(key, "NewPartTemplate", kDefaultTemplate);
        choice.isDefault = choice.path == kDefaultTemplate;
    }
    const std::string name = choice.path;
    if (name.empty() || std::filesystem::path(name).is_absolute()) return choice;
    std::error_code error;
    std::string folder;
    if (ZVNamedFolders* folders = ZVWinApp::Folders(); folders && folders->GetPath("Templates", folder) == 0)
        choice.path = (std::filesystem::path(folder) / name).string();
    const std::string support = ZVWinApp::GetSupportPath();
    if (std::filesystem::exists(choice.path, error) || support.empty()) return choice;
    const std::filesystem::path shipped = std::filesystem::path(support) / kShippedTemplates / name;
    if (std::filesystem::is_regular_file(shipped, error)) choice.path = shipped.string();
    return choice;
}

}  // namespace

ZVDesignFileDoc::ZVDesignFileDoc(std::unique_ptr<ZVCompoundFile> file) : file_(std::move(file)) {
    // Its parts answer with the file's path (file notes read relative paths against its folder).
    ZVPartDoc::SetDesignFilePathReader([](const ZVDesignFileDoc& d) { return d.GetPathName(); });
}

ZVDesignFileDoc::~ZVDesignFileDoc() {
    closingAll_ = true;
    for (auto& [name, doc] : partDocs_) {
        doc->ForEachExtDoc([](ZVXDocument& x) { x.CloseDocument(); });
        Tell("ovl_part_close", doc.get());
    }
    // One by one, so that a part going while another still shows it finds a consistent map.
    while (!partDocs_.empty()) {
        std::unique_ptr<ZVPartDoc> doc = std::move(partDocs_.begin()->second);
        partDocs_.erase(partDocs_.begin());
        ReleaseDisplay(*doc);
        doc.reset();
    }
}

std::unique_ptr<ZVDesignFileDoc> ZVDesignFileDoc::OnNewDocument() {
    std::unique_ptr<ZVDesignFileDoc> doc(new ZVDesignFileDoc(ZVCompoundFile::CreateTemporary()));
    if (!ZVDocProperties::WriteCreated(&doc->file_->Root(), ZVDocProperties::FileTimeNow()).ok())
        doc->warnings_.push_back(ZVWinApp::LoadString(10501));
    return doc;
}

ZVResult<std::unique_ptr<ZVDesignFileDoc>> ZVDesignFileDoc::OnOpenDocument(const std::string& path, bool writable) {
    auto file = ZVCompoundFile::Open(path, writable);
    if (!file.ok() && writable && file.error().code == zvstg::kAccessDenied) file = ZVCompoundFile::Open(path, false);
    if (!file.ok() && file.error().code == zvstg::kInvalidHeader) {
        // Files of the two older part formats are recognised by their first bytes; converting
        // them needs a converter module, which this program does not have.
        const ZVCompoundFile::Kind kind = ZVCompoundFile::Sniff(path);
        if (kind == ZVCompoundFile::Kind::OlderPartA || kind == ZVCompoundFile::Kind::OlderPartB)
            return ZVError{kZVInvalid, ZVWinApp::FormatString(10531, {path}) +
                                   " (it is a part file of an older format; no converter for it is installed)"};
        return ZVError{zvstg::kInvalidHeader, ZVWinApp::FormatString(11048, {path})};
    }
    if (!file.ok()) return file.error();
    std::unique_ptr<ZVDesignFileDoc> doc(new ZVDesignFileDoc(std::move(file).value()));
    auto contents = doc->file_->Root().FindStream(kContents);
    if (!contents) return ZVError{zvstg::kDataError, "\"" + path + "\" is no design file: it has no part list"};
    auto names = ZVDesignFileContents::Read(contents->bytes, path);
    if (!names.ok()) return names.error();
    // The list may name a part that was never saved: a new part is listed before its first save,
    // and a list written at once (a rename or delete) names it too. It has nothing to open, so it
    // is left out; the next save writes the list without it.
    for (const std::string& name : *names) {
        if (doc->file_->Root().FindStorage(name))
            doc->partNames_.push_back(name);
        else
            doc->warnings_.push_back("the part \"" + name + "\" listed in \"" + path +
                                     "\" was never saved and is left out");
    }
    return doc;
}

std::string ZVDesignFileDoc::GetTitle() const {
    if (GetPathName().empty()) return "Untitled";
    return std::filesystem::path(GetPathName()).filename().string();
}

// "." and ".." are valid storage names, but a name that ever ended up in a path must not lead
// out of its folder.
bool ZVDesignFileDoc::IsValidPartName(const std::string& name) {
    return ZVStorage::IsValidName(name) && name != "." && name != "..";
}

ZVPartDoc* ZVDesignFileDoc::GetPart(const std::string& name) const {
    for (const auto& [n, doc] : partDocs_)
        if (ZVStorage::SameName(n, name)) return doc.get();
    return nullptr;
}

std::vector<ZVPartDoc*> ZVDesignFileDoc::GetOpenParts() const {
    std::vector<ZVPartDoc*> parts;
    for (const std::string& name : partNames_)
        if (ZVPartDoc* doc = GetPart(name)) parts.push_back(doc);
    return parts;
}

std::unique_ptr<ZVPartDoc> ZVDesignFileDoc::MakePart(const std::string& name, bool hidden) {
    auto doc = std::make_unique<ZVPartDoc>(this, hidden);
    doc->SetPartName(name);
    if (!hidden) doc->SetTitle(GetTitle());
    return doc;
}

void ZVDesignFileDoc::OnPartAsksToClose(ZVPartDoc& part) {
    // Only the open part itself: one read aside for a reload shares its name but is not open yet.
    if (!closingAll_ && GetPart(part.GetPartName()) == &part) CloseOpenPart(part.GetPartName());
}

ZVResult<ZVPartDoc*> ZVDesignFileDoc::OnOpenPart(const std::string& name, Create create, bool hidden) {
    if (ZVPartDoc* open = GetPart(name)) return open;
    if (!IsValidPartName(name)) return ZVError{kZVInvalid, "\"" + name + "\" is no valid part name"};
    auto stored = std::find_if(partNames_.begin(), partNames_.end(),
                               [&](const std::string& n) { return ZVStorage::SameName(n, name); });
    if (stored != partNames_.end() && create == CreateAnew) {
        if (OnDeletePart(*stored) != 0) return ZVError{zvstg::kAccessDenied, "the part \"" + name + "\" cannot be replaced"};
        stored = partNames_.end();
    }
    if (stored == partNames_.end() && create == MustExist)
        return ZVError{zvstg::kFileNotFound, "\"" + GetTitle() + "\" has no part \"" + name + "\""};

    auto doc = MakePart(stored != partNames_.end() ? *stored : name, hidden);
    if (stored != partNames_.end()) {
        auto storage = file_->Root().FindStorage(*stored);
        ZVStatus loaded = storage ? ZVPartStorage::Load(*doc, *storage, GetPathName().empty() ? GetTitle() : GetPathName(),
                                                        &warnings_)
                                  : ZVStatus(ZVError{zvstg::kFileNotFound, "the part \"" + name + "\" of \"" +
                                                                                GetTitle() + "\" has no storage"});
        if (loaded.ok()) {
            ZVCntrItem::AttachStoredItems(*doc, &warnings_);
            doc->ForEachExtDoc([](ZVXDocument& x) { x.OpenDocument(); });
            ZVPartDoc* result = doc.get();
            partDocs_[*stored] = std::move(doc);
            // The parts it shows: each design file opens once, a missing one is told and
            // left unloaded.
            (void)ZVPartRef::LoadPartRefs(*result, false);
            Tell("ovl_part_loaded", result);
            return result;
        }
        if (create == MustExist) return loaded.error();
        warnings_.push_back(loaded.error().message + "; a new part takes its place");
        doc = MakePart(*stored, hidden);
    }
    // A new part: one level, active, and nothing to undo.
    doc->GetActiveLevel(true);
    doc->GetGDoc(false).commit();
    doc->SetModifiedFlag(true);
    doc->ForEachExtDoc([](ZVXDocument& x) { x.NewDocument(); });
    const std::string stored_name = doc->GetPartName();
    if (stored == partNames_.end()) partNames_.push_back(stored_name);
    partsChanged_ = true;
    SetModifiedFlag(true);
    ZVPartDoc* result = doc.get();
    partDocs_[stored_name] = std::move(doc);
    Tell("ovl_part_loaded", result);
    return result;
}

std::string ZVDesignFileDoc::NextPartName() {
    for (;;) {
        ++lastPartNumber_;
        // Without the language texts (tools, tests) parts are named as the English texts name them.
        const std::string name = ZVRes::Current() ? ZVWinApp::FormatString(232, {lastPartNumber_})
                                                  : "Part" + std::to_string(lastPartNumber_);
        const bool taken = std::any_of(partNames_.begin(), partNames_.end(),
                                       [&](const std::string& n) { return ZVStorage::SameName(n, name); });
        if (!taken) return name;
    }
}

ZVResult<ZVPartDoc*> ZVDesignFileDoc::OnNewTemplate(const std::string& templatePath, const std::string& templatePart) {
    auto created = OnOpenPart(NextPartName(), CreateAnew);
    if (!created.ok()) return created;
    ZVPartDoc* part = *created;
    const TemplateChoice choice = ResolveTemplate(templatePath);
    const std::string& path = choice.path;
    if (path.empty()) return part;

    auto fail = [&](const std::string& why) -> ZVResult<ZVPartDoc*> {
        const std::string text = ZVWinApp::FormatString(10491, {path});
        warnings_.push_back(text + " (" + why + ")");
        // Without the default template anywhere the part simply starts as the program makes it;
        // a template the user named, or one that is there but unreadable, is worth telling.
        std::error_code error;
        if (!choice.isDefault || std::filesystem::exists(path, error))
            (void)ZVWinApp::DoMessageBox(text + "\n" + why, ZVMB::OK | ZVMB::IconError);
        return part;  // the new part stays empty
    };
    auto templ = OnOpenDocument(path, false);
    if (!templ.ok()) return fail(templ.error().message);
    const std::vector<std::string>& names = (*templ)->GetPartsList();
    if (names.empty()) return fail("it holds no part");
    const std::string& source = templatePart.empty() ? names.front() : templatePart;
    auto templDoc = (*templ)->OnOpenPart(source, MustExist);
    if (!templDoc.ok()) return fail(templDoc.error().message);
    // The template's stored part read afresh is a copy of it that shares nothing with it.
    const std::string name = part->GetPartName();
    if (auto s = ZVPartStorage::Load(*part, *(*templ)->File().Root().FindStorage(source), path, &warnings_); !s.ok())
        return fail(s.error().message);
    part->SetPartName(name);
    if (auto& items = part->Record().oleItems; !items.empty()) {
        // Their objects stay in the template's own storages; the new part would point at nothing.
        warnings_.push_back(std::to_string(items.size()) + " embedded objects of the template \"" + path +
                            "\" were left out: they cannot be copied into a new part");
        items.clear();
    }
    part->ForEachExtDoc([&](ZVXDocument& x) { x.ImportFromTemplate(*templDoc); });
    part->PurgeUndo(true);
    part->SetModifiedFlag(true);
    return part;
}

int ZVDesignFileDoc::OnRenamePart(const std::string& newName, const std::string& oldName) {
    auto old = std::find_if(partNames_.begin(), partNames_.end(),
                            [&](const std::string& n) { return ZVStorage::SameName(n, oldName); });
    if (old == partNames_.end()) return -2;
    if (!IsValidPartName(newName)) return -1;
    const bool sameSlot = ZVStorage::SameName(newName, *old);
    if (!sameSlot && (std::any_of(partNames_.begin(), partNames_.end(),
                                  [&](const std::string& n) { return ZVStorage::SameName(n, newName); }) ||
                      file_->Root().Contains(newName)))
        return -1;
    if (file_->Root().FindStorage(*old) && !file_->Root().Rename(*old, newName).ok()) return -4;
    const std::string was = *old;
    partNames_.erase(old);
    partNames_.push_back(newName);  // a renamed part moves to the end
    if (auto it = partDocs_.find(was); it != partDocs_.end()) {
        auto doc = std::move(it->second);
        partDocs_.erase(it);
        doc->SetPartName(newName);
        if (!doc->IsReferenceOnly()) doc->SetTitle(GetTitle());
        partDocs_[newName] = std::move(doc);
    }
    NotePartsListChange();
    return 0;
}

int ZVDesignFileDoc::OnDeletePart(const std::string& name) {
    auto it = std::find_if(partNames_.begin(), partNames_.end(),
                           [&](const std::string& n) { return ZVStorage::SameName(n, name); });
    if (it == partNames_.end()) return -1;
    CloseOpenPart(*it);
    if (file_->Root().FindStorage(*it) && !file_->Root().Remove(*it).ok()) return -3;
    partNames_.erase(it);
    NotePartsListChange();
    return 0;
}

bool ZVDesignFileDoc::CommitPartsList() {
    // The stored parts as they are in the file's tree (open parts' unsaved changes are not in it
    // until a save): only the list and the storages renamed or removed change on disk.
    if (GetPathName().empty() || IsReadOnly()) return false;
    ZVStatus written = WriteContents();
    if (written.ok()) written = file_->Save();
    if (!written.ok()) warnings_.push_back(written.error().message);
    return written.ok();
}

void ZVDesignFileDoc::NotePartsListChange() {
    // Written to the file already, the change leaves the file as clean or as modified as it was;
    // only a change the file does not hold yet marks it for the next save.
    if (CommitPartsList()) return;
    partsChanged_ = true;
    SetModifiedFlag(true);
}

int ZVDesignFileDoc::OnClosePart(const std::string& name, bool force) {
    ZVPartDoc* doc = GetPart(name);
    if (!doc) return -1;
    if (doc->HasRegisteredPartRefs()) {
        if (!force) return -2;
        if (ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion, 10459, {doc->GetPartName()}) != ZVID::Yes)
            return -2;
    }
    CloseOpenPart(name);
    return 0;
}

void ZVDesignFileDoc::CloseOpenPart(const std::string& name) {
    for (auto it = partDocs_.begin(); it != partDocs_.end(); ++it)
        if (ZVStorage::SameName(it->first, name)) {
            // Out of the map first: references that go with this part may close other parts.
            std::unique_ptr<ZVPartDoc> doc = std::move(it->second);
            partDocs_.erase(it);
            doc->ReleasePartRefs();
            doc->ForEachExtDoc([](ZVXDocument& x) { x.CloseDocument(); });
            Tell("ovl_part_close", doc.get());
            ReleaseDisplay(*doc);
            doc.reset();
            return;
        }
}

bool ZVDesignFileDoc::IsModified() const {
    if (modified_ || partsChanged_) return true;
    return std::any_of(partDocs_.begin(), partDocs_.end(), [](const auto& p) { return p.second->IsModified(); });
}

void ZVDesignFileDoc::SetModifiedFlag(bool modified) {
    modified_ = modified;
    if (modified) autoSavePending_ = true;
    else partsChanged_ = false;
}

ZVStatus ZVDesignFileDoc::WriteContents() {
    auto stream = file_->Root().CreateStream(kContents);
    if (!stream.ok()) return stream.error();
    (*stream)->bytes = ZVDesignFileContents::Write(partNames_);
    return {};
}

ZVStatus ZVDesignFileDoc::StoreParts(const std::string& savePath, bool autoSaving) {
    warnings_.clear();
    const std::string fileName = GetPathName().empty() ? GetTitle() : GetPathName();
    if (auto s = WriteContents(); !s.ok()) return s;
    // Before start-up has read the program's version (tools, tests) the bare product name serves.
    std::string appName =
        ZVWinApp::GetMajorVersion() >= 0 ? ZVWinApp::GetFullProductName() : ZVWinApp::GetProductName();
    if (ZVWinApp::s_bInternalBuild) appName += ", Internal";
    if (ZVWinApp::s_bPreReleaseBuild) appName += ", Beta";
    if (!ZVDocProperties::WriteSaved(&file_->Root(), ZVDocProperties::FileTimeNow(), appName).ok())
        warnings_.push_back(ZVWinApp::LoadString(10502));
    for (ZVPartDoc* doc : GetOpenParts()) {
        Tell("ovl_part_presave", doc);
        ZVCallbackLists::CallCallbackList("ovl_part_presave_ex",
                                          zv::callback::DocPath{doc, savePath.c_str(), autoSaving ? 1 : 0});
        auto storage = file_->Root().OpenStorage(doc->GetPartName(), true);
        ZVStatus saved = storage.ok() ? ZVPartStorage::Save(*doc, **storage, fileName, &warnings_)
                                      : ZVStatus(storage.error());
        Tell("ovl_part_postsave", doc);
        if (!saved.ok()) return saved;
        // The user's save is when bodies that could not be read are copied out beside the file.
        const std::string beside = savePath.empty() ? GetPathName() : savePath;
        if (!autoSaving && !beside.empty()) {
            doc->GetSolids(false).SetDumpPrefix(beside);
            for (const std::string& copy : doc->GetSolids(false).DumpDamagedStreams())
                warnings_.push_back("the data of a solid body of part \"" + doc->GetPartName() +
                                    "\" that could not be read is also in " + copy);
        }
    }
    return {};
}

// Only the user's saves renew the preview; copies and auto-saves carry the one the file has. The
// preview shows the first open part; without one the file keeps the preview it has. A part that no
// view shows must be put on the display first, which for a big part costs far more than the save
// itself (seconds for a million entities): above kPreviewEntityLimit such a part keeps the file's
// preview as it is, as a save without a view to take the picture from would.
void ZVDesignFileDoc::StorePreview(const std::vector<uint8_t>& preview) {
    if (GetOpenParts().empty() || !ZVWinApp::GetSetting("Saving", "AutoPreview", true)) return;
    if (!preview.empty()) {
        if (!ZVDocProperties::WriteThumbnail(&file_->Root(), preview).ok())
            warnings_.push_back(ZVWinApp::LoadString(10515));
        return;
    }
    ZVPartDoc& first = *GetOpenParts().front();
    if (first.GetDatabase() && first.GetDatabase()->GetSegmentKey(false) == 0 &&
        first.GetDatabase()->id_table().size() > kPreviewEntityLimit)
        return;
    const std::vector<uint8_t> dib = ZVPartThumbnail::Render(first);
    if (!dib.empty() && !ZVDocProperties::WriteThumbnail(&file_->Root(), dib).ok())
        warnings_.push_back(ZVWinApp::LoadString(10515));
}

// The copy is written under a temporary name, checked to hold every byte of the file, and only
// then given its version name; the versions beyond the limit go only after that. A full disk or a
// kill therefore never leaves a truncated copy under a backup's name, nor costs an older backup.
void ZVDesignFileDoc::MakeBackup() {
    const auto kind = ZVSaveVersions::Kind::Backup;
    const int keep = VersionsToKeep(kind);
    const std::string name = ZVSaveVersions::VersionName(GetPathName(), kind, keep, VersionsFolder(kind), LocalNow());
    if (name.empty()) return;
    auto failed = [&](const std::string& why) {
        warnings_.push_back(ZVWinApp::FormatString(15050, {name}) + " (" + why + ")");
    };
    auto source = ZVRegularFile::OpenForReading(GetPathName());
    if (!source.ok()) return failed(source.error().message);
    struct stat before {};
    const bool sized = ::fstat(*source, &before) == 0;
    ZVReplacingFile copy;
    ZVStatus step = copy.Open(name, sized ? before.st_mode & 07777 : 0666);
    std::vector<char> buffer(1 << 20);
    while (step.ok()) {
        const ssize_t got = ::read(*source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int err = errno;
            step = ZVError{zvstg::kReadFault, "cannot read \"" + GetPathName() + "\": " + std::strerror(err)};
        }
        if (got <= 0) break;
        step = copy.Write(buffer.data(), static_cast<std::size_t>(got));
    }
    struct stat after {};
    if (step.ok() && (!sized || ::fstat(*source, &after) != 0 || after.st_size != before.st_size ||
                      copy.BytesWritten() != static_cast<std::uint64_t>(before.st_size)))
        step = ZVError{zvstg::kReadFault, "the copy of \"" + GetPathName() + "\" came out incomplete"};
    ::close(*source);
    if (step.ok()) step = copy.Commit();
    if (!step.ok()) {
        copy.Discard();
        return failed(step.error().message);
    }
    if (ZVStatus pruned = ZVSaveVersions::Prune(GetPathName(), kind, keep, VersionsFolder(kind), name); !pruned.ok())
        warnings_.push_back(pruned.error().message);
    ZVCallbackLists::CallCallbackList("ovl_file_backup", zv::callback::Paths{GetPathName().c_str(), name.c_str()});
}

ZVStatus ZVDesignFileDoc::Save(const std::vector<uint8_t>& preview) {
    if (GetPathName().empty()) return ZVError{kZVInvalid, "an untitled design file needs a name to be saved"};
    if (IsReadOnly()) return ZVError{zvstg::kAccessDenied, "\"" + GetPathName() + "\" is open read-only"};
    if (!std::filesystem::exists(GetPathName()))
        return ZVError{zvstg::kFileNotFound, "\"" + GetPathName() + "\" is no longer there; save it under a name"};
    // A part read from an older format is rewritten in the current one, which older programs
    // cannot read: saving over the file it came from needs a yes.
    for (ZVPartDoc* doc : GetOpenParts()) {
        const int32_t version = doc->Record().contentsVersion;
        if (version == 0 || version == ZVPartContents::kVersion) continue;
        if (ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion, 10995, {doc->GetPartName()}) != ZVID::Yes)
            return ZVError{13, "the save of \"" + GetPathName() + "\" was cancelled"};
    }
    if (auto s = StoreParts(GetPathName(), false); !s.ok()) return s;
    StorePreview(preview);
    std::vector<std::string> partWarnings = std::move(warnings_);
    warnings_.clear();
    MakeBackup();
    warnings_.insert(warnings_.begin(), partWarnings.begin(), partWarnings.end());
    if (auto s = file_->Save(); !s.ok()) return s;
    for (ZVPartDoc* doc : GetOpenParts()) doc->SetModifiedFlag(false);
    SetModifiedFlag(false);
    return {};
}

ZVStatus ZVDesignFileDoc::SaveAs(const std::string& path, const std::vector<uint8_t>& preview) {
    if (!GetPathName().empty() && std::filesystem::path(path) == std::filesystem::path(GetPathName()))
        return Save(preview);
    if (auto s = StoreParts(path, false); !s.ok()) return s;
    StorePreview(preview);
    if (auto s = file_->SaveAs(path); !s.ok()) return s;
    for (ZVPartDoc* doc : GetOpenParts()) doc->SetModifiedFlag(false);
    for (ZVPartDoc* doc : GetOpenParts())
        if (!doc->IsReferenceOnly()) doc->SetTitle(GetTitle());  // the file's new name
    SetModifiedFlag(false);
    return {};
}

ZVStatus ZVDesignFileDoc::SaveCopy(const std::string& path) { return SaveCopy(path, false); }

ZVStatus ZVDesignFileDoc::SaveCopy(const std::string& path, bool autoSaving) {
    if (auto s = StoreParts(path, autoSaving); !s.ok()) return s;
    return file_->SaveCopy(path);
}

ZVResult<std::string> ZVDesignFileDoc::AutoSave() {
    // The parts' own edits count as much as the file's: a part changed since the last copy.
    bool partsChanged = false;
    for (ZVPartDoc* doc : GetOpenParts()) {
        const auto copied = autoSavedChanges_.find(doc->GetPartName());
        if (doc->IsModified() && (copied == autoSavedChanges_.end() || copied->second != doc->ChangeCount()))
            partsChanged = true;
    }
    if ((!autoSavePending_ && !partsChanged) || GetPathName().empty()) return std::string();
    const auto kind = ZVSaveVersions::Kind::AutoSave;
    const int keep = VersionsToKeep(kind);
    const std::string name = ZVSaveVersions::VersionName(GetPathName(), kind, keep, VersionsFolder(kind), LocalNow());
    if (name.empty()) {
        autoSavePending_ = false;  // no versions wanted
        return std::string();
    }
    // Older versions go only once the new one is complete. A copy that fails leaves the changes
    // pending: the next tick tries again.
    if (auto s = SaveCopy(name, true); !s.ok()) return s.error();
    autoSavePending_ = false;
    for (ZVPartDoc* doc : GetOpenParts()) autoSavedChanges_[doc->GetPartName()] = doc->ChangeCount();
    if (auto s = ZVSaveVersions::Prune(GetPathName(), kind, keep, VersionsFolder(kind), name); !s.ok())
        warnings_.push_back(s.error().message);
    return name;
}
