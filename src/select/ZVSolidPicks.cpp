// The solid picks: masks and exclusions made from a modeller type, the entity prompt and the general
// selection over them, and the face questions answered by the modeller.
#include "select/ZVSolidPicks.h"

#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVMask.h"
#include "core/ZVModellerTolerance.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/detail/ZVModellerReport.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "select/ZVPick.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ZVSolidPick;

// These are the program's mask types, numbered apart from the filters in the header. FillMask maps
// one to the other, so EDGE_TYPE, which is 3, becomes mask type 42. A filter value must not be
// given to the mask directly.
constexpr int kClosedSolidMask = 32;
constexpr int kSolidEdgeMask = 42;
constexpr int kSolidFaceMask = 43;
constexpr int kOpenBodyMask = 52;

// Gives a bare event number the Events type, with no check of its range. It is used for 29, the
// answer when there is no document or when a planar pick is refused.
Events AsEvent(int code) {
    return static_cast<Events>(code);
}

void Tell(unsigned textId, unsigned icon) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | icon, textId);
}

// The modeller's failure, shown with the operation's name.
void Report(const ZVModellerOutcome& outcome, const char* operation, const ZVPartDoc* doc) {
    // `operation` may be null. Of the calls below, only the one in
    // SelectPlanarSolidFaceAndGetMatrix names an operation.
    ErrorMessage(outcome, operation, doc);
}

// The mask of a filter (set on `mask`, which the pick holds for its length) and the flags it adds
// to the caller's. The filter is the command's, not the user's choice: it is kept out of a
// recording, where a replay would be left with the mask narrowed to it.
unsigned long FillMask(ZVMask& mask, int filter) {
    const auto types = [&](std::vector<ZVMaskTypes> list) { (void)mask.SetEntitiesQuietly(list); };
    switch (filter) {
        case BODY_TYPE:
            types({ZVMaskTypes(kClosedSolidMask)});
            // The three body cases add kOwner because ModellerEntityOf gives a body only for the
            // solid itself. If a face came back from the pick, the caller would be handed a face.
            return ZVSel::kNoReferences | ZVSel::kOwner;
        case kOpenBody:
            types({ZVMaskTypes(kOpenBodyMask)});
            return ZVSel::kNoReferences | ZVSel::kOwner;
        case kAnyBody:
            types({ZVMaskTypes(kClosedSolidMask), ZVMaskTypes(kOpenBodyMask)});
            return ZVSel::kNoReferences | ZVSel::kOwner;
        case FACE_TYPE:
            types({ZVMaskTypes(kSolidFaceMask)});
            return ZVSel::kNoReferences;
        case EDGE_TYPE:
            types({ZVMaskTypes(kSolidEdgeMask)});
            // The mask puts the switch back when it ends.
            g_bSelectingEdges = true;
            return ZVSel::kNoReferences;
        // An unknown filter is not refused: the mask stays as its constructor left it, and the
        // pick goes ahead with that.
        default:
            return ZVSel::kNoReferences;
    }
}

// The body filters are 1, 32000 and 32001, so they are compared one by one and not as a range.
bool IsBodyFilter(int filter) {
    return filter == BODY_TYPE || filter == kOpenBody || filter == kAnyBody;
}

// Every solid of the document, in the order of their IDs.
std::vector<ZVSolid*> AllSolids(const ZVPartDoc& doc) {
    // The pointers are raw, so the list is good only while none of its solids is deleted. A
    // document without a database gives an empty list, which makes the callers' loops do nothing.
    std::vector<ZVSolid*> solids;
    const ZVDatabase* db = doc.GetDatabase();
    if (!db) return solids;
    for (ZVEntity* e = db->GetNextEntity(nullptr); e; e = db->GetNextEntity(e))
        if (ZVSolid* solid = ZVSolid::downcast(e)) solids.push_back(solid);
    return solids;
}

// The solid a picked entity belongs to: itself, or its parent.
ZVSolid* OwningSolid(ZVEntity* e) {
    if (!e) return nullptr;
    if (ZVSolid* solid = ZVSolid::downcast(e)) return solid;
    // Only one level up is tried. An entity whose solid lies further up gives null, and the picks
    // then mark nothing dirty.
    return ZVSolid::downcast(e->Parent());
}

