// Input scripts: reading the text (steps, wrong lines named), and playing it as the wait of the
// frame's loops against a small prompt that waits as the real ones do.
#include "app/frame/ZVHeadlessFrame.h"
#include "app/commands/ZVInputScript.h"
#include "app/commands/ZVMainController.h"
#include "tests/support/ZVFifoGuard.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Kind = ZVInputStep::Kind;

// A text that does not parse is reported with the parser's own message, but the test goes on with
// an empty script. Tests that index the steps therefore assert their number first.
ZVInputScript Read(const std::string& text, ZVInputScript::Form form = ZVInputScript::Form::Script) {
    ZVResult<ZVInputScript> s = ZVInputScript::Parse(text, "t.txt", form);
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().message);
    return s.ok() ? *s : ZVInputScript();
}

// The text has 24 lines. The comment and the empty line give no step, which leaves 22. The steps
// are checked by index, so a line inserted into the text shifts the indexes after it and changes
// the last line number as well.
TEST(ZVInputScript, ReadsEveryStep) {
    const ZVInputScript s = Read(
        "# a comment\n"
        "\n"
        "COMMAND 43001\n"
        "command 43002 3\r\n"
        "type 0   2*3  \n"
        "type 2 \" a \\\"b\\\" \"\n"
        "type 1\n"
        "menu 11\n"
        "Accept\nbackup\nescape\n"
        "move active 1 2.5 -3\n"
        "press 2 0 0 0\n"
        "release 2 1e2 0 0\n"
        "click active 4 5 6\n"
        "key f5\nkey a\nkey 7\nkey 13\n"
        "hold ctrl shift\nhold\n"
        "answer\n"
        "answer 1, 2, 3\n"
        "12\n");
    const std::vector<ZVInputStep>& st = s.Steps();
    ASSERT_EQ(st.size(), 22u);
    EXPECT_EQ(st[0].kind, Kind::Command);
    EXPECT_EQ(st[0].id, 43001u);
    EXPECT_EQ(st[0].line, 3);
    // This line ends in a carriage return and a line feed; the carriage return must not become
    // part of the number.
    EXPECT_EQ(st[1].number, 3);
    EXPECT_EQ(st[2].kind, Kind::Type);
    // Unquoted text loses the blanks around it. 2*3 stays as written, since reading a script does
    // no arithmetic.
    EXPECT_EQ(st[2].text, "2*3");
    EXPECT_EQ(st[3].number, 2);
    // Quotes keep the blank at each end, and a backslash before an inner quote makes it part of
    // the text.
    EXPECT_EQ(st[3].text, " a \"b\" ");
    EXPECT_EQ(st[4].text, "");
    EXPECT_EQ(st[5].kind, Kind::Menu);
    EXPECT_EQ(st[5].number, 11);
    EXPECT_EQ(st[6].kind, Kind::Accept);
    EXPECT_EQ(st[7].kind, Kind::Backup);
    EXPECT_EQ(st[8].kind, Kind::Escape);
    EXPECT_EQ(st[9].kind, Kind::Move);
    // The word active is stored as view 0, which cannot clash with a numbered view because those
    // start at 1.
    EXPECT_EQ(st[9].view, 0);
    EXPECT_EQ(st[9].point.y(), 2.5);
    EXPECT_EQ(st[10].view, 2);
    EXPECT_EQ(st[11].point.x(), 100.0);
    EXPECT_EQ(st[12].kind, Kind::Click);
    // A key is given by name, by character or by number: f5 gives 0x74, a letter gives the code of
    // its capital, a single digit gives the code of that character (7 gives 0x37, not 7), and 13
    // is taken as the key's number itself.
    EXPECT_EQ(st[13].id, 0x74u);
    EXPECT_EQ(st[14].id, unsigned('A'));
    EXPECT_EQ(st[15].id, unsigned('7'));
    EXPECT_EQ(st[16].id, 13u);
    EXPECT_TRUE(st[17].ctrl && st[17].shift);
    // A hold step states the whole set of held keys, so one without names lets go of both.
    EXPECT_FALSE(st[18].ctrl || st[18].shift);
    EXPECT_EQ(st[19].kind, Kind::Answer);
    EXPECT_EQ(st[19].text, "");
    EXPECT_EQ(st[20].text, "1, 2, 3");
    EXPECT_EQ(st[21].kind, Kind::Answer);  // an older answers file's line
    EXPECT_EQ(st[21].text, "12");
    EXPECT_EQ(s.LastLine(), 24);
}

