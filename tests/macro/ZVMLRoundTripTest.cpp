// A part exported as a macro (the selection export) and replayed into a new part gives the same
// part back: the same levels, and entity by entity the same kind, level, net attributes and
// geometry, the geometry within the export precision relative to the part's size.
#include "app/commands/ZVSelectionExport.h"
#include "core/ZVCoor4D.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/structure/ZVComposite.h"
#include "entities/curves/ZVConic.h"
#include "core/curves/ZVConicMath.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "macro/ZVMLInterpreter.h"
#include "platform/objstore/ZVStore.h"

#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// The group argument packs two bytes: 0x0102 is split into group 1 and subGroup 2. In the other
// four fields 255 means the value is taken from the level, so a point made with style 255 and pen
// 2 inherits one and keeps the other.
ZVEntityAttrib Attrib(unsigned char colour, unsigned char style, unsigned char pen, unsigned char width,
                      unsigned short group = 0) {
    ZVEntityAttrib a;
    a.basic.colour = colour;
    a.basic.style = style;
    a.basic.pen = pen;
    a.basic.width = width;
    a.group = static_cast<unsigned char>(group >> 8);  // 0: no group
    a.subGroup = static_cast<unsigned char>(group & 0xFF);
    return a;
}

// The angle is in degrees and is converted here because Rotate takes radians. The arc angles in
// Build are given in radians directly, so the two must not be mixed up when a case is added.
ZVMatrix Placed(double x, double y, double z, double degrees) {
    ZVMatrix m;
    m.Rotate(degrees * ZVMath::DegToRad, ZVCoord(0, 0, 1));
    m.Translate(ZVCoord(x, y, z));
    return m;
}

// Every level of the part, top levels first and each one's children after it, by number path.
std::map<std::string, ZVLevel*> Levels(const ZVPartDoc& part) {
    // The map sorts by the number text, so the order of insertion has no effect on later loops.
    // The walk goes two levels deep, which is as deep as Build nests; a deeper test part would
    // need a recursive walk here.
    std::map<std::string, ZVLevel*> out;
    for (ZVLevel* top : part.GetDatabase()->query_level(nullptr)) {
        out[top->GetLevelNumberString()] = top;
        for (ZVLevel* child : top->GetChildLevels()) out[child->GetLevelNumberString()] = child;
    }
    return out;
}

// World points along every segment, or the placement of an entity without segments.
std::vector<ZVCoord> Samples(const ZVEntity& e) {
    std::vector<ZVCoord> out;
    if (e.SegmentCount() == 0) {
        out.push_back(e.GetMatrix().GetOffset());
        return out;
    }
    // Segments count from 1. Each one gives 17 points, at parameters 0, 1/16 and so on up to 1, so
    // a joint between two segments is sampled from both sides.
    for (int s = 1; s <= e.SegmentCount(); ++s)
        for (int k = 0; k <= 16; ++k) {
            ZVCoord p;
            // A point that fails to evaluate is left out rather than replaced, so a curve that
            // evaluates in one part only shows up as a different number of samples in
            // ExpectSameEntity.
            if (e.Evaluate(false, false, s, k / 16.0, nullptr, &p) == 0) out.push_back(p);
        }
    return out;
}

