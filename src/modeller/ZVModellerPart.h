#pragma once
// A part of the solid modeller: the bodies of one document and the named states of their history, so
// that undo and redo in the document can bring the bodies back to the state they had when a state was
// named. The history is a line: naming a state after rolling back drops the states that lay ahead.
//
// Each body is entered under a serial that the part never gives again, with the attribute table of that
// body value; entities hold the serial, so that a roll brings their bodies back with the states.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modeller/bodies/ZVModellerAttribTable.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

class ZVModellerPart {
public:
    struct Entry {
        ZVModellerShape body;
        ZVModellerAttribTable attributes;
    };

    // The bodies in serial order.
    std::vector<ZVModellerShape> Bodies() const;
    // Replaces every body by these, each under a new serial.
    void SetBodies(std::vector<ZVModellerShape> bodies);

    // Enters a body under a new serial (never 0) and gives the serial.
    std::uint64_t AddBody(ZVModellerShape body, ZVModellerAttribTable attributes = {});
    // Replaces the body and table of a serial; false (nothing changed) for a serial the part does not hold.
    bool SetBody(std::uint64_t serial, ZVModellerShape body, ZVModellerAttribTable attributes);
    bool RemoveBody(std::uint64_t serial);
    // The body of a serial as the part holds it now; null when it holds none. The entry stays valid while
    // the part or one of its states holds it.
    const Entry* Find(std::uint64_t serial) const;
    // The serial under which the part holds this body value (the same kernel shape); 0 when none.
    std::uint64_t SerialOf(const ZVModellerShape& body) const;

    // Records the bodies as they are now as the state `name`, which becomes the current state. States
    // ahead of the current one (after a roll back) are dropped.
    void NoteState(const std::string& name);

    // The name of the state the part sits on; empty before the first NoteState.
    const std::string& CurrentStateName() const;
    // The name of the part's first state (where its history starts); empty before the first NoteState.
    const std::string& FirstStateName() const;

    // Brings the bodies back to the state `name` (the latest of that name) and makes it current; changes
    // made since the current state was noted are dropped. Gives the number of states rolled over: negative
    // backwards, positive forwards, 0 when already there. kUnknownState, reported as
    // "api_part_roll_to_state, state name=" and the name, when the history holds no such state; the
    // part is then unchanged.
    [[nodiscard]] ZVModellerResult<int> RollToState(const std::string& name);

private:
    using Bodies_ = std::map<std::uint64_t, std::shared_ptr<const Entry>>;
    struct State {
        std::string name;
        Bodies_ bodies;
    };
    Bodies_ bodies_;
    std::uint64_t lastSerial_ = 0;
    std::vector<State> states_;
    int current_ = -1;  // index into states_
};
