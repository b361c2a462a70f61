#pragma once
// The modify commands of the parts: for now the level commands. Install registers every family's
// ids with the database controllers, so that the program, the macro runner and the tests answer
// them alike.
class ZVModifyCommands {
public:
    static void Install();
    static void Uninstall();
};
