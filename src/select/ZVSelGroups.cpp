// Selection by a model relation: the members of a group, the entities of levels (with their child
// levels when asked), and the entities that lie in a plane. Also the level question of the general
// selection and the group list the group selection shows.
#include "select/ZVSelGroups.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/database/ZVPartLevels.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"
#include "entities/structure/ZVLevelList.h"
#include "select/ZVEntInputSupport.h"
#include "select/ZVGenSel.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cctype>
#include <string>
#include <vector>

using namespace zv_entinput;

namespace {

// Texts
constexpr unsigned kGroupMenu = 623;  // Member|Name|List
constexpr unsigned kLevelMenu = 625;  // Level only|With child levels
constexpr unsigned kGroupPrompt = 637;
constexpr unsigned kGroupMemberPrompt = 638;
constexpr unsigned kGroupNamePrompt = 639;
constexpr unsigned kLevelChildrenPrompt = 641;
constexpr unsigned kPlaneViewPrompt = 653;
constexpr unsigned kNoGroupOfEntity = 656;
constexpr unsigned kNoGroupOfName = 658;
constexpr unsigned kLevelPrompt = 10252;
constexpr unsigned kUnknownLevels = 61900;
constexpr unsigned kNoLevel = 10600;  // the level prompt's input named no level
// The level prompt: the outermost owner, nothing inside referenced parts; menu buttons 1 to 9,
// accept and back up.
constexpr unsigned long kLevelsPickFlags = ZVSel::kOwner | ZVSel::kNoReferences;
constexpr unsigned long kLevelsButtons = 0x19FF;
constexpr unsigned kGroupListPrompt = 61906;

constexpr unsigned long kGroupButtons = 0x1007;  // items 1-3, back up and escape
constexpr unsigned long kAllButtons = 0x1FFF;
constexpr unsigned long kGroupMemberFlags = ZVSel::kHighlight | ZVSel::kNoReferences;
constexpr unsigned long kLevelPickFlags = ZVSel::kHighlight | ZVSel::kOwner | ZVSel::kNoReferences;
constexpr double kAnnotationPlaneTol = 1e-8;
constexpr int kNoIntersection = 65;

ZVGroupListRunner g_groupList = nullptr;

std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

bool Ending(int e) {
    return e >= EvEscape && e <= EvDeactivate;
}

void StopBox(unsigned id) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, id);
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The group a text names: a number 1-127, else a name (never made here).
ZVGroup* GroupOfText(ZVPartDoc& doc, const std::string& input) {
    const std::string text = Trim(input);
    ZVDatabase* db = doc.GetDatabase();
    if (text.empty() || !db) return nullptr;
    if (text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos)
        if (ZVGroup* g = db->GetGroupByNumber(std::stoi(text))) return g;
    return db->GetGroupByName(text.c_str(), false);
}

// Every member of the group that a pick of it would take, as the pick resolver takes it (an owner
// in a member's place when the flags ask for owners).
void CollectGroup(ZVPartDoc& doc, const ZVGroup& group, unsigned long flags, zv_ptr_set<ZVEntity>& out) {
    ZVDrawInst* active = ActivePickDrawInst(doc, flags);
    const bool layout = doc.InLayoutMode();
    for (ZVEntity* member : group.entity_list()) {
        zv_ptr<ZVEntity> e(member, 2);
        ZVDrawInst* inst = nullptr;
        if (!ResolvePickedEntity(e, inst, flags, layout, active, nullptr, nullptr, nullptr, nullptr, nullptr))
            continue;
        if (e.get()) out.insert(e);
    }
}

void Unhighlight(zv_ptr<ZVEntity>& picked, ZVPartDoc& doc) {
    if (ZVEntity* p = picked.get()) {
        p->Unhighlight(false);
        doc.UpdateTempDisplay();
    }
    picked = zv_ptr<ZVEntity>();
}

// The wait cursor while levels are looked up or made.
class WaitCursor {
public:
    WaitCursor() : frame_(ZVMainFrameCore::Get()) {
        if (frame_) frame_->Window().ShowWaitCursor(true);
    }
    ~WaitCursor() {
        if (frame_) frame_->Window().ShowWaitCursor(false);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    ZVMainFrameCore* frame_;
};

// ---- the levels a text names

// Splits at commas; each item is a dotted number or range ("2.5", "1-4") or a level's name.
std::vector<std::string> LevelItems(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = Trim(text.substr(start, comma - start));
        if (!item.empty()) items.push_back(item);
        start = comma + 1;
    }
    return items;
}

