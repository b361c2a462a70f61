/*
 * Applies transform matrices to a selection, moving or copying it, with copies optionally joined
 * by lines, arcs or helical splines, and writes the same run as replayable text. RunXForm drives a
 * whole run: it trims the selection, asks the questions, opens the undo scope and hands moves to
 * DoXForm; copies it makes itself, passing join points to MakeJoinEntities, which uses JoinMarks
 * to draw a shared point once. Two statics carry state between calls: the installed helix maker
 * and one-shot settings for the next copy run. Result 0 means done, 29 stopped or failed.
 */
#include "xform/ZVXFormDriver.h"

#include "base/ZVNumText.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/object/zv_experiment.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/ZVInterruptChecker.h"
#include "select/ZVPrompts.h"
#include "app/commands/ZVSelectionSet.h"
#include "services/ZVProgressCtrl.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_set>

namespace {

// Holds the installed maker, empty until SetMakeHelixSpline fills it. Being a function-local
// static it is built on first use, so installing from another file's static initialiser works.
ZVHelixSplineMaker& HelixMaker() {
    static ZVHelixSplineMaker maker;
    return maker;
}

// Settings waiting for one run; empty means the stored ones apply.
std::optional<ZVXFormSettings>& NextSettings() {
    static std::optional<ZVXFormSettings> next;
    return next;
}

// Every member of a collection, at any depth.
void CollectMembers(const ZVCollection& c, std::unordered_set<const ZVEntity*>& out) {
    // Recursion ends only because collections nest as a tree; a collection that contained itself
    // would never finish.
    for (ZVEntity* e : c.entities()) {
        out.insert(e);
        if (const auto* inner = dynamic_cast<const ZVCollection*>(e)) CollectMembers(*inner, out);
    }
}

// Keeps the order of what remains, which later decides the order of copies and of group name
// prompts.
void RemoveAll(std::vector<ZVEntity*>& selection, const std::unordered_set<const ZVEntity*>& doomed) {
    if (doomed.empty()) return;
    std::erase_if(selection, [&](const ZVEntity* e) { return doomed.contains(e); });
}

// The answer may carry the DontAskAgain bit beside the button, so that bit is masked off before
// comparing. Any answer but Yes counts as a refusal.
bool Yes(const char* key, unsigned message) {
    const int answer = ZVWinApp::DontWarnMessageBox(key, message, ZVMB::YesNo | ZVMB::IconQuestion);
    return (answer & ~static_cast<int>(ZVMB::DontAskAgain)) == ZVID::Yes;
}

// The four net attributes that decide whether two copies meeting at a point look alike; JoinMarks
// compares them as a whole.
ZVJoinLook LookOf(const ZVEntity& e) {
    return {e.GetNetColor(), e.GetNetStyle(), e.GetNetWidth(), e.GetNetPen()};
}

// Equality within the tolerance of CompareToZero, since transformed points seldom match bit for
// bit.
bool Coincide(const ZVCoord& a, const ZVCoord& b) {
    return ZVMath::CompareToZero((a - b).Magnitude()) == 0;
}

std::string Numbers(const double* v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i) out += ", ";
        out += zv::FormatShortest(v[i]);
    }
    return out;
}

}  // namespace

// Takes the settings for a run and uses up any one-shot ones, so the run after it falls back to
// the stored settings. Use PeekXFormSettings to look without consuming.
ZVXFormSettings ZVXFormDriver::GetXFormSettings() {
    const ZVXFormSettings s = PeekXFormSettings();
    NextSettings().reset();
    return s;
}

ZVXFormSettings ZVXFormDriver::PeekXFormSettings() {
    // One-shot settings replace the stored ones as a whole; the two are not merged field by field.
    if (const std::optional<ZVXFormSettings>& next = NextSettings(); next) return *next;
    const CKey key = ZVWinApp::GetSettingSectionKey("XForm", false);
    ZVXFormSettings s;
    s.useActiveLevel = ZVWinApp::GetSetting(key, "UseActiveLevel", true);
    s.copyOption = ZVWinApp::GetSetting(key, "CopyOption", 1);
    s.joinOption = ZVWinApp::GetSetting(key, "JoinOption", 1);
    s.resolveAmbiguity = ZVWinApp::GetSetting(key, "ResolveAmbiguity", 0);
    s.joinUseCopyOption = ZVWinApp::GetSetting(key, "JoinUseCopyOption", true);
    s.groupOption = ZVWinApp::GetSetting(key, "GroupOption", 0);
    return s;
}

