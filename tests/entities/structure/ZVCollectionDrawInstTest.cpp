/*
 * Checks that drawing a level or a collection through a drawing instance reaches the members with
 * the caller's arguments and files them under the right display keys. The fixture builds a level
 * and an instance tied to one graphics segment. The tests hang collections and entities on the
 * level, call AddToDrawInst, then read either the calls logged by recording points or the display
 * keys the instance holds for each entity. A key of 0 means that nothing was drawn for that
 * entity.
 */
#include "entities/structure/ZVCollection.h"

#include "tests/support/ZVPartFixture.h"
#include "display/ZVModellingMatrix.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/object/ZVLiveRefTable.h"
#include "platform/objstore/ZVStore.h"

#include <vector>

namespace {

// Remembers what each drawing-instance call handed it, then draws as any entity does. Its faceted
// form has no polyline to copy and falls back to the plain one.
class ZVRecordingPoint : public ZVTestPoint {
public:
    using ZVTestPoint::ZVTestPoint;
    struct Call {
        bool passFlag, hlrPass, force;
        // Kept as bare addresses: the tests compare them with the fixture's own set and table to
        // prove that the same objects travelled down, not copies.
        const ZVAtomSet<ZVEntity>* set;
        const ZVLiveRefTable* table;
    };
    void AddToDrawInst(const ZVDrawInst* inst, bool passFlag, bool hlrPass, bool force, ZVAtomSet<ZVEntity>* set,
                       ZVLiveRefTable* table) const override {
        calls.push_back({passFlag, hlrPass, force, set, table});
        ZVTestPoint::AddToDrawInst(inst, passFlag, hlrPass, force, set, table);
    }
    void DrawFaceted(const ZVDrawInst* inst, ZVAtomSet<ZVEntity>* set, ZVLiveRefTable* table) const {
        AddToDrawInstFaceted(inst, false, false, false, set, table);
    }
    // Mutable because AddToDrawInst is const yet has to log each call.
    mutable std::vector<Call> calls;
};

class ZVCollectionDrawInstTest : public ZVEntityTestFixture {
protected:
    void SetUp() override {
        ZVEntityTestFixture::SetUp();
        OpenRoot();
        level = store.create<ZVLevel>(nullptr, "L", 1, true, true, true);
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        const long segment = db.OpenSegment("instance");
        // One segment serves for both model keys, so what the instance draws is expected somewhere
        // below it.
        inst.SetModelKeys(segment, segment);
        db.CloseSegment();
    }

    ZVCollection* Collection(const ZVMatrix& m = ZVMatrix()) {
        return store.create<ZVCollection>(nullptr, ZVEntityAttrib(), m);
    }
    ZVRecordingPoint* Recorder() { return store.create<ZVRecordingPoint>(nullptr, ZVCoord(1, 1, 0)); }
    ZVLine* Line() { return store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(4, 0, 0)); }

    // Whether `key` lies (at any depth) under `owner`.
    static bool Under(long key, long owner) {
        const ZVGraphicsDB& db = ZVDisplayDB::Get();
        // Starts at the owner of `key`, so a key does not count as lying under itself, and gives
        // up at 0 or kZVGFailed, where the chain of owners ends.
        for (long k = db.ShowOwner(key); k != 0 && k != kZVGFailed; k = db.ShowOwner(k))
            if (k == owner) return true;
        return false;
    }

    ZVStore store;
    ZVLevel* level = nullptr;
    // Has to stay below `store`: members are initialised in the order of declaration, and this one
    // is created from it.
    ZVDrawInst& inst = *store.create<ZVDrawInst>(nullptr, ZVEntityAttrib());
    ZVAtomSet<ZVEntity> set;
    ZVLiveRefTable table;
};

