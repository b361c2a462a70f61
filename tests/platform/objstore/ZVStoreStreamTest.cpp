#include "ObjStoreTestAtoms.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_experiment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A store with every scalar kind, a text that needs escaping, pointers and an owned atom.
void Fill(ZVStore& store) {
    TNum* a = store.create<TNum>();
    a->value(-0.1);
    a->count(-2147483647 - 1);
    a->name("quote \" backslash \\ line\nbreak, blank");
    TNum* b = store.create<TNum>();
    b->value(1e300);
    TNode* n = store.create<TNode>();
    n->link.set(b);
    n->owned.set(store.create<TNum>());
    n->weight = 5e-324;
    TNode* m = store.create<TNode>();
    m->link.set(n);
}

// The bytes of a stream by hand, for fixtures that today's writer no longer makes.
std::string HandStream(std::uint16_t storedVersion, std::int32_t payload, std::uint64_t id = 7) {
    g_stream s(g_stream::file, g_encoding::binary, nullptr);
    s.buffer() = "ZVOBJ1G";
    std::uint16_t format = 1;
    std::uint32_t types = 2, atoms = 1, typeIndex = 1;
    std::string lib0 = "G", name0 = "GAtom", tag0 = "ATOM", lib1 = "ZV", name1 = "TVersioned", tag1 = "TVER";
    std::uint16_t v0 = 1;
    s << format << types << lib0 << name0 << tag0 << v0 << lib1 << name1 << tag1 << storedVersion;
    s << atoms << typeIndex << id << payload;
    return s.buffer();
}

// An atom whose pointers state their targets' class: one to a number, one to any atom.
class TTyped : public zv_stored<TTyped, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "TTyped", "TTYPED", 1};
    void stream(g_stream& s) override {
        GAtom::stream(s);
        s << number << any;
    }
    g_ptr<TNum> number{2};
    g_ptr<GAtom> any{2};
};

// Two atoms of one layout: a scratch record that lives inside one operation (transient) and a
// stored twin whose names have the same lengths, so that a written stream of the twin turns into
// one holding scratch records by replacing its names.
#define SCRATCH_FIELDS                           \
    void stream(g_stream& s) override {          \
        GAtom::stream(s);                        \
        s << link << owned << weight;            \
    }                                            \
    g_ptr<GAtom> link{2};                        \
    g_ptr<GAtom> owned{1};                       \
    double weight = 0;
class TKeptOne : public zv_stored<TKeptOne, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "TKeptOne", "TKEP", 1};
    SCRATCH_FIELDS
};
class TScratch : public zv_stored<TScratch, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "TScratch", "TSCR", 1, false, true};
    SCRATCH_FIELDS
};
#undef SCRATCH_FIELDS

}  // namespace

TEST(ZVStoreStream, BothEncodingsRoundTripAStore) {
    for (g_encoding e : {g_encoding::binary, g_encoding::text}) {
        SCOPED_TRACE(e == g_encoding::binary ? "binary" : "text");
        ZVStore original;
        Fill(original);
        const std::string bytes = original.write(e);
        EXPECT_EQ(bytes[6], e == g_encoding::binary ? 'G' : 'T');
        ZVStore copy;
        auto read = copy.read(bytes);
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(read->size(), 5u);
        EXPECT_EQ(copy.write(e), bytes);
        EXPECT_EQ(copy.write(g_encoding::binary), original.write(g_encoding::binary));
    }
}

TEST(ZVStoreStream, ReadAtomsAreRecordedAsOneUndoableChange) {
    ZVStore original;
    Fill(original);
    ZVStore store;
    ASSERT_TRUE(store.read(original.write(g_encoding::binary)).ok());
    EXPECT_EQ(store.live_count(), 5u);
    EXPECT_TRUE(store.undo());
    EXPECT_EQ(store.live_count(), 0u);
}

TEST(ZVStoreStream, OlderVersionIsReadThroughTheConversionHooks) {
    ZVStore store;
    auto read = store.read(HandStream(1, 84));
    ASSERT_TRUE(read.ok()) << read.error().message;
    auto* v = dynamic_cast<TVersioned*>(read->front());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->preCalls, 1);
    EXPECT_EQ(v->value, 42.0);
    EXPECT_EQ(v->count, -1);
}

