#pragma once
// What every creation command shares (inside src/create only): the run in the controller's full
// frame with the recorder sampled as the command starts, how the chain takes the prompts' answers,
// the build of an entity on the active level with the active attributes, and the recorded text's
// numbers.
#include "app/frame/ZVInputEvent.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

class ZVDBController;
class ZVMainFrameCore;
class ZVPartViewCore;

namespace zv_create {

// The smallest length, radius or distance between positions a command accepts, and the largest
// radius.
constexpr double kMinLength = 1e-8;
constexpr double kMaxLength = 1e10;
// The zero tolerance of the point and number tests (2^-51).
constexpr double kZero = 4.440892098500626e-16;

// A running creation command.
struct Command {
    ZVDBController& controller;
    ZVMainFrameCore& frame;
    ZVPartDoc& doc;
    unsigned id;

    // Whether the recorder was on as the command started: only then does it write its own
    // statements (each prompt asks the recorder itself).
    bool Recording() const;
    // Writes recorded text while the sample says so.
    void Write(std::string_view text) const;
    // A text of the catalog.
    static std::string Text(unsigned textId);
    // A message box of one OK button: `icon` one of ZVMB's icons.
    static void Message(unsigned textId, unsigned icon);
    // The change is complete: one undo step ("NoteState" recorded).
    void NoteState() const;
    // The active level, made when there is none; null when none can be had (message 841 shown).
    ZVLevel* Level() const;
};

// Runs `body` as creation command `id` of the controller's part: the full restart form, the full
// frame (input state, texts, description, masks, status and history), the part's change scope and
// the final solids check. True when the body ran.
bool Run(ZVDBController& controller, unsigned id, const std::function<void(Command&)>& body);

// Resets a family's position method as ZVDBController::ResetPositionMethod does, except in a command
// restarted because its part stopped being the active one: that one carries on in the part now
// active with the method it had.
void ResetPositionMethod(int& method);

// Registers a family's ids with the database controllers (each id alone, so that withdrawing
// finds them), and withdraws them.
void Provide(std::initializer_list<unsigned> ids, void (*handler)(ZVDBController&, unsigned));
void Withdraw(std::initializer_list<unsigned> ids);

// How a chain takes a prompt's answer. A position prompt: a position (methods 1-9) moves on, 13-17
// back up or end; the menu buttons 10 and 11 and accept (no new position) keep what the
// coordinate held and move on as well. Any other answer (no input to be had, 29) ends the command
// quietly, as a cancel does.
Events PositionAnswer(Events result);
// An entity or value prompt: 0 with the value; 1-12 ask again (nullopt); others as above.
std::optional<Events> ValueAnswer(Events result);

// Builds an entity of type T with the active attributes and appends it to `level`.
template <typename T, typename... Args>
T* Build(ZVPartDoc& doc, ZVLevel& level, Args&&... args) {
    ZVEntityAttrib attrib;
    doc.HandleAttrib(attrib, nullptr, true);
    T* entity = doc.GetGDoc().template create<T>(nullptr, attrib, std::forward<Args>(args)...);
    level.add_entity(entity);
    return entity;
}

// A coordinate as the recorder writes it ("%.*f" at the export precision).
std::string Num(double value);
// A value recorded with "%g": the shortest text that reads back to the same double.
std::string Short(double value);

// The part view the line-extension switch extends lines to: the active child frame's active view
// when it is a part view; null when there is none.
ZVPartViewCore* ActivePartView();
// Extends a-b to the border of that view when there is one (type 0: along the line).
void ExtendToActiveView(ZVCoord& a, ZVCoord& b);

}  // namespace zv_create
