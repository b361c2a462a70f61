// Loading the part a reference shows: finding it through the application, the cycle test, and
// what the user gets when it cannot be found.
#include "entities/document/references/ZVPartRef.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRefLoader.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVSolidsSettings.h"
#include "core/ZVMath.h"

#include <algorithm>
#include <set>

namespace {

ZVPartRefLoader* g_loader = nullptr;
// The parts whose references are being loaded, outermost first: a part met again while its own
// references load is a cycle that no registration shows yet.
std::vector<const ZVPartDoc*> g_loading;

// Whether showing `shown` inside `holder` closes a circle: `holder` is `shown`, is being loaded
// from it, or is shown (through any chain of references) by it.
bool MakesCycle(const ZVPartDoc* shown, const ZVPartDoc* holder) {
    if (shown == holder) return true;
    if (std::find(g_loading.begin(), g_loading.end(), shown) != g_loading.end()) return true;
    std::set<const ZVPartDoc*> seen{holder};
    std::vector<const ZVPartDoc*> todo{holder};
    while (!todo.empty()) {
        const ZVPartDoc* doc = todo.back();
        todo.pop_back();
        for (const ZVPartRef* ref : doc->GetRegisteredPartRefs()) {
            const ZVPartDoc* outer = ref->GetDocument();
            if (!outer) continue;
            if (outer == shown) return true;
            if (seen.insert(outer).second) todo.push_back(outer);
        }
    }
    return false;
}

}  // namespace

void ZVPartRefLoader::Set(ZVPartRefLoader* loader) {
    g_loader = loader;
}
ZVPartRefLoader* ZVPartRefLoader::Get() {
    return g_loader;
}

void ZVPartRef::LoadAllReferencedSolids() {
    if (ZVSolidsSettings::CfgVars().bLateLoading == 0 || !part_) return;
    part_->LoadAllReferencedSolids();
}

int ZVPartRef::QuietLoadRefPart() {
    return FindPart(false);
}

int ZVPartRef::FindPart(bool evenSuppressed) {
    loadFailure_.clear();
    inCycle_ = false;
    if (part_) return 0;
    ZVPartDoc* holder = GetDocument();
    if ((suppressed_ && !evenSuppressed) || path_.empty() || !holder || !g_loader) {
        loadFailure_ = "the part cannot be loaded here";
        return 29;
    }
    const auto [file, tail] = SplitPath(GetFullPartName());
    const std::string partName = tail.empty() ? std::string() : tail.substr(1);
    if (partName.empty()) {
        loadFailure_ = "the path names no part";
        return 29;
    }
    ZVPartDoc* shown = g_loader->OpenPart(file, partName, *holder, loadFailure_);
    if (!shown) {
        if (loadFailure_.empty()) loadFailure_ = "the part cannot be opened";
        return 29;
    }
    if (MakesCycle(shown, holder)) {
        cache_.clear();
        loadFailure_ = "the part shows the part that refers to it";
        inCycle_ = true;
        return 29;
    }
    inCycle_ = false;
    BindPart(shown);
    return 0;
}

std::vector<ZVPartRef*> ZVPartRef::TakeReferencesOf(ZVPartDoc& part) {
    const std::vector<ZVPartRef*> taken = part.GetRegisteredPartRefs();
    for (ZVPartRef* ref : taken) {
        part.UnregisterPartRef(ref, false);
        ref->ForgetReferencedPart();
    }
    return taken;
}

void ZVPartRef::ReloadRefPart() {
    // The part it showed is gone; what it found then no longer answers.
    if (part_) BindPart(nullptr);
    ignored_ = false;
    if (suppressed_)
        (void)FindPart(true);
    else
        (void)LoadRefPart(false);
}

int ZVPartRef::LoadRefPart(bool abortAllowed) {
    if (suppressed_ || path_.empty() || part_ || ignored_) return 0;
    // A reference in no part yet (the template a placing command fills) has nowhere to load its
    // part into: that is no failure to put to the user, and it loads once it is placed.
    if (!GetDocument()) return 0;
    while (QuietLoadRefPart() != 0) {
        if (inCycle_) {
            // No other path mends a circle: the reference stays unloaded, drawn as its box.
            if (g_loader) g_loader->TellCycle(name_);
            ignored_ = true;
            break;
        }
        std::string newPath;
        bool relative = relative_;
        const int answer =
            g_loader ? g_loader->AskLoadFailed(InternalToUserPath(path_), abortAllowed, newPath, relative)
                     : 0;
        if (answer == 1 && !newPath.empty()) {
            SetReferencedPart(newPath, relative);
            continue;
        }
        if (answer == 3 && abortAllowed) return 29;
        if (answer != 0 && answer != 3 && answer != 5) continue;  // no answer yet: the same path again
        if (answer == 0 && g_loader)
            g_loader->Warn("The part reference \"" + name_ + "\" could not load \"" +
                           InternalToUserPath(path_) + "\": " + loadFailure_ + ".");
        // Ignored for this run: the stored flags stay as they are, so that the part shows again
        // once its file is back.
        ignored_ = true;
        break;
    }
    return 0;
}

int ZVPartRef::LoadPartRefs(ZVPartDoc& part, bool abortAllowed) {
    ZVDatabase* db = part.GetDatabase();
    if (!db) return 0;
    std::vector<ZVPartRef*> refs;
    for (ZVEntity* e = db->GetNextEntity(nullptr); e; e = db->GetNextEntity(e))
        if (e->GetMaskType() == ZVMask_PartRef)  // cheaper than a cast of every entity
            if (auto* ref = dynamic_cast<ZVPartRef*>(e)) refs.push_back(ref);
    // Without a part reference no reference to an entity of another part can resolve: there is
    // nothing to load and nothing to take off hold.
    if (refs.empty()) return 0;
    g_loading.push_back(&part);
    int result = 0;
    for (ZVPartRef* ref : refs)
        if ((result = ref->LoadRefPart(abortAllowed)) != 0) break;
    g_loading.pop_back();
    if (result == 0) UnsuppressAllRefs(part);
    return result;
}

void ZVPartRef::UnsuppressAllRefs(ZVPartDoc& part) {
    // Collected first, by serial: an owner told may change what the part holds.
    ZVStore& store = part.GetGDoc(false);
    std::vector<std::uint64_t> held;
    for (GAtom* atom : store.live_atoms())
        if (dynamic_cast<ZVIndirectEntRef*>(atom)) held.push_back(atom->serial());
    for (const std::uint64_t serial : held)
        if (auto* ref = dynamic_cast<ZVIndirectEntRef*>(store.live_atom(serial))) ref->Unsuppress();
}

double ZVPartRef::GetScale() const {
    const ZVPartDoc* holder = GetDocument();
    if (!holder || !part_) return 1.0;
    int from = 0, to = 0;
    double customFrom = 1.0, customTo = 1.0;
    if (part_->Get(147, from) != 0 || holder->Get(147, to) != 0) return 1.0;
    (void)part_->Get(149, customFrom);
    (void)holder->Get(149, customTo);
    double factor = 1.0;
    ZVMath::UnitConversion(factor, static_cast<unsigned char>(from), static_cast<unsigned char>(to),
                           customFrom, customTo);
    return factor;
}
