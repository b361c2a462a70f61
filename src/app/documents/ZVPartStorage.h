#pragma once
// Reads a part document from its sub-storage of a design file and writes it back: the "Contents"
// record, the "ZVMLVars" variables, the object store in the gzip-compressed "Database" stream, the
// views' "RenderModes" and the bookkeeping of the "Solids" storage. Other elements of the sub-storage (embedded objects'
// storages, property sets) are left as they are, so a save never drops what it does not know.
#include "base/ZVResult.h"

#include <string>
#include <vector>

class ZVPartDoc;
class ZVStorage;

class ZVPartStorage {
public:
    // Stored data of a part is refused above this size: a few kilobytes of hostile deflate data
    // can claim gigabytes.
    static constexpr uint64_t kMaxDatabaseBytes = uint64_t{1} << 32;
    // What a part's stored model may inflate to. Up to `ratio` times its compressed size (but at
    // least `floor` bytes) it is inflated freely; beyond that only as far as the object records
    // read so far ask for (a count of values asks for the bytes those values take at least), and
    // never more than that plausible amount beyond them. Real parts compress about 3:1 (varied
    // geometry) to 20:1 (many thousands of identical entities), and much more where long lists
    // repeat one value; deflate reaches about 1000:1, which is what a hostile stream uses to
    // claim gigabytes from a few megabytes: data that no record asks for is refused. Nothing
    // inflates beyond `cap`, nor beyond the machine's memory.
    struct ReadLimits {
        uint64_t ratio = 128;
        uint64_t floor = uint64_t{1} << 20;
        uint64_t cap = kMaxDatabaseBytes;
        // Stored streams at least this long are inflated on a thread of their own while the store
        // reads them; shorter ones are inflated first, which costs less than starting a thread.
        uint64_t readAheadFrom = uint64_t{256} << 10;
    };
    // The limits every Load applies, process-wide; tests lower them.
    static ReadLimits& Limits();
    // What a model stream of `stored` compressed bytes inflates to freely under the limits.
    static uint64_t PlausibleSize(uint64_t stored);
    // The most that any model stream inflates to: the cap, or the machine's memory when less.
    static uint64_t MostInflated();

    // Reads everything first and changes the document only when all of it was read: a refused
    // part leaves the document as it was. Errors name the file and the part; memory running out
    // while the part is read is one of them ("not enough memory to open part X of F"). Solids
    // whose bodies are stored as ACIS SAT data load without bodies (their streams are kept for the
    // next save); one sentence appended to `warnings` says how many. Other repairs made while
    // reading (entities given new IDs) are appended to `warnings` too.
    [[nodiscard]] static ZVStatus Load(ZVPartDoc& doc, const ZVStorage& part, const std::string& filePath,
                                       std::vector<std::string>* warnings = nullptr);
    // The solids of the loaded part whose body stream in the "Solids" storage cannot be read.
    static int UnreadableSolids(const ZVPartDoc& doc, const ZVStorage& part);
    // Writes the part's streams. The variables are written on their own: when they cannot be,
    // the reason is appended to `warnings` and the rest of the part is still saved. Streams are
    // built aside and put in place only when all were built. A model that Load would refuse as
    // too large is not put in place: the save fails, naming the part and the sizes.
    [[nodiscard]] static ZVStatus Save(ZVPartDoc& doc, ZVStorage& part, const std::string& filePath,
                                       std::vector<std::string>* warnings);
    // Drops the "Sol" + ID streams of the "Solids" storage whose ID no entity of the part has.
    static int PruneSolidStreams(const ZVPartDoc& doc, ZVStorage& part);
    // Writes the stream of every solid into the "Solids" storage: a loaded body in our stored form, an
    // unloaded one as it was read (ZVPartSolids::SaveAllSolids).
    [[nodiscard]] static ZVStatus SaveSolidStreams(ZVPartDoc& doc, ZVStorage& part);
    // Hands the part file's solid streams to the part's solids; with "Solids"\"bLateLoading" off
    // every body is read at once.
    static void TakeSolidStreams(ZVPartDoc& doc, const ZVStorage& part, const std::string& filePath);
    // Gives the views of the part's model frame the render modes its stored part keeps (Save keeps
    // those the views have), once the frame is open: a part stored without them, or with a damaged
    // record, leaves the views as they are. The first form finds the part's storage in its design
    // file.
    static void ShowRenderModes(ZVPartDoc& doc);
    static void ShowRenderModes(ZVPartDoc& doc, const ZVStorage& part);

private:
    static ZVStatus LoadInto(ZVPartDoc& doc, const ZVStorage& part, const std::string& filePath,
                             std::vector<std::string>* warnings);
};
