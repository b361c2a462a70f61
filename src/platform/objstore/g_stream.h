#pragma once
// Reads or writes an atom's fields in place: the same `s << field` line serves both directions,
// so a class's field order is stated once. Two kinds: the file stream (what parts store) and the
// undo stream (an atom's full image for undo, redo, transactions and copies); a class may stream
// some fields only in one kind. Two encodings: binary (fixed-width little-endian) and text (one
// token per value, numbers in locale-free shortest form). A third direction, visiting, writes
// nothing and shows each pointer to `visit` (the base of downward scans).
//
// Readers never trust a stored count: collection and array counts are checked against the bytes
// left before anything is allocated, and the first fault stops the read (ok() is false; every
// later value reads as zero) with a message for the user.
// Defined in g_stream.cpp (scalars, strings, pointers) and g_streamText.cpp (the text tokens).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/objstore/g_byte_feed.h"
#include "platform/objstore/g_sub_atom.h"

#include <type_traits>

class GAtom;
class ZVStore;
class g_ptr_base;
class g_type;
template <typename T> class g_ptr;

enum class g_encoding : std::uint8_t { binary, text };

// Stored ids to serials, for reading files and making copies: a sorted table, since writers
// give atoms in serial order (an unsorted table is sorted once). Ids that lie close together (a
// file written from one store: its serials, with the gaps of the atoms it does not write) are
// also indexed directly, so that each of the millions of look-ups in a large read is one load
// rather than a binary search.
class g_id_map {
public:
    void reserve(std::size_t n) { pairs_.reserve(n); }
    void add(std::uint64_t from, std::uint64_t to) {
        if (!pairs_.empty() && pairs_.back().first >= from) sorted_ = false;
        pairs_.emplace_back(from, to);
        direct_.clear();  // finish() indexes again
    }
    // Sorts when needed; false when one id was added twice.
    bool finish();
    bool find(std::uint64_t from, std::uint64_t& to) const;
    // The id that was mapped to `to`, or 0: a slow search, for messages only.
    std::uint64_t stored_id(std::uint64_t to) const;
    std::size_t size() const { return pairs_.size(); }

private:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs_;
    std::vector<std::uint64_t> direct_;  // direct_[id - base_]: the serial, 0 for an absent id
    std::uint64_t base_ = 0;
    bool sorted_ = true;
};

class g_stream {
public:
    enum Kind { file = 0, undo = 1 };
    static constexpr unsigned kReading = 0x20;  // mode bit: the stream reads
    static constexpr unsigned kRebind = 0x02;   // mode bit: read atoms get new serials (reorder trees)
    static constexpr unsigned kNoReorder = 0x40;

    // A writer into an internal buffer.
    g_stream(Kind kind, g_encoding encoding, ZVStore* store);
    // A reader over bytes that outlive the stream.
    g_stream(Kind kind, g_encoding encoding, ZVStore* store, const std::uint8_t* data, std::size_t size);
    // A reader of bytes while they arrive, from byte `start` of the feed on; it waits for bytes
    // only when it needs them, and reads exactly as it would read them all at once. The text
    // form waits for the whole at once.
    g_stream(Kind kind, g_encoding encoding, ZVStore* store, g_byte_feed& feed, std::size_t start);
    virtual ~g_stream() = default;
    g_stream(const g_stream&) = delete;
    g_stream& operator=(const g_stream&) = delete;

    bool is_reading() const { return (mode_ & kReading) != 0; }
    bool is_writing() const { return !is_reading(); }
    bool is_visiting() const { return visiting_; }
    int kind() const { return kind_; }
    unsigned mode() const { return mode_; }
    void set_mode_bits(unsigned bits) { mode_ |= bits; }
    bool is_ptr_safe() const { return true; }  // pointers read from it may be resolved at once
    g_encoding encoding() const { return encoding_; }
    ZVStore* store() const { return store_; }

    // The version of `type` in the data being read (the class's own version when writing).
    std::uint16_t type_version(const g_type& type) const;
    void set_stored_versions(const std::unordered_map<const g_type*, std::uint16_t>* versions) {
        storedVersions_ = versions;
    }

