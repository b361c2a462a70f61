/*
 * Changes single settings of the part from prompts, dialogs and toolbar lists, and records a macro
 * statement for them. Two tables tie a command id to its setting and keyword, so one handler
 * serves several ids: it looks up its row, reads the current value, asks, stores and records. Font
 * changes go through SetFont whether they come from the dialog or the list. Set and Get answer 0
 * on success, and the font, angle and arrow commands record nothing when the part refuses the
 * value.
 */
#include "doccmd/ZVTextSettingCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVPartController.h"
#include "app/frame/ZVAttributeBar.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "display/ZVFontManager.h"
#include "entities/document/ZVCmdUI.h"
#include "doccmd/ZVDocDialogs.h"
#include "entities/document/ZVPartDoc.h"
#include "select/ZVPrompts.h"
#include "services/ZVMacroText.h"
#include "services/ZVWinApp.h"

#include <optional>
#include <string>

namespace {
using C = ZVTextSettingCommands;

// Every button of the bar: the value prompts and the arrow menu show them all.
constexpr unsigned long kAllButtons = 0x1FFF;

// The same setting and keyword appear in two rows, since a font can be chosen in a dialog or in a
// toolbar list, each with its own command id.
struct Font {
    unsigned id;
    int setting;
    const char* keyword;
};
constexpr Font kFonts[] = {
    {C::kDimFontDialog, C::kDimFontSetting, "SETDIMFONT"},
    {C::kNoteFontDialog, C::kNoteFontSetting, "SETNOTEFONT"},
    {C::kDimFontList, C::kDimFontSetting, "SETDIMFONT"},
    {C::kNoteFontList, C::kNoteFontSetting, "SETNOTEFONT"},
};
const Font* FontOf(unsigned id) {
    for (const Font& f : kFonts)
        if (f.id == id) return &f;
    return nullptr;
}

// One numeric setting: the command id, the setting it changes, the string id of its prompt and the
// start of its macro statement.
struct Value {
    unsigned id;
    int setting;
    unsigned prompt;
    const char* keyword;
};
constexpr Value kValues[] = {
    {C::kDimAspect, 33, 10278, "SET DIMASP"},     {C::kDimHeight, 41, 10279, "SET DIMHT"},
    {C::kNoteAspect, 142, 10280, "SET TEXTASP"},  {C::kNoteHeight, 106, 10281, "SET NOTEHT"},
    {C::kNoteAngle, C::kNoteAngleSetting, 10282, "SET NOTEANG"},
};
const Value* ValueOf(unsigned id) {
    for (const Value& v : kValues)
        if (v.id == id) return &v;
    return nullptr;
}

// Stores first and records second, so a refused font leaves no statement behind. The name is
// escaped because it stands between quotes in the statement: Arial for the dimension font gives
// SETDIMFONT "Arial" and a blank line.
void SetFont(ZVPartController& controller, ZVPartDoc& doc, const Font& font, const std::string& name) {
    if (doc.Set(font.setting, name, true) != 0) return;
    controller.Record(std::string(font.keyword) + " \"" + EscapeMacroString(name) + "\"\n\n");
}
}  // namespace

void ZVTextSettingCommands::Install() {
    Uninstall();
    // The table drives the registration, and the handlers find their row again through FontOf, so
    // a new row also needs the right handler chosen here.
    for (const Font& f : kFonts)
        ZVPartController::ProvideCommands(f.id, f.id, f.id == kDimFontList || f.id == kNoteFontList ? &OnFontList
                                                                                                     : &OnFontDialog);
    for (const Value& v : kValues) ZVPartController::ProvideCommands(v.id, v.id, &OnValue);
    ZVPartController::ProvideCommands(kArrowDirection, kArrowDirection, &OnArrowDirection);
    // The font lists alone have a selection to keep in step with the part; the other commands
    // register no update handler.
    for (unsigned id : {kDimFontList, kNoteFontList})
        ZVPartController::ProvideUpdates(id, id, &OnUpdateFontList);
}

void ZVTextSettingCommands::Uninstall() {
    for (const Font& f : kFonts) ZVPartController::WithdrawCommands(f.id, f.id);
    for (const Value& v : kValues) ZVPartController::WithdrawCommands(v.id, v.id);
    ZVPartController::WithdrawCommands(kArrowDirection, kArrowDirection);
    for (unsigned id : {kDimFontList, kNoteFontList}) ZVPartController::WithdrawUpdates(id, id);
}

void ZVTextSettingCommands::OnUpdateFontList(ZVPartController& controller, ZVCmdUI& ui) {
    const Font* font = FontOf(ui.id);
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!font || !doc) return;
    ui.Enable(true);
    if (ui.element != ZVCmdUI::Element::List || ui.droppedDown) return;
    // The list holds every font of the font manager, stroke fonts first: the entry of the part's
    // font is its place there (the last one of that name), none for a font the list lacks.
    std::string name;
    (void)doc->Get(font->setting, name, true);
    // -1 is passed to Select when no entry matches, and the loop runs on after a match so that the
    // last one wins.
    int entry = -1;
    for (std::size_t i = 0; i < ZVFontManager::m_FontList.size(); ++i)
        if (ZVFontManager::m_FontList[i] == name) entry = static_cast<int>(i);
    // Selecting just on a difference avoids touching the list on updates where nothing has
    // changed.
    if (entry != ui.index) ui.Select(entry);
}

