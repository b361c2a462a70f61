// Solids whose bodies a design file holds as ACIS SAT data: the part opens, the solids are kept
// without bodies, one warning says how many could not be read, and the stored data survives the
// next save unchanged.
#include "tests/app/DesignFileFixture.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/frame/ZVSolidsOptions.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/zv_experiment.h"
#include "entities/solids/ZVShell.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStream.h"
#include "services/ZVWinApp.h"
#include "services/ZVSolidsSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The start of a SAT body as the solids of those files are stored.
const std::string kSat = "700 0 1 0\n@7 ZOLVEN 12 ACIS 7.0 NT 24 Mon Jan 01 00:00:00 2001\n25.4 9.99e-07 1e-10\nbody $-1 -1 $-1 $1 $-1 $-1 #\n";

// The warnings whose text holds `text` anywhere, in their order. They are returned as copies, so
// the result does not depend on the list it came from, and a warning that holds the text twice is
// still taken once.
std::vector<std::string> Mentioning(const std::vector<std::string>& warnings, const std::string& text) {
    std::vector<std::string> out;
    std::copy_if(warnings.begin(), warnings.end(), std::back_inserter(out),
                 [&](const std::string& w) { return w.find(text) != std::string::npos; });
    return out;
}

// The fixture makes its file in two passes: the first saves an ordinary part through the document
// classes, the second opens the file again and puts the SAT streams straight into the storage
// tree.
class ZVPartStorageSolidsTest : public DesignFileTest {
protected:
    // A part "Block" with two solids and a line, whose "Solids" storage holds a SAT stream for
    // each solid, one for the line and one for an entity that no longer exists.
    std::string FileWithSatSolids() {
        const std::string path = Path("sat solids.zvd");
        // The order matters: the two solids come first, then the line, then the ID of no entity.
        // `solidIds` is taken from the first two places.
        std::vector<std::uint32_t> ids;
        {
            auto file = ZVDesignFileDoc::OnNewDocument();
            auto part = file->OnOpenPart("Block", ZVDesignFileDoc::OpenOrCreate);
            EXPECT_TRUE(part.ok());
            ZVPartDoc& doc = **part;
            ZVStore& store = doc.GetGDoc(false);
            ZVLevel* level = store.create<ZVLevel>(nullptr, "Solids", 1, true, true, true);
            doc.GetDatabase()->AddLevel(level);
            for (int i = 0; i < 2; ++i) {
                ZVSolid* solid = store.create<ZVSolid>(nullptr);
                level->add_entity(solid);
                EXPECT_TRUE(solid->OnAddToDocument(&doc));
                // The ID is read while the entity is alive; only the number is carried over to the
                // second pass, where the streams are named after it.
                ids.push_back(solid->GetID());
            }
            ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
            level->add_entity(line);
            EXPECT_TRUE(line->OnAddToDocument(&doc));
            ids.push_back(line->GetID());
            doc.NoteState();
            EXPECT_TRUE(file->SaveAs(path).ok());
        }
        {
            // The streams are put in as the older program left them.
            auto file = OpenFile(path);
            // This pass opens no part: it works on the storages of the file alone, so the SAT
            // bytes never pass through a solid.
            auto solids = file->File().Root().FindStorage("Block")->OpenStorage("Solids", true);
            EXPECT_TRUE(solids.ok());
            // Stands for the entity that no longer exists; after the last save the test looks for
            // "Sol9999" by this number.
            ids.push_back(9999);
            for (std::uint32_t id : ids) {
                // Each ID gets a stream object of its own with its own copy of the bytes, so a
                // change to one could not show up in another.
                auto stream = std::make_shared<ZVStream>();
                stream->bytes.assign(kSat.begin(), kSat.end());
                // The name ties the data to its entity: "Sol" and the ID in decimal, so that the
                // solid with ID 12 has its body in "Sol12".
                EXPECT_TRUE((*solids)->AddStream("Sol" + std::to_string(id), stream).ok());
            }
            // Of the four IDs only these two are solids; the line's and 9999 are left out, as the
            // test expects no solid under them.
            solidIds = {ids[0], ids[1]};
            EXPECT_TRUE(file->Save().ok());
        }
        return path;
    }

    // Filled by FileWithSatSolids, which a test must call first: while this is empty, the loops
    // over it run no checks at all.
    std::vector<std::uint32_t> solidIds;
};

}  // namespace

