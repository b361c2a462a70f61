// ZVPartDoc: the active drawing space and level, and editing a referenced part in context.
#include "base/ZVResultCode.h"
#include "entities/document/ZVPartDoc.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/references/ZVPartRef.h"
#include "services/ZVHost.h"
#include "services/ZVWinApp.h"

#include <map>
#include <string>

namespace {

// Live documents by number: a plane callback or an in-context chain names a document by its
// number, so one that has gone is found missing instead of being reached through a stale address.
std::map<std::uint64_t, ZVPartDoc*>& LiveDocs() {
    static std::map<std::uint64_t, ZVPartDoc*> docs;
    return docs;
}

bool IsLive(const ZVPartDoc* doc) {
    for (const auto& [number, live] : LiveDocs())
        if (live == doc) return true;
    return false;
}

// The default level's name is read once and kept, so that a language switch later in the run
// does not give the parts two names for the same default level.
const std::string& DefaultLevelName() {
    static const std::string name = ZVWinApp::LoadString(221);
    return name;
}

}  // namespace

void ZVPartDoc::RegisterDocNumber() {
    static std::uint64_t next = 0;
    docNumber_ = ++next;
    LiveDocs()[docNumber_] = this;
}

void ZVPartDoc::UnregisterDocNumber() { LiveDocs().erase(docNumber_); }

ZVPartDoc* ZVPartDoc::DocFromNumber(std::uint64_t number) {
    const auto it = LiveDocs().find(number);
    return it == LiveDocs().end() ? nullptr : it->second;
}

// ---- which document services act on

const ZVPartDoc* ZVPartDoc::GetDoc(bool inContext) const {
    if (!inContext || !inContextEdit_) return this;
    for (const g_ptr<ZVPartRef>& ref : inContextRefs_) {
        if (!ref.get()) {
            EndInContextEdit();
            return this;
        }
    }
    const ZVPartDoc* edited = inContextRefs_.empty() ? nullptr : inContextRefs_.back()->GetPartRefDoc();
    if (!edited || !IsLive(edited)) {
        EndInContextEdit();
        return this;
    }
    return edited;
}

ZVPartDoc* ZVPartDoc::GetDoc(bool inContext) {
    return const_cast<ZVPartDoc*>(static_cast<const ZVPartDoc*>(this)->GetDoc(inContext));
}

void ZVPartDoc::BeginInContextEdit(const PartRefChain& chain) const {
    PartRefChain copy;  // `chain` may be this document's own chain
    for (const g_ptr<ZVPartRef>& ref : chain) copy.emplace_back(ref.get(), 2);
    inContextRefs_ = std::move(copy);
    inContextEdit_ = true;
    // GetDoc checks the chain: one that is already broken ends the edit right here.
    const ZVPartDoc* edited = GetDoc(true);
    edited->solids_.SetAcisTolerances();
    if (!inContextEdit_) return;  // ended while checking, and said so
    ForEachExtDoc([](ZVXDocument& x) { x.BeginInContextEdit(); });
    // The title names the references edited through (the edit changes only what is mutable).
    const_cast<ZVPartDoc*>(this)->UpdateTitle();
    ZVHost::Get().InContextEditChanged(*this);
}

void ZVPartDoc::EndInContextEdit() const {
    ForEachExtDoc([](ZVXDocument& x) { x.EndInContextEdit(); });
    inContextRefs_.clear();
    inContextEdit_ = false;
    solids_.SetAcisTolerances();
    const_cast<ZVPartDoc*>(this)->UpdateTitle();
    ZVHost::Get().InContextEditChanged(*this);
}

// ---- active drawing space and level

void ZVPartDoc::SetLayoutMode(bool on) {
    if (layoutMode_ == on) return;
    layoutMode_ = on;
    ActiveSettingsChanged();
    UpdateTitle();  // the layout's name comes or goes
}

// The layout shown, none while the model shows or the part closes. The document keeps its own
// pointer beside the database's active layout, which SetActiveLayout sets as well and the part file
// stores.
ZVLayout* ZVPartDoc::GetActiveLayout() const {
    if (!layoutMode_ || closing_) return nullptr;
    return activeLayout_;
}

void ZVPartDoc::SetActiveLayout(ZVLayout* layout) {
    if (layout) database_->SetActiveLayout(layout);
    activeLayout_ = layout;
    ActiveSettingsChanged();
    UpdateTitle();
    (void)SetActiveLevel(GetActiveLevel(true, true), layout);
}

int ZVPartDoc::SetActiveLevel(ZVLevel* level, ZVLayout* layout) {
    const int refused = layout ? layout->SetActiveLevel(level) : database_->SetActiveLevel(level);
    if (refused != 0) return kZVInvalid;
    if (!level || layout != GetActiveLayout()) return 0;
    // 255 means the level leaves the value to the defaults: the active value stays.
    if (const unsigned char c = level->GetNetColor(); c != 255) SetActiveColor(c, true);
    if (const unsigned char p = level->GetNetPen(); p != 255) SetActivePen(p, true);
    if (const unsigned char s = level->GetNetStyle(); s != 255) SetActiveStyle(s, true);
    if (const unsigned char w = level->GetNetWidth(); w != 255) SetActiveWidth(w, true);
    return 0;
}

ZVLevel* ZVPartDoc::GetActiveLevel(bool create, bool inContext) {
    if (inContext) return GetDoc(true)->GetActiveLevel(create, false);
    ZVLayout* layout = GetActiveLayout();
    ZVLevel* level = layout ? layout->GetActiveLevel() : database_->GetActiveLevel();
    if (level || !create) return level;
    level = store_->create<ZVLevel>(nullptr, DefaultLevelName().c_str(), 1, true, true, true);
    if (layout) {
        layout->AddLevel(level);
        (void)layout->SetActiveLevel(level);
    } else {
        database_->AddLevel(level);
        (void)database_->SetActiveLevel(level);
    }
    return level;
}
