// The window, polygon and all-displayed selection over the shared input part: what each mode
// takes, how the result joins the set, what bad windows and polygons do, and the prompting
// methods driven by input scripts.
#include "tests/select/ZVInputPartFixture.h"

#include "app/frame/ZVBasicConvBar.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionSet.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/text/ZVNote.h"
#include "modeller/ZVInterruptChecker.h"
#include "platform/graphics/ZVGCallback.h"
#include "platform/graphics/ZVGRendition.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "select/ZVGenSel.h"
#include "select/ZVPick.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVRecordingProgressSink.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <set>

namespace {

using Set = std::set<ZVEntity*>;
constexpr unsigned long kTaken = ZVSel::kPickedOnly;  // only the picked entity, never its owner

class SelArea : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        // Beside the part's lines inside the window (-1, -1)-(5, 5): one line with one end inside
        // and one that crosses the window without an end inside.
        halfIn = AddLine({4, 1, 0}, {7, 1, 0});
        across = AddLine({-3, 2.5, 0}, {7, 2.5, 0});
    }
    void TearDown() override {
        ZVUserMask::SetMaskDialogRunner(nullptr);
        ZVUserMask::s_bMaintain = false;
        ZVUserMask::s_user_mask.Clear();
        ZVInputPartFixture::TearDown();
    }

    // The window point of a world point of the view.
    HPoint W(double x, double y) const {
        ZVCoord p(x, y, 0);
        view->Convert(ZVPartView::Space::World, ZVPartView::Space::Window, p);
        return HPoint::FromDoubles(p.x(), p.y(), 0);
    }
    std::vector<HPoint> Ws(const std::vector<ZVCoord>& world) const {
        std::vector<HPoint> out;
        for (const ZVCoord& p : world) out.push_back(W(p.x(), p.y()));
        return out;
    }
    static Set Members(const zv_ptr_set<ZVEntity>& set) {
        Set out;
        for (auto it = set.begin(); it.valid(); ++it) out.insert(zv_ptr_set<ZVEntity>::element(it));
        return out;
    }
    Set Of(std::initializer_list<Role> roles) const {
        Set out;
        for (Role r : roles) out.insert(Entity(r));
        return out;
    }
    // Every entity shown in the view that a pick takes by itself.
    Set Shown() const {
        Set out = Of({Role::LineA, Role::LineB, Role::Arc, Role::Point, Role::Polyline, Role::Plane,
                      Role::MemberA, Role::MemberB});
        out.insert({halfIn, across});
        return out;
    }
    Set Highlighted() const {
        Set out;
        for (ZVEntity* e : Shown())
            if (e->IsHighlighted()) out.insert(e);
        return out;
    }
    bool InColour66(ZVEntity* e) const { return e->IsHighlighted() && e->GetCurrentHighlightColor() == 66; }

    int Window(int mode, HPoint a, HPoint b, zv_ptr_set<ZVEntity>& set, unsigned long flags = kTaken,
               ZVS::SelSetOperation op = ZVS::SelAdd) {
        const HPoint corners[2] = {a, b};
        return ZVGenSel::SelWindowEnt(*doc, mode, view.get(), corners, set, flags, op);
    }
    int Polygon(int mode, const std::vector<HPoint>& pts, zv_ptr_set<ZVEntity>& set,
                unsigned long flags = kTaken) {
        return ZVGenSel::SelPolygonEnt(*doc, mode, view.get(), static_cast<int>(pts.size()), pts.data(), set,
                                       flags, ZVS::SelAdd);
    }

    ZVLine* halfIn = nullptr;
    ZVLine* across = nullptr;
};

// The mask dialog stands in for the user: it says which kind it was asked for and fills the mask
// with lines only, or is cancelled.
std::vector<int> g_dialogKinds;
int g_cancelsLeft = 0;  // so many dialogs are cancelled before one is answered
Events LinesOnlyDialog(ZVUserMask::MaskDialogType kind, ZVMask* mask) {
    g_dialogKinds.push_back(kind);
    if (g_cancelsLeft > 0) {
        --g_cancelsLeft;
        return EvBackup;
    }
    mask->AddEntity(ZVMask_Line);
    return EvNone;
}

}  // namespace