// The file is opened twice: first to see what the open makes of the SAT data, then, after a save,
// to look at the raw streams and compare their bytes with what was put in.
TEST_F(ZVPartStorageSolidsTest, SatSolidsLoadWithoutBodiesAndOneMessageCountsThem) {
    const std::string path = FileWithSatSolids();
    auto file = OpenFile(path);
    ASSERT_TRUE(file);
    auto part = file->OnOpenPart("Block");
    ASSERT_TRUE(part.ok()) << part.error().message;
    for (std::uint32_t id : solidIds) {
        // Entities keep their IDs across save and open, so the numbers noted when the file was
        // made find the same solids here. A lookup that gives something other than a solid fails
        // the next line.
        const ZVSolid* solid = ZVSolid::downcast((*part)->GetDatabase()->entity_lookup(id));
        ASSERT_NE(solid, nullptr) << id;
        EXPECT_TRUE(solid->GetBody().IsNull());
    }
    const std::vector<std::string> told = Mentioning(file->Warnings(), "could not be read");
    // One warning for both solids, not one for each. Its count of 2, though there are four
    // streams, shows that the streams of the line and of ID 9999 are not counted as unread solids.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("2 solids of the part \"Block\""), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("ACIS SAT"), std::string::npos) << told[0];

    // Saved again, the bodies' data is still there as it was; the stream of no solid's ID is not
    // a solid's and goes as every such stream does.
    (*part)->SetModifiedFlag(true);
    ASSERT_TRUE(file->Save().ok());
    // The first document is closed before the file is opened again, so the streams checked below
    // come from the file on disk and not from objects still in memory.
    file.reset();
    auto again = OpenFile(path, false);
    ASSERT_TRUE(again);
    auto solids = again->File().Root().FindStorage("Block")->FindStorage("Solids");
    ASSERT_TRUE(solids);
    for (std::uint32_t id : solidIds) {
        auto stream = solids->FindStream("Sol" + std::to_string(id));
        ASSERT_TRUE(stream) << id;
        EXPECT_EQ(std::string(stream->bytes.begin(), stream->bytes.end()), kSat);
    }
    EXPECT_FALSE(solids->FindStream("Sol9999"));
}

namespace {

// A part "Solids" with a box and a cylinder made from the modeller, saved; the IDs of each solid's face
// and edge entities by key.
struct SavedSolids {
    std::string path;
    // Runs parallel to `ids`: `ids[i]` belongs to the solid whose ID is `solids[i]`, so both must
    // be filled in step.
    std::vector<std::uint32_t> solids;
    std::vector<std::map<std::pair<int, int>, std::uint32_t>> ids;
};

// The first number of a key tells faces (1) from edges (2), so a face with key 3 and an edge with
// key 3 stay two entries, {1, 3} and {2, 3}. Two maps are equal only if the same keys lead to the
// same entity IDs, which is how the tests compare a solid before and after a save.
std::map<std::pair<int, int>, std::uint32_t> KeyIds(const ZVSolid& solid) {
    std::map<std::pair<int, int>, std::uint32_t> ids;
    for (ZVSolidFace* f : solid.GetFaces()) ids[{1, f->GetKey()}] = f->GetID();
    // A face knows its own key, but the key of an edge entity has to be asked of the solid.
    for (ZVEntity* e : solid.GetEdgeEntities()) ids[{2, solid.GetEdgeKey(e)}] = e->GetID();
    return ids;
}

// SaveBoxAndCylinder notes the IDs before the file is written, and CheckReopened compares a
// reopened part with those notes. The tests between them vary the loading option, damage a stream
// or delete a solid.
class ZVPartStorageBodiesTest : public DesignFileTest {
protected:
    SavedSolids SaveBoxAndCylinder() {
        SavedSolids saved{Path("solids.zvd"), {}, {}};
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("Solids", ZVDesignFileDoc::OpenOrCreate);
        EXPECT_TRUE(part.ok());
        ZVPartDoc& doc = **part;
        // The cylinder stands at 50 along x, farther out than the longest side of the box, so the
        // two bodies do not meet.
        for (const auto& body : {*ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30),
                                 *ZVModellerPrimitives::Cylinder({50, 0, 0}, {0, 0, 1}, 5, 10)}) {
            ZVSolid* solid = doc.InsertBody(body);
            EXPECT_NE(solid, nullptr);
            saved.solids.push_back(solid->GetID());
            // Noted at once after the insertion, from the live solid: these are the IDs that a
            // reopened solid must give back.
            saved.ids.push_back(KeyIds(*solid));
        }
        EXPECT_TRUE(file->SaveAs(saved.path).ok());
        return saved;
    }
    // Returns nothing because the ASSERT macros need a void function. A failed ASSERT leaves only
    // this helper; the test that called it goes on. A caller may pass a shortened SavedSolids to
    // check only some of the solids.
    void CheckReopened(const SavedSolids& saved, ZVPartDoc& doc) {
        for (std::size_t i = 0; i < saved.solids.size(); ++i) {
            auto* solid = ZVSolid::downcast(doc.GetDatabase()->entity_lookup(saved.solids[i]));
            ASSERT_NE(solid, nullptr);
            // With late loading this call is what reads the body, so it must come before the
            // checks of faces and edges, and before the Restore below can count as a second one.
            ASSERT_FALSE(solid->GetBody(true).IsNull());
            EXPECT_TRUE(solid->Restore()) << "a second restore does nothing and answers true";
            EXPECT_EQ(KeyIds(*solid), saved.ids[i]);
            // Face entity to modeller face and back must end at the same entity; the edges below
            // are checked the same way round.
            for (ZVSolidFace* f : solid->GetFaces()) EXPECT_EQ(solid->GetSolidFace(f->GetFace()), f);
            for (ZVEntity* e : solid->GetEdgeEntities()) {
                // An ASSERT and not an EXPECT, because the next line dereferences the edge.
                ASSERT_NE(solid->GetEdge(e), nullptr);
                EXPECT_EQ(solid->GetEntity(*solid->GetEdge(e)), e);
            }
        }
    }
};

