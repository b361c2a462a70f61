#pragma once
// The mesh commands: swept, between curves, and three- and four-curve patches.
class ZVDBController;

class ZVMeshCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
