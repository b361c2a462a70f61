// ZVEntity: dependents and update propagation, highlight, transform, copy, delete and burst.
#include "base/ZVHugePages.h"
#include "base/ZVResultCode.h"
#include "core/zv_ptr_set.h"
#include "entities/object/ZVDeleteWarningPass.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "entities/object/ZVEntityMoves.h"
#include "entities/object/zv_experiment.h"

#include "platform/objstore/ZVStore.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVSMatrix.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory_resource>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

// ---- dependents

void ZVEntity::Update(const ZVBase*) { UpdateAll(); }

void ZVEntity::UpdateAll() const {
    if (UpdateGuard()) return;
    const unsigned char old = SetGuard(1);
    // Dependents may change the list while they update: work on a copy.
    const std::vector<ZVBase*> dependents = reference_list().elements();
    for (ZVBase* d : dependents)
        if (d && !d->is_ghost()) d->Update(this);
    SetGuard(old);
}

void ZVEntity::GetReferences(std::vector<std::pair<ZVBase*, const ZVEntity*>>& pairs) const {
    for (ZVBase* d : reference_list().elements()) {
        const bool present = std::any_of(pairs.begin(), pairs.end(), [d](const auto& p) { return p.first == d; });
        if (!present) pairs.emplace_back(d, this);
    }
}

void ZVEntity::UpdateAllReferencesOnce() const {
    if (UpdateGuard()) return;
    const unsigned char old = SetGuard(1);
    std::vector<std::pair<ZVBase*, const ZVEntity*>> pairs;
    GetReferences(pairs);
    for (const auto& [dependent, referenced] : pairs)
        if (!dependent->is_ghost()) dependent->Update(referenced);
    SetGuard(old);
}

void ZVEntity::UpdateExternal() const {
    const std::vector<ZVBase*> external = ext_ref_list().elements();
    for (ZVBase* d : external)
        if (d && !d->is_ghost()) d->Update(this);
}

// ---- highlight

namespace {

// The highlight stacks of the entities highlighted now. Never destroyed: an entity may go while
// statics are destroyed, and may go on another thread than the one that highlighted it.
// An entity is seldom highlighted more than once at a time: the first entry is kept in place, so
// that highlighting a large selection costs no allocation for each entity beyond its place here.
struct StackOf {
    std::uint16_t first = 0;
    std::vector<std::uint16_t> above;  // the entries above the first, oldest first
    std::uint16_t top() const { return above.empty() ? first : above.back(); }
};

// Blocks of one size for the stacks' entries, carved from large chunks and kept on a free list:
// an entry costs a pointer bump or a pop. Larger requests (the bucket array) go upstream. Every
// chunk goes back at release().
class EntryBlocks final : public std::pmr::memory_resource {
public:
    ~EntryBlocks() override { release(); }
    void release() noexcept {
        for (const Chunk& c : chunks_) ::operator delete(c.memory, c.bytes, std::align_val_t(c.alignment));
        chunks_.clear();
        free_ = nullptr;
        freeCount_ = 0;
        next_ = end_ = nullptr;
    }
    // Room for `count` more entries, the rest in one chunk taken now: a large selection's entries are
    // carved from one run of huge pages instead of faulting in 4 KiB at a time. Only a hint: without
    // the memory the entries come as they would have.
    void Expect(std::size_t count) noexcept {
        const std::size_t room = freeCount_ + static_cast<std::size_t>(end_ - next_) / kBlock;
        if (count <= kChunk / kBlock || room >= count) return;
        std::size_t bytes = (count - freeCount_) * kBlock;
        const bool huge = bytes >= zv::kHugePage;
        if (huge) bytes = zv::WholeHugePages(bytes);
        (void)NewChunk(bytes, huge ? zv::kHugePage : kBlock);
    }

private:
    static constexpr std::size_t kBlock = 64;          // an entry is a few words
    static constexpr std::size_t kChunk = 64 * 1024;   // blocks carved at a time
    struct Free {
        Free* next;
    };
    struct Chunk {
        void* memory;
        std::size_t bytes;
        std::size_t alignment;
    };
    // Carving goes on in a new chunk (the rest of the one before stays unused until release);
    // false without the memory.
    bool NewChunk(std::size_t bytes, std::size_t alignment) noexcept {
        try {
            chunks_.reserve(chunks_.size() + 1);  // before the chunk: a failure then loses nothing
        } catch (...) {
            return false;
        }
        void* chunk = alignment == zv::kHugePage ? zv::TakeHugePages(bytes)
                                                 : ::operator new(bytes, std::align_val_t(alignment), std::nothrow);
        if (!chunk) return false;
        chunks_.push_back({chunk, bytes, alignment});
        next_ = static_cast<char*>(chunk);
        end_ = next_ + bytes;
        return true;
    }
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        if (bytes > kBlock || alignment > kBlock) return std::pmr::new_delete_resource()->allocate(bytes, alignment);
        if (free_) {
            Free* block = free_;
            free_ = block->next;
            --freeCount_;
            return block;
        }
        if (next_ == end_ && !NewChunk(kChunk, kBlock)) throw std::bad_alloc();
        void* block = next_;
        next_ += kBlock;
        return block;
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
        if (bytes > kBlock || alignment > kBlock) {
            std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
            return;
        }
        free_ = new (p) Free{free_};
        ++freeCount_;
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::vector<Chunk> chunks_;
    Free* free_ = nullptr;
    std::size_t freeCount_ = 0;  // blocks on the free list
    char* next_ = nullptr;
    char* end_ = nullptr;
};

struct HighlightStacks {
    std::mutex lock;
    // The entries of a large selection are made and dropped together: they come from blocks of
    // their own, which give their memory back once nothing is highlighted any more.
    EntryBlocks pool;
    std::pmr::unordered_map<const ZVEntity*, StackOf> stacks{&pool};
    void ReleaseIfEmpty() {
        if (!stacks.empty() || stacks.bucket_count() <= 1) return;
        std::pmr::unordered_map<const ZVEntity*, StackOf>(&pool).swap(stacks);
        pool.release();
    }
    void Push(const ZVEntity* e, std::uint16_t entry) {
        const auto [it, made] = stacks.try_emplace(e);
        if (made)
            it->second.first = entry;
        else
            it->second.above.push_back(entry);
    }
    // False when the entity has no stack; the stack goes with its last entry.
    bool Pop(const ZVEntity* e) {
        const auto it = stacks.find(e);
        if (it == stacks.end()) return false;
        if (it->second.above.empty())
            stacks.erase(it);
        else
            it->second.above.pop_back();
        return true;
    }
};

HighlightStacks& Stacks() {
    static auto* stacks = new HighlightStacks;
    return *stacks;
}

}  // namespace

