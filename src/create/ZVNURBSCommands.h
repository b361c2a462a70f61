#pragma once
// The NURBS spline command: through fit points or on control points.
class ZVDBController;

class ZVNURBSCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
