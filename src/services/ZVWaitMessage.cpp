/*
 * Keeps a stack of activity texts, pushed and popped by the scopes, and tells the current progress
 * sink of each change.
 */
#include "services/ZVWaitMessage.h"

#include "services/ZVProgressSink.h"

#include <vector>

namespace {

std::vector<std::string>& Stack() {
    static std::vector<std::string> stack;
    return stack;
}

}  // namespace

ZVWaitMessage::ZVWaitMessage(std::string_view text) {
    ZVProgressSink& sink = ZVProgressSink::Current();
    sink.WaitCursor(true);
    Stack().push_back(std::string(text) + "  ");
    sink.ActivityChanged(Stack().back());
}

ZVWaitMessage::~ZVWaitMessage() {
    // Popped before the sink is told, so Activity already gives the enclosing text, or an empty
    // one after the outermost scope.
    if (!Stack().empty()) Stack().pop_back();
    ZVProgressSink& sink = ZVProgressSink::Current();
    sink.ActivityChanged(Activity());
    sink.WaitCursor(false);
}

std::string ZVWaitMessage::Activity() {
    return Stack().empty() ? std::string() : Stack().back();
}

std::size_t ZVWaitMessage::Depth() {
    return Stack().size();
}
