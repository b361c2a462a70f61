#include "platform/storage/OLECompressFile.h"
#include "platform/storage/ZVCompoundFile.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStorageError.h"

#include "StorageTestTools.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <zlib.h>

namespace {

// Stream-like content: records of ids, coordinates and names, so that it compresses as real
// object streams do.
std::vector<uint8_t> Records(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> v;
    v.reserve(n);
    const char* names[] = {"ZVLine", "ZVArc", "ZVLevel", "ZVText"};
    while (v.size() < n) {
        uint32_t id = gen() % 5000;
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(id >> (8 * i)));
        for (const char* c = names[gen() % 4]; *c; ++c) v.push_back(static_cast<uint8_t>(*c));
        double x = static_cast<double>(gen() % 1000) / 8.0;
        const auto* p = reinterpret_cast<const uint8_t*>(&x);
        v.insert(v.end(), p, p + 8);
    }
    v.resize(n);
    return v;
}

std::vector<uint8_t> Member(const std::vector<uint8_t>& data) {
    // A gzip member as zlib's own gzip wrapper writes it (header with a system byte of 3).
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&s, data.size()) + 32);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

void Store(ZVStorage& storage, const std::string& name, const std::vector<uint8_t>& bytes) {
    storage.CreateStream(name).value()->bytes = bytes;
}

ZVResult<std::vector<uint8_t>> ReadCompressed(ZVStorage& storage, const std::string& name) {
    OLECompressFile f;
    if (ZVStatus opened = f.OpenStream(storage, name, ZVStreamFile::Mode::Read, true); !opened)
        return opened.error();
    std::vector<uint8_t> out;
    uint8_t chunk[1000];
    for (;;) {
        auto got = f.Read(chunk, sizeof chunk);
        if (!got) return got.error();
        if (got.value() == 0) break;
        out.insert(out.end(), chunk, chunk + got.value());
    }
    return out;
}

uint32_t Le32(const std::vector<uint8_t>& v, size_t at) {
    return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}

}  // namespace

TEST(OLECompressFile, WritesGzipWithTheFixedHeaderAndTrailerThatOtherReadersAccept) {
    ZVStorage storage;
    const std::vector<uint8_t> big = Records(200000, 1);
    std::vector<uint8_t> all;
    {
        OLECompressFile f;
        ASSERT_TRUE(f.CreateStream(storage, "Database", true).ok());
        // Three bytes wait in the buffer, 600 go to the layer behind them, then many small writes.
        const std::vector<uint8_t> three{'a', 'b', 'c'};
        const std::vector<uint8_t> six(600, 'x');
        for (const auto* part : {&three, &six}) {
            ASSERT_TRUE(f.Write(part->data(), part->size()).ok());
            all.insert(all.end(), part->begin(), part->end());
        }
        for (size_t at = 0; at < big.size(); at += 13) {
            size_t n = std::min<size_t>(13, big.size() - at);
            ASSERT_TRUE(f.Write(big.data() + at, n).ok());
        }
        all.insert(all.end(), big.begin(), big.end());
        EXPECT_EQ(f.GetPosition(), all.size());
        ASSERT_TRUE(f.Close().ok());
    }
    const std::vector<uint8_t>& raw = storage.FindStream("Database")->bytes;
    const std::vector<uint8_t> header{0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x0B};
    ASSERT_GT(raw.size(), 18u);
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + 10), header);
    EXPECT_EQ(Le32(raw, raw.size() - 8), crc32(0, all.data(), static_cast<uInt>(all.size())));
    EXPECT_EQ(Le32(raw, raw.size() - 4), all.size());
    EXPECT_LT(raw.size(), all.size() / 2);

    auto back = ReadCompressed(storage, "Database");
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back.value(), all);

    // Saved into a design file, the stream is taken out by olefile and unpacked by Python's gzip.
    if (!storagetest::HavePythonModule("olefile")) GTEST_SKIP() << "python3-olefile is not installed";
    ZVScratchFolder dir;
    auto file = ZVCompoundFile::CreateTemporary();
    auto part = file->Root().OpenStorage("Part 1", true).value();
    ASSERT_TRUE(part->AddStream("Database", storage.FindStream("Database")).ok());
    ASSERT_TRUE(file->SaveAs(dir / "a.zvd").ok());
    ZVScratchFolder::WriteBytes(dir / "db.bin", all);
    auto same = storagetest::Python(
        "import gzip, olefile, sys\n"
        "packed = olefile.OleFileIO(sys.argv[1]).openstream('Part 1/Database').read()\n"
        "print(gzip.decompress(packed) == open(sys.argv[2], 'rb').read())",
        {dir / "a.zvd", dir / "db.bin"});
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(*same, "True\n");
}