std::vector<std::uint16_t> ZVEntity::HighlightStack() const {
    if (!highlighted_) return {};
    HighlightStacks& h = Stacks();
    const std::lock_guard<std::mutex> guard(h.lock);
    const auto it = h.stacks.find(this);
    if (it == h.stacks.end()) return {};
    std::vector<std::uint16_t> stack{it->second.first};
    stack.insert(stack.end(), it->second.above.begin(), it->second.above.end());
    return stack;
}

void ZVEntity::SetHighlightStack(std::vector<std::uint16_t> stack) const {
    if (stack.empty() && !highlighted_) return;
    HighlightStacks& h = Stacks();
    const std::lock_guard<std::mutex> guard(h.lock);
    if (stack.empty())
        h.stacks.erase(this);
    else
        h.stacks[this] = StackOf{stack.front(), std::vector<std::uint16_t>(stack.begin() + 1, stack.end())};
    highlighted_ = h.stacks.count(this) != 0;
}

std::uint16_t ZVEntity::HighlightTop() const {
    if (!highlighted_) return 0;
    HighlightStacks& h = Stacks();
    const std::lock_guard<std::mutex> guard(h.lock);
    const auto it = h.stacks.find(this);
    return it == h.stacks.end() ? 0 : it->second.top();
}

namespace {

// The stack changed where it lies, under one lock: a selection of many lines pushes and pops one
// entry each, and copying each stack out and back would cost an allocation and two look-ups a line.
void PushHighlight(const ZVEntity* e, bool& highlighted, std::uint16_t entry) {
    HighlightStacks& h = Stacks();
    const std::lock_guard<std::mutex> guard(h.lock);
    h.Push(e, entry);
    highlighted = true;
}

// False when the entity was not highlighted.
bool PopHighlight(const ZVEntity* e, bool& highlighted) {
    if (!highlighted) return false;
    HighlightStacks& h = Stacks();
    const std::lock_guard<std::mutex> guard(h.lock);
    if (!h.Pop(e)) {
        highlighted = false;
        return false;
    }
    highlighted = h.stacks.count(e) != 0;
    return true;
}

}  // namespace

