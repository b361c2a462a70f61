#pragma once
// How the measuring commands take their prompts' answers (inside src/verify only).
#include "app/frame/ZVInputEvent.h"

#include <optional>

namespace zv_verify {

// A position prompt's answer as the command's chain takes it: a position (methods 1-9) moves on,
// 13-17 back up or end; menu buttons and accept without a position (10-12) ask again (nullopt).
// Any other answer (no input to be had here, 29) ends the command quietly, as a cancel does,
// rather than asking for ever.
inline std::optional<Events> PositionAnswer(Events result) {
    if ((result >= 1 && result <= 9) || (result >= EvBackup && result <= EvDeactivate)) return result;
    if (result >= 10 && result <= EvAccept) return std::nullopt;
    return EvCancel;
}

// The same for an entity prompt: 0 with the entity.
inline std::optional<Events> EntityAnswer(Events result) {
    if (result == 0 || (result >= EvBackup && result <= EvDeactivate)) return result;
    if (result >= 1 && result <= EvAccept) return std::nullopt;
    return EvCancel;
}

}  // namespace zv_verify
