#pragma once
// The plane through an entity and a position, and the plane at an offset along a normal.
class ZVDBController;

class ZVPlaneOffsetCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