TEST_F(ZVPartStorageBodiesTest, SavedSolidsReopenWithEveryFaceAndEdgeId) {
    const SavedSolids saved = SaveBoxAndCylinder();
    // Both rounds open the same file and neither saves it, so the second round starts from the
    // same bytes as the first.
    for (bool late : {false, true}) {
        // The setting is stored and then loaded into the running options, both before the file is
        // opened, because it is the open of the part that either reads the bodies or postpones
        // them.
        ASSERT_TRUE(settings->PutInt("Solids", "bLateLoading", late ? 1 : 0, 0));
        (void)ZVSolidsSettings::LoadCfgVars();
        auto file = OpenFile(saved.path);
        ASSERT_TRUE(file);
        auto part = file->OnOpenPart("Solids");
        ASSERT_TRUE(part.ok()) << part.error().message;
        auto* first = ZVSolid::downcast((*part)->GetDatabase()->entity_lookup(saved.solids[0]));
        ASSERT_NE(first, nullptr);
        // Has to be asked before CheckReopened, whose GetBody(true) would load a postponed body
        // and make the answer true in both rounds.
        EXPECT_EQ(first->WasLoaded(), !late) << "late loading leaves the body until it is needed";
        CheckReopened(saved, **part);
        EXPECT_TRUE(boxes->Shown().empty());
    }
}

// A reopened part whose bodies were read is as saved: the first command that changes nothing
// leaves it unchanged, with nothing to undo.
TEST_F(ZVPartStorageBodiesTest, AReopenedPartIsUnchangedUntilACommandChangesIt) {
    const SavedSolids saved = SaveBoxAndCylinder();
    // Late loading is off so that the bodies are read during the open itself; with it on there
    // would be no restored bodies whose traces could be looked for.
    ASSERT_TRUE(settings->PutInt("Solids", "bLateLoading", 0, 0));
    (void)ZVSolidsSettings::LoadCfgVars();
    auto file = OpenFile(saved.path);
    ASSERT_TRUE(file);
    auto part = file->OnOpenPart("Solids");
    ASSERT_TRUE(part.ok()) << part.error().message;
    ZVPartDoc& doc = **part;
    // Reading the bodies must leave nothing in the open step, or the first command to note a state
    // would turn it into a change of the part.
    EXPECT_TRUE(doc.GetGDoc(false).open_step_empty());
    {
        // The command lives in a block of its own, so it has ended before the flags and the undo
        // list are checked.
        zv_experiment command(&doc);
        command.note_state();
    }
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(file->IsModified());
    EXPECT_FALSE(doc.CanUndoRedo(true));
}

