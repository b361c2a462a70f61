/*
 * Decides which detail settings pages a sheet offers, fills the working copy they share, and
 * carries their values to the part or to the selected entities. The constructor picks
 * active-settings or selection mode, and every later step follows that choice. Ok and Save run the
 * pages through ApplyPages, and Apply builds on Ok; pages report changed dimensions through Touch,
 * so that ApplyPages can lay them out together afterwards. Load, Restore and Defaults replace the
 * working copy and reload the pages, and the new values reach the part or the entities at the next
 * apply.
 */
#include "dialog/detailing/dimensions/ZVDimSettingsSheetModel.h"

#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/zv_experiment.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVText.h"
#include "services/ZVMacroText.h"
#include "services/ZVWinApp.h"

// ---- pages

void ZVDetailPageModel::OnApply(bool recording) {
    if (!modified_) return;
    // Recording has to come before storing: the lines are differences from the working copy, and
    // storing overwrites that copy, after which no difference would be left to write.
    if (recording) {
        ZVWinApp::MacroWriteComment(Title());
        const std::string lines = RecordLines();
        // The title comment above is written even when no value differs; only the value lines are
        // left out then.
        if (!lines.empty()) ZVWinApp::MacroWrite(lines);
    }
    if (sheet_.IsActiveSettings()) {
        StoreActive();
        if (sheet_.Document() != nullptr) sheet_.Document()->SetModifiedFlag(true);
    } else {
        ApplyToEntities();
    }
    modified_ = false;
}

ZVPartDoc* ZVDetailPageModel::Document() const { return sheet_.Document(); }

std::string ZVDetailPageModel::RecordLines() const {
    std::string out;
    WriteLines(out);
    return out;
}

void ZVDetailPageModel::Line(std::string& out, const char* keyword, int value) {
    out += keyword;
    out += ", " + std::to_string(value) + "\n";
}

void ZVDetailPageModel::Line(std::string& out, const char* keyword, double value) {
    out += keyword;
    out += ", " + FormatMacroNumber(value, 0) + "\n";
}

void ZVDetailPageModel::QuotedLine(std::string& out, const char* keyword, const std::string& text) {
    out += keyword;
    out += " \"" + EscapeMacroString(text) + "\"\n";
}

// ---- the sheet

unsigned ZVDimSettingsSheetModel::PagesForMaskType(int maskType) {
    // Each result is a bit mask that the constructor ORs into pages_. A selection of types 9 and
    // 25 gets 4 | 8 = 12, the general and the leader page.
    switch (maskType) {
        case 9:
            return Bit(kGeneral);
        case 10:
        case 16:
        case 18:
        case 20:
        case 21:
        case 23:
        case 28:
        case 31:
        case 61:
            return Bit(kGeneral) | Bit(kLeadWit);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return kDimensionPages;
        case 17:
            return Bit(kGeneral) | Bit(kLeadWit) | Bit(kText);
        case 25:
        case 51:
            return Bit(kLeadWit);
        // Such an entity adds no page, and Merge ignores it too, yet it stays in the sheet's
        // entity list and is still updated by Ok.
        default:
            return 0;
    }
}

namespace {

// One entity merged into the collected settings by the overload of its kind.
void Merge(ZVDetailSettings& settings, ZVEntity* entity) {
    // Keep these cases in step with PagesForMaskType: a type that brings pages there but has no
    // case here would open pages that show nothing of its values.
    switch (static_cast<int>(entity->GetMaskType())) {
        case 11:
            settings.MergeAttrib(dynamic_cast<const ZVLinearDim*>(entity));
            return;
        case 12:
            settings.MergeAttrib(dynamic_cast<const ZVAngularDim*>(entity));
            return;
        case 13:
            settings.MergeAttrib(dynamic_cast<const ZVCircularDim*>(entity));
            return;
        case 14:
            settings.MergeAttrib(dynamic_cast<const ZVBaseLinearDim*>(entity));
            return;
        case 15:
            settings.MergeAttrib(dynamic_cast<const ZVChamferDim*>(entity));
            return;
        case 17:
            settings.MergeAttrib(dynamic_cast<const ZVCoordinateDim*>(entity));
            return;
        case 25:
            settings.MergeAttrib(dynamic_cast<const ZVLdrWit*>(entity));
            return;
        case 9:
        case 10:
        case 16:
        case 18:
        case 20:
        case 21:
        case 23:
        case 28:
        case 31:
        case 51:
        case 61:
            settings.MergeAttrib(dynamic_cast<const ZVText*>(entity));
            return;
        default:
            return;
    }
}

}  // namespace

