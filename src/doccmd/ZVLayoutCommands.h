#pragma once
// The part's drawing layouts and what is shown over them: the switch between the model and a
// layout (41712), the layout control dialog (41664), the detail settings sheet (41442, which opens
// on the page last closed with OK), the active attributes dialog (43585) and the activation of an
// embedded object picked in the active view (43658). The dialogs belong to the dialog layer and
// are reached through ZVDocDialogs; the two that change the part do it inside a transaction that
// their OK keeps and anything else rejects.
class ZVPartController;

class ZVLayoutCommands {
public:
    static constexpr unsigned kSwitch = 41712, kLayouts = 41664, kDetailSettings = 41442, kAttributes = 43585,
                              kActivateObject = 43658;
    // The list of layouts' caption, and the pick prompt of embedded objects.
    static constexpr unsigned kLayoutListCaption = 270, kObjectPrompt = 358;
    static constexpr int kOleMask = 37;

    static void Install();
    static void Uninstall();

    static void OnSwitch(ZVPartController& controller, unsigned id);
    static void OnLayouts(ZVPartController& controller, unsigned id);
    static void OnDetailSettings(ZVPartController& controller, unsigned id);
    static void OnAttributes(ZVPartController& controller, unsigned id);
    static void OnActivateObject(ZVPartController& controller, unsigned id);

    // The detail settings sheet's page when it was last closed with OK (every part shares it).
    static int s_lastDetailPage;
};
