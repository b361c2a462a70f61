/*
 * Exercises collections through composites on a level of a part document: moving entities in and
 * out, handing colour and placement to members, bursting, copying, transforming, exporting,
 * streaming and building modeller shapes. The helpers create each entity in the document's own
 * store and hang it on a parent, so that the document can save it, find it again by ID and bring
 * it back on undo. The tests then look at the members' parents, order, colours and matrices, or at
 * the text and shapes produced.
 */
#include "entities/structure/ZVComposite.h"

#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "modeller/ZVModellerShape.h"

#include "tests/support/ZVPartFixture.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVStdioFile.h"

class ZVCollectionTest : public ZVEntityTestFixture {
protected:
    void SetUp() override {
        ZVEntityTestFixture::SetUp();
        level = store().create<ZVLevel>(nullptr, "Parts", 1, true, true, true);
        doc.GetDatabase()->AddLevel(level);
    }
    ZVStore& store() { return doc.GetGDoc(); }
    ZVTestPoint* Point(ZVBase* parent, unsigned char colour, double x) {
        ZVEntityAttrib a;
        a.basic.colour = colour;
        auto* p = store().create<ZVTestPoint>(nullptr, a, ZVCoord(x, 0, 0));
        // A parent of any other type leaves the point without an owner.
        if (auto* c = ZVCollection::downcast(parent))
            c->add_entity(p);
        else if (auto* l = ZVLevel::downcast(parent))
            l->add_entity(p);
        return p;
    }
    ZVComposite* Composite(const char* name, const ZVEntityAttrib& a = {}) {
        auto* c = store().create<ZVComposite>(nullptr, a, name);
        level->add_entity(c);
        return c;
    }
    std::string Exported(ZVEntity* e) {
        const std::string path = dir / "export.zml";
        {
            // Scoped so that the file object is destroyed before the text is read back.
            ZVStdioFile file;
            EXPECT_TRUE(file.Open(path).ok());
            e->Export(&file, 0, 0);
        }
        return ZVScratchFolder::ReadFile(path);
    }

    ZVPartDoc doc;
    ZVLevel* level = nullptr;
};

TEST_F(ZVCollectionTest, MembershipCodesAndRemovalToTheLevel) {
    ZVComposite* c = Composite("C");
    ZVTestPoint* p = Point(level, 3, 1);
    // Adding takes the point off the level in the same call, so it never sits in both lists. A
    // second add is refused by its code and leaves the list at one entry.
    EXPECT_EQ(c->AddEntity(p), ZVComposite::OK);
    EXPECT_EQ(p->Parent(), c);
    EXPECT_FALSE(level->contains_entity(p));
    EXPECT_EQ(c->AddEntity(p), ZVComposite::AlreadyMember);
    EXPECT_EQ(c->entity_list_size(), 1u);

    ZVTestPoint* outsider = Point(level, 3, 2);
    EXPECT_EQ(c->RemoveEntity(outsider), ZVComposite::NotMember);
    // Leaving the composite does not orphan the point: it goes to the level that holds the
    // composite.
    EXPECT_EQ(c->RemoveEntity(p), ZVComposite::OK);
    EXPECT_EQ(p->Parent(), level);
    EXPECT_TRUE(level->contains_entity(p));
    EXPECT_FALSE(c->contains_entity(p));
}

TEST_F(ZVCollectionTest, ColourOfTheCollectionReachesEveryMember) {
    ZVComposite* c = Composite("C");
    ZVTestPoint* own = Point(c, 5, 0);
    // 255 marks a colour taken from the parent, so this point is read through GetNetColor, while
    // the other one's own 5 must be overwritten with 9.
    ZVTestPoint* inherited = Point(c, 255, 1);
    EXPECT_EQ(c->SetColor(9), 0);
    EXPECT_EQ(own->GetColor(), 9);
    EXPECT_EQ(inherited->GetNetColor(), 9);
}

