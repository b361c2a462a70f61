/*
 * Edits a solid through its picked faces: offsets a chain of equal radius, hollows or blends the
 * body again, or builds a feature as a separate solid. Each edit has a worker that checks its
 * faces and value, then returns 0, or 29 with a reason. Two routes lead to the workers: the
 * prompting functions, which ask the user, and Replay, which takes the faces and value from a
 * recorded LOCALOP line. Workers name faces by integer keys within one solid's body, so faces of
 * mixed solids are refused before the body is touched. A prompting function writes its LOCALOP
 * line only after the worker has returned 0.
 */
#include "solids/ZVLocalOps.h"

#include "app/extensions/ZVBuiltinModule.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVNumText.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/solids/ZVSolid.h"
#include "macro/ZVMLLocalOps.h"
#include "modeller/geometry/ZVModellerFaceAnalysis.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "select/ZVGenSelSupport.h"
#include "select/ZVPrompts.h"
#include "select/ZVSolidPicks.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr const char* kHoleState = "Chain Select";
// Every button of the value prompt: the menu buttons, accept, back up and escape.
constexpr unsigned long kValueButtons = 0x1FFF;

// The face entity a LOCALOP line names, with its solid's body at hand.
ZVSolidFace* FaceOfSolid(ZVEntity* e, std::string& reason) {
    auto* face = ZVSolidFace::downcast(e);
    ZVSolid* solid = face ? face->GetSolid() : nullptr;
    // The ID in the message is 0 when the entity itself is null.
    if (!face || !solid) {
        reason = "entity " + std::to_string(e ? e->GetID() : 0) + " is no face of a solid";
        return nullptr;
    }
    // Asking for the body here refuses a solid that cannot be loaded while the line's faces are
    // still being gathered, before any worker runs.
    if (solid->GetBody(true).IsNull()) {
        reason = "the solid of face " + std::to_string(face->GetID()) + " cannot be loaded";
        return nullptr;
    }
    return face;
}

// Routes a LOCALOP line by name to the worker that the prompting function of the same name uses,
// so both give the same checks and the same change.
class Replay final : public ZVMLLocalOps {
public:
    bool Knows(const std::string& name) const override {
        // These names must match the branches of Run. PatternDemo is absent because it writes no
        // LOCALOP line.
        return name == "HoleDemo" || name == "PruneDemo" || name == "ShellDemo" || name == "ReBlendDemo";
    }
    // Turns every entity into a face before choosing the worker, so one bad entity ends the run
    // with 29 and nothing changed. The order of the faces is kept, because ReBlend takes its chain
    // from the first one.
    int Run(ZVPartDoc&, const std::string& name, double value, const std::vector<ZVEntity*>& faces,
            std::string& reason) override {
        std::vector<ZVSolidFace*> picked;
        for (ZVEntity* e : faces) {
            ZVSolidFace* face = FaceOfSolid(e, reason);
            if (!face) return 29;
            // Comparing with the first face is enough to hold all of them to one solid.
            if (!picked.empty() && face->GetSolid() != picked.front()->GetSolid()) {
                reason = "the faces belong to more than one solid";
                return 29;
            }
            picked.push_back(face);
        }
        if (name == "HoleDemo") {
            // An empty list is refused here too, so front() below has an element.
            if (picked.size() != 1) {
                reason = "HoleDemo takes one face";
                return 29;
            }
            return ZVLocalOps::Hole(*picked.front(), value, reason);
        }
        // Prune takes no value, so the one on the line is ignored.
        if (name == "PruneDemo") return ZVLocalOps::Prune(picked, reason);
        if (name == "ShellDemo") return ZVLocalOps::Shell(picked, value, reason);
        if (name == "ReBlendDemo") return ZVLocalOps::ReBlend(picked, value, reason);
        // Reached only for a name that Knows does not accept.
        reason = "no local operation is called \"" + name + "\"";
        return 29;
    }
};

// The one instance is built on first use and lives until the program ends, so the pointer given to
// the interpreter stays valid and Uninstall can recognise it by address.
Replay& TheReplay() {
    static Replay replay;
    return replay;
}

}  // namespace

void ZVLocalOps::Install() {
    ZVMLLocalOps::Set(&TheReplay());
    ZVBuiltinSetLocalOperation("HoleDemo", &HoleDemo);
    ZVBuiltinSetLocalOperation("PatternDemo", &PatternDemo);
    ZVBuiltinSetLocalOperation("ShellDemo", &ShellDemo);
    ZVBuiltinSetLocalOperation("ReBlendDemo", &ReBlendDemo);
    ZVBuiltinSetLocalOperation("PruneDemo", &PruneDemo);
}

