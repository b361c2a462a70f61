/*
 * Keeps a tree of segments with their geometry, includes and styles, a registry that turns keys
 * into items, and a stack of open segments whose top is where relative paths start. Bad input is
 * reported through Report and answered with a failure value. Structural edits make room, update
 * the registry and the lists, then call Invalidate, which stamps new generations and marks boxes
 * and pick indexes stale up through owners and includers. Moves also carry bounds and pick indexes
 * along where these stay exact, so that a small change in a large segment is cheap.
 */
#include "platform/graphics/ZVGraphicsDB.h"

#include "base/ZVNumText.h"
#include "platform/graphics/detail/ZVGItemIndex.h"
#include "platform/graphics/detail/ZVGSegment.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <unordered_set>

namespace {

// The cast to unsigned char matters: tolower is undefined for the negative values that a signed
// char holds for bytes above 127.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Ignores case byte by byte, like comparing two Lower results but without their copies.
// Lower-casing this way keeps the length, so unequal sizes settle it at once.
bool SameName(const std::string& a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] &&
            std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A path that names one child of the start segment as it stands: no separator, quote, alias,
// key reference, "." or "..", and nothing SplitPath would trim. Most lookups are such names (an
// entity's attribute subsegment, asked for once an entity), which then cost no copies.
bool PlainName(std::string_view path)
{
    if (path.empty() || path.front() == '?' || path.front() == '@' || path.front() == ' ' ||
        path.back() == ' ' || path == "." || path == "..")
        return false;
    for (char c : path)
        if (c == '/' || c == '\'' || c == '"') return false;
    return true;
}

// Splits a path at '/' outside single or double quotes; quotes are removed from the names.
std::vector<std::string> SplitPath(std::string_view path, bool& absolute)
{
    // The path /a//'b/c'/ d is absolute and gives the names a, b/c and d. Empty steps vanish,
    // spaces round a name are trimmed even when they were quoted, and a quote left open runs to
    // the end of the path.
    std::vector<std::string> parts;
    absolute = !path.empty() && path.front() == '/';
    std::string cur;
    char quote = 0;
    for (char c : path) {
        if (quote) {
            if (c == quote) quote = 0;
            else cur += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.empty()) parts.push_back(cur);
    for (std::string& p : parts) {
        while (!p.empty() && p.back() == ' ') p.pop_back();
        while (!p.empty() && p.front() == ' ') p.erase(p.begin());
    }
    return parts;
}

// Children join and leave through these two, which keep the slots and the box array in step.
void AttachChild(ZVGSegment* owner, std::unique_ptr<ZVGSegment> child)
{
    child->owner = owner;
    child->slot = static_cast<int>(owner->children.size());
    // While the box array is valid it must have one box per child, so the newcomer gets an empty
    // one and its slot is marked for measuring. An invalid array is left alone, as it is rebuilt
    // whole.
    if (owner->childBoxesValid) {
        owner->childBoxes.emplace_back();
        owner->dirtySlots.push_back(child->slot);
    }
    owner->children.push_back(std::move(child));
}

std::unique_ptr<ZVGSegment> DetachChild(ZVGSegment* child)
{
    ZVGSegment* owner = child->owner;
    auto& c = owner->children;
    const auto it = std::find_if(c.begin(), c.end(), [&](const auto& p) { return p.get() == child; });
    const int slot = static_cast<int>(it - c.begin());
    std::unique_ptr<ZVGSegment> out = std::move(*it);
    c.erase(it);
    // Slots are positions in the children list: those behind the gap move down by one, or later
    // lookups by slot would reach the wrong child.
    for (size_t i = static_cast<size_t>(slot); i < c.size(); ++i) c[i]->slot = static_cast<int>(i);
    // The other children keep their boxes: a segment with many children does not measure them
    // all again because one left.
    if (owner->childBoxesValid) {
        owner->childBoxes.erase(owner->childBoxes.begin() + slot);
        // The dirty list holds slots too and is renumbered the same way. With slot 2 leaving, {1,
        // 2, 5} becomes {1, 4}.
        auto& dirty = owner->dirtySlots;
        dirty.erase(std::remove(dirty.begin(), dirty.end(), slot), dirty.end());
        for (int& d : dirty)
            if (d > slot) --d;
    }
    return out;
}

}  // namespace

ZVGraphicsDB::ZVGraphicsDB() : root_(std::make_unique<ZVGSegment>())
{
    // Each database numbers its generations in a range of its own, so that a number kept from an
    // earlier database (the graphics system restarted) never names a state of this one.
    static std::atomic<uint64_t> databases{0};
    // The first database starts at 1 << 40 and the second at 2 << 40, which leaves each about
    // 10^12 changes before it would enter the next range.
    generation_ = (databases.fetch_add(1) + 1) << 40;
    root_->key = NewKey();
    registry_[root_->key] = {ZVGKeyKind::Segment, root_.get(), nullptr, nullptr};
    // Libraries every program expects to find.
    aliases_["?include library"] = "/include library";
    aliases_["?style library"] = "/style library";
    aliases_["?driver"] = "/driver";
}

ZVGraphicsDB::~ZVGraphicsDB() = default;

void ZVGraphicsDB::SetErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }

void ZVGraphicsDB::Report(int category, int specific, int severity, std::string_view function,
                          std::string message) const
{
    ZVGErrorReport r;
    r.category = category;
    r.specific = specific;
    r.severity = severity;
    r.function = std::string(function);
    r.messages.push_back(std::move(message));
    // The last error is kept whatever its severity; only the call of the handler depends on
    // errorLevel_.
    lastError_ = r;
    if (errorHandler_ && severity >= errorLevel_) errorHandler_(r);
}

namespace {

// Keys below -1 within this distance past the vector's end extend it; others go into the map.
constexpr size_t kRegistrySlack = 4096;

}  // namespace

// Keys from -2 downwards index the vector directly: -2 is slot 0 and -5 is slot 3. A slot of kind
// None is free. The map holds the callers' keys above -2 and those negative keys that lay too far
// past the vector's end when they were added.
ZVGraphicsDB::Item* ZVGraphicsDB::Registry::Find(ZVGKey key)
{
    if (key <= -2) {
        const uint64_t i = static_cast<uint64_t>(-2 - key);
        if (i < numbered_.size() && numbered_[i].kind != ZVGKeyKind::None) return &numbered_[i];
        // A fresh key is asked for with every new item: the map is left alone when it holds no
        // key of this range.
        if (chosenBelowMinusOne_ == 0) return nullptr;
    }
    if (chosen_.empty()) return nullptr;
    const auto it = chosen_.find(key);
    return it == chosen_.end() ? nullptr : &it->second;
}

ZVGraphicsDB::Item& ZVGraphicsDB::Registry::operator[](ZVGKey key)
{
    // A key of the caller's (an entity's, say) is found or made by one look into the map.
    if (key > -2) return chosen_.try_emplace(key).first->second;
    // Asked first because a far key may have gone into the map while the vector was short. If the
    // vector has since grown past its slot, taking the slot would give one key two entries.
    if (Item* found = Find(key)) return *found;
    if (key <= -2) {
        const uint64_t i = static_cast<uint64_t>(-2 - key);
        if (i < numbered_.size() + kRegistrySlack) {
            // Growing can move the items, so a pointer or reference from an earlier lookup must
            // not be used after a key is added. A slot made here has kind None until the caller
            // assigns the item, and Find does not see it before then.
            if (i >= numbered_.size()) numbered_.resize(i + 1);
            return numbered_[i];
        }
    }
    const auto [it, added] = chosen_.try_emplace(key);
    // This count lets Find skip the map for negative keys when none of them is there; erase lowers
    // it again.
    if (added && key <= -2) ++chosenBelowMinusOne_;
    return it->second;
}

