// ZVPartSolids: the solid streams of the part file, restoring bodies from them and writing them.
#include "entities/document/solids/ZVPartSolids.h"

#include <fcntl.h>
#include <unistd.h>

#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/solids/ZVSolidUnits.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/ZVModellerInterrupt.h"
#include "modeller/ZVModellerPart.h"
#include "modeller/bodies/ZVModellerStream.h"
#include "modeller/ZVModellerUnits.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

namespace {

constexpr unsigned kSolidsFailed = 10982;
constexpr std::uint8_t kOneImage = 1;  // the split action of "ZVS": pieces lose the binding

std::string StreamName(std::uint32_t id) {
    return "Sol" + std::to_string(id);
}

// Millimetres per document unit: inch, millimetre, foot, centimetre, yard, metre; custom units their scale.
double MillimetresPerUnit(ZVPartDoc& doc) {
    static const double kFactors[] = {25.4, 1.0, 304.8, 10.0, 914.4, 1000.0};
    const ZVDatabase* db = doc.GetDatabase();
    const unsigned units = db ? db->GetUnits() : 1;
    if (units < 6) return kFactors[units];
    double custom = 1.0;
    if (doc.Get(149, custom) != 0 || !(custom > 0)) custom = 1.0;
    return custom;
}

// Writes the bytes to a file that did not exist: "<prefix>_Sol17.sab", else "..._Sol17-1.sab" and on.
// Empty when none could be made (the folder refuses, or no prefix).
std::string Dump(const std::string& prefix, const std::string& stream, const std::string& bytes) {
    if (prefix.empty()) return {};
    for (int n = 0; n < 100; ++n) {
        const std::string path = prefix + "_" + stream + (n == 0 ? "" : "-" + std::to_string(n)) + ".sab";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        const bool ok = ::close(fd) == 0 && done == bytes.size();
        if (!ok) {
            ::unlink(path.c_str());
            return {};
        }
        return path;
    }
    return {};
}

// The document's unit code; inches without a document.
int UnitsOf(const ZVPartDoc* doc) {
    const ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
    return db ? static_cast<int>(db->GetUnits()) : 0;
}

}  // namespace

double CurrentUnitToInch(const ZVPartDoc* doc, double length) {
    ZVModellerUnits::ConvertUnits(UnitsOf(doc), 0, length);
    return length;
}

double InchToCurrentUnit(const ZVPartDoc* doc, double inches) {
    ZVModellerUnits::ConvertUnits(0, UnitsOf(doc), inches);
    return inches;
}

void ZVPartSolids::SetStoredStreams(std::map<std::uint32_t, std::string> streams) {
    stored_ = std::move(streams);
}

const std::string* ZVPartSolids::StoredStream(std::uint32_t id) const {
    const auto it = stored_.find(id);
    return it == stored_.end() ? nullptr : &it->second;
}

bool ZVPartSolids::Restore(ZVSolid& solid) {
    if (solid.WasLoaded()) return true;
    const std::string* bytes = StoredStream(solid.GetID());
    if (!bytes || !ZVModellerStream::IsOurs(*bytes)) return false;  // none, or another modeller's
    ZVBlockAcisUserInterrupt block;
    auto read = ZVModellerStream::Read(*bytes);
    if (!read.ok()) {
        if (read.outcome().ErrorNumber() != ZVModellerOutcome::kBadStream) return false;
        damaged_.insert(solid.GetID());
        ErrorMessage(read.outcome(), ZVModellerOperation::kRestoreEntityList, &doc_);
        return false;
    }
    if (!part_ && CreatePart() != 0) return false;
    // The identity of each face and edge entity: "ZVS" holds its ID under the key it had when saved.
    ZVModellerAttribTable attributes = std::move(read->attributes);
    const std::uint64_t serial = part_->AddBody(read->body, attributes);
    // Loading is no change of the user's: it is not an undo step (an undo to before it leaves the
    // solid to load again).
    solid.SetLoadedBodySerial(serial);
    for (const auto& [place, named] : attributes.Places()) {
        const auto it = named.find("ZVS");
        if (it == named.end() || place.owner == ZVModellerAttribTable::Owner::kBody) continue;
        const std::string* value = std::get_if<std::string>(&it->second.value);
        if (!value) continue;
        const unsigned long id = std::strtoul(value->c_str(), nullptr, 10);
        ZVEntity* entity = doc_.GetDatabase() ? doc_.GetDatabase()->entity_lookup(id) : nullptr;
        if (!entity || entity->Parent() != &solid) continue;
        if (place.owner == ZVModellerAttribTable::Owner::kFace) {
            if (auto* face = ZVSolidFace::downcast(entity); face && face->GetKey() != place.key)
                face->SetKey(place.key);
        }
    }
    const std::string name = "SolidRestored" + std::to_string(serial);
    part_->NoteState(name);
    RecordName(name);
    return true;
}

