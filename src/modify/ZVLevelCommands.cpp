/*
 * Runs the interactive level commands and replays the macro statements they record. Install ties
 * the command ids to Dispatch, which calls the matching method; the method hands its body to
 * RunLevels, which supplies the part document. A typical body asks for levels, leaves on an ending
 * event, writes a LEVELS statement through Record, changes the part through ZVLevelChanges and
 * then calls NoteState. MacroLevels::Apply takes the same statements back and makes the same kinds
 * of change without prompts, so keys and values must agree on both sides. The two dialog runners
 * and the replay object are function statics shared by the whole program.
 */
#include "modify/ZVLevelCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMissingDialog.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/zv_ptr_set.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVLevel.h"
#include "macro/ZVMLLevelChange.h"
#include "modify/ZVLevelChanges.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ptr_set_base.h"
#include "select/ZVGenSel.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMacroText.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace C = ZVLevelChanges;
using L = ZVLevelCommands;

// Hidden levels offered to pick from are drawn in this colour.
constexpr float kHighlightColour = 67;
// The level picks of 43560 and 43563: the outermost owner, nothing in referenced parts.
constexpr unsigned long kPickFlags = 0x14;
constexpr unsigned long kAllButtons = 0x1FFF;
// The entity selection of 43566 by entities.
constexpr unsigned long kMoveSelectFlags = 0x4072;

std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

void Message(unsigned id) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, id);
}

// A range test, so it depends on the order of the Events enumerators. EvBackup is inside the
// range: a prompt that treats Backup as one step back must test for it before calling this.
bool Ending(Events e) {
    return e >= EvBackup && e <= EvDeactivate;
}

// Ends the command as an ending event says (13 and 15 quietly).
void Leave(unsigned id, Events e) {
    // Events for which ZVCommandChain::Ends is false do nothing here; the caller's body still
    // returns, so the command is over either way.
    if (ZVCommandChain::Ends(e)) ZVCommandChain::Leave(*ZVMainFrameCore::Get(), id, e);
}

// Turns a prompt's set into plain pointers in the set's order, leaving out ghosts and entries that
// are not levels. The result can therefore be empty although the set is not. The pointers hold
// nothing alive, so a level needed across a further prompt is better kept in a g_ptr and tested
// with Alive.
std::vector<ZVLevel*> Vector(const smart_ptr_set<ZVLevel>& set) {
    std::vector<ZVLevel*> out;
    for (auto it = set.begin(); it.valid(); ++it)
        if (auto* l = dynamic_cast<ZVLevel*>(*it); l && !l->is_ghost()) out.push_back(l);
    return out;
}

// LEVELS "KEY", "levels"[, "value" ...], written when the command records.
void Record(ZVDBController& controller, const char* key, const std::string& levels,
            const std::vector<std::string>& values = {}) {
    // For a key K, levels "5" and the value "1" the line becomes LEVELS "K", "5", "1". Levels and
    // values are escaped because a level name may hold any character; the key is one of the fixed
    // constants and goes in as it is.
    std::string line = std::string("LEVELS \"") + key + "\", \"" + EscapeMacroString(levels) + "\"";
    for (const std::string& v : values) line += ", \"" + EscapeMacroString(v) + "\"";
    // The recording test sits here, so commands can call Record unconditionally. The blank line
    // after the statement is part of what is written.
    if (controller.Recording()) (void)ZVWinApp::MacroWrite(line + "\n\n");
}

// The commands' own level pick (43560, 43563): a pick, or a typed number or name with accept.
Events PickLevel(ZVPartDoc& doc, unsigned prompt, Events& event, std::string& typed, zv_ptr<ZVEntity>& entity,
                 ZVDrawInst*& inst) {
    // The outputs are reset first because callers ask again in a loop, and an earlier number or
    // entity must not be taken for the new answer.
    typed.clear();
    entity = zv_ptr<ZVEntity>();
    inst = nullptr;
    const std::string text = Text(prompt);
    event = doc.GetOneEntity(text.c_str(), entity, inst, kPickFlags, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, &typed);
    // The event is returned as well as stored, so a caller can test it in one expression and still
    // pass it on to LevelsFromPick.
    return event;
}

// Null when the set holds no usable level, which callers use as the sign to ask again, to make the
// level, or to count the whole part.
ZVLevel* First(const smart_ptr_set<ZVLevel>& set) {
    const std::vector<ZVLevel*> levels = Vector(set);
    return levels.empty() ? nullptr : levels.front();
}

