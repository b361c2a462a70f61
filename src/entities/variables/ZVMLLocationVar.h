#pragma once
// A macro variable that refers to a location of its part without owning it. It has no stored form:
// it is left out when the part's variables are saved, and a variables stream naming it is refused.
#include "entities/variables/ZVMLVar.h"
#include "platform/objstore/g_ptr_base.h"

class GAtom;

class ZVMLLocationVar : public ZVMLVar {
public:
    ZVMLLocationVar() = default;
    explicit ZVMLLocationVar(std::string name) : ZVMLVar(std::move(name)) {}
    const char* GetRuntimeClass() const override { return "ZVMLLocationVar"; }
    bool IsArchivable() const override { return false; }
    void Serialize(ZVArchive&) override {}

    void SetLocation(GAtom* target) { target_.set_raw(target); }
    // The location as its atom (null once it is gone): its class comes with the layout and drawing work.
    GAtom* GetLocation() const { return target_.get(); }

private:
    g_ptr_base target_;
};
