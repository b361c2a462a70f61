// Undo steps and transactions of ZVStore.
//
// The open step collects, for every atom changed since the last boundary, its undo image from
// before its first change (or the fact that it was created in the step). A transaction is a mark
// in the open step: rejecting it restores the records after the mark, plus the images of atoms
// that were already recorded before the mark (kept in the transaction's own `extras`), so the
// store ends exactly as it was when the transaction opened. Undo swaps images: the first undo of
// a step captures the after-images that redo puts back.
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_experiment.h"

#include "base/ZVAssert.h"

#include <algorithm>

void ZVStore::NewOpenStep() {
    open_ = Step{};
    open_.gen = nextGen_++;
}

void ZVStore::WriteImage(GAtom& atom, std::string& out) const {
    g_stream s(g_stream::undo, g_encoding::binary, const_cast<ZVStore*>(this));
    s.buffer().swap(out);
    atom.stream(s);
    s.buffer().swap(out);
}

std::string ZVStore::image(GAtom& atom) const {
    std::string out;
    WriteImage(atom, out);
    return out;
}

g_tentative_time_step::g_tentative_time_step(GAtom* atom) {
    atom_.set_raw(atom);
}

std::string g_tentative_time_step::value() const {
    GAtom* a = atom_.get();
    return a ? a->molecule()->image(*a) : std::string();
}

bool ZVStore::HasOperationHooks(const GAtom* atom) const {
    if (layers_.empty() || atomSteps_.empty()) return false;
    auto it = atomSteps_.find(atom->serial_);
    if (it == atomSteps_.end()) return false;
    for (const AtomStep& s : it->second)
        if (s.gen == open_.gen) return true;
    return false;
}

void ZVStore::AtomStepHook(const GAtom* atom, bool openStepOnly, void (g_tentative_time_step::*hook)()) {
    auto it = atomSteps_.find(atom->serial_);
    if (it == atomSteps_.end()) return;
    // A hook may add or drop records: run over a copy.
    const std::vector<AtomStep> steps = it->second;
    for (const AtomStep& s : steps)
        if (!openStepOnly || s.gen == open_.gen) (s.step->*hook)();
}

void ZVStore::DiscardTimeSteps(std::vector<std::unique_ptr<g_tentative_time_step>>& steps, std::size_t from) {
    for (std::size_t i = steps.size(); i-- > from;) {
        g_tentative_time_step* t = steps[i].get();
        GAtom* a = t->atom();
        if (a && a->store_ == this) {
            if (auto it = atomSteps_.find(a->serial_); it != atomSteps_.end()) {
                auto& v = it->second;
                v.erase(std::remove_if(v.begin(), v.end(), [t](const AtomStep& s) { return s.step == t; }),
                        v.end());
                if (v.empty()) atomSteps_.erase(it);
            }
            if (a->ghost_) t->forget_ghost();
        }
        steps[i].reset();
    }
    steps.resize(from);
}

bool ZVStore::forget_ghost(GAtom* atom) {
    if (!atom || atom->store_ != this || !atom->ghost_ || atom->useCount_ != 0 || atom->historyRefs_ != 0 ||
        destroying_)
        return false;
    Destroy(atom);
    return true;
}

void ZVStore::Backup(GAtom* atom) {
    if (!records() || atom->ghost_) return;
    if (!HasOperationHooks(atom)) {
        BackupImage(atom);
        return;
    }
    AtomStepHook(atom, true, &g_tentative_time_step::pre_operation);
    BackupImage(atom);
    AtomStepHook(atom, true, &g_tentative_time_step::post_operation);
}

