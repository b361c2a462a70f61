#include "platform/objstore/ZVStore.h"

#include "base/ZVAssert.h"
#include "platform/objstore/detail/ZVFlagScope.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/g_ptr_visit_stream.h"

#include <algorithm>
#include <iterator>

namespace {

inline ZVStore* StoreOf(std::uint32_t number) { return ZVStore::from_number(number); }

// The holders of an atom that has more than one: a count, a capacity and the holders, in one
// allocation rather than a vector and its buffer. A bulk insertion gives each of many atoms a
// second holder at once (and often a third: a selection's node, then a group), and one list made
// with room for four takes both without growing. GAtom::referrers_ holds its address with the
// low bit set.
struct HolderList {
    std::uint32_t size;
    std::uint32_t capacity;
    // `capacity` of them follow the header.
    GAtom** items() { return reinterpret_cast<GAtom**>(this + 1); }
    // The capacity of a list made for a second holder.
    static constexpr std::uint32_t kFirstCapacity = 4;

    static std::size_t BytesFor(std::uint32_t capacity) {
        return sizeof(HolderList) + std::size_t{capacity} * sizeof(GAtom*);
    }
    GAtom** begin() { return items(); }
    GAtom** end() { return items() + size; }

    // Room for at least `capacity` holders (and for what the allocator's chunk holds besides).
    static HolderList* Make(std::uint32_t capacity) {
        // The allocator's chunks hold 8 bytes more than asked in steps of 16: a size of 8 more
        // than a multiple of 16 wastes nothing.
        const std::size_t bytes = (BytesFor(capacity) + 7) / 16 * 16 + 8;
        auto* list = static_cast<HolderList*>(::operator new(bytes));
        list->size = 0;
        list->capacity = static_cast<std::uint32_t>((bytes - sizeof(HolderList)) / sizeof(GAtom*));
        return list;
    }
    static void Free(HolderList* list) { ::operator delete(list); }
    // The list with one more holder: this one, or a larger copy (this one freed).
    HolderList* Push(GAtom* holder) {
        HolderList* list = this;
        if (size == capacity) {
            list = Make(capacity * 2);
            std::copy(begin(), end(), list->items());
            list->size = size;
            Free(this);
        }
        list->items()[list->size++] = holder;
        return list;
    }
};

static_assert(sizeof(HolderList) == 8 && sizeof(GAtom*) == 8, "a header the size of one holder");

HolderList* HoldersOf(std::uintptr_t r) {
    return (r & 1) ? reinterpret_cast<HolderList*>(r & ~std::uintptr_t{1}) : nullptr;
}
std::uintptr_t Tagged(HolderList* list) { return reinterpret_cast<std::uintptr_t>(list) | 1; }

// Binds every pointer and sub-atom embedded in an atom to it.
class BindStream : public g_ptr_visit_stream {
protected:
    void on_pointer(g_ptr_base& p) override { p.bind(current()); }
    void visit_sub_atom(g_sub_atom& v) override { v.owner(current()); }
};

}  // namespace

struct ZVStore::AtomCallbacks {
    std::vector<std::pair<g_update_callback, void*>> update;
    std::vector<std::pair<g_update_callback, void*>> lose;
};

// ---- GAtom -----------------------------------------------------------------------------------

std::unique_ptr<GAtom> GAtom::RootType::construct() const { return nullptr; }
constinit const GAtom::RootType GAtom::Type;

GAtom::~GAtom() {
    if (HolderList* list = HoldersOf(referrers_)) HolderList::Free(list);
}

void GAtom::backup() {
    if (!store_) return;
    if (ghost_) {
        if (keptGhost_) store_->KeepGhostImage(this);
        return;
    }
    if (!store_->records()) return;
    // Made or backed up earlier in the open step, and after every open transaction's start: its
    // image is kept already (the common case of a node or entity changed again and again while it
    // is built).
    if (stepGen_ == store_->open_.gen && !store_->written_ &&
        (store_->RecordedSinceLayers(this) || store_->ImagedByLayers(this)) && !store_->HasOperationHooks(this))
        return;
    store_->Backup(this);
}

void GAtom::lose() {
    ZV_ASSERT(useCount_ > 0, "lose without use");
    --useCount_;
    if (useCount_ == 0 && store_) store_->MaybeDestroyGhost(this);
}

