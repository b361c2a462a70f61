#pragma once
// The parabola commands: by a directrix from positions, a line or a curve's tangent, and a focus.
class ZVDBController;

class ZVParabolaCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
