// The part view's embedded objects: the insert, paste and paste-special commands, drops on the
// view, the selected item and opening an object. Each new object is placed by two corners; what a
// command places is one undo step. Nothing here is ever active in place: there is no in-place
// window to give the focus to, and cancelling an edit only deselects.
#include "app/views/ZVPartViewCore.h"

#include "app/ole/ZVCntrItem.h"
#include "app/commands/ZVCommandChain.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/ole/ZVOleChooser.h"
#include "app/ole/ZVOleEditSession.h"
#include "app/ole/ZVOlePaste.h"
#include "app/ole/ZVOlePlacement.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVOleEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// The message constants are string ids for Tell(). The error codes of a failed ZVOlePaste call go
// the same way, so those codes have to be string ids too.
constexpr unsigned kCannotCreate = 359;
constexpr unsigned kCannotPaste = 361;
constexpr unsigned kPickObjectPrompt = 374;
constexpr unsigned kNoObjectThere = 364;
// Shares the int result of PlaceOleEntity with 0 for placed and with the command events. The
// insert and paste-special commands treat it like a back-up and ask again.
constexpr int kNotMade = 29;

// The chooser of a program without dialogs: everything cancelled, the application's clipboard.
class NoChooser final : public ZVOleChooser {
public:
    // An empty path and an empty optional are the callers' signs for a cancelled dialog, so
    // commands run with this chooser end without creating anything.
    std::string ChooseInsertFile() override { return {}; }
    std::optional<int> ChoosePasteType(const QMimeData&) override { return std::nullopt; }
    const QMimeData* ClipboardData() override {
        // The clipboard needs a QGuiApplication. Under a plain QCoreApplication, or with no
        // application object, the cast gives null and callers see no data.
        auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        return gui ? QGuiApplication::clipboard()->mimeData() : nullptr;
    }
};

// The one slot that Set() writes and Get() reads. It holds a plain pointer and deletes nothing, so
// whoever registers a chooser must keep it alive while it stays registered.
ZVOleChooser*& Registered() {
    static ZVOleChooser* chooser = nullptr;
    return chooser;
}

void Tell(unsigned message) { ZVWinApp::DoMessageBox(ZVWinApp::LoadString(message), ZVMB::OK | ZVMB::IconWarning); }

// An unplaced item goes with its record entry and storage.
void Drop(std::unique_ptr<ZVCntrItem>& item) {
    // Discard comes before the reset because it needs the live item. An empty pointer is accepted,
    // which lets callers run this over a whole list whose placed items have already been moved
    // out.
    if (item) item->Discard();
    item.reset();
}

}  // namespace

// Passing null takes the registered chooser away again, and Get() then falls back to the one that
// cancels everything.
void ZVOleChooser::Set(ZVOleChooser* chooser) { Registered() = chooser; }

ZVOleChooser& ZVOleChooser::Get() {
    static NoChooser none;
    return Registered() ? *Registered() : none;
}

// Keep this list in step with the switch in OnOleCommand: an id known to just one of them would be
// claimed but not run, or the reverse.
bool ZVPartViewCore::IsOleCommand(unsigned id) {
    return id == kInsertObject || id == kPasteObject || id == kPasteSpecial || id == kCancelEditCntr ||
           id == kOpenObject;
}

bool ZVPartViewCore::OnOleCommand(unsigned id) {
    switch (id) {
        case kInsertObject: OnInsertObject(); return true;
        case kPasteObject: OnEditPasteObject(); return true;
        case kPasteSpecial: OnEditPasteSpecial(); return true;
        case kCancelEditCntr: OnCancelEditCntr(); return true;
        case kOpenObject: OnOpenObject(); return true;
        default: return false;
    }
}

// Sets the menu state of four of the five commands. For kCancelEditCntr, as for a foreign id, it
// returns false and leaves the state to the caller.
bool ZVPartViewCore::OnUpdateOleCommand(ZVCmdUI& ui) {
    if (ui.id == kPasteObject || ui.id == kPasteSpecial) {
        OnUpdateEditPasteSpecial(ui);
        return true;
    }
    if (ui.id == kInsertObject || ui.id == kOpenObject) {
        ui.Enable(document_ != nullptr);
        return true;
    }
    return false;
}

