#pragma once
// The view commands a part applies to one viewport or to all of them: the render modes, the
// silhouette edges, the screw-thread display, autoscale, double and half zoom, the display scale,
// the pan to picked points and the display-view change. Each asks the part for a viewport once
// (accept, where offered, takes every viewport) and applies its operation once; the viewport's
// number goes to the recording before what the operation records.
#include <span>

class ZVPartController;

class ZVViewportCommands {
public:
    enum class Needs : unsigned char { PartView, ModelView };
    struct Entry {
        unsigned id;
        Needs needs;
        bool offerAll;  // accept at the viewport prompt applies the command to every viewport
    };
    // Every command of the family, with the view class it needs and whether all may be chosen.
    static std::span<const Entry> Table();

    static void Install();
    static void Uninstall();
    static void OnCommand(ZVPartController& controller, unsigned id);
};
