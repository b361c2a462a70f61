// Positions picked in the small input part: the smart cursor's snaps with Shift, Ctrl and the
// toggle key, the intersection of two curves with its depth menu, distances along a curve and a
// polar offset from a snapped end.
#include "app/commands/ZVInputScript.h"
#include "app/commands/ZVMacroInput.h"
#include "core/ZVMatrix.h"
#include "entities/variables/ZVMLVars.h"
#include "platform/objstore/ZVStore.h"
#include "macro/ZVMLInterpreter.h"
#include "entities/locations/ZVAlongEntLoc.h"
#include "entities/locations/ZVCenterLoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVIntersectLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/locations/ZVMidpointLoc.h"
#include "select/ZVSelectMacroInput.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>

namespace {

class PosPick : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVSmartCur::EnablePos(true);
        ZVSmartCur::EnableEnt(true);
        ZVSmartCur::SetSnap(ZVSmartCur::kAllSnaps);
        ZVHeldKeys::Set(false, false);
    }
    void TearDown() override {
        loc.set_null();
        ZVHeldKeys::Set(false, false);
        ZVInputPartFixture::TearDown();
    }

    // Keys held from now on, as the next event carries them.
    void Hold(bool ctrl, bool shift) {
        core.Post(ZVQueuedInput::Call([ctrl, shift] { ZVHeldKeys::Set(ctrl, shift); }));
    }
    void Event(int code) { core.PostEvent(code); }
    void Type(const std::string& text, int field) {
        core.Post(ZVQueuedInput::Call(
            [this, text, field] { frame.Bar().MutableState().fieldTexts[std::size_t(field)] = text; }));
    }
    // A position by `method`, the smart cursor on.
    Events Ask(int& method) { return doc->GetPos("Where", method, loc); }
    ZVCoord At() const {
        ZVCoord p;
        (void)loc->GetCoord(p);
        return p;
    }
    void ExpectAt(const ZVCoord& want) const {
        ASSERT_TRUE(loc);
        const ZVCoord got = At();
        EXPECT_NEAR((got - want).Magnitude(), 0.0, 1e-9)
            << got.x() << " " << got.y() << " " << got.z() << " want " << want.x() << " " << want.y() << " "
            << want.z();
    }

    g_ptr<ZVLocation> loc{kPtrOwning};
};

}  // namespace

TEST_F(PosPick, TheSmartCursorSnapsToEndsAndKeysChangeIt) {
    struct Case {
        const char* what;
        bool ctrl, shift;
        ZVCoord cursor;
        const std::type_info& kind;
        ZVCoord at;
    };
    const Case cases[] = {
        {"near a line end", false, false, {4.1, 3.9, 0}, typeid(ZVEndEntLoc), {4, 4, 0}},
        {"Shift: the nearest point", false, true, {3.0, 3.2, 0}, typeid(ZVAlongEntLoc), {3.1, 3.1, 0}},
        {"Ctrl: no snap, the free point", true, false, {4.1, 3.9, 0}, typeid(ZVLocation), {4.1, 3.9, 0}},
        {"nothing near: the free point", false, false, kEmpty, typeid(ZVLocation), kEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int method = 1;
        Hold(c.ctrl, c.shift);
        MoveTo(c.cursor);
        ClickAt(c.cursor);
        EXPECT_EQ(Ask(method), EvMenu1);
        ASSERT_TRUE(loc);
        EXPECT_EQ(typeid(*loc.get()), c.kind) << typeid(*loc.get()).name();
        ExpectAt(c.at);
        ZVHeldKeys::Set(false, false);
    }
}

// The coordinate form answers the point the location form gives, free or snapped, and leaves the
// part with no location of its own and no undo step.
TEST_F(PosPick, TheCoordinateFormGivesTheLocationsPointAndLeavesNothingBehind) {
    struct Case {
        const char* what;
        bool ctrl;
        ZVCoord cursor;
    };
    const Case cases[] = {
        {"near a line end", false, {4.1, 3.9, 0}},
        {"Ctrl: no snap, the free point", true, {4.1, 3.9, 0}},
        {"nothing near: the free point", false, kEmpty},
    };
    ZVStore& store = doc->GetGDoc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int method = 1;
        Hold(c.ctrl, false);
        MoveTo(c.cursor);
        ClickAt(c.cursor);
        ASSERT_EQ(Ask(method), EvMenu1);
        const ZVCoord want = At();
        loc.set_null();
        ZVHeldKeys::Set(false, false);

        doc->NoteState();
        const std::size_t atoms = store.live_atoms().size();
        const std::size_t steps = store.undo_count();
        Hold(c.ctrl, false);
        MoveTo(c.cursor);
        ClickAt(c.cursor);
        ZVCoord got(99, 99, 99);
        method = 1;
        ASSERT_EQ(doc->GetPos("Where", method, got), EvMenu1);
        EXPECT_EQ(method, 1);
        for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(got[i], want[i]) << i;
        doc->NoteState();
        EXPECT_EQ(store.live_atoms().size(), atoms);
        EXPECT_EQ(store.undo_count(), steps);
        ZVHeldKeys::Set(false, false);
    }
}

