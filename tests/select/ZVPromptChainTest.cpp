// A command that asks a chain of prompts (text, a bounded integer, an expression, three values, a
// menu choice, a cursor position with its rubber band, a go-ahead), answered by a script posted to
// the main frame's queue as a user would answer it. The chain steps back and forth, and what it
// records in either mode replays through the interpreter to the same variables.
#include "core/ZVCoord.h"
#include "entities/document/ZVController.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVPrompts.h"
#include "select/ZVSelectMacroInput.h"
#include "tests/select/ZVPromptsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr unsigned kChainCommand = ZVPromptsFixture::kCommand;

// What the chain asked and got.
struct Answers {
    std::string name = "Part";
    int count = 1;
    double length = 1;
    double dx = 0, dy = 0, dz = 0;
    int style = 1;
    double x = 0, y = 0, z = 0;
    std::vector<int> steps;  // the prompts in the order they were shown
    int ending = 0;          // the event that ended the chain, 0 when it ran to its end
};

class ChainCommand : public ZVController {
public:
    explicit ChainCommand(ZVMainFrameCore& frame) : frame_(frame) {
        OnCommand(kChainCommand, [this](unsigned id) {
            frame_.RunHandler(id, ZVPreamble::CancelRestart, [this] { Run(); });
        });
    }
    Answers got;

private:
    // A value moves to the next prompt, back up returns to the one before, 14-17 end the chain.
    void Run() {
        const int one = 1, ten = 10;
        int step = 1;
        while (step >= 1 && step <= 7) {
            got.steps.push_back(step);
            Events e = EvNone;
            switch (step) {
                case 1:
                    e = ZVPrompts::GetInput("Name", got.name, "sName", 0x1800, nullptr, 0);
                    break;
                case 2:
                    e = ZVPrompts::GetInput("Count", got.count, "nCount", 0x1800, nullptr, 0, &one, &ten);
                    break;
                case 3:
                    e = ZVPrompts::GetInput("Length", got.length, "dLen", 0x1800, nullptr, 0);
                    break;
                case 4:
                    e = ZVPrompts::GetInput("Offsets", "dX", "dY", "dZ", got.dx, got.dy, got.dz, "Off",
                                            0x1800, nullptr, 0);
                    break;
                case 5:
                    e = ZVPrompts::GetInput("Style", "Thin|Thick|Bold", got.style, "nStyle", 0x1807);
                    if (e >= EvMenu1 && e <= EvMenu11) e = EvNone;  // a button is the answer
                    break;
                case 6:
                    e = ZVPrompts::GetInput("Corner", got.x, got.y, got.z, "Free", 2, false, 0, 0.0, 0, "Cur",
                                            0x1801);
                    break;
                case 7:
                    e = ZVPrompts::Pause("Done?");
                    if (e == EvAccept) e = EvNone;
                    break;
            }
            if (e == EvNone) {
                ++step;
            } else if (e == EvBackup) {
                --step;
            } else {
                got.ending = e;
                step = 0;
            }
        }
        if (got.ending == EvEscape || got.ending == EvClose) frame_.PostEvent(got.ending);
    }

    ZVMainFrameCore& frame_;
};

class PromptChain : public ZVPromptsFixture {
protected:
    PromptChain() { core.AddController(&command); }
    ~PromptChain() override { core.RemoveController(&command); }

