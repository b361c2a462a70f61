#include "app/documents/ZVPartStorage.h"

#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartContents.h"
#include "app/views/ZVModelFrameRecord.h"
#include "base/ZVNumText.h"
#include "base/ZVResultCode.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/solids/ZVShell.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerStream.h"
#include "services/ZVSolidsSettings.h"
#include "services/ZVWinApp.h"
#include "platform/objstore/g_experiment.h"
#include "platform/objstore/g_byte_feed.h"
#include "platform/storage/OLECompressFile.h"
#include "platform/storage/ZVArchive.h"
#include "platform/storage/ZVReadAhead.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStorageError.h"
#include "platform/storage/ZVWritePipe.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>

#include <unistd.h>

namespace {

constexpr const char* kContents = "Contents";
constexpr const char* kVariables = "ZVMLVars";
constexpr const char* kDatabase = "Database";
// The render modes of the model frame's views, beside the record so that readers that do not know
// it pass it over.
constexpr const char* kRenderModes = "RenderModes";
constexpr const char* kSolids = "Solids";
// Pieces of the object stream handed to the compressor, and how many may wait: enough that the
// two threads seldom wait for each other to be woken (a few milliseconds each time on a busy
// machine), small enough that the compressor starts at once and little memory is held.
constexpr std::size_t kPipeChunk = 1024 * 1024;
constexpr std::size_t kPipeDepth = 8;

std::string Where(const ZVPartDoc& doc, const std::string& filePath) {
    return "part \"" + doc.GetPartName() + "\" of \"" + filePath + "\"";
}

ZVError Named(const ZVError& e, const std::string& where) { return {e.code, where + ": " + e.message}; }

// The bytes of a stream that a read on another thread brings in, for the store to read while
// they arrive.
class ArrivingBytes final : public g_byte_feed {
public:
    explicit ArrivingBytes(ZVReadAhead& ahead) : ahead_(ahead) {}
    std::size_t wait_for(std::size_t end) override { return ahead_.WaitFor(end); }
    const std::uint8_t* data() const override { return ahead_.Data(); }

private:
    ZVReadAhead& ahead_;
};

// Reads the model stream into `store`. The stream is inflated on a thread of its own while the
// store reads what has arrived; a stream that cannot be inflated is refused for that, as a whole
// read first would refuse it, whatever the store made of the bytes before the fault.
ZVResult<std::vector<GAtom*>> ReadDatabase(const ZVStorage& part, ZVStore& store, const std::string& where) {
    if (!part.FindStream(kDatabase)) return ZVError{zvstg::kFileNotFound, "the " + where + " has no model stream"};
    OLECompressFile file;
    // Opening needs a mutable storage only for writers; reading leaves it as it is.
    if (auto s = file.OpenStream(const_cast<ZVStorage&>(part), kDatabase, ZVStreamFile::Mode::Read, true); !s.ok())
        return Named(s.error(), where);
    const uint64_t stored = part.FindStream(kDatabase)->bytes.size();
    const uint64_t plausible = ZVPartStorage::PlausibleSize(stored);
    // Inflated on a thread of its own, the stream goes only as far beyond the plausible size as
    // the records ask for. A short stream whose trailer states no more than the plausible size is
    // inflated first, within that size: a trailer that lies gets its stream refused. What the
    // records have not asked for yet stays within the ratio of what was inflated so far, so a
    // stream that inflates far beyond it is refused as soon as the records end.
    const ZVPartStorage::ReadLimits& limits = ZVPartStorage::Limits();
    std::unique_ptr<ZVReadAhead> ahead =
        stored >= limits.readAheadFrom || file.StatedSize() > plausible
            ? file.ReadAheadToEnd(std::max(ZVPartStorage::MostInflated(), plausible), plausible,
                                  std::max<uint64_t>(limits.ratio, 1), limits.floor)
            : nullptr;
    if (ahead) {
        ArrivingBytes bytes(*ahead);
        auto atoms = store.read(bytes);
        const ZVStatus inflated = ahead->Finish();
        if (!inflated.ok()) return Named(inflated.error(), where);
        if (!atoms.ok()) return Named(atoms.error(), where);
        return atoms;
    }
    auto bytes = file.ReadToEnd(plausible);
    (void)file.Close();
    if (!bytes.ok()) return Named(bytes.error(), where);
    auto atoms = store.read(*bytes);
    if (!atoms.ok()) return Named(atoms.error(), where);
    return atoms;
}

// The part's modeller tolerances and refinement live in its solids and its surface deviation while
// it is open, and in its record in the file. A value the file holds that no modeller could use (not
// above 0, not a number; an edge length below 0) leaves the part's own.
void TolerancesFromRecord(ZVPartDoc& doc) {
    const ZVPartRecord& r = doc.Record();
    const auto usable = [](double v) { return std::isfinite(v) && v > 0.0; };
    ZVPartSolids::Tolerances& t = doc.GetSolids(false).GetTolerances();
    if (usable(r.splineTolerance)) t.spline = r.splineTolerance;
    if (usable(r.coincidentDist)) t.coincident = r.coincidentDist;
    if (usable(r.normalDev)) t.normalDev = r.normalDev;
    if (std::isfinite(r.maximumEdgeLen) && r.maximumEdgeLen >= 0.0) t.maxEdgeLength = r.maximumEdgeLen;
    if (usable(r.surfaceDev)) {
        t.surfaceDev = r.surfaceDev;
        doc.SetSurfaceDev(r.surfaceDev);
    }
}

void TolerancesToRecord(ZVPartDoc& doc) {
    ZVPartRecord& r = doc.Record();
    const ZVPartSolids::Tolerances& t = doc.GetSolids(false).GetTolerances();
    r.splineTolerance = t.spline;
    r.coincidentDist = t.coincident;
    r.surfaceDev = doc.GetSurfaceDev();
    r.normalDev = t.normalDev;
    r.maximumEdgeLen = t.maxEdgeLength;
}

}  // namespace

