// The solid picks over the shared input part with two solids added beside its curves: the face
// filter, From and Except lists, the faces at an edge and around a face, the faces under a point,
// the ray onto a body, and the planar-face question.
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVMask.h"
#include "entities/solids/ZVLineEdge.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "select/ZVGenSel.h"
#include "select/ZVPick.h"
#include "select/ZVSolidPicks.h"
#include "services/ZVWinApp.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

namespace {

using namespace ZVSolidPick;

// A box from (-9, 5, -1) to (-6, 8, 0), and a cylinder of radius 1.5 lying along x from (1, 7.5,
// -1.5) to (4, 7.5, -1.5), so that the view from above sees the box's top and the cylinder's curved
// side; both clear of the part's curves.
const ZVCoord kOnBox{-7.5, 6.5, 0};
const ZVCoord kOnCylinder{2.5, 7.5, 0};
const ZVCoord kBesideBoth{-2, 8, 0};

ZVModellerShape BoxBody() {
    return ZVModellerShapeAccess::Wrap(BRepPrimAPI_MakeBox(gp_Pnt(-9, 5, -1), gp_Pnt(-6, 8, 0)).Shape());
}
ZVModellerShape CylinderBody() {
    return ZVModellerShapeAccess::Wrap(
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 7.5, -1.5), gp_Dir(1, 0, 0)), 1.5, 3.0).Shape());
}

class SolidPicks : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        box = AddSolid(BoxBody());
        cylinder = AddSolid(CylinderBody());
        boxes->Clear();
    }

    ZVSolid* AddSolid(const ZVModellerShape& body) {
        ZVSolid* solid = store().create<ZVSolid>(nullptr);
        solid->SetBody(body);
        EXPECT_EQ(solid->CreateFaces(), 0);
        return Add(solid);
    }
    // The face of a solid whose plane has this outward normal, or the curved one for a zero normal.
    static ZVSolidFace* Face(const ZVSolid* solid, const ZVCoord& normal) {
        for (ZVSolidFace* f : solid->GetFaces()) {
            auto frame = ZVModellerFaces::PlanarFaceFrame(f->GetFace());
            if (!frame.ok()) continue;
            if (!frame->has_value() ? normal.Magnitude() == 0
                                    : ((*frame)->normal - normal).Magnitude() < 1e-9)
                return f;
        }
        return nullptr;
    }
    ZVSolidFace* BoxTop() const { return Face(box, {0, 0, 1}); }
    ZVSolidFace* BoxBottom() const { return Face(box, {0, 0, -1}); }
    ZVSolidFace* CylinderSide() const { return Face(cylinder, {0, 0, 0}); }

    void Event(int code) { core.PostEvent(code); }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) texts.push_back(r.text);
        boxes->Clear();
        return texts;
    }
    static std::string Text(unsigned id) { return ZVWinApp::LoadString(id); }
    static std::vector<ZVSolidFace*> Members(const smart_ptr_set<ZVSolidFace>& set) {
        std::vector<ZVSolidFace*> faces;
        for (auto it = set.begin(); it.valid(); ++it) faces.push_back(ZVSolidFace::downcast(*it));
        return faces;
    }
    static bool Same(const ZVModellerShape& a, const ZVSolidFace* b) {
        return b && ZVModellerEntityList::SameEntity(a, b->GetFace());
    }

    ZVSolid* box = nullptr;
    ZVSolid* cylinder = nullptr;
};

}  // namespace

// The face filter takes faces only: a click on a line finds nothing and the prompt goes on waiting;
// the next click on the box takes its top face, and the picked entity is the face entity.
TEST_F(SolidPicks, TheFaceFilterRefusesALineAndTakesTheFaceUnderTheCursor) {
    ClickAt({1, 1, 0});
    ClickAt(kOnBox);
    ZVModellerShape out;
    zv_ptr<ZVEntity> picked;
    EXPECT_EQ(SelectOneEntity(doc.get(), "Pick a face", FACE_TYPE, out, picked, 0, true), EvNone);
    EXPECT_TRUE(Same(out, BoxTop()));
    EXPECT_EQ(picked.get(), BoxTop());
    EXPECT_TRUE(box->IsDirty());
    EXPECT_FALSE(cylinder->IsDirty());
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text(672)});
    // The mask and the edge switch are gone with the pick.
    EXPECT_TRUE(ZVSystemMask::GetSystemMask()->ContainEntity(ZVMaskTypes(2)));
    EXPECT_FALSE(g_bSelectingEdges);
}

