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
#include "platform/objstore/detail/ZVDeferredException.h"
#include "platform/objstore/detail/ZVFlagScope.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <unordered_map>

using zv::detail::ZVDeferredException;
using zv::detail::ZVFlagScope;

namespace {

// A record that an update callback made while undo replayed a step, kept in that step: replaying
// the step forward takes the callback's change back and the other way round, so each hook runs
// its opposite.
class ReversedTimeStep : public g_tentative_time_step {
public:
    explicit ReversedTimeStep(std::unique_ptr<g_tentative_time_step> inner)
        : g_tentative_time_step(inner->atom()), inner_(std::move(inner)) {}
    void note_state() override { inner_->note_state(); }
    void pre_undo() override { inner_->pre_redo(); }
    void undo() override { inner_->redo(); }
    void post_undo() override { inner_->post_redo(); }
    void pre_redo() override { inner_->pre_undo(); }
    void redo() override { inner_->undo(); }
    void post_redo() override { inner_->post_undo(); }
    void pre_operation() override { inner_->pre_operation(); }
    void post_operation() override { inner_->post_operation(); }
    std::string value() const override { return inner_->value(); }
    void forget() override { inner_->forget(); }
    void forget_ghost() override { inner_->forget_ghost(); }
    bool changes_state() const override { return inner_->changes_state(); }

private:
    std::unique_ptr<g_tentative_time_step> inner_;
};

}  // namespace

// A large step names atoms scattered through memory, each once: the passes over them fetch the
// table entries well ahead and the atoms a few records ahead, so that the misses overlap.
namespace {
constexpr std::size_t kSlotsAhead = 32;
constexpr std::size_t kAtomsAhead = 8;
}  // namespace

void ZVStore::NewOpenStep() {
    open_ = Step{};
    open_.gen = nextGen_++;
}

void ZVStore::WriteImage(GAtom& atom, std::string& out) const {
    g_stream s(g_stream::undo, g_encoding::binary, const_cast<ZVStore*>(this));
    const std::size_t before = out.size();
    s.buffer().swap(out);
    try {
        atom.stream(s);
    } catch (...) {
        // The buffer holds earlier images too: it goes back without the part of this one.
        s.buffer().swap(out);
        out.resize(before);
        throw;
    }
    s.buffer().swap(out);
}

std::pair<std::uint32_t, std::uint32_t> ZVStore::WriteImage(GAtom& atom, zv::detail::ZVImageArena& arena) const {
    std::string& out = arena.tail();
    const std::size_t offset = arena.size();
    const std::size_t before = out.size();
    WriteImage(atom, out);
    ZV_ASSERT(arena.size() < kNoImage, "an undo step larger than 4 GB");
    return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(out.size() - before)};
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

bool ZVStore::OpenStepHasStepsFor(const GAtom* atom) const {
    auto it = atomSteps_.find(atom->serial_);
    if (it == atomSteps_.end()) return false;
    for (const AtomStep& s : it->second)
        if (s.gen == open_.gen) return true;
    return false;
}

void ZVStore::AtomStepHook(const GAtom* atom, bool openStepOnly, void (g_tentative_time_step::*hook)()) {
    auto it = atomSteps_.find(atom->serial_);
    if (it == atomSteps_.end()) return;
    // A hook may add or drop records: run over a copy, on the stack for the usual few, so that
    // forgetting and destroying an atom allocate nothing for it.
    constexpr std::size_t kFew = 8;
    const std::vector<AtomStep>& now = it->second;
    auto run = [&](const AtomStep* first, const AtomStep* last) {
        for (const AtomStep* s = first; s != last; ++s)
            if (!openStepOnly || s->gen == open_.gen) (s->step->*hook)();
    };
    if (now.size() <= kFew) {
        AtomStep few[kFew];
        const std::size_t n = now.size();
        std::copy(now.begin(), now.end(), few);
        run(few, few + n);
        return;
    }
    const std::vector<AtomStep> steps = now;
    run(steps.data(), steps.data() + steps.size());
}

