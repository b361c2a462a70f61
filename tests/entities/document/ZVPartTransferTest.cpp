// Copies between two open parts: a whole part placed into another (levels kept, merged by number,
// or gathered on one level or in one composite) and chosen objects written into another part
// below copies of the levels that hold them. The source never changes, and the copies belong to
// the target's store alone.
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVOleClientItem.h"
#include "entities/document/references/ZVOleEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartTransfer.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVGroup.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/ZVModellerShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets a new fixture, so both parts start empty. The helpers build levels and lines
// through the store of the document they are handed. The expectations can then tell a real copy in
// the target from a pointer back into the source.
class PartTransfer : public ::testing::Test {
protected:
    // Without a parent the level goes into the database's top-level list, otherwise below that
    // parent. The document's store creates it and the tests never delete it. Parent and document
    // have to belong together, as nothing here checks it.
    ZVLevel* AddLevel(ZVPartDoc& doc, int number, ZVLevel* parent = nullptr, const char* name = "L") {
        auto* l = doc.GetGDoc().create<ZVLevel>(nullptr, name, number, true, true, true);
        if (parent)
            (void)parent->AddLevel(l);
        else
            (void)doc.GetDatabase()->AddLevel(l);
        // The number is set again once the level has joined its list, so the tests can count on
        // the one they asked for, whatever joining did to it.
        l->SetLevelNumber(number);
        return l;
    }
    // The line is created in the document's store and then put on the level, so the level has to
    // come from the same document.
    ZVLine* AddLine(ZVPartDoc& doc, ZVLevel* level, ZVCoord a, ZVCoord b) {
        auto* line = doc.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), a, b);
        level->add_entity(line);
        return line;
    }
    // Looks among the database's direct children. A nested level is reached from its parent, as
    // with outer->GetChildLevel(3).
    static ZVLevel* Top(ZVPartDoc& doc, int number) { return doc.GetDatabase()->GetChildLevel(number); }
    // Numbers come in list order with duplicates kept, which lets a test see two levels that share
    // a number. Nested levels are not visited.
    static std::vector<int> TopNumbers(ZVPartDoc& doc) {
        std::vector<int> out;
        for (ZVLevel* l : doc.GetDatabase()->level_list().elements()) out.push_back(l->GetLevelNumber());
        return out;
    }
    // Compares world coordinates, so a placement that was applied shows up here. The cast also
    // yields null for a null entity. The ASSERT leaves only this helper, so the calling test
    // carries on after a failure.
    static void ExpectStart(ZVEntity* e, ZVCoord p) {
        auto* line = dynamic_cast<ZVLine*>(e);
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->GetWorldStart().x(), p.x(), 1e-9);
        EXPECT_NEAR(line->GetWorldStart().y(), p.y(), 1e-9);
        EXPECT_NEAR(line->GetWorldStart().z(), p.z(), 1e-9);
    }

    ZVPartDoc source, target;
};

}  // namespace

