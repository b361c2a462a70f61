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

// Damaged input can make GLib log a great deal, which would slow the run and bury real reports.
// Error-level g_log messages still abort, since GLib does that after the handler returns.
void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void ReadGzip(ZVStorage& storage, const std::string& name) {
    OLECompressFile f;
    if (!f.OpenStream(storage, name, ZVStreamFile::Mode::Read, true).ok()) return;
    std::vector<uint8_t> piece(16384);
    size_t total = 0;
    // The cap is tested before a read, so the total can pass 16 MiB by less than one piece. A
    // failed read ends the loop like the end of the data does: both are acceptable outcomes here.
    while (total < kMaxInflated) {
        auto got = f.Read(piece.data(), piece.size());
        if (!got.ok() || got.value() == 0) break;
        total += got.value();
    }
    (void)f.Seek(0, ZVSeekFrom::Begin);
}

// Texts, numbers, times and names must survive a write; other types are carried as bytes.
bool SameValues(const ZVPropertySet& a, const ZVPropertySet& b) {
    // Sections and properties are paired by index, so a change of order counts as a difference.
    // The size checks come first because they keep the indexing into b within bounds.
    if (a.sections.size() != b.sections.size()) return false;
    for (size_t i = 0; i < a.sections.size(); ++i) {
        const ZVPropertySection& x = a.sections[i];
        const ZVPropertySection& y = b.sections[i];
        if (x.formatId != y.formatId || x.names != y.names || x.properties.size() != y.properties.size())
            return false;
        for (size_t k = 0; k < x.properties.size(); ++k) {
            const auto& [idX, vx] = x.properties[k];
            const auto& [idY, vy] = y.properties[k];
            if (idX != idY || vx.IsText() != vy.IsText()) return false;
            if (vx.IsText() && vx.text != vy.text) return false;
            if (vx.type == ZVPropertyValue::kFiletime && vx.fileTime != vy.fileTime) return false;
            if ((vx.type == ZVPropertyValue::kI2 || vx.type == ZVPropertyValue::kI4) &&
                vx.number != vy.number) {
                return false;
            }
        }
    }
    return true;
}

void ReadPropertySet(std::span<const uint8_t> bytes) {
    auto set = ZVPropertySet::Parse(bytes, "fuzz");
    if (!set.ok()) return;
    // Values are compared, not bytes, because a valid input may be laid out differently from what
    // Serialize produces. Aborting is what makes libFuzzer record the input as a failure.
    auto again = ZVPropertySet::Parse(set.value().Serialize(), "again");
    if (!again.ok() || !SameValues(set.value(), again.value())) std::abort();
}

bool SameTree(const ZVStorage& a, const ZVStorage& b) {
    auto ca = a.Children();
    auto cb = b.Children();
    if (ca.size() != cb.size() || a.GetClassId() != b.GetClassId()) return false;
    // Walking a's children is enough: the counts are equal, so if each name in a is found in b
    // with the same kind, b has no room for an extra one.
    for (const ZVStorage::Entry& e : ca) {
        if (e.isStorage) {
            auto other = b.FindStorage(e.name);
            if (!other || !SameTree(*a.FindStorage(e.name), *other)) return false;
        } else {
            auto other = b.FindStream(e.name);
            if (!other || other->bytes != a.FindStream(e.name)->bytes) return false;
        }
    }
    return true;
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
            // The root is depth 0, so storages are visited down to eight levels below it; deeper
            // ones are skipped to bound the recursion.
            if (depth < 8) ReadStreams(*storage.FindStorage(e.name), depth + 1);
            continue;
        }
        // A stream goes to all three readers whatever its name, so a mutated file reaches them
        // without having to keep the right names.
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

// Builds a small valid design file in memory, then saves its parts singly and the whole image,
// giving the fuzzer a well-formed start for each reader.
void WriteSeeds(const std::string& folder) {
    auto file = ZVCompoundFile::CreateTemporary();
    auto part = file->Root().OpenStorage("Part 1", true).value();
    file->Root().CreateStream("Contents").value()->bytes = ZVDesignFileContents::Write({"Part 1", "Größe"});
    {
        // The inner scope destroys db before the stream's bytes are copied out below; a gzip
        // stream is complete only once its trailer is written.
        OLECompressFile db;
        if (!db.CreateStream(*part, "Database", true).ok()) return;
        std::string text(5000, 'x');
        // Every seventh byte becomes a letter that varies with its position (i = 7 gives 'h', 14
        // gives 'o'), so the text is not one single run.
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
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the D of
    // Document would be read as part of \x05. The S of SummaryInformation is no hex digit, so that
    // name needs no split.
    write("user.ps", part->FindStream("\x05"
                                      "DocumentSummaryInformation")
                         ->bytes);
    write("contents.bin", file->Root().FindStream("Contents")->bytes);
    if (auto image = file->ToBytes(); image.ok()) write("design.zvd", image.value());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_log_set_default_handler(Quiet, nullptr);
    // The folder must already exist, since ofstream creates files but not directories.
    if (const char* folder = std::getenv("ZV_FUZZ_SEEDS")) WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    ReadPropertySet(bytes);
    ReadContents(bytes);
    {
        // ReadGzip takes a named stream in a storage, so the raw input is wrapped in one held in
        // memory.
        ZVStorage storage;
        storage.CreateStream("raw").value()->bytes.assign(data, data + size);
        ReadGzip(storage, "raw");
    }
    auto file = ZVCompoundFile::FromBytes(bytes, "fuzz");
    if (!file.ok()) return 0;
    ReadStreams(file.value()->Root(), 0);
    auto image = file.value()->ToBytes();
    // Whatever was read must also be writable, so a failure here is a finding, unlike the rejected
    // input above.
    if (!image.ok()) std::abort();
    auto again = ZVCompoundFile::FromBytes(image.value(), "again");
    if (!again.ok() || !SameTree(file.value()->Root(), again.value()->Root())) std::abort();
    return 0;
}