void ZVLocalOps::Uninstall() {
    // Only our own replay is taken back: one that someone else set after Install stays in place.
    // The five handlers are cleared without such a test.
    if (ZVMLLocalOps::Get() == &TheReplay()) ZVMLLocalOps::Set(nullptr);
    ZVBuiltinSetLocalOperation("HoleDemo", nullptr);
    ZVBuiltinSetLocalOperation("PatternDemo", nullptr);
    ZVBuiltinSetLocalOperation("ShellDemo", nullptr);
    ZVBuiltinSetLocalOperation("ReBlendDemo", nullptr);
    ZVBuiltinSetLocalOperation("PruneDemo", nullptr);
}

// Gives 1.0 for a face without a solid, and passes the same 1.0 as the fallback for a face that
// has no radius.
double ZVLocalOps::HoleRadius(const ZVSolidFace& face) {
    const ZVSolid* solid = face.GetSolid();
    if (!solid) return 1.0;
    return ZVModellerFaceAnalysis::MiddleRadius(solid->GetBody(true), face.GetKey(), 1.0);
}

int ZVLocalOps::Hole(ZVSolidFace& face, double newRadius, std::string& reason) {
    ZVSolid* solid = face.GetSolid();
    if (!solid) {
        reason = "the face belongs to no solid";
        return 29;
    }
    // The finite test is needed for infinity, which would pass the comparison; zero and negative
    // values fail the second test.
    if (!std::isfinite(newRadius) || !(newRadius > 0.0)) {
        reason = "the new radius must be above 0";
        return 29;
    }
    const ZVModellerShape body = solid->GetBody(true);
    if (body.IsNull()) {
        reason = "the solid cannot be loaded";
        return 29;
    }
    std::vector<int> chain;
    (void)ZVModellerFaceAnalysis::SameRadiusChain(body, face.GetKey(), chain);
    // The chain alone decides here, as the radius returned with it is dropped. It should hold at
    // least the face itself, so an empty one means the body does not know the key.
    if (chain.empty()) {
        reason = "the face is not one of its solid's faces";
        return 29;
    }
    // The distance is old radius minus new: going from 5 to 8 gives 5 - 8 = -3, and from 5 to 4
    // gives 1. A flat face counts as radius 1, so a value of 3 gives -2.
    const double distance = HoleRadius(face) - newRadius;
    std::map<int, double> distances;
    // Each face of the chain gets the same distance, so that they move together and keep a common
    // radius.
    for (int key : chain) distances[key] = distance;
    const int rc = solid->ChangeBody(
        [&distances](const ZVModellerShape& b) { return ZVModellerSolidOps::OffsetFaces(b, distances); },
        kHoleState);
    if (rc != 0) reason = "the hole's faces could not be offset";
    // Whatever code ChangeBody fails with, callers see the single code 29.
    return rc == 0 ? 0 : 29;
}

int ZVLocalOps::Shell(const std::vector<ZVSolidFace*>& openFaces, double thickness, std::string& reason) {
    // An empty list and a null first face both end up as a null solid, so one test covers them.
    ZVSolid* solid = openFaces.empty() || !openFaces.front() ? nullptr : openFaces.front()->GetSolid();
    if (!solid) {
        reason = "no open face of a solid";
        return 29;
    }
    std::vector<int> keys;
    for (const ZVSolidFace* f : openFaces) {
        // The loop starts again at the first face to gather its key too, and also refuses null
        // entries further on.
        if (!f || f->GetSolid() != solid) {
            reason = "the faces belong to more than one solid";
            return 29;
        }
        keys.push_back(f->GetKey());
    }
    if (!std::isfinite(thickness) || !(thickness > 0.0)) {
        reason = "the new thickness must be above 0";
        return 29;
    }
    const ZVModellerShape body = solid->GetBody(true);
    if (body.IsNull()) {
        reason = "the solid cannot be loaded";
        return 29;
    }
    // A face left open by hollowing has an outer and an inner loop, and the inner one leads to the
    // inner wall. Testing this before ChangeBody gives the user a precise reason.
    if (ZVModellerSolidOps::InnerWall(body, keys).empty()) {
        reason = "no open face has exactly two loops";
        return 29;
    }
    const int rc = solid->ChangeBody(
        [&keys, thickness](const ZVModellerShape& b) {
            return ZVModellerSolidOps::ReShell(b, keys, thickness);
        },
        "ReShell");
    if (rc != 0) reason = "the solid could not be hollowed again";
    return rc == 0 ? 0 : 29;
}

