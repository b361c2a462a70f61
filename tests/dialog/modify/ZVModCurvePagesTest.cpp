// The line's modify page reached through the edit command: the page comes first on the entity's
// edit sheet with the line's ends; OK moves the end, is one undo step and records the pick with
// MODIFYENT on it, which replays onto the line picked the same way. An edit the page refuses keeps
// the sheet open with the line as it was, and records nothing. The arc's and the point's pages
// edit and replay the same way.
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMacroInput.h"
#include "app/commands/ZVModPointListModels.h"
#include "dialog/controls/ZVImageLists.h"
#include "dialog/dialogs/ZVGenericEditSheet.h"
#include "dialog/modify/ZVModCurvePages.h"
#include "dialog/modify/ZVModPointListPages.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVAttribCommands.h"
#include "select/ZVSelectMacroInput.h"
#include "select/ZVSmartCur.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <functional>
#include <string>
#include <typeindex>

namespace {

// LineA alone lies under (1, 1); the backup ends the edit command.
const char* const kPickLineA = "click active 1 1 0\n";

class ModCurvePagesTest : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVImageLists::Create();
        ZVSmartCur::EnablePos(false);
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVGenericEditSheet::Register();
        ZVModCurvePages::Register();
        ZVModPointListPages::Register();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        doc->PurgeUndo(true);
    }
    void TearDown() override {
        ZVEntityEditSheet::SetRunner(nullptr);
        for (const std::type_index type : {std::type_index(typeid(ZVLine)), std::type_index(typeid(ZVPoint)),
                                           std::type_index(typeid(ZVArc)), std::type_index(typeid(ZVConic)),
                                           std::type_index(typeid(ZVPolyline)), std::type_index(typeid(ZVNURBSpline)),
                                           std::type_index(typeid(ZVSpline))})
            ZVEntityEditSheet::SetPageMaker(type, nullptr);
        core.RemoveController(&controller);
        ZVMacroInput::Set(nullptr);
        ZVSmartCur::EnablePos(true);
        ZVImageLists::Release();
        ZVInputPartFixture::TearDown();
    }

    // Runs the edit command on LineA with the sheet step `sheet`, then backs out of the command;
    // answers the player's error.
    std::string EditLineA(const std::string& sheet) { return EditAt(kPickLineA, sheet); }
    std::string EditAt(const std::string& pick, const std::string& sheet) {
        Play("command " + std::to_string(ZVAttribCommands::kEditEntity) + "\n" + pick + sheet + "\nbackup\n");
        Player()->Play(core);
        return Player()->Error();
    }

    ZVLine* LineA() const { return dynamic_cast<ZVLine*>(Entity(Role::LineA)); }

    ZVDBController controller;
};

void ExpectAt(const ZVLine* line, const ZVCoord& start, const ZVCoord& end) {
    ASSERT_NE(line, nullptr);
    const ZVCoord s = line->GetWorldStart(), e = line->GetWorldEnd();
    EXPECT_NEAR((s - start).Magnitude(), 0.0, 1e-9) << s.x() << ", " << s.y() << ", " << s.z();
    EXPECT_NEAR((e - end).Magnitude(), 0.0, 1e-9) << e.x() << ", " << e.y() << ", " << e.z();
}

TEST_F(ModCurvePagesTest, OKOnTheLinePageMovesTheEndInOneUndoStepAndItsRecordingReplays) {
    StartRecording();
    EXPECT_EQ(EditLineA("sheet ok end.x=8 end.y=\" 8 \""), "");
    const std::string recorded = Recorded();
    ExpectAt(LineA(), {0, 0, 0}, {8, 8, 0});
    const std::size_t pick = recorded.find("GETENT \""), modify = recorded.find("MODIFYENT hEdit, LINE, ");
    ASSERT_NE(pick, std::string::npos) << recorded;
    EXPECT_NE(recorded.find("HENTITY hEdit\n"), std::string::npos) << recorded;
    ASSERT_NE(modify, std::string::npos) << recorded;
    EXPECT_LT(pick, modify) << "the pick comes before the statement on it";

    ASSERT_TRUE(doc->Undo());
    ExpectAt(LineA(), {0, 0, 0}, {4, 4, 0});
    EXPECT_FALSE(doc->Undo()) << "the edit was one step";

    Play(kPickLineA);
    ZVMLInterpreter interpreter(*doc);
    const ZVStatus run = interpreter.RunText(recorded, "replay.zml");
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_EQ(Player()->Error(), "");
    ExpectAt(LineA(), {0, 0, 0}, {8, 8, 0});
    ExpectAt(dynamic_cast<ZVLine*>(Entity(Role::LineB)), {0, 4, 0}, {4, 0, 0});
}

