#pragma once
// The polyline command, which collects positions one by one with a rubber line, backs up the last
// vertex and asks at the end whether to close the polyline, and the sketch command, which follows
// the mouse while its button is held and keeps a vertex whenever the pointer has moved farther than
// the sketch increment.
class ZVDBController;

class ZVPolylineCommands {
public:
    static constexpr unsigned kPolyline = 41090, kSketch = 41092;

    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kFirstPrompt = 10034, kNextPrompt = 873, kClosePrompt = 10434;
    static constexpr unsigned kBuildPrompt = 10443, kMenu = 15029, kRepeated = 10433;
    static constexpr unsigned kSketchPrompt = 10740, kDrawingPrompt = 10741;

    static void Install();
    static void Uninstall();

    static bool OnPolyline(ZVDBController& controller, unsigned id);
    static bool OnSketch(ZVDBController& controller, unsigned id);

    // The label counter of the polyline's text; never reset.
    static int s_label;
};