int ZVLocalOps::ReBlend(const std::vector<ZVSolidFace*>& faces, double radius, std::string& reason) {
    ZVSolid* solid = faces.empty() || !faces.front() ? nullptr : faces.front()->GetSolid();
    // With no solid the body is an empty shape, so the single IsNull test covers an empty list, a
    // null first face and a solid that cannot be loaded.
    const ZVModellerShape body = solid ? solid->GetBody(true) : ZVModellerShape();
    if (body.IsNull()) {
        reason = "the face's solid cannot be loaded";
        return 29;
    }
    std::vector<int> keys;
    for (const ZVSolidFace* f : faces) {
        if (!f || f->GetSolid() != solid) {
            reason = "the faces belong to more than one solid";
            return 29;
        }
        keys.push_back(f->GetKey());
    }
    // Only finiteness is asked for: zero or a negative radius is a valid request to remove the
    // blends without making new ones.
    if (!std::isfinite(radius)) {
        reason = "the new radius is not finite";
        return 29;
    }
    std::vector<int> chain;
    // r0 is the radius of the first face, and the chain holds the connected faces that share it.
    // The other picked faces do not affect either.
    const double r0 = ZVModellerFaceAnalysis::SameRadiusChain(body, keys.front(), chain);
    if (r0 <= 0.0) {
        reason = "the face is no blend: it keeps no radius";
        return 29;
    }
    // One blend face between two faces, with no smaller blend running into it, is made again in its
    // place; anything else is removed with the smaller blends and blended again.
    const std::vector<int> supports = ZVModellerFaceAnalysis::SmoothNeighbours(body, keys.front());
    // With r0 = 5, a neighbour of radius 2 counts as a smaller blend, while one of 5 or 8 does
    // not. The test r > 0 leaves out neighbours without a constant radius, and the tolerance keeps
    // a nearly equal radius from counting as smaller.
    const bool smallerRunsIn = std::any_of(supports.begin(), supports.end(), [&](int s) {
        const double r = ZVModellerFaceAnalysis::ConstantFaceRadius(body, s);
        return r > 0.0 && r < r0 - ZVModellerFaceAnalysis::kChainTolerance;
    });
    // All four conditions must hold. One picked face out of a chain of three has keys.size() 1 but
    // chain.size() 3, so it takes the chain route.
    const bool simple = keys.size() == 1 && chain.size() == 1 && supports.size() == 2 && !smallerRunsIn;
    const int rc = solid->ChangeBody(
        [&keys, radius, simple](const ZVModellerShape& b) {
            return simple ? ZVModellerSolidOps::ReBlend(b, keys.front(), radius)
                          : ZVModellerSolidOps::ReBlendChain(b, keys, radius);
        },
        "ReBlend");
    if (rc != 0) reason = "the blends could not be made again";
    return rc == 0 ? 0 : 29;
}

int ZVLocalOps::Prune(const std::vector<ZVSolidFace*>& faces, std::string& reason, ZVEntity** made) {
    // Cleared first, so that every failure below leaves the caller with null rather than an old
    // pointer.
    if (made) *made = nullptr;
    ZVSolid* solid = faces.empty() || !faces.front() ? nullptr : faces.front()->GetSolid();
    if (!solid) {
        reason = "no face of a solid to prune";
        return 29;
    }
    std::vector<int> keys;
    for (const ZVSolidFace* f : faces) {
        if (!f || f->GetSolid() != solid) {
            reason = "the faces belong to more than one solid";
            return 29;
        }
        keys.push_back(f->GetKey());
    }
    ZVPartDoc* doc = solid->GetDocument();
    const ZVModellerShape body = solid->GetBody(true);
    if (!doc || body.IsNull()) {
        reason = "the solid cannot be loaded";
        return 29;
    }
    if (!ZVModellerSolidOps::InOneShell(body, keys)) {
        reason = "the faces belong to more than one shell";
        return 29;
    }
    // The feature is built before the solids state is opened, so a failure of the modeller leaves
    // no state to abort.
    const ZVModellerResult<ZVModellerShape> feature = ZVModellerSolidOps::PruneFeature(body, keys);
    if (!feature) {
        // An interruption is the user's own doing, so it is given only as a reason; other failures
        // are also reported through ErrorMessage.
        if (feature.outcome().ErrorNumber() == ZVModellerOutcome::kInterrupted) {
            reason = "the user stopped the operation";
            return 29;
        }
        ErrorMessage(feature.outcome(), nullptr, doc);
        reason = "the faces bound no feature that can be cut out";
        return 29;
    }
    // The new solid comes in a state of its own name, one undo step.
    if (doc->BeginSolidsState() != 0) {
        reason = "the part's solids are busy";
        return 29;
    }
    // The state is open from here on, so a failed insertion has to abort it before returning.
    ZVSolid* pruned = doc->InsertBody(*feature, {}, false);
    if (!pruned) {
        (void)doc->AbortSolidsState();
        reason = "the feature could not be added as a solid";
        return 29;
    }
    (void)doc->EndSolidsState("Prune", true);
    // Handed out only once the state has ended, so the caller gets a solid that is part of the
    // finished step.
    if (made) *made = pruned;
    return 0;
}

