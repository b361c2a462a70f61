#pragma once
// The line at an angle to a picked line, and the chamfer between two lines (trimmed or not).
class ZVDBController;

class ZVAngleLineCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
