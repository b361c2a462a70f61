/*
 * Exercises ZVCompoundFile and ZVStorage end to end: trees are built in memory, saved into a
 * scratch folder, reopened, and compared with a freshly built copy. SampleFile makes the tree that
 * many of the tests start from, PutStream and GetStream move whole byte vectors in and out of it,
 * and Noise keeps the larger contents repeatable. Other tests feed in damaged or rearranged
 * images, force a save to fail, or open a file a second time while it is held. A file opened for
 * writing or saved under a path keeps a lock there, so a test resets its object before it reopens
 * that path.
 */
#include "platform/storage/ZVCompoundFile.h"
#include "platform/storage/ZVStorageError.h"
#include "platform/storage/ZVStreamFile.h"

#include "StorageTestTools.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// The same length and seed give the same bytes on every run and platform, because the standard
// fixes the output of mt19937. Tests rely on this to rebuild expected contents, for example
// Noise(300000, 7), without keeping a copy.
std::vector<uint8_t> Noise(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(gen());
    return v;
}

// A failed ASSERT returns from this helper only: the test is marked failed, but the caller runs
// on. The Close matters, since a stream still open for writing makes a later save of the file fail
// with kInUse.
void PutStream(ZVStorage& storage, const std::string& name, const std::vector<uint8_t>& bytes) {
    ZVStreamFile f;
    ASSERT_TRUE(f.CreateStream(storage, name).ok());
    ASSERT_TRUE(f.Write(bytes.data(), bytes.size()).ok());
    ASSERT_TRUE(f.Close().ok());
}

// A missing stream and an empty one both give an empty vector, so a caller that must tell them
// apart has to check FindStream first.
std::vector<uint8_t> GetStream(ZVStorage& storage, const std::string& name) {
    auto s = storage.FindStream(name);
    return s ? s->bytes : std::vector<uint8_t>{};
}

// A design file shaped like ours: a root record, one part with its streams and a nested storage.
std::unique_ptr<ZVCompoundFile> SampleFile() {
    // Each call builds an equal tree from fixed seeds and texts, so a test can destroy the file it
    // saved and take the expected contents from a second call.
    auto file = ZVCompoundFile::CreateTemporary();
    ZVStorage& root = file->Root();
    PutStream(root, "Contents", storagetest::Bytes("root record"));
    auto part = root.OpenStorage("Part 1", true).value();
    PutStream(*part, "Database", Noise(300000, 7));  // big enough for regular sectors
    PutStream(*part, "ZVMLVars", {});
    // At 100 bytes this stream is below the 4096-byte cutoff of the compound file format and goes
    // into the mini stream, while the 5000 bytes of "Sol12" already take regular sectors. Together
    // with the empty "ZVMLVars", the tree covers the three ways a stream can be stored.
    PutStream(*part, "Contents", Noise(100, 8));
    auto solids = part->OpenStorage("Solids", true).value();
    PutStream(*solids, "Sol12", Noise(5000, 9));
    ZVStorage::ClassId id{};
    // Only the first and the last byte are set, so an id that comes back shifted, reversed or cut
    // short differs from this one.
    id[0] = 0x42;
    id[15] = 0x17;
    part->SetClassId(id);
    return file;
}

}  // namespace

TEST(ZVCompoundFile, SavedTreeReadsBackWithSameElementsBytesAndClassIds) {
    ZVScratchFolder dir;
    auto file = SampleFile();
    ASSERT_TRUE(file->SaveAs(dir / "a.zvd").ok());
    EXPECT_EQ(file->Path(), dir / "a.zvd");
    // Gives up the lock that SaveAs left on the path; otherwise the open below would be refused,
    // even though it is read-only.
    file.reset();

    auto back = ZVCompoundFile::Open(dir / "a.zvd", false);
    ASSERT_TRUE(back.ok()) << back.error().message;
    auto expected = SampleFile();
    ZVStorage& root = back.value()->Root();
    // Two children, "Contents" and "Part 1": the count also catches elements that a save or load
    // adds by itself.
    ASSERT_EQ(root.Children().size(), 2u);
    EXPECT_EQ(GetStream(root, "Contents"), GetStream(expected->Root(), "Contents"));
    auto part = root.FindStorage("part 1");  // element names are case-blind
    ASSERT_NE(part, nullptr);
    auto wantPart = expected->Root().FindStorage("Part 1");
    for (const char* name : {"Database", "ZVMLVars", "Contents"}) {
        SCOPED_TRACE(name);
        // This has to come before the byte comparison: "ZVMLVars" is empty, and GetStream would
        // return the same empty vector if the stream had been lost.
        ASSERT_NE(part->FindStream(name), nullptr);
        EXPECT_EQ(GetStream(*part, name), GetStream(*wantPart, name));
    }
    EXPECT_EQ(part->GetClassId(), wantPart->GetClassId());
    auto solids = part->FindStorage("Solids");
    ASSERT_NE(solids, nullptr);
    EXPECT_EQ(GetStream(*solids, "Sol12"), GetStream(*wantPart->FindStorage("Solids"), "Sol12"));
}

