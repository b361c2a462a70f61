// The display side of entities and collections: segments in the parent's attribute subsegments,
// moves after attribute changes, redraws after edits.
#include "tests/support/ZVPartFixture.h"
#include "core/zv_ptr_set.h"
#include "display/ZVDisplayDB.h"
#include "entities/curves/ZVLine.h"
#include "entities/structure/ZVComposite.h"
#include "platform/objstore/ZVStore.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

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

// Highlighting many entities at once and letting them go at once puts every display where
// highlighting them one at a time does: lines of two colours, one not selectable, one highlighted
// already, one named twice, an entity with a segment of its own and a line whose display was lost.
TEST_F(ZVEntityDisplayTest, ManyHighlightedAtOnceLieWhereOneAtATimeLies) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    struct Part {
        ZVBase* holder = nullptr;
        std::vector<const ZVEntity*> entities;
    };
    auto make = [&] {
        Part p;
        p.holder = store.create<ZVBase>();
        EXPECT_NE(p.holder->CreateSegment(false), 0);
        for (int i = 0; i < 12; ++i) {
            ZVEntityAttrib a;
            a.basic.colour = i % 3 == 0 ? 5 : 2;
            ZVLine* l = store.create<ZVLine>(p.holder, a, ZVCoord(i, 0, 0), ZVCoord(i, 1, 0));
            l->AddToHDB(false);
            p.entities.push_back(l);
        }
        ZVTestPoint* t = store.create<ZVTestPoint>(p.holder, ZVCoord(3, 3, 0));
        t->AddToHDB(false);
        p.entities.push_back(t);
        p.entities[4]->SetSelectability(false);
        p.entities[5]->Highlight(4, false, 0);
        db.DeleteByKey(p.entities[7]->GetEitherKey(false));  // gone with another segment, say
        p.entities.push_back(p.entities[2]);
        return p;
    };
    // Where each display lies, as a path below its holder's segment.
    auto where = [&](const Part& p) {
        const std::string top = db.ShowSegmentPath(p.holder->GetSegmentKey(false));
        std::vector<std::string> out;
        for (const ZVEntity* e : p.entities) {
            const long key = e->GetEitherKey(false);
            std::string path = key != 0 ? db.ShowSegmentPath(OwnerOf(key)) : "(none)";
            if (path.rfind(top, 0) == 0) path.erase(0, top.size());
            out.push_back(path + (e->IsHighlighted() ? " h" + std::to_string(e->GetCurrentHighlightColor()) : ""));
        }
        return out;
    };
    Part one = make(), all = make();
    ASSERT_EQ(where(one), where(all));
    for (const ZVEntity* e : one.entities) e->Highlight(9, false, 2);
    ZVEntity::HighlightAll(all.entities, 9, 2);
    EXPECT_EQ(where(all), where(one));
    EXPECT_EQ(where(all)[0], where(all)[1]) << "lines of two colours not both in the highlight's segment";
    for (const ZVEntity* e : one.entities) e->Unhighlight(false);
    ZVEntity::UnhighlightAll(all.entities);
    EXPECT_EQ(where(all), where(one));
    for (const ZVEntity* e : one.entities) e->Unhighlight(false);
    ZVEntity::UnhighlightAll(all.entities);
    EXPECT_EQ(where(all), where(one));
    EXPECT_NE(where(all)[0], where(all)[1]) << "left in the highlight's segment";
}

