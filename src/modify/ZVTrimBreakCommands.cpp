/*
 * Trims or breaks entities at boundaries or at a position, from picks made on screen or from a
 * recorded macro. Six variants share one path: the command loops collect ZVTrimPick values,
 * RecordText turns them into macro text, and Operate runs Cut inside a transaction that is kept
 * only when Cut returns 0. Replay rebuilds the picks and calls the same Cut in a transaction of
 * its own. Where broken-off pieces go depends on the break settings, which come from the stored
 * settings or, during a replay, from the options set for the next cut.
 */
#include "modify/ZVTrimBreakCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_set.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "macro/ZVMLTrimBreak.h"
#include "base/ZVNumText.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr unsigned long kAllButtons = 0x1FFF;
// Pick options of the entity finder. The picks are shown highlighted by the command's selection set
// alone, which takes the highlight away again after each operation and when the command ends; a
// pick that kept its own highlight (0x200) would stay highlighted after the command.
constexpr unsigned long kEntityPick = 0xE, kBoundaryPick = 0x2, kSecondBoundaryPick = 0x2,
                        kPositionPick = 0xE;

// Prompts by variant (entity, both, double, multiple, position, divide) for the trim family; the
// break family's are 8 further on.
struct Prompts {
    // The prompts in the order the picks are asked; third is 0 for variants that ask only two
    // things.
    unsigned first, second, third;
};
// Indexed by variant. The multiple variant asks the boundary first, so its first prompt, 10057, is
// the one the entity variant uses second. The divide variant uses the prompts of double.
constexpr Prompts kPrompts[6] = {{10056, 10057, 0}, {10058, 10059, 0}, {10056, 10060, 10061},
                                 {10057, 10062, 0}, {10056, 10063, 0}, {10056, 10060, 10061}};

using Pick = ZVTrimPick;

// How a broken-off piece is placed. The values are ints because BREAKOPTIONS records them as
// numbers, in this order.
struct BreakSettings {
    int useActiveLevel = 1, attributes = 0, groupOption = 0;
};

// Settings for the next replayed cut only (BREAKOPTIONS); the stored ones stay untouched.
std::optional<BreakSettings>& NextBreakSettings() {
    // One shared slot: the replay fills it in SetNextOptions and empties it after the cut, and
    // StoredBreakSettings reads it in between.
    static std::optional<BreakSettings> next;
    return next;
}

// Options set for a replay win over the stored settings, so a recorded break gives the same result
// whatever the user has stored since. The attributes value is reduced to 0 or 1, while the group
// option is passed on as it is stored.
BreakSettings StoredBreakSettings() {
    if (const auto& next = NextBreakSettings(); next) return *next;
    const CKey key = ZVWinApp::GetSettingSectionKey("Break", false);
    BreakSettings b;
    b.useActiveLevel = ZVWinApp::GetSetting(key, "UseActiveLevel", true) ? 1 : 0;
    b.attributes = ZVWinApp::GetSetting(key, "Attributes", 0) != 0 ? 1 : 0;
    b.groupOption = ZVWinApp::GetSetting(key, "GroupOption", 0);
    return b;
}

std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

// The prompt of `variant`'s pick `which` (0-2); boundary prompts say how to pick more.
std::string Prompt(bool trim, int variant, int which) {
    const Prompts& p = kPrompts[variant];
    const unsigned id = which == 0 ? p.first : (which == 1 ? p.second : p.third);
    // Break's texts follow at a fixed distance: the third prompt of a double break is 10061 + 8 =
    // 10069. The table and the string resources have to keep this spacing.
    std::string text = Text(trim ? id : id + 8);
    // Multiple and position are left out because their second prompt asks for the entity or a
    // position, not for a boundary.
    const bool appended = variant != 3 && variant != 4 && which > 0;
    if (appended) text += " " + Text(ZVTrimBreakCommands::kPickAppend);
    return text;
}

void Tell(unsigned id) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, id);
}

void TellClosed(bool trim) {
    Tell(trim ? ZVTrimBreakCommands::kClosedTrim : ZVTrimBreakCommands::kClosedBreak);
}