// A save writes the compound file straight into the new file; it must hold exactly the image the
// file makes in memory, streams larger than the pieces it writes in included.
TEST(ZVCompoundFile, ASavedFileHoldsExactlyItsImage) {
    ZVScratchFolder dir;
    auto file = SampleFile();
    PutStream(file->Root(), "Large", Noise(3'500'000, 10));
    // One image is compared with two separate writes, so serializing an unchanged tree has to give
    // identical bytes each time. A time stamp or an unstable element order in the output would
    // fail here.
    auto image = file->ToBytes();
    ASSERT_TRUE(image.ok()) << image.error().message;
    // The copy goes first, while the file has no path of its own yet; the SaveAs after it binds
    // the file to "a.zvd". Both routes must produce the same bytes.
    ASSERT_TRUE(file->SaveCopy(dir / "copy.zvd").ok());
    ASSERT_TRUE(file->SaveAs(dir / "a.zvd").ok());
    for (const char* name : {"copy.zvd", "a.zvd"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ZVScratchFolder::ReadBytes(dir / name), image.value());
    }
}

TEST(ZVCompoundFile, IndependentReadersSeeTheSameElementsAndBytes) {
    ZVScratchFolder dir;
    auto file = SampleFile();
    ASSERT_TRUE(file->SaveAs(dir / "a.zvd").ok());

    // GTEST_SKIP returns from the test, so without gsf the olefile checks further down do not run
    // either. The save above has already been asserted by then.
    if (!storagetest::HaveGsfTool()) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
    auto listed = storagetest::Run({"/usr/bin/gsf", "list", dir / "a.zvd"});
    ASSERT_TRUE(listed.has_value());
    for (const char* name : {"Contents", "Part 1", "Database", "ZVMLVars", "Solids", "Sol12"}) {
        EXPECT_NE(listed->find(name), std::string::npos) << name << " missing from:\n" << *listed;
    }

    if (!storagetest::HavePythonModule("olefile")) GTEST_SKIP() << "python3-olefile is not installed";
    // Prints one line per stream with its path, its length and the first 16 hex digits of its
    // SHA-256, then the class id of "Part 1". The checks below search this text for those pieces.
    const char* script = R"(
import hashlib, olefile, sys
ole = olefile.OleFileIO(sys.argv[1])
for entry in sorted(ole.listdir(streams=True, storages=False)):
    data = ole.openstream(entry).read()
    print('/'.join(entry), len(data), hashlib.sha256(data).hexdigest()[:16])
print('clsid', ole.getclsid('Part 1'))
)";
    auto out = storagetest::Python(script, {dir / "a.zvd"});
    ASSERT_TRUE(out.has_value());
    auto expected = SampleFile();
    auto part = expected->Root().FindStorage("Part 1");
    // The space after the number is part of the search: without it, a length such as 3000001 would
    // also match.
    EXPECT_NE(out->find("Part 1/Database 300000 "), std::string::npos) << *out;
    EXPECT_NE(out->find("Part 1/ZVMLVars 0 "), std::string::npos) << *out;
    EXPECT_NE(out->find("Part 1/Solids/Sol12 5000 "), std::string::npos) << *out;
    // "root record" has 11 characters. The 100-byte "Part 1/Contents" cannot satisfy this search
    // by mistake, because its line reads "Contents 100 ".
    EXPECT_NE(out->find("Contents 11 "), std::string::npos) << *out;
    // The first four bytes of a class id are shown as one little-endian number, so 42 00 00 00
    // prints as 00000042. The last byte, 0x17, stays at the end of the last group.
    EXPECT_NE(out->find("clsid 00000042-0000-0000-0000-000000000017"), std::string::npos) << *out;
    // Same bytes, not just same sizes: compare with Python's digest of our own copy.
    ZVScratchFolder::WriteBytes(dir / "db.bin", part->FindStream("Database")->bytes);
    auto digest = storagetest::Python(
        "import hashlib,sys; print(hashlib.sha256(open(sys.argv[1],'rb').read()).hexdigest()[:16])",
        {dir / "db.bin"});
    ASSERT_TRUE(digest.has_value());
    // The substr drops the newline that Python's print puts after the 16 digits; with it the
    // search could not match in the middle of a line.
    EXPECT_NE(out->find("Part 1/Database 300000 " + digest->substr(0, 16)), std::string::npos) << *out;
}

