// The local-operation functions as a user runs them, answered by an input script in a view of the
// small input part: what a function leaves in a recording when the user escapes it.
#include "tests/select/ZVInputPartFixture.h"

#include "entities/solids/ZVSolid.h"
#include "macro/ZVMLInterpreter.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "solids/ZVLocalOps.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double kScriptPi = std::numbers::pi;
// A 12 x 12 x 10 plate below the part's curves, z from -14 to -4, with a radius-3 hole along the
// z axis; the view looks down on its top face.
constexpr double kScriptPlate = 12.0 * 12.0 * 10.0;

class LocalOpsScript : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVLocalOps::Install();
        auto plate = ZVModellerPrimitives::Box({-6, -6, -14}, 12, 12, 10);
        auto drill = ZVModellerPrimitives::Cylinder({0, 0, -15}, {0, 0, 1}, 3, 12);
        ASSERT_TRUE(plate.ok() && drill.ok());
        auto holed = ZVModellerPrimitives::Subtract(*plate, *drill);
        ASSERT_TRUE(holed.ok());
        solid = store().create<ZVSolid>(nullptr);
        solid->SetBody(holed->body);
        ASSERT_EQ(solid->CreateFaces(), 0);
        Add(solid);
        doc->AddSolid(solid);
    }
    void TearDown() override {
        ZVLocalOps::Uninstall();
        ZVInputPartFixture::TearDown();
    }
    double Volume() const { return ZVModellerSolidOps::Volume(solid->GetBody(true)); }

    ZVSolid* solid = nullptr;
};

}  // namespace

// The face picks narrow the mask to faces for their own length only: a recording of a function
// the user escaped holds nothing, so its replay leaves the user's mask alone.
TEST_F(LocalOpsScript, AFunctionEscapedAfterItsFacePickRecordsNothingAndChangesNothing) {
    struct Case {
        const char* name;
        int (*run)();
        const char* script;
    };
    const Case cases[] = {
        {"HoleDemo at the radius", &ZVLocalOps::HoleDemo, "click active 4 -4 -4\nescape\n"},
        {"ShellDemo at the thickness", &ZVLocalOps::ShellDemo, "click active 4 -4 -4\naccept\nescape\n"},
        {"PruneDemo at the faces", &ZVLocalOps::PruneDemo, "click active 4 -4 -4\nescape\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRecording();
        Play(c.script);
        (void)c.run();
        EXPECT_EQ(Recorded(), "");
        EXPECT_NEAR(Volume(), kScriptPlate - kScriptPi * 9 * 10, 1e-6);
        EXPECT_EQ(doc->GetSolids().GetDepth(), 0);
    }
}

// A hole picked in the view and given its new radius at the prompt: the solid changes, the recording
// holds the one LOCALOP line, and that recording, replayed after an undo, changes it the same way.
TEST_F(LocalOpsScript, AHolePickedAndTypedReplaysFromItsRecording) {
    // A plate of the part's own, beside the fixture's, its faces numbered as a part's are.
    auto plate = ZVModellerPrimitives::Box({24, -6, -14}, 12, 12, 10);
    auto drill = ZVModellerPrimitives::Cylinder({30, 0, -15}, {0, 0, 1}, 3, 12);
    ASSERT_TRUE(plate.ok() && drill.ok());
    auto holed = ZVModellerPrimitives::Subtract(*plate, *drill);
    ASSERT_TRUE(holed.ok());
    ZVSolid* own = doc->InsertBody(holed->body);
    ASSERT_NE(own, nullptr);
    doc->PurgeUndo(true);
    const auto Volume = [own] { return ZVModellerSolidOps::Volume(own->GetBody(true)); };
    StartRecording();
    Play("click active 33 0 -4\ntype 0 2\naccept\n");
    EXPECT_EQ(ZVLocalOps::HoleDemo(), 0);
    const std::string recorded = Recorded();
    const double twoMm = kScriptPlate - kScriptPi * 4 * 10;
    EXPECT_NEAR(Volume(), twoMm, 1e-6);
    EXPECT_EQ(recorded.rfind("LOCALOP \"HoleDemo\", 2, ", 0), 0u) << recorded;
    ASSERT_TRUE(doc->Undo());
    EXPECT_NEAR(Volume(), kScriptPlate - kScriptPi * 9 * 10, 1e-6);
    ZVMLInterpreter replay(*doc);
    const ZVStatus st = replay.RunText(recorded, "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_NEAR(Volume(), twoMm, 1e-6);
}