// Used after a prompt that ran while a level was held: the pointer may have become null, or the
// level may have turned into a ghost.
bool Alive(const g_ptr<ZVLevel>& level) {
    return level.get() && !level->is_ghost();
}

// The replay of the LEVELS statement.
class MacroLevels final : public ZVMLLevelChange {
public:
    // Answers an empty string on success and otherwise the error text. The levels are looked up
    // once at the top, then the key picks the change; keys that concern a single level use the
    // first one found.
    std::string Apply(ZVPartDoc& doc, const std::string& key, const std::string& text,
                      const std::vector<std::string>& values,
                      const zv_ptr_set<ZVEntity>& selection) override {
        // These four keys may name levels that do not exist yet, and the lookup then makes them.
        // For the other keys an unknown level is an error.
        const bool makes = key == C::kActive || key == C::kNew || key == C::kName || key == C::kShow;
        const std::vector<ZVLevel*> levels = C::Levels(doc, text, makes);
        // kMoveEntities is let through because its statement carries an empty level text: what it
        // moves comes from the selection.
        if (key != C::kMoveEntities && levels.empty()) return "\"" + text + "\" names no level";
        // Null for a value the statement does not have, so a short statement gives an error text
        // instead of a read past the end.
        const auto value = [&](std::size_t i) -> const std::string* {
            return i < values.size() ? &values[i] : nullptr;
        };
        // The destination is the first value. It may be made if it does not exist, and it is null
        // when the value is absent or names no level.
        const auto destination = [&]() -> ZVLevel* {
            const std::string* d = value(0);
            const std::vector<ZVLevel*> found = d ? C::Levels(doc, *d, true) : std::vector<ZVLevel*>{};
            return found.empty() ? nullptr : found.front();
        };
        if (key == C::kActive)
            return C::SetActive(doc, levels.front()) == 0 ? "" : "the level cannot be active";
        // Nothing is left to do, as the lookup above was allowed to make the levels.
        if (key == C::kNew) return "";
        if (key == C::kName) {
            if (!value(0)) return "the name is missing";
            levels.front()->SetDescriptor(value(0)->c_str());
            return "";
        }
        if (key == C::kNumber) {
            const std::string* v = value(0);
            char* end = nullptr;
            const long long n = v ? std::strtoll(v->c_str(), &end, 10) : 0;
            // The whole text must be a number: "12" passes, "12x" stops at the x and is refused,
            // and "" has no digits, so end stays at the start. strtoll clamps a number too large
            // for it to the largest long long, which the upper limit then refuses. The range test
            // also has to come before the cast to int.
            if (!v || end == v->c_str() || *end != '\0' || n < 1 || n > C::kMaxLevelNumber)
                return "a level number from 1 to 999999999 expected";
            // Only the first level gets the number, even if the statement names several.
            levels.front()->SetLevelNumber(static_cast<int>(n));
            return "";
        }
        if (key == C::kRefDisplay) {
            // Exactly the two texts RefDisplay records; "on" or "01" is refused.
            if (!value(0) || (*value(0) != "0" && *value(0) != "1")) return "0 or 1 expected";
            C::SetRefDisplayed(levels, *value(0) == "1");
            return "";
        }
        // The comma runs the change first and then returns the empty string that means success.
        // The lines below use the same form.
        if (key == C::kHide) return C::Hide(levels), "";
        if (key == C::kShow) return C::Show(levels), "";
        if (key == C::kLock) return C::Lock(levels), "";
        if (key == C::kSelectable) return C::MakeSelectable(levels), "";
        if (key == C::kAttributes) {
            C::AttribChoice choice;
            // The values are parsed before any level is touched, so a bad list changes nothing.
            if (!C::ParseAttribValues(values, choice)) return "colour, pen, style and width expected";
            for (ZVLevel* l : levels)
                C::ApplyAttribs(*l, choice);  // the SET lines follow for the active level
            return "";
        }
        if (key == C::kDelete) return C::DeleteLevels(doc, levels), "";
        if (key == C::kDeleteEntities) return C::DeleteEntities(doc, levels), "";
        if (key == C::kMoveLevels || key == C::kMoveFrom || key == C::kMoveEntities) {
            ZVLevel* to = destination();
            // Tested for all three move keys before any of them runs, since each one passes this
            // pointer on.
            if (!to) return "the destination level is missing";
            if (key == C::kMoveLevels)
                return C::MoveLevels(to, levels) == 0 ? "" : "a level cannot go below itself";
            if (key == C::kMoveFrom) return C::MoveEntitiesFrom(to, levels), "";
            // Only kMoveEntities reads the selection; null entries and ghosts are passed over.
            std::vector<ZVEntity*> entities;
            for (auto it = selection.begin(); it.valid(); ++it)
                if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost())
                    entities.push_back(e);
            C::MoveEntities(to, entities);
            return "";
        }
        // Reached by an unknown key, but only if its level text named a level; otherwise the error
        // about the level comes first.
        return "no such change";
    }
};

