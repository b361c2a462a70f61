// ZVSolid: transforms, copies, the move, and trimming and breaking by a plane.
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/ZVResultCode.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVEntityMoves.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/solids/ZVSolid.h"
#include "entities/solids/ZVSolidWatcher.h"
#include "modeller/display/ZVModellerMesh.h"
#include "modeller/ZVModellerPart.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

// While set, XForm only moves the solid's net matrix and opens no solids state; the body keeps its
// old placement until XForm runs with the flag clear.
bool ZVSolid::m_bXFormDontNoteState = false;

namespace {

using Affine = ZVModellerSolidOps::Affine;

// The transform kinds past a uniform scale, by their numbers.
enum : int { kNonUniform = 2, kProjection = 3, kMirror = 4 };

// These names close a solids state in EndSolidsState. CalcMatrix closes its state under the XForm
// name too, and both ways of trimming share TrimBreak.
constexpr const char* kXFormState = "XForm";
constexpr const char* kCopyState = "Copy";
constexpr const char* kTrimBreakState = "TrimBreak";
constexpr const char* kBoxMoveState = "BoxMove";
constexpr int kBackUp = 13;
constexpr unsigned kNoPolygonFace = 4534;

// The map a transform of `type` applies to the body's geometry where it lies: types 0 and 1 read
// the matrix whole, type 2 its 3x3 part and translation as they stand, type 4 the 3x3 part divided
// by element 15 and the translation as it stands. None for a refused type, values that are not
// finite, or a map that flattens.
std::optional<Affine> MapOf(const ZVMatrix& world, int type) {
    std::optional<Affine> map;
    // Type 3 matches neither branch, so the map stays empty and the test below refuses it.
    if (type == ZVS::Rigid || type == ZVS::Scale) {
        map = Affine::Of(world);
    } else if (type == kNonUniform || type == kMirror) {
        double v[16];
        world.GetValues(v);
        // A mirror matrix may carry its scale in element 15: with a diagonal of 2, 2, -2 and
        // element 15 equal to 2, the linear part becomes 1, 1, -1. A zero there cannot be divided
        // by and is refused.
        const double w = type == kMirror ? v[15] : 1.0;
        if (!std::isfinite(w) || w == 0.0) return std::nullopt;
        Affine a;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) a.linear[r][c] = v[4 * r + c] / w;
        a.translation = ZVCoord(v[12], v[13], v[14]);
        map = a;
    }
    if (!map || !map->IsFinite()) return std::nullopt;
    // The determinant is compared with the cube of the longest row, so the test does not depend on
    // scale. A uniform scale of 0.001 gives a determinant of 1e-9 against a limit of 1e-21 and
    // passes, while a map with a zero row gives 0 and fails. Writing the test as a negated
    // "greater than" also refuses a NaN.
    double size = 0.0;
    for (const auto& row : map->linear) size = std::max(size, std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]));
    if (!(std::abs(map->Determinant()) > 1e-12 * size * size * size)) return std::nullopt;
    return map;
}

// The body after the transform, and whether its geometry was built anew.
ZVModellerResult<ZVModellerChange> Transformed(const ZVModellerShape& body, const Affine& map, int type,
                                               bool& rebuilt) {
    rebuilt = true;
    if (type == ZVS::Rigid || type == ZVS::Scale) {
        // The decision rests on the placement the body would end with, not on the map alone. If
        // that is a proper rigid one, only the placement changes and the geometry is kept.
        // Otherwise control falls through to the warp, even for type 0.
        const Affine placement = ZVModellerSolidOps::Placement(body).Then(map);
        if (placement.IsProperRigid()) {
            rebuilt = false;
            auto placed = ZVModellerSolidOps::Place(body, placement);
            if (!placed) return placed.outcome();
            // The history says that nothing changed, which fits rebuilt being false: TakeBody then
            // leaves the face and edge tables as they are.
            return ZVModellerChange{*placed, ZVModellerHistory::Unchanged(body)};
        }
    }
    // The warp gets the map alone, not the combined placement, because the map applies to the body
    // where it lies.
    return ZVModellerSolidOps::Warp(body, map, type == kNonUniform ? ZVModellerOperation::kSpaceWarp
                                                                   : ZVModellerOperation::kChangeBodyTransform);
}

}  // namespace

