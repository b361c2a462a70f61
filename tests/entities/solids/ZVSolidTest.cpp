// Solids in a part: a body entered as a solid gets a face entity per face and an edge entity per drawn
// edge, one undo step brings it back and forth with its IDs, and a body change carries the entities to
// the faces and edges that live on.
#include "entities/solids/ZVSolid.h"

#include <algorithm>
#include <map>

#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/solids/ZVArcEdge.h"
#include "entities/solids/ZVLineEdge.h"
#include "entities/solids/ZVSolidWatcher.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/ZVModellerPart.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/geometry/ZVModellerWires.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"

namespace {

using Kind = ZVSubShapeKind;

ZVModellerShape Box(double dx = 10, double dy = 20, double dz = 30) {
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, dx, dy, dz);
    EXPECT_TRUE(box.ok());
    return *box;
}

// The key of the planar face with that outward normal through the point; 0 when none.
int FaceAt(const ZVModellerShape& body, const ZVCoord& normal, const ZVCoord& point) {
    for (int key = 1; key <= ZVModellerBodyKeys::Count(body, Kind::kFace); ++key) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(body, Kind::kFace, key));
        if (!frame.ok() || !frame->has_value()) continue;
        if (((*frame)->normal - normal).Magnitude() < 1e-9 &&
            std::abs((point - (*frame)->centroid).Dot(normal)) < 1e-9)
            return key;
    }
    return 0;
}

class ZVSolidTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        (void)doc.GetDatabase()->SetActiveLevel(level);
        doc.NoteState(true);  // the part as it starts is not undone
    }
    ZVSolid* Insert(const ZVModellerShape& body) {
        ZVSolid* solid = doc.InsertBody(body);
        EXPECT_NE(solid, nullptr);
        EXPECT_EQ(doc.GetSolids().GetDepth(), 0) << "no state left open";
        return solid;
    }
    // The IDs of a solid's face and edge entities, by kind and key.
    static std::map<std::pair<int, int>, std::uint32_t> Ids(const ZVSolid& solid) {
        std::map<std::pair<int, int>, std::uint32_t> ids;
        for (ZVSolidFace* f : solid.GetFaces()) ids[{1, f->GetKey()}] = f->GetID();
        for (ZVEntity* e : solid.GetEdgeEntities()) ids[{2, solid.GetEdgeKey(e)}] = e->GetID();
        return ids;
    }
};

TEST_F(ZVSolidTest, ABoxHasSixFacesAndTwelveLineEdges) {
    ZVSolid* solid = Insert(Box());
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetMaskType(), static_cast<ZVMaskTypes>(32));
    EXPECT_TRUE(solid->IsClosed());
    EXPECT_TRUE(solid->IsManifold());
    EXPECT_EQ(solid->GetFaces().size(), 6u);
    const std::vector<ZVEntity*> edges = solid->GetEdgeEntities();
    ASSERT_EQ(edges.size(), 12u);
    for (ZVEntity* e : edges) {
        EXPECT_NE(ZVLineEdge::downcast(e), nullptr);
        EXPECT_EQ(e->Parent(), solid);
        EXPECT_EQ(doc.GetDatabase()->entity_lookup(e->GetID()), e) << "each edge has its ID in the part";
        // The edge entity and the body's edge agree.
        const ZVModellerShape* edge = solid->GetEdge(e);
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(solid->GetEntity(*edge), e);
    }
    for (ZVSolidFace* f : solid->GetFaces()) {
        EXPECT_EQ(solid->GetSolidFace(f->GetFace()), f);
        EXPECT_EQ(doc.GetDatabase()->entity_lookup(f->GetID()), f);
    }
    EXPECT_TRUE(level->contains_entity(solid));
}