// Follows one damaged stream through its whole life: reported on opening, left alone until a save,
// copied out by the first save, not copied again by the second, and still the same bytes in the
// file at the end.
TEST_F(ZVPartStorageBodiesTest, ADamagedStreamIsReportedKeptAndCopiedOutOnSave) {
    const SavedSolids saved = SaveBoxAndCylinder();
    const std::string name = "Sol" + std::to_string(saved.solids[0]);
    std::string damaged;
    {
        auto file = OpenFile(saved.path);
        auto solids = file->File().Root().FindStorage("Solids")->FindStorage("Solids");
        ASSERT_TRUE(solids);
        auto stream = solids->FindStream(name);
        ASSERT_TRUE(stream);
        // Changed in place, with the length kept. The copy in `damaged` is taken after the change,
        // so the later comparisons are with the damaged bytes and not with the good ones.
        stream->bytes[8] = 9;  // an unknown format version
        damaged.assign(stream->bytes.begin(), stream->bytes.end());
        ASSERT_TRUE(file->Save().ok());
    }
    // Late loading is off, so the damage is met and reported during the open and not at some later
    // use of the body.
    ASSERT_TRUE(settings->PutInt("Solids", "bLateLoading", 0, 0));
    (void)ZVSolidsSettings::LoadCfgVars();
    auto file = OpenFile(saved.path);
    auto part = file->OnOpenPart("Solids");
    ASSERT_TRUE(part.ok());
    auto* broken = ZVSolid::downcast((*part)->GetDatabase()->entity_lookup(saved.solids[0]));
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->WasLoaded());
    std::vector<std::string> shown;
    for (const auto& b : boxes->Shown()) shown.push_back(b.text);
    // Two boxes: the error from restoring the one broken body, then the count for the part.
    ASSERT_EQ(shown.size(), 2u);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // that line; what follows it is left open.
    EXPECT_EQ(shown[0].rfind("api_restore_entity_list_file\n", 0), 0u) << shown[0];
    // The numbers are those that failed and all that were to be read: 1 of 2.
    EXPECT_EQ(shown[1], ZVWinApp::FormatString(10982, {1, 2})) << "one message for all the solids";
    // The file's path, the stream's name and ".sab": for the ID 12, "solids.zvd_Sol12.sab" in the
    // same directory.
    const std::string dump = saved.path + "_" + name + ".sab";
    EXPECT_FALSE(std::filesystem::exists(dump)) << "opening writes nothing beside the file";
    // The other solid is whole, and the damaged stream is saved as it was; the save also copies it out
    // beside the file, once.
    CheckReopened({saved.path, {saved.solids[1]}, {saved.ids[1]}}, **part);
    (*part)->SetModifiedFlag(true);
    ASSERT_TRUE(file->Save().ok());
    EXPECT_EQ((*part)->GetSolids(false).LastDump(), dump);
    std::ostringstream copied;
    // Reads the copy whole and in binary, so that the comparison is byte for byte.
    copied << std::ifstream(dump, std::ios::binary).rdbuf();
    EXPECT_EQ(copied.str(), damaged);
    (*part)->SetModifiedFlag(true);
    ASSERT_TRUE(file->Save().ok());
    // A further copy would not overwrite the first but stand beside it under a numbered name, so
    // it is that name which must not appear.
    EXPECT_FALSE(std::filesystem::exists(saved.path + "_" + name + "-1.sab"));
    file.reset();
    auto again = OpenFile(saved.path, false);
    auto stream = again->File().Root().FindStorage("Solids")->FindStorage("Solids")->FindStream(name);
    ASSERT_TRUE(stream);
    EXPECT_EQ(std::string(stream->bytes.begin(), stream->bytes.end()), damaged);
}

// The stream's life is tied to the undo list and not to the solid alone: it stays through a save
// while the deletion can be undone and goes with the first save after the undo list is purged.
TEST_F(ZVPartStorageBodiesTest, ADeletedSolidKeepsItsStreamWhileUndoCanBringItBack) {
    const SavedSolids saved = SaveBoxAndCylinder();
    const std::string name = "Sol" + std::to_string(saved.solids[0]);
    // Late loading is on so that the solid can be deleted while its body is still unread.
    ASSERT_TRUE(settings->PutInt("Solids", "bLateLoading", 1, 0));
    (void)ZVSolidsSettings::LoadCfgVars();
    auto file = OpenFile(saved.path);
    auto part = file->OnOpenPart("Solids");
    ASSERT_TRUE(part.ok());
    ZVPartDoc& doc = **part;
    auto* solid = ZVSolid::downcast(doc.GetDatabase()->entity_lookup(saved.solids[0]));
    ASSERT_NE(solid, nullptr);
    ASSERT_FALSE(solid->WasLoaded()) << "never loaded: its stream is all there is of its body";
    // Deleting and then noting the state makes the deletion a step of its own, which the Undo
    // below takes back.
    g_forget(solid);
    doc.NoteState();
    // Looks the stream up afresh at each call, so it tells what the storage holds after the latest
    // save; a stream found once and kept would not show that it had been dropped.
    const auto stream = [&]() { return file->File().Root().FindStorage("Solids")->FindStorage("Solids")->FindStream(name); };
    ASSERT_TRUE(file->Save().ok());
    ASSERT_TRUE(stream()) << "undo can bring the solid back";
    ASSERT_TRUE(doc.Undo());
    // Looked up again by its ID, so the test does not rely on the pointer from before the
    // deletion.
    solid = ZVSolid::downcast(doc.GetDatabase()->entity_lookup(saved.solids[0]));
    ASSERT_NE(solid, nullptr);
    // The body was never in memory before, so it can only come from the stream that the save kept.
    EXPECT_FALSE(solid->GetBody(true).IsNull());
    EXPECT_EQ(KeyIds(*solid), saved.ids[0]);
    // Deleted for good: the stream goes with the next save.
    g_forget(solid);
    doc.NoteState();
    // Without the purge the deletion could still be undone, and the save would keep the stream as
    // it did the first time.
    doc.PurgeUndo(true);
    ASSERT_TRUE(file->Save().ok());
    EXPECT_FALSE(stream());
}

}  // namespace

