#pragma once
// The axis and sphere mesh commands: a straight sweep, a revolution and a sphere.
class ZVDBController;

class ZVAxisMeshCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