void ZVGraphicsDB::Registry::erase(ZVGKey key)
{
    if (key <= -2) {
        const uint64_t i = static_cast<uint64_t>(-2 - key);
        if (i < numbered_.size() && numbered_[i].kind != ZVGKeyKind::None) {
            // The slot is blanked, not removed, since the other keys are found by their position.
            numbered_[i] = Item();
            return;
        }
    }
    if (chosen_.erase(key) != 0 && key <= -2) --chosenBelowMinusOne_;
}

// Counts downwards and steps over numbers that a caller has taken through RenumberKey. The counter
// does not go back here, so the key of a deleted item is not handed out again by this route.
ZVGKey ZVGraphicsDB::NewKey()
{
    while (registry_.count(nextKey_)) --nextKey_;
    return nextKey_--;
}

ZVGKey ZVGraphicsDB::RootKey() const { return root_->key; }

// A local key counts only while the segment that defines it is on top of the open stack, where it
// hides a registered key of the same number. The translation is one step: the result is looked up
// in the registry, not in the local keys again.
const ZVGraphicsDB::Item* ZVGraphicsDB::Lookup(ZVGKey key) const
{
    if (!openStack_.empty()) {
        const auto& local = openStack_.back()->localKeys;
        if (const auto it = local.find(key); it != local.end()) key = it->second;
    }
    return registry_.Find(key);
}

ZVGKeyKind ZVGraphicsDB::KindOf(ZVGKey key) const
{
    const Item* i = Lookup(key);
    return i ? i->kind : ZVGKeyKind::None;
}

// Tells an unknown key from one that names geometry or a reference, reporting either under the
// caller's function name. Callers need only test for null.
ZVGSegment* ZVGraphicsDB::SegmentOf(ZVGKey key, std::string_view function) const
{
    const Item* i = Lookup(key);
    if (!i) {
        Report(zvg::kCatSegment, zvg::kUnknownKey, zvg::kError, function, "Unknown key " + std::to_string(key));
        return nullptr;
    }
    if (i->kind != ZVGKeyKind::Segment) {
        Report(zvg::kCatSegment, zvg::kWrongKind, zvg::kError, function,
               "Key " + std::to_string(key) + " does not name a segment");
        return nullptr;
    }
    return i->segment;
}

ZVGSegment* ZVGraphicsDB::Open(std::string_view function) const
{
    if (openStack_.empty()) {
        Report(zvg::kCatOpenStack, zvg::kNothingOpen, zvg::kError, function, "No segment is open");
        return nullptr;
    }
    return openStack_.back();
}

// --- Aliases and paths -----------------------------------------------------------------------------

void ZVGraphicsDB::DefineAlias(std::string_view alias, std::string_view expansion)
{
    if (alias.empty() || alias.front() != '?') {
        Report(zvg::kCatSegment, zvg::kUnknownPath, zvg::kError, "DefineAlias",
               "An alias must begin with '?': " + std::string(alias));
        return;
    }
    aliases_[Lower(alias)] = std::string(expansion);
}

void ZVGraphicsDB::UndefineAlias(std::string_view alias)
{
    if (aliases_.erase(Lower(alias)) == 0)
        Report(zvg::kCatSegment, zvg::kUnknownPath, zvg::kWarning, "UndefineAlias",
               "Alias not defined: " + std::string(alias));
}

std::optional<std::string> ZVGraphicsDB::ShowAlias(std::string_view alias) const
{
    const auto it = aliases_.find(Lower(alias));
    if (it == aliases_.end()) return std::nullopt;
    return it->second;
}

// Only an alias at the front is expanded, up to the first slash: "?style library/red" becomes
// "/style library/red". The result may begin with another alias; the limit of 16 rounds ends a
// chain that leads back to itself. An unknown alias gives an empty string, which Resolve tells
// from an empty path by looking at its own argument.
std::string ZVGraphicsDB::ExpandAliases(std::string_view path) const
{
    std::string p(path);
    for (int guard = 0; guard < 16 && !p.empty() && p.front() == '?'; ++guard) {
        const size_t slash = p.find('/');
        const std::string name = Lower(p.substr(0, slash));
        const auto it = aliases_.find(name);
        if (it == aliases_.end()) return {};
        p = it->second + (slash == std::string::npos ? std::string() : p.substr(slash));
    }
    return p;
}

ZVGSegment* ZVGraphicsDB::ResolveConst(std::string_view path) const
{
    // The cast holds because nothing is created when `create` is false. The empty function name
    // keeps a failed search silent.
    return const_cast<ZVGraphicsDB*>(this)->Resolve(path, false, {});
}

// Walks a path from the root, when it begins with a slash or nothing is open, or else from the top
// open segment. With `create`, missing steps are made on the way. Returns null on failure, and
// reports it only when `function` is not empty.
ZVGSegment* ZVGraphicsDB::Resolve(std::string_view path, bool create, std::string_view function)
{
    // A new child named `name` at the end of `owner`'s children.
    const auto makeChild = [this](ZVGSegment* owner, std::string_view name) {
        auto seg = std::make_unique<ZVGSegment>();
        seg->key = NewKey();
        seg->name = name;
        ZVGSegment* made = seg.get();
        // Room is made in the lists before the key is registered, so that running out of memory
        // there leaves no registry entry for a segment that was never attached.
        zvg::RoomForOne(owner->children);
        zvg::RoomForItem(*owner);
        registry_[seg->key] = {ZVGKeyKind::Segment, made, nullptr, nullptr};
        AttachChild(owner, std::move(seg));
        zvg::NoteItemAppended(*owner, 0, made->slot);
        // The pick index has just been told of the new child, so Invalidate is asked to leave its
        // state alone.
        Invalidate(owner, true, true);
        return made;
    };
    if (PlainName(path)) {
        // Names are matched without regard to case and the first match in child order wins.
        // Nameless children are passed over; they are reached by key or by an @ step.
        ZVGSegment* s = openStack_.empty() ? root_.get() : openStack_.back();
        for (const auto& c : s->children)
            if (!c->name.empty() && SameName(c->name, path)) return c.get();
        if (!create) {
            if (!function.empty())
                Report(zvg::kCatSegment, zvg::kUnknownPath, zvg::kError, function,
                       "No segment " + std::string(path));
            return nullptr;
        }
        // A plain name has no alias, quote or step to take apart: the child is made here at once.
        return makeChild(s, path);
    }
    const std::string expanded = ExpandAliases(path);
    if (expanded.empty() && !path.empty()) {
        if (!function.empty())
            Report(zvg::kCatSegment, zvg::kUnknownPath, zvg::kError, function, "Unknown alias in " + std::string(path));
        return nullptr;
    }
    bool absolute = false;
    const std::vector<std::string> parts = SplitPath(expanded, absolute);
    ZVGSegment* s = (absolute || openStack_.empty()) ? root_.get() : openStack_.back();
    for (const std::string& part : parts) {
        if (part == ".") continue;
        if (part == "..") {
            // Going above the root is an error even with `create`, since there is nothing to make
            // there.
            if (!s->owner) {
                if (!function.empty())
                    Report(zvg::kCatSegment, zvg::kUnknownPath, zvg::kError, function, "Path above the root: " + std::string(path));
                return nullptr;
            }
            s = s->owner;
            continue;
        }
        ZVGSegment* next = nullptr;
        for (const auto& c : s->children)
            if (!c->name.empty() && SameName(c->name, part)) {
                next = c.get();
                break;
            }
        // Tried only after the names, so a child that is really called "@-12" wins over the
        // nameless child with key -12. Without either, `create` makes a child with that text as
        // its name.
        if (!next && part.size() > 1 && part.front() == '@') {
            // A nameless segment by its key, as ShowSegmentPath writes it.
            if (const std::optional<long long> k = zv::ParseInt(std::string_view(part).substr(1)))
                for (const auto& c : s->children)
                    if (c->key == *k) next = c.get();
        }
        if (!next) {
            if (!create) {
                if (!function.empty())
                    Report(zvg::kCatSegment, zvg::kUnknownPath, zvg::kError, function, "No segment " + std::string(path));
                return nullptr;
            }
            next = makeChild(s, part);
        }
        s = next;
    }
    return s;
}

