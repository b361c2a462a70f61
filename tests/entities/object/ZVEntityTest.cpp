/*
 * Exercises the behaviour that entities share, through ZVTestPoint objects that count their draws
 * and updates: attributes resolved through parents, placement, streaming, dependents, deletion,
 * copying, IDs and groups. Tests that need no document build atoms in a local ZVStore, where the
 * first argument of create is the parent. Tests of undo, IDs or groups take the store from a
 * ZVPartDoc instead, and those of undo call NoteState to close a step before the change that is to
 * be undone. Setters and transforms answer 0 for success and a code such as 29 or 39 for a
 * refusal, so the tests check both the code and the state left behind. Warning boxes, the export
 * precision, the delete warning and the numbered values are reached through the fixture or static
 * members, not through the store.
 */
#include "entities/object/ZVEntity.h"

#include "tests/support/ZVPartFixture.h"
#include "entities/object/ZVCopious.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_ptr_visit_stream.h"
#include "services/ZVStdioFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

using ZVEntityTest = ZVEntityTestFixture;

namespace {

// The offset sits in the last row of the matrix, as the exported block further down shows, and the
// rest stays the identity, so the result counts as rigid.
ZVMatrix Translation(double x, double y, double z) {
    ZVMatrix m;
    m.TranslateTo(x, y, z);
    return m;
}

// Only the colour is set; the other values keep the defaults of ZVEntityAttrib. A colour of 255
// stands for inherited.
ZVEntityAttrib Colour(unsigned char c) {
    ZVEntityAttrib a;
    a.basic.colour = c;
    return a;
}

}  // namespace

