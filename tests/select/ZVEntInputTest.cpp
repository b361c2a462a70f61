// The entity prompts over the shared input part: one entity (highlight, accept and edit value,
// warnings, the recorded GETENT text) and pairs (two picks, one click).
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVAnim.h"
#include "app/frame/ZVBasicConvBar.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "modeller/ZVInterruptChecker.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"

#include <functional>
#include <set>

namespace {

class EntInput : public ZVInputPartFixture {
protected:
    void Probe(std::function<void()> look) { core.Post(ZVQueuedInput::Call(std::move(look))); }
    void Event(int code) { core.PostEvent(code); }
    bool Highlighted(Role r) {
        return Entity(r)->IsHighlighted() && Entity(r)->GetCurrentHighlightColor() == 66;
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) texts.push_back(r.text);
        boxes->Clear();
        return texts;
    }

    // One entity with the usual outputs.
    struct One {
        Events result = EvNone;
        zv_ptr<ZVEntity> entity;
        ZVDrawInst* inst = nullptr;
        int segment = 0;
        double parameter = -1;
        ZVPartView* view = nullptr;
        ZVCoord pick;
    };
    One PickOne(unsigned long flags, const char* name = nullptr, const char* prompt = "Pick an entity") {
        One o;
        o.result = doc->GetOneEntity(prompt, o.entity, o.inst, flags, &o.segment, &o.parameter, &o.view,
                                     &o.pick, name);
        return o;
    }
    struct Two {
        Events result = EvNone;
        zv_ptr<ZVEntity> first, second;
        ZVDrawInst *inst1 = nullptr, *inst2 = nullptr;
    };
    Two PickTwo(bool oneClick, unsigned long flags, const char* name1 = nullptr,
                const char* name2 = nullptr) {
        Two t;
        t.result = doc->GetTwoEntities(oneClick, "Pick two", "Pick the first", "Pick the second", t.first,
                                       t.inst1, t.second, t.inst2, flags, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, name1, name2);
        return t;
    }
};

}  // namespace

// With 0x200 the picked entity stays highlighted in colour 66 for the caller; without it nothing
// stays highlighted. The pick's view, point, segment and parameter come back either way.
TEST_F(EntInput, TheHighlightStaysOnlyWhenAsked) {
    for (const unsigned long flags : {0x200ul, 0x0ul}) {
        SCOPED_TRACE(flags);
        ClickAt({1, 1, 0});
        const One o = PickOne(flags);
        EXPECT_EQ(o.result, EvNone);
        EXPECT_EQ(o.entity.get(), Entity(Role::LineA));
        EXPECT_EQ(o.view, view.get());
        EXPECT_EQ(o.pick, ZVCoord(1, 1, 0));
        EXPECT_EQ(o.segment, 1);
        EXPECT_NEAR(o.parameter, 0.25, 1e-9);
        EXPECT_EQ(Highlighted(Role::LineA), flags != 0);
        EXPECT_FALSE(Entity(Role::LineB)->IsHighlighted());
        if (flags) Entity(Role::LineA)->Unhighlight(false);
    }
}

// A click on nothing warns and the prompt waits on; the next click takes its entity.
TEST_F(EntInput, AClickOnNothingWarnsAndWaitsOn) {
    ClickAt(kEmpty);
    ClickAt({-5, -3, 0});
    const One o = PickOne(0);
    EXPECT_EQ(o.result, EvNone);
    EXPECT_EQ(o.entity.get(), Entity(Role::Point));
    EXPECT_EQ(Boxes().size(), 1u);
}