// The levels of every item, in text order, each once: a number or range names levels by number
// (made when missing with `create`), any other item a level by its name (never made). Items that
// name no level are passed over. With `single` only the first level counts. Levels are looked for
// in the active layout in layout mode, else in the model.
std::vector<ZVLevel*> LevelsOfText(ZVPartDoc& doc, const std::string& text, bool single, bool create) {
    std::vector<ZVLevel*> levels;
    const auto add = [&](ZVLevel* l) {
        for (ZVLevel* have : levels)
            if (have == l) return;
        levels.push_back(l);
    };
    ZVLayout* layout = doc.InLayoutMode() ? doc.GetActiveLayout() : nullptr;
    for (const std::string& item : LevelItems(text)) {
        if (std::isdigit(static_cast<unsigned char>(item[0]))) {
            std::vector<ZVLevel*> found;
            StringToLevelList(&doc, item, found, single, create, layout);
            for (ZVLevel* l : found) add(l);
        } else if (ZVLevel* l = StringToLevel(&doc, item, false)) {
            add(l);
        }
        if (single && !levels.empty()) break;
    }
    return levels;
}

}  // namespace

// ---- the group list

void SetGroupListRunner(ZVGroupListRunner runner) {
    g_groupList = runner;
}

ZVGroupListRunner GetGroupListRunner() {
    return g_groupList;
}

Events RunGroupList(ZVPartDoc& doc, ZVGroup*& chosen) {
    chosen = nullptr;
    if (g_groupList) {
        const int number = g_groupList(doc);
        chosen = doc.GetDatabase() ? doc.GetDatabase()->GetGroupByNumber(number) : nullptr;
        return EvNone;
    }
    const std::string prompt = Text(kGroupListPrompt);
    for (;;) {
        std::string text;
        const Events e = ZVPrompts::GetInput(prompt.c_str(), text, nullptr, kAllButtons, nullptr, 0);
        if (e == EvBackup) return EvNone;
        if (e != EvNone) {
            if (Ending(e)) return e;
            continue;
        }
        if (Trim(text).empty()) return EvNone;
        chosen = GroupOfText(doc, text);
        if (chosen) return EvNone;
        StopBox(kNoGroupOfName);
    }
}

// ---- group

Events ZVGenSel::SelGroup(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set, unsigned long flags,
                          ZVS::SelSetOperation op) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame || GetActivePartDoc() != &doc) return EvNotActive;
    BarScope bar(*frame);
    const std::string first = prompt && *prompt ? std::string(prompt) : Text(kGroupPrompt);
    const std::string menu = Text(kGroupMenu);
    const auto showMenu = [&] {
        frame->SetPrompt(first);
        frame->SetMenuText(menu, kGroupButtons);
    };
    showMenu();

    ZVGroup* group = nullptr;
    while (!group) {
        const Events e = NextEvent(*frame, false, false);
        if (e >= EvBackup && e <= EvDeactivate) return e;
        if (e == EvMenu1) {
            // A member of the group picked in the model.
            const std::string pickPrompt = Text(kGroupMemberPrompt);
            for (;;) {
                zv_ptr<ZVEntity> picked;
                ZVDrawInst* inst = nullptr;
                const Events r =
                    doc.GetOneEntity(pickPrompt.c_str(), picked, inst, flags | kGroupMemberFlags);
                if (r == EvNone) {
                    const unsigned number = picked.get() ? picked->GetGroup() >> 8 : 0;
                    Unhighlight(picked, doc);
                    group = doc.GetDatabase() ? doc.GetDatabase()->GetGroupByNumber(int(number)) : nullptr;
                    if (group) break;
                    StopBox(kNoGroupOfEntity);
                    continue;
                }
                if (r == EvBackup) break;
                if (Ending(r)) return r;
            }
        } else if (e == EvMenu2) {
            // A group by its name.
            const std::string namePrompt = Text(kGroupNamePrompt);
            for (;;) {
                std::string name;
                const Events r =
                    ZVPrompts::GetInput(namePrompt.c_str(), name, nullptr, kAllButtons, menu.c_str(), 2);
                if (r == EvNone) {
                    if (Trim(name).empty()) continue;
                    group = doc.GetDatabase() ? doc.GetDatabase()->GetGroupByName(Trim(name).c_str(), false)
                                              : nullptr;
                    if (group) break;
                    StopBox(kNoGroupOfName);
                    continue;
                }
                if (r == EvBackup) break;
                if (Ending(r)) return r;
            }
        } else if (e == EvMenu3) {
            // The list of the part's groups; a group chosen there is selected.
            const Events r = RunGroupList(doc, group);
            if (Ending(r)) return r;
        }
        if (!group) showMenu();
    }

    zv_ptr_set<ZVEntity> members;
    CollectGroup(doc, *group, flags, members);
    const bool highlight = flags & ZVSel::kHighlight;
    (void)ApplySelSetOperation(set, members, op, highlight, false, highlight);
    return EvNone;
}