TEST_F(ZVEntityTest, NetAttributesFollowLocksOutwardsAndFillInheritedValues) {
    struct Case {
        const char* what;
        unsigned char outerFlags, innerValue;  // inner 255: inherited
        unsigned char want;
    };
    // The outer colour is 7 in each row, so a result of 7 can only have come from the parent. In
    // the last row the outer flag says inherited, so its 7 is no value to hand on and the member
    // stays at 255.
    const Case cases[] = {
        {"locked outer colour overrides the member's own", ZVAttrib::kLock, 5, 7},
        {"unlocked outer colour leaves the member's own", 0, 5, 5},
        {"unlocked outer colour fills an inherited one", 0, 255, 7},
        {"inherited outer colour supplies nothing", ZVAttrib::kInherit, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStore store;
        // The flags are set after creation, since the attributes passed in carry only the value.
        ZVTestPoint* outer = store.create<ZVTestPoint>(nullptr, Colour(7), ZVCoord());
        outer->SetColorFlags(c.outerFlags);
        ZVTestPoint* inner = store.create<ZVTestPoint>(outer, Colour(c.innerValue), ZVCoord());
        EXPECT_EQ(inner->GetNetColor(), c.want);
    }
    // The outermost lock wins over a lock further in.
    ZVStore store;
    ZVTestPoint* a = store.create<ZVTestPoint>(nullptr, Colour(2), ZVCoord());
    ZVTestPoint* b = store.create<ZVTestPoint>(a, Colour(3), ZVCoord());
    ZVTestPoint* c = store.create<ZVTestPoint>(b, Colour(4), ZVCoord());
    a->SetColorFlags(ZVAttrib::kLock);
    b->SetColorFlags(ZVAttrib::kLock);
    // Three colours are in play: 2 locked, 3 locked and 4 unlocked. The search may not stop at the
    // first lock it meets going outwards from c, which would give 3; it has to go on to a and take
    // 2.
    EXPECT_EQ(c->GetNetColor(), 2);
}

TEST_F(ZVEntityTest, NetAttributesTakeEachValueFromItsOwnFlagsThroughTheParents) {
    // Each value locked, own or inherited at a different level: the four come out of one call as
    // they do one by one.
    ZVStore store;
    // Going from outer to middle to inner, the colours are 2 locked, 6 locked, 9; the styles 4
    // inherited, 1, 255; the widths 5 locked, 255, 11; the pens 3, 7 locked, 255. Each column
    // needs a different rule, so a flag read for the wrong value would show in the results.
    ZVEntityAttrib outerValues;
    outerValues.basic = {2, 4, 5, 3};  // colour, style, width, pen
    ZVTestPoint* outer = store.create<ZVTestPoint>(nullptr, outerValues, ZVCoord());
    outer->SetColorFlags(ZVAttrib::kLock);
    outer->SetStyleFlags(ZVAttrib::kInherit);
    outer->SetWidthFlags(ZVAttrib::kLock);
    ZVEntityAttrib middleValues;
    middleValues.basic = {6, 1, 255, 7};
    ZVTestPoint* middle = store.create<ZVTestPoint>(outer, middleValues, ZVCoord());
    middle->SetColorFlags(ZVAttrib::kLock);
    middle->SetPenFlags(ZVAttrib::kLock);
    ZVEntityAttrib innerValues;
    innerValues.basic = {9, 255, 11, 255};
    ZVTestPoint* inner = store.create<ZVTestPoint>(middle, innerValues, ZVCoord());
    ZVBasicAttrib net;
    inner->GetNetAttrib(net);
    EXPECT_EQ(net.colour, 2);  // the outermost lock
    EXPECT_EQ(net.pen, 7);     // the middle lock; the outer value is not locked
    EXPECT_EQ(net.style, 1);   // filled by the middle; the outer one is inherited
    EXPECT_EQ(net.width, 5);   // the outer lock over the inner's own
    // The single getters must agree with the combined call, so a change to the rules has to reach
    // both.
    EXPECT_EQ(net.colour, inner->GetNetColor());
    EXPECT_EQ(net.pen, inner->GetNetPen());
    EXPECT_EQ(net.style, inner->GetNetStyle());
    EXPECT_EQ(net.width, inner->GetNetWidth());
}

TEST_F(ZVEntityTest, AttributeSettersMarkInheritanceAndRefuseBadValues) {
    ZVStore store;
    ZVTestPoint* e = store.create<ZVTestPoint>(nullptr, Colour(9), ZVCoord());
    // The lock is set first so that the next call has something to clear: setting 255 must leave
    // the flags exactly at kInherit, not at kInherit with the lock still on.
    e->SetColorFlags(ZVAttrib::kLock);
    EXPECT_EQ(e->SetColor(255), 0);
    EXPECT_EQ(e->GetColorFlags(), ZVAttrib::kInherit);  // inherited and unlocked
    // A refused value leaves the old one in place: the colour read back at the end is still 255,
    // not 64.
    EXPECT_EQ(e->SetColor(64), 29);
    EXPECT_EQ(e->SetWidth(2), 29);
    EXPECT_EQ(e->SetPen(3), 0);
    EXPECT_EQ(e->GetPen(), 3);

    ZVEntityAttrib got;
    e->GetAttrib(got);
    EXPECT_EQ(got.basic.colour, 255);
    EXPECT_EQ(got.basic.pen, 3);
}

TEST_F(ZVEntityTest, OnlyEntitiesWithCopiousDataForbidTheirOwnOperations) {
    ZVStore store;
    ZVTestPoint* outer = store.create<ZVTestPoint>(nullptr);
    ZVTestPoint* e = store.create<ZVTestPoint>(outer);
    // All bits are set, yet nothing is forbidden, because neither e nor its parent has copious
    // data. The control bits start to count once an entity holds such data.
    e->SetRefControl(0xFFFFFFFF);
    EXPECT_FALSE(e->Forbids(ZVS::RC_Attrib));
    EXPECT_EQ(e->SetColor(12), 0);
    EXPECT_EQ(e->GetColor(), 12);

    ZVCopious* data = store.create<ZVCopious>(std::uint16_t{1});
    outer->SetRefControl(ZVS::RC_Attrib);
    // From here on the bits of outer apply, and they reach its member e as well. The same SetColor
    // call that worked before now leaves 12 in place.
    ASSERT_TRUE(outer->add_copious(data));
    // The parent forbids, so the member's colour stays, yet the setter still reports success.
    EXPECT_TRUE(e->Forbids(ZVS::RC_Attrib));
    // The return code alone does not tell a caller that the colour changed; it has to read the
    // value back.
    EXPECT_EQ(e->SetColor(20), 0);
    EXPECT_EQ(e->GetColor(), 12);
    // e's own bits (all set) count for nothing without data; the parent forbids attributes only.
    EXPECT_TRUE(e->AllowsXForm(ZVS::MoveCmd, ZVS::Rigid));
    // Each kind of transform has its own place above RC_XForm1, apart from those that share one.
    // Shift 3 blocks a projection and leaves mirror and stretch allowed; shift 2, set below, does
    // the reverse. SetRefControl replaces the whole mask, so the earlier bits are gone each time.
    outer->SetRefControl(ZVS::RC_Attrib | (ZVS::RC_XForm1 << 3));
    EXPECT_FALSE(e->AllowsXForm(ZVS::CopyCmd, ZVS::Project));
    EXPECT_TRUE(e->AllowsXForm(ZVS::CopyCmd, ZVS::Mirror));
    EXPECT_TRUE(e->AllowsXForm(ZVS::CopyCmd, ZVS::NonUniform));
    // A stretch and a mirror share one bit.
    outer->SetRefControl(ZVS::RC_XForm1 << 2);
    EXPECT_FALSE(e->AllowsXForm(ZVS::CopyCmd, ZVS::NonUniform));
    EXPECT_FALSE(e->AllowsXForm(ZVS::CopyCmd, ZVS::Mirror));
    EXPECT_TRUE(e->AllowsXForm(ZVS::CopyCmd, ZVS::Project));
}

TEST_F(ZVEntityTest, StreamsItsFieldsInBothEncodingsAndRepairsADamagedMatrix) {
    ZVStore store;
    ZVTestPoint* target = store.create<ZVTestPoint>(nullptr);
    ZVEntityAttrib a = Colour(9);
    a.basic.style = 3;
    a.refControl = 0x1234;
    a.group = 2;
    a.subGroup = 1;
    ZVTestPoint* e = store.create<ZVTestPoint>(nullptr, a, ZVCoord(1, 2, 3));
    e->SetID(77);
    // The group code packs the group in the high byte and the sub-group in the low one: 0x0201 is
    // group 2, sub-group 1.
    e->SetGroup(0x0201);
    ASSERT_EQ(e->SetNetMatrix(Translation(4, 5, 6), false), 0);
    // Target refers to e, so the stream holds a pointer between two atoms and not only plain
    // fields.
    ASSERT_TRUE(target->add_reference(e));

    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore copy;
        // Reading goes into a second store. The atoms come back in the order in which they were
        // created, target first and e second, and the casts below rely on that.
        auto read = copy.read(store.write(enc));
        ASSERT_TRUE(read.ok());
        ASSERT_EQ(read->size(), 2u);
        auto* t = dynamic_cast<ZVTestPoint*>((*read)[0]);
        auto* r = dynamic_cast<ZVTestPoint*>((*read)[1]);
        ASSERT_TRUE(t && r);
        EXPECT_EQ(r->GetID(), 77u);
        EXPECT_EQ(r->GetRefControl(), 0x1234u);
        EXPECT_EQ(r->GetGroup(), 0x0201);
        EXPECT_TRUE(r->GetAttrib() == e->GetAttrib());
        EXPECT_EQ(r->GetMatrix().GetOffset(), ZVCoord(4, 5, 6));
        EXPECT_EQ(r->Point(), ZVCoord(1, 2, 3));
        ASSERT_EQ(t->reference_list().elements().size(), 1u);
        // The pointer must lead to the atom that was read, r, and not back to e in the first
        // store.
        EXPECT_EQ(t->reference_list().elements()[0], r);
    }

    // A matrix holding a non-finite number comes back repaired, never as NaN.
    ZVStore damaged;
    ZVTestPoint* bad = damaged.create<ZVTestPoint>(nullptr);
    const double nan = std::nan("");
    double v[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {nan, 2, 3, 1}};
    ZVMatrix m(v);
    // This gives the entity a matrix of its own to write into. The const_cast below then puts the
    // NaN straight into it as the x of the offset, without passing through SetNetMatrix and its
    // checks.
    bad->SetNetMatrix(Translation(1, 2, 3), false);
    const_cast<ZVMatrix&>(bad->GetMatrix()) = m;
    ZVStore back;
    // The write must accept the damaged matrix, as the repair is looked for in what has been read
    // back.
    auto read = back.read(damaged.write(g_encoding::binary));
    ASSERT_TRUE(read.ok());
    const ZVCoord offset = dynamic_cast<ZVTestPoint*>((*read)[0])->GetMatrix().GetOffset();
    EXPECT_TRUE(std::isfinite(offset.x()) && std::isfinite(offset.y()) && std::isfinite(offset.z()));
}

