#pragma once
// The button pictures of the geometry creation commands: each draws the kind of curve its command
// builds, with the positions the user gives as small squares, on a 16-unit square.
class QPainter;

class ZVCreateSymbols {
public:
    // Draws the symbol of `id`; false (nothing drawn) for a command without one.
    static bool Draw(unsigned id, QPainter& p);
};
