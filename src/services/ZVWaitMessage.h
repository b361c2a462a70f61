#pragma once
// A scope that shows the wait cursor and names the current activity while it lives. Nested
// messages stack: the activity is the innermost one until it ends, then the one around it again.
#include <string>
#include <string_view>

class ZVWaitMessage {
public:
    explicit ZVWaitMessage(std::string_view text);
    ~ZVWaitMessage();
    ZVWaitMessage(const ZVWaitMessage&) = delete;
    ZVWaitMessage& operator=(const ZVWaitMessage&) = delete;

    // The current activity: the innermost message's text followed by two blanks; empty when none.
    static std::string Activity();
    static std::size_t Depth();
};
