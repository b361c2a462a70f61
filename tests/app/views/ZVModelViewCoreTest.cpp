// A model viewport without its window: standard and saved display views, the camera's rotation as
// a matrix, the six turns with their macro lines, the grid that follows the camera only without
// an active construction plane, and the display-view menu.
#include "tests/app/ZVModelViewFixture.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "display/ZVModellingMatrix.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "services/ZVLanguageCatalog.h"

#include <cmath>

namespace {

// The products are taken in double, so squaring and summing distances such as 40 adds no float
// rounding to checks that allow only 1e-4.
double Distance(const ZVGPoint& a, const ZVGPoint& b) {
    const ZVGPoint d = a - b;
    return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
}

// Compares all sixteen elements, not just the rotation. A tolerance of 0 demands equal values and
// is passed where both matrices should hold the same numbers; checks against a float camera pass
// 2e-6.
void ExpectMatrixNear(const ZVMatrix& got, const ZVMatrix& want, double tol, const std::string& what) {
    double g[16], w[16];
    got.GetValues(g);
    want.GetValues(w);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(g[i], w[i], tol) << what << " element " << i;
}

// Each test starts with the viewport on view 1, the eye 40 above the target (1, 2, 0). The target
// lies off the origin so that a turn about the origin instead of the target would show up in the
// eye's position.
class ModelView : public ZVModelViewFixture {
protected:
    void SetUp() override {
        ZVModelViewFixture::SetUp();
        vp = std::make_unique<ZVTestViewport>(&doc, model.get());
        ZVGCamera c;
        c.position = {1, 2, 40};
        c.target = {1, 2, 0};
        c.fieldWidth = c.fieldHeight = 12;
        SetCamera(*vp, c);
        // Comes after SetCamera because a standard view keeps the target and distance it finds:
        // this is how the 40 used throughout the tests gets into view 1.
        ASSERT_EQ(vp->SetDisplayView(1, false), 0);
    }
    void TearDown() override {
        // The viewport was given plain pointers to the fixture's document and model, so it goes
        // before the base class takes those down.
        vp.reset();
        ZVModelViewFixture::TearDown();
    }
    // A display view saved in the part, seen along the given matrix.
    ZVDispView* SaveView(const ZVMatrix& m) {
        // The view and its plane are created in the part's store, and the caller gets a plain
        // pointer it must not delete. Once added to the database, the first saved view gets number
        // 9, after the eight standard ones.
        auto* view = store().create<ZVDispView>(nullptr, "Mine", store().create<ZVPlane>(m));
        view->initialize();
        doc.GetDatabase()->AddDispView(view);
        return view;
    }
    std::unique_ptr<ZVTestViewport> vp;
};

TEST_F(ModelView, EachStandardViewTurnsTheCameraIntoItsOwnMatrixKeepingTargetAndDistance) {
    // The camera is not reset between views, so each one starts from where the last left it; a
    // target or distance that drifted a little each time would add up here.
    for (unsigned n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(vp->SetDisplayView(n, true), 0);
        EXPECT_EQ(vp->GetViewNumber(), n);
        EXPECT_EQ(vp->GetDispView(), ZVStandardViews::DispView(n));
        ZVMatrix want, got;
        ZVStandardViews::DispView(n)->GetPlane()->ToWorld(want);
        vp->GetHoopsDisplayMatrix(got);
        ExpectMatrixNear(got, want, 2e-6, "camera");
        vp->GetDisplayMatrix(got);
        ExpectMatrixNear(got, want, 0, "display matrix");
        const ZVGCamera c = Camera(*vp);
        EXPECT_EQ(c.target, ZVGPoint(1, 2, 0));
        EXPECT_NEAR(Distance(c.position, c.target), 40.0, 1e-4);
        EXPECT_EQ(vp->fits, 0) << "a standard view never refits";
    }
}

TEST_F(ModelView, TheRotationOfTheCameraHasExactZerosWhereTheCameraIsAlmostAxial) {
    struct Case {
        ZVGPoint position, up;
        double rows[3][3];
    };
    // The expected rows are right, up and the direction from target to eye. In the second case the
    // eye at -y gives the third row (0, -1, 0), up is (0, 0, 1), and their cross product gives (1,
    // 0, 0). The third case has an up vector of length 2, which must come out as length 1.
    const Case cases[] = {
        {{1e-7f, 3e-6f, 5}, {1e-7f, 1, -2e-6f}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{0, -7, 9e-6f}, {-4e-6f, 0, 1}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
        {{3, 0, 0}, {0, 0, 2}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
    };
    for (const Case& k : cases) {
        ZVGCamera c;
        c.position = k.position;
        c.target = {0, 0, 0};
        c.up = k.up;
        SetCamera(*vp, c);
        ZVMatrix m;
        vp->GetHoopsDisplayMatrix(m);
        double v[4][4];
        m.GetValues(v);
        // Compared exactly, not within a tolerance: the stray 1e-7 to 9e-6 in the cameras must be
        // gone from the matrix, and the remaining elements must be exactly 1 or -1.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) EXPECT_EQ(v[r][col], k.rows[r][col]) << r << "," << col;
    }
}

TEST_F(ModelView, TheSixTurnsMoveTheEyeTheirWayRecordTheirLineAndLeaveTheNumberedView) {
    struct Case {
        void (ZVModelViewCore::*command)();
        const char* line;
        int axis;     // 0 eye x, 1 eye y, 2 up x
        int sign;
    };
    const Case cases[] = {
        {&ZVModelViewCore::OnViewRotateUp, "ROTATEUP 10\n", 1, +1},
        {&ZVModelViewCore::OnViewRotateDown, "ROTATEDOWN 10\n", 1, -1},
        {&ZVModelViewCore::OnViewRotateLeft, "ROTATELEFT 10\n", 0, +1},
        {&ZVModelViewCore::OnViewRotateRight, "ROTATERIGHT 10\n", 0, -1},
        {&ZVModelViewCore::OnViewRotateClock, "ROTATECW 10\n", 2, -1},
        {&ZVModelViewCore::OnViewRotateCntClock, "ROTATECCW 10\n", 2, +1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        // Back to view 1 before each command, or the turns would add up, and before recording
        // starts, so that the text holds the turn's line alone.
        ASSERT_EQ(vp->SetDisplayView(1, false), 0);
        StartRecording();
        (vp.get()->*k.command)();
        EXPECT_EQ(Recorded(), std::string(k.line) + "\n");
        const ZVGCamera c = Camera(*vp);
        // The eye is measured from the target (1, 2, 0). A turn of 10 degrees at distance 40 moves
        // it sideways by 40 * sin(10°), about 6.95; a turn about the line of sight leaves the eye
        // alone and tips the unit up vector by sin(10°), about 0.17.
        const double value = k.axis == 0 ? c.position.x - 1 : k.axis == 1 ? c.position.y - 2 : c.up.x;
        const double want = k.axis == 2 ? std::sin(10 * M_PI / 180) : 40 * std::sin(10 * M_PI / 180);
        EXPECT_NEAR(value, k.sign * want, 1e-4);
        EXPECT_NEAR(Distance(c.position, c.target), 40.0, 1e-4);
        EXPECT_EQ(vp->GetViewNumber(), 0u);
        EXPECT_TRUE(vp->ShowsTemporaryView());
        EXPECT_EQ(vp->GetDispView(), nullptr);
        // The camera-following view holds the camera's rotation.
        ZVMatrix shown, camera;
        vp->GetDisplayMatrix(shown);
        vp->GetHoopsDisplayMatrix(camera);
        ExpectMatrixNear(shown, camera, 0, "temporary view");
    }
}

TEST_F(ModelView, ThirtySixTurnsComeBackAndTopFromTheMenuRestoresTheView) {
    for (int i = 0; i < 36; ++i) vp->OnViewRotateLeft();
    // Nine turns of 10 degrees bring the eye down level with the target, at right angles to where
    // it began, and the next nine take it back. The tolerance of 1e-3 leaves room for rounding
    // gathered over all 54 turns.
    for (int i = 0; i < 9; ++i) vp->OnViewRotateUp();
    for (int i = 0; i < 9; ++i) vp->OnViewRotateDown();
    ZVGCamera c = Camera(*vp);
    EXPECT_NEAR(c.position.x, 1, 1e-3);
    EXPECT_NEAR(c.position.y, 2, 1e-3);
    EXPECT_NEAR(c.position.z, 40, 1e-3);
    EXPECT_NEAR(c.up.y, 1, 1e-5);
    // Leaves the numbered view first, so that choosing view 1 has a turned camera to put right.
    vp->OnViewRotateUp();
    StartRecording();
    vp->OnDispViewChosen(1);
    EXPECT_EQ(Recorded(), "SET DISPVIEW, 1\n\n");
    c = Camera(*vp);
    EXPECT_EQ(c.target, ZVGPoint(1, 2, 0));
    EXPECT_NEAR(c.position.x, 1, 1e-5);
    EXPECT_NEAR(c.position.y, 2, 1e-5);
    EXPECT_NEAR(c.position.z, 40, 1e-4);
    EXPECT_EQ(vp->GetViewNumber(), 1u);
    StartRecording();
    vp->OnDispViewChosen(0);  // the menu left without a choice
    EXPECT_EQ(Recorded(), "");
}

TEST_F(ModelView, OnlyASavedViewRefitsAndNumbersWithoutAViewChangeNothing) {
    ZVMatrix m;
    m.Rotate(0.3, 0.2, 0.1);
    ZVDispView* saved = SaveView(m);
    ASSERT_EQ(saved->GetNumber(), 9u);
    const ZVGCamera before = Camera(*vp);
    // 10 is the first number past the saved view. The 29 returned is an error code and not the
    // number handed back: 0 and 4000 get it too.
    for (unsigned bad : {0u, 10u, 29u, 4000u}) {
        EXPECT_EQ(vp->SetDisplayView(bad, true), 29) << bad;
        EXPECT_EQ(vp->GetViewNumber(), 1u);
        EXPECT_EQ(Camera(*vp), before);
    }
    // The fit count tells the cases apart: view 1 leaves it at 0, the change to view 9 raises it
    // to 1, and asking for view 9 again leaves it at 1.
    EXPECT_EQ(vp->SetDisplayView(1, true), 0);
    EXPECT_EQ(vp->fits, 0);
    EXPECT_EQ(vp->SetDisplayView(9, true), 0);
    EXPECT_EQ(vp->fits, 1);
    EXPECT_EQ(vp->SetDisplayView(9, true), 0) << "the view shown already";
    EXPECT_EQ(vp->fits, 1);
    EXPECT_EQ(vp->GetDispView(), saved);
    ZVMatrix got;
    vp->GetHoopsDisplayMatrix(got);
    ExpectMatrixNear(got, m, 2e-6, "saved view");
    // The menu lists the standard views, then the saved one.
    host.texts = std::make_unique<ZVLanguageCatalog>();
    ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG));
    const auto items = vp->DispViewMenuItems();
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0].first, 1u);
    EXPECT_EQ(items[0].second, "1  Top");
    EXPECT_EQ(items[8].first, 9u);
    EXPECT_EQ(items[8].second, "9  Mine");
    // A change of the saved view is shown at once.
    ZVMatrix turned;
    turned.Rotate(-0.5, 0.0, 0.0);
    saved->SetPlane(store().create<ZVPlane>(turned));
    // Nothing is called on the viewport between the commit and reading its camera, so the new
    // plane has to reach it through the document's change alone.
    store().commit();
    vp->GetHoopsDisplayMatrix(got);
    ExpectMatrixNear(got, turned, 2e-6, "changed saved view");
}