TEST(ZVCompoundFile, BadFilesAreRefusedWithTheirNameAndLeftUntouched) {
    ZVScratchFolder dir;
    auto good = SampleFile();
    ASSERT_TRUE(good->SaveCopy(dir / "good.zvd").ok());
    std::vector<uint8_t> image = ZVScratchFolder::ReadBytes(dir / "good.zvd");
    // The cases below depend on this size: cut(512) would step past the end of a shorter image,
    // and half of the image has to be longer than the header alone.
    ASSERT_GT(image.size(), 4096u);

    auto cut = [&](size_t n) { return std::vector<uint8_t>(image.begin(), image.begin() + n); };
    // Changes nearly every byte value in the range, wrapping at 256: 0x00 becomes 0x5A and 0xFF
    // becomes 0x3B. The second loop condition stops at the end of the image, so a range that is
    // too long does no harm.
    auto scrambled = [&](size_t from, size_t count) {
        auto v = image;
        for (size_t i = from; i < from + count && i < v.size(); ++i)
            v[i] = static_cast<uint8_t>(v[i] * 31 + 0x5A);
        return v;
    };
    // The directory entry of "Sol12" (its UTF-16 name starts the 128-byte entry) with a stream size
    // far beyond the file.
    auto hugeStream = [&] {
        // The closing zero pair belongs to the pattern, so a longer name that merely begins with
        // "Sol12" does not match.
        const uint8_t name[] = {'S', 0, 'o', 0, 'l', 0, '1', 0, '2', 0, 0, 0};
        auto v = image;
        auto at = std::search(v.begin(), v.end(), std::begin(name), std::end(name));
        EXPECT_NE(at, v.end());
        if (at != v.end()) {
            // The stream size sits at offset 0x78 of a directory entry, low byte first. F0 FF FF
            // 7F therefore reads as 0x7FFFFFF0, almost 2 GiB, in an image of a few hundred
            // kilobytes.
            size_t size = static_cast<size_t>(at - v.begin()) + 0x78;
            v[size] = 0xF0;
            v[size + 1] = 0xFF;
            v[size + 2] = 0xFF;
            v[size + 3] = 0x7F;
        }
        return v;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int code;
    };
    // Bytes without the compound file signature give kInvalidHeader; an image that keeps the
    // signature but does not hold together gives kDocfileCorrupt. The scrambled range runs from
    // 0x30 up to, but not including, 0x1F0, so the signature in the first eight bytes stays intact
    // and the damage is met only later.
    const Case cases[] = {
        {"stream larger than the file", hugeStream(), zvstg::kDocfileCorrupt},
        {"empty file", {}, zvstg::kInvalidHeader},
        {"text file", storagetest::Bytes("just some text, no compound file\n"), zvstg::kInvalidHeader},
        {"older part file", {0x21, 0x84, 0x48, 0x12, 0, 0, 0, 0}, zvstg::kInvalidHeader},
        {"header only", cut(512), zvstg::kDocfileCorrupt},
        {"cut in half", cut(image.size() / 2), zvstg::kDocfileCorrupt},
        {"damaged header tables", scrambled(0x30, 0x1C0), zvstg::kDocfileCorrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir / "bad.zvd";
        ZVScratchFolder::WriteBytes(path, c.bytes);
        // Opened for writing, the mode in which a refused open could do harm; the byte comparison
        // below shows that the file was not changed, truncated or replaced.
        auto opened = ZVCompoundFile::Open(path, true);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().code, c.code) << opened.error().message;
        // The message has to carry the full path, not only the reason, so that whoever reads it
        // knows which file was refused.
        EXPECT_NE(opened.error().message.find(path), std::string::npos) << opened.error().message;
        EXPECT_EQ(ZVScratchFolder::ReadBytes(path), c.bytes);
        // The file is read where libgsf asks, an image in memory whole: both refuse alike.
        auto fromBytes = ZVCompoundFile::FromBytes(c.bytes, path);
        ASSERT_FALSE(fromBytes.ok());
        EXPECT_EQ(fromBytes.error().code, c.code) << fromBytes.error().message;
    }

    // A missing file has a code of its own and must not be reported as an empty or damaged one.
    auto missing = ZVCompoundFile::Open(dir / "none.zvd", false);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, zvstg::kFileNotFound);
    EXPECT_NE(missing.error().message.find("none.zvd"), std::string::npos);
}

