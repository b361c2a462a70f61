#include "tests/support/ZVInContextFixture.h"
#include "display/ZVDisplayDB.h"
#include "entities/object/ZVEntRefMatrix.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/object/ZVPickPaths.h"
#include "platform/graphics/ZVGPick.h"

#include <optional>
#include <string>
#include <vector>

// While b or c is edited in context inside a, a pick in a's window is turned into something the
// edited part can use: its own entities as themselves, entities further in as references relative
// to it, and anything else seen through the transform into its coordinates.
class ZVEntityPickInContextTest : public ZVInContextFixture {
protected:
    void SetUp() override {
        ZVInContextFixture::SetUp();
        OpenRoot();
        target = c.GetGDoc(false).create<ZVTestPoint>(nullptr, ZVCoord(2, 1, 1));
        levelC->add_entity(target);
        mine = a.GetGDoc(false).create<ZVTestPoint>(nullptr, ZVCoord(0, 0, 0));
        levelA->add_entity(mine);
        other = a.GetGDoc(false).create<ZVPartRef>(nullptr, ZVMatrix());
        levelA->add_entity(other);
        ASSERT_TRUE(ZVPartLibrary::Show(*other, "/lib/b.zvd"));

        // The reference display: segments keyed by the odd user keys, marked at user index 28.
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        auto refSegment = [&](const char* name, const ZVBase* object) {
            const long key = db.OpenSegment(name);
            db.SetUserIndex(28, ZVGUserValue::Int(1));
            db.CloseSegment();
            return db.RenumberKey(key, object->GenerateKey(true), true);
        };
        throughRefs.path = {root, refAB->GenerateKey(false), refSegment("nested", refBC), refSegment("target", target)};
        throughRefs.geometry = kZVGNoKey;
        ownPick.path = {root, mine->GenerateKey(false)};
        ownPick.geometry = kZVGNoKey;
    }

    ZVTestPoint* target = nullptr;  // in c
    ZVTestPoint* mine = nullptr;    // in a
    ZVPartRef* other = nullptr;     // a second reference from a to b, unplaced
    ZVGPickHit throughRefs;
    ZVGPickHit ownPick;
};

TEST_F(ZVEntityPickInContextTest, APickThroughReferencesIsTakenRelativeToTheEditedPart) {
    enum Want { Itself, NextReference, ReferenceFromEdited, Seen, Nothing };
    struct Case {
        const char* what;
        std::vector<ZVPartRef*> chain;
        bool asReference;
        Want want;
    };
    const Case cases[] = {
        {"c edited, plain", {refAB, refBC}, false, Itself},
        {"c edited, as reference", {refAB, refBC}, true, Itself},
        {"b edited, plain", {refAB}, false, NextReference},
        {"b edited, as reference", {refAB}, true, ReferenceFromEdited},
        {"b edited through another reference, plain", {other}, false, Nothing},
        {"b edited through another reference, as reference", {other}, true, Seen},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZVPartDoc::PartRefChain chain;
        for (ZVPartRef* r : k.chain) chain.emplace_back(r, 2);
        a.BeginInContextEdit(chain);
        zv_ptr<ZVEntity> picked;
        const int rc = ZVEntity::ConvertHoopsSelection(throughRefs, picked, k.asReference, &a);
        switch (k.want) {
            case Itself:
                ASSERT_EQ(rc, 0);
                EXPECT_TRUE(picked.IsLocal());
                EXPECT_EQ(picked.get(), target);
                break;
            case NextReference:
                ASSERT_EQ(rc, 0);
                EXPECT_TRUE(picked.IsLocal());
                EXPECT_EQ(picked.get(), refBC);
                break;
            case ReferenceFromEdited: {
                ASSERT_EQ(rc, 0);
                auto* ref = ZVIndirectEntRef::downcast(picked.GetEntRef());
                ASSERT_TRUE(ref);
                EXPECT_EQ(ref->GetPartRef(), refBC);  // headed in b, the edited part
                EXPECT_EQ(picked.get(), target);
                break;
            }
            case Seen: {
                ASSERT_EQ(rc, 0);
                auto* seen = ZVEntRefMatrix::downcast(picked.GetEntRef());
                ASSERT_TRUE(seen);
                EXPECT_EQ(picked.get(), target);
                // c's point as shown in a, then into b as `other` places it (unplaced: as shown).
                ZVCoord p = target->Point();
                seen->GetMatrix().Multiply(p);
                ExpectNear(p, ZVCoord(-19.4, 49.8, 24.4), "the point as b sees it");
                break;
            }
            case Nothing:
                EXPECT_EQ(rc, 33);
                EXPECT_EQ(picked.get(), nullptr);
                break;
        }
        a.EndInContextEdit();
    }
}