// Bursting dissolves the composite into its level, and the lock settles whose colour wins. With a
// collection colour of 7, a member of colour 5 turns 7 under the lock and stays 5 without it,
// while an unlocked 7 still fills a member of 255.
TEST_F(ZVCollectionTest, BurstHandsMembersToTheLevelWithLockedAttributesAndPlacement) {
    struct Case {
        const char* what;
        unsigned char collectionFlags;
        unsigned char memberColour;
        unsigned char want;
    };
    const Case cases[] = {
        {"locked colour overrides the member's own", ZVAttrib::kLock, 5, 7},
        {"unlocked colour leaves the member's own", 0, 5, 5},
        {"unlocked colour fills an inherited one", 0, 255, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZVEntityAttrib a;
        a.basic.colour = 7;
        ZVComposite* c = Composite("B", a);
        c->SetColorFlags(k.collectionFlags);
        ZVMatrix m;
        m.TranslateTo(0, 0, 4);
        ASSERT_EQ(c->SetNetMatrix(m, false), 0);
        ZVTestPoint* p = Point(c, k.memberColour, 1);
        ASSERT_EQ(c->Burst(), 0);
        EXPECT_TRUE(c->is_ghost());
        EXPECT_EQ(p->Parent(), level);
        EXPECT_EQ(p->GetNetColor(), k.want);
        // The origin is mapped, not the point's own x of 1, so the result shows the matrix alone:
        // the shift of 4 in z must outlive the composite that carried it.
        ZVCoord world(0, 0, 0);
        p->ToWorld(world);
        EXPECT_EQ(world, ZVCoord(0, 0, 4));
    }
}

TEST_F(ZVCollectionTest, RigidCopyMovesTheCopyAndCopiesMembersInPlace) {
    ZVComposite* c = Composite("C");
    ZVTestPoint* p = Point(c, 2, 1);
    ZVMatrix shift;
    shift.TranslateTo(0, 3, 0);
    ASSERT_EQ(p->SetNetMatrix(shift, false), 0);
    ZVMatrix move;
    move.TranslateTo(10, 0, 0);
    ZVEntity* copy = nullptr;
    ASSERT_EQ(c->XFormCopyEntity(move, ZVS::Rigid, copy, nullptr, nullptr), 0);
    auto* cc = ZVComposite::downcast(copy);
    ASSERT_NE(cc, nullptr);
    EXPECT_STREQ(cc->GetName(), "C");
    // The move goes into the copy's own matrix and the member keeps its offset of (0,3,0) relative
    // to it, which together place the member at (10,3,0). Moving the member as well would count
    // the 10 twice.
    EXPECT_EQ(cc->GetMatrix().GetOffset(), ZVCoord(10, 0, 0));
    ASSERT_EQ(cc->entity_list_size(), 1u);
    ZVEntity* pc = cc->entities()[0];
    EXPECT_NE(pc, p);
    EXPECT_EQ(pc->Parent(), cc);
    EXPECT_EQ(pc->GetMatrix().GetOffset(), ZVCoord(0, 3, 0));
    EXPECT_EQ(c->entity_list_size(), 1u);  // the original keeps its member
}

TEST_F(ZVCollectionTest, EmptyCollectionHasTheInvertedBox) {
    ZVComposite* c = Composite("E");
    ZVCoord lo, hi;
    EXPECT_EQ(c->BBox(lo, hi, nullptr, nullptr), 0);
    // With the low corner above the high one, the first real point folded in by minimum and
    // maximum replaces both. The return code is 0 all the same, so emptiness shows in the corners
    // and not in the code.
    EXPECT_EQ(lo, ZVCoord(1e10, 1e10, 1e10));
    EXPECT_EQ(hi, ZVCoord(-1e10, -1e10, -1e10));
}

TEST_F(ZVCollectionTest, ExportWritesTheShortOrLongStatementAndEachMember) {
    // The expected text depends on this static setting: one decimal, as in 1.0.
    ZVWinApp::s_nExportPrecision = 1;
    // What a default matrix exports as: three unit rows, then a row of zeros. It is written for
    // the composite and again for its member.
    const std::string block =
        "CLEAR adValues\nDOUBLE adValues[0]\nARRAY adValues[12] = {1.0, 0.0, 0.0, \\\n"
        "                      0.0, 1.0, 0.0, \\\n"
        "                      0.0, 0.0, 1.0, \\\n"
        "                      0.0, 0.0, 0.0}\nMATRIXA 9, adValues\n\n";
    const std::string handle = level->GetZVMLLevelName();
    ZVComposite* plain = Composite("Bolt \"M6\"");
    Point(plain, 255, 0);
    // With default attributes the statement stops after the level's handle. Quotes in the name
    // come out escaped by a backslash, and the member is attached by LASTENT and ADDCOMPOSITE.
    EXPECT_EQ(Exported(plain), block + "CLEAR hComposite\nHENTITY hComposite\nCOMPOSITE hComposite, \"Bolt \\\"M6\\\"\", 9, " +
                                   handle + "\n\nCLEAR hCompEnt\nHENTITY hCompEnt\n" + block +
                                   "LASTENT hCompEnt\nADDCOMPOSITE hComposite, hCompEnt\n\n\n");

    ZVEntityAttrib a;
    // Four different values show the order in the long statement: 4 and 2 come first, then two
    // zeros, then 5 before 3. Having no members, this composite gets no ADDCOMPOSITE line.
    a.basic = {4, 2, 3, 5};
    ZVComposite* coloured = Composite("Nut", a);
    EXPECT_EQ(Exported(coloured), block + "CLEAR hComposite\nHENTITY hComposite\nCOMPOSITE hComposite, \"Nut\", 9, " +
                                      handle + ", 4, 2, 0, 0, 5, 3\n\nCLEAR hCompEnt\nHENTITY hCompEnt\n\n");
}

TEST_F(ZVCollectionTest, CompositeStreamsWithItsMembersAndDeletionIsUndoable) {
    ZVComposite* c = Composite("Kept");
    ZVTestPoint* p = Point(c, 6, 2);
    // Ends the step that built the composite, so that the Undo below takes back the deletion
    // alone.
    doc.NoteState();
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVPartDoc copy;
        ASSERT_TRUE(copy.Open(doc.Save(enc)).ok());
        ZVEntity* back = copy.GetDatabase()->entity_lookup(c->GetID());
        auto* cc = ZVComposite::downcast(back);
        ASSERT_NE(cc, nullptr);
        EXPECT_STREQ(cc->GetName(), "Kept");
        ASSERT_EQ(cc->entity_list_size(), 1u);
        EXPECT_EQ(cc->entities()[0]->GetID(), p->GetID());
        EXPECT_EQ(cc->entities()[0]->Parent(), cc);
    }
    // Forgetting turns both into ghosts but keeps the objects, so the same pointers can be asked
    // again after the undo.
    g_forget(c);
    EXPECT_TRUE(p->is_ghost());  // members go with their collection
    doc.NoteState();
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(c->is_ghost());
    EXPECT_FALSE(p->is_ghost());
    EXPECT_TRUE(c->contains_entity(p));
}