TEST(ZVInputScript, WrongLinesAreNamedWithTheirReason) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"accept\ncommand\n", "t.txt:2: command takes 1 to 2 arguments, not 0"},
        {"command 0", "t.txt:1: command: the id must be a number from 1 to 65535"},
        {"command 70000", "t.txt:1: command: the id must be a number from 1 to 65535"},
        {"command 43001 x", "t.txt:1: command: the step must be a number from 0 to 1000"},
        {"type", "t.txt:1: type: a field number from 0 to 3 comes first"},
        {"type 4 x", "t.txt:1: type: a field number from 0 to 3 comes first"},
        {"type 0 \"open", "t.txt:1: type: the quoted text is not closed properly"},
        {"type 0 \"a\" b", "t.txt:1: type: the quoted text is not closed properly"},
        {"menu 12", "t.txt:1: menu: the button must be a number from 1 to 11"},
        {"accept now", "t.txt:1: accept takes 0 arguments, not 1"},
        {"click active 1 2", "t.txt:1: click takes 4 arguments, not 3"},
        {"move left 1 2 3", "t.txt:1: move: the view is \"active\" or a view number from 1, not \"left\""},
        {"press active 1 nan 3", "t.txt:1: press: y must be a finite number, not \"nan\""},
        {"release 1 1e999 0 0", "t.txt:1: release: x must be a finite number, not \"1e999\""},
        {"key hyper", "t.txt:1: key: no key is called \"hyper\""},
        {"key 300", "t.txt:1: key: no key is called \"300\""},
        {"hold alt", "t.txt:1: hold: only ctrl and shift can be held, not \"alt\""},
        {"accept\n\n# c\nmenu x", "t.txt:4: menu: the button must be a number from 1 to 11"},
    };
    for (const Case& c : cases) {
        ZVResult<ZVInputScript> s = ZVInputScript::Parse(c.text, "t.txt");
        ASSERT_FALSE(s.ok()) << c.text;
        EXPECT_EQ(s.error().message, c.message) << c.text;
    }
    std::string binary("accept\nx\0y\n", 11);
    ZVResult<ZVInputScript> s = ZVInputScript::Parse(binary, "t.txt");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message, "t.txt:2: the line holds a zero byte");
    EXPECT_FALSE(ZVInputScript::Load("/nonexistent/script.txt").ok());
    // A FIFO or a device under the script's name is refused at once, never waited on.
    ZVScratchFolder dir;
    ZVFifoGuard fifo(dir / "script.txt");
    ASSERT_TRUE(fifo.Made());
    // Reading /dev/zero never reaches an end, so a loader that read first and checked afterwards
    // would not come back from it.
    for (const std::string& path : {fifo.Path(), std::string("/dev/zero")}) {
        const ZVResult<ZVInputScript> refused = ZVInputScript::Load(path);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().message,
                  "cannot read the input script " + path + ": it is not a regular file");
    }
    EXPECT_FALSE(fifo.Released());
}