TEST_F(ZVSolidTest, ACylinderHasThreeFacesAndTwoArcEdges) {
    auto cylinder = ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 5, 10);
    ASSERT_TRUE(cylinder.ok());
    ZVSolid* solid = Insert(*cylinder);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetFaces().size(), 3u);
    const std::vector<ZVEntity*> edges = solid->GetEdgeEntities();
    ASSERT_EQ(edges.size(), 2u) << "the seam has no edge entity";
    for (ZVEntity* e : edges) {
        auto* arc = ZVArcEdge::downcast(e);
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(arc->GetRadius(), 5.0, 1e-9);
        ZVCoord mid;
        arc->Evaluate(false, false, 1, 0.5, nullptr, &mid);
        EXPECT_NEAR(std::hypot(mid.x(), mid.y()), 5.0, 1e-9);
    }
}

TEST_F(ZVSolidTest, UndoAndRedoBringBackTheSolidItsBodyAndItsIds) {
    ZVSolid* solid = Insert(Box());
    ASSERT_NE(solid, nullptr);
    const std::uint64_t serial = solid->GetBodySerial();
    const auto ids = Ids(*solid);
    const std::uint32_t id = solid->GetID();
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.GetDatabase()->entity_lookup(id), nullptr);
    EXPECT_EQ(doc.GetModellerPart()->Find(serial), nullptr) << "the body went with the state";
    ASSERT_TRUE(doc.Redo());
    auto* back = ZVSolid::downcast(doc.GetDatabase()->entity_lookup(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetBodySerial(), serial);
    EXPECT_TRUE(back->WasLoaded());
    EXPECT_EQ(Ids(*back), ids);
    for (ZVSolidFace* f : back->GetFaces()) EXPECT_FALSE(f->GetFace().IsNull());
}

TEST_F(ZVSolidTest, BadBodiesAreRefusedWithoutAState) {
    const ZVModellerShape box = Box();
    ZVSolid* first = Insert(box);
    ASSERT_NE(first, nullptr);
    boxes->Clear();
    EXPECT_EQ(doc.InsertBody(box), nullptr) << "the same body twice";
    auto wire = ZVModellerWires::Make({{0, 0, 0}, {1, 0, 0}});
    ASSERT_TRUE(wire.ok());
    EXPECT_EQ(doc.InsertBody(*wire), nullptr);
    EXPECT_EQ(doc.InsertBody(ZVModellerShape()), nullptr);
    EXPECT_EQ(doc.GetSolids().GetDepth(), 0);
    EXPECT_EQ(doc.GetDatabase()->solid_list().size(), 1u);

    auto* twin = store().create<ZVSolid>(nullptr, ZVEntityAttrib(), first->GetBodySerial());
    EXPECT_EQ(doc.InsertSolid(twin, level), -1) << "a second solid of one body";
}

TEST_F(ZVSolidTest, AnUnloadedSolidHasNoEdgesAndDrawsNothing) {
    ZVSolid* solid = Insert(Box());
    ASSERT_NE(solid, nullptr);
    ZVEntity* edge = solid->GetEdgeEntities().front();
    solid->SetBodySerial(999);  // a body the part does not hold
    EXPECT_FALSE(solid->WasLoaded());
    EXPECT_EQ(solid->GetEdge(edge), nullptr);
    EXPECT_EQ(solid->GetEdgeKey(edge), 1) << "the table still holds it";
    EXPECT_EQ(solid->Draw(ZVSolid::kFacet), -1);
}