// The frame's snap buttons switch the smart cursor's snaps, each button checked while its snap is
// on, and a prompt that waits snaps by the choice made meanwhile.
TEST_F(PosPick, TheSnapButtonsSwitchTheirSnapsAndShowThem) {
    struct Button {
        unsigned id;
        bool (*isOn)();
    };
    const Button buttons[] = {{43592, &ZVSmartCur::IsPosEnabled}, {43593, &ZVSmartCur::IsCtrEnabled},
                              {43594, &ZVSmartCur::IsEndEnabled}, {43595, &ZVSmartCur::IsMidEnabled},
                              {43596, &ZVSmartCur::IsPntEnabled}, {43597, &ZVSmartCur::IsQuadEnabled},
                              {43598, &ZVSmartCur::IsX2dEnabled}, {43599, &ZVSmartCur::IsX3dEnabled}};
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.id);
        for (int press = 0; press < 2; ++press) {
            const bool was = b.isOn();
            const ZVCmdUI before = core.UpdateCommand(b.id);
            EXPECT_TRUE(before.enabled);
            EXPECT_EQ(before.check, was ? 1 : 0);
            ASSERT_TRUE(core.OnCommand(b.id, 0));
            EXPECT_EQ(b.isOn(), !was);
            EXPECT_EQ(core.UpdateCommand(b.id).check, was ? 0 : 1);
        }
    }

    // Near a line's end: with the end snap switched off the click takes the free point, switched
    // on again the end.
    const ZVCoord nearEnd(4.1, 3.9, 0);
    for (const bool endOn : {false, true}) {
        SCOPED_TRACE(endOn ? "end snap on again" : "end snap off");
        int method = 1;
        core.PostCommand(43594);
        MoveTo(nearEnd);
        ClickAt(nearEnd);
        EXPECT_EQ(Ask(method), EvMenu1);
        EXPECT_EQ(ZVSmartCur::IsEndEnabled(), endOn);
        ASSERT_TRUE(loc);
        EXPECT_EQ(typeid(*loc.get()), endOn ? typeid(ZVEndEntLoc) : typeid(ZVLocation)) << typeid(*loc.get()).name();
        ExpectAt(endOn ? ZVCoord(4, 4, 0) : nearEnd);
    }
}

TEST_F(PosPick, TheToggleKeyStepsToTheNextSnap) {
    // At the crossing of the two lines several snaps lie together; the toggle key takes the next.
    const ZVCoord cursor(2.02, 2.01, 0);
    int method = 1;
    MoveTo(cursor);
    ClickAt(cursor);
    ASSERT_EQ(Ask(method), EvMenu1);
    ASSERT_TRUE(loc);
    const std::string first = typeid(*loc.get()).name();
    const ZVCoord firstAt = At();

    MoveTo(cursor);
    Event(EvToggle);
    core.Post(ZVQueuedInput::Call([this] { core.SetLastWorldPick(view.get(), ZVCoord(2.02, 2.01, 0)); }));
    Event(EvClick);
    ASSERT_EQ(Ask(method), EvMenu1);
    ASSERT_TRUE(loc);
    const std::string second = typeid(*loc.get()).name();
    EXPECT_TRUE(second != first || (At() - firstAt).Magnitude() > 1e-9) << first;
}