// Makes the changed body the solid's own. Callers do this only after the operation has succeeded,
// and inside the open solids state if there is one, so a failed operation leaves the solid with
// its old body.
void ZVSolid::TakeBody(const ZVModellerChange& change, bool rebuilt) {
    // The tables follow the history while the old body is still there to compare with.
    if (rebuilt) RebindTables(change.history, change.body);
    // A serial of 0 means that no modeller part holds the body, and the solid then keeps it in
    // heldBody_. The same happens when the part has no entry for the serial.
    ZVModellerPart* part = serial_ != 0 ? GetModellerPart() : nullptr;
    if (const ZVModellerPart::Entry* entry = part ? part->Find(serial_) : nullptr) {
        // Attributes follow the history only when the geometry was rebuilt; a body that was merely
        // placed keeps its table unchanged.
        ZVModellerAttribTable attributes =
            rebuilt ? entry->attributes.Rebind(change.history, change.body) : entry->attributes;
        (void)part->SetBody(serial_, change.body, std::move(attributes));
    } else {
        heldBody_ = change.body;
    }
    (void)SetNetMatrix(ZVModellerSolidOps::Placement(change.body).ToMatrix(), false);
    // A rebuilt body needs new facets, so it is marked dirty and drawn. A placed one keeps its
    // facets and only needs its display updated, and as Draw is not called here, the section views
    // must be told separately.
    if (rebuilt) {
        dirty_ = true;
        (void)Draw(kFacetIfRendered);  // redisplays and tells the section views
    } else {
        UpdateAll();
        (void)TellAllSectionViewsIveChanged();
    }
}

// Transforms the solid in place and returns 0, or kZVInvalid with the body unchanged. The map is
// checked first, so a refused matrix neither opens a state nor shows a message.
int ZVSolid::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>*, std::vector<ZVCoord>*) {
    const std::optional<Affine> map = MapOf(world, type);
    if (!map) return kZVInvalid;
    if (m_bXFormDontNoteState) {
        // The drag of a move: the solid's display follows, its body waits for the move's end.
        if (type != ZVS::Rigid && type != ZVS::Scale) return kZVInvalid;
        // The matrix is multiplied onto the current net matrix, so successive calls during a drag
        // add up: two steps of 5 along x show the solid 10 away.
        ZVMatrix net;
        GetNetMatrix(net);
        net *= world;
        return SetNetMatrix(net, true) == 0 ? 0 : kZVInvalid;
    }
    const ZVModellerShape body = GetBody(true);
    if (body.IsNull()) return kZVInvalid;
    // Only a body with a serial takes part in the document's solids states. Once BeginSolidsState
    // has succeeded, each way out must call either AbortSolidsState or EndSolidsState.
    ZVDocumentContext* doc = serial_ != 0 ? GetDocumentContext() : nullptr;
    if (doc && doc->BeginSolidsState() != 0) return kZVInvalid;
    bool rebuilt = true;
    const ZVModellerResult<ZVModellerChange> change = Transformed(body, *map, type, rebuilt);
    if (!change) {
        ErrorMessage(change.outcome(), nullptr, GetDocument());
        if (doc) (void)doc->AbortSolidsState();
        return kZVInvalid;
    }
    TakeBody(*change, rebuilt);
    if (doc) (void)doc->EndSolidsState(kXFormState, false);
    return 0;
}

int ZVSolid::XFormCopyEntity(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy, std::vector<ZVCoord>*,
                             std::vector<ZVCoord>*) {
    copy = nullptr;
    // With no parent given, the copy goes beside this solid, under the same parent.
    return CopySolid(world, type, &copy, nullptr);
}

