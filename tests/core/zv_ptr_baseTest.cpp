#include "ContainerTestAtoms.h"
#include "core/zv_ptr_base.h"

#include <gtest/gtest.h>

class ZvPtrBase : public ::testing::Test {
protected:
    void SetUp() override { InstallTestAtoms(); }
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
    EXPECT_LT(zv_ptr_base(a, 2).compare(zv_ptr_base(b, 2)), 0);
    EXPECT_LT(zv_ptr_base(a, 2).compare(zv_ptr_base(c, 2)), 0);
    EXPECT_EQ(zv_ptr_base(a, 2).compare(zv_ptr_base(a, 3)), 0);
}

TEST_F(ZvPtrBase, AssigningAnEntityOverAReferenceForgetsTheReference) {
    TestEntity* e = store.create<TestEntity>();
    TestRef* r = Ref(e);
    zv_ptr_base p(r, 2);
    p = static_cast<GAtom*>(e);
    EXPECT_TRUE(r->is_ghost());
    EXPECT_TRUE(p.IsLocal());
    EXPECT_FALSE(p.library_ptr().owns_target());
    EXPECT_EQ(p.CastToGAtom(), e);
}

TEST_F(ZvPtrBase, UnresolvedReferenceIsNotNullButReachesNothing) {
    TestRef* r = Ref(nullptr);
    zv_ptr_base p(r, 2);
    EXPECT_FALSE(p.value_is_null());
    EXPECT_EQ(p.CastToGAtom(), nullptr);
    EXPECT_FALSE(p.reaches_entity());
    EXPECT_EQ(p.GetStatus(), 33);
}
