#pragma once
// The one-time start-up of the graphics database: root attributes, colour map, callback names,
// the axis triad, the orphan colour and underline style and the library segments every display
// part relies on. Also the axis display that the options page re-applies.
//
// The library that a start-up picture file would otherwise bring is built here: the aliases
// "?Axes", "?WorldCorner", "?WorldModel", "?CPlaneCorner" and "?CPlaneModel" name segments under
// "?Include Library" that include the triad.
#include <string>

class ZVGraphicsStartup {
public:
    static constexpr int kColorMapSize = 75;

    // Runs the start-up on the program's graphics database (ZVDisplayDB). Settings are read
    // through ZVWinApp. Running it again on the same database only sets the same values again.
    static void InitHoops();
    // Stops the graphics system at the end of the run: no further driver windows, and the segment
    // tree is thrown away. Views and models must be gone; their keys name nothing afterwards.
    static void Shutdown();

    // Shows or hides the axis triads at the window corner and in the model from the "Misc"
    // settings; remembers whether any triad is shown in the model (the "ModelAxis" callback).
    static void UpdateAxisDisplay(bool corner, bool inModel, bool update);
    static bool AxisInModel();

    // Marker size of the root from the "Misc"\"MarkerSize" setting: 1 for 0, else value * 100/3.
    static double MarkerSizeOf(double setting);
    // The definition of the colour name "orphan" for a colour 0x00BBGGRR: "R=%f G=%f B=%f".
    static std::string OrphanColorText(unsigned long colorRef);
    // Defines the colour name "orphan" (colours 0x00BBGGRR) and the underline style of orphaned
    // dimensions, "?Style Library/OrphanULine", with its colour and line weight.
    static void DefineOrphanStyle(unsigned long orphanColor, unsigned long underlineColor, int weight);
    // The value of "Misc"\"MarkerSize" as read at start-up, for the options page.
    static double s_dMarkerSize;
};