// With late loading, a level reads the bodies of its own solids only: the solid put on another level
// stays unread.
TEST_F(ZVPartStorageBodiesTest, ALevelLoadsTheBodiesOfItsOwnSolids) {
    // Only the IDs of the solids are noted; the face and edge maps stay empty, as this test does
    // not call CheckReopened.
    SavedSolids saved{Path("levels.zvd"), {}, {}};
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("Solids", ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(part.ok());
        ZVPartDoc& doc = **part;
        ZVLevel* other = doc.GetGDoc(false).create<ZVLevel>(nullptr, "Other", 9, true, true, true);
        doc.GetDatabase()->AddLevel(other);
        // Goes onto the level that is active now. The second box is inserted after "Other" has
        // been made active, so the order of these lines is what puts the two solids on different
        // levels.
        saved.solids.push_back(doc.InsertBody(*ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30))->GetID());
        (void)doc.GetDatabase()->SetActiveLevel(other);
        saved.solids.push_back(doc.InsertBody(*ZVModellerPrimitives::Box({50, 0, 0}, 5, 5, 5))->GetID());
        ASSERT_TRUE(file->SaveAs(saved.path).ok());
    }
    ASSERT_TRUE(settings->PutInt("Solids", "bLateLoading", 1, 0));
    (void)ZVSolidsSettings::LoadCfgVars();
    auto file = OpenFile(saved.path);
    ASSERT_TRUE(file);
    auto part = file->OnOpenPart("Solids");
    ASSERT_TRUE(part.ok()) << part.error().message;
    ZVDatabase* db = (*part)->GetDatabase();
    auto* mine = ZVSolid::downcast(db->entity_lookup(saved.solids[0]));
    auto* theirs = ZVSolid::downcast(db->entity_lookup(saved.solids[1]));
    ASSERT_TRUE(mine && theirs);
    ASSERT_FALSE(mine->WasLoaded());
    // The condition the test rests on: with both solids on one level, the checks below could not
    // tell loading by level from loading everything.
    ASSERT_NE(mine->GetLevel(), theirs->GetLevel());
    mine->GetLevel()->LoadAllSolids();
    EXPECT_TRUE(mine->WasLoaded());
    EXPECT_FALSE(theirs->WasLoaded());
    EXPECT_TRUE(boxes->Shown().empty());
}

// With late loading, the solids that a part shows through references are those of the levels whose
// reference-displayed flag is on, and only those load.
TEST_F(ZVPartStorageBodiesTest, ThePartLoadsTheSolidsOfTheLevelsItShowsThroughReferences) {
    SavedSolids saved{Path("shown.zvd"), {}, {}};
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("Solids", ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(part.ok());
        ZVPartDoc& doc = **part;
        ZVLevel* other = doc.GetGDoc(false).create<ZVLevel>(nullptr, "Other", 9, true, true, true);
        doc.GetDatabase()->AddLevel(other);
        saved.solids.push_back(doc.InsertBody(*ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30))->GetID());
        (void)doc.GetDatabase()->SetActiveLevel(other);
        saved.solids.push_back(doc.InsertBody(*ZVModellerPrimitives::Box({50, 0, 0}, 5, 5, 5))->GetID());
        ASSERT_TRUE(file->SaveAs(saved.path).ok());
    }
    // The round without late loading shows that the call does no harm when the bodies are there
    // already.
    for (bool late : {false, true}) {
        SCOPED_TRACE(late ? "late loading" : "loaded on opening");
        ASSERT_TRUE(settings->PutInt("Solids", "bLateLoading", late ? 1 : 0, 0));
        (void)ZVSolidsSettings::LoadCfgVars();
        auto file = OpenFile(saved.path);
        auto part = file->OnOpenPart("Solids");
        ASSERT_TRUE(part.ok()) << part.error().message;
        ZVDatabase* db = (*part)->GetDatabase();
        auto* shown = ZVSolid::downcast(db->entity_lookup(saved.solids[0]));
        auto* unseen = ZVSolid::downcast(db->entity_lookup(saved.solids[1]));
        ASSERT_TRUE(shown && unseen);
        // Both flags are set outright, so the result does not depend on what a new level starts
        // with. They must be set before the load, which goes by them.
        shown->GetLevel()->SetRefDisplayed(true);
        unseen->GetLevel()->SetRefDisplayed(false);
        (*part)->LoadAllReferencedSolids();
        EXPECT_TRUE(shown->WasLoaded());
        // Without late loading the open has read this body already, whatever the flag says; with
        // it, the flag that is off keeps the body unread.
        EXPECT_EQ(unseen->WasLoaded(), !late);
    }
}