TEST_F(ModelView, TheGridFollowsTheCameraOnlyWithoutAnActiveConstructionPlane) {
    const long grid = model->GetGridKey();
    ASSERT_NE(grid, 0);
    const int before = doc.GetDisplayUpdates().grid;
    vp->OnViewRotateUp();
    ZVMatrix camera;
    vp->GetHoopsDisplayMatrix(camera);
    const auto* a = gdb().Attributes(grid);
    ASSERT_TRUE(a && a->modelling);
    // The grid's matrix must equal the camera's after the same conversion, with no tolerance.
    EXPECT_EQ(a->modelling->RowMajor(), ToGraphicsMatrix(camera).RowMajor());
    EXPECT_GT(doc.GetDisplayUpdates().grid, before);

    // The plane is made active before the grid's matrix and update count are noted, so whatever
    // the activation does to them is not mistaken for an effect of the turns.
    ASSERT_EQ(doc.SetCPlaneByNumber(2), 0);
    const auto kept = gdb().Attributes(grid)->modelling;
    const int counted = doc.GetDisplayUpdates().grid;
    vp->OnViewRotateLeft();
    vp->OnViewRotateClock();
    EXPECT_EQ(gdb().Attributes(grid)->modelling, kept);
    EXPECT_EQ(doc.GetDisplayUpdates().grid, counted);
}