// Inside leaves out what crosses an edge, inside-or-crossing takes it, outside takes the rest of
// the view, outside-or-crossing everything but what lies wholly inside, and the exact test takes
// a crossing line whose own end lies inside. The corners may come in either order, and the same
// rectangle as four polygon corners from another start selects the same.
TEST_F(SelArea, EachModeTakesItsShareOfTheView) {
    const Set inside = Of({Role::LineA, Role::LineB});
    const Set outside =
        Of({Role::Arc, Role::Point, Role::Polyline, Role::Plane, Role::MemberA, Role::MemberB});
    Set crossingToo = inside, outsideAndCrossing = outside, exact = inside;
    crossingToo.insert({halfIn, across});
    outsideAndCrossing.insert({halfIn, across});
    exact.insert(halfIn);
    const std::pair<int, Set> cases[] = {
        {1, inside}, {2, crossingToo}, {3, outside}, {4, outsideAndCrossing}, {5, exact}};
    for (const auto& [mode, want] : cases) {
        SCOPED_TRACE(mode);
        zv_ptr_set<ZVEntity> set, swapped, polygon;
        EXPECT_EQ(Window(mode, W(-1, -1), W(5, 5), set), 0);
        EXPECT_EQ(Members(set), want);
        EXPECT_EQ(Window(mode, W(5, -1), W(-1, 5), swapped), 0);
        EXPECT_EQ(Members(swapped), want);
        EXPECT_EQ(Polygon(mode, Ws({{5, 5, 0}, {-1, 5, 0}, {-1, -1, 0}, {5, -1, 0}}), polygon), 0);
        EXPECT_EQ(Members(polygon), want);
        // Toggled into an empty set; added to a set that holds a crossing line already, with and
        // without highlighting: the line stays.
        zv_ptr_set<ZVEntity> toggled;
        EXPECT_EQ(Window(mode, W(-1, -1), W(5, 5), toggled, kTaken, ZVS::SelToggle), 0);
        EXPECT_EQ(Members(toggled), want);
        Set withHeld = want;
        withHeld.insert(halfIn);
        for (unsigned long flags : {kTaken, kTaken | ZVSel::kHighlight}) {
            zv_ptr_set<ZVEntity> held;
            held.insert(Ptr(halfIn));
            EXPECT_EQ(Window(mode, W(-1, -1), W(5, 5), held, flags), 0);
            EXPECT_EQ(Members(held), withHeld);
        }
    }
    // Walking up to the owners, the composite stands for its members.
    zv_ptr_set<ZVEntity> owners;
    EXPECT_EQ(Window(1, W(-9, -9), W(-3, -5), owners, ZVSel::kOwner | ZVSel::kNoMemberLists), 0);
    EXPECT_EQ(Members(owners), Of({Role::Composite}));
}

// Hundreds of short lines strewn over the edges of the window, on the part's level and on a
// second one: inside takes the lines with both ends within the window, inside or crossing those
// with any part of them within it, whether the second level is shown or not and whether the
// user's mask takes only the second level. (The index of a segment this full has many boxes, and
// the outline of the window passes between them.)
TEST_F(SelArea, ManyLinesOverTheEdgesAsTheirEndsSay) {
    auto* second = store().create<ZVLevel>(nullptr, "second", 2, true, true, true);
    doc->GetDatabase()->AddLevel(second);
    constexpr double kLo = -1, kHi = 5, kMargin = 0.01;
    // Whether the segment ab meets the square [lo, hi]^2 (Liang-Barsky).
    const auto meets = [](const ZVCoord& a, const ZVCoord& b, double lo, double hi) {
        double t0 = 0, t1 = 1;
        const double d[2] = {b.x() - a.x(), b.y() - a.y()}, p[2] = {a.x(), a.y()};
        for (int k = 0; k < 2; ++k) {
            if (d[k] == 0) {
                if (p[k] < lo || p[k] > hi) return false;
                continue;
            }
            double u = (lo - p[k]) / d[k], v = (hi - p[k]) / d[k];
            if (u > v) std::swap(u, v);
            t0 = std::max(t0, u);
            t1 = std::min(t1, v);
        }
        return t0 <= t1;
    };
    const auto within = [](const ZVCoord& p, double lo, double hi) {
        return p.x() >= lo && p.x() <= hi && p.y() >= lo && p.y() <= hi;
    };
    struct Strewn {
        ZVLine* line;
        bool onSecond, inside, touched;
    };
    std::vector<Strewn> strewn;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> at(-2.5, 6.5), step(-0.8, 0.8);
    while (strewn.size() < 600) {
        const ZVCoord a(at(rng), at(rng), 0), b(a.x() + step(rng), a.y() + step(rng), 0);
        // Nothing within rounding of an edge: the answer must not hang on the last bit.
        const bool inside = within(a, kLo + kMargin, kHi - kMargin) && within(b, kLo + kMargin, kHi - kMargin);
        const bool touched = meets(a, b, kLo + kMargin, kHi - kMargin);
        if (inside != (within(a, kLo - kMargin, kHi + kMargin) && within(b, kLo - kMargin, kHi + kMargin)) ||
            touched != meets(a, b, kLo - kMargin, kHi + kMargin))
            continue;
        const bool onSecond = strewn.size() % 3 == 0;
        auto* line = store().create<ZVLine>(nullptr, ZVEntityAttrib(), a, b);
        (onSecond ? second : level)->add_entity(line);
        strewn.push_back({line, onSecond, inside, touched});
    }
    ASSERT_GT(std::count_if(strewn.begin(), strewn.end(), [](const Strewn& s) { return s.inside; }), 50);
    ASSERT_GT(std::count_if(strewn.begin(), strewn.end(), [](const Strewn& s) { return s.touched && !s.inside; }),
              50);

    struct Case {
        int mode;
        bool secondShown, maskSecond;
    };
    const Case cases[] = {{1, true, false}, {2, true, false}, {1, false, false},
                          {2, false, false}, {1, true, true},   {2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.secondShown ? "" : ", second level off")
                                          << (c.maskSecond ? ", mask of the second level" : ""));
        second->SetDisplayed(c.secondShown);
        ZVUserMask::s_user_mask.Clear();
        if (c.maskSecond) ZVUserMask::s_user_mask.AddLevel(second);
        Set want;
        if (!c.maskSecond) want = c.mode == 1 ? Of({Role::LineA, Role::LineB}) : Set{Entity(Role::LineA),
                                                                                 Entity(Role::LineB), halfIn, across};
        for (const Strewn& s : strewn)
            if ((c.mode == 1 ? s.inside : s.touched) && (!s.onSecond || c.secondShown) && (s.onSecond || !c.maskSecond))
                want.insert(s.line);
        zv_ptr_set<ZVEntity> set;
        EXPECT_EQ(Window(c.mode, W(kLo, kLo), W(kHi, kHi), set), 0);
        EXPECT_EQ(Members(set), want);
        // In the order the pick lists them: all lie at one depth, so by their keys, which follow
        // the order they were made in (not the order the pick's walk finds them in).
        std::vector<std::uint64_t> made;
        for (auto it = set.begin(); it.valid(); ++it)
            made.push_back(zv_ptr<ZVEntity>(*it).library_ptr().target_serial());
        EXPECT_TRUE(std::is_sorted(made.begin(), made.end()));
        // Into a set that holds some of them already: the same entities, each once.
        zv_ptr_set<ZVEntity> held;
        for (std::size_t i = 0; i < strewn.size(); i += 7) held.insert(Ptr(strewn[i].line));
        Set heldWant = want;
        for (auto it = held.begin(); it.valid(); ++it) heldWant.insert(zv_ptr_set<ZVEntity>::element(it));
        (void)Window(c.mode, W(kLo, kLo), W(kHi, kHi), held);
        EXPECT_EQ(Members(held), heldWant);
        EXPECT_EQ(held.size(), heldWant.size());
    }
}