// A body filter walks up from the face to its solid and gives the body; with a point the pick
// point moves onto the body along the view.
TEST_F(SolidPicks, TheBodyFilterGivesTheSolidsBodyAndMovesThePointOntoIt) {
    ClickAt({kOnCylinder.x(), kOnCylinder.y(), 5});
    ZVModellerShape out;
    ZVCoord point;
    EXPECT_EQ(SelectOneEntity(doc.get(), "Pick a body", BODY_TYPE, out, &point, 0, false), EvNone);
    EXPECT_TRUE(ZVModellerEntityList::SameEntity(out, cylinder->GetBody()));
    EXPECT_FALSE(cylinder->IsDirty());
    EXPECT_LT((point - kOnCylinder).Magnitude(), 1e-6);
}

// From and Except lists, as a table: what a click on the box gives, and whether the cylinder is
// still offered. The face behind the one refused is taken in its place.
TEST_F(SolidPicks, FromAndExceptListsDecideWhichFacesCanBePicked) {
    struct Case {
        const char* name;
        bool from;
        std::vector<ZVSolidFace*> listed;
        ZVSolidFace* onBox;  // null: nothing on the box can be picked
    };
    const std::vector<Case> cases = {
        {"from the bottom and the side", true, {BoxBottom(), CylinderSide()}, BoxBottom()},
        {"from the side only", true, {CylinderSide()}, nullptr},
        {"except the top", false, {BoxTop()}, BoxBottom()},
        {"except top and bottom", false, {BoxTop(), BoxBottom()}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVModellerEntityList list;
        for (const ZVSolidFace* f : c.listed) list.Add(f->GetFace());
        auto pick = [&](ZVModellerShape& out) {
            return c.from ? SelectOneEntityFrom(doc.get(), "Pick", FACE_TYPE, out, list, 0, false)
                          : SelectOneEntityExcept(doc.get(), "Pick", FACE_TYPE, out, list, 0, false);
        };
        ClickAt(kOnBox);
        if (!c.onBox) ClickAt(kOnCylinder);
        ZVModellerShape out;
        ASSERT_EQ(pick(out), EvNone);
        const bool cylinderAllowed = c.from == list.Contains(CylinderSide()->GetFace());
        if (c.onBox) {
            EXPECT_TRUE(Same(out, c.onBox));
        } else {
            EXPECT_EQ(Boxes(), std::vector<std::string>{Text(672)});
            ASSERT_TRUE(cylinderAllowed);
            EXPECT_TRUE(Same(out, CylinderSide()));
        }
        boxes->Clear();
    }
}

TEST_F(SolidPicks, AFaceOfABoxHasFourNeighboursAndNeverItself) {
    smart_ptr_set<ZVSolidFace> out;
    ASSERT_TRUE(GetNeighborFaces(BoxTop(), out));
    const std::vector<ZVSolidFace*> faces = Members(out);
    EXPECT_EQ(faces.size(), 4u);
    EXPECT_EQ(std::count(faces.begin(), faces.end(), BoxTop()), 0);
    EXPECT_EQ(std::count(faces.begin(), faces.end(), BoxBottom()), 0);
    // The set is emptied first: the top's neighbours replace the bottom's.
    ASSERT_TRUE(GetNeighborFaces(CylinderSide(), out));
    EXPECT_EQ(Members(out).size(), 2u);  // the two end caps
}

// An edge curve of the box: the two faces meeting at its edge. A curve outside a solid, or a solid
// curve without an edge, leaves the set as it was.
TEST_F(SolidPicks, AnEdgeOfABoxGivesItsTwoFaces) {
    auto edges = ZVModellerFaces::Edges(BoxTop()->GetFace());
    ASSERT_TRUE(edges.ok());
    const ZVModellerShape edge = (*edges)[0];
    auto* curve =
        store().create<ZVLineEdge>(box, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), false);
    box->SetEdge(curve, edge);
    smart_ptr_set<ZVSolidFace> out;
    ASSERT_TRUE(GetEdgeFaces(curve, out));
    const std::vector<ZVSolidFace*> faces = Members(out);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(std::count(faces.begin(), faces.end(), BoxTop()), 1);
    EXPECT_EQ(box->GetEntity(edge), curve);

    auto* loose =
        store().create<ZVLineEdge>(cylinder, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), false);
    EXPECT_FALSE(GetEdgeFaces(loose, out));
    EXPECT_FALSE(GetEdgeFaces(Entity(Role::LineA), out));
    EXPECT_EQ(Members(out), faces);
}