// With late loading, the solids among some entities load in one state that undo takes back whole; one
// message counts those that failed; solids already loaded make no state and no message. The level form
// loads only displayed levels.
TEST_F(ZVPartStorageBodiesTest, SolidsAmongEntitiesLoadInOneStateAndOneMessageCountsTheFailures) {
    const SavedSolids saved = SaveBoxAndCylinder();
    const std::string name = "Sol" + std::to_string(saved.solids[0]);
    {
        auto file = OpenFile(saved.path);
        auto stream = file->File().Root().FindStorage("Solids")->FindStorage("Solids")->FindStream(name);
        ASSERT_TRUE(stream);
        // The damaged solid is there to fail, so that one load has both a success and a failure to
        // count.
        stream->bytes[8] = 9;  // an unknown format version
        ASSERT_TRUE(file->Save().ok());
    }
    ASSERT_TRUE(settings->PutInt("Solids", "bLateLoading", 1, 0));
    (void)ZVSolidsSettings::LoadCfgVars();
    auto file = OpenFile(saved.path);
    auto part = file->OnOpenPart("Solids");
    ASSERT_TRUE(part.ok()) << part.error().message;
    ZVPartDoc& doc = **part;
    auto* broken = ZVSolid::downcast(doc.GetDatabase()->entity_lookup(saved.solids[0]));
    auto* whole = ZVSolid::downcast(doc.GetDatabase()->entity_lookup(saved.solids[1]));
    ASSERT_TRUE(broken && whole);
    ASSERT_FALSE(doc.CanUndoRedo(true));

    // A hidden level loads nothing.
    whole->GetLevel()->SetDisplayed(false);
    // The type is written out because LoadAllSolids takes levels or entities, and the two forms
    // choose their solids differently.
    doc.LoadAllSolids(std::vector<ZVLevel*>{whole->GetLevel()});
    EXPECT_FALSE(whole->WasLoaded());
    whole->GetLevel()->SetDisplayed(true);
    // Hiding and showing the level changed the part. Those changes are noted and purged here, so
    // that a step found later can only come from the load.
    doc.NoteState();
    doc.PurgeUndo(true);

    doc.LoadAllSolids(std::vector<ZVEntity*>{broken, whole});
    EXPECT_TRUE(whole->WasLoaded());
    EXPECT_FALSE(broken->WasLoaded());
    // An ASSERT, since back() on an empty list is undefined.
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_EQ(boxes->Shown().back().text, ZVWinApp::FormatString(10982, {1, 2}));
    EXPECT_TRUE(doc.CanUndoRedo(true)) << "one undo step";
    // Kept for the last check of the test, where the second failure of the broken solid must have
    // raised the count.
    const std::size_t shown = boxes->Shown().size();
    ASSERT_TRUE(doc.Undo());
    // After a single undo nothing is left to take back, which proves that the load made one step
    // and not one for each solid.
    EXPECT_FALSE(doc.CanUndoRedo(true)) << "the one step was all";
    EXPECT_FALSE(whole->WasLoaded()) << "undo takes the loaded body back";

    // Loaded solids alone: nothing happens.
    doc.LoadAllSolids(std::vector<ZVLevel*>{whole->GetLevel()});
    // The undo had taken the body away again, so it is this level load that brings it back. The
    // case of solids already loaded begins only after its step has been purged.
    EXPECT_TRUE(whole->WasLoaded());
    doc.NoteState();
    doc.PurgeUndo(true);
    const std::size_t before = boxes->Shown().size();
    doc.LoadAllSolids(std::vector<ZVEntity*>{whole});
    EXPECT_FALSE(doc.CanUndoRedo(true));
    EXPECT_EQ(boxes->Shown().size(), before);
    EXPECT_GT(before, shown) << "the level form reports the broken solid again";
}