// --- Segments --------------------------------------------------------------------------------------

ZVGKey ZVGraphicsDB::OpenSegment(std::string_view path)
{
    ZVGSegment* s = nullptr;
    if (path.empty()) {
        ZVGSegment* owner = openStack_.empty() ? root_.get() : openStack_.back();
        auto seg = std::make_unique<ZVGSegment>();
        seg->key = NewKey();
        s = seg.get();
        zvg::RoomForOne(owner->children);
        zvg::RoomForItem(*owner);
        registry_[seg->key] = {ZVGKeyKind::Segment, s, nullptr, nullptr};
        AttachChild(owner, std::move(seg));
        zvg::NoteItemAppended(*owner, 0, s->slot);
        Invalidate(owner, true, true);
    } else {
        s = Resolve(path, true, "OpenSegment");
    }
    if (!s) return kZVGFailed;
    openStack_.push_back(s);
    return s->key;
}

ZVGKey ZVGraphicsDB::OpenSegmentByKey(ZVGKey key)
{
    ZVGSegment* s = SegmentOf(key, "OpenSegmentByKey");
    if (!s) return kZVGFailed;
    openStack_.push_back(s);
    return s->key;
}

void ZVGraphicsDB::CloseSegment()
{
    if (!Open("CloseSegment")) return;
    openStack_.pop_back();
}

ZVGKey ZVGraphicsDB::OpenKey() const { return openStack_.empty() ? kZVGNoKey : openStack_.back()->key; }

// Opening and then popping leaves the stack as it was. For a path that exists already, this just
// returns its key.
ZVGKey ZVGraphicsDB::CreateSegment(std::string_view path)
{
    const ZVGKey k = OpenSegment(path);
    if (k != kZVGFailed) openStack_.pop_back();
    return k;
}

// Silent when nothing is found, and answers kZVGNoKey where most calls here answer kZVGFailed, so
// a caller can use it to test whether a path exists.
ZVGKey ZVGraphicsDB::FindSegment(std::string_view path) const
{
    const ZVGSegment* s = ResolveConst(path);
    return s ? s->key : kZVGNoKey;
}

// Unhooks the reference from its target and from the registry, but not from the owner's list,
// which owns it. The caller must erase it there afterwards: that erasure destroys the reference,
// and the target would be left with a dangling pointer if it came first.
void ZVGraphicsDB::DetachReference(ZVGReference* r)
{
    auto& from = r->target->referencedBy;
    from.erase(std::remove(from.begin(), from.end(), r), from.end());
    registry_.erase(r->key);
}

// Clears the registry for a whole subtree and unhooks the references its segments own, so their
// targets stop pointing back. It frees nothing itself: the segments go when their owner lets go of
// the top one.
void ZVGraphicsDB::ForgetKeys(ZVGSegment* s)
{
    for (auto& g : s->geometry) registry_.erase(g->key);
    for (auto& r : s->includes) DetachReference(r.get());
    for (auto& r : s->styles) DetachReference(r.get());
    for (auto& c : s->children) ForgetKeys(c.get());
    registry_.erase(s->key);
}

// Geometry and references leave their segment's list at once. A segment is refused when it is the
// root or still in use by the open stack; otherwise references from outside are removed first,
// then the keys below it, then the segment itself.
void ZVGraphicsDB::DeleteByKey(ZVGKey key)
{
    const Item* found = Lookup(key);
    if (!found) {
        Report(zvg::kCatSegment, zvg::kUnknownKey, zvg::kError, "DeleteByKey", "Unknown key " + std::to_string(key));
        return;
    }
    // Copied, because erasing the key blanks or removes the entry that `found` points to.
    const Item item = *found;
    if (item.kind == ZVGKeyKind::Geometry) {
        ZVGSegment* owner = item.segment;
        registry_.erase(item.geometry->key);
        for (auto it = owner->localKeys.begin(); it != owner->localKeys.end();)
            it = (it->second == key) ? owner->localKeys.erase(it) : std::next(it);
        // Has to be asked while the piece still exists and before the flags change; the answer is
        // put back after Invalidate.
        const bool kept = KeepsGeometryBox(*owner, *item.geometry);
        if (owner->geometry.Holds(item.geometry)) {
            // The pick index is told while the piece still has its slot; after Take the slot could
            // not be looked up.
            zvg::NoteItemRemoved(*owner, 2, static_cast<int>(owner->geometry.SlotOf(item.geometry)), true);
            owner->geometry.Take(item.geometry).reset();
            zvg::CloseGeometryGaps(*owner);
        }
        Invalidate(owner, true, true);
        // With an index that follows, Invalidate leaves this flag alone, so it is set by hand:
        // still valid when the piece lay strictly inside the box, else to be measured again.
        owner->geometryBoxValid = kept;
        zvg::ForgetDrawn(*owner);
        return;
    }
    if (item.kind == ZVGKeyKind::Include || item.kind == ZVGKeyKind::Style) {
        ZVGReference* r = item.reference;
        ZVGSegment* owner = r->owner;
        DetachReference(r);
        auto& list = r->isStyle ? owner->styles : owner->includes;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == r; }), list.end());
        Invalidate(owner, true);
        return;
    }
    ZVGSegment* s = item.segment;
    if (s == root_.get()) {
        Report(zvg::kCatSegment, zvg::kWrongKind, zvg::kError, "DeleteByKey", "The root segment cannot be deleted");
        return;
    }
    // The open stack holds plain pointers, so neither an open segment nor any of its owners may
    // go. Walking up from each open segment finds both cases.
    for (const ZVGSegment* open : openStack_)
        for (const ZVGSegment* p = open; p; p = p->owner)
            if (p == s) {
                Report(zvg::kCatOpenStack, zvg::kWrongKind, zvg::kError, "DeleteByKey",
                       "Segment " + ShowSegmentPath(s->key) + " is open and cannot be deleted");
                return;
            }
    // References from outside the subtree into it go with it.
    std::vector<ZVGSegment*> stack{s};
    // Gathered first and detached later, since DetachReference edits the very lists that this walk
    // reads.
    std::vector<ZVGReference*> inbound;
    while (!stack.empty()) {
        ZVGSegment* x = stack.back();
        stack.pop_back();
        inbound.insert(inbound.end(), x->referencedBy.begin(), x->referencedBy.end());
        for (auto& c : x->children) stack.push_back(c.get());
    }
    for (ZVGReference* r : inbound) {
        // A reference whose owner lies in the doomed subtree is left to ForgetKeys; detaching it
        // here as well would handle it twice.
        bool inside = false;
        for (const ZVGSegment* p = r->owner; p; p = p->owner)
            if (p == s) inside = true;
        if (inside) continue;
        ZVGSegment* owner = r->owner;
        DetachReference(r);
        auto& list = r->isStyle ? owner->styles : owner->includes;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == r; }), list.end());
        Invalidate(owner, true);
    }
    ForgetKeys(s);
    // Read now, because after DetachChild the segment no longer exists.
    ZVGSegment* owner = s->owner;
    for (auto it = owner->localKeys.begin(); it != owner->localKeys.end();)
        it = (it->second == key) ? owner->localKeys.erase(it) : std::next(it);
    DetachChild(s);  // and gone
    Invalidate(owner, true);
}