TEST_F(PosPick, IntersectionIn3DAndItsDepthMenu) {
    // The two lines cross in space.
    int method = 5;
    ClickAt(ZVCoord(1, 1, 0));
    ClickAt(ZVCoord(3, 1, 0));
    EXPECT_EQ(Ask(method), EvMenu5);
    EXPECT_EQ(method, 5);
    ASSERT_TRUE(loc);
    EXPECT_EQ(typeid(*loc.get()), typeid(ZVIntersectLoc));
    EXPECT_TRUE(dynamic_cast<ZVIntersectLoc*>(loc.get())->Is3D());
    ExpectAt(ZVCoord(2, 2, 0));

    // A line 3 above the part crosses LineA only as seen from the top: the user chooses the point.
    AddLine(ZVCoord(-1, 2, 3), ZVCoord(1, 2, 3));
    const auto pickBoth = [this] {
        ClickAt(ZVCoord(1, 1, 0));    // LineA
        ClickAt(ZVCoord(0.5, 2, 0));  // the high line
    };
    struct Case {
        const char* what;
        int choice;
        const char* depth;  // typed at the depth prompt (entry 4)
        int ending;         // the depth prompt's ending event, 0 none
        Events result;
        ZVCoord at;
    };
    const Case cases[] = {
        {"entry 1: on the first curve", 1, nullptr, 0, EvMenu5, {2, 2, 0}},
        {"entry 2: on the second curve", 2, nullptr, 0, EvMenu5, {2, 2, 3}},
        {"entry 3 is entry 1", 3, nullptr, 0, EvMenu5, {2, 2, 0}},
        {"entry 4: at a typed depth", 4, "1.5", 0, EvMenu5, {2, 2, 1.5}},
        {"escape at the depth prompt ends the input", 4, nullptr, EvEscape, EvEscape, {}},
        {"cancel there too", 4, nullptr, EvCancel, EvCancel, {}},
        {"a change of the active part too", 4, nullptr, EvDeactivate, EvDeactivate, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        method = 5;
        pickBoth();
        Event(c.choice);
        if (c.depth) {
            Type(c.depth, 0);
            Event(EvAccept);
        }
        if (c.ending) Event(c.ending);
        EXPECT_EQ(Ask(method), c.result);
        if (c.result == EvMenu5) {
            ExpectAt(c.at);
            EXPECT_EQ(typeid(*loc.get()), typeid(ZVLocation));
        } else {
            EXPECT_FALSE(loc);
        }
        EXPECT_EQ(ZVWinApp::DBLocked(), false);
    }

    // Back up in the menu picks the curves again.
    method = 5;
    pickBoth();
    Event(EvBackup);
    ClickAt(ZVCoord(1, 1, 0));
    ClickAt(ZVCoord(3, 1, 0));
    EXPECT_EQ(Ask(method), EvMenu5);
    ExpectAt(ZVCoord(2, 2, 0));

    // Without 3D construction the crossing as seen in the plane is taken at once.
    doc->Record().constant3D = false;
    method = 5;
    pickBoth();
    EXPECT_EQ(Ask(method), EvMenu5);
    ASSERT_TRUE(loc);
    EXPECT_EQ(typeid(*loc.get()), typeid(ZVIntersectLoc));
    EXPECT_FALSE(dynamic_cast<ZVIntersectLoc*>(loc.get())->Is3D());
    doc->Record().constant3D = true;
}

TEST_F(PosPick, CurvesThatDoNotMeetAreRefused) {
    int method = 5;
    ClickAt(ZVCoord(1, 1, 0));   // LineA
    ClickAt(ZVCoord(-5, 4, 0));  // the arc's top
    Event(EvEscape);
    EXPECT_EQ(Ask(method), EvEscape);
    EXPECT_FALSE(loc);
    const std::vector<ZVMessageBoxRequest> shown = boxes->Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, ZVWinApp::LoadString(655));
}