void ZVStore::DiscardTimeSteps(std::vector<std::unique_ptr<g_tentative_time_step>>& steps, std::size_t from) {
    ZVDeferredException later;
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
            if (a->ghost_) later([&] { t->forget_ghost(); });
        }
        steps[i].reset();
    }
    steps.resize(from);
    later.rethrow();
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
    if (written_) written_->push_back(atom->serial_);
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
        layersImaged_ = atom->serial_;
        return;
    }
    const auto [offset, length] = WriteImage(*atom, open_.arena);
    // The record first: the atom counts as recorded only once it is.
    open_.records.push_back({atom->serial_, offset, length});
    atom->stepGen_ = open_.gen;
    atom->stepRecord_ = static_cast<std::uint32_t>(open_.records.size() - 1);
    ++atom->historyRefs_;
}

void ZVStore::retire(GAtom* atom) {
    if (!atom || atom->ghost_ || atom->store_ != this) return;
    g_life_preserver keep(atom);  // without a record it goes when this lets go
    const bool hooks = HasOperationHooks(atom);
    if (hooks) AtomStepHook(atom, true, &g_tentative_time_step::pre_operation);
    if (records()) {
        if (written_) written_->push_back(atom->serial_);
        if (atom->stepGen_ == open_.gen)
            BackupImage(atom);  // named by the step already: only the transactions' own images
        else
            RecordKept(atom);
    }
    MakeGhost(atom);
    if (!atomSteps_.empty()) AtomStepHook(atom, false, &g_tentative_time_step::forget);
    if (hooks) AtomStepHook(atom, true, &g_tentative_time_step::post_operation);
}

void ZVStore::RecordKept(GAtom* atom) {
    open_.records.push_back({atom->serial_, 0, kKeptImage});
    atom->stepGen_ = open_.gen;
    atom->stepRecord_ = static_cast<std::uint32_t>(open_.records.size() - 1);
    ++atom->historyRefs_;
    atom->keptGhost_ = true;
}

// Nothing records a change to a ghost. One whose record keeps no image is about to change all
// the same (its holder's forgetting, a late setter): the image of the fields it kept until now
// goes into that record, so that undo still revives it as it was.
void ZVStore::KeepGhostImage(GAtom* atom) {
    atom->keptGhost_ = false;
    const std::uint64_t serial = atom->serial_;
    auto names = [serial](const Step& s, std::size_t i) {
        return i < s.records.size() && s.records[i].serial == serial;
    };
    // The newest record of the atom revives it: the open step's, or that of the newest step
    // that undo reaches first.
    Step* step = nullptr;
    std::size_t index = atom->stepRecord_;
    if (atom->stepGen_ == open_.gen) {
        if (names(open_, index)) step = &open_;
    } else {
        for (std::size_t k = cursor_; k-- > 0 && !step;)
            if (history_[k]->gen == atom->stepGen_ && names(*history_[k], index)) step = history_[k].get();
        // A record joined from a replay keeps no trace of its step in the atom: a search then.
        for (std::size_t k = cursor_; k-- > 0 && !step;)
            for (std::size_t i = history_[k]->records.size(); i-- > 0;)
                if (history_[k]->records[i].serial == serial) {
                    step = history_[k].get();
                    index = i;
                    break;
                }
    }
    if (!step || !step->records[index].kept()) return;
    const auto [offset, length] = WriteImage(*atom, step->arena);
    step->records[index].offset = offset;
    step->records[index].length = length;
    // A transaction opened after the record drops only the images of its own records.
    if (step == &open_)
        for (Layer& layer : layers_)
            if (layer.markRecords > index) layer.markArena = open_.arena.size();
}

void ZVStore::RecordCreated(GAtom* atom) {
    if (written_) written_->push_back(atom->serial_);
    open_.records.push_back({atom->serial_, 0, kNoImage});
    atom->stepGen_ = open_.gen;
    atom->stepRecord_ = static_cast<std::uint32_t>(open_.records.size() - 1);
    ++atom->historyRefs_;
}

void ZVStore::add_time_step(std::unique_ptr<g_tentative_time_step> step) {
    if (!records()) return;
    // Room in the step first: the atom's list never names a record that the step does not hold.
    auto& steps = open_.timeSteps;
    if (steps.size() == steps.capacity()) steps.reserve(std::max<std::size_t>(8, 2 * steps.size()));
    GAtom* a = step->atom();
    const bool listed = a && a->store_ == this;
    if (listed) atomSteps_[a->serial_].push_back({step.get(), open_.gen});
    try {
        step->on_initial_insert();
    } catch (...) {
        if (listed) {
            auto it = atomSteps_.find(a->serial_);
            it->second.pop_back();
            if (it->second.empty()) atomSteps_.erase(it);
        }
        throw;
    }
    steps.push_back(std::move(step));
}