// Stays pending until GetXFormSettings is called, which RunXForm does for copy and join runs but
// not for moves. A second call before then replaces the first.
void ZVXFormDriver::SetNextSettings(const ZVXFormSettings& settings) {
    NextSettings() = settings;
}

void ZVXFormDriver::SetMakeHelixSpline(ZVHelixSplineMaker maker) {
    HelixMaker() = std::move(maker);
}

int ZVXFormDriver::CallMakeHelixSpline(ZVPartDoc* doc, double tolerance, double advance, double pitch,
                                       double fraction, int mode, const ZVCoord& p0, const ZVCoord& p1,
                                       const ZVCoord& start, int flags, ZVEntity*& result) {
    // Cleared first so that a failing call leaves the caller with null and not a stale pointer.
    result = nullptr;
    if (!HelixMaker()) {
        (void)ZVWinApp::DoMessageBox("MakeHelixSpline is not available: the helical join is skipped.",
                                     ZVMB::OK | ZVMB::IconError);
        return 29;
    }
    return HelixMaker()(doc, tolerance, advance, pitch, fraction, mode, p0, p1, start, flags, result);
}

// Marks the points at which several entities meet, so that one joining entity is made there. 0 is
// a point of its own, 1 is already served by an earlier list, 2 is shared by entities that look
// alike, 3 is shared by entities that differ. For three lists meeting at one corner with looks A,
// A, B, the first gets 2 from the second list, then 3 from the third, and the other two get 1.
std::vector<std::vector<unsigned char>> ZVXFormDriver::JoinMarks(
    const std::vector<std::vector<ZVCoord>>& points, const std::vector<ZVJoinLook>& looks) {
    std::vector<std::vector<unsigned char>> marks(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) marks[i].assign(points[i].size(), 0);
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = 0; j < points[i].size(); ++j) {
            if (marks[i][j] == 1) continue;
            // Starts at i + 1, so points are compared with later lists only: coinciding points
            // within one list stay separate, and the earliest list keeps the point.
            for (std::size_t k = i + 1; k < points.size(); ++k)
                for (std::size_t m = 0; m < points[k].size(); ++m) {
                    if (!Coincide(points[i][j], points[k][m])) continue;
                    // Entities without a look in the list count as different.
                    const bool same = i < looks.size() && k < looks.size() && looks[i] == looks[k];
                    if (!same)
                        marks[i][j] = 3;
                    else if (marks[i][j] != 3)
                        marks[i][j] = 2;
                    marks[k][m] = 1;
                }
        }
    return marks;
}

