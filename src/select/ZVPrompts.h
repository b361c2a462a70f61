#pragma once
// The prompts through which commands and macro input statements ask the user for typed values, a
// menu choice, a cursor position or a go-ahead. Each shows its prompt, buttons and fields in the
// conversation bar of the main frame in charge (ZVMainFrameCore::Get), waits in the frame's
// nested MessageLoop and returns 0 when a value was taken, otherwise the event that ended it
// (1-11 menu buttons, 12 accept where it is no value, 13 back up, 14 escape, 15 cancel, 16 close,
// 17 the active document changed). Every GetInput saves the bar's state first and puts it back on
// every way out, exceptions included. The forms that name a macro variable record the answer
// while the macro recorder runs: a comment and a literal assignment, or, in input-recording mode,
// the input statement that asks again on replay.
//
// The prompts never touch a window: they read the main frame's input record and the bar's model,
// which the views, the bar and input scripts write before they post an event.
#include "app/frame/ZVInputEvent.h"

#include <string>

class ZVCoord;

class ZVPrompts {
public:
    // Button mask bits: 0-10 menu buttons 1-11, accept, back up and escape.
    static constexpr unsigned long kMenuBits = 0x7FF;
    static constexpr unsigned long kAccept = 0x800;
    static constexpr unsigned long kBackup = 0x1000;

    // ---- text
    static Events GetInput(std::string& value);
    static Events GetInput(const char* prompt, std::string& value, const char* var, unsigned long mask,
                           const char* menu, int highlight);
    // ---- integers (bounds inclusive; null: none). The calculator's value truncated toward zero.
    static Events GetInput(int& value, const int* min = nullptr, const int* max = nullptr);
    static Events GetInput(const char* prompt, int& value, const char* var, unsigned long mask, const char* menu,
                           int highlight, const int* min = nullptr, const int* max = nullptr);
    // ---- floating values
    static Events GetInput(double& value, const double* min = nullptr, const double* max = nullptr);
    static Events GetInput(const char* prompt, double& value, const char* var, unsigned long mask,
                           const char* menu, int highlight, const double* min = nullptr,
                           const double* max = nullptr);
    // ---- points: `kind` picks a triple of coordinate labels (0-5; any other kind returns 29 at
    // once); `twoD` drops the third field.
    static Events GetInput(int kind, ZVCoord& point, bool twoD);
    static Events GetInput(const char* label1, const char* label2, const char* label3, ZVCoord& point);
    static Events GetInput(const char* prompt, int kind, ZVCoord& point, const char* var, unsigned long mask,
                           const char* menu, int highlight, bool twoD);
    // mask 0 means 0x17FF.
    static Events GetInput(const char* prompt, const char* label1, const char* label2, const char* label3,
                           ZVCoord& point, const char* var, unsigned long mask, const char* menu, int highlight);
    // ---- three values
    static Events GetInput(const char* label1, const char* label2, const char* label3, double& first,
                           double& second, double& third);
    static Events GetInput(const char* prompt, const char* label1, const char* label2, const char* label3,
                           double& first, double& second, double& third, const char* var, unsigned long mask,
                           const char* menu, int highlight);
    // ---- a menu choice: returns the menu event, or `choice` for accept; records whatever ended it.
    static Events GetInput(const char* prompt, const char* menu, int& choice, const char* var, unsigned long mask);
    // ---- a cursor position with a rubber band of `style` from the anchor (x, y, z): 0 and the
    // click's position, or the ending event.
    static Events GetInput(const char* prompt, double& x, double& y, double& z, const char* menu, int style,
                           bool flag, int place, double extra, int highlight, const char* var,
                           unsigned long mask);
    // ---- go-ahead: the text (string 267, a string id, or the text itself) with accept, back up
    // and escape; returns one of 12-17. Records "PAUSE" in input-recording mode.
    static Events Pause();
    static Events Pause(unsigned id);
    static Events Pause(const char* text);
    // ---- shows a prompt without waiting; empty or null resets the bar first.
    static void Prompt(unsigned id);
    static void Prompt(const char* text);

    // Makes the conversation bar read its number fields through the calculator (ZVCalcReadText).
    // Every prompt does it before it waits; start-up may do it earlier.
    static void InstallFieldReader();
};
