#pragma once
// Splits macro-language text into tokens. Letters match without regard to case, names keep the
// case they were written in, the longest match wins and a keyword wins a tie with a name. Any byte
// that starts no token comes back as a one-character operator token, so junk never stops the
// scanner; the parser decides what is an error. The scanner holds a view: the text must outlive it.
#include "macro/ZVMLToken.h"

#include <cstddef>
#include <string_view>

class ZVMLScanner {
public:
    explicit ZVMLScanner(std::string_view text) : text_(text) {}

    ZVMLToken Next();
    // Offset just past the last token given.
    std::size_t Position() const { return pos_; }

    // The number that Next would read at `pos` of `text` (a digit there, or a point and a digit):
    // its value, and the offset just past it.
    static std::size_t NumberAt(std::string_view text, std::size_t pos, double& value);
    // Whether Next reads the whole of `word` (a letter or underscore, then letters, digits and
    // underscores) as one plain name: no keyword, unit, type or function word, and no REM.
    static bool IsPlainName(std::string_view word);

private:
    // NumberAt for "digits.digits" of at most 19 digits and short decimal integers; 0 for any
    // other form.
    static std::size_t PlainDecimalAt(std::string_view text, std::size_t pos, double& value);
    bool SkipBlanksAndComments();  // false at the end of the text
    ZVMLToken ScanWord();
    ZVMLToken ScanNumber();
    ZVMLToken ScanBackslash();
    ZVMLToken ScanQuote();
    ZVMLToken ScanDoubleQuote();
    ZVMLToken ScanOperator();

    char At(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
    bool AtEnd(std::size_t i) const { return i >= text_.size(); }

    std::string_view text_;
    std::size_t pos_ = 0;
};