// ---- levels

Events ZVGenSel::SelLevel(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set, unsigned long flags,
                          ZVS::SelSetOperation op) {
    if (!ZVMainFrameCore::Get() || GetActivePartDoc() != &doc) return EvNotActive;
    const std::string text = prompt && *prompt ? std::string(prompt) : Text(kLevelPrompt);
    zv_ptr<ZVEntity> picked;
    for (;;) {
        Unhighlight(picked, doc);
        std::string typed;
        zv_ptr<ZVEntity> entity;
        ZVDrawInst* inst = nullptr;
        const Events e = doc.GetOneEntity(text.c_str(), entity, inst, flags | kLevelPickFlags, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, &typed);
        ZVLevel* level = nullptr;
        if (e == EvNone) {
            picked = entity;
            level = entity.get() ? entity->GetLevel() : nullptr;
        } else if (e == EvAccept) {
            if (Trim(typed).empty()) continue;
            level = StringToLevel(&doc, typed, false);
            if (!level)
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kUnknownLevels, {Trim(typed)});
        } else {
            return e;
        }
        if (!level) continue;

        weak_ptr_set<ZVLevel> levels;
        levels.insert(level);
        if (level->level_list_size() != 0) {
            int choice = 1;
            const std::string question = Text(kLevelChildrenPrompt), menu = Text(kLevelMenu);
            const Events r =
                ZVPrompts::GetInput(question.c_str(), menu.c_str(), choice, nullptr, kAllButtons);
            if (r == EvBackup) continue;
            if (r == EvMenu2) {
                for (ZVLevel* child : level->GetChildLevels()) levels.insert(child);
            } else if (r != EvMenu1) {
                Unhighlight(picked, doc);
                return r;
            }
        }
        (void)SelLevelEnt(doc, &levels, set, flags, op);
        Unhighlight(picked, doc);
        return EvNone;
    }
}

int ZVGenSel::SelLevelEnt(ZVPartDoc&, weak_ptr_set<ZVLevel>* levels, zv_ptr_set<ZVEntity>& set,
                          unsigned long flags, ZVS::SelSetOperation op) {
    if (!levels) return 29;
    const bool highlight = flags & ZVSel::kHighlight;
    bool changed = false;
    for (auto it = levels->begin(); it.valid(); ++it) {
        const auto* level = dynamic_cast<const ZVLevel*>(*it);
        if (!level) continue;
        // The level's own entities, whatever the masks, the display or the drawing instances say.
        zv_ptr_set<ZVEntity> own;
        for (ZVEntity* e : level->entities()) own.insert(zv_ptr<ZVEntity>(e, 2));
        if (ApplySelSetOperation(set, own, op, highlight, false, highlight) != 0) changed = true;
    }
    return changed ? 0 : 33;
}

void ZVGenSel::LevelsFromPick(Events event, ZVPartDoc& doc, const std::string& typed,
                              const zv_ptr<ZVEntity>& picked, const ZVDrawInst* inst,
                              smart_ptr_set<ZVLevel>& levels, bool single, bool create) {
    levels.clear();
    WaitCursor wait;
    if (event == EvNone) {
        // Seen through a drawing instance, the instance's level on the layout.
        ZVLevel* level = inst ? inst->GetLevel() : picked.get() ? picked->GetLevel() : nullptr;
        if (level) levels.insert(level);
    } else if (event == EvMenu1) {
        if (ZVLevel* level = doc.GetActiveLevel(true)) levels.insert(level);
    } else if (event == EvAccept) {
        for (ZVLevel* level : LevelsOfText(doc, typed, single, create)) levels.insert(level);
    }
}