// The program entity that shows a modeller entity, found through the solid whose body holds it;
// null when no solid does.
ZVEntity* ProgramEntityOf(const std::vector<ZVSolid*>& solids, const ZVModellerShape& entity) {
    // The solids are asked in turn and the first that knows the entity wins. The cost grows with
    // the length of the list, so a caller that already knows the solid passes a list of just that
    // one, as SetKind does.
    for (ZVSolid* solid : solids) {
        switch (entity.GetKind()) {
            case ZVModellerShape::Kind::kFace:
                if (ZVSolidFace* face = solid->GetSolidFace(entity)) return face;
                break;
            case ZVModellerShape::Kind::kEdge:
                if (ZVEntity* curve = solid->GetEntity(entity)) return curve;
                break;
            default:
                // The null test comes first so that a solid without a body is never compared, and
                // so never matched.
                if (!solid->GetBody().IsNull() && ZVModellerEntityList::SameEntity(solid->GetBody(), entity))
                    return solid;
                break;
        }
    }
    return nullptr;
}

// The entities of the filter's kind in a solid's body: its edges, its faces, or the body itself.
ZVModellerEntityList KindEntities(const ZVSolid& solid, int filter) {
    const ZVModellerShape& body = solid.GetBody();
    if (body.IsNull()) return {};
    if (filter == EDGE_TYPE || filter == FACE_TYPE) {
        const ZVModellerResult<ZVModellerEntityList> listed =
            filter == EDGE_TYPE ? ZVModellerFaces::Edges(body) : ZVModellerFaces::Faces(body);
        // A failure is shown once for this solid and then counts as an empty list, so the callers'
        // loops pass over it and go on to the next solid.
        if (!listed) {
            Report(listed.outcome(), nullptr, solid.GetDocument());
            return {};
        }
        return *listed;
    }
    // The body goes into a list of one so that callers can loop over bodies, faces and edges
    // alike. Open and closed bodies are not told apart here; that is left to the mask.
    ZVModellerEntityList own;
    own.Add(body);
    return own;
}

zv_ptr<ZVEntity> Handle(ZVEntity* e) {
    return zv_ptr<ZVEntity>(e, 2);
}

// What the entity prompt may not take: with a `from` list everything of the filter's kind that is
// not listed, with an `except` list the listed entities.
zv_ptr_set<ZVEntity> Exclusions(const ZVPartDoc& doc, int filter, const ZVModellerEntityList* except,
                                const ZVModellerEntityList* from) {
    // `from` wins when both lists are given. For a single solid with six faces and a `from` list
    // of two, the other four are excluded. An empty `from` list is not the same as a null one:
    // empty excludes every entity of the kind that has a program entity, null excludes nothing.
    zv_ptr_set<ZVEntity> excluded;
    const std::vector<ZVSolid*> solids = AllSolids(doc);
    if (from) {
        for (ZVSolid* solid : solids)
            for (const ZVModellerShape& entity : KindEntities(*solid, filter))
                if (!from->Contains(entity))
                    if (ZVEntity* e = ProgramEntityOf(solids, entity)) excluded.insert(Handle(e));
    } else if (except) {
        for (const ZVModellerShape& entity : *except)
            if (ZVEntity* e = ProgramEntityOf(solids, entity)) excluded.insert(Handle(e));
    }
    return excluded;
}

