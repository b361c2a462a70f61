/*
 * Remembers the last choice of each toolbar picker in one map for the whole program and sends the
 * matching command to the frame. Choose stores the choice before it sends the command, because the
 * handler reads it back through GetChoice while the command runs. A colour bypasses the map and
 * travels as a message argument to the active document.
 */
#include "app/frame/ZVAttributeBar.h"

#include "app/frame/ZVMainFrameCore.h"
#include "entities/document/ZVPartDoc.h"

#include <map>

namespace ZVAttributeBar {
namespace {

std::map<unsigned, Choice>& Choices() {
    static std::map<unsigned, Choice> choices;
    return choices;
}

// The number of items of each picker; 0 for the font pickers, whose items are the fonts.
int ItemsOf(unsigned id) {
    switch (id) {
        case kPen:
        case kLineWidth:
        case kLeader:
            return 8;
        case kLineStyle:
        case kWitness:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

bool IsPicker(unsigned id) {
    // The font pickers are named separately because ItemsOf gives 0 for them.
    return ItemsOf(id) > 0 || id == kDimensionFont || id == kNoteFont;
}

int ValueAt(unsigned id, int position) {
    // For font pickers and unknown ids ItemsOf is 0, so every position ends here with -1.
    if (position < 0 || position >= ItemsOf(id)) return -1;
    switch (id) {
        case kPen:
        case kLineStyle:
            return position + 1;
        case kLineWidth:
            // Position 3 means width 7, whereas it is pen 4 and leader type 3.
            return 2 * position + 1;
        default:  // leader and witness types
            return position;
    }
}

bool Choose(unsigned id, int position, const std::string& font) {
    if (!IsPicker(id) || position < 0) return false;
    const bool fontPicker = id == kDimensionFont || id == kNoteFont;
    // A font picker has no upper limit here, since the number of fonts is not known to this code.
    if (!fontPicker && position >= ItemsOf(id)) return false;
    Choice choice;
    choice.position = position;
    choice.value = ValueAt(id, position);
    if (fontPicker) choice.font = font;
    Choices()[id] = choice;
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame && frame->OnCommand(id, 0);
}

std::optional<Choice> GetChoice(unsigned id) {
    const auto it = Choices().find(id);
    if (it == Choices().end()) return std::nullopt;
    return it->second;
}

void Reset() {
    Choices().clear();
}

bool SendColor(int number) {
    if (number < 0 || number > 63) return false;
    ZVPartDoc* doc = GetActivePartDoc();
    return doc && doc->OnWndMsg(kColorMessage, 0, number, nullptr);
}

}  // namespace ZVAttributeBar
