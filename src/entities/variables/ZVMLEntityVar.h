#pragma once
// A macro variable that refers to an entity of its part without owning it. It has no stored form:
// it is left out when the part's variables are saved, and a variables stream naming it is refused.
#include "entities/variables/ZVMLVar.h"
#include "core/zv_ptr_base.h"

class GAtom;

class ZVMLEntityVar : public ZVMLVar {
public:
    ZVMLEntityVar() = default;
    explicit ZVMLEntityVar(std::string name) : ZVMLVar(std::move(name)) {}
    const char* GetRuntimeClass() const override { return "ZVMLEntityVar"; }
    bool IsArchivable() const override { return false; }
    void Serialize(ZVArchive&) override {}

    void SetEntity(const zv_ptr_base& entity) { target_ = entity; }
    const zv_ptr_base& GetEntity() const { return target_; }

private:
    zv_ptr_base target_;
};