void ZVTextSettingCommands::OnFontDialog(ZVPartController& controller, unsigned id) {
    const Font* font = FontOf(id);
    if (!font) return;
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        std::string current;
        (void)doc->Get(font->setting, current, true);
        const std::optional<std::string> chosen = ZVDocDialogs::RunText(*doc, id, current);
        // A dialog that returns nothing changes and records nothing. A returned name is set and
        // recorded even if it equals the current one.
        if (chosen) SetFont(controller, *doc, *font, *chosen);
    });
}

void ZVTextSettingCommands::OnFontList(ZVPartController& controller, unsigned id) {
    const Font* font = FontOf(id);
    if (!font) return;
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        // A list without a valid selection has no font to give.
        const std::optional<ZVAttributeBar::Choice> choice = ZVAttributeBar::GetChoice(id);
        if (!choice || choice->position < 0 || choice->font.empty()) return;
        SetFont(controller, *doc, *font, choice->font);
    });
}

// Asks for a number and stores it. The note angle takes its own branch because of its units and
// because it records nothing unless a value was taken and stored; the heights and aspect ratios
// share the path at the end.
void ZVTextSettingCommands::OnValue(ZVPartController& controller, unsigned id) {
    const Value* setting = ValueOf(id);
    if (!setting) return;
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        const std::string prompt = ZVWinApp::LoadString(setting->prompt);
        double value = 0.0;
        // A value that can't be read is offered as 0.
        if (doc->Get(setting->setting, value, true) != 0) value = 0.0;
        const bool angle = id == kNoteAngle;
        // The angle is kept in radians and asked and recorded in degrees.
        if (angle) value = ZVMath::Normalize(value) * ZVMath::RadToDeg;
        // No prompt loop: whatever ends the prompt ends the command, and nothing is posted again.
        const Events r = ZVPrompts::GetInput(prompt.c_str(), value, nullptr, kAllButtons, nullptr, 1);
        // EvNone means that the prompt ended with a value; other events count as leaving without
        // one.
        const bool taken = r == EvNone;
        if (angle) {
            if (!taken) return;
            // Converts back to radians before storing: 90 entered is stored as about 1.5708.
            if (doc->Set(setting->setting, ZVMath::Normalize(value * ZVMath::DegToRad), true) != 0) return;
            // The statement is built from what the part now holds, not from what was typed, so it
            // repeats the angle in force.
            double stored = 0.0;
            (void)doc->Get(setting->setting, stored, true);
            controller.Record(std::string(setting->keyword) + ", " +
                              FormatMacroNumber(ZVMath::Normalize(stored) * ZVMath::RadToDeg, 0) + "\n\n");
            return;
        }
        // The other four record the value in force, also when the prompt ended without one (and
        // when the part refused the value taken).
        if (taken) (void)doc->Set(setting->setting, value, true);
        // Reading again replaces whatever the prompt left in the variable, which keeps a refused
        // or abandoned number out of the statement.
        if (doc->Get(setting->setting, value, true) != 0) value = 0.0;
        controller.Record(std::string(setting->keyword) + ", " + FormatMacroNumber(value, 0) + "\n\n");
    });
}

void ZVTextSettingCommands::OnArrowDirection(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const std::string prompt = ZVWinApp::LoadString(kArrowPrompt);
        const std::string menu = ZVWinApp::LoadString(kArrowMenu);
        int direction = 0;
        (void)doc->Get(kArrowSetting, direction, true);
        // Menu entries count from 1 and the setting from 0, so a stored 2 preselects entry 3. A
        // value outside 0 to 2 is passed on unchanged.
        int choice = direction >= 0 && direction <= 2 ? direction + 1 : direction;
        const Events r = ZVPrompts::GetInput(prompt.c_str(), menu.c_str(), choice, nullptr, kAllButtons);
        if (r == EvBackup) return;  // the only prompt: leaves quietly
        // Events that end the command are handed to the command chain together with this id, and
        // the setting stays as it was.
        if (ZVCommandChain::Ends(r)) {
            ZVCommandChain::Leave(*frame, id, r);
            return;
        }
        if (r < EvMenu1 || r > EvMenu3) return;
        // The inverse of the shift above: it relies on EvMenu1 to EvMenu3 having the values 1 to
        // 3, so the second entry stores 1.
        const int chosen = static_cast<int>(r) - 1;
        if (doc->Set(kArrowSetting, chosen, true) != 0) return;
        controller.Record("SET ARRDIR, " + std::to_string(chosen) + "\n\n");
    });
}