namespace {

// Nothing checks the range: at + 3 must lie inside the vector. The same holds for PutLe32.
uint32_t ReadLe32(const std::vector<uint8_t>& v, size_t at) {
    return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}

void PutLe32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    // Low byte first: 0xFFFFFFFE is stored as FE FF FF FF.
    for (int i = 0; i < 4; ++i) v[at + static_cast<size_t>(i)] = static_cast<uint8_t>(x >> (8 * i));
}

// The image with the sectors of the stream whose directory entry starts with `name` (UTF-16)
// swapped pairwise, and its chain mended to match: the same tree, but no two of the stream's
// sectors follow one another in the file.
std::vector<uint8_t> ScatterStream(std::vector<uint8_t> v, const std::vector<uint8_t>& name) {
    // The header stores the sector size as a power of two in a 16-bit field at 0x1E; a shift of 9
    // gives 512 bytes. A FAT sector then holds 128 four-byte entries.
    const size_t sector = size_t{1} << (v[0x1E] | v[0x1F] << 8);
    const size_t perFat = sector / 4;
    // Returns the byte position of the FAT entry of sector n. With 512-byte sectors, n = 130 takes
    // the second FAT sector listed in the header (at 0x50) and slot 2 in it, 8 bytes in. The + 1
    // skips the header, which fills the place of one sector. Only the 109 FAT sectors that fit
    // into the header list are reachable, which is plenty for the sample image.
    auto fatAt = [&](uint32_t n) {
        const size_t fatSector = ReadLe32(v, 0x4C + 4 * (n / perFat));
        return (fatSector + 1) * sector + 4 * (n % perFat);
    };
    auto entry = std::search(v.begin(), v.end(), name.begin(), name.end());
    EXPECT_NE(entry, v.end());
    // The first sector of the stream is stored at offset 0x74 of its directory entry.
    const size_t startAt = static_cast<size_t>(entry - v.begin()) + 0x74;
    std::vector<uint32_t> chain;
    // Follows the chain until a value from the reserved range, normally the end mark 0xFFFFFFFE.
    // The image has to be well formed, since a chain that ran in a circle would never end here.
    for (uint32_t s = ReadLe32(v, startAt); s < 0xFFFFFFFAu; s = ReadLe32(v, fatAt(s))) chain.push_back(s);
    // Four sectors give at least two swapped pairs. With 512-byte sectors, the 300000 bytes of
    // "Database" take 586.
    EXPECT_GE(chain.size(), 4u);
    std::vector<uint32_t> moved = chain;
    // A chain 10, 11, 12, 13, 14 becomes 11, 10, 13, 12, 14: the last sector of an odd chain keeps
    // its place, and still no sector is followed by its direct neighbour.
    for (size_t k = 0; k + 1 < moved.size(); k += 2) std::swap(moved[k], moved[k + 1]);
    // The sectors are copied from an untouched image. Copying within v would overwrite the second
    // sector of a pair with the first before the second had been read.
    const std::vector<uint8_t> old = v;
    for (size_t k = 0; k < chain.size(); ++k) {
        std::copy_n(old.begin() + static_cast<std::ptrdiff_t>((chain[k] + 1) * sector), sector,
                    v.begin() + static_cast<std::ptrdiff_t>((moved[k] + 1) * sector));
        // Links each moved sector to the one that now follows it in the stream and closes the
        // chain with the end mark after the last.
        PutLe32(v, fatAt(moved[k]), k + 1 < chain.size() ? moved[k + 1] : 0xFFFFFFFEu);
    }
    // The directory entry must point to the new first sector; otherwise reading would start with
    // the second piece of the stream.
    PutLe32(v, startAt, moved[0]);
    return v;
}

}  // namespace

