// The chain of adjacent solid faces: the user picks the first face and, optionally, the face at
// which the chain stops; the walk adds a face's only unchained neighbour by itself and asks the user
// where there are several.
#include "select/ZVGenSel.h"

#include "app/frame/ZVInputEvent.h"
#include "display/HBaseView.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/solids/ZVSolid.h"
#include "select/ZVPick.h"
#include "select/ZVSolidPicks.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds a connected run of solid faces through a state machine: Start and EndFace take picks,
// Walk extends the chain from the current face, Branch asks at a fork, End asks for confirmation
// and Accept applies the result to the caller's set. Neighbours supplies the adjacency that Walk
// and Branch decide on, and FaceChain owns the members along with their highlight and
// selectability. Unhandled events and refused picks leave the state unchanged, so the loop simply
// prompts again. Walk must run before Branch, because Branch checks the pick against the neighbour
// list that Walk filled.
constexpr unsigned kChainPrompt = 631;
constexpr unsigned kEndPrompt = 633;
constexpr unsigned kBranchPrompt = 659;
constexpr unsigned kChainDone = 660;
constexpr unsigned kNotAFace = 10581;
constexpr unsigned char kChainColour = 66;

// Backup is not covered here: both callers test EvBackup first, since there it means one step
// back. Start has no earlier step, so it uses its own range that begins at EvBackup.
bool EndsTheMethod(Events e) {
    return e >= EvEscape && e <= EvDeactivate;
}

// The neighbours of a face: 1 with some (in `out`, in the modeller's order), 0 with none, -1 when
// the modeller could not tell (it has shown why).
int Neighbours(ZVSolidFace* face, std::vector<ZVSolidFace*>& out) {
    out.clear();
    // GetNeighborFaces empties the set unless it fails, and never returns the face itself.
    smart_ptr_set<ZVSolidFace> found;
    // The face serves as a marker. When the call below returns false, an emptied set means no
    // neighbours, while a set that still holds the face means the call failed.
    found.insert(face);
    if (GetNeighborFaces(face, found)) {
        for (auto it = found.begin(); it.valid(); ++it)
            if (ZVSolidFace* f = ZVSolidFace::downcast(*it)) out.push_back(f);
        return 1;
    }
    return found.empty() ? 0 : -1;
}

// The faces chained so far, in the order they joined; each is highlighted and unselectable while
// it is in the chain.
class FaceChain {
public:
    // Covers every way out of the method, an exception included, so no face stays highlighted or
    // unselectable. After an explicit Release(true) the list is empty and this does nothing.
    ~FaceChain() { Release(true); }

    bool Contains(const ZVEntity* e) const {
        return std::find(order_.begin(), order_.end(), e) != order_.end();
    }
    std::size_t Size() const { return order_.size(); }
    ZVSolidFace* Last() const {
        return order_.empty() ? nullptr : ZVSolidFace::downcast(order_.back().get());
    }

    // A face picked by the prompt (already highlighted there) or found by the walk.
    void Join(ZVSolidFace* face, bool highlight) {
        // A picked face was already highlighted by its prompt, because the pick flags always
        // include kHighlight; a face found by the walk has to be highlighted here.
        if (highlight) face->Highlight(kChainColour, true, 0);
        face->SetSelectability(false);
        order_.emplace_back(face, 2);
    }
    void Leave(const ZVEntity* face) {
        const auto it = std::find(order_.begin(), order_.end(), face);
        if (it == order_.end()) return;
        // A handle may yield null; the entry is still erased below, so the list stays right even
        // when there is nothing to restore.
        if (ZVEntity* e = it->get()) {
            e->Unhighlight(false);
            e->SetSelectability(true);
        }
        order_.erase(it);
    }
    // Unhighlights the members and makes them selectable again; with `empty` the chain forgets them.
    void Release(bool empty) {
        for (const zv_ptr<ZVEntity>& p : order_)
            if (ZVEntity* e = p.get()) {
                e->Unhighlight(false);
                e->SetSelectability(true);
            }
        if (empty) order_.clear();
    }
    zv_ptr_set<ZVEntity> Members() const {
        zv_ptr_set<ZVEntity> set;
        for (const zv_ptr<ZVEntity>& p : order_) set.insert(p);
        return set;
    }

private:
    std::vector<zv_ptr<ZVEntity>> order_;
};

