#pragma once
// The plane entity commands: a plane from picked entities or through three positions.
class ZVDBController;

class ZVPlaneCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
