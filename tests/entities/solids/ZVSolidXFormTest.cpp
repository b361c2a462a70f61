// Transforms and copies of solids in a part: a turn and shift moves the body's placement, which stays
// the entity matrix, with the edge entities where the body's edges are; a scale, mirror or stretch
// goes into the geometry and keeps the face entities; refused transforms change nothing; a copy is a
// solid of its own with entities bound to its own body; the replay of a move moves the body.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "entities/object/ZVEntityMoves.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/ZVModellerPart.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"

namespace {

using Kind = ZVSubShapeKind;

ZVMatrix Values(const double (&m)[4][4]) {
    return ZVMatrix(m);
}

// The translation stands in the fourth row, so points multiply from the left: (x, y, z) goes to
// (cx - sy + 10, sx + cy + 20, z + 30). The turn is 0.5 radians about z and the determinant is 1,
// so neither size nor handedness changes.
ZVMatrix TurnAndShift() {
    const double c = std::cos(0.5), s = std::sin(0.5);
    const double m[4][4] = {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}};
    return Values(m);
}

// The last argument is element 15 of the matrix. Left at 1 it has no effect; the type 4 cases
// below set it to 0.5 or 0 to try it as a divisor of the 3x3 part.
ZVMatrix Diagonal(double x, double y, double z, double w = 1.0) {
    const double m[4][4] = {{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, w}};
    return Values(m);
}

// The tolerance is absolute and is applied to each of the 16 elements, the same for cosines near 1
// as for shifts of 100.
bool SameValues(const ZVMatrix& a, const ZVMatrix& b, double tolerance = 1e-9) {
    double x[16], y[16];
    a.GetValues(x);
    b.GetValues(y);
    for (int i = 0; i < 16; ++i)
        if (std::abs(x[i] - y[i]) > tolerance) return false;
    return true;
}

class ZVSolidXFormTest : public ZVPartTestFixture {
protected:
    // The base class must run first, since doc and level come from it. The level is made active
    // before a solid is inserted because later tests expect the parent of copies and broken-off
    // pieces to be this level.
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        (void)doc.GetDatabase()->SetActiveLevel(level);
        doc.NoteState(true);
    }
    // The cube fills 0 to 10 on each axis, so its volume is 1000 and its top lies at z = 10; the
    // expected numbers in the tests rest on this. The checks here are EXPECT because gtest's
    // ASSERT macros need a function returning void, so callers assert on the returned pointer
    // themselves.
    ZVSolid* InsertBox() {
        auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 10, 10);
        EXPECT_TRUE(box.ok());
        ZVSolid* solid = doc.InsertBody(*box);
        EXPECT_NE(solid, nullptr);
        return solid;
    }
    // The result is a reference, so a test that compares states before and after an operation
    // first copies the name into a string of its own.
    const std::string& StateName() { return doc.GetSolids().GetPart()->CurrentStateName(); }

    // Every edge entity's world ends are those of its body edge, and every face entity names a face.
    static void ExpectEntitiesOnTheBody(const ZVSolid& solid) {
        // An ASSERT that fails in here leaves only this helper; the calling test goes on with its
        // next line.
        for (ZVEntity* e : solid.GetEdgeEntities()) {
            const ZVModellerShape* edge = solid.GetEdge(e);
            ASSERT_NE(edge, nullptr);
            ZVCoord a, b;
            ASSERT_EQ(e->EndPts(a, b, nullptr), 0);
            const ZVCoord s = *ZVModellerEdgeQuery::StartPoint(*edge), t = *ZVModellerEdgeQuery::EndPoint(*edge);
            // An entity may run the opposite way to its body edge, so both pairings of the ends
            // are measured and the closer one counts. For an edge from 0 to 10 drawn from 10 to 0,
            // the first sum is 20 and the second 0, which passes.
            const double d = std::min((a - s).Magnitude() + (b - t).Magnitude(), (a - t).Magnitude() + (b - s).Magnitude());
            EXPECT_LT(d, 1e-6) << "edge key " << solid.GetEdgeKey(e);
        }
        for (ZVSolidFace* f : solid.GetFaces()) EXPECT_FALSE(f->GetFace().IsNull());
    }
    // Comparing two of these maps checks keys and entity pointers at once: a face that was
    // renumbered, or whose entity was replaced by an equal new one, makes them differ.
    static std::map<int, ZVSolidFace*> FacesByKey(const ZVSolid& solid) {
        std::map<int, ZVSolidFace*> faces;
        for (ZVSolidFace* f : solid.GetFaces()) faces[f->GetKey()] = f;
        return faces;
    }
};

