/*
 * Takes a freshly made edge through two steps that can fail, the making and the move by the
 * entity's net matrix, and hands it over only when both succeed.
 */
#include "entities/object/detail/ZVModellerReport.h"

#include "base/ZVResultCode.h"
#include "entities/object/ZVEntity.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

namespace zv_entity_modeller {

int PlaceEdge(const ZVEntity& entity, ZVModellerResult<ZVModellerShape> made, const char* makeOperation,
              ZVModellerShape& edge) {
    // Cleared first, so both failure returns leave the caller without an old edge.
    edge = ZVModellerShape();
    if (!made.ok()) {
        ErrorMessage(made.outcome(), makeOperation, entity.GetDocument());
        return kZVInvalid;
    }
    ZVModellerShape shape = std::move(made).value();
    ZVMatrix net;
    entity.GetNetMatrix(net);
    // The move works on the local shape, so a failed one never reaches the caller.
    if (const ZVModellerOutcome moved = ZVModellerTransform::Apply(shape, net); !moved.ok()) {
        ErrorMessage(moved, "api_apply_transf", entity.GetDocument());
        return kZVInvalid;
    }
    edge = std::move(shape);
    return 0;
}

}  // namespace zv_entity_modeller
