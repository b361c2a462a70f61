// The user's side of a design file: showing its parts through the document manager's part windows,
// the save question and the saves that ask for a name, and closing the file with its parts.
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "base/ZVResultCode.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/storage/ZVDocProperties.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The framework's texts of the document commands.
constexpr unsigned kAskToSave = 61704;
constexpr unsigned kFailedToSave = 61698;
constexpr unsigned kSaveAsTitle = 61441;

// What went wrong beside a save that succeeded (a backup not made, the preview not stored, old
// versions not removed), told once in one message.
void TellWarnings(const std::string& path, const std::vector<std::string>& warnings) {
    if (warnings.empty()) return;
    std::string text = "\"" + path + "\" was saved, but:";
    for (const std::string& w : warnings) text += "\n" + w;
    ZVWinApp::DoMessageBox(text, ZVMB::OK | ZVMB::IconWarning);
}

}  // namespace

ZVPartDoc* ZVDesignFileDoc::OpenPartShown(const std::string& name) {
    const bool wasOpen = GetPart(name) != nullptr;
    auto part = OnOpenPart(name, MustExist);
    if (!part.ok()) {
        warnings_.push_back(part.error().message);
        return nullptr;
    }
    if (!docs_ || docs_->OpenPartFrame(*part)) return *part;
    // No window half made: a part this opened for its window goes again.
    if (!wasOpen) CloseOpenPart((*part)->GetPartName());
    return nullptr;
}

ZVResult<ZVPartDoc*> ZVDesignFileDoc::OnNewPart(bool activate, const std::string& templatePath) {
    auto part = OnNewTemplate(templatePath);
    if (!part.ok() || !activate || !docs_) return part;
    if (!docs_->OpenPartFrame(*part)) {
        const std::string name = (*part)->GetPartName();
        (void)OnDeletePart(name);
        return ZVError{kZVInvalid, "no window could be made for the part \"" + name + "\""};
    }
    return part;
}

bool ZVDesignFileDoc::OnPartClosed(const std::string& name) {
    CloseOpenPart(name);
    if (!GetOpenParts().empty() || !docs_) return false;
    docs_->RemoveDesignFile(this);  // this object is gone now
    return true;
}

bool ZVDesignFileDoc::SaveModified() {
    if (!IsModified()) return true;
    const int answer =
        ZVWinApp::MessageBoxFormat(ZVMB::YesNoCancel | ZVMB::IconWarning, kAskToSave, {GetTitle()});
    if (answer == ZVID::Cancel) return false;
    if (answer == ZVID::Yes) return DoFileSave();
    // No: the changes are dropped with the close; no part asks again.
    ClearAllModifiedFlags();
    return true;
}

bool ZVDesignFileDoc::DoSave(const std::string& path, bool replace, const PreviewSource& preview) {
    std::string target = path;
    if (target.empty()) {
        target = GetPathName().empty() ? GetTitle() + ".zvd" : GetPathName();
        if (!docs_ || !docs_->DoPromptFileName(target, kSaveAsTitle, false, true)) return false;
    }
    const ZVStatus saved =
        replace ? SaveAs(target, preview ? preview() : std::vector<uint8_t>()) : SaveCopy(target);
    if (!saved.ok()) {
        // A save the user cancelled (an older part kept) says nothing more.
        if (saved.error().code != 13)
            ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kFailedToSave,
                                       {target, saved.error().message});
        return false;
    }
    TellWarnings(target, warnings_);
    return true;
}

bool ZVDesignFileDoc::DoFileSave(const PreviewSource& preview) {
    std::error_code ec;
    if (GetPathName().empty() || IsReadOnly() || !std::filesystem::exists(GetPathName(), ec))
        return DoSave({}, true, preview);
    const ZVStatus saved = Save(preview ? preview() : std::vector<uint8_t>());
    if (!saved.ok()) {
        if (saved.error().code != 13)
            ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kFailedToSave,
                                       {GetPathName(), saved.error().message});
        return false;
    }
    TellWarnings(GetPathName(), warnings_);
    return true;
}

void ZVDesignFileDoc::ClearAllModifiedFlags() {
    for (ZVPartDoc* part : GetOpenParts()) part->SetModifiedFlag(false);
    SetModifiedFlag(false);
}

bool ZVDesignFileDoc::TryCloseDocument() {
    if (!SaveModified()) return false;
    // Part names are taken from a copy: closing one may close others that only it showed.
    const std::vector<std::string> names = partNames_;
    for (const std::string& name : names) (void)OnClosePart(name, false);
    return GetOpenParts().empty();
}

ZVStatus ZVDesignFileDoc::StoreThumbnail(const std::vector<uint8_t>& dib) {
    if (auto s = ZVDocProperties::WriteThumbnail(&file_->Root(), dib); !s.ok()) return s;
    if (GetPathName().empty() || IsReadOnly()) return {};
    return file_->Save();
}
