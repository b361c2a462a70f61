#pragma once
// The conic commands: by positions and slopes, through five positions, and from coefficients.
class ZVDBController;

class ZVConicCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
