/*
 * Writes selected entities and levels into a part of a design file, and brings a part of such a
 * file into the current one. Both commands are nested prompts in which backing up returns to the
 * prompt before. Export goes from selection to base point, file and part name; Import asks for the
 * file and leaves the placing to PlaceImportedPart, which can place several copies. Export stores
 * geometry relative to the base point and Placement puts that origin at the new base point, so the
 * two matrices belong together. Position methods and file names are remembered between runs.
 */
#include "doccmd/ZVPartFileCommands.h"

#include "app/commands/ZVAnim.h"
#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVPartController.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartFiles.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_set.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "doccmd/ZVClipboardCommands.h"
#include "doccmd/ZVDocDialogs.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartTransfer.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVHost.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

// The position methods last used at the four point prompts. ResetMethod decides at the start of a
// run whether a remembered one is kept.
int ZVPartFileCommands::s_exportMethod = 0;
int ZVPartFileCommands::s_baseMethod = 0;
int ZVPartFileCommands::s_rotationMethod = 0;
int ZVPartFileCommands::s_scaleMethod = 0;
// The names offered at the next file prompt. They change when a file is chosen and not on a
// cancel.
std::string ZVPartFileCommands::s_importFile;
std::string ZVPartFileCommands::s_exportFile;

namespace {

constexpr unsigned long kExportFlags = 16;

void Dispatch(ZVPartController& controller, unsigned id) {
    if (id == ZVPartFileCommands::kImport) ZVPartFileCommands::Import(controller, id);
    if (id == ZVPartFileCommands::kExport) ZVPartFileCommands::Export(controller, id);
}

// Puts a remembered method back to 0 when it is 7 or 8, or when defaults are not maintained;
// otherwise the next prompt starts with the method used last.
void ResetMethod(int& method) {
    if (method == 7 || method == 8 || !ZVWinApp::s_bMaintainDefaults) method = 0;
}

void Tell(unsigned id, const std::string& why) {
    std::string text = ZVWinApp::LoadString(id);
    if (!why.empty()) text += "\n" + why;
    (void)ZVWinApp::DoMessageBox(text, ZVMB::OK);
}

// The design file the user names: the command's text runner (the tests'), else the file prompt
// of the part's document manager; nothing when cancelled or when neither is there.
std::optional<std::string> PromptFile(ZVPartDoc& doc, unsigned id, unsigned title, bool open,
                                      std::string& last) {
    // A runner that returns nothing falls through to the prompt, whereas an empty text from it
    // counts as a cancel.
    if (auto scripted = ZVDocDialogs::HasTextRunner(id) ? ZVDocDialogs::RunText(doc, id, last) : std::nullopt) {
        if (scripted->empty()) return std::nullopt;
        last = *scripted;
        return scripted;
    }
    ZVDesignFileDoc* file = doc.GetParentDoc();
    ZVDFDocTemplate* docs = file ? file->GetDocTemplate() : nullptr;
    // The prompt works on a copy, so a cancel leaves last as it was.
    std::string name = last;
    if (!docs || !docs->DoPromptFileName(name, title, open, true, id) || name.empty()) return std::nullopt;
    last = name;
    return name;
}

// The part of the design file at `path` that an export writes: the text runner of the question's
// id (the tests'), else the file's question: a new file's first part name, the part the user
// chooses among the file's parts, or the one part of a file when nobody is there to choose. Empty:
// nothing chosen. A file that does not open gets the first part name, so that the export tells
// why it cannot write there.
std::string PromptPartName(ZVPartDoc& doc, const std::string& path) {
    if (ZVDocDialogs::HasTextRunner(ZVPartFileCommands::kPartNameTitle))
        if (auto scripted = ZVDocDialogs::RunText(doc, ZVPartFileCommands::kPartNameTitle, {})) return *scripted;
    const bool choose = ZVHost::Get().CanChoosePart();
    ZVDesignFileDoc* file = doc.GetParentDoc();
    // An open document is asked first, as its parts in memory can differ from those on disk. The
    // disk is read when no open document matches.
    if (ZVDFDocTemplate* docs = file ? file->GetDocTemplate() : nullptr)
        if (ZVDesignFileDoc* open = docs->MatchDocType(path)) return open->PromptForPartName(choose);
    std::error_code ec;
    // With ec the test reports an error as false instead of throwing, so a path that cannot be
    // examined is treated as a new file.
    if (!std::filesystem::exists(path, ec)) return ZVDesignFileDoc::DefaultPartName(1);
    auto stored = ZVDesignFileDoc::OnOpenDocument(path, false);
    if (!stored.ok()) return ZVDesignFileDoc::DefaultPartName(1);
    return (*stored)->PromptForPartName(choose);
}

// The leading decimal number of a text; 0 without one.
double LeadingNumber(const std::string& text) {
    // strtod stops at the first character that does not fit, so "30 deg" gives 30. For "abc" it
    // leaves end at start, which gives 0, as infinity and NaN do.
    const char* start = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    return end == start || !std::isfinite(v) ? 0.0 : v;
}

}  // namespace