void GAtom::decrement_system_count() {
    ZV_ASSERT(systemCount_ > 0, "system count below zero");
    --systemCount_;
    lose();
}

bool GAtom::is_owned_by(const GAtom*) const { return false; }

bool GAtom::owns_target_of(const g_ptr_base& pointer) const { return pointer.owns_target(); }

void GAtom::forget(const g_forget_event& event) {
    if (event.via) {
        event.via->forget(event);
        return;
    }
    backup();
    event.pointer->set_raw(0, 0);
}

void GAtom::add_update_callback(g_update_callback fn, void* context) {
    ZV_ASSERT(store_, "callbacks need a store");
    store_->Callbacks(this, true)->update.emplace_back(fn, context);
}

void GAtom::remove_update_callback(g_update_callback fn, void* context) {
    if (auto* cb = store_ ? store_->Callbacks(this, false) : nullptr) {
        auto it = std::find(cb->update.begin(), cb->update.end(), std::make_pair(fn, context));
        if (it != cb->update.end()) cb->update.erase(it);
    }
}

void GAtom::add_lose_callback(g_update_callback fn, void* context) {
    ZV_ASSERT(store_, "callbacks need a store");
    store_->Callbacks(this, true)->lose.emplace_back(fn, context);
}

void GAtom::call_update_callbacks(void* data, bool) {
    if (auto* cb = store_ ? store_->Callbacks(this, false) : nullptr) {
        const auto list = cb->update;
        for (auto& [fn, context] : list) fn(this, data, context);
    }
}

std::unique_ptr<GAtom> GAtom::copy() const {
    std::unique_ptr<GAtom> clone = type().construct();
    if (!clone) return clone;
    g_stream out(g_stream::undo, g_encoding::binary, store_);
    const_cast<GAtom*>(this)->stream(out);
    g_stream in(g_stream::undo, g_encoding::binary, store_,
                reinterpret_cast<const std::uint8_t*>(out.buffer().data()), out.buffer().size());
    clone->stream(in);
    return clone;
}

void g_forget(GAtom* atom) {
    if (atom && atom->molecule()) atom->molecule()->forget(atom);
}

void g_let_go(GAtom* atom) noexcept {
    if (atom && atom->molecule()) atom->molecule()->let_go(atom);
}

bool g_forget_ghost(GAtom* atom) {
    return atom && atom->molecule() && atom->molecule()->forget_ghost(atom);
}

void g_ptr_visit_stream::scan(GAtom& atom) {
    GAtom* previous = current_;
    current_ = &atom;
    atom.stream(*this);
    current_ = previous;
}

// ---- g_ptr_base ------------------------------------------------------------------------------

g_ptr_base::g_ptr_base(GAtom* target, std::uint8_t behaviors) : behaviors_(behaviors) { set_raw(target); }

GAtom* g_ptr_base::get_even_ghost() const {
    if (serial_ == 0) return nullptr;
    ZVStore* s = StoreOf(store_);
    return s ? s->atom(serial_) : nullptr;
}

GAtom* g_ptr_base::get() const { return ZVStore::live_atom(store_, serial_); }

void g_ptr_base::set(GAtom* target) {
    const std::uint32_t newStore = target && target->molecule() ? target->molecule()->number() : 0;
    const std::uint64_t newSerial = newStore ? target->serial() : 0;
    ZV_ASSERT(!target || newStore, "a pointer can only reach an atom of a store");
    if (newStore == store_ && newSerial == serial_) return;
    if (owner_) owner_->backup();
    GAtom* old = owns_target() ? get() : nullptr;
    set_raw(newStore, newSerial);
    if (old) g_forget(old);
}

void g_ptr_base::set_raw(GAtom* target) {
    if (target && target->molecule())
        set_raw(target->molecule()->number(), target->serial());
    else
        set_raw(0, 0);
}

void g_ptr_base::Rebind(std::uint32_t store, std::uint64_t serial) {
    if (store == store_ && serial == serial_) {
        // A restore of the same target: the target may no longer hold the owner where it looks.
        if (parked_) {
            parked_ = false;
            Register();
        }
        return;
    }
    Unregister();
    parked_ = false;
    store_ = serial ? store : 0;
    serial_ = store_ ? serial : 0;
    Register();
}