g_tentative_time_step* ZVStore::last_time_step() const {
    if (!records() || open_.timeSteps.empty()) return nullptr;
    if (!layers_.empty() && open_.timeSteps.size() <= layers_.back().markTimeSteps) return nullptr;
    return open_.timeSteps.back().get();
}

void ZVStore::Restore(GAtom* atom, std::string_view image, bool ghost) {
    if (ghost) {
        MakeGhost(atom);
        return;
    }
    if (image.data() == nullptr) {  // a retired atom: its fields are as they were
        MakeLive(atom);
        return;
    }
    // Reading may need memory (a string, a holder's list): an atom that memory ran out for part
    // of the way through reads its image again from the start, once, rather than stay half
    // restored (the memory that the failed change held is back by now).
    auto read = [&] {
        g_stream in(g_stream::undo, g_encoding::binary, this,
                    reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
        atom->stream(in);
        ZV_ASSERT(in.ok() && in.remaining() == 0, "an undo image did not read back whole");
    };
    try {
        read();
    } catch (const std::bad_alloc&) {
        read();
    }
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

// Destroying a ghost that a record held may run out of memory (its scan): the other records let
// go all the same, and that ghost stays until its store goes.
void ZVStore::DropStep(Step& step) {
    ZVDeferredException later;
    later([&] { DiscardTimeSteps(step.timeSteps, 0); });
    for (const Record& r : step.records) later([&] { ReleaseRecord(r.serial); });
    step.records.clear();
    later.rethrow();
}

void ZVStore::DropRedoTail() {
    ZVDeferredException later;
    while (history_.size() > cursor_) {
        std::unique_ptr<Step> s = std::move(history_.back());
        history_.pop_back();
        later([&] { DropStep(*s); });
    }
    later.rethrow();
}

template <typename SerialAt>
void ZVStore::RunUpdatesOf(std::size_t count, SerialAt serialAt, bool undoing, ZVDeferredException& later) {
    ZVFlagScope notifying(notifying_);
    const std::uint64_t outerRun = replayRun_;
    replayRun_ = undoing ? ++replayRuns_ : 0;
    struct RunEnd {
        std::uint64_t& run;
        std::uint64_t outer;
        ~RunEnd() { run = outer; }
    } runEnd{replayRun_, outerRun};
    std::vector<std::uint64_t> written;
    std::vector<std::uint64_t>* const outer = written_;
    written_ = &written;
    std::unordered_map<std::uint64_t, int> passes;  // only for the atoms that callbacks changed
    // The table's ghost bit answers for a ghost without reading it: after a large deletion most
    // of the atoms a step names are ghosts, and each would be a cache miss.
    auto call = [&](std::uint64_t serial) {
        if (GAtom* a = live_atom(serial)) later([&] { a->call_update_callbacks(nullptr, undoing); });
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kSlotsAhead < count) PrefetchSlot(serialAt(i + kSlotsAhead));
        if (i + kAtomsAhead < count)
            if (GAtom* ahead = live_atom(serialAt(i + kAtomsAhead))) __builtin_prefetch(ahead);
        call(serialAt(i));
    }
    while (!written.empty()) {
        std::vector<std::uint64_t> batch;
        batch.swap(written);
        std::sort(batch.begin(), batch.end());
        batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
        for (std::uint64_t serial : batch)
            if (++passes[serial] <= kUpdatePasses) call(serial);
    }
    written_ = outer;
}

void ZVStore::RunUpdates(const std::vector<std::uint64_t>& serials, bool undoing, ZVDeferredException& later) {
    RunUpdatesOf(serials.size(), [&](std::size_t i) { return serials[i]; }, undoing, later);
}

// Without a list of serials of its own: a step of millions of records would fill one with fresh
// memory only to read it once.
void ZVStore::RunUpdates(const zv::detail::ZVGrowArray<Record>& records, bool reversed, bool undoing, ZVDeferredException& later) {
    const std::size_t n = records.size();
    if (reversed)
        RunUpdatesOf(n, [&](std::size_t i) { return records[n - 1 - i].serial; }, undoing, later);
    else
        RunUpdatesOf(n, [&](std::size_t i) { return records[i].serial; }, undoing, later);
}

bool ZVStore::OpenStepChanged() const {
    // Without the memory to compare images the step counts as changed, so that a boundary closes
    // it all the same (a step that changes nothing costs undo a step; changes without one are lost
    // to it).
    try {
        return OpenStepDiffers();
    } catch (const std::bad_alloc&) {
        return true;
    }
}

bool ZVStore::OpenStepDiffers() const {
    for (const auto& t : open_.timeSteps)
        if (t->changes_state()) return true;
    std::string now;
    for (const Record& r : open_.records) {
        GAtom* a = atom(r.serial);
        if (!a) return true;
        if (r.created()) {
            if (!a->ghost_) return true;
            continue;
        }
        if (a->ghost_) return true;
        if (r.kept()) continue;  // revived as it was
        now.clear();
        WriteImage(*a, now);
        if (std::string_view(now) != open_.arena.view(r.offset, r.length)) return true;
    }
    return false;
}

void ZVStore::ReserveStep() {
    if (!undoEnabled_) return;
    if (!spareStep_) spareStep_ = std::make_unique<Step>();
    if (history_.size() == history_.capacity())
        history_.reserve(std::max<std::size_t>(8, 2 * history_.size()));
}

bool ZVStore::note_state() {
    if (!layers_.empty() || notifying_ || open_.empty()) return false;
    if (!OpenStepChanged()) {
        DropStep(open_);
        NewOpenStep();
        return false;
    }
    // The one thing that can run out of memory comes first, while nothing has changed; from here
    // on a failure (a listener's, or the memory to destroy a ghost of the dropped redo steps) is
    // passed on once the step is closed.
    ReserveStep();
    ZVDeferredException later;
    later([&] { DropRedoTail(); });
    // The callbacks run while the step is still open, so that what they write joins it.
    auto& ts = open_.timeSteps;
    for (auto& t : ts) later([&] { t->note_state(); });
    const std::size_t noted = ts.size();
    // What the callbacks write joins the open step after the records they are run for, so
    // that those stay in place: the count is taken first.
    const std::size_t changed = open_.records.size();
    later([&] {
        RunUpdatesOf(
            changed, [&](std::size_t i) { return open_.records[i].serial; }, false, later);
    });
    for (std::size_t i = noted; i < ts.size(); ++i) later([&] { ts[i]->note_state(); });
    if (undoEnabled_) {
        if (!spareStep_) ReserveStep();  // undo was switched on by a callback meanwhile
        *spareStep_ = std::move(open_);
        history_.push_back(std::move(spareStep_));  // within the room reserved
        cursor_ = history_.size();
    } else {
        DropStep(open_);
    }
    NewOpenStep();
    later.rethrow();
    return true;
}

void ZVStore::UndoStep(Step& step, ZVDeferredException& later) {
    ZVFlagScope restoring(restoring_);
    for (auto it = step.timeSteps.rbegin(); it != step.timeSteps.rend(); ++it)
        later([&] { (*it)->pre_undo(); });
    const std::size_t n = step.records.size();
    const bool capture = step.after.empty() && n != 0;
    if (capture) {
        // The after-images first, all of them, so that a callback that throws while the step is
        // restored cannot leave redo without them. A ghost needs no image, and the table's ghost
        // bit tells one without reading the atom.
        const std::size_t arenaBefore = step.afterArena.size();
        step.after.resize_for_overwrite(n);  // every slot is written below
        try {
            for (std::size_t i = n; i-- > 0;) {
                if (i >= kSlotsAhead) PrefetchSlot(step.records[i - kSlotsAhead].serial);
                ZV_ASSERT(atom(step.records[i].serial), "an atom named by an undo step is gone");
                GAtom* a = live_atom(step.records[i].serial);
                step.after[i] = !a ? AfterRecord{0, kNoImage}
                                   : std::make_from_tuple<AfterRecord>(WriteImage(*a, step.afterArena));
            }
        } catch (...) {
            step.after.clear();  // no half-written list: the next undo captures again
            step.afterArena.truncate(arenaBefore);
            throw;
        }
    }
    for (std::size_t i = n; i-- > 0;) {
        if (i >= kSlotsAhead) PrefetchSlot(step.records[i - kSlotsAhead].serial);
        if (i >= kAtomsAhead) __builtin_prefetch(atom(step.records[i - kAtomsAhead].serial));
        const Record& r = step.records[i];
        GAtom* a = atom(r.serial);
        ZV_ASSERT(a, "an atom named by an undo step is gone");
        later([&] {
            Restore(a, r.image(step.arena), r.created());
        });
    }
    for (auto it = step.timeSteps.rbegin(); it != step.timeSteps.rend(); ++it) later([&] { (*it)->undo(); });
    for (auto it = step.timeSteps.rbegin(); it != step.timeSteps.rend(); ++it)
        later([&] { (*it)->post_undo(); });
}

void ZVStore::RedoStep(Step& step, ZVDeferredException& later) {
    ZVFlagScope restoring(restoring_);
    for (auto& t : step.timeSteps) later([&] { t->pre_redo(); });
    const std::size_t n = step.records.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kSlotsAhead < n) PrefetchSlot(step.records[i + kSlotsAhead].serial);
        if (i + kAtomsAhead < n) __builtin_prefetch(atom(step.records[i + kAtomsAhead].serial));
        GAtom* a = atom(step.records[i].serial);
        ZV_ASSERT(a, "an atom named by an undo step is gone");
        const AfterRecord& r = step.after[i];
        later([&] {
            Restore(
                a,
                r.ghost() ? std::string_view() : step.afterArena.view(r.offset, r.length),
                r.ghost());
        });
        if (a->ghost_ && step.records[i].kept()) a->keptGhost_ = true;  // undo revives it as it is
    }
    for (auto& t : step.timeSteps) later([&] { t->redo(); });
    for (auto& t : step.timeSteps) later([&] { t->post_redo(); });
}