TEST_F(ModelView, PointsAndDirectionsGoThroughTheDisplayPlaneWithoutItsOrigin) {
    ASSERT_EQ(vp->SetDisplayView(2, false), 0);  // Front: x right, z up, the eye at -y
    ZVCoord p(1, 2, 3);
    // In the Front view the plane's x, y and z run along world x, z and -y, so (1, 2, 3) becomes
    // (1, -3, 2). The camera's target (1, 2, 0) adds nothing to it.
    vp->ToWorld(p);
    EXPECT_NEAR(p.x(), 1, 1e-12);
    EXPECT_NEAR(p.y(), -3, 1e-12);
    EXPECT_NEAR(p.z(), 2, 1e-12);
    vp->FromWorld(p);
    EXPECT_NEAR(p.y(), 2, 1e-12);
    ZVCoord d(0, 0, 1);
    vp->VectorToWorld(d);
    EXPECT_NEAR(d.y(), -1, 1e-12);
}

}  // namespace

// A viewport may outlive its part (the part closes, the window goes once the event is handled) and
// the frame's input record outlives every view: neither may reach what has gone.
TEST_F(ModelView, AViewportOutlivesItsPartAndTheInputRecordOutlivesTheViewport) {
    // Declared first so that it is destroyed last; the part and the viewport are held by pointers
    // so that the test can end them in the order it needs.
    ZVHeadlessFrame frame;
    auto part = std::make_unique<ZVPartDoc>();
    ZVMatrix m;
    m.Rotate(0.3, 0.2, 0.1);
    auto* saved = part->GetGDoc().create<ZVDispView>(nullptr, "Theirs", part->GetGDoc().create<ZVPlane>(m));
    saved->initialize();
    part->GetDatabase()->AddDispView(saved);
    part->GetGDoc().commit();
    // The model is the fixture's and not the part's, so only the document and its saved view
    // vanish from under this viewport.
    auto other = std::make_unique<ZVTestViewport>(part.get(), model.get());
    ASSERT_EQ(other->SetDisplayView(saved->GetNumber(), false), 0);
    frame.Core().SetLastWorldPick(other.get(), ZVCoord(1, 2, 0));
    ASSERT_EQ(frame.Core().GetLastView(), other.get());

    part.reset();
    EXPECT_EQ(other->GetDocument(), nullptr);
    other.reset();  // its saved view went with the part: the viewport lets it be
    EXPECT_EQ(frame.Core().GetLastView(), nullptr);
    // Starts out as a default coordinate, so the check below shows that the pick is still filled
    // in although the view returned is null.
    ZVCoord at;
    EXPECT_EQ(frame.Core().GetLastWorldPick(at), nullptr);
    EXPECT_EQ(at, ZVCoord(1, 2, 0)) << "the input itself stays";
}
