// Object streams of ZVStore. Layout after the 7-byte header ("ZVOBJ1" and 'G' for binary or 'T'
// for text), in the chosen encoding:
//   uint16 format version (1)
//   uint32 type count, then per type: library, class name, short tag (strings), uint16 version
//   uint32 atom count, then per atom: uint32 type index, uint64 id
//   per atom, in the same order: its file-stream fields
// Listing every atom before any field lets a pointer name an atom that comes later.
#include "base/ZVResultCode.h"
#include "platform/objstore/ZVStore.h"

#include "base/ZVAssert.h"
#include "base/ZVHugePages.h"
#include "platform/objstore/detail/ZVFlagScope.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/g_ptr_visit_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace {

constexpr char kMagic[6] = {'Z', 'V', 'O', 'B', 'J', '1'};
constexpr std::uint16_t kFormatVersion = 1;
// Formats past this are taken for damage rather than the work of a later program: the format
// number grows by one with each change of the layout. A text stream marked binary reads as a
// format in the thousands.
constexpr std::uint16_t kLastPlausibleFormat = 255;

std::string Printable(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7F) return std::string("'") + c + "'";
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("0x") + kHex[u >> 4] + kHex[u & 15];
}

const g_encoding kStartupEncoding = std::getenv("USE_VURE_TEXT") ? g_encoding::text : g_encoding::binary;

}  // namespace

g_encoding ZVStore::default_encoding() { return kStartupEncoding; }

std::string ZVStore::write(g_encoding encoding) const { return write(write_roots(), encoding); }

std::vector<GAtom*> ZVStore::write_roots() const {
    std::vector<GAtom*> roots;
    for (auto& a : atoms_)
        if (a && !a->ghost_ && !a->type().is_private() && !a->type().is_transient() && !a->streams_inside_holder())
            roots.push_back(a.get());
    return roots;
}

std::string ZVStore::write(const std::vector<GAtom*>& roots, g_encoding encoding) const {
    return write_stream(roots, encoding, nullptr, 0);
}

void ZVStore::write(g_encoding encoding, const g_stream::sink_fn& sink, std::size_t chunk) const {
    std::string rest = write_stream(write_roots(), encoding, &sink, chunk);
    if (!rest.empty()) sink(rest);
}

