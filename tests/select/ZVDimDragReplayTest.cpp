// A dimension's text dragged through the program's own position prompt (the dimension drags of
// the application), recorded while an input script played the user, then undone and replayed by
// the interpreter with the same script: the same part. An escape after dragging leaves the text
// where it was and nothing to undo.
#include "app/commands/ZVDimAnim.h"
#include "core/ZVMath.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/curves/ZVArc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVRadialLoc.h"
#include "entities/text/ZVDimMoves.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVSelectMacroInput.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

class DimDragReplay : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVMLVars::ClearAllVariables(nullptr);
        doc->Record().worldCoordDisplay = true;
        ZVCirDimAnim::RememberedMethod() = 0;
        ZVWinApp::s_nDimAssociativity = 2;  // free dimensions
    }
    void TearDown() override {
        ZVWinApp::s_nDimAssociativity = 0;
        ZVMacroInput::Set(nullptr);
        ZVMLVars::ClearAllVariables(nullptr);
        ZVInputPartFixture::TearDown();
    }
    static ZVDimAttrib Attrib() {
        ZVDimAttrib a;
        a.font = "DejaVu Sans";
        a.precision = 2;
        return a;
    }
    void StartRecording() {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
        ZVWinApp::Recorder()->TogglePause();  // input-recording mode
    }
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::string out, text;
        while (std::getline(in, text))
            if (text.rfind("// ", 0) != 0) out += text + "\n";
        return out;
    }
    void Replay(const std::string& text) {
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText(text, "recorded.zml");
        ASSERT_TRUE(st.ok()) << st.error().message;
        ASSERT_TRUE(!Player() || Player()->Error().empty()) << Player()->Error();
    }
    static ZVCoord Text(const ZVDimension& d) {
        ZVCoord p = d.GetTextPosition();
        d.ToWorld(p);
        return p;
    }
};

