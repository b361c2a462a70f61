#pragma once
// A macro variable that refers to a drawing instance of its part without owning it. It has no stored form:
// it is left out when the part's variables are saved, and a variables stream naming it is refused.
#include "entities/variables/ZVMLVar.h"
#include "platform/objstore/g_ptr_base.h"

class GAtom;

class ZVMLDrawInstVar : public ZVMLVar {
public:
    ZVMLDrawInstVar() = default;
    explicit ZVMLDrawInstVar(std::string name) : ZVMLVar(std::move(name)) {}
    const char* GetRuntimeClass() const override { return "ZVMLDrawInstVar"; }
    bool IsArchivable() const override { return false; }
    void Serialize(ZVArchive&) override {}

    void SetDrawInst(GAtom* target) { target_.set_raw(target); }
    // The drawing instance as its atom (null once it is gone).
    GAtom* GetDrawInst() const { return target_.get(); }

private:
    g_ptr_base target_;
};