TEST_F(ZVEntityPickInContextTest, AnEntityOfTheShownPartIsSeenFromTheEditedOneOrNotAtAll) {
    a.BeginInContextEdit(Chain({refAB}));
    zv_ptr<ZVEntity> picked;
    EXPECT_EQ(ZVEntity::ConvertHoopsSelection(ownPick, picked, false, &a), 33);
    EXPECT_EQ(picked.get(), nullptr);

    ASSERT_EQ(ZVEntity::ConvertHoopsSelection(ownPick, picked, true, &a), 0);
    auto* seen = ZVEntRefMatrix::downcast(picked.GetEntRef());
    ASSERT_TRUE(seen);
    EXPECT_EQ(picked.get(), mine);
    ZVCoord origin(0, 0, 0);
    refAB->FromWorld(origin);
    ExpectNear(Origin(seen->GetMatrix()), origin, "the seen entity's origin");
    a.EndInContextEdit();

    // Without an edit the pick is the entity itself.
    ASSERT_EQ(ZVEntity::ConvertHoopsSelection(ownPick, picked, false, &a), 0);
    EXPECT_TRUE(picked.IsLocal());
    EXPECT_EQ(picked.get(), mine);
}

// A pass over many hits reads the segments on their paths once: hits that come in turns through
// the reference display and the part's own, converted through one record of the paths, name what
// each names alone, in context and out of it.
TEST_F(ZVEntityPickInContextTest, APassOverMixedHitsNamesWhatEachHitNamesAlone) {
    ZVGPickHit besideRefs = throughRefs;  // the same reference display, reached one segment short
    besideRefs.path.pop_back();
    const ZVGPickHit* const order[] = {&ownPick, &throughRefs, &throughRefs, &besideRefs,
                                       &ownPick, &throughRefs, &ownPick,     &besideRefs};
    for (const bool inContext : {false, true}) {
        SCOPED_TRACE(inContext ? "c edited in context" : "no edit");
        if (inContext) a.BeginInContextEdit(Chain({refAB, refBC}));
        ZVPickPaths paths;
        for (const ZVGPickHit* hit : order) {
            zv_ptr<ZVEntity> alone, inPass;
            ZVDrawInst* instAlone = nullptr;
            ZVDrawInst* instInPass = nullptr;
            const int rcAlone = ZVEntity::ConvertHoopsSelection(*hit, alone, instAlone, false, &a);
            const int rcInPass = ZVEntity::ConvertHoopsSelection(*hit, inPass, instInPass, false, &a, paths);
            EXPECT_EQ(rcInPass, rcAlone);
            EXPECT_EQ(inPass.get(), alone.get());
            EXPECT_EQ(instInPass, instAlone);
        }
        if (inContext) a.EndInContextEdit();
    }
    // What each names, so that the comparison above compares something.
    zv_ptr<ZVEntity> picked;
    ASSERT_EQ(ZVEntity::ConvertHoopsSelection(ownPick, picked, false, &a), 0);
    EXPECT_EQ(picked.get(), mine);
    ASSERT_EQ(ZVEntity::ConvertHoopsSelection(throughRefs, picked, false, &a), 0);
    EXPECT_EQ(picked.get(), refAB);
}