TEST_F(ZVSolidTest, ASlotKeepsTheEntitiesOfTheFacesThatLiveOn) {
    const ZVModellerShape box = Box();
    ZVSolid* solid = Insert(box);
    ASSERT_NE(solid, nullptr);
    const int top = FaceAt(box, {0, 0, 1}, {0, 0, 30});
    std::map<int, ZVSolidFace*> before;
    for (int key = 1; key <= 6; ++key) before[key] = solid->GetFaceEntity(key);
    const std::uint32_t topId = before[top]->GetID();

    auto slot = ZVModellerPrimitives::Box({6, -1, 28}, 1, 22, 5);
    auto cut = ZVModellerPrimitives::Subtract(box, *slot);
    ASSERT_TRUE(cut.ok());
    ZVPartSolids& solids = doc.GetSolids();
    ASSERT_EQ(solids.BeginState(), 0);
    const ZVModellerPart::Entry* entry = solids.GetPart()->Find(solid->GetBodySerial());
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(solids.GetPart()->SetBody(solid->GetBodySerial(), cut->body,
                                          entry->attributes.Rebind(cut->history, cut->body)));
    solid->RebindTables(cut->history, cut->body);
    ASSERT_EQ(solid->Draw(), 0);
    ASSERT_EQ(solids.EndState("Update", true, false), 0);

    EXPECT_EQ(solid->GetFaces().size(), 10u) << "two pieces of the top and the slot's three faces";
    for (int key = 1; key <= 6; ++key) {
        const int image = cut->history.Images(Kind::kFace, key).front();
        EXPECT_EQ(solid->GetFaceEntity(image), before[key]) << "face " << key;
    }
    ZVSolidFace* largerTop = solid->GetFaceEntity(cut->history.Images(Kind::kFace, top)[0]);
    ZVSolidFace* smallerTop = solid->GetFaceEntity(cut->history.Images(Kind::kFace, top)[1]);
    ASSERT_NE(largerTop, nullptr);
    ASSERT_NE(smallerTop, nullptr);
    EXPECT_EQ(largerTop->GetID(), topId);
    EXPECT_NE(smallerTop->GetID(), topId);
    EXPECT_NEAR(ZVModellerBodyKeys::Size(solid->GetBody(), Kind::kFace, largerTop->GetKey()), 120.0, 1e-6);

    // Undo brings back the box with its six faces under their keys.
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(solid->GetBody().IsSame(box));
    for (int key = 1; key <= 6; ++key) EXPECT_EQ(solid->GetFaceEntity(key), before[key]);
    EXPECT_EQ(solid->GetFaces().size(), 6u);
}

// A solid whose body stopped being manifold in a state is shown with a message as the state ends, and
// the mark goes; while reports are collected, nothing is shown and the mark waits.
TEST_F(ZVSolidTest, EndingAStateShowsASolidThatChangedManifoldness) {
    ZVSolid* solid = Insert(Box());
    ASSERT_NE(solid, nullptr);
    ZVPartSolids& solids = doc.GetSolids();
    const auto endState = [&] {
        ASSERT_EQ(solids.BeginState(), 0);
        ASSERT_EQ(solids.EndState("Change", false, false), 0);
    };
    boxes->Clear();
    {
        ZVSuppressErrors quiet;
        solid->SetChangeInManifoldness(ZVSolid::kBecameNonManifold);
        endState();
        EXPECT_TRUE(boxes->Shown().empty());
        EXPECT_EQ(solid->GetChangeInManifoldness(), ZVSolid::kBecameNonManifold);
    }
    endState();
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(10575));
    EXPECT_EQ(solid->GetChangeInManifoldness(), ZVSolid::kNoChange);
    EXPECT_FALSE(solid->IsHighlighted());
    solid->SetChangeInManifoldness(ZVSolid::kBecameManifold);
    endState();
    ASSERT_EQ(boxes->Shown().size(), 2u);
    EXPECT_EQ(boxes->Shown()[1].text, ZVWinApp::LoadString(4557));
}

// Drawn: the solid's faces are shells in its "faces" segment.
TEST_F(ZVSolidTest, ASolidDrawsItsFacesAndEdgesInTheirCategories) {
    ZVSolid* solid = Insert(Box());
    ASSERT_NE(solid, nullptr);
    OpenRoot();
    ZVBase* holder = store().create<ZVBase>();
    ASSERT_NE(holder->CreateSegment(false), 0);
    ZVSolid* shown = store().create<ZVSolid>(holder, ZVEntityAttrib(), solid->GetBodySerial());
    shown->SetBody(solid->GetBody());
    ASSERT_EQ(shown->Draw(), 0);
    ASSERT_EQ(shown->AddToHDB(false), 0);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const long key = shown->GetSegmentKey(false);
    ASSERT_NE(key, 0);
    int shells = 0;
    for (ZVSolidFace* f : shown->GetFaces()) {
        const long own = f->GetSegmentKey(false);
        if (own == 0) continue;
        ++shells;
        EXPECT_EQ(db.ShowSegmentName(db.ShowOwner(own)), "faces");
        ZVOpenSegment open(own);
        EXPECT_NE(db.FindSegment("face"), 0) << "the facets in the face's \"face\"";
    }
    EXPECT_EQ(shells, 6);
}

}  // namespace

