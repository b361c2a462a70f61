#pragma once
// Input scripts: a small text that stands in for the user at the main frame. Each step does what
// the views, the conversation bar, the menus or the keyboard would do: it writes the frame's input
// record or a bar field and posts to the frame's queue. A player (ZVInputScriptPlayer) runs one
// step each time an input loop waits with nothing queued, so that every step meets the program
// settled, as a user's next action would.
//
// The text: one step per line; blank lines and lines whose first non-blank character is "#" are
// skipped; keywords match in any case; numbers are C-locale decimals and must be finite.
//
//   command ID [STEP]        posts the command message ID (1-65535) with its restart step (0, as
//                            a menu or toolbar posts it, when left out)
//   type FIELD TEXT          writes TEXT into bar field FIELD (0-3) as typing would; TEXT is the
//                            rest of the line with blanks around it dropped, or a quoted text
//                            ("...", with \" \\ \n \t) to keep blanks; "type 0" empties the field
//   menu N                   presses menu button N (1-11)
//   accept | backup | escape presses that bar button (the bar decides whether it posts)
//   move VIEW X Y Z          the cursor moves to the world point (X, Y, Z) of VIEW (event 20)
//   press VIEW X Y Z         the left button goes down there (22)
//   release VIEW X Y Z       the left button comes up there (23, then 24 when it went down in
//                            the same view)
//   click VIEW X Y Z         press and release at one point (22, 23, 24)
//   key KEY                  presses and releases a key (26 and 28, then 27): a virtual-key code,
//                            a letter or digit, or one of enter, escape, tab, space, backspace,
//                            delete, left, right, up, down, f1-f12
//   hold [ctrl] [shift]      the modifier keys held from now on ("hold" alone: none); each change
//                            posts the key's down or up event
//   answer [TEXT]            answers the waiting prompt as a line of the older answers files did
//                            (see below)
//   sheet BUTTON [NAME=VALUE ...]
//                            for the sheet that opens: sets its named fields (VALUE a word, or a
//                            quoted text as for type) and presses BUTTON: ok, cancel, apply (the
//                            sheet stays open for the next sheet step), edit or move. A sheet that
//                            opens while the next step is no sheet step is cancelled, and the
//                            script stops naming that step's line
//   choose [TEXT]            for the list that opens to choose one entry from (the functions to
//                            run, the modules to close, ...): chooses the entry whose text is TEXT
//                            (as for type, a quoted text keeps blanks) and presses OK; "choose"
//                            alone cancels the list. A list that opens while the next step is no
//                            choose step is cancelled, and so is one without the entry: the
//                            script stops naming the line
//
// VIEW names a view of the active part: "active" (its active view, else its first), or the view's
// number 1, 2, ... in the part's order. Without a part or a view the record names no view.
//
// Answers files. The answers files of earlier macro runs (one answer per line) read as scripts:
// a line whose first word is not a keyword is an answer step with the whole line as its text, and
// "ESCAPE" is the escape step. An answer looks at the prompt that waits: with value fields shown
// it types the text into field 0, or the comma-separated items into the shown fields 1-3, and
// accepts (as often as the bar needs to fill the other fields with their defaults); with no field
// but menu buttons, a number presses that button and an empty text accepts the default choice; a
// cursor question (no field, no menu button, no accept) gets a click at "x, y, z" in the active
// view; a pause (no field, no menu button) is accepted without using the answer. A macro's entity
// pick (GETENT) reads its answer as the entity's ID instead (ZVSelectMacroInput). In an answers
// file an empty line is an empty answer (the default); in a script a blank line is skipped, so an
// empty answer there is written "answer".
//
// A script that runs out while a prompt waits ends that prompt with escape (event 14, posted
// whatever the bar shows), and the player names the script's last line and the prompt's text.
#include "app/frame/ZVWaitSource.h"
#include "base/ZVResult.h"
#include "core/ZVCoord.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ZVMainFrameCore;
class ZVPartView;

// The modifier keys held now, as the views and prompts ask for them: the window sets them from the
// keyboard, input scripts from their hold steps.
class ZVHeldKeys {
public:
    static bool Ctrl() { return State().ctrl; }
    static bool Shift() { return State().shift; }
    static void Set(bool ctrl, bool shift) { State() = {ctrl, shift}; }

private:
    struct Held {
        bool ctrl = false;
        bool shift = false;
    };
    static Held& State() {
        static Held held;
        return held;
    }
};

struct ZVInputStep {
    enum class Kind {
        Command,
        Type,
        Menu,
        Accept,
        Backup,
        Escape,
        Move,
        Press,
        Release,
        Click,
        Key,
        Hold,
        Answer,
        Sheet,
        Choose
    };
    Kind kind = Kind::Accept;
    int line = 0;        // 1-based line of the script
    unsigned id = 0;     // Command: the id; Key: the virtual-key code
    int number = 0;      // Command: the step; Type: the field; Menu: the button
    std::string text;    // Type, Answer, Choose: the text; Sheet: the button (lower case)
    std::vector<std::pair<std::string, std::string>> fields;  // Sheet: the fields, in order
    int view = 0;        // mouse steps: 0 the active view, n the part's n-th view
    ZVCoord point;       // mouse steps: the world point
    bool ctrl = false;   // Hold
    bool shift = false;  // Hold
};