// The body before the move, its face map and its edge list are kept so that the test can show that
// the very same shape and entities are still in use, not merely equal ones.
TEST_F(ZVSolidXFormTest, ATurnAndShiftMovesThePlacementWhichStaysTheEntityMatrix) {
    ZVSolid* solid = InsertBox();
    ASSERT_NE(solid, nullptr);
    const ZVModellerShape box = solid->GetBody();
    const auto faces = FacesByKey(*solid);
    const std::vector<ZVEntity*> edges = solid->GetEdgeEntities();

    ASSERT_EQ(solid->XForm(TurnAndShift(), ZVS::Rigid, nullptr, nullptr), 0);
    doc.NoteState(true);
    EXPECT_EQ(doc.GetSolids().GetDepth(), 0);
    // The placement is held twice, on the body and as the entity matrix. Comparing them with each
    // other and then with the expected values shows that a move updates both.
    EXPECT_TRUE(SameValues(ZVModellerTransform::OwnerTransform(solid->GetBody()), solid->GetMatrix()));
    EXPECT_TRUE(SameValues(solid->GetMatrix(), TurnAndShift()));
    // Taking the placement off again must give the very shape that was inserted. A move that
    // rebuilt the geometry would fail here even if the cube looked the same.
    EXPECT_TRUE(ZVModellerSolidOps::Unplaced(solid->GetBody()).IsSame(box)) << "the geometry is untouched";
    EXPECT_EQ(FacesByKey(*solid), faces);
    EXPECT_EQ(solid->GetEdgeEntities(), edges);
    ExpectEntitiesOnTheBody(*solid);

    // A second move composes with the first.
    ZVMatrix shift;
    shift.Translate(0, 0, 5);
    ASSERT_EQ(solid->XForm(shift, ZVS::Rigid, nullptr, nullptr), 0);
    doc.NoteState(true);
    // The later move multiplies from the right. The combined translation is (10, 20, 35): the
    // shift runs along the axis of the turn, so the turn does not redirect it.
    ZVMatrix both = TurnAndShift();
    both *= shift;
    EXPECT_TRUE(SameValues(ZVModellerTransform::OwnerTransform(solid->GetBody()), both));
    ExpectEntitiesOnTheBody(*solid);
    // Drawn again where it now lies, its edges and facets stay in its own coordinates, which its
    // matrix places.
    ASSERT_EQ(solid->Draw(), 0);
    ExpectEntitiesOnTheBody(*solid);
    // The old facets are cleared first, so the points tested below are ones made while the solid
    // lies at its moved position.
    for (ZVSolidFace* f : solid->GetFaces()) f->ClearFacetData();
    solid->FacetFaces();
    for (ZVSolidFace* f : solid->GetFaces()) {
        ASSERT_FALSE(f->GetFacetPoints().empty());
        // In its own coordinates the cube spans 0 to 10, with 1e-4 allowed for float rounding.
        // Facets in world coordinates would have z from 35 to 45 and fail.
        for (float v : f->GetFacetPoints()) EXPECT_TRUE(v > -1e-4 && v < 10 + 1e-4) << v;
    }
    doc.NoteState(true);

    // Each of the three undos answers one NoteState(true) above, latest first: the facets, the
    // second shift, then the turn. The solid itself stays, back on its first body with an identity
    // matrix.
    ASSERT_TRUE(doc.Undo());  // the facets
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(solid->GetBody().IsSame(box));
    EXPECT_TRUE(solid->GetMatrix().IsIdentity());
    ExpectEntitiesOnTheBody(*solid);
}

