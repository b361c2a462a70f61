/*
 * Builds tolerance and datum symbols in a part's store and reads back the points their display
 * segments hold. The symbols made here share one holder, created on first use, and one set of text
 * attributes, so tests can state sizes as multiples of h. A test makes a symbol, has it drawn with
 * AddToHDB, and then collects its points from the graphics database. The fonts must be loaded
 * before any symbol is measured, which SetUp sees to.
 */
#pragma once
// Geometric tolerances and datum symbols under a displayed holder, and what their segments hold.
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVGeoTol.h"
#include "platform/graphics/ZVGGeometry.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "tests/support/ZVPartFixture.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class ZVGdtTestFixture : public ZVPartTestFixture {
protected:
    // The stroked fonts of the build: rows are measured with them.
    void SetUp() override {
        // The base fixture comes up before the fonts and goes down after them, so TearDown runs in
        // the reverse order.
        ZVPartTestFixture::SetUp();
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    }
    void TearDown() override {
        ZVFontManager::Terminate();
        ZVPartTestFixture::TearDown();
    }
    static constexpr double h = 2.0;  // the text height of every symbol here

    static ZVTextAttrib Attrib() {
        ZVTextAttrib a;
        a.height = h;
        a.aspect = 1.0;
        a.arrowStyle = 1;
        a.arrowHeight = 1.0;
        return a;
    }
    ZVBase* Holder() {
        // The root is opened before the holder's segment is created. Later calls return the same
        // holder, so these steps run once in a test.
        if (!holder) {
            OpenRoot();
            holder = store().create<ZVBase>();
            holder->CreateSegment(false);
        }
        return holder;
    }
    ZVGeoTol* Tolerance() {
        return static_cast<ZVGeoTol*>(
            store().adopt(std::make_unique<ZVGeoTol>(Holder(), Attrib(), 0.5, 0.25, ZVMatrix(), nullptr)));
    }
    ZVDatum* Datum(const char* letter, unsigned char standard = 0) {
        return static_cast<ZVDatum*>(store().adopt(
            std::make_unique<ZVDatum>(Holder(), Attrib(), letter, standard, ZVMatrix(), nullptr, nullptr)));
    }
    static FeatureControlFrame Row(unsigned char type = ZVGdt::SingleRow,
                                   ZVSSymbolType symbol = ZVSSymbol::TruePosition,
                                   const char* tolerance = "0.1") {
        // Only the type, the symbol and the tolerance text can be chosen; the diameter sign is
        // passed in every row.
        return FeatureControlFrame(type, symbol, ZVSSymbol::Diameter, tolerance, 0, false, false, false,
                                   false, false, false);
    }
    // Every point of the lines and polylines drawn into a named subsegment of an object's segment
    // (the segment itself for an empty name), without the texts' subsegments.
    static std::vector<ZVGPoint> Points(const ZVBase* object, const char* sub,
                                        const char* kinds = "line, polyline") {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        ZVGKey key = object->GetSegmentKey(false);
        // An object without a segment gives an empty list, as does one with nothing drawn, so a
        // test for emptiness cannot tell the two apart.
        if (key == 0) return {};
        if (*sub) {
            // The name is looked up inside the object's segment, so that has to be open. It is
            // closed before the early return, to keep opening and closing in balance.
            db.OpenSegmentByKey(key);
            key = db.FindSegment(sub);
            db.CloseSegment();
            if (key == 0) return {};
        }
        std::vector<ZVGPoint> out;
        for (const ZVGContent& c : db.ShowContents(key, kinds, false))
            if (const ZVGGeometry* g = db.Geometry(c.key))
                out.insert(out.end(), g->points.begin(), g->points.end());
        return out;
    }
    // The outlines of the texts drawn into a named subsegment, in that segment's coordinates.
    static std::vector<ZVGPoint> TextPoints(const ZVBase* object, const char* sub) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        // The object must already have its segment here, as its key is opened without a check.
        db.OpenSegmentByKey(object->GetSegmentKey(false));
        const ZVGKey key = db.FindSegment(sub);
        db.CloseSegment();
        std::vector<ZVGPoint> out;
        if (key == 0) return out;
        for (const ZVGContent& c : db.ShowContents(key, "segment", false)) {
            std::vector<ZVGPoint> pts;
            std::vector<int> counts;
            // Subsegments that give no text outline are passed over.
            if (ZVFontManager::GetTextOutline(c.key, pts, counts))
                out.insert(out.end(), pts.begin(), pts.end());
        }
        return out;
    }
    static double MinY(const std::vector<ZVGPoint>& pts) {
        // With no points the result stays infinite, so a comparison with an expected height fails
        // when nothing was drawn.
        double y = std::numeric_limits<double>::infinity();
        for (const ZVGPoint& p : pts) y = std::min<double>(y, p.y);
        return y;
    }
    static double MaxY(const std::vector<ZVGPoint>& pts) {
        double y = -std::numeric_limits<double>::infinity();
        for (const ZVGPoint& p : pts) y = std::max<double>(y, p.y);
        return y;
    }

    ZVBase* holder = nullptr;
};
