// The text drag (ZVText::Move through ZVTextAnim): which point the pick takes (the text or a
// leader's tip), the buttons offered, adding and removing a leader, re-stacking, the remembered
// position method, and that an escape leaves the text as it was. A scripted position prompt plays
// the user: it feeds its drag to the animation and answers with a position or an ending event.
#include "app/commands/ZVTextAnim.h"

#include "app/frame/ZVInputEvent.h"
#include "display/ZVDisplayDB.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/document/ZVPartDocInput.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVTextMoves.h"
#include "platform/graphics/ZVGAttributes.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

struct Answer {
    int result = 1;             // 1-9 a position, 10 and 11 the menu buttons, 13-17 ending events
    std::vector<ZVCoord> drag;  // cursor positions fed to the animation first
    ZVCoord point;              // the position given
};

// The location form of the position prompt and the entity prompt, from lists.
class ScriptedInput final : public ZVPartDocInput {
public:
    // Taken from the front, one for each position prompt. When none is left the prompt answers 14,
    // so a drag that asks more often than scripted ends instead of waiting.
    std::deque<Answer> answers;
    // A null at the front is not removed, so later entity prompts escape as well.
    std::deque<ZVEntity*> picks;  // GetOneEntity answers; null: escape
    // What the code under test passed to a prompt. The entity prompt has no method or button mask
    // to record and leaves both 0.
    struct Asked {
        std::string prompt;
        int method;
        unsigned long mask;
    };
    std::vector<Asked> asked;

    // Plays one position prompt: records the request, runs the scripted drag through the
    // animation, then gives the answer. The drag comes first, so a test can tell the last dragged
    // point from the point finally given.
    Events GetPos(ZVPartDoc& doc, const char* prompt, int& method, g_ptr<ZVLocation>& loc, const char*,
                  ZVAnim* anim, int, const std::vector<ZVCoord>*, int, ZVPartView**, unsigned long mask,
                  const char*, bool) override {
        // Recorded before method is overwritten below, so the tests see the method the caller
        // offered and not the one answered.
        asked.push_back({prompt ? prompt : "", method, mask});
        if (answers.empty()) return static_cast<Events>(14);
        const Answer a = answers.front();
        answers.pop_front();
        if (anim) {
            // The updates must lie between begin and end, and end comes before the answer is
            // returned, so the caller acts on the result with the drag already closed.
            anim->SmartPosBegin(&doc);
            for (const ZVCoord& p : a.drag) anim->SmartPosUpdate(EvMouseMove, p);
            anim->SmartPosEnd();
        }
        // Only a position fills in loc and method. Buttons and ending events leave both as the
        // caller passed them.
        if (a.result >= 1 && a.result <= 9) {
            loc = doc.GetGDoc().create<ZVLocation>(a.point, nullptr, nullptr);
            method = a.result;
        }
        return static_cast<Events>(a.result);
    }
    Events GetOneEntity(ZVPartDoc&, const char* prompt, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                        unsigned long, int*, double*, ZVPartView**, ZVCoord*, const char*, ZVAnim*,
                        std::string*, zv_ptr_set<ZVEntity>*, const char*, unsigned long) override {
        asked.push_back({prompt ? prompt : "", 0, 0});
        inst = nullptr;
        if (picks.empty() || !picks.front()) return static_cast<Events>(14);
        entity = zv_ptr<ZVEntity>(zv_ptr_base(picks.front(), 6));
        picks.pop_front();
        // 0 reports a successful pick; entity then holds the scripted one, and inst is null
        // because no instance is played.
        return static_cast<Events>(0);
    }
    Events GetPos(ZVPartDoc&, const char*, int&, ZVCoord&, const char*, ZVAnim*, int,
                  const std::vector<ZVCoord>*, int, ZVPartView**, unsigned long, const char*, bool) override {
        return No();
    }
    Events GetPosMethod(ZVPartDoc&, const char*, int, g_ptr<ZVLocation>&, ZVPartView**, bool,
                        ZVAnim*) override {
        return No();
    }
    Events GetPosMethod(ZVPartDoc&, const char*, int, ZVCoord&, ZVPartView**, bool, ZVAnim*) override {
        return No();
    }
    Events GetPosDetail(ZVPartDoc&, const char*, int&, g_ptr<ZVLocation>&, const char*, const char*,
                        ZVAnim*) override {
        return No();
    }
    Events GetPosAssociated(ZVPartDoc&, const char*, g_ptr<ZVLocation>&, bool, const char*,
                            ZVAnim*) override {
        return No();
    }
    Events GetTwoEntities(ZVPartDoc&, bool, const char*, const char*, const char*, zv_ptr<ZVEntity>&,
                          ZVDrawInst*&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*, double*, int*,
                          double*, ZVPartView**, ZVCoord*, const char*, const char*, ZVAnim*) override {
        return No();
    }
    Events GetPolygon(ZVPartDoc&, const char*, std::vector<ZVCoord>&, ZVPartView**) override { return No(); }
    Events GetWindow(ZVPartDoc&, const char*, const char*, const char*, unsigned long, int,
                     std::vector<ZVCoord>&, ZVPartView**) override {
        return No();
    }
    Events HatchSelection(ZVPartDoc&, zv_ptr_set<ZVEntity>&) override { return No(); }
    int FindEnt(ZVPartDoc&, ZVPartView*, const ZVCoord&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*,
                double*, zv_ptr_set<ZVEntity>*) override {
        return 54;
    }

private:
    // Answer of the prompts that these tests do not script. 29 lies outside the results listed at
    // Answer, so a call that ends up here cannot pass for a position, a button or an ending event.
    static Events No() { return static_cast<Events>(29); }
};

