#include "modeller/ZVModellerPart.h"

void ZVModellerPart::NoteState(const std::string& name) {
    states_.resize(static_cast<std::size_t>(current_ + 1));
    // Shapes are immutable values, so keeping the list keeps the bodies as they are now.
    states_.push_back(State{name, bodies_});
    current_ = static_cast<int>(states_.size()) - 1;
}

const std::string& ZVModellerPart::CurrentStateName() const {
    static const std::string kNone;
    return current_ < 0 ? kNone : states_[static_cast<std::size_t>(current_)].name;
}

ZVModellerResult<int> ZVModellerPart::RollToState(const std::string& name) {
    for (int i = static_cast<int>(states_.size()) - 1; i >= 0; --i) {
        if (states_[static_cast<std::size_t>(i)].name != name) continue;
        const int steps = i - current_;
        bodies_ = states_[static_cast<std::size_t>(i)].bodies;
        current_ = i;
        return steps;
    }
    return ZVModellerOutcome::Failed(ZVModellerOutcome::kUnknownState,
                                     std::string(ZVModellerOperation::kRollToState) + name,
                                     "the part's history holds no state of that name");
}