void ZVEntity::Highlight(unsigned char colour, bool redraw, unsigned char width) const {
    PushHighlight(this, highlighted_, static_cast<std::uint16_t>(colour | (width << 8)));
    const_cast<ZVEntity*>(this)->MoveToProperSegment(nullptr);
    (void)redraw;  // the views redraw from the segment tree; there is no window to update here
}

void ZVEntity::Unhighlight(bool redraw) const {
    if (!PopHighlight(this, highlighted_)) return;
    const_cast<ZVEntity*>(this)->MoveToProperSegment(nullptr);
    DisplayAsNonAssociative();
    (void)redraw;
}

void ZVEntity::HighlightAll(const std::vector<const ZVEntity*>& entities, unsigned char colour, unsigned char width) {
    std::vector<const ZVEntity*> shown;
    shown.reserve(entities.size());
    {
        HighlightStacks& h = Stacks();
        const std::lock_guard<std::mutex> guard(h.lock);
        const auto entry = static_cast<std::uint16_t>(colour | (width << 8));
        h.stacks.reserve(h.stacks.size() + entities.size());
        h.pool.Expect(entities.size());
        for (const ZVEntity* e : entities) {
            if (!e) continue;
            h.Push(e, entry);
            e->highlighted_ = true;
            shown.push_back(e);
        }
    }
    MoveAllToProperSegments(shown);
}

namespace {

// Pops one entry from the stack of each entity `each` hands to its visitor with its highlight flag,
// under one lock; those that were highlighted are gathered in `popped`.
template <typename Walk>
void PopAll(std::size_t count, Walk&& each, std::vector<const ZVEntity*>& popped) {
    popped.reserve(count);
    HighlightStacks& h = Stacks();
    const std::lock_guard<std::mutex> guard(h.lock);
    each([&](const ZVEntity* e, bool& highlighted) {
        if (!highlighted) return;
        const auto it = h.stacks.find(e);
        if (it == h.stacks.end()) {
            highlighted = false;
            return;
        }
        if (it->second.above.empty()) {
            h.stacks.erase(it);
            highlighted = false;
        } else {
            it->second.above.pop_back();
        }
        popped.push_back(e);
    });
    h.ReleaseIfEmpty();
}

// What Unhighlight does after the move, for each entity let go. The entities left the cache while
// their displays moved: each is asked for some places ahead.
void DisplayAllAsNonAssociative(const std::vector<const ZVEntity*>& entities) {
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (i + kAhead < entities.size()) __builtin_prefetch(entities[i + kAhead]);
        entities[i]->DisplayAsNonAssociative();
    }
}

}  // namespace

void ZVEntity::UnhighlightAll(const std::vector<const ZVEntity*>& entities) {
    std::vector<const ZVEntity*> popped;
    PopAll(entities.size(), [&](auto&& visit) {
        for (const ZVEntity* e : entities)
            if (e) visit(e, e->highlighted_);
    }, popped);
    MoveAllToProperSegments(popped);
    DisplayAllAsNonAssociative(popped);
}

void ZVEntity::UnhighlightAll(const zv_ptr_set<ZVEntity>& set) {
    std::vector<const ZVEntity*> popped;
    PopAll(set.size(), [&](auto&& visit) {
        for (auto it = set.begin(); it.valid(); ++it)
            if (const ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) visit(e, e->highlighted_);
    }, popped);
    MoveAllToProperSegments(popped);
    DisplayAllAsNonAssociative(popped);
}

void ZVEntity::Flash(unsigned char colour, int milliseconds) const {
    Highlight(colour, true, 0);
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    Unhighlight(true);
}

void ZVEntity::SetSelectability(bool selectable) const {
    selectable_ = selectable;
    const_cast<ZVEntity*>(this)->MoveToProperSegment(nullptr);
}

// ---- transform

bool ZVEntity::AllowsXForm(ZVS::XFormCmd command, ZVS::XFormType type) const {
    std::uint32_t bit = 0;
    switch (command) {
    case ZVS::MoveCmd: bit = ZVS::RC_XForm0; break;
    case ZVS::CopyCmd: bit = ZVS::RC_XForm1; break;
    case ZVS::CopyJoinCmd: bit = ZVS::RC_XForm2; break;
    default: return false;
    }
    switch (type) {
    case ZVS::Rigid: break;
    case ZVS::Scale: bit <<= 1; break;
    case ZVS::NonUniform:
    case ZVS::Mirror: bit <<= 2; break;
    case ZVS::Project: bit <<= 3; break;
    default: return false;
    }
    return !Forbids(bit);
}

