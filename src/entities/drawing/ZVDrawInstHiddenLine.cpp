// ZVDrawInst: computing, stamping and keeping a drawing view's hidden-line results.
#include <map>

#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/solids/ZVSolidHiddenLines.h"
#include "platform/objstore/ZVStore.h"

namespace {

// Whether the view shows the level and every level above it.
bool ShownWithItsParents(const ZVDrawInst& inst, const ZVLevel* level) {
    for (const ZVLevel* l = level; l != nullptr; l = l->GetParentLevel())
        if (!inst.IsLevelDisplayed(l)) return false;
    return true;
}

// FNV-1a over the bytes of values.
class Digest {
public:
    template <typename T>
    void Add(const T& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof(T); ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    }
    std::uint64_t Value() const { return hash_ == 0 ? 1 : hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace

std::uint64_t ZVDrawInst::HiddenLineInputs() const {
    Digest d;
    double m[16];
    ModelToInst().GetValues(m);
    for (double v : m) d.Add(v);
    d.Add(rendering_);
    d.Add(tangentLines_);
    d.Add(preciseDisplay_);
    d.Add(curveRes_);
    d.Add(threadRendering_);
    for (const ZVLevel* level : levels_.elements()) d.Add(level->serial());
    d.Add(std::uint64_t{0});
    for (const ZVEntity* e : blanked_.elements()) d.Add(e->serial());
    return d.Value();
}

ZVHiddenLineJob ZVDrawInst::MakeHiddenLineJob() const {
    ZVHiddenLineOptions options;
    options.exact = preciseDisplay_;
    options.hiddenLines = rendering_ == ZVS::RenderHiddenLinesShown;
    options.tangentLines = tangentLines_;
    options.curveResolution = curveRes_;
    ZVHiddenLineJob job(ModelToInst(), options);
    std::vector<const ZVEntity*> shown;
    for (ZVLevel* level : GetDisplayedLevels())
        if (ShownWithItsParents(*this, level))
            for (ZVEntity* e : level->entities()) shown.push_back(e);
    ZVSolidHiddenLines::CollectBodiesAndEdges(shown, this, job, true);
    return job;
}

// Results are made and dropped without undo records: they are derived from what the view shows, so
// computing them is no change of the part, and undo never has to bring one back.
void ZVDrawInst::ClearHiddenLines() {
    hlrInputs_ = 0;
    if (hlr_.empty()) return;
    {
        ZVStore::Unrecorded quiet(molecule());
        for (GAtom* r : hlr_.elements()) {
            hlr_.erase(r);
            g_forget(r);
        }
    }
    if (!is_ghost()) DrawHLRData();
}

ZVEntityHLR* ZVDrawInst::FindHLR(const ZVEntity* e) const {
    if (e == nullptr) return nullptr;
    for (GAtom* a : hlr_.elements())
        if (ZVEntityHLR* r = ZVEntityHLR::downcast(a); r && r->GetEntity() == e) return r;
    return nullptr;
}

void ZVDrawInst::InstallHiddenLines(const std::vector<ZVHiddenLineSets>& lines) {
    ZVStore* store = molecule();
    ClearHiddenLines();
    ZVStore::Unrecorded quiet(store);
    std::map<const ZVEntity*, ZVEntityHLR*> records;
    if (store != nullptr)
        for (const ZVHiddenLineSets& sets : lines) {
            auto* e = const_cast<ZVEntity*>(static_cast<const ZVEntity*>(sets.source.entity));
            if (e == nullptr || records.count(e)) continue;
            ZVEntityHLR* r = store->create<ZVEntityHLR>(e);
            r->SetLines(sets);
            hlr_.insert(r);
            records.emplace(e, r);
        }
    // A face's or edge's record goes under its solid's, and so on up.
    for (const auto& [e, r] : records)
        for (const ZVEntity* up = e->GetParentEntity(); up != nullptr; up = up->GetParentEntity())
            if (const auto it = records.find(up); it != records.end()) {
                it->second->add_child_hlr(r);
                break;
            }
    UpdateHLRCacheVersion();
    hlrInputs_ = HiddenLineInputs();
    DrawHLRData();
}

bool ZVDrawInst::IsHLRCacheVersionCorrect() const {
    if (!IsHiddenLineRendering()) return true;
    if (geometryChanged_ || contentChanged_ || hlr_.empty()) return false;
    if (hlrInputs_ != 0 && hlrInputs_ != HiddenLineInputs()) return false;
    const ZVDocumentContext* doc = GetDocumentContext();
    if (doc == nullptr) return true;
    return hlrVersion_ == doc->GetStateNumber();
}

void ZVDrawInst::UpdateHLRCacheVersion() {
    const ZVDocumentContext* doc = GetDocumentContext();
    if (doc == nullptr) return;
    // Lines computed in the middle of a change belong to the state that change closes; between
    // changes, to the state the part is in now.
    const ZVStore* store = molecule();
    const bool between = store == nullptr || store->open_step_empty();
    hlrVersion_ = static_cast<std::uint32_t>(between ? doc->GetStateNumber() : doc->GetPendingStateNumber());
}

bool ZVDrawInst::ComputeHiddenLine(bool useCache) {
    if (!IsHiddenLineRendering()) {
        if (!useCache) ClearHiddenLines();
        return true;
    }
    if (useCache && IsHLRCacheVersionCorrect()) return true;
    const ZVHiddenLineJob job = MakeHiddenLineJob();
    ZVModellerResult<std::vector<ZVHiddenLineSets>> lines = job.Run();
    if (!lines.ok()) {
        ErrorMessage(lines.outcome(), nullptr, GetDocument());
        ClearHiddenLines();
        return false;
    }
    InstallHiddenLines(lines.value());
    return true;
}

namespace {
constexpr int kJobKeySerialBits = 40;
constexpr std::uint64_t kJobKeySerialMask = (std::uint64_t{1} << kJobKeySerialBits) - 1;
}  // namespace

std::uint64_t ZVDrawInst::HiddenLineJobKey() const {
    const ZVStore* store = molecule();
    const std::uint64_t number = store != nullptr ? store->number() : 0;
    return number << kJobKeySerialBits | (serial() & kJobKeySerialMask);
}

ZVDrawInst* ZVDrawInst::FromHiddenLineJobKey(std::uint64_t key) {
    return ZVDrawInst::downcast(ZVStore::live_atom(static_cast<std::uint32_t>(key >> kJobKeySerialBits),
                                                   key & kJobKeySerialMask));
}

std::uint64_t ZVDrawInst::QueueHiddenLine(ZVHiddenLinePool& pool) {
    if (molecule() == nullptr || !IsHiddenLineRendering()) return 0;
    const bool wasPending = pendingTicket_ != 0;
    pendingInputs_ = HiddenLineInputs();
    pendingTicket_ = pool.Submit(HiddenLineJobKey(), MakeHiddenLineJob());
    if (!wasPending) DrawBorder();  // the computing border
    return pendingTicket_;
}

int ZVDrawInst::InstallFinishedHiddenLines(ZVStore& store, ZVHiddenLinePool& pool) {
    int installed = 0;
    for (ZVHiddenLinePool::Finished& f : pool.TakeFinished()) {
        // Views of other parts take theirs too: the pool hands each result out once.
        ZVDrawInst* view = FromHiddenLineJobKey(f.view);
        if (view != nullptr && view->TakeFinishedHiddenLines(f) && view->molecule() == &store) ++installed;
    }
    return installed;
}

int ZVDrawInst::InstallFinishedHiddenLines(ZVHiddenLinePool& pool, std::vector<ZVDrawInst*>* installed) {
    int count = 0;
    for (ZVHiddenLinePool::Finished& f : pool.TakeFinished())
        if (ZVDrawInst* view = FromHiddenLineJobKey(f.view); view && view->TakeFinishedHiddenLines(f)) {
            ++count;
            if (installed) installed->push_back(view);
        }
    return count;
}

bool ZVDrawInst::TakeFinishedHiddenLines(ZVHiddenLinePool::Finished& f) {
    if (pendingTicket_ != f.ticket) return false;
    pendingTicket_ = 0;
    DrawBorder();  // computing no more
    if (pendingInputs_ != HiddenLineInputs()) return false;
    if (!f.lines.ok()) {
        ErrorMessage(f.lines.outcome(), nullptr, GetDocument());
        ClearHiddenLines();
        return false;
    }
    InstallHiddenLines(f.lines.value());
    return true;
}
