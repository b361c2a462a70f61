#include "create/sections/ZVSectionViewCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSectionViewAnims.h"
#include "app/commands/ZVSelectionSet.h"
#include "create/detail/ZVCreateExport.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/drawing/ZVSectionViewRules.h"
#include "entities/object/zv_experiment.h"
#include "entities/solids/ZVSolid.h"
#include "entities/text/ZVNote.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVPick.h"
#include "entities/document/database/ZVDatabase.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

int ZVSectionViewCommand::s_method = 0;

namespace {

using zv_create::Command;

// The view's members and notes, held across its modelizing.
std::vector<zv_ptr<ZVEntity>> Contents(const ZVSectionView& view) {
    std::vector<zv_ptr<ZVEntity>> out;
    for (ZVEntity* e : view.entities()) out.emplace_back(zv_ptr_base(e, 6));
    for (ZVEntity* note :
         {static_cast<ZVEntity*>(view.GetFirstNote()), static_cast<ZVEntity*>(view.GetSecondNote())})
        if (note != nullptr) out.emplace_back(zv_ptr_base(note, 6));
    return out;
}

// What a modelized view left in the part is recorded as its export text, so that a replay builds
// it (its hatches and notes included); kinds without an export form are left out.
void RecordContents(const Command& cmd, const std::vector<zv_ptr<ZVEntity>>& contents) {
    if (!cmd.Recording()) return;
    for (const zv_ptr<ZVEntity>& p : contents)
        if (ZVEntity* e = p.get())
            if (const std::string text = zv_create::ExportStatement(*e); !text.empty()) cmd.Write(text);
}
using T = ZVSectionViewCommand;

// Solids of both kinds (32 and 52) and their faces (33).
constexpr ZVMaskTypes kSolidMasks[] = {static_cast<ZVMaskTypes>(32), static_cast<ZVMaskTypes>(33),
                                       static_cast<ZVMaskTypes>(52)};
constexpr ZVMaskTypes kDrawInstMask = static_cast<ZVMaskTypes>(22);
constexpr unsigned long kPositionMenu = 0x11FF, kElbowMenu = 0x31FF;

T::SheetFactory& Factory() {
    static T::SheetFactory factory;
    return factory;
}

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)T::OnSectionView(controller, id);
}

// The solids of a selection prompt: 0 with at least one, the ending event, or 13. A selection
// without solids says so (4516) and asks again. In a layout the drawing view the line was drawn in
// becomes the sheet's active view first, so that the solids are picked through it. The solids in
// `locked` (those already chosen for cutting) show highlighted meanwhile and cannot be picked.
Events SelectSolids(ZVPartDoc& doc, ZVDrawInst* inst, unsigned prompt, std::vector<ZVSolid*>& solids,
                    const std::vector<ZVSolid*>& locked) {
    if (ZVLayout* layout = inst ? doc.GetActiveLayout() : nullptr) layout->SetActiveInstance(inst);
    ZVSelectionSet shown(true, true, ZVSelectionSet::kSelectedColour);
    for (ZVSolid* s : locked) shown.Select(s, false);
    for (;;) {
        zv_ptr_set<ZVEntity> chosen;
        Events r;
        {
            ZVSystemMask mask;
            for (ZVMaskTypes type : kSolidMasks) (void)mask.AddEntity(type);
            // A window that catches only other kinds of entity says that no solid was selected.
            ZVRefusedSelectionMessage refused(T::kNoSolids);
            r = doc.GenSel(Command::Text(prompt).c_str(), chosen);
        }
        if (r == EvBackup || ZVCommandChain::Ends(r)) return r;
        if (r != 0) continue;
        solids.clear();
        for (auto it = chosen.begin(); it.valid(); ++it)
            if (auto* s = dynamic_cast<ZVSolid*>(zv_ptr_set<ZVEntity>::element(it)))
                if (std::find(locked.begin(), locked.end(), s) == locked.end()) solids.push_back(s);
        if (!solids.empty()) return EvNone;
        Command::Message(T::kNoSolids, ZVMB::IconError);
    }
}