// What crosses an edge comes from the same walk of the view as what the area touches. The answer
// is the one two picks gave, the area's and one along its closed outline, each through the area
// pass and then the mode's set algebra (kept here as the reference): for lines lying along an
// edge, ending on it from inside and from outside, crossing it, wholly outside; points on an edge
// and inside; notes and a balloon (lines, circle and text in one entity) over an edge; a composite
// whose members lie one inside, one across, taken as its members and as the owner; windows and
// polygons, the triangle's closing edge among them; into an empty set, added to and toggled with a
// set that holds crossing lines already.
TEST_F(SelArea, CrossingsFromOneWalkAnswerAsTheTwoPicks) {
    AddLine({-1, 0.5, 0}, {-1, 3, 0});     // along the left edge
    AddLine({2, 5, 0}, {3, 5, 0});         // along the top edge
    AddLine({5, 1.5, 0}, {6, 1.7, 0});     // ends on the right edge from outside
    AddLine({4, 2, 0}, {5, 2.2, 0});       // ends on it from inside
    AddLine({-0.5, -1, 0}, {0.5, -1.5, 0});  // starts on the bottom edge, leaves it
    AddLine({6, 6, 0}, {7, 7, 0});         // wholly outside
    AddLine({-3, 3.5, 0}, {-0.5, 1, 0});   // crosses the polygons' closing edges
    Add(store().create<ZVPoint>(nullptr, ZVEntityAttrib(), ZVCoord(5, 3, 0)));
    Add(store().create<ZVPoint>(nullptr, ZVEntityAttrib(), ZVCoord(2, 1, 0)));
    for (const ZVCoord& at : {ZVCoord(1, 1, 0), ZVCoord(4.7, 4, 0), ZVCoord(-1.2, 4.4, 0)}) {
        ZVMatrix m;
        m.Translate(at);
        auto* note = Add(store().create<ZVNote>(nullptr, ZVNoteAttrib(), ZVMatrix(), zv_string("NOTE"), nullptr, nullptr));
        ASSERT_EQ(note->XForm(m, ZVS::Rigid, nullptr, nullptr), 0);
    }
    for (const ZVCoord& at : {ZVCoord(5, 0.5, 0), ZVCoord(2, 2.5, 0)}) {
        ZVMatrix m;
        m.Translate(at);
        Add(store().create<ZVBalloon>(nullptr, ZVTextAttrib(), m, nullptr, 0, 1, 1.0, zv_string("4"), zv_string(),
                                      nullptr));
    }
    auto* frame = Add(store().create<ZVComposite>(nullptr, ZVEntityAttrib(), "Mixed"));
    frame->add_entity(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(1, 3, 0), ZVCoord(2, 3.5, 0)));
    frame->add_entity(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(2, 3.5, 0), ZVCoord(2, 6, 0)));

    // The two picks and the set algebra, for the rectangle or polygon `pts`.
    const auto twoPicks = [&](int mode, const std::vector<HPoint>& pts, bool window, unsigned long flags) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        const std::optional<ZVGRendition> scene = db.NetRendition(view->GetSceneKey());
        ZVOpenSegment open(view->GetViewKey());
        const ZVPickOptions options(flags, doc->InLayoutMode());
        ZVGPickQuery q;
        q.camera = *scene->camera;
        q.width = view->PixelWidth();
        q.height = view->PixelHeight();
        q.proximity = 0;
        const auto pass = [&](ZVGPickQuery::Kind kind, std::vector<std::pair<double, double>> region) {
            q.kind = kind;
            q.region = std::move(region);
            zv_ptr_set<ZVEntity> into;
            const std::vector<ZVGPickHit> hits = db.Pick(view->GetViewKey(), q);
            if (!hits.empty())
                (void)CollectHoopsSelection(into, doc.get(), hits, flags & ~ZVSel::kHighlight, doc->InLayoutMode(),
                                            ActivePickDrawInst(*doc, flags), ZVS::SelAdd, nullptr);
            return Members(into);
        };
        std::vector<std::pair<double, double>> outline;
        for (const HPoint& p : pts) outline.emplace_back(p.x, p.y);
        const std::vector<std::pair<double, double>> polygon = outline;
        outline.push_back(outline.front());
        const Set crossing = pass(ZVGPickQuery::Kind::Polyline, outline);
        const Set touched =
            window ? pass(ZVGPickQuery::Kind::Window, {{std::min(pts[0].x, pts[2].x), std::min(pts[0].y, pts[2].y)},
                                                       {std::max(pts[0].x, pts[2].x), std::max(pts[0].y, pts[2].y)}})
                   : pass(ZVGPickQuery::Kind::Polygon, polygon);
        const Set all = pass(ZVGPickQuery::Kind::Window, {{-1, -1}, {1, 1}});
        Set out;
        const auto minus = [](const Set& a, const Set& b) {
            Set d;
            std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(d, d.end()));
            return d;
        };
        if (mode == 1 || mode == 5) out = minus(touched, crossing);
        if (mode == 2) out = touched;
        if (mode == 4) {
            out = minus(all, touched);
            out.insert(crossing.begin(), crossing.end());
        }
        if (mode == 5) {
            ZVMatrix display;
            view->GetDisplayMatrix(display);
            std::vector<ZVCoord> corners;
            for (const HPoint& w : pts) {
                ZVCoord p(w.x, w.y, 0.0);
                EXPECT_TRUE(view->Convert(ZVPartView::Space::Window, ZVPartView::Space::World, p));
                doc->DisplayToActive(p);
                display.Divide(p);
                corners.push_back(p);
            }
            for (ZVEntity* e : crossing)
                if (e->InBox(display, corners)) out.insert(e);
        }
        return out;
    };

    struct Area {
        const char* name;
        std::vector<HPoint> pts;
        bool window;
    };
    const HPoint lo = W(-1, -1), hi = W(5, 5);
    const float x0 = std::min(lo.x, hi.x), x1 = std::max(lo.x, hi.x), y0 = std::min(lo.y, hi.y), y1 = std::max(lo.y, hi.y);
    const Area areas[] = {
        {"window", {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}, true},
        {"triangle", Ws({{-1, -1, 0}, {6.5, -1, 0}, {-1, 6.5, 0}}), false},
        {"pentagon through line ends", Ws({{-1, -1, 0}, {5, -1, 0}, {5, 2.2, 0}, {2, 5, 0}, {-1, 3, 0}}), false},
    };
    const Set held{halfIn, across};
    for (const Area& a : areas)
        for (unsigned long flags : {kTaken, ZVSel::kOwner | ZVSel::kNoMemberLists}) {
            Set inside, touched;
            for (int mode : {1, 2, 4, 5}) {
                SCOPED_TRACE(::testing::Message() << a.name << ", mode " << mode << ", flags " << flags);
                const Set want = twoPicks(mode, a.pts, a.window, flags);
                (mode == 1 ? inside : touched) = want;
                const auto select = [&](zv_ptr_set<ZVEntity>& set, ZVS::SelSetOperation op) {
                    if (!a.window) return Polygon(mode, a.pts, set, flags) == 0 ? 0 : 1;
                    const HPoint corners[2] = {a.pts[0], a.pts[2]};
                    return ZVGenSel::SelWindowEnt(*doc, mode, view.get(), corners, set, flags, op);
                };
                zv_ptr_set<ZVEntity> empty;
                EXPECT_EQ(select(empty, ZVS::SelAdd), want.empty() ? 33 : 0);
                EXPECT_EQ(Members(empty), want);
                zv_ptr_set<ZVEntity> added, toggled;
                for (ZVEntity* e : held) added.insert(Ptr(e)), toggled.insert(Ptr(e));
                (void)select(added, ZVS::SelAdd);
                Set addedWant = want;
                addedWant.insert(held.begin(), held.end());
                EXPECT_EQ(Members(added), addedWant);
                if (a.window) {
                    (void)select(toggled, ZVS::SelToggle);
                    Set toggledWant;
                    std::set_symmetric_difference(want.begin(), want.end(), held.begin(), held.end(),
                                                  std::inserter(toggledWant, toggledWant.end()));
                    EXPECT_EQ(Members(toggled), toggledWant);
                }
            }
            // Each area has lines on its edges: inside and touched differ.
            EXPECT_GE(touched.size(), inside.size() + 3) << a.name;
        }
}

