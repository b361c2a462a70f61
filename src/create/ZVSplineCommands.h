#pragma once
// The cubic spline commands: open and closed, in the plane or in space, through positions or
// point entities.
class ZVDBController;

class ZVSplineCommands {
public:
    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();
};
