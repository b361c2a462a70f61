#pragma once
// The step counter of a command's chain of prompts. It starts at step 1; a prompt's result moves
// it: a value taken (any result but 13 to 17) to the next prompt, 13 (back up) to the previous
// one, 14 to 17 end the chain (step 0). Once at step 0 the command leaves as the event that ended
// the chain says (Leave): 13 (backing up from the first prompt) and 15 (cancel) quietly; 14
// (escape) and 16 (close) post the same event again, so that an outer loop ends too; 17 (the
// active part changed) posts the command again with the restart step, so that it starts over in
// the part that is active now.
#include "app/frame/ZVInputEvent.h"

class ZVMainFrameCore;

class ZVCommandChain {
public:
    explicit ZVCommandChain(int first = 1) : step_(first) {}

    int Step() const { return step_; }
    bool Running() const { return step_ != 0; }
    // The result that last moved the chain; 14 before any prompt answered.
    Events Last() const { return last_; }

    // Takes a prompt's result and returns the new step.
    int Take(int result);
    // Moves the counter without a prompt (the command's own branches).
    void GoTo(int step) { step_ = step; }
    void Next() { ++step_; }
    // Whether `result` is one of the events that end a chain (14 to 17).
    static bool Ends(int result) { return result >= EvEscape && result <= EvDeactivate; }

    // Leaves after the chain ended (step 0): the frame's running command `id` is told its ending
    // (its unfinished changes are rolled back), and the event is passed on as described above.
    // Nothing while the chain still runs.
    void Leave(ZVMainFrameCore& frame, unsigned id) const;
    // The same rule for an ending event on its own.
    static void Leave(ZVMainFrameCore& frame, unsigned id, Events ending);

private:
    int step_;
    Events last_ = EvEscape;
};