void g_ptr_base::bind(GAtom* owner) {
    if (owner == owner_) return;
    Unregister();
    parked_ = false;
    owner_ = owner;
    Register();
}

void g_ptr_base::park() {
    if (!Listed()) return;
    Unregister();
    parked_ = true;
}

void g_ptr_base::park_all(const std::vector<g_ptr_base*>& links) {
    // (target store, target serial, owner) of every link that leaves a list, in the order given.
    struct Leaving {
        std::uint32_t store;
        std::uint64_t serial;
        GAtom* owner;
        bool operator<(const Leaving& o) const {
            return store != o.store ? store < o.store : serial < o.serial;
        }
    };
    std::vector<GAtom*> owners;
    owners.reserve(links.size());
    std::vector<Leaving> others;  // links to a target other than the first one's
    const g_ptr_base* first = nullptr;
    for (g_ptr_base* p : links) {
        if (!p || !p->Listed()) continue;
        p->parked_ = true;
        if (!first) first = p;
        if (p->store_ == first->store_ && p->serial_ == first->serial_) owners.push_back(p->owner_);
        else others.push_back({p->store_, p->serial_, p->owner_});
    }
    if (!first) return;
    // The common case, a container's members that all name the container, makes one call.
    if (ZVStore* s = StoreOf(first->store_)) s->DropReferrers(first->serial_, owners);
    // The rest by target, each target's holders in the order given.
    std::stable_sort(others.begin(), others.end());
    for (std::size_t i = 0; i < others.size();) {
        std::size_t end = i;
        owners.clear();
        while (end < others.size() && others[end].store == others[i].store &&
               others[end].serial == others[i].serial)
            owners.push_back(others[end++].owner);
        if (ZVStore* s = StoreOf(others[i].store)) s->DropReferrers(others[i].serial, owners);
        i = end;
    }
}

void g_ptr_base::Register() const {
    if (!Listed()) return;
    if (ZVStore* s = StoreOf(store_)) s->AddReferrer(serial_, owner_);
}

void g_ptr_base::Unregister() const {
    if (!Listed()) return;
    if (ZVStore* s = StoreOf(store_)) s->RemoveReferrer(serial_, owner_);
}

// ---- ZVStore: atoms --------------------------------------------------------------------------

ZVStore::ZVStore() {
    if (storeCount_ == storeCapacity_) {
        const std::uint32_t capacity = storeCapacity_ ? storeCapacity_ * 2 : 64;
        auto** grown = new ZVStore*[capacity];
        std::copy(stores_, stores_ + storeCount_, grown);
        delete[] stores_;
        stores_ = grown;
        storeCapacity_ = capacity;
    }
    stores_[storeCount_++] = this;
    number_ = storeCount_;
    NewOpenStep();
}

ZVStore::~ZVStore() {
    layers_.clear();
    destroying_ = true;
    atomSteps_.clear();
    open_ = Step{};
    history_.clear();
    // Atoms may point at one another in any order. While the store is destroying, a pointer into
    // it that goes keeps no list of holders up to date (every atom of it goes too), so each atom's
    // pointers unbind themselves as it is destroyed: a pointer into another store leaves that
    // target's list of holders, without a pass over every pointer first.
    DestroyAbove(0);
    stores_[number_ - 1] = nullptr;
}

ZVStore& ZVStore::scratch() {
    // Never destroyed: local containers may outlive any order of static destruction.
    static ZVStore* store = [] {
        auto* s = new ZVStore;
        s->set_undo(false);
        return s;
    }();
    return *store;
}

ZVStore& ZVStore::home_of(const GAtom* holder) {
    return holder && holder->molecule() ? *holder->molecule() : scratch();
}


GAtom* ZVStore::adopt(std::unique_ptr<GAtom> atom) {
    GAtom* a = atom.get();
    Take(std::move(atom));
    try {
        bind_pointers(a);
        if (records()) RecordCreated(a);
    } catch (...) {
        Destroy(a);  // an atom that undo cannot take back does not stay
        throw;
    }
    return a;
}

