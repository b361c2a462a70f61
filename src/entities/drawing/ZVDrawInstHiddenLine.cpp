// ZVDrawInst: computing, stamping and keeping a drawing view's hidden-line results.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/object/ZVPartReference.h"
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

// A strong mix of one number, for digests whose parts may come in any order.
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}

// How lines made with the view at one placement reach the view at another that looks the same way:
// a scale, a turn about the view's z axis and a move.
struct LineMap {
    ZVCoord origin, x, y, z;
    bool identity = true;

    void operator()(ZVHiddenLinePoint& p) const {
        const ZVCoord q = origin + x * p.x + y * p.y + z * p.z;
        p = {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z())};
    }
};

std::optional<LineMap> MapBetween(const ZVMatrix& from, const ZVMatrix& to) {
    ZVMatrix back = from;
    back.Invert();
    const auto image = [&](const ZVCoord& p) {
        ZVCoord q = p;
        back.Multiply(q);
        to.Multiply(q);
        return q;
    };
    LineMap map;
    map.origin = image(ZVCoord(0, 0, 0));
    map.x = image(ZVCoord(1, 0, 0)) - map.origin;
    map.y = image(ZVCoord(0, 1, 0)) - map.origin;
    map.z = image(ZVCoord(0, 0, 1)) - map.origin;
    const double s = map.z.Magnitude();
    if (!std::isfinite(s) || !(s > 0.0)) return std::nullopt;
    const double tol = 1e-9 * std::max(1.0, s);
    const auto near = [&](double a, double b) { return std::fabs(a - b) <= tol; };
    // The view's z axis stays its z axis (same sense); x and y stay square to it, to each other and
    // as long as it, without a mirror.
    if (!near(map.z.x(), 0) || !near(map.z.y(), 0) || !(map.z.z() > 0)) return std::nullopt;
    if (!near(map.x.z(), 0) || !near(map.y.z(), 0)) return std::nullopt;
    if (!near(map.x.Magnitude(), s) || !near(map.y.Magnitude(), s)) return std::nullopt;
    if (!near(map.x.Dot(map.y) / s, 0) || !(map.x.Cross(map.y).Dot(map.z) > 0)) return std::nullopt;
    const double exact = 1e-12;
    map.identity = map.origin.Magnitude() <= exact && (map.x - ZVCoord(1, 0, 0)).Magnitude() <= exact &&
                   (map.y - ZVCoord(0, 1, 0)).Magnitude() <= exact &&
                   (map.z - ZVCoord(0, 0, 1)).Magnitude() <= exact;
    return map;
}

// A view that draws its hidden lines precisely first reads the bodies that late loading left in the
// part file, for all the levels it shows at once: the part's document, else that of its first level.
void LoadShownSolids(const ZVDrawInst& inst) {
    if (!inst.GetPHLV5Display()) return;
    const std::vector<ZVLevel*> levels = inst.GetDisplayedLevels();
    if (levels.empty()) return;
    ZVDocumentContext* doc = inst.GetDocumentContext();
    if (doc == nullptr) doc = levels.front()->GetDocumentContext();
    if (doc != nullptr) doc->LoadAllSolids(levels);
}

}  // namespace

std::uint64_t ZVDrawInst::HiddenLineInputs() const {
    Digest d;
    d.Add(rendering_);
    d.Add(tangentLines_);
    d.Add(preciseDisplay_);
    d.Add(curveRes_);
    d.Add(threadRendering_);
    for (const ZVLevel* level : levels_.elements()) d.Add(level->serial());
    d.Add(std::uint64_t{0});
    for (const ZVEntity* e : blanked_.elements()) d.Add(e->serial());
    d.Add(std::uint64_t{0});
    // What is shown, in whatever order the levels keep it.
    std::uint64_t sum = 0, mixed = 0, count = 0;
    for (ZVLevel* level : GetDisplayedLevels()) {
        if (!ShownWithItsParents(*this, level)) continue;
        for (const ZVEntity* e : level->entities()) {
            std::uint64_t h = Mix(e->serial() ^ Mix(e->ChangeStamp() + level->serial()));
            if (const std::optional<ZVDrawInstTrim> trim = FindTrim(e)) {
                Digest t;
                t.Add(trim->trimStart);
                t.Add(trim->startSegment);
                t.Add(trim->startT);
                t.Add(trim->trimEnd);
                t.Add(trim->endSegment);
                t.Add(trim->endT);
                h = Mix(h ^ t.Value());
            }
            sum += h;
            mixed ^= Mix(h + 0x9e3779b97f4a7c15ull);
            ++count;
        }
    }
    d.Add(sum);
    d.Add(mixed);
    d.Add(count);
    return d.Value();
}

