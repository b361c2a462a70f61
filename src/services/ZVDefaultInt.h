#pragma once
// Remembers an int entry of a dialog or command in "Defaults" across runs: the bound variable is
// read on construction (its value then is the default) and written back on destruction.
#include "services/detail/ZVScopedDefault.h"

class ZVDefaultInt : public zv::detail::ZVScopedDefault<int> {
public:
    ZVDefaultInt(const char* name, int& bound) : ZVScopedDefault("Defaults", name, bound) {}
};
