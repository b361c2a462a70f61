#pragma once
// A named, numbered viewing direction with a scale and a centre; the plane entity it owns gives the
// orientation.
#include "core/ZVCoord.h"
#include "entities/planes/ZVNamedPlane.h"

class ZVDispView : public zv_stored<ZVDispView, ZVNamedPlane> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVDispView", "DVW", 1};

    ZVDispView() = default;
    ZVDispView(ZVBase* parent, const char* name, ZVPlane* plane);
    ZVDispView(ZVBase* parent, const char* name, unsigned long number, ZVPlane* plane);
    ZVDispView(const ZVDispView& other) = default;

    void stream(g_stream& s) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;

    double GetScale() const { return scale_; }
    void SetScale(double scale);
    const ZVCoord& GetCenter() const { return centre_; }
    void SetCenter(const ZVCoord& centre);

private:
    double scale_ = 1.0;
    ZVCoord centre_;
};