// One object made on first use. Its address also serves Uninstall as the mark that the installed
// replay is this one.
MacroLevels& Replay() {
    static MacroLevels replay;
    return replay;
}

// The methods' results are dropped. Where two ids share a method, it gets the id and tells the two
// apart itself.
void Dispatch(ZVDBController& controller, unsigned id) {
    switch (id) {
        case L::kSetActive:
            (void)L::SetActive(controller, id);
            break;
        case L::kNewLevels:
            (void)L::NewLevels(controller, id);
            break;
        case L::kNameLevel:
            (void)L::NameLevel(controller, id);
            break;
        case L::kRenumber:
            (void)L::Renumber(controller, id);
            break;
        case L::kRefDisplayOn:
        case L::kRefDisplayOff:
            (void)L::RefDisplay(controller, id);
            break;
        case L::kHideLevels:
        case L::kLockLevels:
            (void)L::HideOrLock(controller, id);
            break;
        case L::kDeleteLevels:
        case L::kDeleteEntities:
            (void)L::Delete(controller, id);
            break;
        case L::kSelectableLevels:
            (void)L::SelectableLevels(controller, id);
            break;
        case L::kLevelAttributes:
            (void)L::LevelAttributes(controller, id);
            break;
        case L::kShowLevels:
            (void)L::ShowLevels(controller, id);
            break;
        case L::kCountEntities:
            (void)L::CountEntities(controller, id);
            break;
        case L::kMoveLevels:
            (void)L::MoveLevels(controller, id);
            break;
        case L::kMoveToLevel:
            (void)L::MoveToLevel(controller, id);
            break;
        default:
            break;
    }
}

// Keep this list in step with the switch in Dispatch: an id listed here without a case there would
// do nothing when chosen, and a case whose id is not listed is never registered by Install.
constexpr unsigned kIds[] = {L::kSetActive,        L::kNewLevels,     L::kDeleteLevels,    L::kNameLevel,
                             L::kMoveToLevel,      L::kHideLevels,    L::kLockLevels,      L::kRefDisplayOn,
                             L::kRefDisplayOff,    L::kRenumber,      L::kDeleteEntities,  L::kMoveLevels,
                             L::kSelectableLevels, L::kCountEntities, L::kLevelAttributes, L::kShowLevels};

// The runner is a static inside a function, so it exists on first use even if it is set while
// other statics are still being initialized. It starts empty.
ZVLevelCommands::CountRunner& Counter() {
    static ZVLevelCommands::CountRunner runner;
    return runner;
}

ZVLevelCommands::AttribRunner& AttribSheet() {
    static ZVLevelCommands::AttribRunner runner;
    return runner;
}

// The level's attributes, and on the active level the part's active ones (their SET lines).
void ApplyAttribs(ZVPartDoc& doc, const std::vector<ZVLevel*>& levels, const C::AttribChoice& c) {
    // Read once before the loop. The result can match at most one distinct level in the list, and
    // the part's own attributes are touched for that level alone.
    const ZVLevel* active = doc.GetActiveLevel(false, false);
    for (ZVLevel* l : levels) {
        C::ApplyAttribs(*l, c);
        if (l != active) continue;
        // Only attributes whose flag is set reach the part. The level and the part count
        // differently: pen 0 becomes active pen 1, style 2 becomes 3, and width w becomes 2w + 1,
        // so width 0 gives 1 and width 3 gives 7.
        if (c.setColor) doc.SetActiveColor(static_cast<unsigned char>(c.colour), true);
        if (c.setPen) doc.SetActivePen(static_cast<unsigned char>(c.pen + 1), true);
        if (c.setStyle) doc.SetActiveStyle(static_cast<unsigned char>(c.style + 1), true);
        if (c.setWidth) doc.SetActiveWidth(static_cast<unsigned char>(2 * c.width + 1), true);
    }
}