GAtom* ZVStore::adopt_bound(std::unique_ptr<GAtom> atom) {
    GAtom* a = atom.get();
    Take(std::move(atom));
    try {
        if (records()) RecordCreated(a);
    } catch (...) {
        Destroy(a);
        throw;
    }
    return a;
}

void ZVStore::Take(std::unique_ptr<GAtom> atom) {
    ZV_ASSERT(atom && !atom->store_, "an atom joins one store once");
    GAtom* a = atom.get();
    // The table's entry first: a serial is given only with its entry, serial - 1 its index.
    atoms_.push_back(AtomSlot(std::move(atom), adoptionRuns_ > 0));
    a->store_ = this;
    a->serial_ = ++nextSerial_;
    ++liveCount_;
}


std::vector<GAtom*> ZVStore::live_atoms() const {
    std::vector<GAtom*> out;
    out.reserve(liveCount_);
    for (auto& a : atoms_)
        if (a && !a->ghost_ && !a->is_internal()) out.push_back(a.get());
    return out;
}

void ZVStore::bind_pointers(GAtom* atom) {
    static BindStream binder;  // scanning never binds again, so one instance serves every call
    binder.scan(*atom);
}

// A pointer to an atom that is destroyed (or never was) needs no entry: nothing can forget it.
void ZVStore::AddReferrer(std::uint64_t target, GAtom* holder) {
    GAtom* t = destroying_ ? nullptr : atom(target);
    if (!t) return;
    std::uintptr_t& r = t->referrers_;
    if (r == 0) {
        r = reinterpret_cast<std::uintptr_t>(holder);
    } else if (HolderList* list = HoldersOf(r)) {
        r = Tagged(list->Push(holder));
    } else {
        HolderList* made = HolderList::Make(HolderList::kFirstCapacity);
        made->items()[0] = reinterpret_cast<GAtom*>(r);
        made->items()[1] = holder;
        made->size = 2;
        r = Tagged(made);
    }
}

void ZVStore::RemoveReferrer(std::uint64_t target, GAtom* holder) {
    GAtom* t = destroying_ ? nullptr : atom(target);
    if (!t || t->referrers_ == 0) return;
    std::uintptr_t& r = t->referrers_;
    HolderList* list = HoldersOf(r);
    if (!list) {
        if (r == reinterpret_cast<std::uintptr_t>(holder)) r = 0;
        return;
    }
    // From the back: the holder that came last usually goes first.
    GAtom** h = list->end();
    while (h != list->begin() && *(h - 1) != holder) --h;
    if (h == list->begin()) return;
    *(h - 1) = list->items()[list->size - 1];
    --list->size;
    // A list of two that drops to one stays a list: a holder that comes and goes at once (an
    // entity's parent link, between its add to a level and its parking there) would otherwise
    // make and free it every time.
    if (list->size == 0 || (list->size == 1 && list->capacity > HolderList::kFirstCapacity)) {
        r = list->size == 0 ? 0 : reinterpret_cast<std::uintptr_t>(list->items()[0]);
        HolderList::Free(list);
    }
}

// One entry per holder in `holders` leaves the target's list, whatever their order in it. Holders
// that leave in the order they joined (the members of a list read from a stream, each naming the
// list) are picked out in one pass; any left over are found by sorting what remains.
void ZVStore::DropReferrers(std::uint64_t target, const std::vector<GAtom*>& holders) {
    GAtom* t = destroying_ ? nullptr : atom(target);
    if (!t || t->referrers_ == 0 || holders.empty()) return;
    std::uintptr_t& r = t->referrers_;
    HolderList* list = HoldersOf(r);
    if (!list) {
        if (std::find(holders.begin(), holders.end(), reinterpret_cast<GAtom*>(r)) != holders.end()) r = 0;
        return;
    }
    std::vector<GAtom*> kept;
    std::size_t matched = 0;
    for (GAtom* h : *list) {
        if (matched < holders.size() && h == holders[matched]) ++matched;
        else kept.push_back(h);
    }
    if (matched < holders.size()) {
        std::vector<GAtom*> rest(holders.begin() + static_cast<std::ptrdiff_t>(matched), holders.end());
        std::sort(rest.begin(), rest.end());
        std::sort(kept.begin(), kept.end());
        std::vector<GAtom*> left;
        std::set_difference(kept.begin(), kept.end(), rest.begin(), rest.end(), std::back_inserter(left));
        kept.swap(left);
    }
    if (kept.size() <= 1) {
        r = kept.empty() ? 0 : reinterpret_cast<std::uintptr_t>(kept.front());
        HolderList::Free(list);
    } else {
        // The room the others took goes back.
        HolderList* fitted = HolderList::Make(static_cast<std::uint32_t>(kept.size()));
        std::copy(kept.begin(), kept.end(), fitted->items());
        fitted->size = static_cast<std::uint32_t>(kept.size());
        HolderList::Free(list);
        r = Tagged(fitted);
    }
}

