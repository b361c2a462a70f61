/*
 * Places geometric tolerance symbols from a template set up in a sheet and writes the macro
 * statements that build them again. OnGeoTol hands zv_create::RunSymbol two callbacks, one that
 * makes the template and one that places a copy of it. Placing is a small state machine of
 * prompts: the leader type picks the first step, each step gives the tolerance its locations, and
 * a back-up moves to the step before. Leaders are built before the position is asked, so the
 * dragged symbol already has them. The location names passed to the prompts are the ones
 * Statements writes, so both must change together.
 */
#include "create/symbols/ZVGeoTolCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/commands/ZVTextAnim.h"
#include "create/detail/ZVCreateExport.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVSymbolLoop.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVFeatureControlFrame.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVTextAttrib.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMacroText.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// One value serves the leader, point and position prompts, and being static it outlives a single
// run of the command.
int ZVGeoTolCommand::s_method = 0;

namespace {

using zv_create::Command;
using zv_create::Drop;
using G = ZVGeoTolCommand;

// The id is ignored because kId is the one command provided with this function.
void Dispatch(ZVDBController& controller, unsigned) {
    (void)G::OnGeoTol(controller);
}

// Witness, leader and arrow attributes and the arrow style from the part's settings.
void LeaderAttribs(ZVPartDoc& doc, ZVGeoTol& tolerance) {
    // The style comes as an int but is stored in one byte. A value such as 300 would wrap to 44,
    // so anything outside 0 to 255 leaves the style as it was.
    zv_create::LeaderAttribs(doc, tolerance, true);
    int style = 0;
    if (doc.Get(4, style) == 0 && style >= 0 && style <= 255)
        tolerance.SetArrowStyle(static_cast<unsigned char>(style));
}

// The symbol's own attributes completed from the active ones, and its attached datum's.
void CompleteAttribs(ZVPartDoc& doc, ZVGeoTol& tolerance) {
    // Attributes are completed before OnUpdate, so the update works with the final values. The
    // datum is a separate entity and needs the same two steps of its own.
    const auto complete = [&doc](ZVEntity& entity) {
        zv_create::ActiveAttribs(doc, entity);
        entity.OnUpdate();
    };
    complete(tolerance);
    if (ZVDatum* datum = tolerance.GetDatum()) complete(*datum);
}

// A copy of a picked location, to be given to the symbol again; null for none.
ZVLocation* CopyOf(ZVLocation* loc) {
    // Null also comes back when the copying yields nothing or something other than a location, so
    // a caller has to test the result before appending it.
    if (!loc || !loc->molecule()) return nullptr;
    const std::vector<GAtom*> copies = g_partial_deep_copy({loc}, {});
    return copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front());
}

// Empty text gives an empty argument and not a pair of quotes, so the field stays blank between
// its commas; escaping comes before the quotes are put around the text.
std::string Quoted(const std::string& text) {
    return text.empty() ? std::string() : "\"" + EscapeMacroString(text) + "\"";
}

std::string Flag(bool on) {
    return on ? "1" : "0";
}

// Types that ask for a single leader point before the symbol's position. Place uses this for the
// first step and for back-ups, Statements for the recorded leader line, so a new type of this kind
// is added here once.
bool OneLeader(int type) {
    return type == 1 || type == 4 || type == 5;
}

// Holds references only, so it must not outlive the command, sheet and template it was made from;
// OnGeoTol makes one for each call of Place.
struct Placing {
    Command& cmd;
    ZVGeoTolSheetPort& sheet;
    const ZVGeoTol& templ;
};

