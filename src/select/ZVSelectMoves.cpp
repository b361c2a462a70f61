#include "select/ZVSelectMoves.h"

#include "app/commands/ZVSelectionSet.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"
#include "entities/planes/ZVLight.h"
#include "entities/planes/ZVPlane.h"
#include "entities/solids/ZVSolid.h"
#include "select/ZVEntityAnim.h"
#include "services/ZVWinApp.h"

#include <memory>

namespace {

constexpr int kBackUp = 13;
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

// The position method each kind of move offered last.
int& RememberedMethod(ZVEntityMoves::Kind kind) {
    static int methods[3] = {0, 0, 0};
    return methods[static_cast<int>(kind)];
}

bool TookPosition(int rc) {
    return rc >= 1 && rc <= 9;
}

// While the user drags, a solid follows with its matrix alone; its body moves once, when the move
// is done.
struct SolidDrag {
    SolidDrag() { ZVSolid::m_bXFormDontNoteState = true; }
    ~SolidDrag() { ZVSolid::m_bXFormDontNoteState = false; }
    SolidDrag(const SolidDrag&) = delete;
    SolidDrag& operator=(const SolidDrag&) = delete;
};

}  // namespace

void ZVSelectMoves::Install() {
    static ZVSelectMoves moves;
    ZVEntityMoves::Set(&moves);
}

Events ZVSelectMoves::Move(ZVEntity& entity, Kind kind, const ZVCoord&) {
    ZVPartDoc* doc = entity.GetDocument();
    if (!doc) return static_cast<Events>(kBackUp);
    auto* plane = kind == Kind::Plane ? dynamic_cast<ZVPlane*>(&entity) : nullptr;
    auto* light = kind == Kind::Light ? dynamic_cast<ZVLight*>(&entity) : nullptr;
    if ((kind == Kind::Plane && !plane) || (kind == Kind::Light && !light))
        return static_cast<Events>(kBackUp);
    int& method = RememberedMethod(kind);
    if (method == 7 || method == 8 || !ZVWinApp::s_bMaintainDefaults) method = 0;
    const zv_ptr<ZVEntity> held(zv_ptr_base(&entity, 6));

    zv_experiment step(doc);
    for (;;) {
        // The base point: the user's for an entity, the plane's origin, the light's position.
        ZVCoord base;
        if (plane) {
            base = plane->GetWorldCoord();
        } else if (light) {
            base = light->GetWorldCoord();
        } else {
            entity.SetSelectability(true);
            const int rc = doc->GetPos(ZVWinApp::LoadString(10626).c_str(), method, base);
            if (!TookPosition(rc)) return static_cast<Events>(rc);
            if (!held.get()) return static_cast<Events>(kBackUp);
        }

        ZVCoord to = base;
        int rc = 0;
        {
            // The live moves of the drag are taken back when the prompt ends, whatever its end.
            zv_experiment drag(doc);
            const SolidDrag solidDrag;
            std::unique_ptr<ZVAnim> anim;
            if (plane) {
                anim = std::make_unique<ZVPlaneAnim>(plane);
                ZVMatrix m;
                plane->GetNetMatrix(m);
                anim->SetProjectionMatrix(m);
            } else {
                anim = std::make_unique<ZVEntityAnim>(&entity);
            }
            anim->SetBasePt(base);
            ZVSelectionSet unselectable(false, true, ZVSelectionSet::kSelectedColour);
            unselectable.Select(&entity, false);
            const unsigned prompt = plane ? 10574 : light ? 10962 : 10627;
            rc = doc->GetPos(ZVWinApp::LoadString(prompt).c_str(), method, to, nullptr, anim.get());
        }
        if (!held.get()) return static_cast<Events>(kBackUp);
        if (rc == kBackUp && !plane && !light) continue;
        if (!TookPosition(rc)) return static_cast<Events>(rc);

        ZVCoord delta = to - base;
        if (plane) delta = ZVPlaneAnim::InPlane(*plane, delta);
        if (const int moved = Translate(entity, delta); moved != 0) return static_cast<Events>(kBackUp);
        // A move that changes nothing is no step and records nothing.
        if (ZVWinApp::IsRecording() && delta.Magnitude() > kTiny)
            ZVWinApp::MacroWrite(Statement(entity, delta));
        step.note_state();
        return static_cast<Events>(0);
    }
}