// A hidden level shown for the user to pick from: everything on it in colour 67, whatever its own
// colours (its display segment's colour, locked); or back to its own colours.
void Highlight(const ZVLevel& level, bool on) {
    const long key = level.GetSegmentKey(false);
    // A key of 0 means there is no segment to colour, so the level is left alone.
    if (key == 0) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment segment(key);
    if (on) {
        db.SetColorByIndex("geometry", kHighlightColour);
        db.SetRenderingOptions("attribute lock = color");
    } else {
        // Both settings have to be undone: the lock as well as the colour, or one of them would
        // stay on the segment.
        db.UnsetRenderingOptions("attribute lock");
        db.UnsetColor();
    }
}

// Wraps a command body for the controller. Setting the active level uses the Short form, every
// other command ShortLocked. The result is what Run returns and does not tell whether the user
// finished or backed out.
bool RunLevels(ZVDBController& controller, unsigned id, const std::function<void(ZVPartDoc&)>& body) {
    const auto form = id == L::kSetActive ? ZVDBController::Form::Short : ZVDBController::Form::ShortLocked;
    // The lambda refers to body, which callers pass as a temporary, so Run must be done with it
    // before it returns.
    return controller.Run(id, form, ZVDBController::Changes::Model, [&controller, &body] {
        // Without a part document the body is skipped, so the bodies can take a valid reference.
        if (ZVPartDoc* doc = controller.GetPartDoc()) body(*doc);
    });
}

}  // namespace

// Replaces the runner set before; an empty one takes it away, and HasCountRunner then answers
// false.
void ZVLevelCommands::SetCountRunner(CountRunner runner) {
    Counter() = std::move(runner);
}

bool ZVLevelCommands::HasCountRunner() {
    return static_cast<bool>(Counter());
}

void ZVLevelCommands::SetAttribRunner(AttribRunner runner) {
    AttribSheet() = std::move(runner);
}

bool ZVLevelCommands::HasAttribRunner() {
    return static_cast<bool>(AttribSheet());
}

bool ZVLevelCommands::LevelAttributes(ZVDBController& controller, unsigned id) {
    return RunLevels(controller, id, [&](ZVPartDoc& doc) {
        const std::string prompt = Text(kLevelPrompt);
        for (;;) {
            smart_ptr_set<ZVLevel> set;
            const Events e = doc.SelLevels(prompt.c_str(), set);
            if (Ending(e)) return Leave(id, e);
            const std::vector<ZVLevel*> levels = Vector(set);
            if (levels.empty()) continue;
            // The sheet opens with the values of the first level picked, but its answer is applied
            // to all of them.
            C::AttribChoice choice = C::AttribStart(*levels.front());
            // Asked only after levels are picked. Without a sheet the user is told and the command
            // ends with nothing recorded or changed.
            if (!AttribSheet()) return ZVMissingDialog::Tell(id);
            if (!AttribSheet()(doc, choice)) continue;  // Cancel: the levels again
            Record(controller, C::kAttributes, C::NumberText(levels), C::AttribValues(choice));
            ApplyAttribs(doc, levels, choice);
            controller.NoteState();
            return;
        }
    });
}

// Counting changes nothing, so there is neither a Record nor a NoteState here.
bool ZVLevelCommands::CountEntities(ZVDBController& controller, unsigned id) {
    return RunLevels(controller, id, [&](ZVPartDoc& doc) {
        smart_ptr_set<ZVLevel> set;
        const std::string menu = Text(kCountMenu);
        const Events e = doc.SelLevels(Text(kCountPrompt).c_str(), set, false, true, menu.c_str());
        if (Ending(e)) return Leave(id, e);
        // Menu button 1 counts the whole part, though the prompt's set holds the active level.
        const ZVLevel* level = e == EvMenu1 ? nullptr : First(set);
        if (Counter())
            Counter()(doc, level);
        else
            ZVMissingDialog::Tell(id);
    });
}

void ZVLevelCommands::Install() {
    // Withdrawing first keeps a second Install from registering the commands twice.
    Uninstall();
    for (unsigned id : kIds) ZVDBController::ProvideCommands(id, id, &Dispatch);
    ZVMLLevelChange::Set(&Replay());
}

void ZVLevelCommands::Uninstall() {
    for (unsigned id : kIds) ZVDBController::WithdrawCommands(id, id);
    // Cleared only if it is still this object, so a replay set by someone else in the meantime
    // stays in place.
    if (ZVMLLevelChange::Get() == &Replay()) ZVMLLevelChange::Set(nullptr);
}