// Transforms a set by one matrix. A move rewrites the set: an entity that had to be replaced
// leaves its slot to the new one, so callers must go on with the set and drop pointers taken
// earlier. On 29 the entities already handled remain moved, and the caller's undo scope has to
// take them back.
int ZVXFormDriver::DoXForm(ZVPartDoc* doc, ZVS::XFormCmd command, ZVS::XFormType kind, const ZVMatrix& m,
                           std::vector<ZVEntity*>& set, std::vector<ZVEntity*>* copies,
                           std::vector<std::vector<ZVCoord>>* before,
                           std::vector<std::vector<ZVCoord>>* after) {
    if (command != ZVS::MoveCmd) {
        for (std::size_t i = 0; i < set.size(); ++i) {
            ZVEntity* copy = nullptr;
            std::vector<ZVCoord>* b = before && i < before->size() ? &(*before)[i] : nullptr;
            std::vector<ZVCoord>* a = after && i < after->size() ? &(*after)[i] : nullptr;
            // Entities that can't be copied are skipped, so the copies may be fewer than the set
            // and need not match it by index, while the point lists do. The copies are not placed
            // on a level here; that is left to the caller.
            if (set[i]->XFormCopyJoin(m, kind, copy, b, a) == 0 && copy && copies) copies->push_back(copy);
        }
        return 0;
    }
    ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
    ZVProgressCtrl progress(kMoveProgress, static_cast<unsigned>(2 * set.size() + 1));
    std::size_t count = 0;
    for (ZVEntity*& e : set) {
        progress.Step();
        // A long move asks now and then whether the user stopped it.
        if (++count % kInterruptInterval == 0 && InterruptChecker("XForm")) return 29;
        // 0 means the entity moved itself and kept its identity. Otherwise a transformed
        // replacement is made below and takes over its place.
        if (e->XFormMove(m, kind) == 0) continue;
        ZVEntity* made = e;
        if (ZVEntity::XForm(made, m, kind, nullptr, nullptr) != 0) continue;  // stays as it was
        // The replacement must enter the level, the parent and the group of the old entity before
        // that one is forgotten, because these are read from the old entity. The parent is passed
        // over when it is the level itself, which already has the replacement.
        ZVLevel* level = e->GetLevel();
        if (level) level->add_entity(made);
        if (ZVBase* owner = e->Parent(); owner && owner != level) {
            ZVAtomSet<ZVEntity> one;
            one.insert(made);
            owner->AddEntities(one);
        }
        // The group number sits above the low eight bits of the group value: 0x0305 gives group 3.
        if (ZVGroup* group = db ? db->GetGroupByNumber(e->GetGroup() >> 8) : nullptr) group->add_entity(made);
        ZVEntity* old = e;
        e = made;
        g_forget(old);
    }
    // Each dependant is updated once, however many of its entities moved.
    std::vector<std::pair<ZVBase*, const ZVEntity*>> pairs;
    // All entities are brought up to date before any dependant is, so a dependant that refers to
    // several of them sees their final state.
    for (ZVEntity* e : set) {
        e->Update(nullptr);
        e->GetReferences(pairs);
    }
    std::map<ZVBase*, const ZVEntity*> dependants;
    // emplace keeps the first pair for a dependant. One that refers to two moved entities is
    // listed twice but updated once, with the first of them.
    for (const auto& [dependant, changed] : pairs) dependants.emplace(dependant, changed);
    for (const auto& [dependant, changed] : dependants) dependant->Update(changed);
    return 0;
}