// Three points make a triangle closed from the third point back to the first: a line that crosses
// only that closing edge counts as crossing.
TEST_F(SelArea, APolygonOfThreePointsClosesItself) {
    ZVLine* closing = AddLine({-2, 2, 0}, {0, 2, 0});
    const std::vector<HPoint> triangle = Ws({{-1, -1, 0}, {6.5, -1, 0}, {-1, 6.5, 0}});
    zv_ptr_set<ZVEntity> inside, touched;
    EXPECT_EQ(Polygon(1, triangle, inside), 0);
    EXPECT_EQ(Members(inside), Of({Role::LineB}));
    EXPECT_EQ(Polygon(2, triangle, touched), 0);
    Set want = Of({Role::LineA, Role::LineB});
    want.insert({closing, across, halfIn});
    EXPECT_EQ(Members(touched), want);
}

// Windows of no width or height and polygons of fewer than three distinct points, or of points on
// one line, select nothing and leave the set alone; so do points that are not numbers and modes
// that do not exist. A polygon that crosses itself is picked as given.
TEST_F(SelArea, BadAreasSelectNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int mode;
        std::vector<HPoint> points;
        bool window = false;  // two corners of a window, else the corners of a polygon
    };
    const Case cases[] = {
        {"window of one point", 2, {W(1, 1), W(1, 1)}, true},
        {"window of no width", 2, {W(1, -1), W(1, 5)}, true},
        {"window of no height", 2, {W(-1, 2), W(5, 2)}, true},
        {"window corner that is not a number", 2, {W(1, 1), HPoint::FromDoubles(nan, 0, 0)}, true},
        {"no points", 2, {}},
        {"two points", 2, Ws({{-1, -1, 0}, {5, 5, 0}})},
        {"three points, two the same", 2, Ws({{-1, -1, 0}, {5, 5, 0}, {-1, -1, 0}})},
        {"four points on one line", 2, Ws({{-1, -1, 0}, {5, 5, 0}, {2, 2, 0}, {8, 8, 0}})},
        {"a point that is not a number", 2, {W(-1, -1), W(5, -1), HPoint::FromDoubles(nan, 0, 0)}},
        {"mode 0", 0, Ws({{-1, -1, 0}, {5, -1, 0}, {5, 5, 0}})},
        {"mode 6", 6, Ws({{-1, -1, 0}, {5, -1, 0}, {5, 5, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_ptr_set<ZVEntity> set;
        set.insert(Ptr(Role::Point));
        const unsigned long flags = kTaken | ZVSel::kHighlight;
        const int got = c.window ? Window(c.mode, c.points[0], c.points[1], set, flags)
                                 : Polygon(c.mode, c.points, set, flags);
        EXPECT_EQ(got, 33);
        EXPECT_EQ(Members(set), Of({Role::Point}));
        EXPECT_TRUE(Highlighted().empty());
    }
    zv_ptr_set<ZVEntity> set;
    const HPoint corners[2] = {W(-1, -1), W(5, 5)};
    EXPECT_EQ(ZVGenSel::SelWindowEnt(*doc, 2, nullptr, corners, set, kTaken, ZVS::SelAdd), 33);

    // A bow tie: its lobes left and right of (2, 2), its edges running along both part lines.
    const std::vector<HPoint> bowTie = Ws({{-1, -1, 0}, {5, 5, 0}, {5, -1, 0}, {-1, 5, 0}});
    EXPECT_EQ(Polygon(2, bowTie, set), 0);
    EXPECT_TRUE(Members(set).count(Entity(Role::LineA)));
    EXPECT_TRUE(Members(set).count(Entity(Role::LineB)));
    set.clear();
    EXPECT_EQ(Polygon(1, bowTie, set), 33);  // both lie on its edges
}

// The result joins the set by the operation. With highlighting what joins is highlighted in
// colour 66 and what leaves loses it; without, nothing is highlighted.
TEST_F(SelArea, TheOperationAddsRemovesOrToggles) {
    const unsigned long flags = kTaken | ZVSel::kHighlight;
    zv_ptr_set<ZVEntity> set;
    set.insert(Ptr(Role::LineA));
    Entity(Role::LineA)->Highlight(66, false, 0);

    EXPECT_EQ(Window(1, W(-1, -1), W(5, 5), set, flags, ZVS::SelToggle), 0);
    EXPECT_EQ(Members(set), Of({Role::LineB}));
    EXPECT_TRUE(InColour66(Entity(Role::LineB)));
    EXPECT_FALSE(Entity(Role::LineA)->IsHighlighted());

    EXPECT_EQ(Window(1, W(-1, -1), W(5, 5), set, flags, ZVS::SelAdd), 0);
    EXPECT_EQ(Members(set), Of({Role::LineA, Role::LineB}));
    EXPECT_TRUE(InColour66(Entity(Role::LineA)));
    EXPECT_EQ(Window(1, W(-1, -1), W(5, 5), set, flags, ZVS::SelAdd), 33);  // nothing new

    EXPECT_EQ(Window(2, W(-1, -1), W(5, 5), set, flags, ZVS::SelRemove), 0);
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(Highlighted().empty());
    EXPECT_EQ(Window(2, W(-1, -1), W(5, 5), set, flags, ZVS::SelRemove), 33);  // nothing to remove

    EXPECT_EQ(Window(2, W(-1, -1), W(5, 5), set, kTaken, ZVS::SelAdd), 0);
    EXPECT_EQ(Members(set).size(), 4u);
    EXPECT_TRUE(Highlighted().empty());
}

// Highlighting a window's lines and taking the highlight off again leaves each line drawn as it was:
// one in its own colour, those in the level's, and one the user had highlighted already, which
// keeps that highlight under the selection's and shows it again afterwards.
TEST_F(SelArea, UnhighlightingAWindowRestoresEachLinesOwnLook) {
    ZVEntityAttrib red;
    red.basic.colour = 2;
    ZVLine* own = Add(store().create<ZVLine>(nullptr, red, ZVCoord(1, 3, 0), ZVCoord(2, 3, 0)));
    ZVLine* plain = AddLine({1, 3.5, 0}, {2, 3.5, 0});
    ZVLine* earlier = AddLine({1, 0.5, 0}, {2, 0.5, 0});
    earlier->Highlight(9, false, 2);
    const std::vector<ZVEntity*> lines = {Entity(Role::LineA), Entity(Role::LineB), own, plain, earlier};

    ZVGraphicsDB& db = ZVDisplayDB::Get();
    struct Look {
        long segment = 0;
        ZVGColorValue colour;
        bool operator==(const Look& o) const { return segment == o.segment && colour == o.colour; }
    };
    const auto lookOf = [&](const ZVEntity* e) {
        Look look;
        look.segment = db.ShowOwner(e->GetEitherKey(false));
        if (const std::optional<ZVGRendition> net = db.NetRendition(look.segment))
            look.colour = net->color[zvg::kLines];
        return look;
    };
    std::vector<Look> before;
    for (const ZVEntity* e : lines) before.push_back(lookOf(e));
    EXPECT_FALSE(before[2] == before[3]);  // the own colour and the level's differ
    EXPECT_FALSE(before[4] == before[3]);

    zv_ptr_set<ZVEntity> set;
    ASSERT_EQ(Window(1, W(-1, -1), W(5, 5), set, kTaken | ZVSel::kHighlight), 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Members(set).count(lines[i]));
        EXPECT_TRUE(InColour66(lines[i]));
        // Every line shows the selection's colour, its own colour and earlier highlight hidden.
        EXPECT_TRUE(lookOf(lines[i]).colour == lookOf(lines[0]).colour);
        EXPECT_FALSE(lookOf(lines[i]) == before[i]);
    }

    UnhighlightEntities(set, true, false, true);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lookOf(lines[i]) == before[i]);
    }
    EXPECT_EQ(earlier->GetCurrentHighlightColor(), 9);
    EXPECT_EQ(earlier->GetCurrentHighlightWidth(), 2);
    EXPECT_FALSE(own->IsHighlighted());
    earlier->Unhighlight(false);
    EXPECT_FALSE(earlier->IsHighlighted());
    EXPECT_TRUE(lookOf(earlier) == before[3]);  // drawn as the level's lines again
}