// What a pick may take besides curves: a solid body (the entity to cut; never on a sheet), or the
// edges of solid bodies (a boundary; the multiple variants take no flow lines).
enum class Takes { Curves, Bodies, Edges, EdgesNoFlowLines };

// Starts from the six curve kinds and adds what the pick may take besides. In layout mode Bodies
// adds nothing and is the same as Curves.
std::vector<ZVMaskTypes> PickKinds(const ZVPartDoc& doc, Takes takes) {
    std::vector<ZVMaskTypes> kinds = {ZVMask_Line,  ZVMask_Arc,    ZVMask_Polyline,
                                      ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS};
    auto add = [&kinds](std::initializer_list<int> more) {
        for (const int k : more) kinds.push_back(static_cast<ZVMaskTypes>(k));
    };
    switch (takes) {
        case Takes::Curves: break;
        case Takes::Bodies:
            if (!doc.InLayoutMode()) add({32, 33, 50, 52});
            break;
        case Takes::Edges: add({42, 45, 46}); break;
        case Takes::EdgesNoFlowLines: add({42, 46}); break;
    }
    return kinds;
}

// Asks one pick under the command's kinds for it; the event as the prompt returned it.
Events Ask(ZVPartDoc& doc, const std::string& prompt, Pick& pick, unsigned long options, const char* name,
           Takes takes) {
    // The pick is cleared first, so a prompt that ends without a choice leaves a null entity and
    // not the one from the pass before. Callers test for that null.
    pick = Pick{};
    ZVSystemMask mask;  // puts the edge-selection switch back when the pick is over
    (void)mask.SetEntitiesQuietly(PickKinds(doc, takes));
    // Set while the mask exists, because the mask's end puts the switch back. Without it later
    // picks would go on selecting edges.
    if (takes == Takes::Edges || takes == Takes::EdgesNoFlowLines) g_bSelectingEdges = true;
    return doc.GetOneEntity(prompt.c_str(), pick.entity, pick.inst, options, &pick.segment, &pick.t, nullptr,
                            &pick.at, name);
}

ZVMatrix ConstructionPlane(ZVPartDoc& doc) {
    ZVMatrix m;
    // When there is no usable construction plane the matrix is built anew, so nothing the failed
    // call may have written remains in it.
    if (doc.GetActiveCPlaneMatrix(m) != 0) m = ZVMatrix();
    return m;
}

// Runs one operation as one transaction: kept and noted when it returns 0, taken back otherwise;
// 65 (the curves do not meet) is told.
template <typename Op>
int Operate(ZVDBController& controller, ZVSelectionSet& shown, const std::string& recording, Op&& op) {
    // The highlight is dropped before the cut, because op may change or replace the very entities
    // the set holds.
    shown.DeSelectAll(false);
    ZVPartDoc* doc = controller.GetPartDoc();
    // The transaction has a block of its own, so it is finished before the macro text is written
    // and the controller notes the state.
    int rc = 29;
    {
        zv_experiment step(doc);
        rc = op();
        if (rc == 0) step.note_state();
    }
    // The caller built this text before Operate was entered, so it describes the picks as they
    // were before the cut. A failed cut records nothing.
    if (rc == 0 && controller.Recording()) (void)ZVWinApp::MacroWrite(recording);
    if (rc == 0)
        controller.NoteState();
    else if (rc == 65)
        Tell(ZVTrimBreakCommands::kNoCrossing);
    // A failure other than 65 shows no message here; it is visible only in the returned code.
    return rc;
}

// A piece cut off by a divide: it stays on the level of what it came from.
void KeepOnLevel(ZVEntity* piece, const ZVEntity* from) {
    // The piece's own level comes first and the source's level is the fallback. If neither has
    // one, the piece is left without a level.
    if (!piece) return;
    ZVLevel* level = piece->GetLevel();
    if (!level && from) level = from->GetLevel();
    if (level) level->add_entity(piece);
}

