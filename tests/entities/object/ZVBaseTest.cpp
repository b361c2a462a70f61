/*
 * Exercises the base object of the part database: its type tag, its parent link, its keys in the
 * display database and the values it publishes. Questions about display, level and document climb
 * the parent links, so the tests build small chains and check the answer at the far end, also for
 * links that run in a circle. Display keys are tested in both directions, from object to key and
 * from key back to object, including after the object is deleted. Tests that make segments or
 * geometry call OpenRoot first, and objects that need undo live in a document's store and not in a
 * bare ZVStore.
 */
#include "entities/object/ZVBase.h"

#include "tests/support/ZVPartFixture.h"
#include "display/ZVDisplayDB.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

using ZVBaseTest = ZVEntityTestFixture;

TEST_F(ZVBaseTest, RegistersItsTagAndDowncastsOnlyItsOwnFamily) {
    EXPECT_EQ(g_type::find("ZV", "BS"), &ZVBase::Type);
    EXPECT_EQ(g_type::find("ZV", "ENT"), &ZVEntity::Type);
    EXPECT_EQ(ZVBase::Type.version(), 1);
    ZVStore store;
    // A ZVTestPoint is both a ZVEntity and a ZVBase, so both downcasts return it. The plain ZVBase
    // below fails the ZVEntity downcast, which shows that the real type is tested and not the
    // pointer's.
    ZVTestPoint* p = store.create<ZVTestPoint>(nullptr);
    EXPECT_EQ(ZVBase::downcast(p), p);
    EXPECT_EQ(ZVEntity::downcast(static_cast<GAtom*>(p)), p);
    ZVBase* plain = store.create<ZVBase>();
    EXPECT_EQ(ZVEntity::downcast(plain), nullptr);
    EXPECT_EQ(ZVBase::downcast(static_cast<GAtom*>(nullptr)), nullptr);
}

TEST_F(ZVBaseTest, ParentLinkStreamsAndQueriesDelegateToTheParent) {
    ZVStore store;
    ZVBase* parent = store.create<ZVBase>();
    ZVBase* child = store.create<ZVBase>(parent);
    EXPECT_EQ(child->Parent(), parent);
    // Without a displayed ancestor every delegated question has its neutral answer.
    EXPECT_FALSE(child->IsDisplayed());
    EXPECT_FALSE(child->IsSelectable());
    EXPECT_EQ(child->GetLevel(), nullptr);
    // With nothing displayed above, ToWorld must leave the point as it was.
    ZVCoord p(1, 2, 3);
    child->ToWorld(p);
    EXPECT_EQ(p, ZVCoord(1, 2, 3));

    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore copy;
        auto read = copy.read(store.write(enc));
        ASSERT_TRUE(read.ok());
        ASSERT_EQ(read->size(), 2u);
        auto* c = ZVBase::downcast((*read)[1]);
        ASSERT_NE(c, nullptr);
        // The link must lead to the parent read into the copy, which comes first in the list, and
        // not to the original in the old store.
        EXPECT_EQ(c->Parent(), (*read)[0]);
    }
}

TEST_F(ZVBaseTest, DocumentIsFoundThroughTheParentChainAndReparentIsUndoable) {
    ZVPartDoc doc;
    ZVStore& store = doc.GetGDoc();
    ZVBase* a = store.create<ZVBase>(static_cast<ZVBase*>(doc.GetDatabase()));
    ZVBase* b = store.create<ZVBase>();
    EXPECT_EQ(a->GetDocument(), &doc);
    EXPECT_EQ(b->GetDocument(), nullptr);
    // The two noted states enclose nothing but the Reparent, so one Undo takes back that step
    // alone. b was created before the first of them and therefore still exists to be asked for its
    // parent.
    doc.NoteState();
    EXPECT_EQ(b->Reparent(a), 0);
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(b->GetDocument(), &doc);
    doc.NoteState();
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(b->Parent(), nullptr);
}

TEST_F(ZVBaseTest, SegmentKeysAreUserKeysThatLeadBackToTheirObject) {
    ZVStore store;
    ZVBase* a = store.create<ZVBase>();
    OpenRoot();
    // The two variants of an object have neighbouring keys, the true one being one higher.
    // KeysConvertedTogetherNameWhatEachNamesAlone relies on this when it adds 1 to a key.
    const long key = a->CreateSegment(false);
    const long rkey = a->CreateSegment(true);
    EXPECT_GT(key, 0);
    EXPECT_EQ(rkey, key + 1);
    EXPECT_EQ(a->CreateSegment(false), key);  // made once
    EXPECT_EQ(ZVBase::ConvertHoopsKey(key), a);
    EXPECT_EQ(ZVBase::ConvertHoopsKey(rkey), a);

    // A nameless segment inside the object's segment leads to the nearest user key above it.
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.OpenSegmentByKey(key);
    const long inner = db.OpenSegment("");
    // The marker's key is no user key, so the conversion has to climb: from the marker to the
    // nameless segment, whose key is below -1, and on to the segment that carries a's key.
    const long geometry = db.InsertMarker(ZVGPoint{});
    db.CloseSegment();
    db.CloseSegment();
    EXPECT_LT(inner, -1);
    EXPECT_EQ(ZVBase::ConvertHoopsKey(geometry), a);

    for (long none : {0L, -1L, 12345678L}) EXPECT_EQ(ZVBase::ConvertHoopsKey(none), nullptr) << none;
    // A key whose object was deleted names nothing.
    g_forget(a);
    EXPECT_EQ(ZVBase::ConvertHoopsKey(key), nullptr);
}