bool ZVDrawInst::LinesFit(std::uint64_t inputs, const ZVMatrix& toInst) const {
    return inputs != 0 && inputs == HiddenLineInputs() && MapBetween(toInst, ModelToInst()).has_value();
}

ZVHiddenLineJob ZVDrawInst::MakeHiddenLineJob(ZVLiveRefLinks* links) const {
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
    ZVSolidHiddenLines::CollectBodiesAndEdges(shown, this, job, true, links);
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
    InstallHiddenLines(lines, HiddenLineInputs(), ModelToInst(), nullptr);
}

void ZVDrawInst::InstallHiddenLines(const std::vector<ZVHiddenLineSets>& lines, std::uint64_t inputs,
                                    const ZVMatrix& toInst, std::shared_ptr<const ZVLiveRefLinks> links) {
    using Way = ZVLiveRefLinks::Link;
    ZVStore* store = molecule();
    ClearHiddenLines();
    Remember(lines, inputs, toInst, links);
    // Lines made before the view was last scaled, moved or turned are moved along.
    const std::optional<LineMap> map = MapBetween(toInst, ModelToInst());
    ZVStore::Unrecorded quiet(store);
    // An entity of a referenced part has a record for each way in it is seen by.
    std::map<std::pair<const ZVEntity*, const Way*>, ZVEntityHLR*> records;
    std::map<std::pair<const ZVPartReference*, std::vector<std::uint32_t>>, ZVEntityHLR*> reached;
    if (store != nullptr)
        for (const ZVHiddenLineSets& sets : lines) {
            auto* e = const_cast<ZVEntity*>(static_cast<const ZVEntity*>(sets.source.entity));
            const auto* way = static_cast<const Way*>(sets.source.reference);
            // A way in is only read with the links it came with.
            if (e == nullptr || (way && !links) || records.count({e, way})) continue;
            ZVEntityHLR* r = nullptr;
            if (way) {
                ZVIndirectEntRef* ref = ZVLiveRefLinks::MakeRef(*way, *store);
                if (ref == nullptr) continue;  // its reference is gone meanwhile
                r = store->create<ZVEntityHLR>(ref);
                reached.emplace(std::make_pair(ZVLiveRefLinks::Head(*way), way->ids), r);
            } else {
                r = store->create<ZVEntityHLR>(e);
            }
            r->SetLines(sets);
            if (map && !map->identity) r->MapPoints(*map);
            hlr_.insert(r);
            records.emplace(std::make_pair(e, way), r);
        }
    // A face's or edge's record goes under its solid's, and so on up; in a referenced part, under
    // the record of its parent seen the same way in.
    for (const auto& [source, r] : records) {
        const auto& [e, way] = source;
        std::vector<std::uint32_t> ids = way ? way->ids : std::vector<std::uint32_t>{};
        for (const ZVEntity* up = e->GetParentEntity(); up != nullptr; up = up->GetParentEntity()) {
            ZVEntityHLR* parent = nullptr;
            if (way) {
                ids.back() = up->GetID();
                if (const auto it = reached.find({ZVLiveRefLinks::Head(*way), ids}); it != reached.end())
                    parent = it->second;
            } else if (const auto it = records.find({up, nullptr}); it != records.end()) {
                parent = it->second;
            }
            if (parent != nullptr) {
                parent->add_child_hlr(r);
                break;
            }
        }
    }
    UpdateHLRCacheVersion();
    hlrInputs_ = inputs;
    hlrMatrix_ = map ? ModelToInst() : toInst;
    DrawHLRData();
}

void ZVDrawInst::Remember(const std::vector<ZVHiddenLineSets>& lines, std::uint64_t inputs,
                          const ZVMatrix& toInst, std::shared_ptr<const ZVLiveRefLinks> links) {
    if (inputs == 0) return;
    std::erase_if(remembered_, [&](const RememberedResult& r) { return r.inputs == inputs; });
    RememberedResult r;
    r.inputs = inputs;
    r.toInst = toInst;
    r.lines = lines;
    r.links = std::move(links);
    for (const ZVHiddenLineSets& sets : lines) {
        const auto* e = static_cast<const ZVEntity*>(sets.source.entity);
        r.serials.push_back(e != nullptr ? e->serial() : 0);
    }
    remembered_.push_front(std::move(r));
    while (remembered_.size() > kRememberedResults) remembered_.pop_back();
}

