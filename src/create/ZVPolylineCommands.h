#pragma once
// The polyline and sketch commands.
class ZVDBController;

class ZVPolylineCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