// A field the page cannot take, or ends that meet, keep the sheet open (the script stops there and
// the sheet goes as cancelled): the line is as it was, even where another field was good, and
// neither the pick nor a statement is recorded.
TEST_F(ModCurvePagesTest, AnEditThePageRefusesLeavesTheLineAndRecordsNothing) {
    for (const char* fields : {"start.x=-3 end.z=abc", "start.x=-3 end.z=\"\"", "start.x=-3 end.z=1e999",
                               "start.x=-3 end.z=nan", "end.x=0 end.y=0"}) {
        SCOPED_TRACE(fields);
        StartRecording();
        const std::string error = EditLineA(std::string("sheet ok ") + fields);
        EXPECT_NE(error.find("did not close with ok"), std::string::npos) << error;
        ExpectAt(LineA(), {0, 0, 0}, {4, 4, 0});
        EXPECT_EQ(Recorded().find("hEdit"), std::string::npos);
        EXPECT_FALSE(doc->Undo());
    }
}

// The delta, length and fixed-end fields typed without leaving them: OK moves only the free end, and a
// length of 0 is refused with the sheet left open and the line as it was.
TEST_F(ModCurvePagesTest, TheLinePageLengthAndDeltaMoveTheFreeEnd) {
    struct Case {
        const char* fields;
        bool taken;
        ZVCoord start, end;
    };
    const Case cases[] = {
        {"delta.x=3 delta.y=0", true, {0, 0, 0}, {3, 0, 0}},
        {"fixed=1 delta.x=-2 delta.y=-2", true, {2, 2, 0}, {4, 4, 0}},
        {"length=11.313708498984761", true, {0, 0, 0}, {8, 8, 0}},
        {"fixed=1 length=2.8284271247461903", true, {2, 2, 0}, {4, 4, 0}},
        {"length=0", false, {0, 0, 0}, {4, 4, 0}},
        {"fixed=1 delta.x=0 delta.y=0", false, {0, 0, 0}, {4, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string error = EditLineA(std::string("sheet ok ") + c.fields);
        if (c.taken) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find("did not close with ok"), std::string::npos) << error;
        }
        ExpectAt(LineA(), c.start, c.end);
        if (c.taken) {
            EXPECT_TRUE(doc->Undo());
        }
        ExpectAt(LineA(), {0, 0, 0}, {4, 4, 0});
    }
}

// Leaving a field shows the free end moved, or why the value was refused with the fields as they
// were; the line itself waits for OK.
TEST_F(ModCurvePagesTest, LeavingALineFieldShowsTheFreeEndOrWhyItWasRefused) {
    ZVModLinePage page(*LineA());
    page.InitOnce();
    auto* message = page.findChild<QLabel*>("message");
    ASSERT_NE(message, nullptr);
    const auto leave = [&page](const char* name, const char* text) {
        page.Field(name)->setText(text);
        emit page.Field(name)->editingFinished();
    };
    const auto shown = [&page](const char* name) { return page.Field(name)->text().toDouble(); };

    leave("length", "0");
    EXPECT_NE(message->text().indexOf("above zero"), -1) << message->text().toStdString();
    EXPECT_EQ(page.Field("length")->text(), "5.65685424949");  // sqrt(32) in 12 digits
    EXPECT_DOUBLE_EQ(shown("end.x"), 4);

    page.Field("delta.x")->setText("-1");
    leave("delta.y", "0");
    EXPECT_EQ(message->text(), "");
    EXPECT_DOUBLE_EQ(shown("end.x"), -1);
    EXPECT_DOUBLE_EQ(shown("end.y"), 0);
    EXPECT_DOUBLE_EQ(shown("length"), 1);
    ExpectAt(LineA(), {0, 0, 0}, {4, 4, 0});
}