// Takes the family offset off the id to get the variant. Variants 3 and 4 have loops of their own,
// while 0, 1, 2 and 5 share OnTrimBreak.
void Dispatch(ZVDBController& controller, unsigned id) {
    const unsigned variant = id >= ZVTrimBreakCommands::kTrimEntity + ZVTrimBreakCommands::kBreakOffset
                                 ? id - ZVTrimBreakCommands::kTrimEntity - ZVTrimBreakCommands::kBreakOffset
                                 : id - ZVTrimBreakCommands::kTrimEntity;
    if (variant == 3)
        (void)ZVTrimBreakCommands::OnTrimBreakMultiple(controller, id);
    else if (variant == 4)
        (void)ZVTrimBreakCommands::OnTrimBreakPosition(controller, id);
    else
        (void)ZVTrimBreakCommands::OnTrimBreak(controller, id);
}

// Works because the break ids all lie above kTrimDivide, the last id of the trim family.
bool IsTrim(unsigned id) {
    return id <= ZVTrimBreakCommands::kTrimDivide;
}

// Gives the same variant for a trim id and its break counterpart: kTrimEntity + 2 and kTrimEntity
// + kBreakOffset + 2 both give 2. The result indexes kPrompts, so it is meant only for ids that
// Install registers.
int Variant(unsigned id) {
    return static_cast<int>(IsTrim(id)
                                ? id - ZVTrimBreakCommands::kTrimEntity
                                : id - ZVTrimBreakCommands::kTrimEntity - ZVTrimBreakCommands::kBreakOffset);
}

}  // namespace

namespace {

// Replays a recorded cut as the command made it.
class Replay final : public ZVMLTrimBreak {
public:
    // Runs one recorded cut and returns an empty string on success or the reason as text. The
    // picks keep their recorded order, the entity to cut first, since Cut goes by position in the
    // list.
    std::string Apply(ZVPartDoc& doc, int variant, bool trim, const std::vector<ZVMLTrimPick>& recorded,
                      const ZVCoord* position) override {
        ZVDBController controller;
        controller.SetPartDoc(&doc);
        std::vector<ZVTrimPick> picks;
        for (const ZVMLTrimPick& r : recorded) {
            ZVTrimPick p;
            p.entity = zv_ptr<ZVEntity>(r.entity, kPtrStandard);
            p.inst = dynamic_cast<ZVDrawInst*>(r.view);
            // A view that is not a drawing view is refused. Going on with a null inst would make
            // Cut treat the pick as one made in the model.
            if (r.view && !p.inst) return "a pick's view is no drawing view";
            p.segment = r.segment;
            p.t = r.t;
            p.at = r.at;
            picks.push_back(p);
        }
        // The command loops refuse closed entities before they call Cut, which does not test for
        // them itself, so the replay needs the same test. Double and divide have two boundaries
        // and may cut a closed entity.
        if (!picks.empty() && picks.front().entity.get() && picks.front().entity.get()->Closed() &&
            variant != 2 && variant != 5)
            return "a closed entity cannot be cut at one place";
        int rc = 29;
        {
            // A transaction as in Operate, but without prompts or recording. A result other than 0
            // leaves the block without note_state, and the part is as before.
            zv_experiment step(&doc);
            rc = ZVTrimBreakCommands::Cut(controller, variant, trim, picks, position, name_);
            if (rc == 0) step.note_state();
        }
        // The options hold for one cut; left in place, they would override the stored settings for
        // later breaks, including those made by hand.
        NextBreakSettings().reset();
        name_.clear();
        if (rc == 65) return "the curves do not meet; the part is unchanged";
        if (rc != 0) return "the cut was refused (" + std::to_string(rc) + "); the part is unchanged";
        return {};
    }
    void SetNextOptions(int useActiveLevel, int attributes, int groupOption,
                        const std::string& name) override {
        // The name is kept in the replay and the numbers in the shared slot, because Cut takes the
        // name as an argument but AddBreakPiece reads the settings itself.
        NextBreakSettings() = BreakSettings{useActiveLevel, attributes, groupOption};
        name_ = name;
    }

private:
    std::string name_;
};

// One static object, so Uninstall can recognise the registered replay by its address.
Replay& TheReplay() {
    static Replay replay;
    return replay;
}

}  // namespace