// A refused stream is refused whole: the store is left exactly as it was.
TEST(ZVStoreStream, DamagedStreamsAreRefusedAndLeaveNothingBehind) {
    ZVStore source;
    Fill(source);
    const std::string good = source.write(g_encoding::binary);
    std::string newer = HandStream(3, 1);
    std::string missingPointer = good;
    {
        // The last atom (a node: link, owned, weight) links to id 3; make it an id not in the stream.
        const std::size_t at = missingPointer.size() - 3 * 8;
        missingPointer[at] = 99;
    }
    std::string hugeCount = good;
    hugeCount[7 + 2] = '\xff';  // the type count
    hugeCount[7 + 3] = '\xff';
    std::string unknownTag = good;
    unknownTag.replace(unknownTag.find("TNUM"), 4, "TNUX");
    struct Case {
        const char* what;
        std::string bytes;
        const char* words;
    } cases[] = {
        {"empty", "", "not an object stream"},
        {"wrong tag", "XXOBJ1G" + good.substr(7), "not an object stream"},
        {"unknown type", unknownTag, "unknown type"},
        {"newer type version", newer, "cannot read"},
        {"impossible count", hugeCount, "impossible count"},
        {"pointer to a missing object", missingPointer, "not in it"},
        {"trailing bytes", good + "x", "after the last object"},
        {"one object twice", HandStream(2, 1, 0), "twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStore store;
        TNum* before = store.create<TNum>();
        const std::string image = store.write(g_encoding::binary);
        auto read = store.read(c.bytes);
        ASSERT_FALSE(read.ok());
        EXPECT_NE(read.error().message.find(c.words), std::string::npos) << read.error().message;
        EXPECT_EQ(store.write(g_encoding::binary), image);
        EXPECT_EQ(store.live_count(), 1u);
        EXPECT_EQ(store.create<TNum>()->serial(), before->serial() + 1);  // no serial was used up
    }
}

TEST(ZVStoreStream, EveryTruncationIsRefused) {
    ZVStore source;
    Fill(source);
    for (g_encoding e : {g_encoding::binary, g_encoding::text}) {
        const std::string good = source.write(e);
        for (std::size_t n = 0; n + 1 < good.size(); ++n) {
            ZVStore store;
            // A text stream cut inside trailing blanks or a final number may still parse; it
            // must then be a whole store, never half of one.
            auto read = store.read(std::string_view(good).substr(0, n));
            if (read.ok()) {
                EXPECT_EQ(e, g_encoding::text);
                EXPECT_EQ(store.live_count(), 5u);
            } else {
                EXPECT_EQ(store.live_count(), 0u) << "cut at " << n;
            }
        }
    }
}

TEST(ZVStoreStream, RandomCorruptionNeverCrashesOrLeavesHalfAStore) {
    ZVStore source;
    Fill(source);
    const std::string good = source.write(g_encoding::binary);
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::string bad = good;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i) bad[rng() % bad.size()] = static_cast<char>(rng());
        ZVStore store;
        auto read = store.read(bad);
        if (!read.ok()) {
            EXPECT_EQ(store.live_count(), 0u);
        }
    }
}

TEST(ZVStoreStream, DeepCopyLeadsInnerPointersToTheCopies) {
    ZVStore store;
    TNum* outside = store.create<TNum>();
    TNode* a = store.create<TNode>();
    TNode* b = store.create<TNode>();
    TNum* owned = store.create<TNum>();
    owned->value(3);
    a->owned.set(owned);
    a->link.set(b);
    b->link.set(outside);
    b->weight = 2;

    auto copies = g_partial_deep_copy({a, b}, {});
    ASSERT_EQ(copies.size(), 3u);  // a, b and what a owns
    auto* ca = static_cast<TNode*>(copies[0]);
    auto* cb = static_cast<TNode*>(copies[1]);
    EXPECT_EQ(ca->link.get(), cb);
    EXPECT_EQ(cb->link.get(), outside);
    EXPECT_EQ(cb->weight, 2);
    ASSERT_NE(ca->owned.get(), nullptr);
    EXPECT_NE(ca->owned.get(), owned);
    EXPECT_EQ(static_cast<TNum*>(ca->owned.get())->value(), 3);

    // Shared atoms are not copied; pointers to them stay.
    auto partial = g_partial_deep_copy({a, b}, {b});
    ASSERT_EQ(partial.size(), 2u);
    EXPECT_EQ(static_cast<TNode*>(partial[0])->link.get(), b);

    // Copies are ordinary creations: undo takes them back.
    store.note_state();
    const std::size_t live = store.live_count();
    g_deep_copy({a});
    store.note_state();
    store.undo();
    EXPECT_EQ(store.live_count(), live);
}

