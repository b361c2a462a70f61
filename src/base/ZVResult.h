#pragma once
// A value or the reason there is none: for expected failures whose caller needs the reason
// (a damaged file, a bad number). Functions whose only failure is "no answer" use std::optional;
// model functions whose form is fixed keep their int result codes.
#include "base/ZVResultCode.h"

#include <string>
#include <utility>
#include <variant>

struct ZVError {
    int code = kZVInvalid;  // the model's result code (base/ZVResultCode.h)
    std::string message;  // for the user or the log; never parsed
};

template <typename T>
class [[nodiscard]] ZVResult {
public:
    ZVResult(T value) : v_(std::move(value)) {}  // NOLINT: implicit on purpose
    ZVResult(ZVError error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(v_); }
    T& value() & { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    const ZVError& error() const { return std::get<1>(v_); }

private:
    std::variant<T, ZVError> v_;
};

// The value-less form: success or the reason for failure.
template <>
class [[nodiscard]] ZVResult<void> {
public:
    ZVResult() = default;
    ZVResult(ZVError error) : error_(std::move(error)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const ZVError& error() const { return error_; }

private:
    ZVError error_;
    bool ok_ = true;
};

using ZVStatus = ZVResult<void>;