// Letting a whole set go pops one entry of each member's stack: a member highlighted twice keeps
// its earlier colour, the others go back where they were, and a set highlighted again after
// nothing was highlighted any more is highlighted afresh.
TEST_F(ZVEntityDisplayTest, ASetLetGoPopsOneEntryOfEachMember) {
    std::vector<ZVLine*> lines;
    zv_ptr_set<ZVEntity> set;
    for (int i = 0; i < 6; ++i) {
        ZVEntityAttrib a;
        a.basic.colour = i % 2 == 0 ? 5 : 2;
        lines.push_back(store.create<ZVLine>(holder, a, ZVCoord(i, 0, 0), ZVCoord(i, 1, 0)));
        lines.back()->AddToHDB(false);
        if (i != 5) set.add(zv_ptr_base(lines.back(), kPtrStandard));  // the last one stays out
    }
    std::vector<long> before;
    for (const ZVLine* l : lines) before.push_back(OwnerOf(l->GetSegmentKey(false)));
    auto owners = [&] {
        std::vector<long> out;
        for (const ZVLine* l : lines) out.push_back(OwnerOf(l->GetSegmentKey(false)));
        return out;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        lines[1]->Highlight(4, false, 0);
        lines[5]->Highlight(4, false, 0);
        std::vector<const ZVEntity*> all(lines.begin(), lines.end() - 1);
        ZVEntity::HighlightAll(all, 9, 0);
        ZVEntity::UnhighlightAll(set);
        EXPECT_TRUE(lines[1]->IsHighlighted());
        EXPECT_EQ(lines[1]->GetCurrentHighlightColor(), 4);
        EXPECT_TRUE(lines[5]->IsHighlighted()) << "a line outside the set let go";
        for (const int i : {0, 2, 3, 4}) {
            EXPECT_FALSE(lines[i]->IsHighlighted()) << i;
            EXPECT_EQ(OwnerOf(lines[i]->GetSegmentKey(false)), before[i]) << i;
        }
        lines[5]->Unhighlight(false);
        ZVEntity::UnhighlightAll(set);  // the last highlight of all goes here
        EXPECT_EQ(owners(), before);
        for (const ZVLine* l : lines) EXPECT_FALSE(l->IsHighlighted());
    }
}

// Large rounds take their entries' room at once, over entries freed by an earlier round and a
// chunk begun by a small one: no two stacks may share an entry. Thousands of lines highlighted
// together, some again in another colour, let go and highlighted again each show the top of
// their own stack (kept beside them here), and nothing stays highlighted at the end.
TEST_F(ZVEntityDisplayTest, LargeHighlightRoundsKeepEachStackItsOwn) {
    constexpr int kLines = 5000;
    std::vector<const ZVEntity*> all, odd;
    for (int i = 0; i < kLines; ++i) {
        ZVLine* l = store.create<ZVLine>(holder, ZVEntityAttrib{}, ZVCoord(i, 0, 0), ZVCoord(i, 1, 0));
        l->AddToHDB(false);
        all.push_back(l);
        if (i % 2 == 1) odd.push_back(l);
    }
    const std::vector<const ZVEntity*> few(all.begin(), all.begin() + 3);
    std::map<const ZVEntity*, std::vector<int>> model;
    const auto highlight = [&](const std::vector<const ZVEntity*>& entities, int colour) {
        ZVEntity::HighlightAll(entities, static_cast<unsigned char>(colour), 0);
        for (const ZVEntity* e : entities) model[e].push_back(colour);
    };
    const auto letGo = [&] {
        ZVEntity::UnhighlightAll(all);
        for (auto& [e, stack] : model)
            if (!stack.empty()) stack.pop_back();
    };
    const auto check = [&](const char* when) {
        for (int i = 0; i < kLines; ++i) {
            const std::vector<int>& stack = model[all[i]];
            const int want = stack.empty() ? 0 : stack.back();
            const int got = all[i]->IsHighlighted() ? all[i]->GetCurrentHighlightColor() : 0;
            if (got != want) {
                ADD_FAILURE() << when << ": line " << i << " shows " << got << ", not " << want;
                return;
            }
        }
    };
    highlight(few, 3);  // a small round begins a chunk
    highlight(all, 9);
    highlight(odd, 4);
    check("highlighted");
    letGo();  // the even lines' entries but the first three go to the free list
    check("let go once");
    highlight(all, 6);  // takes the freed entries and more
    check("highlighted again");
    for (int round = 0; round < 3; ++round) {
        letGo();
        check("let go again");
    }
    for (const ZVEntity* e : all) ASSERT_FALSE(e->IsHighlighted());
    highlight(all, 5);  // after everything went back
    check("highlighted afresh");
    letGo();
    check("let go at the end");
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
