#pragma once
// The driver windows of the program: every graphics window (views, previews, measuring windows)
// is a segment under "/driver/opengl" or, with the setting "Misc"\"GraphicsType" 2, under
// "/driver/msw" (the software back end's picture in a plain widget). Start-up installs Make as the
// host's way to make them (ZVWinApp::OpenDriverSegment); the host keeps the shared counter.
#include <string>

class ZVDriverWindow {
public:
    // Names window `number` ("/driver/opengl/window0+%d" or "/driver/msw/window0+%d"), creates
    // its segment with the driver options "disable input, update interrupts = off, debug = %u",
    // and answers whether it is an OpenGL window (any graphics type but 2).
    static bool Make(std::string& name, int number);
    // The debug bits of a graphics type: 0x4040 for 0, 0x1004040 for 1, 0x40 for 2, else 0.
    static unsigned DebugBits(int graphicsType);
    // The graphics type setting; 1 when missing.
    static int GraphicsType();
};
