#pragma once
// The text of a command id, whatever its origin, and the two parts a command text is made of: the
// description (status line) before the first line feed and the prompt (tooltip) after it.
// Built-in command texts come from the language texts; the rest from a ZVCommandTextSource.
#include "app/frame/ZVCommandTextSource.h"

#include <optional>
#include <string>

class ZVCommandTexts {
public:
    static constexpr std::size_t kMaxToolTip = 79;  // characters

    // False when the id's range has no text or its owner is missing. `source` may be null.
    static bool GetFunctionText(unsigned id, std::string& text, const ZVCommandTextSource* source);
    // The status-line prompt: the text before its first line feed; empty when there is no text.
    static std::string GetMessageString(unsigned id, const ZVCommandTextSource* source);
    // The tooltip: the text after the first line feed (all of it without one), at most 79
    // characters; none for ids above 65535 or without text.
    static std::optional<std::string> GetToolTip(unsigned id, const ZVCommandTextSource* source);
};