// While faces are wanted, a pick that lands on an edge curve of a solid offers the faces of the
// solid instead: those meeting at the edge, and with the view and the point also those under the
// point. The curve itself does not pass the mask.
TEST_F(SolidPicks, PickingAnEdgeCurveOffersTheFacesAtItsEdgeAndUnderThePoint) {
    auto edges = ZVModellerFaces::Edges(BoxTop()->GetFace());
    ASSERT_TRUE(edges.ok());
    auto* curve =
        store().create<ZVLineEdge>(box, ZVEntityAttrib(), ZVCoord(-9, 5, 0), ZVCoord(-6, 5, 0), false);
    box->SetEdge(curve, (*edges)[0]);
    smart_ptr_set<ZVSolidFace> meeting;
    ASSERT_TRUE(GetEdgeFaces(curve, meeting));
    const std::vector<ZVSolidFace*> atEdge = Members(meeting);
    ASSERT_EQ(atEdge.size(), 2u);
    const ZVSolidFace* side = atEdge[0] == BoxTop() ? atEdge[1] : atEdge[0];

    ZVSystemMask mask;
    ASSERT_EQ(mask.SetEntitiesQuietly({ZVMaskTypes(43)}), 0);
    auto resolve = [&](zv_ptr_set<ZVEntity>* collect, ZVPartView* in, const ZVCoord* point) {
        zv_ptr<ZVEntity> e(curve, 2);
        ZVDrawInst* inst = nullptr;
        const bool taken =
            ResolvePickedEntity(e, inst, 0, false, nullptr, nullptr, collect, in, point, nullptr);
        return taken ? e.get() : nullptr;
    };
    auto members = [](const zv_ptr_set<ZVEntity>& set) {
        std::set<const ZVEntity*> out;
        for (auto it = set.begin(); it.valid(); ++it) out.insert(zv_ptr_set<ZVEntity>::element(it));
        return out;
    };

    const ZVEntity* one = resolve(nullptr, nullptr, nullptr);
    EXPECT_TRUE(one == BoxTop() || one == side);

    zv_ptr_set<ZVEntity> taken;
    ASSERT_TRUE(resolve(&taken, nullptr, nullptr));
    EXPECT_EQ(members(taken), (std::set<const ZVEntity*>{BoxTop(), side}));

    zv_ptr_set<ZVEntity> withPoint;
    ASSERT_TRUE(resolve(&withPoint, view.get(), &kOnBox));
    EXPECT_EQ(members(withPoint), (std::set<const ZVEntity*>{BoxTop(), BoxBottom(), side}));
}

// The faces under a point of the view, nearest first; off the solid nothing changes.
TEST_F(SolidPicks, PickSolidFacesOffTheSolidLeavesTheSetAsItWas) {
    smart_ptr_set<ZVSolidFace> out;
    out.insert(CylinderSide());
    EXPECT_FALSE(PickSolidFaces(box, view.get(), kBesideBoth, out));
    EXPECT_EQ(Members(out), std::vector<ZVSolidFace*>{CylinderSide()});
    ASSERT_TRUE(PickSolidFaces(box, view.get(), kOnBox, out));
    EXPECT_EQ(Members(out), (std::vector<ZVSolidFace*>{BoxTop(), BoxBottom()}));
}

// Bodies that could not be read are empty: they have no faces and pick nothing.
TEST_F(SolidPicks, AnEmptyBodyPicksNothing) {
    ZVSolid* empty = AddSolid(ZVModellerShape());
    EXPECT_TRUE(empty->GetFaces().empty());
    smart_ptr_set<ZVSolidFace> out;
    out.insert(BoxTop());
    EXPECT_FALSE(PickSolidFaces(empty, view.get(), kOnBox, out));
    EXPECT_EQ(Members(out), std::vector<ZVSolidFace*>{BoxTop()});
    ZVCoord point = kOnBox, direction(0, 0, -1);
    EXPECT_EQ(GetCoordOnBody(empty->GetBody(), point, direction, false), EvNone);
    EXPECT_EQ(point, kOnBox);
    EXPECT_TRUE(Boxes().empty());
}