// Copies the body where it lies, gives the copy to a new solid and then transforms that solid with
// XForm. The copy joins its parent and the document only when all of this has worked, and the
// result stays null on failure.
int ZVSolid::CopySolid(const ZVMatrix& world, ZVS::XFormType type, ZVEntity** result, ZVBase* parent) {
    if (result) *result = nullptr;
    // The map is only tested here; XForm computes it again for the copy. Testing early avoids
    // copying a body for a transform that would be refused.
    if (!MapOf(world, type)) return kZVInvalid;
    const ZVModellerShape body = GetBody(true);
    ZVStore* store = molecule();
    ZVBase* into = parent ? parent : Parent();
    if (body.IsNull() || !store || !into) return kZVInvalid;
    ZVDocumentContext* doc = GetDocumentContext();
    ZVModellerPart* part = doc ? doc->GetModellerPart() : nullptr;
    if (part && doc->BeginSolidsState() != 0) return kZVInvalid;
    ZVSolid* copy = nullptr;
    // The lambda holds the copy by reference, so it forgets whichever solid exists when it is
    // called, or none if the failure comes earlier. The copy is forgotten before the state is
    // aborted.
    const auto fail = [&](const ZVModellerOutcome& outcome) {
        ErrorMessage(outcome, nullptr, GetDocument());
        if (copy) g_forget(copy);
        if (part) (void)doc->AbortSolidsState();
        return kZVInvalid;
    };

    const ZVModellerResult<ZVModellerChange> copied = ZVModellerSolidOps::CopyBody(body);
    if (!copied) return fail(copied.outcome());
    if (type == ZVS::Rigid) {
        // The face and edge entities come along, each bound to its face's or edge's copy.
        ZVEntity* made = nullptr;
        DoCopyEntity(made);
        copy = downcast(made);
        if (!copy) {
            if (made) g_forget(made);
            return fail(ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, ZVModellerOperation::kCopyBody,
                                                  "the solid's entities could not be copied"));
        }
        // The copied entities still refer to the original's faces and edges; the copy's history
        // leads each one to its counterpart in the new body.
        copy->RebindTables(copied->history, copied->body);
    } else {
        ZVEntityAttrib attrib;
        GetAttrib(attrib);
        copy = store->create<ZVSolid>(into, attrib, 0);
        if (!copy)
            return fail(ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, ZVModellerOperation::kCopyBody,
                                                  "no solid could be made for the copy"));
        // The new solid is created from the parent and attributes alone, so these two flags have
        // to be carried over by hand.
        copy->closed_ = closed_;
        copy->manifold_ = manifold_;
    }
    if (part) {
        // The copy gets a table of its own, reduced by CopyForCopy to what a copy takes along and
        // then bound to the new body's faces and edges. A solid without attributes gives an empty
        // table.
        const ZVModellerAttribTable* attributes = GetAttributes();
        copy->SetBodySerial(part->AddBody(
            copied->body,
            attributes ? attributes->CopyForCopy().Rebind(copied->history, copied->body) : ZVModellerAttribTable()));
    } else {
        copy->SetBody(copied->body);
    }
    (void)copy->SetNetMatrix(ZVModellerSolidOps::Placement(copied->body).ToMatrix(), false);
    // A rigid copy brought its face and edge entities along, but a solid made from nothing has
    // none yet, so it is drawn before the transform.
    if (type != ZVS::Rigid) (void)copy->Draw(kFacetIfRendered);
    // The copy's body and net matrix still stand at the original's place here, so the map, which
    // applies to the body where it lies, must be applied exactly once.
    if (copy->XForm(world, type, nullptr, nullptr) != 0)
        return fail(ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, ZVModellerOperation::kCopyBody,
                                              "the copy could not be transformed"));
    // The flag is cleared after the transform, because TakeBody sets it whenever the geometry was
    // rebuilt.
    copy->SetDirty(false);

    // Nothing from here on leads to failure, so neither the parent nor the document has to give
    // the copy up again.
    ZVAtomSet<ZVEntity> one;
    one.insert(copy);
    into->AddEntities(one);
    if (doc) {
        doc->AddSolid(copy);
        // Copied face and edge entities take IDs of their own.
        for (ZVSolidFace* face : copy->GetFaces()) doc->AddEntity(face);
        for (ZVEntity* edge : copy->GetEdgeEntities()) doc->AddEntity(edge);
    }
    if (part) (void)doc->EndSolidsState(kCopyState, false);
    if (result) *result = copy;
    return 0;
}