// Levels are added as 1, 5, 2, so neither list position nor sorted order can stand in for the
// level number. Each has one line, which makes a lost or doubled entity countable.
TEST_F(PartTransfer, MergedLevelsLandOnTheirNumberPlusTheOffsetAndJoinALevelOfThatNumber) {
    ZVLevel* one = AddLevel(source, 1);
    ZVLevel* five = AddLevel(source, 5);
    ZVLevel* two = AddLevel(source, 2);
    AddLine(source, one, {0, 0, 0}, {1, 0, 0});
    AddLine(source, five, {0, 0, 0}, {0, 1, 0});
    AddLine(source, two, {0, 0, 0}, {0, 0, 1});
    // Taken after the source is complete. An import that created or removed anything in the
    // source's store would change this count.
    const std::size_t sourceAtoms = source.GetGDoc().live_count();

    struct Case {
        int offset;
        std::vector<int> numbers;  // the target's top-level numbers afterwards, sorted
    };
    // With 10, levels 1, 2 and 5 become 11, 12 and 15. With -3 they would be -2, -1 and 2, and the
    // negative ones stop at 0. Both of those stay separate levels, hence 0 twice. With 0 the
    // numbers are unchanged.
    const Case cases[] = {{10, {11, 12, 15}}, {-3, {0, 0, 2}}, {0, {1, 2, 5}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.offset);
        // A fresh part for each offset, since levels left by an earlier case would be joined or
        // counted in the next.
        ZVPartDoc into;
        ZVComposite* composite = nullptr;
        ASSERT_EQ(ZVPartTransfer::ImportPart(into, &source, ZVMatrix(), composite, 0, nullptr,
                                             ZVPartTransfer::MergeLevels, k.offset, nullptr, true),
                  0);
        std::vector<int> numbers = TopNumbers(into);
        // Only the set of numbers matters here, so the order of the target's list is left open.
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(numbers, k.numbers);
        std::size_t lines = 0;
        for (ZVLevel* l : into.GetDatabase()->level_list().elements()) {
            // The level must belong to the receiving part's store; one merely relinked from the
            // source would still name the source's.
            EXPECT_EQ(l->molecule(), &into.GetGDoc());
            lines += l->entities().size();
        }
        EXPECT_EQ(lines, 3u);
    }
    EXPECT_EQ(source.GetGDoc().live_count(), sourceAtoms);
    EXPECT_EQ(one->entities().size(), 1u);

    // A level already there keeps its name and takes the copied level's entities.
    ZVLevel* eleven = AddLevel(target, 11, nullptr, "Kept");
    AddLine(target, eleven, {5, 5, 5}, {6, 6, 6});
    ZVComposite* composite = nullptr;
    ASSERT_EQ(ZVPartTransfer::ImportPart(target, &source, ZVMatrix(), composite, 0, nullptr,
                                         ZVPartTransfer::MergeLevels, 10, nullptr, true),
              0);
    // The same object is expected, not just the same number: joining must keep the existing level,
    // since pointers to it may be held elsewhere.
    ASSERT_EQ(Top(target, 11), eleven);
    EXPECT_EQ(eleven->GetDescriptor(), "Kept");
    // One line was there before and one came from source level 1, as 1 + 10 = 11.
    EXPECT_EQ(eleven->entities().size(), 2u);
    // Level 11 was joined while 12 and 15 were added, so three top levels and not four.
    EXPECT_EQ(target.GetDatabase()->level_list().size(), 3u);
}