class ZVInputScript {
public:
    // How a text is read: as a script (blank lines skipped), or as an answers file (every line is
    // a step, a blank line the empty answer).
    enum class Form { Script, Answers };
    static constexpr std::size_t kMaxLineBytes = 1u << 16;

    // Reads a whole script; a wrong line gives "<name>:<line>: <reason>" and no script.
    static ZVResult<ZVInputScript> Parse(std::string_view text, std::string_view name,
                                         Form form = Form::Script);
    // Reads a file (at most maxBytes); a file that cannot be read is an error naming it.
    static ZVResult<ZVInputScript> Load(const std::string& path, Form form = Form::Script,
                                        std::size_t maxBytes = 1u << 30);
    // A script of answer steps, one per text (the answers given directly to a macro run).
    static ZVInputScript FromAnswers(const std::vector<std::string>& answers, std::string_view name);

    const std::vector<ZVInputStep>& Steps() const { return steps_; }
    const std::string& Name() const { return name_; }
    int LastLine() const { return lastLine_; }
    // Appends another script's steps (answers given directly come before a file's).
    void Append(ZVInputScript other);

private:
    std::vector<ZVInputStep> steps_;
    std::string name_;
    int lastLine_ = 0;
};

// Plays a script as the wait of the frame's input loops: each wait runs the next step. A step that
// cannot be carried out (a view the part does not have, an answer the waiting prompt cannot take)
// stops the script with an error naming its line, and the waiting prompt is escaped. With the
// script used up, a loop that waits is escaped (up to kMaxEscapes times, after which the
// application quits, so that a command that keeps asking cannot hang the run).
class ZVInputScriptPlayer final : public ZVWaitSource {
public:
    static constexpr int kMaxEscapes = 16;

    explicit ZVInputScriptPlayer(ZVInputScript script);
    // Plays a script kept elsewhere, which must outlive the player.
    explicit ZVInputScriptPlayer(const ZVInputScript* script);
    ZVInputScriptPlayer(const ZVInputScriptPlayer&) = delete;
    ZVInputScriptPlayer& operator=(const ZVInputScriptPlayer&) = delete;

    Woken WaitForInput(ZVMainFrameCore& frame) override;
    // The next step, as a wait takes it: a loop that returns when idle still meets the script.
    Woken Poll(ZVMainFrameCore& frame) override { return WaitForInput(frame); }
    void Wake() override {}
    int QuitCode() const override { return 1; }

    // Runs the steps outside any loop, draining the queue after each (the commands a step posts
    // run then, and their loops play the following steps), until the script is used up or stopped.
    // When the program quits with steps left, Error() names the first of them.
    void Play(ZVMainFrameCore& frame);
    // Runs the next step; false when none is left or the script stopped.
    bool RunNext(ZVMainFrameCore& frame);
    // For questions that read an answer's text instead of waiting in a prompt: the next step,
    // taken, when it is an answer or the escape step; null (nothing taken) otherwise.
    const ZVInputStep* TakeAnswer();
    // For a sheet that opens: the next step, taken, when it is a sheet step; null (nothing taken)
    // otherwise.
    const ZVInputStep* TakeSheet();
    // For a list of entries to choose one from, titled `caption`: takes the next step, which must be
    // a choose step, and gives the index of its entry; nothing when the step cancels, or when no
    // choose step comes next or its entry is not in the list (the script stops, naming the step).
    std::optional<std::size_t> ChooseFromList(const std::string& caption, const std::vector<std::string>& choices);
    // A sheet met no sheet step (`what` names it), or could not carry out the step: the script
    // stops with an error naming the step's line (the next one when no step was taken).
    void SheetFailed(const ZVInputStep* step, const std::string& reason);
    // The newest player alive (the one a sheet asks), or null.
    static ZVInputScriptPlayer* Current();
    ~ZVInputScriptPlayer() override;

    // Whether the next step is an answer (not the escape step), without taking it.
    bool AnswerIsNext() const {
        return !Finished() && script_.Steps()[next_].kind == ZVInputStep::Kind::Answer;
    }

    bool Finished() const { return next_ >= script_.Steps().size() || stopped_; }
    std::size_t StepsRun() const { return next_; }
    // What went wrong: "<name>:<line>: <reason>" of a step that failed, or of the script's end
    // when a prompt still waited; empty when all went well.
    const std::string& Error() const { return error_; }
    // Prompts escaped because the script had run out.
    int RunOutEscapes() const { return escapes_; }

private:
    void Fail(const ZVInputStep& step, const std::string& reason);
    bool Carry(ZVMainFrameCore& frame, const ZVInputStep& step);
    bool Mouse(ZVMainFrameCore& frame, const ZVInputStep& step);
    bool Answer(ZVMainFrameCore& frame, const ZVInputStep& step);
    // The answer as a point "x, y, z"; none when it is not one.
    static std::optional<ZVCoord> PointAnswer(std::string_view text);
    bool Type(ZVMainFrameCore& frame, int field, const std::string& text);
    bool FindView(ZVMainFrameCore& frame, int number, ZVPartView*& view, std::string& why);
    void Record(ZVMainFrameCore& frame, ZVPartView* view, const ZVCoord& point, bool pick);

    ZVInputScript own_;
    const ZVInputScript& script_;
    std::size_t next_ = 0;
    bool stopped_ = false;
    std::string error_;
    int escapes_ = 0;
    ZVPartView* downView_ = nullptr;
    bool down_ = false;
};
