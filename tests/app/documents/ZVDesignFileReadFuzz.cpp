// libFuzzer target for the design-file reader: the input is a compound file image whose part
// list and every part sub-storage are read as an open would read them, or (first byte 'R') a
// part record alone. Whatever the bytes, a read fails with an error or succeeds; a part that
// reads is saved again and must read back with the same model. Anything else (a crash, a hang,
// a sanitizer report) is a bug. Built only with clang (scripts/fuzz-partdoc.sh); with
// ZV_FUZZ_SEEDS=<folder> seed inputs are written there at start-up, among them files whose parts
// hold their object streams uncompressed, in both encodings.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartContents.h"
#include "app/documents/ZVPartDump.h"
#include "app/documents/ZVPartStorage.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/annotations/ZVTarget.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/database/ZVRegisterEntityTypes.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVCenterLine.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/curves/ZVArc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVLdrWitArc.h"
#include "entities/text/ZVNote.h"
#include "platform/storage/ZVCompoundFile.h"
#include "platform/storage/ZVDesignFileContents.h"

#include <glib.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteSeeds(const char* folder) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    for (const char* name : {"A", "B"}) {
        ZVPartDoc* part = file->OnOpenPart(name, ZVDesignFileDoc::OpenOrCreate).value();
        ZVStore& store = part->GetGDoc(false);
        ZVLevel* level = part->GetActiveLevel(true);
        ZVLine* lines[3];
        for (int i = 0; i < 3; ++i) {
            lines[i] = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(i, 0, 0), ZVCoord(i, 1, 2));
            level->add_entity(lines[i]);
        }
        const auto lineEnd = [&](int i) {
            return store.create<ZVEndEntLoc>(zv_ptr<ZVEntity>(lines[i], kPtrDependency), false, 1, nullptr,
                                             nullptr);
        };
        // A note with a symbol, a file note whose file is not there (its path is what is stored) and
        // a leader with a blank segment.
        level->add_entity(store.create<ZVNote>(nullptr, ZVNoteAttrib(), ZVMatrix(), zv_string("Bore |DIA10"),
                                               nullptr, nullptr));
        ZVNoteAttrib fileNote;
        fileNote.fileNote = true;
        level->add_entity(store.create<ZVNote>(nullptr, fileNote, ZVMatrix(), zv_string("no-such-note.txt"),
                                               nullptr, nullptr));
        ZVLeader leader(g_array<ZVCoord>{{0, 0, 0}, {4, 1, 0}, {6, 1, 0}}, ZVArrowhead(), g_array<int>{1});
        leader.AlignArrow();
        level->add_entity(store.create<ZVLdrWit>(nullptr, ZVTextAttrib(), ZVMatrix(), nullptr, leader, true));
        // A welding symbol with a second reference line carrying symbols and texts, and a
        // cutting-plane line with an offset step: the counts and strings of their streams.
        auto* weld = store.create<ZVWeldingSymbol>(nullptr, ZVTextAttrib(), ZVMatrix(), 10.0, 3.0, nullptr);
        WeldRefLine refLine;
        WeldSymbol fillet(WeldSymbol::Fillet, true, true);
        fillet.SetArrowString("6", 0);
        fillet.SetOtherString("8", 3);
        refLine.AddReplaceWeldSymbol(fillet);
        refLine.AddReplaceWeldSymbol(WeldSymbol(WeldSymbol::VGroove, false, true));
        refLine.SetMiddleTailText("GTAW");
        weld->AddRefLine(refLine, -1);
        level->add_entity(weld);
        // A label whose leader follows a line's end, a surface-texture symbol with a leader, a point
        // target on a line's end and a datum target: their leader, location and text counts.
        ZVNoteAttrib right;
        right.horzAlign = 1;
        auto* label = store.create<ZVLabel>(nullptr, right, ZVMatrix(), zv_string("Label \"1\"\nSecond"),
                                            nullptr, nullptr);
        level->add_entity(label);
        ZVLeader pointer(g_array<ZVCoord>{{1, 1, 0}, {2, 1, 0}}, ZVArrowhead());
        label->AddLeader(pointer, lineEnd(0));
        ZVSurfaceTexture::Texts texts{"3.2", "1.6", "0.8", "", "", "", "2"};
        auto* texture =
            store.create<ZVSurfaceTexture>(right, ZVMatrix(), 3, 4, 0, 0.0, texts, nullptr, nullptr, nullptr);
        level->add_entity(texture);
        ZVLeader arrow(g_array<ZVCoord>{{-3, -3, 0}, {-3, -3, 0}}, ZVArrowhead());
        texture->AddLeader(arrow, nullptr);
        level->add_entity(store.create<ZVTarget>(nullptr, ZVEntityAttrib(), ZVMatrix(), nullptr, lineEnd(1),
                                                 2.0, ZVTarget::QuadRing));
        level->add_entity(store.create<ZVDatumTarget>(
            nullptr, ZVTextAttrib(), ZVMatrix(), nullptr, "6", "A1", std::uint8_t{1}, std::uint8_t{1}, true,
            false, store.create<ZVLocation>(ZVCoord(5, -5, 0), nullptr, nullptr), nullptr));
        auto* cut = store.create<ZVCuttingPlaneLine>(nullptr, 2, 0, "A", 0, ZVTextAttrib(), ZVEntityAttrib(),
                                                     ZVEntityAttrib(), ZVEntityAttrib(), ZVEntityAttrib(),
                                                     true, 0.3, 0.2, ZVMatrix(), nullptr);
        const unsigned char uses[] = {0, 1, 2, 1, 0};
        for (int i = 0; i < 5; ++i) {
            cut->AddPosition(uses[i]);
            cut->SetCoord(static_cast<unsigned>(i), ZVCoord(i % 2, -0.5 * i, 0));
        }
        level->add_entity(cut);
        // A geometric tolerance whose row names a datum symbol, with its own datum symbol and a leader.
        ZVDatum* datum = store.create<ZVDatum>(nullptr, ZVTextAttrib(), "A", std::uint8_t{0}, ZVMatrix(),
                                               nullptr, nullptr);
        level->add_entity(datum);
        ZVGeoTol* tolerance = store.create<ZVGeoTol>(nullptr, ZVTextAttrib(), 0.5, 0.25, ZVMatrix(), nullptr);
        level->add_entity(tolerance);
        FeatureControlFrame row(0, ZVSSymbol::Flatness, 0, "0.02", 0, false, false, false, false, false,
                                false);
        (void)row.AddDatum(DatumRef(datum, nullptr, ZVSSymbol::LMC, nullptr, nullptr, 0), -1);
        (void)tolerance->AddFrame(row, -1);
        (void)tolerance->SetLeaderType(1);
        tolerance->SetDatum(store.create<ZVDatum>(nullptr, ZVTextAttrib(), "B", std::uint8_t{1}, ZVMatrix(),
                                                  nullptr, nullptr));
        // A double hatch following a closed polyline: its border set, line arrays and sequence.
        auto* frame = store.create<ZVPolyline>(
            nullptr, ZVEntityAttrib(), std::vector<ZVCoord>{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, true, false);
        level->add_entity(frame);
        auto* hatch = store.create<ZVHatch>(nullptr, ZVEntityAttrib(), ZVMatrix(), nullptr, 17, 0.5, 0.75,
                                            ZVHatch::Types{}, false, std::string("Cross"));
        level->add_entity(hatch);
        zv_ptr_set<ZVEntity> border;
        border.add(zv_ptr_base(frame, kPtrStandard));
        hatch->SetBorderEntities(border);
        level->add_entity(store.create<ZVLdrWitArc>(
            nullptr, ZVTextAttrib(), ZVMatrix(), nullptr,
            ZVLeaderArc(ZVWitnessArc(ZVCoord(0, 0, 0), 2.0, 0.0, 1.0), ZVArrowhead(ZVCoord(2, 0, 0), 1.5)),
            true));
        // A centre mark: its owned lines and point, and a centre line with fixed ends.
        const double radius = 2.0;
        level->add_entity(store.create<ZVCenterLine>(nullptr, ZVEntityAttrib(), ZVMatrix(), ZVS::CL_PointArms,
                                                     false, 0.25, ZVCoord(1, 1, 0), nullptr, &radius));
        const ZVCoord far(5, 1, 0);
        level->add_entity(store.create<ZVCenterLine>(nullptr, ZVEntityAttrib(), ZVMatrix(), ZVS::CL_Aligned,
                                                     true, 0.5, ZVCoord(1, 1, 0), &far, nullptr));
        // A balloon with two elbow leaders, one of them with a blank first segment.
        ZVTextAttrib setBack;
        setBack.arrowStyle = 6;
        auto* balloon = store.create<ZVBalloon>(nullptr, setBack, ZVMatrix(), nullptr, 6, 4, 1.5,
                                                zv_string("12"), zv_string(), nullptr);
        level->add_entity(balloon);
        balloon->SetLocation(1, store.create<ZVLocation>(ZVCoord(-3, -1, 0), nullptr, nullptr));
        // Dimensions of every stored kind on the part's geometry: their locations, witness and
        // leader arrays, tolerances and dual values, and a baseline set with its children.
        ZVDimAttrib dims;
        dims.toleranceType = 2;
        dims.positiveTolerance = 0.1;
        dims.negativeTolerance = -0.05;
        dims.useDual = true;
        auto* edge = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, -5, 0), ZVCoord(8, -5, 0));
        auto* rise = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, -5, 0), ZVCoord(3, -1, 0));
        level->add_entity(edge);
        level->add_entity(rise);
        const auto end = [&](ZVLine* line, bool first) {
            return store.create<ZVEndEntLoc>(zv_ptr<ZVEntity>(line, 6), first, 1, nullptr, nullptr);
        };
        level->add_entity(store.create<ZVLinearDim>(nullptr, dims, ZVMatrix(), "2X", "", nullptr,
                                                    end(edge, true), end(edge, false), 0, 1.0, 0.0, nullptr,
                                                    false, 0));
        level->add_entity(store.create<ZVAngularDim>(nullptr, dims, ZVMatrix(), "", "", nullptr,
                                                     end(edge, true), end(edge, false), end(rise, true),
                                                     end(rise, false), true, nullptr));
        level->add_entity(store.create<ZVChamferDim>(nullptr, dims, ZVMatrix(), "", "", nullptr,
                                                     zv_ptr<ZVLine>(rise, 6), 0, 0, 1.0, nullptr));
        ZVMatrix centre;
        centre.Translate(ZVCoord(4, -8, 0));
        auto* hole = store.create<ZVArc>(nullptr, ZVEntityAttrib(), centre, 1.5, 0.0, 6.0);
        level->add_entity(hole);
        level->add_entity(store.create<ZVCircularDim>(nullptr, dims, ZVMatrix(), "", "", nullptr,
                                                      zv_ptr<ZVArc>(hole, 6), 4, 0, 1.0, false, nullptr,
                                                      ZVCoord(), ZVCoord(), nullptr));
        auto* set = store.create<ZVBaseLinearDim>(nullptr, dims, ZVMatrix(), nullptr, end(edge, true), 3, 0,
                                                  1.0, 0.0, nullptr);
        level->add_entity(set);
        (void)set->AddDimension(nullptr, "", "", end(edge, false), nullptr);
        (void)set->AddDimension(nullptr, "", "", end(rise, false), nullptr);
        part->NoteState();
    }
    if (!file->SaveCopy(std::string(folder) + "/two-parts.zvd").ok()) std::abort();
    // The reader takes a "Database" stream that is not compressed as it is. Seeds that hold such
    // streams reach the object reader at once; behind gzip the fuzzer would first have to keep
    // every checksum right.
    for (g_encoding encoding : {g_encoding::binary, g_encoding::text}) {
        for (const char* name : {"A", "B"}) {
            const std::string model = file->GetPart(name)->Save(encoding);
            std::vector<uint8_t>& stored =
                file->File().Root().FindStorage(name)->FindStream("Database")->bytes;
            stored.assign(model.begin(), model.end());
        }
        auto image = file->File().ToBytes();
        if (!image.ok()) std::abort();
        WriteSeed(folder, encoding == g_encoding::binary ? "two-parts-plain.zvd" : "two-parts-text.zvd",
                  *image);
    }
    std::vector<uint8_t> record = ZVPartContents::Write(ZVPartRecord());
    record.insert(record.begin(), 'R');
    WriteSeed(folder, "record", record);
}