// A modeller failure is shown with the operation's name and leaves the caller's input as it was; a face
// entity whose key names no face of the body leaves the caller's set as it was.
TEST_F(SolidPicks, AModellerFailureNamesTheOperationAndChangesNothing) {
    // A face entity whose key names no face of the body picks nothing.
    auto* broken = store().create<ZVSolidFace>(box, 99);
    smart_ptr_set<ZVSolidFace> out;
    out.insert(BoxTop());
    EXPECT_FALSE(GetNeighborFaces(broken, out));
    EXPECT_EQ(Members(out), std::vector<ZVSolidFace*>{BoxTop()});
    EXPECT_TRUE(Boxes().empty());

    ZVCoord point(1, 2, 3), direction(0, 0, 0);
    EXPECT_EQ(GetCoordOnBody(box->GetBody(), point, direction, false), EvNone);
    EXPECT_EQ(point, ZVCoord(1, 2, 3));
    const std::vector<std::string> shown = Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("api_ray_test_ents\n", 0), 0u) << shown[0];
}

// The ray starts 2R back along the direction (R = max(1000, |point|)): a body between R and 2R
// behind the point is found, one further back is not.
TEST_F(SolidPicks, GetCoordOnBodyStartsItsRayTwoRBack) {
    struct Case {
        double bottom, top;  // the slab's extent in z
        std::optional<double> landsAt;
    };
    const ZVCoord from(0, 0, 5000);  // R = 5000: the ray starts at z = 15000
    for (const Case& c : {Case{12000, 13000, 13000}, Case{14000, 14999, 14999},
                          Case{15001, 16000, std::nullopt}, Case{-10, -5, -5}}) {
        SCOPED_TRACE(c.bottom);
        const ZVModellerShape slab = ZVModellerShapeAccess::Wrap(
            BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, c.bottom), gp_Pnt(1, 1, c.top)).Shape());
        ZVCoord point = from, direction(0, 0, -1);
        EXPECT_EQ(GetCoordOnBody(slab, point, direction, false), EvNone);
        EXPECT_LT((point - ZVCoord(0, 0, c.landsAt.value_or(5000))).Magnitude(), 1e-6);
    }
    // Small points use R = 1000; with the view the direction is into the screen, and written back.
    ZVCoord point(-7.5, 6.5, -1500), direction(1, 0, 0);
    EXPECT_EQ(GetCoordOnBody(box->GetBody(), point, direction, true), EvNone);
    EXPECT_EQ(direction, ZVCoord(0, 0, -1));
    EXPECT_LT((point - kOnBox).Magnitude(), 1e-6);
}

// The planar-face question: a box face gives its plane; the cylinder's curved side cannot be
// picked while only planar faces are offered, and is refused with message 3568 when it gets
// through; the matrix is left alone then.
TEST_F(SolidPicks, APlanarFaceGivesItsPlaneMatrixAndACurvedOneIsRefused) {
    ClickAt(kOnCylinder);
    ClickAt(kOnBox);
    ZVMatrix matrix;
    matrix.Translate(1, 2, 3);
    ASSERT_EQ(doc->SelectPlanarSolidFaceAndGetMatrix(matrix), EvNone);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text(672)});
    double m[4][4];
    matrix.GetValues(m);
    EXPECT_NEAR(m[2][2], 1.0, 1e-12);  // z along the top's outward normal
    EXPECT_NEAR(m[3][0], -7.5, 1e-9);
    EXPECT_NEAR(m[3][1], 6.5, 1e-9);
    EXPECT_NEAR(m[3][2], 0.0, 1e-9);
    const ZVCoord x(m[0][0], m[0][1], m[0][2]), y(m[1][0], m[1][1], m[1][2]);
    EXPECT_NEAR(x.Cross(y).Dot(ZVCoord(0, 0, 1)), 1.0, 1e-12);
    EXPECT_FALSE(g_bSelectingPlanarFaces);

    const ZVMatrix before = matrix;
    ZVUserMask::s_bDisableMask = true;
    ClickAt(kOnCylinder);
    const Events refused = doc->SelectPlanarSolidFaceAndGetMatrix(matrix);
    ZVUserMask::s_bDisableMask = false;
    EXPECT_EQ(refused, static_cast<Events>(29));
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text(3568)});
    EXPECT_EQ(matrix.StoredValues().size(), before.StoredValues().size());
    double after[4][4], was[4][4];
    matrix.GetValues(after);
    before.GetValues(was);
    EXPECT_EQ(std::memcmp(after, was, sizeof after), 0);
}