// The stored pointer may outlive its item, for instance when the item leaves the document's map.
// It is therefore only compared with the items in the map, not dereferenced, and a stale one reads
// as no selection.
ZVCntrItem* ZVPartViewCore::GetSelected() const {
    if (!selected_ || !document_) return nullptr;
    for (const auto& [id, item] : document_->OleItems())
        if (item.get() == selected_) return selected_;
    return nullptr;
}

void ZVPartViewCore::SetSelected(ZVCntrItem* item) {
    ZVCntrItem* before = GetSelected();
    // Both comparisons matter. With a stale selected_, before is null, so SetSelected(nullptr)
    // would match before alone and return with the stale pointer still stored; the second test
    // lets it be cleared.
    if (item == before && item == selected_) return;
    // Unloading goes through the checked pointer, so an item that has left the map is not touched.
    // Deselecting is thus also what unloads an object.
    if (before) before->UnloadItem();
    selected_ = item;
    Update();  // the selection is drawn again
}

int ZVPartViewCore::PlaceOleEntity(std::unique_ptr<ZVCntrItem>& item) {
    if (!document_ || !item) return kNotMade;
    // An item active in place would be deactivated here; none ever is.
    return ZVOlePlacement::PlaceOleEntity(*document_, item);
}

// Creates an object from the clipboard at given corners, without asking for a placement. Only the
// first item the data yields is used. Returns null when there is no data, no database, no item or
// no entity.
ZVOleEntity* ZVPartViewCore::OleEntityCreate(bool link, double width, double height, ZVLocation* first,
                                             ZVLocation* second, unsigned char horz, unsigned char vert,
                                             const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVLevel* level,
                                             ZVDispView* view) {
    const QMimeData* data = ZVOleChooser::Get().ClipboardData();
    ZVDatabase* database = document_ ? document_->GetDatabase() : nullptr;
    if (!data || !database) return nullptr;
    auto made = ZVOlePaste::CreateItems(*document_, *data, link);
    if (!made.ok() || made.value().empty()) return nullptr;
    std::unique_ptr<ZVCntrItem> item = std::move(made.value().front());
    (void)item->UpdateSize();
    // A null level means the document's active level.
    if (!level) level = document_->GetActiveLevel(true);
    // The item's key in the map and the entity's id are the same number. OnOpenObject depends on
    // this to get from a picked entity back to its item.
    const auto id = static_cast<std::uint32_t>(database->GetNewID());
    // The map takes ownership on the next line and leaves item empty, so the plain pointer is what
    // the rest of the method works with.
    ZVCntrItem* raw = item.get();
    document_->OleItems()[id] = std::move(item);
    ZVOleEntity* entity = raw->CreateOleEntity(width, height, first, second, horz, vert, view, attrib, m, level, id);
    if (!entity) {
        // The map never keeps an item that shows nothing.
        auto& map = document_->OleItems();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it->second.get() != raw) continue;
            // Released before the erase, so that removing the map entry does not delete the item
            // and Drop can still discard its record. The cast is sound because this is the very
            // pointer stored above as a ZVCntrItem.
            std::unique_ptr<ZVCntrItem> back(static_cast<ZVCntrItem*>(it->second.release()));
            map.erase(it);
            Drop(back);
            break;
        }
    }
    return entity;
}

// Pastes every item of the data, or of the clipboard when data is null, and returns the last one
// placed. Null means nothing was placed; a failure on the third of three items still returns the
// second.
ZVCntrItem* ZVPartViewCore::DoPasteItem(bool link, const QMimeData* data) {
    if (!document_) return nullptr;
    if (!data) data = ZVOleChooser::Get().ClipboardData();
    if (!data) {
        Tell(kCannotPaste);
        return nullptr;
    }
    auto made = ZVOlePaste::CreateItems(*document_, *data, link);
    if (!made.ok()) {
        Tell(static_cast<unsigned>(made.error().code));
        return nullptr;
    }
    ZVCntrItem* last = nullptr;
    for (std::unique_ptr<ZVCntrItem>& item : made.value()) {
        (void)item->UpdateSize();
        // Taken before placing, since a successful placement empties the unique_ptr. The clean-up
        // loop below counts on that: it runs over the whole list, and items already placed must be
        // skipped as null.
        ZVCntrItem* raw = item.get();
        if (PlaceOleEntity(item) != 0) {
            // The rest of the data is not pasted either.
            for (std::unique_ptr<ZVCntrItem>& left : made.value()) Drop(left);
            return last;
        }
        // Selecting each new item unloads the one before it, so after several items just the last
        // is still selected.
        SetSelected(raw);
        last = raw;
        if (frame_) frame_->NoteCommandState(*document_);
    }
    Update();
    document_->UpdateAllViews();
    return last;
}