TEST_F(ZVCollectionTest, ModellerEdgesComeFromEveryMember) {
    ZVComposite* c = Composite("Edges");
    for (double r : {1.0, 2.0}) {
        auto* arc = store().create<ZVArc>(nullptr, ZVEntityAttrib{}, r, 0.0, 1.0);
        c->add_entity(arc);
    }
    // Makes three members against two expected shapes: a member that yields nothing is passed over
    // without upsetting the others.
    Point(c, 2, 0);  // no edge of its own
    std::vector<ZVModellerShape> edges;
    c->MakeEdges(edges, nullptr);
    EXPECT_EQ(edges.size(), 2u);
    std::vector<ZVModellerShape> bodies;
    c->MakeBodies(bodies, nullptr, false, false, false, false, false, nullptr, nullptr, false);
    EXPECT_EQ(bodies.size(), 2u);
}

// Doubling x alone stretches the circle of radius 1 to half-axes 2 and 1, which an arc cannot
// hold, so a conic replaces it. The arc stands between two points so that a replacement appended
// at the end, and not put at index 1, would be noticed.
TEST_F(ZVCollectionTest, DistortedArcMemberBecomesAnEllipseInItsPlace) {
    ZVComposite* c = Composite("Round");
    ZVTestPoint* first = Point(c, 2, 0);
    auto* arc = store().create<ZVArc>(nullptr, ZVEntityAttrib{}, 1.0, 0.0, 1.0);
    c->add_entity(arc);
    ZVTestPoint* last = Point(c, 2, 5);
    double v[4][4] = {{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_EQ(c->XForm(ZVMatrix(v), ZVS::NonUniform, nullptr, nullptr), 0);
    EXPECT_TRUE(arc->is_ghost());
    // Read after the transform, since the list now holds the conic where the arc was.
    const std::vector<ZVEntity*> members = c->entities();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0], first);
    auto* conic = ZVConic::downcast(members[1]);
    ASSERT_NE(conic, nullptr);
    EXPECT_EQ(conic->GetType(), ZVConic::Ellipse);
    EXPECT_EQ(conic->Parent(), c);
    EXPECT_EQ(members[2], last);
}
