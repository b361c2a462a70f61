#pragma once
// The hatch pattern dialog's answer, shared by the commands that open it (the hatch command, the
// hatch edit command).
#include "entities/annotations/ZVHatch.h"

#include <string>

// What the dialog is opened on and what it gives back on OK.
struct ZVHatchChoice {
    // The dialog's fields: the list entry (0-17 the built-in patterns, then the file's; -1 none),
    // the angle in degrees, the spacing, and whether the borders are picked by their walk.
    int entry = 0;
    double angle = 45.0;
    double spacing = 0.125;
    bool pickBorder = false;
    // The chosen hatch: the name (empty for a file pattern), the pattern number (entry + 1 for
    // a built-in pattern, 0 for a file pattern), its line types and double flag, and the angle in
    // radians, normalised.
    std::string name;
    unsigned char pattern = 1;
    ZVHatch::Types types;
    double radians = 0.0;
    bool doubleHatch = false;
};