// Puts the scripted prompt in place of the document input for the length of a test. The input, the
// remembered method and the text moves are static state shared between tests, so SetUp and
// TearDown must set and clear them in pairs.
class ZVTextAnimTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        saved_ = ZVPartDocInput::Get();
        ZVPartDocInput::Set(&input);
        ZVTextAnim::Install();
        // The method outlives a single drag by design, so without this reset the method kept by
        // one test would reach the first prompt of the next.
        ZVTextAnim::RememberedMethod() = 0;
        doc.PurgeUndo(true);
    }
    void TearDown() override {
        // input is a member of the fixture, so the static pointer must be put back before the
        // fixture goes, or it would dangle.
        ZVPartDocInput::Set(saved_);
        ZVTextMoves::Set(nullptr);
        ZVPartTestFixture::TearDown();
    }
    // A circle balloon at (10, 10) with one elbow leader a location: tips at (4, 4), (4, 10), (4, 16).
    ZVBalloon* ThreeLeaders() {
        ZVMatrix at;
        at.Translate(ZVCoord(10, 10, 0));
        ZVTextAttrib a;
        a.height = 1.0;
        auto* b = Add(store().create<ZVBalloon>(nullptr, a, at, nullptr, 0, 4, 2.0, zv_string("7"),
                                                zv_string(), nullptr));
        for (int k = 0; k < 3; ++k)
            b->SetLocation(k, store().create<ZVLocation>(ZVCoord(4, 4 + 6 * k, 0), nullptr, nullptr));
        // Drops the steps that built the balloon, so that one Undo in a test takes back the move
        // and nothing earlier.
        doc.PurgeUndo(true);
        return b;
    }
    // Leader tips are kept in the balloon's own frame. Turning them into world coordinates lets a
    // test compare them before and after the balloon itself has moved.
    static std::vector<ZVCoord> WorldTips(const ZVBalloon& b) {
        std::vector<ZVCoord> out;
        for (const ZVLeader& l : b.GetLeaders()) {
            ZVCoord p = l.GetTip();
            b.ToWorld(p);
            out.push_back(p);
        }
        return out;
    }
    // Where the entity's own zero point lies in the world, which is the point that moving a text
    // sets.
    static ZVCoord Origin(const ZVEntity& e) {
        ZVCoord p(0, 0, 0);
        e.ToWorld(p);
        return p;
    }

    ScriptedInput input;

private:
    ZVPartDocInput* saved_ = nullptr;
};

