// How much a part's stored model may claim when it is read: a stream that inflates far beyond
// what its size makes plausible, or beyond the absolute cap, is refused before it is held, and
// memory running out while a part is read is an error of that part, never the end of the program.
#include "tests/app/DesignFileFixture.h"

#include "app/documents/ZVPartStorage.h"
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