// A stream stored in scattered sectors (as other writers leave them) reads back whole, from the
// file as from an image in memory.
TEST(ZVCompoundFile, StreamsInScatteredSectorsReadBackWhole) {
    ZVScratchFolder dir;
    auto image = SampleFile()->ToBytes();
    ASSERT_TRUE(image.ok());
    const std::vector<uint8_t> name = {'D', 0, 'a', 0, 't', 0, 'a', 0, 'b', 0, 'a', 0, 's', 0, 'e', 0, 0, 0};
    const std::vector<uint8_t> scattered = ScatterStream(image.value(), name);
    // Guards the test itself: if the helper had moved nothing, the reads below would pass without
    // meeting a scattered stream.
    ASSERT_NE(scattered, image.value());
    ZVScratchFolder::WriteBytes(dir / "s.zvd", scattered);
    auto opened = ZVCompoundFile::Open(dir / "s.zvd", false);
    auto fromBytes = ZVCompoundFile::FromBytes(scattered, "scattered");
    for (auto* file : {&opened, &fromBytes}) {
        ASSERT_TRUE(file->ok()) << file->error().message;
        auto part = file->value()->Root().FindStorage("Part 1");
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(GetStream(*part, "Database"), Noise(300000, 7));
        // "Sol12" was not moved, so this shows that mending one chain left the others usable.
        EXPECT_EQ(GetStream(*part->FindStorage("Solids"), "Sol12"), Noise(5000, 9));
    }
}

TEST(ZVCompoundFile, SniffTellsCompoundAndOlderPartFilesApart) {
    struct Case {
        const char* what;
        std::vector<uint8_t> head;
        ZVCompoundFile::Kind kind;
    };
    // "three bytes" is the OlderPartB case without its last byte: input shorter than a signature
    // must give Unknown and must not be matched on its beginning.
    const Case cases[] = {
        {"compound", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}, ZVCompoundFile::Kind::Compound},
        {"older A", {0x21, 0x84, 0x48, 0x12, 9, 9, 9, 9}, ZVCompoundFile::Kind::OlderPartA},
        {"older B", {0xA5, 0x0F, 0xF0, 0x5A}, ZVCompoundFile::Kind::OlderPartB},
        {"three bytes", {0xA5, 0x0F, 0xF0}, ZVCompoundFile::Kind::Unknown},
        {"other", {'P', 'K', 3, 4, 0, 0, 0, 0}, ZVCompoundFile::Kind::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVCompoundFile::SniffBytes(c.head), c.kind);
    }
}

// A save that fails part-way must leave the user's file exactly as it was and no stray file.
TEST(ZVCompoundFile, FailedSaveLeavesTheFileAsItWasAndNoTemporaryFile) {
    ZVScratchFolder dir;
    std::string path = dir / "a.zvd";
    {
        // The inner scope destroys this file before the path is opened again, which releases its
        // lock.
        auto small = ZVCompoundFile::CreateTemporary();
        PutStream(small->Root(), "Contents", storagetest::Bytes("v1"));
        ASSERT_TRUE(small->SaveAs(path).ok());
    }
    const std::vector<uint8_t> before = ZVScratchFolder::ReadBytes(path);

    auto file = ZVCompoundFile::Open(path, true);
    ASSERT_TRUE(file.ok());
    // 2 MiB of content against the 1 MiB limit set below, so the save fails after part of the
    // image may already have been written.
    PutStream(file.value()->Root(), "Big", Noise(2 << 20, 3));
    // The file-size limit makes the write of the new image fail like a full disk would.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead, so
    // this has to happen before the limit is lowered.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
    // without special rights.
    small.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ZVStatus saved = file.value()->Save();
    // Limit and handler are restored before the first check of the result. A failing ASSERT
    // returns at once and would otherwise leave the limit in force for the tests that follow in
    // this process.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().code, zvstg::kMediumFull) << saved.error().message;
    EXPECT_NE(saved.error().message.find(path), std::string::npos) << saved.error().message;
    EXPECT_EQ(ZVScratchFolder::ReadBytes(path), before);
    // One entry means that only "a.zvd" itself is in the folder, with no partly written file
    // beside it.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1u);

    // The file stays usable: the same save succeeds once there is room.
    ASSERT_TRUE(file.value()->Save().ok());
    file.value().reset();
    auto back = ZVCompoundFile::Open(path, false);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value()->Root().FindStream("Big")->bytes.size(), size_t{2} << 20);
}

