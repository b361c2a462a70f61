#pragma once
// The options and process state that the display's drawing callbacks read (ZVDrawCallbacks): kept
// by the host in charge (ZVHost::DrawSettings), set by their owners, the options from the
// settings and the rest by the code that runs the selection, the drawing instances and the axis
// display. Plain values: the callbacks only read them.
#include <array>

struct ZVDrawSettings {
    bool highlightInFront = true;       // the application's highlight-in-front option
    bool suppressClipping = false;      // drawing instances draw unclipped
    bool pointPick = false;             // the selection code is running a point pick
    double selectionProximity = 0.0;    // pick proximity in inches
    bool axisInModel = false;           // some axis triad is shown in the model
    // Display-view identity of the standard display views 1-9 (index 0 unused).
    std::array<long long, 10> standardViews{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
};
