// The solids page's model: moving the units converts the lengths shown at once (not the modeller
// tolerances), a refinement change re-facets and nothing else does, and a refused value leaves the
// part as it was.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVSolidsFilePropertiesModel.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerPrimitives.h"

#include "tests/app/DesignFileFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Tests the model behind the solids page, which copies a part's settings into its own fields with
// Load, lets them be edited and writes them back with Apply. Until Apply the part stays as it was,
// and a refused Apply must leave it so. Some tests put a counter in place of the re-faceting to
// see whether it is asked for; others let it run, on an empty part or on a real cylinder. The last
// one carries the settings through a saved file.
class ZVSolidsFilePropertiesModelTest : public DesignFileTest {};

// Stands in for the model's re-faceting and counts the calls, reporting success. The function
// keeps a pointer to this object, so the counter must live as long as the model may call Apply.
struct Counted {
    int refines = 0;
    void Hook(ZVSolidsFilePropertiesModel& model) {
        model.refine = [this](ZVPartDoc&) {
            ++refines;
            return true;
        };
    }
};
}  // namespace

TEST_F(ZVSolidsFilePropertiesModelTest, MovingTheUnitsConvertsTheFourLengthsByTheRoundedTable) {
    ZVPartDoc doc;
    ASSERT_EQ(doc.Set(147, 0), 0);  // inch
    ZVSolidsFilePropertiesModel model(doc);
    model.Load();
    model.surfaceDev = 0.5;
    model.limitEdge = true;
    model.maxEdge = 2.0;
    model.planeSize = 4.0;
    model.vectorSize = 8.0;
    model.splineTolerance = 0.001;
    model.coincident = 1e-6;
    model.normalDev = 15.0;

    // The part is already in units 0 and there are no units 7; both are refused, and the lengths
    // checked below have not been converted by either call.
    EXPECT_FALSE(model.ChangeUnits(0));
    EXPECT_FALSE(model.ChangeUnits(7));
    ASSERT_TRUE(model.ChangeUnits(1));  // mm
    // The factor is 25 and not 25.4: 0.5 inch becomes 12.5 mm and 2.0 becomes 50.0. Going back
    // divides by the same 25, so the round trip below ends at the starting values.
    EXPECT_DOUBLE_EQ(model.surfaceDev, 12.5);
    EXPECT_DOUBLE_EQ(model.maxEdge, 50.0);
    EXPECT_DOUBLE_EQ(model.planeSize, 100.0);
    EXPECT_DOUBLE_EQ(model.vectorSize, 200.0);
    EXPECT_DOUBLE_EQ(model.splineTolerance, 0.001);
    EXPECT_DOUBLE_EQ(model.coincident, 1e-6);
    EXPECT_DOUBLE_EQ(model.normalDev, 15.0);
    ASSERT_TRUE(model.ChangeUnits(0));
    EXPECT_DOUBLE_EQ(model.surfaceDev, 0.5);
    EXPECT_DOUBLE_EQ(model.maxEdge, 2.0);

    // Nothing reached the part before Apply.
    int stored = -1;
    ASSERT_EQ(doc.Get(147, stored), 0);
    EXPECT_EQ(stored, 0);
    // The model was put back to inches above, so it is moved to mm once more to give Apply a
    // change to store.
    ASSERT_TRUE(model.ChangeUnits(1));
    ASSERT_TRUE(model.Apply());
    ASSERT_EQ(doc.Get(147, stored), 0);
    EXPECT_EQ(stored, 1);
    EXPECT_DOUBLE_EQ(doc.GetSurfaceDev(), 12.5);
    EXPECT_DOUBLE_EQ(doc.GetSolids(false).GetTolerances().maxEdgeLength, 50.0);
    double plane = 0, vector = 0;
    ASSERT_EQ(doc.Get(117, plane), 0);
    ASSERT_EQ(doc.Get(151, vector), 0);
    EXPECT_DOUBLE_EQ(plane, 100.0);
    EXPECT_DOUBLE_EQ(vector, 200.0);
}