// A sheet step: its button and its fields in order, a quoted value keeping blanks and escapes; wrong
// forms are named.
TEST(ZVInputScript, SheetStepsNameAButtonAndFields) {
    // The button's name is stored in small letters, whatever case the script uses. Blanks separate
    // the fields except inside quotes, so the suffix with its blanks stays one field.
    const ZVInputScript s = Read("sheet OK\nsheet edit units=1 suffix=\" |DIA \\\"x\\\"\" display=4\n");
    ASSERT_EQ(s.Steps().size(), 2u);
    EXPECT_EQ(s.Steps()[0].kind, Kind::Sheet);
    EXPECT_EQ(s.Steps()[0].text, "ok");
    EXPECT_TRUE(s.Steps()[0].fields.empty());
    const std::vector<std::pair<std::string, std::string>> fields{
        {"units", "1"}, {"suffix", " |DIA \"x\""}, {"display", "4"}};
    EXPECT_EQ(s.Steps()[1].text, "edit");
    EXPECT_EQ(s.Steps()[1].fields, fields);
    const std::pair<const char*, const char*> wrong[] = {
        {"sheet", "t.txt:1: sheet: the button must be ok, cancel, apply, edit or move"},
        {"sheet close", "t.txt:1: sheet: the button must be ok, cancel, apply, edit or move"},
        {"sheet ok units", "t.txt:1: sheet: a field is written NAME=VALUE"},
        {"sheet ok =1", "t.txt:1: sheet: a field is written NAME=VALUE"},
        {"sheet ok a b=1", "t.txt:1: sheet: a field is written NAME=VALUE"},
        {"sheet ok name=\"open", "t.txt:1: sheet: the quoted value of name is not closed properly"},
    };
    for (const auto& [text, message] : wrong) {
        ZVResult<ZVInputScript> r = ZVInputScript::Parse(text, "t.txt");
        ASSERT_FALSE(r.ok()) << text;
        EXPECT_EQ(r.error().message, message) << text;
    }
}

TEST(ZVInputScript, ChooseStepsNameAnEntryOrCancel) {
    // Blanks around an unquoted entry are dropped and the one inside it is kept. A step with no
    // entry has an empty text, which stands for a cancel; that is why an explicitly quoted empty
    // text is refused below instead of passing for a cancel.
    const ZVInputScript s = Read("choose HoleDemo\nCHOOSE  two words \nchoose \" x \\\"y\\\"\"\nchoose\n");
    ASSERT_EQ(s.Steps().size(), 4u);
    const char* texts[] = {"HoleDemo", "two words", " x \"y\"", ""};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.Steps()[i].kind, Kind::Choose) << i;
        EXPECT_EQ(s.Steps()[i].text, texts[i]) << i;
    }
    for (const auto& [text, message] : std::initializer_list<std::pair<const char*, const char*>>{
             {"choose \"open", "t.txt:1: choose: the quoted text is not closed properly"},
             {"choose \"\"", "t.txt:1: choose: the entry's text is empty (\"choose\" alone cancels)"}}) {
        ZVResult<ZVInputScript> r = ZVInputScript::Parse(text, "t.txt");
        ASSERT_FALSE(r.ok()) << text;
        EXPECT_EQ(r.error().message, message) << text;
    }
}

TEST(ZVInputScript, AnAnswersFileKeepsItsEmptyLinesAndWholeTexts) {
    // In this form an empty line is an answer of its own, so four lines give four steps, and the
    // blanks around a text belong to it. Only the word escape, in capitals or small letters,
    // becomes a different kind of step.
    const ZVInputScript s = Read("12\n\n  two words  \nESCAPE\n", ZVInputScript::Form::Answers);
    ASSERT_EQ(s.Steps().size(), 4u);
    EXPECT_EQ(s.Steps()[1].kind, Kind::Answer);
    EXPECT_EQ(s.Steps()[1].text, "");
    EXPECT_EQ(s.Steps()[2].text, "  two words  ");
    EXPECT_EQ(s.Steps()[3].kind, Kind::Escape);
    const ZVInputScript given = ZVInputScript::FromAnswers({"3", "escape"}, "options");
    ASSERT_EQ(given.Steps().size(), 2u);
    EXPECT_EQ(given.Steps()[1].kind, Kind::Escape);
}

// A prompt as the real ones wait: shows its state, waits for events 1-19 (with `mouse`, 20-24 too)
// and reads field 0 on accept.
class ZVInputScriptPlay : public ZVHeadlessFixture {
protected:
    // The frame holds a plain pointer to the player as its wait source, so it has to go first.
    ~ZVInputScriptPlay() override { frame.reset(); }
    std::unique_ptr<ZVInputScriptPlayer> player;
    std::unique_ptr<ZVHeadlessFrame> frame;

