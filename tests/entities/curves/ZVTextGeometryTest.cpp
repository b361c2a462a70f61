// The graphics of an annotation turned into plain entities, over a hand-built segment tree: each
// kind of geometry, the marks of colour and pen, includes taking their colours from the includer's
// owner, segments marked "orphan_underline" left out, and a TrueType text's glyph contours.
#include "entities/curves/ZVTextGeometry.h"

#include "core/ZVMath.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVUserIndex.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/object/ZVEntityAttrib.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class ZVTextGeometryTest : public ZVPartTestFixture {
protected:
    ZVGraphicsDB& db() { return ZVDisplayDB::Get(); }
    std::vector<ZVEntity*> Entities() const {
        std::vector<ZVEntity*> out;
        for (auto it = result.begin(); it.valid(); ++it) out.push_back(zv_ptr_set<ZVEntity>::element(it));
        return out;
    }
    // What each entity is, in order: its kind, colour, pen and the polyline's closed flag and count.
    std::vector<std::string> Described() const {
        std::vector<std::string> out;
        for (ZVEntity* e : Entities()) {
            std::string d = dynamic_cast<ZVArc*>(e)        ? "arc"
                            : dynamic_cast<ZVLine*>(e)     ? "line"
                            : dynamic_cast<ZVPolyline*>(e) ? "polyline"
                                                           : "?";
            if (auto* p = dynamic_cast<ZVPolyline*>(e))
                d += std::string(p->IsClosed() ? " closed " : " open ") + std::to_string(p->GetNumPoints());
            d += " c" + std::to_string(e->GetColor()) + " p" + std::to_string(e->GetPen());
            out.push_back(d);
        }
        return out;
    }

    zv_ptr_set<ZVEntity> result;
};