void ZVStore::JoinOpenStep(Step& step, bool undone) {
    if (open_.empty()) return;
    ZV_ASSERT(step.after.size() == step.records.size(), "a replayed step without its after-images");
    std::unordered_map<std::uint64_t, std::size_t> index;
    index.reserve(step.records.size());
    for (std::size_t i = 0; i < step.records.size(); ++i) index.emplace(step.records[i].serial, i);
    auto imageNow = [this](GAtom* a, zv::detail::ZVImageArena& arena) {
        return a->ghost_ ? std::pair<std::uint32_t, std::uint32_t>(0, kNoImage) : WriteImage(*a, arena);
    };
    for (const Record& r : open_.records) {
        GAtom* a = atom(r.serial);
        ZV_ASSERT(a, "an atom named by an undo step is gone");
        auto found = index.find(r.serial);
        if (found != index.end()) {
            // The step names the atom already: only the side now showing changes.
            if (undone) {
                auto [offset, length] = imageNow(a, step.arena);
                step.records[found->second].offset = offset;
                step.records[found->second].length = length;
            } else {
                auto [offset, length] = imageNow(a, step.afterArena);
                step.after[found->second] = {offset, length};
            }
            ZV_ASSERT(a->historyRefs_ > 1, "undo record count below zero");
            --a->historyRefs_;
            continue;
        }
        // New to the step: the image from before the callback stands on the side the step was
        // left from, the atom as it is now on the side it reached. The record's hold on the atom
        // passes to the step.
        std::pair<std::uint32_t, std::uint32_t> before{0, kNoImage};
        if (r.kept()) {
            before = WriteImage(*a, undone ? step.afterArena : step.arena);  // its fields are as they were
        } else if (!r.created()) {
            zv::detail::ZVImageArena& arena = undone ? step.afterArena : step.arena;
            arena.tail();  // the image starts where it is appended
            before.first = static_cast<std::uint32_t>(arena.size());
            arena.append(open_.arena.view(r.offset, r.length));
            before.second = r.length;
        }
        auto now = imageNow(a, undone ? step.arena : step.afterArena);
        const auto& [recordSide, afterSide] = undone ? std::pair(now, before) : std::pair(before, now);
        step.records.push_back({r.serial, recordSide.first, recordSide.second});
        step.after.push_back({afterSide.first, afterSide.second});
    }
    ZV_ASSERT(step.arena.size() < kNoImage && step.afterArena.size() < kNoImage,
              "an undo step larger than 4 GB");
    // The callbacks' own records: after the step's when it was redone; before them, reversed,
    // when it was undone (replaying the step forward first takes the callbacks' change back).
    std::vector<std::unique_ptr<g_tentative_time_step>> moved;
    for (auto& t : open_.timeSteps) {
        t->note_state();
        g_tentative_time_step* old = t.get();
        std::unique_ptr<g_tentative_time_step> kept =
            undone ? std::make_unique<ReversedTimeStep>(std::move(t)) : std::move(t);
        if (GAtom* a = kept->atom(); a && a->store_ == this)
            if (auto it = atomSteps_.find(a->serial_); it != atomSteps_.end())
                for (AtomStep& s : it->second)
                    if (s.step == old) s = {kept.get(), step.gen};
        moved.push_back(std::move(kept));
    }
    if (undone) {
        std::reverse(moved.begin(), moved.end());
        step.timeSteps.insert(step.timeSteps.begin(), std::make_move_iterator(moved.begin()),
                              std::make_move_iterator(moved.end()));
    } else {
        for (auto& t : moved) step.timeSteps.push_back(std::move(t));
    }
    open_.records.clear();
    open_.timeSteps.clear();
    NewOpenStep();
}