void ZVPartFileCommands::Install() {
    Uninstall();
    ZVPartController::ProvideCommands(kImport, kImport, &Dispatch);
    ZVPartController::ProvideCommands(kExport, kExport, &Dispatch);
}

void ZVPartFileCommands::Uninstall() {
    ZVPartController::WithdrawCommands(kImport, kImport);
    ZVPartController::WithdrawCommands(kExport, kExport);
}

// Turns the stored settings into values the placement can use directly: the angle in radians, the
// scale within its range, and options outside theirs replaced by a default.
ZVPartFileCommands::ImportSettings ZVPartFileCommands::ReadImportSettings() {
    ImportSettings s;
    s.parentLevelOpt = ZVWinApp::GetSetting("Import", "ParentLevelOpt", 0);
    if (s.parentLevelOpt < 0 || s.parentLevelOpt > 2) s.parentLevelOpt = 0;
    s.parentLevel = ZVWinApp::GetSetting("Import", "ParentLevel", "");
    // Two settings make up the level mode: 0 becomes AsComposite or OnLevel depending on
    // MakeComposite, 1 becomes MergeLevels, 2 is passed on as it is, and other numbers become
    // OnLevel.
    const int levelOpt = ZVWinApp::GetSetting("Import", "LevelOpt", 1);
    if (levelOpt == 0)
        s.levelMode = ZVWinApp::GetSetting("Import", "MakeComposite", 0) != 0 ? ZVPartTransfer::AsComposite
                                                                              : ZVPartTransfer::OnLevel;
    else if (levelOpt == 1)
        s.levelMode = ZVPartTransfer::MergeLevels;
    else
        s.levelMode = levelOpt >= 0 && levelOpt <= 2 ? levelOpt : ZVPartTransfer::OnLevel;
    s.levelOffset = ZVWinApp::GetSetting("Import", "LevelOffset", 0);
    s.rotateTyped = ZVWinApp::GetSetting("Import", "RotateOpt", 1) != 0;
    // The angle is stored as text in degrees: "90" becomes about 1.5708. When the user is to be
    // asked for the rotation it starts at 0.
    s.angle =
        s.rotateTyped ? LeadingNumber(ZVWinApp::GetSetting("Import", "Rotate", "0")) * ZVMath::DegToRad : 0.0;
    s.scaleTyped = ZVWinApp::GetSetting("Import", "ScaleOpt", 1) != 0;
    double v = s.scaleTyped ? ZVWinApp::GetSetting("Import", "ScaleValue", 1.0) : 0.0;
    // The negated test also catches NaN, for which both comparisons are false. The 0.0 of a scale
    // that is to be asked for fails it too and becomes 1, so s.scale ends up between 1e-8 and
    // 1e10.
    if (!(v >= 1e-8 && v <= 1e10)) v = 1.0;
    s.scale = v;
    s.group = ZVWinApp::GetSetting("Import", "Group", 0);
    if (s.group < 0 || s.group > 2) s.group = 0;
    if (s.group == 2) s.groupName = ZVWinApp::GetSetting("Import", "GroupName", "");
    return s;
}

// Builds the matrix from the source part to the world: scale and turn about the origin, move to
// the base point, then go through the plane. The base point is first expressed in the plane's own
// coordinates, because the last step applies the plane again. With a plane shifted by (10,0,0) and
// a base of (12,5,0), local is (2,5,0); at scale 2 and 90 degrees the source point (1,0,0) goes to
// (0,2,0), (2,7,0) and finally (12,7,0).
ZVMatrix ZVPartFileCommands::Placement(const ZVMatrix& plane, const ZVCoord& base, double angle,
                                       double scale) {
    ZVMatrix m;
    m.SetScale(scale);
    m.Rotate(0, 0, angle);
    ZVCoord local = base;
    plane.Divide(local);
    m.Translate(local);
    m *= plane;
    return m;
}