// Runs two successful imports into one target, then three refused ones. The order matters: the
// atom count for the refusals is taken after the successes.
TEST_F(PartTransfer, PlacementsMoveTheTopLevelEntitiesAndAnswerTheirFailures) {
    ZVLevel* one = AddLevel(source, 1);
    AddLine(source, one, {1, 0, 0}, {2, 0, 0});
    AddLine(source, one, {0, 1, 0}, {0, 2, 0});
    ZVLevel* active = AddLevel(target, 7);
    // The composite import below passes no level, so its result depends on this active level.
    ASSERT_EQ(target.SetActiveLevel(active, nullptr), 0);
    ZVMatrix m;
    m.Translate(ZVCoord(10, 20, 0));

    // One composite on the active level, whose members are the moved lines.
    ZVComposite* composite = nullptr;
    // Receives what the import made at the outermost: the composite alone in the first call, the
    // two lines in the second.
    std::vector<ZVEntity*> built;
    ASSERT_EQ(ZVPartTransfer::ImportPart(target, &source, m, composite, 1, nullptr,
                                         ZVPartTransfer::AsComposite, 0, nullptr, true, &built),
              0);
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(built, std::vector<ZVEntity*>{composite});
    EXPECT_EQ(composite->Parent(), active);
    // The composite counts as the level's one entity; its member lines must not be listed on the
    // level as well.
    EXPECT_EQ(active->entities().size(), 1u);
    EXPECT_EQ(target.GetDatabase()->level_list().size(), 1u);  // the copied level went

    // On a level given; a new sub-group of a group made for the import.
    built.clear();
    // Must still be null afterwards, since placing entities on a level makes no composite.
    ZVComposite* untouched = nullptr;
    ASSERT_EQ(ZVPartTransfer::ImportPart(target, &source, m, untouched, 2, active, ZVPartTransfer::OnLevel, 0,
                                         "Pasted", true, &built),
              0);
    EXPECT_EQ(untouched, nullptr);
    ASSERT_EQ(built.size(), 2u);
    // The translation by (10, 20, 0) takes the start (1, 0, 0) to (11, 20, 0) and (0, 1, 0) to
    // (10, 21, 0). The results also come in the order the lines were added.
    ExpectStart(built[0], {11, 20, 0});
    ExpectStart(built[1], {10, 21, 0});
    ZVGroup* group = target.GetDatabase()->GetGroupByName("Pasted", false);
    ASSERT_NE(group, nullptr);
    // An entity's group value holds the group's ID above the low byte and the sub-group in the low
    // byte. Group 3 with sub-group 1 would be 3 * 256 + 1 = 769, which splits back into 3 and 1.
    EXPECT_EQ(built[0]->GetGroup() >> 8, group->GetID());
    EXPECT_EQ(built[0]->GetGroup() & 0xFF, 1);

    // The failures change nothing.
    const std::size_t atoms = target.GetGDoc().live_count();
    // Each refusal has its own code: 30 for no source, 29 for a part imported into itself, 55 when
    // the placement 2 is asked for without a level.
    EXPECT_EQ(ZVPartTransfer::ImportPart(target, nullptr, m, composite, 0, nullptr, 0, 0, nullptr, true), 30);
    EXPECT_EQ(ZVPartTransfer::ImportPart(target, &target, m, composite, 0, nullptr, 0, 0, nullptr, true), 29);
    EXPECT_EQ(ZVPartTransfer::ImportPart(target, &source, m, composite, 2, nullptr, 0, 0, nullptr, true), 55);
    // Equal counts show that a refused import leaves no half-made copies in the target's store.
    EXPECT_EQ(target.GetGDoc().live_count(), atoms);
}

TEST_F(PartTransfer, ACopiedEntityKeepsOnlyTheLevelsAboveItAndALevelGivenWholeCopiesEachEntityOnce) {
    ZVLevel* one = AddLevel(source, 1, nullptr, "Outer");
    AddLine(source, one, {9, 9, 9}, {8, 8, 8});  // not chosen
    ZVLevel* three = AddLevel(source, 3, one, "Inner");
    ZVLine* chosen = AddLine(source, three, {1, 0, 0}, {2, 0, 0});
    AddLine(source, three, {7, 7, 7}, {6, 6, 6});  // not chosen
    ZVMatrix m;
    m.Translate(ZVCoord(-1, 0, 0));

    // The chosen entities come first, then the levels to take whole. With no level given, level 1
    // is copied only because it holds level 3, so its own line stays behind.
    ASSERT_EQ(ZVPartTransfer::CopySelection(source, target, {chosen}, {}, m), 0);
    ZVLevel* outer = Top(target, 1);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetDescriptor(), "Outer");
    EXPECT_TRUE(outer->entities().empty());
    ZVLevel* inner = outer->GetChildLevel(3);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetDescriptor(), "Inner");
    ASSERT_EQ(inner->entities().size(), 1u);
    // The chosen line starts at (1, 0, 0) and the matrix moves it by -1 in x, which puts the copy
    // at the origin.
    ExpectStart(inner->entities().front(), {0, 0, 0});
    EXPECT_EQ(three->entities().size(), 2u);  // the source keeps what it had
    ExpectStart(chosen, {1, 0, 0});

    // Level 1 given whole with an entity on it: every entity once.
    ZVPartDoc whole;
    // The chosen line lies on level 3 below level 1, so it is asked for twice: by itself and
    // through its level. A second copy would make three entities on the copied level 3 instead of
    // two.
    ASSERT_EQ(ZVPartTransfer::CopySelection(source, whole, {chosen}, {one}, ZVMatrix()), 0);
    ZVLevel* copied = Top(whole, 1);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(whole.GetDatabase()->level_list().size(), 1u);
    EXPECT_EQ(copied->entities().size(), 1u);
    ASSERT_NE(copied->GetChildLevel(3), nullptr);
    EXPECT_EQ(copied->GetChildLevel(3)->entities().size(), 2u);
    // A part copied into itself gets the same code 29 as in ImportPart.
    EXPECT_EQ(ZVPartTransfer::CopySelection(source, source, {chosen}, {}, m), 29);
}