// Brings the net matrix into line with the body's placement. The reflected flag comes back false
// in each case, because a mirroring placement is worked into the geometry instead of being
// reported.
int ZVSolid::CalcMatrix(bool& reflected) {
    reflected = false;
    const ZVModellerShape body = GetBody(true);
    if (body.IsNull()) return kZVInvalid;
    const Affine placement = ZVModellerSolidOps::Placement(body);
    if (placement.IsProperRigid()) {
        (void)SetNetMatrix(placement.ToMatrix(), false);
        return 0;
    }
    // A placement that scales or mirrors goes into the geometry.
    ZVDocumentContext* doc = serial_ != 0 ? GetDocumentContext() : nullptr;
    if (doc && doc->BeginSolidsState() != 0) return kZVInvalid;
    // The map passed is a default Affine, so what goes into the geometry is the body's own
    // placement and the solid does not move.
    const ZVModellerResult<ZVModellerChange> change =
        ZVModellerSolidOps::Warp(body, Affine(), ZVModellerOperation::kChangeBodyTransform);
    if (!change) {
        ErrorMessage(change.outcome(), nullptr, GetDocument());
        if (doc) (void)doc->AbortSolidsState();
        return kZVInvalid;
    }
    TakeBody(*change, true);
    if (doc) (void)doc->EndSolidsState(kXFormState, false);
    return 0;
}

// Returns the inverse of the body's placement. When the identity flag is true, for a solid without
// a body or with an unplaced one, the caller can skip the multiplication.
ZVMatrix ZVSolid::GetInverseTransform(bool& identity) const {
    identity = true;
    const ZVModellerShape body = GetBody();
    if (body.IsNull()) return ZVMatrix();
    ZVMatrix inverse = ZVModellerSolidOps::Placement(body).ToMatrix();
    double v[16];
    inverse.GetValues(v);
    bool unplaced = true;
    // Elements 0, 5, 10 and 15 are the diagonal, the indices that 5 divides. The comparison is
    // exact, so a placement that differs from the identity by mere rounding is still inverted.
    for (int i = 0; i < 16; ++i) unplaced = unplaced && v[i] == (i % 5 == 0 ? 1.0 : 0.0);
    if (unplaced) return ZVMatrix();
    inverse.Invert();
    identity = false;
    return inverse;
}

Events ZVSolid::Move(const ZVCoord& pick) {
    const ZVDocumentContext* doc = GetDocumentContext();
    if (!doc) return static_cast<Events>(kBackUp);
    // In layout mode the order of the tests matters: a parent that watches solids passes the move
    // to its view first, and only then is a solid refused if it does not lie directly on a level.
    if (doc->InLayoutMode()) {
        ZVBase* parent = Parent();
        // Inside a section view the view moves.
        if (dynamic_cast<ZVSolidWatcher*>(parent) != nullptr)
            if (ZVEntity* view = parent->GetEntityPtr()) return view->Move(pick);
        if (!parent || !parent->IsLevel()) {
            (void)ZVWinApp::DontWarnMessageBox("SolidMoveInLayout", "Solids cannot be moved in layout mode",
                                               ZVMB::OK | ZVMB::IconWarning);
            return static_cast<Events>(kZVInvalid);
        }
    }
    return ZVEntityMoves::Run(*this, ZVEntityMoves::Kind::Entity, pick);
}