// The arrow lengths of new lines are kept per unit of the document: "CPLArrowHeadLength" and
// "CPLArrowLeaderLength" of section "SectionView", the unit's number appended (0 inches, 1
// millimetres ...). Without a stored value, 0.3 and 0.2 inches in the document's unit.
constexpr const char* kSettings = "SectionView";
std::string UnitKey(const ZVPartDoc& doc, const char* name) {
    return name + std::to_string(static_cast<int>(doc.GetDatabase()->GetUnits()));
}
double ArrowSetting(const ZVPartDoc& doc, const char* name, double inches) {
    const double fallback = doc.ConvertInchToCurrentUnit(inches);
    const double stored = ZVWinApp::GetSetting(kSettings, UnitKey(doc, name).c_str(), fallback);
    return stored >= 0.0 && stored <= 1000.0 ? stored : fallback;
}

// The section view choices kept between runs in section "SectionView": read when a run starts,
// written back however it ends. The flatten choice is kept apart for models and layouts; the hatch
// spacing per unit of the document, like the arrow lengths (0.25 inches without a stored value).
const char* FlattenKey(const ZVPartDoc& doc) {
    return doc.InLayoutMode() ? "SVLayoutFlatten" : "SVModelFlatten";
}

void LoadSettings(const ZVPartDoc& doc, ZVSectionViewChoices& c) {
    const auto flag = [](const char* name, bool def) { return ZVWinApp::GetSetting(kSettings, name, def ? 1 : 0) != 0; };
    c.tangentLines = flag("SVTangent", true);
    c.drawHLR = flag("SVDrawHLR", true);
    c.selectOthers = flag("SVSelectOtherSolids", false);
    c.projected = flag("SVProjectedLocation", true);
    c.showTitle = flag("SVShowLabel", true);
    c.drawHatches = flag("SVDrawHatches", true);
    c.partial = flag("SVPartialView", false);
    c.flatten = flag(FlattenKey(doc), true);
    c.reprocess = doc.InLayoutMode() ? (flag("SVLayoutReprocess", false) ? 1 : 0)
                                     : (flag("SVModelReprocess", true) ? 1 : 0);
    c.title = ZVWinApp::GetSetting(kSettings, "SVLabel", std::string("SECTION"));
    const double spacing = doc.ConvertInchToCurrentUnit(0.25);
    const double stored = ZVWinApp::GetSetting(kSettings, UnitKey(doc, "SVHatchSpacing").c_str(), spacing);
    // A stored spacing the section view page would refuse is not offered.
    c.hatchSpacing = stored >= 0.001 && stored <= 1000.0 ? stored : spacing;
    // The scale is kept per unit like the lengths, but a scale is a ratio: 1 whatever the unit.
    const double scale = ZVWinApp::GetSetting(kSettings, UnitKey(doc, "SVScale").c_str(), 1.0);
    c.scale = std::isfinite(scale) && scale > 0.0 && scale <= 1e6 ? scale : 1.0;
    c.drawBreakLines = flag("SVDrawBreakLines", false);
    const int placement = ZVWinApp::GetSetting(kSettings, "CPLTextPlacement", 0);
    c.textPlacement = placement >= 0 && placement <= 255 ? static_cast<unsigned char>(placement) : 0;
    c.filledArrowHead = ZVWinApp::GetSetting(kSettings, "CPLFilledArrowHead", 1) == 1;
}

void StoreSettings(const ZVPartDoc& doc, const ZVSectionViewChoices& c) {
    const auto flag = [](const char* name, bool value, bool def) {
        (void)ZVWinApp::PutSetting(kSettings, name, value ? 1 : 0, def ? 1 : 0);
    };
    flag("SVTangent", c.tangentLines, true);
    flag("SVDrawHLR", c.drawHLR, true);
    flag("SVSelectOtherSolids", c.selectOthers, false);
    flag("SVProjectedLocation", c.projected, true);
    flag("SVShowLabel", c.showTitle, true);
    flag("SVDrawHatches", c.drawHatches, true);
    flag("SVPartialView", c.partial, false);
    flag(FlattenKey(doc), c.flatten, true);
    (void)ZVWinApp::PutSetting(kSettings, "SVLabel", c.title, std::string("SECTION"));
    (void)ZVWinApp::PutSetting(kSettings, UnitKey(doc, "SVHatchSpacing").c_str(), c.hatchSpacing, -1.0);
    (void)ZVWinApp::PutSetting(kSettings, UnitKey(doc, "SVScale").c_str(), c.scale, -1.0);
    flag("SVDrawBreakLines", c.drawBreakLines, false);
    (void)ZVWinApp::PutSetting(kSettings, "CPLTextPlacement", static_cast<int>(c.textPlacement), -1);
    (void)ZVWinApp::PutSetting(kSettings, "CPLFilledArrowHead", c.filledArrowHead ? 1 : 0, -1);
}

