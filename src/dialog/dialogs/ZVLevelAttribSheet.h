#pragma once
// The level attribute sheet of the level commands: the attribute page alone (no level, no fill) in
// the sticky sheet "GenericEdit", titled "Level". Register makes it the sheet the level command
// shows (ZVLevelCommands::SetAttribRunner).
#include "modify/ZVLevelChanges.h"

class ZVPartDoc;

class ZVLevelAttribSheet {
public:
    static constexpr unsigned kTitle = 300;
    // Shows the choice; true with OK (the choice then filled in).
    static bool Run(ZVPartDoc& doc, ZVLevelChanges::AttribChoice& choice);
    static void Register();
};