// A user who stops the area pass has found nothing: the set stays as it was.
TEST_F(SelArea, AStoppedPassSelectsNothing) {
    for (int i = 0; i < 20; ++i) AddLine(ZVCoord(-0.5 + 0.2 * i, 4.5, 0), ZVCoord(-0.4 + 0.2 * i, 4.5, 0));
    int asked = 0;
    const ZVInterruptChecker::Question previous =
        ZVInterruptChecker::Install([&](const char*) { return ++asked == 2; });
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Window(1, W(-1, -1), W(5, 5), set, kTaken | ZVSel::kHighlight), 33);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(Highlighted().empty());
    ZVInterruptChecker::Install(previous);
}

// Escape in a long pass, for every mode and operation, highlighted or not, and for the
// all-displayed selection: the set keeps its members in their order, what was highlighted stays so
// and nothing else is, and the pass's progress bar has gone again.
TEST_F(SelArea, EscapeLeavesTheSetAndItsHighlightingAsTheyWere) {
    for (int i = 0; i < 40; ++i) AddLine(ZVCoord(-0.5 + 0.1 * i, 4.5, 0), ZVCoord(-0.45 + 0.1 * i, 4.6, 0));
    const std::vector<ZVEntity*> held = {across, Entity(Role::LineA), Entity(Role::Point)};
    const auto order = [](const zv_ptr_set<ZVEntity>& set) {
        std::vector<ZVEntity*> out;
        for (auto it = set.begin(); it.valid(); ++it) out.push_back(zv_ptr_set<ZVEntity>::element(it));
        return out;
    };
    const ZVAreaProgressDelay atOnce(std::chrono::milliseconds(0));
    for (const bool highlight : {false, true})
        for (const ZVS::SelSetOperation op : {ZVS::SelAdd, ZVS::SelRemove, ZVS::SelToggle})
            for (int mode = 0; mode <= 4; ++mode) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " op " << op << " highlight " << highlight);
                zv_ptr_set<ZVEntity> set;
                for (ZVEntity* e : held) {
                    set.insert(zv_ptr<ZVEntity>(e, 2));
                    if (highlight) e->Highlight(ZVSelectionSet::kSelectedColour, false, 0);
                }
                const Set lit = Highlighted();
                int asked = 0;
                const ZVInterruptChecker::Question previous =
                    ZVInterruptChecker::Install([&](const char*) { return ++asked == 2; });
                ZVRecordingProgressSink sink;
                const unsigned long flags = highlight ? kTaken | ZVSel::kHighlight : kTaken;
                const int result = mode == 0 ? ZVGenSel::SelAllEnt(*doc, 4, view.get(), set, flags, op)
                                             : Window(mode, W(-1, -1), W(5, 5), set, flags, op);
                ZVInterruptChecker::Install(previous);
                EXPECT_EQ(result, 33);
                EXPECT_EQ(asked, 2);
                EXPECT_EQ(order(set), held);
                EXPECT_EQ(Highlighted(), lit);
                EXPECT_TRUE(std::any_of(sink.calls.begin(), sink.calls.end(),
                                        [](const std::string& c) { return c.rfind("Start Selecting", 0) == 0; }));
                EXPECT_FALSE(sink.shown);
                EXPECT_EQ(sink.locks, 0);
                for (ZVEntity* e : held) e->Unhighlight(false);
            }
}