std::string ZVStore::write_stream(const std::vector<GAtom*>& roots, g_encoding encoding, const g_stream::sink_fn* sink,
                                  std::size_t chunk) const {
    ZVStore* self = const_cast<ZVStore*>(this);
    // Everything the roots reach through the pointers a file names. Atoms of this store are
    // marked by serial (the index of atoms_ plus one), which costs far less than hashing them.
    std::vector<bool> seen(atoms_.size() + 1, false);
    auto first_time = [&](GAtom* a) {
        if (seen[a->serial_]) return false;
        seen[a->serial_] = true;
        return true;
    };
    std::vector<GAtom*> order;
    order.reserve(roots.size());
    // Transient atoms are never written; pointers to them are written as null (g_stream::pointer).
    for (GAtom* r : roots)
        if (r && r->store_ == this && !r->ghost_ && !r->type().is_transient() && first_time(r)) order.push_back(r);
    g_ptr_for_each reach(
        [&](g_ptr_base& p) {
            GAtom* t = p.get();
            if (t && t->store_ == this && !t->type().is_transient() && first_time(t)) order.push_back(t);
        },
        g_stream::file);
    for (std::size_t i = 0; i < order.size(); ++i) reach.scan(*order[i]);
    // Serial order, so that a read gives the atoms the same relative order: the marks are that
    // order already.
    std::size_t at = 0;
    for (std::size_t serial = 1; serial < seen.size(); ++serial)
        if (seen[serial]) order[at++] = atoms_[serial - 1].get();

    std::map<const g_type*, std::uint32_t> typeIndex;
    std::vector<const g_type*> types;
    const g_type* last = nullptr;  // neighbours are mostly of one type
    for (GAtom* a : order) {
        if (&a->type() == last) continue;
        last = &a->type();
        for (const g_type* t = last; t; t = t->base())
            if (typeIndex.try_emplace(t, static_cast<std::uint32_t>(types.size())).second) types.push_back(t);
    }

    g_stream s(g_stream::file, encoding, self);
    if (sink) s.set_sink(*sink, chunk);
    // A guess: the table and small atoms; with a sink, one piece and the record that ends it.
    s.buffer().reserve(sink ? chunk + chunk / 4 : 64 + types.size() * 40 + order.size() * 28);
    s.buffer().append(kMagic, sizeof(kMagic));
    s.buffer().push_back(encoding == g_encoding::binary ? 'G' : 'T');
    if (encoding == g_encoding::text) s.buffer().push_back('\n');
    std::uint16_t format = kFormatVersion;
    s << format;
    s.end_record();
    std::uint32_t typeCount = static_cast<std::uint32_t>(types.size());
    s << typeCount;
    s.end_record();
    for (const g_type* t : types) {
        // A type the program never registered is written, but this program could not read it back.
        ZV_ASSERT(g_type::find(t->library(), t->short_tag()) == t, "a stored type is not registered");
        std::string lib = t->library(), name = t->class_name(), tag = t->short_tag();
        std::uint16_t version = t->version();
        s << lib << name << tag << version;
        s.end_record();
    }
    std::uint32_t atomCount = static_cast<std::uint32_t>(order.size());
    s << atomCount;
    s.end_record();
    last = nullptr;
    std::uint32_t lastIndex = 0;
    for (GAtom* a : order) {
        if (&a->type() != last) lastIndex = typeIndex[last = &a->type()];
        std::uint32_t ti = lastIndex;
        std::uint64_t id = a->serial_;
        s << ti << id;
        s.end_record();
    }
    for (GAtom* a : order) {
        a->stream(s);
        s.end_record();
    }
    return std::move(s.buffer());
}

namespace {

// The encoding the header names, or the reason the bytes are no object stream.
ZVResult<g_encoding> HeaderEncoding(std::string_view header) {
    if (header.size() < 7 || std::memcmp(header.data(), kMagic, sizeof(kMagic)) != 0)
        return ZVError{kZVInvalid, "This is not an object stream of this program."};
    if (header[6] != 'G' && header[6] != 'T')
        return ZVError{kZVInvalid,
                       "The object stream is in an encoding that this program does not know (mark " +
                           Printable(header[6]) + ")."};
    return header[6] == 'G' ? g_encoding::binary : g_encoding::text;
}

}  // namespace

ZVResult<std::vector<GAtom*>> ZVStore::read(std::string_view bytes) {
    auto encoding = HeaderEncoding(bytes);
    if (!encoding.ok()) return encoding.error();
    g_stream s(g_stream::file, *encoding, this, reinterpret_cast<const std::uint8_t*>(bytes.data()) + 7,
               bytes.size() - 7);
    return read_stream(s, *encoding);
}

ZVResult<std::vector<GAtom*>> ZVStore::read(g_byte_feed& feed) {
    const std::size_t held = std::min<std::size_t>(feed.wait_for(7), 7);
    auto encoding = HeaderEncoding(std::string_view(reinterpret_cast<const char*>(feed.data()), held));
    if (!encoding.ok()) return encoding.error();
    g_stream s(g_stream::file, *encoding, this, feed, 7);
    return read_stream(s, *encoding);
}

