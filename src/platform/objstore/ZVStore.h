#pragma once
// The object store of one part (or of the application's own atoms): it owns every atom, gives
// each a serial at creation or read, records undo steps of backed-up atom images, keeps forgotten
// atoms as ghosts while undo can bring them back, runs nested transactions (g_experiment), and
// reads and writes the store as an object stream.
// Implemented in ZVStore.cpp (atoms, forgetting), ZVStoreUndo.cpp (steps, transactions),
// ZVStoreStream.cpp (files) and ZVStoreCopy.cpp (deep copies and scans).
#include "base/ZVResult.h"
#include "platform/objstore/GAtom.h"
#include "platform/objstore/detail/ZVGrowArray.h"
#include "platform/objstore/detail/ZVImageArena.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/g_tentative_time_step.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class g_ptr_base;
namespace zv::detail {
class ZVDeferredException;
}

class ZVStore {
public:
    ZVStore();
    ~ZVStore();
    ZVStore(const ZVStore&) = delete;
    ZVStore& operator=(const ZVStore&) = delete;

    // The store's number: unique in the process, never reused; breaks ties across stores.
    std::uint32_t number() const { return number_; }
    // Null once that store is gone.
    static ZVStore* from_number(std::uint32_t number) {
        return number == 0 || number > storeCount_ ? nullptr : stores_[number - 1];
    }

