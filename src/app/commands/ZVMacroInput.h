#pragma once
// What the macro interpreter's input statements (GETSTR, GETINT, GETDBL, GET3DBL, GETMENU,
// GETCUR, PAUSE, GETPOS, GETENT, GENSEL, GETPLANE) and the smart cursor's settings statements (SET POSSNAP...,
// SET SELTOGGLE) ask of the program: its prompts, which wait in the main frame's input loop for
// the user, or for an input script standing in for the user, and its selection settings. The
// interpreter never depends on the prompts themselves: the program registers an implementation at
// start-up (the selection layer's, ZVSelectMacroInput); a program that registers none has the
// interpreter answer the input statements from the run's answers alone.
//
// Every ask returns the event that ended the prompt: 0 when a value was taken, else 1-11 (a menu
// button), 12 (accept where it is no value), 13 back up, 14 escape, 15 cancel, 16 close, 17 the
// active document changed. Values change only when 0 is returned (GetMenu: see there). Nothing is
// recorded: the statement is not a new answer of the user.
#include "core/zv_ptr_base.h"
#include "core/zv_ptr_set.h"
#include "platform/objstore/g_ptr_base.h"

#include <string>
#include <string_view>

class ZVDrawInst;
class ZVEntity;
class ZVInputScript;
class ZVLocation;
class ZVMatrix;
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
    // For statements whose prompts this program does not have: the text of the run's next answer
    // step, taken from the answers. False when the next step is no answer (or there is none);
    // `escaped` when that answer is the escape step.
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

    // What an implementation answers for the members below that it does not provide: the
    // interpreter then takes the run's answers as without an implementation.
    static constexpr int kNotProvided = -1;

    // GETPOS: a position by the part's position prompt, starting with `method` (out: the method
    // used). Returns the prompt's result: 1-9 the method that made the location, which `loc` then
    // owns; 10 or 11 for those menu buttons; 13-17 the ending events.
    virtual int GetPosition(ZVPartDoc& doc, const std::string& prompt, int& method, g_ptr<ZVLocation>& loc) {
        (void)doc, (void)prompt, (void)method, (void)loc;
        return kNotProvided;
    }
    // GETENT: one entity by the part's entity prompt under the selection flags: 0 with the entity,
    // the drawing instance it was picked through (null in the model), the segment and parameter of
    // the pick; else the ending event.
    virtual int GetEntity(ZVPartDoc& doc, const std::string& prompt, unsigned long flags,
                          zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst, int& segment, double& parameter) {
        (void)doc, (void)prompt, (void)flags, (void)entity, (void)inst, (void)segment, (void)parameter;
        return kNotProvided;
    }
    // GENSEL: the part's general selection with the prompt as recorded and the selection flags the
    // statement's numbers give: 0 with the selected entities in `selected`; else the ending event
    // (the set then holds nothing for the statement).
    virtual int GenSel(ZVPartDoc& doc, const std::string& prompt, unsigned long flags,
                       zv_ptr_set<ZVEntity>& selected) {
        (void)doc, (void)prompt, (void)flags, (void)selected;
        return kNotProvided;
    }
    // GETPLANE: a plane by the part's plane input, any of its ways: 0 with the plane's matrix in
    // `plane`; else the ending event.
    virtual int GetPlane(ZVPartDoc& doc, const std::string& prompt, ZVMatrix& plane) {
        (void)doc, (void)prompt, (void)plane;
        return kNotProvided;
    }
    // The smart cursor's settings: "POSSNAP" (position snapping), "POSSNAP_PNT", "_END", "_CTR",
    // "_MID", "_QUAD", "_X3D", "_X2D" and "_TT" (1 on, 0 off), "POSSNAP_SIZE" (the search radius,
    // inches) and "SELTOGGLE" (the toggle key's code). 0 done; kNotProvided when the program has no
    // smart cursor.
    virtual int SetSelectionSetting(std::string_view keyword, double value) {
        (void)keyword, (void)value;
        return kNotProvided;
    }
    // Whether the SET statement's keyword (upper case) is one of those settings.
    static bool IsSelectionSetting(std::string_view keyword) {
        for (const char* k :
             {"POSSNAP", "POSSNAP_PNT", "POSSNAP_END", "POSSNAP_CTR", "POSSNAP_MID", "POSSNAP_QUAD",
              "POSSNAP_X3D", "POSSNAP_X2D", "POSSNAP_TT", "POSSNAP_SIZE", "SELTOGGLE"})
            if (keyword == k) return true;
        return false;
    }

private:
    static ZVMacroInput*& Slot() {
        static ZVMacroInput* input = nullptr;
        return input;
    }
};
