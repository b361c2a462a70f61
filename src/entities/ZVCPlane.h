#pragma once
// A named, numbered construction plane: new geometry is placed in the axes of the plane entity it
// owns. Numbers 1 to 8 are the application's standard planes; a part's own start at 9. The plane
// entity tells it of changes through its external references.
#include "entities/ZVBase.h"

#include <string>

class ZVPlane;

class ZVCPlane : public ZVBase {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVCPlane", "CPL", &ZVBase::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVCPlane();
    ZVCPlane(ZVBase* parent, const char* name, ZVPlane* plane);  // number 0
    ZVCPlane(ZVBase* parent, const char* name, unsigned long number, ZVPlane* plane);
    ZVCPlane(const ZVCPlane& other);
    static ZVCPlane* downcast(GAtom* atom);

    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override;
    void stream(g_stream& s) override;
    void initialize() override;  // listens to its plane
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVPartDoc* doc) override;

    const char* GetName() const { return name_.c_str(); }
    void SetName(const char* name);
    unsigned long GetNumber() const { return number_; }
    void SetNumber(unsigned long number);  // only while unnumbered
    // The plane entity whose matrix gives the axes.
    ZVPlane* GetPlane() const;
    void SetPlane(ZVPlane* plane);

protected:
    void ChangeNumber(unsigned long number);

private:
    std::string name_;
    std::uint32_t number_ = 0;
    g_ptr<ZVBase> plane_{7};
};