    // Scalars. Writing the binary form (every undo image, every saved part) appends the bytes
    // here; the other directions and the text form go through Scalar (g_stream.cpp).
    g_stream& operator<<(bool& v) {
        return binary_writer() ? Put(static_cast<std::uint8_t>(v ? 1 : 0)) : Scalar(v);
    }
    g_stream& operator<<(std::uint8_t& v) { return binary_writer() ? Put(v) : Scalar(v); }
    g_stream& operator<<(std::int8_t& v) { return binary_writer() ? Put(v) : Scalar(v); }
    g_stream& operator<<(char& v) { return binary_writer() ? Put(static_cast<std::int8_t>(v)) : Scalar(v); }
    g_stream& operator<<(std::uint16_t& v) { return binary_writer() ? Put(v) : Scalar(v); }
    g_stream& operator<<(std::int16_t& v) { return binary_writer() ? Put(v) : Scalar(v); }
    g_stream& operator<<(std::uint32_t& v) { return binary_writer() ? Put(v) : Scalar(v); }
    g_stream& operator<<(std::int32_t& v) { return binary_writer() ? Put(v) : Scalar(v); }
    g_stream& operator<<(std::uint64_t& v) { return binary_writer() ? Put(v) : Scalar(v); }
    g_stream& operator<<(std::int64_t& v) { return binary_writer() ? Put(v) : Scalar(v); }
    g_stream& operator<<(double& v) {
        return binary_writer() ? Put(std::bit_cast<std::uint64_t>(v)) : Scalar(v);
    }
    g_stream& operator<<(std::string& v);
    g_stream& operator<<(g_ptr_base& p) { return pointer(p, nullptr); }
    // A pointer whose target is a T: a file that names an atom of another class is refused.
    template <typename T>
    g_stream& operator<<(g_ptr<T>& p) {
        return pointer(p, &T::Type);
    }
    // A pointer whose target must be a `declared` or derive from it (null: any atom). The check
    // is made when a file stream binds the pointer, where the stored id is known to name an atom
    // of the same stream; undo streams and copies are this program's own images and are trusted.
    g_stream& pointer(g_ptr_base& p, const g_type* declared);
    // A link between a container's private atoms (g_link.h): its target's serial in an image of
    // this store (0 for none), the target itself to a visiting stream.
    g_stream& link(GAtom*& target, std::uint8_t behaviors);
    template <typename SubAtom>
    auto operator<<(SubAtom& value) -> decltype(value.stream(*this), *this) {
        if constexpr (std::is_base_of_v<g_sub_atom, SubAtom>)
            if (visiting_) visit_sub_atom(value);
        value.stream(*this);
        return *this;
    }

    // A counted array of doubles; a stored count above maxCount or beyond the bytes left fails.
    void stream_array(std::vector<double>& values, std::uint32_t maxCount);

    // Collections of pointers: header (behaviours, count), elements, end.
    bool begin_collection(std::uint8_t& behaviors, std::uint32_t& count);
    void collection_element(g_ptr_base& element, const g_type* declared = nullptr) {
        pointer(element, declared);
    }
    void end_collection() { EndFrame(); }
    // Pair maps: header (two behaviour bytes, omega flag, count), pairs, end.
    bool begin_map(std::uint8_t& b1, std::uint8_t& b2, bool& omega, std::uint32_t& count);
    void map_element(g_ptr_base& first, g_ptr_base& second) {
        *this << first;
        // The second of a pair stands under the map's second behaviour byte.
        if (!frames_.empty()) std::swap(frames_.back().first, frames_.back().second);
        *this << second;
        if (!frames_.empty()) std::swap(frames_.back().first, frames_.back().second);
    }
    void end_map() { EndFrame(); }
    // The behaviour byte of the innermost open collection (or map: the first byte for the first
    // of a pair, the second for the second), 0 outside any: a visiting stream uses it to tell
    // owned and weak elements apart.
    std::uint8_t collection_behaviors() const { return frames_.empty() ? 0 : frames_.back().first; }

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    void fail(std::string message);  // keeps the first message