// Hits come in any order of their visits (sorted by their keys, not by the walk that found them):
// a visit numbered below the first one seen, or far from it, names what its hit names alone.
TEST_F(ZVEntityPickInContextTest, AVisitBeforeOrFarFromTheFirstSeenNamesWhatItsHitNames) {
    ZVGPickHit besideRefs = throughRefs;
    besideRefs.path.pop_back();
    struct Case {
        const ZVGPickHit* hit;
        std::uint64_t visit;
    };
    const std::uint64_t far = (std::uint64_t{1} << 21) + 4000;
    const Case order[] = {{&ownPick, 3000},      {&throughRefs, 2000}, {&besideRefs, 7},
                          {&throughRefs, 2000},  {&ownPick, 3000},     {&besideRefs, far},
                          {&ownPick, 1},         {&throughRefs, 2999}, {&besideRefs, 7},
                          {&besideRefs, far + 1}};
    ZVPickPaths paths;
    for (const Case& c : order) {
        SCOPED_TRACE(c.visit);
        ZVGPickHit hit = *c.hit;
        hit.visit = c.visit;
        zv_ptr<ZVEntity> alone, inPass;
        ZVDrawInst* instAlone = nullptr;
        ZVDrawInst* instInPass = nullptr;
        const int rcAlone = ZVEntity::ConvertHoopsSelection(*c.hit, alone, instAlone, false, &a);
        const int rcInPass = ZVEntity::ConvertHoopsSelection(hit, inPass, instInPass, false, &a, paths);
        EXPECT_EQ(rcInPass, rcAlone);
        EXPECT_EQ(inPass.get(), alone.get());
        EXPECT_EQ(instInPass, instAlone);
    }
}

// The indices come from the segments' own attributes, nearest first, read without opening them:
// an include, a deleted segment or a key unknown to the display on the path set none, are not
// reported, and leave the open segments as they were.
TEST_F(ZVEntityPickInContextTest, PathIndicesAreReadBySegmentKeyAndSkipWhatIsNoSegment) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    auto segment = [&](const char* name, std::initializer_list<std::pair<int, ZVGUserValue>> indices) {
        const ZVGKey key = db.OpenSegment(name);
        for (const auto& [index, value] : indices) db.SetUserIndex(index, value);
        db.CloseSegment();
        return key;
    };
    const ZVGKey outer = segment("outer", {{26, ZVGUserValue::Int(5)}, {28, ZVGUserValue::Int(1)}});
    const ZVGKey inner = segment("outer/inner", {{27, ZVGUserValue::Float(1.5)}, {28, ZVGUserValue::Int(0)}});
    const ZVGKey gone = segment("outer/gone", {{26, ZVGUserValue::Int(9)}, {27, ZVGUserValue::Int(9)}});
    db.DeleteByKey(gone);
    db.OpenSegmentByKey(inner);
    const ZVGKey include = db.IncludeSegmentByKey(segment("shown", {{26, ZVGUserValue::Int(7)}}));
    db.CloseSegment();
    ASSERT_EQ(db.KindOf(gone), ZVGKeyKind::None);
    ASSERT_NE(db.KindOf(include), ZVGKeyKind::Segment);

    struct Case {
        const char* what;
        std::vector<ZVGKey> path;
        std::optional<long long> drawInst, hiddenLine, throughReference;
    };
    const Case cases[] = {
        {"nearest first", {outer, inner}, 5, 1, 0},
        {"include, deleted and unknown keys inside", {outer, inner, include, gone, 987654321}, 5, 1, 0},
        {"only what is no segment", {include, gone}, std::nullopt, std::nullopt, std::nullopt},
        {"outer alone", {outer}, 5, std::nullopt, 1},
    };
    const size_t depth = db.OpenDepth();
    for (const bool remember : {false, true}) {
        ZVPickPaths paths(remember);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (remember ? ", remembered" : ""));
            db.ClearLastError();
            const ZVPickPaths::Found& found = paths.Along(c.path);
            EXPECT_EQ(found.drawInst, c.drawInst);
            EXPECT_EQ(found.hiddenLine, c.hiddenLine);
            EXPECT_EQ(found.throughReference, c.throughReference);
            EXPECT_FALSE(db.LastError());
            EXPECT_EQ(db.OpenDepth(), depth);
        }
    }
}