Events ZVGenSel::SelLevels(ZVPartDoc& doc, const char* prompt, smart_ptr_set<ZVLevel>& levels, bool create,
                           bool single, const char* menu) {
    if (!ZVMainFrameCore::Get() || GetActivePartDoc() != &doc) return EvNotActive;
    const std::string text = prompt && *prompt ? std::string(prompt) : Text(kLevelPrompt);
    for (;;) {
        std::string typed;
        zv_ptr<ZVEntity> entity;
        ZVDrawInst* inst = nullptr;
        const Events e =
            doc.GetOneEntity(text.c_str(), entity, inst, kLevelsPickFlags, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, &typed, nullptr, menu, kLevelsButtons);
        if (e >= EvBackup && e <= EvDeactivate) {
            Unhighlight(entity, doc);
            return e;
        }
        LevelsFromPick(e, doc, typed, entity, inst, levels, single, create);
        Unhighlight(entity, doc);
        if (!levels.empty()) return e;
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kNoLevel);
    }
}

Events SelDrawInstLevels(ZVPartDoc& doc, const char* prompt, weak_ptr_set<ZVLevel>* levels,
                         ZVS::SelSetOperation op) {
    if (!levels) return EvBackup;
    smart_ptr_set<ZVLevel> asked;
    const Events e = ZVGenSel::SelLevels(doc, prompt, asked, false, false, nullptr);
    if (e >= EvBackup && e <= EvDeactivate) return e;
    for (auto it = asked.begin(); it.valid(); ++it) {
        auto* level = dynamic_cast<ZVLevel*>(*it);
        if (!level) continue;
        if (op == ZVS::SelRemove)
            levels->erase(level);
        else
            levels->insert(level);
    }
    return EvNone;
}

// ---- plane

bool IsAnnotationMaskType(int t) {
    return (t >= 9 && t <= 21) || (t >= 23 && t <= 25) || t == 29 || t == 31 || t == 37 || t == 51;
}

int CollectInPlane(const ZVMatrix& plane, const zv_ptr_set<ZVEntity>& candidates,
                   zv_ptr_set<ZVEntity>& taken) {
    int count = 0;
    for (auto it = candidates.begin(); it.valid(); ++it) {
        const ZVEntity* e = zv_ptr_set<ZVEntity>::element(it);
        if (!e) continue;
        std::vector<ZVCoord> points;
        std::vector<int> segments;
        std::vector<double> params;
        int side = 1;
        const int r = e->IntersectPlane(plane, false, points, segments, params, &side);
        bool in = r == kNoIntersection && side == 0;
        if (!in && IsAnnotationMaskType(e->GetMaskType())) {
            ZVMatrix own;
            e->GetNetMatrix(own);
            const int parallel = ZVMath::CompareMatrices(own, plane);
            if (parallel == 1 || parallel == -1) {
                const double z = (own.GetOffset() / plane).z();
                in = z >= -kAnnotationPlaneTol && z <= kAnnotationPlaneTol;
            }
        }
        if (in && taken.insert(zv_ptr<ZVEntity>(*it)).second) ++count;
    }
    return count;
}

Events ZVGenSel::SelPlane(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set, unsigned long flags,
                          ZVS::SelSetOperation op) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame || GetActivePartDoc() != &doc) return EvNotActive;
    // A layout sheet is flat: the general selection does not offer planes there, and a command
    // that asks for this method alone gets the same answer as a method that is not offered.
    if (doc.InLayoutMode()) return EvNotActive;
    BarScope bar(*frame);
    ZVMatrix plane;
    ZVPartView* view = nullptr;
    for (;;) {
        // The plane prompt records nothing without a variable name: the general selection's own
        // statement asks for the plane again on replay.
        const Events e = doc.DefinePlane(plane, prompt, nullptr);
        if (e != EvNone) return e;
        const std::string viewPrompt = Text(kPlaneViewPrompt);
        const Events v = SelPartView(doc, viewPrompt.c_str(), view, false, false, nullptr);
        if (v == EvBackup) continue;
        if (v != EvNone) return v;
        break;
    }
    zv_ptr_set<ZVEntity> candidates, taken;
    (void)SelAllEnt(doc, 4, view, candidates, flags & ~ZVSel::kHighlight, ZVS::SelAdd);
    CollectInPlane(plane, candidates, taken);
    const bool highlight = flags & ZVSel::kHighlight;
    (void)ApplySelSetOperation(set, taken, op, highlight, false, highlight);
    return EvNone;
}
