/*
 * Checks which plane a part has active and what follows from it: the number kept in the part's
 * record, the depth, the update count, the matrices handed out and the axes in the display model.
 * The fixture builds the standard planes and then adds one plane of the part's own, so the active
 * plane can come from either source. CPlaneUpdateCount, read before and after a call, tells
 * whether the call caused an update. Views and display models local to a test are taken off the
 * part before the test ends.
 */
#include "tests/support/ZVInContextFixture.h"
#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVModellingMatrix.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVStandardViews.h"
#include "platform/graphics/ZVGAttributes.h"

class ZVPartDocCPlaneTest : public ZVInContextFixture {
protected:
    void SetUp() override {
        ZVInContextFixture::SetUp();
        ZVStandardViews::Build();
        ZVMatrix m;
        m.Rotate(0.4, ZVCoord(1, 1, 0));
        // Turned and moved, so that a depth applied along the world's Z instead of the plane's
        // own, or a lost origin, changes the matrices compared below.
        m.Translate(3, -2, 7);
        own = a.GetGDoc(false).create<ZVCPlane>(nullptr, "Own", a.GetGDoc(false).create<ZVPlane>(m));
        own->initialize();
        a.GetDatabase()->AddCPlane(own);
        // The tests use 9 as a literal for this plane and 10 for a number the part does not hold,
        // so any other number must stop them here.
        ASSERT_EQ(own->GetNumber(), 9u);
    }
    void TearDown() override {
        ZVStandardViews::Release();
        ZVInContextFixture::TearDown();
    }
    static ZVMatrix PlaneOf(const ZVCPlane* p) {
        ZVMatrix m;
        p->GetPlane()->ToWorld(m);
        return m;
    }
    static void ExpectSameMatrix(const ZVMatrix& got, const ZVMatrix& want) {
        double g[16], w[16];
        got.GetValues(g);
        want.GetValues(w);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(g[i], w[i], kGeomTol) << "element " << i;
    }

    ZVCPlane* own = nullptr;
};