int ZVEntity::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>*, std::vector<ZVCoord>*) {
    if (type != ZVS::Rigid) return kZVInvalid;
    // The world transform in the parent entity's coordinates.
    ZVMatrix m;
    if (const ZVEntity* parent = GetParentEntity()) {
        ZVMatrix toWorld;
        parent->GetNetMatrix(toWorld);
        ZVMatrix fromWorld = toWorld;
        fromWorld.Invert();
        m = toWorld;
        m *= world;
        m *= fromWorld;
    } else {
        m = world;
    }
    if (m.IsIdentity()) return 0;
    if (!m.IsRigidTransform()) return kZVNotRigid;
    backup_matrix();
    MutableMatrix() *= m;
    return 0;
}

namespace {
ZVSMatrix ToOverlayMatrix(const ZVMatrix& m) {
    ZVSMatrix out;
    const auto stored = m.StoredValues();
    out.SetStoredValues(std::vector<double>(stored.begin(), stored.end()));
    return out;
}
}  // namespace

int ZVEntity::XFormMove(const ZVMatrix& world, ZVS::XFormType type) {
    if (AllowsXForm(ZVS::MoveCmd, type))
        if (const int r = XForm(world, type, nullptr, nullptr); r != 0) return r;
    ZVRefOverlayValues values;
    values.matrix = ToOverlayMatrix(world);
    values.transformType = type;
    CallOverlay(static_cast<int>(RefOverlay::Move), values, false);
    return 0;
}

int ZVEntity::XFormCopyJoin(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy,
                            std::vector<ZVCoord>* points, std::vector<ZVCoord>* points2) {
    if (AllowsXForm(ZVS::MoveCmd, type))
        if (const int r = XFormCopyEntity(world, type, copy, points, points2); r != 0) return r;
    ZVRefOverlayValues values;
    values.entity = copy;
    values.matrix = ToOverlayMatrix(world);
    values.transformType = type;
    CallOverlay(static_cast<int>(RefOverlay::CopyEntity), values, false);
    if (!copy) return kZVInvalid;
    copy->Update(nullptr);
    copy->UpdateAll();
    return 0;
}

namespace {
void Drop(ZVEntity*& copy) {
    if (copy) g_forget(copy);
    copy = nullptr;
}
}  // namespace

int ZVEntity::XFormCopyEntity(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy,
                              std::vector<ZVCoord>* points, std::vector<ZVCoord>* points2) {
    DoCopyEntity(copy);
    if (!copy) return kZVInvalid;
    const int mode = ZVWinApp::s_nDimAssociativity;
    if ((mode == 0 && !copy->IsAssociative()) || (mode != 2 && !copy->IsAttached())) {
        Drop(copy);
        return kZVInvalid;
    }
    if (copy->XForm(world, type, points, points2) == 0) return 0;
    Drop(copy);
    // An entity the transform distorts beyond its kind (an arc under one that distorts circles) is
    // copied as what it becomes.
    ZVEntity* made = this;
    if (XForm(made, world, type, points, points2) != 0) return kZVInvalid;
    copy = made;
    return 0;
}

ZVEntity* ZVEntity::MakeDistortedForm(ZVBase*, const ZVMatrix&, ZVS::XFormType, std::vector<ZVCoord>*,
                                      std::vector<ZVCoord>*) const {
    return nullptr;
}

int ZVEntity::XForm(ZVEntity*& entity, const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                    std::vector<ZVCoord>* points2) {
    if (!entity) return kZVInvalid;
    const std::size_t before = points ? points->size() : 0, after = points2 ? points2->size() : 0;
    ZVEntity* made = entity->MakeDistortedForm(entity->Parent(), world, type, points, points2);
    if (!made) {
        // Nothing done: the lists are as they came.
        if (points) points->resize(before);
        if (points2) points2->resize(after);
        return kZVInvalid;
    }
    entity = made;
    return 0;
}

void ZVEntity::DoCopyEntity(ZVEntity*& copy) {
    copy = nullptr;
    ZVStore* store = molecule();
    if (!store) return;
    std::vector<GAtom*> atoms = g_scan_down({this}, true);
    if (ZVBase* parent = Parent()) std::erase(atoms, static_cast<GAtom*>(parent));
    if (atoms.size() == 1) {
        std::unique_ptr<GAtom> made = this->copy();
        copy = downcast(store->adopt(std::move(made)));
        return;
    }
    std::vector<GAtom*> shared;
    if (ZVBase* parent = Parent()) shared.push_back(parent);
    const std::vector<GAtom*> copies = g_partial_deep_copy(atoms, shared);
    copy = copies.empty() ? nullptr : downcast(copies.front());
}