// Each case starts from a cube that already has a placement. The expected volume is 1000 times the
// size of the determinant of the effective 3x3 part, so a mirror leaves it at 1000.
TEST_F(ZVSolidXFormTest, TransformsThatAreNoTurnGoIntoTheGeometryAndKeepTheFaceEntities) {
    struct Case {
        const char* name;
        ZVMatrix matrix;
        // The type is a plain int because some cases pass bare numbers; it is cast to the
        // enumeration at the call.
        int type;
        double volume;
    };
    ZVMatrix scaleAway = Diagonal(2, 2, 2);
    scaleAway.Translate(50, 0, 0);
    // Doubling three axes gives 8 x 1000 = 8000 and stretching one by 3 gives 3000. In the type 4
    // case the unit diagonal divided by 0.5 becomes 2, again 8000. The mirror is passed as Rigid
    // on purpose: it must go into the geometry although its type is the one used for plain moves.
    const Case cases[] = {
        {"uniform scale 2", Diagonal(2, 2, 2), ZVS::Scale, 8000},
        {"scale 2 and a shift", scaleAway, ZVS::Scale, 8000},
        {"mirror", Diagonal(-1, 1, 1), ZVS::Rigid, 1000},
        {"stretch (type 2)", Diagonal(3, 1, 1), 2, 3000},
        {"the 3x3 part divided by element 15 (type 4)", Diagonal(1, 1, 1, 0.5), 4, 8000},
        {"a mirror by type 4", Diagonal(1, 1, -1), 4, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVSolid* solid = InsertBox();
        ASSERT_NE(solid, nullptr);
        // With a turn and shift already in place, the identity checks below also prove that the
        // earlier placement has been worked into the geometry along with the new transform, not
        // left on the body or in the matrix.
        ASSERT_EQ(solid->XForm(TurnAndShift(), ZVS::Rigid, nullptr, nullptr), 0) << "placed first";
        const auto faces = FacesByKey(*solid);
        const std::string before = StateName();
        ASSERT_EQ(solid->XForm(c.matrix, static_cast<ZVS::XFormType>(c.type), nullptr, nullptr), 0);
        doc.NoteState(true);
        EXPECT_NE(StateName(), before);
        EXPECT_EQ(doc.GetSolids().GetDepth(), 0);
        // The tolerance is a millionth of the expected volume, so that the larger results are held
        // to the same relative accuracy as the small ones.
        EXPECT_NEAR(ZVModellerSolidOps::Volume(solid->GetBody()), c.volume, 1e-6 * c.volume);
        EXPECT_TRUE(ZVModellerTransform::OwnerTransform(solid->GetBody()).IsIdentity());
        EXPECT_TRUE(solid->GetMatrix().IsIdentity());
        std::size_t kept = 0;
        // The key is read from the entity after the transform, not taken from the map. A face may
        // therefore get a new key, as long as the solid finds the same entity under it.
        for (const auto& [key, face] : faces) kept += solid->GetFaceEntity(face->GetKey()) == face ? 1 : 0;
        EXPECT_EQ(kept, 6u) << "every face entity follows its face";
        ExpectEntitiesOnTheBody(*solid);
    }
}

// The solid is moved before the refusals are tried, so a refusal that reset the matrix to identity
// would be noticed. Body, matrix, state name and depth are all compared, because a transform given
// up halfway could disturb just one of them.
TEST_F(ZVSolidXFormTest, RefusedTransformsChangeNothing) {
    ZVSolid* solid = InsertBox();
    ASSERT_NE(solid, nullptr);
    ASSERT_EQ(solid->XForm(TurnAndShift(), ZVS::Rigid, nullptr, nullptr), 0);
    doc.NoteState(true);
    const ZVModellerShape body = solid->GetBody();
    const ZVMatrix matrix = solid->GetMatrix();
    const std::string state = StateName();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row has one reason for refusal. The wrong types come with a valid scale by 2, so only
    // the type can be at fault; the flat matrices have a zero on the diagonal and hence no
    // inverse; the last has a zero in element 15, which type 4 would divide by.
    const struct {
        const char* name;
        ZVMatrix matrix;
        int type;
    } cases[] = {
        {"type 3", Diagonal(2, 2, 2), 3},   {"type 5", Diagonal(2, 2, 2), 5},
        {"type -1", Diagonal(2, 2, 2), -1}, {"not finite", Diagonal(nan, 1, 1), ZVS::Rigid},
        {"flat", Diagonal(1, 1, 0), ZVS::Scale}, {"flat, type 2", Diagonal(1, 0, 1), 2},
        {"no divisor, type 4", Diagonal(1, 1, 1, 0), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(solid->XForm(c.matrix, static_cast<ZVS::XFormType>(c.type), nullptr, nullptr), 29);
        EXPECT_TRUE(solid->GetBody().IsSame(body));
        EXPECT_TRUE(SameValues(solid->GetMatrix(), matrix));
        EXPECT_EQ(StateName(), state);
        // The depth is checked on the refusal path as well, since an early return has to leave it
        // at 0 just as a finished transform does.
        EXPECT_EQ(doc.GetSolids().GetDepth(), 0);
    }
}

// This is the one test in which matrix and body placement are meant to differ: the matrix carries
// the whole move while the body and the part's state stay as they were.
TEST_F(ZVSolidXFormTest, WhileDraggingOnlyTheMatrixChanges) {
    ZVSolid* solid = InsertBox();
    ASSERT_NE(solid, nullptr);
    const ZVModellerShape body = solid->GetBody();
    const std::string state = StateName();
    // The flag is static and so shared by every solid. It is reset straight after the call and
    // before any check, because leaving it set would change the transforms of the tests that
    // follow.
    ZVSolid::m_bXFormDontNoteState = true;
    const int rc = solid->XForm(TurnAndShift(), ZVS::Rigid, nullptr, nullptr);
    ZVSolid::m_bXFormDontNoteState = false;
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(SameValues(solid->GetMatrix(), TurnAndShift()));
    EXPECT_TRUE(solid->GetBody().IsSame(body));
    EXPECT_EQ(StateName(), state);
}

// MOVEENT replays a move through the same translation the drag ends with.
TEST_F(ZVSolidXFormTest, TheReplayOfAMoveMovesTheBody) {
    ZVSolid* solid = InsertBox();
    ASSERT_NE(solid, nullptr);
    ASSERT_EQ(ZVEntityMoves::Translate(*solid, ZVCoord(5, -5, 2)), 0);
    doc.NoteState(true);
    ZVMatrix shift;
    shift.Translate(5, -5, 2);
    EXPECT_TRUE(SameValues(ZVModellerTransform::OwnerTransform(solid->GetBody()), shift));
    EXPECT_TRUE(SameValues(solid->GetMatrix(), shift));
    ExpectEntitiesOnTheBody(*solid);
    // The whole text is compared, so the order and plain form of the numbers and both line ends
    // are part of what is expected.
    EXPECT_EQ(ZVEntityMoves::Statement(*solid, ZVCoord(5, -5, 2)),
              "MOVEENT " + std::to_string(solid->GetID()) + ", 5, -5, 2\n\n");
}

// The same shift is copied under both types. Even as Scale a pure shift is expected to end up as
// the copy's placement, unlike the real scales tested above.
TEST_F(ZVSolidXFormTest, ACopyIsASolidOfItsOwnBoundToItsOwnBody) {
    for (const int type : {static_cast<int>(ZVS::Rigid), static_cast<int>(ZVS::Scale)}) {
        SCOPED_TRACE(type == ZVS::Rigid ? "type 0: the entities are copied" : "type 1: the entities are made anew");
        ZVSolid* solid = InsertBox();
        ASSERT_NE(solid, nullptr);
        doc.NoteState(true);
        const ZVModellerShape body = solid->GetBody();
        const auto faces = FacesByKey(*solid);
        ZVMatrix shift;
        shift.Translate(0, 0, 100);
        ZVEntity* made = nullptr;
        ASSERT_EQ(solid->XFormCopyEntity(shift, static_cast<ZVS::XFormType>(type), made, nullptr, nullptr), 0);
        doc.NoteState(true);
        auto* copy = ZVSolid::downcast(made);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(doc.GetSolids().GetDepth(), 0);
        EXPECT_TRUE(solid->GetBody().IsSame(body)) << "the original stays";
        EXPECT_EQ(FacesByKey(*solid), faces);
        EXPECT_NE(copy->GetBodySerial(), solid->GetBodySerial());
        EXPECT_EQ(doc.FindSolid(copy->GetBodySerial()), copy);
        EXPECT_EQ(copy->Parent(), level);
        // The original has an identity matrix, so the copy's matrix is the shift alone.
        EXPECT_TRUE(SameValues(copy->GetMatrix(), shift));
        EXPECT_NEAR(ZVModellerSolidOps::Volume(copy->GetBody()), 1000, 1e-6);
        ASSERT_EQ(copy->GetFaces().size(), 6u);
        ASSERT_EQ(copy->GetEdgeEntities().size(), 12u);
        for (ZVSolidFace* f : copy->GetFaces()) {
            EXPECT_EQ(f->GetSolid(), copy);
            // The copy's faces carry the same keys as the original's, and at() would throw if a
            // key were missing. The entities and their IDs must differ, or a lookup by ID could
            // lead to the wrong solid.
            EXPECT_NE(faces.at(f->GetKey()), f);
            EXPECT_NE(f->GetID(), faces.at(f->GetKey())->GetID());
            EXPECT_EQ(doc.GetDatabase()->entity_lookup(f->GetID()), f);
            // The copy's face lies 100 above the original's face of the same key.
            auto a = ZVModellerFaces::PlanarFaceFrame(faces.at(f->GetKey())->GetFace());
            auto b = ZVModellerFaces::PlanarFaceFrame(f->GetFace());
            ASSERT_TRUE(a.ok() && a->has_value() && b.ok() && b->has_value());
            EXPECT_NEAR(((*b)->centroid - (*a)->centroid - ZVCoord(0, 0, 100)).Magnitude(), 0, 1e-9);
        }
        ExpectEntitiesOnTheBody(*copy);

        // One undo takes the copy back out of the part.
        const std::uint64_t serial = copy->GetBodySerial();
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(doc.FindSolid(serial), nullptr);
        EXPECT_EQ(doc.GetSolids().GetPart()->Find(serial), nullptr);
        EXPECT_TRUE(solid->GetBody().IsSame(body));
    }
}

// These solids stand on their own, without being inserted in the document: CalcMatrix is given
// nothing but a body with a placement.
TEST_F(ZVSolidXFormTest, CalcMatrixMakesTheEntityMatrixTheBodysPlacement) {
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 10, 10);
    ASSERT_TRUE(box.ok());
    ZVSolid solid;
    ZVModellerShape placed = *box;
    ASSERT_TRUE(ZVModellerTransform::Apply(placed, TurnAndShift()).ok());
    solid.SetBody(placed);
    // Starting from true makes the later check for false prove that CalcMatrix has written the
    // flag.
    bool reflected = true;
    ASSERT_EQ(solid.CalcMatrix(reflected), 0);
    EXPECT_FALSE(reflected);
    EXPECT_TRUE(SameValues(solid.GetMatrix(), TurnAndShift()));
    EXPECT_TRUE(solid.GetBody().IsSame(placed)) << "a rigid placement stays";
    // Without a body there is no placement to read, and the call returns 29, the code the refused
    // transforms also give.
    ZVSolid empty;
    EXPECT_EQ(empty.CalcMatrix(reflected), 29);
}

// Each solid is brought into its own coordinates by the inverse of its own placement, however the
// solids are placed, checked or drawn in between: a turned cylinder's arcs stay about its own axis.
TEST_F(ZVSolidXFormTest, EachSolidsEdgesAreTakenIntoItsOwnCoordinatesByItsOwnPlacement) {
    // The cylinder has radius 5 and runs from z = 0 to 8 about the z axis; the checks on the arcs
    // at the end use these numbers.
    auto cylinder = ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 5, 8);
    ASSERT_TRUE(cylinder.ok());
    ZVSolid* turned = doc.InsertBody(*cylinder);
    ASSERT_NE(turned, nullptr);
    ZVSolid* other = InsertBox();
    bool identity = false;
    EXPECT_TRUE(turned->GetInverseTransform(identity).IsIdentity());
    EXPECT_TRUE(identity);

    ASSERT_EQ(turned->XForm(TurnAndShift(), ZVS::Rigid, nullptr, nullptr), 0);
    ZVMatrix shift;
    shift.Translate(0, 50, -7);
    ASSERT_EQ(other->XForm(shift, ZVS::Rigid, nullptr, nullptr), 0);
    doc.NoteState(true);
    // The other solid is deliberately handled between moving the first and drawing it. If the
    // inverse were shared between solids, the turned cylinder would now be drawn with the box's
    // shift taken off instead of its own placement.
    bool reflected = true;
    ASSERT_EQ(other->CalcMatrix(reflected), 0);
    ASSERT_EQ(turned->Draw(), 0);
    ASSERT_EQ(other->Draw(), 0);

    for (ZVSolid* solid : {turned, other}) {
        ZVMatrix back = solid->GetInverseTransform(identity);
        EXPECT_FALSE(identity);
        // The inverse times the matrix must give the identity. The shift of (0, 50, -7) and the
        // turn are different enough that a mixed-up pair would not cancel.
        back *= solid->GetMatrix();
        EXPECT_TRUE(SameValues(back, ZVMatrix())) << "the inverse of its own placement";
        ExpectEntitiesOnTheBody(*solid);
    }
    int arcs = 0;
    for (ZVEntity* e : turned->GetEdgeEntities()) {
        // Elements 12 to 14 are the arc's origin. In the cylinder's own coordinates it lies on the
        // axis at z = 0 or 8; with the placement left in, it would be near (10, 20) at a height of
        // 30 or 38.
        double m[16];
        e->GetMatrix().GetValues(m);
        if (std::abs(m[12]) + std::abs(m[13]) > 1e-9) ADD_FAILURE() << "an arc off its own axis";
        EXPECT_TRUE(std::abs(m[14]) < 1e-9 || std::abs(m[14] - 8) < 1e-9) << m[14];
        ++arcs;
    }
    // The loop counts every edge entity, so 2 also says that the cylinder has none besides its two
    // end circles.
    EXPECT_EQ(arcs, 2);
}

