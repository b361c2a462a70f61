#include "dialog/controls/ZVToolbarButtonClass.h"

#include <map>

namespace {
std::map<unsigned, ZVToolbarButtonClass::Factory>& Factories() {
    static std::map<unsigned, ZVToolbarButtonClass::Factory> factories;
    return factories;
}
}  // namespace

void ZVToolbarButtonClass::Register(unsigned id, Factory factory) {
    if (factory)
        Factories()[id] = std::move(factory);
    else
        Factories().erase(id);
}

const ZVToolbarButtonClass::Factory* ZVToolbarButtonClass::Find(unsigned id) {
    auto it = Factories().find(id);
    return it == Factories().end() ? nullptr : &it->second;
}