// Makes the joining entities for one copy number. The lists before and after run parallel to the
// copies: point j of copy i is joined from before[i][j] to after[i][j]. Joining entities go on a
// level at once, while the copies themselves are still unplaced. Any result but 0 must end the
// run, since entities made so far stay in the document until the undo scope takes them back.
int ZVXFormDriver::MakeJoinEntities(ZVDBController& controller, const std::vector<ZVEntity*>& copies,
                                    int join, const ZVXFormSettings& settings,
                                    const std::vector<std::vector<ZVCoord>>& before,
                                    const std::vector<std::vector<ZVCoord>>& after, const ZVMatrix* axis,
                                    const ZVHelixJoin* helix) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc) return 29;
    std::vector<ZVJoinLook> looks;
    for (const ZVEntity* c : copies) looks.push_back(LookOf(*c));
    const std::vector<std::vector<unsigned char>> marks = JoinMarks(before, looks);
    ZVLevel* active = doc->GetActiveLevel(true, true);
    ZVEntityAttrib activeAttrib;
    doc->HandleAttrib(activeAttrib, nullptr, true);
    ZVMatrix toAxis;
    // The axis matrix leads from a frame whose z is the rotation axis to the model. Its inverse
    // brings points into that frame, where a rotation is a plain change of angle in xy.
    if (axis) {
        toAxis = *axis;
        toAxis.Invert();
    }
    for (std::size_t i = 0; i < copies.size() && i < before.size() && i < after.size(); ++i) {
        ZVLevel* level = settings.useActiveLevel ? active : copies[i]->GetLevel();
        // A copy that has no level yet falls back to the active one.
        if (!level) level = active;
        if (!level) return 29;
        ZVEntityAttrib own = activeAttrib;
        // With joinOption set, joining entities look like their copy, but the copy's group,
        // subgroup and id are overwritten so that they don't take over its membership or identity.
        // Otherwise they use the active attributes.
        if (settings.joinOption) {
            copies[i]->GetAttrib(own);
            own.group = 255;
            own.subGroup = 0;
            own.id = 0;
        }
        for (std::size_t j = 0; j < before[i].size() && j < after[i].size(); ++j) {
            if (marks[i][j] == 1) continue;
            // When differing copies share the point, neither look may win silently, so the active
            // attributes are used until the user chooses.
            const ZVEntityAttrib& attrib = marks[i][j] == 3 ? activeAttrib : own;
            ZVCoord p = before[i][j], q = after[i][j];
            ZVEntity* made = nullptr;
            if (join == kJoinLines) {
                // A point the transform leaves in place would give a line of no length, so none is
                // made.
                if ((q - p).Magnitude() >= 1e-8) made = doc->GetGDoc().create<ZVLine>(nullptr, attrib, p, q);
            } else if ((join == kJoinArcs || join == kJoinArcsReversed) && axis) {
                toAxis.Multiply(p);
                toAxis.Multiply(q);
                // The arc is stored as a start angle and a sweep, so the opposite sense is had by
                // exchanging the ends.
                if (join == kJoinArcsReversed) std::swap(p, q);
                const double start = ZVMath::atan3(p.y(), p.x());
                const double sweep = ZVMath::Normalize(ZVMath::atan3(q.y(), q.x()) - start);
                const double radius = std::hypot(q.x(), q.y());
                // A point on the axis has no radius and gets no arc. For p = (3, 4, 2) and q =
                // (-4, 3, 2) in the axis frame, the radius is 5 and the arc's frame is lifted by 2
                // along the axis before it is carried into the model.
                if (radius >= 1e-8) {
                    ZVMatrix frame;
                    frame.Translate(0, 0, p.z());
                    frame *= *axis;
                    made = doc->GetGDoc().create<ZVArc>(nullptr, attrib, frame, radius, start, sweep);
                }
            } else if (join == kJoinHelices && helix && (p - helix->p0).Magnitude() >= 1e-8 &&
                       (p - helix->p1).Magnitude() >= 1e-8) {
                // The maker takes no attributes, so they are set afterwards. A failed helix is
                // skipped and the other points are still joined; it doesn't fail the run.
                if (CallMakeHelixSpline(doc, helix->tolerance, helix->advance, helix->pitch, helix->fraction,
                                        1, helix->p0, helix->p1, p, 0, made) == 0 &&
                    made)
                    made->SetAttrib(attrib);
                else
                    made = nullptr;
            }
            if (!made) continue;
            level->add_entity(made);
            if (marks[i][j] == 3 && settings.joinOption && settings.resolveAmbiguity) {
                // The joining entity is shared by copies of other attributes: the user picks the
                // entity whose attributes it takes, or accepts the active ones.
                ZVSelectionSet shown(true, true, ZVSelectionSet::kSelectedColour);
                shown.Select(made, true);
                zv_ptr<ZVEntity> picked;
                ZVDrawInst* inst = nullptr;
                const Events r = doc->GetOneEntity(ZVWinApp::LoadString(kAmbiguityPrompt).c_str(), picked,
                                                   inst, kAmbiguityFlags);
                // Only the basic part of the picked attributes is taken over, so the joining
                // entity keeps the rest of its own. EvAccept keeps the active attributes. Any
                // other event ends the run, and EvNone without an entity becomes 29, because the 0
                // of success must not be returned there.
                if (r == EvNone && picked.get()) {
                    ZVEntityAttrib taken;
                    picked.get()->GetAttrib(taken);
                    ZVEntityAttrib mine;
                    made->GetAttrib(mine);
                    mine.basic = taken.basic;
                    made->SetAttrib(mine);
                } else if (r != EvAccept) {
                    return r == EvNone ? 29 : r;
                }
            }
        }
    }
    return 0;
}

// Asks a name for each source group for one copy number, counted from 1 in the prompt. An empty
// name or one already in the database is refused and asked again; backing out gives 29, which ends
// the whole run. The map is keyed by group id, and RunXForm looks it up by the group number of the
// copy, so the two must agree.
int ZVXFormDriver::AskGroupNames(const std::vector<ZVGroup*>& groups, int copy, ZVDatabase& db,
                                 std::map<int, std::string>& names) {
    names.clear();
    for (ZVGroup* g : groups) {
        for (;;) {
            std::string name;
            const std::string prompt = ZVWinApp::FormatString(kGroupNamePrompt, {copy, g->GetName()});
            const Events r = ZVPrompts::GetInput(prompt.c_str(), name, nullptr, 0x1FFF, nullptr, 1);
            if (r >= EvBackup) return 29;
            if (name.empty()) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kEmptyGroupName);
                continue;
            }
            if (db.GetGroupByName(name.c_str(), false)) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kGroupNameUsed);
                continue;
            }
            names[g->GetID()] = name;
            break;
        }
    }
    return 0;
}

