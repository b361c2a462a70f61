#pragma once
// The arc commands: offset and concentric arcs, an arc of a radius between two positions, an arc
// from two positions and an included angle, and an arc tangent to a curve's end.
class ZVDBController;

class ZVArcCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
