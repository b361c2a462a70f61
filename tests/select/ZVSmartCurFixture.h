#pragma once
// The small shown part of the input tests with a smart cursor's fixed surroundings: the settings
// as a new user has them, no keys held, and a screen on which the search radius is exactly 25
// pixels (1.25 units of the view, whose pixels are 1/20 of a unit), so that a point at exactly
// the radius can be placed. Evaluate moves the cursor and evaluates at once, as a prompt does on
// each mouse move.
#include "app/commands/ZVInputScript.h"
#include "app/views/ZVScreenMetrics.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "select/ZVSmartCur.h"
#include "tests/select/ZVInputPartFixture.h"

#include <cmath>
#include <string>
#include <vector>

// A tooltip that remembers what it was asked to do.
class ZVTestTooltip final : public ZVSmartCurTooltip {
public:
    void Show(ZVPartView* view, int x, int y, const std::string& text) override {
        shown.push_back(text);
        lastView = view;
        lastX = x, lastY = y;
        visible = true;
    }
    void Hide() override { visible = false; }

    std::vector<std::string> shown;
    ZVPartView* lastView = nullptr;
    int lastX = -1, lastY = -1;
    bool visible = false;
};

class ZVSmartCurFixture : public ZVInputPartFixture {
public:
    static constexpr double kRadius = 25.0;  // pixels
    static constexpr double kRadiusInches = 0.25;

protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVSmartCur::Init();
        ZVSmartCur::SetTooltip(&tooltip);
        // The part's two smart-cursor marker segments, as its design file makes them.
        {
            ZVOpenSegment open(model->GetModelKey());
            long keys[2] = {0, 0};
            for (int i = 0; i < 2; ++i) {
                ZVOpenSegment marker(i == 0 ? "marker" : "marker2d");
                ZVDisplayDB::Get().SetSelectability("everything = off");
                keys[i] = marker.Key();
            }
            doc->SetSCMarkerKeys(keys[0], keys[1]);
        }
        ZVHeldKeys::Set(false, false);
        // Pixels per millimetre such that pixels per mm x 0.25 in x 25.4 mm/in is 25 exactly.
        double perMm = kRadius / (kRadiusInches * 25.4);
        while (perMm * kRadiusInches * 25.4 > kRadius) perMm = std::nextafter(perMm, 0.0);
        while (perMm * kRadiusInches * 25.4 < kRadius) perMm = std::nextafter(perMm, 1e9);
        ZVScreenMetrics::Set(perMm, 0, 0);
        ZVSmartCur::SetSelProx(kRadiusInches);
        ASSERT_EQ(ZVScreenMetrics::PixelsPerMm() * ZVSmartCur::GetSelProx() * 25.4, kRadius);
    }
    void TearDown() override {
        ZVSmartCur::SetTooltip(nullptr);
        ZVHeldKeys::Set(false, false);
        ZVScreenMetrics::Reset();
        ZVInputPartFixture::TearDown();
    }

    // The cursor moves to `p` in the view and the smart cursor evaluates there.
    void Evaluate(ZVSmartCur& cursor, const ZVCoord& p, unsigned long flags = 0) {
        core.SetLastWorldCoord(view.get(), p);
        cursor.Evaluate(flags, nullptr);
    }
    // The distance in pixels between two world points as the view shows them.
    double PixelDistance(const ZVCoord& a, const ZVCoord& b) const {
        const ZVCoord pa = Pixels(a), pb = Pixels(b);
        return std::hypot(pa.x() - pb.x(), pa.y() - pb.y());
    }
    ZVEntity* Chosen(ZVSmartCur& cursor, int which = 0) {
        zv_ptr<ZVEntity> e;
        ZVDrawInst* inst = nullptr;
        return cursor.GetEntity(which, e, inst, nullptr, nullptr, true) ? e.get() : nullptr;
    }
    ZVCoord SnapPoint(const ZVSmartCur& cursor) const {
        ZVCoord p(1e300, 1e300, 1e300);
        cursor.GetSnapPoint(p);
        return p;
    }

    // The points of the markers in a marker segment.
    std::vector<ZVGPoint> Markers(long segment) const {
        std::vector<ZVGPoint> points;
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        for (const ZVGContent& c : db.ShowContents(segment, "geometry", true))
            if (const ZVGGeometry* g = db.Geometry(c.key))
                points.insert(points.end(), g->points.begin(), g->points.end());
        return points;
    }

    ZVTestTooltip tooltip;
};