TEST(OLECompressFile, ReadsEveryFormAStoredStreamMayTake) {
    const std::vector<uint8_t> a = Records(40000, 2);
    const std::vector<uint8_t> b = Records(3000, 3);
    std::vector<uint8_t> ab = a;
    ab.insert(ab.end(), b.begin(), b.end());
    std::vector<uint8_t> twoMembers = Member(a);
    auto mb = Member(b);
    twoMembers.insert(twoMembers.end(), mb.begin(), mb.end());
    // Header with every optional field: extra data, a name, a comment and a header CRC.
    std::vector<uint8_t> allFields{0x1F, 0x8B, 8,   0x1E, 0,   0, 0,   0, 0,    3,   3,
                                   0,    'x',  'y', 'z',  'n', 0, 'c', 0, 0x12, 0x34};
    auto plain = Member(b);
    allFields.insert(allFields.end(), plain.begin() + 10, plain.end());
    std::vector<uint8_t> trailing = Member(b);
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});

    struct Case {
        const char* what;
        std::vector<uint8_t> stored;
        std::vector<uint8_t> want;
    };
    const Case cases[] = {
        {"stored without compression", a, a},
        {"two members one after the other", twoMembers, ab},
        {"all optional header fields", allFields, b},
        {"foreign bytes after the last member", trailing, b},
        {"empty stream", {}, {}},
        {"one byte, not gzip", {0x1F}, {0x1F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStorage storage;
        Store(storage, "S", c.stored);
        auto got = ReadCompressed(storage, "S");
        ASSERT_TRUE(got.ok()) << got.error().message;
        EXPECT_EQ(got.value(), c.want);
    }
}

TEST(OLECompressFile, DamagedStreamsAreErrorsNamingTheStreamNotShortData) {
    const std::vector<uint8_t> data = Records(50000, 4);
    const std::vector<uint8_t> good = Member(data);
    auto changed = [&](size_t at, uint8_t value) {
        auto v = good;
        v[at] = value;
        return v;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> stored;
    };
    const Case cases[] = {
        {"cut inside the deflate data", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"cut inside the trailer", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"wrong CRC", changed(good.size() - 8, static_cast<uint8_t>(good[good.size() - 8] ^ 1))},
        {"wrong length", changed(good.size() - 4, static_cast<uint8_t>(good[good.size() - 4] ^ 1))},
        {"method other than deflate", changed(2, 7)},
        {"reserved flag bits", changed(3, 0x20)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"corrupt deflate data",
         [&] {
             auto v = good;
             for (size_t i = 10; i < 40; ++i) v[i] = 0xFF;
             return v;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStorage storage;
        Store(storage, "Database", c.stored);
        auto got = ReadCompressed(storage, "Database");
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error().code, zvstg::kDataError);
        EXPECT_NE(got.error().message.find("Database"), std::string::npos) << got.error().message;
    }
}

TEST(OLECompressFile, SeeksInUncompressedPositions) {
    ZVStorage storage;
    const std::vector<uint8_t> data = Records(100000, 5);
    {
        OLECompressFile f;
        ASSERT_TRUE(f.CreateStream(storage, "S", true).ok());
        ASSERT_TRUE(f.Write(data.data(), 1000).ok());
        // A writer only moves forward, filling the gap with zeros.
        EXPECT_FALSE(f.Seek(500, ZVSeekFrom::Begin).ok());
        EXPECT_FALSE(f.Seek(0, ZVSeekFrom::End).ok());
        ASSERT_EQ(f.Seek(24, ZVSeekFrom::Current).value(), 1024u);
        ASSERT_TRUE(f.Write(data.data() + 1024, data.size() - 1024).ok());
        ASSERT_TRUE(f.Close().ok());
    }
    std::vector<uint8_t> want = data;
    std::fill(want.begin() + 1000, want.begin() + 1024, 0);

    OLECompressFile f;
    ASSERT_TRUE(f.OpenStream(storage, "S", ZVStreamFile::Mode::Read, true).ok());
    uint8_t buf[64];
    ASSERT_EQ(f.Seek(90000, ZVSeekFrom::Begin).value(), 90000u);
    ASSERT_EQ(f.Read(buf, 64).value(), 64u);
    EXPECT_TRUE(std::equal(buf, buf + 64, want.begin() + 90000));
    // Backward: rewinds to the start of the data and inflates forward again.
    ASSERT_EQ(f.Seek(-80000, ZVSeekFrom::Current).value(), 10064u);
    ASSERT_EQ(f.Read(buf, 64).value(), 64u);
    EXPECT_TRUE(std::equal(buf, buf + 64, want.begin() + 10064));
    ASSERT_EQ(f.Seek(990, ZVSeekFrom::Begin).value(), 990u);
    ASSERT_EQ(f.Read(buf, 40).value(), 40u);
    EXPECT_TRUE(std::equal(buf, buf + 40, want.begin() + 990));
    EXPECT_FALSE(f.Seek(-1, ZVSeekFrom::Begin).ok());
    EXPECT_FALSE(f.Seek(0, ZVSeekFrom::End).ok());
}

TEST(OLECompressFile, CompressionOffOrSwitchedOffActsOnTheStreamItself) {
    ZVStorage storage;
    {
        OLECompressFile f;
        ASSERT_TRUE(f.CreateStream(storage, "Raw", false).ok());
        EXPECT_FALSE(f.IsCompressed());
        ASSERT_TRUE(f.Write("plain", 5).ok());
    }
    EXPECT_EQ(storage.FindStream("Raw")->bytes, storagetest::Bytes("plain"));

    // A reader that finds uncompressed data switches the layer off and starts again at byte 0.
    Store(storage, "Sol7",
          storagetest::Bytes("\x1F"
                             "body"));
    OLECompressFile f;
    ASSERT_TRUE(f.OpenStream(storage, "Sol7", ZVStreamFile::Mode::Read, true).ok());
    uint8_t c = 0;
    ASSERT_EQ(f.Read(&c, 1).value(), 1u);
    ASSERT_TRUE(f.DisableCompression(true).ok());
    EXPECT_FALSE(f.IsCompressed());
    ASSERT_EQ(f.Read(&c, 1).value(), 1u);
    EXPECT_EQ(c, 0x1F);
}

TEST(zv_gz_stream, RefusesModesAndOperationsThatDoNotFit) {
    ZVStorage storage;
    ZVStreamFile f;
    ASSERT_TRUE(f.CreateStream(storage, "S").ok());
    EXPECT_EQ(zv_gz_stream::Open(&f, "b9"), nullptr);
    EXPECT_EQ(zv_gz_stream::Open(nullptr, "wb"), nullptr);
    auto w = zv_gz_stream::Open(&f, "wb3");
    ASSERT_NE(w, nullptr);
    char line[8];
    EXPECT_EQ(w->Read(line, 4), Z_STREAM_ERROR);
    EXPECT_EQ(w->Puts("one\ntwo\n"), 8);
    ASSERT_EQ(w->Close(), Z_OK);

    ZVStreamFile r;
    ASSERT_TRUE(r.OpenStream(storage, "S", ZVStreamFile::Mode::Read).ok());
    auto g = zv_gz_stream::Open(&r, "rb");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Write("x", 1), 0);
    ASSERT_NE(g->Gets(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "one\n");
    ASSERT_NE(g->Gets(line, 3), nullptr);
    EXPECT_STREQ(line, "tw");
    EXPECT_EQ(g->Getc(), 'o');
    EXPECT_EQ(g->Getc(), '\n');
    EXPECT_EQ(g->Getc(), -1);
    EXPECT_TRUE(g->Eof());
}

// A few kilobytes of deflate data can unpack to gigabytes; reading a whole stream stops at a limit.
TEST(OLECompressFile, ReadToEndStopsAtItsLimit) {
    ZVStorage storage;
    {
        OLECompressFile f;
        ASSERT_TRUE(f.CreateStream(storage, "Database", true).ok());
        const std::vector<uint8_t> zeros(1 << 20, 0);
        for (int i = 0; i < 8; ++i) ASSERT_TRUE(f.Write(zeros.data(), zeros.size()).ok());
    }
    EXPECT_LT(storage.FindStream("Database")->bytes.size(), 65536u);

    OLECompressFile f;
    ASSERT_TRUE(f.OpenStream(storage, "Database", ZVStreamFile::Mode::Read, true).ok());
    auto capped = f.ReadToEnd(1 << 20);
    ASSERT_FALSE(capped.ok());
    EXPECT_EQ(capped.error().code, zvstg::kDataError);
    EXPECT_NE(capped.error().message.find("Database"), std::string::npos);

    ASSERT_TRUE(f.Seek(0, ZVSeekFrom::Begin).ok());
    auto all = f.ReadToEnd(8 << 20);
    ASSERT_TRUE(all.ok()) << all.error().message;
    EXPECT_EQ(all.value(), std::string(8 << 20, '\0'));
}

namespace {

// What a sequential read to the end gives: the bytes, or the failure's code and text.
struct WholeRead {
    bool ok = false;
    std::string bytes;
    int code = 0;
    std::string message;
};

WholeRead ReadToEndOnce(ZVStorage& storage, uint64_t limit) {
    OLECompressFile f;
    EXPECT_TRUE(f.OpenStream(storage, "Database", ZVStreamFile::Mode::Read, true).ok());
    auto got = f.ReadToEnd(limit);
    if (!got.ok()) return {false, {}, got.error().code, got.error().message};
    return {true, got.value(), 0, {}};
}

// The same read on its own thread, taken by a reader that asks for `step` more bytes at a time,
// as the store's reader does.
WholeRead ReadAheadOnce(ZVStorage& storage, uint64_t limit, std::size_t step) {
    OLECompressFile f;
    EXPECT_TRUE(f.OpenStream(storage, "Database", ZVStreamFile::Mode::Read, true).ok());
    auto ahead = f.ReadAheadToEnd(limit);
    EXPECT_NE(ahead, nullptr);
    if (!ahead) return {};
    const uint8_t* data = ahead->Data();
    std::size_t held = 0;
    for (;;) {
        const std::size_t now = ahead->WaitFor(held + step);
        EXPECT_GE(now, held) << "arrived bytes never go";
        EXPECT_EQ(ahead->Data(), data) << "the room never moves";
        if (now < held + step) {
            held = now;
            break;
        }
        held = now;
    }
    std::string bytes(reinterpret_cast<const char*>(data), held);
    ZVStatus done = ahead->Finish();
    EXPECT_EQ(ahead->WaitFor(SIZE_MAX), held) << "nothing arrives after the end";
    if (!done.ok()) return {false, {}, done.error().code, done.error().message};
    return {true, std::move(bytes), 0, {}};
}

}  // namespace

// The read on its own thread gives exactly what the sequential read gives: the same bytes from
// every form a stored stream may take, whether the trailer's size is right, short (several
// members) or absent, and the same failure, word for word, for damaged data and for data
// beyond the limit.
TEST(OLECompressFile, ReadAheadGivesWhatReadToEndGives) {
    const std::vector<uint8_t> a = Records(700000, 11);
    const std::vector<uint8_t> b = Records(3000, 12);
    std::vector<uint8_t> twoMembers = Member(a);
    const auto mb = Member(b);
    twoMembers.insert(twoMembers.end(), mb.begin(), mb.end());
    const std::vector<uint8_t> good = Member(a);
    auto changed = [&](size_t at, uint8_t value) {
        auto v = good;
        v[at] = value;
        return v;
    };
    std::vector<uint8_t> corrupt = good;
    for (size_t i = good.size() / 2; i < good.size() / 2 + 40; ++i) corrupt[i] = 0xFF;
    struct Case {
        const char* what;
        std::vector<uint8_t> stored;
        uint64_t limit;
    };
    const uint64_t roomy = 64 << 20;
    const Case cases[] = {
        {"one member", good, roomy},
        {"two members, the trailer states the last one's size", twoMembers, roomy},
        {"stored without compression", a, roomy},
        {"empty stream", {}, roomy},
        {"exactly at the limit", good, a.size()},
        {"one byte beyond the limit", good, a.size() - 1},
        {"far beyond the limit", twoMembers, 100000},
        {"cut inside the deflate data", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), roomy},
        {"wrong CRC", changed(good.size() - 8, static_cast<uint8_t>(good[good.size() - 8] ^ 1)), roomy},
        {"wrong length", changed(good.size() - 4, static_cast<uint8_t>(good[good.size() - 4] ^ 1)), roomy},
        {"corrupt deflate data half way", corrupt, roomy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStorage storage;
        Store(storage, "Database", c.stored);
        const WholeRead whole = ReadToEndOnce(storage, c.limit);
        for (std::size_t step : {std::size_t{1}, std::size_t{4093}, std::size_t{1} << 20}) {
            SCOPED_TRACE(step);
            const WholeRead ahead = ReadAheadOnce(storage, c.limit, step);
            EXPECT_EQ(ahead.ok, whole.ok);
            EXPECT_EQ(ahead.code, whole.code);
            EXPECT_EQ(ahead.message, whole.message);
            EXPECT_TRUE(ahead.bytes == whole.bytes) << ahead.bytes.size() << " bytes instead of " << whole.bytes.size();
        }
    }
}

// A read held to its reader inflates only what the reader asks for plus its reach: data far more
// compressed than the reach reads whole when the reader asks for all of it step by step, and
// data beyond what the reader last asked for plus the reach is refused, naming that bound, once
// the reader has ended or asks for everything at once.
TEST(OLECompressFile, AReadAheadHeldToItsReaderGoesOnlyAsFarAsItIsAsked) {
    ZVStorage storage;
    constexpr std::size_t kTotal = 8 << 20;
    {
        OLECompressFile f;
        ASSERT_TRUE(f.CreateStream(storage, "Database", true).ok());
        const std::vector<uint8_t> zeros(kTotal, 0);
        ASSERT_TRUE(f.Write(zeros.data(), zeros.size()).ok());
    }
    constexpr uint64_t kReach = 1 << 20;
    struct Case {
        const char* what;
        std::size_t step;   // how many more bytes the reader asks for each time
        std::size_t askTo;  // where it stops asking (SIZE_MAX: it asks for all at once at the end)
        bool whole;         // every byte arrives and the read ends well
    };
    const Case cases[] = {
        {"asks for every byte, a little at a time", 4093, kTotal, true},
        {"asks for every byte, a large piece at a time", 3 << 20, kTotal, true},
        {"stops within the reach of the end", 64 << 10, kTotal - kReach + 1, true},
        {"stops short of the end by more than the reach", 64 << 10, kTotal - kReach - 1, false},
        {"asks for all there is at once", 64 << 10, SIZE_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OLECompressFile f;
        ASSERT_TRUE(f.OpenStream(storage, "Database", ZVStreamFile::Mode::Read, true).ok());
        auto ahead = f.ReadAheadToEnd(uint64_t{1} << 30, kReach);
        ASSERT_NE(ahead, nullptr);
        std::size_t asked = 0, held = 0;
        if (c.askTo == SIZE_MAX) {
            held = ahead->WaitFor(SIZE_MAX);
        } else {
            while (asked < c.askTo) {
                asked = std::min(asked + c.step, c.askTo);
                held = ahead->WaitFor(asked);
                ASSERT_GE(held, asked) << "what is asked for arrives";
            }
        }
        const ZVStatus done = ahead->Finish();
        EXPECT_EQ(done.ok(), c.whole) << (done.ok() ? "" : done.error().message);
        if (c.whole) {
            EXPECT_EQ(ahead->WaitFor(kTotal), kTotal);
            EXPECT_EQ(std::count(ahead->Data(), ahead->Data() + kTotal, 0), static_cast<long>(kTotal));
        } else {
            const uint64_t bound = (c.askTo == SIZE_MAX ? 0 : asked) + kReach;
            EXPECT_LE(ahead->WaitFor(SIZE_MAX), bound) << "nothing beyond the reach is held";
            EXPECT_EQ(done.error().code, zvstg::kDataError);
            EXPECT_NE(done.error().message.find("more data than allowed (at most " + std::to_string(bound) +
                                                " bytes)"),
                      std::string::npos)
                << done.error().message;
        }
    }
}

// With a ratio, what the reader has not asked for stays within that many times the compressed
// bytes read: zeros that inflate a thousandfold stop near the floor however far the reach goes,
// and are refused once the reader ends; a reader that asks for every byte still gets all of them.
TEST(OLECompressFile, AReadAheadWithARatioInflatesNoFurtherThanTheRatioBeyondWhatIsAsked) {
    ZVStorage storage;
    constexpr std::size_t kTotal = 64 << 20;
    {
        OLECompressFile f;
        ASSERT_TRUE(f.CreateStream(storage, "Database", true).ok());
        const std::vector<uint8_t> zeros(kTotal, 0);
        ASSERT_TRUE(f.Write(zeros.data(), zeros.size()).ok());
    }
    constexpr uint64_t kReach = 32 << 20, kRatio = 128, kFloor = 1 << 20;
    // The most that arrives beyond the floor before the read looks at the ratio again: one growth
    // of the room, at most half of what is held.
    constexpr uint64_t kMost = kFloor + kFloor / 2 + (256 << 10);
    struct Case {
        const char* what;
        std::size_t askTo;  // where the reader stops asking, a megabyte at a time
        bool whole;
    };
    const Case cases[] = {
        {"the reader asks for nothing", 0, false},
        {"the reader stops early", 512 << 10, false},
        {"the reader asks for every byte", kTotal, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OLECompressFile f;
        ASSERT_TRUE(f.OpenStream(storage, "Database", ZVStreamFile::Mode::Read, true).ok());
        auto ahead = f.ReadAheadToEnd(uint64_t{1} << 30, kReach, kRatio, kFloor);
        ASSERT_NE(ahead, nullptr);
        for (std::size_t asked = 0; asked < c.askTo;) {
            asked = std::min<std::size_t>(asked + (1 << 20), c.askTo);
            ASSERT_GE(ahead->WaitFor(asked), asked) << "what is asked for arrives";
        }
        const ZVStatus done = ahead->Finish();
        EXPECT_EQ(done.ok(), c.whole) << (done.ok() ? "" : done.error().message);
        const std::size_t inflated = ahead->WaitFor(SIZE_MAX);
        if (c.whole) {
            EXPECT_EQ(inflated, kTotal);
        } else {
            EXPECT_LE(inflated, c.askTo + kMost) << "inflated beyond the ratio";
            EXPECT_EQ(done.error().code, zvstg::kDataError);
        }
    }
}

// A read given up half way (its reader failed) stops at its next piece: a stream that would
// take long to inflate does not hold the reader's owner.
TEST(OLECompressFile, AReadAheadLeftHalfWayStops) {
    ZVStorage storage;
    {
        OLECompressFile f;
        ASSERT_TRUE(f.CreateStream(storage, "Database", true).ok());
        const std::vector<uint8_t> zeros(1 << 20, 0);
        for (int i = 0; i < 64; ++i) ASSERT_TRUE(f.Write(zeros.data(), zeros.size()).ok());
    }
    OLECompressFile f;
    ASSERT_TRUE(f.OpenStream(storage, "Database", ZVStreamFile::Mode::Read, true).ok());
    auto ahead = f.ReadAheadToEnd(uint64_t{1} << 30);
    ASSERT_NE(ahead, nullptr);
    EXPECT_GE(ahead->WaitFor(1 << 20), std::size_t{1} << 20);
    EXPECT_EQ(ahead->Data()[12345], 0);
    ahead.reset();
}
