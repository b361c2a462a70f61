/*
 * Checks references that reach an entity of another part by a chain of IDs that starts at a part
 * reference. The fixture builds part A, which shows part B, and the tests resolve a reference from
 * A to a point in B, then break the chain, drop the point or announce a change to it. What they
 * watch is the result code, whether the reference is suppressed, and how often its owner was told,
 * counted in the owner's updates. Undo history in A matters to that, because a change in B is held
 * back while A has something to undo. The last tests cover comparison, streaming and a stored head
 * of the wrong type.
 */
#include "entities/object/ZVIndirectEntRef.h"

#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVPartLibrary.h"
#include "core/zv_ptr_base.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntRefMatrix.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "platform/objstore/ZVStore.h"

// A part B with entities, and a part A that shows B through a part reference.
class ZVEntRefTest : public ZVEntityTestFixture {
protected:
    // The order matters: B goes into the library before Show looks it up by path, and both undo
    // histories are purged last, so that making the objects leaves nothing to undo when a test
    // begins.
    void SetUp() override {
        ZVEntityTestFixture::SetUp();
        levelA = Level(a);
        levelB = Level(b);
        target = b.GetGDoc().create<ZVTestPoint>(nullptr, ZVCoord(1, 0, 0));
        levelB->add_entity(target);
        ZVMatrix m;
        // B is shown 10 further along Y in A, so that a converted point differs from the original.
        m.TranslateTo(0, 10, 0);
        head = a.GetGDoc().create<ZVPartRef>(nullptr, m);
        levelA->add_entity(head);
        library.Put("/lib/b.zvd", b);
        ASSERT_TRUE(ZVPartLibrary::Show(*head, "/lib/b.zvd"));
        owner = a.GetGDoc().create<ZVTestPoint>(nullptr);
        levelA->add_entity(owner);
        a.PurgeUndo(true);
        b.PurgeUndo(true);
    }
    static ZVLevel* Level(ZVPartDoc& doc) {
        ZVLevel* l = doc.GetGDoc().create<ZVLevel>(nullptr, "L", 1, true, true, true);
        doc.GetDatabase()->AddLevel(l);
        return l;
    }
    // Makes a reference in A's store that starts at head. The IDs are not checked here, so tests
    // can pass ones that lead nowhere. Without a parent there is no owner to tell.
    ZVIndirectEntRef* Ref(std::vector<std::uint32_t> ids, ZVBase* parent = nullptr) {
        return a.GetGDoc().create<ZVIndirectEntRef>(parent, head, ids);
    }

    // Members are destroyed in reverse order, so the library outlives both parts.
    ZVPartLibrary library;
    ZVPartDoc a, b;
    ZVLevel* levelA = nullptr;
    ZVLevel* levelB = nullptr;
    ZVTestPoint* target = nullptr;
    ZVPartRef* head = nullptr;
    ZVTestPoint* owner = nullptr;
};

TEST_F(ZVEntRefTest, ResolvesThroughThePartReferenceAndConvertsCoordinates) {
    ZVIndirectEntRef* r = Ref({target->GetID()});
    ZVEntity* e = nullptr;
    EXPECT_EQ(r->GetEntity(e), ZVEntRef::Reached);
    EXPECT_EQ(e, target);
    // Resolving also enters the reference with its target. The tests on lost and changed targets
    // therefore resolve first and change the target afterwards.
    EXPECT_TRUE(target->contains_ext_ref(r));

    ZVCoord p = target->Point();
    // Local means the coordinates of A, which holds the reference: (1, 0, 0) in B plus the shift
    // of 10 gives (1, 10, 0). Both conversions work in place, and the second undoes the first.
    EXPECT_EQ(r->ToLocalCoords(p), 0);
    EXPECT_EQ(p, ZVCoord(1, 10, 0));
    EXPECT_EQ(r->FromLocalCoords(p), 0);
    EXPECT_EQ(p, ZVCoord(1, 0, 0));

    // An entity pointer that owns the reference reaches the entity through it.
    zv_ptr_base ptr(r, 2);
    EXPECT_FALSE(ptr.IsLocal());
    EXPECT_EQ(ptr.CastToGAtom(), target);
}

