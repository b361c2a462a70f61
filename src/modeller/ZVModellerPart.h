#pragma once
// A part of the solid modeller: the bodies of one document and the named states of their history, so
// that undo and redo in the document can bring the bodies back to the state they had when a state was
// named. The history is a line: naming a state after rolling back drops the states that lay ahead.
#include <string>
#include <vector>

#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

class ZVModellerPart {
public:
    const std::vector<ZVModellerShape>& Bodies() const { return bodies_; }
    void SetBodies(std::vector<ZVModellerShape> bodies) { bodies_ = std::move(bodies); }

    // Records the bodies as they are now as the state `name`, which becomes the current state. States
    // ahead of the current one (after a roll back) are dropped.
    void NoteState(const std::string& name);

    // The name of the state the part sits on; empty before the first NoteState.
    const std::string& CurrentStateName() const;

    // Brings the bodies back to the state `name` (the latest of that name) and makes it current; changes
    // made since the current state was noted are dropped. Gives the number of states rolled over: negative
    // backwards, positive forwards, 0 when already there. kUnknownState, reported as
    // "api_part_roll_to_state, state name=" and the name, when the history holds no such state; the
    // part is then unchanged.
    [[nodiscard]] ZVModellerResult<int> RollToState(const std::string& name);

private:
    struct State {
        std::string name;
        std::vector<ZVModellerShape> bodies;
    };
    std::vector<ZVModellerShape> bodies_;
    std::vector<State> states_;
    int current_ = -1;  // index into states_
};