// With late loading, a drawing view that draws its hidden lines precisely reads the bodies of the solids on
// the levels it shows before it computes, in one undo step, and one message counts those that failed; an
// ordinary view reads each body as it meets it and says nothing.
TEST_F(ZVPartStorageBodiesTest, APreciseViewLoadsTheSolidsOfItsLevelsFirst) {
    const SavedSolids saved = SaveBoxAndCylinder();
    const std::string name = "Sol" + std::to_string(saved.solids[0]);
    {
        auto file = OpenFile(saved.path);
        auto stream = file->File().Root().FindStorage("Solids")->FindStorage("Solids")->FindStream(name);
        ASSERT_TRUE(stream);
        stream->bytes[8] = 9;  // an unknown format version
        ASSERT_TRUE(file->Save().ok());
    }
    ASSERT_TRUE(settings->PutInt("Solids", "bLateLoading", 1, 0));
    (void)ZVSolidsSettings::LoadCfgVars();
    // Each round opens the file anew and saves nothing, so both start with unread bodies and an
    // undo list of their own.
    for (bool precise : {true, false}) {
        SCOPED_TRACE(precise ? "precise" : "ordinary");
        auto file = OpenFile(saved.path);
        auto part = file->OnOpenPart("Solids");
        ASSERT_TRUE(part.ok()) << part.error().message;
        ZVPartDoc& doc = **part;
        auto* broken = ZVSolid::downcast(doc.GetDatabase()->entity_lookup(saved.solids[0]));
        auto* whole = ZVSolid::downcast(doc.GetDatabase()->entity_lookup(saved.solids[1]));
        ASSERT_TRUE(broken && whole);
        // The view is given only the level of `whole`; as `broken` lies on the same one, the view
        // shows both, and the message must count 1 of 2.
        ASSERT_EQ(broken->GetLevel(), whole->GetLevel());
        ZVStore& store = doc.GetGDoc();
        ZVLayout* sheet = store.create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
        doc.GetDatabase()->add_layout(sheet);
        ZVLevel* views = store.create<ZVLevel>(nullptr, "Views", 20, true, true, true);
        ASSERT_EQ(sheet->AddLevel(views), 0);
        auto* view = store.create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Front");
        ASSERT_TRUE(view->add_level(whole->GetLevel()));
        ASSERT_EQ(view->SetRendering(2), 0);
        // The one difference between the two rounds.
        view->SetPHLV5Display(precise);
        views->add_entity(view);
        // Building the sheet, its level and the view changed the part as well. Those steps are
        // purged, so that an undo step found after the computation belongs to the reading of
        // bodies.
        doc.NoteState();
        doc.PurgeUndo(true);
        ASSERT_FALSE(whole->WasLoaded());
        const std::size_t before = boxes->Shown().size();

        ASSERT_TRUE(view->ComputeHiddenLine(false));
        // Holds in both rounds: the ordinary view reads the body too, only without the message and
        // the undo step.
        EXPECT_TRUE(whole->WasLoaded());
        EXPECT_FALSE(broken->WasLoaded());
        EXPECT_GT(view->hlr_list_size(), 0u) << "the loaded solid shows its lines";
        const std::string counted = ZVWinApp::FormatString(10982, {1, 2});
        // Only the boxes shown since `before` are searched, and only those with exactly the
        // counting text are counted, so other messages about the broken solid do not disturb the
        // result.
        const auto counts = std::count_if(boxes->Shown().begin() + static_cast<std::ptrdiff_t>(before),
                                          boxes->Shown().end(), [&](const auto& b) { return b.text == counted; });
        EXPECT_EQ(counts, precise ? 1 : 0);
        EXPECT_EQ(doc.CanUndoRedo(true), precise) << "the bodies are read in one undo step";
    }
}