int ZVPartSolids::LoadAllSolids() {
    ZVDatabase* db = doc_.GetDatabase();
    if (!db) return 0;
    int total = 0, failed = 0;
    for (GAtom* atom : db->solid_list().elements()) {
        ZVSolid* solid = ZVSolid::downcast(atom);
        if (!solid || !StoredStream(solid->GetID())) continue;
        const std::string* bytes = StoredStream(solid->GetID());
        if (!ZVModellerStream::IsOurs(*bytes)) continue;  // counted by the opening's own message
        ++total;
        if (!Restore(*solid)) ++failed;
    }
    if (failed > 0)
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kSolidsFailed, {failed, total});
    return failed;
}

std::vector<std::string> ZVPartSolids::DumpDamagedStreams() {
    std::vector<std::string> written;
    for (auto it = damaged_.begin(); it != damaged_.end();) {
        const std::string* bytes = StoredStream(*it);
        const std::string path = bytes ? Dump(dumpPrefix_, StreamName(*it), *bytes) : std::string();
        if (path.empty()) {
            ++it;
            continue;
        }
        lastDump_ = path;
        written.push_back(path);
        it = damaged_.erase(it);
    }
    return written;
}

std::map<std::string, std::string> ZVPartSolids::SaveAllSolids() {
    std::map<std::string, std::string> out;
    ZVDatabase* db = doc_.GetDatabase();
    if (!db) return out;
    ZVBlockAcisUserInterrupt block;
    const double mmPerUnit = MillimetresPerUnit(doc_);
    for (GAtom* atom : db->solid_list().elements()) {
        const ZVSolid* solid = ZVSolid::downcast(atom);
        if (!solid) continue;
        const std::string name = StreamName(solid->GetID());
        const ZVModellerShape body = solid->GetBody();
        if (body.IsNull()) {
            if (const std::string* bytes = StoredStream(solid->GetID())) out[name] = *bytes;
            continue;
        }
        ZVModellerAttribTable attributes;
        if (const ZVModellerAttribTable* own = solid->GetAttributes()) attributes = *own;
        // A split copies "ZVS" to every piece, which would bind two faces to one ID: one per entity.
        attributes.RemoveEverywhere("ZVS");
        for (ZVSolidFace* face : solid->GetFaces())
            attributes.Set({ZVModellerAttribTable::Owner::kFace, face->GetKey()}, "ZVS",
                           std::to_string(face->GetID()), {kOneImage, 1, 1, 2});
        for (ZVEntity* edge : solid->GetEdgeEntities())
            attributes.Set({ZVModellerAttribTable::Owner::kEdge, solid->GetEdgeKey(edge)}, "ZVS",
                           std::to_string(edge->GetID()), {kOneImage, 1, 1, 2});
        auto bytes = ZVModellerStream::Write(body, attributes, mmPerUnit);
        if (!bytes.ok()) {
            ErrorMessage(bytes.outcome(), ZVModellerOperation::kSaveEntityList, &doc_);
            if (const std::string* stored = StoredStream(solid->GetID())) out[name] = *stored;
            continue;
        }
        out[name] = std::move(bytes).value();
    }
    return out;
}
