#pragma once
// Remembers a bool entry of a dialog or command in "Defaults" across runs (see ZVDefaultInt).
#include "services/detail/ZVScopedDefault.h"

class ZVDefaultBool : public zv::detail::ZVScopedDefault<bool> {
public:
    ZVDefaultBool(const char* name, bool& bound) : ZVScopedDefault("Defaults", name, bound) {}
};