// Accept is offered with 0x100 (mask 0 becomes 0x1FFF) or with 0x800 in the mask; an edit value
// shows in the field and accept hands back what was typed. Without either, accept is hidden.
TEST_F(EntInput, AcceptAndTheEditValue) {
    bool shown = false;
    Probe([&] { shown = frame.Bar().State().accept; });
    Probe([&] { frame.Bar().MutableState().fieldTexts[0] = "2.5"; });
    Probe([&] { core.OnAccept(); });  // the bar's accept button
    zv_ptr<ZVEntity> e;
    ZVDrawInst* inst = nullptr;
    std::string value = "1";
    EXPECT_EQ(doc->GetOneEntity("Pick or type", e, inst, 0x100, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, &value),
              EvAccept);
    EXPECT_TRUE(shown);
    EXPECT_EQ(value, "2.5");
    EXPECT_EQ(e.get(), nullptr);

    Probe([&] { shown = frame.Bar().State().accept; });
    Event(EvEscape);
    EXPECT_EQ(doc->GetOneEntity("Pick", e, inst, 0), EvEscape);
    EXPECT_FALSE(shown);

    Probe([&] { shown = frame.Bar().State().accept; });
    Event(EvMenu1);
    EXPECT_EQ(doc->GetOneEntity("Pick", e, inst, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, "One|Two", 0x1803),
              EvMenu1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(frame.Bar().State().prompt, "");  // the bar's state came back
}

TEST_F(EntInput, AnotherDocumentThanTheActivePartEndsAtOnce) {
    frame.SetActivePartDoc(nullptr);
    ClickAt({1, 1, 0});
    EXPECT_EQ(PickOne(0).result, EvDeactivate);
    EXPECT_EQ(PickTwo(true, 0).result, EvDeactivate);
    EXPECT_EQ(PickTwo(false, 0).result, EvDeactivate);
}

// The recorded GETENT text, byte for byte: the prompt escaped, the variables made from the name,
// and the five numbers for flags 0x1 set, 0x10 set, 0x4 clear, 0x100 set, 0x2 clear.
TEST_F(EntInput, GetEntIsRecordedByteForByte) {
    StartRecording();
    ClickAt({1, 1, 0});
    EXPECT_EQ(PickOne(0x101, "ln", "Pick the \"first\" line").result, EvNone);
    ClickAt({-5, -3, 0});
    EXPECT_EQ(PickOne(0x16, "%pt", "Pick a point").result, EvNone);
    ClickAt({1, 1, 0});
    EXPECT_EQ(PickOne(0, "bad name").result, EvNone);  // a name no statement can carry: not recorded
    ClickAt({1, 1, 0});
    EXPECT_EQ(PickOne(0).result, EvNone);  // no name: not recorded
    EXPECT_EQ(Recorded(),
              "CLEAR ln, lns, lnp, lni\n"
              "HENTITY ln\n"
              "INT lns\n"
              "DOUBLE lnp\n"
              "HDRAWINST lni\n"
              "GETENT \"Pick the \\\"first\\\" line\", ln, lni, 1, 0, 1, 1, 1\n"
              "\n"
              "if (@error != 0)\n"
              "    exit\n"
              "\n"
              "lns = @selsnum\n"
              "lnp = @selpval\n"
              "CLEAR %pt, %pts, %ptp, %pti\n"
              "HENTITY %pt\n"
              "INT %pts\n"
              "DOUBLE %ptp\n"
              "HDRAWINST %pti\n"
              "GETENT \"Pick a point\", %pt, %pti, 0, 1, 0, 0, 0\n"
              "\n"
              "if (@error != 0)\n"
              "    exit\n"
              "\n"
              "%pts = @selsnum\n"
              "%ptp = @selpval\n");
}

// The recorded text runs again: each GETENT takes its answer (the entity's ID, segment and
// parameter), and the variables the recording declared hold the pick.
TEST_F(EntInput, RecordedGetEntReplays) {
    StartRecording();
    ClickAt({1, 1, 0});
    ASSERT_EQ(PickOne(0x1, "ln", "Pick a line").result, EvNone);
    ClickAt({-5, -3, 0});
    ASSERT_EQ(PickOne(0, "pt", "Pick a point").result, EvNone);
    const std::string text = Recorded();

    // The same picks again, for a replay that asks through the prompts; a replay without them
    // takes the answers.
    ClickAt({1, 1, 0});
    ClickAt({-5, -3, 0});
    ZVMLInterpreter::Options options;
    options.answers = {std::to_string(Entity(Role::LineA)->GetID()) + ", 1, 0.25",
                       std::to_string(Entity(Role::Point)->GetID())};
    ZVMLInterpreter replay(*doc, options);
    const ZVStatus st = replay.RunText(text, "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    int segment = 0;
    double parameter = 0;
    EXPECT_EQ(ZVMLVars::GetValue("lns", segment, doc.get(), nullptr), 0);
    EXPECT_EQ(ZVMLVars::GetValue("lnp", parameter, doc.get(), nullptr), 0);
    EXPECT_EQ(segment, 1);
    EXPECT_EQ(parameter, 0.25);
    zv_ptr<ZVEntity> last;
    ZVMLSystemVars::GetLastEntity(last);
    EXPECT_EQ(last.get(), Entity(Role::Point));
}

// Two picks: a menu event at the first goes on to the second; back up at the second asks for the
// first again. The first stays highlighted while the second is asked, and not afterwards.
TEST_F(EntInput, TwoPicksGoOnAfterAMenuEventAndBackUpToTheFirst) {
    Event(EvMenu2);
    ClickAt({1, 3, 0});
    Two t = PickTwo(false, 0);
    EXPECT_EQ(t.result, EvNone);
    EXPECT_EQ(t.first.get(), nullptr);
    EXPECT_EQ(t.second.get(), Entity(Role::LineB));

    bool heldWhileSecond = false;
    ClickAt({1, 1, 0});
    Probe([&] { heldWhileSecond = Highlighted(Role::LineA); });
    Event(EvBackup);
    ClickAt({-5, -3, 0});
    ClickAt({1, 3, 0});
    t = PickTwo(false, 0);
    EXPECT_EQ(t.result, EvNone);
    EXPECT_TRUE(heldWhileSecond);
    EXPECT_EQ(t.first.get(), Entity(Role::Point));
    EXPECT_EQ(t.second.get(), Entity(Role::LineB));
    for (Role r : {Role::LineA, Role::LineB, Role::Point}) EXPECT_FALSE(Entity(r)->IsHighlighted());

    // Back up or escape at the first pick ends the pair.
    Event(EvBackup);
    EXPECT_EQ(PickTwo(false, 0).result, EvBackup);
}

// One click at the crossing takes both lines (highlighted with 0x200, recorded once each).
TEST_F(EntInput, OneClickTakesBothEntitiesUnderTheCursor) {
    StartRecording();
    ClickAt({2, 2, 0});
    const Two t = PickTwo(true, 0x200, "a", "b");
    EXPECT_EQ(t.result, EvNone);
    const std::set<ZVEntity*> got{t.first.get(), t.second.get()};
    EXPECT_EQ(got, (std::set<ZVEntity*>{Entity(Role::LineA), Entity(Role::LineB)}));
    EXPECT_TRUE(Highlighted(Role::LineA));
    EXPECT_TRUE(Highlighted(Role::LineB));
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("GETENT \"Pick two\", a, ai, 0, 0, 1, 0, 1\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("GETENT \"Pick two\", b, bi, 0, 0, 1, 0, 1\n"), std::string::npos) << recorded;
    for (Role r : {Role::LineA, Role::LineB}) Entity(r)->Unhighlight(false);

    // The same pair as the smart cursor shows it while the cursor rests there; without 0x200
    // nothing stays highlighted.
    MoveTo({2, 2, 0});
    ClickAt({2, 2, 0});
    const Two shown = PickTwo(true, 0);
    EXPECT_EQ(shown.result, EvNone);
    EXPECT_EQ((std::set<ZVEntity*>{shown.first.get(), shown.second.get()}), got);
    EXPECT_FALSE(Entity(Role::LineA)->IsHighlighted());
    EXPECT_FALSE(Entity(Role::LineB)->IsHighlighted());
}

// One click with only one entity under the cursor: message 11091 (silenceable under
// "QuickTrimSelection", a beep once silenced), and the prompt waits on.
TEST_F(EntInput, OneClickWithoutASecondEntityWarnsAndWaitsOn) {
    ClickAt({0.5, 0.5, 0});
    Event(EvEscape);
    EXPECT_EQ(PickTwo(true, 0).result, EvEscape);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{ZVWinApp::LoadString(11091)}));
    EXPECT_TRUE(host.beeps.empty());

    (void)ZVWinApp::PutSetting("DontWarn", "QuickTrimSelection", 1, 0);
    ASSERT_EQ(ZVWinApp::GetSetting(CKey("DontWarn"), "QuickTrimSelection", 0), 1);
    ClickAt({0.5, 0.5, 0});
    ClickAt({2, 2, 0});
    EXPECT_EQ(PickTwo(true, 0).result, EvNone);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(host.beeps.size(), 1u);
}

