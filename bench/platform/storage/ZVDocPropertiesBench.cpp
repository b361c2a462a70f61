// The file-properties pages' writer: the nine summary texts and 1,000 user properties written into a
// design file's storage (ZVDocProperties on the root of a compound file in memory) and read back.
// The peer is libgsf: a GsfDocMetaData of the same nine texts and 1,000 user properties written with
// gsf_doc_meta_data_write_to_msole into the two property streams (memory outputs) and read back with
// gsf_doc_meta_data_read_from_msole. Both sides run in one process, alternating which goes first.
// After the run each side reads the other's streams: libgsf ours, ours libgsf's, and the texts and
// the user properties must come back. Counters: ratio (ours over the peer per write and read, in
// elapsed time; the target is at most 1.5), ours_us, gsf_us; and cpu_ratio, the same in the thread's
// processor time, which a loaded machine disturbs less.
#include "platform/storage/ZVCompoundFile.h"
#include "platform/storage/ZVDocProperties.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStream.h"

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-docprop-vector.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kUser = 1000;
const char kSummary[] = "\x05SummaryInformation";
const char kDocSummary[] = "\x05" "DocumentSummaryInformation";

// Our slots: title, subject, author, keywords, last saved by, revision, material, vendor, comments;
// libgsf's names for them (material and vendor, which have no summary id of their own there, as the
// document summary's manager and company).
const char* const kGsfNames[ZVDocProperties::kStandardCount] = {
    GSF_META_NAME_TITLE,         GSF_META_NAME_SUBJECT, GSF_META_NAME_CREATOR,
    GSF_META_NAME_KEYWORDS,      GSF_META_NAME_LAST_SAVED_BY, GSF_META_NAME_REVISION_COUNT,
    GSF_META_NAME_MANAGER,       GSF_META_NAME_COMPANY, GSF_META_NAME_DESCRIPTION};
// The slots both sides keep in the same property of the same stream.
constexpr int kShared[] = {0, 1, 2, 3, 4, 8};

struct Data {
    std::vector<std::string> standard;
    std::map<std::string, std::string> user;
    Data() {
        const char* texts[] = {"Bracket", "Mounting", "A. Designer", "steel; bracket", "B. Checker",
                               "7", "S235", "Acme", "Fitted to the frame's left side."};
        standard.assign(std::begin(texts), std::end(texts));
        char name[32];
        for (int i = 0; i < kUser; ++i) {
            std::snprintf(name, sizeof name, "Property %04d", i);
            user[name] = "Value of property " + std::to_string(i) + " with some text after it";
        }
    }
};

const Data& TheData() {
    static const Data data;
    return data;
}

// The calling thread's processor time in seconds.
double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// ---- ours

struct OursRead {
    std::vector<std::string> standard;
    std::map<std::string, std::string> user;
};

double Ours(ZVStorage& root, OursRead& out) {
    const Data& d = TheData();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> values = d.standard;
    if (!ZVDocProperties::WriteStandard(&root, values).ok() || !ZVDocProperties::WriteUser(&root, d.user).ok())
        return -1.0;
    std::string created, saved;
    if (!ZVDocProperties::ReadStandard(&root, out.standard, created, saved).ok() ||
        !ZVDocProperties::ReadUser(&root, out.user).ok())
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- libgsf

void Insert(GsfDocMetaData* meta, const std::string& name, const std::string& text) {
    GValue* value = g_new0(GValue, 1);
    g_value_init(value, G_TYPE_STRING);
    g_value_set_string(value, text.c_str());
    gsf_doc_meta_data_insert(meta, g_strdup(name.c_str()), value);
}

std::vector<uint8_t> Write(GsfDocMetaData* meta, bool docSummary) {
    GsfOutput* out = gsf_output_memory_new();
    std::vector<uint8_t> bytes;
    if (gsf_doc_meta_data_write_to_msole(meta, out, docSummary ? TRUE : FALSE)) {
        const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(out));
        bytes.assign(data, data + gsf_output_size(out));
    }
    gsf_output_close(out);
    g_object_unref(out);
    return bytes;
}

bool Read(GsfDocMetaData* meta, const std::vector<uint8_t>& bytes) {
    GsfInput* in = gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE);
    GError* error = gsf_doc_meta_data_read_from_msole(meta, in);
    g_object_unref(in);
    if (error) g_error_free(error);
    return !error;
}

std::string Text(GsfDocMetaData* meta, const char* name) {
    GsfDocProp* prop = gsf_doc_meta_data_lookup(meta, name);
    const GValue* value = prop ? gsf_doc_prop_get_val(prop) : nullptr;
    return value && G_VALUE_HOLDS_STRING(value) && g_value_get_string(value) ? g_value_get_string(value) : "";
}