// Three nested loops stand for the three stages, so leaving one goes back a stage: a cancelled
// file prompt returns to the base point, a back-up there to the selection, and a back-up at the
// selection ends the command. An empty part name or a failed write asks for the file again, with
// the selection and base point kept.
void ZVPartFileCommands::Export(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&controller, id] {
        ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        ResetMethod(s_exportMethod);
        const std::string select = ZVWinApp::LoadString(kSelectPrompt);
        const std::string basePrompt = ZVWinApp::LoadString(kBasePrompt);
        for (;;) {
            zv_ptr_set<ZVEntity> set;
            weak_ptr_set<ZVLevel> levels;
            Events r;
            {
                // The mask lives in this block so that it applies to the selection and is gone
                // before the base point is asked for.
                ZVSystemMask mask;  // everything but drawing instances
                std::vector<ZVMaskTypes> types;
                for (int t = 1; t <= 62; ++t)
                    if (t != 22) types.push_back(static_cast<ZVMaskTypes>(t));
                (void)mask.SetEntitiesQuietly(types);
                r = doc->GenSel(select.c_str(), set, kExportFlags, 0, &levels);
            }
            if (r == EvBackup) return;
            if (ZVCommandChain::Ends(r)) {
                ZVCommandChain::Leave(frame, id, r);
                return;
            }
            // Whole levels come back apart from the entities, so a selection is empty only when
            // both sets are.
            if (set.empty() && levels.empty()) {
                Tell(kNothingSelected, {});
                continue;
            }
            // Gathered once per selection, outside the loops below, as these may ask for the point
            // or the file several times. The pointers are borrowed: set and levels have to outlive
            // the export.
            std::vector<ZVEntity*> entities;
            for (auto it = set.begin(); it.valid(); ++it)
                if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) entities.push_back(e);
            std::vector<ZVLevel*> wholeLevels;
            for (auto it = levels.begin(); it.valid(); ++it)
                if (ZVLevel* l = ZVLevel::downcast(*it)) wholeLevels.push_back(l);
            bool again = true;
            while (again) {
                ZVCoord base;
                const Events at = doc->GetPos(basePrompt.c_str(), s_exportMethod, base, "b");
                if (at == EvBackup) break;  // a new selection
                if (ZVCommandChain::Ends(at)) {
                    ZVCommandChain::Leave(frame, id, at);
                    return;
                }
                for (;;) {
                    const auto path = PromptFile(*doc, id, kExportTitle, false, s_exportFile);
                    if (!path) break;  // the base point again
                    const std::string part = PromptPartName(*doc, *path);
                    if (part.empty()) continue;  // the file again
                    ZVMatrix m;
                    (void)doc->GetActiveCPlaneMatrix(m);
                    // The construction plane is moved to the base point and inverted, which gives
                    // the matrix from the world to coordinates with the base point as origin. With
                    // the plane along the world axes and a base of (5,0,0), an entity at (7,0,0)
                    // is stored at (2,0,0).
                    m.TranslateTo(base);
                    m.Invert();
                    // A stored mode outside the range from Copy to RelativeReference is treated as
                    // Copy, the mode that leaves this part as it is.
                    const int setting = ZVWinApp::GetSetting("Misc", "ExportEntities", 0);
                    const int mode = setting >= ZVPartFiles::Copy && setting <= ZVPartFiles::RelativeReference
                                         ? setting
                                         : ZVPartFiles::Copy;
                    const ZVStatus done =
                        ZVPartFiles::ExportEntities(*doc, entities, wholeLevels, *path, part, m, mode);
                    if (!done) {
                        Tell(kNotWritten, done.error().message);
                        continue;
                    }
                    // The other modes change this part too, so the statement is recorded, the
                    // state noted and the views redrawn.
                    if (mode != ZVPartFiles::Copy) {
                        controller.Record("DELENT\n\n");
                        controller.NoteState();
                        doc->UpdateAllViews();
                    }
                    // Ends the base point loop as well. The outer loop then asks for a new
                    // selection, so one run can export several times.
                    again = false;
                    break;
                }
            }
        }
    });
}