void ZVTrimBreakCommands::Install() {
    ZVMLTrimBreak::Set(&TheReplay());
    // The ids of a family are consecutive, so each family is provided as one range. Uninstall has
    // to withdraw the same two ranges.
    ZVDBController::ProvideCommands(kTrimEntity, kTrimDivide, &Dispatch);
    ZVDBController::ProvideCommands(kTrimEntity + kBreakOffset, kTrimDivide + kBreakOffset, &Dispatch);
}

void ZVTrimBreakCommands::Uninstall() {
    // Cleared only while this replay is the one registered, so another one set since is kept.
    if (ZVMLTrimBreak::Get() == &TheReplay()) ZVMLTrimBreak::Set(nullptr);
    ZVDBController::WithdrawCommands(kTrimEntity, kTrimDivide);
    ZVDBController::WithdrawCommands(kTrimEntity + kBreakOffset, kTrimDivide + kBreakOffset);
}

// Asks for a name only when the stored group option is 2. It returns 0 when no name is needed or
// one was entered, and the event when the prompt was left; callers end the command on anything but
// 0.
int ZVTrimBreakCommands::PromptBreakGroupName(std::string& name) {
    const CKey key = ZVWinApp::GetSettingSectionKey("Break", false);
    if (ZVWinApp::GetSetting(key, "GroupOption", 0) != 2) return 0;
    const Events r =
        ZVPrompts::GetInput(Text(kGroupNamePrompt).c_str(), name, nullptr, kAllButtons, nullptr, 1);
    return r >= EvBackup ? r : 0;
}

void ZVTrimBreakCommands::AddBreakPiece(ZVDBController& controller, ZVEntity* piece,
                                        const std::string& groupName) {
    // Does nothing for a null piece. The settings are read anew for each piece, so within a replay
    // they are the recorded ones.
    if (!piece) return;
    const BreakSettings b = StoredBreakSettings();
    // A fresh map per piece: with option 1 each piece gets a sub-group of its own.
    ZVDBController::SubGroupMap subGroups;
    controller.AddNewEntity(piece, b.useActiveLevel != 0, b.attributes != 0, b.groupOption,
                            groupName.empty() ? nullptr : groupName.c_str(), &subGroups);
}

// Builds the macro text that lets Replay repeat the cut. A break starts with a BREAKOPTIONS line,
// then come the picks as one flat array, the position if there is one, and the TRIMBREAK call that
// names the arrays.
std::string ZVTrimBreakCommands::RecordText(int variant, bool trim, const std::vector<ZVTrimPick>& picks,
                                            const ZVCoord* position, const std::string& groupName) {
    std::string text;
    // Only a break has options to record. They are written with the cut, so that it can be
    // repeated after the stored settings have changed.
    if (!trim) {
        const BreakSettings b = StoredBreakSettings();
        std::string quoted;
        // Quotes and backslashes in the name get a backslash in front, since the name stands in a
        // quoted macro string: a"b becomes a\"b.
        for (const char c : groupName) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        text += "BREAKOPTIONS " + std::to_string(b.useActiveLevel) + ", " + std::to_string(b.attributes) +
                ", " + std::to_string(b.groupOption) + ", \"" + quoted + "\"\n";
    }
    std::string values;
    for (const ZVTrimPick& p : picks) {
        const ZVEntity* e = p.entity.get();
        // Seven numbers per pick: entity id, view id, x, y, z, segment and parameter. An id of 0
        // stands for an entity that is gone or a pick made outside a view.
        const double v[7] = {e ? static_cast<double>(e->GetID()) : 0.0,
                             p.inst ? static_cast<double>(p.inst->GetID()) : 0.0,
                             p.at.x(),
                             p.at.y(),
                             p.at.z(),
                             static_cast<double>(p.segment),
                             p.t};
        for (const double x : v) values += (values.empty() ? "" : ", ") + zv::FormatShortest(x);
    }
    // The declared size has to match the values written above: two picks give adTrimPicks[14],
    // three give adTrimPicks[21].
    text += "CLEAR adTrimPicks\nDOUBLE adTrimPicks[0]\nARRAY adTrimPicks[" +
            std::to_string(7 * picks.size()) + "] = {" + values + "}\n";
    if (position)
        text += "CLEAR adTrimPos\nDOUBLE adTrimPos[0]\nARRAY adTrimPos[3] = {" +
                zv::FormatShortest(position->x()) + ", " + zv::FormatShortest(position->y()) + ", " +
                zv::FormatShortest(position->z()) + "}\n";
    // A trim at a position ends as "TRIMBREAK 4, 1, adTrimPicks, adTrimPos"; the other variants,
    // called without a position, stop after adTrimPicks.
    return text + "TRIMBREAK " + std::to_string(variant) + ", " + (trim ? "1" : "0") + ", adTrimPicks" +
           (position ? ", adTrimPos" : "") + "\n";
}

