/*
 * Turns the graphics type setting into the path of a numbered driver window, opens that segment
 * and gives it its driver options. The setting is read once per window, so the path and the debug
 * bits agree.
 */
#include "display/ZVDriverWindow.h"

#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "services/ZVWinApp.h"

int ZVDriverWindow::GraphicsType() {
    return ZVWinApp::GetSetting("Misc", "GraphicsType", 1);
}

unsigned ZVDriverWindow::DebugBits(int graphicsType) {
    switch (graphicsType) {
        case 0:
            return 0x4040u;
        case 1:
            return 0x1004040u;
        case 2:
            return 0x40u;
        default:
            return 0u;
    }
}

bool ZVDriverWindow::Make(std::string& name, int number) {
    const int type = GraphicsType();
    const bool openGL = type != 2;
    name = std::string(openGL ? "/driver/opengl/window0+" : "/driver/msw/window0+") + std::to_string(number);
    ZVOpenSegment window(name.c_str());
    // A failed open also empties the name: false with an empty name means no window, false with a
    // name means a type 2 window.
    if (window.Key() == kZVGFailed) {
        name.clear();
        return false;
    }
    ZVDisplayDB::Get().SetDriverOptions("disable input, update interrupts = off, debug = " +
                                        std::to_string(DebugBits(type)));
    return openGL;
}