// A scan over an entity's pointers (binding, owned atoms, tear-down) passes its plain values by, but
// must still reach every pointer: the parent and the elements of both lists, with or without a
// matrix of its own.
TEST_F(ZVEntityTest, APointerScanReachesTheParentAndBothListsWithOrWithoutAMatrix) {
    ZVStore store;
    ZVTestPoint* parent = store.create<ZVTestPoint>(nullptr);
    for (bool withMatrix : {false, true}) {
        SCOPED_TRACE(withMatrix ? "own matrix" : "no matrix");
        ZVTestPoint* e = store.create<ZVTestPoint>(parent);
        ZVTestPoint* dependent = store.create<ZVTestPoint>(nullptr);
        ZVCopious* data = store.create<ZVCopious>(std::uint16_t{1});
        if (withMatrix) {
            ASSERT_EQ(e->SetNetMatrix(Translation(1, 2, 3), false), 0);
        }
        std::vector<GAtom*> seen;
        // Null pointers are left out, and get_even_ghost also returns an atom that is already
        // marked as deleted.
        g_ptr_for_each([&](g_ptr_base& p) {
            if (GAtom* a = p.get_even_ghost()) seen.push_back(a);
        }).scan(*e);
        // The new entity has nothing in its lists yet, so the parent is the only pointer to be
        // found.
        EXPECT_TRUE(seen.size() == 1 && seen[0] == parent);
        ASSERT_TRUE(e->add_reference(dependent));
        ASSERT_TRUE(e->add_copious(data));
        seen.clear();
        g_ptr_for_each([&](g_ptr_base& p) {
            if (GAtom* a = p.get_even_ghost()) seen.push_back(a);
        }).scan(*e);
        const GAtom* wanted[] = {parent, dependent, data};
        // Finding each of the three once, with a total of three, rules out both a pointer visited
        // twice and a stray one read out of the plain values or the matrix.
        for (const GAtom* want : wanted) EXPECT_EQ(std::count(seen.begin(), seen.end(), want), 1);
        EXPECT_EQ(seen.size(), 3u);
    }
}