Events PickOne(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out,
               const ZVModellerEntityList* except, const ZVModellerEntityList* from, zv_ptr<ZVEntity>* picked,
               ZVCoord* point, unsigned long flags, bool modify) {
    if (!doc) return AsEvent(29);
    // The mask has to stay alive until the prompt has returned, so it is a local of the whole
    // function and FillMask only fills it in.
    ZVSystemMask mask;
    flags |= FillMask(mask, filter);
    if (doc->InLayoutMode()) modify = false;
    zv_ptr_set<ZVEntity> excluded = Exclusions(*doc, filter, except, from);

    zv_ptr<ZVEntity> entity;
    ZVDrawInst* inst = nullptr;
    ZVCoord pick;
    // The pick point is asked for only when the caller wants it, and an empty exclusion set is
    // passed as null. `excluded` is handed over by address and must outlive the call.
    const Events e =
        doc->GetOneEntity(prompt, entity, inst, flags, nullptr, nullptr, nullptr, point ? &pick : nullptr,
                          nullptr, nullptr, nullptr, excluded.empty() ? nullptr : &excluded);
    if (e != EvNone) return e;

    ZVEntity* taken = entity.get();
    const ZVModellerShape modeller = ModellerEntityOf(taken);
    // This can happen when, for example, the picked solid has a null body. The caller's outputs
    // have not been touched up to here.
    if (modeller.IsNull()) {
        Tell(4973, ZVMB::IconError);
        return EvEscape;
    }
    // Outputs are written only from this point on, after the last return that reports a failure.
    out = modeller;
    if (modify)
        if (ZVSolid* solid = OwningSolid(taken)) solid->SetDirty(true);
    if (picked) *picked = entity;
    if (point) {
        *point = pick;
        // An edge keeps the point the prompt gave. For a face or a body the point is moved along
        // the view until it lies on the surface.
        if (filter == FACE_TYPE || IsBodyFilter(filter)) {
            // Only receives the view direction that GetCoordOnBody works out; the caller of the
            // pick never sees it.
            ZVCoord direction;
            (void)GetCoordOnBody(modeller, *point, direction, true);
        }
    }
    return EvNone;
}

// Makes the solids' entities of the filter's kind unselectable (outside a `from` list, or those of
// an `except` list) for the length of a general selection, and selectable again afterwards.
class SelectabilityScope {
public:
    // The list of solids is taken once here and used again by the destructor, so the solids must
    // outlive the scope.
    SelectabilityScope(const ZVPartDoc& doc, int filter, const ZVModellerEntityList* except,
                       const ZVModellerEntityList* from)
        : filter_(filter), solids_(AllSolids(doc)), from_(from != nullptr) {
        if (from) {
            // Everything of the kind is switched off before the listed entities are switched on.
            // In the other order the sweep would switch the listed ones off again. With six faces
            // and two listed, all six go off and then two come back.
            for (ZVSolid* solid : solids_) SetKind(*solid, false);
            for (const ZVModellerShape& entity : *from)
                if (ZVEntity* e = ProgramEntityOf(solids_, entity)) e->SetSelectability(true);
        } else if (except) {
            for (const ZVModellerShape& entity : *except)
                if (ZVEntity* e = ProgramEntityOf(solids_, entity)) {
                    // Only entities changed here are remembered, so the destructor has nothing to
                    // search for in the `except` case.
                    e->SetSelectability(false);
                    excepted_.push_back(Handle(e));
                }
        }
    }
    // Being a destructor, this covers every way out of PickMany, including a cancelled prompt and
    // a failed lookup. With a `from` list the whole kind is switched on again, which takes in the
    // listed entities as well; `excepted_` is empty in that case.
    ~SelectabilityScope() {
        if (from_)
            for (ZVSolid* solid : solids_) SetKind(*solid, true);
        // The handle is resolved first because an entity may have gone away during the selection.
        for (const zv_ptr<ZVEntity>& e : excepted_)
            if (ZVEntity* live = e.get()) live->SetSelectability(true);
    }
    // A copy would run the destructor a second time and could end the restriction while the
    // selection is still open.
    SelectabilityScope(const SelectabilityScope&) = delete;
    SelectabilityScope& operator=(const SelectabilityScope&) = delete;

private:
    // Faces and edges are switched one at a time through their program entities, looked up in this
    // solid alone. For the body filters the solid itself is switched.
    void SetKind(ZVSolid& solid, bool selectable) const {
        if (filter_ == FACE_TYPE || filter_ == EDGE_TYPE) {
            for (const ZVModellerShape& entity : KindEntities(solid, filter_))
                if (ZVEntity* e = ProgramEntityOf({&solid}, entity)) e->SetSelectability(selectable);
        } else {
            solid.SetSelectability(selectable);
        }
    }

    int filter_;
    std::vector<ZVSolid*> solids_;
    // Only the fact that a list was given is kept. The destructor switches whole solids, so it
    // does not need the list itself.
    bool from_;
    std::vector<zv_ptr<ZVEntity>> excepted_;
};