ZVPartStorage::ReadLimits& ZVPartStorage::Limits() {
    static ReadLimits limits;
    return limits;
}

uint64_t ZVPartStorage::PlausibleSize(uint64_t stored) {
    const ReadLimits& limits = Limits();
    const uint64_t ratio = std::max<uint64_t>(limits.ratio, 1);
    const uint64_t plausible = stored > limits.cap / ratio ? limits.cap : stored * ratio;
    return std::min(limits.cap, std::max(plausible, limits.floor));
}

uint64_t ZVPartStorage::MostInflated() {
    static const uint64_t memory = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
        const auto p = static_cast<uint64_t>(pages), s = static_cast<uint64_t>(pageSize);
        return p > UINT64_MAX / s ? UINT64_MAX : p * s;
    }();
    return std::min(Limits().cap, memory);
}

ZVStatus ZVPartStorage::Load(ZVPartDoc& doc, const ZVStorage& part, const std::string& filePath,
                             std::vector<std::string>* warnings) {
    // What takes memory in proportion to the part (the inflated stream, the store read from it)
    // happens before the document is touched, so running out of memory there leaves it as it was.
    try {
        return LoadInto(doc, part, filePath, warnings);
    } catch (const std::bad_alloc&) {
        return ZVError{zvstg::kInsufficientMemory, "not enough memory to open the " + Where(doc, filePath)};
    }
}

