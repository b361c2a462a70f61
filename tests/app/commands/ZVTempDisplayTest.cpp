// Temporary display: what a prompting command draws is unselectable, carries its attributes, goes
// with its owner on every way out, and the arrays follow their index rules.
#include "app/commands/ZVTempDisplay.h"

#include "tests/app/ZVFeedbackFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class TempDisplay : public ZVFeedbackFixture {
protected:
    size_t ModelItems() { return gdb().ShowContents(ModelKey(), "subsegments").size(); }
    bool Exists(long key) { return key != 0 && gdb().KindOf(key) == ZVGKeyKind::Segment; }
    // The one line's end points of each item, in order.
    std::string Lines(const ZVTempLineArray& a) {
        std::string out;
        for (int i = 0; i < a.Count(); ++i) {
            ZVCoord s, e;
            EXPECT_EQ(a.GetLineCoords(i, s, e), 0);
            out += Num(s.x()) + ">" + Num(e.x()) + " ";
            EXPECT_EQ(Drawn(a.GetKey(i)), "line (" + Num(s.x()) + " 0 0) (" + Num(e.x()) + " 0 0)\n");
        }
        return out;
    }
};

std::vector<ZVCoord> Grid3x3() {
    std::vector<ZVCoord> points;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) points.push_back(ZVCoord(c, r, 0.5 * c));
    return points;
}

}  // namespace