namespace {

// The face chain seen from above the front right, where the box shows its top, front (-y) and right
// (+x) faces and the cylinder its curved side and its +x cap. The command's mask lists only solid
// faces, as when the chain method hands over to the face chain.
class FaceChain : public SolidPicks {
protected:
    void SetUp() override {
        SolidPicks::SetUp();
        const HPoint target(-2, 4, -0.5), position(8, -6, 9.5), field(kField, kField, 0), up(0, 0, 1);
        view->SetCamera(&target, &position, &field, &up);
        view->Update();
        (void)mask.SetEntities({ZVMaskTypes(43)});
    }
    std::vector<ZVEntity*> Members(const zv_ptr_set<ZVEntity>& set) {
        std::vector<ZVEntity*> out;
        for (auto it = set.begin(); it.valid(); ++it) out.push_back(zv_ptr_set<ZVEntity>::element(it));
        return out;
    }
    Events Chain(zv_ptr_set<ZVEntity>& set, unsigned long flags) {
        return ZVGenSel::SelChainFace(*doc, "Chain faces", set, flags, ZVS::SelAdd);
    }
    ZVSolidFace* CylinderCap(double x) const { return Face(cylinder, {x, 0, 0}); }
    static inline const ZVCoord kBoxFront{-7.5, 5, -0.5};
    static inline const ZVCoord kBoxRight{-6, 6.5, -0.5};
    static inline const ZVCoord kCylinderCap{4, 7, -1.5};

    ZVSystemMask mask;
};

}  // namespace

// From the cap the walk runs by itself over the side to the other cap, where no face is left; a
// line picked first is not a face and is not found under the face mask.
TEST_F(FaceChain, TheWalkRunsOverTheOnlyNeighbourByItself) {
    ClickAt({1, 1, 0});
    ClickAt(kCylinderCap);
    Event(EvAccept);  // no end face
    boxes->QueueAnswer(ZVID::OK);
    zv_ptr_set<ZVEntity> set;
    ASSERT_EQ(Chain(set, 0), EvNone);
    EXPECT_EQ(Members(set), (std::vector<ZVEntity*>{CylinderCap(1), CylinderSide(), CylinderCap(-1)}));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Text(672), Text(660)}));
    for (ZVEntity* e : Members(set)) EXPECT_FALSE(e->IsHighlighted());
}

// At the box every face has several open neighbours: the user picks the way, and the chain ends at
// the end face picked at the start. With 0x0200 the result stays highlighted.
TEST_F(FaceChain, AtABranchTheUserPicksTheWayUpToTheEndFace) {
    ClickAt(kOnBox);
    ClickAt(kBoxRight);  // the end face
    ClickAt(kBoxFront);  // the first branch
    ClickAt(kBoxRight);  // the second branch: the end face
    boxes->QueueAnswer(ZVID::OK);
    zv_ptr_set<ZVEntity> set;
    ASSERT_EQ(Chain(set, 0x0200), EvNone);
    EXPECT_EQ(Members(set), (std::vector<ZVEntity*>{BoxTop(), Face(box, {0, -1, 0}), Face(box, {1, 0, 0})}));
    for (ZVEntity* e : Members(set)) EXPECT_EQ(e->GetCurrentHighlightColor(), 66);
}

// Back-up at the first branch returns to the end-face prompt; Cancel at the closing question starts
// again; escape ends the method with the caller's set as it was and nothing left highlighted.
TEST_F(FaceChain, BackUpCancelAndEscapeLeaveTheSetAsItWas) {
    ClickAt(kOnBox);
    Event(EvAccept);
    Event(EvBackup);  // at the branch: back to the end face
    Event(EvAccept);
    Event(EvAccept);  // at the branch: the chain ends with the top alone
    boxes->QueueAnswer(ZVID::Cancel);
    Event(EvEscape);
    zv_ptr_set<ZVEntity> set;
    set.insert(Ptr(Role::LineA));
    EXPECT_EQ(Chain(set, 0x0200), EvEscape);
    EXPECT_EQ(Members(set), std::vector<ZVEntity*>{Entity(Role::LineA)});
    EXPECT_FALSE(BoxTop()->IsHighlighted());
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text(660)});
}