// Value 2.5 with faces 12 and 15 gives LOCALOP "ShellDemo", 2.5, 12, 15 followed by a blank line.
// A null face is written as 0. Replay relies on this order of name, value and faces.
std::string ZVLocalOps::Statement(const std::string& name, double value,
                                  const std::vector<const ZVEntity*>& faces) {
    std::string line = "LOCALOP \"" + name + "\", " + zv::FormatShortest(value);
    for (const ZVEntity* f : faces) line += ", " + std::to_string(f ? f->GetID() : 0);
    return line + "\n\n";
}

// Each pass of the loop starts at the face prompt, which is how backing up from the value prompt
// returns there. Other events end the function and are returned as they are.
int ZVLocalOps::HoleDemo() {
    ZVPartDoc* doc = GetActivePartDoc();
    if (!doc) return EvNotActive;
    for (;;) {
        ZVModellerShape picked;
        zv_ptr<ZVEntity> entity;
        const Events at =
            SelectOneEntity(doc, "Select a Holes Face", ZVSolidPick::FACE_TYPE, picked, entity, 0, true);
        if (at != EvNone) return at;
        auto* face = ZVSolidFace::downcast(entity.get());
        // A pick that is no face of a solid is dropped and the prompt comes again.
        if (!face || !face->GetSolid()) continue;
        // The variable first holds the radius offered to the user, and after the prompt the one to
        // apply.
        double radius = HoleRadius(*face);
        const Events given =
            ZVPrompts::GetInput("Enter the new radius", radius, nullptr, kValueButtons, nullptr, 1);
        if (given == EvBackup) continue;
        if (given != EvNone) return given;
        std::string reason;
        if (Hole(*face, radius, reason) != 0) return 0;  // the modeller's report has been shown
        if (ZVWinApp::IsRecording()) (void)ZVWinApp::MacroWrite(Statement("HoleDemo", radius, {face}));
        return 0;
    }
}

namespace {

// The face entities of the general selection, all of one solid; 0, or the event that ended it.
// The selection records no GENSEL lines: the function's LOCALOP line names the faces, and a replay
// must not stop to ask for them.
Events PickFaces(ZVPartDoc* doc, const char* prompt, std::vector<ZVSolidFace*>& faces) {
    // Callers get an empty list, not an earlier selection, when an event ends the picking.
    faces.clear();
    ZVModellerEntityList shapes;
    smart_ptr_set<ZVEntity> picked;
    // The guard works by its lifetime, so it must be declared before the selection and stay in
    // scope until that is over.
    const zv_gensel::RecordingOff unrecorded;
    const Events at = SelectManyEntities(doc, prompt, ZVSolidPick::FACE_TYPE, shapes, picked, 0, true);
    if (at != EvNone) return at;
    // Entities that are no face of a solid are skipped without a message, so the list can be empty
    // even with EvNone. Solids are not compared here; the workers do that.
    for (auto it = picked.begin(); it.valid(); ++it)
        if (auto* face = ZVSolidFace::downcast(dynamic_cast<ZVEntity*>(*it)); face && face->GetSolid())
            faces.push_back(face);
    return EvNone;
}

// Statement takes pointers to const entities, and a vector of face pointers does not convert to
// that by itself. The order is kept, so the first face is also the first in the recorded line.
std::vector<const ZVEntity*> Named(const std::vector<ZVSolidFace*>& faces) {
    return std::vector<const ZVEntity*>(faces.begin(), faces.end());
}

}  // namespace