int ZVEntity::ModelizeCopy(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy, bool trimStart, int seg1,
                           double t1, bool trimEnd, int seg2, double t2) {
    copy = nullptr;
    if (!molecule()) return kZVInvalid;
    const std::vector<GAtom*> copies = g_deep_copy(g_scan_down({this}, false));
    copy = copies.empty() ? nullptr : downcast(copies.front());
    if (!copy || copy->XForm(world, type, nullptr, nullptr) != 0) {
        Drop(copy);
        return kZVInvalid;
    }
    // Both ends at once: a cut of the start first would move the parameters the end is given in.
    if (trimStart || trimEnd) (void)copy->DoTrim(trimStart, seg1, t1, trimEnd, seg2, t2);
    return 0;
}

// ---- interactive edits

// A class whose modify page the dialog layer registered shows it before the attribute page.
Events ZVEntity::Edit(const ZVCoord&) {
    const ZVEntityEditSheet::Page page = ZVEntityEditSheet::MakePage(*this);
    return DoEdit(page.get(), false);
}

Events ZVEntity::DoEdit(ZVPropertyPage* page, bool fillOptions) {
    ZVDocumentContext* doc = GetDocumentContext();
    if (!doc) return static_cast<Events>(13);
    // Cancel leaves the transaction unkept: its end takes back what the pages changed.
    zv_experiment step(doc);
    if (!ZVEntityEditSheet::Run(*this, page, fillOptions)) return static_cast<Events>(13);
    step.note_state();
    return static_cast<Events>(0);
}
// The drag runs in the selection layer, where the prompts and the animation are (ZVEntityMoves).
Events ZVEntity::Move(const ZVCoord& pick) {
    return ZVEntityMoves::Run(*this, ZVEntityMoves::Kind::Entity, pick);
}

// ---- delete and burst

bool ZVEntity::OnDelete() {
    if (ZVWinApp::s_bWarnOnDelete && !reference_list().empty() && !ShowDeleteWarning()) return false;
    const bool forbidden = Forbids(ZVS::RC_Delete);
    ZVRefOverlayValues values;
    CallOverlay(static_cast<int>(RefOverlay::Delete), values, true);
    return !forbidden;
}

namespace {
constexpr unsigned kYesCaption = 892, kNoCaption = 893;  // the message boxes' own captions
// The deletion passes under way, and the answer of the first warning shown in the outermost one.
int s_deletePasses = 0;
std::optional<bool> s_deletePassAnswer;
}  // namespace

ZVDeleteWarningPass::ZVDeleteWarningPass() {
    if (s_deletePasses++ == 0) s_deletePassAnswer.reset();
}

ZVDeleteWarningPass::~ZVDeleteWarningPass() {
    if (--s_deletePasses == 0) s_deletePassAnswer.reset();
}

bool ZVEntity::ShowDeleteWarning() const {
    if (s_deletePasses > 0 && s_deletePassAnswer) return *s_deletePassAnswer;
    // Yes and No, with No as the box's cancel button: Escape and the window's close answer No.
    const std::vector<ZVMessageBoxButton> buttons{{ZVID::Yes, kYesCaption}, {ZVID::Cancel, kNoCaption}};
    const int answer = ZVWinApp::DoMessageBox(ZVWinApp::LoadString(10403), ZVMB::YesNo | ZVMB::DontAskAgain,
                                              buttons, ZVID::Yes);
    if ((answer & ZVMB::DontAskAgain) != 0) {
        ZVWinApp::PutSetting("DontWarn", "OnDelete", true, false);
        ZVWinApp::s_bWarnOnDelete = false;
    }
    const int button = answer & ~static_cast<int>(ZVMB::DontAskAgain);
    const bool goAhead = button != ZVID::No && button != ZVID::Cancel;
    if (s_deletePasses > 0) s_deletePassAnswer = goAhead;
    return goAhead;
}

int ZVEntity::BurstTo(ZVAtomSet<ZVEntity>&) { return kZVInvalid; }

int ZVEntity::Burst() {
    if (Forbids(ZVS::RC_Burst)) return kZVForbidden;
    ZVAtomSet<ZVEntity> pieces(2);
    const int result = BurstTo(pieces);
    // An entity that could not be burst stays: deleting it would lose it with nothing in its place.
    if (result != 0) return result;
    if (ZVBase* parent = Parent()) parent->AddEntities(pieces);
    g_forget(this);
    return 0;
}