// Moving an object within its own view is refused here. Otherwise the result tells whether at
// least one item was placed.
bool ZVPartViewCore::OnDrop(const QMimeData& data, bool link, bool moveFromThisView) {
    if (moveFromThisView || !document_) return false;
    bool placed = false;
    // The body refers to locals of this call and its result is read straight after RunHandler, so
    // it must have run by then. A handler that put the work off would use variables that are gone.
    auto body = [&] { placed = DoPasteItem(link, &data) != nullptr; };
    if (!frame_) {
        body();
        return placed;
    }
    ZVHandlerOptions options;
    options.doc = document_;
    (void)frame_->RunHandler(kPasteObject, ZVPreamble::Locked, options, body);
    return placed;
}

// Asks for a file, creates the item and has it placed. The loop returns to the file dialog after a
// back-up or kNotMade; a cancelled dialog, a file that cannot be made into an object, another
// ending or success leaves it.
void ZVPartViewCore::OnInsertObject() {
    auto body = [this] {
        if (!document_) return;
        for (;;) {
            const std::string path = ZVOleChooser::Get().ChooseInsertFile();
            if (path.empty()) return;
            auto item = std::make_unique<ZVCntrItem>(*document_);
            if (!item->CreateFromFile(path).ok()) {
                Tell(kCannotCreate);
                return;
            }
            (void)item->UpdateSize();
            ZVCntrItem* raw = item.get();
            const int placed = PlaceOleEntity(item);
            if (placed == EvBackup || placed == kNotMade) {
                Drop(item);
                continue;  // the dialog again
            }
            // Back-up and kNotMade are dealt with above, so what remains is an event and can be
            // cast and handed to the command chain.
            if (placed != 0) {
                Drop(item);
                if (frame_) ZVCommandChain::Leave(*frame_, kInsertObject, static_cast<Events>(placed));
                return;
            }
            // An object made from a file is selected and deselected at once, which unloads it.
            raw->SetLoadCount(1);
            SetSelected(raw);
            // Unloading works only because the item is in the document's map by now: GetSelected
            // would not recognise an unplaced one.
            SetSelected(nullptr);
            if (frame_) frame_->NoteCommandState(*document_);
            document_->UpdateAllViews();
            return;
        }
    };
    if (!frame_) return body();
    ZVHandlerOptions options;
    options.doc = document_;
    (void)frame_->RunHandler(kInsertObject, ZVPreamble::LockedLight, options, body);
}

// Unlike paste special there is no dialog to return to, so the first item that is not placed ends
// the command. Items placed before it stay.
void ZVPartViewCore::OnEditPasteObject() {
    auto body = [this] {
        if (!document_) return;
        const QMimeData* data = ZVOleChooser::Get().ClipboardData();
        if (!data) {
            Tell(kCannotPaste);
            return;
        }
        auto made = ZVOlePaste::CreateItems(*document_, *data, false);
        if (!made.ok()) {
            Tell(static_cast<unsigned>(made.error().code));
            return;
        }
        for (std::unique_ptr<ZVCntrItem>& item : made.value()) {
            (void)item->UpdateSize();
            ZVCntrItem* raw = item.get();
            const int placed = PlaceOleEntity(item);
            if (placed != 0) {
                for (std::unique_ptr<ZVCntrItem>& left : made.value()) Drop(left);
                // Events that Ends() accepts are passed to the command chain; other results just
                // end this command.
                if (frame_ && ZVCommandChain::Ends(placed))
                    ZVCommandChain::Leave(*frame_, kPasteObject, static_cast<Events>(placed));
                return;
            }
            // A pasted object stays selected and loaded.
            SetSelected(raw);
            raw->SetLoadCount(1);
            if (frame_) frame_->NoteCommandState(*document_);
            document_->UpdateAllViews();
        }
    };
    if (!frame_) return body();
    ZVHandlerOptions options;
    options.doc = document_;
    (void)frame_->RunHandler(kPasteObject, ZVPreamble::LockedLight, options, body);
}