TEST_F(ZVSolidsFilePropertiesModelTest, OnlyARefinementChangeRefacetsAndAnUncheckedLimitStoresZero) {
    struct Case {
        const char* what;
        // A stored edge length of 0 means that there is no limit.
        double storedEdge;
        bool limit;
        double edge;
        double normal;  // 0: leave as stored
        double expectEdge;
        int expectRefines;
    };
    // A refinement counts as changed by what would be stored, not by what was typed. In the second
    // row 3.0 stands in the field, but the limit is off, so 0 is stored over 0 and nothing is
    // faceted again.
    const Case cases[] = {
        {"unchecking a set limit", 5.0, false, 5.0, 0, 0.0, 1},
        {"unchecked over no limit", 0.0, false, 3.0, 0, 0.0, 0},
        {"checking a limit", 0.0, true, 3.0, 0, 3.0, 1},
        {"same limit", 5.0, true, 5.0, 0, 5.0, 0},
        {"normal deviation alone", 0.0, false, 0.0, 20.0, 0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPartDoc doc;
        doc.GetSolids(false).GetTolerances().maxEdgeLength = c.storedEdge;
        ZVSolidsFilePropertiesModel model(doc);
        Counted counted;
        counted.Hook(model);
        model.Load();
        // Load derives the check box from the stored length, and the edge field can be edited only
        // while the box is set.
        EXPECT_EQ(model.limitEdge, c.storedEdge != 0.0);
        EXPECT_EQ(model.IsEnabled(ZVSolidsFilePropertiesModel::kEdgeLimit), c.storedEdge != 0.0);
        model.limitEdge = c.limit;
        model.maxEdge = c.edge;
        if (c.normal != 0) model.normalDev = c.normal;
        ASSERT_TRUE(model.Apply());
        EXPECT_DOUBLE_EQ(doc.GetSolids(false).GetTolerances().maxEdgeLength, c.expectEdge);
        EXPECT_EQ(counted.refines, c.expectRefines);
    }
}

TEST_F(ZVSolidsFilePropertiesModelTest, ARefusedValueLeavesThePartAsItWas) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*spoil)(ZVSolidsFilePropertiesModel&);
    };
    const Case cases[] = {
        {"unknown units", [](ZVSolidsFilePropertiesModel& m) { m.units = 7; }},
        {"zero spline tolerance", [](ZVSolidsFilePropertiesModel& m) { m.splineTolerance = 0; }},
        {"negative coincident distance", [](ZVSolidsFilePropertiesModel& m) { m.coincident = -1e-6; }},
        {"non-finite deviation", [](ZVSolidsFilePropertiesModel& m) { m.surfaceDev = std::nan(""); }},
        {"a set limit of zero",
         [](ZVSolidsFilePropertiesModel& m) {
             m.limitEdge = true;
             m.maxEdge = 0;
         }},
        {"zero display size", [](ZVSolidsFilePropertiesModel& m) { m.vectorSize = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPartDoc doc;
        ZVSolidsFilePropertiesModel model(doc);
        Counted counted;
        counted.Hook(model);
        model.Load();
        const ZVPartSolids::Tolerances before = doc.GetSolids(false).GetTolerances();
        const double devBefore = doc.GetSurfaceDev();
        int unitsBefore = -1;
        ASSERT_EQ(doc.Get(147, unitsBefore), 0);
        // Makes two acceptable changes before the bad one, so an Apply that stored values as it
        // checked them would leave one of these behind. The units have to differ from the current
        // ones, or ChangeUnits would refuse.
        model.ChangeUnits(unitsBefore == 0 ? 1 : 0);
        model.normalDev = before.normalDev + 1;
        // Comes last, because ChangeUnits converts lengths and sets the units, and would otherwise
        // overwrite or rescale the bad value.
        c.spoil(model);
        EXPECT_FALSE(model.Apply());
        int units = -1;
        ASSERT_EQ(doc.Get(147, units), 0);
        EXPECT_EQ(units, unitsBefore);
        EXPECT_DOUBLE_EQ(doc.GetSolids(false).GetTolerances().normalDev, before.normalDev);
        EXPECT_DOUBLE_EQ(doc.GetSolids(false).GetTolerances().spline, before.spline);
        EXPECT_DOUBLE_EQ(doc.GetSurfaceDev(), devBefore);
        EXPECT_EQ(counted.refines, 0);
    }
}

// Without the hook the part's own re-faceting runs in one named modeller state.
TEST_F(ZVSolidsFilePropertiesModelTest, ARefinementChangeEndsANamedModellerState) {
    ZVPartDoc doc;
    ZVSolidsFilePropertiesModel model(doc);
    model.Load();
    model.normalDev += 5;
    ASSERT_TRUE(model.Apply());
    // rfind with position 0 looks only at the start, so the state's name may go on after
    // kRefineState.
    EXPECT_EQ(doc.GetSolids(false).GetAcisStateName().rfind(ZVSolidsFilePropertiesModel::kRefineState, 0), 0u)
        << doc.GetSolids(false).GetAcisStateName();
}

// Through a real solid: a finer surface deviation facets the cylinder's faceted faces again, more
// finely, and a face that had no facets gets them too.
TEST_F(ZVSolidsFilePropertiesModelTest, AFinerDeviationRefacetsTheFacetedFacesOfARealSolid) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("Solids", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    ZVPartDoc& doc = **part;
    auto cylinder = ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 5, 10);
    ASSERT_TRUE(cylinder.ok());
    ZVSolid* solid = doc.InsertBody(*cylinder);
    ASSERT_NE(solid, nullptr);
    const std::vector<ZVSolidFace*> faces = solid->GetFaces();
    // A cylinder has its side and two end faces.
    ASSERT_GE(faces.size(), 3u);
    ZVSolidFace* unfaceted = nullptr;
    std::size_t before = 0;
    for (ZVSolidFace* face : faces) {
        // Drops facets the face may already have, so the counts start from a known state.
        face->ClearFacetData();
        if (!unfaceted && face->GetFacetPoints().empty()) {
            unfaceted = face;  // one face is left without facets
            continue;
        }
        (void)face->Facet(doc.GetFacetParams());
        before += face->GetFacetPoints().size();
    }
    // With no facets at the start, the comparisons after Apply and Undo would prove little.
    ASSERT_GT(before, 0u);
    // Closes the setup as a state of its own, so the single Undo below takes back what Apply did
    // and not the insertion or the first faceting.
    doc.NoteState(true);

    ZVSolidsFilePropertiesModel model(doc);
    model.Load();
    model.surfaceDev = doc.GetSurfaceDev() / 20.0;
    ASSERT_TRUE(model.Apply());
    std::size_t after = 0;
    // The face that began without facets is left out of the sum; its new points would raise the
    // total even if the other faces had not become finer.
    for (ZVSolidFace* face : faces)
        if (face != unfaceted) after += face->GetFacetPoints().size();
    EXPECT_GT(after, before) << "the faceted faces were faceted again, more finely";
    EXPECT_FALSE(unfaceted->NeedsToBeFacetted()) << "every face is faceted with the new refinement";
    ASSERT_TRUE(doc.Undo());
    std::size_t undone = 0;
    for (ZVSolidFace* face : faces)
        if (face != unfaceted) undone += face->GetFacetPoints().size();
    EXPECT_EQ(undone, before) << "undo brings the old facets back";
    // Undo restores the bare face too: it has to be without facets again, not left with those
    // Apply gave it.
    EXPECT_TRUE(unfaceted->NeedsToBeFacetted());
}

