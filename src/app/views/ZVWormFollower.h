#pragma once
// What the part views ask of the worm's-eye view while it is open: to follow the view the cursor
// moves over. The main frame keeps the one open (ZVMainFrameCore::GetWormView).
class ZVCoord;
class ZVPartView;

class ZVWormFollower {
public:
    virtual ~ZVWormFollower() = default;
    // Follows `view` (null: the one followed already) centred on `point` in world coordinates
    // (null: the point remembered from the last call). A view of another part switches the model
    // shown.
    virtual void UpdateCamera(ZVPartView* view, const ZVCoord* point) = 0;
    // The view goes: it is followed no longer.
    virtual void ForgetView(ZVPartView* view) = 0;
};
