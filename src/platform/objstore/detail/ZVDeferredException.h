#pragma once
// Runs the parts of a restore (undo, redo, a rejected transaction) to the end even when a callback
// inside one of them throws, so that the store reaches the state the restore stands for and its
// history stays true; the first exception is thrown again once the caller has finished.
#include <exception>
#include <utility>

namespace zv::detail {

class ZVDeferredException {
public:
    template <typename F>
    void operator()(F&& part) {
        try {
            std::forward<F>(part)();
        } catch (...) {
            if (!first_) first_ = std::current_exception();
        }
    }
    void rethrow() {
        if (first_) std::rethrow_exception(std::exchange(first_, nullptr));
    }

private:
    std::exception_ptr first_;
};

}  // namespace zv::detail