// Shows the entities set aside (in the selected colour) while a message is read.
void ShowSetAside(zv_ptr_set<ZVEntity>& aside, unsigned textId, unsigned icon) {
    // The highlight lasts exactly as long as the message box, and the matching call below must use
    // the same arguments to take it off again.
    HighlightEntities(aside, true, false, true);
    // Text ID 0 means that there is no text of its own for the case. PickMany passes it for the
    // body filters, as it has IDs only for edges and faces.
    if (textId != 0)
        Tell(textId, icon);
    else
        (void)ZVWinApp::DoMessageBox(std::string(), ZVMB::OK | icon);
    UnhighlightEntities(aside, true, false, true);
}

Events PickMany(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerEntityList& out,
                const ZVModellerEntityList* except, const ZVModellerEntityList* from,
                smart_ptr_set<ZVEntity>* picked, unsigned long flags, bool modify) {
    if (!doc) return AsEvent(29);
    ZVSystemMask mask;
    flags |= FillMask(mask, filter);
    if (doc->InLayoutMode()) modify = false;
    // The general selection is not given an exclusion set as the entity prompt is, so the limits
    // are put on the entities themselves. Like the mask, the scope stands outside the loop and
    // holds through repeated prompts.
    const SelectabilityScope selectability(*doc, filter, except, from);

    // Prompts again until at least one entity is taken or the selection ends with another event. A
    // repeated round has added nothing to `out`, because an entity goes into `out` and `remaining`
    // together.
    for (;;) {
        zv_ptr_set<ZVEntity> selection;
        const Events e = doc->GenSel(prompt, selection, flags);
        if (e != EvNone) return e;

        zv_ptr_set<ZVEntity> aside, remaining;
        for (auto it = selection.begin(); it.valid(); ++it) {
            ZVEntity* entity = zv_ptr_set<ZVEntity>::element(it);
            if (!entity) continue;
            // This test comes before the dirty mark and the modeller lookup, so an entity set
            // aside neither marks a solid nor ends the pick with message 4974.
            if (entity->IsVelmoraEntity()) {
                aside.insert(*it);
                continue;
            }
            if (modify)
                if (ZVSolid* solid = OwningSolid(entity)) solid->SetDirty(true);
            const ZVModellerShape modeller = ModellerEntityOf(entity);
            if (modeller.IsNull()) {
                Tell(4974, ZVMB::IconError);
                // This also removes what the caller had in `out` before the call.
                out.Clear();
                return EvEscape;
            }
            out.Add(modeller);
            remaining.insert(*it);
        }
        // `picked` is replaced while `out` is added to. It is also emptied in a round that took
        // nothing.
        if (picked) {
            picked->clear();
            for (auto it = remaining.begin(); it.valid(); ++it)
                if (ZVEntity* entity = zv_ptr_set<ZVEntity>::element(it)) picked->insert(entity);
        }
        // Two faces taken and one entity set aside give warning 4953 and return the two faces. One
        // entity set aside and nothing taken gives error 4956 and a new prompt. An empty selection
        // gives error 3583 and a new prompt.
        if (!remaining.empty()) {
            if (!aside.empty())
                ShowSetAside(aside,
                             filter == EDGE_TYPE   ? 4954
                             : filter == FACE_TYPE ? 4953
                                                   : 0,
                             ZVMB::IconWarning);
            return EvNone;
        }
        if (!aside.empty())
            ShowSetAside(aside, filter == EDGE_TYPE ? 4955 : filter == FACE_TYPE ? 4956 : 0, ZVMB::IconError);
        else
            Tell(3583, ZVMB::IconError);
    }
}

// The faces of a list as the solid's face entities, in the list's order (faces without one are
// skipped, and `skip` never joins).
void InsertFaces(const ZVSolid& solid, const ZVModellerEntityList& faces, smart_ptr_set<ZVSolidFace>& out,
                 const ZVSolidFace* skip = nullptr) {
    for (const ZVModellerShape& face : faces)
        if (ZVSolidFace* f = solid.GetSolidFace(face); f && f != skip) out.insert(f);
}

// Holds the switch that lets only planar faces be picked.
class PlanarFacesOnly {
public:
    // The switch is global, so its former value is kept and put back. If it was already on, it
    // stays on after this object ends, which lets holders be nested.
    PlanarFacesOnly() : former_(g_bSelectingPlanarFaces) { g_bSelectingPlanarFaces = true; }
    ~PlanarFacesOnly() { g_bSelectingPlanarFaces = former_; }
    // A copy would write the former value back when it ended, possibly while the first holder
    // still needs the switch on.
    PlanarFacesOnly(const PlanarFacesOnly&) = delete;
    PlanarFacesOnly& operator=(const PlanarFacesOnly&) = delete;

private:
    bool former_;
};

}  // namespace