void ZVGraphicsDB::DeleteSegment(std::string_view path)
{
    ZVGSegment* s = Resolve(path, false, "DeleteSegment");
    if (s) DeleteByKey(s->key);
}

void ZVGraphicsDB::FlushContents(std::string_view path, std::string_view kinds)
{
    std::string p(path);
    bool subtree = false;
    // A trailing "..." asks for the subtree: "a/b/..." resolves "a/b", "..." alone the open
    // segment, and "/..." the root, whose single slash is kept.
    if (p.size() >= 3 && p.compare(p.size() - 3, 3, "...") == 0) {
        subtree = true;
        p.erase(p.size() - 3);
        if (p.empty()) p = ".";
        if (p.size() > 1 && p.back() == '/') p.pop_back();
    }
    ZVGSegment* s = Resolve(p, false, "FlushContents");
    if (!s) return;
    const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(kinds);
    if (!items || items->empty()) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "FlushContents", "Bad kinds: " + std::string(kinds));
        return;
    }
    // The kinds add up: "geometry, styles" flushes both, and "everything" switches on all five. A
    // name that is not known here is passed over without a report.
    bool geometry = false, segments = false, includes = false, styles = false, attributes = false;
    for (const ZVGOptionItem& i : *items) {
        const bool all = i.name == "everything";
        geometry |= all || i.name == "geometry";
        segments |= all || i.name == "subsegments" || i.name == "segments";
        includes |= all || i.name == "include" || i.name == "includes";
        styles |= all || i.name == "style" || i.name == "styles";
        attributes |= all || i.name == "attributes";
    }
    std::vector<ZVGSegment*> targets{s};
    if (subtree) {
        // The list grows while it is walked, which lists owners before their children; hence an
        // index, as push_back would invalidate an iterator.
        for (size_t i = 0; i < targets.size(); ++i)
            for (auto& c : targets[i]->children) targets.push_back(c.get());
    }
    // Deepest first, so a flushed subsegment list does not leave dangling targets.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        ZVGSegment* t = *it;
        if (!registry_.count(t->key)) continue;
        // Keys first: deleting changes the lists.
        auto drop = [&](const auto& list) {
            std::vector<ZVGKey> keys;
            for (const auto& x : list) keys.push_back(x->key);
            for (ZVGKey k : keys)
                if (registry_.count(k)) DeleteByKey(k);
        };
        if (geometry) drop(t->geometry);
        if (includes) drop(t->includes);
        if (styles) drop(t->styles);
        // DeleteByKey refuses a child that is open or holds an open segment, so such a child stays
        // and an error is reported.
        if (segments) drop(t->children);
        if (attributes) {
            // Noted before the attributes are replaced: losing a modelling matrix shifts the
            // contents, so the boxes above must be measured again.
            const bool moved = t->attrs.modelling.has_value();
            t->attrs = ZVGAttributes();
            if (moved) Invalidate(t, true);
        }
    }
}

