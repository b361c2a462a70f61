#pragma once
// What the macro interpreter's input statements (GETSTR, GETINT, GETDBL, GET3DBL, GETMENU,
// GETCUR, PAUSE) ask of the program: its prompts, which wait in the main frame's input loop for
// the user, or for an input script standing in for the user. The interpreter never depends on the
// prompts themselves: the program registers an implementation at start-up (the selection layer's,
// ZVSelectMacroInput); a program that registers none has the interpreter answer the input
// statements from the run's answers alone.
//
// Every ask returns the event that ended the prompt: 0 when a value was taken, else 1-11 (a menu
// button), 12 (accept where it is no value), 13 back up, 14 escape, 15 cancel, 16 close, 17 the
// active document changed. Values change only when 0 is returned (GetMenu: see there). Nothing is
// recorded: the statement is not a new answer of the user.
#include <string>

class ZVInputScript;
class ZVPartDoc;

class ZVMacroInput {
public:
    virtual ~ZVMacroInput() = default;

    // The registered implementation; null when there is none. Set does not take ownership: the
    // implementation must outlive its registration (Set(nullptr) ends it).
    static ZVMacroInput* Get() { return Slot(); }
    static void Set(ZVMacroInput* input) { Slot() = input; }

    // A macro run in `doc` begins. `answers` (may be null or empty; kept until EndRun) stands in for
    // the user while the run's statements wait, when no main frame is in charge; with a frame in
    // charge its own input answers, and answers are refused. Empty when the run may go on, else why
    // not. Runs nest; only the outermost plays answers.
    virtual std::string BeginRun(ZVPartDoc& doc, const ZVInputScript* answers) = 0;
    // The run ended (also on an error).
    virtual void EndRun() = 0;
    // Why the answers could not answer the last prompt ("<script>:<line>: <reason>": they ran out
    // while it waited, or a step could not be carried out); empty while all is well.
    virtual std::string AnswersError() const = 0;
    // For statements whose prompts this program does not have yet (GETPOS, GETENT): the text of
    // the run's next answer step, taken from the answers. False when the next step is no answer
    // (or there is none); `escaped` when that answer is the escape step.
    virtual bool TakeAnswer(std::string& text, bool& escaped) = 0;

    // A text, an integer, a floating value (typed values go through the calculator).
    virtual int GetString(const std::string& prompt, std::string& value) = 0;
    virtual int GetInt(const std::string& prompt, int& value) = 0;
    virtual int GetDouble(const std::string& prompt, double& value) = 0;
    // Three values in the bar's three fields; the defaults are the values given.
    virtual int Get3Double(const std::string& prompt, double& first, double& second, double& third) = 0;
    // A choice among the menu's items ("a|b|c"), `choice` the default (0 none). Returns the menu
    // button pressed (1-11), the default for accept, or the ending event 13-17.
    virtual int GetMenu(const std::string& prompt, const std::string& menu, int& choice) = 0;
    // A position clicked in a view, with a rubber band of `style` from (x, y, z) and the menu's
    // items as buttons.
    virtual int GetCursor(const std::string& prompt, double& x, double& y, double& z, const std::string& menu,
                          int style, bool flag, int place, double extra) = 0;
    // Waits for a go-ahead: 12 accept, 13-17 as above.
    virtual int Pause(const std::string& text) = 0;

private:
    static ZVMacroInput*& Slot() {
        static ZVMacroInput* input = nullptr;
        return input;
    }
};