    // The user's answers, posted once the first prompt waits. With `detours` the user first
    // gives a count out of its bounds, and backs up from the length to the count once. A replay
    // cannot follow those: the recorded count has no bounds, and a back up ends a macro.
    void Script(bool detours) {
        frame.WhenWaiting([this, detours](ZVMainFrameCore&) {
            Type("Bracket \"A\"");
            Event(EvAccept);
            if (detours) {
                Type("12");  // out of bounds: refused, the prompt waits
                Event(EvAccept);
            }
            Type("7/2");
            Event(EvAccept);
            if (detours) {
                Type("2*3+0.5");
                Event(EvBackup);  // back to the count, which shows 3 now
                core.Post(ZVQueuedInput::Call([this] { countShown = bar.State().fieldTexts[0]; }));
                Event(EvAccept);
            }
            Type("2*3+0.5");
            Event(EvAccept);
            Type("1.25", 1);
            Type("-2", 2);
            Event(EvAccept);  // field 3 takes its default first
            Event(EvAccept);
            Event(2);
            MoveTo(ZVCoord(1, 1, 0));
            core.Post(ZVQueuedInput::Call([this] { bandsWhileWaiting = doc->Rubberbands().size(); }));
            ClickAt(ZVCoord(3, 4, 0.5));
            Event(EvAccept);
        });
    }
    void RunCommand() {
        core.PostCommand(kChainCommand, 0);
        core.DrainQueue();
    }
    // The variables a replay left.
    struct Vars {
        std::string name;
        int count = 0, style = 0;
        double length = 0, off[3] = {}, cur[3] = {};
        bool operator==(const Vars& o) const {
            return name == o.name && count == o.count && style == o.style && length == o.length &&
                   off[0] == o.off[0] && off[1] == o.off[1] && off[2] == o.off[2] && cur[0] == o.cur[0] &&
                   cur[1] == o.cur[1] && cur[2] == o.cur[2];
        }
    };
    // Runs the macro in the part; its input statements wait in the frame's prompts, answered as
    // the queued script answers them.
    Vars Replay(const std::string& macro) {
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVMLInterpreter interpreter(*doc);
        const ZVStatus ran = interpreter.RunText(macro, "recorded.zml");
        ZVMacroInput::Set(nullptr);
        EXPECT_TRUE(ran.ok()) << interpreter.ErrorLine() << ": " << interpreter.ErrorReason();
        Vars v;
        EXPECT_EQ(ZVMLVars::GetValue("$sName", v.name, doc.get(), nullptr), 0);
        EXPECT_EQ(ZVMLVars::GetValue("nCount", v.count, doc.get(), nullptr), 0);
        EXPECT_EQ(ZVMLVars::GetValue("dLen", v.length, doc.get(), nullptr), 0);
        EXPECT_EQ(ZVMLVars::GetValue("nStyle", v.style, doc.get(), nullptr), 0);
        const char* names[3][2] = {{"xOff", "xCur"}, {"yOff", "yCur"}, {"zOff", "zCur"}};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(ZVMLVars::GetValue(names[k][0], v.off[k], doc.get(), nullptr), 0);
            EXPECT_EQ(ZVMLVars::GetValue(names[k][1], v.cur[k], doc.get(), nullptr), 0);
        }
        // The next replay starts from nothing.
        for (const char* n :
             {"$sName", "nCount", "dLen", "nStyle", "xOff", "yOff", "zOff", "xCur", "yCur", "zCur"})
            ZVMLVars::DeleteVariable(n, doc.get());
        return v;
    }

    ChainCommand command{core};
    std::string countShown;
    std::size_t bandsWhileWaiting = 0;
};

constexpr const char* kGuard = "if (@error != 0)\n    exit\n\n";

}  // namespace

