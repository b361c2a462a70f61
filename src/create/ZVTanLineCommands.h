#pragma once
// The lines tangent or perpendicular to curves at one end, and at the other tangent or
// perpendicular to a second curve or through a position.
class ZVDBController;

class ZVTanLineCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
