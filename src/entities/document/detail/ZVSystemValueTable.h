#pragma once
// The system values that live in a drawing space's settings record, by id: how each is read, how
// it is written and which values it accepts. Only ZVPartDoc's Set / Get use it.
#include <string>

class ZVDetailSettings;
class ZVSettings;

namespace zv::sysval {

// What an integer value accepts before anything is stored.
enum class Range {
    Any,        // stored as given (flags: nonzero is true)
    LowByte,    // the low 8 bits, unchecked
    Bool,       // 0..1
    UpTo2,      // 0..2
    UpTo3,      // 0..3
    UpTo5,      // 0..5
    UpTo6,      // 0..6
    UpTo9,      // 0..9
    UpTo16,     // 0..16
    Colour,     // 0..63
    Pen,        // 0..8, 0 meaning "the entity's own"
    ActivePen,  // 1..8
    AngularRep  // 0 or 3..7
};
bool InRange(Range range, int value);

// Some ids are served by Set only or Get only (aliases that older statements used).
enum class Direction { Set, Get };

struct IntValue {
    int id;
    Range range;
    int (*get)(const ZVSettings&);
    void (*set)(ZVSettings&, int);
};
struct RealValue {
    int id;
    double (*get)(const ZVSettings&);
    void (*set)(ZVSettings&, double);
};
struct TextValue {
    int id;
    std::string (*get)(const ZVDetailSettings&);
    void (*set)(ZVDetailSettings&, const std::string&);
};

const IntValue* FindIntValue(int id, Direction direction);
const RealValue* FindRealValue(int id, Direction direction);
const TextValue* FindTextValue(int id);

}  // namespace zv::sysval