TEST_F(PartTransfer, TheUnitsFactorTurnsTheIncomingUnitsIntoTheTargets) {
    ASSERT_EQ(target.GetDatabase()->SetUnits(ZVMath::kMillimetre), 0);
    EXPECT_DOUBLE_EQ(ZVPartTransfer::UnitsFactor(target, ZVMath::kInch, 1.0), 25.4);
    EXPECT_DOUBLE_EQ(ZVPartTransfer::UnitsFactor(target, ZVMath::kMillimetre, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(ZVPartTransfer::UnitsFactor(target, ZVMath::kMetre, 1.0), 1000.0);
    EXPECT_DOUBLE_EQ(ZVPartTransfer::UnitsFactor(target, 200, 1.0), 1.0);  // no length unit
}

// A solid's copy holds a body of its own, which the target lists among its solids; without
// solids none comes across.
TEST_F(PartTransfer, ASolidComesWithACopyOfItsBodyOrNotAtAll) {
    ZVLevel* one = AddLevel(source, 1);
    ASSERT_EQ(source.SetActiveLevel(one, nullptr), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = source.InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    AddLine(source, one, {0, 0, 0}, {1, 0, 0});

    struct Case {
        bool copySolids;
        std::size_t solids;
    };
    // The same source is imported twice, so the second run also shows that the first left the
    // solid usable.
    for (const Case k : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(k.copySolids);
        ZVPartDoc into;
        ZVComposite* composite = nullptr;
        ASSERT_EQ(ZVPartTransfer::ImportPart(into, &source, ZVMatrix(), composite, 0, nullptr,
                                             ZVPartTransfer::MergeLevels, 0, nullptr, k.copySolids),
                  0);
        ASSERT_EQ(into.GetDatabase()->solid_list().size(), k.solids);
        std::size_t entities = 0;
        for (ZVLevel* l : into.GetDatabase()->level_list().elements()) entities += l->entities().size();
        // The line comes across in both cases. With solids there are two entities on the levels,
        // without them one, so a solid left out must not leave an entity behind.
        EXPECT_EQ(entities, 1 + k.solids);
        // Without solids the list is empty, and front() on it would be undefined.
        if (k.solids == 0) continue;
        auto* copy = ZVSolid::downcast(into.GetDatabase()->solid_list().elements().front());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->molecule(), &into.GetGDoc());
        const ZVModellerShape body = copy->GetBody(true);
        ASSERT_FALSE(body.IsNull());
        // A copy that merely shared the source's body would answer IsSame with true, and a change
        // to one part's solid could then reach the other's.
        EXPECT_FALSE(body.IsSame(solid->GetBody(true)));
    }

    ZVPartDoc written;
    // CopySelection takes no switch for solids: a solid that is chosen comes with its body.
    ASSERT_EQ(ZVPartTransfer::CopySelection(source, written, {solid}, {}, ZVMatrix()), 0);
    ASSERT_EQ(written.GetDatabase()->solid_list().size(), 1u);
    auto* copy = ZVSolid::downcast(written.GetDatabase()->solid_list().elements().front());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->GetBody(true).IsNull());
}

namespace {

// An embedded object's item that can be copied into a part, or not.
class FakeOleItem final : public ZVOleClientItem {
public:
    // The list belongs to the test and is only pointed to. Copies get the same pointer, so copies
    // made from any item are logged in one place.
    FakeOleItem(bool copyable, std::vector<ZVPartDoc*>* copiedInto)
        : copyable_(copyable), into_(copiedInto) {}
    std::uint32_t Identity() const override { return 1; }
    int UpdateImage() override { return 1; }
    // The first ID handed in sticks, with 0 meaning none yet: after a call with 7, a call with 9
    // still answers 7. The result is a reference, so a caller can also write a new ID through it.
    std::uint32_t& EntityIdRef(std::uint32_t id) override {
        if (id_ == 0) id_ = id;
        return id_;
    }
    void UnloadItem() override {}
    // Null is the answer for an item that cannot be copied, and nothing is logged then. A copy
    // starts with no ID of its own, so it can take that of the entity it ends up with.
    std::unique_ptr<ZVOleClientItem> CopyTo(ZVPartDoc& target) override {
        if (!copyable_) return nullptr;
        into_->push_back(&target);
        return std::make_unique<FakeOleItem>(true, into_);
    }
    std::uint32_t id_ = 0;

private:
    bool copyable_;
    std::vector<ZVPartDoc*>* into_;
};

}  // namespace

// An embedded object copied into another part takes a copy of its item into that part, under the
// copy's ID; one whose item cannot be copied is left out rather than arriving without its item.
TEST_F(PartTransfer, AnEmbeddedObjectTakesACopyOfItsItemOrIsLeftOut) {
    ZVLevel* one = AddLevel(source, 1);
    std::vector<ZVPartDoc*> copiedInto;
    std::vector<ZVOleEntity*> objects;
    for (bool copyable : {true, false}) {
        auto* e = source.GetGDoc().create<ZVOleEntity>(ZVEntityAttrib(), 0, ZVMatrix(), nullptr, 3.0, 1.0);
        one->add_entity(e);
        // Items are filed under their entity's ID. That is why a copied entity, having a new ID,
        // needs its item filed anew in the target.
        source.OleItems()[e->GetID()] = std::make_unique<FakeOleItem>(copyable, &copiedInto);
        objects.push_back(e);
    }
    AddLine(source, one, {0, 0, 0}, {1, 0, 0});
    // Looks at entities directly on top-level levels, which is enough here because the source has
    // a single level and no nesting.
    auto embedded = [](ZVPartDoc& doc) {
        std::vector<ZVOleEntity*> out;
        for (ZVLevel* l : doc.GetDatabase()->level_list().elements())
            for (ZVEntity* e : l->entities())
                if (auto* o = ZVOleEntity::downcast(e)) out.push_back(o);
        return out;
    };

    ZVComposite* composite = nullptr;
    std::vector<ZVEntity*> built;
    ASSERT_EQ(ZVPartTransfer::ImportPart(target, &source, ZVMatrix(), composite, 1, nullptr,
                                         ZVPartTransfer::OnLevel, 0, nullptr, true, &built),
              0);
    const std::vector<ZVOleEntity*> imported = embedded(target);
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(built.size(), 2u);  // the object that came and the line
    // The lookup uses the copy's ID in the target, so an item still filed under the source's ID
    // would be missed unless the two happened to agree.
    EXPECT_NE(target.FindOleItem(imported[0]->GetID()), nullptr);
    // Exactly one entry: the copyable item was copied once, and the other one logged nothing.
    EXPECT_EQ(copiedInto, std::vector<ZVPartDoc*>{&target});

    ZVPartDoc written;
    // Cleared so that the log afterwards shows only what CopySelection did.
    copiedInto.clear();
    // Both objects are chosen by name, yet the call still answers 0: an item that cannot be copied
    // drops its object without failing the whole copy.
    ASSERT_EQ(ZVPartTransfer::CopySelection(source, written, {objects[0], objects[1]}, {}, ZVMatrix()), 0);
    const std::vector<ZVOleEntity*> exported = embedded(written);
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_NE(written.FindOleItem(exported[0]->GetID()), nullptr);
    EXPECT_EQ(copiedInto, std::vector<ZVPartDoc*>{&written});
    // The source keeps both objects and their items.
    EXPECT_EQ(source.OleItems().size(), 2u);
    // Two objects and the line.
    EXPECT_EQ(one->entities().size(), 3u);
}

// A copied solid's face and edge entities stand for the faces and edges of its own body with the
// same keys as in the source: the tables are keyed, and the body's copy keeps its faces' and edges'
// order, so they need no rebuilding.
TEST_F(PartTransfer, ACopiedSolidsFacesAndEdgesAreThoseOfItsOwnBody) {
    ZVLevel* one = AddLevel(source, 1);
    ASSERT_EQ(source.SetActiveLevel(one, nullptr), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = source.InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    // The checks below go through the solid's face entities, so they are made here if inserting
    // the body has not already done so.
    if (solid->GetFaces().empty()) {
        ASSERT_EQ(solid->CreateFaces(), 0);
    }
    ASSERT_EQ(solid->GetFaces().size(), 6u);
    ZVMatrix shift;
    // A pure translation changes position but no areas or lengths, so sizes in the copy can be
    // compared directly with those of the original.
    shift.Translate(ZVCoord(100, 0, 0));
    ZVComposite* composite = nullptr;
    ASSERT_EQ(ZVPartTransfer::ImportPart(target, &source, shift, composite, 0, nullptr,
                                         ZVPartTransfer::MergeLevels, 0, nullptr, true),
              0);
    ASSERT_EQ(target.GetDatabase()->solid_list().size(), 1u);
    auto* copy = ZVSolid::downcast(target.GetDatabase()->solid_list().elements().front());
    ASSERT_NE(copy, nullptr);
    const ZVModellerShape body = copy->GetBody(true), original = solid->GetBody(true);
    ASSERT_FALSE(body.IsNull());
    const std::vector<ZVSolidFace*> faces = copy->GetFaces();
    ASSERT_EQ(faces.size(), 6u);
    for (ZVSolidFace* face : faces) {
        const int key = copy->GetFaceKey(face);
        SCOPED_TRACE(key);
        EXPECT_EQ(face->Parent(), copy);
        EXPECT_EQ(face->molecule(), &target.GetGDoc());
        // Going from key to face entity and back in the source proves that the key is known there
        // too, not only in the copy.
        EXPECT_EQ(solid->GetFaceKey(solid->GetFaceEntity(key)), key);
        // The box's sides of 10, 20 and 30 give face areas of 200, 300 and 600, so a key that
        // moved to an unlike face shows up as a different size.
        EXPECT_NEAR(ZVModellerBodyKeys::Size(body, ZVSubShapeKind::kFace, key),
                    ZVModellerBodyKeys::Size(original, ZVSubShapeKind::kFace, key), 1e-9);
    }
    for (int key : copy->GetEdgeKeys()) {
        SCOPED_TRACE(key);
        ZVEntity* edge = copy->GetEdgeEntity(key);
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->molecule(), &target.GetGDoc());
        // From the key to the edge entity, from there to the mapped edge, and back to a key
        // counted in the copy's own body. An edge still taken from the source's body would break
        // this round trip.
        const ZVModellerShape* mapped = copy->GetEdge(edge);
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(ZVModellerBodyKeys::KeyOf(body, *mapped), key);
        EXPECT_NEAR(ZVModellerBodyKeys::Size(body, ZVSubShapeKind::kEdge, key),
                    ZVModellerBodyKeys::Size(original, ZVSubShapeKind::kEdge, key), 1e-9);
    }
}
