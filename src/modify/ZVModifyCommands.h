#pragma once
// The modify commands of the parts: the level commands, the plane-side commands, and the size and
// direction of planes and vectors. Install registers every family's ids with the database controllers, so
// that the program, the macro runner and the tests answer them alike.
class ZVModifyCommands {
public:
    static void Install();
    static void Uninstall();
};