// Makes one cut without prompts or messages and returns 0 or an error code. picks[0] is what to
// cut and the boundaries follow. Cut does not take back what it did before a failure, so callers
// run it inside a transaction, as Operate and Replay do.
int ZVTrimBreakCommands::Cut(ZVDBController& controller, int variant, bool trim,
                             const std::vector<ZVTrimPick>& picks, const ZVCoord* position,
                             const std::string& groupName) {
    ZVPartDoc* doc = controller.GetPartDoc();
    const bool twoBoundaries = variant == 2 || variant == 5, divide = variant == 5;
    ZVMatrix view;
    // Position needs the entity alone, double and divide need it with two boundaries, and the rest
    // need it with one. Another count is refused with 29, so the indexing further down stays
    // within the list.
    const std::size_t needed = variant == 4 ? 1 : (twoBoundaries ? 3 : 2);
    if (!doc || variant < 0 || variant > 5 || picks.size() != needed || (variant == 4 && !position))
        return 29;
    // The picks hold their entities through pointers that can become null, so each one is checked
    // before it is used.
    for (const ZVTrimPick& p : picks)
        if (!p.entity.get()) return 33;  // gone meanwhile
    const ZVTrimPick& entity = picks[0];
    ZVEntity* e = entity.entity.get();
    if (!trim && entity.inst) return 29;  // breaks are made in the model only
    view = ConstructionPlane(*doc);
    ZVAtomSet<ZVEntity> pieces;
    int rc = 0;
    if (variant == 4) {
        // In a drawing view the cut belongs to the view instance. Its result is returned directly,
        // and no pieces are placed in the model.
        if (entity.inst) return entity.inst->TrimPos(entity.entity, entity.segment, entity.t, *position);
        rc = e->TrimBreakPos(trim, nullptr, view, entity.at, entity.segment, entity.t, *position, pieces);
    } else if (!twoBoundaries) {
        const ZVTrimPick& b = picks[1];
        if (entity.inst)
            return entity.inst->Trim(entity.entity, entity.segment, entity.t, b.entity, b.inst, b.segment,
                                     b.t);
        // Copies, so the list of picks stays as given even if the calls below change a segment or
        // parameter.
        int segment = entity.segment, boundarySegment = b.segment;
        double t = entity.t, boundaryT = b.t;
        // Entity and multiple make the same call and differ only in the flag that is true for
        // variant 3.
        rc = variant == 1 ? e->TrimBreakBoth(trim, nullptr, view, entity.at, segment, t, b.entity.get(), b.at,
                                             boundarySegment, boundaryT, pieces)
                          : e->TrimBreak(trim, variant == 3, nullptr, view, entity.at, segment, t,
                                         b.entity.get(), nullptr, b.at, boundarySegment, boundaryT, pieces);
    } else {
        const ZVTrimPick &b1 = picks[1], &b2 = picks[2];
        if (entity.inst)  // a view has no divide: both act as double
            return entity.inst->TrimDouble(entity.entity, entity.segment, entity.t, b1.entity, b1.inst,
                                           b1.segment, b1.t, b2.entity, b2.inst, b2.segment, b2.t);
        // Double and divide share this call; the divide flag tells them apart here and again when
        // the pieces are placed.
        rc = e->TrimBreakDouble(trim, divide, nullptr, view, entity.segment, entity.t, b1.entity.get(),
                                nullptr, b2.entity.get(), nullptr, b1.at, b1.segment, b1.t, b2.at, b2.segment,
                                b2.t, pieces);
    }
    // Nothing is placed after a failure; the caller's transaction takes care of the rest.
    if (rc != 0) return rc;
    const std::vector<ZVEntity*> made = pieces.elements();
    // Placing goes by the index of the piece. Breaking by divide into two pieces keeps piece 0 on
    // the level of e and gives piece 1 the break settings. A double break gives all its pieces the
    // break settings, a double trim places none, and a divide trim places only piece 0.
    if (twoBoundaries) {
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (divide && i == 0)
                KeepOnLevel(made[i], e);  // the far end
            else if (!trim && (!divide || i == 1))
                AddBreakPiece(controller, made[i], groupName);
        }
    } else {
        // Both cuts two entities, so up to two pieces are placed; with one boundary or a position
        // it is the first piece alone.
        for (std::size_t i = 0; i < made.size() && i < (variant == 1 ? 2u : 1u); ++i)
            AddBreakPiece(controller, made[i], groupName);
    }
    return 0;
}