// Runs one complete command as one undo step. Leaving without note_state, by return or exception,
// lets the scope take the changes back, so every successful path must call it last. The selection
// is trimmed in place, and made is filled only on success.
int ZVXFormDriver::RunXForm(ZVDBController& controller, ZVS::XFormCmd command, ZVS::XFormType kind,
                            std::vector<ZVEntity*>& selection, const std::vector<ZVMatrix>& matrices,
                            int join, const ZVMatrix* axis, std::vector<ZVEntity*>* made,
                            const ZVHelixJoin* helix) {
    ZVPartDoc* doc = controller.GetPartDoc();
    if (!doc || matrices.empty()) return 29;
    // An entity deleted since it was chosen is never used stale.
    std::erase_if(selection, [](const ZVEntity* e) { return !e || e->is_ghost(); });
    zv_experiment step(doc);

    if (command == ZVS::MoveCmd) {
        bool arcChange = false, manualDim = false;
        // Members of a chosen composite or drawing instance, and entities whose parent is a chosen
        // linear dimension, move with their owner. If they were also chosen themselves they would
        // be moved twice, so they are dropped.
        std::unordered_set<const ZVEntity*> carried;
        for (const ZVEntity* e : selection) {
            if ((kind == ZVS::NonUniform || kind == ZVS::Project) && e->GetMaskType() == ZVMask_Arc) {
                // A non-uniform scale or projection may turn an arc into another kind of entity,
                // so the user is asked first when something refers to it.
                if (e->reference_list_size() > 0) arcChange = true;
            } else if (const auto* c = dynamic_cast<const ZVCollection*>(e);
                       c && (dynamic_cast<const ZVComposite*>(e) || dynamic_cast<const ZVDrawInst*>(e))) {
                CollectMembers(*c, carried);
            } else if (dynamic_cast<const ZVBaseLinearDim*>(e)) {
                for (const ZVEntity* other : selection)
                    if (other != e && other->Parent() == e) carried.insert(other);
            } else if (const auto* d = dynamic_cast<const ZVDimension*>(e); d && d->GetUsedValueType() != 0) {
                manualDim = true;
            }
        }
        RemoveAll(selection, carried);
        if (arcChange && !Yes("XFormArcChange", kArcChangeMessage)) return 29;
        if (manualDim && !Yes("XFormManualDim", kManualDimMessage)) return 29;
        // A move uses the first matrix only. Both questions come before this, so refusing leaves
        // the model untouched.
        if (DoXForm(doc, ZVS::MoveCmd, kind, matrices.front(), selection, nullptr, nullptr, nullptr) != 0)
            return 29;  // stopped by the user: the scope's end takes the run back
        if (made) *made = selection;
        step.note_state();
        return 0;
    }

    std::unordered_set<const ZVEntity*> carried;
    for (const ZVEntity* e : selection) {
        if (const auto* inst = dynamic_cast<const ZVDrawInst*>(e)) CollectMembers(*inst, carried);
        if (dynamic_cast<const ZVBaseLinearDim*>(e) && dynamic_cast<const ZVBaseLinearDim*>(e->Parent()))
            carried.insert(e);
    }
    RemoveAll(selection, carried);

    // Read only on the copy path, so a move leaves one-shot settings pending.
    ZVXFormSettings settings = GetXFormSettings();
    if (command == ZVS::CopyCmd) {
        // A plain copy makes no joining entities, so the attribute choice below must follow
        // copyOption alone.
        settings.joinOption = 0;
        settings.joinUseCopyOption = true;
    }
    // Dimensions among the sources (and their members) are told about; solids change the modeller's
    // bodies, so the whole run becomes one modeller state, "Copy", taken back with the run when it
    // fails.
    bool dims = false, solids = false;
    auto scan = [&dims, &solids](const ZVEntity* e) {
        if (dynamic_cast<const ZVDimension*>(e))
            dims = true;
        else if (dynamic_cast<const ZVSolid*>(e))
            solids = true;
    };
    for (const ZVEntity* e : selection) {
        scan(e);
        if (const auto* c = dynamic_cast<const ZVCollection*>(e)) {
            std::unordered_set<const ZVEntity*> owned;
            CollectMembers(*c, owned);
            for (const ZVEntity* o : owned) scan(o);
        }
        if (dims && solids) break;
    }
    if (dims && ZVWinApp::s_nDimAssociativity != 2)
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconInformation, kDimCopyMessage);

    // Named groups: the groups of the sources, in the order first met.
    std::vector<ZVGroup*> groups;
    ZVDatabase* db = doc->GetDatabase();
    // Asked for only with groupOption 2. The list stays empty without a database, which is why db
    // may be dereferenced wherever groups is not empty.
    if (settings.groupOption == 2 && db)
        for (const ZVEntity* e : selection)
            if (ZVGroup* g = db->GetGroupByNumber(e->GetGroup() >> 8);
                g && std::find(groups.begin(), groups.end(), g) == groups.end())
                groups.push_back(g);

    // Left open only by a failure or an exception: then its end takes the bodies back.
    struct SolidsState {
        ZVPartDoc* doc = nullptr;
        ~SolidsState() {
            if (doc) (void)doc->AbortSolidsState();
        }
        void End() {
            if (doc) (void)doc->EndSolidsState("Copy", false);
            doc = nullptr;
        }
    } state;
    // Declared after the undo scope, so it is destroyed first: on failure the bodies are taken
    // back before the entities. If the state could not be opened, doc stays null and neither
    // ending does anything.
    if (solids && doc->BeginSolidsState() == 0) state.doc = doc;

    ZVProgressCtrl progress(kCopyProgress, static_cast<unsigned>(matrices.size()));
    std::vector<std::vector<ZVCoord>> before(command == ZVS::CopyJoinCmd ? selection.size() : 0);
    std::vector<ZVEntity*> all;
    // With copyOption 0, joinOption 1 and joinUseCopyOption false, copies are placed with keep
    // true; with joinUseCopyOption true it is false.
    const bool keep = (settings.joinUseCopyOption ? settings.copyOption : settings.joinOption) != 0;
    int result = 0;
    for (std::size_t i = 0; i < matrices.size() && result == 0; ++i) {
        if (InterruptChecker("XForm")) {
            result = 29;
            break;
        }
        std::map<int, std::string> names;
        ZVDBController::SubGroupMap subGroups;
        // subGroups is shared by all copies of one copy number and starts afresh for the next, as
        // do the names.
        const auto place = [&](ZVEntity* c) {
            const auto name = names.find(c->GetGroup() >> 8);
            controller.AddNewEntity(c, settings.useActiveLevel, keep, settings.groupOption,
                                    name == names.end() ? nullptr : name->second.c_str(), &subGroups);
        };
        if (command == ZVS::CopyCmd) {
            // The copy's group names first; then each copy is placed as soon as it is made, while it
            // is still at hand, rather than in a second pass over them all.
            if (!groups.empty() && AskGroupNames(groups, static_cast<int>(i + 1), *db, names) != 0) {
                result = 29;
                break;
            }
            all.reserve(all.size() + selection.size());
            for (ZVEntity* source : selection) {
                ZVEntity* copy = nullptr;
                if (source->XFormCopyJoin(matrices[i], kind, copy, nullptr, nullptr) != 0 || !copy) continue;
                place(copy);
                all.push_back(copy);
            }
            progress.Step();
            continue;
        }
        std::vector<ZVEntity*> copies;
        {
            // Copy i joins to copy i - 1 (the first to its source): the points after one copy
            // number are the points before the next.
            std::vector<std::vector<ZVCoord>> after(selection.size()), b, a;
            // Each matrix is applied to the source and not to the previous copy, so matrices must
            // hold the full transform. With shifts of 10 and 20, a source point at 0 gives joins
            // from 0 to 10 and then from 10 to 20. The source's own points are wanted for the
            // first copy only; later they go to scratch.
            for (std::size_t s = 0; s < selection.size(); ++s) {
                ZVEntity* copy = nullptr;
                std::vector<ZVCoord> scratch;
                if (selection[s]->XFormCopyJoin(matrices[i], kind, copy, i == 0 ? &before[s] : &scratch,
                                                &after[s]) != 0 ||
                    !copy)
                    continue;
                // Lists grow only for copies that succeeded, which keeps all three parallel as
                // MakeJoinEntities needs.
                copies.push_back(copy);
                b.push_back(before[s]);
                a.push_back(after[s]);
            }
            // Joins come before placing, while the copies still carry the attributes they were
            // made with.
            result = MakeJoinEntities(controller, copies, join, settings, b, a, axis, helix);
            before = std::move(after);
        }
        if (result == 0 && !groups.empty() && AskGroupNames(groups, static_cast<int>(i + 1), *db, names) != 0)
            result = 29;
        if (result != 0) {
            // Copies not yet placed belong to nothing; they go with the run.
            for (ZVEntity* c : copies) g_forget(c);
            break;
        }
        for (ZVEntity* c : copies) place(c);
        all.insert(all.end(), copies.begin(), copies.end());
        progress.Step();
    }
    if (result != 0) return 29;  // the scopes' ends take back every copy of the run and its bodies
    // The solids state is closed before the undo step is noted; after this its destructor has
    // nothing to abort.
    state.End();
    if (made) *made = all;
    step.note_state();
    return 0;
}