bool ZVLevelCommands::SetActive(ZVDBController& controller, unsigned id) {
    return RunLevels(controller, id, [&](ZVPartDoc& doc) {
        for (;;) {
            Events e;
            std::string typed;
            zv_ptr<ZVEntity> entity;
            ZVDrawInst* inst = nullptr;
            if (Ending(PickLevel(doc, kActivePrompt, e, typed, entity, inst))) return Leave(id, e);
            smart_ptr_set<ZVLevel> set;
            // Resolved in two passes. This one, with the last argument false, finds existing
            // levels only; the second may make the level asked for. Splitting them shows whether a
            // level was made, and only then is a state noted here.
            ZVGenSel::LevelsFromPick(e, doc, typed, entity, inst, set, true, false);
            if (set.empty()) {
                ZVGenSel::LevelsFromPick(e, doc, typed, entity, inst, set, true, true);
                if (!set.empty()) controller.NoteState();  // the level made
            }
            ZVLevel* level = First(set);
            if (!level) {
                // Neither pass gave a level, so the user is told and asked again.
                Message(kNoLevel);
                continue;
            }
            Record(controller, C::kActive, level->GetLevelNumberString());
            (void)C::SetActive(doc, level);
            return;
        }
    });
}

bool ZVLevelCommands::NewLevels(ZVDBController& controller, unsigned id) {
    return RunLevels(controller, id, [&](ZVPartDoc& doc) {
        const std::string prompt = Text(kNewPrompt), namePrompt = Text(kNamePrompt);
        for (;;) {
            std::string typed;
            Events e = ZVPrompts::GetInput(prompt.c_str(), typed, nullptr, kAllButtons, nullptr, 1);
            if (Ending(e)) return Leave(id, e);
            // Only EvNone brings typed text; any other event that does not end the command asks
            // again.
            if (e != EvNone) continue;
            // Only the leading run of number characters counts.
            std::size_t start = 0;
            while (start < typed.size() && std::isspace(static_cast<unsigned char>(typed[start]))) ++start;
            std::size_t end = start;
            // Digits, dots, minus signs, commas and blanks are taken, and the first other
            // character ends the run: "  12-15 walls" gives "12-15 " with its trailing blank. If
            // the text starts with a letter the run is empty.
            while (end < typed.size() &&
                   std::string_view("0123456789.-, ").find(typed[end]) != std::string::npos)
                ++end;
            const std::string text = typed.substr(start, end - start);
            const std::vector<ZVLevel*> made = C::Levels(doc, text, true);
            if (made.empty()) {
                Message(kNoNewLevel);
                continue;
            }
            Record(controller, C::kNew, C::NumberText(made));
            controller.NoteState();
            // Several levels made at once end the command: no name is asked for and none of them
            // becomes active.
            if (made.size() > 1) return;
            // Held across the name prompt so that Alive can tell afterwards whether the level is
            // still there.
            g_ptr<ZVLevel> level{kPtrStandard};
            level = made.front();
            (void)C::SetActive(doc, made.front());
            std::string name = made.front()->GetDescriptor();
            e = ZVPrompts::GetInput(namePrompt.c_str(), name, nullptr, kAllButtons, nullptr, 1);
            // Backing out of the name only returns to the number prompt; the level stays made and
            // active, as its state was noted above.
            if (e == EvBackup) continue;
            if (Ending(e)) return Leave(id, e);
            if (e != EvNone) continue;
            if (!Alive(level)) {
                Message(kLevelGone);
                continue;
            }
            Record(controller, C::kName, level->GetLevelNumberString(), {name});
            level->SetDescriptor(name.c_str());
            controller.NoteState();
        }
    });
}

bool ZVLevelCommands::NameLevel(ZVDBController& controller, unsigned id) {
    return RunLevels(controller, id, [&](ZVPartDoc& doc) {
        const std::string namePrompt = Text(kNamePrompt);
        for (;;) {
            Events e;
            std::string typed;
            zv_ptr<ZVEntity> entity;
            ZVDrawInst* inst = nullptr;
            if (Ending(PickLevel(doc, kLevelPrompt, e, typed, entity, inst))) return Leave(id, e);
            smart_ptr_set<ZVLevel> set;
            // Looks for an existing level only, to offer its present name. If there is none the
            // name starts empty and nothing is made yet.
            ZVGenSel::LevelsFromPick(e, doc, typed, entity, inst, set, true, false);
            ZVLevel* level = First(set);
            std::string name = level ? level->GetDescriptor() : std::string();
            const Events n = ZVPrompts::GetInput(namePrompt.c_str(), name, nullptr, kAllButtons, nullptr, 1);
            if (n == EvBackup) continue;
            if (Ending(n)) return Leave(id, n);
            if (n != EvNone) continue;
            if (!level) {
                // The level is made only now that a name has been entered, so backing out of the
                // name prompt leaves no new level behind. The pick's event, text and entity are
                // still unchanged from above and are resolved again.
                ZVGenSel::LevelsFromPick(e, doc, typed, entity, inst, set, true, true);
                level = First(set);
                if (!level) {
                    Message(kNoLevel);
                    continue;
                }
            }
            Record(controller, C::kName, level->GetLevelNumberString(), {name});
            level->SetDescriptor(name.c_str());
            controller.NoteState();
        }
    });
}