// Follows children, includes and styles, the links along which a cycle could arise, and is true at
// once when both are the same segment. The list of visited segments keeps a target shared by many
// references from being searched again.
bool ZVGraphicsDB::Reaches(const ZVGSegment* from, const ZVGSegment* to) const
{
    std::vector<const ZVGSegment*> stack{from};
    std::vector<const ZVGSegment*> seen;
    while (!stack.empty()) {
        const ZVGSegment* s = stack.back();
        stack.pop_back();
        if (s == to) return true;
        if (std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
        seen.push_back(s);
        for (const auto& c : s->children) stack.push_back(c.get());
        for (const auto& r : s->includes) stack.push_back(r->target);
        for (const auto& r : s->styles) stack.push_back(r->target);
    }
    return false;
}

// Keeps the segment's key and contents and changes only its owner and name. An empty name makes it
// nameless. On failure nothing has changed.
ZVGKey ZVGraphicsDB::MoveSegment(ZVGKey segment, ZVGKey newOwner, std::string_view newName)
{
    ZVGSegment* s = SegmentOf(segment, "MoveSegment");
    ZVGSegment* o = s ? SegmentOf(newOwner, "MoveSegment") : nullptr;
    if (!s || !o) return kZVGFailed;
    // Refuses a new owner that is the segment itself, lies below it, or is reached from it through
    // an include or style; each would close a cycle and walks down the tree would not end.
    if (s == root_.get() || Reaches(s, o)) {
        Report(zvg::kCatInclude, zvg::kCircularInclude, zvg::kError, "MoveSegment",
               "Segment " + ShowSegmentPath(s->key) + " cannot move below itself");
        return kZVGFailed;
    }
    // Nameless segments may share an owner freely. The segment itself is left out of the check, so
    // that a move to the same owner under the same name succeeds.
    if (!newName.empty())
        for (const auto& c : o->children)
            if (c.get() != s && SameName(c->name, newName)) {
                Report(zvg::kCatSegment, zvg::kKeyInUse, zvg::kError, "MoveSegment",
                       "A segment " + std::string(newName) + " exists already");
                return kZVGFailed;
            }
    // Both owners' pick indexes follow the move item by item, so that moving one segment (an
    // entity highlighted, say) out of or into a segment of many is not a rebuild of its index.
    ZVGSegment* old = s->owner;
    // Uses the old slot, so it has to come before DetachChild and before AttachChild gives the
    // segment a new one.
    zvg::NoteItemRemoved(*old, 0, s->slot, true);
    std::unique_ptr<ZVGSegment> moving = DetachChild(s);
    Invalidate(old, true, true);
    moving->name = std::string(newName);
    // The owner link changed, so a path to the root may be new. Raising the count stops Touch from
    // skipping its walk on the strength of an earlier one.
    ++structure_;
    AttachChild(o, std::move(moving));
    zvg::NoteItemAppended(*o, 0, s->slot);
    Invalidate(o, true, true);
    return s->key;
}

ZVGKey ZVGraphicsDB::RenameSegment(std::string_view oldPath, std::string_view newPath)
{
    ZVGSegment* s = Resolve(oldPath, false, "RenameSegment");
    if (!s) return kZVGFailed;
    std::string target(newPath);
    const size_t slash = target.find_last_of('/');
    // "a/b" splits into owner "a" and name "b"; "/b" has the root as owner, and a bare "b" the
    // segment open now, not the old owner. Missing owners on the way are made.
    const std::string ownerPath = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    ZVGSegment* owner = Resolve(ownerPath, true, "RenameSegment");
    if (!owner) return kZVGFailed;
    return MoveSegment(s->key, owner->key, name);
}

// A segment keeps its name and goes through MoveSegment. Geometry is handed from one list to the
// other with its key unchanged. Includes and styles are refused.
ZVGKey ZVGraphicsDB::MoveByKey(ZVGKey key, ZVGKey newOwner)
{
    const Item* found = Lookup(key);
    if (!found || (found->kind != ZVGKeyKind::Segment && found->kind != ZVGKeyKind::Geometry)) {
        Report(zvg::kCatSegment, zvg::kUnknownKey, zvg::kError, "MoveByKey",
               "Key " + std::to_string(key) + " names no segment or geometry");
        return kZVGFailed;
    }
    if (found->kind == ZVGKeyKind::Segment) return MoveSegment(found->segment->key, newOwner, found->segment->name);
    const Item item = *found;
    ZVGSegment* to = SegmentOf(newOwner, "MoveByKey");
    if (!to) return kZVGFailed;
    ZVGSegment* from = item.segment;
    // The piece's slot, looked up once for the checks, the pick index and the taking out.
    const size_t slot = from ? from->geometry.SlotOf(item.geometry) : 0;
    if (!from || slot >= from->geometry.Slots()) {
        Report(zvg::kCatSegment, zvg::kUnknownKey, zvg::kError, "MoveByKey",
               "Key " + std::to_string(key) + " names a geometry that its segment does not hold");
        return kZVGFailed;
    }
    // Nothing to do, yet a success: the piece keeps its place in the list.
    if (from == to) return item.geometry->key;
    // Both segments' pick indexes follow the move item by item (see MoveSegment), and so do their
    // geometry bounds where that stays exact: the item joins the bounds of the segment it enters,
    // and leaves those of the one it leaves unchanged when it lies strictly inside them. A text's
    // bounds depend on its segment's text size: both segments measure theirs again.
    const ZVGGeometry& geometry = *item.geometry;
    const bool fromKept = KeepsGeometryBox(*from, geometry);
    const bool toKept = to->geometryBoxValid && geometry.kind != zvg::GeomKind::Text;
    const ZVGBox moved = toKept ? geometry.Bounds() : ZVGBox();
    // Room first: the geometry then leaves one segment and joins the other without a failure between.
    to->geometry.RoomForOne();
    zvg::RoomForItem(*to);
    zvg::NoteItemRemoved(*from, 2, static_cast<int>(slot), true);
    std::unique_ptr<ZVGGeometry> g = from->geometry.TakeAt(slot);
    for (auto lk = from->localKeys.begin(); lk != from->localKeys.end();)
        lk = (lk->second == g->key) ? from->localKeys.erase(lk) : std::next(lk);
    // The entry exists, as the lookup above found it. It has to name the new segment, since later
    // deletes and moves take the piece's owner from here.
    registry_.Find(g->key)->segment = to;
    zvg::NoteItemAppended(*to, 2, static_cast<int>(to->geometry.Append(std::move(g))));
    zvg::CloseGeometryGaps(*from);
    Invalidate(from, true, true);
    Invalidate(to, true, true);
    // Invalidate leaves the box flags alone when the index follows, so both segments get theirs by
    // hand: the old box stays if the piece lay strictly inside it, and the new one below grows by
    // the piece's bounds.
    from->geometryBoxValid = fromKept;
    zvg::ForgetDrawn(*from);
    zvg::NoteDrawnAdded(*to, geometry);
    if (toKept) {
        to->geometryBox.Add(moved);
        if (zvg::DrawnByCamera(geometry)) to->geometryStatic = false;
        to->geometryBoxValid = true;
    } else {
        to->geometryBoxValid = false;
    }
    return item.geometry->key;
}

// False only when the new owner is no segment. Keys that name nothing movable are added to
// `unknown` and the others still move. Geometry goes first, either as a whole list or piece by
// piece with one walk over each source; segments follow one at a time.
bool ZVGraphicsDB::MoveManyByKey(const std::vector<ZVGKey>& keys, ZVGKey newOwner, std::vector<ZVGKey>* unknown)
{
    ZVGSegment* to = SegmentOf(newOwner, "MoveManyByKey");
    if (!to) return false;
    // The pieces are marked where they lie; each segment they leave is then walked once.
    std::vector<ZVGSegment*> sources;
    std::vector<ZVGKey> segments;
    std::vector<Item*> items;  // of the pieces marked, so that each is looked up once
    std::vector<ZVGGeometry*> pieces;  // theirs, side by side: read ahead without their items
    // Before any piece is marked: marking then cannot fail.
    items.reserve(keys.size());
    pieces.reserve(keys.size());
    // The keys are looked up first, none waiting for the piece of the one before; the pieces are
    // then marked, each asked for some places ahead (a piece listed twice is marked once).
    for (const ZVGKey key : keys) {
        // The pointers stay good until the pieces have moved, because no key is added to or erased
        // from the registry in between. Code put in between must keep to that.
        Item* found = const_cast<Item*>(Lookup(key));
        if (!found || (found->kind != ZVGKeyKind::Segment && found->kind != ZVGKeyKind::Geometry) ||
            (found->kind == ZVGKeyKind::Geometry && !found->segment)) {
            if (unknown) unknown->push_back(key);
            continue;
        }
        if (found->kind == ZVGKeyKind::Segment) {
            segments.push_back(key);
            continue;
        }
        ZVGSegment* from = found->segment;
        if (from == to) continue;
        // The flag puts each source into the list once, however many of its pieces were asked for.
        // Each path below clears it, also when memory runs out.
        if (!from->movingOut) {
            from->movingOut = true;
            sources.push_back(from);
        }
        items.push_back(found);
        pieces.push_back(found->geometry);
    }
    constexpr size_t kAhead = 8;
    size_t marked = 0;
    // Packs the two lists in place while marking. `marked` does not pass i, so an entry is read
    // before it can be overwritten: pieces A, B, A end as A, B with `marked` at 2.
    for (size_t i = 0; i < items.size(); ++i) {
        if (i + kAhead < items.size()) __builtin_prefetch(&pieces[i + kAhead]->leaving, 1);
        ZVGGeometry* piece = pieces[i];
        if (piece->leaving) continue;
        piece->leaving = true;
        pieces[marked] = piece;
        items[marked++] = items[i];
    }
    items.resize(marked);
    pieces.resize(marked);
    if (marked > 0 && sources.size() == 1 && marked == sources.front()->geometry.size() && to->geometry.Slots() == 0) {
        // Every piece of one segment goes to a segment without geometry (a whole drawing
        // highlighted, then not): the list changes hands as it stands, in its order, and its bounds
        // go with it. Both pick indexes are built again at the next pick, as the many single
        // removals and inserts would have them.
        ZVGSegment* from = sources.front();
        std::unordered_set<ZVGKey> movedKeys;
        if (!from->localKeys.empty()) {
            // The one step here that undoes its marks on failure: the keys are gathered before
            // anything has moved, so clearing the flags and throwing again leaves both segments as
            // they were.
            try {
                movedKeys.reserve(items.size());
                for (const Item* item : items) movedKeys.insert(item->geometry->key);
            } catch (...) {
                from->movingOut = false;
                for (Item* item : items) item->geometry->leaving = false;
                throw;
            }
        }
        from->movingOut = false;
        // The pick index of the segment left keeps the pieces' items while they are away; the
        // segment they come back to takes its own up again if it parked them.
        const uint64_t fromStamp = from->itemsStamp;
        const bool parked = zvg::ParkGeometry(*from, *to);
        for (size_t i = 0; i < items.size(); ++i) {
            if (i + kAhead < items.size()) {
                __builtin_prefetch(items[i + kAhead], 1);
                __builtin_prefetch(&pieces[i + kAhead]->leaving, 1);
            }
            items[i]->segment = to;
            pieces[i]->leaving = false;
        }
        for (auto lk = from->localKeys.begin(); lk != from->localKeys.end();)
            lk = movedKeys.count(lk->second) ? from->localKeys.erase(lk) : std::next(lk);
        // Read before the list changes hands and before Invalidate clears the flags. The box can
        // travel only if it was exact and did not depend on the camera.
        const bool boxKnown = from->geometryBoxValid && from->geometryStatic && to->geometryBoxValid;
        const ZVGBox box = from->geometryBox;
        to->geometry = std::move(from->geometry);
        // A moved-from list is in no promised state, so the source gets a fresh empty one.
        from->geometry = ZVGGeometryList();
        to->geometry.CloseGaps();
        // Needs the stamp that the source had before the move, which is why it was saved: the loop
        // below gives both segments new ones.
        const bool revived = zvg::RevivePark(*to, *from, fromStamp);
        for (const auto& [s, kept] : {std::pair{from, parked}, std::pair{to, revived}}) {
            Invalidate(s, true, kept);
            if (!kept) {
                s->pendingItems.clear();  // built anew at the next pick
                continue;
            }
            // For a kept index Invalidate leaves the box and the drawn points alone, though the
            // contents have changed, so they are dropped here. In the other case it has dropped
            // them itself.
            s->geometryBoxValid = false;
            zvg::ForgetDrawn(*s);
        }
        if (parked) from->parked.inStamp = to->itemsStamp;
        // The source is empty now, so its box is known without measuring.
        from->geometryBox = ZVGBox();
        from->geometryStatic = true;
        from->geometryBoxValid = true;
        // A text's bounds depend on its segment's text size: a list holding one is measured again.
        if (boxKnown) {
            to->geometryBox = box;
            to->geometryStatic = true;
            to->geometryBoxValid = true;
        }
    } else if (marked > 0) {
        std::vector<std::unique_ptr<ZVGGeometry>> moving;
        try {
            // Room first: once the first piece leaves, every one of them joins `to`.
            moving.reserve(marked);
            to->geometry.Reserve(marked);
            if (to->indexState != ZVGSegment::IndexState::Missing) to->pendingItems.reserve(to->pendingItems.size() + marked);
        } catch (...) {
            for (ZVGSegment* from : sources) {
                from->movingOut = false;
                for (auto& g : from->geometry) if (g) g->leaving = false;
            }
            throw;
        }
        for (ZVGSegment* from : sources) {
            from->movingOut = false;
            // This source's pieces will start here in `moving`, so its local keys are compared
            // only with what it gave up itself.
            const size_t first = moving.size();
            // Stays true only while each leaving piece lies strictly inside the box; a single one
            // that touches the border means measuring again.
            bool fromKept = from->geometryBoxValid;
            from->geometry.TakeLeaving(moving, [&](size_t slot, const ZVGGeometry& g) {
                fromKept = fromKept && KeepsGeometryBox(*from, g);
                zvg::NoteItemRemoved(*from, 2, static_cast<int>(slot), true);
            });
            if (!from->localKeys.empty())
                for (size_t i = first; i < moving.size(); ++i)
                    for (auto lk = from->localKeys.begin(); lk != from->localKeys.end();)
                        lk = (lk->second == moving[i]->key) ? from->localKeys.erase(lk) : std::next(lk);
            zvg::CloseGeometryGaps(*from);
            Invalidate(from, true, true);
            from->geometryBoxValid = fromKept;
            zvg::ForgetDrawn(*from);
        }
        bool toKept = to->geometryBoxValid;
        // Collected apart from the target's own box, which is extended only if each arriving piece
        // could be measured. One text among them ends the adding, and the box is marked for
        // measuring instead.
        ZVGBox joined;
        for (Item* item : items) item->segment = to;
        constexpr size_t kAhead = 8;  // the pieces' points lie apart: asked for early, their misses overlap
        for (size_t i = 0; i < moving.size(); ++i) {
            if (i + kAhead < moving.size()) __builtin_prefetch(moving[i + kAhead]->points.data());
            auto& g = moving[i];
            toKept = toKept && g->kind != zvg::GeomKind::Text;
            if (toKept) {
                joined.Add(g->Bounds());
                if (zvg::DrawnByCamera(*g)) to->geometryStatic = false;
            }
            // Taken before the pointer is given away. The piece itself stays where it is in
            // memory, so the reference is still good after Append.
            const ZVGGeometry& piece = *g;
            zvg::NoteItemAppended(*to, 2, static_cast<int>(to->geometry.Append(std::move(g))));
            zvg::NoteDrawnAdded(*to, piece);
        }
        Invalidate(to, true, true);
        if (toKept) {
            to->geometryBox.Add(joined);
            to->geometryBoxValid = true;
        } else {
            to->geometryBoxValid = false;
        }
    }
    // Through MoveByKey, so that each gets the checks for cycles and names. A refusal is reported
    // there but does not change the result here.
    for (const ZVGKey key : segments) (void)MoveByKey(key, newOwner);
    return true;
}

// Without `global` the key gains a second name that works only while its owner is on top of the
// open stack; the old key stays in use. With `global` the registered key itself is replaced. Both
// return the new key.
ZVGKey ZVGraphicsDB::RenumberKey(ZVGKey key, ZVGKey newKey, bool global)
{
    const Item* found = Lookup(key);
    if (!found) {
        Report(zvg::kCatSegment, zvg::kUnknownKey, zvg::kError, "RenumberKey", "Unknown key " + std::to_string(key));
        return kZVGFailed;
    }
    if (newKey == kZVGNoKey || newKey == kZVGFailed) {
        Report(zvg::kCatSegment, zvg::kKeyInUse, zvg::kError, "RenumberKey", "0 and -1 cannot be keys");
        return kZVGFailed;
    }
    // Copied, because adding the new key can move the registry's storage and leave `found`
    // dangling.
    const Item item = *found;
    ZVGSegment* owner = item.kind == ZVGKeyKind::Segment ? item.segment->owner
                        : (item.kind == ZVGKeyKind::Geometry ? item.segment : item.reference->owner);
    // `key` may itself be a local name; the registered key is taken from the item.
    ZVGKey current = item.kind == ZVGKeyKind::Segment ? item.segment->key
                     : item.kind == ZVGKeyKind::Geometry ? item.geometry->key : item.reference->key;
    if (!global) {
        if (!owner) {
            Report(zvg::kCatSegment, zvg::kWrongKind, zvg::kError, "RenumberKey", "The root has no owner for a local key");
            return kZVGFailed;
        }
        // A geometry with key -40 given the local key 7 is found under 7 and under -40 alike. An
        // earlier use of 7 in this segment is replaced.
        owner->localKeys[newKey] = current;
        return newKey;
    }
    // Checked against the registry alone: a global key may equal some segment's local one, which
    // then hides it while that segment is on top.
    if (registry_.count(newKey)) {
        Report(zvg::kCatSegment, zvg::kKeyInUse, zvg::kError, "RenumberKey", "Key " + std::to_string(newKey) + " is in use");
        return kZVGFailed;
    }
    registry_[newKey] = item;  // the new entry first: running out of memory then loses neither
    registry_.erase(current);
    if (item.kind == ZVGKeyKind::Segment) item.segment->key = newKey;
    else if (item.kind == ZVGKeyKind::Geometry) item.geometry->key = newKey;
    else item.reference->key = newKey;
    if (item.kind == ZVGKeyKind::Geometry) {
        // The item draws and measures as before: boxes, drawn points and the pick index stay, the
        // index taking the key it copies (the copy in an index that parked it is not reached: the
        // list it lies in does not come back as it left).
        ZVGSegment* s = item.segment;
        s->itemsStamp = zvg::NextItemsStamp();
        const int i = item.geometry->pickItem;
        if (i >= 0 && i < static_cast<int>(s->items.size()) &&
            s->items[static_cast<size_t>(i)].geometry == item.geometry)
            s->items[static_cast<size_t>(i)].key = newKey;
        Touch(s);
    }
    return newKey;
}

// Tells two cases apart: kZVGNoKey for the root, which has no owner, and kZVGFailed for an unknown
// key. A reference answers with the segment that holds it, not with its target.
ZVGKey ZVGraphicsDB::ShowOwner(ZVGKey key) const
{
    const Item* i = Lookup(key);
    if (!i) {
        Report(zvg::kCatSegment, zvg::kUnknownKey, zvg::kError, "ShowOwner", "Unknown key " + std::to_string(key));
        return kZVGFailed;
    }
    const ZVGSegment* owner = i->kind == ZVGKeyKind::Segment ? i->segment->owner
                              : i->kind == ZVGKeyKind::Geometry ? i->segment : i->reference->owner;
    return owner ? owner->key : kZVGNoKey;
}

std::string ZVGraphicsDB::ShowSegmentName(ZVGKey key) const
{
    const ZVGSegment* s = SegmentOf(key, "ShowSegmentName");
    return s ? s->name : std::string();
}

std::string ZVGraphicsDB::ShowSegmentPath(ZVGKey key) const
{
    const ZVGSegment* s = SegmentOf(key, "ShowSegmentPath");
    if (!s) return {};
    if (!s->owner) return "/";
    std::string path;
    // Built from the segment upwards, each step put in front. A nameless child with key -12 in "a"
    // reads "/a/@-12", a form that Resolve takes back.
    for (; s->owner; s = s->owner) path = "/" + (s->name.empty() ? "@" + std::to_string(s->key) : s->name) + path;
    return path;
}

std::vector<ZVGKey> ZVGraphicsDB::Children(ZVGKey segment) const
{
    std::vector<ZVGKey> out;
    if (const ZVGSegment* s = SegmentOf(segment, "Children"))
        for (const auto& c : s->children) out.push_back(c->key);
    return out;
}

// Looks at the segment's own lists only: includes, styles and attributes do not count, and an
// empty child does.
bool ZVGraphicsDB::HoldsItems(ZVGKey segment) const
{
    const ZVGSegment* s = SegmentOf(segment, "HoldsItems");
    return s && (!s->children.empty() || !s->geometry.empty());
}

// Lists owners before the segments below them and, within one segment, children, includes, styles
// and geometry in that order. `subtree` follows children only; what an include points to is not
// entered.
std::vector<ZVGContent> ZVGraphicsDB::ShowContents(ZVGKey segment, std::string_view kinds, bool subtree) const
{
    std::vector<ZVGContent> out;
    const ZVGSegment* s = SegmentOf(segment, "ShowContents");
    if (!s) return out;
    const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(kinds);
    if (!items || items->empty()) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "ShowContents", "Bad kinds: " + std::string(kinds));
        return out;
    }
    // The first item that matches decides. An item set to "off" is skipped, which does not exclude
    // anything: "everything, text=off" still lists texts, because "everything" matches them.
    auto wanted = [&](const std::string& what, bool isGeometry) {
        for (const ZVGOptionItem& i : *items) {
            if (i.value == "off") continue;
            if (i.name == "everything" || i.name == what) return true;
            if (isGeometry && i.name == "geometry") return true;
            if (what == "segment" && (i.name == "segments" || i.name == "subsegments")) return true;
            if (what == "include" && i.name == "includes") return true;
            if (what == "style" && i.name == "styles") return true;
        }
        return false;
    };
    std::vector<const ZVGSegment*> todo{s};
    // Goes by index, since the list grows while it is read.
    for (size_t n = 0; n < todo.size(); ++n) {
        const ZVGSegment* t = todo[n];
        for (const auto& c : t->children) {
            if (wanted("segment", false)) out.push_back({ZVGKeyKind::Segment, c->key, "segment"});
            if (subtree) todo.push_back(c.get());
        }
        for (const auto& r : t->includes)
            if (wanted("include", false)) out.push_back({ZVGKeyKind::Include, r->key, "include"});
        for (const auto& r : t->styles)
            if (wanted("style", false)) out.push_back({ZVGKeyKind::Style, r->key, "style"});
        for (const auto& g : t->geometry) {
            const std::string type = zvg::GeomKindName(g->kind);
            if (wanted(type, true)) out.push_back({ZVGKeyKind::Geometry, g->key, type});
        }
    }
    return out;
}

