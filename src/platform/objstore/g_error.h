#pragma once
// The store's one exception: thrown only where memory for a bookkeeping array cannot be had
// (code 3, "Insufficient Memory"). Expected failures such as a damaged stream are results, not this.
#include <stdexcept>
#include <string>

class g_error : public std::runtime_error {
public:
    g_error(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int code() const { return code_; }

    static g_error InsufficientMemory() { return g_error(3, "Insufficient Memory"); }

private:
    int code_;
};