// What the page applies is what the file keeps: saved and opened again, the part has the tolerances
// and refinement it was given, and its solids are faceted with them.
TEST_F(ZVSolidsFilePropertiesModelTest, AppliedTolerancesAreSavedAndComeBackWithThePart) {
    const std::string path = Path("tolerances.zvd");
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("Solids", ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(part.ok());
        ZVSolidsFilePropertiesModel model(**part);
        model.Load();
        model.splineTolerance = 0.002;
        model.coincident = 2e-6;
        model.surfaceDev = 0.5;
        model.normalDev = 30.0;
        // Needed for the length on the next line to be kept, since an unchecked limit is stored as
        // 0.
        model.limitEdge = true;
        model.maxEdge = 4.0;
        ASSERT_TRUE(model.Apply());
        ASSERT_TRUE(file->SaveAs(path).ok());
    }
    auto file = OpenFile(path);
    ASSERT_TRUE(file);
    auto part = file->OnOpenPart("Solids");
    ASSERT_TRUE(part.ok()) << part.error().message;
    ZVSolidsFilePropertiesModel model(**part);
    model.Load();
    // Compared exactly, not within a tolerance: the file has to give back the same doubles.
    EXPECT_EQ(model.splineTolerance, 0.002);
    EXPECT_EQ(model.coincident, 2e-6);
    EXPECT_EQ(model.surfaceDev, 0.5);
    EXPECT_EQ(model.normalDev, 30.0);
    EXPECT_TRUE(model.limitEdge);
    EXPECT_EQ(model.maxEdge, 4.0);
    // The facet parameters are asked for separately, because they are what the solids are faceted
    // with; values shown on the page alone would not prove that they are used.
    const ZVModellerMeshParams facets = (*part)->GetFacetParams();
    EXPECT_EQ(facets.surfaceDeviation, 0.5);
    EXPECT_EQ(facets.normalDeviation, 30.0);
    EXPECT_EQ(facets.maxEdgeLength, 4.0);
}