// Repeats the file prompt until a part is placed or the user cancels. A file that does not open is
// reported and asked for again, and a back-up out of the placement also returns to the file
// prompt.
void ZVPartFileCommands::Import(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&controller, id] {
        ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        for (;;) {
            const auto path = PromptFile(*doc, id, kImportTitle, true, s_importFile);
            if (!path) return;
            auto opened = ZVPartFiles::OpenPart(*path);
            if (!opened.ok()) {
                Tell(kNotImported, opened.error().message);
                continue;
            }
            const Events r = PlaceImportedPart(controller, *opened->part, *path);
            // Cleared whatever the outcome: the source part is here to be copied from, and the run
            // leaves no changes in it to be kept.
            opened->part->SetModifiedFlag(false);
            if (r == EvBackup) continue;
            // Posts the command's own id, so that it starts anew from the file prompt after this
            // run has ended.
            if (r == EvDeactivate) {
                frame.PostCommand(id);
                return;
            }
            if (ZVCommandChain::Ends(r)) ZVCommandChain::Leave(frame, id, r);
            return;
        }
    });
}

// Places copies of source until the user backs out or another event ends it, and returns that
// event. EvBackup tells Import to ask for a file again; it is also the answer when there is no
// part or database to place into, or the unit question is declined.
Events ZVPartFileCommands::PlaceImportedPart(ZVPartController& controller, ZVPartDoc& source,
                                             const std::string& path) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return EvBackup;
    // The prompts run on doc, while the entities, the levels and the construction plane are those
    // of target.
    ZVPartDoc* target = doc->GetDoc(true);
    ZVDatabase* db = target->GetDatabase();
    if (!db) return EvBackup;
    ResetMethod(s_baseMethod);
    ResetMethod(s_rotationMethod);
    ResetMethod(s_scaleMethod);
    const std::string basePrompt = ZVWinApp::LoadString(kBasePrompt);
    const std::string rotationPrompt = ZVWinApp::LoadString(kRotationPrompt);
    const std::string scalePrompt = ZVWinApp::LoadString(kScalePrompt);
    const ImportSettings s = ReadImportSettings();

    ZVLevel* parent = nullptr;
    if (s.parentLevelOpt == 2) parent = db->GetLevelByNumber(s.parentLevel, target->GetActiveLayout(), true);
    int levelOption = s.parentLevelOpt;
    // A parent level that is not found turns option 2 into option 1, so ImportPart does not get
    // option 2 with a null parent.
    if (levelOption == 2 && !parent) levelOption = 1;
    std::string group;
    // The group is named after the file without its folder and last extension:
    // parts/bracket.v1.dat gives bracket.v1. An empty name is passed to ImportPart as null.
    if (s.group == 1) group = std::filesystem::path(path).stem().string();
    if (s.group == 2) group = s.groupName;

    // Stays 1 when the source has no database; otherwise GetImportScaleFactor sets it, and a
    // negative result stops this file before a point is asked for.
    double units = 1.0;
    // Data of other units: the user says how it comes in (or that it does not).
    if (const ZVDatabase* from = source.GetDatabase())
        if (target->GetImportScaleFactor(from->GetUnits(), from->GetUnitScale(), units) < 0) return EvBackup;

    // The drag shows the source part: its own display when it has one, else the source's
    // database drawn into the drag's segment for the run of the loop (only when a prompt shows it).
    const bool animate = ZVWinApp::GetSetting("Import", "Animate", 0) != 0;
    ZVAnim drag;
    // The source is loaded into the drag when the base point prompt animates or when a rotation or
    // scale point is asked for. The scale step needs it for more than display, as ComputeScale
    // measures against it.
    ZVDatabase* from = animate || !s.rotateTyped || !s.scaleTyped ? source.GetDatabase() : nullptr;
    if (from) {
        if (const long shown = from->GetSegmentKey(false); shown != 0) {
            ZVOpenSegment open(drag.GetKey());
            if (open.Key() != kZVGFailed) ZVDisplayDB::Get().IncludeSegmentByKey(shown);
        } else {
            drag.add_entity(from);
        }
    }
    // The drag as each step starts it: its mode, scale and turn, and at the base point once that
    // is known.
    auto setDrag = [&drag](int mode, double scale, double angle, const ZVCoord* at) {
        // Reset comes first, since the same drag serves the three steps and would otherwise carry
        // over the scale and turn of the one before.
        drag.Reset();
        drag.SetMode(mode);
        drag.Scale(scale);
        if (angle != 0) drag.Rotate(angle);
        if (at) drag.Translate(*at);
    };

    ZVCoord base;
    double angle = s.angle;
    double scale = s.scale;
    // The steps that ask: 1 base point, 2 rotation point, 3 scale point; a step whose value is
    // typed in the settings passes on in the direction of travel.
    int step = 1;
    bool forward = true;
    for (;;) {
        // The order of these two tests matters: going forward with both values typed, step 2
        // becomes 3 and then 4 in one pass, and the part is built. Going back from an asked scale
        // with a typed rotation, 3 becomes 2 and then 1.
        if (step == 2 && s.rotateTyped) step = forward ? 3 : 1;
        if (step == 3 && s.scaleTyped) step = forward ? 4 : (s.rotateTyped ? 1 : 2);
        // Backing up from the base point arrives here and leaves the placement.
        if (step == 0) return EvBackup;
        if (step <= 3) {
            const std::string& prompt = step == 1 ? basePrompt : step == 2 ? rotationPrompt : scalePrompt;
            // A reference, so that a method changed during the prompt is remembered for this step
            // and not for the others.
            int& method = step == 1 ? s_baseMethod : step == 2 ? s_rotationMethod : s_scaleMethod;
            // A typed scale shows in the drag from the start, together with the unit factor; a
            // scale still to be asked for is left out.
            const double dragScale = s.scaleTyped ? units * s.scale : units;
            ZVAnim* shown = &drag;
            if (step == 1) {
                setDrag(ZVAnim::kTranslate, dragScale, s.rotateTyped ? s.angle : 0.0, nullptr);
                if (!animate) shown = nullptr;
            } else if (step == 2) {
                // Starts without a turn, because the point picked here is what sets the angle.
                setDrag(ZVAnim::kRotate, dragScale, 0.0, &base);
            } else {
                setDrag(ZVAnim::kScale, units, angle, &base);
            }
            ZVCoord point;
            const Events r = doc->GetPos(prompt.c_str(), method, point, nullptr, shown);
            if (r == EvBackup) {
                // forward has to be cleared with the step, or a typed step in between would send
                // the user straight back to the prompt just left.
                --step;
                forward = false;
                continue;
            }
            if (ZVCommandChain::Ends(r)) return r;
            if (step == 1) base = point;
            if (step == 2) {
                // The direction is turned into the construction plane's axes because Placement
                // turns the part within that plane. A direction of (0,5) gives 90 degrees; a point
                // on the base point gives 0, so no turn.
                ZVCoord dir = point - base;
                doc->VectorWorldToCPlane(dir);
                angle = std::atan2(dir.y(), dir.x());
            }
            if (step == 3) {
                // Measured against the drawn part's reach from the base point, so the cursor
                // at the part's far side keeps its size. A point on the base point gives no size.
                const double v = drag.ComputeScale(point);
                scale = v >= 1e-8 && v <= 1e10 ? v : 1.0;
            }
            ++step;
            forward = true;
            continue;
        }
        ZVMatrix plane;
        (void)target->GetActiveCPlaneMatrix(plane);
        // A typed scale is multiplied by the unit factor: units of 25.4 and a typed 2 give 50.8. A
        // scale measured from the drag goes in as it is.
        const ZVMatrix m = Placement(plane, base, angle, s.scaleTyped ? units * scale : scale);
        ZVComposite* composite = nullptr;
        // Declared inside the loop so that the record made for a copy holds the entities of that
        // copy alone.
        std::vector<ZVEntity*> built;
        const int done =
            ZVPartTransfer::ImportPart(*target, &source, m, composite, levelOption, parent, s.levelMode,
                                       s.levelOffset, group.empty() ? nullptr : group.c_str(), true, &built);
        // A failed import ends the placement instead of asking for another point; the message has
        // been shown by the time Import gets the result.
        if (done != 0) {
            Tell(kNotImported, {});
            return static_cast<Events>(29);
        }
        ZVClipboardCommands::RecordBuilt(controller, built);
        controller.NoteState();
        target->UpdateAllViews();
        // Another copy: the last step that asks asks again.
        step = !s.scaleTyped ? 3 : !s.rotateTyped ? 2 : 1;
        // The step chosen above asks for a point, so neither skip applies to it. Values found
        // earlier stay in force: with an asked scale, the next copy keeps the base point and angle
        // unless the user backs up to them.
        forward = false;
    }
}