bool ZVLevelCommands::Renumber(ZVDBController& controller, unsigned id) {
    return RunLevels(controller, id, [&](ZVPartDoc& doc) {
        const std::string prompt = Text(kRenumberPrompt), numberPrompt = Text(kNumberPrompt);
        for (;;) {
            smart_ptr_set<ZVLevel> set;
            const Events e = doc.SelLevels(prompt.c_str(), set, false, true);
            if (Ending(e)) return Leave(id, e);
            g_ptr<ZVLevel> level{kPtrStandard};
            level = First(set);
            if (!level.get()) continue;
            int number = level->GetLevelNumber();
            // The same limits as in the replay, so a number accepted here is also accepted when
            // the statement is played back.
            const int least = 1, most = static_cast<int>(C::kMaxLevelNumber);
            const Events n = ZVPrompts::GetInput(numberPrompt.c_str(), number, nullptr, kAllButtons, nullptr,
                                                 1, &least, &most);
            if (n == EvBackup) continue;
            if (Ending(n)) return Leave(id, n);
            if (n != EvNone) continue;
            if (!Alive(level)) {
                Message(kLevelGone);
                continue;
            }
            // Recorded before the change because the statement must name the level by its old
            // number: renumbering 5 to 8 writes "5" as the level and "8" as the value, and the
            // replay looks for 5.
            Record(controller, C::kNumber, level->GetLevelNumberString(), {std::to_string(number)});
            level->SetLevelNumber(number);
            controller.NoteState();
        }
    });
}

bool ZVLevelCommands::RefDisplay(ZVDBController& controller, unsigned id) {
    return RunLevels(controller, id, [&](ZVPartDoc& doc) {
        const bool on = id == kRefDisplayOn;
        smart_ptr_set<ZVLevel> set;
        const Events e = doc.SelLevels(Text(on ? kRefOnPrompt : kRefOffPrompt).c_str(), set);
        if (Ending(e)) return Leave(id, e);
        const std::vector<ZVLevel*> levels = Vector(set);
        // Written as "1" or "0", the only two texts the replay accepts for this key.
        Record(controller, C::kRefDisplay, C::NumberText(levels), {on ? "1" : "0"});
        C::SetRefDisplayed(levels, on);
        controller.NoteState();
    });
}

bool ZVLevelCommands::HideOrLock(ZVDBController& controller, unsigned id) {
    return RunLevels(controller, id, [&](ZVPartDoc& doc) {
        const bool hide = id == kHideLevels;
        const std::string prompt = Text(hide ? kHidePrompt : kLockPrompt);
        // Asks again after each change until an ending event comes. Each round is recorded and
        // noted separately.
        for (;;) {
            smart_ptr_set<ZVLevel> set;
            const Events e = doc.SelLevels(prompt.c_str(), set);
            if (Ending(e)) return Leave(id, e);
            const std::vector<ZVLevel*> levels = Vector(set);
            Record(controller, hide ? C::kHide : C::kLock, C::NumberText(levels));
            if (hide)
                C::Hide(levels);
            else
                C::Lock(levels);
            controller.NoteState();
        }
    });
}

bool ZVLevelCommands::Delete(ZVDBController& controller, unsigned id) {
    return RunLevels(controller, id, [&](ZVPartDoc& doc) {
        const bool levelsToo = id == kDeleteLevels;
        smart_ptr_set<ZVLevel> set;
        const Events e =
            doc.SelLevels(Text(levelsToo ? kDeleteLevelsPrompt : kDeleteEntitiesPrompt).c_str(), set);
        if (Ending(e)) return Leave(id, e);
        const std::vector<ZVLevel*> levels = Vector(set);
        // Must come before the deletion, since NumberText reads the levels that are about to go.
        Record(controller, levelsToo ? C::kDelete : C::kDeleteEntities, C::NumberText(levels));
        if (levelsToo)
            C::DeleteLevels(doc, levels);
        else
            C::DeleteEntities(doc, levels);
        controller.NoteState();
    });
}