TEST_F(PosPick, DistancesAlongACurveFromTheMarkedEnd) {
    const double u = std::sqrt(0.5);  // LineA runs from (0, 0) to (4, 4)
    struct Case {
        const char* what;
        ZVCoord pick;
        const char* distance;  // null: a menu entry
        int entry;
        ZVCoord at;
        const std::type_info& kind;
    };
    const Case cases[] = {
        {"1 from the start", {0.5, 0.5, 0}, "1", 0, {u, u, 0}, typeid(ZVAlongEntLoc)},
        {"-1 from the start runs on before it", {0.5, 0.5, 0}, "-1", 0, {-u, -u, 0}, typeid(ZVAlongEntLoc)},
        {"1 from the end", {3.5, 3.5, 0}, "1", 0, {4 - u, 4 - u, 0}, typeid(ZVAlongEntLoc)},
        {"-1 from the end runs on beyond it",
         {3.5, 3.5, 0},
         "-1",
         0,
         {4 + u, 4 + u, 0},
         typeid(ZVAlongEntLoc)},
        {"the midpoint", {3.5, 3.5, 0}, nullptr, 1, {2, 2, 0}, typeid(ZVMidpointLoc)},
        {"the picked point", {1.2, 1.2, 0}, nullptr, 2, {1.2, 1.2, 0}, typeid(ZVAlongEntLoc)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int method = 6;
        ClickAt(c.pick);
        if (c.distance) {
            Type(c.distance, 0);
            Event(EvAccept);
        } else {
            Event(c.entry);
        }
        EXPECT_EQ(Ask(method), EvMenu6);
        ExpectAt(c.at);
        EXPECT_EQ(typeid(*loc.get()), c.kind);
    }
    // Back up picks the curve again; escape ends.
    int method = 6;
    ClickAt(ZVCoord(0.5, 0.5, 0));
    Event(EvBackup);
    Event(EvEscape);
    EXPECT_EQ(Ask(method), EvEscape);
}

TEST_F(PosPick, APolarOffsetFromASnappedEndStaysWithTheLine) {
    // World coordinates off, the front plane active: 2 at 90 degrees runs along the plane's y.
    doc->Record().worldCoordDisplay = false;
    ASSERT_EQ(doc->SetCPlaneByNumber(2), 0);
    ZVMatrix plane;
    ASSERT_EQ(doc->GetActiveCPlaneMatrix(plane), 0);
    ZVCoord y(0, 1, 0);
    plane.VectorMultiply(y);

    int method = 7;
    MoveTo(ZVCoord(4.1, 3.9, 0));
    ClickAt(ZVCoord(4.1, 3.9, 0));
    Type("2", 1);
    Type("90", 2);
    Event(EvAccept);
    EXPECT_EQ(Ask(method), EvMenu7);
    ASSERT_TRUE(loc);
    auto* end = dynamic_cast<ZVEndEntLoc*>(loc.get());
    ASSERT_NE(end, nullptr) << typeid(*loc.get()).name();
    EXPECT_EQ(end->GetEntity().get(), Entity(Role::LineA));
    EXPECT_NEAR((loc->Offset() - y * 2.0).Magnitude(), 0.0, 1e-9);
    ExpectAt(ZVCoord(4, 4, 0) + y * 2.0);
    doc->SetCPlane(nullptr);
}

TEST_F(PosPick, TheAssociativeFormTakesOnlyAPointOfAnEntityAndRecordsIt) {
    host.recorder = std::make_unique<ZVMacroRecorder>();
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "associated.zml").ok());
    ClickAt(kEmpty);  // a free point: refused with 845, asked again
    MoveTo(ZVCoord(4.1, 3.9, 0));
    ClickAt(ZVCoord(4.1, 3.9, 0));
    EXPECT_EQ(doc->GetPosAssociated("Attach to", loc, false, "hAt"), EvNone);
    ASSERT_TRUE(loc);
    EXPECT_EQ(typeid(*loc.get()), typeid(ZVEndEntLoc));
    const std::vector<ZVMessageBoxRequest> shown = boxes->Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, ZVWinApp::LoadString(845));

    ZVWinApp::Recorder()->Stop();
    std::ifstream in(dir / "associated.zml", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    // One statement, for the position taken.
    const std::string statement =
        "CLEAR hAt\nHLOCATION hAt\nGETPOS \"Attach to\", 1, hAt\n\nif (@error != 0)\n    exit\n\n";
    const std::string text = all.str();
    EXPECT_NE(text.find(statement), std::string::npos) << text;
    int statements = 0;
    for (std::size_t at = text.find("GETPOS"); at != std::string::npos; at = text.find("GETPOS", at + 1))
        ++statements;
    EXPECT_EQ(statements, 1) << text;
}

