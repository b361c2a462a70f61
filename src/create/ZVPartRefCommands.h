#pragma once
// The commands on placed part references: hide (41829), suppress (41836) and explode (41842) the
// references selected, each toggling its own state; place a picked reference on a picked plane
// (41827), which it then follows; and update every reference (41830), which asks first when the
// part's undo history would be discarded, reads again the design files changed on disk, applies
// the units' ratios again and leaves no undo history. Each change is one undo step. The
// selections and picks are recorded by their prompts; no statement of their own.
class ZVDBController;

class ZVPartRefCommands {
public:
    static constexpr unsigned kSetPlane = 41827, kHide = 41829, kUpdate = 41830, kSuppress = 41836,
                              kExplode = 41842;
    static constexpr unsigned kHidePrompt = 10095, kSuppressPrompt = 10096, kExplodePrompt = 10097,
                              kPickPrompt = 10636, kPickThe = 10012, kPlaneName = 330,
                              kDiscardQuestion = 10641;

    static void Install();
    static void Uninstall();

    static bool OnToggle(ZVDBController& controller, unsigned id);
    static bool OnSetPlane(ZVDBController& controller);
    static bool OnUpdate(ZVDBController& controller);
};
