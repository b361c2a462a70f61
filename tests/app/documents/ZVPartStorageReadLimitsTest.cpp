// How much a part's stored model may claim when it is read: a stream that inflates far beyond
// what its size makes plausible and its records ask for, or beyond the absolute cap, is refused
// before it is held; what the program writes it reads again, and a save never writes a part that
// the next open would refuse; memory running out while a part is read is an error of that part,
// never the end of the program.
#include "tests/app/DesignFileFixture.h"

#include "app/documents/ZVPartStorage.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "platform/storage/OLECompressFile.h"
#include "platform/storage/ZVStorage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// `members` gzip members of 1 MiB of zeros each, one after another: about a thousand times as
// much data as bytes.
std::vector<uint8_t> GzipBomb(int members) {
    const std::vector<uint8_t> zeros(1 << 20, 0);
    std::vector<uint8_t> member(compressBound(zeros.size()) + 64);
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = member.data();
    z.avail_out = static_cast<uInt>(member.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    member.resize(z.total_out);
    deflateEnd(&z);
    std::vector<uint8_t> bomb;
    for (int i = 0; i < members; ++i) bomb.insert(bomb.end(), member.begin(), member.end());
    return bomb;
}

// `data` as one gzip member.
std::vector<uint8_t> Gzip(const std::string& data) {
    std::vector<uint8_t> out(compressBound(data.size()) + 64);
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The model stream of part `name` of the file at `path`, inflated.
std::string InflatedModel(const std::string& path, const std::string& name) {
    auto f = ZVDesignFileDoc::OnOpenDocument(path);
    EXPECT_TRUE(f.ok());
    if (!f.ok()) return {};
    OLECompressFile file;
    EXPECT_TRUE(
        file.OpenStream(*(*f)->File().Root().FindStorage(name), "Database", ZVStreamFile::Mode::Read, true)
            .ok());
    auto bytes = file.ReadToEnd(uint64_t{1} << 32);
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? *bytes : std::string();
}

uint64_t StoredModelSize(const std::string& path, const std::string& name) {
    auto f = ZVDesignFileDoc::OnOpenDocument(path);
    return f.ok() ? (*f)->File().Root().FindStorage(name)->FindStream("Database")->bytes.size() : 0;
}

// What the macro "DOUBLE pts[150000] / pts[3] = 1 / POLYLINE 50000, pts" makes: one polyline
// whose vertices are all at the origin but one, which compresses far beyond any ratio that
// varied geometry reaches.
void AddRepetitivePolyline(ZVPartDoc& part, std::size_t points) {
    std::vector<double> xyz(3 * points, 0.0);
    xyz[3] = 1.0;
    ZVStore& store = part.GetGDoc(false);
    ZVLevel* level = part.GetDatabase()->query_level(nullptr).front();
    level->add_entity(store.create<ZVPolyline>(nullptr, ZVEntityAttrib{}, static_cast<unsigned long>(points),
                                               xyz.data(), false, false));
    part.NoteState();
    part.SetModifiedFlag(true);
}

// The open of part P1 of the file at `path` fails as too long, naming the part and the file, and
// leaves nothing half-opened.
void ExpectRefusedAsTooLong(const std::string& path) {
    auto f = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(f.ok());
    auto part = (*f)->OnOpenPart("P1");
    ASSERT_FALSE(part.ok());
    const std::string& message = part.error().message;
    EXPECT_NE(message.find("\"P1\""), std::string::npos) << message;
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find("more data than allowed"), std::string::npos) << message;
    EXPECT_EQ((*f)->GetPart("P1"), nullptr) << "nothing half-opened";
}

// Restores the read limits a test changed.
struct LimitsGuard {
    ZVPartStorage::ReadLimits saved = ZVPartStorage::Limits();
    ~LimitsGuard() { ZVPartStorage::Limits() = saved; }
};

class PartStorageReadLimitsTest : public DesignFileTest {
protected:
    // A copy of a good file whose part P1 has `model` as its model stream.
    std::string FileWithModel(const std::string& name, const std::vector<uint8_t>& model) {
        const std::string path = MakeFile(name, {"P1"});
        auto f = ZVDesignFileDoc::OnOpenDocument(path);
        EXPECT_TRUE(f.ok());
        if (!f.ok()) return path;
        (*f)->File().Root().FindStorage("P1")->FindStream("Database")->bytes = model;
        EXPECT_TRUE((*f)->File().Save().ok());
        return path;
    }
};

// Honest geometry that repeats one value compresses far beyond the plausible ratio; the part the
// program wrote opens again whole, whether its model is inflated first or while it is read.
TEST_F(PartStorageReadLimitsTest, ARepetitiveModelThatTheProgramWroteOpensAgain) {
    const std::string path = MakeFile("repetitive.zvd", {"P1"});
    std::string before;
    {
        auto f = OpenFile(path);
        ASSERT_NE(f, nullptr);
        ZVPartDoc* p = f->OnOpenPart("P1").value();
        AddRepetitivePolyline(*p, 50000);
        before = Describe(*p);
        ASSERT_TRUE(f->Save().ok());
    }
    const uint64_t stored = StoredModelSize(path, "P1");
    ASSERT_GT(InflatedModel(path, "P1").size(), ZVPartStorage::PlausibleSize(stored))
        << "the model compresses beyond the plausible ratio";
    for (const uint64_t readAheadFrom : {ZVPartStorage::Limits().readAheadFrom, uint64_t{0}}) {
        SCOPED_TRACE(readAheadFrom);
        LimitsGuard guard;
        ZVPartStorage::Limits().readAheadFrom = readAheadFrom;
        auto f = OpenFile(path);
        ASSERT_NE(f, nullptr);
        auto part = f->OnOpenPart("P1");
        ASSERT_TRUE(part.ok()) << part.error().message;
        EXPECT_EQ(Describe(**part), before);
    }
}

// A save whose model the next open would refuse fails, naming the part, and leaves the file on
// disk as it was.
TEST_F(PartStorageReadLimitsTest, AModelThatCouldNotBeOpenedAgainIsNotSaved) {
    const std::string path = MakeFile("too-big.zvd", {"P1"});
    auto bytesOf = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string onDisk = bytesOf(path);
    auto f = OpenFile(path);
    ASSERT_NE(f, nullptr);
    ZVPartDoc* p = f->OnOpenPart("P1").value();
    const std::string stored = Describe(*p);
    AddRepetitivePolyline(*p, 50000);
    {
        LimitsGuard guard;
        ZVPartStorage::Limits().cap = 1 << 20;  // below the polyline's 1.2 MB
        const ZVStatus saved = f->Save();
        ASSERT_FALSE(saved.ok());
        EXPECT_NE(saved.error().message.find("\"P1\""), std::string::npos) << saved.error().message;
        EXPECT_NE(saved.error().message.find("cannot be saved"), std::string::npos) << saved.error().message;
        EXPECT_NE(saved.error().message.find("at most 1048576 bytes"), std::string::npos)
            << saved.error().message;
    }
    EXPECT_TRUE(p->IsModified()) << "the changes are still to be saved";
    f.reset();
    EXPECT_EQ(bytesOf(path), onDisk);
    auto again = OpenFile(path);
    ASSERT_NE(again, nullptr);
    auto reopened = again->OnOpenPart("P1");
    ASSERT_TRUE(reopened.ok()) << reopened.error().message;
    EXPECT_EQ(Describe(**reopened), stored);
}

TEST_F(PartStorageReadLimitsTest, AModelThatInflatesBeyondWhatIsPlausibleIsRefused) {
    struct Case {
        const char* what;
        int members;
        ZVPartStorage::ReadLimits limits;
    };
    const Case cases[] = {
        {"a thousand times its size, with the limits as they are", 64, {}},
        {"within a ratio set high, beyond a cap set low", 64, {2000, 1 << 20, 4 << 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LimitsGuard guard;
        ZVPartStorage::Limits() = c.limits;
        const std::string path = FileWithModel("bomb.zvd", GzipBomb(c.members));
        ExpectRefusedAsTooLong(path);
    }
}

// A bomb behind a good model: the records of the model ask for none of the padding, so it is
// refused at the plausible size beyond them however the stream is read and whatever its trailer
// says.
TEST_F(PartStorageReadLimitsTest, PaddingThatNoRecordAsksForIsRefused) {
    const std::string source = MakeFile("good.zvd", {"P1"});
    const std::string model = InflatedModel(source, "P1");
    ASSERT_FALSE(model.empty());
    const std::vector<uint8_t> padded = Gzip(model + std::string(64 << 20, '\0'));
    std::vector<uint8_t> lying = padded;
    lying[lying.size() - 4] = static_cast<uint8_t>(model.size());  // states a size near the model's
    lying[lying.size() - 3] = static_cast<uint8_t>(model.size() >> 8);
    lying[lying.size() - 2] = lying[lying.size() - 1] = 0;
    struct Case {
        const char* what;
        const std::vector<uint8_t>* stored;
        uint64_t readAheadFrom;
    };
    const Case cases[] = {
        {"inflated while read, the trailer true", &padded, 0},
        {"inflated while read, the trailer lying", &lying, 0},
        {"chosen by the trailer", &padded, ZVPartStorage::Limits().readAheadFrom},
        {"chosen by a lying trailer", &lying, ZVPartStorage::Limits().readAheadFrom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LimitsGuard guard;
        ZVPartStorage::Limits().readAheadFrom = c.readAheadFrom;
        ExpectRefusedAsTooLong(FileWithModel("padded.zvd", *c.stored));
    }
}

// The model is read while it is still being inflated, yet a stream that cannot be inflated is
// refused for that, as it was when the whole was inflated first: whatever its bytes made of the
// objects read so far (all of them, when only the trailer's check fails), the part does not open
// and the message is the inflater's, naming the part.
TEST_F(PartStorageReadLimitsTest, AModelThatCannotBeInflatedIsRefusedForThatWhateverItsBytesRead) {
    std::vector<uint8_t> good;
    {
        const std::string path = MakeFile("source.zvd", {"P1"});
        auto f = ZVDesignFileDoc::OnOpenDocument(path);
        ASSERT_TRUE(f.ok());
        ZVPartDoc* p = (*f)->OnOpenPart("P1").value();
        AddLines(*p, 3000, 4);
        ASSERT_TRUE((*f)->Save().ok());
        good = (*f)->File().Root().FindStorage("P1")->FindStream("Database")->bytes;
    }
    ASSERT_GT(good.size(), 1000u);
    auto changed = [&](std::size_t at, uint8_t mask) {
        auto v = good;
        v[at] ^= mask;
        return v;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> stored;
    };
    const Case cases[] = {
        {"wrong CRC in the trailer", changed(good.size() - 8, 1)},
        {"wrong length in the trailer", changed(good.size() - 4, 1)},
        {"cut inside the deflate data", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"scrambled deflate data half way",
         [&] {
             auto v = good;
             for (std::size_t i = v.size() / 2; i < v.size() / 2 + 32; ++i) v[i] = 0xFF;
             return v;
         }()},
    };
    LimitsGuard guard;
    ZVPartStorage::Limits().readAheadFrom = 0;  // a part this small is read ahead too
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = FileWithModel("damaged.zvd", c.stored);
        auto f = ZVDesignFileDoc::OnOpenDocument(path);
        ASSERT_TRUE(f.ok());
        auto part = (*f)->OnOpenPart("P1");
        ASSERT_FALSE(part.ok());
        const std::string& message = part.error().message;
        EXPECT_NE(message.find("\"P1\""), std::string::npos) << message;
        EXPECT_NE(message.find("Database"), std::string::npos) << message;
        EXPECT_EQ(message.find("object stream"), std::string::npos) << message;
        EXPECT_EQ((*f)->GetPart("P1"), nullptr) << "nothing half-opened";
    }
}

// Under a memory limit the read of a huge model runs out of memory: the open of that part fails
// with a message that names it, and the program goes on. Run in a child, whose address space is
// limited; sanitizers reserve far more address space than any limit leaves, so they skip it.
TEST_F(PartStorageReadLimitsTest, RunningOutOfMemoryWhileOpeningAPartIsAnErrorOfThatPart) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "address-space limits do not work under the sanitizers";
#endif
    const std::string path = FileWithModel("huge.zvd", GzipBomb(1536));
    auto openUnderAMemoryLimit = [&path] {
        ZVPartStorage::Limits() = ZVPartStorage::ReadLimits{4096, 1 << 20, uint64_t{1} << 40};
        auto f = ZVDesignFileDoc::OnOpenDocument(path);
        if (!f.ok()) std::_Exit(2);
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{512} << 20);
        if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
        auto part = (*f)->OnOpenPart("P1");
        const bool told =
            !part.ok() &&
            part.error().message.find("not enough memory to open the part \"P1\" of \"" + path) != std::string::npos &&
            (*f)->GetPart("P1") == nullptr;
        if (!told) std::fprintf(stderr, "%s\n", part.ok() ? "opened" : part.error().message.c_str());
        std::_Exit(told ? 0 : 1);
    };
    EXPECT_EXIT(openUnderAMemoryLimit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