// An element that its holder owns without an owning pointer (the holder states it) is copied with
// the holder: two copies never share it. One merely referenced stays shared.
TEST(ZVStoreStream, DeepCopyCopiesElementsItsHolderOwnsAndSharesReferencedOnes) {
    ZVStore store;
    TNum* referenced = store.create<TNum>();
    TNum* member = store.create<TNum>();
    member->value(7);
    TNode* owner = store.create<TNode>();
    TSlot* kept = store.create<TSlot>();
    kept->element.set(member);
    TSlot* weak = store.create<TSlot>();
    weak->element.set(referenced);
    weak->holderOwns = false;
    auto* bag = store.create<TNode>();
    owner->owned.set(kept);
    owner->link.set(bag);
    bag->owned.set(weak);

    for (bool gatherWeak : {false, true}) {
        SCOPED_TRACE(gatherWeak ? "scan gathering weak links" : "plain scan");
        const std::vector<GAtom*> scanned = g_scan_down({owner}, gatherWeak);
        EXPECT_NE(std::find(scanned.begin(), scanned.end(), member), scanned.end());
        const std::vector<GAtom*> copies = g_deep_copy(scanned);
        auto* copy = static_cast<TNode*>(copies.front());
        auto* slot = static_cast<TSlot*>(copy->owned.get());
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot, kept);
        ASSERT_NE(slot->element.get(), nullptr);
        EXPECT_NE(slot->element.get(), member) << "the copy owns an element of its own";
        EXPECT_EQ(static_cast<TNum*>(slot->element.get())->value(), 7);
        EXPECT_EQ(kept->element.get(), member) << "the original keeps its own";
        EXPECT_EQ(copy->link.get(), bag) << "a referenced atom is not copied";
        EXPECT_EQ(weak->element.get(), referenced);
    }
}

// Copies keep the serial order of their originals within a store, whatever the scan order, so that
// what is ordered by its elements' serials stays ordered in the copy.
TEST(ZVStoreStream, DeepCopiesKeepTheirOriginalsSerialOrder) {
    ZVStore store;
    std::vector<TNum*> nums;
    for (int i = 0; i < 6; ++i) nums.push_back(store.create<TNum>());
    // Listed against serial order: 5, 2, 4, 0, 3, 1.
    const std::vector<GAtom*> atoms{nums[5], nums[2], nums[4], nums[0], nums[3], nums[1]};
    const std::vector<GAtom*> copies = g_deep_copy(atoms);
    ASSERT_EQ(copies.size(), atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i)
        for (std::size_t j = 0; j < atoms.size(); ++j)
            EXPECT_EQ(atoms[i]->serial() < atoms[j]->serial(), copies[i]->serial() < copies[j]->serial())
                << i << " " << j;
}

