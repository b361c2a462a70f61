#pragma once
// A main frame without a window for the part view tests, kept in a file of its own: the frame's
// headers and the entity headers the part fixture needs do not mix in one file.
#include <memory>

class ZVMainFrameCore;
class ZVPartDoc;
class ZVWormFollower;

class ZVPartViewTestFrame {
public:
    // `active`: the part the frame calls active.
    explicit ZVPartViewTestFrame(ZVPartDoc* active);
    ~ZVPartViewTestFrame();
    ZVMainFrameCore& Core();
    ZVWormFollower* WormView();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