// The arc's and the point's pages through the same command: equal angles make the arc a full
// circle, the point moves, and each recording replays after the edit is undone.
TEST_F(ModCurvePagesTest, TheArcAndPointPagesEditThroughTheCommandAndReplay) {
    auto* arc = dynamic_cast<ZVArc*>(Entity(Role::Arc));
    auto* point = dynamic_cast<ZVPoint*>(Entity(Role::Point));
    ASSERT_TRUE(arc && point);
    const auto arcEdited = [arc] {
        EXPECT_DOUBLE_EQ(arc->GetRadius(), 3);
        EXPECT_DOUBLE_EQ(arc->GetDAngle(), 0) << "a full circle";
    };
    const auto pointEdited = [point] {
        EXPECT_NEAR((point->GetWorldCoord() - ZVCoord(-6, -2, 0)).Magnitude(), 0, 1e-9);
    };
    struct Case {
        const char *pick, *sheet, *statement;
        std::function<void()> edited;
    };
    const Case cases[] = {
        {"click active -5 4 0\n", "sheet ok radius=3 start=0 end=0", "MODIFYENT hEdit, ARC, ", arcEdited},
        {"click active -5 -3 0\n", "sheet ok position.x=-6 position.y=-2", "MODIFYENT hEdit, POINT, ",
         pointEdited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        StartRecording();
        EXPECT_EQ(EditAt(c.pick, c.sheet), "");
        const std::string recorded = Recorded();
        c.edited();
        EXPECT_NE(recorded.find(c.statement), std::string::npos) << recorded;
        ASSERT_TRUE(doc->Undo());
        Play(c.pick);
        ZVMLInterpreter interpreter(*doc);
        const ZVStatus run = interpreter.RunText(recorded, "replay.zml");
        ASSERT_TRUE(run.ok()) << run.error().message;
        c.edited();
    }
}

// ---- the picks of the line page and the point-list pages

ZVCoord Node(const ZVSpline& spline, int index) {
    g_array<ZVCoord> nodes;
    ZVCoord start, end;
    spline.GetNodes(nodes, start, end);
    ZVCoord p = nodes.at(static_cast<std::size_t>(index));
    spline.ToWorld(p);
    return p;
}

class ModPointListPagesTest : public ModCurvePagesTest {
protected:
    ZVNURBSpline* AddNurbs() {
        const g_array<ZVCoor4D> controls{{20, 20, 0, 1}, {22, 24, 0, 1}, {24, 20, 0, 1}, {26, 24, 0, 1}};
        return Add(store().create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), 3, controls));
    }
    ZVSpline* AddSpline(const g_array<ZVCoord>& nodes, bool closed) {
        g_array<double> coeffs;
        EXPECT_EQ(ZVSpline::NodesToCoeffs(nodes, closed, false, false, false, {}, {}, coeffs), 0);
        return Add(store().create<ZVSpline>(nullptr, ZVEntityAttrib(), false, closed, coeffs));
    }
    // Runs `recorded` again after the edit was undone, on the entity picked at `pick`.
    void Replay(const std::string& recorded, const std::string& pick) {
        ASSERT_TRUE(doc->Undo());
        Play(pick);
        ZVMLInterpreter interpreter(*doc);
        const ZVStatus run = interpreter.RunText(recorded, "replay.zml");
        ASSERT_TRUE(run.ok()) << run.error().message << "\n" << recorded;
    }
};

// The line's end follows the cursor while it is picked; a position is what OK gives the line, a back
// up puts the end back where the page shows it, and escape closes the sheet with nothing changed.
TEST_F(ModPointListPagesTest, TheLinePagePicksAnEndThatFollowsTheCursor) {
    std::vector<ZVCoord> seen;
    wait.onWait = [this, &seen] {
        if (const ZVLine* line = LineA()) seen.push_back(line->GetWorldEnd());
    };
    const auto followed = [&seen] {
        for (const ZVCoord& p : seen)
            if ((p - ZVCoord(6, 2, 0)).Magnitude() < 1e-9) return true;
        return false;
    };

    EXPECT_EQ(EditLineA("sheet ok pickEnd=press\nmove active 6 2 0\nclick active 7 1 0"), "");
    EXPECT_TRUE(followed()) << "the end followed the cursor";
    ExpectAt(LineA(), {0, 0, 0}, {7, 1, 0});
    ASSERT_TRUE(doc->Undo());
    ExpectAt(LineA(), {0, 0, 0}, {4, 4, 0});

    seen.clear();
    EXPECT_EQ(EditLineA("sheet ok pickStart=press\nmove active 6 2 0\nbackup"), "");
    ExpectAt(LineA(), {0, 0, 0}, {4, 4, 0});
    (void)doc->Undo();

    seen.clear();
    Play("command " + std::to_string(ZVAttribCommands::kEditEntity) + "\n" + kPickLineA +
         "sheet ok pickEnd=press\nmove active 6 2 0\nescape\n");
    Player()->Play(core);
    EXPECT_TRUE(followed());
    ExpectAt(LineA(), {0, 0, 0}, {4, 4, 0});
    EXPECT_FALSE(doc->Undo()) << "escape took every change of the sheet back";
    wait.onWait = nullptr;
}