TEST(ZVCompoundFile, SaveIsRefusedWhileAStreamIsStillBeingWritten) {
    ZVScratchFolder dir;
    auto file = SampleFile();
    // PutStream does not fit here because it closes its stream; this one has to stay open across
    // the first save.
    ZVStreamFile open;
    ASSERT_TRUE(open.CreateStream(file->Root(), "Pending").ok());
    ZVStatus saved = file->SaveAs(dir / "a.zvd");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().code, zvstg::kInUse);
    EXPECT_NE(saved.error().message.find("Pending"), std::string::npos);
    // The refusal comes without creating the target, so a rejected save leaves no empty or partial
    // file under the new name.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.zvd"));
    ASSERT_TRUE(open.Close().ok());
    EXPECT_TRUE(file->SaveAs(dir / "a.zvd").ok());
}

TEST(ZVCompoundFile, AnOpenFileIsHeldAgainstOtherWritableOpens) {
    ZVScratchFolder dir;
    std::string path = dir / "a.zvd";
    // SaveCopy does not tie the sample to the path, and the temporary is gone after this line, so
    // the open that follows is the first holder.
    ASSERT_TRUE(SampleFile()->SaveCopy(path).ok());
    auto first = ZVCompoundFile::Open(path, true);
    ASSERT_TRUE(first.ok());
    auto second = ZVCompoundFile::Open(path, true);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().code, zvstg::kShareViolation);
    // A read-only open is kept out as well, not just a second writable one.
    EXPECT_FALSE(ZVCompoundFile::Open(path, false).ok());

    // A save replaces the file; the lock moves with it to the new file.
    ASSERT_TRUE(first.value()->Save().ok());
    EXPECT_FALSE(ZVCompoundFile::Open(path, true).ok());
    // Another file may not be saved over it either.
    ZVStatus over = SampleFile()->SaveCopy(path);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().code, zvstg::kShareViolation);

    // Destroying the object is what releases the lock; the open after it must succeed.
    first.value().reset();
    EXPECT_TRUE(ZVCompoundFile::Open(path, true).ok());
}

TEST(ZVCompoundFile, ReadOnlyOpenRefusesToSave) {
    ZVScratchFolder dir;
    std::string path = dir / "a.zvd";
    ASSERT_TRUE(SampleFile()->SaveCopy(path).ok());
    auto file = ZVCompoundFile::Open(path, false);
    ASSERT_TRUE(file.ok());
    ZVStatus saved = file.value()->Save();
    ASSERT_FALSE(saved.ok());
    // The code differs from the kShareViolation of a held file: here nobody else is in the way,
    // the file was simply not opened for writing.
    EXPECT_EQ(saved.error().code, zvstg::kAccessDenied);
}

// Each save hands the file a new locked handle; the next save must know it as its own, while a
// second open of the file is still kept out.
TEST(ZVCompoundFile, ASavedFileSavesAgainAndStaysHeld) {
    ZVScratchFolder dir;
    std::string path = dir / "a.zvd";
    ASSERT_TRUE(SampleFile()->SaveCopy(path).ok());
    auto file = ZVCompoundFile::Open(path, true);
    ASSERT_TRUE(file.ok());
    // One round would not be enough: the first save starts from the handle that Open took, the
    // second and third from a handle that an earlier save left behind.
    for (const char* name : {"One", "Two", "Three"}) {
        PutStream(file.value()->Root(), name, storagetest::Bytes(name));
        ZVStatus saved = file.value()->Save();
        ASSERT_TRUE(saved.ok()) << name << ": " << saved.error().message;
        EXPECT_FALSE(ZVCompoundFile::Open(path, true).ok()) << "the saved file is still held";
    }
    // SaveAs moves the file to a new path, and the plain Save after it has to recognise the lock
    // on "b.zvd" as its own.
    ASSERT_TRUE(file.value()->SaveAs(dir / "b.zvd").ok());
    EXPECT_TRUE(file.value()->Save().ok());
    file.value().reset();
    auto back = ZVCompoundFile::Open(dir / "b.zvd", false);
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(back.value()->Root().Contains("Three"));
}