ZVModellerShape ModellerEntityOf(const ZVEntity* entity) {
    if (!entity) return {};
    if (const ZVSolid* solid = ZVSolid::downcast(entity)) return solid->GetBody();
    if (const ZVSolidFace* face = ZVSolidFace::downcast(entity)) return face->GetFace();
    // An edge has no program class of its own to test for: it is an ordinary curve that counts as
    // an edge only because its parent solid knows it. A curve the solid does not know falls
    // through to the null result.
    if (const ZVSolid* solid = ZVSolid::downcast(entity->Parent()))
        if (const ZVModellerShape* edge = solid->GetEdge(entity)) return *edge;
    return {};
}

// The single picks differ only in which of PickOne's optional pointers they fill: `except`,
// `from`, `picked` and `point`, in that order. Null means no limit, or a result that is not
// wanted.
Events SelectOneEntity(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out,
                       unsigned long flags, bool modify) {
    return PickOne(doc, prompt, filter, out, nullptr, nullptr, nullptr, nullptr, flags, modify);
}

Events SelectOneEntity(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out,
                       zv_ptr<ZVEntity>& picked, unsigned long flags, bool modify) {
    return PickOne(doc, prompt, filter, out, nullptr, nullptr, &picked, nullptr, flags, modify);
}

// `point` may be null, and the call then works like the first overload.
Events SelectOneEntity(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out, ZVCoord* point,
                       unsigned long flags, bool modify) {
    return PickOne(doc, prompt, filter, out, nullptr, nullptr, nullptr, point, flags, modify);
}

// An empty `except` list limits nothing.
Events SelectOneEntityExcept(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out,
                             const ZVModellerEntityList& except, unsigned long flags, bool modify) {
    return PickOne(doc, prompt, filter, out, &except, nullptr, nullptr, nullptr, flags, modify);
}

Events SelectOneEntityExcept(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out,
                             const ZVModellerEntityList& except, zv_ptr<ZVEntity>& picked,
                             unsigned long flags, bool modify) {
    return PickOne(doc, prompt, filter, out, &except, nullptr, &picked, nullptr, flags, modify);
}

// The list is passed as a non-null pointer even when it is empty, so an empty `from` list is a
// real limit and does not mean "no limit".
Events SelectOneEntityFrom(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out,
                           const ZVModellerEntityList& from, unsigned long flags, bool modify) {
    return PickOne(doc, prompt, filter, out, nullptr, &from, nullptr, nullptr, flags, modify);
}

Events SelectOneEntityFrom(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerShape& out,
                           const ZVModellerEntityList& from, zv_ptr<ZVEntity>& picked, unsigned long flags,
                           bool modify) {
    return PickOne(doc, prompt, filter, out, nullptr, &from, &picked, nullptr, flags, modify);
}

// The multiple picks forward to PickMany in the same way, in the order `except`, `from`, `picked`.
// `out` is not emptied first, so a caller that wants only this selection must pass an empty list.
Events SelectManyEntities(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerEntityList& out,
                          unsigned long flags, bool modify) {
    return PickMany(doc, prompt, filter, out, nullptr, nullptr, nullptr, flags, modify);
}

Events SelectManyEntities(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerEntityList& out,
                          smart_ptr_set<ZVEntity>& picked, unsigned long flags, bool modify) {
    return PickMany(doc, prompt, filter, out, nullptr, nullptr, &picked, flags, modify);
}

Events SelectManyEntitiesExcept(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerEntityList& out,
                                const ZVModellerEntityList& except, unsigned long flags, bool modify) {
    return PickMany(doc, prompt, filter, out, &except, nullptr, nullptr, flags, modify);
}

Events SelectManyEntitiesExcept(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerEntityList& out,
                                const ZVModellerEntityList& except, smart_ptr_set<ZVEntity>& picked,
                                unsigned long flags, bool modify) {
    return PickMany(doc, prompt, filter, out, &except, nullptr, &picked, flags, modify);
}

Events SelectManyEntitiesFrom(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerEntityList& out,
                              const ZVModellerEntityList& from, unsigned long flags, bool modify) {
    return PickMany(doc, prompt, filter, out, nullptr, &from, nullptr, flags, modify);
}

