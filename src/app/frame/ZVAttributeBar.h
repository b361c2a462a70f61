#pragma once
// What the attribute toolbar hands the part's controller. A picker that the user changes keeps its
// choice here under its command id and sends the command through the frame's routing, where the
// controller's handler of that id reads the choice back with GetChoice. The colour button sends the
// colour message (the colour number as its last argument) to the active part document, whose
// controller makes it the active colour under command 43552.
#include <optional>
#include <string>

namespace ZVAttributeBar {

// The pickers' commands and the colour button's.
constexpr unsigned kPen = 43576;
constexpr unsigned kLineStyle = 43600;
constexpr unsigned kLineWidth = 43638;
constexpr unsigned kLeader = 43559;
constexpr unsigned kWitness = 43639;
constexpr unsigned kDimensionFont = 43555;
constexpr unsigned kNoteFont = 43575;
constexpr unsigned kColor = 43552;
// The message that carries a chosen colour number.
constexpr unsigned kColorMessage = 0x0465;

// One picker's choice: the item the user picked (zero-based), the attribute it stands for (pen
// p + 1, line style p + 1, width 2p + 1, leader and witness type p; -1 for the font pickers) and,
// for the font pickers, the font's name.
struct Choice {
    int position = -1;
    int value = -1;
    std::string font;
};

// True for the seven picker commands.
bool IsPicker(unsigned id);
// The attribute of item `position` of the picker of `id`; -1 outside its items or for a font picker.
int ValueAt(unsigned id, int position);

// The user changed the picker of `id`: keeps the choice and routes the command through the main
// frame. False when `id` is no picker, the position is outside its items, or nothing handled the
// command (no frame, no part); the choice is kept all the same for a valid position.
bool Choose(unsigned id, int position, const std::string& font = {});
// The last choice of the picker of `id`; none before the first.
std::optional<Choice> GetChoice(unsigned id);
// Forgets every choice (a new run, a test).
void Reset();

// Sends colour `number` (palette index 0-63) to the active part document as the colour message.
// False without an active part, for a number outside 0-63, or when no controller took it.
bool SendColor(int number);

}  // namespace ZVAttributeBar
