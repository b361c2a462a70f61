// The display side of entities and collections: segments in the parent's attribute subsegments,
// moves after attribute changes, redraws after edits.
#include "tests/support/ZVPartFixture.h"
#include "display/ZVDisplayDB.h"
#include "entities/structure/ZVComposite.h"
#include "platform/objstore/ZVStore.h"

#include <memory>

class ZVEntityDisplayTest : public ZVEntityTestFixture {
protected:
    void SetUp() override {
        ZVEntityTestFixture::SetUp();
        OpenRoot();
        holder = store.create<ZVBase>();
        ASSERT_NE(holder->CreateSegment(false), 0);
    }
    long OwnerOf(long key) { return ZVDisplayDB::Get().ShowOwner(key); }

    ZVStore store;
    ZVBase* holder = nullptr;
};

TEST_F(ZVEntityDisplayTest, EntitiesOfLikeAttributesShareTheirParentsSubsegment) {
    ZVEntityAttrib red;
    red.basic.colour = 2;
    ZVTestPoint* a = store.create<ZVTestPoint>(holder, red, ZVCoord());
    ZVTestPoint* b = store.create<ZVTestPoint>(holder, red, ZVCoord());
    ZVTestPoint* c = store.create<ZVTestPoint>(holder, ZVEntityAttrib{}, ZVCoord());
    for (ZVTestPoint* p : {a, b, c}) p->AddToHDB(false);
    EXPECT_EQ(OwnerOf(a->GetSegmentKey(false)), OwnerOf(b->GetSegmentKey(false)));
    EXPECT_NE(OwnerOf(a->GetSegmentKey(false)), OwnerOf(c->GetSegmentKey(false)));
    EXPECT_EQ(OwnerOf(OwnerOf(a->GetSegmentKey(false))), holder->GetSegmentKey(false));

    // After an attribute change the segment moves to the subsegment of its new attributes.
    ASSERT_EQ(c->SetColor(2), 0);
    c->OnUpdate();
    EXPECT_EQ(OwnerOf(c->GetSegmentKey(false)), OwnerOf(a->GetSegmentKey(false)));
    // Highlighting moves it away and back again.
    a->Highlight(9, false, 0);
    EXPECT_NE(OwnerOf(a->GetSegmentKey(false)), OwnerOf(b->GetSegmentKey(false)));
    a->Unhighlight(false);
    EXPECT_EQ(OwnerOf(a->GetSegmentKey(false)), OwnerOf(b->GetSegmentKey(false)));
}

TEST_F(ZVEntityDisplayTest, MatrixChangeResetsTheModellingMatrixWithoutRedrawing) {
    ZVTestPoint* p = store.create<ZVTestPoint>(holder, ZVCoord(1, 2, 3));
    p->AddToHDB(false);
    const int draws = p->draws;
    ZVMatrix m;
    m.TranslateTo(5, 0, 0);
    ASSERT_EQ(p->SetNetMatrix(m, false), 0);
    p->OnUpdate();
    EXPECT_EQ(p->draws, draws);
    EXPECT_FALSE(p->MatrixCounted());
    const ZVGAttributes* attributes = ZVDisplayDB::Get().Attributes(p->GetSegmentKey(false));
    ASSERT_NE(attributes, nullptr);
    ASSERT_TRUE(attributes->modelling.has_value());
}

TEST_F(ZVEntityDisplayTest, MembersAddedToADisplayedCollectionAppearAtOnce) {
    ZVComposite* c = store.create<ZVComposite>(holder, ZVEntityAttrib{}, "C");
    c->AddToHDB(false);
    ASSERT_NE(c->GetSegmentKey(false), 0);
    ZVTestPoint* p = store.create<ZVTestPoint>(nullptr);
    c->add_entity(p);
    ASSERT_NE(p->GetSegmentKey(false), 0);
    EXPECT_EQ(OwnerOf(OwnerOf(p->GetSegmentKey(false))), c->GetSegmentKey(false));
    EXPECT_EQ(ZVBase::ConvertHoopsKey(p->GetSegmentKey(false)), p);

    // The members' displays go with the collection's.
    c->RemoveFromHDB(false);
    EXPECT_EQ(p->GetSegmentKey(false), 0);
}

// Highlights nest: each unhighlight brings back the one before it. An assigned entity takes its
// source's stack; an entity made where a highlighted one was destroyed starts unhighlighted.
TEST_F(ZVEntityDisplayTest, HighlightsStackAndBelongToTheirEntity) {
    ZVTestPoint* a = store.create<ZVTestPoint>(holder, ZVEntityAttrib{}, ZVCoord());
    ZVTestPoint* b = store.create<ZVTestPoint>(holder, ZVEntityAttrib{}, ZVCoord());
    a->Highlight(9, false, 2);
    a->Highlight(4, false, 0);
    EXPECT_EQ(a->GetCurrentHighlightColor(), 4);
    EXPECT_FALSE(b->IsHighlighted());

    static_cast<ZVEntity&>(*b) = *a;
    a->Unhighlight(false);
    EXPECT_EQ(a->GetCurrentHighlightColor(), 9);
    EXPECT_EQ(a->GetCurrentHighlightWidth(), 2);
    EXPECT_EQ(b->GetCurrentHighlightColor(), 4);
    a->Unhighlight(false);
    a->Unhighlight(false);  // nothing left: stays unhighlighted
    EXPECT_FALSE(a->IsHighlighted());
    EXPECT_EQ(a->GetCurrentHighlightColor(), 0);
    EXPECT_TRUE(b->IsHighlighted());

    // The block pool hands the destroyed entity's block to the next one of its size.
    std::make_unique<ZVTestPoint>(nullptr, ZVEntityAttrib{}, ZVCoord())->Highlight(7, false, 1);
    auto next = std::make_unique<ZVTestPoint>(nullptr, ZVEntityAttrib{}, ZVCoord());
    EXPECT_FALSE(next->IsHighlighted());
    EXPECT_EQ(next->GetCurrentHighlightColor(), 0);
    next->Highlight(3, false, 0);
    next->Unhighlight(false);
    EXPECT_FALSE(next->IsHighlighted());
}