// One pass of either command. Answers the event that ends the command, or EvNone to go on with
// the next pass (41477).
Events Pass(Command& cmd, bool lineCommand) {
    ZVPartDoc& doc = cmd.doc;
    ZVSectionViewChoices& offered = T::Offered();
    ZVDrawInst* inst = nullptr;

    // Step 1: in a layout, the drawing view the line is drawn in.
    if (doc.InLayoutMode()) {
        for (;;) {
            zv_ptr<ZVEntity> picked;
            ZVDrawInst* through = nullptr;
            Events r;
            {
                ZVSystemMask mask;
                (void)mask.AddEntity(kDrawInstMask);
                // Views are picked on the sheet, not through the active one.
                const ZVSuspendActiveInstance suspended(doc.GetActiveLayout());
                r = doc.GetOneEntity(Command::Text(T::kViewPrompt).c_str(), picked, through, 32);
            }
            if (r == EvBackup || ZVCommandChain::Ends(r)) return r == EvBackup ? EvEscape : r;
            // The view itself, or the view something was picked through.
            inst = ZVDrawInst::downcast(picked.get());
            if (inst == nullptr) inst = through;
            if (r != 0 || inst == nullptr) continue;
            if (ZVSectionView::downcast(inst)) {
                Command::Message(T::kNotHere, ZVMB::IconError);
                inst = nullptr;
                continue;
            }
            break;
        }
    }

    // In a layout the line is drawn on the sheet and tagged to the picked view, and the section is
    // placed on the sheet: positions are sheet points even while a view is active (a view just
    // placed is), which would otherwise turn them into that view's model points.
    std::optional<ZVSuspendActiveInstance> onSheet;
    if (doc.InLayoutMode()) onSheet.emplace(doc.GetActiveLayout());

    // Step 2: the section view the sheet sets up, and the template line it edits: both outside the
    // part, so that a pass that ends early leaves nothing. The part's view is made when it is cut
    // (or its title placed), inside the step that keeps it.
    ZVEntityAttrib attrib;
    doc.HandleAttrib(attrib, nullptr, true);
    ZVStore& scratch = ZVStore::scratch();
    auto* sheetView = scratch.create<ZVSectionView>(nullptr, attrib, inst, nullptr);
    auto* templ = scratch.create<ZVCuttingPlaneLine>();
    auto* working = scratch.create<ZVCuttingPlaneLine>();
    struct ForgetScratch {
        std::vector<GAtom*> atoms;
        ~ForgetScratch() {
            for (GAtom* a : atoms) g_forget(a);
        }
    } forget{{sheetView, templ, working}};
    // The labels of the line are twice the active text height, like the title's "A-A".
    ZVTextAttrib labelText;
    doc.HandleTextAttrib(labelText, nullptr, true);
    labelText.height *= 2.0;
    templ->ZVText::SetAttrib(labelText);
    working->ZVText::SetAttrib(labelText);
    templ->SetType(offered.lineType);
    templ->SetLabel(offered.label);
    templ->SetArrowHeadLength(ArrowSetting(doc, "CPLArrowHeadLength", 0.3));
    templ->SetArrowLeaderLength(ArrowSetting(doc, "CPLArrowLeaderLength", 0.2));
    templ->SetTextPlacement(offered.textPlacement);
    templ->SetFilledArrowHead(offered.filledArrowHead);

    // The line taking the positions: the working copy, then the part's line once it is finished.
    ZVCuttingPlaneLine* line = working;
    // A pass that ends while its line is unfinished, or before the solids to cut were chosen, takes
    // the line out of the part again: no line is left that stands for nothing. (Ended at the title
    // or at the section's place, the line stays.)
    struct DropUnkept {
        ZVCuttingPlaneLine*& line;
        ZVCuttingPlaneLine* working;
        bool kept = false;
        ~DropUnkept() {
            if (!kept && line != working && line != nullptr && !line->is_ghost()) g_forget(line);
        }
    } unkept{line, working};
    ZVSectionViewChoices choice;
    std::vector<int> taken;  // the position steps answered, in order
    ZVCuttingPlaneLineAnim band;
    int step = 3, ends = 0;
    // The part's section view with the sheet's choices on `level`, its notes as the title asks. It
    // joins the level first, so that its notes take the part's active note attributes.
    const auto makeView = [&](ZVLevel& level) {
        auto* view = doc.GetGDoc().create<ZVSectionView>(nullptr, attrib, inst, nullptr, choice.projected,
                                                         choice.drawHLR);
        level.add_entity(view);
        view->SetPartialView(choice.partial);
        view->SetTangentLines(choice.tangentLines);
        (void)view->SetHatchSpacing(choice.hatchSpacing);
        // A projected view is drawn at the scale of the view it projects from.
        if (inst != nullptr && choice.projected && inst->GetScale() > 0.0)
            view->SetScale(inst->GetScale());
        else if (inst != nullptr || !choice.projected)
            view->SetScale(choice.scale);
        view->SetCuttingPlaneLine(line);
        // The attributes of its visible edges, exterior edges and hatches, as the sheet left them.
        for (int index = 0; index < 3; ++index) {
            ZVEntityAttrib a;
            sheetView->GetSubAttrib(index, a);
            view->SetSubAttrib(index, a);
        }
        if (choice.showTitle) {
            if (choice.noteFormats) {
                // The sheet's formats, their unset attributes completed from the active ones.
                ZVNoteAttrib first = choice.firstNote, second = choice.secondNote;
                for (ZVNoteAttrib* note : {&first, &second}) {
                    const ZVEntityAttrib given = note->entity;
                    doc.HandleAttrib(note->entity, &given, true);
                }
                view->SetText1(choice.title, &first);
                view->SetText2(offered.label + "-" + offered.label, &second);
            } else {
                view->SetText1(choice.title);
                view->SetText2(offered.label + "-" + offered.label);
            }
        }
        return view;
    };
    for (;;) {
        if (step == 3) {
            sheetView->SetCuttingPlaneLine(templ);
            std::unique_ptr<ZVSectionViewSheetPort> sheet =
                Factory() ? Factory()(doc, *templ, *sheetView, lineCommand, offered) : nullptr;
            if (!sheet || sheet->Show() != 1) return EvEscape;
            choice = sheet->Choices();
            (void)ZVWinApp::PutSetting(kSettings, UnitKey(doc, "CPLArrowHeadLength").c_str(),
                                       templ->GetArrowHeadLength(), -1.0);
            (void)ZVWinApp::PutSetting(kSettings, UnitKey(doc, "CPLArrowLeaderLength").c_str(),
                                       templ->GetArrowLeaderLength(), -1.0);
            if (choice.lineType > ZVCuttingPlaneLine::Aligned) choice.lineType = 0;
            // A label the filter refuses leaves the one offered.
            (void)ZVSectionViewRules::FilterLabel(choice.label, offered.label);
            const std::string nextLabel = offered.label;
            const ZVSectionViewChoices before = offered;
            offered = choice;
            offered.label = nextLabel;
            // What the sheet does not show is kept; the line's label and arrow choices are the template's.
            offered.drawBreakLines = before.drawBreakLines;
            offered.textPlacement = templ->GetTextPlacement();
            offered.filledArrowHead = templ->GetFilledArrowHead();
            offered.level = nullptr;
            templ->SetType(choice.lineType);
            templ->SetLabel(offered.label);
            templ->RemoveAllPositions();
            if (line != working) {
                // Back from the first position of a line already in the part: it goes.
                g_forget(line);
                line = working;
            }
            // The line drawn takes what the sheet left on the template: its labels' format, its
            // standard and the attributes of its parts.
            {
                ZVTextAttrib text;
                templ->ZVText::GetAttrib(text);
                working->ZVText::SetAttrib(text);
                working->SetStandard(templ->GetStandard());
                for (int index = 0; index < 4; ++index) {
                    ZVEntityAttrib a;
                    templ->GetSubAttrib(index, a);
                    working->SetSubAttrib(index, a);
                }
            }
            working->SetArrowHeadLength(templ->GetArrowHeadLength());
            working->SetArrowLeaderLength(templ->GetArrowLeaderLength());
            working->SetTextPlacement(templ->GetTextPlacement());
            working->SetFilledArrowHead(templ->GetFilledArrowHead());
            working->RemoveAllPositions();
            working->SetType(choice.lineType);
            working->SetLabel(offered.label);
            taken.clear();
            ends = 0;
            step = 4;
            continue;
        }

        // Steps 4 to 10: the positions. Each answered prompt adds one position. An aligned line
        // takes its centre, then each arm's plane point, elbows and end.
        if (step >= 4 && step <= 10) {
            const bool aligned = choice.lineType == ZVCuttingPlaneLine::Aligned;
            if (step == 4 && !aligned) step = 5;
            if (step == 5 && aligned) step = 6;
            if (step == 6 && choice.lineType != ZVCuttingPlaneLine::Auxiliary && !aligned) step = 7;
            if (step == 7 && aligned) step = 8;
            if ((step == 8 || step == 9) && !choice.elbows) step = 10;
            unsigned char use = 1;
            unsigned prompt = T::kPlanePrompt;
            unsigned long menu = kPositionMenu;
            switch (step) {
                case 4:
                    use = ZVCuttingPlaneLine::AlignedCenter, prompt = T::kCentrePrompt;
                    break;
                case 7:
                    use = 0, prompt = T::kFirstEndPrompt;
                    break;
                case 8:
                    use = 2, prompt = T::kElbowPrompt, menu = kElbowMenu;
                    break;
                case 10:
                    use = 0, prompt = ends > 0 ? T::kLastEndPrompt : T::kFirstEndPrompt;
                    break;
                default:
                    break;
            }
            // From the second point on, the band drags a provisional newest position; the
            // position the prompt gives is added in its place.
            const bool banded = step >= 6 && line->GetNumPositions() > 0;
            if (banded) {
                line->AddPosition(use);
                line->SetCoord(line->GetNumPositions() - 1, line->GetCoord(line->GetNumPositions() - 2));
                band.SetLine(line);
                band.SetDraggedIndex(-1);
            }
            ZVCoord at;
            const Events r = zv_create::PositionAnswer(doc.GetPos(Command::Text(prompt).c_str(), T::s_method, at,
                                                                  "loc", banded ? &band : nullptr, 0, nullptr,
                                                                  0, nullptr, menu));
            if (banded) {
                band.ReleaseLine();
                line->PopBack(1);
            }
            if (r == EvBackup) {
                // The position taken at the prompt before goes, and that prompt asks again.
                if (taken.empty()) {
                    step = 3;
                    continue;
                }
                const int before = taken.back();
                taken.pop_back();
                if (before == 7) {
                    line->ReverseOrder();
                    ends = 0;
                }
                if (before == 10 && aligned) ends = 0;  // back into the first arm
                line->PopBack(1);
                step = before;
                continue;
            }
            if (ZVCommandChain::Ends(r)) return r;
            if (step == 8 && r == 11) {  // the elbows end here
                step = 10;
                continue;
            }
            line->AddPosition(use);
            line->SetCoord(line->GetNumPositions() - 1, at);
            taken.push_back(step);
            if (step == 7) {
                line->ReverseOrder();
                ends = 1;
            }
            if (step == 9) {
                step = 8;
                continue;
            }
            if (step != 10) {
                ++step;
                continue;
            }
            // The line's own attributes: what its page left open comes from the active settings.
            {
                ZVEntityAttrib own;
                line->ZVEntity::GetAttrib(own);
                const ZVEntityAttrib given = own;
                doc.HandleAttrib(own, &given, true);
                line->SetSubAttrib(0, own);
            }
            if (aligned && ends == 0) {  // the first arm is done: the second one's plane point
                ends = 1;
                step = 6;
                continue;
            }
            // The line is finished: it joins the part.
            if (line == working) {
                ZVLevel* level = choice.level ? choice.level : cmd.Level();
                // In a layout the line belongs to the sheet: a level of the model (the sheet's
                // level number read in the model) gives way to the sheet's active level.
                if (level && doc.InLayoutMode() && level->GetLayout() != doc.GetActiveLayout()) level = cmd.Level();
                if (level == nullptr) return EvEscape;
                line = static_cast<ZVCuttingPlaneLine*>(
                    doc.GetGDoc().adopt(std::make_unique<ZVCuttingPlaneLine>(*working)));
                level->add_entity(line);
                if (inst) {
                    inst->Tag(line);
                    // Shown in the view's coordinates now, while the solids are asked for.
                    line->OnUpdate();
                }
            }
            line->UpdateAll();
            step = lineCommand ? 11 : 12;
            continue;
        }

        // Step 11 (41477): the title, or none.
        if (step == 11) {
            unkept.kept = true;
            if (!choice.showTitle) {
                cmd.NoteState();
                ZVSectionViewRules::NextSectionLabel(offered.label);
                return EvNone;
            }
            zv_experiment change(&doc);
            ZVLevel* level = cmd.Level();
            if (level == nullptr) return EvEscape;
            ZVSectionView* view = makeView(*level);
            view->SetHalfHeightAndWidth(0.0, 0.0);
            view->PositionNotes(ZVCoord(0, 0, 0), ZVCoord(0, 0, 0));
            ZVCoord at;
            Events r;
            {
                // The title follows the cursor with its notes.
                ZVSectionViewAnim titleBand(view, ZVCoord(0, 0, 0), ZVCoord(0, 0, 0), false);
                for (ZVNote* note : {view->GetFirstNote(), view->GetSecondNote()})
                    if (note) titleBand.add_entity(note);
                r = zv_create::PositionAnswer(
                    doc.GetPos(Command::Text(T::kPlacePrompt).c_str(), T::s_method, at, "loc", &titleBand));
            }
            if (r == EvBackup) {
                unkept.kept = false;
                line->PopBack(1);
                taken.pop_back();
                step = 10;
                continue;
            }
            if (ZVCommandChain::Ends(r)) return r;
            ZVMatrix place;
            place.TranslateTo(at);
            (void)view->SetNetMatrix(place, true);
            view->SetCuttingPlaneLine(nullptr);
            const std::vector<zv_ptr<ZVEntity>> contents = Contents(*view);
            if (view->Modelize(false) != 0) return EvEscape;
            RecordContents(cmd, contents);
            change.note_state();
            cmd.NoteState();
            ZVSectionViewRules::NextSectionLabel(offered.label);
            return EvNone;
        }

        // Steps 12 and 13 (41488): the solids to cut, then those shown whole.
        std::vector<ZVSolid*> sectioned, others;
        if (step == 12) {
            // The solids are picked through the view the line was drawn in: the view is active
            // for the prompts (and stays so, as a view just placed does); the section is placed
            // on the sheet again.
            onSheet.reset();
            const auto backOnSheet = [&] {
                if (doc.InLayoutMode()) onSheet.emplace(doc.GetActiveLayout());
            };
            const Events r = SelectSolids(doc, inst, T::kSolidsPrompt, sectioned, {});
            if (r == EvBackup) {
                backOnSheet();
                line->PopBack(1);
                taken.pop_back();
                step = 10;
                continue;
            }
            if (ZVCommandChain::Ends(r)) return r;
            if (choice.selectOthers) {
                const Events o = SelectSolids(doc, inst, T::kOtherSolidsPrompt, others, sectioned);
                if (o == EvBackup) {
                    backOnSheet();
                    continue;  // the solids to cut again
                }
                if (ZVCommandChain::Ends(o)) return o;
            }
            backOnSheet();
        }
        unkept.kept = true;

        // Step 14: the cut and the placement, one undo step with the view.
        zv_experiment change(&doc);
        ZVLevel* level = cmd.Level();
        if (level == nullptr) return EvEscape;
        ZVSectionView* view = makeView(*level);
        (void)view->SetNetMatrix(ZVMatrix(), false);
        view->SetSectionedSolids(sectioned);
        view->SetOtherSolids(others);
        view->SetCuttingPlaneLine(line);
        line->SetSectionView(view);
        ZVCoord centre;
        {
            ZVSectionFlagScope creating(g_bCreatingSectionView, true);
            ZVSectionFlagScope hatches(g_bDrawHatches, choice.drawHatches);
            if (view->CutSolids(&centre, choice.flatten) != 0) return EvEscape;
        }
        ZVCoord at;
        Events r;
        {
            // The view follows the cursor, a projected one only along the projection line: from the
            // pieces' centre along the plane normal, both in the line's plane.
            const auto inLinePlane = [&](ZVCoord p) {
                line->FromWorld(p);
                p = ZVCoord(p.x(), p.y(), 0);
                line->ToWorld(p);
                return p;
            };
            const ZVCoord start = inLinePlane(centre), second = inLinePlane(centre + line->GetPlaneNormal());
            ZVSectionViewAnim viewBand(view, start, second, choice.projected);
            ZVSectionFlagScope dragged(ZVSectionView::m_bAnimatingSectionView, true);
            r = zv_create::PositionAnswer(
                doc.GetPos(Command::Text(T::kPlacePrompt).c_str(), T::s_method, at, "loc", &viewBand));
        }
        if (r == EvBackup) {
            // The change is dropped with the view's cut, and the solids are asked for again.
            unkept.kept = false;
            line->SetSectionView(nullptr);
            step = 12;
            continue;
        }
        if (ZVCommandChain::Ends(r)) {
            line->SetSectionView(nullptr);
            return r;
        }
        // A projected view slides along the projection line through the pieces' centre.
        if (choice.projected) {
            const ZVCoord normal = line->GetPlaneNormal();
            const double length = normal.MagnitudeSq();
            if (length > 0.0) at = centre + normal * ((at - centre).Dot(normal) / length);
        }
        ZVMatrix place;
        place.TranslateTo(at);
        (void)view->SetNetMatrix(place, true);
        if (!doc.InLayoutMode()) {
            // In a model the view becomes plain model entities.
            line->SetSectionView(nullptr);
            view->SetCuttingPlaneLine(nullptr);
            const std::vector<zv_ptr<ZVEntity>> contents = Contents(*view);
            if (view->Modelize(false) != 0) return EvEscape;
            RecordContents(cmd, contents);
        }
        change.note_state();
        cmd.NoteState();
        ZVSectionViewRules::NextSectionLabel(offered.label);
        return EvEscape;  // one view, and the command ends
    }
}

}  // namespace