std::vector<GAtom*> ZVStore::Referrers(const GAtom* atom) {
    if (HolderList* list = HoldersOf(atom->referrers_)) return {list->begin(), list->end()};
    if (atom->referrers_) return {reinterpret_cast<GAtom*>(atom->referrers_)};
    return {};
}

ZVStore::AtomCallbacks* ZVStore::Callbacks(const GAtom* atom, bool create) {
    if (!atom->hasCallbacks_ && !create) return nullptr;
    auto& slot = callbacks_[atom];
    if (!slot) slot = std::make_unique<AtomCallbacks>();
    const_cast<GAtom*>(atom)->hasCallbacks_ = true;
    return slot.get();
}

void ZVStore::DropCallbacks(GAtom* atom) {
    if (!atom->hasCallbacks_) return;
    callbacks_.erase(atom);
    atom->hasCallbacks_ = false;
}

void ZVStore::MakeGhost(GAtom* atom) {
    if (atom->ghost_) return;
    atom->ghost_ = true;
    atoms_[atom->serial_ - 1].ghost(true);
    --liveCount_;
    atom->live_to_ghost();
    if (auto* cb = Callbacks(atom, false)) {
        const auto list = cb->lose;
        for (auto& [fn, context] : list) fn(atom, nullptr, context);
    }
}

void ZVStore::MakeLive(GAtom* atom) {
    if (!atom->ghost_) return;
    atom->ghost_ = false;
    atoms_[atom->serial_ - 1].ghost(false);
    atom->keptGhost_ = false;
    ++liveCount_;
    atom->ghost_to_live();
}

void ZVStore::forget(GAtom* atom) {
    if (!atom || atom->is_internal()) return;
    Forget(atom);
}

void ZVStore::Forget(GAtom* atom) {
    if (!atom || atom->ghost_ || atom->store_ != this) return;
    g_life_preserver keep(atom);
    const bool hooks = HasOperationHooks(atom);
    if (hooks) AtomStepHook(atom, true, &g_tentative_time_step::pre_operation);
    // A ghost keeps its fields: unless the step names the atom already, undo revives it as it is.
    if (records() && atom->stepGen_ != open_.gen)
        RecordKept(atom);
    else
        BackupImage(atom);
    MakeGhost(atom);
    AtomStepHook(atom, false, &g_tentative_time_step::forget);
    // Tell every live holder of a pointer to it; a holder may react (a container drops the
    // element) or just lose the pointer. The store lists most holders; those whose links are
    // parked (g_ptr_base::park) the atom names itself.
    std::vector<GAtom*> parked;
    atom->parked_referrers(parked);
    if (atom->referrers_ || !parked.empty()) {
        auto tell = [&](GAtom* holder) {
            if (holder->ghost_) return;
            std::vector<g_ptr_base*> hits;
            g_ptr_base* first = nullptr;  // most holders hold one pointer to it: no list for that one
            g_ptr_for_each([&](g_ptr_base& p) {
                if (p.target_store() != number_ || p.target_serial() != atom->serial_) return;
                if (first) hits.push_back(&p);
                else first = &p;
            }).scan(*holder);
            auto hit = [&](g_ptr_base* p) {
                if (holder->ghost_) return false;
                if (p->target_store() == number_ && p->target_serial() == atom->serial_)
                    holder->forget(g_forget_event{atom, p, holder, nullptr});
                return true;
            };
            if (!first || !hit(first)) return;
            for (g_ptr_base* p : hits)
                if (!hit(p)) return;
        };
        if ((atom->referrers_ & 1) || !parked.empty()) {
            std::vector<GAtom*> holders = Referrers(atom);
            holders.insert(holders.end(), parked.begin(), parked.end());
            std::sort(holders.begin(), holders.end());
            holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
            for (GAtom* holder : holders) tell(holder);
        } else {
            tell(reinterpret_cast<GAtom*>(atom->referrers_));  // the one holder
        }
    }
    // What it owns goes with it, a container's own atoms included.
    std::vector<GAtom*> owned;
    g_ptr_for_each(
        [&](g_ptr_base& p) {
            if (p.owns_target())
                if (GAtom* t = p.get()) owned.push_back(t);
        },
        g_stream::undo, true)
        .scan(*atom);
    for (GAtom* t : owned)
        if (t->store_) t->store_->Forget(t);
    if (hooks) AtomStepHook(atom, true, &g_tentative_time_step::post_operation);
}

