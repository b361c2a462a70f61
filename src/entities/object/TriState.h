#pragma once
// A flag of the detail settings that can also say "the selection disagrees" or "nothing collected
// yet". 32 bits in memory; stored files keep only its low byte, so a read-back value may be any
// byte, not only the four named ones.
#include <cstdint>

enum TriState : std::int32_t {
    TriNo = 0,
    TriYes = 1,
    TriMixed = 2,
    TriNotSet = 3,
};