    void Start(const std::string& text, ZVInputScript::Form form = ZVInputScript::Form::Script) {
        frame.reset();  // the frame in charge goes before the next one comes
        // Only now may the old player be replaced, as no frame points to it any more. The new one
        // starts with no error and at the first step, so a test can call this several times.
        player = std::make_unique<ZVInputScriptPlayer>(Read(text, form));
        frame = std::make_unique<ZVHeadlessFrame>(player.get());
    }
    ZVMainFrameCore& Core() { return frame->Core(); }
    // Waits once: the ending event and field 0's text.
    std::pair<int, std::string> AskText(const std::string& prompt, const std::string& value) {
        // The prompt works on a bar state of its own, so one opened from within a command leaves
        // the state around it as it was. Each push needs the pop below.
        Core().ConvBar().PushState();
        Core().SetPrompt(prompt);
        Core().SetMenuText("", 0x1000);
        Core().SetEditValue(value);
        const int e = Core().MessageLoop(false, false, false, 0, false);
        // The text is copied while the prompt's state is still on top; after the pop, field 0
        // would be that of the state below.
        std::string got = Core().ConvBar().State().fieldTexts[0];
        Core().ConvBar().PopState();
        return {e, got};
    }
};

TEST_F(ZVInputScriptPlay, TypedTextsAndButtonsReachTheWaitingPrompt) {
    // A type step does not end the wait, so each loop plays on until a step posts an event the
    // loop returns. The first prompt thus uses two steps, and so does the second, whose typed text
    // is still in the field after the backup.
    Start("type 0 12\naccept\ntype 0 abc\nbackup\nmenu 2\n");
    EXPECT_EQ(AskText("Count", "5"), (std::pair<int, std::string>{EvAccept, "12"}));
    EXPECT_EQ(AskText("Name", ""), (std::pair<int, std::string>{EvBackup, "abc"}));
    // Button 2 is not shown by this prompt: the bar posts nothing, and the script runs out.
    EXPECT_EQ(AskText("Other", "").first, EvEscape);
    EXPECT_EQ(player->Error(), "t.txt:5: the script ended while a prompt waited (\"Other\"); it was escaped");
    EXPECT_EQ(player->RunOutEscapes(), 1);
}

TEST_F(ZVInputScriptPlay, CommandsRunAndTheirPromptsPlayTheFollowingSteps) {
    Start("command 40001\ntype 0 7/2\naccept\ncommand 40001\nescape\n");
    std::vector<std::pair<int, std::string>> asked;
    frame->SetRouter([&](unsigned id, ZVCmdCode code, ZVCmdUI*) {
        // Returning false leaves other ids and other codes unhandled. Without the check of the
        // code, a call that does not run the command would open the prompt and use up steps.
        if (id != 40001 || code != ZVCmdCode::Command) return false;
        asked.push_back(AskText("Value", "1"));
        return true;
    });
    // Play runs the first command, and the prompt opened inside it takes the type and accept steps
    // from the same player. When the command returns, Play goes on with the second command, whose
    // prompt takes the escape. The field hands back 7/2 as text, not as a value.
    player->Play(Core());
    EXPECT_TRUE(player->Finished());
    EXPECT_EQ(player->Error(), "");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], (std::pair<int, std::string>{EvAccept, "7/2"}));
    EXPECT_EQ(asked[1].first, EvEscape);
}

TEST_F(ZVInputScriptPlay, MouseStepsWriteTheInputRecordBeforeTheirEvents) {
    Start("move active 1 2 3\npress active 4 5 6\nrelease active 7 8 9\nclick active -1 -2 -3\n");
    std::vector<std::pair<int, ZVCoord>> seen;
    // Each loop returns one event, so four steps need seven turns: one for the move, one for the
    // press, two for the release (button up, then click) and three for the click step.
    for (int i = 0; i < 7; ++i) {
        const int e = Core().MessageLoop(true, false, false, 0, false);
        ZVCoord c;
        Core().GetLastWorldCoord(c);
        seen.emplace_back(e, c);
    }
    const std::vector<int> events = {EvMouseMove,  EvButtonDown, EvButtonUp, EvClick,
                                     EvButtonDown, EvButtonUp,   EvClick};
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(seen[i].first, events[i]) << i;
    EXPECT_EQ(seen[0].second, ZVCoord(1, 2, 3));
    // The fourth event is the click that follows the release, so it carries the release's point
    // and not that of the click step after it.
    EXPECT_EQ(seen[3].second, ZVCoord(7, 8, 9));
    ZVCoord pick;
    EXPECT_EQ(Core().GetLastWorldPick(pick), nullptr);  // no part: no view is named
    EXPECT_EQ(pick, ZVCoord(-1, -2, -3));
}

