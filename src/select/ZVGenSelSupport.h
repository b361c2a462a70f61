#pragma once
// What the general selection's loop and its methods share: the block of the modeller's interrupt
// question while a selection waits, the dropping of deleted members, and the GENSEL statement.
#include "core/zv_ptr_set.h"
#include "modeller/ZVInterruptChecker.h"

#include <string>

class ZVEntity;

namespace zv_gensel {

// While a selection waits, no long operation asks the user whether to stop: the keys the user
// presses belong to the selection. The question comes back however the selection ends.
class InterruptBlock {
public:
    InterruptBlock();
    ~InterruptBlock();
    InterruptBlock(const InterruptBlock&) = delete;
    InterruptBlock& operator=(const InterruptBlock&) = delete;

private:
    ZVInterruptChecker::Question former_;
};

// While one lives, a finished general selection records nothing: a macro's GENSEL statement
// replays a selection the macro already holds.
class RecordingOff {
public:
    RecordingOff() { ++Depth(); }
    ~RecordingOff() { --Depth(); }
    RecordingOff(const RecordingOff&) = delete;
    RecordingOff& operator=(const RecordingOff&) = delete;
    static bool Active() { return Depth() > 0; }

private:
    static int& Depth() {
        static int depth = 0;
        return depth;
    }
};

// While one lives, the selection loop runs. Its methods then put their own selection masks in
// force without writing MASK lines: the loop's GENSEL statement replays the methods, which set
// their masks again, whereas a MASK line written before the statement would be replayed as the
// user's mask and filter the whole replayed selection.
class LoopRunning {
public:
    LoopRunning() { ++Depth(); }
    ~LoopRunning() { --Depth(); }
    LoopRunning(const LoopRunning&) = delete;
    LoopRunning& operator=(const LoopRunning&) = delete;
    static bool Active() { return Depth() > 0; }

private:
    static int& Depth() {
        static int depth = 0;
        return depth;
    }
};

// Takes out of the set, by handle, every member whose entity is gone.
void DropDeleted(zv_ptr_set<ZVEntity>& set);

// The statement block a finished general selection records: the prompt as the caller gave it
// (trailing blanks kept), and six numbers saying how it selects: 0x1 set, 0x10 set, 0x4 clear,
// 0, 0x100 set, 0x2 clear.
std::string GenSelText(const char* prompt, unsigned long flags);

}  // namespace zv_gensel