Events SelectManyEntitiesFrom(ZVPartDoc* doc, const char* prompt, int filter, ZVModellerEntityList& out,
                              const ZVModellerEntityList& from, smart_ptr_set<ZVEntity>& picked,
                              unsigned long flags, bool modify) {
    return PickMany(doc, prompt, filter, out, nullptr, &from, &picked, flags, modify);
}

Events GetCoordOnBody(const ZVModellerShape& entity, ZVCoord& point, ZVCoord& direction, bool useView) {
    if (useView) {
        const ZVPartDoc* doc = GetActivePartDoc();
        // Without an active document or view the caller's `direction` is used as it came in, even
        // with `useView`.
        if (const ZVPartView* view = doc ? doc->GetPartView(-1) : nullptr) {
            ZVMatrix display;
            view->GetDisplayMatrix(display);
            double m[4][4];
            display.GetValues(m);
            // The third row of the display matrix is the view's Z axis, and its negative points
            // into the screen. An identity matrix gives (0, 0, -1).
            direction = ZVCoord(-m[2][0], -m[2][1], -m[2][2]);
        }
    }
    // For point (300, 400, 0) the magnitude is 500, so r is 1000, and with direction (0, 0, -1)
    // the ray starts at (300, 400, 2000). A point 5000 from the origin starts 10000 back. The
    // direction must have unit length for these distances to hold.
    const double r = std::max(1000.0, point.Magnitude());
    const ZVCoord start = point - direction * (2.0 * r);
    const ZVModellerResult<std::optional<double>> hit =
        ZVModellerFaces::RayTest(entity, start, direction, ZVModellerTolerance::SPAresabs() * 1000.0);
    // The result has two layers: the outer one tells whether the modeller worked, the inner one
    // whether the ray hit. Only a failure is reported; a miss is silent.
    if (!hit) {
        Report(hit.outcome(), nullptr, GetActivePartDoc());
        return EvNone;
    }
    // The hit is measured along the ray from `start`, not from the old point. With the start at
    // (300, 400, 2000) and a hit at 1950, the point becomes (300, 400, 50).
    if (hit->has_value()) point = start + direction * **hit;
    return EvNone;
}

bool PickSolidFaces(ZVSolid* solid, ZVPartView* view, const ZVCoord& point, smart_ptr_set<ZVSolidFace>& out) {
    if (!solid || !view) return false;
    ZVMatrix display;
    view->GetDisplayMatrix(display);
    // Into the screen in display terms, then turned by the display matrix. It goes through
    // VectorMultiply because a direction must not pick up the matrix's translation.
    ZVCoord direction(0, 0, -1);
    display.VectorMultiply(direction);
    // From well in front of everything near the point, into the screen.
    ZVCoord start = point;
    // The point is taken into display terms, where only its depth is replaced, and then brought
    // back. Keeping x and y makes the ray pass through the same spot on the screen.
    display.Divide(start);
    start = ZVCoord(start.x(), start.y(), ZVModellerTolerance::SPAresabs() / ZVModellerTolerance::SPAresnor);
    display.Multiply(start);
    ZVPartDoc* doc = solid->GetDocument();
    // Start and direction must be converted together, or the ray would mix two coordinate spaces.
    // Without a document both stay as they are.
    if (doc) {
        doc->DisplayToActive(start);
        doc->VectorDisplayToActive(direction);
    }
    const ZVModellerResult<ZVModellerEntityList> faces =
        ZVModellerFaces::RayFaces(solid->GetBody(), start, direction, 0.001);
    if (!faces) {
        Report(faces.outcome(), nullptr, doc);
        return false;
    }
    // This test comes before the clearing, so a ray that hits nothing leaves the caller's set
    // alone.
    if (faces->IsEmpty()) return false;
    out.clear();
    InsertFaces(*solid, *faces, out);
    // Faces without a program face are skipped, so the set can still be empty after a hit.
    return !out.empty();
}