TEST_F(ZVInputScriptPlay, KeysAndHeldModifiers) {
    // The f5 step gives down, press and up. Holding ctrl gives only a down. Holding shift replaces
    // the set, so ctrl goes up before shift goes down, and the empty hold lets shift up: 3 + 1 + 2
    // + 1 = 7 events.
    Start("key f5\nhold ctrl\nhold shift\nhold\n");
    std::vector<std::pair<int, unsigned>> seen;
    for (int i = 0; i < 7; ++i) {
        const int e = Core().MessageLoop(false, false, true, 0, false);
        seen.emplace_back(e, e == EvKeyUp ? Core().GetLastKeyUp() : Core().GetLastKeyDown());
        // The fourth event is ctrl going down, so the held state must already be set when that
        // event arrives.
        if (i == 3) {
            EXPECT_TRUE(ZVHeldKeys::Ctrl());
        }
    }
    const std::vector<std::pair<int, unsigned>> expected = {
        {EvKeyDown, 0x74}, {EvKeyPress, 0x74}, {EvKeyUp, 0x74}, {EvKeyDown, 0x11},
        {EvKeyUp, 0x11},   {EvKeyDown, 0x10},  {EvKeyUp, 0x10}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(ZVHeldKeys::Ctrl() || ZVHeldKeys::Shift());
}

TEST_F(ZVInputScriptPlay, AStepThatCannotBeCarriedOutStopsTheScriptAndEscapes) {
    // The first step fails, so the accept after it must not run: the prompt would otherwise end
    // with EvAccept. The failed player counts as finished although a step is left.
    Start("type 2 5\naccept\n");
    EXPECT_EQ(AskText("Length", "1").first, EvEscape);
    EXPECT_EQ(player->Error(), "t.txt:1: type: field 2 is not shown by the waiting prompt");
    EXPECT_TRUE(player->Finished());
    Start("click 3 0 0 0\n");
    EXPECT_EQ(Core().MessageLoop(true, false, false, 0, false), EvEscape);
    EXPECT_EQ(player->Error(), "t.txt:1: there is no view 3 (the active part shows no view)");
}

TEST_F(ZVInputScriptPlay, AnAnswersFileAnswersFieldsMenusPausesAndCursors) {
    Start("12\n\n3\n\n1, 2, 3\n", ZVInputScript::Form::Answers);
    EXPECT_EQ(AskText("Count", "5"), (std::pair<int, std::string>{EvAccept, "12"}));
    // An empty answer empties the field; the shown dflt does not come back as the result.
    EXPECT_EQ(AskText("Name", "dflt"), (std::pair<int, std::string>{EvAccept, ""}));
    // A menu question: the number presses its button.
    Core().SetPrompt("Which");
    Core().SetMenuText("a|b|c", 0x807 | 0x1000);
    // What the prompt waits for decides how an answer is used: the same 3 would have been typed
    // into a text field.
    EXPECT_EQ(Core().MessageLoop(false, false, false, 0, false), 3);
    // A pause: accepted without using an answer; the empty answer then accepts the menu's default.
    Core().SetPrompt("Go on");
    Core().SetMenuText("", 0x1800);
    EXPECT_EQ(Core().MessageLoop(false, false, false, 0, false), EvAccept);
    Core().SetPrompt("Which");
    Core().SetMenuText("a|b|c", 0x807 | 0x1000);
    EXPECT_EQ(Core().MessageLoop(false, false, false, 0, false), EvAccept);
    // A cursor question: a click at the point.
    Core().SetPrompt("Where");
    Core().SetMenuText("", 0x1000);
    // One answer makes a whole click, so its three events take three loops, each with the mouse
    // switched on.
    EXPECT_EQ(Core().MessageLoop(true, false, false, 0, false), EvButtonDown);
    EXPECT_EQ(Core().MessageLoop(true, false, false, 0, false), EvButtonUp);
    EXPECT_EQ(Core().MessageLoop(true, false, false, 0, false), EvClick);
    ZVCoord c;
    Core().GetLastWorldCoord(c);
    EXPECT_EQ(c, ZVCoord(1, 2, 3));
    EXPECT_EQ(player->Error(), "");
}

TEST_F(ZVInputScriptPlay, APromptThatKeepsAskingAfterTheScriptEndsEndsTheRun) {
    Start("");
    int waits = 0;
    while (Core().MessageLoop(false, false, false, 0, false) == EvEscape && waits < 100) ++waits;
    EXPECT_EQ(waits, ZVInputScriptPlayer::kMaxEscapes);
    EXPECT_TRUE(Core().QuitRequested());
}

}  // namespace