void ZVStore::BackupImage(GAtom* atom) {
    if (!records() || atom->ghost_) return;
    if (atom->stepGen_ == open_.gen) {
        // Already in the step: a transaction opened after that record still needs the image
        // from its own start.
        for (Layer& layer : layers_) {
            if (atom->stepRecord_ >= layer.markRecords) continue;
            if (layer.HasExtra(atom->serial_)) continue;
            const std::size_t offset = layer.extrasArena.size();
            WriteImage(*atom, layer.extrasArena);
            layer.AddExtra(atom->serial_, offset);
        }
        return;
    }
    const std::size_t offset = open_.arena.size();
    WriteImage(*atom, open_.arena);
    ZV_ASSERT(open_.arena.size() < kNoImage, "an undo step larger than 4 GB");
    atom->stepGen_ = open_.gen;
    atom->stepRecord_ = static_cast<std::uint32_t>(open_.records.size());
    ++atom->historyRefs_;
    open_.records.push_back({atom->serial_, static_cast<std::uint32_t>(offset),
                             static_cast<std::uint32_t>(open_.arena.size() - offset)});
}

void ZVStore::RecordCreated(GAtom* atom) {
    atom->stepGen_ = open_.gen;
    atom->stepRecord_ = static_cast<std::uint32_t>(open_.records.size());
    ++atom->historyRefs_;
    open_.records.push_back({atom->serial_, 0, kNoImage});
}

void ZVStore::add_time_step(std::unique_ptr<g_tentative_time_step> step) {
    if (!records()) return;
    if (GAtom* a = step->atom(); a && a->store_ == this)
        atomSteps_[a->serial_].push_back({step.get(), open_.gen});
    step->on_initial_insert();
    open_.timeSteps.push_back(std::move(step));
}

void ZVStore::Restore(GAtom* atom, std::string_view image, bool ghost) {
    if (ghost) {
        MakeGhost(atom);
        return;
    }
    g_stream in(g_stream::undo, g_encoding::binary, this, reinterpret_cast<const std::uint8_t*>(image.data()),
                image.size());
    atom->stream(in);
    ZV_ASSERT(in.ok() && in.remaining() == 0, "an undo image did not read back whole");
    MakeLive(atom);
}

void ZVStore::ReleaseRecord(std::uint64_t serial) {
    GAtom* a = atom(serial);
    if (!a) return;
    ZV_ASSERT(a->historyRefs_ > 0, "undo record count below zero");
    --a->historyRefs_;
    if (a->stepGen_ == open_.gen) a->stepGen_ = 0;
    MaybeDestroyGhost(a);
}

void ZVStore::DropStep(Step& step) {
    DiscardTimeSteps(step.timeSteps, 0);
    for (const Record& r : step.records) ReleaseRecord(r.serial);
    step.records.clear();
}

void ZVStore::DropRedoTail() {
    while (history_.size() > cursor_) {
        std::unique_ptr<Step> s = std::move(history_.back());
        history_.pop_back();
        DropStep(*s);
    }
}

void ZVStore::CallUpdates(const std::vector<std::uint64_t>& serials, bool undoing) {
    for (std::uint64_t serial : serials)
        if (GAtom* a = atom(serial); a && !a->ghost_) a->call_update_callbacks(nullptr, undoing);
}

bool ZVStore::note_state() {
    if (!layers_.empty() || open_.empty()) return false;
    DropRedoTail();
    for (auto& t : open_.timeSteps) t->note_state();
    std::vector<std::uint64_t> changed;
    changed.reserve(open_.records.size());
    for (const Record& r : open_.records) changed.push_back(r.serial);
    if (undoEnabled_) {
        history_.push_back(std::make_unique<Step>(std::move(open_)));
        cursor_ = history_.size();
    } else {
        DropStep(open_);
    }
    NewOpenStep();
    CallUpdates(changed, false);
    return true;
}