// The placing of one tolerance: 0 once it is placed (and its further leaders ended), else the
// back-up to the sheet or an ending.
Events Place(const Placing& p, bool& placed) {
    // The experiment is opened before the copy is made, so the tolerance and its locations fall
    // inside it. note_state() is reached only where the tolerance has been placed; a back-up or an
    // ending before that leaves the scope without it.
    ZVPartDoc& doc = p.cmd.doc;
    zv_experiment change(&doc);
    auto* tol = zv_create::Copy(doc, p.templ);
    // tol is a raw pointer, so this handle is what tells, at the top of each turn of the loop,
    // whether the tolerance still exists.
    const zv_ptr<ZVEntity> held = zv_create::Hold(tol);
    const int type = tol->GetLeaderType();
    // Read once, so that each layout and move of this placement uses the same plane even when an
    // earlier step is repeated.
    const ZVMatrix cplane = zv_create::CPlane(doc);
    ZVDrawInst* leaderInst = nullptr;  // of the leader point, the first point or the arc
    ZVDrawInst* secondInst = nullptr;  // of type 6's second point
    ZVCoord first;
    g_ptr<ZVLocation> spare;  // type 6: a copy of the first point
    // Drops the copy on each way out, so the many returns below need not do it. Being declared
    // after the experiment, it is destroyed before the experiment is.
    struct Forget {
        g_ptr<ZVLocation>& loc;
        ~Forget() { Drop(loc); }
    } forget{spare};
    bool laidOut = false;  // type 6: the leaders were laid out to a second point
    enum Step { First, Second, Leader, Arc, Stack, Position };
    // Type 6 starts at First, types 1, 4 and 5 at Leader, 7 at Arc and 3 at Stack; any other type
    // has no leader to ask for and starts at Position.
    Step step = type == 6 ? First : OneLeader(type) ? Leader : type == 7 ? Arc : type == 3 ? Stack : Position;
    const auto text = [](unsigned id) { return Command::Text(id); };
    for (;;) {
        if (!held.get()) return EvCancel;
        switch (step) {
            case First:
            case Leader: {
                g_ptr<ZVLocation> at;
                // Both steps read one point the same way; they differ in the prompt, the recorded
                // name and in what follows.
                const Events r = zv_create::PositionAnswer(
                    doc.GetPos(text(step == First ? G::kFirstPrompt : G::kLeaderPrompt).c_str(), G::s_method, at,
                               step == First ? "loc1" : "loc"));
                // Back-up and endings have to be sorted out first, because the next test takes any
                // event above 9 as a missing point and would ask again.
                if (r == EvBackup || ZVCommandChain::Ends(r)) {
                    Drop(at);
                    return r;
                }
                if (r > 9 || !at.get()) {
                    Drop(at);
                    continue;
                }
                leaderInst = at->GetDrawInst();
                (void)at->GetCoord(first);
                // The laying out uses a fixed point up: type 6 keeps a copy of its first point for
                // the second point asked again.
                if (step == First) {
                    // A back-up from the second point comes through here again, so the copy of the
                    // earlier first point is dropped before its slot is reused.
                    Drop(spare);
                    spare = CopyOf(at.get());
                }
                (void)tol->SetNetMatrix(cplane, true);
                // This step can be entered again from Position. Without the clearing, the new
                // point would be added to the leaders of the earlier round.
                tol->ClearLeaders();
                tol->AppendLocation(at.get());
                if (step == First) {
                    // Nothing is laid out yet: type 6 needs both points before its leaders are
                    // built.
                    step = Second;
                    continue;
                }
                // Each BuildLeaders in this file is followed by LeaderAttribs, which applies the
                // part's settings to the tolerance again; keep the pair together.
                tol->BuildLeaders();
                LeaderAttribs(doc, *tol);
                step = Position;
                continue;
            }
            case Second: {
                g_ptr<ZVLocation> at;
                Events r;
                {
                    // The inner block limits the marker at the first point to the time of this
                    // prompt.
                    const ZVTempMarker marker(&doc, first, 1);
                    r = zv_create::PositionAnswer(
                        doc.GetPos(text(G::kSecondPrompt).c_str(), G::s_method, at, "loc2"));
                }
                if (r == EvBackup) {
                    Drop(at);
                    step = First;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) {
                    Drop(at);
                    return r;
                }
                if (r > 9 || !at.get()) {
                    Drop(at);
                    continue;
                }
                secondInst = at->GetDrawInst();
                (void)tol->SetNetMatrix(cplane, true);
                // Backing up to this point replaces the second point; it never adds a third. The
                // leaders start again from a copy of the first point, so that nothing of the
                // layout to the old second point stays.
                if (laidOut) {
                    tol->MoveBase(cplane, cplane.GetOffset());  // where the first layout began
                    tol->ClearLeaders();
                    if (ZVLocation* again = CopyOf(spare.get())) tol->AppendLocation(again);
                }
                // On the first pass the tolerance still holds the point appended in First, so this
                // makes two. On a repeat the copy appended just above takes that place, and the
                // count is two again.
                tol->AppendLocation(at.get());
                laidOut = true;
                tol->BuildLeaders();
                LeaderAttribs(doc, *tol);
                step = Position;
                continue;
            }
            case Arc: {
                zv_ptr<ZVEntity> arc;
                ZVDrawInst* inst = nullptr;
                Events r;
                {
                    ZVSystemMask mask;
                    (void)mask.AddEntity(ZVMask_Arc);
                    // The mask restricts the pick to arcs for this one prompt. The type is still
                    // compared afterwards, and a pick of another type, or none, asks again.
                    r = doc.GetOneEntity(text(G::kArcPrompt).c_str(), arc, inst, 0, nullptr, nullptr, nullptr,
                                         nullptr, "ent");
                }
                if (r == EvBackup || ZVCommandChain::Ends(r)) return r;
                if (r != 0 || !arc.get() || arc->GetMaskType() != ZVMask_Arc) continue;
                leaderInst = inst;
                // The leader refers to the arc entity and its drawing instance, not to a fixed
                // point, which is why the prompt and the statement use the name "ent".
                auto* loc = doc.GetGDoc().create<ZVEntityLoc>(arc, inst, nullptr);
                (void)tol->SetNetMatrix(cplane, true);
                tol->ClearLeaders();
                tol->AppendLocation(loc);
                tol->BuildLeaders();
                LeaderAttribs(doc, *tol);
                step = Position;
                continue;
            }
            case Stack: {
                // Done before the animation is set up, so that the symbol shown during the pick
                // already has its final attributes.
                CompleteAttribs(doc, *tol);
                zv_ptr<ZVEntity> picked;
                ZVDrawInst* inst = nullptr;
                ZVCoord pick;
                Events r;
                {
                    ZVTextAnim anim(tol, 0, false, true);
                    ZVSystemMask mask;
                    (void)mask.AddEntity(static_cast<ZVMaskTypes>(38));
                    r = doc.GetOneEntity(text(G::kStackPrompt).c_str(), picked, inst, 0, nullptr, nullptr, nullptr,
                                         &pick, "ent", &anim);
                    // Takes the tolerance out of the animation once the prompt is over, before
                    // anything below moves it.
                    anim.SetData(nullptr, 0);
                }
                if (r == EvBackup || ZVCommandChain::Ends(r)) return r;
                auto* other = dynamic_cast<ZVText*>(picked.get());
                if (r != 0 || !other || other == tol) continue;  // not a text: asked again
                // The alignment depends on where the text was picked, so it is worked out from the
                // pick; the base then goes to the location made from the text itself.
                tol->ComputeStackingAlign(other, pick);
                auto* loc = doc.GetGDoc().create<ZVEntityLoc>(picked, inst, nullptr);
                ZVCoord where;
                (void)loc->GetCoord(where);
                // A stacked tolerance has no leaders. Its tie to the other text is the base
                // location set below.
                tol->ClearLeaders();
                tol->MoveBase(cplane, where);
                (void)tol->SetBaseLoc(loc);
                // When the symbol finds no owner the sheet is shown again: placed stays unset and
                // neither the experiment nor the command notes a state.
                if (!zv_create::Own(p.cmd, p.sheet, *tol, inst)) return EvBackup;
                tol->SetDispView(zv_create::ActiveDispView());
                // Stacking has no statements of its own: its export text rebuilds it in place.
                if (p.cmd.Recording()) p.cmd.Write(zv_create::ExportStatement(*tol));
                change.note_state();
                p.cmd.NoteState();
                placed = true;
                return EvNone;
            }
            case Position: {
                // Repeated on each turn, so the symbol has completed attributes also when the turn
                // follows a back-up that laid the leaders out anew.
                CompleteAttribs(doc, *tol);
                g_ptr<ZVLocation> at;
                const Events r = zv_create::DragTo(doc, *tol, G::kPositionPrompt, G::s_method, at, "sym");
                if (ZVCommandChain::Ends(r)) {
                    Drop(at);
                    return r;
                }
                if (r == EvBackup) {
                    Drop(at);
                    // A back-up returns to the step that gave the last leader location. Type 6
                    // goes to its second point, from where another back-up reaches the first;
                    // types without a leader have no earlier step and return to the caller.
                    if (type == 6)
                        step = Second;
                    else if (OneLeader(type))
                        step = Leader;
                    else if (type == 7)
                        step = Arc;
                    else
                        return r;
                    continue;
                }
                if (r > 9 || !at.get()) {
                    Drop(at);
                    continue;
                }
                ZVDrawInst* inst = at->GetDrawInst();
                // The position's instance comes first, then that of the leader point, first point
                // or arc, then type 6's second point. If only the second point lies in an
                // instance, that one is used; if none does, null is passed on.
                ZVDrawInst* tagged = inst ? inst : leaderInst ? leaderInst : secondInst;
                ZVCoord where;
                (void)at->GetCoord(where);
                // On this path the location is handed to the tolerance as its base, so it is not
                // dropped as on the paths above.
                tol->MoveBase(cplane, where);
                (void)tol->SetBaseLoc(at.get());
                if (!zv_create::Own(p.cmd, p.sheet, *tol, tagged)) return EvBackup;
                tol->SetDispView(zv_create::ActiveDispView());
                p.cmd.Write(G::Statements(*tol));
                change.note_state();
                p.cmd.NoteState();
                // Set before the further leaders are asked for, so an ending during that series
                // still reports the tolerance as placed.
                placed = true;
                if (type != 4) return EvNone;
                // Accept goes on with the sheet's values; a back-up shows the sheet again.
                zv_create::MoreLeaders more{G::kMorePrompt, "loc", EvBackup};
                more.update = true;
                // The same line Statements writes for the first leader of a one-leader type, so a
                // replay adds further leaders in the same way.
                more.record = "ADDGEOTOLLDR hGeoTol, loc\n\n";
                // Captures locals by reference, which holds because AddLeaders runs to its end
                // before this function returns.
                more.rebuild = [&] {
                    tol->BuildLeaders();
                    LeaderAttribs(doc, *tol);
                };
                return zv_create::AddLeaders(p.cmd, *tol, held, tagged, G::s_method, more);
            }
        }
    }
}

}  // namespace