// A command that shows lines, arrows, markers, polylines and a mesh while it waits, and ends by
// escape or by an exception, leaves the segment tree exactly as it found it.
TEST_F(TempDisplay, CommandEndingByEscapeOrExceptionLeavesTheTreeAsBefore) {
    struct Case {
        const char* what;
        bool throws;
    };
    for (const Case& c : {Case{"escape", false}, Case{"exception", true}}) {
        SCOPED_TRACE(c.what);
        const std::string before = WholeTree();
        const size_t itemsBefore = ModelItems();
        size_t itemsWhileWaiting = 0;
        Events ended = EvNone;
        frame.WhenWaiting([&](ZVMainFrameCore& f) {
            itemsWhileWaiting = ModelItems();
            f.PostEvent(EvEscape);
        });
        frame.Core().RunHandler(
            40001, ZVPreamble::None,
            [&] {
                ZVTempLine line(&doc, ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
                ZVTempLine arrow(&doc, ZVCoord(0, 0, 0), ZVCoord(0, 3, 0), true);
                ZVTempLineArray lines(&doc);
                lines.Push(ZVCoord(0, 0, 0), ZVCoord(1, 1, 0));
                lines.Push(ZVCoord(1, 1, 0), ZVCoord(2, 0, 0));
                ZVTempLineArray arrows(&doc, true);
                arrows.Push(ZVCoord(0, 0, 0), ZVCoord(5, 0, 0));
                ZVTempMarker marker(&doc, ZVCoord(1, 1, 0), 1);
                ZVTempMarkerArray markers(&doc);
                for (int i = 0; i < 3; ++i) markers.Push(ZVCoord(i, 2, 0), i + 1);
                ZVTempPolyline polyline(&doc, {ZVCoord(0, 0, 0), ZVCoord(1, 2, 0), ZVCoord(2, 0, 0)});
                ZVTempPolylineArray polylines(&doc);
                polylines.Push({ZVCoord(0, 0, 0), ZVCoord(0, 4, 0)});
                ZVTempMesh mesh(&doc, Grid3x3(), 3, 3, true, true);
                ended = frame.Core().MessageLoop(true, true, true, 0, false);
                if (c.throws) throw std::runtime_error("the command failed");
            },
            ZVCommandFrame::Bare);
        EXPECT_EQ(ended, EvEscape);
        EXPECT_EQ(itemsWhileWaiting - itemsBefore, 12u);  // 2 + 2 + 1 + 1 + 3 + 1 + 1 + the mesh
        EXPECT_EQ(WholeTree(), before);
    }
}

TEST_F(TempDisplay, ItemsAreUnselectableAndTakeTheirOwnOrTheActiveAttributes) {
    doc.SetActiveColor(5);
    doc.SetActiveStyle(3);
    doc.SetActiveWidth(7);
    long active = 0, own = 0, marker = 0, rgb = 0;
    doc.DrawLine(-1, 255, 255, ZVCoord(0, 0, 0), ZVCoord(1, 2, 0), active, false, 2);
    doc.DrawPolyline(9, 2, 3, {ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(1, 1, 0)}, own, false, 3);
    doc.DrawMarker(3, ZVCoord(2, 2, 0), marker, 0xFFFFFFFFul);
    doc.DrawMarker(99, ZVCoord(2, 2, 0), rgb, 0x0000FF00ul);
    EXPECT_EQ(gdb().ShowOwner(active), ModelKey());
    const std::string unselectable =
        "  selectability faces=off, edges=off, lines=off, markers=off, text=off, images=off, lights=off, "
        "vertices=off\n";
    EXPECT_EQ(Dump(active),
              "segment (nameless)\n  color lines=index 5\n  line pattern \"-.-.\"\n  line weight 7\n"
              "  visibility lines=on\n" +
                  unselectable + "  heuristic quick moves=spriting\n  line (0 0 0) (1 2 0)\n");
    EXPECT_EQ(Dump(own),
              "segment (nameless)\n  color lines=index 9\n  line pattern \"....\"\n  line weight 3\n"
              "  visibility lines=on\n" +
                  unselectable + "  heuristic quick moves=off\n  polyline (0 0 0) (1 0 0) (1 1 0)\n");
    EXPECT_EQ(Dump(marker),
              "segment (nameless)\n  color markers=index 68\n  marker symbol \"/\\\"\n"
              "  visibility markers=on\n" +
                  unselectable + "  marker (2 2 0)\n");
    // An RGB colour; an unknown symbol leaves the default.
    EXPECT_EQ(Dump(rgb), "segment (nameless)\n  color markers=R=0 G=1 B=0\n  visibility markers=on\n" +
                             unselectable + "  marker (2 2 0)\n");

    EXPECT_EQ(doc.ChangeLineAttributes(active, 12, 1, 1, true), 0);
    doc.ChangeMarker(marker, 0, 0xFFFFFFFFul);
    EXPECT_NE(Dump(active).find("  color lines=index 12\n  line pattern \"----\"\n  line weight 1\n"),
              std::string::npos);
    EXPECT_NE(Dump(marker).find("  marker symbol \"+\"\n"), std::string::npos);  // the inherited symbol

    doc.EraseEntity(active, true);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(gdb().KindOf(own), ZVGKeyKind::Segment);
}

// A marker kept and moved from point to point is the marker drawn afresh at each point, in one
// segment the whole time; hidden it shows nothing, shown again it is back in that segment, and when
// its segment went away meanwhile it is drawn anew. Destroyed, it leaves the tree as it found it.
TEST_F(TempDisplay, AKeptMarkerMovesInItsOwnSegmentAndDrawsAsAFreshOne) {
    const std::string before = WholeTree();
    const auto fresh = [&](const ZVCoord& p) {
        long key = 0;
        doc.DrawMarker(3, p, key, 0xFFFFFFFFul);
        const std::string dump = Dump(key);
        doc.EraseEntity(key, false);
        return dump;
    };
    {
        ZVTempMarker marker(&doc, 3);
        EXPECT_EQ(marker.GetHID(), 0);  // nothing shown before the first move
        marker.MoveTo(ZVCoord(1, 2, 0));
        const long key = marker.GetHID();
        ASSERT_TRUE(Exists(key));
        const ZVCoord points[] = {ZVCoord(4, 5, 0), ZVCoord(4, 5, 0), ZVCoord(-1, 0.5, 2)};
        for (const ZVCoord& p : points) {
            marker.MoveTo(p);
            EXPECT_EQ(marker.GetHID(), key);
            EXPECT_EQ(Dump(key), fresh(p));
        }
        marker.Hide();
        EXPECT_EQ(Drawn(key), "");
        marker.Hide();
        marker.MoveTo(ZVCoord(-1, 0.5, 2));  // where it was before it was hidden
        EXPECT_EQ(marker.GetHID(), key);
        EXPECT_EQ(Dump(key), fresh(ZVCoord(-1, 0.5, 2)));

        gdb().DeleteByKey(key);
        marker.MoveTo(ZVCoord(7, 7, 0));
        ASSERT_TRUE(Exists(marker.GetHID()));
        EXPECT_EQ(Dump(marker.GetHID()), fresh(ZVCoord(7, 7, 0)));
    }
    EXPECT_EQ(WholeTree(), before);
}

// The arrow is one unit long whatever the distance, its barbs meet the shaft at 0.75.
TEST_F(TempDisplay, VectorIsOneUnitLongWithItsBarbsAtThreeQuarters) {
    ZVTempLine up(&doc, ZVCoord(0, 0, 0), ZVCoord(0, 0, 10), true);
    EXPECT_EQ(
        Drawn(up.GetHID()),
        "polyline (0 0 0) (0 0 1) (0.1 0 0.75) (0 0 0.75) (-0.05 0.0867 0.75) (0 0 1) (-0.05 -0.0867 0.75) "
        "(0 0 0.75)\n");
    ZVTempLine along(&doc, ZVCoord(1, 1, 0), ZVCoord(5, 1, 0), true);
    const ZVGGeometry* g = gdb().Geometry(gdb().ShowContents(along.GetHID(), "geometry").at(0).key);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Num(g->points[1].x) + " " + Num(g->points[1].y), "2 1");     // the tip
    EXPECT_EQ(Num(g->points[3].x) + " " + Num(g->points[3].y), "1.75 1");  // where the barbs meet
}