// Each scalar of the binary form at its own width, least significant byte first, for both
// stream kinds, and read back as written; the text form of the same values reads back too.
TEST(ZVStoreStream, BinaryScalarsHaveTheirWidthAndByteOrder) {
    struct Values {
        bool b = false;
        std::uint8_t u8 = 0;
        std::int8_t i8 = 0;
        char c = 0;
        std::uint16_t u16 = 0;
        std::int16_t i16 = 0;
        std::uint32_t u32 = 0;
        std::int32_t i32 = 0;
        std::uint64_t u64 = 0;
        std::int64_t i64 = 0;
        double d = 0;
        void stream(g_stream& s) { s << b << u8 << i8 << c << u16 << i16 << u32 << i32 << u64 << i64 << d; }
    };
    const Values written{true, 0xA1, -2, 'z', 0x0102, -3, 0x01020304, -4, 0x0102030405060708ull,
                         -9223372036854775807ll - 1, 1.5};
    const std::vector<unsigned> expected = {
        0x01, 0xA1, 0xFE, 'z', 0x02, 0x01, 0xFD, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFC, 0xFF, 0xFF, 0xFF,
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F};
    for (const auto& [kind, encoding] : {std::pair(g_stream::file, g_encoding::binary),
                                         std::pair(g_stream::undo, g_encoding::binary),
                                         std::pair(g_stream::file, g_encoding::text)}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << " text " << (encoding == g_encoding::text));
        g_stream out(kind, encoding, nullptr);
        Values w = written;
        w.stream(out);
        const std::string bytes = out.buffer();
        if (encoding == g_encoding::binary) {
            std::vector<unsigned> got;
            for (char ch : bytes) got.push_back(static_cast<unsigned char>(ch));
            EXPECT_EQ(got, expected);
        }
        g_stream in(kind, encoding, nullptr, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                    bytes.size());
        Values r;
        r.stream(in);
        ASSERT_TRUE(in.ok()) << in.error();
        EXPECT_TRUE(in.at_end());
        EXPECT_EQ(r.b, written.b);
        EXPECT_EQ(r.u8, written.u8);
        EXPECT_EQ(r.i8, written.i8);
        EXPECT_EQ(r.c, written.c);
        EXPECT_EQ(r.u16, written.u16);
        EXPECT_EQ(r.i16, written.i16);
        EXPECT_EQ(r.u32, written.u32);
        EXPECT_EQ(r.i32, written.i32);
        EXPECT_EQ(r.u64, written.u64);
        EXPECT_EQ(r.i64, written.i64);
        EXPECT_EQ(r.d, written.d);
    }
}