// Writes the arrays first and then the XFORM line that names them. The axis and helix arrays are
// written only when the join kind uses them, under the array name with Axis or Helix added.
std::string ZVXFormDriver::RecordText(ZVS::XFormCmd command, ZVS::XFormType kind, int join,
                                      const std::vector<ZVMatrix>& matrices, const ZVMatrix* axis,
                                      const std::string& arrayName, const ZVHelixJoin* helix) {
    auto array = [](const std::string& name, const std::vector<ZVMatrix>& list) {
        // The array is cleared and declared anew, so an earlier one of that name can't leave
        // values behind. There are 16 numbers per matrix: two matrices give a size of 32.
        std::string out = "CLEAR " + name + "\nDOUBLE " + name + "[0]\nARRAY " + name + "[" +
                          std::to_string(16 * list.size()) + "] = {";
        for (std::size_t i = 0; i < list.size(); ++i) {
            double v[16];
            list[i].GetValues(v);
            out += (i ? ", " : "") + Numbers(v, 16);
        }
        return out + "}\n";
    };
    std::string text = array(arrayName, matrices);
    const bool withAxis = axis && (join == kJoinArcs || join == kJoinArcsReversed);
    if (withAxis) text += array(arrayName + "Axis", {*axis});
    const bool withHelix = helix && join == kJoinHelices;
    if (withHelix) {
        // This order is the recorded format and differs from the argument order of
        // CallMakeHelixSpline: fraction comes second here and advance fourth.
        const double v[10] = {helix->tolerance, helix->fraction, helix->pitch,  helix->advance,
                              helix->p0.x(),    helix->p0.y(),   helix->p0.z(), helix->p1.x(),
                              helix->p1.y(),    helix->p1.z()};
        text += "CLEAR " + arrayName + "Helix\nDOUBLE " + arrayName + "Helix[0]\nARRAY " + arrayName +
                "Helix[10] = {" + Numbers(v, 10) + "}\n";
    }
    text += "XFORM " + std::to_string(static_cast<int>(command)) + ", " +
            std::to_string(static_cast<int>(kind)) + ", " + std::to_string(join) + ", " + arrayName +
            (withAxis ? ", " + arrayName + "Axis" : "") + (withHelix ? ", " + arrayName + "Helix" : "") +
            "\n";
    return text;
}

// Writes all six settings in fixed order, with flags as 1 or 0. Active level on, copy 1, join 1,
// ambiguity 0, use of the copy option on and group 0 give "XFORMOPTIONS 1, 1, 1, 0, 1, 0".
std::string ZVXFormDriver::OptionsText(const ZVXFormSettings& s) {
    return "XFORMOPTIONS " + std::to_string(s.useActiveLevel ? 1 : 0) + ", " + std::to_string(s.copyOption) +
           ", " + std::to_string(s.joinOption) + ", " + std::to_string(s.resolveAmbiguity) + ", " +
           std::to_string(s.joinUseCopyOption ? 1 : 0) + ", " + std::to_string(s.groupOption) + "\n";
}