ZVResult<std::vector<GAtom*>> ZVStore::read_stream(g_stream& s, g_encoding encoding) {
    s.set_mode_bits(g_stream::kRebind);

    std::uint16_t format = 0;
    s << format;
    if (!s.ok() || format == 0 || format > kLastPlausibleFormat)
        return ZVError{kZVInvalid, "The object stream is damaged: its header does not read as " +
                                       std::string(encoding == g_encoding::binary ? "binary" : "text") + "."};
    if (format > kFormatVersion)
        return ZVError{kZVInvalid, "The object stream was written by a newer program (format " +
                                       std::to_string(format) + "; this program reads format " +
                                       std::to_string(kFormatVersion) + ")."};

    // Types: every one must be known, in a version this program can read.
    std::uint32_t typeCount = 0;
    s << typeCount;
    if (s.ok() && !s.holds(std::uint64_t{typeCount} * 4)) s.fail("the type table has an impossible count");
    std::vector<const g_type*> types;
    std::unordered_map<const g_type*, std::uint16_t> versions;
    for (std::uint32_t i = 0; i < typeCount && s.ok(); ++i) {
        std::string lib, name, tag;
        std::uint16_t version = 0;
        s << lib << name << tag << version;
        if (!s.ok()) break;
        const g_type* t = g_type::find(lib, tag);
        if (!t) return ZVError{kZVInvalid, "The object stream holds an unknown type " + lib + ":" + tag + " (" + name + ")."};
        if (version > t->version() || version == 0)
            return ZVError{kZVInvalid, "The object stream holds " + t->class_name() + " in version " + std::to_string(version) +
                                   ", which this program cannot read."};
        types.push_back(t);
        versions[t] = version;
    }
    s.set_stored_versions(&versions);

    std::uint32_t atomCount = 0;
    s << atomCount;
    if (s.ok() && !s.holds(std::uint64_t{atomCount} * 5)) s.fail("the object table has an impossible count");
    std::vector<std::uint32_t> entries;  // type index per atom
    if (s.ok()) entries.reserve(atomCount);
    g_id_map ids;
    if (s.ok()) ids.reserve(atomCount);
    std::vector<std::uint8_t> concrete(types.size(), 0);  // 1 concrete, 2 abstract
    const std::uint64_t firstSerial = nextSerial_ + 1;
    for (std::uint32_t i = 0; i < atomCount && s.ok(); ++i) {
        std::uint32_t ti = 0;
        std::uint64_t id = 0;
        s << ti << id;
        if (!s.ok()) break;
        if (ti >= types.size()) return ZVError{kZVInvalid, "The object stream names a type that it does not list."};
        if (id == 0) return ZVError{kZVInvalid, "The object stream names one object twice."};
        if (!concrete[ti]) concrete[ti] = types[ti]->construct() ? 1 : 2;
        if (concrete[ti] == 2)
            return ZVError{kZVInvalid, "The object stream holds an object of the abstract type " + types[ti]->class_name() + "."};
        ids.add(id, firstSerial + i);
        entries.push_back(ti);
    }
    if (!s.ok()) return ZVError{kZVInvalid, "The object stream is damaged: " + s.error() + "."};
    if (!ids.finish()) return ZVError{kZVInvalid, "The object stream names one object twice."};
    // A type whose stored version (or a base's) is older than today's is converted.
    std::vector<bool> old(types.size(), false);
    for (std::size_t ti = 0; ti < types.size(); ++ti)
        for (const g_type* t = types[ti]; t; t = t->base())
            if (auto v = versions.find(t); v != versions.end() && v->second != t->version()) old[ti] = true;

    // Build into the store's table; a fault destroys everything made since firstSerial.
    std::vector<GAtom*> made;
    std::string failure;
    {
        zv::detail::ZVFlagScope reading(reading_);
        made.reserve(entries.size());
        zv::PreferHugePages(made.data(), made.capacity() * sizeof(GAtom*));
        // Room for the atoms read and as many again for the nodes that containers make while
        // reading: the table then never moves during a read. Room not used stays untouched.
        // Growth stays geometric, so many small reads into a large store do not each move it.
        if (const std::size_t room = atoms_.size() + 2 * entries.size(); room > atoms_.capacity()) {
            atoms_.reserve(std::max(room, 2 * atoms_.capacity()));
            zv::PreferHugePages(atoms_.data(), atoms_.capacity() * sizeof(AtomSlot));
        }
        try {
            for (std::uint32_t ti : entries) made.push_back(adopt(types[ti]->construct()));
            s.set_id_map(&ids, true);
            std::size_t at = 0;
            for (; at < made.size() && s.ok(); ++at) {
                if (old[entries[at]]) made[at]->pre_old_to_new(s);
                made[at]->stream(s);
                s.end_record();
            }
            if (!s.ok() && at > 0) {
                // Name the object whose record failed, by the id the stream gave it.
                const GAtom* a = made[at - 1];
                failure = "The object stream is damaged in object " +
                          std::to_string(ids.stored_id(a->serial_)) + " (" + a->type().class_name() +
                          "): " + s.error() + ".";
            } else {
                if (s.ok() && !s.at_end()) s.fail("there is data after the last object");
                if (!s.ok()) failure = "The object stream is damaged: " + s.error() + ".";
            }
            if (failure.empty()) DropTransient(firstSerial, made);
            if (failure.empty()) {
                // Nodes that containers made while reading are part of the result too (adopt
                // bound them).
                for (std::uint64_t serial = firstSerial; serial <= nextSerial_; ++serial)
                    if (GAtom* a = atom(serial)) a->initialize();
                for (std::size_t i = 0; i < made.size(); ++i)
                    if (made[i] && old[entries[i]]) made[i]->post_old_to_new();
            }
        } catch (const std::bad_alloc&) {
            failure = "Insufficient Memory";
        } catch (const g_error& e) {
            failure = e.what();
        } catch (const std::exception& e) {
            failure = std::string("The object stream could not be read: ") + e.what() + ".";
        } catch (...) {
            failure = "The object stream could not be read: an unknown error.";
        }
        if (!failure.empty()) {
            for (std::uint64_t serial = nextSerial_; serial >= firstSerial; --serial) {
                if (GAtom* a = atom(serial)) g_ptr_for_each([](g_ptr_base& p) { p.bind(nullptr); }).scan(*a);
            }
            for (std::uint64_t serial = firstSerial; serial <= nextSerial_; ++serial) {
                atomSteps_.erase(serial);
                if (GAtom* a = atom(serial)) {
                    if (!a->ghost_) --liveCount_;
                    DropCallbacks(a);
                }
            }
            DestroyAbove(firstSerial - 1);
            nextSerial_ = firstSerial - 1;
        }
    }
    if (!failure.empty()) return ZVError{kZVInvalid, failure};
    made.erase(std::remove(made.begin(), made.end(), nullptr), made.end());
    if (records())
        for (std::uint64_t serial = firstSerial; serial <= nextSerial_; ++serial)
            if (GAtom* a = atom(serial)) RecordCreated(a);
    return made;
}