void ZVPartViewCore::OnEditPasteSpecial() {
    auto body = [this] {
        if (!document_) return;
        for (;;) {
            const QMimeData* data = ZVOleChooser::Get().ClipboardData();
            if (!data) return;
            const std::optional<int> type = ZVOleChooser::Get().ChoosePasteType(*data);
            // Cancelling the type dialog is the normal way out of the loop.
            if (!type) return;
            auto made = ZVOlePaste::PasteSpecial(*document_, *data, *type);
            if (!made.ok()) {
                Tell(static_cast<unsigned>(made.error().code));
                // After the message the user can choose another type. The clipboard is read again
                // on each round, so a change in between is picked up.
                continue;
            }
            for (std::unique_ptr<ZVCntrItem>& item : made.value()) {
                (void)item->UpdateSize();
                ZVCntrItem* raw = item.get();
                const int placed = PlaceOleEntity(item);
                if (placed == EvBackup || placed == kNotMade) break;  // the dialog again
                if (placed != 0) {
                    for (std::unique_ptr<ZVCntrItem>& left : made.value()) Drop(left);
                    if (frame_) ZVCommandChain::Leave(*frame_, kPasteSpecial, static_cast<Events>(placed));
                    return;
                }
                // Left unselected and unloaded.
                raw->SetLoadCount(1);
                SetSelected(raw);
                SetSelected(nullptr);
                if (frame_) frame_->NoteCommandState(*document_);
                document_->UpdateAllViews();
                Update();
            }
            // Reached after a break too: the item that was not placed and those behind it are
            // discarded before the next round makes new ones, while placed items are already out
            // of the list.
            for (std::unique_ptr<ZVCntrItem>& left : made.value()) Drop(left);
        }
    };
    if (!frame_) return body();
    ZVHandlerOptions options;
    options.doc = document_;
    (void)frame_->RunHandler(kPasteSpecial, ZVPreamble::LockedLight, options, body);
}

void ZVPartViewCore::OnUpdateEditPasteSpecial(ZVCmdUI& ui) {
    // Without a document the data counts as missing, which disables both paste commands.
    const QMimeData* data = document_ ? ZVOleChooser::Get().ClipboardData() : nullptr;
    ui.Enable(data && ZVOlePaste::CanCreateFromData(*data));
}

void ZVPartViewCore::OnCancelEditCntr() { SetSelected(nullptr); }

// Opens the selected object, or asks for one when nothing valid is selected. A picked object is
// loaded and becomes the selection before its verb runs.
void ZVPartViewCore::OnOpenObject() {
    auto body = [this] {
        if (!document_) return;
        ZVCntrItem* item = GetSelected();
        if (!item) {
            zv_ptr<ZVEntity> picked;
            ZVDrawInst* inst = nullptr;
            const Events e = document_->GetOneEntity(ZVWinApp::LoadString(kPickObjectPrompt).c_str(), picked, inst);
            if (e != 0) {
                if (frame_ && ZVCommandChain::Ends(e)) ZVCommandChain::Leave(*frame_, kOpenObject, e);
                return;
            }
            auto* entity = dynamic_cast<ZVOleEntity*>(picked.get());
            // An entity of another kind gives the end iterator, as does an id without an item, so
            // both lead to the same message below.
            auto it = entity ? document_->OleItems().find(entity->GetID()) : document_->OleItems().end();
            item = it != document_->OleItems().end() ? dynamic_cast<ZVCntrItem*>(it->second.get()) : nullptr;
            if (!item) {
                Tell(kNoObjectThere);
                return;
            }
            (void)item->LoadItem();
            SetSelected(item);
        }
        // A failure shows its own text as a warning. After success, an edit session with a
        // non-empty note shows it as information; otherwise nothing is said.
        if (ZVStatus opened = item->DoVerb(); !opened.ok())
            ZVWinApp::DoMessageBox(opened.error().message, ZVMB::OK | ZVMB::IconWarning);
        else if (const ZVOleEditSession* session = item->EditSession(); session && !session->Note().empty())
            ZVWinApp::DoMessageBox(session->Note(), ZVMB::OK | ZVMB::IconInformation);
    };
    if (!frame_) return body();
    (void)frame_->RunHandler(kOpenObject, ZVPreamble::LockedLight, body);
}
