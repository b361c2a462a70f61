#pragma once
// The vector commands: between two positions, by components, and turned toward another vector.
class ZVDBController;

class ZVVectorCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