int ZVLocalOps::ShellDemo() {
    ZVPartDoc* doc = GetActivePartDoc();
    if (!doc) return EvNotActive;
    for (;;) {
        std::vector<ZVSolidFace*> open;
        if (const Events at = PickFaces(doc, "Select the open faces", open); at != EvNone) return at;
        // Nothing usable was picked, so the prompt comes again; this also guarantees that front()
        // below has an element.
        if (open.empty()) continue;
        // The thickness offered: the wall's as it is, measured from the inner faces.
        const ZVSolid* solid = open.front()->GetSolid();
        std::vector<int> keys;
        for (const ZVSolidFace* f : open) keys.push_back(f->GetKey());
        double thickness = ZVModellerSolidOps::WallThickness(solid->GetBody(true), keys);
        const Events given =
            ZVPrompts::GetInput("Enter the new thickness", thickness, nullptr, kValueButtons, nullptr, 1);
        if (given == EvBackup) continue;
        if (given != EvNone) return given;
        std::string reason;
        // Refusals are shown in a message box, and 0 is returned because no event ended the
        // function.
        if (Shell(open, thickness, reason) != 0) {
            (void)ZVWinApp::DoMessageBox(reason, ZVMB::OK | ZVMB::IconInformation);
            return 0;
        }
        if (ZVWinApp::IsRecording())
            (void)ZVWinApp::MacroWrite(Statement("ShellDemo", thickness, Named(open)));
        return 0;
    }
}

int ZVLocalOps::ReBlendDemo() {
    ZVPartDoc* doc = GetActivePartDoc();
    if (!doc) return EvNotActive;
    for (;;) {
        std::vector<ZVSolidFace*> faces;
        if (const Events at = PickFaces(doc, "Select faces to reblend", faces); at != EvNone) return at;
        if (faces.empty()) continue;
        // The whole chain of the first face is re-blended: its faces join the selection.
        const ZVSolid* solid = faces.front()->GetSolid();
        const ZVModellerShape body = solid->GetBody(true);
        std::vector<int> chain;
        (void)ZVModellerFaceAnalysis::SameRadiusChain(body, faces.front()->GetKey(), chain);
        // If the chain is 7, 8, 9 and the user picked 7, faces 8 and 9 are added and 7 is found
        // and skipped. Adding at the end keeps the picked face first, where ReBlend looks for its
        // chain. The recorded line names the added faces as well.
        for (int key : chain)
            if (ZVSolidFace* f = solid->GetFaceEntity(key);
                f && std::find(faces.begin(), faces.end(), f) == faces.end())
                faces.push_back(f);
        // The fallback is 0, unlike the 1 that HoleRadius uses, so a face without a radius offers
        // no made-up blend size.
        double radius = ZVModellerFaceAnalysis::MiddleRadius(body, faces.front()->GetKey(), 0.0);
        const Events given =
            ZVPrompts::GetInput("Enter the new radius", radius, nullptr, kValueButtons, nullptr, 1);
        if (given == EvBackup) continue;
        if (given != EvNone) return given;
        std::string reason;
        if (ReBlend(faces, radius, reason) != 0) {
            (void)ZVWinApp::DoMessageBox(reason, ZVMB::OK | ZVMB::IconInformation);
            return 0;
        }
        if (ZVWinApp::IsRecording())
            (void)ZVWinApp::MacroWrite(Statement("ReBlendDemo", radius, Named(faces)));
        return 0;
    }
}

// There is no value prompt to back up from, hence no loop. An empty selection goes on to Prune,
// which refuses it.
int ZVLocalOps::PruneDemo() {
    ZVPartDoc* doc = GetActivePartDoc();
    if (!doc) return EvNotActive;
    std::vector<ZVSolidFace*> faces;
    if (const Events at = PickFaces(doc, "Select Faces to Prune", faces); at != EvNone) return at;
    std::string reason;
    if (Prune(faces, reason) != 0) return 0;  // faces of two solids, or none: nothing to do
    // The 0 only fills the value's position in the line; Replay does not pass it on to Prune.
    if (ZVWinApp::IsRecording()) (void)ZVWinApp::MacroWrite(Statement("PruneDemo", 0, Named(faces)));
    return 0;
}

// Only posts the command and returns 0, with or without a main frame. It changes no solid itself
// and so records nothing here.
int ZVLocalOps::PatternDemo() {
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) frame->PostCommand(kPatternCommand);
    return 0;
}