TEST_F(PromptChain, TheChainStepsBackAndForthAndTakesEveryAnswer) {
    Script(true);
    RunCommand();
    const Answers& got = command.got;
    EXPECT_EQ(got.steps, (std::vector<int>{1, 2, 3, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(got.ending, 0);
    EXPECT_EQ(got.name, "Bracket \"A\"");
    EXPECT_EQ(got.count, 3);  // 7/2
    EXPECT_EQ(countShown, "3");
    EXPECT_EQ(got.length, 6.5);
    EXPECT_EQ(got.dx, 1.25);
    EXPECT_EQ(got.dy, -2);
    EXPECT_EQ(got.dz, 0);
    EXPECT_EQ(got.style, 2);
    EXPECT_EQ(got.x, 3);
    EXPECT_EQ(got.y, 4);
    EXPECT_EQ(got.z, 0.5);
    EXPECT_EQ(bandsWhileWaiting, 1u);
    EXPECT_TRUE(doc->Rubberbands().empty());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Enter a whole number between 1 and 10."});
    // The command's frame and every prompt put the bar back.
    EXPECT_EQ(bar.SavedStates(), 0u);
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelNone);
}

TEST_F(PromptChain, EscapeEndsTheChainAndTheLoopsAroundIt) {
    frame.WhenWaiting([this](ZVMainFrameCore&) {
        Type("Bracket");
        Event(EvAccept);
        Event(EvEscape);
    });
    RunCommand();
    EXPECT_EQ(command.got.steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(command.got.ending, EvEscape);
    EXPECT_EQ(command.got.count, 1);
    EXPECT_EQ(bar.Escapes(), 1);  // the escape posted again reached the bar at the top
}

TEST_F(PromptChain, BothRecordingsReplayToTheSameVariables) {
    const std::string normal =
        "// Ask for the values of a part\n"
        "// Name\n$sName = \"Bracket \\\"A\\\"\"\n\n"
        "// Count\nCLEAR nCount\nINT nCount\nnCount = 3\n\n"
        "// Length\nCLEAR dLen\nDOUBLE dLen\ndLen = 6.5\n\n"
        "// Offsets\nCLEAR xOff, yOff, zOff\nDOUBLE xOff, yOff, zOff\nxOff = 1.25\nyOff = -2\nzOff = 0\n\n"
        "// Style\nCLEAR nStyle\nINT nStyle\nnStyle = 2\n\n"
        "// Corner\nCLEAR xCur, yCur, zCur\nDOUBLE xCur, yCur, zCur\nxCur = 3\nyCur = 4\nzCur = 0.5\n\n"
        // The command was the last user of the user's mask: it clears it as it ends.
        "MASKCLEAR\n\n";
    const std::string input =
        std::string("// Ask for the values of a part\nGETSTR \"Name\", \"Bracket \\\"A\\\"\", $sName\n\n") +
        kGuard + "CLEAR nCount\nINT nCount\nGETINT \"Count\", 3, nCount\n\n" + kGuard +
        "CLEAR dLen\nDOUBLE dLen\nGETDBL \"Length\", 6.5, dLen\n\n" + kGuard +
        "CLEAR xOff, yOff, zOff\nDOUBLE xOff, yOff, zOff\nGET3DBL \"Offsets\"\n\n" + kGuard +
        "xOff = @DBLDAT[0]\nyOff = @DBLDAT[1]\nzOff = @DBLDAT[2]\n\n"
        "CLEAR nStyle\nINT nStyle\nGETMENU \"Style\", \"Thin|Thick|Bold\", 2\n\n" +
        kGuard + "nStyle = @key\n\n" +
        "CLEAR xCur, yCur, zCur\nDOUBLE xCur, yCur, zCur\n"
        "GETCUR \"Corner\", 2, 0, xCur, yCur, zCur, 0, 0, \"Free\", 24\n\n" +
        kGuard + "PAUSE \"Done?\"\n\nMASKCLEAR\n\n";

    std::string recorded[2];
    for (bool inputMode : {false, true}) {
        SCOPED_TRACE(inputMode ? "input-recording mode" : "normal");
        command.got = Answers();
        StartRecording(inputMode);
        Script(false);
        RunCommand();
        EXPECT_EQ(command.got.ending, 0);
        recorded[inputMode] = Recorded();
        EXPECT_EQ(recorded[inputMode], inputMode ? input : normal);
    }

    // The literal recording replays as it is; the input recording asks again, answered by the
    // same script as the chain.
    const Vars fromNormal = Replay(recorded[0]);
    Script(false);
    const Vars fromInput = Replay(recorded[1]);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(frame.Script().StepsLeft(), 0u);
    EXPECT_TRUE(core.Queue().Empty());  // every answer was taken
    EXPECT_EQ(fromNormal.name, "Bracket \"A\"");
    EXPECT_EQ(fromNormal.count, 3);
    EXPECT_EQ(fromNormal.length, 6.5);
    EXPECT_EQ(fromNormal.style, 2);
    EXPECT_EQ(fromNormal.off[0], 1.25);
    EXPECT_EQ(fromNormal.off[1], -2);
    EXPECT_EQ(fromNormal.cur[2], 0.5);
    EXPECT_TRUE(fromNormal == fromInput);
}
