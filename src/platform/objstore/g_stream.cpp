#include "platform/objstore/g_stream.h"

#include "base/ZVHugePages.h"
#include "base/ZVNumText.h"
#include "platform/objstore/GAtom.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_copy_into.h"
#include "platform/objstore/g_ptr_base.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

g_stream::g_stream(Kind kind, g_encoding encoding, ZVStore* store)
    : kind_(kind), encoding_(encoding), store_(store) {}

g_stream::g_stream(Kind kind, g_encoding encoding, ZVStore* store, const std::uint8_t* data,
                   std::size_t size)
    : kind_(kind), encoding_(encoding), store_(store), mode_(kReading), data_(data), size_(size) {}

g_stream::g_stream(Kind kind, g_encoding encoding, ZVStore* store, g_byte_feed& feed, std::size_t start)
    : kind_(kind), encoding_(encoding), store_(store), mode_(kReading), data_(feed.data()), pos_(start), feed_(&feed) {
    // Text tokens are scanned up to the end of what is held: they are read from the whole.
    size_ = feed.wait_for(encoding == g_encoding::text ? SIZE_MAX : start);
    if (size_ < start) fail("the stream ends in the middle of an object");
}

g_stream::g_stream(Kind kind, ZVStore* store, VisitTag) : kind_(kind), store_(store), visiting_(true) {}

bool g_id_map::finish() {
    if (!sorted_) {
        std::sort(pairs_.begin(), pairs_.end());
        sorted_ = true;
    }
    direct_.clear();
    if (std::adjacent_find(pairs_.begin(), pairs_.end(), [](const auto& a, const auto& b) {
            return a.first == b.first;
        }) != pairs_.end())
        return false;
    // A direct index when it costs at most a few words per id.
    if (!pairs_.empty()) {
        const std::uint64_t span = pairs_.back().first - pairs_.front().first + 1;
        if (span <= 4 * pairs_.size() + 1024) {
            base_ = pairs_.front().first;
            direct_.reserve(span);
            zv::PreferHugePages(direct_.data(), span * sizeof(std::uint64_t));
            direct_.assign(span, 0);
            for (const auto& [from, to] : pairs_) direct_[from - base_] = to;
        }
    }
    return true;
}

bool g_id_map::find(std::uint64_t from, std::uint64_t& to) const {
    if (!direct_.empty()) {
        // Unsigned: an id below the base wraps round to a large offset.
        const std::uint64_t at = from - base_;
        if (at >= direct_.size() || direct_[at] == 0) return false;
        to = direct_[at];
        return true;
    }
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), from,
                               [](const std::pair<std::uint64_t, std::uint64_t>& p, std::uint64_t id) { return p.first < id; });
    if (it == pairs_.end() || it->first != from) return false;
    to = it->second;
    return true;
}

std::uint64_t g_id_map::stored_id(std::uint64_t to) const {
    for (const auto& [from, mapped] : pairs_)
        if (mapped == to) return from;
    return 0;
}

void g_stream::fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    pos_ = size_;
}

bool g_stream::Need(std::size_t n) {
    if (!ok()) return false;
    if (size_ - pos_ < n && !Arrive(std::uint64_t{pos_} + n)) {
        fail("the stream ends in the middle of an object");
        return false;
    }
    return true;
}

bool g_stream::Arrive(std::uint64_t end) {
    if (!feed_ || !ok()) return false;
    size_ = feed_->wait_for(static_cast<std::size_t>(std::min<std::uint64_t>(end, SIZE_MAX)));
    data_ = feed_->data();
    return size_ >= end;
}

std::size_t g_stream::remaining() {
    if (feed_) Arrive(std::uint64_t{SIZE_MAX});
    return size_ - pos_;
}

bool g_stream::holds(std::uint64_t n) { return size_ - pos_ >= n || Arrive(std::uint64_t{pos_} + n); }

bool g_stream::at_end() {
    if (encoding_ == g_encoding::binary) return pos_ >= size_ && !Arrive(std::uint64_t{pos_} + 1);
    std::size_t p = pos_;
    while (p < size_ && (data_[p] == ' ' || data_[p] == '\n' || data_[p] == '\r' || data_[p] == '\t')) ++p;
    return p >= size_;
}

void g_stream::end_record() {
    if (is_writing() && !visiting_ && encoding_ == g_encoding::text) out_.push_back('\n');
    if (sink_ && out_.size() >= chunk_ && is_writing() && !visiting_) {
        sink_(out_);
        out_.clear();
    }
}

std::uint16_t g_stream::type_version(const g_type& type) const {
    if (storedVersions_) {
        auto it = storedVersions_->find(&type);
        if (it != storedVersions_->end()) return it->second;
    }
    return type.version();
}

