// The drawing-view sheet's rules without a window: the view rows (a part's own view numbered 9
// after the eight standard ones), the rendering's companions, the thread-rendering index, a new
// view from the values, and OK on an existing view's sheet (no view chosen leaves the view and its
// tagged entities alone; a declined view change changes nothing).
#include "dialog/options/ZVInstSheetRules.h"

#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVStandardViews.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

namespace R = ZVInstSheetRules;

// Fixture for the sheet's rules. It loads the text catalog and builds the shared standard views
// that the tests pick by number, and keeps the top level it makes so that a test can ask whether a
// new view displays it.
class InstSheetRules : public EntityDb {
protected:
    // A failed catalog load leaves SetUp at the assertion, before the views are built; googletest
    // then skips the test body but still runs TearDown.
    void SetUp() override {
        EntityDb::SetUp();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        ZVStandardViews::Build();
        model = TopLevel(1, "Model");
    }
    void TearDown() override {
        // The standard views are released while the base fixture's part still exists, the reverse
        // of the order in SetUp.
        ZVStandardViews::Release();
        EntityDb::TearDown();
    }
    ZVLevel* model = nullptr;
};

}  // namespace

// Rows count from 0 and view numbers from 1, so row 1 is view 2 and the part's own view 9 lands in
// row 8.
TEST_F(InstSheetRules, APartsOwnViewFollowsTheEightStandardOnes) {
    ZVMatrix tilted;
    tilted.Rotate(0.3, ZVCoord(1, 0, 0));
    auto* plane = store().create<ZVPlane>(tilted);
    auto* own = store().create<ZVDispView>(nullptr, "Tilted", 9ul, plane);
    db()->add_dispview(own);
    const std::vector<R::ViewRow> rows = R::ViewRows(doc());
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[1].name, "Front");
    EXPECT_EQ(rows[1].number, 2u);
    EXPECT_EQ(rows[8].number, 9u);
    EXPECT_EQ(rows[8].name, "Tilted");
    EXPECT_NE(rows[8].text.find("9"), std::string::npos);
}

TEST_F(InstSheetRules, RenderingFourDisablesTangentLinesOnlyAndNoThreadsShowFirst) {
    struct Case {
        int rendering;
        bool thread, tangent;
    };
    // Renderings 0 and 1 enable neither companion, 2 and 3 enable both, and 4 and 9 keep thread
    // rendering but not tangent lines.
    for (const Case c : {Case{0, false, false}, Case{1, false, false}, Case{2, true, true},
                         Case{3, true, true}, Case{4, true, false}, Case{9, true, false}}) {
        EXPECT_EQ(R::RenderingRule(c.rendering).threadRendering, c.thread) << c.rendering;
        EXPECT_EQ(R::RenderingRule(c.rendering).tangentLines, c.tangent) << c.rendering;
    }
    // The list index is the stored value plus one (0 gives 1, 4 gives 5), except that 255, meaning
    // none, takes index 0.
    EXPECT_EQ(R::ThreadIndexOf(255), 0);
    EXPECT_EQ(R::ThreadIndexOf(0), 1);
    EXPECT_EQ(R::ThreadIndexOf(4), 5);
    ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "V");
    // Setting -1 is accepted as none. It must survive the round trip through the sheet's values:
    // index 0 on reading, 255 after Apply.
    ASSERT_EQ(inst->SetThreadRendering(-1), 0);
    R::Values v = R::ValuesOf(*inst);
    EXPECT_EQ(v.threadIndex, 0);
    ASSERT_TRUE(R::Apply(*inst, v, false));
    EXPECT_EQ(inst->GetThreadRendering(), 255) << "written back as none";
}

TEST_F(InstSheetRules, ANewViewLooksAlongTheChosenViewAtItsScaleAndShowsEveryTopLevel) {
    R::Values v;
    // The values are completed one at a time, so each null result has a single cause: first no
    // view, then a view with scale 0.
    EXPECT_EQ(R::CreateDrawInst(doc(), v), nullptr) << "no view chosen";
    v.view = 2;  // Front
    v.scale = 0;
    EXPECT_EQ(R::CreateDrawInst(doc(), v), nullptr) << "no scale";
    v.scale = 0.5;
    // 450 degrees is one full turn plus 90, so the view must hold a quarter turn, pi / 2.
    v.rotationDegrees = 450;
    // Index 3 is stored as thread rendering 2, the reverse of ThreadIndexOf.
    v.threadIndex = 3;
    ZVDrawInst* inst = R::CreateDrawInst(doc(), v);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->GetName(), "Front");
    EXPECT_NEAR(inst->GetRotation(), std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(inst->GetScale(), 0.5);
    EXPECT_EQ(inst->GetThreadRendering(), 2);
    EXPECT_TRUE(inst->IsLevelDisplayed(model));
    // The model's vertical shows along the view's y, at half size (before the quarter turn).
    ZVMatrix view = inst->GetViewMatrix();
    // VectorMultiply changes the vector in place. A length of 2 along the model's z at scale 0.5
    // must come out as 1 along y; had the matrix included the quarter turn, that length would not
    // lie on y.
    ZVCoord up(0, 0, 2);
    view.VectorMultiply(up);
    EXPECT_NEAR(up.y(), 1.0, 1e-9);
    EXPECT_NEAR(up.x(), 0.0, 1e-9);
}

TEST_F(InstSheetRules, OkWithoutAChosenViewLeavesTheViewAndItsTagsAlone) {
    ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "V");
    inst->Tag(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0)));
    // Copies the numbers out, so the snapshot stays as it was whatever Apply does to the view, and
    // two snapshots compare exactly.
    const auto values = [](const ZVMatrix& m) {
        return std::vector<double>(m.StoredValues().begin(), m.StoredValues().end());
    };
    const std::vector<double> before = values(inst->GetViewMatrix());
    R::Values v = R::ValuesOf(*inst);
    EXPECT_FALSE(v.view);
    v.rendering = 5;
    // With no view chosen, passing false does not stop the other values from being applied, even
    // though an entity is tagged.
    ASSERT_TRUE(R::Apply(*inst, v, false));
    EXPECT_EQ(inst->GetRendering(), 5);
    EXPECT_TRUE(inst->HasTaggedEntities());
    EXPECT_EQ(values(inst->GetViewMatrix()), before);

    // Choosing a view on a sheet with tagged entities needs consent. Without it Apply refuses as a
    // whole, so the rendering stays 5 and does not become 4.
    v.view = 2;
    v.rendering = 4;
    EXPECT_FALSE(R::Apply(*inst, v, false)) << "the user keeps the tagged entities";
    EXPECT_EQ(inst->GetRendering(), 5) << "nothing applied";
    EXPECT_TRUE(inst->HasTaggedEntities());
    // The same values go through once the last argument is true, and the tags are dropped.
    ASSERT_TRUE(R::Apply(*inst, v, true));
    EXPECT_FALSE(inst->HasTaggedEntities());
    EXPECT_EQ(inst->GetRendering(), 4);
}