TEST_F(ZVTextAnimTest, ThePickChoosesTheTextOrALeadersTipAndTheButtonsFollow) {
    ZVBalloon* b = ThreeLeaders();
    // Both picks lie about 0.22 from their target, the tip at (4, 10) and the balloon's origin at
    // (10, 10), so the nearer one decides and not an exact hit.
    struct Case {
        const char* name;
        ZVCoord pick;
        std::string prompt;
        // One bit for each button, the lowest for button 1: 2047 is 2^11 - 1 for buttons 1 to 11,
        // and 1023 is 2^10 - 1, the same without button 11.
        unsigned long mask;
    } cases[] = {
        {"near the second tip: that tip, buttons 1 to 11", {4.2, 10.1, 0}, ZVWinApp::LoadString(10578), 2047},
        {"on the text: the text, no buttons", {10.2, 9.9, 0}, ZVWinApp::LoadString(10538), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.asked.clear();
        // Escaping at the first prompt leaves the balloon unchanged for the next case.
        input.answers = {{14, {}, {}}};
        EXPECT_EQ(b->Move(c.pick), static_cast<Events>(14));
        ASSERT_EQ(input.asked.size(), 1u);
        EXPECT_EQ(input.asked[0].prompt, c.prompt);
        EXPECT_EQ(input.asked[0].mask, c.mask);
    }
    // One leader left: buttons 1 to 10 only (no leader to remove but this one).
    b->RemoveLeader(2);
    // The higher index goes first, so index 1 still names the tip at (4, 10). What remains is the
    // tip at (4, 4), which the pick below finds.
    b->RemoveLeader(1);
    input.asked.clear();
    input.answers = {{14, {}, {}}};
    (void)b->Move(ZVCoord(4.1, 4.1, 0));
    ASSERT_EQ(input.asked.size(), 1u);
    EXPECT_EQ(input.asked[0].mask, 1023u);
}

TEST_F(ZVTextAnimTest, ButtonElevenRemovesThePickedLeaderInOneStep) {
    ZVBalloon* b = ThreeLeaders();
    input.answers = {{11, {}, {}}};
    // The removal completes the command without a position, so Move returns 13, neither the
    // button's 11 nor the 0 of a placed point.
    EXPECT_EQ(b->Move(ZVCoord(4.2, 10.1, 0)), static_cast<Events>(13));
    EXPECT_EQ(WorldTips(*b), (std::vector<ZVCoord>{{4, 4, 0}, {4, 16, 0}}));
    // A single step brings the leader back, and at its old place between the other two.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(WorldTips(*b), (std::vector<ZVCoord>{{4, 4, 0}, {4, 10, 0}, {4, 16, 0}}));
}

TEST_F(ZVTextAnimTest, ButtonTenAndAPositionAddALeader) {
    ZVBalloon* b = ThreeLeaders();
    // The first drag pulls the picked tip to (5, 5) before button 10 is pressed, and that must not
    // stick: the tip is expected at (4, 10) again. The second prompt drags the new leader to (1,
    // 2) but answers (1, 1), and the answer counts.
    input.answers = {{10, {{5, 5, 0}}, {}}, {2, {{1, 2, 0}}, {1, 1, 0}}};
    EXPECT_EQ(b->Move(ZVCoord(4.2, 10.1, 0)), static_cast<Events>(0));
    ASSERT_EQ(input.asked.size(), 2u);
    EXPECT_EQ(input.asked[1].prompt, ZVWinApp::LoadString(10578));
    EXPECT_EQ(WorldTips(*b), (std::vector<ZVCoord>{{4, 4, 0}, {4, 10, 0}, {4, 16, 0}, {1, 1, 0}}));
    // Adding the leader and placing its tip are one step, so this returns to three leaders and not
    // to a fourth one left unplaced.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(b->GetNumLeaders(), 3u);
}

TEST_F(ZVTextAnimTest, AMovedTipOrTextTakesThePositionAndEscapeLeavesItAsItWas) {
    ZVBalloon* b = ThreeLeaders();
    // The last dragged point (2, 8) differs from the answer (2, 7), so a tip left where the drag
    // ended would be noticed.
    input.answers = {{2, {{3, 9, 0}, {2, 8, 0}}, {2, 7, 0}}};
    EXPECT_EQ(b->Move(ZVCoord(4.2, 10.1, 0)), static_cast<Events>(0));
    EXPECT_EQ(WorldTips(*b), (std::vector<ZVCoord>{{4, 4, 0}, {2, 7, 0}, {4, 16, 0}}));

    // The text itself: its origin goes to the position, the tips stay.
    input.answers = {{2, {{12, 12, 0}}, {20, 30, 0}}};
    EXPECT_EQ(b->Move(ZVCoord(10, 10, 0)), static_cast<Events>(0));
    EXPECT_EQ(Origin(*b), ZVCoord(20, 30, 0));
    // The tips stay in the world, so they must shift in the balloon's own frame: the first goes
    // from (-6, -6) to (-16, -26) as the origin moves from (10, 10) to (20, 30).
    EXPECT_EQ(WorldTips(*b), (std::vector<ZVCoord>{{4, 4, 0}, {2, 7, 0}, {4, 16, 0}}));

    // Dragged about, then escaped: nothing changed, and nothing to undo for it.
    const std::vector<ZVCoord> tips = WorldTips(*b);
    // Each ending event is tried twice, first on the text at its new place and then on the first
    // leader's tip, since the two are dragged and restored differently.
    for (const int end : {13, 14, 15}) {
        SCOPED_TRACE(end);
        input.answers = {{end, {{0, 0, 0}, {-5, 3, 0}}, {}}};
        EXPECT_EQ(b->Move(ZVCoord(20, 30, 0)), static_cast<Events>(end));
        EXPECT_EQ(Origin(*b), ZVCoord(20, 30, 0));
        EXPECT_EQ(WorldTips(*b), tips);
        input.answers = {{end, {{0, 0, 0}}, {}}};
        EXPECT_EQ(b->Move(ZVCoord(4.2, 4.1, 0)), static_cast<Events>(end));
        EXPECT_EQ(WorldTips(*b), tips);
    }
    // Reaches past the six abandoned drags to the move of the text. Had one of them recorded a
    // step, this would undo that step and leave the origin at (20, 30).
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Origin(*b), ZVCoord(10, 10, 0));
}

