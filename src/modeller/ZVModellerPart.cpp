/*
 * Keeps a document's bodies in a map from serial to a shared, constant entry, and its history as a
 * list of copies of that map. Edits touch the live map, NoteState appends a copy of it, and
 * RollToState puts a noted copy back.
 */
#include "modeller/ZVModellerPart.h"

std::vector<ZVModellerShape> ZVModellerPart::Bodies() const {
    std::vector<ZVModellerShape> bodies;
    bodies.reserve(bodies_.size());
    for (const auto& [serial, entry] : bodies_) bodies.push_back(entry->body);
    return bodies;
}

void ZVModellerPart::SetBodies(std::vector<ZVModellerShape> bodies) {
    bodies_.clear();
    for (ZVModellerShape& body : bodies) (void)AddBody(std::move(body));
}

std::uint64_t ZVModellerPart::AddBody(ZVModellerShape body, ZVModellerAttribTable attributes) {
    // Counting up before use makes the first serial 1, which leaves 0 free to mean "none". Neither
    // SetBodies nor a roll back resets the counter, so a serial held for a dropped body cannot
    // come to mean a new one.
    const std::uint64_t serial = ++lastSerial_;
    bodies_.emplace(serial, std::make_shared<const Entry>(Entry{std::move(body), std::move(attributes)}));
    return serial;
}

bool ZVModellerPart::SetBody(std::uint64_t serial, ZVModellerShape body, ZVModellerAttribTable attributes) {
    const auto it = bodies_.find(serial);
    if (it == bodies_.end()) return false;
    // Swaps the pointer and leaves the old entry alone, since noted states may still hold it.
    it->second = std::make_shared<const Entry>(Entry{std::move(body), std::move(attributes)});
    return true;
}

bool ZVModellerPart::RemoveBody(std::uint64_t serial) {
    return bodies_.erase(serial) != 0;
}

const ZVModellerPart::Entry* ZVModellerPart::Find(std::uint64_t serial) const {
    const auto it = bodies_.find(serial);
    return it == bodies_.end() ? nullptr : it->second.get();
}

std::uint64_t ZVModellerPart::SerialOf(const ZVModellerShape& body) const {
    if (body.IsNull()) return 0;
    for (const auto& [serial, entry] : bodies_)
        if (entry->body.IsSame(body)) return serial;
    return 0;
}

void ZVModellerPart::NoteState(const std::string& name) {
    // Cuts off the states ahead: with three states and current_ at 0, one is left and the new one
    // gets index 1. Before the first state, current_ is -1 and the size becomes 0.
    states_.resize(static_cast<std::size_t>(current_ + 1));
    // Entries are never changed in place (a change makes a new one), so a state shares them with the
    // part and with the other states: noting costs one pointer a body.
    states_.push_back(State{name, bodies_});
    current_ = static_cast<int>(states_.size()) - 1;
}

const std::string& ZVModellerPart::CurrentStateName() const {
    static const std::string kNone;
    return current_ < 0 ? kNone : states_[static_cast<std::size_t>(current_)].name;
}

const std::string& ZVModellerPart::FirstStateName() const {
    static const std::string kNone;
    return states_.empty() ? kNone : states_.front().name;
}

ZVModellerResult<int> ZVModellerPart::RollToState(const std::string& name) {
    // Runs from the newest state down, so that a repeated name finds its latest use.
    for (int i = static_cast<int>(states_.size()) - 1; i >= 0; --i) {
        if (states_[static_cast<std::size_t>(i)].name != name) continue;
        // Taken before current_ moves: from index 3 to index 1 gives -2.
        const int steps = i - current_;
        bodies_ = states_[static_cast<std::size_t>(i)].bodies;
        current_ = i;
        return steps;
    }
    return ZVModellerOutcome::Failed(ZVModellerOutcome::kUnknownState,
                                     std::string(ZVModellerOperation::kRollToState) + name,
                                     "the part's history holds no state of that name");
}