// A pass that is over at once shows no bar; one that runs past the delay shows it and takes it
// away at the end.
TEST_F(SelArea, OnlyALongPassShowsItsProgress) {
    for (int i = 0; i < 40; ++i) AddLine(ZVCoord(-0.5 + 0.1 * i, 4.5, 0), ZVCoord(-0.45 + 0.1 * i, 4.6, 0));
    {
        ZVRecordingProgressSink sink;
        zv_ptr_set<ZVEntity> set;
        EXPECT_EQ(Window(2, W(-1, -1), W(5, 5), set), 0);
        EXPECT_TRUE(sink.calls.empty());
    }
    ZVRecordingProgressSink sink;
    const ZVAreaProgressDelay atOnce(std::chrono::milliseconds(0));
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Window(2, W(-1, -1), W(5, 5), set), 0);
    EXPECT_GE(set.size(), 40u);
    ASSERT_FALSE(sink.calls.empty());
    EXPECT_FALSE(sink.shown);
    EXPECT_EQ(sink.locks, 0);
}

// Everything displayed, or through the filter the mask dialog sets (kind 1 for the first filter,
// kind 2 for the second); a cancelled dialog answers 14 and other modes 55. The masks in force
// apply too, and the user's mask goes when the last user of it ends unless it is maintained.
TEST_F(SelArea, AllDisplayedWithAndWithoutTheMaskDialog) {
    ZVUserMask::SetMaskDialogRunner(LinesOnlyDialog);
    g_dialogKinds.clear();
    g_cancelsLeft = 0;
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(ZVGenSel::SelAllEnt(*doc, 4, view.get(), set, kTaken, ZVS::SelAdd), 0);
    EXPECT_EQ(Members(set), Shown());
    EXPECT_TRUE(g_dialogKinds.empty());

    Set lines = Of({Role::LineA, Role::LineB, Role::MemberA, Role::MemberB});
    lines.insert({halfIn, across});
    for (int mode : {5, 6}) {
        set.clear();
        EXPECT_EQ(ZVGenSel::SelAllEnt(*doc, mode, view.get(), set, kTaken, ZVS::SelAdd), 0);
        EXPECT_EQ(Members(set), lines);
    }
    EXPECT_EQ(g_dialogKinds, (std::vector<int>{1, 2}));

    g_cancelsLeft = 1;
    set.clear();
    EXPECT_EQ(ZVGenSel::SelAllEnt(*doc, 5, view.get(), set, kTaken, ZVS::SelAdd), 14);
    EXPECT_TRUE(set.empty());
    for (int mode : {0, 3, 7})
        EXPECT_EQ(ZVGenSel::SelAllEnt(*doc, mode, view.get(), set, kTaken, ZVS::SelAdd), 55);

    // The user's mask takes only the point, and is cleared afterwards.
    ZVUserMask::s_user_mask.AddEntity(ZVMask_Point);
    EXPECT_EQ(ZVGenSel::SelAllEnt(*doc, 4, view.get(), set, kTaken, ZVS::SelAdd), 0);
    EXPECT_EQ(Members(set), Of({Role::Point}));
    EXPECT_TRUE(ZVUserMask::s_user_mask.IsEmpty());
    // A maintained one stays; with a command's mask of points and arcs both apply.
    ZVUserMask::s_bMaintain = true;
    ZVUserMask::s_user_mask.AddEntity(ZVMask_Point);
    {
        ZVSystemMask command;
        command.SetEntitiesQuietly({ZVMask_Point, ZVMask_Arc});
        set.clear();
        EXPECT_EQ(ZVGenSel::SelAllEnt(*doc, 4, view.get(), set, kTaken, ZVS::SelToggle), 0);
        EXPECT_EQ(Members(set), Of({Role::Point}));
    }
    EXPECT_FALSE(ZVUserMask::s_user_mask.IsEmpty());
    // Nothing passes: 33.
    ZVUserMask::s_user_mask.Clear();
    ZVUserMask::s_user_mask.AddEntity(ZVMask_Conic);
    EXPECT_EQ(ZVGenSel::SelAllEnt(*doc, 4, view.get(), set, kTaken, ZVS::SelAdd), 33);
}