ZVDimSettingsSheetModel::ZVDimSettingsSheetModel(ZVPartDoc* doc, bool activeSettings,
                                                 const std::vector<ZVEntity*>* entities)
    : doc_(doc), active_(activeSettings || entities == nullptr) {
    // entities_ stays empty in this mode, so the update loops in Ok and ApplyPages have nothing to
    // do.
    if (active_) {
        pages_ = kDimensionPages;
        return;
    }
    entities_ = *entities;
    // Cleared before the first merge, so that the values the copy was constructed with do not mix
    // with those of the entities.
    working_.UnInitialize();
    for (ZVEntity* entity : entities_) {
        if (entity == nullptr) continue;
        pages_ |= PagesForMaskType(static_cast<int>(entity->GetMaskType()));
        Merge(working_, entity);
    }
}

void ZVDimSettingsSheetModel::SetPage(Page page, ZVDetailPageModel* model) {
    if (page < 0 || page >= kPageCount) return;
    // A page the selection does not call for is kept as null, and the loops over models_ then skip
    // it.
    models_[page] = HasPage(page) ? model : nullptr;
}

void ZVDimSettingsSheetModel::ReloadPages() {
    for (ZVDetailPageModel* page : models_) {
        if (page == nullptr) continue;
        page->Load();
        // Set after Load, which clears the mark. Without it OnApply would return at once and the
        // reloaded values would never be applied.
        page->SetModified(true);
    }
}

void ZVDimSettingsSheetModel::Touch(ZVDimension* dim) {
    // The set rejects a dimension already noted, while the vector keeps the order of first touch
    // for the layout pass.
    if (dim != nullptr && touchedSet_.insert(dim).second) touched_.push_back(dim);
}

void ZVDimSettingsSheetModel::ApplyPages(bool recording, bool updateEntities) {
    // Each page sets its own values; every dimension changed is laid out once, at the end.
    const ZVDimension::LayoutHold hold;
    for (ZVDetailPageModel* page : models_)
        if (page != nullptr) page->OnApply(recording);
    for (ZVDimension* dim : touched_) {
        dim->UpdateDisplayValue();
        dim->RefreshDisplay();
    }
    // Both are cleared together. A dimension left in the set would be refused by Touch at the next
    // apply and would not be laid out.
    touched_.clear();
    touchedSet_.clear();
    // Ok passes false and updates the entities itself, because the attribute page has to run
    // first.
    if (!updateEntities) return;
    for (ZVEntity* entity : entities_)
        if (entity != nullptr) entity->Update(nullptr);
}

int ZVDimSettingsSheetModel::Save(const std::string& path) {
    if (path.empty()) return 29;  // no file chosen: nothing happens
    const bool recording = ZVWinApp::IsRecording();
    ApplyPages(recording, false);
    // The undo state is noted before the file is written, so it is there even when writing fails.
    if (doc_ != nullptr) doc_->NoteState(true);
    const int result = working_.SaveSettings(path.c_str());
    if (result == 0 && recording) ZVWinApp::MacroWrite("SaveDimFile \"" + EscapeMacroString(path) + "\"\n\n");
    return result;
}

int ZVDimSettingsSheetModel::Load(const std::string& path) {
    if (path.empty()) return 29;
    const int result = working_.LoadSettings(path.c_str());
    if (result != 0) return result;  // told; the working copy is as it was
    ReloadPages();
    if (ZVWinApp::IsRecording()) ZVWinApp::MacroWrite("LoadDimFile \"" + EscapeMacroString(path) + "\"\n\n");
    return 0;
}

void ZVDimSettingsSheetModel::Restore() {
    working_ = initial_;
    ReloadPages();
}

void ZVDimSettingsSheetModel::Defaults() {
    working_.Init();
    ReloadPages();
}

bool ZVDimSettingsSheetModel::Ok(int activePage) {
    activePage_ = activePage;
    const ZVDimension::LayoutHold hold;  // the pages' changes and the update below: one layout each
    ApplyPages(ZVWinApp::IsRecording(), false);
    // A refusal comes after the pages have applied: their changes stay, but the entity update is
    // skipped, and so is the undo step in Apply.
    if (attributeApply_ && !attributeApply_()) return false;
    for (ZVEntity* entity : entities_)
        if (entity != nullptr) entity->Update(nullptr);
    return true;
}

bool ZVDimSettingsSheetModel::Apply(int activePage) {
    if (!Ok(activePage)) return false;
    // Exactly one of these ways runs: this transaction goes before the plain one, and with neither
    // only the part's state is noted.
    if (transaction_ != nullptr) {
        transaction_->note_state();
        transaction_->resume();
    } else if (plain_ != nullptr) {
        // Accepting first puts the held changes into the noted state; resuming last makes later
        // edits belong to the next step.
        plain_->accept();
        if (doc_ != nullptr) doc_->NoteState(true);
        plain_->resume();
    } else if (doc_ != nullptr) {
        doc_->NoteState(true);
    }
    return true;
}