TEST_F(TempDisplay, LineArrayFollowsItsIndexRules) {
    ZVTempLineArray a(&doc);
    EXPECT_EQ(a.Pop(), 0);      // empty
    a.ChangeLine(-1, 3, 1, 1);  // empty: nothing
    a.Push(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    EXPECT_EQ(a.Remove(0), 0);  // the only line stays
    EXPECT_EQ(a.Count(), 1);
    a.Insert(99, ZVCoord(1, 0, 0), ZVCoord(2, 0, 0));  // past the end appends
    a.Insert(-5, ZVCoord(5, 0, 0), ZVCoord(6, 0, 0));  // negative inserts at 0
    a.Insert(1, ZVCoord(7, 0, 0), ZVCoord(8, 0, 0));
    EXPECT_EQ(Lines(a), "5>6 7>8 0>1 1>2 ");
    EXPECT_EQ(a.Remove(-1), 0);
    EXPECT_EQ(a.Count(), 4);
    const long last = a.GetKey(3);
    EXPECT_EQ(a.Remove(42), 3);  // past the end: the last
    EXPECT_FALSE(Exists(last));
    EXPECT_EQ(a.Remove(1), 1);
    EXPECT_EQ(Lines(a), "5>6 0>1 ");

    a.ChangeLine(-1, 12, 2, 3);
    a.ChangeLine(7, 13, 2, 3);   // outside: nothing
    a.ChangeLine(-2, 14, 2, 3);  // other negatives: nothing
    EXPECT_NE(Dump(a.GetKey(1)).find("color lines=index 12"), std::string::npos);
    EXPECT_NE(Dump(a.GetKey(0)).find("color lines=index 1\n"), std::string::npos);

    ZVCoord s(9, 9, 9), e(9, 9, 9);
    EXPECT_EQ(a.GetLineCoords(2, s, e), -1);
    EXPECT_EQ(a.GetLineCoords(-1, s, e), -1);
    EXPECT_EQ(a.Pop(), 1);  // two lines: one remains
    const long first = a.GetKey(0);
    EXPECT_EQ(a.Pop(), 0);  // one line: none remains
    EXPECT_EQ(a.Count(), 0);
    EXPECT_FALSE(Exists(first));
}

TEST_F(TempDisplay, ArrowArrayDrawsAndChangesVectors) {
    ZVTempLineArray a(&doc, true);
    a.Push(ZVCoord(0, 0, 0), ZVCoord(0, 0, 10));
    EXPECT_EQ(Drawn(a.GetKey(0)).rfind("polyline (0 0 0) (0 0 1)", 0), 0u);
    a.ChangeLine(-1, 20, 1, 1);
    EXPECT_NE(Dump(a.GetKey(0)).find("color lines=index 20"), std::string::npos);
    const long key = a.GetKey(0);
    a.Clear();
    EXPECT_FALSE(Exists(key));
}

TEST_F(TempDisplay, MarkerArrayFollowsItsIndexRules) {
    ZVTempMarkerArray m(&doc);
    for (int i = 0; i < 3; ++i) m.Push(ZVCoord(i, 0, 0), 1);
    EXPECT_EQ(m.SwapMarkerByIdx(2, 2), -3);
    EXPECT_EQ(m.SwapMarkerByIdx(0, 5), -1);
    EXPECT_EQ(m.SwapMarkerByIdx(-1, 0), -1);
    const long k0 = m.GetKey(0), k2 = m.GetKey(2);
    EXPECT_EQ(m.SwapMarkerByIdx(0, 2), 0);
    EXPECT_EQ(m.GetKey(0), k2);
    EXPECT_EQ(m.GetKey(2), k0);
    ZVCoord p(7, 7, 7);
    EXPECT_EQ(m.GetMarkerCoord(0, p), 0);
    EXPECT_EQ(p.x(), 2);
    EXPECT_EQ(m.GetMarkerCoord(-1, p), -1);
    EXPECT_EQ(p, ZVCoord(0, 0, 0));

    m.MoveMarker(1, ZVCoord(4, 5, 6));
    m.MoveMarker(3, ZVCoord(9, 9, 9));  // outside: nothing
    EXPECT_EQ(Drawn(m.GetKey(1)), "marker (4 5 6)\n");
    m.ChangeMarker(5, 0x000000FFul, -1);
    EXPECT_NE(Dump(m.GetKey(2)).find("marker symbol \"O\""), std::string::npos);

    m.Insert(-3, ZVCoord(-1, 0, 0), 2);
    EXPECT_EQ(m.GetMarkerCoord(0, p), 0);
    EXPECT_EQ(p.x(), -1);
    EXPECT_EQ(m.Remove(10), 3);
    EXPECT_EQ(m.Count(), 3);
    EXPECT_EQ(m.Pop(), 1);
    EXPECT_EQ(m.Pop(), 1);
    EXPECT_EQ(m.Remove(0), 0);  // the last marker is never removed by Remove
    EXPECT_EQ(m.Count(), 1);
    EXPECT_EQ(m.Pop(), 0);
}

TEST_F(TempDisplay, PolylineArrayFollowsItsIndexRules) {
    ZVTempPolylineArray a(&doc);
    a.Push({ZVCoord(0, 0, 0), ZVCoord(1, 0, 0)});
    a.Insert(-1, {ZVCoord(2, 0, 0), ZVCoord(3, 0, 0)});
    a.Insert(5, {ZVCoord(4, 0, 0), ZVCoord(5, 0, 0)});
    std::vector<ZVCoord> points;
    ASSERT_EQ(a.GetPolylineCoord(0, points), 0);
    EXPECT_EQ(points[0].x(), 2);
    ASSERT_EQ(a.GetPolylineCoord(2, points), 0);
    EXPECT_EQ(points[0].x(), 4);
    EXPECT_EQ(a.GetPolylineCoord(3, points), -1);
    EXPECT_EQ(Drawn(a.GetKey(1)), "polyline (0 0 0) (1 0 0)\n");
    EXPECT_NE(Dump(a.GetKey(1)).find("color lines=index 67"), std::string::npos);
    a.ChangePolyline(-1, 30, 1, 1);
    EXPECT_NE(Dump(a.GetKey(2)).find("color lines=index 30"), std::string::npos);
    EXPECT_EQ(a.Remove(-2), 0);
    EXPECT_EQ(a.Remove(1), 1);
    EXPECT_EQ(a.Count(), 2);
}

TEST_F(TempDisplay, PolylineRefreshKeepsItsKeyInItsOwnDocumentAndDrawsAnewOtherwise) {
    ZVTempPolyline p(&doc, {ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(1, 1, 0)});
    const long key = p.GetHID();
    p.SetCoord(1, ZVCoord(2, 0, 0));
    p.SetCoord(7, ZVCoord(9, 9, 9));                              // past the end: nothing
    EXPECT_EQ(Drawn(key), "polyline (0 0 0) (1 0 0) (1 1 0)\n");  // nothing redrawn yet
    p.RefreshDisplay(true);
    EXPECT_EQ(p.GetHID(), key);
    EXPECT_EQ(Drawn(key), "polyline (0 0 0) (2 0 0) (1 1 0)\n");
    p.RefreshDisplay(nullptr, true);
    EXPECT_NE(p.GetHID(), key);
    EXPECT_FALSE(Exists(key));
    EXPECT_NE(Dump(p.GetHID()).find("heuristic quick moves"), std::string::npos);

    ZVTempPolyline copy(p);
    EXPECT_NE(copy.GetHID(), p.GetHID());
    EXPECT_EQ(Drawn(copy.GetHID()), Drawn(p.GetHID()));
}

TEST_F(TempDisplay, MeshNeedsAPointForEveryRowAndColumn) {
    {
        ZVTempMesh mesh(&doc, Grid3x3(), 3, 3, false, false);
        ASSERT_TRUE(Exists(mesh.GetHID()));
        EXPECT_EQ(gdb().ShowOwner(mesh.GetHID()), ModelKey());
        EXPECT_EQ(
            Dump(mesh.GetHID()),
            "segment (nameless)\n  color faces=index 68\n  color edges=index 68\n  color lines=index 68\n"
            "  color markers=index 68\n  color text=index 68\n  color window=index 68\n"
            "  visibility edges=off, markers=off\n"
            "  shell (0 0 0) (1 0 0.5) (2 0 1) (0 1 0) (1 1 0.5) (2 1 1) (0 2 0) (1 2 0.5) (2 2 1) "
            "faces 4 0 1 4 3 4 1 2 5 4 4 3 4 7 6 4 4 5 8 7\n");
    }
    ZVTempMesh wrong(&doc, Grid3x3(), 2, 3, true, true);
    EXPECT_EQ(wrong.GetHID(), 0);
}

// The smart cursor's two marker segments: the point itself, and its foot on the construction plane
// unless 3-D input is on; each draw replaces what the last one left.
TEST_F(TempDisplay, SmartCursorMarkersMarkThePointAndItsFootOnThePlane) {
    long keys[2] = {0, 0};
    {
        ZVOpenSegment open(ModelKey());
        const char* names[2] = {"marker", "marker2d"};
        for (int i = 0; i < 2; ++i) {
            ZVOpenSegment segment(names[i]);
            keys[i] = segment.Key();
        }
    }
    doc.SetSCMarkerKeys(keys[0], keys[1]);
    ASSERT_EQ(doc.Set(0, 0, false), 0);  // 3-D input off
    doc.DrawSCMarkers(ZVCoord(1, 2, 3));
    doc.DrawSCMarkers(ZVCoord(4, 5, 6));
    EXPECT_EQ(Drawn(keys[0]), "marker (4 5 6)\n");
    EXPECT_EQ(Drawn(keys[1]), "marker (4 5 0)\n");

    ASSERT_EQ(doc.Set(0, 1, false), 0);  // 3-D input on: no foot
    doc.DrawSCMarkers(ZVCoord(7, 8, 9));
    EXPECT_EQ(Drawn(keys[0]), "marker (7 8 9)\n");
    EXPECT_EQ(Drawn(keys[1]), "");

    doc.EraseSCMarkers();
    EXPECT_EQ(Drawn(keys[0]), "");
    doc.SetSCMarkerKeys(0, 0);
    doc.DrawSCMarkers(ZVCoord(1, 1, 1));  // a part that is not shown has nowhere to mark
}