// Makes a further solid from one piece of a split, with this solid's parent and attributes. Its
// body is stored the way this solid's is: in the modeller part if there is one for its serial,
// else in the new solid itself. Returns null if no solid can be made.
ZVSolid* ZVSolid::MakePieceSolid(const ZVModellerChange& piece) {
    ZVStore* store = molecule();
    ZVBase* parent = Parent();
    if (!store || !parent) return nullptr;
    ZVEntityAttrib attrib;
    GetAttrib(attrib);
    ZVSolid* made = store->create<ZVSolid>(parent, attrib, 0);
    if (!made) return nullptr;
    ZVModellerPart* part = serial_ != 0 ? GetModellerPart() : nullptr;
    if (part) {
        const ZVModellerAttribTable* attributes = GetAttributes();
        made->SetBodySerial(part->AddBody(piece.body, attributes ? attributes->Rebind(piece.history, piece.body)
                                                                 : ZVModellerAttribTable()));
    } else {
        made->SetBody(piece.body);
    }
    (void)made->SetNetMatrix(ZVModellerSolidOps::Placement(piece.body).ToMatrix(), false);
    (void)made->Draw(kFacetIfRendered);
    ZVAtomSet<ZVEntity> one;
    one.insert(made);
    parent->AddEntities(one);
    if (ZVDocumentContext* doc = GetDocumentContext()) doc->AddSolid(made);
    return made;
}

// Splits the body by a plane and sorts the pieces by the side the pick lies on. This solid becomes
// one piece of the picked side, and the others become new solids or, on the far side when
// trimming, are dropped. Returns 0, or -1 on failure.
int ZVSolid::TrimBreakPlane(bool trim, const ZVMatrix*, const ZVMatrix& plane, const ZVCoord& pick,
                            ZVAtomSet<ZVEntity>& pieces, int* count) {
    if (count) *count = 0;
    const ZVModellerShape body = GetBody(true);
    if (body.IsNull()) return -1;
    // The cutting plane passes through the matrix's offset, with the matrix's z axis as its
    // normal.
    const ZVCoord origin = plane.GetOffset();
    ZVCoord normal(0, 0, 1);
    plane.VectorMultiply(normal);
    ZVDocumentContext* doc = serial_ != 0 ? GetDocumentContext() : nullptr;
    if (doc && doc->BeginSolidsState() != 0) return -1;
    const ZVModellerResult<std::vector<ZVModellerChange>> split =
        ZVModellerSolidOps::SplitByPlane(body, origin, normal);
    if (!split) {
        ErrorMessage(split.outcome(), nullptr, GetDocument());
        if (doc) (void)doc->AbortSolidsState();
        return -1;
    }
    // The pick's side of the plane, and the pieces that lie on it.
    const auto side = [&](const ZVCoord& p) { return (p - origin).Dot(normal) >= 0.0; };
    // A point exactly on the plane counts as the positive side. With the origin at 0 and the
    // normal along z, a pick at z = 5 gives true, and a piece centred at z = -2 gives false and
    // goes to the far list.
    const bool pickSide = side(pick);
    std::vector<std::size_t> near, far;
    for (std::size_t i = 0; i < split->size(); ++i)
        (side(ZVModellerSolidOps::Centre((*split)[i].body)) == pickSide ? near : far).push_back(i);
    if (near.empty()) {
        ErrorMessage(ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, "api_slice",
                                               "no piece of the body lies on the picked side"),
                     nullptr, GetDocument());
        if (doc) (void)doc->AbortSolidsState();
        return -1;
    }
    // The piece the solid keeps: the one holding the pick, else the nearest.
    std::size_t kept = near.front();
    // A negative value means that no piece has been measured yet. A piece containing the pick
    // scores 0 and cannot be beaten, since the comparison is strict; of two equal pieces the first
    // stays. Distances of 4 and 0 keep the second piece.
    double best = -1.0;
    for (std::size_t i : near) {
        const ZVModellerShape& piece = (*split)[i].body;
        const double d =
            ZVModellerSolidOps::Contains(piece, pick) ? 0.0 : (ZVModellerSolidOps::Centre(piece) - pick).Magnitude();
        if (best < 0.0 || d < best) best = d, kept = i;
    }
    pieces.clear();
    TakeBody((*split)[kept], true);
    // Other pieces on the picked side survive a trim as well, and only these are counted. Breaking
    // into two near pieces and one far piece puts two new solids in the set and gives a count of
    // 1; the solid itself is in neither.
    for (std::size_t i : near)
        if (i != kept)
            if (ZVSolid* made = MakePieceSolid((*split)[i])) {
                pieces.insert(made);
                if (count) ++*count;
            }
    if (!trim)
        for (std::size_t i : far)
            if (ZVSolid* made = MakePieceSolid((*split)[i])) pieces.insert(made);
    if (doc) (void)doc->EndSolidsState(kTrimBreakState, false);
    return 0;
}