// The loop behind entity, both, double and divide. Step 1 picks the entity, step 2 the first
// boundary, and step 3 cuts, asking for a second boundary before that in double and divide. Backup
// goes one step back, and after each operation the loop starts again at step 1.
bool ZVTrimBreakCommands::OnTrimBreak(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const bool trim = IsTrim(id);
        const int variant = Variant(id);
        const bool both = variant == 1, twoBoundaries = variant == 2 || variant == 5;
        std::string groupName;
        // Asked once, before the first pick, so leaving this prompt ends the command with nothing
        // changed. The name then serves every break of this run.
        if (!trim && PromptBreakGroupName(groupName) != 0) return;
        ZVSelectionSet shown(true, true, ZVSelectionSet::kSelectedColour);
        Pick entity, first, second;
        bool pickedBoth = false;
        int step = 1;
        const auto leave = [&](Events r) { ZVCommandChain::Leave(*frame, id, r); };
        for (;;) {
            if (step == 1) {
                shown.DeSelectAll(true);
                pickedBoth = false;
                // With the QuickTrim setting, trimming both takes its two entities in a single
                // prompt. Breaking both still asks twice.
                const bool quick =
                    both && trim &&
                    ZVWinApp::GetSetting(ZVWinApp::GetSettingSectionKey("Misc", false), "QuickTrim", 0) != 0;
                Events r;
                if (quick) {
                    entity = first = Pick{};
                    ZVSystemMask mask;
                    (void)mask.SetEntitiesQuietly(PickKinds(*doc, Takes::Curves));
                    r = doc->GetTwoEntities(true, Text(kQuickTrimPrompt).c_str(), nullptr, nullptr,
                                            entity.entity, entity.inst, first.entity, first.inst, kEntityPick,
                                            &entity.segment, &entity.t, &first.segment, &first.t, nullptr,
                                            nullptr, "TrimEnt", "TrimBnd1");
                    // The prompt for two entities gives segments and parameters but no points, so
                    // the points are worked out from them. Cut and RecordText need them in each
                    // pick.
                    for (Pick* p : {&entity, &first})
                        if (ZVEntity* e = p->entity.get())
                            (void)e->Evaluate(false, false, p->segment, p->t, nullptr, &p->at);
                    pickedBoth = true;
                } else {
                    // Only the variant with one boundary may take solid bodies; the others accept
                    // curves.
                    r = Ask(*doc, Prompt(trim, variant, 0), entity, kEntityPick, "TrimEnt",
                            variant == 0 ? Takes::Bodies : Takes::Curves);
                }
                if (r == EvBackup) return;
                if (ZVCommandChain::Ends(r)) return leave(r);
                ZVEntity* e = entity.entity.get();
                if (!e) continue;
                shown.Select(e, true);
                if (pickedBoth) shown.Select(first.entity.get(), true);
                // Cut would refuse a break in a view as well, but testing here tells the user at
                // once and asks again before a boundary is picked.
                if (!trim && entity.inst) {
                    Tell(kBreakInView);
                    continue;
                }
                // One cut place does not divide a closed curve, so a closed entity is accepted
                // only by double and divide.
                if (e->Closed() && !twoBoundaries) {
                    TellClosed(trim);
                    continue;
                }
                // Quick trim already has both entities and passes over step 2.
                step = pickedBoth ? 3 : 2;
                continue;
            }
            if (step == 2) {
                // When this step is repeated, the earlier boundary would otherwise stay
                // highlighted beside the new one.
                if (ZVEntity* old = first.entity.get()) shown.DeSelect(old, true);
                // In the both variant the second pick is cut too, so it has to be a curve.
                // Otherwise it is only a boundary and may be an edge of a body.
                const Events r = Ask(*doc, Prompt(trim, variant, 1), first, both ? kEntityPick : kBoundaryPick,
                                     "TrimBnd1", both ? Takes::Curves : Takes::Edges);
                if (r == EvBackup) {
                    step = 1;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return leave(r);
                if (!first.entity.get()) continue;
                shown.Select(first.entity.get(), true);
                step = 3;
                continue;
            }
            ZVEntity* e = entity.entity.get();
            ZVEntity* b1 = first.entity.get();
            if (!e || !b1) {  // deleted while the prompt waited: asked again
                step = 1;
                continue;
            }
            if (!twoBoundaries) {
                // The second entity of both is cut as well, so it must be open too. After a quick
                // trim both entities are asked again from step 1; otherwise only the second is, in
                // step 2.
                if (both && b1->Closed()) {
                    TellClosed(trim);
                    step = pickedBoth ? 1 : 2;
                    continue;
                }
                if (both && !trim && first.inst) {
                    Tell(kBreakInView);
                    step = 2;
                    continue;
                }
                (void)Operate(
                    controller, shown,
                    ZVTrimBreakCommands::RecordText(variant, trim, {entity, first}, nullptr, groupName),
                    [&]() -> int {
                        // The lambda takes the picks by value in a new list, in the order Cut
                        // expects: the entity, then the boundary.
                        return Cut(controller, variant, trim, {entity, first}, nullptr, groupName);
                    });
                step = 1;
                continue;
            }
            // The second boundary may be the first one again.
            b1->SetSelectability(true);
            const Events r =
                Ask(*doc, Prompt(trim, variant, 2), second, kSecondBoundaryPick, "TrimBnd2", Takes::Edges);
            // The boundary is read again through its pointer and not through b1, because it may
            // have been deleted while the prompt waited.
            if (ZVEntity* again = first.entity.get()) again->SetSelectability(false);
            if (r == EvBackup) {
                step = 2;
                continue;
            }
            if (ZVCommandChain::Ends(r)) return leave(r);
            ZVEntity* b2 = second.entity.get();
            // A missing pick sends the command back to step 1, since Cut would refuse a pick whose
            // entity is gone.
            if (!b2 || !entity.entity.get() || !first.entity.get()) {
                step = 1;
                continue;
            }
            (void)Operate(
                controller, shown,
                ZVTrimBreakCommands::RecordText(variant, trim, {entity, first, second}, nullptr, groupName),
                [&]() -> int {
                    return Cut(controller, variant, trim, {entity, first, second}, nullptr, groupName);
                });
            step = 1;
        }
    });
}