bool ZVLevelCommands::SelectableLevels(ZVDBController& controller, unsigned id) {
    return RunLevels(controller, id, [&](ZVPartDoc& doc) {
        const std::string prompt = Text(kSelectablePrompt);
        for (;;) {
            smart_ptr_set<ZVLevel> set;
            // The event and the set are declared outside the inner block because they are used
            // after the trial change has been taken back.
            Events e;
            {
                // Every level pickable for the prompt alone: the scope rejects it afterwards.
                zv_experiment pickable(&doc);
                // Only levels that cannot be picked now are collected, so the others are not
                // touched even for the trial.
                std::vector<ZVLevel*> locked;
                for (ZVLevel* l : C::AllLevels(doc))
                    if (!l->IsSelectableFlagSet()) locked.push_back(l);
                C::MakeSelectable(locked);
                e = doc.SelLevels(prompt.c_str(), set);
            }
            // Handled after the block, so the command never leaves with the trial flags still in
            // force.
            if (Ending(e)) return Leave(id, e);
            const std::vector<ZVLevel*> levels = Vector(set);
            Record(controller, C::kSelectable, C::NumberText(levels));
            C::MakeSelectable(levels);
            controller.NoteState();
        }
    });
}

bool ZVLevelCommands::MoveLevels(ZVDBController& controller, unsigned id) {
    return RunLevels(controller, id, [&](ZVPartDoc& doc) {
        const std::string source = Text(kSourcePrompt), destination = Text(kDestinationPrompt);
        const std::string menu = Text(kDestinationMenu);
        for (;;) {
            smart_ptr_set<ZVLevel> set;
            const Events e = doc.SelLevels(source.c_str(), set);
            if (Ending(e)) return Leave(id, e);
            const std::vector<ZVLevel*> levels = Vector(set);
            // The inner loop asks for the destination alone, so a refused move does not cost the
            // user the levels already picked.
            for (;;) {
                smart_ptr_set<ZVLevel> to;
                const Events d = doc.SelLevels(destination.c_str(), to, true, true, menu.c_str());
                // Back to the source prompt. Tested before Ending, which would otherwise end the
                // whole command.
                if (d == EvBackup) break;
                if (Ending(d)) return Leave(id, d);
                ZVLevel* target = First(to);
                // Both texts are taken before the move, so the statement names the levels as the
                // replay will find them, before its own move.
                const std::string sources = C::NumberText(levels),
                                  targetText = target->GetLevelNumberString();
                // A non-zero result means the target lies below one of the moved levels. The
                // statement is written only after success, so a refused move never gets into the
                // macro.
                if (C::MoveLevels(target, levels) != 0) {
                    Message(kOwnSubLevel);
                    continue;
                }
                Record(controller, C::kMoveLevels, sources, {targetText});
                controller.NoteState();
                break;
            }
        }
    });
}

bool ZVLevelCommands::MoveToLevel(ZVDBController& controller, unsigned id) {
    return RunLevels(controller, id, [&](ZVPartDoc& doc) {
        int option = 1;
        const ZVDefaultInt remembered("LevelMoveOption", option);
        const std::string menuPrompt = Text(kMoveMenuPrompt), menu = Text(kMoveMenu);
        const std::string source = Text(kSourcePrompt), entitiesPrompt = Text(kEntitiesPrompt);
        const std::string destination = Text(kDestinationPrompt), destinationMenu = Text(kDestinationMenu);
        // The command is a small state machine: step 1 chooses what to move, step 2 picks it, step
        // 3 picks the destination. Backup goes one step back, and from step 1 it ends the command.
        int step = 1;
        std::vector<ZVLevel*> sources;
        std::vector<ZVEntity*> entities;
        for (;;) {
            if (step == 1) {
                int choice = option;
                const Events e =
                    ZVPrompts::GetInput(menuPrompt.c_str(), menu.c_str(), choice, nullptr, kAllButtons);
                if (Ending(e)) return Leave(id, e);
                // Option 1 moves picked entities, option 2 the entities of whole levels. Accept,
                // or the event equal to the offered choice, keeps the current option; any other
                // event shows the menu again.
                if (e == EvMenu1 || e == EvMenu2)
                    option = e == EvMenu1 ? 1 : 2;
                else if (e != EvAccept && e != static_cast<Events>(choice))
                    continue;
                step = 2;
                continue;
            }
            if (step == 2) {
                // Emptied on each entry, so coming back from step 3 or starting another round
                // never mixes old picks with new ones.
                sources.clear();
                entities.clear();
                if (option == 2) {
                    smart_ptr_set<ZVLevel> set;
                    const Events e = doc.SelLevels(source.c_str(), set);
                    if (e == EvBackup) {
                        step = 1;
                        continue;
                    }
                    if (Ending(e)) return Leave(id, e);
                    sources = Vector(set);
                    // Levels without entities give nothing to move, so this is said before a
                    // destination is asked for.
                    if (!C::HoldsEntities(sources)) {
                        Message(kNoEntitiesOnLevels);
                        continue;
                    }
                } else {
                    zv_ptr_set<ZVEntity> set;
                    const Events e = doc.GenSel(entitiesPrompt.c_str(), set, kMoveSelectFlags);
                    if (e == EvBackup) {
                        step = 1;
                        continue;
                    }
                    if (Ending(e)) return Leave(id, e);
                    for (auto it = set.begin(); it.valid(); ++it)
                        if (ZVEntity* x = zv_ptr_set<ZVEntity>::element(it); x && !x->is_ghost())
                            entities.push_back(x);
                }
                step = 3;
                continue;
            }
            smart_ptr_set<ZVLevel> to;
            const Events d = doc.SelLevels(destination.c_str(), to, true, true, destinationMenu.c_str());
            if (d == EvBackup) {
                step = 2;
                continue;
            }
            if (Ending(d)) return Leave(id, d);
            ZVLevel* target = First(to);
            if (option == 2) {
                Record(controller, C::kMoveFrom, C::NumberText(sources), {target->GetLevelNumberString()});
                C::MoveEntitiesFrom(target, sources);
            } else {
                // The level text stays empty because single entities have no level list; the
                // replay takes them from the selection and needs only the destination.
                Record(controller, C::kMoveEntities, "", {target->GetLevelNumberString()});
                C::MoveEntities(target, entities);
            }
            controller.NoteState();
            // After a move the menu comes up again, with the option used last as the offered
            // choice.
            step = 1;
        }
    });
}