// The prompt highlighted the pick, so a refusal must undo that. Callers keep their state
// afterwards, which repeats the same prompt.
void RefuseNonFace(const zv_ptr<ZVEntity>& picked) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kNotAFace);
    if (ZVEntity* e = picked.get()) e->Unhighlight(true);
}

}  // namespace

Events ZVGenSel::SelChainFace(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set,
                              unsigned long flags, ZVS::SelSetOperation op) {
    // Owner picking is switched off because the states need the face itself, and an owner would
    // fail the downcast. Highlighting is forced on whatever the caller asked for, so that picks
    // show during the dialogue; the caller's own wish is read from flags again in Accept.
    const unsigned long pickFlags = (flags & ~(ZVSel::kOwner | ZVSel::kDrawInstItself)) | ZVSel::kHighlight;
    const std::string firstPrompt =
        prompt && *prompt ? std::string(prompt) : ZVWinApp::LoadString(kChainPrompt);
    const std::string endPrompt = ZVWinApp::LoadString(kEndPrompt);
    const std::string branchPrompt = ZVWinApp::LoadString(kBranchPrompt);

    enum class State { Start, EndFace, Walk, Branch, End, Accept };
    State state = State::Start;
    FaceChain chain;
    std::vector<const ZVEntity*> walked;  // what the walk added since the user's last decision
    // The face whose neighbours Walk examines next. It must be set before Walk is entered; Start
    // sets it on the way to EndFace.
    ZVSolidFace* current = nullptr;
    // Null means no end face was chosen. The comparisons in Walk and Branch then never match, as
    // the faces they test are not null.
    const ZVEntity* endFace = nullptr;
    std::vector<ZVSolidFace*> neighbours;

    for (;;) {
        switch (state) {
            case State::Start: {
                // Start is also reached by backing up from EndFace and by declining in End, so the
                // faces of the abandoned chain must become selectable again before the new pick.
                chain.Release(true);
                walked.clear();
                endFace = nullptr;
                zv_ptr<ZVEntity> picked;
                ZVDrawInst* inst = nullptr;
                const Events e = doc.GetOneEntity(firstPrompt.c_str(), picked, inst, pickFlags);
                if (e >= EvBackup && e <= EvDeactivate) return e;
                if (e != EvNone) break;
                ZVSolidFace* face = ZVSolidFace::downcast(picked.get());
                if (!face) {
                    RefuseNonFace(picked);
                    break;
                }
                chain.Join(face, false);
                // Asked before the end face prompt, since a face without neighbours has nothing to
                // walk to: it goes straight to End as a chain of one. If the modeller fails, the
                // first face alone is accepted without confirmation.
                const int found = Neighbours(face, neighbours);
                if (found < 0) {
                    state = State::Accept;
                } else if (found > 0) {
                    current = face;
                    state = State::EndFace;
                } else {
                    state = State::End;
                }
                break;
            }
            case State::EndFace: {
                walked.clear();
                zv_ptr<ZVEntity> picked;
                ZVDrawInst* inst = nullptr;
                const Events e =
                    doc.GetOneEntity(endPrompt.c_str(), picked, inst, pickFlags | ZVSel::kAcceptOffered);
                if (e == EvNone) {
                    ZVSolidFace* face = ZVSolidFace::downcast(picked.get());
                    if (!face) {
                        RefuseNonFace(picked);
                        break;
                    }
                    // The end face is not a member yet, so it loses the pick's highlight. It gets
                    // one again when the walk joins it or the user picks it at a branch.
                    face->Unhighlight(true);
                    endFace = face;
                    state = State::Walk;
                } else if (e == EvAccept) {
                    endFace = nullptr;
                    state = State::Walk;
                } else if (e == EvBackup) {
                    state = State::Start;
                } else if (EndsTheMethod(e)) {
                    chain.Release(true);
                    return e;
                }
                break;
            }
            case State::Walk: {
                if (Neighbours(current, neighbours) < 0) {
                    state = State::Accept;
                    break;
                }
                // Only neighbours outside the chain count. With neighbours A, B and C and a chain
                // of A and B, open is 1 and C joins unasked; with only A chained, open is 2 and
                // the user must choose. Each pass adds a face not yet chained, so a closed ring
                // stops with open at 0.
                int open = 0;
                ZVSolidFace* last = nullptr;
                for (ZVSolidFace* f : neighbours)
                    if (!chain.Contains(f)) {
                        ++open;
                        last = f;
                    }
                if (open == 0) {
                    state = State::End;
                } else if (open > 1) {
                    state = State::Branch;
                } else {
                    chain.Join(last, true);
                    walked.push_back(last);
                    // Tested after the join, so the end face is itself part of the result.
                    // Otherwise the state stays Walk and the next pass continues from the new
                    // face.
                    if (last == endFace)
                        state = State::End;
                    else
                        current = last;
                }
                break;
            }
            case State::Branch: {
                unsigned long branchFlags = pickFlags | ZVSel::kNoReferences;
                // Accept is offered only when no end face was chosen.
                if (!endFace) branchFlags |= ZVSel::kAcceptOffered;
                zv_ptr<ZVEntity> picked;
                ZVDrawInst* inst = nullptr;
                const Events e = doc.GetOneEntity(branchPrompt.c_str(), picked, inst, branchFlags);
                if (e == EvNone) {
                    ZVSolidFace* face = ZVSolidFace::downcast(picked.get());
                    if (!face) {
                        RefuseNonFace(picked);
                        break;
                    }
                    // Tested before the neighbour list, so picking the end face closes the chain
                    // whether or not it adjoins the current face.
                    if (face == endFace) {
                        chain.Join(face, false);
                        state = State::End;
                    } else if (std::find(neighbours.begin(), neighbours.end(), face) != neighbours.end()) {
                        chain.Join(face, false);
                        current = face;
                        // A pick is a decision of the user, so the faces walked before it no
                        // longer count as added since the last one.
                        walked.clear();
                        state = State::Walk;
                    } else {
                        // A face that does not adjoin the current one is not joined; picking it
                        // ends the chain as it stands.
                        face->Unhighlight(true);
                        state = State::End;
                    }
                } else if (e == EvAccept) {
                    state = State::End;
                } else if (e == EvBackup) {
                    if (!walked.empty()) {
                        for (const ZVEntity* f : walked) chain.Leave(f);
                        walked.clear();
                        HBaseView::UpdateDisplay();
                        current = chain.Last();
                        state = State::Walk;
                    } else if (chain.Size() == 1) {
                        current = chain.Last();
                        state = State::EndFace;
                    } else {
                        // At least two members remain here, so a face is left to continue from.
                        // With A, B and C chained, C leaves, B becomes current and Walk looks up
                        // B's neighbours afresh.
                        chain.Leave(chain.Last());
                        current = chain.Last();
                        state = State::Walk;
                    }
                } else if (EndsTheMethod(e)) {
                    chain.Release(true);
                    return e;
                }
                break;
            }
            case State::End: {
                const int answer = ZVWinApp::MessageBoxFormat(ZVMB::OKCancel | ZVMB::IconError, kChainDone);
                if (answer == ZVID::OK) {
                    state = State::Accept;
                } else {
                    chain.Release(true);
                    HBaseView::UpdateDisplay();
                    state = State::Start;
                }
                break;
            }
            case State::Accept: {
                // The order matters: the members are copied first because Release empties the
                // chain, and released before the set operation so that its highlighting is not
                // undone. The destructor then finds an empty chain and leaves the result alone.
                const zv_ptr_set<ZVEntity> members = chain.Members();
                chain.Release(true);
                // Taken from the caller's flags, as pickFlags always carries kHighlight.
                const bool highlight = flags & ZVSel::kHighlight;
                (void)ApplySelSetOperation(set, members, op, highlight, false, highlight);
                return EvNone;
            }
        }
    }
}