// A line deleted while one of its ends is picked: the pick ends the sheet as Cancel would, every
// change of the sheet is taken back and nothing is recorded.
TEST_F(ModPointListPagesTest, ALineDeletedDuringAPickEndsTheSheetWithCancel) {
    bool deleted = false;
    wait.onWait = [this, &deleted] {
        if (deleted || !LineA()) return;
        deleted = true;
        ZVEntity* line = LineA();
        ASSERT_TRUE(doc->GetDatabase()->OnDelete(line));
        g_forget(line);
    };
    StartRecording();
    Play("command " + std::to_string(ZVAttribCommands::kEditEntity) + "\n" + kPickLineA +
         "sheet ok end.x=9 pickEnd=press\nmove active 6 2 0\nclick active 7 1 0\n");
    Player()->Play(core);
    wait.onWait = nullptr;
    EXPECT_NE(Player()->Error().find("sheet: no sheet is open"), std::string::npos)
        << "the sheet ended at the pick, before its OK: " << Player()->Error();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Recorded().find("MODIFYENT"), std::string::npos) << "nothing recorded";
    ExpectAt(LineA(), {0, 0, 0}, {4, 4, 0});
    EXPECT_FALSE(doc->Undo()) << "the sheet's changes, the deletion with them, were taken back";
    EXPECT_EQ(core.RunningCommands(), 0u);
}

// A polyline's vertex chosen by number, typed or picked, with the closed flag: one undo step whose
// MODIFYENT replays; a statement with a value too few stops the macro.
TEST_F(ModPointListPagesTest, ThePolylinePageEditsAVertexByNumberAndReplays) {
    auto* polyline = dynamic_cast<ZVPolyline*>(Entity(Role::Polyline));
    ASSERT_NE(polyline, nullptr);
    const std::string pick = "click active 2 -3 0\n";
    StartRecording();
    EXPECT_EQ(EditAt(pick, "sheet ok number=2 vertex.x=3 vertex.y=-6 closed=1"), "");
    const std::string recorded = Recorded();
    EXPECT_NEAR((polyline->GetWorldPoint(1) - ZVCoord(3, -6, 0)).Magnitude(), 0, 1e-9);
    EXPECT_NEAR((polyline->GetWorldPoint(0) - ZVCoord(1, -2, 0)).Magnitude(), 0, 1e-9);
    EXPECT_TRUE(polyline->IsClosed());
    EXPECT_NE(recorded.find("MODIFYENT hEdit, POLYLINE, "), std::string::npos) << recorded;
    Replay(recorded, pick);
    EXPECT_NEAR((polyline->GetWorldPoint(1) - ZVCoord(3, -6, 0)).Magnitude(), 0, 1e-9);
    EXPECT_TRUE(polyline->IsClosed());

    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(EditAt(pick, "sheet ok number=3 pick=press\nclick active 6 -1 0"), "");
    EXPECT_NEAR((polyline->GetWorldPoint(2) - ZVCoord(6, -1, 0)).Magnitude(), 0, 1e-9);
    ASSERT_TRUE(doc->Undo());

    std::string shorter = recorded;
    const std::size_t last = shorter.rfind(", ", shorter.find('\n', shorter.find("MODIFYENT")));
    shorter.erase(last, shorter.find('\n', last) - last);
    Play(pick);
    ZVMLInterpreter interpreter(*doc);
    const ZVStatus run = interpreter.RunText(shorter, "short.zml");
    ASSERT_FALSE(run.ok());
    EXPECT_NE(run.error().message.find("takes 11 values"), std::string::npos) << run.error().message;
    EXPECT_NEAR((polyline->GetWorldPoint(1) - ZVCoord(3, -4, 0)).Magnitude(), 0, 1e-9);
}

