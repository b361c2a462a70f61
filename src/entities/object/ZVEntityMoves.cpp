/*
 * Hands the interactive move to the registered implementation and holds the parts that need no
 * user: choosing the kind, applying an offset and writing the macro line. Translate asks KindOf
 * itself, so its callers need not know how an entity moves.
 */
#include "entities/object/ZVEntityMoves.h"

#include "base/ZVNumText.h"
#include "core/ZVMatrix.h"
#include "entities/object/ZVEntity.h"

#include <cmath>

namespace {
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51
}  // namespace

Events ZVEntityMoves::Run(ZVEntity& entity, Kind kind, const ZVCoord& pick) {
    ZVEntityMoves* moves = Get();
    return moves ? moves->Move(entity, kind, pick) : static_cast<Events>(13);
}

ZVEntityMoves::Kind ZVEntityMoves::KindOf(const ZVEntity& entity) {
    switch (entity.GetMaskType()) {
        case ZVMask_Plane:
            return Kind::Plane;
        case ZVMask_Light:
            return Kind::Light;
        default:
            return Kind::Entity;
    }
}

int ZVEntityMoves::Translate(ZVEntity& entity, const ZVCoord& delta) {
    // Tested before the magnitude: a NaN magnitude would fail the comparison below and reach the
    // matrix.
    if (!std::isfinite(delta.x()) || !std::isfinite(delta.y()) || !std::isfinite(delta.z())) return 0;
    if (delta.Magnitude() <= kTiny) return 0;
    ZVMatrix shift;
    shift.Translate(delta);
    // Only a plane bypasses XFormMove; a light takes the general path below.
    if (KindOf(entity) == Kind::Plane) {
        if (const int rc = entity.XForm(shift, ZVS::Rigid, nullptr, nullptr); rc != 0) return rc;
        entity.OnUpdate();
        return 0;
    }
    // On failure neither update runs.
    if (const int rc = entity.XFormMove(shift, ZVS::Rigid); rc != 0) return rc;
    entity.Update(nullptr);
    entity.UpdateAll();
    return 0;
}

std::string ZVEntityMoves::Statement(const ZVEntity& entity, const ZVCoord& delta) {
    return "MOVEENT " + std::to_string(entity.GetID()) + ", " + zv::FormatShortest(delta.x()) + ", " +
           zv::FormatShortest(delta.y()) + ", " + zv::FormatShortest(delta.z()) + "\n\n";
}