// Every 64-bit value the text form writes reads back; one past the largest is refused.
TEST(ZVStoreStream, TextFormReadsBackEvery64BitValue) {
    const std::uint64_t values[] = {0,
                                    1,
                                    18446744073709551609ull,
                                    18446744073709551610ull,
                                    18446744073709551614ull,
                                    18446744073709551615ull};
    for (std::uint64_t v : values) {
        SCOPED_TRACE(v);
        g_stream out(g_stream::file, g_encoding::text, nullptr);
        std::uint64_t w = v;
        out << w;
        const std::string text = out.buffer();
        g_stream in(g_stream::file, g_encoding::text, nullptr,
                    reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        std::uint64_t r = 7;
        in << r;
        EXPECT_TRUE(in.ok()) << in.error();
        EXPECT_EQ(r, v);
    }
    for (const char* text : {"18446744073709551616", "18446744073709551620", "99999999999999999999", "1x"}) {
        SCOPED_TRACE(text);
        g_stream in(g_stream::file, g_encoding::text, nullptr, reinterpret_cast<const std::uint8_t*>(text),
                    std::strlen(text));
        std::uint64_t r = 7;
        in << r;
        EXPECT_FALSE(in.ok());
    }
}

// The seventh byte of the header names the encoding: an unknown one is refused as such, and only
// a stream that reads as a later format is called the work of a newer program.
TEST(ZVStoreStream, TheHeaderNamesTheEncodingAndTheFormatTruthfully) {
    ZVStore source;
    Fill(source);
    const std::string binary = source.write(g_encoding::binary);
    const std::string text = source.write(g_encoding::text);
    auto with = [](std::string s, std::size_t at, std::string_view bytes) {
        return s.replace(at, bytes.size(), bytes);
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;  // part of the message
        const char* never;
    };
    const Case cases[] = {
        {"unknown encoding mark", with(binary, 6, "X"), "encoding", "newer"},
        {"lower-case mark", with(text, 6, "t"), "encoding", "newer"},
        {"text marked as binary", with(text, 6, "G"), "damaged", "newer"},
        {"binary marked as text", with(binary, 6, "T"), "damaged", "newer"},
        {"binary of a later format", with(binary, 7, std::string("\x02\x00", 2)), "newer program", "damaged"},
        {"text of a later format", with(text, 8, "2"), "newer program", "damaged"},
        {"binary of format 0", with(binary, 7, std::string("\x00\x00", 2)), "damaged", "newer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStore store;
        auto result = store.read(c.bytes);
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().message.find(c.says), std::string::npos) << result.error().message;
        EXPECT_EQ(result.error().message.find(c.never), std::string::npos) << result.error().message;
        EXPECT_EQ(store.live_count(), 0u);
    }
    ZVStore store;
    EXPECT_TRUE(store.read(text).ok());
    EXPECT_TRUE(store.read(binary).ok());
}

// A file cannot make a pointer reach an atom of a class its holder does not expect: the read is
// refused, naming the holder and the target, and leaves the store as it was.
TEST(ZVStoreStream, PointerToAnAtomOfAnotherClassIsRefused) {
    g_register_types<TTyped>();
    for (g_encoding e : {g_encoding::binary, g_encoding::text}) {
        SCOPED_TRACE(e == g_encoding::binary ? "binary" : "text");
        ZVStore source;
        TTyped* typed = source.create<TTyped>();
        TNum* number = source.create<TNum>();
        TNode* node = source.create<TNode>();
        typed->number.set(number);
        typed->any.set(node);
        {
            ZVStore store;
            auto read = store.read(source.write(e));
            ASSERT_TRUE(read.ok()) << read.error().message;
            auto* back = dynamic_cast<TTyped*>(read->front());
            ASSERT_NE(back, nullptr);
            EXPECT_NE(dynamic_cast<TNum*>(back->number.get()), nullptr);
        }
        // What damage to the stored id would make: the number pointer reaching the node.
        typed->number.set_raw(node);
        ZVStore store;
        TNum* before = store.create<TNum>();
        auto read = store.read(source.write(e));
        ASSERT_FALSE(read.ok());
        EXPECT_NE(read.error().message.find("TTyped"), std::string::npos) << read.error().message;
        EXPECT_NE(read.error().message.find("a TNode, where a TNum belongs"), std::string::npos)
            << read.error().message;
        EXPECT_EQ(store.live_count(), 1u);
        EXPECT_EQ(store.create<TNum>()->serial(), before->serial() + 1);
    }
}

namespace {

// Bytes that arrive only as far as the reader asks: the room holds garbage beyond them, so a
// reader that looked past what it waited for would read something else than the stream.
class Trickle : public g_byte_feed {
public:
    explicit Trickle(std::string_view bytes) : bytes_(bytes), room_(bytes.size(), '\xA5') {}
    std::size_t wait_for(std::size_t end) override {
        const std::size_t now = std::min(end, bytes_.size());
        for (; arrived_ < now; ++arrived_) room_[arrived_] = bytes_[arrived_];
        return arrived_;
    }
    const std::uint8_t* data() const override { return reinterpret_cast<const std::uint8_t*>(room_.data()); }

private:
    std::string_view bytes_;
    std::string room_;
    std::size_t arrived_ = 0;
};

}  // namespace

// A stream read while its bytes arrive reads exactly as the whole: the same atoms from both
// encodings, and the same refusal, word for word, of damaged, cut and scrambled streams (the
// checks of stored counts among them, which must not take bytes still to come for missing ones).
TEST(ZVStoreStream, AStreamReadWhileItArrivesReadsAsTheWhole) {
    ZVStore source;
    Fill(source);
    TBag* bag = source.create<TBag>();
    TNode* node = source.create<TNode>();
    for (int i = 0; i < 5; ++i) {
        TNum* n = source.create<TNum>();
        n->value(i);
        bag->set.insert(n);
        bag->list.push_back(n);
        bag->map.insert(n, source.create<TNum>());
        node->members.insert(n);
    }
    node->parts.insert(source.create<TNum>());
    const std::string binary = source.write(g_encoding::binary);

    std::vector<std::string> streams = {binary, source.write(g_encoding::text), "", "ZVOB", "ZVOBJ1",
                                        binary + "x", HandStream(1, 84), HandStream(3, 1), HandStream(2, 1, 0)};
    std::string hugeCount = binary;
    hugeCount[7 + 2] = '\xff';
    streams.push_back(hugeCount);
    for (std::size_t n = 7; n < binary.size(); n += 3) streams.push_back(binary.substr(0, n));
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        std::string bad = binary;
        for (int i = 0; i < 1 + static_cast<int>(rng() % 3); ++i) bad[rng() % bad.size()] = static_cast<char>(rng());
        streams.push_back(std::move(bad));
    }
    for (const std::string& bytes : streams) {
        SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 16)) + ", " + std::to_string(bytes.size()) + " bytes");
        ZVStore whole;
        auto expected = whole.read(bytes);
        ZVStore fed;
        Trickle arriving(bytes);
        auto got = fed.read(arriving);
        ASSERT_EQ(got.ok(), expected.ok()) << (got.ok() ? expected.error().message : got.error().message);
        if (!got.ok()) {
            EXPECT_EQ(got.error().message, expected.error().message);
            EXPECT_EQ(fed.live_count(), 0u);
            continue;
        }
        EXPECT_EQ(got->size(), expected->size());
        EXPECT_EQ(fed.live_count(), whole.live_count());
        EXPECT_EQ(fed.write(g_encoding::binary), whole.write(g_encoding::binary));
    }
}