bool ZVDrawInst::IsHLRCacheVersionCorrect() const {
    if (!IsHiddenLineRendering()) return true;
    if (hlrInputs_ != 0) {
        if (hlrInputs_ != HiddenLineInputs()) return false;
        const std::optional<LineMap> map = MapBetween(hlrMatrix_, ModelToInst());
        return map && map->identity;
    }
    if (geometryChanged_ || contentChanged_ || hlr_.empty()) return false;
    const ZVDocumentContext* doc = GetDocumentContext();
    if (doc == nullptr) return true;
    return hlrVersion_ == doc->GetStateNumber();
}

bool ZVDrawInst::ReuseHiddenLines() {
    if (!IsHiddenLineRendering()) return true;
    const std::uint64_t inputs = HiddenLineInputs();
    const ZVMatrix toInst = ModelToInst();
    if (hlrInputs_ == 0 && IsHLRCacheVersionCorrect()) {
        // Results read from a file that hold: from now on their inputs are known.
        hlrInputs_ = inputs;
        hlrMatrix_ = toInst;
        return true;
    }
    if (hlrInputs_ != 0 && hlrInputs_ == inputs) {
        if (const std::optional<LineMap> map = MapBetween(hlrMatrix_, toInst)) {
            if (!map->identity) {
                for (GAtom* a : hlr_.elements())
                    if (ZVEntityHLR* r = ZVEntityHLR::downcast(a)) r->MapPoints(*map);
                hlrMatrix_ = toInst;
                DrawHLRData();
            }
            UpdateHLRCacheVersion();
            return true;
        }
    }
    const ZVStore* store = molecule();
    for (std::size_t i = 0; i < remembered_.size(); ++i) {
        const RememberedResult& r = remembered_[i];
        if (r.inputs != inputs || !MapBetween(r.toInst, toInst)) continue;
        // Every entity the lines name must still be the one they were made from.
        bool live = true;
        for (std::size_t k = 0; live && k < r.lines.size(); ++k) {
            const auto* e = static_cast<const ZVEntity*>(r.lines[k].source.entity);
            if (e == nullptr) continue;
            if (const auto* way = static_cast<const ZVLiveRefLinks::Link*>(r.lines[k].source.reference)) {
                // An entity of a referenced part: its way in must still start at a live reference.
                live = r.links && ZVLiveRefLinks::Head(*way) != nullptr;
                continue;
            }
            const GAtom* atom = store != nullptr ? store->live_atom(r.serials[k]) : nullptr;
            live = atom != nullptr && dynamic_cast<const ZVEntity*>(atom) == e;
        }
        if (!live) continue;
        const RememberedResult taken = r;  // installing remembers it again, first
        InstallHiddenLines(taken.lines, taken.inputs, taken.toInst, taken.links);
        return true;
    }
    return false;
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
    if (useCache && ReuseHiddenLines()) return true;
    LoadShownSolids(*this);
    const std::uint64_t inputs = HiddenLineInputs();
    const ZVMatrix toInst = ModelToInst();
    auto links = std::make_shared<ZVLiveRefLinks>();
    const ZVHiddenLineJob job = MakeHiddenLineJob(links.get());
    ZVModellerResult<std::vector<ZVHiddenLineSets>> lines = job.Run();
    if (!lines.ok()) {
        ErrorMessage(lines.outcome(), nullptr, GetDocument());
        ClearHiddenLines();
        return false;
    }
    InstallHiddenLines(lines.value(), inputs, toInst, std::move(links));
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
    LoadShownSolids(*this);
    pendingInputs_ = HiddenLineInputs();
    pendingMatrix_ = ModelToInst();
    // The job takes copies of the bodies and the addresses of the ways in; the view keeps the ways
    // themselves until the result comes back.
    auto links = std::make_shared<ZVLiveRefLinks>();
    ZVHiddenLineJob job = MakeHiddenLineJob(links.get());
    pendingLinks_ = std::move(links);
    pendingTicket_ = pool.Submit(HiddenLineJobKey(), std::move(job));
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
    std::shared_ptr<const ZVLiveRefLinks> links = std::move(pendingLinks_);
    DrawBorder();  // computing no more
    // A result for what the view no longer shows is dropped; one made before the view was only
    // scaled, moved or turned is moved into place.
    if (!LinesFit(pendingInputs_, pendingMatrix_)) return false;
    if (!f.lines.ok()) {
        ErrorMessage(f.lines.outcome(), nullptr, GetDocument());
        ClearHiddenLines();
        return false;
    }
    InstallHiddenLines(f.lines.value(), pendingInputs_, pendingMatrix_, std::move(links));
    return true;
}