// Builds the text in the order a replay needs: the handle and symbol, its options, each row
// followed by its datums, then the leader type and leader locations. Fields left blank between
// commas keep their place in the statement.
std::string ZVGeoTolCommand::Statements(const ZVGeoTol& tolerance) {
    const auto i = [](long v) { return std::to_string(v); };
    std::string out = "CLEAR hGeoTol\nHENTITY hGeoTol\nGEOTOL hGeoTol, " + i(tolerance.GetNumFrames()) +
                      ", , , , sym\n";
    std::string from, to;
    tolerance.GetBetween(from, to);
    // One label alone is written in the first text; a pair in the second and third.
    const std::string single = !from.empty() && to.empty() ? Quoted(from) : std::string();
    // At most one form is filled. A alone gives "A" and two blanks, A with B gives a blank, "A"
    // and "B"; with no first label all three stay blank, even if there is a second.
    const std::string pairFrom = !from.empty() && !to.empty() ? Quoted(from) : std::string();
    const std::string pairTo = !from.empty() && !to.empty() ? Quoted(to) : std::string();
    out += "SETGEOTOL hGeoTol, , " + i(tolerance.GetStandard()) + ", " + Flag(tolerance.IsBoundary()) + ", " +
           Flag(tolerance.IsAllAround()) + ", " + single + ", " + pairFrom + ", " + pairTo + "\n";
    for (unsigned k = 0; k < tolerance.GetNumFrames(); ++k) {
        FeatureControlFrame f;
        if (tolerance.GetFrame(f, k) != 0) break;
        // Frames count from 0 in the symbol and from 1 in the statements, so k = 0 is written as
        // row 1; datums below are shifted in the same way.
        const std::string row = i(static_cast<long>(k) + 1);
        out += "SETGEOTOLFRAME hGeoTol, " + row + ", " + i(f.GetFrameType()) + ", " + i(f.GetSymbolType()) +
               ", " + i(f.GetToleranceModifier()) + ", " + Quoted(f.GetTolerance()) + ", " +
               i(f.GetMaterialCondition()) + ", " + Quoted(f.GetMaximum()) + ", " + Flag(f.IsProjected()) +
               ", " + Quoted(f.GetProjectedValue()) + ", " + Flag(f.IsStatistical()) + ", " +
               Flag(f.IsFreeState()) + ", " + Flag(f.IsTangentPlane()) + ", " + Flag(f.IsEnvelope()) + "\n";
        // There is no datum count to go by: the loop runs until GetDatum reports an error or a
        // reference has no first label.
        for (unsigned j = 0;; ++j) {
            DatumRef ref;
            if (f.GetDatum(ref, j) != 0) break;
            ZVDatum *firstDatum = nullptr, *secondDatum = nullptr;
            std::string first, second;
            ZVSSymbolType firstCondition = 0, secondCondition = 0;
            (void)ref.GetData(firstDatum, first, firstCondition, secondDatum, second, secondCondition);
            if (first.empty()) break;
            // Datums are written by label and condition only; the entity pointers that GetData
            // fills are left out, and the blank field after each label stays empty.
            out += "SETGEOTOLFRAMEDATUM hGeoTol, " + row + ", " + i(static_cast<long>(j) + 1) + ", " +
                   Quoted(first) + ", , " + i(firstCondition) + ", " + Quoted(second) + ", , " +
                   i(secondCondition) + "\n";
        }
    }
    const int type = tolerance.GetLeaderType();
    out += "SETGEOTOLLEADERS hGeoTol, " + i(type) + "\n";
    // Types outside these groups get no leader location line. Type 3 is covered for other callers,
    // since Place records a stacked tolerance by its export text.
    if (OneLeader(type))
        out += "ADDGEOTOLLDR hGeoTol, loc\n\n";
    else if (type == 3 || type == 7)
        out += "ADDGEOTOLLDR hGeoTol, ent\n\n";
    else if (type == 6)
        out += "ADDGEOTOLLDR hGeoTol, loc1\nADDGEOTOLLDR hGeoTol, loc2\n\n";
    return out;
}