// A plane through the middle of a placed 10 mm cube: trimming keeps the picked half, breaking makes a
// solid of the other half with the same attributes; a plane that misses changes nothing.
TEST_F(ZVSolidXFormTest, APlaneTrimsOrBreaksASolidIntoHalves) {
    for (const bool trim : {true, false}) {
        SCOPED_TRACE(trim ? "trim" : "break");
        ZVSolid* solid = InsertBox();
        ASSERT_NE(solid, nullptr);
        ZVMatrix shift;
        // The cube now spans x from 100 to 110, so the picked point (105, 5, 9) lies in it only
        // when the placement is taken into account. Heights are unchanged.
        shift.Translate(100, 0, 0);
        ASSERT_EQ(solid->XForm(shift, ZVS::Rigid, nullptr, nullptr), 0);
        ASSERT_EQ(solid->SetColor(5), 0);
        doc.NoteState(true);
        const ZVModellerShape body = solid->GetBody();
        ZVSolidFace* top = nullptr;
        // The top is found by its centroid at z = 10; the bottom has 0 and the four sides have 5.
        for (ZVSolidFace* f : solid->GetFaces()) {
            auto frame = ZVModellerFaces::PlanarFaceFrame(f->GetFace());
            if (frame.ok() && frame->has_value() && std::abs((*frame)->centroid.z() - 10) < 1e-9) top = f;
        }
        ASSERT_NE(top, nullptr);
        // Cubes from earlier rounds of the loop are still in the database, so the number of solids
        // is compared with this count and not with a fixed one.
        const std::size_t solids = doc.GetDatabase()->solid_list().size();

        // The plane is the xy plane of this matrix, here z = 5. The picked point at z = 9 lies
        // above it, so the upper half of 5 x 10 x 10 = 500 stays with the original solid.
        ZVMatrix middle;
        middle.Translate(0, 0, 5);
        ZVAtomSet<ZVEntity> pieces;
        // The count starts at -1 so that the 0 expected below must have been written by the call.
        int count = -1;
        ASSERT_EQ(solid->TrimBreakPlane(trim, nullptr, middle, ZVCoord(105, 5, 9), pieces, &count), 0);
        doc.NoteState(true);
        EXPECT_EQ(doc.GetSolids().GetDepth(), 0);
        EXPECT_EQ(count, 0);
        EXPECT_NEAR(ZVModellerSolidOps::Volume(solid->GetBody()), 500, 1e-6);
        EXPECT_GT(ZVModellerSolidOps::Centre(solid->GetBody()).z(), 5.0) << "the picked half stays";
        EXPECT_EQ(solid->GetFaceEntity(top->GetKey()), top) << "the top face keeps its entity";
        ExpectEntitiesOnTheBody(*solid);
        ASSERT_EQ(pieces.size(), trim ? 0u : 1u);
        EXPECT_EQ(doc.GetDatabase()->solid_list().size(), solids + pieces.size());
        if (!trim) {
            auto* other = ZVSolid::downcast(pieces.at(0));
            ASSERT_NE(other, nullptr);
            EXPECT_NEAR(ZVModellerSolidOps::Volume(other->GetBody()), 500, 1e-6);
            EXPECT_LT(ZVModellerSolidOps::Centre(other->GetBody()).z(), 5.0);
            // The colour was set on the original before the cut; finding it here shows that the
            // new solid takes over attributes as well as geometry.
            EXPECT_EQ(other->GetColor(), 5);
            EXPECT_EQ(other->Parent(), level);
            EXPECT_EQ(doc.FindSolid(other->GetBodySerial()), other);
            EXPECT_EQ(other->GetFaces().size(), 6u);
        }
        // One undo takes it all back.
        ASSERT_TRUE(doc.Undo());
        EXPECT_TRUE(solid->GetBody().IsSame(body));
        EXPECT_EQ(doc.GetDatabase()->solid_list().size(), solids);

        // A plane above the cube misses it.
        ZVMatrix above;
        above.Translate(0, 0, 50);
        // Earlier messages are cleared so that the single one counted below comes from the missed
        // cut. A miss returns -1, not the 29 of a refusal.
        boxes->Clear();
        EXPECT_EQ(solid->TrimBreakPlane(trim, nullptr, above, ZVCoord(105, 5, 9), pieces, &count), -1);
        EXPECT_TRUE(solid->GetBody().IsSame(body));
        EXPECT_EQ(doc.GetSolids().GetDepth(), 0);
        EXPECT_EQ(boxes->Shown().size(), 1u) << "the user is told";
    }
}

