#pragma once
// Shared body of the scoped defaults: reads a remembered entry into a bound variable (its value at
// construction is the default) and writes the variable back when the scope ends.
#include "services/ZVWinApp.h"

#include <string>

namespace zv::detail {

template <typename T>
class ZVScopedDefault {
public:
    ZVScopedDefault(std::string section, std::string name, T& bound, bool noCase = false)
        : section_(std::move(section)),
          name_(std::move(name)),
          bound_(bound),
          initial_(bound),
          noCase_(noCase) {
        bound_ = ZVWinApp::GetSetting(section_.c_str(), name_.c_str(), initial_);
    }
    ~ZVScopedDefault() {
        if constexpr (std::is_same_v<T, std::string>) {
            (void)ZVWinApp::PutSetting(section_.c_str(), name_.c_str(), bound_, initial_, noCase_);
        } else {
            (void)ZVWinApp::PutSetting(section_.c_str(), name_.c_str(), bound_, initial_);
        }
    }
    ZVScopedDefault(const ZVScopedDefault&) = delete;
    ZVScopedDefault& operator=(const ZVScopedDefault&) = delete;

private:
    std::string section_;
    std::string name_;
    T& bound_;
    T initial_;
    bool noCase_;
};

}  // namespace zv::detail