TEST(ZVCompoundFile, SaveKeepsPermissionsAndReplacesTheFileALinkPointsTo) {
    ZVScratchFolder dir;
    std::string real = dir / "real.zvd";
    std::string link = dir / "link.zvd";
    ASSERT_TRUE(SampleFile()->SaveCopy(real).ok());
    // A mode that is set explicitly and so does not depend on the umask. A save puts a new file in
    // place of the old one, which would lose this mode unless it were carried over.
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::create_symlink(real, link);

    auto file = ZVCompoundFile::Open(link, true);
    ASSERT_TRUE(file.ok());
    PutStream(file.value()->Root(), "Extra", storagetest::Bytes("x"));
    ASSERT_TRUE(file.value()->Save().ok());

    // A save that replaced the name it was given would turn the link into a regular file and leave
    // the real file with its old contents.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    file.value().reset();
    auto back = ZVCompoundFile::Open(real, false);
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(back.value()->Root().Contains("Extra"));
}

TEST(ZVCompoundFile, SaveCopyLeavesTheOpenFileAndItsPathAlone) {
    ZVScratchFolder dir;
    auto file = SampleFile();
    ASSERT_TRUE(file->SaveAs(dir / "a.zvd").ok());
    // Added after SaveAs, so "Later" exists in memory and in the copy but not in "a.zvd". The last
    // two checks read both files to prove it.
    PutStream(file->Root(), "Later", storagetest::Bytes("1"));
    ASSERT_TRUE(file->SaveCopy(dir / "a-A202612121500.zvd").ok());
    EXPECT_EQ(file->Path(), dir / "a.zvd");
    file.reset();
    EXPECT_FALSE(ZVCompoundFile::Open(dir / "a.zvd", false).value()->Root().Contains("Later"));
    EXPECT_TRUE(
        ZVCompoundFile::Open(dir / "a-A202612121500.zvd", false).value()->Root().Contains("Later"));
}

TEST(ZVStorage, ElementNamesFollowCompoundFileRulesAndNeverReachTheFileSystem) {
    struct Case {
        const char* name;
        bool valid;
    };
    // A name may have up to 31 UTF-16 units: the 31-digit name passes and the 32-digit one fails.
    // The accented name has five bytes but three units. The characters '/', '\\', ':' and '!' are
    // refused, while a leading control character and ".." are allowed.
    const Case cases[] = {
        {"Part 1", true},
        {"\x05SummaryInformation", true},
        {"..", true},
        {"1234567890123456789012345678901", true},
        {"12345678901234567890123456789012", false},
        {"", false},
        {"a/b", false},
        {"a\\b", false},
        {"c:", false},
        {"x!", false},
        {"\xC3\xA9t\xC3\xA9", true},  // UTF-8 counts in UTF-16 units, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZVStorage::IsValidName(c.name), c.valid);
    }

    ZVStorage root;
    ASSERT_TRUE(root.OpenStorage("Part", true).ok());
    ASSERT_TRUE(root.CreateStream("Data").ok());
    // Asking to create a storage that exists under another case returns the existing one instead
    // of adding a second.
    EXPECT_EQ(root.OpenStorage("PART", true).value(), root.FindStorage("Part"));
    // Storages and streams share one set of names, so a storage cannot take the name of a stream,
    // even in different case.
    EXPECT_EQ(root.Rename("part", "data").error().code, zvstg::kFileAlreadyExists);
    EXPECT_EQ(root.Rename("nothing", "x").error().code, zvstg::kFileNotFound);
    EXPECT_EQ(root.OpenStorage("Data", false).error().code, zvstg::kAccessDenied);
    // A change of case only is no clash: the check for a taken name must leave out the element
    // being renamed, and the new spelling is what gets stored.
    EXPECT_TRUE(root.Rename("Part", "PART").ok());
    EXPECT_EQ(root.Children()[0].name, "PART");

    ZVScratchFolder dir;
    auto file = ZVCompoundFile::CreateTemporary();
    auto up = file->Root().OpenStorage("..", true).value();
    PutStream(*up, "escape", storagetest::Bytes("x"));
    ASSERT_TRUE(file->SaveAs(dir / "a.zvd").ok());
    file.reset();
    // This is where the stream would land if ".." were ever used as a folder name on disk. It is
    // an ordinary element name inside the compound file and must survive the round trip as such.
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "escape"));
    auto back = ZVCompoundFile::Open(dir / "a.zvd", false);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_TRUE(back.value()->Root().FindStorage("..") != nullptr);
}