// --- Includes and styles ---------------------------------------------------------------------------

ZVGKey ZVGraphicsDB::AddReference(ZVGSegment* target, bool style, std::string_view function)
{
    ZVGSegment* owner = Open(function);
    if (!owner || !target) return kZVGFailed;
    // If the target leads to the open segment already, a link back would close a circle; a segment
    // that includes itself is caught here too.
    if (Reaches(target, owner)) {
        Report(zvg::kCatInclude, zvg::kCircularInclude, zvg::kError, function,
               "Including " + ShowSegmentPath(target->key) + " in " + ShowSegmentPath(owner->key) + " makes a cycle");
        return kZVGFailed;
    }
    auto r = std::make_unique<ZVGReference>();
    r->key = NewKey();
    r->owner = owner;
    r->target = target;
    r->isStyle = style;
    auto& references = style ? owner->styles : owner->includes;
    // Both lists get their room before the key is registered, so that the pushes below cannot fail
    // and leave the reference known in one place but not in the other.
    zvg::RoomForOne(references);
    zvg::RoomForOne(target->referencedBy);
    registry_[r->key] = {style ? ZVGKeyKind::Style : ZVGKeyKind::Include, owner, nullptr, r.get()};
    target->referencedBy.push_back(r.get());
    // The target has a new path upwards, so Touch may no longer rely on an earlier walk.
    ++structure_;
    // Read before the pointer is moved into the list.
    const ZVGKey key = r->key;
    references.push_back(std::move(r));
    Invalidate(owner, true);
    return key;
}