    // Takes the atom in and gives it the next serial; its creation is recorded for undo.
    GAtom* adopt(std::unique_ptr<GAtom> atom);
    template <typename T, typename... Args>
    T* create(Args&&... args) {
        return static_cast<T*>(adopt(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    // adopt for an atom whose embedded pointers are bound to it already (a container's node that
    // binds its one element pointer when made, so that the store need not scan it).
    GAtom* adopt_bound(std::unique_ptr<GAtom> atom);
    // While one lives, adopt_bound takes atoms into the store as a run (a container's bulk
    // insertion making its nodes): the process's liveness stamp moves once when the run ends
    // rather than with each atom, since an atomic increment waits for every write before it.
    // Nothing that reads the stamp may run inside the run.
    class AdoptionRun {
    public:
        explicit AdoptionRun(ZVStore* store) : store_(store) {
            if (store_) ++store_->adoptionRuns_;
        }
        ~AdoptionRun() {
            if (!store_) return;
            --store_->adoptionRuns_;
            livenessStamp_.fetch_add(1, std::memory_order_relaxed);
        }
        AdoptionRun(const AdoptionRun&) = delete;
        AdoptionRun& operator=(const AdoptionRun&) = delete;

    private:
        ZVStore* store_;
    };
    // Live or ghost; null when never made or destroyed.
    GAtom* atom(std::uint64_t serial) const {
        return serial == 0 || serial > atoms_.size() ? nullptr : atoms_[serial - 1].get();
    }
    // Live only: null also for a ghost. One load from the table, without reading the atom.
    GAtom* live_atom(std::uint64_t serial) const {
        return serial == 0 || serial > atoms_.size() ? nullptr : atoms_[serial - 1].live();
    }
    // The same for a serial of the store with that number (a pointer's resolution).
    static GAtom* live_atom(std::uint32_t store, std::uint64_t serial) {
        const ZVStore* s = from_number(store);
        return s ? s->live_atom(serial) : nullptr;
    }
    // A number of the whole process that changes whenever an atom of any store starts or stops
    // being live, or leaves its table (forgotten, revived by undo, destroyed, a store gone): the
    // targets resolved from pointers while it stays the same are still what they resolve to, so
    // that a holder of many pointers may keep their targets resolved and check this alone.
    static std::uint64_t liveness_stamp() { return livenessStamp_.load(std::memory_order_relaxed); }
    // Starts the load of a serial's table entry, for a walk that resolves many pointers and
    // fetches each a few ahead of its use (nothing for a serial beyond the table).
    void prefetch_slot(std::uint64_t serial) const { PrefetchSlot(serial); }
    std::size_t live_count() const { return liveCount_; }  // internal atoms included
    // The live atoms in serial order, without the internal atoms of containers (GAtom::is_internal).
    std::vector<GAtom*> live_atoms() const;
    // Binds the atom's embedded pointers and sub-atoms to it (done on adopt, read and copy; a
    // class that adds pointers to an atom later calls it again).
    void bind_pointers(GAtom* atom);

    // Makes the atom a ghost (destroyed at once when nothing can bring it back) and tells its
    // holders. An internal atom of a container is refused: only its container forgets it.
    void forget(GAtom* atom);
    // forget for a destructor, which must not throw: that of a container whose atom no other atom
    // holds. When memory runs out on the way (or a holder's reaction throws), what is left of the
    // atom and of what it owns in this store becomes a ghost without a record or a notice, and goes
    // as ghosts do; what it owns in other stores stays as it is.
    void let_go(GAtom* atom) noexcept;
    // Makes a live atom a ghost without an undo image and without telling its holders or
    // forgetting what it owns: for an atom whose fields stay as they are and that nothing reaches
    // once its holder has let it go (a node of a container emptied whole). Undo revives it as it is.
    void retire(GAtom* atom);
    void clear();  // destroys every atom and the history; no transaction may be open

    // Undo. Changes are recorded while undo is on or a transaction is open.
    //
    // Update callbacks (GAtom::add_update_callback) run when a step closes, for every atom changed
    // in it, and after undo, redo or a rejected transaction, for every atom restored. A callback
    // may write to the store (a dependent rebuilding itself from what it follows): the write joins
    // the step being closed or replayed, so that one user action stays one undo step and the redo
    // history stays whole, and the callbacks of the atoms it changed run in turn (those of one atom
    // at most kUpdatePasses times per boundary, so two atoms that keep changing each other cannot
    // hold the program). Inside an update callback note_state, undo and redo do nothing.
    //
    // A callback that throws during undo, redo or a rejection does not stop it: the store is
    // restored whole, stays recording with its history usable, and the first exception is thrown
    // again at the end.
    static constexpr int kUpdatePasses = 4;
    // Switching off purges the history. Refused (false, and said on stderr) while a transaction is open.
    bool set_undo(bool on);
    bool undo_enabled() const { return undoEnabled_; }
    bool records() const {
        return (undoEnabled_ || !layers_.empty()) && !restoring_ && !reading_ && unrecorded_ == 0;
    }
    // While one lives, what changes in the store is not recorded: for data derived from the rest
    // (a view's computed lines), which no undo step may hold. The atoms changed this way must be
    // ones that no record names either, or undo would bring back what they were.
    class Unrecorded {
    public:
        explicit Unrecorded(ZVStore* store) : store_(store) {
            if (store_) ++store_->unrecorded_;
        }
        ~Unrecorded() {
            if (store_) --store_->unrecorded_;
        }
        Unrecorded(const Unrecorded&) = delete;
        Unrecorded& operator=(const Unrecorded&) = delete;

    private:
        ZVStore* store_;
    };
    // Closes the open undo step (the boundary between two user actions). False when nothing
    // changed since the last boundary (every atom recorded in the step reads as it did before it,
    // none was made that still lives, and no record of the step stands for a change of its own;
    // such a step is dropped), or while a transaction is open (its changes stay open).
    bool note_state();
    // True when nothing changed since the last boundary (note_state would close no step).
    bool open_step_empty() const { return !OpenStepChanged(); }
    bool undo();  // closes the open step first; false when there is nothing to undo
    bool redo();
    // While the update callbacks of an undo, redo or rejection run: a number of that replay's own,
    // never given to another replay of this store; 0 at any other time (a closing step's callbacks
    // too). What a callback makes from the restored state can be told from what was there before.
    std::uint64_t replay_run() const { return replayRun_; }
    std::size_t undo_count() const { return cursor_; }
    std::size_t redo_count() const { return history_.size() - cursor_; }
    // Purges the history and drops the ghosts. Refused while a transaction is open (false, said on
    // stderr, nothing changed): the transactions' changes stay theirs to keep or reject.
    bool commit();
    // Hands a record to the open step; ignored (destroyed) when nothing is being recorded.
    void add_time_step(std::unique_ptr<g_tentative_time_step> step);
    // The newest record of the open step, while a change recorded now may still join it: null
    // when nothing is recorded, and when a transaction opened after that record was made.
    g_tentative_time_step* last_time_step() const;
    // Destroys a ghost that nothing can bring back any more (no undo record names it, nothing uses
    // it); false for a live atom or a ghost still held. The store does this by itself when the
    // last hold goes, except while it reads a stream.
    bool forget_ghost(GAtom* atom);
    int lock_count() const { return static_cast<int>(layers_.size()); }

    // Streams. A whole-store write names every live atom that is not written inside its holder,
    // and everything those reach; `roots` limits it to them and what they reach.
    std::string write(g_encoding encoding) const;
    std::string write(const std::vector<GAtom*>& roots, g_encoding encoding) const;
    // The whole-store write handed to `sink` in pieces of about `chunk` bytes while it is written,
    // so that whoever consumes it (the compressor of a save) need not wait for the end.
    void write(g_encoding encoding, const g_stream::sink_fn& sink, std::size_t chunk) const;
    // Reads atoms into this store. A damaged stream is refused whole: no atom of it remains.
    ZVResult<std::vector<GAtom*>> read(std::string_view bytes);
    // The same, reading the bytes while they arrive (a stream still being inflated).
    ZVResult<std::vector<GAtom*>> read(g_byte_feed& feed);
    // The undo image of one atom (binary), e.g. to compare states.
    std::string image(GAtom& atom) const;
    // The encoding that USE_VURE_TEXT chose when the program started.
    static g_encoding default_encoding();
    // The home of containers that no atom holds (result sets that commands keep in local
    // variables): undo is off, nothing in it is ever written, and it lives as long as the process.
    static ZVStore& scratch();
    // Where a container held by `holder` keeps its atoms: the holder's store, else scratch().
    static ZVStore& home_of(const GAtom* holder);

private:
    std::vector<GAtom*> write_roots() const;
    // A read once the header is taken (the stream stands after it).
    ZVResult<std::vector<GAtom*>> read_stream(g_stream& s, g_encoding encoding);
    std::string write_stream(const std::vector<GAtom*>& roots, g_encoding encoding, const g_stream::sink_fn* sink,
                             std::size_t chunk) const;
    friend class GAtom;
    friend class g_experiment;
    friend class g_ptr_base;
    friend std::vector<GAtom*> g_partial_deep_copy(const std::vector<GAtom*>&, const std::vector<GAtom*>&);

    // An image length of kNoImage stands for a ghost: in a record, the atom did not exist before
    // the step (it was created in it); in an after-record, it was gone after the step.
    static constexpr std::uint32_t kNoImage = 0xFFFFFFFFu;
    // A record's length kKeptImage: the atom was live before the step with the fields it keeps
    // as a ghost (forget, retire), so that its revival reads no image.
    static constexpr std::uint32_t kKeptImage = 0xFFFFFFFEu;
    struct Record {
        std::uint64_t serial;
        std::uint32_t offset;
        std::uint32_t length;
        bool created() const { return length == kNoImage; }
        bool kept() const { return length == kKeptImage; }
        // What undo restores: nothing to read for an atom made in the step or kept as it was.
        std::string_view image(const zv::detail::ZVImageArena& arena) const {
            return created() || kept() ? std::string_view() : arena.view(offset, length);
        }
    };
    struct AfterRecord {
        std::uint32_t offset;
        std::uint32_t length;
        bool ghost() const { return length == kNoImage; }
    };
    struct Step {
        std::uint32_t gen = 0;
        zv::detail::ZVGrowArray<Record> records;
        zv::detail::ZVImageArena arena;
        zv::detail::ZVGrowArray<AfterRecord> after;  // filled at the first undo
        zv::detail::ZVImageArena afterArena;
        std::vector<std::unique_ptr<g_tentative_time_step>> timeSteps;
        bool empty() const { return records.empty() && timeSteps.empty(); }
    };
    // A transaction's mark in the open step. An atom recorded before the mark that changes again
    // gets an extra image, from the transaction's start, which a rejection puts back. Closed
    // layers keep their buffers for the next transaction, so that one transaction for each of
    // many small changes (a macro's statements) allocates nothing.
    struct Layer {
        std::size_t markRecords = 0;
        std::size_t markArena = 0;
        std::size_t markTimeSteps = 0;
        std::vector<Record> extras;  // images in extrasArena
        std::string extrasArena;
        std::unordered_set<std::uint64_t> extrasIndex;  // the serials of extras, once there are many
        bool HasExtra(std::uint64_t serial) const;
        void AddExtra(std::uint64_t serial, std::size_t offset);  // its image ends the arena
    };

    void Take(std::unique_ptr<GAtom> atom);  // gives it the next serial and a table entry
    void Backup(GAtom* atom);
    // True when the atom's record in the open step lies after the start of every open transaction
    // (none needs an image of its own from its start). A transaction opens after the ones around
    // it, so the innermost one's mark is the latest.
    bool RecordedSinceLayers(const GAtom* atom) const {
        return layers_.empty() || atom->stepRecord_ >= layers_.back().markRecords;
    }
    // True when every open transaction holds its own image of the atom already: the atom that was
    // given them last, while the same transactions stay open (a node changed field by field).
    bool ImagedByLayers(const GAtom* atom) const { return atom->serial_ == layersImaged_; }
    void RecordCreated(GAtom* atom);
    // Records a live atom about to become a ghost that keeps its fields (kKeptImage).
    void RecordKept(GAtom* atom);
    void KeepGhostImage(GAtom* atom);  // before a change to a ghost that a kept record revives
    void WriteImage(GAtom& atom, std::string& out) const;
    // Appends the image; answers its offset and length in the arena.
    std::pair<std::uint32_t, std::uint32_t> WriteImage(GAtom& atom, zv::detail::ZVImageArena& arena) const;
    void Restore(GAtom* atom, std::string_view image, bool ghost);
    void MakeGhost(GAtom* atom);
    void MakeLive(GAtom* atom);
    void Destroy(GAtom* atom);
    void ReleaseRecord(std::uint64_t serial);
    void MaybeDestroyGhost(GAtom* atom);
    void DropStep(Step& step);
    void BackupImage(GAtom* atom);
    // Destroys steps[from, end): a record whose atom is a ghost hears forget_ghost first.
    void DiscardTimeSteps(std::vector<std::unique_ptr<g_tentative_time_step>>& steps, std::size_t from);
    // Runs one hook of the time steps made for the atom (only those of the open step when asked).
    void AtomStepHook(const GAtom* atom, bool openStepOnly, void (g_tentative_time_step::*hook)());
    // True when a transaction is open and the open step has time steps made for the atom: its
    // store operations are then bracketed by pre_operation and post_operation.
    bool HasOperationHooks(const GAtom* atom) const {
        return !layers_.empty() && !atomSteps_.empty() && OpenStepHasStepsFor(atom);
    }
    bool OpenStepHasStepsFor(const GAtom* atom) const;
    void DropRedoTail();
    void NewOpenStep();
    void Forget(GAtom* atom);  // forget without the check for internal atoms
    // The atom and, depth first, what it owns in this store become ghosts without records or
    // notices, each destroyed when nothing holds it. Allocates nothing.
    void Discard(GAtom* atom) noexcept;
    void QuietGhost(GAtom* atom) noexcept;  // MakeGhost without the lose callbacks
    // Makes room for the step that the next boundary closes (its box and its place in the
    // history), so that closing it, once the changes are accepted, cannot run out of memory.
    void ReserveStep();
    // Destroys the atoms of serials above `count` in serial order and shortens the table to it.
    void DestroyAbove(std::size_t count);
    // After a read: destroys the atoms of transient types read from `firstSerial` on and what they
    // own, nulls the pointers of the others to them and the entries of `made` that were dropped.
    void DropTransient(std::uint64_t firstSerial, std::vector<GAtom*>& made);
    bool OpenStepChanged() const;
    bool OpenStepDiffers() const;  // OpenStepChanged, which may run out of memory
    // Starts the load of a serial's table entry (nothing for a serial beyond the table).
    void PrefetchSlot(std::uint64_t serial) const {
        if (serial - 1 < atoms_.size()) __builtin_prefetch(&atoms_[serial - 1]);
    }
    // The restores of undo and redo, which restore the step's atoms (undo newest record first,
    // redo oldest first). A throwing callback is kept in `later` and the restore goes on.
    void UndoStep(Step& step, zv::detail::ZVDeferredException& later);
    void RedoStep(Step& step, zv::detail::ZVDeferredException& later);
    // Runs the update callbacks of the atoms, then of the atoms those callbacks changed.
    void RunUpdates(const std::vector<std::uint64_t>& serials, bool undoing,
                    zv::detail::ZVDeferredException& later);
    // The same for the atoms of the records, in their order or the other way round.
    void RunUpdates(const zv::detail::ZVGrowArray<Record>& records, bool reversed, bool undoing,
                    zv::detail::ZVDeferredException& later);
    template <typename SerialAt>
    void RunUpdatesOf(std::size_t count, SerialAt serialAt, bool undoing, zv::detail::ZVDeferredException& later);
    // Moves what update callbacks recorded in the (otherwise empty) open step into the step just
    // undone or redone, which then stands for the state they left.
    void JoinOpenStep(Step& step, bool undone);
    // Transactions.
    std::size_t OpenLayer();
    void AcceptLayer(std::size_t index);
    void RejectLayer(std::size_t index);
    void RetireLayer(Layer&& layer);
    // Referrers: atoms whose bound pointers reach a target of this store (GAtom::referrers_).
    void AddReferrer(std::uint64_t target, GAtom* holder);
    void RemoveReferrer(std::uint64_t target, GAtom* holder);
    void DropReferrers(std::uint64_t target, const std::vector<GAtom*>& holders);  // holders in any order
    static std::vector<GAtom*> Referrers(const GAtom* atom);
    // Callbacks.
    struct AtomCallbacks;
    AtomCallbacks* Callbacks(const GAtom* atom, bool create);
    void DropCallbacks(GAtom* atom);

    // One entry of the atom table: it owns the atom and carries its ghost flag in the address's
    // low bit, so that resolving a pointer to a live atom reads the table alone.
    class AtomSlot {
    public:
        AtomSlot() = default;
        AtomSlot(std::unique_ptr<GAtom> atom) : bits_(reinterpret_cast<std::uintptr_t>(atom.release())) {  // NOLINT
            if (bits_ != 0) Changed();  // a serial that a pointer read earlier may name
        }
        // The same inside an adoption run, which moves the stamp when it ends.
        AtomSlot(std::unique_ptr<GAtom> atom, bool inRun) : bits_(reinterpret_cast<std::uintptr_t>(atom.release())) {
            if (bits_ != 0 && !inRun) Changed();
        }
        AtomSlot(AtomSlot&& o) noexcept : bits_(o.bits_) { o.bits_ = 0; }
        AtomSlot& operator=(AtomSlot&& o) noexcept {
            if (this != &o) {
                if (bits_ != 0) Changed();
                std::unique_ptr<GAtom> old(get());
                bits_ = o.bits_;
                o.bits_ = 0;
            }
            return *this;
        }
        ~AtomSlot() {
            if (bits_ != 0) Changed();
            delete get();
        }
        // Destroys the atom, which the table still shows while its destructor runs.
        void destroy() {
            Changed();
            delete get();
            bits_ = 0;
        }
        GAtom* get() const { return reinterpret_cast<GAtom*>(bits_ & ~std::uintptr_t{1}); }
        GAtom* live() const { return (bits_ & 1) ? nullptr : reinterpret_cast<GAtom*>(bits_); }
        GAtom* operator->() const { return get(); }
        GAtom& operator*() const { return *get(); }
        explicit operator bool() const { return bits_ != 0; }
        void ghost(bool on) {
            const std::uintptr_t bits = on ? (bits_ | 1) : (bits_ & ~std::uintptr_t{1});
            if (bits != bits_) Changed();
            bits_ = bits;
        }
        std::unique_ptr<GAtom> release() {
            if (bits_ != 0) Changed();
            GAtom* a = get();
            bits_ = 0;
            return std::unique_ptr<GAtom>(a);
        }

    private:
        static void Changed() { livenessStamp_.fetch_add(1, std::memory_order_relaxed); }
        std::uintptr_t bits_ = 0;
    };
    static inline std::atomic<std::uint64_t> livenessStamp_{1};

    // Every store by number (index number - 1), cleared when its store goes. A plain array that
    // is never freed, so that a pointer resolves in a few loads and still does while statics are
    // destroyed.
    static inline ZVStore** stores_ = nullptr;
    static inline std::uint32_t storeCount_ = 0;
    static inline std::uint32_t storeCapacity_ = 0;

    std::uint32_t number_;
    std::uint64_t nextSerial_ = 0;
    zv::detail::ZVGrowArray<AtomSlot> atoms_;  // index serial - 1
    std::size_t liveCount_ = 0;
    std::unordered_map<const GAtom*, std::unique_ptr<AtomCallbacks>> callbacks_;
    struct AtomStep {
        g_tentative_time_step* step;
        std::uint32_t gen;  // the step it was recorded in
    };
    std::unordered_map<std::uint64_t, std::vector<AtomStep>> atomSteps_;

    bool undoEnabled_ = true;
    bool restoring_ = false;
    int unrecorded_ = 0;  // Unrecorded scopes open
    int adoptionRuns_ = 0;  // AdoptionRun scopes open
    bool reading_ = false;
    bool destroying_ = false;
    bool notifying_ = false;                         // update callbacks are running
    std::uint64_t replayRun_ = 0;                    // replay_run()
    std::uint64_t replayRuns_ = 0;                   // the replays so far
    std::vector<std::uint64_t>* written_ = nullptr;  // atoms they changed, while they run
    std::uint32_t nextGen_ = 1;
    Step open_;
    std::vector<std::unique_ptr<Step>> history_;
    std::unique_ptr<Step> spareStep_;  // the next closed step's box (ReserveStep)
    std::size_t cursor_ = 0;  // steps [0, cursor) are done, [cursor, size) can be redone
    std::vector<Layer> layers_;
    std::vector<Layer> spareLayers_;
    // The serial of the atom that every open transaction holds an image of (ImagedByLayers), 0 for
    // none; forgotten whenever a transaction opens or closes.
    std::uint64_t layersImaged_ = 0;
};

// Copies the atoms and everything they own (as g_scan_down finds it); pointers among the copied atoms lead to the copies,
// pointers to `shared` atoms and to anything else keep their targets. Copies are returned in the
// order of `atoms` (without the shared ones and the internal atoms of containers, which are copied
// only with their holder), followed by the copies of owned atoms.
std::vector<GAtom*> g_partial_deep_copy(const std::vector<GAtom*>& atoms, const std::vector<GAtom*>& shared);
std::vector<GAtom*> g_deep_copy(const std::vector<GAtom*>& atoms);
// The atoms and, transitively, everything they own (pointers with behaviour bit 0x01, and the
// elements of owning containers that keep ownership in the container: GAtom::owns_target_of), in
// scan order. With gatherWeak, the atoms reached by non-owning pointers with bit 0x04 are added at the end.
std::vector<GAtom*> g_scan_down(const std::vector<GAtom*>& atoms, bool gatherWeak);