// The box move's prism: a square drawn in the top view becomes a prism through the solid, closed or
// not; a polygon that makes no face is refused with message 4534.
TEST_F(ZVSolidXFormTest, TheBoxMovePrismPassesThroughTheSolidAndBadPolygonsAreRefused) {
    ZVSolid* solid = InsertBox();
    ASSERT_NE(solid, nullptr);
    const ZVMatrix top;  // the view's axes are the world's
    const std::vector<ZVCoord> square = {{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}};
    std::vector<ZVCoord> closed = square;
    closed.push_back(square.front());
    // The cast gives both pointers the same type, without which the braced list could not be
    // deduced.
    for (const std::vector<ZVCoord>* polygon : {&square, static_cast<const std::vector<ZVCoord>*>(&closed)}) {
        ZVModellerShape prism;
        ASSERT_TRUE(solid->CreateBoxMoveBody(top, *polygon, prism));
        // Repeating the first corner at the end must not add a side of zero length: open or
        // closed, the square gives four sides and two ends, with 12 edges.
        EXPECT_EQ(ZVModellerBodyKeys::Count(prism, ZVSubShapeKind::kFace), 6) << "no closing edge of its own";
        EXPECT_EQ(ZVModellerBodyKeys::Count(prism, ZVSubShapeKind::kEdge), 12);
        // It runs through the whole height of the cube.
        auto common = ZVModellerPrimitives::Subtract(solid->GetBody(), prism);
        ASSERT_TRUE(common.ok());
        EXPECT_NEAR(ZVModellerSolidOps::Volume(common->body), 1000 - 36 * 10, 1e-6);
    }
    // The first polygon has only two distinct corners, the second encloses no area, and in the
    // third the diagonals from (0, 0) to (4, 4) and from (4, 0) to (0, 4) cross at (2, 2).
    const struct {
        const char* name;
        std::vector<ZVCoord> polygon;
    } bad[] = {
        {"two corners", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}}},
        {"in one line", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}},
        {"crossing itself", {{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}}},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        boxes->Clear();
        // The output starts as a real body, so the null check below shows that a refusal clears it
        // and does not leave the caller with an old shape.
        ZVModellerShape prism = solid->GetBody();
        EXPECT_FALSE(solid->CreateBoxMoveBody(top, b.polygon, prism));
        EXPECT_TRUE(prism.IsNull());
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(4534));
    }
}

