/*
 * Keeps the sheet runner, the page makers by class and the pending pick text in function-local
 * statics, built on first use, so registration works even during static initialisation.
 */
#include "entities/object/ZVEntityEditSheet.h"

#include "entities/object/ZVEntity.h"

#include <map>
#include <utility>

namespace {
ZVEntityEditSheet::Runner& CurrentRunner() {
    static ZVEntityEditSheet::Runner runner;
    return runner;
}
std::map<std::type_index, ZVEntityEditSheet::PageMaker>& Makers() {
    static std::map<std::type_index, ZVEntityEditSheet::PageMaker> makers;
    return makers;
}
std::string& PickText() {
    static std::string text;
    return text;
}
}  // namespace

// Sets the outer text aside for the destructor to restore, so scopes nest but must end in reverse
// order.
ZVEntityEditSheet::PickScope::PickScope(std::string text) : previous_(std::move(PickText())) {
    PickText() = std::move(text);
}

ZVEntityEditSheet::PickScope::~PickScope() {
    PickText() = std::move(previous_);
}

std::string ZVEntityEditSheet::TakePickText() {
    // Emptying the slot means a second page recording in the same scope gets no text.
    return std::exchange(PickText(), std::string());
}

void ZVEntityEditSheet::SetRunner(Runner runner) {
    CurrentRunner() = std::move(runner);
}

bool ZVEntityEditSheet::HasRunner() {
    return static_cast<bool>(CurrentRunner());
}

bool ZVEntityEditSheet::Run(ZVEntity& entity, ZVPropertyPage* page, bool fillOptions) {
    const Runner& runner = CurrentRunner();
    return runner ? runner(entity, page, fillOptions) : false;
}

void ZVEntityEditSheet::SetPageMaker(std::type_index entityClass, PageMaker maker) {
    // An empty maker unregisters the class, so MakePage never finds one it cannot call.
    if (maker)
        Makers()[entityClass] = std::move(maker);
    else
        Makers().erase(entityClass);
}

ZVEntityEditSheet::Page ZVEntityEditSheet::MakePage(ZVEntity& entity) {
    // The key must match exactly, so a base class's maker does not serve derived classes.
    const auto found = Makers().find(std::type_index(typeid(entity)));
    return found == Makers().end() ? nullptr : found->second(entity);
}