ZVStatus ZVPartStorage::LoadInto(ZVPartDoc& doc, const ZVStorage& part, const std::string& filePath,
                                 std::vector<std::string>* warnings) {
    const std::string where = Where(doc, filePath);
    auto contents = part.FindStream(kContents);
    if (!contents) return ZVError{zvstg::kFileNotFound, "the " + where + " has no record"};
    auto record = ZVPartContents::Read(contents->bytes, filePath, doc.GetPartName());
    if (!record.ok()) return record.error();

    auto store = std::make_unique<ZVStore>();
    store->set_undo(false);  // nothing of a load can be undone
    auto atoms = ReadDatabase(part, *store, where);
    if (!atoms.ok()) return atoms.error();
    if (auto circle = ZVBase::FindParentCycle(*atoms))
        return ZVError{kZVInvalid, where + ": the parent links of " + *circle + " run in a circle"};
    ZVDatabase* database = nullptr;
    for (GAtom* a : *atoms)
        if (ZVDatabase* d = ZVDatabase::downcast(a)) database = d;  // the last one counts
    if (!database) database = store->create<ZVDatabase>(&doc);
    store->set_undo(true);

    // The variables are the last thing that can be refused; their reader builds aside, so the
    // document is still untouched when they are.
    if (auto vars = part.FindStream(kVariables)) {
        const std::string_view text(reinterpret_cast<const char*>(vars->bytes.data()), vars->bytes.size());
        if (auto s = doc.ReadVariables(text); !s.ok()) return Named(s.error(), where);
    }
    if (std::string note = doc.AdoptStore(std::move(store), database); !note.empty() && warnings)
        warnings->push_back("the " + where + ": " + note);
    doc.Record() = std::move(*record);
    doc.RestoreCPlaneFromRecord();
    TolerancesFromRecord(doc);  // before the bodies are read and drawn
    // The crosshair in the part's own cursor colour; parts read only for references show no cursor.
    if (!doc.IsReferenceOnly()) doc.UpdateCursor(true);
    doc.ForEachExtDoc([&](ZVXDocument& x) { x.PostStreamIn(doc.GetGDoc(false)); });
    doc.GetGDoc(false).commit();
    doc.SetModifiedFlag(false);
    TakeSolidStreams(doc, part, filePath);
    // Reading the bodies names the modeller's state in the database: part of the load, which no
    // command's step may take for a change of the part.
    doc.GetGDoc(false).commit();
    if (const int unread = UnreadableSolids(doc, part); unread > 0 && warnings)
        warnings->push_back(std::to_string(unread) + (unread == 1 ? " solid" : " solids") + " of the " + where +
                            " could not be read: " + (unread == 1 ? "its body is" : "their bodies are") +
                            " stored as ACIS SAT data, which this program does not read. " +
                            (unread == 1 ? "It is" : "They are") +
                            " kept without a body, and the stored data is saved again unchanged.");
    return {};
}

// The solid streams of the part that hold another modeller's data (ACIS SAT): this program does not
// read them, and saves them again unchanged.
int ZVPartStorage::UnreadableSolids(const ZVPartDoc& doc, const ZVStorage& part) {
    auto solids = part.FindStorage(kSolids);
    if (!solids) return 0;
    int unread = 0;
    for (const ZVStorage::Entry& e : solids->Children()) {
        if (e.isStorage || e.name.size() <= 3 || e.name.compare(0, 3, "Sol") != 0) continue;
        auto id = zv::ParseInt(std::string_view(e.name).substr(3));
        if (!id || *id <= 0) continue;
        auto stream = solids->FindStream(e.name);
        if (!stream) continue;
        const std::string_view bytes(reinterpret_cast<const char*>(stream->bytes.data()), stream->bytes.size());
        if (ZVModellerStream::IsOurs(bytes)) continue;
        if (ZVSolid::downcast(doc.GetDatabase()->entity_lookup(static_cast<unsigned long>(*id)))) ++unread;
    }
    return unread;
}

// Keeps the part's solid streams with its solids; with late loading off the bodies are read now.
void ZVPartStorage::TakeSolidStreams(ZVPartDoc& doc, const ZVStorage& part, const std::string& filePath) {
    std::map<std::uint32_t, std::string> streams;
    if (auto solids = part.FindStorage(kSolids))
        for (const ZVStorage::Entry& e : solids->Children()) {
            if (e.isStorage || e.name.size() <= 3 || e.name.compare(0, 3, "Sol") != 0) continue;
            auto id = zv::ParseInt(std::string_view(e.name).substr(3));
            auto stream = solids->FindStream(e.name);
            if (!id || *id <= 0 || !stream) continue;
            streams[static_cast<std::uint32_t>(*id)].assign(stream->bytes.begin(), stream->bytes.end());
        }
    ZVPartSolids& solids = doc.GetSolids(false);
    solids.SetStoredStreams(std::move(streams));
    solids.SetDumpPrefix(filePath);
    if (ZVSolidsSettings::CfgVars().bLateLoading == 0) (void)solids.LoadAllSolids();
}