TEST_F(ZVEntRefTest, ChainsThatCannotBeFollowedGiveTheirResult) {
    // A plain point, whose ID exists in B but cannot lead on to a further part.
    ZVTestPoint* other = b.GetGDoc().create<ZVTestPoint>(nullptr);
    levelB->add_entity(other);
    struct Case {
        const char* what;
        std::vector<std::uint32_t> ids;
        bool loaded, suppressed;
        int want;
    };
    const Case cases[] = {
        {"empty chain", {}, true, false, ZVEntRef::CannotFollow},
        {"no such ID", {999999}, true, false, ZVEntRef::CannotFollow},
        {"middle ID is no part reference", {other->GetID(), target->GetID()}, true, false, ZVEntRef::CannotFollow},
        {"part not loaded", {target->GetID()}, false, false, ZVEntRef::Lost},
        {"part reference suppressed", {target->GetID()}, true, true, ZVEntRef::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Show fails for a path that was never put into the library, so its result must equal
        // c.loaded. Loading and suppression are both set anew in each round, so no case inherits
        // the state of the one before.
        EXPECT_EQ(ZVPartLibrary::Show(*head, c.loaded ? "/lib/b.zvd" : "/lib/gone.zvd"), c.loaded);
        head->Suppress(c.suppressed);
        ZVIndirectEntRef* r = Ref(c.ids);
        // Starts as a valid pointer, so the null expected below shows that a failed GetEntity
        // clears it.
        ZVEntity* e = target;
        EXPECT_EQ(r->GetEntity(e), c.want);
        EXPECT_EQ(e, nullptr);
    }
    ZVEntRef plain;
    EXPECT_EQ(plain.GetStatus(), ZVEntRef::Lost);
}

TEST_F(ZVEntRefTest, LosingTheTargetSuppressesOnceAndUnsuppressTellsTheOwner) {
    ZVIndirectEntRef* r = Ref({target->GetID()}, owner);
    ASSERT_EQ(r->GetStatus(), 0);
    const int before = owner->updates;
    g_forget(target);
    EXPECT_TRUE(r->IsSuppressed());
    EXPECT_EQ(owner->updates, before);  // a plain owner hears nothing while the reference is stale
    // B is still loaded and shown, but the ID no longer finds an entity, so the result is
    // CannotFollow and not Lost.
    EXPECT_EQ(r->GetStatus(), ZVEntRef::CannotFollow);
    r->Unsuppress();
    // The owner is told at the release although the target is still gone. The second call finds
    // nothing suppressed and so does not count again.
    EXPECT_EQ(owner->updates, before + 1);
    r->Unsuppress();  // nothing more to do
    EXPECT_EQ(owner->updates, before + 1);
}

TEST_F(ZVEntRefTest, ChangeInTheReferencedPartWaitsWhileThisPartHasUndoHistory) {
    ZVIndirectEntRef* r = Ref({target->GetID()}, owner);
    ASSERT_EQ(r->GetStatus(), 0);
    ASSERT_EQ(r->GetDocument(), &a);
    owner->SetPoint(ZVCoord(0, 0, 1));  // something to undo in A
    a.NoteState();
    ASSERT_TRUE(a.CanUndoRedo(true));
    const int before = owner->updates;
    // Announces a change without making one. A has a step to undo, so the reference is only marked
    // as suppressed and its owner is not told yet.
    target->UpdateExternal();
    EXPECT_TRUE(r->IsSuppressed());
    EXPECT_EQ(owner->updates, before);

    a.PurgeUndo(true);
    // With the history gone, the same announcement releases the reference and tells the owner. The
    // count rises by one in all, so the announcement held back earlier is not told as well.
    target->UpdateExternal();
    EXPECT_FALSE(r->IsSuppressed());
    EXPECT_EQ(owner->updates, before + 1);
    // Passing on a change from B must not itself leave anything to undo in A.
    EXPECT_FALSE(a.CanUndoRedo(true));
}

// The update of part references and the load of a part release every reference of the part held
// back, each telling its owner once.
TEST_F(ZVEntRefTest, UnsuppressAllRefsReleasesEveryLiveReferenceOfThePart) {
    ZVIndirectEntRef* first = Ref({target->GetID()}, owner);
    ZVIndirectEntRef* second = Ref({target->GetID()}, owner);
    for (ZVIndirectEntRef* r : {first, second}) ASSERT_EQ(r->GetStatus(), 0);
    owner->SetPoint(ZVCoord(0, 0, 1));  // something to undo in A: a change in B is held back
    a.NoteState();
    target->UpdateExternal();
    for (ZVIndirectEntRef* r : {first, second}) ASSERT_TRUE(r->IsSuppressed());
    a.PurgeUndo(true);
    // Taken only now, so that the count covers nothing but the release.
    const int before = owner->updates;

    ZVPartRef::UnsuppressAllRefs(a);
    EXPECT_FALSE(first->IsSuppressed());
    EXPECT_FALSE(second->IsSuppressed());
    // Both references have the same owner, which therefore hears twice.
    EXPECT_EQ(owner->updates, before + 2);
    ZVPartRef::UnsuppressAllRefs(a);  // nothing is held back any more
    EXPECT_EQ(owner->updates, before + 2);
}

TEST_F(ZVEntRefTest, OrderEqualityAndSteppingOut) {
    ZVIndirectEntRef* shortChain = Ref({5, 9});
    ZVIndirectEntRef* longChain = Ref({5, 9, 2});
    ZVIndirectEntRef* same = Ref({5, 9});
    // A chain that is the beginning of another sorts before it: {5, 9} comes before {5, 9, 2}.
    // These IDs need not exist, since comparing does not resolve them.
    EXPECT_LT(shortChain->compare(longChain), 0);
    EXPECT_GT(longChain->compare(shortChain), 0);
    EXPECT_EQ(shortChain->compare(same), 0);
    EXPECT_TRUE(*shortChain == *same);
    EXPECT_TRUE(*shortChain != *longChain);

    ZVIndirectEntRef* single = Ref({target->GetID()});
    // A chain of one ID has no entity above its target to step out to, so the call refuses and
    // leaves the IDs as they were.
    EXPECT_FALSE(single->SetToParentEntity());
    EXPECT_EQ(single->GetIDs(), std::vector<std::uint32_t>{target->GetID()});
    EXPECT_EQ(single->ParentEntityCopy(), nullptr);

    // In a document the head stays.
    ZVIndirectEntRef* owned = Ref({target->GetID()}, owner);
    owned->RemoveHead();
    EXPECT_EQ(owned->GetPartRef(), head);
}

TEST_F(ZVEntRefTest, StreamsHeadAndIDsButNoCaches) {
    ZVIndirectEntRef* r = Ref({7, 8, 9}, owner);
    ZVEntRefMatrix* m = a.GetGDoc().create<ZVEntRefMatrix>(owner, ZVMatrix{});
    (void)m;
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore back;
        // Only the reference is handed to write, yet its head is found again below, so the objects
        // it points to are written along with it.
        auto read = back.read(a.GetGDoc().write({r}, enc));
        ASSERT_TRUE(read.ok());
        ZVIndirectEntRef* rr = nullptr;
        // The objects read back are of several types, so the reference is picked out by its type.
        for (GAtom* x : *read)
            if (auto* i = ZVIndirectEntRef::downcast(x)) rr = i;
        ASSERT_NE(rr, nullptr);
        EXPECT_EQ(rr->GetIDs(), (std::vector<std::uint32_t>{7, 8, 9}));
        ASSERT_NE(rr->GetPartRef(), nullptr);
        EXPECT_FALSE(rr->IsSuppressed());
    }
}

