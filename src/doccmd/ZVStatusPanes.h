#pragma once
// The texts of the status bar's panes for the active part: cursor coordinates, units, the world
// and 3D modes, depth, snap, construction plane and active level. Each is a function of the part,
// the cursor and the modifier keys; the depth, plane and level panes change their text only when
// the value differs from the one last shown (the memory lasts for the run and is shared by every
// part), so Text answers nothing when the pane keeps its text.
#include "core/ZVCoord.h"

#include <optional>
#include <string>

class ZVPartDoc;

class ZVStatusPanes {
public:
    static constexpr unsigned kCoordinates = 59144, kUnits = 59146, kWorld = 59147, kConst3D = 59149,
                              kDepth = 59152, kSnap = 59153, kPlane = 59154, kLevel = 59163;

    struct Input {
        ZVCoord cursor;             // the main frame's last cursor position, world coordinates
        int index = 3;              // the coordinate panes: 3 x, 4 y, 5 z
        bool ctrl = false;          // the Ctrl key is down
        bool positionSnap = true;   // the smart cursor snaps positions
    };
    // The pane's new text, or nothing when it keeps the one it shows.
    static std::optional<std::string> Text(unsigned pane, ZVPartDoc& doc, const Input& input);
    // Forgets what the depth, plane and level panes last showed (a new run, a test).
    static void Reset();

    // The panes' update handlers of the part controller: each pane of the status bar asks with its
    // id and index, and gets its new text from Text with the main frame's cursor record, the held
    // Ctrl key and the smart cursor's snapping.
    static void Install();
    static void Uninstall();
    static constexpr unsigned kPanes[] = {kCoordinates, kUnits, kWorld, kConst3D,
                                          kDepth,       kSnap,  kPlane, kLevel};
};
