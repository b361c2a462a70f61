#include "entities/document/ZVPartDoc.h"

#include "base/ZVResultCode.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVInstLevelViewLink.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"

#include <new>
#include <utility>

namespace {

struct DocClassEntry {
    std::string name;
    ZVPartDoc::DocClass factory;
};

std::vector<DocClassEntry>& DocClasses() {
    static std::vector<DocClassEntry> classes;
    return classes;
}

}  // namespace

ZVPartDoc::ZVPartDoc() : store_(std::make_unique<ZVStore>()) { Init(); }

ZVPartDoc::ZVPartDoc(ZVDesignFileDoc* designFile, bool referenceOnly)
    : store_(std::make_unique<ZVStore>()), designFile_(designFile), referenceOnly_(referenceOnly) {
    Init();
}

void ZVPartDoc::Init() {
    RegisterDocNumber();
    InstallErrorHighlight();
    store_->set_undo(true);
    database_ = store_->create<ZVDatabase>(this);
    store_->commit();  // an empty part has nothing to undo
    for (const DocClassEntry& c : DocClasses()) {
        std::unique_ptr<ZVXDocument> x = c.factory ? c.factory() : nullptr;
        if (!x) continue;
        x->SetPartDoc(this);
        extDocs_.push_back(std::move(x));
    }
    CreateControllers();
}

ZVPartDoc::~ZVPartDoc() {
    // The part's windows go with it, once the present event is handled; until then they hold an
    // emptied part pointer. They are let go first, while the part is still whole: a window that
    // hides hands the workspace's activation on, and those told of that may still look here.
    ZVPartFrameLink* frames[2] = {modelFrame_, layoutFrame_};
    SetModelFrame(nullptr);
    SetLayoutFrame(nullptr);
    for (ZVPartFrameLink* frame : frames)
        if (frame) frame->DestroyFrame();
    DetachPartRefs();
    UnregisterDocNumber();
    extDocs_.clear();  // extension objects may still look at the part's store
    oleItems_.clear();  // an item looks up its entity in the store
    destroying_ = true;
    store_.reset();
    controllers_.clear();
    // A command that still holds this part through a part pointer finds it empty, not dangling.
    for (ZVPartBase* ptr : partPtrs_) ptr->doc_ = nullptr;
    partPtrs_.clear();
}

void ZVPartDoc::AddDocClass(const std::string& name, DocClass factory) {
    DocClasses().push_back({name, std::move(factory)});
}

void ZVPartDoc::RemoveDocClass(const std::string& name) {
    auto& classes = DocClasses();
    for (auto it = classes.begin(); it != classes.end(); ++it)
        if (it->name == name) {
            classes.erase(it);
            return;
        }
}

std::string ZVPartDoc::AdoptStore(std::unique_ptr<ZVStore> store, ZVDatabase* database) {
    store_ = std::move(store);
    database_ = database;
    activeCPlane_.set_null();
    const std::size_t renumberedBefore = database_->renumbered_count();
    // Dimensions the associativity mode does not allow leave the part as it joins; said once.
    ZVDimension::s_bDimDropped = false;
    database_->OnAddToDocument(this);
    if (std::exchange(ZVDimension::s_bDimDropped, false) && !ZVSuppressErrors::Active())
        (void)ZVWinApp::DontWarnMessageBox("IgnoreDimOpen", ZVWinApp::DimsMustBeAssociative() ? 876u : 883u,
                                           ZVMB::OK | ZVMB::IconWarning);
    database_->index_unlisted_entities(this);
    // A new modeller history starts with the part (the bodies come with late loading).
    (void)solids_.DestroyPart();
    (void)solids_.CreatePart();
    store_->commit();
    const std::size_t renumbered = database_->renumbered_count() - renumberedBefore;
    if (renumbered == 0) return {};
    return std::to_string(renumbered) + (renumbered == 1 ? " entity" : " entities") +
           " held an ID that another entity holds and " + (renumbered == 1 ? "was" : "were") +
           " given a new ID";
}