// Seen from the front, a polygon round the cube's top edge catches the top face alone: moved up by
// 5 the cube grows to 1,500 and the top face keeps its entity; a polygon that catches nothing moves
// nothing.
TEST_F(ZVSolidXFormTest, ABoxMoveMovesTheFacesInsideThePolygon) {
    ZVSolid* solid = InsertBox();
    ASSERT_NE(solid, nullptr);
    const ZVModellerShape body = solid->GetBody();
    ZVSolidFace* top = nullptr;
    for (ZVSolidFace* f : solid->GetFaces()) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(f->GetFace());
        if (frame.ok() && frame->has_value() && std::abs((*frame)->centroid.z() - 10) < 1e-9) top = f;
    }
    ASSERT_NE(top, nullptr);
    // The rows are the view's axes in the world: x stays x, the view's y is world z, and the
    // view's z is world -y. A polygon corner (11, 9) thus stands for x = 11, z = 9 at any depth.
    const double m[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
    const ZVMatrix front(m);
    const std::string state = StateName();
    EXPECT_EQ(solid->BoxMove(front, {{20, 20, 0}, {30, 20, 0}, {30, 30, 0}, {20, 30, 0}}, ZVCoord(0, 0, 5)), 29);
    EXPECT_TRUE(solid->GetBody().IsSame(body));
    EXPECT_EQ(StateName(), state);

    // The polygon spans x from -1 to 11 and z from 9 to 11. The top lies wholly inside it; the
    // sides only reach into it, as they go down to z = 0, and stay uncaught. The move is given in
    // world axes: the top rises from 10 to 15.
    ASSERT_EQ(solid->BoxMove(front, {{-1, 9, 0}, {11, 9, 0}, {11, 11, 0}, {-1, 11, 0}}, ZVCoord(0, 0, 5)), 0);
    doc.NoteState(true);
    EXPECT_EQ(doc.GetSolids().GetDepth(), 0);
    EXPECT_NEAR(ZVModellerSolidOps::Volume(solid->GetBody()), 1500, 1e-6);
    ASSERT_EQ(top->GetSolid(), solid);
    auto frame = ZVModellerFaces::PlanarFaceFrame(top->GetFace());
    ASSERT_TRUE(frame.ok() && frame->has_value());
    EXPECT_NEAR((*frame)->centroid.z(), 15, 1e-9) << "the top face's entity is on the moved face";
    EXPECT_EQ(solid->GetFaces().size(), 6u);
    ExpectEntitiesOnTheBody(*solid);
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(solid->GetBody().IsSame(body));
}

