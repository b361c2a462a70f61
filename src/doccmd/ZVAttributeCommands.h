#pragma once
// The active attributes of a part (colour, line style, width, pen, leader and witness-line
// style): set from a picker dialog, from a list of the attribute toolbar, or from the toolbar's
// colour well. Each way ends in the part's setter, which refuses a value outside its range
// (nothing changes, nothing is recorded) and records the SET statement of the attribute.
class ZVPartController;
class ZVPartDoc;
struct ZVCmdUI;

class ZVAttributeCommands {
public:
    // The toolbar lists.
    static constexpr unsigned kWidthList = 43638, kStyleList = 43600, kPenList = 43576, kLeaderList = 43559,
                              kWitnessList = 43639;
    // The picker dialogs; 43588 lists the pens 1 to 8.
    static constexpr unsigned kColourDialog = 43586, kLeaderDialog = 43587, kPenDialog = 43588,
                              kStyleDialog = 43589, kWidthDialog = 43590, kWitnessDialog = 43591;
    static constexpr unsigned kPenListCaption = 10482;  // the caption of the pen list
    // The colour well's message, its colour number in lParam.
    static constexpr unsigned kColourMessage = 0x465;

    static void Install();
    static void Uninstall();

    // The attribute value of entry `index` of a toolbar list (width 2i + 1, style and pen i + 1,
    // leader and witness i); -1 for no entry or another id.
    static int ListValue(unsigned id, int index);
    // The entry a toolbar list shows for the part's active value (width v / 2, style and pen v - 1,
    // leader and witness v); -1 for another id.
    static int ListIndex(unsigned id, const ZVPartDoc& doc);

    // The update handlers: a toolbar list shows the entry of the active value (left alone while
    // it is dropped down); the colour well shows the active colour, unless it already shows that
    // number in the part's present colour for it.
    static void OnUpdateList(ZVPartController& controller, ZVCmdUI& ui);
    static void OnUpdateColourWell(ZVPartController& controller, ZVCmdUI& ui);
    static constexpr unsigned kColourWell = 43552;

    static void OnList(ZVPartController& controller, unsigned id);
    static void OnDialog(ZVPartController& controller, unsigned id);
    static void OnColourMessage(ZVPartController& controller, unsigned id);
};