// The all-displayed pick runs with the graphics layer's selection sorting off; the window's picks
// keep it, and the view is left sorting again.
TEST_F(SelArea, AllDisplayedPicksWithoutSorting) {
    std::vector<std::string> seen;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.DefineCallbackName("SortingProbe", [&](ZVGCallbackContext& ctx) {
        if (ctx.selecting) seen.push_back(ctx.rendition.Heuristic("selection sorting").value_or("unset"));
        return true;
    });
    {
        ZVOpenSegment open(model->GetModelKey());
        db.SetCallback("select segment = SortingProbe");
    }
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(ZVGenSel::SelAllEnt(*doc, 4, view.get(), set, kTaken, ZVS::SelAdd), 0);
    EXPECT_EQ(seen, std::vector<std::string>{"off"});
    seen.clear();
    EXPECT_EQ(Window(2, W(-1, -1), W(5, 5), set, kTaken, ZVS::SelToggle), 0);
    ASSERT_FALSE(seen.empty());
    for (const std::string& s : seen) EXPECT_NE(s, "off");
}

// The window method: the mode menu switches the mode, an empty window warns and asks again, a
// window that selects ends the method, back-up ends it with 13.
TEST_F(SelArea, TheWindowMethodAsksUntilSomethingIsSelected) {
    Play(
        "menu 1\n"
        "click active 1 1 0\nclick active 1 1 0\n"  // no area
        "menu 2\n"
        "click active -1 -1 0\nclick active 5 5 0\n");
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(ZVGenSel::SelWindow(*doc, "", set, kTaken | ZVSel::kHighlight, ZVS::SelAdd), EvNone);
    EXPECT_EQ(Player()->Error(), "");
    Set want = Of({Role::LineA, Role::LineB});
    want.insert({halfIn, across});
    EXPECT_EQ(Members(set), want);
    EXPECT_TRUE(InColour66(halfIn));
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(672));

    Play("backup\n");
    EXPECT_EQ(ZVGenSel::SelWindow(*doc, "", set, kTaken, ZVS::SelAdd), EvBackup);
    EXPECT_EQ(frame.Bar().State().prompt, "");  // the bar's state came back
}