// The factory is kept in a slot selected by the symbol class. Setting an empty one makes
// HasSheetFactory answer false again.
void ZVGeoTolCommand::SetSheetFactory(SheetFactory factory) {
    zv_create::Factory<ZVGeoTol>() = std::move(factory);
}

bool ZVGeoTolCommand::HasSheetFactory() {
    return static_cast<bool>(zv_create::Factory<ZVGeoTol>());
}

void ZVGeoTolCommand::Install() {
    zv_create::Provide({kId}, &Dispatch);
}

void ZVGeoTolCommand::Uninstall() {
    zv_create::Withdraw({kId});
}

// Only the parts special to tolerances are supplied here; RunSymbol drives the sheet and the
// repeated placing.
bool ZVGeoTolCommand::OnGeoTol(ZVDBController& controller) {
    zv_create::Symbol<ZVGeoTol> symbol{zv_create::SymbolMember::GeoTol, s_method};
    symbol.templ = [](ZVPartDoc& doc) {
        // The template is created in the scratch store, apart from the part's own entities; Place
        // makes a copy in the document for each symbol.
        return ZVStore::scratch().create<ZVGeoTol>(nullptr, zv_create::ActiveText(doc), 0.0, 0.0, ZVMatrix(),
                                                   nullptr);
    };
    symbol.place = [](Command& cmd, ZVGeoTolSheetPort& sheet, ZVGeoTol& templ, bool& placed) {
        return Place(Placing{cmd, sheet, templ}, placed);
    };
    return zv_create::RunSymbol(controller, symbol);
}
