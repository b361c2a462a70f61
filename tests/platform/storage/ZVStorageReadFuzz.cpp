// libFuzzer target for the storage readers: the compound-file reader, the property-set coder and
// the gzip reader, each over the whole input, and over every stream of a compound file that
// reads. Whatever the bytes, a read either fails with an error or succeeds; what succeeds is
// written again and must read back. Anything else (a crash, a hang, a sanitizer report) is a bug.
// Built only with clang (see scripts/fuzz-storage.sh); ZV_FUZZ_SEEDS=<folder> writes seed inputs
// there at start-up.
#include "platform/storage/OLECompressFile.h"
#include "platform/storage/ZVCompoundFile.h"
#include "platform/storage/ZVDesignFileContents.h"
#include "platform/storage/ZVDocProperties.h"
#include "platform/storage/ZVPropertySet.h"

#include <glib.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A small gzip bomb inflates a thousandfold; reading stops here rather than filling memory.
constexpr size_t kMaxInflated = size_t{16} << 20;

void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void ReadGzip(ZVStorage& storage, const std::string& name) {
    OLECompressFile f;
    if (!f.OpenStream(storage, name, ZVStreamFile::Mode::Read, true).ok()) return;
    std::vector<uint8_t> piece(16384);
    size_t total = 0;
    while (total < kMaxInflated) {
        auto got = f.Read(piece.data(), piece.size());
        if (!got.ok() || got.value() == 0) break;
        total += got.value();
    }
    (void)f.Seek(0, ZVSeekFrom::Begin);
}

void ReadPropertySet(std::span<const uint8_t> bytes) {
    auto set = ZVPropertySet::Parse(bytes, "fuzz");
    if (!set.ok()) return;
    if (!ZVPropertySet::Parse(set.value().Serialize(), "again").ok()) std::abort();
}

void ReadContents(std::span<const uint8_t> bytes) {
    auto names = ZVDesignFileContents::Read(bytes, "fuzz");
    if (!names.ok()) return;
    auto again = ZVDesignFileContents::Read(ZVDesignFileContents::Write(names.value()), "again");
    if (!again.ok() || again.value() != names.value()) std::abort();
}

void ReadStreams(ZVStorage& storage, int depth) {
    for (const ZVStorage::Entry& e : storage.Children()) {
        if (e.isStorage) {
            if (depth < 8) ReadStreams(*storage.FindStorage(e.name), depth + 1);
            continue;
        }
        ReadPropertySet(storage.FindStream(e.name)->bytes);
        ReadContents(storage.FindStream(e.name)->bytes);
        ReadGzip(storage, e.name);
    }
    std::map<std::string, std::string> user;
    (void)ZVDocProperties::ReadUser(&storage, user);
    std::vector<std::string> values;
    std::string created, saved;
    (void)ZVDocProperties::ReadStandard(&storage, values, created, saved);
    (void)ZVDocProperties::ReadThumbnail(&storage);
}

void WriteSeeds(const std::string& folder) {
    auto file = ZVCompoundFile::CreateTemporary();
    auto part = file->Root().OpenStorage("Part 1", true).value();
    file->Root().CreateStream("Contents").value()->bytes = ZVDesignFileContents::Write({"Part 1", "Größe"});
    {
        OLECompressFile db;
        if (!db.CreateStream(*part, "Database", true).ok()) return;
        std::string text(5000, 'x');
        for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
        (void)db.Write(text.data(), text.size());
    }
    std::vector<std::string> values{"Title", "Subject", "Author"};
    (void)ZVDocProperties::WriteStandard(part.get(), values);
    (void)ZVDocProperties::WriteCreated(part.get(), 133000000000000000ULL);
    (void)ZVDocProperties::WriteThumbnail(part.get(), {40, 0, 0, 0, 1, 2, 3});
    (void)ZVDocProperties::WriteUser(part.get(), {{"cost", "12"}, {"vendor", "ACME"}});
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("part-db.gz", part->FindStream("Database")->bytes);
    write("summary.ps", part->FindStream("\x05SummaryInformation")->bytes);
    write("user.ps", part->FindStream("\x05"
                                      "DocumentSummaryInformation")
                         ->bytes);
    write("contents.bin", file->Root().FindStream("Contents")->bytes);
    if (auto image = file->ToBytes(); image.ok()) write("design.zvd", image.value());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_log_set_default_handler(Quiet, nullptr);
    if (const char* folder = std::getenv("ZV_FUZZ_SEEDS")) WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    ReadPropertySet(bytes);
    ReadContents(bytes);
    {
        ZVStorage storage;
        storage.CreateStream("raw").value()->bytes.assign(data, data + size);
        ReadGzip(storage, "raw");
    }
    auto file = ZVCompoundFile::FromBytes(bytes, "fuzz");
    if (!file.ok()) return 0;
    ReadStreams(file.value()->Root(), 0);
    auto image = file.value()->ToBytes();
    if (!image.ok() || !ZVCompoundFile::FromBytes(image.value(), "again").ok()) std::abort();
    return 0;
}