// Builds the prism that the polygon sweeps through the body along the view direction. The result
// is a null shape whenever false is returned.
bool ZVSolid::CreateBoxMoveBody(const ZVMatrix& view, const std::vector<ZVCoord>& polygon,
                                ZVModellerShape& result) const {
    result = ZVModellerShape();
    const ZVModellerShape body = GetBody(true);
    if (body.IsNull()) return false;
    // Multiply changes the points in place, so it works on a copy of the caller's polygon.
    std::vector<ZVCoord> corners(polygon);
    view.Multiply(corners);
    ZVCoord along(0, 0, 1);
    view.VectorMultiply(along);
    const ZVModellerResult<ZVModellerShape> prism = ZVModellerSolidOps::PolygonPrism(corners, along, body);
    if (!prism) {
        (void)ZVWinApp::DoMessageBox(ZVWinApp::LoadString(kNoPolygonFace), ZVMB::OK | ZVMB::IconError);
        return false;
    }
    result = *prism;
    return true;
}

// Moves the caught faces of the body by the offset. Without a body it returns -1; when no face is
// caught or the modeller refuses, it returns kZVInvalid.
int ZVSolid::BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) {
    const ZVModellerShape body = GetBody(true);
    if (body.IsNull()) return -1;
    // The faces caught: every corner inside the polygon. A face a drafting add-on made belongs to its
    // feature, which alone may move it (by moving the feature and cutting it again); no such feature is
    // known here, so its faces stay where they are and only the plain faces caught with them move.
    std::vector<int> caught;
    for (const ZVSolidFace* face : GetFaces()) {
        if (face->IsVelmoraEntity()) continue;
        const std::vector<ZVCoord> corners = ZVModellerMesh::Vertices(face->GetFace());
        // A face without vertices must be skipped here, because the test below starts from true
        // and would count it as caught.
        if (corners.empty()) continue;
        bool inside = true;
        // One corner outside is enough to leave the face out: a face with three of its four
        // corners in the polygon stays where it is.
        for (const ZVCoord& p : corners) inside = inside && ZVEntity::InBox(p, axes, polygon);
        if (inside) caught.push_back(face->GetKey());
    }
    // This comes before the state is opened, so a polygon that catches nothing leaves no state to
    // close.
    if (caught.empty()) return kZVInvalid;
    ZVDocumentContext* doc = serial_ != 0 ? GetDocumentContext() : nullptr;
    if (doc && doc->BeginSolidsState() != 0) return kZVInvalid;
    const ZVModellerResult<ZVModellerChange> moved = ZVModellerSolidOps::MoveFaces(body, caught, offset);
    if (!moved) {
        ErrorMessage(moved.outcome(), nullptr, GetDocument());
        if (doc) (void)doc->AbortSolidsState();
        return kZVInvalid;
    }
    TakeBody(*moved, true);
    if (doc) (void)doc->EndSolidsState(kBoxMoveState, false);
    return 0;
}

// Runs any body operation within a solids state and takes over its result. The operation gets the
// current body and returns the changed one with its history, which must describe that change,
// because the tables and attributes are rebound by it.
int ZVSolid::ChangeBody(
    const std::function<ZVModellerResult<ZVModellerChange>(const ZVModellerShape&)>& operation,
    const std::string& stateName) {
    const ZVModellerShape body = GetBody(true);
    // An empty function is refused here, since calling one would throw while the state is open.
    if (body.IsNull() || !operation) return -1;
    ZVDocumentContext* doc = serial_ != 0 ? GetDocumentContext() : nullptr;
    if (doc && doc->BeginSolidsState() != 0) return kZVInvalid;
    const ZVModellerResult<ZVModellerChange> changed = operation(body);
    if (!changed) {
        // The user's own stop needs no message.
        if (changed.outcome().ErrorNumber() != ZVModellerOutcome::kInterrupted)
            ErrorMessage(changed.outcome(), nullptr, GetDocument());
        // An interrupted operation skips only the message; its state is aborted like that of any
        // other failure.
        if (doc) (void)doc->AbortSolidsState();
        return kZVInvalid;
    }
    TakeBody(*changed, true);
    if (doc) (void)doc->EndSolidsState(stateName, false);
    return 0;
}

