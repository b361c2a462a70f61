// The part operations of a design file beyond open, new, rename, delete and close: reload, the
// part-name prompt, the default part, and the resolvers that other subsystems use to reach a part
// of a file by path and name.
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartStorage.h"
#include "base/ZVResultCode.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "platform/storage/ZVStorageError.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVHost.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

// Matches with ZVStorage::SameName rather than ==, and yields the list's own entry, so callers can
// go on with the stored spelling. The result is partNames_.end() when nothing matches and must be
// checked before it is dereferenced.
std::vector<std::string>::iterator ZVDesignFileDoc::FindStored(const std::string& name) {
    return std::find_if(partNames_.begin(), partNames_.end(),
                        [&](const std::string& n) { return ZVStorage::SameName(n, name); });
}

// Replaces an open part with a fresh read of its storage. It returns 0 on success, -1 for a name
// the file does not list, -3 for a part that is not open, and 4 when reading fails, with the
// reason added to warnings_.
int ZVDesignFileDoc::OnReloadPart(const std::string& name) {
    auto stored = FindStored(name);
    if (stored == partNames_.end()) return -1;
    ZVPartDoc* old = GetPart(*stored);
    if (!old) return -3;
    const std::string storedName = *stored;

    // The part is read aside first: a stored part that cannot be read leaves the open one (and
    // the references that show it) as it was, rather than leaving nothing.
    auto fresh = MakePart(storedName, old->IsReferenceOnly());
    auto storage = file_->Root().FindStorage(storedName);
    ZVStatus loaded = storage ? ZVPartStorage::Load(*fresh, *storage, GetPathName().empty() ? GetTitle() : GetPathName(),
                                                    &warnings_)
                              : ZVStatus(ZVError{zvstg::kFileNotFound, "the part \"" + storedName + "\" of \"" +
                                                                            GetTitle() + "\" has no storage"});
    if (!loaded.ok()) {
        warnings_.push_back(loaded.error().message);
        return 4;
    }

    // The references let go of the part and find it again by their paths once it is read.
    const std::vector<ZVPartRef*> refs = ZVPartRef::TakeReferencesOf(*old);
    // The order matters: refs had to be taken from the old part before this closes it, and the new
    // part must be in partDocs_ before the loop below sends the references looking for it.
    CloseOpenPart(storedName);
    fresh->ForEachExtDoc([](ZVXDocument& x) { x.OpenDocument(); });
    ZVPartDoc* result = fresh.get();
    partDocs_[storedName] = std::move(fresh);
    ZVCallbackLists::CallCallbackList("ovl_part_loaded", zv::callback::Doc{result});
    for (ZVPartRef* ref : refs) ref->ReloadRefPart();
    return 0;
}

int ZVDesignFileDoc::GetPartsList(std::vector<std::string>& names) const {
    names.insert(names.end(), partNames_.begin(), partNames_.end());
    return 0;
}

std::string ZVDesignFileDoc::DefaultPartName(int n) {
    // Without the language texts (tools, tests) parts are named as the English texts name them.
    return ZVRes::Current() ? ZVWinApp::FormatString(232, {n}) : "Part" + std::to_string(n);
}

// One cursor for the whole process, shared by all design files and handed out by reference so that
// callers can set it. Zero means that no cursor is in force.
int& ZVDesignFileDoc::PartNameCursor() {
    static int cursor = 0;
    return cursor;
}

std::string ZVDesignFileDoc::PromptForPartName(bool showDialog) const {
    auto choose = [&] { return ZVHost::Get().ChoosePart(partNames_); };
    if (showDialog) return choose();
    int& cursor = PartNameCursor();
    // A nonzero cursor answers in place of the user, counting parts from 1. This code does not
    // advance it, only clears it at the end: with three parts, 2 returns the second name and stays
    // 2, 3 returns the third and resets to 0, and 4 or a negative value resets to 0 and returns an
    // empty name.
    if (cursor != 0) {
        const int n = cursor;
        if (n < 0 || static_cast<size_t>(n) > partNames_.size()) {
            cursor = 0;
            return {};
        }
        if (static_cast<size_t>(n) == partNames_.size()) cursor = 0;
        return partNames_[static_cast<size_t>(n - 1)];
    }
    if (partNames_.size() == 1) return partNames_.front();
    return choose();
}