// Choosing another vertex shows it and drops what was typed; "filled" is offered only for a closed
// polyline in one plane.
TEST_F(ModPointListPagesTest, ThePolylinePageOffersFilledOnlyForAClosedPlanarPolyline) {
    const std::vector<ZVCoord> bent{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
    const std::vector<ZVCoord> flat{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    auto* skew = Add(store().create<ZVPolyline>(nullptr, ZVEntityAttrib(), bent, true, false));
    auto* square = Add(store().create<ZVPolyline>(nullptr, ZVEntityAttrib(), flat, true, false));
    ZVModPolylinePage skewPage(*skew), squarePage(*square);
    skewPage.InitOnce();
    squarePage.InitOnce();
    auto* skewFilled = skewPage.findChild<QCheckBox*>("filled");
    auto* squareFilled = squarePage.findChild<QCheckBox*>("filled");
    ASSERT_TRUE(skewFilled && squareFilled);
    EXPECT_FALSE(skewFilled->isEnabled());
    EXPECT_TRUE(squareFilled->isEnabled());
    squarePage.findChild<QCheckBox*>("closed")->click();
    EXPECT_FALSE(squareFilled->isEnabled()) << "an open polyline is never filled";

    skewPage.Field("vertex.x")->setText("99");
    skewPage.findChild<QSpinBox*>("number")->setValue(3);
    EXPECT_EQ(skewPage.Field("vertex.x")->text().toDouble(), 1);
    EXPECT_EQ(skewPage.Field("vertex.z")->text().toDouble(), 1);
    EXPECT_NEAR((skew->GetWorldPoint(0) - ZVCoord(0, 0, 0)).Magnitude(), 0, 1e-12) << "nothing typed was applied";
}

// The NURBS page's drag mode: each point picked near is placed anew, a back up leaves that point
// where it was, accept ends the mode; the curve keeps its knots and the edit replays.
TEST_F(ModPointListPagesTest, TheNurbsDragModeMovesPointsUntilAccept) {
    ZVNURBSpline* curve = AddNurbs();
    const g_array<double> knots = curve->GetKnots();
    const std::string pick = "click active 20 20 0\n";
    StartRecording();
    EXPECT_EQ(EditAt(pick,
                     "sheet ok drag=press\n"
                     "click active 22.1 23.9 0\nclick active 22 30 0\n"
                     "click active 24.2 20.1 0\nmove active 24 10 0\nbackup\n"
                     "accept"),
              "");
    const std::string recorded = Recorded();
    const auto moved = [curve, &knots] {
        ASSERT_EQ(curve->GetControls().size(), 4u);
        const ZVCoor4D second = curve->GetControl(1), third = curve->GetControl(2);
        EXPECT_NEAR(std::hypot(second.x() - 22, second.y() - 30), 0, 1e-9);
        EXPECT_NEAR(std::hypot(third.x() - 24, third.y() - 20), 0, 1e-9) << "backed up: left where it was";
        EXPECT_EQ(curve->GetKnots(), knots);
    };
    moved();
    EXPECT_NE(recorded.find("MODIFYENT hEdit, NURBS, "), std::string::npos) << recorded;
    Replay(recorded, pick);
    moved();
}

// Typing a node moves it and the curve through it; a tangent picked at the end points the curve
// there; a closed spline stays closed; the edit replays.
TEST_F(ModPointListPagesTest, TheSplinePageMovesANodeAndTheEndTangent) {
    ZVSpline* open = AddSpline({{20, -10, 0}, {24, -6, 0}, {28, -10, 0}}, false);
    const std::string pick = "click active 20 -10 0\n";
    StartRecording();
    EXPECT_EQ(EditAt(pick, "sheet ok number=2 node.y=-4 pickEnd=press\nclick active 32 -10 0"), "");
    const std::string recorded = Recorded();
    const auto edited = [open] {
        EXPECT_NEAR((Node(*open, 1) - ZVCoord(24, -4, 0)).Magnitude(), 0, 1e-9);
        ZVCoord d1;
        ASSERT_EQ(open->Evaluate(false, false, 1, 1.0, nullptr, nullptr, &d1), 0);
        EXPECT_NEAR(d1.y() / d1.Magnitude(), 0, 1e-9) << "the end runs along the picked tangent";
        EXPECT_GT(d1.x(), 0);
    };
    edited();
    EXPECT_NE(recorded.find("MODIFYENT hEdit, SPLINE, "), std::string::npos) << recorded;
    Replay(recorded, pick);
    edited();

    ZVSpline* ring = AddSpline({{30, 0, 0}, {34, 4, 0}, {38, 0, 0}, {34, -4, 0}, {30, 0, 0}}, true);
    EXPECT_EQ(EditAt("click active 30 0 0\n", "sheet ok number=2 node.y=6"), "");
    EXPECT_TRUE(ring->IsClosed());
    EXPECT_NEAR((Node(*ring, 1) - ZVCoord(34, 6, 0)).Magnitude(), 0, 1e-9);
}

// ---- Move, and the picks that take the whole entity

ZVCoord NurbsControl(const ZVNURBSpline& curve, int index) {
    const ZVCoor4D c = curve.GetControl(index);
    ZVCoord p(c.x(), c.y(), c.z());
    curve.ToWorld(p);
    return p;
}

// Move on each page that has it: the entity follows the cursor while the destination is asked, then
// stands moved once by destination - base (not by the drag's steps as well); the fields follow (OK
// reads them again and keeps the move), OK is one undo step, and the recording replays to the same
// place, also for the curves whose points are their own coordinates.
TEST_F(ModPointListPagesTest, MoveTakesTheWholeEntityByTheOffsetAndReplays) {
    ZVNURBSpline* curve = AddNurbs();
    ZVSpline* spline = AddSpline({{20, -10, 0}, {24, -6, 0}, {28, -10, 0}}, false);
    auto* arc = dynamic_cast<ZVArc*>(Entity(Role::Arc));
    auto* polyline = dynamic_cast<ZVPolyline*>(Entity(Role::Polyline));
    g_array<double> coeffs;
    ASSERT_EQ(ZVConic::GenEllipse(0.0, 3.0, 1.5, ZVCoord(30, -20, 0), coeffs), 0);
    ZVConic* ellipse = Add(store().create<ZVConic>(nullptr, ZVEntityAttrib(), ZVConic::Ellipse, 0.0, 1.0, coeffs));
    ASSERT_TRUE(curve && spline && arc && polyline && ellipse);
    doc->PurgeUndo(true);  // each edit below is then the one step there is to undo
    struct Case {
        const char* name;
        std::string pick;
        std::function<ZVCoord()> where;  // a world point the move takes along
        std::string statement;
    };
    const Case cases[] = {
        {"line", kPickLineA, [this] { return LineA()->GetWorldEnd(); }, "MODIFYENT hEdit, LINE, "},
        {"arc", "click active -5 4 0\n", [arc] { return arc->GetWorldCenter(); }, "MODIFYENT hEdit, ARC, "},
        {"ellipse", "click active 33 -20 0\n",
         [ellipse] {
             ZVCoord p;
             (void)ellipse->Evaluate(false, false, 1, 0.25, nullptr, &p);
             return p;
         },
         "MODIFYENT hEdit, ELLIPSE, "},
        {"polyline", "click active 2 -3 0\n", [polyline] { return polyline->GetWorldPoint(2); },
         "MODIFYENT hEdit, POLYLINE, "},
        {"nurbs", "click active 20 20 0\n", [curve] { return NurbsControl(*curve, 1); }, "MODIFYENT hEdit, NURBS, "},
        {"spline", "click active 20 -10 0\n", [spline] { return Node(*spline, 2); }, "MODIFYENT hEdit, SPLINE, "},
    };
    const ZVCoord offset(3, -1, 0), dragged(1, 1, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZVCoord before = c.where();
        std::vector<ZVCoord> seen;
        wait.onWait = [&] { seen.push_back(c.where()); };
        StartRecording();
        EXPECT_EQ(EditAt(c.pick, "sheet ok move=press\nclick active 10 10 0\nmove active 11 11 0\n"
                                 "click active 13 9 0"),
                  "");
        wait.onWait = nullptr;
        const std::string recorded = Recorded();
        EXPECT_NEAR((c.where() - (before + offset)).Magnitude(), 0, 1e-9);
        bool followed = false;
        for (const ZVCoord& p : seen) followed = followed || (p - (before + dragged)).Magnitude() < 1e-9;
        EXPECT_TRUE(followed) << "the entity followed the cursor";
        EXPECT_NE(recorded.find(c.statement), std::string::npos) << recorded;

        ASSERT_TRUE(doc->Undo());
        EXPECT_NEAR((c.where() - before).Magnitude(), 0, 1e-9);
        EXPECT_FALSE(doc->Undo()) << "the edit was one step";
        Play(c.pick);
        ZVMLInterpreter interpreter(*doc);
        const ZVStatus run = interpreter.RunText(recorded, "replay.zml");
        ASSERT_TRUE(run.ok()) << run.error().message << "\n" << recorded;
        EXPECT_NEAR((c.where() - (before + offset)).Magnitude(), 0, 1e-9) << recorded;
        ASSERT_TRUE(doc->Undo());
    }
}

// Back up at the destination asks for the base again; escape closes the sheet with every change of
// it taken back (the end typed before as well) and ends the command.
TEST_F(ModPointListPagesTest, MoveBacksUpToTheBaseAndEscapeTakesTheWholeSheetBack) {
    EXPECT_EQ(EditLineA("sheet ok move=press\nclick active 0 0 0\nbackup\nclick active 1 0 0\n"
                        "click active 2 0 0"),
              "");
    ExpectAt(LineA(), {1, 0, 0}, {5, 4, 0});
    ASSERT_TRUE(doc->Undo());

    Play("command " + std::to_string(ZVAttribCommands::kEditEntity) + "\n" + kPickLineA +
         "sheet ok end.x=9 move=press\nclick active 0 0 0\nmove active 2 2 0\nescape\n");
    Player()->Play(core);
    ExpectAt(LineA(), {0, 0, 0}, {4, 4, 0});
    EXPECT_FALSE(doc->Undo()) << "escape took every change of the sheet back";
    EXPECT_EQ(core.RunningCommands(), 0u) << "the escape went on and ended the command";
}

// The arc's centre and the point are picked with the whole entity following the cursor; the pick
// places it once, a back up leaves it, and the edits replay.
TEST_F(ModPointListPagesTest, TheArcCentreAndThePointArePickedWhole) {
    auto* arc = dynamic_cast<ZVArc*>(Entity(Role::Arc));
    auto* point = dynamic_cast<ZVPoint*>(Entity(Role::Point));
    ASSERT_TRUE(arc && point);
    struct Case {
        const char *pick, *button;
        std::function<ZVCoord()> where;
        ZVCoord before;
    };
    const Case cases[] = {
        {"click active -5 4 0\n", "pickCentre", [arc] { return arc->GetWorldCenter(); }, {-5, 2, 0}},
        {"click active -5 -3 0\n", "pick", [point] { return point->GetWorldCoord(); }, {-5, -3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::vector<ZVCoord> seen;
        wait.onWait = [&] { seen.push_back(c.where()); };
        StartRecording();
        EXPECT_EQ(EditAt(c.pick, std::string("sheet ok ") + c.button + "=press\nmove active 0 9 0\nclick active 2 8 0"),
                  "");
        wait.onWait = nullptr;
        const std::string recorded = Recorded();
        EXPECT_NEAR((c.where() - ZVCoord(2, 8, 0)).Magnitude(), 0, 1e-9);
        bool followed = false;
        for (const ZVCoord& p : seen) followed = followed || (p - ZVCoord(0, 9, 0)).Magnitude() < 1e-9;
        EXPECT_TRUE(followed) << "the entity followed the cursor";
        EXPECT_DOUBLE_EQ(arc->GetRadius(), 2.0);
        ASSERT_TRUE(doc->Undo());
        EXPECT_NEAR((c.where() - c.before).Magnitude(), 0, 1e-9);
        Play(c.pick);
        ZVMLInterpreter interpreter(*doc);
        const ZVStatus run = interpreter.RunText(recorded, "replay.zml");
        ASSERT_TRUE(run.ok()) << run.error().message;
        EXPECT_NEAR((c.where() - ZVCoord(2, 8, 0)).Magnitude(), 0, 1e-9) << recorded;
        ASSERT_TRUE(doc->Undo());

        EXPECT_EQ(EditAt(c.pick, std::string("sheet ok ") + c.button + "=press\nmove active 0 9 0\nbackup"), "");
        EXPECT_NEAR((c.where() - c.before).Magnitude(), 0, 1e-9) << "backed up: where it was";
        (void)doc->Undo();
    }
}

}  // namespace

// A node typed onto its neighbour leaves the solver nothing to pass through: the page refuses it
// with the sheet left open, and the spline keeps its coefficients; nothing is recorded.
TEST_F(ModPointListPagesTest, ANodeTheSolverRefusesKeepsTheSplineAsItWas) {
    ZVSpline* open = AddSpline({{20, -10, 0}, {24, -6, 0}, {28, -10, 0}}, false);
    const g_array<double> before = open->GetCoeffs();
    doc->PurgeUndo(true);
    StartRecording();
    const std::string error = EditAt("click active 20 -10 0\n", "sheet ok number=2 node.x=20 node.y=-10");
    EXPECT_NE(error.find("did not close with ok"), std::string::npos) << error;
    EXPECT_EQ(open->GetCoeffs(), before);
    EXPECT_EQ(Recorded().find("hEdit"), std::string::npos);
    EXPECT_FALSE(doc->Undo());

    ZVModSplineModel model(*open);
    model.Load();
    model.SetCurrent(2);
    model.node = model.nodes.front();
    EXPECT_FALSE(model.Apply());
    EXPECT_FALSE(model.message.empty()) << "the page shows why";
    EXPECT_EQ(open->GetCoeffs(), before);
}

// The smallest curves still open their pages: a NURBS curve of two control points through the edit
// command, OK leaving it as it was, and a polyline of one vertex (which no click finds) on its page
// made directly, holding its vertex and applying it unchanged.
TEST_F(ModPointListPagesTest, APolylineOfOneVertexAndANurbsCurveOfTwoPointsOpenTheirPages) {
    const g_array<ZVCoor4D> two{{40, 10, 0, 1}, {44, 10, 0, 1}};
    auto* bar = Add(store().create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), 1, two));
    EXPECT_EQ(EditAt("click active 42 10 0\n", "sheet ok"), "");
    ASSERT_EQ(bar->GetControls().size(), 2u);
    EXPECT_NEAR(bar->GetControls()[1][0], 44, 1e-12);

    auto* dot = Add(store().create<ZVPolyline>(nullptr, ZVEntityAttrib(), std::vector<ZVCoord>{{40, -20, 0}},
                                               false, false));
    ZVModPolylinePage page(*dot);
    EXPECT_EQ(page.Model().Count(), 1);
    EXPECT_NE(page.Field("vertex.x"), nullptr);
    EXPECT_NEAR((page.Model().vertex - ZVCoord(40, -20, 0)).Magnitude(), 0, 1e-12);
    EXPECT_TRUE(page.Model().Apply());
    ASSERT_EQ(dot->GetPoints().size(), 1u);
    EXPECT_NEAR((dot->GetPoints()[0] - ZVCoord(40, -20, 0)).Magnitude(), 0, 1e-12);
}

// The ellipse page shows its values in 12 digits; OK with the fields as shown leaves the ellipse as
// it was (a rounded field is read back as the value it stands for, not as its 12 digits).
TEST_F(ModPointListPagesTest, TheEllipsePageShowsTwelveDigitsAndKeepsFieldsLeftAlone) {
    g_array<double> coeffs;
    ASSERT_EQ(ZVConic::GenEllipse(std::atan(1.0), 3.0, 1.0 / 3.0, ZVCoord(30, -20, 0), coeffs), 0);
    ZVConic* ellipse = Add(store().create<ZVConic>(nullptr, ZVEntityAttrib(), ZVConic::Ellipse, 0.0, 1.0, coeffs));
    ASSERT_NE(ellipse, nullptr);
    const auto points = [ellipse] {
        std::vector<ZVCoord> out;
        for (double t : {0.0, 0.2, 0.45, 0.7}) {
            ZVCoord p;
            EXPECT_EQ(ellipse->Evaluate(false, false, 1, t, nullptr, &p), 0);
            out.push_back(p);
        }
        return out;
    };
    const std::vector<ZVCoord> before = points();
    ZVModEllipsePage page(*ellipse);
    page.InitOnce();
    EXPECT_EQ(page.Field("rotation")->text().toStdString(), "0.785398163397");
    EXPECT_EQ(page.Field("b")->text().toStdString(), "0.333333333333");
    ASSERT_TRUE(page.OnApply());
    const std::vector<ZVCoord> after = points();
    for (std::size_t i = 0; i < before.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[i][k], before[i][k], 1e-13) << i << " " << k;
    // A field typed into is read as typed.
    page.Field("rotation")->setText("0.5");
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(page.Field("rotation")->text().toStdString(), "0.5");
}