TEST_F(ZVEntityTest, UndoOfAGeometryChangeRedrawsTheEntity) {
    ZVPartDoc doc;
    ZVStore& store = doc.GetGDoc();
    OpenRoot();
    ZVBase* holder = store.create<ZVBase>();
    holder->CreateSegment(false);
    ZVTestPoint* e = store.create<ZVTestPoint>(holder, ZVCoord(1, 0, 0));
    e->AddToHDB(false);
    ASSERT_NE(e->GetSegmentKey(false), 0);
    // Creation and the first drawing are closed in a step of their own, so the undo below takes
    // back only the moves and the entity stays alive.
    doc.NoteState();

    e->SetPoint(ZVCoord(2, 0, 0));
    e->SetPoint(ZVCoord(3, 0, 0));  // counted once per step
    // Two SetPoint calls in one open step raise the counter from 0 to 1, not 2.
    EXPECT_EQ(e->GeometryChanges(), 1);
    doc.NoteState();
    const int drawn = e->draws;
    EXPECT_GT(drawn, 1);  // the change was drawn at the end of its step

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(e->Point(), ZVCoord(1, 0, 0));
    EXPECT_EQ(e->GeometryChanges(), 0);
    EXPECT_EQ(e->draws, drawn + 1);
    // The mark that the step has counted its change must be clear again, or the next change would
    // go uncounted.
    EXPECT_FALSE(e->GeometryCounted());
    // One geometry item in the segment shows that the redraw replaced the old picture; adding to
    // it would leave two.
    ASSERT_EQ(ZVDisplayDB::Get().ShowContents(e->GetSegmentKey(false), "geometry", true).size(), 1u);
}

TEST_F(ZVEntityTest, ExportWritesTheMatrixBlockInModeZeroOnly) {
    // Three decimals, which is why 1.5 is expected as 1.500 below. The setting is static and not
    // part of the entity.
    ZVWinApp::s_nExportPrecision = 3;
    ZVStore store;
    ZVTestPoint* e = store.create<ZVTestPoint>(nullptr);
    ASSERT_EQ(e->SetNetMatrix(Translation(1.5, -2, 0.25), false), 0);
    const std::string path = dir / "out.zml";
    {
        // The file object lives only in this block, so it is gone before the text is read back.
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        // Both modes answer -1, so only the text in the file tells them apart: the block must
        // appear once, from the second call.
        EXPECT_EQ(e->Export(&file, 1, 0), -1);
        EXPECT_EQ(e->Export(&file, 0, 0), -1);
    }
    // Each of the four rows gives three numbers, twelve in all, with the offset as the last row;
    // the fourth column of the matrix is not written.
    EXPECT_EQ(ZVScratchFolder::ReadFile(path),
              "CLEAR adValues\nDOUBLE adValues[0]\nARRAY adValues[12] = {1.000, 0.000, 0.000, \\\n"
              "                      0.000, 1.000, 0.000, \\\n"
              "                      0.000, 0.000, 1.000, \\\n"
              "                      1.500, -2.000, 0.250}\nMATRIXA 9, adValues\n\n");
}