int ZVSectionViewCommand::PickSolids(ZVPartDoc& doc, const ZVSectionView& view, bool others,
                                     std::vector<ZVSolid*>& solids, const std::vector<ZVSolid*>& locked) {
    ZVDrawInst* inst = view.GetPrimaryInstance();
    if (inst == nullptr)
        if (const ZVCuttingPlaneLine* line = view.GetCuttingPlaneLine()) inst = line->GetDrawInst();
    if (ZVSectionView::downcast(inst)) inst = nullptr;  // a section is never cut through
    return SelectSolids(doc, inst, others ? kOtherSolidsPrompt : kSolidsPrompt, solids, locked);
}

ZVSectionViewChoices& ZVSectionViewCommand::Offered() {
    static ZVSectionViewChoices offered;
    return offered;
}

void ZVSectionViewCommand::SetSheetFactory(SheetFactory factory) {
    Factory() = std::move(factory);
}

bool ZVSectionViewCommand::HasSheetFactory() {
    return static_cast<bool>(Factory());
}

void ZVSectionViewCommand::Install() {
    zv_create::Provide({kLineId, kViewId}, &Dispatch);
}

void ZVSectionViewCommand::Uninstall() {
    zv_create::Withdraw({kLineId, kViewId});
}

bool ZVSectionViewCommand::OnSectionView(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [id](Command& cmd) {
        zv_create::ResetPositionMethod(s_method);
        const bool lineCommand = id == kLineId;
        LoadSettings(cmd.doc, Offered());
        struct WriteBack {
            const ZVPartDoc& doc;
            ~WriteBack() { StoreSettings(doc, Offered()); }
        } writeBack{cmd.doc};
        for (;;) {
            const Events r = Pass(cmd, lineCommand);
            if (r != EvNone || !lineCommand) return;
        }
    });
}
