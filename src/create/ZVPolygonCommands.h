#pragma once
// The polygon and rectangle commands.
class ZVDBController;

class ZVPolygonCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