void ZVStore::UndoStep(Step& step) {
    restoring_ = true;
    for (auto it = step.timeSteps.rbegin(); it != step.timeSteps.rend(); ++it) (*it)->pre_undo();
    const bool capture = step.after.empty() && !step.records.empty();
    if (capture) step.after.resize(step.records.size());
    std::vector<std::uint64_t> touched;
    for (std::size_t i = step.records.size(); i-- > 0;) {
        const Record& r = step.records[i];
        GAtom* a = atom(r.serial);
        ZV_ASSERT(a, "an atom named by an undo step is gone");
        if (capture) {
            const std::size_t offset = step.afterArena.size();
            if (!a->ghost_) WriteImage(*a, step.afterArena);
            step.after[i] = {static_cast<std::uint32_t>(offset),
                             a->ghost_ ? kNoImage : static_cast<std::uint32_t>(step.afterArena.size() - offset)};
        }
        Restore(a, r.created() ? std::string_view() : std::string_view(step.arena).substr(r.offset, r.length),
                r.created());
        touched.push_back(a->serial_);
    }
    for (auto it = step.timeSteps.rbegin(); it != step.timeSteps.rend(); ++it) (*it)->undo();
    for (auto it = step.timeSteps.rbegin(); it != step.timeSteps.rend(); ++it) (*it)->post_undo();
    restoring_ = false;
    CallUpdates(touched, true);
}

void ZVStore::RedoStep(Step& step) {
    restoring_ = true;
    for (auto& t : step.timeSteps) t->pre_redo();
    std::vector<std::uint64_t> touched;
    for (std::size_t i = 0; i < step.records.size(); ++i) {
        GAtom* a = atom(step.records[i].serial);
        const AfterRecord& r = step.after[i];
        Restore(a, r.ghost() ? std::string_view() : std::string_view(step.afterArena).substr(r.offset, r.length),
                r.ghost());
        touched.push_back(a->serial_);
    }
    for (auto& t : step.timeSteps) t->redo();
    for (auto& t : step.timeSteps) t->post_redo();
    restoring_ = false;
    CallUpdates(touched, true);
}

bool ZVStore::undo() {
    if (!layers_.empty()) return false;
    note_state();
    if (cursor_ == 0) return false;
    UndoStep(*history_[--cursor_]);
    return true;
}

bool ZVStore::redo() {
    if (!layers_.empty()) return false;
    if (!open_.empty()) note_state();  // a new change ends the redo history
    if (cursor_ == history_.size()) return false;
    RedoStep(*history_[cursor_++]);
    return true;
}

void ZVStore::commit() {
    ZV_ASSERT(layers_.empty(), "committing inside a transaction");
    cursor_ = 0;
    DropRedoTail();
    DropStep(open_);
    NewOpenStep();
    std::vector<GAtom*> ghosts;
    for (auto& a : atoms_)
        if (a && a->ghost_) ghosts.push_back(a.get());
    for (GAtom* g : ghosts) MaybeDestroyGhost(g);
}

void ZVStore::set_undo(bool on) {
    if (on == undoEnabled_) return;
    ZV_ASSERT(layers_.empty(), "switching undo inside a transaction");
    if (!on) commit();
    undoEnabled_ = on;
}

// ---- transactions ----------------------------------------------------------------------------

// Most transactions back up a few extras: a short list is searched, a long one indexed.
constexpr std::size_t kExtrasListed = 16;
// A closed layer keeps buffers up to this size for the next transaction.
constexpr std::size_t kKeptExtrasBytes = 1u << 16;
constexpr std::size_t kSpareLayers = 4;

bool ZVStore::Layer::HasExtra(std::uint64_t serial) const {
    if (!extrasIndex.empty()) return extrasIndex.count(serial) != 0;
    return std::any_of(extras.begin(), extras.end(),
                       [serial](const Record& r) { return r.serial == serial; });
}

void ZVStore::Layer::AddExtra(std::uint64_t serial, std::size_t offset) {
    ZV_ASSERT(extrasArena.size() < kNoImage, "a transaction's extra images larger than 4 GB");
    extras.push_back({serial, static_cast<std::uint32_t>(offset),
                      static_cast<std::uint32_t>(extrasArena.size() - offset)});
    if (!extrasIndex.empty()) {
        extrasIndex.insert(serial);
    } else if (extras.size() > kExtrasListed) {
        for (const Record& r : extras) extrasIndex.insert(r.serial);
    }
}