ZVGKey ZVGraphicsDB::IncludeSegment(std::string_view path)
{
    return AddReference(Resolve(path, false, "IncludeSegment"), false, "IncludeSegment");
}
ZVGKey ZVGraphicsDB::IncludeSegmentByKey(ZVGKey target)
{
    return AddReference(SegmentOf(target, "IncludeSegmentByKey"), false, "IncludeSegmentByKey");
}
ZVGKey ZVGraphicsDB::StyleSegment(std::string_view path)
{
    return AddReference(Resolve(path, false, "StyleSegment"), true, "StyleSegment");
}
ZVGKey ZVGraphicsDB::StyleSegmentByKey(ZVGKey target)
{
    return AddReference(SegmentOf(target, "StyleSegmentByKey"), true, "StyleSegmentByKey");
}

// Only includes and styles carry a reference, so the null test also catches keys of segments and
// geometry.
ZVGKey ZVGraphicsDB::ReferenceTarget(ZVGKey reference) const
{
    const Item* i = Lookup(reference);
    if (!i || !i->reference) {
        Report(zvg::kCatSegment, zvg::kUnknownKey, zvg::kError, "ReferenceTarget",
               "Key " + std::to_string(reference) + " names no include or style");
        return kZVGFailed;
    }
    return i->reference->target->key;
}

