#pragma once
// A macro variable that refers to a level of its part without owning it. It has no stored form:
// it is left out when the part's variables are saved, and a variables stream naming it is refused.
#include "entities/variables/ZVMLVar.h"
#include "platform/objstore/g_ptr_base.h"

class GAtom;
class ZVLevel;

class ZVMLLevelVar : public ZVMLVar {
public:
    ZVMLLevelVar() = default;
    explicit ZVMLLevelVar(std::string name) : ZVMLVar(std::move(name)) {}
    const char* GetRuntimeClass() const override { return "ZVMLLevelVar"; }
    bool IsArchivable() const override { return false; }
    void Serialize(ZVArchive&) override {}

    void SetLevel(ZVLevel* level);
    ZVLevel* GetLevel() const;  // null once the object is gone

private:
    g_ptr_base target_;
};