TEST_F(DimDragReplay, ADimensionsTextDraggedToAPositionReplaysToTheSamePlace) {
    struct Case {
        const char* name;
        std::function<ZVDimension*()> make;
    } cases[] = {
        {"linear",
         [&] {
             return Add(store().create<ZVLinearDim>(Attrib(), ZVMatrix(), zv_string(), 0, 1.0,
                                                    ZVCoord(5, 3, 0), ZVRefLine({0, 0, 0}, {10, 0, 0})));
         }},
        {"radius",
         [&] {
             return Add(store().create<ZVCircularDim>(Attrib(), ZVMatrix(), 0, 1.0, ZVCoord(5, 3, 0),
                                                      ZVRefArc(ZVCoord(0, 0, 0), 2.0, 0.0, ZVMath::PI),
                                                      ZVCircularDim::kRadius, ZVCoord(), ZVCoord(),
                                                      ZVCoord()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVDimension* d = c.make();
        doc->PurgeUndo(true);
        const ZVCoord before = Text(*d);
        const double value = d->GetMeasuredValue();

        // Dragged about, then escaped: where it was, nothing to undo.
        Play("move active 7 6 0\nmove active 8 7 0\nescape\n");
        EXPECT_EQ(d->Move(before), static_cast<Events>(14));
        EXPECT_EQ(Text(*d), before);
        EXPECT_FALSE(doc->CanUndoRedo(true));

        const std::string script = "move active 7.5 6 0\nmove active 8 6.5 0\nclick active 8 6.5 0\n";
        StartRecording();
        Play(script);
        ASSERT_EQ(d->Move(before), static_cast<Events>(0));
        ASSERT_TRUE(Player()->Error().empty()) << Player()->Error();
        // The text goes where the click put it (a linear dimension's layout may still centre it
        // along its line); the measured value stays.
        const ZVCoord placed = Text(*d);
        EXPECT_DOUBLE_EQ(placed.y(), 6.5);
        EXPECT_NEAR(placed.x(), 8.0, 0.5);
        EXPECT_DOUBLE_EQ(d->GetMeasuredValue(), value);
        const std::string recorded = Recorded();
        EXPECT_NE(recorded.find("GETPOS "), std::string::npos) << recorded;
        EXPECT_NE(recorded.find("SETENTLOC " + std::to_string(d->GetID()) + ", 0, hDimPlace\n"),
                  std::string::npos)
            << recorded;

        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Text(*d), before);
        Play(script);
        Replay(recorded);
        EXPECT_EQ(Text(*d), placed);
        ZVMLVars::ClearAllVariables(nullptr);
    }
}

// A baseline set: a child of aligned texts (style 1) is not moved by itself; a base of staggered
// texts (style 2) hands the drag to its nearest child; without a registered drag nothing moves.
TEST_F(DimDragReplay, ABaselineSetMovesTheTextThatCanMove) {
    ZVLine* base = AddLine({0, 0, 0}, {10, 0, 0});
    ZVLine* far = AddLine({0, 0, 0}, {20, 0, 0});
    const auto end = [&](ZVLine* line, bool first) {
        return store().create<ZVEndEntLoc>(zv_ptr<ZVEntity>(line, 6), first, 1, nullptr, nullptr);
    };
    const auto set = [&](unsigned char style) {
        return Add(store().create<ZVBaseLinearDim>(nullptr, Attrib(), ZVMatrix(), nullptr, end(base, true),
                                                   style, 0, 1.0, 0.0, nullptr));
    };
    ZVBaseLinearDim* aligned = set(1);
    ZVBaseLinearDim* alignedChild = aligned->AddDimension(nullptr, "", "", end(base, false), nullptr);
    ASSERT_NE(alignedChild, nullptr);
    ZVBaseLinearDim* staggered = set(2);
    ZVBaseLinearDim* inner = staggered->AddDimension(nullptr, "", "", end(base, false), nullptr);
    ZVBaseLinearDim* outer = staggered->AddDimension(nullptr, "", "", end(far, false), nullptr);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(staggered->Children().front(), inner);
    doc->PurgeUndo(true);

    const ZVCoord alignedAt = Text(*alignedChild);
    EXPECT_EQ(alignedChild->Move(alignedAt), static_cast<Events>(0));
    EXPECT_EQ(Text(*alignedChild), alignedAt);
    EXPECT_FALSE(doc->CanUndoRedo(true));

    const ZVCoord baseAt = Text(*staggered);
    const ZVCoord outerAt = Text(*outer);
    Play("move active 4 -6 0\nclick active 4 -6 0\n");
    ASSERT_EQ(staggered->Move(baseAt), static_cast<Events>(0));
    ASSERT_TRUE(Player()->Error().empty()) << Player()->Error();
    EXPECT_DOUBLE_EQ(Text(*inner).y(), -6.0);
    // The rest of the set follows its first text to that side; one undo puts it all back.
    const ZVCoord innerBefore = Text(*inner);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(Text(*outer), outerAt);
    EXPECT_EQ(Text(*staggered), baseAt);
    EXPECT_NE(Text(*inner), innerBefore);

    ZVDimMoves* drag = ZVDimMoves::Get();
    ZVDimMoves::Set(nullptr);
    const ZVCoord innerAt = Text(*inner);
    EXPECT_EQ(inner->Move(innerAt), static_cast<Events>(13));
    EXPECT_EQ(Text(*inner), innerAt);
    ZVDimMoves::Set(drag);
}

// A dimension measured along a radius of an arc, its text dragged across the centre: its point
// on the circle goes over to the text's side where the arc reaches there (a full circle), and
// stays where it was where it does not (the upper half arc). The drag is one undo step.
TEST_F(DimDragReplay, ARadiusDimensionsPointOnTheArcFollowsItsTextAcrossTheCentre) {
    struct Case {
        const char* name;
        double sweep;
        ZVCoord after;  // the point on the circle once the text is below the centre
    } cases[] = {
        {"full circle", 2 * ZVMath::PI, ZVCoord(20, -2, 0)},
        {"upper half arc", ZVMath::PI, ZVCoord(20, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVMatrix at;
        at.TranslateTo(ZVCoord(20, 0, 0));
        auto* arc = Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 2.0, 0.0, c.sweep));
        const zv_ptr<ZVArc> onArc(arc, kPtrStandard);
        auto* dim = Add(store().create<ZVLinearDim>(
            nullptr, Attrib(), ZVMatrix(), "", "", store().create<ZVLocation>(ZVCoord(20.5, 4, 0), nullptr, nullptr),
            store().create<ZVRadialLoc>(onArc, true, 0.0, nullptr, nullptr),
            store().create<ZVRadialLoc>(onArc, false, 0.0, nullptr, nullptr), 0, 1.0, 0.0, nullptr, false, 2));
        ASSERT_EQ(dim->AttachToArc(onArc, nullptr, ZVMath::PI0_5), 0);
        doc->PurgeUndo(true);
        const auto pointOnCircle = [&] {
            ZVCoord p;
            EXPECT_EQ(dim->GetLocation(1)->GetCoord(p), ZVLocation::Valid);
            return p;
        };
        ASSERT_LT((pointOnCircle() - ZVCoord(20, 2, 0)).Magnitude(), 1e-9);

        // The last move before the click is still above the centre: the click decides.
        Play("move active 20.5 -3 0\nmove active 20.5 3 0\nclick active 20.5 -4 0\n");
        ASSERT_EQ(dim->Move(Text(*dim)), static_cast<Events>(0));
        ASSERT_TRUE(Player()->Error().empty()) << Player()->Error();
        EXPECT_DOUBLE_EQ(Text(*dim).y(), -4.0);
        EXPECT_LT((pointOnCircle() - c.after).Magnitude(), 1e-9) << pointOnCircle().x() << ", " << pointOnCircle().y();
        EXPECT_NEAR(std::fabs(dim->GetMeasuredValue()), 2.0, 1e-9);
        ZVCoord centre;
        ASSERT_EQ(dim->GetLocation(0)->GetCoord(centre), ZVLocation::Valid);
        EXPECT_LT((centre - ZVCoord(20, 0, 0)).Magnitude(), 1e-9);

        ASSERT_TRUE(doc->Undo());
        EXPECT_LT((pointOnCircle() - ZVCoord(20, 2, 0)).Magnitude(), 1e-9);
        EXPECT_FALSE(doc->CanUndoRedo(true));
        g_forget(dim);
        g_forget(arc);
        doc->PurgeUndo(true);
    }
}

}  // namespace
