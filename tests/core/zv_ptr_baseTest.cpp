/*
 * Checks zv_ptr_base, a pointer that holds either an entity directly or a reference atom leading
 * to one, and that owns what it holds when that is a reference. The tests make atoms in the
 * fixture's store, wrap them in pointers and read them back through CastToGAtom, compare and the
 * behaviour bits of library_ptr. What a pointer holds and what it reaches are kept apart: they are
 * the same atom for a direct pointer and differ for one through a reference.
 */
#include "ContainerTestAtoms.h"
#include "core/zv_ptr_base.h"

#include <gtest/gtest.h>

class ZvPtrBase : public ::testing::Test {
protected:
    void SetUp() override { InstallTestAtoms(); }
    // Makes a new reference atom on each call, so two calls with one entity give two distinct
    // references to it. A null entity gives a reference that exists but has no target.
    TestRef* Ref(TestEntity* e) {
        TestRef* r = store.create<TestRef>();
        r->target.set(e);
        return r;
    }
    ZVStore store;
};

TEST_F(ZvPtrBase, DefaultPointerIsNullLocalAndWithoutStatus) {
    zv_ptr_base p;
    EXPECT_TRUE(p.value_is_null());
    EXPECT_TRUE(p.IsLocal());
    EXPECT_EQ(p.GetStatus(), 0);
    EXPECT_EQ(p.CastToGAtom(), nullptr);
    EXPECT_EQ(p.library_ptr().behaviors(), 0x82);
}

TEST_F(ZvPtrBase, DirectAndReferencedPointersToOneEntityDifferAndDirectComesFirst) {
    TestEntity* e = store.create<TestEntity>();
    zv_ptr_base direct(e, 2);
    zv_ptr_base viaRef(Ref(e), 2);
    EXPECT_EQ(viaRef.CastToGAtom(), e);
    EXPECT_FALSE(viaRef.IsLocal());
    EXPECT_TRUE(viaRef.library_ptr().owns_target());
    EXPECT_NE(direct, viaRef);
    EXPECT_LT(direct.compare(viaRef), 0);
    EXPECT_GT(viaRef.compare(direct), 0);
    // Two different references reaching one entity are equal as the reference layer decides.
    zv_ptr_base other(Ref(e), 2);
    EXPECT_EQ(viaRef, other);
    EXPECT_EQ(viaRef.compare(other), 0);
}

TEST_F(ZvPtrBase, DirectPointersOrderBySerialThenStore) {
    ZVStore second;
    TestEntity* a = store.create<TestEntity>();
    TestEntity* b = store.create<TestEntity>();
    TestEntity* c = second.create<TestEntity>();  // same serial as a, later store
    // Serials count within a store: b is the second entity of its store and sorts after a, while a
    // and c are each the first of theirs, so the store breaks the tie.
    EXPECT_LT(zv_ptr_base(a, 2).compare(zv_ptr_base(b, 2)), 0);
    EXPECT_LT(zv_ptr_base(a, 2).compare(zv_ptr_base(c, 2)), 0);
    // Behaviours 2 and 3 on one entity compare equal: the bits take no part in the order.
    EXPECT_EQ(zv_ptr_base(a, 2).compare(zv_ptr_base(a, 3)), 0);
}

TEST_F(ZvPtrBase, AssigningAnEntityOverAReferenceForgetsTheReference) {
    TestEntity* e = store.create<TestEntity>();
    TestRef* r = Ref(e);
    zv_ptr_base p(r, 2);
    p = static_cast<GAtom*>(e);
    // The pointer owned r, so replacing it forgets the reference atom itself; a raw pointer kept
    // to r is left with a ghost.
    EXPECT_TRUE(r->is_ghost());
    EXPECT_TRUE(p.IsLocal());
    EXPECT_FALSE(p.library_ptr().owns_target());
    EXPECT_EQ(p.CastToGAtom(), e);
}

TEST_F(ZvPtrBase, UnresolvedReferenceIsNotNullButReachesNothing) {
    TestRef* r = Ref(nullptr);
    zv_ptr_base p(r, 2);
    // Null is asked of what is held, here r, and not of what it reaches, so code that needs an
    // entity has to test CastToGAtom or reaches_entity.
    EXPECT_FALSE(p.value_is_null());
    EXPECT_EQ(p.CastToGAtom(), nullptr);
    EXPECT_FALSE(p.reaches_entity());
    EXPECT_EQ(p.GetStatus(), 33);
}

// Every way of making or copying a pointer keeps the given behaviour without ownership as its
// base, and owns what it holds only when that is a reference; a copy is the source as it is.
TEST_F(ZvPtrBase, MadeOrCopiedPointersOwnOnlyAReferenceAndKeepTheirBase) {
    TestEntity* e = store.create<TestEntity>();
    TestRef* r = Ref(e);
    const zv_ptr_base direct(e, kPtrOwning);
    const zv_ptr_base viaRef(r, kPtrOwning);
    struct Case {
        const char* what;
        zv_ptr_base made;
        GAtom* held;
        std::uint8_t base, behaviors;
    };
    // Assignment takes over viaRef's reference but keeps the left side's base, kPtrDependency,
    // where copy construction takes the source's base, kPtrStandard.
    zv_ptr_base assignedRef(kPtrDependency | kPtrOwns);
    assignedRef = viaRef;
    zv_ptr_base assignedDirect(Ref(e), kPtrDependency);  // its own reference, forgotten below
    assignedDirect = direct;
    const Case cases[] = {
        {"empty", zv_ptr_base(kPtrOwning), nullptr, kPtrStandard, kPtrStandard | kPtrElement},
        {"entity", zv_ptr_base(e, kPtrOwning), e, kPtrStandard, kPtrStandard},
        {"reference", zv_ptr_base(r, kPtrStandard), r, kPtrStandard, kPtrOwning},
        {"null entity", zv_ptr_base(static_cast<GAtom*>(nullptr), kPtrDependency), nullptr, kPtrDependency,
         kPtrDependency},
        {"entity of another pointer", zv_ptr_base(direct, kPtrDependency), e, kPtrDependency, kPtrDependency},
        {"reference of another pointer", zv_ptr_base(viaRef, kPtrDependency), r, kPtrDependency,
         kPtrDependency | kPtrOwns},
        {"copy of an entity", zv_ptr_base(direct), e, kPtrStandard, kPtrStandard},
        {"copy of a reference", zv_ptr_base(viaRef), r, kPtrStandard, kPtrOwning},
        {"reference assigned", assignedRef, r, kPtrDependency, kPtrDependency | kPtrOwns},
        {"entity assigned over a reference", assignedDirect, e, kPtrDependency, kPtrDependency},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The atom compared is the one in the pointer itself, r in the reference rows, while
        // CastToGAtom below follows r on to e.
        EXPECT_TRUE(c.made == static_cast<const GAtom*>(c.held));
        EXPECT_EQ(c.made.base_behavior(), c.base);
        EXPECT_EQ(c.made.library_ptr().behaviors(), c.behaviors);
        EXPECT_EQ(c.made.CastToGAtom(), c.held ? e : nullptr);
    }
    EXPECT_FALSE(r->is_ghost());  // taking a reference in a copy leaves it to its holder
}