TEST_F(ZVTextAnimTest, ATextWithoutLeadersAlwaysMovesItselfAndARelativeMethodIsNotKept) {
    ZVNoteAttrib a;
    auto* note = Add(store().create<ZVNote>(nullptr, a, ZVMatrix(), zv_string("N"), nullptr, nullptr));
    input.answers = {{7, {}, {3, 4, 0}}};
    // The pick is far from the note at (0, 0), but with no leader tip to choose instead, the
    // distance does not matter.
    EXPECT_EQ(note->Move(ZVCoord(50, 50, 0)), static_cast<Events>(0));
    EXPECT_EQ(Origin(*note), ZVCoord(3, 4, 0));
    EXPECT_EQ(input.asked.back().prompt, ZVWinApp::LoadString(10538));
    // The method is stored as it was used; it becomes 0 only when the next prompt is offered,
    // which the last check sees.
    EXPECT_EQ(ZVTextAnim::RememberedMethod(), 7);
    input.answers = {{14, {}, {}}};
    (void)note->Move(ZVCoord(3, 4, 0));
    EXPECT_EQ(input.asked.back().method, 0) << "the relative polar method starts over";
}

TEST_F(ZVTextAnimTest, AStackedBalloonRestacksOnAPickedTextAndRefusesAnythingElse) {
    ZVMatrix at;
    at.Translate(ZVCoord(10, 10, 0));
    ZVTextAttrib a;
    auto* host = Add(
        store().create<ZVBalloon>(nullptr, a, at, nullptr, 0, 0, 2.0, zv_string("1"), zv_string(), nullptr));
    auto* other = Add(store().create<ZVBalloon>(nullptr, a, ZVMatrix(), nullptr, 0, 0, 2.0, zv_string("2"),
                                                zv_string(), nullptr));
    auto* b = Add(store().create<ZVBalloon>(nullptr, a, ZVMatrix(), nullptr, 0, 3, 2.0, zv_string("3"),
                                            zv_string(), nullptr));
    // From here the balloon's place follows from what it is stacked on. It was created with an
    // identity matrix, yet its origin becomes (12, 10), 2 to the right of the base point on the
    // host.
    b->SetStackingAlign(2);
    (void)b->SetBaseLoc(store().create<ZVEntityLoc>(ZVCoord(10, 10, 0), E(host), nullptr, nullptr));
    // Comes after the stacking, so the Undo at the end takes back the new stacking alone and
    // returns the balloon to host.
    doc.PurgeUndo(true);
    const ZVCoord before = Origin(*b);
    EXPECT_EQ(before, ZVCoord(12, 10, 0));

    ZVLine* line = Line({0, 0, 0}, {1, 0, 0});
    // A line is no text to stack on, so the move ends with 13 and the balloon stays. Moving a
    // stacked text asks for an entity and not for a position, which is why picks is filled and
    // answers is not.
    input.picks = {line};
    EXPECT_EQ(b->Move(before), static_cast<Events>(13));
    EXPECT_EQ(Origin(*b), before);
    EXPECT_EQ(input.asked.back().prompt, ZVWinApp::LoadString(10537));

    input.picks = {other};
    EXPECT_EQ(b->Move(before), static_cast<Events>(0));
    // The new base must be a location tied to the picked entity, not just a point at the same
    // place, so both its type and its entity are checked.
    auto* on = ZVEntityLoc::downcast(b->GetBaseLoc());
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->GetEntity().get(), other);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Origin(*b), before);
}