// Holds the two parts under comparison: Build fills original_, Selection lists its entities for
// the export, and replayed_ stays empty until the interpreter runs the macro into it.
// ExpectSameEntity then compares one entity of each.
class RoundTripTest : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros of gtest leave the function with a plain return. The
    // kinds, attributes and placements vary so that a value lost or swapped on the way through the
    // macro changes something that is compared.
    void Build() {
        ZVStore& store = original_.GetGDoc();
        ZVDatabase* db = original_.GetDatabase();
        // The quotes in this name, and the line break in the name of the third level, must survive
        // being written as macro strings. Each of the three flags is false on at least one level,
        // so a flag that is not carried over is noticed.
        ZVLevel* outline = store.create<ZVLevel>(nullptr, "Outline \"main\"", 1, true, true, true);
        ZVLevel* holes = store.create<ZVLevel>(nullptr, "Holes", 3, true, false, true);
        ZVLevel* curves = store.create<ZVLevel>(nullptr, "Curves\nand more", 2, false, true, false);
        db->AddLevel(outline);
        db->AddLevel(curves);
        // Holes hangs below Outline instead of being a top level, so the replay has to rebuild the
        // parent link: the level is looked up by its number path, not by its own number 3.
        outline->AddLevel(holes);
        holes->SetColor(5);
        holes->SetWidth(3);
        curves->SetStyle(2);
        auto add = [&](ZVLevel* level, ZVEntity* e) {
            level->add_entity(e);
            return e;
        };

        // One third has no finite decimal form. Written with ten decimals it comes back about
        // 3e-11 off, which is why geometry is compared within a tolerance and not for equality.
        add(outline, store.create<ZVPoint>(nullptr, Attrib(4, 255, 2, 255, 0x0102), ZVCoord(-3.5, 7.25, 1.0 / 3)));
        add(outline, store.create<ZVLine>(nullptr, Attrib(0, 1, 2, 3), 0.0, 0.0, 0.0, 120.0, 0.0, 0.0));
        add(outline, store.create<ZVLine>(nullptr, Attrib(1, 3, 1, 1), Placed(10, 5, 2, 30), 0.0, 0.0, 0.0,
                                          0.1, 1.0 / 7, -2.0));
        // An arc takes its radius, start angle and sweep. This one starts at -90 degrees and
        // sweeps 90, so with its centre at (110, 10) it runs from (110, 0) to (120, 10).
        add(outline, store.create<ZVArc>(nullptr, Attrib(2, 1, 1, 5), Placed(110, 10, 0, 0), 10.0,
                                         -ZVMath::PI / 2, ZVMath::PI / 2));
        add(outline, store.create<ZVArc>(nullptr, Attrib(3, 4, 1, 1), Placed(60, 40, 5, 45), 12.5, 0.3, 2.1));
        // Inheriting every attribute from its level: the net values are the level's.
        add(holes, store.create<ZVArc>(nullptr, Attrib(255, 255, 255, 255), Placed(20, 20, 0, 0), 5.0, 0.0, 0.0));
        add(holes, store.create<ZVArc>(nullptr, Attrib(6, 1, 1, 1), Placed(100, 20, 0, 0), 5.0, 0.0, 0.0));

        g_array<double> ellipse;
        // Both conics below share these coefficients and differ in their parameter range, 0 to 1
        // for one and 0.1 to 0.6 for the other, so the macro has to carry the range as well as the
        // shape.
        ZVConicMath::GenEllipse(0.4, 30, 12, ZVCoord(0, 0, 0), ellipse);
        add(curves, store.create<ZVConic>(nullptr, Attrib(7, 255, 1, 1), Placed(60, -30, 0, 10), ZVConic::Ellipse,
                                          0.0, 1.0, ellipse));
        add(curves, store.create<ZVConic>(nullptr, Attrib(8, 1, 1, 1), Placed(-40, 0, 0, 0), ZVConic::Ellipse, 0.1,
                                          0.6, ellipse));
        const std::vector<ZVCoord> open = {ZVCoord(0, -60, 0), ZVCoord(20, -55, 1), ZVCoord(35, -70, 0),
                                           ZVCoord(50, -52.5, 0)};
        add(curves, store.create<ZVPolyline>(nullptr, Attrib(9, 1, 1, 1), open, false, false));
        add(curves, store.create<ZVPolyline>(nullptr, Attrib(10, 1, 1, 1), Placed(80, -60, 0, 15),
                                             std::vector<ZVCoord>{ZVCoord(0, 0, 0), ZVCoord(10, 0, 0),
                                                                  ZVCoord(10, 8, 0), ZVCoord(0, 8, 0)},
                                             true, false));
        const g_array<ZVCoord> nodes = {ZVCoord(0, 70, 0), ZVCoord(15, 80, 0), ZVCoord(30, 65, 0),
                                        ZVCoord(45, 85, 0), ZVCoord(60, 70, 0)};
        const bool forms[3][2] = {{false, false}, {false, true}, {true, false}};  // closed, 3-D
        for (const auto& [closed, is3D] : forms) {
            // Each pass works on its own copy. The 3-D pass raises the middle node to z = 12 and
            // is followed by the closed planar pass, which would otherwise start from the raised
            // node.
            g_array<ZVCoord> pts = nodes;
            if (is3D) pts[2] = ZVCoord(30, 65, 12);
            g_array<double> coeffs;
            // ZVSpline is built from coefficients, not from nodes, so the nodes are converted
            // first. A result other than 0 means there are no usable coefficients, and Build stops
            // there.
            ASSERT_EQ(ZVSpline::NodesToCoeffs(pts, closed, is3D, false, false, ZVCoord(), ZVCoord(), coeffs), 0);
            add(curves, store.create<ZVSpline>(nullptr, Attrib(11, 1, 1, 1), is3D, closed, coeffs));
        }
        const g_array<ZVCoord> fits = {ZVCoord(70, 70, 0), ZVCoord(80, 90, 3), ZVCoord(95, 75, 0),
                                       ZVCoord(110, 88, -2), ZVCoord(120, 72, 0)};
        add(curves, store.create<ZVNURBSpline>(nullptr, Attrib(12, 1, 1, 1), ZVMatrix(), 3, false, false, fits));
        // A rational quarter circle: weights that are not all one.
        const double w = std::sqrt(0.5);
        // The knot count must be the number of controls plus the degree plus one: 3 + 2 + 1 = 6.
        // The arc has centre (120, 0) and radius 20, its end tangents meet at (140, 20), and that
        // corner carries the weight cos 45 degrees, about 0.7071.
        const g_array<double> knots = {0, 0, 0, 1, 1, 1};
        const g_array<ZVCoor4D> controls = {ZVCoor4D(140, 0, 0, 1), ZVCoor4D(140, 20, 0, w),
                                            ZVCoor4D(120, 20, 0, 1)};
        add(curves, store.create<ZVNURBSpline>(nullptr, Attrib(13, 1, 1, 1), ZVMatrix(), 2, true, false, knots,
                                               controls));

        auto* composite = store.create<ZVComposite>(nullptr, Attrib(14, 1, 2, 1), "Slot \"A\"");
        add(outline, composite);
        // The two members join end to end: the line stops at (70, 10), and the arc of radius 4
        // about (70, 14) starts at -90 degrees, which is the same point. Both go onto the level
        // before they are joined to the composite.
        auto* side = store.create<ZVLine>(nullptr, Attrib(14, 1, 2, 1), 40.0, 10.0, 0.0, 70.0, 10.0, 0.0);
        auto* end = store.create<ZVArc>(nullptr, Attrib(14, 1, 2, 1), Placed(70, 14, 0, 0), 4.0, -ZVMath::PI / 2,
                                        ZVMath::PI);
        outline->add_entity(side);
        outline->add_entity(end);
        ASSERT_EQ(composite->AddEntity(side), ZVComposite::OK);
        ASSERT_EQ(composite->AddEntity(end), ZVComposite::OK);
    }

    // The part's entities in level order, as the user would select them all.
    std::vector<ZVEntity*> Selection() const {
        // Useful only after Build. The order within each level is kept, and the test depends on
        // that when it pairs entities by index after the replay.
        std::vector<ZVEntity*> all;
        for (const auto& [number, level] : Levels(original_))
            for (ZVEntity* e : level->entities()) all.push_back(e);
        return all;
    }

    // Calls itself for the members of a composite, so each member gets the same checks as a free
    // entity. A failed ASSERT ends only the call it is in, and the caller goes on with the next
    // entity.
    void ExpectSameEntity(const ZVEntity& a, const ZVEntity& b, double tolerance) {
        EXPECT_EQ(a.GetTypeString(), b.GetTypeString());
        // The addresses of the type descriptors are compared, so both entities must be of the very
        // same class. Comparing the geometry of two different classes would tell nothing, hence
        // the early end.
        ASSERT_EQ(&a.type(), &b.type());
        EXPECT_EQ(a.GetLevel() ? a.GetLevel()->GetLevelNumberString() : "",
                  b.GetLevel() ? b.GetLevel()->GetLevelNumberString() : "");
        EXPECT_EQ(a.GetNetColor(), b.GetNetColor());
        EXPECT_EQ(a.GetNetStyle(), b.GetNetStyle());
        EXPECT_EQ(a.GetNetPen(), b.GetNetPen());
        EXPECT_EQ(a.GetNetWidth(), b.GetNetWidth());
        EXPECT_EQ(a.GetGroup(), b.GetGroup());
        EXPECT_EQ(a.SegmentCount(), b.SegmentCount());
        EXPECT_EQ(a.Closed(), b.Closed());
        const std::vector<ZVCoord> pa = Samples(a), pb = Samples(b);
        // Must hold before the loop, which indexes both lists with the size of the first.
        ASSERT_EQ(pa.size(), pb.size());
        // Only the largest deviation is checked, so a displaced curve gives one failure with its
        // worst distance instead of one for each sample.
        double worst = 0;
        for (std::size_t i = 0; i < pa.size(); ++i) worst = std::max(worst, (pa[i] - pb[i]).Magnitude());
        EXPECT_LE(worst, tolerance);
        const auto* ca = dynamic_cast<const ZVComposite*>(&a);
        const auto* cb = dynamic_cast<const ZVComposite*>(&b);
        if (ca && cb) {
            EXPECT_STREQ(ca->GetName(), cb->GetName());
            // Passing null asks for the first member, and passing a member asks for the one after
            // it, until null marks the end.
            const ZVEntity* ma = ca->GetNextEntity(nullptr);
            const ZVEntity* mb = cb->GetNextEntity(nullptr);
            int members = 0;
            for (; ma && mb; ma = ca->GetNextEntity(ma), mb = cb->GetNextEntity(mb), ++members) {
                SCOPED_TRACE("member " + std::to_string(members));
                ExpectSameEntity(*ma, *mb, tolerance);
            }
            // The loop stops as soon as either side runs out. Both must be null here, or one
            // composite has more members than the other.
            EXPECT_EQ(ma, nullptr);
            EXPECT_EQ(mb, nullptr);
            // Two is the number of members Build gives its only composite. It also catches both
            // sides being empty, and must change if Build adds members or another composite.
            EXPECT_EQ(members, 2);
        }
    }

    ZVScratchFolder dir_;
    ZVPartDoc original_;
    ZVPartDoc replayed_;
};