void ZVStore::RetireLayer(Layer&& layer) {
    if (spareLayers_.size() >= kSpareLayers) return;
    layer.extras.clear();
    layer.extrasArena.clear();
    layer.extrasIndex.clear();
    if (layer.extrasArena.capacity() > kKeptExtrasBytes) {
        layer.extras = {};
        layer.extrasArena = {};
        layer.extrasIndex = {};
    }
    spareLayers_.push_back(std::move(layer));
}

std::size_t ZVStore::OpenLayer() {
    Layer layer;
    if (!spareLayers_.empty()) {
        layer = std::move(spareLayers_.back());
        spareLayers_.pop_back();
    }
    layer.markRecords = open_.records.size();
    layer.markArena = open_.arena.size();
    layer.markTimeSteps = open_.timeSteps.size();
    layers_.push_back(std::move(layer));
    return layers_.size() - 1;
}

void ZVStore::AcceptLayer(std::size_t index) {
    ZV_ASSERT(index + 1 == layers_.size(), "transactions close innermost first");
    Layer layer = std::move(layers_.back());
    layers_.pop_back();
    if (!layers_.empty()) {
        Layer& outer = layers_.back();
        for (const Record& e : layer.extras) {
            GAtom* a = atom(e.serial);
            if (!a || a->stepRecord_ >= outer.markRecords || outer.HasExtra(e.serial)) continue;
            const std::size_t offset = outer.extrasArena.size();
            outer.extrasArena.append(layer.extrasArena, e.offset, e.length);
            outer.AddExtra(e.serial, offset);
        }
        RetireLayer(std::move(layer));
        return;
    }
    RetireLayer(std::move(layer));
    if (!undoEnabled_) {
        // Nothing keeps the records of a transaction when undo is off.
        DropStep(open_);
        NewOpenStep();
    }
}

void ZVStore::RejectLayer(std::size_t index) {
    ZV_ASSERT(index + 1 == layers_.size(), "transactions close innermost first");
    Layer layer = std::move(layers_.back());
    layers_.pop_back();
    restoring_ = true;
    auto& ts = open_.timeSteps;
    for (std::size_t i = ts.size(); i-- > layer.markTimeSteps;) ts[i]->pre_undo();
    std::vector<std::uint64_t> touched;
    for (const Record& e : layer.extras) {
        GAtom* a = atom(e.serial);
        Restore(a, std::string_view(layer.extrasArena).substr(e.offset, e.length), false);
        touched.push_back(a->serial_);
    }
    for (std::size_t i = open_.records.size(); i-- > layer.markRecords;) {
        const Record& r = open_.records[i];
        GAtom* a = atom(r.serial);
        Restore(a, r.created() ? std::string_view() : std::string_view(open_.arena).substr(r.offset, r.length),
                r.created());
        touched.push_back(a->serial_);
    }
    for (std::size_t i = ts.size(); i-- > layer.markTimeSteps;) ts[i]->undo();
    for (std::size_t i = ts.size(); i-- > layer.markTimeSteps;) ts[i]->post_undo();
    DiscardTimeSteps(ts, layer.markTimeSteps);
    restoring_ = false;
    std::vector<Record> dropped(open_.records.begin() + static_cast<std::ptrdiff_t>(layer.markRecords),
                                open_.records.end());
    open_.records.resize(layer.markRecords);
    open_.arena.resize(layer.markArena);
    for (const Record& r : dropped) {
        if (GAtom* a = atom(r.serial)) a->stepGen_ = 0;
        ReleaseRecord(r.serial);
    }
    RetireLayer(std::move(layer));
    CallUpdates(touched, true);
}

g_experiment::g_experiment(ZVStore& store) : store_(&store) { resume(); }

g_experiment::~g_experiment() {
    if (active_) reject();
}

void g_experiment::accept() {
    if (!active_) return;
    store_->AcceptLayer(layer_);
    active_ = false;
}

void g_experiment::resume() {
    if (active_) return;
    layer_ = store_->OpenLayer();
    active_ = true;
}

void g_experiment::reject() {
    if (!active_) return;
    store_->RejectLayer(layer_);
    active_ = false;
}