TEST_F(ZVTextAnimTest, OverAnotherTextTheDraggedTextStacksAgainstIt) {
    ZVMatrix at;
    at.Translate(ZVCoord(10, 10, 0));
    ZVTextAttrib a;
    auto* host = Add(store().create<ZVBalloon>(nullptr, a, at, nullptr, 6, 0, 2.0, zv_string("1"), zv_string(),
                                               nullptr));
    auto* b = Add(store().create<ZVBalloon>(nullptr, a, ZVMatrix(), nullptr, 0, 3, 2.0, zv_string("2"), zv_string(),
                                            nullptr));
    // Driven directly, without Move or the scripted prompt, so the test can choose the entity
    // under the cursor for each event.
    ZVTextAnim anim(nullptr, 0, true, false);
    anim.SetData(b, 0);
    EXPECT_EQ(anim.GetText(), b);
    // Left of the host's box (it is 5 wide and 2 high about (10, 10)): stacked on its left side.
    anim.OnEvent(EvMouseMove, ZVCoord(6, 10.2, 0), E(host), nullptr, 0, 0.0);
    auto* on = ZVEntityLoc::downcast(b->GetBaseLoc());
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->GetEntity().get(), host);
    // The box runs from 7.5 to 12.5 in x and from 9 to 11 in y. The cursor at x = 6 is 1.5 beyond
    // the left edge, while y = 10.2 is within the height, so the left side is chosen, which is
    // alignment 4.
    EXPECT_EQ(b->GetStackingAlign(), 4);
    // Not over a text: nothing changes.
    anim.OnEvent(EvMouseMove, ZVCoord(0, 0, 0), zv_ptr<ZVEntity>(), nullptr, 0, 0.0);
    // The same location object as before: leaving the host neither drops the stacking nor builds
    // it anew.
    EXPECT_EQ(b->GetBaseLoc(), on);
}

TEST_F(ZVTextAnimTest, WhileSeekingAStackingTargetTheDragShowsOnlyOverAText) {
    ZVTextAttrib a;
    ZVMatrix at;
    at.Translate(ZVCoord(10, 10, 0));
    auto* host = Add(
        store().create<ZVBalloon>(nullptr, a, at, nullptr, 6, 0, 2.0, zv_string("1"), zv_string(), nullptr));
    auto* b = Add(store().create<ZVBalloon>(nullptr, a, ZVMatrix(), nullptr, 0, 3, 2.0, zv_string("2"),
                                            zv_string(), nullptr));
    ZVTextAnim anim(nullptr, 0, true, false);
    anim.SetData(b, 0);
    // The lambda below looks up the display attributes by this key, so the drag must already have
    // a segment before the first event.
    ASSERT_NE(anim.GetKey(), 0);
    // Hidden means that the segment sets the geometry visibility itself and sets all of it off.
    // Without a setting of its own the drag counts as shown. The lock must agree with that in both
    // states, so showing the drag again also has to release it.
    auto shown = [&] {
        const ZVGAttributes* g = ZVDisplayDB::Get().Attributes(anim.GetKey());
        EXPECT_NE(g, nullptr);
        if (!g) return false;
        const bool hidden =
            (g->visibility.mask & zvg::kGeometryBits) != 0 && (g->visibility.value & zvg::kGeometryBits) == 0;
        // Hidden so that nothing below can switch it on again.
        EXPECT_EQ(hidden, (g->locks.mask & g->locks.value & zvg::kLockVisibility) != 0);
        return !hidden;
    };
    // The order matters: hidden, shown, hidden and shown again proves that the state switches both
    // ways. The dragged text is itself a text but cannot be stacked on itself, so it counts as
    // nothing.
    struct Step {
        const char* what;
        ZVEntity* under;
        bool shown;
    } steps[] = {{"over nothing", nullptr, false},
                 {"over a text", host, true},
                 {"over the dragged text itself", b, false},
                 {"over a text again", host, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The cursor position is the same in every step, so only the entity under it can change
        // the outcome.
        anim.OnEvent(EvMouseMove, ZVCoord(6, 10.2, 0), s.under ? E(s.under) : zv_ptr<ZVEntity>(), nullptr, 0,
                     0.0);
        EXPECT_EQ(shown(), s.shown);
    }
}

}  // namespace