ZVStatus ZVPartDoc::ReadVariables(std::string_view bytes) {
    return variables_.Read({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, partName_);
}

ZVResult<std::string> ZVPartDoc::WriteVariables(bool* has, std::size_t* leftOut) const {
    *has = true;
    const std::vector<std::uint8_t> bytes = variables_.Write(leftOut);
    return std::string(bytes.begin(), bytes.end());
}

std::string ZVPartDoc::Save(g_encoding encoding) const { return store_->write(encoding); }

ZVStatus ZVPartDoc::Open(std::string_view bytes, std::vector<std::string>* notes) {
    auto store = std::make_unique<ZVStore>();
    auto read = store->read(bytes);
    if (!read.ok()) return read.error();
    if (auto circle = ZVBase::FindParentCycle(*read))
        return ZVError{kZVInvalid, "the parent links of " + *circle + " run in a circle"};
    ZVDatabase* database = nullptr;
    for (GAtom* a : *read)
        if (ZVDatabase* d = ZVDatabase::downcast(a)) {
            if (database) return ZVError{kZVInvalid, "the part holds more than one database"};
            database = d;
        }
    if (!database) return ZVError{kZVInvalid, "the part holds no database"};
    if (std::string note = AdoptStore(std::move(store), database); !note.empty() && notes)
        notes->push_back(std::move(note));
    return {};
}

ZVStore& ZVPartDoc::GetGDoc(bool inContext) const { return *GetDoc(inContext)->store_; }

void ZVPartDoc::NoteState(bool) {
    // A state stands for a change: with nothing changed since the last one there is none to note.
    if (store_->undo_enabled() && store_->open_step_empty()) return;
    // The state number joins the step it marks. Without the memory for it the step closes all the
    // same, so that the changes keep their undo step (its room is reserved as a scope accepts
    // them), and the failure goes on.
    try {
        database_->IncrementStateNumber();
    } catch (const std::bad_alloc&) {
        store_->note_state();
        modified_ = true;
        throw;
    }
    store_->note_state();
    SetModifiedFlag(true);
    ForEachExtDoc([](ZVXDocument& x) { x.NoteState(); });
    ZVCallbackLists::CallCallbackList("ovl_note_state", zv::callback::Doc{this});
    if (ZVInstLevelViewLink* pane = database_->GetInstLevelView()) pane->InstancesChanged();
    // A replayed recording makes the same undo steps as the commands that wrote it.
    if (ZVWinApp::IsRecording()) ZVWinApp::MacroWrite("NoteState\n");
}

// Listeners hear of every undo or redo asked for, also of one that found nothing to do (count 0),
// and the part counts as changed either way.
void ZVPartDoc::TellUndoRedo(bool undo, int count) {
    // An undone new level that was active gives the part back the level active before it.
    if (database_) {
        (void)database_->RestoreActiveLevel();
        for (ZVLayout* layout : database_->layout_list().elements()) (void)layout->RestoreActiveLevel();
    }
    SetModifiedFlag(true);
    ForEachExtDoc([&](ZVXDocument& x) { undo ? x.Undo(count) : x.Redo(count); });
    ZVCallbackLists::CallCallbackList("ovl_undo_redo", zv::callback::DocInt{this, undo ? -count : count});
    if (ZVInstLevelViewLink* pane = database_ ? database_->GetInstLevelView() : nullptr) pane->InstancesChanged();
}

bool ZVPartDoc::Undo() {
    const bool undone = store_->undo();
    if (undone) solids_.SyncToDatabase();
    TellUndoRedo(true, undone ? 1 : 0);
    return undone;
}

bool ZVPartDoc::Redo() {
    const bool redone = store_->redo();
    if (redone) solids_.SyncToDatabase();
    TellUndoRedo(false, redone ? 1 : 0);
    return redone;
}
unsigned long ZVPartDoc::GetStateNumber() const {
    return GetDatabase() != nullptr ? GetDatabase()->GetStateNumber() : 0;
}

unsigned long ZVPartDoc::GetPendingStateNumber() const {
    return GetDatabase() != nullptr ? GetDatabase()->GetPendingStateNumber() : 0;
}

bool ZVPartDoc::CanUndoRedo(bool undo) const {
    return undo ? store_->undo_count() > 0 : store_->redo_count() > 0;
}
void ZVPartDoc::PurgeUndo(bool) {
    // The open scopes' changes are theirs to keep or reject; the store could not purge under them.
    if (store_->lock_count() > 0) {
        purgeWaiting_ = true;
        return;
    }
    purgeWaiting_ = false;
    // The new solids state is recorded before the commit, so no undo step leads behind it.
    solids_.PurgeUndo();
    store_->commit();
    ForEachExtDoc([](ZVXDocument& x) { x.PurgeUndo(); });
    ZVCallbackLists::CallCallbackList("ovl_purge_undo", zv::callback::Doc{this});
}

void ZVPartDoc::ChangeScopesClosed(bool kept) {
    if (!std::exchange(purgeWaiting_, false) || !kept) return;
    PurgeUndo(true);
}

double ZVPartDoc::ConvertInchToCurrentUnit(double inches) const {
    switch (database_->GetUnits()) {
        case 1: return inches * 25.4;
        case 2: return inches / 12.0;
        case 3: return inches * 2.54;
        case 4: return inches / 36.0;
        case 5: return inches * 0.0254;
        case 9: return inches * database_->GetUnitScale();
        default: return inches;
    }
}

double ZVPartDoc::ConvertCurrentUnitToInch(double length) const {
    switch (database_->GetUnits()) {
        case 1:
            return length / 25.4;
        case 2:
            return length * 12.0;
        case 3:
            return length / 2.54;
        case 4:
            return length * 36.0;
        case 5:
            return length / 0.0254;
        case 9: {
            const double scale = database_->GetUnitScale();
            return scale != 0.0 ? length / scale : length;
        }
        default:
            return length;
    }
}

const char* ZVPartDoc::LookupCopiousName(unsigned short code, bool) const {
    return database_->LookupCopiousName(code);
}
