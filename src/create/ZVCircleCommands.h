#pragma once
// The circle commands: on a diameter, through three positions, and from a centre with a radius,
// a diameter or an edge position (arcs and full circles).
class ZVDBController;

class ZVCircleCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