ZVStatus ZVPartStorage::Save(ZVPartDoc& doc, ZVStorage& part, const std::string& filePath,
                             std::vector<std::string>* warnings) {
    const std::string where = Where(doc, filePath);
    // Drawing views still computing their hidden lines finish first, so that the file holds the lines
    // the views will show; a wait the user gives up saves the lines they show now.
    (void)ZVHiddenLineService::Get().WaitWithProgress(&doc.GetGDoc());
    doc.StoreFrameLayout();  // the windows' arrangement as it is now
    TolerancesToRecord(doc);
    ZVPartRecord& record = doc.Record();
    const int32_t readVersion = record.contentsVersion;
    record.contentsVersion = ZVPartContents::kVersion;
    const std::vector<uint8_t> contents = ZVPartContents::Write(record);
    record.contentsVersion = readVersion;

    bool hasVariables = false;
    std::size_t leftOut = 0;
    auto variables = doc.WriteVariables(&hasVariables, &leftOut);
    if (!variables.ok()) {
        if (warnings) warnings->push_back("the variables of the " + where + " were not saved: " + variables.error().message);
        hasVariables = false;
    } else if (leftOut > 0 && warnings) {
        warnings->push_back(std::to_string(leftOut) + " macro variables of the " + where +
                            " refer to model objects and were not saved");
    }

    // The compressed stream is built in a storage of its own and moved in when complete. The store
    // hands its stream over in pieces while it writes and another thread compresses them, so the
    // two costs overlap instead of adding up; the bytes are those of one whole write.
    ZVStorage aside;
    {
        OLECompressFile file;
        if (auto s = file.CreateStream(aside, kDatabase, true); !s.ok()) return Named(s.error(), where);
        // The stream stored last time is the best guess of this one's size; with room for a little
        // more the compressed stream grows in place.
        if (auto stored = part.FindStream(kDatabase))
            file.ReserveStored(stored->bytes.size() + stored->bytes.size() / 8);
        ZVStatus written;
        uint64_t inflated = 0;
        const g_encoding encoding = ZVStore::default_encoding();
        {
            ZVWritePipe pipe(file, kPipeDepth);
            ZVStore& store = doc.GetGDoc(false);
            g_experiment transaction(store);
            // Session shells are remade every session and never saved; the transaction brings them
            // back once the stream is written.
            for (GAtom* atom : store.live_atoms())
                if (const ZVShell* shell = ZVShell::downcast(atom); shell && shell->IsSesShell()) g_forget(atom);
            doc.ForEachExtDoc([&](ZVXDocument& x) { x.PreStreamOut(store); });
            store.write(
                encoding,
                [&](std::string& piece) {
                    inflated += piece.size();
                    pipe.Push(piece);
                },
                kPipeChunk);
            transaction.reject();
            written = pipe.Finish();
        }
        if (!written.ok()) return Named(written.error(), where);
        if (auto s = file.Close(); !s.ok()) return Named(s.error(), where);
        // A model that the next open would refuse is not saved: the file keeps the part as it was.
        // The binary records ask for what they hold, so only the absolute bound applies to them;
        // text is read whole, within what its compressed size makes plausible.
        const uint64_t compressed = aside.FindStream(kDatabase)->bytes.size();
        const uint64_t readable = encoding == g_encoding::binary
                                      ? std::max(MostInflated(), PlausibleSize(compressed))
                                      : PlausibleSize(compressed);
        if (inflated > readable)
            return ZVError{zvstg::kDataError, "the " + where + " cannot be saved: its model takes " +
                                                  std::to_string(inflated) +
                                                  " bytes, more than a part may hold (at most " +
                                                  std::to_string(readable) + " bytes)"};
    }

    auto put = [&](const char* name, std::shared_ptr<ZVStream> stream) -> ZVStatus {
        if (part.FindStream(name)) {
            if (auto s = part.Remove(name); !s.ok()) return s;
        }
        return part.AddStream(name, std::move(stream));
    };
    auto contentsStream = std::make_shared<ZVStream>();
    contentsStream->bytes = contents;
    if (auto s = put(kContents, contentsStream); !s.ok()) return Named(s.error(), where);
    if (hasVariables) {
        auto vars = std::make_shared<ZVStream>();
        vars->bytes.assign(variables->begin(), variables->end());
        if (auto s = put(kVariables, vars); !s.ok()) return Named(s.error(), where);
    }
    if (auto s = put(kDatabase, aside.FindStream(kDatabase)); !s.ok()) return Named(s.error(), where);
    // A part without a model frame keeps the modes it was stored with.
    if (const auto* frame = dynamic_cast<const ZVModelFrameRecord::Target*>(doc.GetModelFrame())) {
        ZVArchive modes;
        ZVModelFrameRecord::WriteRenderModes(modes, *frame);
        auto stream = std::make_shared<ZVStream>();
        stream->bytes = modes.Bytes();
        if (auto s = put(kRenderModes, stream); !s.ok()) return Named(s.error(), where);
    }
    if (auto s = SaveSolidStreams(doc, part); !s.ok()) return Named(s.error(), where);
    PruneSolidStreams(doc, part);
    record.contentsVersion = ZVPartContents::kVersion;
    doc.ForEachExtDoc([](ZVXDocument& x) { x.SaveDocument(); });
    return {};
}