TEST_F(ZVCollectionDrawInstTest, SetAndTableReachEveryEntityWhateverHoldsIt) {
    ZVRecordingPoint* direct = Recorder();
    level->add_entity(direct);
    ZVCollection* outer = Collection();
    level->add_entity(outer);
    ZVCollection* inner = Collection();
    outer->add_entity(inner);
    ZVRecordingPoint* nested = Recorder();
    inner->add_entity(nested);
    ZVRecordingPoint* faceted = Recorder();
    level->add_entity(faceted);

    // hlrPass is false between two true flags, so a call that mixed it up with a neighbour would
    // fail the checks below.
    level->AddToDrawInst(&inst, true, false, true, &set, &table);
    for (ZVRecordingPoint* r : {direct, nested}) {
        ASSERT_EQ(r->calls.size(), 1u);
        EXPECT_EQ(r->calls[0].set, &set);
        EXPECT_EQ(r->calls[0].table, &table);
        EXPECT_TRUE(r->calls[0].passFlag);
        EXPECT_FALSE(r->calls[0].hlrPass);
        EXPECT_TRUE(r->calls[0].force);
    }
    // This point is on the level too, so the pass above may have logged a call already; clearing
    // leaves just the faceted one to count.
    faceted->calls.clear();
    faceted->DrawFaceted(&inst, &set, &table);
    ASSERT_EQ(faceted->calls.size(), 1u);
    EXPECT_EQ(faceted->calls[0].set, &set);
    EXPECT_EQ(faceted->calls[0].table, &table);
    // Nothing was put into them: only part references drawn for hidden-line display fill them.
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(table.empty());
}

TEST_F(ZVCollectionDrawInstTest, MembersDrawUnderTheCollectionsOwnSubsegmentInItsPlace) {
    ZVMatrix m;
    m.TranslateTo(0, 10, 0);
    ZVCollection* c = Collection(m);
    level->add_entity(c);
    ZVLine* member = Line();
    c->add_entity(member);

    c->AddToDrawInst(&inst, false, false, false);
    const long own = inst.GetDisplayKey(c);
    ASSERT_NE(own, 0);
    EXPECT_EQ(inst.DisplayedEntity(own), c);
    EXPECT_TRUE(Under(own, inst.GetModelGeometryKey()));
    const ZVGAttributes* attributes = ZVDisplayDB::Get().Attributes(own);
    ASSERT_NE(attributes, nullptr);
    ASSERT_TRUE(attributes->modelling.has_value());
    // The matrix sits on the collection's segment, so with the shift of 10 in y the line from
    // (0,0,0) to (4,0,0) shows from (0,10,0) to (4,10,0).
    EXPECT_EQ(*attributes->modelling, ToGraphicsMatrix(m));

    const long drawn = inst.GetDisplayKey(member);
    ASSERT_NE(drawn, 0);
    EXPECT_TRUE(Under(drawn, own));  // so the member takes the collection's matrix
}

TEST_F(ZVCollectionDrawInstTest, BlankedOrParentlessCollectionDrawsNoMember) {
    ZVCollection* blanked = Collection();
    // It gets a parent, so that blanking is the one reason left for drawing nothing.
    level->add_entity(blanked);
    ZVRecordingPoint* hidden = Recorder();
    blanked->add_entity(hidden);
    ASSERT_TRUE(inst.add_blanked(blanked));
    blanked->AddToDrawInst(&inst, false, false, false, &set, &table);
    EXPECT_TRUE(hidden->calls.empty());
    EXPECT_EQ(inst.GetDisplayKey(blanked), 0);

    ZVCollection* orphan = Collection();
    ZVRecordingPoint* inOrphan = Recorder();
    orphan->add_entity(inOrphan);
    orphan->AddToDrawInst(&inst, false, false, false, &set, &table);
    EXPECT_TRUE(inOrphan->calls.empty());
    // Covers both draws so far: neither the blanked collection nor the one without a parent may
    // leave an entry in the map.
    EXPECT_EQ(inst.DisplayMapSize(), 0u);

    // A blanked member of a drawn collection is left out on its own.
    ZVCollection* shown = Collection();
    level->add_entity(shown);
    ZVLine* kept = Line();
    ZVLine* left = Line();
    shown->add_entity(kept);
    shown->add_entity(left);
    ASSERT_TRUE(inst.add_blanked(left));
    // The level still holds the first collection, blanked as before, which is why its key is
    // checked again at the end.
    level->AddToDrawInst(&inst, false, false, false, nullptr, nullptr);
    EXPECT_NE(inst.GetDisplayKey(kept), 0);
    EXPECT_EQ(inst.GetDisplayKey(left), 0);
    EXPECT_EQ(inst.GetDisplayKey(blanked), 0);
}

}  // namespace