    // Writer output.
    const std::string& buffer() const { return out_; }
    std::string& buffer() { return out_; }
    void end_record();  // the text form starts a new line
    // A writer that hands its output on while it writes: at a record's end, once `chunk` bytes or
    // more are collected, `sink` receives the buffer and leaves it empty (it may swap in a spare
    // one). Records are whole atoms or table rows, so what the sink sees joins up to the same
    // bytes as one buffer would hold.
    using sink_fn = std::function<void(std::string&)>;
    void set_sink(sink_fn sink, std::size_t chunk) {
        sink_ = std::move(sink);
        chunk_ = chunk;
    }
    // Reader position. Bytes left (all of them: a reader of a feed waits for the end).
    std::size_t remaining();
    // Whether at least `n` bytes are left: what a check of a stored count asks, without waiting
    // for more than those.
    bool holds(std::uint64_t n);
    bool at_end();

    // Pointer translation while reading: file streams map stored ids to new serials (an id
    // missing from the map is refused); copies map original serials to the copies' (an id
    // missing from the map keeps its target).
    void set_id_map(const g_id_map* ids, bool missingIsError) {
        idMap_ = ids;
        missingIsError_ = missingIsError;
    }
    // True while pointers read are translated: for an undo-kind stream, a deep copy's read.
    bool maps_ids() const { return idMap_ != nullptr; }

protected:
    struct VisitTag {};
    g_stream(Kind kind, ZVStore* store, VisitTag);
    // A visiting stream's view of one pointer.
    virtual void visit(g_ptr_base&) {}
    virtual void visit_sub_atom(g_sub_atom&) {}
    virtual void visit_link(GAtom*, std::uint8_t) {}

private:
    bool binary_writer() const {
        return !visiting_ && encoding_ == g_encoding::binary && (mode_ & kReading) == 0;
    }
    // One value of the binary form: little-endian, fixed width, whatever the host.
    template <typename T>
    g_stream& Put(T v) {
        using U = std::make_unsigned_t<T>;
        const U u = static_cast<U>(v);
        if constexpr (std::endian::native == std::endian::little) {
            out_.append(reinterpret_cast<const char*>(&u), sizeof(U));
        } else {
            char bytes[sizeof(U)];
            for (std::size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
            out_.append(bytes, sizeof(U));
        }
        return *this;
    }
    g_stream& Scalar(bool& v);
    g_stream& Scalar(std::uint8_t& v);
    g_stream& Scalar(std::int8_t& v);
    g_stream& Scalar(char& v);
    g_stream& Scalar(std::uint16_t& v);
    g_stream& Scalar(std::int16_t& v);
    g_stream& Scalar(std::uint32_t& v);
    g_stream& Scalar(std::int32_t& v);
    g_stream& Scalar(std::uint64_t& v);
    g_stream& Scalar(std::int64_t& v);
    g_stream& Scalar(double& v);
    template <typename T> void Fixed(T& v);
    template <typename T> void Integer(T& v);
    bool Need(std::size_t n);
    // Takes in what has arrived of a feed, waiting for `end` bytes in all; false when they do not
    // come (or there is no feed, or the read has failed).
    bool Arrive(std::uint64_t end);
    void EndFrame() {
        if (!frames_.empty()) frames_.pop_back();
    }
    // Text form (g_streamText.cpp).
    void PutToken(std::string_view token);
    bool NextToken(std::string_view& token);
    void TextString(std::string& v);

    Kind kind_;
    g_encoding encoding_ = g_encoding::binary;
    ZVStore* store_;
    unsigned mode_ = 0;
    bool visiting_ = false;
    bool missingIsError_ = true;
    std::string out_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;  // of a feed: the bytes that have arrived so far
    std::size_t pos_ = 0;
    g_byte_feed* feed_ = nullptr;
    std::string error_;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> frames_;  // (current, other) behaviour bytes
    const std::unordered_map<const g_type*, std::uint16_t>* storedVersions_ = nullptr;
    const g_id_map* idMap_ = nullptr;
    sink_fn sink_;
    std::size_t chunk_ = 0;
};