bool GetEdgeFaces(ZVEntity* edgeCurve, smart_ptr_set<ZVSolidFace>& out) {
    // Each step allows for null from the one before, so a null curve, a curve without a solid and
    // a curve that is no edge all end at the same test below.
    const ZVSolid* solid = edgeCurve ? ZVSolid::downcast(edgeCurve->Parent()) : nullptr;
    const ZVModellerShape* edge = solid ? solid->GetEdge(edgeCurve) : nullptr;
    if (!edge || edge->IsNull()) return false;
    const ZVModellerResult<ZVModellerEntityList> faces = ZVModellerFaces::EdgeFaces(solid->GetBody(), *edge);
    if (!faces) {
        Report(faces.outcome(), nullptr, solid->GetDocument());
        return false;
    }
    if (faces->IsEmpty()) return false;
    out.clear();
    InsertFaces(*solid, *faces, out);
    return !out.empty();
}

bool GetNeighborFaces(ZVSolidFace* face, smart_ptr_set<ZVSolidFace>& out) {
    const ZVSolid* solid = face ? face->GetSolid() : nullptr;
    // A null `face` gives a null `solid`, and the short circuit then keeps `face` from being used.
    if (!solid || face->GetFace().IsNull()) return false;
    const ZVModellerResult<ZVModellerEntityList> faces =
        ZVModellerFaces::NeighborFaces(solid->GetBody(), face->GetFace());
    if (!faces) {
        Report(faces.outcome(), nullptr, solid->GetDocument());
        return false;
    }
    // There is no test for an empty list here as there is in the other two face questions, so a
    // face without neighbours empties `out`.
    out.clear();
    InsertFaces(*solid, *faces, out, face);
    return !out.empty();
}

ZVMatrix PlanarFaceWorldMatrix(const ZVModellerFaces::PlaneFrame& frame, const zv_ptr<ZVEntity>& picked) {
    const ZVCoord& x = frame.xAxis;
    const ZVCoord& n = frame.normal;
    const ZVCoord& c = frame.centroid;
    // The normal crossed with the x axis completes a right-handed frame: normal (0, 0, 1) and x
    // (1, 0, 0) give y (0, 1, 0).
    const ZVCoord y = n.Cross(x);
    // The axes are rows and the origin is the last row. With the axes above and centroid (5, 0,
    // 2), the point (1, 0, 0) of the plane goes to (6, 0, 2).
    const double rows[4][4] = {{x.x(), x.y(), x.z(), 0},
                               {y.x(), y.y(), y.z(), 0},
                               {n.x(), n.y(), n.z(), 0},
                               {c.x(), c.y(), c.z(), 1}};
    ZVMatrix plane(rows);
    ZVMatrix world;
    (void)ZVMathEntity::BuildWorldMatrix(picked, nullptr, world);
    // The order matters: the plane's frame comes first and the entity's placement is applied after
    // it.
    plane *= world;
    return plane;
}

Events SelectPlanarSolidFaceAndGetMatrix(ZVPartDoc& doc, ZVMatrix& matrix) {
    ZVSystemMask mask;
    (void)mask.SetEntitiesQuietly({ZVMaskTypes(kSolidFaceMask)});
    // Must be in place before the prompt. It ends with the function, so the switch is put back on
    // every return.
    const PlanarFacesOnly planarOnly;

    zv_ptr<ZVEntity> picked;
    ZVDrawInst* inst = nullptr;
    const std::string prompt = ZVWinApp::LoadString(10749);
    const Events e = doc.GetOneEntity(prompt.c_str(), picked, inst, 0);
    // These events are passed on without a message. The test relies on their order in the
    // enumeration; any other event except EvNone is refused with message 3568.
    if (e >= EvBackup && e <= EvDeactivate) return e;
    const auto refuse = [] {
        Tell(3568, ZVMB::IconError);
        return AsEvent(29);
    };
    if (e != EvNone) return refuse();
    // The result is checked again even though the mask and the switch have narrowed the pick,
    // because the code below needs a modeller face.
    const ZVSolidFace* face = ZVSolidFace::downcast(picked.get());
    if (!face || face->GetFace().IsNull()) return refuse();

    const auto frame = ZVModellerFaces::PlanarFaceFrame(face->GetFace());
    if (!frame) {
        Report(frame.outcome(), ZVModellerOperation::kPlanarFaceProperties, &doc);
        return AsEvent(29);
    }
    // The modeller worked but found no plane for this face, which is treated as a wrong pick and
    // not as a modeller failure.
    if (!frame->has_value()) return refuse();
    matrix = PlanarFaceWorldMatrix(**frame, picked);
    return EvNone;
}
