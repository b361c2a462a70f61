#pragma once
// The document commands of the parts: undo and redo, the active attributes, the text settings,
// the input modes, the construction planes, the viewports' render and zoom commands and the
// camera. Each family is a class of its own in this layer; Install registers every family's ids
// with the part controllers, so that the program, the macro runner and the tests answer them alike.
class ZVDocCommands {
public:
    static void Install();
    static void Uninstall();
};