// The smart cursor shows what a click would take (colour 69 while the cursor is there) and the
// click takes it; the toggle key steps to the other entity under the cursor.
TEST_F(EntInput, TheClickTakesWhatTheSmartCursorShows) {
    bool shown = false;
    MoveTo({1, 1, 0});
    Probe([&] { shown = Entity(Role::LineA)->GetCurrentHighlightColor() == 69; });
    ClickAt({1, 1, 0});
    const One o = PickOne(0);
    EXPECT_EQ(o.entity.get(), Entity(Role::LineA));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Entity(Role::LineA)->IsHighlighted());

    MoveTo({2, 2, 0});
    ClickAt({2, 2, 0});
    const ZVEntity* plain = PickOne(0).entity.get();
    MoveTo({2, 2, 0});
    core.PostEvent(EvToggle);
    ClickAt({2, 2, 0});
    const ZVEntity* toggled = PickOne(0).entity.get();
    EXPECT_EQ((std::set<const ZVEntity*>{plain, toggled}),
              (std::set<const ZVEntity*>{Entity(Role::LineA), Entity(Role::LineB)}));
}

// An entity deleted between the cursor's move and the click is not taken: the click finds
// nothing there and warns, and the next click takes its own entity.
TEST_F(EntInput, AnEntityDeletedBeforeTheClickIsNotTaken) {
    ZVEntity* line = Entity(Role::LineA);
    MoveTo({1, 1, 0});
    Probe([&] {
        level->remove_entity(line);
        store().forget(line);
    });
    ClickAt({1, 1, 0});
    ClickAt({1, 3, 0});
    const One o = PickOne(0);
    EXPECT_EQ(o.result, EvNone);
    EXPECT_EQ(o.entity.get(), Entity(Role::LineB));
    EXPECT_EQ(Boxes().size(), 1u);
}