// A face a drafting add-on made (a feature's hole, say) belongs to its feature, which alone may move it:
// a box move leaves it where it is and moves only the plain faces caught with it, and a box catching
// feature faces alone changes nothing and says so. Seen from the front, an L-shaped polygon catches the
// top and the right face; moved by (5, 0, 5), a plain top would rise too (2,250), a feature top stays.
TEST_F(ZVSolidXFormTest, ABoxMoveLeavesAFeaturesFacesToTheFeature) {
    const double m[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
    const ZVMatrix front(m);
    // The L is a strip over the top, z from 9 to 12, joined to a strip down the right side, x from
    // 9 to 12. The front and back faces stick out of it and are not caught.
    const std::vector<ZVCoord> topAndRight = {{-1, 9, 0},  {9, 9, 0},   {9, -1, 0},
                                              {12, -1, 0}, {12, 12, 0}, {-1, 12, 0}};
    const std::vector<ZVCoord> topOnly = {{-1, 9, 0}, {11, 9, 0}, {11, 11, 0}, {-1, 11, 0}};
    struct Case {
        bool feature;
        double volume;
    };
    // With both faces moved the block is 15 x 10 x 15 = 2250. With the top held back only the
    // right face moves out, giving 15 x 10 x 10 = 1500.
    for (const Case c : {Case{false, 2250}, Case{true, 1500}}) {
        SCOPED_TRACE(c.feature);
        ZVSolid* solid = InsertBox();
        ASSERT_NE(solid, nullptr);
        doc.NoteState(true);
        ZVSolidFace* top = nullptr;
        for (ZVSolidFace* f : solid->GetFaces()) {
            auto frame = ZVModellerFaces::PlanarFaceFrame(f->GetFace());
            if (frame.ok() && frame->has_value() && std::abs((*frame)->centroid.z() - 10) < 1e-9) top = f;
        }
        ASSERT_NE(top, nullptr);
        // Only the top gets the mark, so the right face stays a plain one that the second box move
        // can still take along.
        top->SetVelmoraEntity(c.feature);
        if (c.feature) {
            const ZVModellerShape body = solid->GetBody();
            const std::string state = StateName();
            // The marked top is the only face caught here, so nothing is left to move: the result
            // is the same 29 as for a polygon that catches no face, with body and state unchanged.
            EXPECT_EQ(solid->BoxMove(front, topOnly, ZVCoord(0, 0, 5)), 29);
            EXPECT_TRUE(solid->GetBody().IsSame(body));
            EXPECT_EQ(StateName(), state);
        }
        ASSERT_EQ(solid->BoxMove(front, topAndRight, ZVCoord(5, 0, 5)), 0);
        doc.NoteState(true);
        EXPECT_NEAR(ZVModellerSolidOps::Volume(solid->GetBody()), c.volume, 1e-6);
        EXPECT_EQ(top->IsVelmoraEntity(), c.feature);
        ExpectEntitiesOnTheBody(*solid);
    }
}

// A line drawn across the top view of the cube cuts it down through its height: the trim keeps the
// picked side, the break also makes a solid of the other; a line beside the cube misses it.
TEST_F(ZVSolidXFormTest, ACurveSweptAlongTheViewTrimsOrBreaksASolid) {
    for (const bool trim : {true, false}) {
        SCOPED_TRACE(trim ? "trim" : "break");
        ZVSolid* solid = InsertBox();
        ASSERT_NE(solid, nullptr);
        doc.NoteState(true);
        const ZVModellerShape body = solid->GetBody();
        const std::size_t solids = doc.GetDatabase()->solid_list().size();
        // The line runs from y = -5 to 15, past the cube on both sides, so that the swept surface
        // cuts right through. Its height of 20 does not matter, because it is swept along the
        // view's z.
        ZVLine* cut = Line(ZVCoord(3, -5, 20), ZVCoord(3, 15, 20));  // above the cube, seen from the top
        const ZVMatrix top;
        ZVAtomSet<ZVEntity> pieces;
        int s1 = 1, s2 = 1;
        double t1 = 0, t2 = 0;
        // The picked point has x = 8, on the far side of the cut at x = 3, so the solid keeps 7 x
        // 10 x 10 = 700 and a break puts the other 300 into pieces.
        ASSERT_EQ(solid->TrimBreak(trim, true, nullptr, top, ZVCoord(8, 5, 0), s1, t1, cut, nullptr, ZVCoord(), s2,
                                   t2, pieces),
                  0);
        doc.NoteState(true);
        EXPECT_EQ(doc.GetSolids().GetDepth(), 0);
        EXPECT_NEAR(ZVModellerSolidOps::Volume(solid->GetBody()), 700, 1e-6) << "the picked side, x from 3 to 10";
        EXPECT_GT(ZVModellerSolidOps::Centre(solid->GetBody()).x(), 3.0);
        ExpectEntitiesOnTheBody(*solid);
        ASSERT_EQ(pieces.size(), trim ? 0u : 1u);
        if (!trim) {
            EXPECT_NEAR(ZVModellerSolidOps::Volume(ZVSolid::downcast(pieces.at(0))->GetBody()), 300, 1e-6);
        }
        EXPECT_EQ(doc.GetDatabase()->solid_list().size(), solids + pieces.size());
        ASSERT_TRUE(doc.Undo());
        EXPECT_TRUE(solid->GetBody().IsSame(body));

        // At x = 30 the swept line passes clear of the cube, which ends at x = 10. The result is
        // the same -1 and single message as for a plane that misses.
        ZVLine* beside = Line(ZVCoord(30, -5, 0), ZVCoord(30, 15, 0));
        boxes->Clear();
        EXPECT_EQ(solid->TrimBreak(trim, true, nullptr, top, ZVCoord(8, 5, 0), s1, t1, beside, nullptr, ZVCoord(), s2,
                                   t2, pieces),
                  -1);
        EXPECT_TRUE(solid->GetBody().IsSame(body));
        EXPECT_EQ(boxes->Shown().size(), 1u);
        EXPECT_EQ(doc.GetSolids().GetDepth(), 0);
    }
}

// A model copy for a drawing shares no modeller data: moving it leaves the solid's body alone.
TEST_F(ZVSolidXFormTest, AModelCopySharesNoBody) {
    ZVSolid* solid = InsertBox();
    ASSERT_NE(solid, nullptr);
    const ZVModellerShape body = solid->GetBody();
    ZVEntity* made = nullptr;
    ASSERT_EQ(solid->ModelizeCopy(TurnAndShift(), ZVS::Rigid, made), 0);
    auto* copy = ZVSolid::downcast(made);
    ASSERT_NE(copy, nullptr);
    // A serial of 0 and a null body mark the copy as having nothing in the modeller; its matrix
    // and its entities are all that it carries.
    EXPECT_EQ(copy->GetBodySerial(), 0u);
    EXPECT_TRUE(copy->GetBody().IsNull());
    EXPECT_TRUE(SameValues(copy->GetMatrix(), TurnAndShift()));
    EXPECT_EQ(copy->GetFaces().size(), 6u) << "its entities come along for the drawing";
    ZVMatrix shift;
    shift.Translate(0, 0, 9);
    (void)copy->XForm(shift, ZVS::Rigid, nullptr, nullptr);
    // The result of moving the copy is ignored on purpose, as it has no body to place. What counts
    // is that neither the body nor the matrix of the original follows.
    EXPECT_TRUE(solid->GetBody().IsSame(body));
    EXPECT_TRUE(solid->GetMatrix().IsIdentity());
}

}  // namespace