ZVPartDoc* ZVDesignFileDoc::OpenDefaultPart() {
    const std::string name = PromptForPartName(false);
    if (name.empty()) return nullptr;
    auto part = OnOpenPart(name, MustExist);
    if (!part.ok()) {
        warnings_.push_back(part.error().message);
        return nullptr;
    }
    return *part;
}

// Answers for a file that may not be open. A path that does not exist yet gets the first default
// name, an open file is asked directly, and any other is opened just for the question and released
// on return. An empty result can also mean that the file did not open.
std::string ZVDesignFileDoc::PromptForPartName(ZVDFDocTemplate& docs, const std::string& path, bool showDialog) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return DefaultPartName(1);
    if (ZVDesignFileDoc* open = docs.MatchDocType(path)) return open->PromptForPartName(showDialog);
    auto file = OnOpenDocument(path, false);
    if (!file.ok()) return {};
    return (*file)->PromptForPartName(showDialog);
}

// Resolves a path and part name to open documents, reusing what is already open; fileOpened tells
// the caller that this call brought the file in. An empty partName is filled in. Failures: 59 for
// no path when nothing may be created, 60 when the named part is not in the file, 13 when the
// prompt gives no name, 36 when there is no part to default to, 61 when the file or part did not
// open.
int ZVDesignFileDoc::GetDocs(ZVDFDocTemplate& docs, std::string& path, std::string& partName, bool interactive,
                             bool& converted, bool& fileOpened, bool& partOpened, ZVDesignFileDoc*& file,
                             ZVPartDoc*& part, int create, bool hidden) {
    if (path.empty() && create == 0) return 59;
    converted = fileOpened = partOpened = false;
    file = nullptr;
    part = nullptr;
    const Create mode = create == 2 ? CreateAnew : create == 1 ? OpenOrCreate : MustExist;

    if (!path.empty()) {
        const ZVCompoundFile::Kind kind = ZVCompoundFile::Sniff(path);
        if (kind == ZVCompoundFile::Kind::OlderPartA || kind == ZVCompoundFile::Kind::OlderPartB) {
            // Converting needs the older-format converter module, which this program does not have.
            if (interactive) ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, 202, {"Mirelle"});
            return kZVInvalid;
        }
        file = docs.MatchDocType(path);
    }
    if (!file) {
        std::error_code ec;
        // An existing file that fails to open is not replaced by a new one, even when create
        // allows creation: file stays null and the call ends in 61.
        if (!path.empty() && std::filesystem::exists(path, ec)) {
            auto opened = docs.OpenDesignFile(path, {}, false);
            if (opened.ok()) {
                file = *opened;
                fileOpened = true;
            }
        } else if (create != 0) {
            file = docs.AddNewDesignFile(OnNewDocument());
            fileOpened = file != nullptr;
        }
    }
    if (file) {
        if (!partName.empty() && file->FindStored(partName) == file->partNames_.end() && create == 0) return 60;
        if (partName.empty()) {
            if (interactive) {
                partName = file->PromptForPartName(false);
                if (partName.empty()) return 13;
            } else if (!file->partNames_.empty()) {
                partName = file->partNames_.front();
            } else if (create != 0) {
                partName = DefaultPartName(1);
            } else {
                return 36;
            }
        }
        part = file->GetPart(partName);
        if (!part) {
            partOpened = true;
            auto opened = file->OnOpenPart(partName, mode, hidden);
            if (opened.ok()) part = *opened;
        }
        if (part) return 0;
    }
    if (interactive) ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, 10460, {path, partName});
    return 61;
}

int ZVDesignFileDoc::NewPart(ZVDFDocTemplate& docs, ZVPartDoc* active, ZVPartDoc*& part, std::string& path,
                             std::string& partName, bool newFile) {
    part = nullptr;
    // With no file asked for, the part goes into the file of the active part; 30 reports that
    // there is none.
    if (!newFile && path.empty()) {
        if (!active || !active->GetParentDoc()) return 30;
        auto made = active->GetParentDoc()->OnNewTemplate({});
        if (!made.ok()) return 61;
        part = *made;
        partName = part->GetPartName();
        return 0;
    }
    bool converted = false, fileOpened = false, partOpened = false;
    ZVDesignFileDoc* file = nullptr;
    // The 1 selects OpenOrCreate, and false for interactive keeps prompts and message boxes away.
    // The three flags are not passed on to the caller.
    const int result = GetDocs(docs, path, partName, false, converted, fileOpened, partOpened, file, part, 1, false);
    if (result == 0) partName = part->GetPartName();
    return result;
}