ZVStatus ZVPartStorage::SaveSolidStreams(ZVPartDoc& doc, ZVStorage& part) {
    std::map<std::string, std::string> streams = doc.GetSolids(false).SaveAllSolids();
    if (streams.empty()) return {};
    auto solids = part.OpenStorage(kSolids, true);
    if (!solids.ok()) return solids.error();
    // Streams of solids not written now (deleted ones that undo can bring back) stay as they were.
    std::map<std::uint32_t, std::string> kept = doc.GetSolids(false).StoredStreams();
    for (auto& [name, bytes] : streams) {
        auto stream = std::make_shared<ZVStream>();
        stream->bytes.assign(bytes.begin(), bytes.end());
        if ((*solids)->FindStream(name)) {
            if (auto s = (*solids)->Remove(name); !s.ok()) return s;
        }
        if (auto s = (*solids)->AddStream(name, std::move(stream)); !s.ok()) return s;
        if (auto id = zv::ParseInt(std::string_view(name).substr(3)); id && *id > 0)
            kept[static_cast<std::uint32_t>(*id)] = std::move(bytes);
    }
    // What is in the file now is what an unloaded solid loads from.
    doc.GetSolids(false).SetStoredStreams(std::move(kept));
    return {};
}

int ZVPartStorage::PruneSolidStreams(const ZVPartDoc& doc, ZVStorage& part) {
    auto solids = part.FindStorage(kSolids);
    if (!solids) return 0;
    int pruned = 0;
    for (const ZVStorage::Entry& e : solids->Children()) {
        if (e.isStorage || e.name.size() <= 3 || e.name.compare(0, 3, "Sol") != 0) continue;
        auto id = zv::ParseInt(std::string_view(e.name).substr(3));
        // A deleted entity that undo can bring back keeps its ID, and its solid keeps its stream.
        const bool live = id && *id > 0 && doc.GetDatabase()->contains_entity(static_cast<unsigned long>(*id));
        if (!live && solids->Remove(e.name).ok()) ++pruned;
    }
    return pruned;
}

void ZVPartStorage::ShowRenderModes(ZVPartDoc& doc) {
    ZVDesignFileDoc* file = doc.GetParentDoc();
    if (!file || doc.GetPartName().empty()) return;
    if (auto part = file->File().Root().FindStorage(doc.GetPartName())) ShowRenderModes(doc, *part);
}

void ZVPartStorage::ShowRenderModes(ZVPartDoc& doc, const ZVStorage& part) {
    auto* frame = dynamic_cast<ZVModelFrameRecord::Target*>(doc.GetModelFrame());
    auto stream = part.FindStream(kRenderModes);
    if (!frame || !stream) return;
    const std::vector<uint8_t> bytes = stream->bytes;  // setting a mode may run code that saves
    ZVArchive ar(bytes);
    ZVModelFrameRecord::ReadRenderModes(ar, *frame);
}