// Binary: little-endian, fixed width, whatever the host. Text: one decimal token.
template <typename T>
void g_stream::Fixed(T& v) {
    using U = std::make_unsigned_t<T>;
    if (visiting_) return;
    if (is_writing()) {
        Put(v);
        return;
    }
    if (!Need(sizeof(T))) {
        v = 0;
        return;
    }
    U u = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&u, data_ + pos_, sizeof(T));
    } else {
        for (std::size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(data_[pos_ + i]) << (8 * i));
    }
    pos_ += sizeof(T);
    v = static_cast<T>(u);
}

template <typename T>
void g_stream::Integer(T& v) {
    if (encoding_ == g_encoding::binary || visiting_) {
        Fixed(v);
        return;
    }
    if (is_writing()) {
        if constexpr (std::is_signed_v<T>)
            PutToken(zv::FormatInt(static_cast<long long>(v)));
        else
            PutToken(std::to_string(static_cast<unsigned long long>(v)));
        return;
    }
    v = 0;
    std::string_view token;
    if (!NextToken(token)) return;
    if constexpr (std::is_signed_v<T>) {
        auto n = zv::ParseInt(token);
        if (!n || *n < std::numeric_limits<T>::min() || *n > std::numeric_limits<T>::max())
            return fail("a number in the stream is damaged or out of range");
        v = static_cast<T>(*n);
    } else {
        unsigned long long n = 0;
        if (token.empty()) return fail("a number in the stream is damaged or out of range");
        for (char c : token) {
            if (c < '0' || c > '9') return fail("a number in the stream is damaged or out of range");
            const unsigned digit = static_cast<unsigned>(c - '0');
            if (n > (std::numeric_limits<unsigned long long>::max() - digit) / 10)
                return fail("a number in the stream is damaged or out of range");
            n = n * 10 + digit;
        }
        if (n > std::numeric_limits<T>::max()) return fail("a number in the stream is damaged or out of range");
        v = static_cast<T>(n);
    }
}

g_stream& g_stream::Scalar(bool& v) {
    std::uint8_t b = v ? 1 : 0;
    Integer(b);
    if (is_reading()) v = b != 0;
    return *this;
}
g_stream& g_stream::Scalar(std::uint8_t& v) { Integer(v); return *this; }
g_stream& g_stream::Scalar(std::int8_t& v) { Integer(v); return *this; }
g_stream& g_stream::Scalar(char& v) {
    std::int8_t c = static_cast<std::int8_t>(v);
    Integer(c);
    v = static_cast<char>(c);
    return *this;
}
g_stream& g_stream::Scalar(std::uint16_t& v) { Integer(v); return *this; }
g_stream& g_stream::Scalar(std::int16_t& v) { Integer(v); return *this; }
g_stream& g_stream::Scalar(std::uint32_t& v) { Integer(v); return *this; }
g_stream& g_stream::Scalar(std::int32_t& v) { Integer(v); return *this; }
g_stream& g_stream::Scalar(std::uint64_t& v) { Integer(v); return *this; }
g_stream& g_stream::Scalar(std::int64_t& v) { Integer(v); return *this; }

g_stream& g_stream::Scalar(double& v) {
    if (visiting_) return *this;
    if (encoding_ == g_encoding::binary) {
        std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
        Fixed(bits);
        if (is_reading()) v = std::bit_cast<double>(bits);
        return *this;
    }
    if (is_writing()) {
        PutToken(zv::FormatShortest(v));
        return *this;
    }
    v = 0;
    std::string_view token;
    if (!NextToken(token)) return *this;
    auto d = zv::ParseDouble(token);
    if (!d) fail("a number in the stream is damaged");
    else v = *d;
    return *this;
}