// Splits the body by the surface that the boundary's edge sweeps along the view direction. This
// solid becomes the picked piece; the others become new solids when breaking and are dropped when
// trimming.
int ZVSolid::TrimBreak(bool trim, bool, const ZVMatrix*, const ZVMatrix& view, const ZVCoord& pick, int&, double&,
                       const ZVEntity* boundary, const ZVMatrix*, const ZVCoord&, int&, double&,
                       ZVAtomSet<ZVEntity>& pieces) {
    const ZVModellerShape body = GetBody(true);
    if (body.IsNull() || !boundary) return -1;
    ZVModellerShape edge;
    // A boundary that yields no edge ends the call before a state is opened.
    if (boundary->MakeEdge(edge) != 0 || edge.IsNull()) return -1;
    ZVCoord along(0, 0, 1);
    view.VectorMultiply(along);
    ZVDocumentContext* doc = serial_ != 0 ? GetDocumentContext() : nullptr;
    if (doc && doc->BeginSolidsState() != 0) return -1;
    const ZVModellerResult<std::vector<ZVModellerChange>> split =
        ZVModellerSolidOps::SplitBySweptEdge(body, edge, along);
    if (!split) {
        ErrorMessage(split.outcome(), nullptr, GetDocument());
        if (doc) (void)doc->AbortSolidsState();
        return -1;
    }
    // The piece the pick's line of sight meets, the nearest to the eye where it meets several.
    std::size_t kept = 0;
    double bestDistance = 0.0, bestAlong = 0.0;
    for (std::size_t i = 0; i < split->size(); ++i) {
        double at = 0.0;
        const double d = ZVModellerSolidOps::DistanceFromLine((*split)[i].body, pick, along, &at);
        // Distances within 1e-9 count as equal, and then the greater position along the view's z
        // axis wins. If the line meets two pieces at distance 0, at positions 2 and 7, the second
        // is kept.
        const bool better = i == 0 || d < bestDistance - 1e-9 || (std::abs(d - bestDistance) <= 1e-9 && at > bestAlong);
        if (better) kept = i, bestDistance = d, bestAlong = at;
    }
    pieces.clear();
    TakeBody((*split)[kept], true);
    if (!trim)
        for (std::size_t i = 0; i < split->size(); ++i)
            if (i != kept)
                if (ZVSolid* made = MakePieceSolid((*split)[i])) pieces.insert(made);
    if (doc) (void)doc->EndSolidsState(kTrimBreakState, false);
    return 0;
}

// Makes a copy for display that has no body of its own and sets its net matrix to this solid's
// multiplied by the given one. The copy is not added to any parent here.
int ZVSolid::ModelizeCopy(const ZVMatrix& world, ZVS::XFormType, ZVEntity*& copy, bool, int, double, bool, int,
                          double) {
    copy = nullptr;
    if (!molecule()) return kZVInvalid;
    const std::vector<GAtom*> copies = g_deep_copy(g_scan_down({this}, false));
    // The scan starts at this solid, and the first atom of the result is taken as its copy. If
    // that is not a solid, all the copied atoms are forgotten.
    ZVSolid* made = copies.empty() ? nullptr : downcast(copies.front());
    if (!made) {
        for (GAtom* atom : copies) g_forget(atom);
        return kZVInvalid;
    }
    // The deep copy brings the serial and the held body along. Clearing both keeps the copy from
    // acting on the original's body in the modeller part.
    made->serial_ = 0;
    made->heldBody_ = ZVModellerShape();
    ZVMatrix net;
    GetNetMatrix(net);
    net *= world;
    if (made->SetNetMatrix(net, false) != 0) {
        g_forget(made);
        return kZVInvalid;
    }
    copy = made;
    return 0;
}