void ZVStore::let_go(GAtom* atom) noexcept {
    if (!atom || atom->ghost_ || atom->store_ != this) return;
    // What it owns here, gathered and held first, so that none of it is destroyed before it is
    // forgotten or discarded: a forgetting that stops half-way leaves nothing out of reach.
    std::vector<GAtom*> owned;
    try {
        owned.push_back(atom);
        for (std::size_t i = 0; i < owned.size(); ++i)
            g_ptr_for_each(
                [&](g_ptr_base& p) {
                    if (!p.owns_target()) return;
                    if (GAtom* t = p.get(); t && t->store_ == this) owned.push_back(t);
                },
                g_stream::undo, true)
                .scan(*owned[i]);
    } catch (...) {
        // Nothing has changed yet: the whole of it goes quietly.
        Discard(atom);
        return;
    }
    for (GAtom* a : owned) a->use();
    try {
        Forget(atom);
    } catch (...) {
        for (GAtom* a : owned) QuietGhost(a);
    }
    for (GAtom* a : owned) a->lose();
}

void ZVStore::Discard(GAtom* atom) noexcept {
    // A lambda of one pointer lives inside the std::function: the scan allocates nothing.
    g_ptr_for_each(
        [this](g_ptr_base& p) {
            if (!p.owns_target()) return;
            if (GAtom* t = p.get(); t && t->store_ == this) Discard(t);
        },
        g_stream::undo, true)
        .scan(*atom);
    QuietGhost(atom);
    MaybeDestroyGhost(atom);
}

void ZVStore::QuietGhost(GAtom* atom) noexcept {
    if (atom->ghost_) return;
    atom->ghost_ = true;
    atoms_[atom->serial_ - 1].ghost(true);
    --liveCount_;
    atom->live_to_ghost();
}

void ZVStore::MaybeDestroyGhost(GAtom* atom) {
    if (atom->ghost_ && atom->useCount_ == 0 && atom->historyRefs_ == 0 && !destroying_ && !reading_)
        Destroy(atom);
}

void ZVStore::Destroy(GAtom* atom) {
    ZV_ASSERT(atom->store_ == this && atom->historyRefs_ == 0, "destroying an atom that undo still names");
    if (atom->ghost_) {
        atom->forget_ghost();
        AtomStepHook(atom, false, &g_tentative_time_step::forget_ghost);
    }
    // Records made for it stay with their steps but no longer reach it.
    atomSteps_.erase(atom->serial_);
    g_ptr_for_each([](g_ptr_base& p) { p.bind(nullptr); }).scan(*atom);
    if (!atom->ghost_) --liveCount_;
    DropCallbacks(atom);
    std::unique_ptr<GAtom> owned = atoms_[atom->serial_ - 1].release();
    owned.reset();
}

void ZVStore::clear() {
    ZV_ASSERT(layers_.empty(), "clearing a store inside a transaction");
    zv::detail::ZVFlagScope destroying(destroying_);
    atomSteps_.clear();
    open_ = Step{};
    history_.clear();
    cursor_ = 0;
    DestroyAbove(0);  // pointers unbind themselves as their atoms go (see ~ZVStore)
    callbacks_.clear();
    liveCount_ = 0;
    NewOpenStep();
}

void ZVStore::DestroyAbove(std::size_t count) {
    if (layersImaged_ > count) layersImaged_ = 0;  // its serial may be given again
    for (std::size_t i = count; i < atoms_.size(); ++i) atoms_[i].destroy();
    atoms_.resize(count);
}
