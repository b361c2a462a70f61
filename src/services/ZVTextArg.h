#pragma once
// One value put into a catalog text at a placeholder %1..%9. The value carries its type, so a text
// from a file can never decide how an argument is read (a catalog text is never a printf format).
#include "base/ZVNumText.h"

#include <string>
#include <string_view>

class ZVTextArg {
public:
    ZVTextArg(int v) : text_(zv::FormatInt(v)) {}               // NOLINT: implicit on purpose
    ZVTextArg(unsigned v) : text_(zv::FormatInt(v)) {}          // NOLINT
    ZVTextArg(long long v) : text_(zv::FormatInt(v)) {}         // NOLINT
    ZVTextArg(double v) : text_(zv::FormatGeneral(v)) {}        // NOLINT: "%g"
    ZVTextArg(const char* v) : text_(v != nullptr ? v : "") {}  // NOLINT
    ZVTextArg(std::string_view v) : text_(v) {}                 // NOLINT
    ZVTextArg(const std::string& v) : text_(v) {}               // NOLINT

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};