TEST_F(ZVEntityTest, TransformsApplyOnlyRigidMatricesOfTypeZero) {
    ZVStore store;
    ZVTestPoint* outer = store.create<ZVTestPoint>(nullptr);
    ASSERT_EQ(outer->SetNetMatrix(Translation(10, 0, 0), false), 0);
    ZVTestPoint* e = store.create<ZVTestPoint>(outer);

    // The type is checked apart from the matrix: a rigid matrix sent as Scale gives 29, while a
    // scaling matrix sent as Rigid gives 39. Neither may touch the entity, which the identity and
    // the zero change count confirm.
    EXPECT_EQ(e->XForm(Translation(1, 0, 0), ZVS::Scale, nullptr, nullptr), 29);
    ZVMatrix scale;
    scale.SetScale(2);
    EXPECT_EQ(e->XForm(scale, ZVS::Rigid, nullptr, nullptr), 39);
    EXPECT_TRUE(e->GetMatrix().IsIdentity());
    EXPECT_EQ(e->SetNetMatrix(scale, true), 29);
    EXPECT_EQ(e->MatrixChanges(), 0);

    // A world rotation about the world origin moves the member in its parent's frame.
    double r[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Points are rows multiplied from the left, so this matrix turns x into y. The member starts
    // at (10, 0, 0) in the world through its parent and must end at (0, 10, 0). With the parent
    // still at (10, 0, 0), its own matrix has to take up (-10, 10, 0); applying the rotation in
    // the parent's frame would leave it where it was.
    EXPECT_EQ(e->XForm(ZVMatrix(r), ZVS::Rigid, nullptr, nullptr), 0);
    ZVCoord origin(0, 0, 0);
    e->ToWorld(origin);
    EXPECT_NEAR(origin.x(), 0, 1e-12);
    EXPECT_NEAR(origin.y(), 10, 1e-12);
    ZVCoord back = origin;
    // FromWorld must undo ToWorld through both the member's matrix and its parent's.
    e->FromWorld(back);
    EXPECT_NEAR(back.x(), 0, 1e-12);
    EXPECT_NEAR(back.y(), 0, 1e-12);
}

TEST_F(ZVEntityTest, UpdateAllTellsEachDependentAndStopsAtACycle) {
    ZVStore store;
    ZVTestPoint* a = store.create<ZVTestPoint>(nullptr);
    ZVTestPoint* b = store.create<ZVTestPoint>(nullptr);
    ZVTestPoint* c = store.create<ZVTestPoint>(nullptr);
    a->add_reference(b);
    b->add_reference(c);
    c->add_reference(a);  // a cycle back to the start
    // The call runs from a to b, to c and back to a, which is told once and does not start a
    // second round.
    a->UpdateAll();
    EXPECT_EQ(b->updates, 1);
    EXPECT_EQ(c->updates, 1);
    EXPECT_EQ(a->updates, 1);  // reached once through the cycle, then the guard stops it
    EXPECT_EQ(b->lastChanged, a);
    // The guard has to be released at the end, or later updates of this entity would be stopped at
    // once.
    EXPECT_FALSE(a->UpdateGuard());

    ZVTestPoint* ext = store.create<ZVTestPoint>(nullptr);
    // External references are told by their own call, UpdateExternal.
    a->add_ext_ref(ext);
    a->UpdateExternal();
    EXPECT_EQ(ext->updates, 1);
}

TEST_F(ZVEntityTest, DeleteWarningAsksOnlyForEntitiesWithDependents) {
    ZVStore store;
    ZVTestPoint* lonely = store.create<ZVTestPoint>(nullptr);
    ZVTestPoint* used = store.create<ZVTestPoint>(nullptr);
    // The dependent is lonely and the entity depended on is used, so deleting lonely breaks
    // nothing and asks nothing.
    used->add_reference(lonely);
    EXPECT_TRUE(lonely->OnDelete());
    EXPECT_TRUE(boxes->Shown().empty());

    // The answer carries two things in one number: No refuses this deletion, and the added flag
    // turns the question off for later ones. Both the static switch and the stored setting must
    // record the second.
    boxes->QueueAnswer(ZVID::No | static_cast<int>(ZVMB::DontAskAgain));
    EXPECT_FALSE(used->OnDelete());
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_FALSE(ZVWinApp::s_bWarnOnDelete);
    EXPECT_TRUE(ZVWinApp::GetSetting("DontWarn", "OnDelete", false));
    // Silenced: no more questions, deletion goes ahead.
    EXPECT_TRUE(used->OnDelete());
    EXPECT_EQ(boxes->Shown().size(), 1u);
}

TEST_F(ZVEntityTest, BurstOfAnEntityThatCannotBeBurstKeepsIt) {
    // The base class has no pieces to give: the entity must not be deleted with nothing in its place.
    ZVStore store;
    ZVTestPoint* e = store.create<ZVTestPoint>(nullptr);
    // Burst reports the refusal by its code, and the entity must not have become a ghost, that is,
    // an atom marked as deleted.
    EXPECT_EQ(e->Burst(), 29);
    EXPECT_FALSE(e->is_ghost());
}

TEST_F(ZVEntityTest, CopyStartsWithoutIDAndKeepsPlacementAndParent) {
    ZVStore store;
    ZVBase* holder = store.create<ZVBase>();
    ZVTestPoint* e = store.create<ZVTestPoint>(holder, Colour(4), ZVCoord(1, 1, 1));
    e->SetID(12);
    ASSERT_EQ(e->SetNetMatrix(Translation(0, 0, 5), false), 0);
    ZVEntity* copy = nullptr;
    // The transform is added to the placement already there: (0, 0, 5) and (1, 0, 0) give (1, 0,
    // 5). The point's own coordinates stay (1, 1, 1), and the original is not moved.
    EXPECT_EQ(e->XFormCopyEntity(Translation(1, 0, 0), ZVS::Rigid, copy, nullptr, nullptr), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, e);
    EXPECT_EQ(copy->molecule(), &store);
    EXPECT_EQ(copy->GetID(), 0u);
    EXPECT_EQ(copy->Parent(), holder);
    EXPECT_EQ(copy->GetMatrix().GetOffset(), ZVCoord(1, 0, 5));
    EXPECT_EQ(dynamic_cast<ZVTestPoint*>(copy)->Point(), ZVCoord(1, 1, 1));
    EXPECT_EQ(e->GetMatrix().GetOffset(), ZVCoord(0, 0, 5));

    ZVEntity* refused = nullptr;
    EXPECT_EQ(e->XFormCopyEntity(Translation(1, 0, 0), ZVS::Scale, refused, nullptr, nullptr), 29);
    // On a refusal the caller's pointer stays null, so no half-made copy is handed out.
    EXPECT_EQ(refused, nullptr);
}

TEST_F(ZVEntityTest, JoiningTheDocumentGivesIDsAndATakenIDIsReplaced) {
    ZVPartDoc doc;
    ZVStore& store = doc.GetGDoc();
    ZVLevel* level = store.create<ZVLevel>(nullptr, "L", 1, true, true, true);
    doc.GetDatabase()->AddLevel(level);
    ZVTestPoint* a = store.create<ZVTestPoint>(nullptr);
    // Adding the entity to a level of the database is what gives it an ID and makes it findable by
    // it; until then the ID is 0.
    level->add_entity(a);
    ASSERT_NE(a->GetID(), 0u);
    EXPECT_EQ(doc.GetDatabase()->entity_lookup(a->GetID()), a);

    ZVEntityAttrib attrib;
    ZVTestPoint* b = store.create<ZVTestPoint>(nullptr);
    // b arrives with the ID that a already holds. The newcomer gets a new one and a keeps its own,
    // so lookups of a still find a.
    b->SetID(a->GetID());
    level->add_entity(b);
    EXPECT_NE(b->GetID(), a->GetID());
    EXPECT_EQ(doc.GetDatabase()->entity_lookup(b->GetID()), b);

    // Registered under its ID, an entity keeps it.
    const std::uint32_t id = a->GetID();
    a->ReplaceID(id + 1000);
    EXPECT_EQ(a->GetID(), id);
}

TEST_F(ZVEntityTest, GroupsNeedADocumentAndAnExistingGroup) {
    ZVPartDoc doc;
    ZVStore& store = doc.GetGDoc();
    ZVLevel* level = store.create<ZVLevel>(nullptr, "L", 1, true, true, true);
    doc.GetDatabase()->AddLevel(level);
    ZVGroup* g = doc.GetDatabase()->GetGroupByName("G", true);
    ASSERT_NE(g, nullptr);
    const unsigned number = g->GetID();
    ZVTestPoint* e = store.create<ZVTestPoint>(nullptr);
    level->add_entity(e);

    // The code is the group number times 256 plus the sub-group, so group 1 with sub-group 3 would
    // read 259. The group must list the entity as well, since membership is kept on both sides.
    EXPECT_EQ(e->AddToGroup(static_cast<unsigned char>(number), 3), 0);
    EXPECT_EQ(e->GetGroup(), number * 256 + 3);
    EXPECT_TRUE(g->contains_entity(e));
    // A refused group still takes the entity out of the one it was in.
    EXPECT_EQ(e->AddToGroup(0, 1), 29);
    EXPECT_EQ(e->GetGroup(), 0);
    EXPECT_FALSE(g->contains_entity(e));

    ZVTestPoint* loose = store.create<ZVTestPoint>(nullptr);
    // This entity lives in the document's store but is on no level, and that is not enough for it
    // to join an existing group.
    EXPECT_EQ(loose->AddToGroup(static_cast<unsigned char>(number), 1), 29);
}

TEST_F(ZVEntityTest, VerifyShowsNoGroupForACodeAbove128) {
    ZVStore store;
    ZVTestPoint* e = store.create<ZVTestPoint>(nullptr, Colour(4), ZVCoord());
    // The high byte 0x81 is 129, just over the limit, and the low byte is 1. The sub-group is
    // shown as 0 too, although its own byte is valid.
    e->SetGroup(0x8101);
    ZVMLSystemVars::ClearNumberedValues();
    std::string text;
    int line = 1;
    EXPECT_EQ(e->OnVerifyEntity(text, line), 0);
    // The caller's line counter is moved on by seven, from 1 to 8.
    EXPECT_EQ(line, 8);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(1), 5.0);  // colour shown 1-based
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(6), 0.0);  // group
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(7), 0.0);  // sub-group
}