bool ZVLevelCommands::ShowLevels(ZVDBController& controller, unsigned id) {
    return RunLevels(controller, id, [&](ZVPartDoc& doc) {
        const std::string prompt = Text(kShowPrompt), menu = Text(kShowMenu);
        bool highlightMode = false;
        std::vector<g_ptr<ZVLevel>> highlighted;
        // The hidden levels drawn in the highlight colour go back out of sight.
        const auto unhighlight = [&] {
            // A level that has gone since it was highlighted is skipped. The others are hidden
            // again and get their own colours back, and the list is emptied so that a second call
            // finds nothing to undo.
            for (g_ptr<ZVLevel>& l : highlighted) {
                if (!Alive(l)) continue;
                l->SetDisplayed(false);
                Highlight(*l, false);
            }
            highlighted.clear();
            doc.UpdateAllViews();
        };
        int step = 1;
        for (;;) {
            if (step == 2) {
                // The next pass goes to the prompt whether or not any hidden level is found here.
                step = 1;
                if (!highlighted.empty()) continue;
                highlightMode = true;
                for (ZVLevel* l : C::AllLevels(doc)) {
                    // Levels already shown keep their colours; only the hidden ones are drawn for
                    // picking and remembered for unhighlight.
                    if (l->IsDisplayedFlagSet()) continue;
                    g_ptr<ZVLevel> held{kPtrStandard};
                    held = l;
                    highlighted.push_back(held);
                    // The level is switched on and updated before the colour is set, because
                    // Highlight does nothing for a level that has no segment.
                    l->SetDisplayed(true);
                    l->OnUpdate();
                    Highlight(*l, true);
                }
                doc.UpdateAllViews();
                continue;
            }
            smart_ptr_set<ZVLevel> set;
            const Events e =
                doc.SelLevels(prompt.c_str(), set, true, false, highlightMode ? nullptr : menu.c_str());
            // The levels picked from are shown for good below; every highlighted one goes out first.
            if (highlightMode && !highlighted.empty()) unhighlight();
            // Comes after unhighlight, so leaving the command does not leave the hidden levels on
            // screen.
            if (Ending(e)) return Leave(id, e);
            if (e == EvMenu1) {
                step = 2;
                continue;
            }
            const std::vector<ZVLevel*> levels = Vector(set);
            // The highlighted levels are hidden again by now, so Show acts on their real state and
            // only the picked ones stay visible.
            Record(controller, C::kShow, C::NumberText(levels));
            C::Show(levels);
            controller.NoteState();
            // Once chosen, the highlight lasts for the rest of the command: the levels still
            // hidden are collected and drawn again for the next prompt, which no longer offers the
            // menu.
            if (highlightMode) step = 2;
        }
    });
}