// The polygon method: three clicks and accept; the prompt is the method's own unless one is given.
TEST_F(SelArea, ThePolygonMethodTakesTheClickedCorners) {
    std::string prompt;
    int highlight = -1;
    core.Post(ZVQueuedInput::Call([&] {
        prompt = frame.Bar().State().prompt;
        highlight = frame.Bar().State().highlight;
    }));
    Play("click active -1 -1 0\nclick active 6.5 -1 0\nclick active -1 6.5 0\naccept\n");
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(ZVGenSel::SelPolygon(*doc, nullptr, set, kTaken, ZVS::SelAdd), EvNone);
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Members(set), Of({Role::LineB}));
    EXPECT_EQ(prompt, ZVWinApp::LoadString(636));
    EXPECT_EQ(highlight, 1);

    Play("menu 2\nclick active -1 -1 0\nclick active 6.5 -1 0\nclick active -1 6.5 0\naccept\n");
    set.clear();
    EXPECT_EQ(ZVGenSel::SelPolygon(*doc, "Around", set, kTaken, ZVS::SelAdd), EvNone);
    Set want = Of({Role::LineA, Role::LineB});
    want.insert({halfIn, across});
    EXPECT_EQ(Members(set), want);
}

// The all-displayed method: the command restart does not end it, a cancelled dialog waits for
// another item, and an item that selects ends it.
TEST_F(SelArea, TheAllDisplayedMethodWaitsForAnItemThatSelects) {
    ZVPartView* chosen = nullptr;
    if (ZVGenSel::SelPartView(*doc, "", chosen, false, false, nullptr) == 29)
        GTEST_SKIP() << "the view question is not built in this tree yet";
    ZVUserMask::SetMaskDialogRunner(LinesOnlyDialog);
    g_dialogKinds.clear();
    g_cancelsLeft = 1;
    std::string prompt, menu;
    core.Post(ZVQueuedInput::Call([&] {
        prompt = frame.Bar().State().prompt;
        menu = frame.Bar().State().menuTexts[0];
    }));
    core.PostEvent(EvCancel);
    Play("menu 2\nmenu 2\n");
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(ZVGenSel::SelAllDsp(*doc, "", set, kTaken, ZVS::SelAdd), EvNone);
    EXPECT_EQ(prompt, ZVWinApp::LoadString(652));
    EXPECT_EQ(menu, "Everything");
    EXPECT_EQ(g_dialogKinds, (std::vector<int>{1, 1}));
    EXPECT_EQ(Members(set).size(), 6u);
}