TEST_F(ZVEntityTest, CleaningLogsAnEntityWithoutALevelAndRepairsIt) {
    ZVStore store;
    ZVTestPoint* e = store.create<ZVTestPoint>(nullptr);
    e->SetID(3);
    std::string log;
    EXPECT_TRUE(e->OnCleanObject(log));
    // With neither a parent nor a level, those parts of the log line stay empty, while the type
    // name and ID still identify the entity.
    EXPECT_EQ(log, "TestPoint:\tID: 3\tParent: \tLevel:  []\r\n");
}

TEST_F(ZVEntityTest, DependentsAddedInAStepFollowUndoAndRedo) {
    // The lists are made on first use: undo must empty them and redo fill them again.
    ZVPartDoc doc;
    ZVStore& store = doc.GetGDoc();
    ZVTestPoint* e = store.create<ZVTestPoint>(nullptr);
    ZVTestPoint* dependent = store.create<ZVTestPoint>(nullptr);
    ZVCopious* data = store.create<ZVCopious>(std::uint16_t{2});
    // The three atoms belong to the step closed here, so the undo takes back only the two
    // additions to the lists and leaves the atoms themselves alive.
    doc.NoteState();
    ASSERT_TRUE(e->add_reference(dependent));
    ASSERT_TRUE(e->add_copious(data));
    doc.NoteState();
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(e->reference_list_size(), 0u);
    EXPECT_FALSE(e->contains_copious(data));
    ASSERT_TRUE(doc.Redo());
    EXPECT_TRUE(e->contains_reference(dependent));
    EXPECT_EQ(e->NextCopious(nullptr), data);
    // A deleted dependent is no longer told of changes; undo brings it back into the list.
    g_forget(dependent);
    // The deleted dependent must be passed over here; the count of 1 at the end belongs to the
    // second call, made after the undo.
    e->UpdateAll();
    doc.NoteState();
    ASSERT_TRUE(doc.Undo());
    ASSERT_EQ(e->reference_list().elements().size(), 1u);
    e->UpdateAll();
    EXPECT_EQ(dependent->updates, 1);
}