bool ZVStore::undo() {
    if (!layers_.empty() || notifying_) return false;
    note_state();
    if (cursor_ == 0) return false;
    Step& step = *history_[--cursor_];
    ZVDeferredException later;
    UndoStep(step, later);
    RunUpdates(step.records, true, true, later);
    later([&] { JoinOpenStep(step, true); });
    later.rethrow();
    return true;
}

bool ZVStore::redo() {
    if (!layers_.empty() || notifying_) return false;
    if (!open_.empty()) note_state();  // a new change ends the redo history
    if (cursor_ == history_.size()) return false;
    Step& step = *history_[cursor_++];
    ZVDeferredException later;
    RedoStep(step, later);
    RunUpdates(step.records, false, true, later);
    later([&] { JoinOpenStep(step, false); });
    later.rethrow();
    return true;
}

bool ZVStore::commit() {
    // The open transactions would be left with marks into a step that is gone: refused, and said,
    // so that a caller that should have waited for them is found without losing anyone's work.
    if (!layers_.empty()) {
        std::fprintf(stderr, "the undo history was not purged: %zu transactions are open\n", layers_.size());
        return false;
    }
    cursor_ = 0;
    DropRedoTail();
    DropStep(open_);
    NewOpenStep();
    std::vector<GAtom*> ghosts;
    for (auto& a : atoms_)
        if (a && a->ghost_) ghosts.push_back(a.get());
    for (GAtom* g : ghosts) MaybeDestroyGhost(g);
    return true;
}

