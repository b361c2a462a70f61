#pragma once
// The generic property sheet of an entity's interactive edit (ZVEntity::DoEdit): the entity's own
// modify page when it has one, then the attribute page bound to the entity. The dialog layer
// registers the sheet; without one there is no user to ask and the sheet counts as cancelled.
#include <functional>

class ZVEntity;
class ZVPropertyPage;

namespace ZVEntityEditSheet {

// Shows the sheet for `entity` with `page` (null: none) before the attribute page; `fillOptions`
// shows the polyline fill on the attribute page. The page stays the caller's: the sheet gives it
// back when it closes. True for OK, with the pages' changes made; false for cancel.
using Runner = std::function<bool(ZVEntity& entity, ZVPropertyPage* page, bool fillOptions)>;
void SetRunner(Runner runner);
bool Run(ZVEntity& entity, ZVPropertyPage* page, bool fillOptions);

}  // namespace ZVEntityEditSheet