void ReadPart(ZVStorage& storage, const std::string& name) {
    ZVPartDoc doc;
    doc.SetPartName(name);
    if (!ZVPartStorage::Load(doc, storage, "fuzz.zvd").ok()) return;
    ZVStorage again;
    if (!ZVPartStorage::Save(doc, again, "fuzz.zvd", nullptr).ok()) std::abort();
    ZVPartDoc back;
    back.SetPartName(name);
    if (!ZVPartStorage::Load(back, again, "fuzz.zvd").ok()) std::abort();
    if (ZVPartDump::Model(doc) != ZVPartDump::Model(back)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_log_set_default_handler(Quiet, nullptr);
    ZVRegisterEntityTypes();
    if (const char* seeds = std::getenv("ZV_FUZZ_SEEDS")) WriteSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    if (!bytes.empty() && bytes[0] == 'R') {
        auto record = ZVPartContents::Read(bytes.subspan(1), "fuzz.zvd", "P");
        if (record.ok() && !ZVPartContents::Read(ZVPartContents::Write(*record), "fuzz.zvd", "P").ok())
            std::abort();
        return 0;
    }
    auto file = ZVCompoundFile::FromBytes(bytes, "fuzz.zvd");
    if (!file.ok()) return 0;
    ZVStorage& root = file.value()->Root();
    if (auto contents = root.FindStream("Contents"))
        (void)ZVDesignFileContents::Read(contents->bytes, "fuzz.zvd");
    for (const ZVStorage::Entry& e : root.Children())
        if (e.isStorage) ReadPart(*root.FindStorage(e.name), e.name);
    return 0;
}
