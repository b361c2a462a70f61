#pragma once
// A named, numbered viewing direction with a scale and a centre; the plane entity it owns gives the
// orientation. Numbers 1 to 8 are the application's standard views; a part's own start at 9.
#include "core/ZVCoord.h"
#include "entities/ZVBase.h"

#include <string>

class ZVPlane;

class ZVDispView : public ZVBase {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVDispView", "DVW", &ZVBase::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVDispView();
    ZVDispView(ZVBase* parent, const char* name, ZVPlane* plane);
    ZVDispView(ZVBase* parent, const char* name, unsigned long number, ZVPlane* plane);
    ZVDispView(const ZVDispView& other);
    static ZVDispView* downcast(GAtom* atom);

    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override;
    void stream(g_stream& s) override;

    const char* GetName() const { return name_.c_str(); }
    void SetName(const char* name);
    unsigned long GetNumber() const { return number_; }
    void SetNumber(unsigned long number);  // only while unnumbered
    ZVPlane* GetPlane() const;
    void SetPlane(ZVPlane* plane);
    double GetScale() const { return scale_; }
    void SetScale(double scale);
    const ZVCoord& GetCenter() const { return centre_; }
    void SetCenter(const ZVCoord& centre);

protected:
    void ChangeNumber(unsigned long number);

private:
    std::string name_;
    std::uint32_t number_ = 0;
    g_ptr<ZVBase> plane_{7};
    double scale_ = 1.0;
    ZVCoord centre_;
};
