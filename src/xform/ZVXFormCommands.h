#pragma once
// The transform layer's start-up: the replay of recorded transforms (XFORM, XFORMOPTIONS) through
// the transform driver.
class ZVXFormCommands {
public:
    static void Install();
    static void Uninstall();
};
