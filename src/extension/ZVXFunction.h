#pragma once
// A named function registered by a module (or by the built-in descriptor), and the ordered lists of
// the functions that serve one name: the first runs, a later module can put its own in front and
// still reach the one it overrides. A placeholder holds a name no module serves yet; slots handed out
// for it reach the module's function once one registers the name.
#include "services/zvx.h"

#include <string>
#include <vector>

class ZVX;

class ZVXFunction {
public:
    static constexpr unsigned kUnhidden = 0x20000;
    static constexpr unsigned kPlaceholder = 0x40000;

    // A placeholder with the reporting stub (message 225 with the name).
    explicit ZVXFunction(const std::string& name);
    // A function of a descriptor row, its module and the row's function.
    ZVXFunction(const ZVX_NamedFunction& row, ZVX* module);
    ~ZVXFunction();
    ZVXFunction(const ZVXFunction&) = delete;
    ZVXFunction& operator=(const ZVXFunction&) = delete;

    // 0 when no key is needed or the function is already unhidden, -2 for a wrong key; else unhides.
    int Unhide(const std::string& key);

    const std::string& Name() const { return name_; }
    // The slot callers hold: its address stays the same for the function's life.
    ZVX_NamedProc* Slot() { return &function_; }
    unsigned Flags() const { return flags_; }
    ZVX* Module() const { return module_; }
    const ZVX_Description* Description() const { return description_; }
    bool IsPlaceholder() const { return (flags_ & kPlaceholder) != 0; }

private:
    friend class ZVXNamedFunctions;
    friend class ZVX;

    std::string name_;
    ZVX_NamedProc function_ = nullptr;
    unsigned flags_ = 0;
    ZVX* module_ = nullptr;
    bool hasKey_ = false;
    std::string unhideKey_;
    std::string rowName_;
    const ZVX_Description* description_ = nullptr;
    int stub_ = -1;           // the reporting stub this placeholder owns, -1 none
    bool handedOut_ = false;  // its slot was given to a caller: the object must outlive the module
};

// The functions of one name, first to run first; the callback flag marks the named callback lists.
struct ZVXOverlayList {
    std::vector<ZVXFunction*> functions;
    bool callback = false;
};