TEST_F(PosPick, PointEndAndCentreMethodsTakeTheEntityUnderTheCursor) {
    struct Case {
        const char* what;
        int method;
        bool smart;
        ZVCoord click;
        const std::type_info& kind;
        ZVCoord at;
    };
    const Case cases[] = {
        {"2: the point entity", 2, false, {-5.1, -3, 0}, typeid(ZVMidpointLoc), {-5, -3, 0}},
        {"3: the end nearer the click", 3, false, {3.5, 3.5, 0}, typeid(ZVEndEntLoc), {4, 4, 0}},
        {"3: the start", 3, false, {0.5, 0.5, 0}, typeid(ZVEndEntLoc), {0, 0, 0}},
        {"3, smart: no end near, the entity's nearer end",
         3,
         true,
         {2.5, 2.5, 0},
         typeid(ZVEndEntLoc),
         {4, 4, 0}},
        {"4: the arc's centre", 4, false, {-5, 4, 0}, typeid(ZVCenterLoc), {-5, 2, 0}},
        {"4: a line's midpoint", 4, false, {1, 3, 0}, typeid(ZVMidpointLoc), {2, 2, 0}},
        {"4: the picked polyline segment's midpoint",
         4,
         false,
         {4.5, -2.5, 0},
         typeid(ZVMidpointLoc),
         {4, -3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int method = c.method;
        MoveTo(c.click);
        ClickAt(c.click);
        EXPECT_EQ(
            doc->GetPos("Where", method, loc, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, c.smart),
            static_cast<Events>(c.method));
        ASSERT_TRUE(loc);
        EXPECT_EQ(typeid(*loc.get()), c.kind) << typeid(*loc.get()).name();
        ExpectAt(c.at);
    }
    EXPECT_TRUE(boxes->Shown().empty());

    // Nothing of the kind under the cursor: the warning, and the prompt waits on.
    int method = 2;
    ClickAt(ZVCoord(1, 1, 0));  // a line, not a point
    ClickAt(kEmpty);
    Event(EvEscape);
    EXPECT_EQ(doc->GetPos("Where", method, loc, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false),
              EvEscape);
    EXPECT_FALSE(loc);
    EXPECT_EQ(boxes->Shown().size(), 2u);
}

// Recorded in input-recording mode and played again with the same input, the statements rebuild
// the same positions: the end of the line for the location form, the typed point for the
// coordinate form.
TEST_F(PosPick, RecordedPositionsReplayThroughThePrompts) {
    host.recorder = std::make_unique<ZVMacroRecorder>();
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "positions.zml").ok());
    ZVWinApp::Recorder()->TogglePause();
    doc->Record().worldCoordDisplay = true;
    const auto input = [this] {
        MoveTo(ZVCoord(4.1, 3.9, 0));
        ClickAt(ZVCoord(4.1, 3.9, 0));
        Type("1.5", 1);
        Type("-2", 2);
        Type("0.25", 3);
        Event(EvAccept);
    };
    input();
    int method = 1;
    ASSERT_EQ(doc->GetPos("End", method, loc, "hEnd"), EvMenu1);
    method = 9;
    ZVCoord corner;
    ASSERT_EQ(doc->GetPos("Corner", method, corner, "Corner"), EvMenu9);
    ZVWinApp::Recorder()->Stop();
    loc.set_null();
    std::ifstream in(dir / "positions.zml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf() << "DOUBLE lx, ly, lz\nLOCATIONCOORD hEnd, lx, ly, lz\n";

    ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
    input();
    ZVMLInterpreter replay(*doc);
    const ZVStatus st = replay.RunText(text.str(), "positions.zml");
    ZVMacroInput::Set(nullptr);
    ASSERT_TRUE(st.ok()) << st.error().message;
    const std::pair<const char*, double> values[] = {{"lx", 4},        {"ly", 4},       {"lz", 0},
                                                     {"xCorner", 1.5}, {"yCorner", -2}, {"zCorner", 0.25}};
    for (const auto& [name, want] : values) {
        double got = -99;
        EXPECT_EQ(ZVMLVars::GetValue(name, got, doc.get(), nullptr), 0) << name;
        EXPECT_EQ(got, want) << name;
    }
}

// The associative form starts with the method used last, unless that was an offset or the
// defaults are not maintained.
TEST_F(PosPick, TheAssociativeFormStartsWithTheMethodUsedLast) {
    const bool maintain = ZVWinApp::s_bMaintainDefaults;
    struct Case {
        const char* what;
        bool maintain;
        int choose;    // the menu button pressed at the first position
        int startsAt;  // the highlighted method at the next one
    };
    const Case cases[] = {
        {"an end is kept", true, 3, 3},
        {"a polar offset is not", true, 7, 1},
        {"nothing is kept without maintained defaults", false, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVWinApp::s_bMaintainDefaults = c.maintain;
        Event(c.choose);
        MoveTo(ZVCoord(4.1, 3.9, 0));
        ClickAt(ZVCoord(4.1, 3.9, 0));
        if (c.choose == 7) {
            Type("1", 1);
            Type("0", 2);
            Event(EvAccept);
        }
        ASSERT_EQ(doc->GetPosAssociated("Attach to", loc), EvNone);
        int highlighted = 0;
        core.Post(ZVQueuedInput::Call([&] { highlighted = frame.Bar().State().highlight; }));
        Event(EvEscape);
        EXPECT_EQ(doc->GetPosAssociated("Attach to", loc), EvEscape);
        EXPECT_EQ(highlighted, c.startsAt);
    }
    ZVWinApp::s_bMaintainDefaults = maintain;
}
