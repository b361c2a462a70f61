#pragma once
// The point commands: at a position, at a spline's nodes, dividing a curve, along a curve, at an
// angle on an arc's circle, and midway between two positions.
class ZVDBController;

class ZVPointCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
