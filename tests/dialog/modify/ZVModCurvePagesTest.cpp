// The line's modify page reached through the edit command: the page comes first on the entity's
// edit sheet with the line's ends; OK moves the end, is one undo step and records the pick with
// MODIFYENT on it, which replays onto the line picked the same way. An edit the page refuses keeps
// the sheet open with the line as it was, and records nothing. The arc's and the point's pages
// edit and replay the same way.
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMacroInput.h"
#include "dialog/controls/ZVImageLists.h"
#include "dialog/dialogs/ZVGenericEditSheet.h"
#include "dialog/modify/ZVModCurvePages.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVAttribCommands.h"
#include "select/ZVSelectMacroInput.h"
#include "select/ZVSmartCur.h"
#include "services/ZVWinApp.h"

#include <QLabel>
#include <QLineEdit>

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
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        doc->PurgeUndo(true);
    }
    void TearDown() override {
        ZVEntityEditSheet::SetRunner(nullptr);
        for (const std::type_index type : {std::type_index(typeid(ZVLine)), std::type_index(typeid(ZVPoint)),
                                           std::type_index(typeid(ZVArc)), std::type_index(typeid(ZVConic))})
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
        if (c.taken) EXPECT_TRUE(doc->Undo());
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
    EXPECT_DOUBLE_EQ(shown("length"), std::sqrt(32.0));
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

}  // namespace
