#pragma once
// What the change-attributes dialog gives the change-attributes command: each attribute with the
// check box that says whether to set it. Indexes are the pickers' (-1: no value); the command turns
// them into the entities' values. The dialog registers its runner at start-up; without one the
// dialog counts as cancelled.
#include <functional>
#include <string>

class ZVLevel;
class ZVPartDoc;

struct ZVChangeAttribChoice {
    bool setLevel = false;
    ZVLevel* level = nullptr;  // resolved from the level text by the dialog, created when missing
    bool setColor = false;
    int color = -1;            // colour number
    bool setStyle = false;
    int style = -1;            // line-style index
    bool setWidth = false;
    int width = -1;            // line-width index
    bool setPen = false;
    int pen = -1;              // pen index
    bool setFill = false;
    unsigned fillColor = 0;    // polyline fill colour
};

namespace ZVChangeAttribDialog {

// Shows the dialog for the part; true when the user chose OK (the choice filled in).
using Runner = std::function<bool(ZVPartDoc& doc, ZVChangeAttribChoice& choice)>;
void SetRunner(Runner runner);
bool HasRunner();
bool Run(ZVPartDoc& doc, ZVChangeAttribChoice& choice);

}  // namespace ZVChangeAttribDialog