// Keeps one boundary and cuts one entity after another at it. Backup while picking an entity goes
// back to choosing the boundary, and backup there leaves the command.
bool ZVTrimBreakCommands::OnTrimBreakMultiple(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const bool trim = IsTrim(id);
        std::string groupName;
        if (!trim && PromptBreakGroupName(groupName) != 0) return;
        ZVSelectionSet shown(true, true, ZVSelectionSet::kSelectedColour);
        Pick boundary, entity;
        bool haveBoundary = false;
        for (;;) {
            if (!haveBoundary) {
                shown.DeSelectAll(true);
                const Events r =
                    Ask(*doc, Prompt(trim, 3, 0), boundary, kBoundaryPick, "TrimBnd1", Takes::EdgesNoFlowLines);
                if (r == EvBackup) return;
                if (ZVCommandChain::Ends(r)) return ZVCommandChain::Leave(*frame, id, r);
                if (!boundary.entity.get()) continue;
                shown.Select(boundary.entity.get(), true);
                haveBoundary = true;
                continue;
            }
            const Events r = Ask(*doc, Prompt(trim, 3, 1), entity, kEntityPick, "TrimEnt", Takes::Bodies);
            if (r == EvBackup) {
                haveBoundary = false;
                continue;
            }
            if (ZVCommandChain::Ends(r)) return ZVCommandChain::Leave(*frame, id, r);
            ZVEntity* e = entity.entity.get();
            ZVEntity* b = boundary.entity.get();
            if (!e) continue;
            // The boundary has to be looked up again after each pick, since it can be gone by
            // then; a new one is asked for in that case.
            if (!b) {
                haveBoundary = false;
                continue;
            }
            if (!trim && entity.inst) {
                Tell(kBreakInView);
            } else if (e->Closed()) {
                TellClosed(trim);
            } else {
                (void)Operate(
                    controller, shown,
                    ZVTrimBreakCommands::RecordText(3, trim, {entity, boundary}, nullptr, groupName),
                    [&]() -> int {
                        // The boundary was picked first but goes second here, because Cut takes
                        // picks[0] as the entity to cut.
                        return Cut(controller, 3, trim, {entity, boundary}, nullptr, groupName);
                    });
                // Operate has emptied the highlight, and the boundary stays in use for the next
                // entity, so it is shown again.
                shown.Select(boundary.entity.get(), true);
            }
            if (ZVEntity* again = entity.entity.get()) shown.DeSelect(again, true);
        }
    });
}