// Late loading turned off in the Solids options loads the bodies the open parts had postponed, in a
// modeller state of its own; a part without postponed solids is left as it was.
TEST_F(ZVPartStorageBodiesTest, LateLoadingTurnedOffLoadsThePostponedBodiesOfOpenParts) {
    const SavedSolids saved = SaveBoxAndCylinder();
    ASSERT_TRUE(settings->PutInt("Solids", "bSaveFacets", 1, 0));
    ASSERT_TRUE(settings->PutInt("Solids", "bLateLoading", 1, 0));
    (void)ZVSolidsSettings::LoadCfgVars();
    ZVDFDocTemplate docs;
    // The file is handed over to the template, and the test keeps a plain pointer to it.
    // RefreshOpenParts is given only the template, so the file has to be in it to be reached.
    ZVDesignFileDoc* file = docs.AddNewDesignFile(OpenFile(saved.path));
    ASSERT_NE(file, nullptr);
    auto part = file->OnOpenPart("Solids");
    ASSERT_TRUE(part.ok()) << part.error().message;
    // A second open part, without solids, which the refresh must pass over.
    auto bare = file->OnOpenPart("Bare", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(bare.ok());
    std::vector<ZVSolid*> solids;
    for (std::uint32_t id : saved.solids) {
        solids.push_back(ZVSolid::downcast((*part)->GetDatabase()->entity_lookup(id)));
        ASSERT_NE(solids.back(), nullptr);
        ASSERT_FALSE(solids.back()->WasLoaded());
    }
    (*part)->PurgeUndo(true);
    (*bare)->PurgeUndo(true);
    // Noted before the refresh, to be compared with the name afterwards.
    const std::string bareState = (*bare)->GetSolids(false).GetAcisStateName();

    ZVSolidsOptions options;
    // The present options are loaded first and then one of them is changed, so that Apply sees
    // late loading going from on to off and nothing else altered by the test.
    options.Load();
    options.cfg.bLateLoading = 0;
    ASSERT_TRUE(options.Apply());
    // Apply only marks that bodies are to be loaded; the loading is left to RefreshOpenParts,
    // which therefore has to come after it.
    ASSERT_TRUE(options.refresh.reload);
    options.RefreshOpenParts(&docs);
    for (const ZVSolid* solid : solids) EXPECT_TRUE(solid->WasLoaded());
    // Only the start of the name is compared, so the state may carry something after it.
    EXPECT_EQ((*part)->GetSolids(false).GetAcisStateName().rfind(ZVSolidsOptions::kReloadState, 0), 0u)
        << (*part)->GetSolids(false).GetAcisStateName();
    EXPECT_EQ((*bare)->GetSolids(false).GetAcisStateName(), bareState);
    // No step was added to the bare part since its undo list was purged, so there is nothing to
    // undo.
    EXPECT_FALSE((*bare)->Undo());
}

// A stored shell is saved and reopens with its points, normals and faces; a session shell is left out
// of the file and stays in the part that was saved.
TEST_F(ZVPartStorageBodiesTest, SessionShellsAreNotSaved) {
    const std::string path = Path("shells.zvd");
    std::uint32_t storedId = 0, sessionId = 0;
    // A unit square in the plane z = 0, with one normal along z for each of its four points.
    const g_array<ZVCoord> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const g_array<ZVCoord> normals(4, ZVCoord(0, 0, 1));
    // The number of corners and then their indices into `points`: one face with the four corners
    // 0, 1, 2, 3.
    const g_array<int> faces = {4, 0, 1, 2, 3};
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("Shells", ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(part.ok());
        ZVPartDoc& doc = **part;
        ZVLevel* level = doc.GetActiveLevel(true);
        ASSERT_NE(level, nullptr);
        auto* stored = doc.GetGDoc(false).create<ZVShell>(nullptr, ZVEntityAttrib(), ZVMatrix(), points, faces,
                                                          normals, false);
        // The Session tag picks the constructor of a shell that lives only in memory; apart from
        // the tag and the normals, which it does without, it is given the same data as the stored
        // one.
        auto* session = doc.GetGDoc(false).create<ZVShell>(ZVShell::Session{}, nullptr, ZVEntityAttrib(), ZVMatrix(),
                                                           points, faces, nullptr, false);
        level->add_entity(stored);
        level->add_entity(session);
        // The IDs are kept outside the block, because the shells themselves belong to the document
        // that ends with it.
        storedId = stored->GetID();
        sessionId = session->GetID();
        // The last check expects to find nothing under this ID, which would say little if the
        // shell had never been given one.
        ASSERT_NE(sessionId, 0u);
        ASSERT_TRUE(file->SaveAs(path).ok());
        EXPECT_EQ(doc.GetDatabase()->entity_lookup(sessionId), session) << "still in the part that was saved";
    }
    auto file = OpenFile(path);
    ASSERT_TRUE(file);
    auto part = file->OnOpenPart("Shells");
    ASSERT_TRUE(part.ok()) << part.error().message;
    auto* back = ZVShell::downcast((*part)->GetDatabase()->entity_lookup(storedId));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPoints(), points);
    // The normals are compared as well as the points, so a shell that came back without them would
    // not pass.
    EXPECT_EQ(back->GetNormals(), normals);
    EXPECT_EQ(back->GetFaces(), faces);
    EXPECT_EQ((*part)->GetDatabase()->entity_lookup(sessionId), nullptr);
}