TEST_F(RoundTripTest, AnExportedPartReplaysIntoTheSamePart) {
    Build();
    const std::string path = dir_ / "part.zml";
    ASSERT_TRUE(ZVSelectionExport::Write(Selection(), path).ok());
    ZVMLInterpreter interpreter(replayed_);
    const ZVStatus run = interpreter.RunFile(path);
    ASSERT_TRUE(run.ok()) << run.error().message;

    const auto before = Levels(original_), after = Levels(replayed_);
    ASSERT_EQ(before.size(), 3u);  // two top levels and a child
    ASSERT_EQ(before.size(), after.size());
    // The farthest sample from the origin stands for the part's size. The rational curve starts at
    // (140, 0), so the size is at least 140 and the tolerance at least 1.4e-6.
    double size = 0;
    for (const auto& [number, level] : before)
        for (ZVEntity* e : level->entities())
            for (const ZVCoord& p : Samples(*e)) size = std::max(size, p.Magnitude());
    // Ten decimals are written; products with placements and refitted coefficients may lose a
    // few more digits, but never come near a visible fraction of the part.
    const double tolerance = 1e-8 * std::max(size, 1.0);
    for (const auto& [number, a] : before) {
        SCOPED_TRACE("level " + number);
        // With equal counts checked above, finding each number of the first part in the second
        // proves that both have the same set of levels.
        const auto found = after.find(number);
        ASSERT_NE(found, after.end());
        const ZVLevel* b = found->second;
        EXPECT_EQ(a->GetDescriptor(), b->GetDescriptor());
        EXPECT_EQ(a->IsDisplayedFlagSet(), b->IsDisplayedFlagSet());
        EXPECT_EQ(a->IsSelectableFlagSet(), b->IsSelectableFlagSet());
        EXPECT_EQ(a->IsRefDisplayedFlagSet(), b->IsRefDisplayedFlagSet());
        EXPECT_EQ(a->GetNetColor(), b->GetNetColor());
        EXPECT_EQ(a->GetNetStyle(), b->GetNetStyle());
        EXPECT_EQ(a->GetNetPen(), b->GetNetPen());
        EXPECT_EQ(a->GetNetWidth(), b->GetNetWidth());
        const std::vector<ZVEntity*> ea = a->entities(), eb = b->entities();
        ASSERT_EQ(ea.size(), eb.size());
        // Entities are paired by position, so a replay that creates the right entities in another
        // order within a level fails as well.
        for (std::size_t i = 0; i < ea.size(); ++i) {
            SCOPED_TRACE("entity " + std::to_string(i) + " " + ea[i]->GetTypeString());
            ExpectSameEntity(*ea[i], *eb[i], tolerance);
        }
    }
}

}  // namespace
