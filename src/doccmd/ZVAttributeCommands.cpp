/*
 * Connects the attribute controls of the user interface to the active attributes of the part.
 * Install registers handlers by command id; a list, a dialog or the colour well then calls its
 * handler, which does its work inside the controller's Run and passes the value to the part's
 * setter. The update handlers go the other way and make the lists and the well show what the part
 * holds. ListValue and ListIndex translate between list entries and attribute values and must stay
 * matched.
 */
#include "doccmd/ZVAttributeCommands.h"

#include "app/commands/ZVPartController.h"
#include "app/frame/ZVAttributeBar.h"
#include "doccmd/ZVDocDialogs.h"
#include "entities/document/ZVCmdUI.h"
#include "entities/document/ZVPartDoc.h"

#include <cstdint>
#include <optional>

namespace {
using C = ZVAttributeCommands;

// Sets attribute `id` (a list's or a dialog's) to `value` on the part edited in context. A value
// that no attribute byte can hold is refused here, so that it cannot wrap into a valid one.
void SetAttribute(ZVPartDoc& doc, unsigned id, int value) {
    if (value < 0 || value > 255) return;
    const auto v = static_cast<unsigned char>(value);
    // An attribute's list id and dialog id share one setter; colour has only a dialog id here. An
    // id not named below changes nothing.
    switch (id) {
        case C::kWidthList:
        case C::kWidthDialog: doc.SetActiveWidth(v, true); break;
        case C::kStyleList:
        case C::kStyleDialog: doc.SetActiveStyle(v, true); break;
        case C::kPenList:
        case C::kPenDialog: doc.SetActivePen(v, true); break;
        case C::kLeaderList:
        case C::kLeaderDialog: doc.SetActiveLeaderStyle(v, true); break;
        case C::kWitnessList:
        case C::kWitnessDialog: doc.SetActiveWitnessStyle(v, true); break;
        case C::kColourDialog: doc.SetActiveColor(v, true); break;
        default: break;
    }
}

// The value a picker dialog starts from. Only dialog ids are known here; a list id gives -1.
int Current(const ZVPartDoc& doc, unsigned id) {
    switch (id) {
        case C::kWidthDialog: return doc.GetActiveWidth(true);
        case C::kStyleDialog: return doc.GetActiveStyle(true);
        case C::kPenDialog: return doc.GetActivePen(true);
        case C::kLeaderDialog: return doc.GetActiveLeaderStyle(true);
        case C::kWitnessDialog: return doc.GetActiveWitnessStyle(true);
        case C::kColourDialog: return doc.GetActiveColor(true);
        default: return -1;
    }
}

// Install and Uninstall both walk these tables. A new list id also needs its case in SetAttribute,
// ListValue and ListIndex; a new dialog id needs one in SetAttribute and Current.
constexpr unsigned kLists[] = {C::kWidthList, C::kStyleList, C::kPenList, C::kLeaderList, C::kWitnessList};
constexpr unsigned kDialogs[] = {C::kColourDialog, C::kLeaderDialog, C::kPenDialog,
                                 C::kStyleDialog,  C::kWidthDialog,  C::kWitnessDialog};
}  // namespace

int ZVAttributeCommands::ListValue(unsigned id, int index) {
    if (index < 0) return -1;
    switch (id) {
        // Width entries stand for odd values only: entry 3 is width 7, and ListIndex gets back to
        // 3 by the integer division 7 / 2.
        case kWidthList: return 2 * index + 1;
        case kStyleList:
        case kPenList: return index + 1;
        case kLeaderList:
        case kWitnessList: return index;
        default: return -1;
    }
}

int ZVAttributeCommands::ListIndex(unsigned id, const ZVPartDoc& doc) {
    switch (id) {
        case kWidthList: return doc.GetActiveWidth(true) / 2;
        // Styles and pens count from 1 and entries from 0, so a value of 0 would give -1, which is
        // no entry.
        case kStyleList: return doc.GetActiveStyle(true) - 1;
        case kPenList: return doc.GetActivePen(true) - 1;
        case kLeaderList: return doc.GetActiveLeaderStyle(true);
        case kWitnessList: return doc.GetActiveWitnessStyle(true);
        default: return -1;
    }
}