TEST_F(ZVTextGeometryTest, EveryKindBecomesItsPlainEntityInWorldWithTheMarksOfItsSegment) {
    ZVGraphicsDB& g = db();
    // A library symbol, included below; its own marks count for nothing.
    g.OpenSegment("/lib/symbol");
    g.SetUserIndex(ZVUserIndex::kColor, ZVGUserValue::Int(21));
    g.InsertLine(0, 0, 0, 2, 0, 0);
    g.CloseSegment();

    const long note = g.OpenSegment("/model/note");
    g.TranslateObject(10, 0, 0);
    g.SetUserIndex(ZVUserIndex::kColor, ZVGUserValue::Int(6));  // colour 5
    g.SetUserIndex(ZVUserIndex::kPen, ZVGUserValue::Int(3));
    g.InsertLine(0, 0, 0, 1, 0, 0);
    g.InsertPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});  // ends meet: closed
    g.InsertPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    g.InsertPolygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    g.InsertCircle({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    g.InsertCircularArc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    // Two faces, the second a hole (negative count) taken as a face.
    g.InsertShell({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {3, 0, 1, 2, -3, 0, 2, 3});
    g.InsertMarker({0, 0, 0});  // no entity for a marker
    {
        // The stroked glyphs of a text: one closed outline each, the marks inherited.
        g.OpenSegment("glyphs");
        g.SetUserIndex(ZVUserIndex::kPen, ZVGUserValue::Int(4));
        g.InsertPolyline({{0, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}, {0, 1, 0}, {0, 0, 0}});
        g.InsertPolyline({{1, 0, 0}, {1.5, 0, 0}, {1.5, 1, 0}, {1, 1, 0}, {1, 0, 0}});
        g.CloseSegment();
    }
    {
        // An underline that belongs to no text of its own.
        g.OpenSegment("underline");
        g.SetUserOptions("orphan_underline=1");
        g.InsertLine(0, -0.2, 0, 2, -0.2, 0);
        g.CloseSegment();
    }
    {
        // The symbol included by a segment with marks of its own: the includer's owner's count.
        g.OpenSegment("holder");
        g.TranslateObject(0, 5, 0);
        g.SetUserIndex(ZVUserIndex::kColor, ZVGUserValue::Int(9));
        g.IncludeSegment("/lib/symbol");
        g.CloseSegment();
    }
    g.CloseSegment();

    ZVEntityAttrib attributes;
    attributes.basic.style = 2;
    GetTextGeometry(store(), note, 0, attributes, result);
    EXPECT_EQ(Described(),
              (std::vector<std::string>{"polyline closed 4 c5 p4", "polyline closed 4 c5 p4",  // the glyphs
                                        "line c5 p3",                                          // the symbol
                                        "line c5 p3", "polyline closed 4 c5 p3", "polyline open 3 c5 p3",
                                        "polyline closed 3 c5 p3", "arc c5 p3", "arc c5 p3",
                                        "polyline open 3 c5 p3", "polyline open 3 c5 p3"}));
    const std::vector<ZVEntity*> made = Entities();
    ASSERT_EQ(made.size(), 11u);
    for (ZVEntity* e : made) {
        EXPECT_EQ(e->GetStyle(), 2);
        EXPECT_EQ(e->GetLevel(), nullptr);
    }
    // In world: the note's translation, and the holder's below it for the symbol.
    auto* symbol = dynamic_cast<ZVLine*>(made[2]);
    ASSERT_NE(symbol, nullptr);
    EXPECT_NEAR((symbol->GetWorldStart() - ZVCoord(10, 5, 0)).Magnitude(), 0, 1e-6);
    EXPECT_NEAR((symbol->GetWorldEnd() - ZVCoord(12, 5, 0)).Magnitude(), 0, 1e-6);
    auto* line = dynamic_cast<ZVLine*>(made[3]);
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR((line->GetWorldEnd() - ZVCoord(11, 0, 0)).Magnitude(), 0, 1e-6);
    auto* circle = dynamic_cast<ZVArc*>(made[7]);
    auto* arc = dynamic_cast<ZVArc*>(made[8]);
    ASSERT_TRUE(circle && arc);
    EXPECT_NEAR(circle->GetRadius(), 1, 1e-6);
    EXPECT_EQ(circle->GetDAngle(), 0);  // full
    EXPECT_NEAR(arc->GetRadius(), 1, 1e-6);
    EXPECT_NEAR(arc->GetDeltaAngle(), ZVMath::PI, 1e-6);
}

TEST_F(ZVTextGeometryTest, NoSegmentGivesNothingAndAnUnmarkedSegmentKeepsTheCallersAttributes) {
    ZVEntityAttrib attributes;
    attributes.basic.colour = 12;
    attributes.basic.pen = 2;
    GetTextGeometry(store(), 123456, 0, attributes, result);
    EXPECT_EQ(result.size(), 0u);
    const long plain = db().OpenSegment("/model/plain");
    // Marks out of range change nothing.
    db().SetUserIndex(ZVUserIndex::kColor, ZVGUserValue::Int(0));
    db().SetUserIndex(ZVUserIndex::kPen, ZVGUserValue::Int(9));
    db().InsertLine(0, 0, 0, 1, 0, 0);
    db().CloseSegment();
    GetTextGeometry(store(), plain, 0, attributes, result);
    EXPECT_EQ(Described(), std::vector<std::string>{"line c12 p2"});
}

TEST_F(ZVTextGeometryTest, ATrueTypeTextGivesOneOpenPolylinePerGlyphContour) {
    ZVFontManager::InitFont(dir / "support");
    ZVFontManager fm;
    const long text = db().OpenSegment("/model/text");
    ASSERT_TRUE(fm.SetAttrib("DejaVu Sans", 1, 1, 0, 0, 0, 0, 0, false, false, false, false, 0, 2, 0.5));
    ASSERT_TRUE(fm.DrawTextA("o", HPoint(0, 0, 0)));
    db().CloseSegment();
    GetTextGeometry(store(), text, 0, ZVEntityAttrib(), result);
    ZVFontManager::Terminate();
    // The o's outer and inner contours.
    const std::vector<std::string> described = Described();
    ASSERT_EQ(described.size(), 2u);
    for (const std::string& d : described) EXPECT_EQ(d.rfind("polyline open", 0), 0u) << d;
}

}  // namespace