void ZVStore::DropTransient(std::uint64_t firstSerial, std::vector<GAtom*>& made) {
    // The records of transient types, and what they own, go; every other pointer to them is nulled.
    std::vector<GAtom*> dropped;
    std::vector<bool> drop(nextSerial_ - firstSerial + 1, false);
    auto mark = [&](GAtom* a) {
        if (a && a->store_ == this && a->serial_ >= firstSerial && !drop[a->serial_ - firstSerial]) {
            drop[a->serial_ - firstSerial] = true;
            dropped.push_back(a);
        }
    };
    for (GAtom* a : made)
        if (a->type().is_transient()) mark(a);
    if (dropped.empty()) return;
    for (std::size_t i = 0; i < dropped.size(); ++i)
        g_ptr_for_each(
            [&](g_ptr_base& p) {
                if (p.owns_target()) mark(p.get());
            },
            g_stream::undo, true)
            .scan(*dropped[i]);
    for (std::uint64_t serial = firstSerial; serial <= nextSerial_; ++serial) {
        GAtom* a = atom(serial);
        if (!a || drop[serial - firstSerial]) continue;
        g_ptr_for_each([&](g_ptr_base& p) {
            const GAtom* t = p.get();
            if (t && t->store_ == this && t->serial_ >= firstSerial && drop[t->serial_ - firstSerial]) p.set_raw(0, 0);
        }).scan(*a);
    }
    for (GAtom*& a : made)
        if (drop[a->serial_ - firstSerial]) a = nullptr;
    // What a record owns goes before it, so that no destructor meets a target already gone.
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) Destroy(*it);
}