void ZVAttributeCommands::OnUpdateList(ZVPartController& controller, ZVCmdUI& ui) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return;
    // Every element with this id is enabled, but only a list goes on to have its selection set.
    ui.Enable(true);
    // While the list is open the user is choosing in it, and a selection made here would move the
    // choice under them.
    if (ui.element != ZVCmdUI::Element::List || ui.droppedDown) return;
    const int index = ListIndex(ui.id, *doc);
    if (index != ui.index) ui.Select(index);
}

void ZVAttributeCommands::OnUpdateColourWell(ZVPartController& controller, ZVCmdUI& ui) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return;
    ui.Enable(true);
    if (ui.element != ZVCmdUI::Element::ColourWell) return;
    const int colour = doc->GetActiveColor(true);
    // The palette may have changed under the same number: the well then takes the new colour.
    const auto value =
        static_cast<std::uint32_t>(doc->GetColorValue(static_cast<unsigned char>(colour), true));
    if (ui.index == colour && ui.colourValue == value) return;
    ui.Select(colour);
}

void ZVAttributeCommands::Install() {
    // Withdrawing first lets Install run again without registering a handler twice.
    Uninstall();
    for (unsigned id : kLists) {
        ZVPartController::ProvideCommands(id, id, &OnList);
        ZVPartController::ProvideUpdates(id, id, &OnUpdateList);
    }
    // The well has only an update handler under its own id; the colours picked in it arrive as
    // kColourMessage, which has only a command handler.
    ZVPartController::ProvideUpdates(kColourWell, kColourWell, &OnUpdateColourWell);
    for (unsigned id : kDialogs) ZVPartController::ProvideCommands(id, id, &OnDialog);
    ZVPartController::ProvideCommands(kColourMessage, kColourMessage, &OnColourMessage);
}

// Must withdraw exactly what Install provides, so change the two together.
void ZVAttributeCommands::Uninstall() {
    for (unsigned id : kLists) {
        ZVPartController::WithdrawCommands(id, id);
        ZVPartController::WithdrawUpdates(id, id);
    }
    ZVPartController::WithdrawUpdates(kColourWell, kColourWell);
    for (unsigned id : kDialogs) ZVPartController::WithdrawCommands(id, id);
    ZVPartController::WithdrawCommands(kColourMessage, kColourMessage);
}

void ZVAttributeCommands::OnList(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        // The list's selection as the toolbar handed it over; none is no entry (nothing is set, but
        // the command's description and history entry stand).
        const std::optional<ZVAttributeBar::Choice> choice = ZVAttributeBar::GetChoice(id);
        // With no choice, -1 passes through ListValue unchanged and SetAttribute refuses it.
        // Position 2 of the width list becomes 5 and is set as width 5.
        SetAttribute(*doc, id, ListValue(id, choice ? choice->position : -1));
    });
}

void ZVAttributeCommands::OnDialog(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        // The dialog opens on the present value; when it returns no answer the attribute is left
        // as it is.
        const std::optional<int> chosen = ZVDocDialogs::Run(*doc, id, Current(*doc, id));
        if (chosen) SetAttribute(*doc, id, *chosen);
    });
}

void ZVAttributeCommands::OnColourMessage(ZVPartController& controller, unsigned id) {
    // The whole number is looked at: 300 is no colour, not colour 44.
    const std::intptr_t colour = controller.MessageParam();
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        // The range is tested at the parameter's full width, before the cast. SetAttribute would
        // not do here: it takes an int, which can be narrower than the parameter, and it has no
        // case for this id.
        if (doc && colour >= 0 && colour <= 63) doc->SetActiveColor(static_cast<unsigned char>(colour), true);
    });
}