// Cuts at a point instead of a boundary: each pass picks a curve, asks a position and runs variant
// 4. Backup at the position returns to the curve, and backup at the curve leaves the command.
bool ZVTrimBreakCommands::OnTrimBreakPosition(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const bool trim = IsTrim(id);
        std::string groupName;
        if (!trim && PromptBreakGroupName(groupName) != 0) return;
        static int method = 1;  // kept between uses
        ZVDBController::ResetPositionMethod(method);
        Pick entity;
        for (;;) {
            // Only curves can be picked here, while the entity and multiple variants also take
            // solid bodies.
            const Events r = Ask(*doc, Prompt(trim, 4, 0), entity, kPositionPick, "TrimEnt", Takes::Curves);
            if (r == EvBackup) return;
            if (ZVCommandChain::Ends(r)) return ZVCommandChain::Leave(*frame, id, r);
            ZVEntity* e = entity.entity.get();
            if (!e) continue;
            if (!trim && entity.inst) {
                Tell(kBreakInView);
                continue;
            }
            if (e->Closed()) {
                TellClosed(trim);
                continue;
            }
            // The set belongs to a single pass, so whichever way the pass ends, the curve's
            // highlight ends with it.
            ZVSelectionSet shown(true, false, ZVSelectionSet::kSelectedColour);
            shown.Select(e, true);
            ZVCoord position;
            const Events p = doc->GetPos(Prompt(trim, 4, 1).c_str(), method, position, "TrimPos", nullptr, 0,
                                         nullptr, 0, nullptr, 0, nullptr, true);
            if (p == EvBackup) continue;
            if (ZVCommandChain::Ends(p)) return ZVCommandChain::Leave(*frame, id, p);
            // Read again because the curve may have been deleted while the position was asked for;
            // e from before the prompt could then point to nothing.
            e = entity.entity.get();
            if (!e) continue;
            (void)Operate(controller, shown,
                          ZVTrimBreakCommands::RecordText(4, trim, {entity}, &position, groupName),
                          [&]() -> int { return Cut(controller, 4, trim, {entity}, &position, groupName); });
        }
    });
}
