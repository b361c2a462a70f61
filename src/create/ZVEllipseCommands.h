#pragma once
// The ellipse commands: by semi-axes and angle, by a centre and points, and in a box.
class ZVDBController;

class ZVEllipseCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
