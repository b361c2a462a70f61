#pragma once
// The auto-segment commands: a curve divided into equal pieces of arcs or chords.
class ZVDBController;

class ZVAutoSegmentCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