struct GsfStreams {
    std::vector<uint8_t> summary, docSummary;
};

double Gsf(GsfStreams& streams, std::size_t& readBack) {
    const Data& d = TheData();
    const auto start = std::chrono::steady_clock::now();
    GsfDocMetaData* meta = gsf_doc_meta_data_new();
    for (int i = 0; i < ZVDocProperties::kStandardCount; ++i) Insert(meta, kGsfNames[i], d.standard[i]);
    for (const auto& [name, value] : d.user) Insert(meta, name, value);
    streams.summary = Write(meta, false);
    streams.docSummary = Write(meta, true);
    g_object_unref(meta);
    GsfDocMetaData* back = gsf_doc_meta_data_new();
    const bool read = Read(back, streams.summary) && Read(back, streams.docSummary);
    readBack = read ? gsf_doc_meta_data_size(back) : 0;
    g_object_unref(back);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- each side reads the other's streams

bool GsfReadsOurs(const ZVStorage& root) {
    const auto summary = root.FindStream(kSummary), docSummary = root.FindStream(kDocSummary);
    if (!summary || !docSummary) return false;
    GsfDocMetaData* meta = gsf_doc_meta_data_new();
    bool ok = Read(meta, summary->bytes) && Read(meta, docSummary->bytes);
    const Data& d = TheData();
    for (int slot : kShared) ok = ok && Text(meta, kGsfNames[slot]) == d.standard[slot];
    for (const auto& [name, value] : d.user) ok = ok && Text(meta, name.c_str()) == value;
    g_object_unref(meta);
    return ok;
}

bool OursReadsGsf(const GsfStreams& streams) {
    auto file = ZVCompoundFile::CreateTemporary();
    ZVStorage& root = file->Root();
    for (const auto& [name, bytes] : {std::pair{kSummary, &streams.summary}, std::pair{kDocSummary, &streams.docSummary}}) {
        auto stream = std::make_shared<ZVStream>();
        stream->bytes = *bytes;
        if (!root.AddStream(name, stream).ok()) return false;
    }
    std::vector<std::string> standard;
    std::map<std::string, std::string> user;
    std::string created, saved;
    if (!ZVDocProperties::ReadStandard(&root, standard, created, saved).ok() ||
        !ZVDocProperties::ReadUser(&root, user).ok())
        return false;
    const Data& d = TheData();
    for (int slot : kShared)
        if (standard[slot] != d.standard[slot]) return false;
    for (const auto& [name, value] : d.user) {
        const auto it = user.find(name);
        if (it == user.end() || it->second != value) return false;
    }
    return true;
}

void BM_PropertiesWriteReadOverGsf(benchmark::State& state) {
    gsf_init();
    auto file = ZVCompoundFile::CreateTemporary();
    OursRead ours;
    GsfStreams streams;
    std::size_t gsfBack = 0;
    double oursTime = 0.0, gsfTime = 0.0, oursCpu = 0.0, gsfCpu = 0.0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        double a = 0.0, b = 0.0;
        const auto ourSide = [&] {
            const double cpu = ThreadCpu();
            a = Ours(file->Root(), ours);
            oursCpu += ThreadCpu() - cpu;
        };
        const auto gsfSide = [&] {
            const double cpu = ThreadCpu();
            b = Gsf(streams, gsfBack);
            gsfCpu += ThreadCpu() - cpu;
        };
        if (runs % 2 == 0) {
            ourSide();
            gsfSide();
        } else {
            gsfSide();
            ourSide();
        }
        if (a < 0) {
            state.SkipWithError("our writer or reader failed");
            return;
        }
        oursTime += a;
        gsfTime += b;
        ++runs;
    }
    const Data& d = TheData();
    if (ours.user != d.user || ours.standard != d.standard) {
        state.SkipWithError("ours did not read back what it wrote");
        return;
    }
    if (gsfBack < static_cast<std::size_t>(kUser + ZVDocProperties::kStandardCount - 1)) {
        state.SkipWithError("libgsf did not read back what it wrote");
        return;
    }
    if (!GsfReadsOurs(file->Root())) {
        state.SkipWithError("libgsf does not read our streams");
        return;
    }
    if (!OursReadsGsf(streams)) {
        state.SkipWithError("ours does not read libgsf's streams");
        return;
    }
    state.counters["ours_us"] = oursTime / static_cast<double>(runs) * 1e6;
    state.counters["gsf_us"] = gsfTime / static_cast<double>(runs) * 1e6;
    state.counters["ratio"] = gsfTime > 0 ? oursTime / gsfTime : 0.0;
    state.counters["cpu_ratio"] = gsfCpu > 0 ? oursCpu / gsfCpu : 0.0;
}
BENCHMARK(BM_PropertiesWriteReadOverGsf)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