// A damaged file may name any object of the part as the head of an entity reference: such a
// reference reads as one that cannot be followed, and the object is never used as a part reference.
TEST_F(ZVEntRefTest, AStoredHeadThatIsNoPartReferenceIsNotFollowed) {
    ZVIndirectEntRef* r = Ref({target->GetID()}, owner);
    std::string text = a.GetGDoc().write({r, owner}, g_encoding::text);
    // The reference's record: its owner, its head and its IDs, objects named by serial.
    const auto record = [&](const GAtom* headAtom) {
        // With owner serial 12, head serial 9 and target ID 4, say, this gives "12 9 1 4"; naming
        // the owner as head turns it into "12 12 1 4".
        return std::to_string(owner->serial()) + " " + std::to_string(headAtom->serial()) + " 1 " +
               std::to_string(target->GetID());
    };
    const std::size_t at = text.rfind(record(head));
    // Without this stop, replace would throw on a position that was not found.
    ASSERT_NE(at, std::string::npos);
    // The length replaced is that of the old record, as the two serials may differ in their number
    // of digits.
    text.replace(at, record(head).size(), record(owner));

    ZVStore back;
    auto read = back.read(text);
    // The wrong head does not make the read fail; it only leaves the reference without a part
    // reference.
    ASSERT_TRUE(read.ok());
    ZVIndirectEntRef* damaged = nullptr;
    for (GAtom* x : *read)
        if (auto* i = ZVIndirectEntRef::downcast(x)) damaged = i;
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(damaged->GetPartRef(), nullptr);
    ZVEntity* e = nullptr;
    EXPECT_EQ(damaged->GetEntity(e), ZVEntRef::CannotFollow);
    EXPECT_EQ(e, nullptr);
    std::vector<ZVPartReference*> refs;
    damaged->GetPartRefs(refs);
    EXPECT_TRUE(refs.empty());
    ZVCoord p(1, 2, 3);
    EXPECT_EQ(damaged->ToLocalCoords(p), ZVEntRef::CannotFollow);
    // A conversion that fails leaves the point unchanged.
    EXPECT_EQ(p, ZVCoord(1, 2, 3));
}