// While the prompt waits, long operations are not asked to stop (the user's keys answer the
// prompt); the question the window installed comes back afterwards.
TEST_F(EntInput, NoStopQuestionWhileThePromptWaits) {
    int asked = 0;
    const auto former = ZVInterruptChecker::Install([&](const char*) { return ++asked, true; });
    bool stopDuring = true;
    Probe([&] { stopDuring = InterruptChecker("Test"); });
    Event(EvEscape);
    EXPECT_EQ(PickOne(0).result, EvEscape);
    EXPECT_FALSE(stopDuring);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(InterruptChecker("Test"));
    EXPECT_EQ(asked, 1);
    (void)ZVInterruptChecker::Install(former);
}

namespace {

// An animation that notes what the entity prompt tells it.
class NotingAnim : public ZVAnim {
public:
    using ZVAnim::OnEvent;
    void OnEvent(Events event, const ZVCoord& point, const zv_ptr<ZVEntity>& entity, const ZVDrawInst*,
                 int segment, double parameter) override {
        heard.push_back({event, point, entity.get(), segment, parameter});
    }
    struct Heard {
        Events event;
        ZVCoord point;
        ZVEntity* entity;
        int segment;
        double parameter;
    };
    std::vector<Heard> heard;
};

}  // namespace

// A drag animation follows the prompt: each move tells it the cursor and the entity the smart
// cursor shows, with the position on it.
TEST_F(EntInput, TheAnimationHearsWhatTheCursorShows) {
    NotingAnim anim;
    MoveTo({1, 1, 0});
    MoveTo(kEmpty);
    ClickAt({1, 1, 0});
    zv_ptr<ZVEntity> e;
    ZVDrawInst* inst = nullptr;
    EXPECT_EQ(doc->GetOneEntity("Pick", e, inst, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &anim),
              EvNone);
    ASSERT_EQ(anim.heard.size(), 2u);
    EXPECT_EQ(anim.heard[0].event, EvToggle);
    EXPECT_EQ(anim.heard[0].point, ZVCoord(1, 1, 0));
    EXPECT_EQ(anim.heard[0].entity, Entity(Role::LineA));
    EXPECT_EQ(anim.heard[0].segment, 1);
    EXPECT_NEAR(anim.heard[0].parameter, 0.25, 1e-9);
    EXPECT_EQ(anim.heard[1].point, kEmpty);
    EXPECT_EQ(anim.heard[1].entity, nullptr);
}