// A command that opens a list to choose from (here through the controller's list without a window,
// as the run-function command does headless) meets the script's choose step: the entry by its text,
// or a cancel. A list without the entry, a list no choose step answers, or a choose step with no list
// open stops the script at that line and runs nothing more.
TEST_F(ZVInputScriptPlay, ChooseStepsAnswerTheListACommandOpens) {
    // Entries are matched by their whole text, and two of these differ only in a blank. HoleDemo
    // must give index 2 and the quoted Hole Demo index 1.
    const std::vector<std::string> functions{"ShellDemo", "Hole Demo", "HoleDemo"};
    struct Case {
        const char* script;
        // One result for each time the command ran. An empty optional means that no entry was
        // chosen, by a cancel or by a failure; a missing result shows that the script stopped
        // before the command.
        std::vector<std::optional<std::size_t>> chosen;
        const char* error;
    };
    const Case cases[] = {
        {"command 40001\nchoose HoleDemo\ncommand 40001\nchoose \"Hole Demo\"\ncommand 40001\nchoose\n",
         {2, 1, std::nullopt},
         ""},
        {"command 40001\nchoose Pattern\ncommand 40001\nchoose HoleDemo\n",
         {std::nullopt},
         "t.txt:2: choose: the list \"Functions\" has no entry \"Pattern\""},
        {"command 40001\naccept\ncommand 40001\nchoose HoleDemo\n",
         {std::nullopt},
         "t.txt:2: the list \"Functions\" opened, and the next step is no choose step"},
        {"choose HoleDemo\ncommand 40001\n", {}, "t.txt:1: choose: no list to choose from is open"},
        {"command 40001\n", {std::nullopt}, "t.txt:1: the list \"Functions\" opened after the script had ended; it was cancelled"},
    };
    for (const Case& c : cases) {
        // The cases share the same checks, so a failure has to name its script.
        SCOPED_TRACE(c.script);
        Start(c.script);
        std::vector<std::optional<std::size_t>> chosen;
        // Start makes a new frame for each case, and the router belongs to the frame, so it is set
        // again each time.
        frame->SetRouter([&](unsigned id, ZVCmdCode code, ZVCmdUI*) {
            if (id != 40001 || code != ZVCmdCode::Command) return false;
            // The list is answered within the call: the player takes its next step while Play is
            // still inside the command step.
            chosen.push_back(player->ChooseFromList("Functions", functions));
            return true;
        });
        player->Play(Core());
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(player->Error(), c.error);
    }
    // The controller's list without a window is the script's while one plays, and nothing otherwise.
    Start("choose ShellDemo\n");
    ZVMainController::Window noWindow;
    // The script was started but not played, and this window was never given the player, yet its
    // list is answered by the choose step: ShellDemo is entry 0.
    EXPECT_EQ(noWindow.ChooseFromList(43645, functions, 0), std::optional<std::size_t>(0));
    EXPECT_EQ(player->Error(), "");
    frame.reset();
    player.reset();
    EXPECT_EQ(noWindow.ChooseFromList(43645, functions, 0), std::nullopt);
}