// --- Callbacks ------------------------------------------------------------------------------------

void ZVGraphicsDB::DefineCallbackName(std::string_view name, ZVGCallback function)
{
    callbacks_[std::string(name)] = std::move(function);
}

bool ZVGraphicsDB::HasCallbackName(std::string_view name) const { return callbacks_.count(std::string(name)) != 0; }

// A name defined with an empty function gives null here, though HasCallbackName is true for it. A
// non-null result can therefore be called.
const ZVGCallback* ZVGraphicsDB::FindCallback(std::string_view name) const
{
    const auto it = callbacks_.find(std::string(name));
    return it != callbacks_.end() && it->second ? &it->second : nullptr;
}

// --- Cache invalidation ----------------------------------------------------------------------------

namespace {

// The segments still to visit while a change climbs to the root: on the call stack while few (a
// chain of owners), so that marking the change of one item allocates nothing.
class SegmentStack {
public:
    void push_back(ZVGSegment* s)
    {
        // Once anything is in the vector, pushes go there too and pops drain it first, so the
        // order stays last in, first out. back and pop_back need a stack that is not empty.
        if (more_.empty() && size_ < kInline) inline_[size_++] = s;
        else more_.push_back(s);
    }
    bool empty() const { return size_ == 0 && more_.empty(); }
    ZVGSegment* back() const { return more_.empty() ? inline_[size_ - 1] : more_.back(); }
    void pop_back()
    {
        if (more_.empty()) --size_;
        else more_.pop_back();
    }

private:
    static constexpr size_t kInline = 32;
    ZVGSegment* inline_[kInline];
    size_t size_ = 0;
    std::vector<ZVGSegment*> more_;
};

}  // namespace

// Gives the segment a new generation and writes the same number as subtree generation into it, its
// owners, and the segments that include any of them, up to the root. A reader finds a change
// anywhere below by comparing one number. Style references are not followed.
void ZVGraphicsDB::Touch(ZVGSegment* s) const
{
    // Touched again before any reader saw its generation, with no owner or includer gained by any
    // segment since: it and every path up from it hold generations newer than any a reader has,
    // which is all a reader compares. A segment given many attributes in a row walks up once.
    if (s->generation > seen_ && s->touchedStructure == structure_) return;
    const uint64_t g = ++generation_;
    s->generation = g;
    s->touchedStructure = structure_;
    SegmentStack todo;
    todo.push_back(s);
    while (!todo.empty()) {
        ZVGSegment* p = todo.back();
        todo.pop_back();
        if (p->subtreeGeneration == g) continue;  // reached along another path already
        p->subtreeGeneration = g;
        if (p->owner) todo.push_back(p->owner);
        for (ZVGReference* r : p->referencedBy)
            if (!r->isStyle) todo.push_back(r->owner);
    }
}

// A piece that touches the border may be what holds the box out there. In a box from 0 to 10 along
// each axis, a piece spanning 2 to 5 can leave without effect, but one spanning 2 to 10 cannot.
// One drawn by the camera is ruled out as well.
bool ZVGraphicsDB::KeepsGeometryBox(const ZVGSegment& s, const ZVGGeometry& leaving)
{
    return s.geometryBoxValid && !zvg::DrawnByCamera(leaving) &&
           zvg::StrictlyInside(leaving.Bounds(), s.geometryBox);
}

// `itemsChanged` says that the lists changed, not just places or sizes. `indexFollows` says that
// the caller has kept the pick index in step; the caller then also answers for geometryBoxValid
// and the drawn points, which are left as they are.
void ZVGraphicsDB::Invalidate(ZVGSegment* s, bool itemsChanged, bool indexFollows, bool touch) const
{
    if (touch) Touch(s);
    if (itemsChanged) s->itemsStamp = zvg::NextItemsStamp();
    s->boxValid = false;
    if (itemsChanged && !indexFollows) {
        s->geometryBoxValid = false;
        zvg::ForgetDrawn(*s);
    }
    // The empty branch leaves the index as the caller made it. Otherwise changed items call for a
    // new index, while moved ones need only a refit, and only if the index was valid: one that is
    // missing stays missing.
    if (indexFollows) {
    } else if (itemsChanged) s->indexState = ZVGSegment::IndexState::Missing;
    else if (s->indexState == ZVGSegment::IndexState::Valid) s->indexState = ZVGSegment::IndexState::NeedsRefit;
    // Owners and includers hold this segment's box in their own: stale up to the first one that
    // is stale already (everything above a stale segment is stale).
    SegmentStack todo;
    auto above = [&](ZVGSegment* x) {
        if (x->owner) {
            // The owner measures just this child again. Without a valid box array there is nothing
            // to note, as the children are then all measured.
            if (x->owner->childBoxesValid) x->owner->dirtySlots.push_back(x->slot);
            todo.push_back(x->owner);
        }
        for (ZVGReference* r : x->referencedBy)
            if (!r->isStyle) todo.push_back(r->owner);
    };
    // Starts above the segment without testing its own state, which was overwritten a few lines
    // earlier and would say nothing about the owners.
    above(s);
    while (!todo.empty()) {
        ZVGSegment* p = todo.back();
        todo.pop_back();
        // The climb stops only where the box is stale and the index is not valid. A valid index
        // over a stale box still has to be marked, so both are tested. This also ends the second
        // visit when two paths lead to one segment.
        if (!p->boxValid && p->indexState != ZVGSegment::IndexState::Valid) continue;
        p->boxValid = false;
        if (p->indexState == ZVGSegment::IndexState::Valid) p->indexState = ZVGSegment::IndexState::NeedsRefit;
        above(p);
    }
}
