#pragma once
// The label command (41414): the user writes the text in the note editor, then gives the first
// leader's point and the text position (the text follows the cursor in the construction plane at
// the leader point's depth), then adds further leaders until accept or back-up opens the editor
// for the next label. Back-up from the text position asks for the first leader again and
// replaces it. A label whose text or first leader lies in a drawing instance is tagged to that
// instance; otherwise it joins the level chosen in the editor or the active level. The placed
// label and each further leader are one undo step each and record LABEL and ADDLABELLDR lines
// that replay to the same label.
class ZVDBController;

class ZVLabelCommand {
public:
    static constexpr unsigned kId = 41414;
    static constexpr unsigned kLeaderPrompt = 10365, kTextPrompt = 921, kMorePrompt = 10366, kNotMade = 10432;
    // The further-leader prompt offers accept and menu item 11, both ending the series.
    static constexpr unsigned long kMoreMenu = 12799;

    static void Install();
    static void Uninstall();

    static bool OnLabel(ZVDBController& controller);

    static int s_method;  // the position method of the three prompts
};
