#include "tests/support/ZVInContextFixture.h"
#include "core/ZVMath.h"
#include "entities/drawing/ZVPartView.h"

#include <functional>

class ZVPartDocTransformsTest : public ZVInContextFixture {
protected:
    // The point (2, 1, 1) of c: placed in b at ((2,1,1) - (1,1,1)) * 2 + (0,5,0) = (2,5,0); turned a
    // quarter about Z and moved by 10 along X into a: (5,2,0).
    const ZVCoord inC{2, 1, 1};
    // 25.4 times in millimetres, less the exploded (1, 1, 1), shifted by 5 in y, turned and shifted.
    const ZVCoord inCSeenFromA{-19.4, 49.8, 24.4};
};

TEST_F(ZVPartDocTransformsTest, PointsVectorsAndMatricesFollowTheChainInOneOrder) {
    struct Case {
        const char* what;
        std::vector<ZVPartRef*> chain;
        ZVCoord active;
        ZVCoord display;
        ZVCoord activeVector;
        ZVCoord displayVector;
    };
    const Case cases[] = {
        {"no edit", {}, {1, 2, 3}, {1, 2, 3}, {1, 0, 0}, {1, 0, 0}},
        {"one reference", {refAB}, {1, 2, 3}, {8, 1, 3}, {1, 0, 0}, {0, 1, 0}},
        // The inner reference applies first on the way out: the other order would give
        // (227.6, 54.8, 24.4).
        {"two references", {refAB, refBC}, inC, inCSeenFromA, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZVPartDoc::PartRefChain chain;
        for (ZVPartRef* r : k.chain) chain.emplace_back(r, 2);
        if (!chain.empty()) a.BeginInContextEdit(chain);

        ZVCoord p = k.active;
        a.ActiveToDisplay(p);
        ExpectNear(p, k.display, "point out");
        a.DisplayToActive(p);
        ExpectNear(p, k.active, "point back");

        ZVCoord v = k.activeVector;
        a.VectorActiveToDisplay(v);
        ExpectNear(v, k.displayVector, "vector out");
        a.VectorDisplayToActive(v);
        ExpectNear(v, k.activeVector, "vector back");

        // A matrix carries its origin the way the point goes.
        ZVMatrix m;
        m.Rotate(0.3, ZVCoord(1, 0, 0));
        m.Translate(k.active);
        a.ActiveToDisplay(m);
        ExpectNear(Origin(m), k.display, "matrix out");
        a.DisplayToActive(m);
        ExpectNear(Origin(m), k.active, "matrix back");

        // The world matrix of an entity of the edited part agrees with the point form.
        ZVPartDoc* edited = a.GetDoc(true);
        ZVMatrix placed;
        placed.Translate(k.active);
        auto* e = edited->GetGDoc(false).create<ZVTestPoint>(nullptr);
        e->SetNetMatrix(placed, false);
        ZVMatrix world;
        EXPECT_EQ(a.BuildWorldMatrix(zv_ptr<ZVEntity>(e, 2), nullptr, world), 0);
        ExpectNear(Origin(world), k.display, "world matrix");

        a.EndInContextEdit();
    }
}

TEST_F(ZVPartDocTransformsTest, ALostReferenceEndsTheEditAndLeavesTheArgument) {
    const std::function<void(ZVPartDoc&, ZVCoord&)> conversions[] = {
        [](ZVPartDoc& d, ZVCoord& p) { d.DisplayToActive(p); },
        [](ZVPartDoc& d, ZVCoord& p) { d.ActiveToDisplay(p); },
        [](ZVPartDoc& d, ZVCoord& p) { d.VectorDisplayToActive(p); },
        [](ZVPartDoc& d, ZVCoord& p) { d.VectorActiveToDisplay(p); },
    };
    for (const auto& convert : conversions) {
        MakeRefs();
        a.BeginInContextEdit(Chain({refAB, refBC}));
        g_forget(refAB);
        ZVCoord p(1, 2, 3);
        convert(a, p);
        EXPECT_EQ(p, ZVCoord(1, 2, 3));
        EXPECT_FALSE(a.InContextEditing());
    }
    MakeRefs();
    a.BeginInContextEdit(Chain({refAB, refBC}));
    g_forget(refBC);
    ZVMatrix m;
    m.Translate(1, 2, 3);
    a.ActiveToDisplay(m);
    ExpectNear(Origin(m), ZVCoord(1, 2, 3), "unchanged");
    EXPECT_FALSE(a.InContextEditing());
}

TEST_F(ZVPartDocTransformsTest, ConstructionPlaneConversionsUseTheDepthOnlyWhereNamed) {
    ZVPartView view;
    ZVMatrix front;
    front.SetStandardView(2);
    view.SetDisplayMatrix(front);
    a.AddView(&view);
    a.SetDepth(4.0);

    // The Front plane's Z axis is world -Y (or +Y): its depth moves along Y, never along X or Z.
    ZVCoord origin(0, 0, 0);
    a.CPlaneToWorld(origin);
    EXPECT_NEAR(origin.x(), 0.0, kGeomTol);
    EXPECT_NEAR(std::abs(origin.y()), 4.0, kGeomTol);
    EXPECT_NEAR(origin.z(), 0.0, kGeomTol);
    ZVCoord displayOrigin(0, 0, 0);
    a.CPlaneDisplayToWorld(displayOrigin);
    ExpectNear(displayOrigin, ZVCoord(0, 0, 0), "display origin");

    const ZVCoord p(1, 2, 3);
    for (bool withDepth : {true, false}) {
        SCOPED_TRACE(withDepth ? "with depth" : "display");
        ZVCoord q = p;
        withDepth ? a.WorldToCPlane(q) : a.WorldToCPlaneDisplay(q);
        withDepth ? a.CPlaneToWorld(q) : a.CPlaneDisplayToWorld(q);
        ExpectNear(q, p, "there and back");
        ZVCoord v(0, 0, 1);
        withDepth ? a.VectorCPlaneToWorld(v) : a.VectorCPlaneDisplayToWorld(v);
        EXPECT_NEAR(std::abs(v.y()), 1.0, kGeomTol);  // the plane's normal, whatever the depth
        withDepth ? a.VectorWorldToCPlane(v) : a.VectorWorldToCPlaneDisplay(v);
        ExpectNear(v, ZVCoord(0, 0, 1), "normal there and back");
    }
    a.RemoveView(&view);

    // No plane and no view: the conversions leave points where they are.
    ZVCoord q = p;
    a.WorldToCPlane(q);
    a.CPlaneDisplayToWorld(q);
    ExpectNear(q, p, "there and back");
}

TEST_F(ZVPartDocTransformsTest, Handle2DFlattensOnTheSheetOrOntoThePlane) {
    ZVPartView view;
    ZVMatrix front;
    front.SetStandardView(2);  // Z axis along world Y
    view.SetDisplayMatrix(front);
    a.AddView(&view);
    a.SetActiveView(&view);

    struct Case {
        const char* what;
        bool layout;
        bool constant3D;
        ZVCoord want;
    };
    const Case cases[] = {
        {"layout, 3-D on", true, true, {1, 2, 0}},
        {"layout, 3-D off", true, false, {1, 2, 0}},
        {"model, 3-D on", false, true, {1, 2, 3}},
        {"model, 3-D off", false, false, {1, 0, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        a.SetLayoutMode(k.layout);
        a.Record().constant3D = k.constant3D;
        ZVCoord p(1, 2, 3);
        a.Handle2D(p, false);
        ExpectNear(p, k.want, k.what);
    }
    a.SetLayoutMode(false);
    a.RemoveView(&view);
}

TEST_F(ZVPartDocTransformsTest, Handle2DInContextProjectsOntoThePlaneAsTheEditedPartSeesIt) {
    // The plane follows a Top view of a: z = 0 in a. A point of b is projected so that it lands
    // on a's z = 0 once shown, wherever it lies in b.
    ZVPartView view;
    a.AddView(&view);
    a.SetActiveView(&view);
    a.Record().constant3D = false;
    ZVMatrix tilt;
    tilt.Rotate(std::acos(-1.0) / 2, ZVCoord(1, 0, 0));  // b's Y axis shows as a's Z axis
    ZVPartRef* tilted = a.GetGDoc(false).create<ZVPartRef>(nullptr, tilt);
    levelA->add_entity(tilted);
    ASSERT_TRUE(ZVPartLibrary::Show(*tilted, "/lib/b.zvd"));
    a.BeginInContextEdit(Chain({tilted}));

    for (bool convert : {false, true}) {
        SCOPED_TRACE(convert ? "converted" : "as given");
        ZVCoord p(1, 2, 3);
        a.Handle2D(p, convert);
        ZVCoord shown = p;
        a.ActiveToDisplay(shown);
        EXPECT_NEAR(shown.z(), 0.0, kGeomTol);
        EXPECT_NEAR(p.x(), 1.0, kGeomTol);
    }
    a.EndInContextEdit();
    a.RemoveView(&view);
}

TEST_F(ZVPartDocTransformsTest, UnitConversionTakesTheUnitsOfThePartInContext) {
    // a is in inches; b, edited in context, in millimetres.
    ASSERT_EQ(a.GetDatabase()->SetUnits(ZVMath::kInch), 0);
    ASSERT_EQ(b.GetDatabase()->SetUnits(ZVMath::kMillimetre), 0);
    a.BeginInContextEdit(Chain({refAB}));
    struct Case {
        const char* what;
        bool inContext;
        unsigned char from;
        double value;
        double want;
    };
    const Case cases[] = {
        {"inch into this part", false, ZVMath::kInch, 1.0, 1.0},
        {"inch into the edited part", true, ZVMath::kInch, 1.0, 25.4},
        {"metre into the edited part", true, ZVMath::kMetre, 0.5, 500.0},
        {"custom unit of two inches into the edited part", true, ZVMath::kCustom, 1.0, 50.8},
        {"an angle stays", true, ZVMath::kDegree, 3.0, 3.0},
        {"an unknown code stays", true, 12, 3.0, 3.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        double v = k.value;
        a.UnitConversion(v, k.from, 2.0, k.inContext);
        EXPECT_NEAR(v, k.want, 1e-12);
    }
    a.EndInContextEdit();
}
