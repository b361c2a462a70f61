#pragma once
// Remembers a text entry of a dialog or command in "Defaults" across runs (see ZVDefaultInt);
// `noCase` makes a change of case alone count as no change.
#include "services/detail/ZVScopedDefault.h"

class ZVDefaultString : public zv::detail::ZVScopedDefault<std::string> {
public:
    ZVDefaultString(const char* name, std::string& bound, bool noCase)
        : ZVScopedDefault("Defaults", name, bound, noCase) {}
};