namespace {
// Something on a drawing sheet that keeps a picture of solids, counting what it is told.
class SheetWatcher : public zv_stored<SheetWatcher, ZVEntity>, public ZVSolidWatcher {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "SolidTestSheetWatcher", "STW", 1};
    SheetWatcher() = default;
    explicit SheetWatcher(const ZVEntityAttrib& a) : zv_stored(nullptr, a) {}
    void OnSolidChanged(ZVSolid* solid) override { told.push_back(solid); }
    std::vector<ZVSolid*> told;
};
}  // namespace

// Drawing the body again tells every watcher on the part's sheets, in sub-levels too, and nothing
// on the model's own levels.
TEST_F(ZVSolidTest, DrawingTheBodyTellsTheWatchersOnTheDrawingSheets) {
    ZVSolid* solid = doc.InsertBody(*ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30));
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->TellAllSectionViewsIveChanged(), 0) << "no sheets yet";
    ZVStore& store = doc.GetGDoc(false);
    ZVLayout* sheet = AddLayout(doc);
    ZVLevel* top = store.create<ZVLevel>(nullptr, "Views", 1, true, true, true);
    sheet->AddLevel(top);
    ZVLevel* inner = store.create<ZVLevel>(nullptr, "Inner", 2, true, true, true);
    top->AddLevel(inner);
    auto* onTop = store.create<SheetWatcher>(ZVEntityAttrib());
    auto* below = store.create<SheetWatcher>(ZVEntityAttrib());
    auto* inModel = store.create<SheetWatcher>(ZVEntityAttrib());
    top->add_entity(onTop);
    inner->add_entity(below);
    level->add_entity(inModel);

    ASSERT_EQ(solid->Draw(), 0);
    EXPECT_EQ(onTop->told, std::vector<ZVSolid*>{solid});
    EXPECT_EQ(below->told, std::vector<ZVSolid*>{solid});
    EXPECT_TRUE(inModel->told.empty());
}

// A box less two opposite quarters leaves two blocks along one edge: not manifold. Its solid is shown
// highlighted with message 10725 whether the list names the body or one of its faces, once; a
// manifold body, or one no solid holds, shows nothing.
TEST_F(ZVSolidTest, NonManifoldSolidsOfAListAreShownHighlightedWithAMessage) {
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 2, 2, 1);
    ASSERT_TRUE(box.ok());
    auto once = ZVModellerPrimitives::Subtract(*box, *ZVModellerPrimitives::Box({0, 1, -1}, 1, 1, 3));
    ASSERT_TRUE(once.ok());
    auto twice = ZVModellerPrimitives::Subtract(once->body, *ZVModellerPrimitives::Box({1, 0, -1}, 1, 1, 3));
    ASSERT_TRUE(twice.ok());
    ZVSolid* bad = Insert(twice->body);
    ZVSolid* good = Insert(Box());
    ASSERT_TRUE(bad && good);
    ASSERT_FALSE(bad->IsManifold());
    const ZVModellerShape badBody = bad->GetBody();
    const ZVModellerShape face = ZVModellerBodyKeys::Get(badBody, ZVSubShapeKind::kFace, 1);
    EXPECT_TRUE(face.OwnerBody().IsSame(badBody));
    EXPECT_TRUE(badBody.OwnerBody().IsSame(badBody));
    EXPECT_TRUE(ZVModellerShape().OwnerBody().IsNull());

    boxes->Clear();
    EXPECT_EQ(
        doc.HighlightAnyNonManifoldSolids({good->GetBody(), *ZVModellerPrimitives::Box({9, 9, 9}, 1, 1, 1)}),
        0);
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(doc.HighlightAnyNonManifoldSolids({good->GetBody(), face, badBody}), 1);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(10725));
    EXPECT_FALSE(bad->IsHighlighted());
    EXPECT_FALSE(ZVWinApp::DBLocked());
}