// Scratch records are never written: a holder's pointer to one is written as null.
TEST(ZVStoreStream, TransientAtomsAreNeverWritten) {
    g_register_types<TTyped, TKeptOne, TScratch>();
    for (g_encoding e : {g_encoding::binary, g_encoding::text}) {
        SCOPED_TRACE(e == g_encoding::binary ? "binary" : "text");
        ZVStore source;
        TNum* number = source.create<TNum>();
        number->value(3.5);
        TScratch* scratch = source.create<TScratch>();
        scratch->link.set(number);
        TTyped* typed = source.create<TTyped>();
        typed->number.set(number);
        typed->any.set(scratch);
        const std::string bytes = source.write(e);
        EXPECT_EQ(bytes.find("TScratch"), std::string::npos);
        ZVStore store;
        auto read = store.read(bytes);
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(read->size(), 2u);
        EXPECT_EQ(store.live_atoms().size(), 2u);
        for (GAtom* a : *read)
            if (auto* back = dynamic_cast<TTyped*>(a)) {
                EXPECT_EQ(back->any.get(), nullptr);
                ASSERT_NE(back->number.get(), nullptr);
                EXPECT_EQ(static_cast<TNum*>(back->number.get())->value(), 3.5);
            }
    }
}

// A file that holds scratch records all the same (one chained to another, one owning a number)
// reads: the records and what they own are dropped, pointers to them read as null, and the rest
// of the file arrives whole.
TEST(ZVStoreStream, TransientRecordsInAFileAreDropped) {
    g_register_types<TTyped, TKeptOne, TScratch>();
    for (g_encoding e : {g_encoding::binary, g_encoding::text}) {
        SCOPED_TRACE(e == g_encoding::binary ? "binary" : "text");
        ZVStore source;
        TNum* number = source.create<TNum>();
        number->value(-7.25);
        TKeptOne* first = source.create<TKeptOne>();
        first->link.set(number);
        first->owned.set(source.create<TNum>());
        TKeptOne* second = source.create<TKeptOne>();
        second->link.set(first);
        TTyped* typed = source.create<TTyped>();
        typed->number.set(number);
        typed->any.set(second);
        std::string bytes = source.write(e);
        for (auto [from, to] : {std::pair{"TKeptOne", "TScratch"}, std::pair{"TKEP", "TSCR"}}) {
            const std::size_t at = bytes.find(from);
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, std::strlen(from), to);
        }
        ZVStore store;
        TNum* before = store.create<TNum>();
        auto read = store.read(bytes);
        ASSERT_TRUE(read.ok()) << read.error().message;
        ASSERT_EQ(read->size(), 2u);
        for (GAtom* a : *read) EXPECT_FALSE(a->type().is_transient());
        EXPECT_EQ(store.live_atoms().size(), 3u);  // `before`, the number and the holder
        EXPECT_EQ(store.live_atoms().front(), before);
        TTyped* back = nullptr;
        for (GAtom* a : *read)
            if (auto* t = dynamic_cast<TTyped*>(a)) back = t;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->any.get(), nullptr);
        ASSERT_NE(back->number.get(), nullptr);
        EXPECT_EQ(static_cast<TNum*>(back->number.get())->value(), -7.25);
        // Written again, nothing of the scratch records comes back.
        const std::string again = store.write(e);
        EXPECT_EQ(again.find("TScratch"), std::string::npos);
    }
}
