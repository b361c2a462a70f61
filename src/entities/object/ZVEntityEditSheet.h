#pragma once
// The generic property sheet of an entity's interactive edit (ZVEntity::DoEdit): the entity's own
// modify page when it has one, then the attribute page bound to the entity. The dialog layer
// registers the sheet; without one there is no user to ask and the sheet counts as cancelled.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

class ZVEntity;
class ZVPropertyPage;

namespace ZVEntityEditSheet {

// Shows the sheet for `entity` with `page` (null: none) before the attribute page; `fillOptions`
// shows the polyline fill on the attribute page. The page stays the caller's: the sheet gives it
// back when it closes. True for OK, with the pages' changes made; false for cancel.
using Runner = std::function<bool(ZVEntity& entity, ZVPropertyPage* page, bool fillOptions)>;
void SetRunner(Runner runner);
bool HasRunner();
bool Run(ZVEntity& entity, ZVPropertyPage* page, bool fillOptions);

// The name under which the edit command's pick is recorded; an accepted modify page records its
// statement on it. The command hands over the pick's recording (PickScope) rather than writing it
// at the pick, so that an edit that records nothing, or is cancelled, leaves no pick behind for a
// replay to ask for; the first page that records takes it (TakePickText) and writes it first.
inline constexpr const char* kHandleName = "hEdit";
class PickScope {
public:
    explicit PickScope(std::string text);
    ~PickScope();
    PickScope(const PickScope&) = delete;
    PickScope& operator=(const PickScope&) = delete;

private:
    std::string previous_;
};
std::string TakePickText();

// A class's own modify page, made by the dialog layer for the entity's Edit (the page's deleter
// travels with it, so the floors here never see Qt). Null when no maker is registered for the
// entity's exact class.
using Page = std::shared_ptr<ZVPropertyPage>;
using PageMaker = std::function<Page(ZVEntity& entity)>;
void SetPageMaker(std::type_index entityClass, PageMaker maker);
Page MakePage(ZVEntity& entity);

}  // namespace ZVEntityEditSheet