namespace {

// A solid's features are its own: stored with it and read back with it as their parent; one taken
// off keeps living without a parent.
TEST_F(ZVSolidTest, AFeatureIsStoredWithItsSolidAndLeavesItWhenTakenOff) {
    ZVSolid* solid = Insert(Box());
    ZVLine* hole = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(1, 1, 0), ZVCoord(1, 1, 30));
    EXPECT_TRUE(solid->add_feature(hole));
    EXPECT_FALSE(solid->add_feature(hole)) << "once";
    EXPECT_EQ(hole->Parent(), solid);

    const std::string bytes = store().write({solid}, g_encoding::binary);
    ZVStore other;
    const auto read = other.read(bytes);
    ASSERT_TRUE(read.ok()) << read.error().message;
    ZVSolid* back = nullptr;
    for (GAtom* a : other.live_atoms())
        if (auto* s = ZVSolid::downcast(a)) back = s;
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->feature_list_size(), 1u);
    const ZVLine* readHole = ZVLine::downcast(back->feature_list().at(0));
    ASSERT_NE(readHole, nullptr);
    EXPECT_EQ(readHole->Parent(), back);

    EXPECT_TRUE(solid->remove_feature(hole));
    EXPECT_FALSE(solid->remove_feature(hole));
    EXPECT_EQ(solid->feature_list_size(), 0u);
    EXPECT_EQ(hole->Parent(), nullptr);
}

// References reach a solid's features through it: the solid's dependents include those of its features.
TEST_F(ZVSolidTest, ASolidsDependentsIncludeThoseOfItsFeatures) {
    ZVSolid* solid = Insert(Box());
    ZVLine* hole = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(1, 1, 0), ZVCoord(1, 1, 30));
    ZVLine* dependent = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(5, 0, 0));
    ASSERT_TRUE(solid->add_feature(hole));
    ASSERT_TRUE(hole->add_reference(dependent));

    std::vector<std::pair<ZVBase*, const ZVEntity*>> pairs;
    solid->GetReferences(pairs);
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(static_cast<ZVBase*>(dependent),
                                                                   static_cast<const ZVEntity*>(hole))),
              pairs.end());
}

}  // namespace

namespace {

// A hole feature as an extension module makes one: it notes each time it is told to leave its solid.
class ZVTestHole : public zv_stored<ZVTestHole, ZVTestPoint> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVTestHole", "THO", 1};
    using zv_stored::zv_stored;
    Events RemoveSolidHole(bool forGood) override {
        if (told) told->push_back(forGood);
        return static_cast<Events>(0);
    }
    std::vector<bool>* told = nullptr;
};

// A feature that goes while its solid stays is told, once and for good, to take its hole out of the
// body; an edge entity of the solid is no feature and is not told, and a solid that goes takes its
// features along without telling them.
TEST_F(ZVSolidTest, AForgottenFeatureIsToldToLeaveItsSolidOnlyWhileTheSolidLives) {
    enum class Forget { kFeature, kEdgeEntity, kSolid };
    const struct {
        Forget what;
        std::vector<bool> told;
    } cases[] = {
        {Forget::kFeature, {true}},
        {Forget::kEdgeEntity, {}},
        {Forget::kSolid, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.what));
        ZVSolid* solid = Insert(Box());
        std::vector<bool> told;
        auto* hole = store().create<ZVTestHole>(nullptr, ZVCoord(1, 1, 0));
        hole->told = &told;
        if (c.what == Forget::kEdgeEntity) {
            const ZVModellerShape edge = ZVModellerBodyKeys::Get(solid->GetBody(), Kind::kEdge, 1);
            solid->SetEdge(hole, edge);
            ASSERT_NE(solid->GetEdgeKey(hole), 0);
        } else {
            ASSERT_TRUE(solid->add_feature(hole));
        }
        g_forget(c.what == Forget::kSolid ? static_cast<GAtom*>(solid) : hole);
        EXPECT_TRUE(hole->is_ghost());
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(solid->feature_list().elements().size(), 0u);
    }
}

}  // namespace