TEST_F(ZVPartDocCPlaneTest, SetByNumberTakesStandardOrOwnPlanesAndResetsTheDepth) {
    struct Case {
        const char* what;
        long number;
        int rc;
        long activeAfter;  // -1 none
        bool depthReset;
    };
    // The cases run in order on one document, and each starts from the plane the last one left:
    // the third finds 9 active already, and the two refused with 29 leave it so. Number 0 asks for
    // no plane, which reads back as -1.
    const Case cases[] = {
        {"a standard plane", 2, 0, 2, true},
        {"the part's own", 9, 0, 9, true},
        {"the active one again changes nothing", 9, 0, 9, false},
        {"a number the part does not hold", 10, 29, 9, false},
        {"a negative number", -1, 29, 9, false},
        {"none", 0, 0, -1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        a.SetDepth(2.5);
        // Counted after SetDepth, so a rise comes from the call being tested.
        const int updates = a.CPlaneUpdateCount();
        EXPECT_EQ(a.SetCPlaneByNumber(k.number), k.rc);
        EXPECT_EQ(a.GetCPlaneNumber(), k.activeAfter);
        EXPECT_EQ(a.Record().activeCPlaneNumber, k.activeAfter);
        EXPECT_EQ(a.GetDepth(), k.depthReset ? 0.0 : 2.5);
        EXPECT_EQ(a.CPlaneUpdateCount(), updates + (k.depthReset ? 1 : 0));
    }
    ASSERT_EQ(a.SetCPlaneByNumber(7), 0);
    EXPECT_EQ(a.GetActiveCPlane(), ZVStandardViews::CPlane(7));
}

TEST_F(ZVPartDocCPlaneTest, SettingThePlaneAlreadyActiveStillResetsTheDepth) {
    a.SetCPlane(own);
    a.SetDepth(3.0);
    const int updates = a.CPlaneUpdateCount();
    // Unlike SetCPlaneByNumber with the active number, this call resets the depth and counts as an
    // update.
    a.SetCPlane(own);
    EXPECT_EQ(a.GetDepth(), 0.0);
    EXPECT_EQ(a.CPlaneUpdateCount(), updates + 1);
}

TEST_F(ZVPartDocCPlaneTest, ADeletedPlaneStopsBeingActiveAndAnOldOneIsNotHeard) {
    ZVCPlane* second = a.GetGDoc(false).create<ZVCPlane>(nullptr, "Second", a.GetGDoc(false).create<ZVPlane>());
    a.GetDatabase()->AddCPlane(second);
    a.SetCPlane(own);
    a.SetCPlane(second);
    // The plane left behind is still hooked (hooks cannot be taken back); deleting it is no news.
    const int updates = a.CPlaneUpdateCount();
    g_forget(own);
    EXPECT_EQ(a.GetActiveCPlane(), second);
    EXPECT_EQ(a.CPlaneUpdateCount(), updates);

    // Forgetting the active plane clears it through its hook and counts as one update.
    g_forget(second);
    EXPECT_EQ(a.GetActiveCPlane(), nullptr);
    EXPECT_EQ(a.GetCPlaneNumber(), -1);
    EXPECT_EQ(a.CPlaneUpdateCount(), updates + 1);

    // A document that has gone is not told about its old plane.
    auto gone = std::make_unique<ZVPartDoc>();
    ZVCPlane* shared = ZVStandardViews::CPlane(3);
    gone->SetCPlane(shared);
    gone.reset();
    // Nothing is compared here: the hook on the old plane 3 must simply not reach the destroyed
    // document.
    ZVStandardViews::Build();  // the old planes are forgotten with their store
}

TEST_F(ZVPartDocCPlaneTest, RestoringFromTheRecordHooksWithoutRedisplay) {
    struct Case {
        const char* what;
        int stored;
        long want;
    };
    // A stored 0 gives plane 1, whereas SetCPlaneByNumber(0) means none; 42 is not held and ends
    // as none.
    const Case cases[] = {{"none", -1, -1}, {"0 reads as Top", 0, 1}, {"own", 9, 9}, {"missing", 42, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        a.Record().activeCPlaneNumber = k.stored;
        const int updates = a.CPlaneUpdateCount();
        a.RestoreCPlaneFromRecord();
        EXPECT_EQ(a.GetCPlaneNumber(), k.want);
        EXPECT_EQ(a.CPlaneUpdateCount(), updates);
    }
    // The loop left 42 in the record, hence the 9. A restored plane must be hooked like one set by
    // SetCPlane, so forgetting it clears the active plane.
    a.Record().activeCPlaneNumber = 9;
    a.RestoreCPlaneFromRecord();
    g_forget(own);
    EXPECT_EQ(a.GetActiveCPlane(), nullptr);
}

TEST_F(ZVPartDocCPlaneTest, MatricesForLayoutNoPlaneAndPlane) {
    ZVMatrix untouched;
    // A translation rather than the identity, so a matrix reset by a failing call would show.
    untouched.Translate(1, 1, 1);
    ZVMatrix m = untouched;
    // No plane and no view: 29, matrix as it was.
    EXPECT_EQ(a.GetActiveCPlaneMatrix(m), 29);
    EXPECT_EQ(a.GetActiveCPlaneDisplayMatrix(m), 29);
    ExpectSameMatrix(m, untouched);

    // No plane: the active view, else the first model view.
    ZVPartView first, second;
    ZVMatrix front, right;
    front.SetStandardView(2);
    right.SetStandardView(5);
    first.SetDisplayMatrix(front);
    second.SetDisplayMatrix(right);
    a.AddView(&first);
    a.AddView(&second);
    ASSERT_EQ(a.GetActiveCPlaneDisplayMatrix(m), 0);
    ExpectSameMatrix(m, front);
    a.SetActiveView(&second);
    ASSERT_EQ(a.GetActiveCPlaneDisplayMatrix(m), 0);
    ExpectSameMatrix(m, right);

    // A plane wins over the view; the depth moves along the plane's own Z.
    a.SetCPlane(own);
    a.SetDepth(2.0);
    // The display matrix leaves the depth out, and GetActiveCPlaneMatrix adds it: 2 along the
    // plane's local Z.
    ASSERT_EQ(a.GetActiveCPlaneDisplayMatrix(m), 0);
    ExpectSameMatrix(m, PlaneOf(own));
    ASSERT_EQ(a.GetActiveCPlaneMatrix(m), 0);
    ZVMatrix deep = PlaneOf(own);
    deep.TranslateLocal(0, 0, 2.0);
    ExpectSameMatrix(m, deep);

    // A layout sheet is always Top, without depth.
    a.SetLayoutMode(true);
    for (bool withDepth : {false, true}) {
        m = untouched;
        ASSERT_EQ(withDepth ? a.GetActiveCPlaneMatrix(m) : a.GetActiveCPlaneDisplayMatrix(m), 0);
        ExpectSameMatrix(m, ZVMatrix());
    }
    a.SetLayoutMode(false);
    // The views are locals, and the part must drop them before they are destroyed.
    a.RemoveView(&first);
    a.RemoveView(&second);
}

TEST_F(ZVPartDocCPlaneTest, InContextThePlaneIsGivenInTheEditedPartsCoordinates) {
    a.SetCPlane(own);
    a.BeginInContextEdit(Chain({refAB}));
    ZVMatrix m;
    ASSERT_EQ(a.GetActiveCPlaneDisplayMatrix(m), 0);
    // Taken back to display space, it is the plane as a holds it.
    a.ActiveToDisplay(m);
    ExpectSameMatrix(m, PlaneOf(own));
    a.EndInContextEdit();
}

TEST_F(ZVPartDocCPlaneTest, TheDisplayModelShowsTheAxesOnlyWithAPlane) {
    HBaseModel model;
    a.SetDisplayModel(&model);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const long corner = model.GetCPlaneCornerKey();
    const long axes = model.GetCPlaneModelKey();
    ASSERT_NE(corner, 0);
    ASSERT_NE(axes, 0);

    // Hidden here means a visibility mask that is set while its value bits are off. Once a plane
    // is active the corner's mask is 0, so nothing overrides its visibility any more.
    a.SetCPlane(nullptr);
    for (const long key : {corner, axes}) {
        const ZVGAttributes* at = db.Attributes(key);
        ASSERT_TRUE(at);
        EXPECT_NE(at->visibility.mask, 0u);
        EXPECT_EQ(at->visibility.value & at->visibility.mask, 0u);
        EXPECT_NE(at->locks.mask, 0u);
    }

    a.SetCPlane(own);
    a.SetDepth(1.5);
    EXPECT_EQ(db.Attributes(corner)->visibility.mask, 0u);
    EXPECT_EQ(db.Attributes(corner)->locks.mask, 0u);
    EXPECT_EQ(db.Attributes(axes)->locks.mask, 0u);

    // Three matrices come from one plane: the plane's own segment gets the depth, the axes do not,
    // and the corner keeps the turn but not the position.
    ZVMatrix deep = PlaneOf(own);
    deep.TranslateLocal(0, 0, 1.5);
    ZVMatrix turned = deep;
    turned.TranslateTo(0, 0, 0);
    ASSERT_TRUE(db.Attributes(model.GetCPlaneKey())->modelling);
    EXPECT_EQ(*db.Attributes(model.GetCPlaneKey())->modelling, ToGraphicsMatrix(deep));
    EXPECT_EQ(*db.Attributes(axes)->modelling, ToGraphicsMatrix(PlaneOf(own)));
    EXPECT_EQ(*db.Attributes(corner)->modelling, ToGraphicsMatrix(turned));
    a.SetDisplayModel(nullptr);
}
