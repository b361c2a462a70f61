#pragma once
// A macro variable that refers to a layout of its part without owning it. It has no stored form:
// it is left out when the part's variables are saved, and a variables stream naming it is refused.
#include "entities/variables/ZVMLVar.h"
#include "platform/objstore/g_ptr_base.h"

class GAtom;

class ZVMLLayoutVar : public ZVMLVar {
public:
    ZVMLLayoutVar() = default;
    explicit ZVMLLayoutVar(std::string name) : ZVMLVar(std::move(name)) {}
    const char* GetRuntimeClass() const override { return "ZVMLLayoutVar"; }
    bool IsArchivable() const override { return false; }
    void Serialize(ZVArchive&) override {}

    void SetLayout(GAtom* target) { target_.set_raw(target); }
    // The layout as its atom (null once it is gone): its class comes with the layout and drawing work.
    GAtom* GetLayout() const { return target_.get(); }

private:
    g_ptr_base target_;
};