TEST(ZVCompoundFile, CreateReplacesAFileWithAnEmptyOneAndKeepsItOpen) {
    ZVScratchFolder dir;
    std::string path = dir / "new.zvd";
    ZVScratchFolder::WriteBytes(path, storagetest::Bytes("old bytes"));
    auto created = ZVCompoundFile::Create(path);
    ASSERT_TRUE(created.ok()) << created.error().message;
    EXPECT_TRUE(created.value()->Root().Children().empty());
    // Sniff answers while the file is still held by the object that created it, whereas the
    // writable open below is refused.
    EXPECT_EQ(ZVCompoundFile::Sniff(path), ZVCompoundFile::Kind::Compound);
    EXPECT_EQ(ZVCompoundFile::Open(path, true).error().code, zvstg::kShareViolation);
    created.value().reset();
    auto back = ZVCompoundFile::Open(path, true);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_TRUE(back.value()->Root().Children().empty());
}

namespace {

// A file a killed save left beside `path`: its temporary name, changed an hour ago.
std::string LeaveKilledSaveTemporary(const std::string& path, const char* unique) {
    const std::filesystem::path p(path);
    // For "a.zvd" and "aB3xY9" this gives ".a.zvd.aB3xY9" in the same folder. The cleanup finds
    // leftovers by name, so this pattern has to stay in step with the names a save uses.
    const std::string temp = (p.parent_path() / ("." + p.filename().string() + "." + unique)).string();
    ZVScratchFolder::WriteBytes(temp, Noise(1 << 16, 7));
    // The two entries are the access and the modification time, both set an hour back; by its age,
    // a file written just now could also belong to a save that is still running.
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, temp.c_str(), anHourAgo, 0), 0);
    return temp;
}

}  // namespace

// A save killed part-way leaves its full-size temporary file beside the file; the next writable
// open or save of that file removes it. A read-only open changes nothing in the folder.
TEST(ZVCompoundFile, TemporaryFilesOfKilledSavesGoAtTheNextOpenOrSave) {
    ZVScratchFolder dir;
    const std::string path = dir / "a.zvd";
    auto made = ZVCompoundFile::CreateTemporary();
    PutStream(made->Root(), "Contents", storagetest::Bytes("v1"));
    ASSERT_TRUE(made->SaveAs(path).ok());
    made.reset();

    const std::string first = LeaveKilledSaveTemporary(path, "aB3xY9");
    // The returned file is destroyed at the end of this statement, so it does not stand in the way
    // of the writable open below.
    ASSERT_TRUE(ZVCompoundFile::Open(path, false).ok());
    EXPECT_TRUE(std::filesystem::exists(first));
    auto file = ZVCompoundFile::Open(path, true);
    ASSERT_TRUE(file.ok());
    EXPECT_FALSE(std::filesystem::exists(first));

    // Left behind while the file is already open, so this one can only be removed by the save and
    // not by an open.
    const std::string second = LeaveKilledSaveTemporary(path, "Zz0Zz0");
    ASSERT_TRUE(file.value()->Save().ok());
    EXPECT_FALSE(std::filesystem::exists(second));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    // Counts more than the two leftovers: the temporary file of the successful save must be gone
    // as well.
    EXPECT_EQ(entries, 1u);
}

// Only regular files are read: a FIFO (whose open waits for a writer), a device and a folder are
// refused at once with the reason. The opens run in a child with an alarm, so that an open that
// blocks fails the test instead of hanging it.
TEST(ZVCompoundFile, OnlyRegularFilesAreOpened) {
    ZVScratchFolder dir;
    const std::string fifo = dir / "pipe.zvd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // If an open blocks, the alarm kills the child by signal, which is not an exit with code 0, so
    // the test fails. std::_Exit ends the child without running exit handlers and static
    // destructors inherited from the parent.
    EXPECT_EXIT(
        {
            ::alarm(20);
            bool ok = true;
            for (const std::string& path : {fifo, std::string("/dev/zero"), dir.Path().string()}) {
                for (const bool writable : {false, true}) {
                    auto opened = ZVCompoundFile::Open(path, writable);
                    const bool refused =
                        !opened.ok() && opened.error().message.find(path) != std::string::npos;
                    if (!refused) std::fprintf(stderr, "not refused: %s\n", path.c_str());
                    // Collects the result instead of stopping, so one run reports each path and
                    // mode that was not refused.
                    ok = ok && refused;
                }
                // Sniff reads by path too, so it must neither wait on the FIFO nor take one of
                // these for a design file.
                ok = ok && ZVCompoundFile::Sniff(path) == ZVCompoundFile::Kind::Unknown;
            }
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