// Many keys converted together name what each names alone: user keys of live objects in either
// variant, of deleted ones and of no object; other keys (0, -1, a nameless segment's) name nothing
// here, whatever they lead to alone. More keys than are fetched ahead of their conversion.
TEST_F(ZVBaseTest, KeysConvertedTogetherNameWhatEachNamesAlone) {
    ZVStore store;
    OpenRoot();
    std::vector<ZVBase*> objects;
    std::vector<long> keys;
    for (int i = 0; i < 40; ++i) {
        objects.push_back(store.create<ZVBase>());
        keys.push_back(objects.back()->CreateSegment(i % 3 == 0));
    }
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.OpenSegmentByKey(keys[1]);
    // This key leads to objects[1] when converted alone, but the batch must give null for it.
    const long nameless = db.OpenSegment("");
    db.CloseSegment();
    db.CloseSegment();
    ASSERT_EQ(ZVBase::ConvertHoopsKey(nameless), objects[1]);
    for (int i : {4, 5, 30}) g_forget(objects[static_cast<std::size_t>(i)]);
    // The five extra keys take places 7 to 11, so entries 0 to 6 keep their places and object 30
    // moves to 35. The last one is the true variant of object 2, which was made with false because
    // 2 % 3 is not 0.
    keys.insert(keys.begin() + 7, {0L, -1L, 12345678L, nameless, keys[2] + 1});
    // Filled with a live object, so that an entry that should be null but is left unwritten shows
    // up.
    std::vector<ZVBase*> out(keys.size(), objects[0]);
    ZVBase::ConvertHoopsKeys(keys.data(), keys.size(), out.data());
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(out[i], keys[i] > 0 ? ZVBase::ConvertHoopsKey(keys[i]) : nullptr) << "key " << keys[i] << " at " << i;
    EXPECT_EQ(out[0], objects[0]);
    EXPECT_EQ(out[4], nullptr);  // deleted
    EXPECT_EQ(out[11], objects[2]);  // the other variant's key
}

TEST_F(ZVBaseTest, GeometryKeyStandsInWhenThereIsNoSegmentAndMinusOneClearsIt) {
    ZVStore store;
    ZVBase* a = store.create<ZVBase>();
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    OpenRoot();
    const long marker = db.InsertMarker(ZVGPoint{});
    // The marker is taken over under the object's own generated key; the segment key stays 0, and
    // GetEitherKey finds the geometry instead.
    const long key = a->UseGeometryKey(false, marker);
    EXPECT_EQ(key, a->GenerateKey(false));
    EXPECT_EQ(a->GetEitherKey(false), key);
    EXPECT_EQ(a->GetSegmentKey(false), 0);
    EXPECT_EQ(db.KindOf(key), ZVGKeyKind::Geometry);

    EXPECT_EQ(a->UseGeometryKey(false, -1), 0);
    EXPECT_EQ(a->GetEitherKey(false), 0);
    EXPECT_EQ(db.KindOf(key), ZVGKeyKind::None);  // the old geometry went with it
}

TEST_F(ZVBaseTest, DeletionRemovesTheDisplayUnlessTheDocumentIsBeingDestroyed) {
    // Declared outside the block because it is looked up again after the document is gone.
    long key = 0;
    {
        ZVPartDoc doc;
        ZVBase* a = doc.GetGDoc().create<ZVBase>(static_cast<ZVBase*>(doc.GetDatabase()));
        OpenRoot();
        key = a->CreateSegment(false);
        ASSERT_NE(key, 0);
        // Noting the state first makes the deletion undoable. The pointer a is still read after
        // g_forget and must then report no segment.
        doc.NoteState();
        g_forget(a);
        EXPECT_EQ(ZVDisplayDB::Get().KindOf(key), ZVGKeyKind::None);
        EXPECT_EQ(a->GetSegmentKey(false), 0);
        ASSERT_TRUE(doc.Undo());

        ZVBase* b = doc.GetGDoc().create<ZVBase>(static_cast<ZVBase*>(doc.GetDatabase()));
        key = b->CreateSegment(false);
    }
    // The document's own destruction leaves the segments to the display that goes with it.
    EXPECT_EQ(ZVDisplayDB::Get().KindOf(key), ZVGKeyKind::Segment);
}