bool ZVStore::set_undo(bool on) {
    if (on == undoEnabled_) return true;
    if (!layers_.empty()) {
        std::fprintf(stderr, "undo was not switched %s: %zu transactions are open\n", on ? "on" : "off",
                     layers_.size());
        return false;
    }
    if (!on) (void)commit();
    undoEnabled_ = on;
    return true;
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
    // The list and its index agree whatever fails: an extra that the index missed would be taken
    // again, later, and its rejection would restore the later image.
    try {
        if (!extrasIndex.empty()) {
            extrasIndex.insert(serial);
        } else if (extras.size() > kExtrasListed) {
            for (const Record& r : extras) extrasIndex.insert(r.serial);
        }
    } catch (...) {
        extras.pop_back();
        if (extras.size() <= kExtrasListed) extrasIndex.clear();
        throw;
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
    try {
        spareLayers_.push_back(std::move(layer));
    } catch (const std::bad_alloc&) {  // only a cache: the layer goes instead
    }
}

std::size_t ZVStore::OpenLayer() {
    layersImaged_ = 0;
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
    // Whatever can run out of memory happens while the transaction is still open, so that a
    // failure leaves it open for its rejection: the step the outermost one hands its changes to
    // has its room, and the images an inner one hands on are added whole or not at all.
    if (index == 0) {
        ReserveStep();
    } else {
        Layer& inner = layers_.back();
        Layer& outer = layers_[index - 1];
        const std::size_t extras = outer.extras.size();
        const std::size_t bytes = outer.extrasArena.size();
        try {
            for (const Record& e : inner.extras) {
                GAtom* a = atom(e.serial);
                if (!a || a->stepRecord_ >= outer.markRecords || outer.HasExtra(e.serial)) continue;
                const std::size_t offset = outer.extrasArena.size();
                outer.extrasArena.append(inner.extrasArena, e.offset, e.length);
                outer.AddExtra(e.serial, offset);
            }
        } catch (...) {
            if (extras <= kExtrasListed) {
                outer.extrasIndex.clear();
            } else {
                for (std::size_t i = extras; i < outer.extras.size(); ++i)
                    outer.extrasIndex.erase(outer.extras[i].serial);
            }
            outer.extras.resize(extras);
            outer.extrasArena.resize(bytes);
            throw;
        }
    }
    layersImaged_ = 0;
    Layer layer = std::move(layers_.back());
    layers_.pop_back();
    RetireLayer(std::move(layer));
    if (layers_.empty() && !undoEnabled_) {
        // Nothing keeps the records of a transaction when undo is off.
        DropStep(open_);
        NewOpenStep();
    }
}

void ZVStore::RejectLayer(std::size_t index) {
    ZV_ASSERT(index + 1 == layers_.size(), "transactions close innermost first");
    layersImaged_ = 0;
    Layer layer = std::move(layers_.back());
    layers_.pop_back();
    ZVDeferredException later;
    // The atoms restored, for their callbacks; without the memory for the list the restore goes on
    // all the same, unheard.
    std::vector<std::uint64_t> touched;
    bool listed = true;
    try {
        touched.reserve(layer.extras.size() + open_.records.size() - layer.markRecords);
    } catch (const std::bad_alloc&) {
        listed = false;
    }
    {
        ZVFlagScope restoring(restoring_);
        auto& ts = open_.timeSteps;
        for (std::size_t i = ts.size(); i-- > layer.markTimeSteps;) later([&] { ts[i]->pre_undo(); });
        for (const Record& e : layer.extras) {
            GAtom* a = atom(e.serial);
            later([&] { Restore(a, std::string_view(layer.extrasArena).substr(e.offset, e.length), false); });
            if (listed) touched.push_back(a->serial_);
        }
        for (std::size_t i = open_.records.size(); i-- > layer.markRecords;) {
            const Record& r = open_.records[i];
            GAtom* a = atom(r.serial);
            later([&] {
                Restore(a, r.image(open_.arena), r.created());
            });
            if (listed) touched.push_back(a->serial_);
        }
        for (std::size_t i = ts.size(); i-- > layer.markTimeSteps;) later([&] { ts[i]->undo(); });
        for (std::size_t i = ts.size(); i-- > layer.markTimeSteps;) later([&] { ts[i]->post_undo(); });
        later([&] { DiscardTimeSteps(ts, layer.markTimeSteps); });
    }
    // The layer's records let go of their atoms in place (a copy of them could run out of memory
    // half-way through the rollback), then leave the step.
    const std::size_t end = open_.records.size();
    for (std::size_t i = layer.markRecords; i < end; ++i)
        if (GAtom* a = atom(open_.records[i].serial)) a->stepGen_ = 0;
    for (std::size_t i = layer.markRecords; i < end; ++i)
        later([&] { ReleaseRecord(open_.records[i].serial); });
    open_.records.resize(layer.markRecords);
    open_.arena.truncate(layer.markArena);
    RetireLayer(std::move(layer));
    // What the callbacks write joins the step being made (or the transaction around this one).
    later([&] { RunUpdates(touched, true, later); });
    later.rethrow();
}

g_experiment::g_experiment(ZVStore& store) : store_(&store) { resume(); }

g_experiment::~g_experiment() {
    if (!active_) return;
    // The rollback is complete even when a callback threw during it; a destructor must not pass
    // the exception on (it may run while another one unwinds the stack).
    try {
        reject();
    } catch (...) {
    }
}

void g_experiment::accept() {
    if (!active_) return;
    store_->AcceptLayer(layer_);  // throws with the transaction still open
    active_ = false;
}

void g_experiment::resume() {
    if (active_) return;
    layer_ = store_->OpenLayer();
    active_ = true;
}

void g_experiment::reject() {
    if (!active_) return;
    active_ = false;
    store_->RejectLayer(layer_);
}