g_stream& g_stream::operator<<(std::string& v) {
    if (visiting_) return *this;
    if (encoding_ == g_encoding::text) {
        TextString(v);
        return *this;
    }
    std::uint32_t n = static_cast<std::uint32_t>(v.size());
    Fixed(n);
    if (is_writing()) {
        out_.append(v);
        return *this;
    }
    v.clear();
    if (!Need(n)) return *this;
    v.assign(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return *this;
}

void g_stream::stream_array(std::vector<double>& values, std::uint32_t maxCount) {
    // Numbers hold no pointers: a visit has nothing to see in them (a face's mesh is thousands).
    if (visiting_) return;
    std::uint32_t n = static_cast<std::uint32_t>(values.size());
    *this << n;
    if (is_reading()) {
        values.clear();
        if (!ok()) return;
        if (n > maxCount) return fail("an array in the stream has an impossible count");
        // Even the text form needs two bytes per value (a digit and a blank).
        if (!holds(static_cast<std::uint64_t>(n) * (encoding_ == g_encoding::binary ? 8 : 2)))
            return fail("an array in the stream has an impossible count");
        values.resize(n);
    }
    for (double& d : values) *this << d;
}

namespace {
// The count from which an undo image reserves its collection's bytes at its start.
constexpr std::uint32_t kReservedCollection = 4096;
}  // namespace

bool g_stream::begin_collection(std::uint8_t& behaviors, std::uint32_t& count) {
    *this << behaviors << count;
    // Every element takes at least one byte in either form.
    if (is_reading() && ok() && !holds(count)) fail("a collection in the stream has an impossible count");
    // An undo image of a large collection: its elements' room is taken once (a behaviour byte,
    // a store number and a serial each) rather than by doubling the buffer again and again.
    if (kind_ == undo && binary_writer() && count >= kReservedCollection)
        out_.reserve(out_.size() + std::size_t{count} * (1 + sizeof(std::uint32_t) + sizeof(std::uint64_t)) + 64);
    if (ok()) frames_.emplace_back(behaviors, behaviors);
    return ok();
}

bool g_stream::begin_map(std::uint8_t& b1, std::uint8_t& b2, bool& omega, std::uint32_t& count) {
    *this << b1 << b2 << omega << count;
    if (is_reading() && ok() && !holds(std::uint64_t{count} * 2)) fail("a map in the stream has an impossible count");
    if (ok()) frames_.emplace_back(b1, b2);
    return ok();
}

g_stream& g_stream::link(GAtom*& target, std::uint8_t behaviors) {
    if (visiting_) {
        visit_link(target, behaviors);
        return *this;
    }
    // A container's own links are never written to a file: one read from a file comes from a
    // stream that names a container's private node as a stored type, and its target could be an
    // atom of any kind.
    if (kind_ == file && is_reading()) {
        fail("a container's private node in the stream");
        target = nullptr;
        return *this;
    }
    std::uint64_t serial = target ? target->serial() : 0;
    *this << serial;
    if (is_reading() && ok()) {
        ZVStore* in = store_;
        if (idMap_ && serial && idMap_->find(serial, serial) && g_copy_target_scope::current())
            in = g_copy_target_scope::current();
        target = in ? in->atom(serial) : nullptr;
    }
    return *this;
}

g_stream& g_stream::pointer(g_ptr_base& p, const g_type* declared) {
    if (visiting_) {
        visit(p);
        return *this;
    }
    if (kind_ == undo) {
        std::uint32_t storeNo = p.target_store();
        std::uint64_t serial = p.target_serial();
        std::uint8_t behaviors = p.behaviors();
        *this << behaviors << storeNo << serial;
        if (is_reading() && ok()) {
            if (idMap_ && store_ && storeNo == store_->number() && idMap_->find(serial, serial))
                if (ZVStore* into = g_copy_target_scope::current()) storeNo = into->number();
            p.behaviors(behaviors);
            p.set_raw(serial == 0 ? 0 : storeNo, serial);
        }
        return *this;
    }
    // File kind: the id of a target written in the same stream, or 0. A target outside this
    // store cannot be named in a file; holders reach other parts through references. Transient
    // atoms are never written, so a pointer to one is written as null.
    std::uint64_t id = 0;
    if (is_writing()) {
        GAtom* target = p.get();
        if (target && target->molecule() == store_ && !target->type().is_transient()) id = target->serial();
        *this << id;
        return *this;
    }
    *this << id;
    if (!ok()) return *this;
    if (id == 0) {
        p.set_raw(0, 0);
        return *this;
    }
    const std::uint64_t stored = id;
    if (idMap_ && !idMap_->find(id, id) && missingIsError_) {
        fail("a pointer in the stream names an object that is not in it");
        return *this;
    }
    // Every atom of the stream exists (without its fields) before any field is read, so the
    // target's class is known here: one comparison in the common case of the exact class, none
    // for a pointer that may reach any atom (the root type has no base).
    if (declared && declared->base() && store_) {
        const GAtom* target = store_->atom(id);
        if (target && &target->type() != declared && !target->type().is_a(*declared)) {
            fail("a pointer names object " + std::to_string(stored) + ", a " + target->type().class_name() +
                 ", where a " + declared->class_name() + " belongs");
            return *this;
        }
    }
    p.set_raw(store_ ? store_->number() : 0, id);
    return *this;
}

namespace {
thread_local ZVStore* t_copyTarget = nullptr;
}

g_copy_target_scope::g_copy_target_scope(ZVStore* target) : previous_(t_copyTarget) { t_copyTarget = target; }
g_copy_target_scope::~g_copy_target_scope() { t_copyTarget = previous_; }
ZVStore* g_copy_target_scope::current() { return t_copyTarget; }