TEST_F(ZVBaseTest, VerifyValuesSnapTinyRealsToZeroAndPublishThem) {
    struct Case {
        double in, shown;
    };
    // The limit of 1e-8 is inclusive and applies to the magnitude: 1e-8 and -1e-8 both become 0,
    // while 1.1e-8 passes unchanged.
    const Case cases[] = {{5e-9, 0.0}, {-1e-8, 0.0}, {1e-8, 0.0}, {1.1e-8, 1.1e-8}, {-2.5, -2.5}};
    // The numbered values are static and shared, so they are emptied before the test fills them.
    ZVMLSystemVars::ClearNumberedValues();
    std::string text;
    int line = 1;
    for (const Case& c : cases) ZVBase::AddVerifyValue(text, 503, c.in, line);
    EXPECT_EQ(line, 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(i + 1), cases[i].shown) << i;

    ZVBase::AddVerifyValues(text, 0, 548, 10, ZVCoord(1, 3e-9, -4), line);
    EXPECT_EQ(line, 9);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(7), 0.0);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(8), -4.0);
}

TEST_F(ZVBaseTest, BrowserRowOfASubclassIsStillLabelledZVBase) {
    ZVStore store;
    ZVTestPoint* p = store.create<ZVTestPoint>(nullptr);
    ZVDoctorNode node;
    // The qualified call bypasses virtual dispatch, so the base class's own row is tested even
    // though the object is a ZVTestPoint.
    static_cast<const ZVBase*>(p)->ZVBase::AddToTree(&node, -1);
    ASSERT_FALSE(node.Rows().empty());
    EXPECT_EQ(node.Rows()[0].label, "ZVBase");
    const int parentRow = node.Find("Parent", 0);
    // Stops the test before a negative row is used as an index.
    ASSERT_GE(parentRow, 0);
    EXPECT_EQ(node.Rows()[parentRow].value, "NULL");
    for (const char* key : {"SKey", "RSKey", "GKey", "RGKey"}) EXPECT_EQ(node.Rows()[node.Find(key, 0)].value, "0");
}

// Parent links that run in a circle cannot come from a file (the reader refuses them); should a
// bug make one, every walk up the chain still ends, at a bound far beyond any real nesting.
TEST_F(ZVBaseTest, WalksUpAParentCircleEndAtTheBound) {
#ifndef NDEBUG
    GTEST_SKIP() << "reaching the bound is fatal in debug builds";
#endif
    ZVStore store;
    ZVBase* a = store.create<ZVBase>();
    ZVBase* b = store.create<ZVBase>(a);
    // b already hangs under a, so this closes a circle of two. Reparent accepts it and returns 0;
    // it does not look for circles itself.
    ASSERT_EQ(a->Reparent(b), 0);
    EXPECT_FALSE(a->IsDisplayed());
    EXPECT_FALSE(b->IsSelectable());
    EXPECT_FALSE(a->IsRefDisplayed());
    EXPECT_FALSE(a->Displayed());
    EXPECT_EQ(a->GetLevel(), nullptr);
    EXPECT_EQ(b->GetLayout(), nullptr);
    EXPECT_EQ(a->GetDrawInst(), nullptr);
    EXPECT_EQ(a->GetDocument(), nullptr);
    std::string name, number;
    EXPECT_FALSE(b->GetLevelLabel(name, number));
    ZVCoord p(1, 2, 3);
    a->ToWorld(p);
    a->VectorFromWorld(p);
    EXPECT_EQ(p, ZVCoord(1, 2, 3));
    std::string text;
    int line = 0;
    EXPECT_EQ(b->OnVerifyEntity(text, line), 0);
    // A walk that ended at the bound leaves the next walk its whole depth.
    ZVPartDoc doc;
    ZVBase* chain = doc.GetDatabase();
    // Counting the database, the chain ends up kMaxParentDepth objects long. The last one must
    // still reach the document, which would fail if the walks above had used up part of the
    // allowance.
    for (int i = 1; i < ZVBase::kMaxParentDepth; ++i) chain = doc.GetGDoc().create<ZVBase>(chain);
    EXPECT_EQ(chain->GetDocument(), &doc);
}

TEST_F(ZVBaseTest, FindParentCycleNamesACircleAndPassesALongChain) {
    ZVStore store;
    // A chain far deeper than the walks' bound is no circle.
    ZVBase* up = store.create<ZVBase>();
    for (int i = 0; i < 3 * ZVBase::kMaxParentDepth; ++i) up = store.create<ZVBase>(up);
    ZVTestPoint* point = store.create<ZVTestPoint>(up);
    point->SetID(7);
    EXPECT_EQ(ZVBase::FindParentCycle(store.live_atoms()), std::nullopt);

    ZVTestPoint* other = store.create<ZVTestPoint>(point);
    other->SetID(8);
    // Moving point under its own child cuts it off from the long chain and leaves a circle of two
    // entities, which the returned text describes with an entity ID.
    ASSERT_EQ(point->Reparent(other), 0);
    const auto circle = ZVBase::FindParentCycle(store.live_atoms());
    ASSERT_TRUE(circle);
    EXPECT_NE(circle->find("entity ID"), std::string::npos) << *circle;
    EXPECT_EQ(ZVBase::FindParentCycle({}), std::nullopt);
}
