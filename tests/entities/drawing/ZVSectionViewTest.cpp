// Section view records: planes that follow their cutting-plane line, the solid lists and hatches,
// the stream of the current version, older records laid out by hand and records naming wrong kinds.
#include "entities/drawing/ZVSectionView.h"

#include "display/ZVOpenSegment.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVSectionCutScope.h"
#include "entities/drawing/ZVSectionGapPoints.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVActiveDocument.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/solids/ZVSolid.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVTextEdit.h"
#include "entities/text/ZVTextMoves.h"
#include "modeller/ZVModellerPart.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "tests/entities/drawing/ZVHandFile.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <limits>

namespace {

// Fixture for the section view tests. A view, its line and the solids are put on one model level
// of the store EntityDb provides; googletest builds a new fixture for each test, so no entity is
// carried from one to the next. Curves come back on no level, because the tests decide which view
// they join.
class ZVSectionViewTest : public EntityDb {
protected:
    void SetUp() override {
        EntityDb::SetUp();
        model = TopLevel(1, "Model");
    }
    // A horizontal line of `planes` segments.
    ZVCuttingPlaneLine* Line(int planes) {
        // A line of n planes takes 2n + 1 positions: the two ends carry 0 as third argument and
        // all those between carry 1. For two planes that is x = 0 to 4 with 0, 1, 1, 1, 0; for one
        // plane it is three positions with 0, 1, 0.
        auto* line = store().create<ZVCuttingPlaneLine>();
        model->add_entity(line);
        for (int k = 0; k < 2 * planes + 1; ++k)
            line->AddSamplePosition(k, 0, k == 0 || k == 2 * planes ? 0 : 1);
        return line;
    }
    // Giving the view its line is also what makes its planes, so a caller may use GetPlane(0) up
    // to the line's plane count at once. It leaves the view marked for a recut too, and a test
    // that watches that mark has to clear it first.
    ZVSectionView* View(ZVCuttingPlaneLine* line) {
        auto* view = store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
        model->add_entity(view);
        view->SetCuttingPlaneLine(line);
        return view;
    }
    ZVSolid* Solid() {
        auto* solid = store().create<ZVSolid>();
        model->add_entity(solid);
        return solid;
    }
    // A unit-long line at height y, made in the store but put on no level and in no view. A test
    // that needs it as a member calls add_entity itself; different heights keep the curves of one
    // test apart.
    ZVLine* Curve(double y) {
        return store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, y, 0), ZVCoord(1, y, 0));
    }
    // Compares addresses, so both sides must come from the same store: an entity of the written
    // document never matches the copy read from its file.
    static bool Holds(const std::vector<ZVEntity*>& list, const ZVEntity* e) {
        return std::find(list.begin(), list.end(), e) != list.end();
    }

    ZVLevel* model = nullptr;
};

// Planes are matched to the line's segments by position from the front. The comparisons are of
// pointers, so they show that a surviving plane is the same object and was not made again with
// equal contents.
TEST_F(ZVSectionViewTest, PlanesFollowTheLineKeepingTheFirstOnes) {
    ZVSectionView* view = View(Line(2));
    ASSERT_EQ(view->GetNumPlanes(), 2u);
    ZVSectionViewPlane* first = view->GetPlane(0);
    ZVSectionViewPlane* second = view->GetPlane(1);
    EXPECT_NE(first->GetID(), 0u) << "a new plane joins the document";
    EXPECT_EQ(first->Parent(), view);
    EXPECT_EQ(view->GetRendering(), ZVS::RenderHiddenLinesOff);
    EXPECT_TRUE(view->IsRecutPending());

    // From two planes to three: the two old ones keep their places and the new one goes to the
    // end.
    view->SetCuttingPlaneLine(Line(3));
    ASSERT_EQ(view->GetNumPlanes(), 3u);
    EXPECT_EQ(view->GetPlane(0), first);
    EXPECT_EQ(view->GetPlane(1), second);

    // From three planes to one: the surplus goes from the end, so the very first plane is the one
    // left.
    view->SetCuttingPlaneLine(Line(1));
    ASSERT_EQ(view->GetNumPlanes(), 1u);
    EXPECT_EQ(view->GetPlane(0), first);

    // A null line only clears the link. The plane count is not brought down to zero, so the one
    // plane and whatever its maps hold stay.
    view->SetCuttingPlaneLine(nullptr);
    EXPECT_EQ(view->GetCuttingPlaneLine(), nullptr);
    EXPECT_EQ(view->GetNumPlanes(), 1u) << "no line leaves the planes";

    view->InsertPlane(1);  // at the count: appends
    ASSERT_EQ(view->GetNumPlanes(), 2u);
    EXPECT_EQ(view->GetPlane(0), first);
    // An insert takes an index up to and including the count, a delete only one below it. With two
    // planes, inserting at 3 and deleting at 2 are both ignored, without an error.
    view->InsertPlane(3);  // past the count
    view->DeletePlane(2);  // at the count
    EXPECT_EQ(view->GetNumPlanes(), 2u);
    // Deleting the first plane moves the appended one down to index 0, which is why the plane
    // found there is no longer the first.
    view->DeletePlane(0);
    ASSERT_EQ(view->GetNumPlanes(), 1u);
    EXPECT_NE(view->GetPlane(0), first);
}

// Membership of the view and the solid-to-hatch map are two separate records of a hatch. The test
// drops one solid from the sectioned list and checks each record on its own.
TEST_F(ZVSectionViewTest, ASolidNoLongerCutLosesItsHatchButKeepsItsEntry) {
    ZVSectionView* view = View(Line(1));
    ZVSolid* a = Solid();
    ZVSolid* b = Solid();
    auto* hatch = store().create<ZVHatch>();
    view->SetSectionedSolids({a, b});
    // The hatch has to be both added and mapped: add_entity makes it a member, AddHatchMapping
    // ties it to its solid, and neither call is used here to stand for the other.
    view->add_entity(hatch);
    view->AddHatchMapping(a, hatch);

    // Solid a leaves the list, so its hatch leaves the members. The map entry stays, so
    // GetHatch(a) still answers with the hatch although the view no longer contains it.
    view->SetSectionedSolids({b});
    EXPECT_FALSE(view->contains_entity(hatch));
    EXPECT_EQ(view->GetHatch(a), hatch);
    EXPECT_EQ(view->GetSectionedSolids(), std::vector<ZVSolid*>{b});

    // A changed solid marks only the views that show it.
    view->SetRecutPending(false);
    // Solid a is in neither list at this point. Its leftover hatch entry does not count as showing
    // it, so the change leaves the mark clear; once a is among the other solids, the same call
    // sets it.
    view->OnSolidChanged(a);
    EXPECT_FALSE(view->IsRecutPending());
    view->SetOtherSolids({a});
    view->OnSolidChanged(a);
    EXPECT_TRUE(view->IsRecutPending());
}

// Fills the lists, the maps of the view and of one plane, and the flags, then writes and reads the
// lot in both encodings. Checks on the loaded view use only entities of the loaded store, as the
// originals have other addresses.
TEST_F(ZVSectionViewTest, AFileRecordReadsBackWhole) {
    ZVSectionView* view = View(Line(2));
    ZVSolid* cut = Solid();
    ZVSolid* whole = Solid();
    view->SetSectionedSolids({cut});
    view->SetOtherSolids({whole});
    auto* hatch = store().create<ZVHatch>();
    view->add_entity(hatch);
    view->AddHatchMapping(cut, hatch);
    ZVLine* edge = Curve(0);
    ZVLine* border = Curve(1);
    view->add_entity(edge);
    view->add_entity(border);
    // Only the second plane gets entries. The first stays empty, and its size of 0 after the read
    // shows that each plane gets back its own maps.
    view->GetPlane(1)->Map(ZVSectionViewPlane::Visible).insert(cut, edge);
    view->GetPlane(1)->Map(ZVSectionViewPlane::VisibleHatch).insert(cut, border);
    // A key may have several values: the map keeps cut with border and cut with edge as two pairs,
    // and both must come back under the same loaded solid.
    view->GetPlane(1)->Map(ZVSectionViewPlane::VisibleHatch).insert(cut, edge);  // two values of one key
    view->VisibleEdges().insert(whole, edge);
    // The list of every entity made is filled by hand with the edge alone. The border and the
    // hatch are members but not in it, so the loaded size of 1 shows that the list is read from
    // the record and not gathered from the members.
    view->add_all_ent(edge);
    view->SetPartialView(true);
    view->SetProjected(false);
    // Cleared last, because taking a cutting-plane line marks the view for a recut. Reading must
    // give back the cleared mark and not set it again.
    view->SetRecutPending(false);

    for (const g_encoding encoding : {g_encoding::binary, g_encoding::text}) {
        // A new store for each encoding, so nothing the loaded view points to can come from the
        // document that was written or from the round before.
        ZVStore again;
        auto read = again.read(store().write({view, model}, encoding));
        ASSERT_TRUE(read.ok()) << read.error().message;
        const ZVSectionView* loaded = FirstOf<ZVSectionView>(*read);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetNumPlanes(), 2u);
        ASSERT_EQ(loaded->GetSectionedSolids().size(), 1u);
        ASSERT_EQ(loaded->GetOtherSolids().size(), 1u);
        const ZVSolid* lcut = loaded->GetSectionedSolids()[0];
        EXPECT_NE(loaded->GetHatch(lcut), nullptr);
        const auto pairs = loaded->GetPlane(1)->Map(ZVSectionViewPlane::VisibleHatch).elements();
        ASSERT_EQ(pairs.size(), 2u);
        EXPECT_EQ(pairs[0].first, lcut);
        EXPECT_EQ(pairs[1].first, lcut);
        EXPECT_EQ(loaded->GetPlane(0)->Map(ZVSectionViewPlane::Visible).size(), 0u);
        EXPECT_EQ(loaded->all_ent_list_size(), 1u);
        EXPECT_TRUE(loaded->IsPartialView());
        EXPECT_FALSE(loaded->IsProjected());
        EXPECT_FALSE(loaded->IsRecutPending());
        // The spacing was never set here, so 0.25 is the value a new view starts with, carried
        // through the file.
        EXPECT_EQ(loaded->GetHatchSpacing(), 0.25);
    }
}

// Map entries naming an entity forgotten before the file was written drop when it is read, in the
// view's maps and in its planes'; the others stay.
TEST_F(ZVSectionViewTest, MapEntriesOfForgottenEntitiesDropOnRead) {
    // The entries are built so that some lose their key and some their value. What survives
    // everywhere is the pair of cut with its edge or hatch.
    ZVSectionView* view = View(Line(1));
    ZVSolid* cut = Solid();
    ZVSolid* gone = Solid();
    view->SetSectionedSolids({cut, gone});
    auto* hatch = store().create<ZVHatch>();
    view->add_entity(hatch);
    view->AddHatchMapping(cut, hatch);
    auto* lost = store().create<ZVHatch>();
    view->add_entity(lost);
    // Here it is the key that will go: the hatch itself stays alive and a member, but its solid is
    // forgotten, so the entry must still drop.
    view->AddHatchMapping(gone, lost);
    ZVLine* edge = Curve(0);
    ZVLine* stray = Curve(1);
    view->add_entity(edge);
    view->add_entity(stray);
    view->VisibleEdges().insert(cut, edge);
    view->VisibleEdges().insert(cut, stray);
    ZVSectionViewPlane::EdgeMap& planeMap = view->GetPlane(0)->Map(ZVSectionViewPlane::VisibleHatch);
    // Three entries, of which one survives: cut with stray loses its value, gone with edge loses
    // its key, and cut with edge stays.
    planeMap.insert(cut, edge);
    planeMap.insert(cut, stray);
    planeMap.insert(gone, edge);
    // Both are forgotten before the write but after the maps were filled, so the live maps and the
    // sectioned list still had entries for them when they went.
    g_forget(stray);
    g_forget(gone);

    ZVStore again;
    auto read = again.read(store().write({view, model}, g_encoding::binary));
    ASSERT_TRUE(read.ok()) << read.error().message;
    auto* loaded = const_cast<ZVSectionView*>(FirstOf<ZVSectionView>(*read));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetSectionedSolids().size(), 1u);
    const ZVSolid* lcut = loaded->GetSectionedSolids()[0];
    // Two hatches were mapped before the write; the one whose solid is gone no longer counts.
    EXPECT_EQ(loaded->GetNumHatches(), 1u);
    EXPECT_NE(loaded->GetHatch(lcut), nullptr);
    ASSERT_EQ(loaded->VisibleEdges().size(), 1u);
    const ZVSectionViewPlane::EdgeMap& loadedMap = loaded->GetPlane(0)->Map(ZVSectionViewPlane::VisibleHatch);
    // The size and the listed pairs are both checked, so an entry with one end missing cannot stay
    // behind in the count.
    EXPECT_EQ(loadedMap.size(), 1u) << "no entry is kept with an empty end";
    const auto pairs = loadedMap.elements();
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, lcut);
    EXPECT_NE(pairs[0].second, nullptr);
}

// The fields of a version-3 record after the instance's: a version-4 record without its list of
// every entity made.
void WriteVersion3(g_stream& s, ZVSectionView* view, ZVAtomSet<ZVSolid>& sectioned,
                   ZVAtomSet<ZVSolid>& others, ZVAtomSet<ZVSectionViewPlane>& planes,
                   ZVAtomPairList<ZVSolid, ZVHatch>& hatches, ZVSectionViewPlane::EdgeMap& visible) {
    // The qualified call writes only the instance's part. A plain call to stream would go to the
    // view's own override and lay down its fields in the current layout.
    view->ZVDrawInst::stream(s);
    // The primary instance, the line and both notes are written as null pointers; the record still
    // needs a place for each, as fields are read by position.
    g_ptr<ZVDrawInst> primary;
    g_ptr<ZVCuttingPlaneLine> line;
    g_ptr<ZVNote> n1, n2;
    bool projected = true, hlr = true, partial = false, pending = false;
    ZVAttrib va, ea, ha;
    // Different from the 0.25 a new view has, so the test can tell a spacing that was read from
    // one left at its start value.
    double spacing = 0.5;
    ZVSectionViewPlane::EdgeMap exterior;
    // The order of these two statements is the file layout. Swapping or leaving out a field shifts
    // all that follow it, and the reader would take one kind of value for another.
    s << primary << line << sectioned << others << planes << hatches << n1 << n2;
    s << projected << hlr << partial << pending << va << ea << ha << spacing << visible << exterior;
}

// An old record has no list of every entity made, so the reader has to gather it from the hatch
// map, the planes' maps and the view's own edge maps. One source is filled for each of the three,
// plus a member that none of them names.
TEST_F(ZVSectionViewTest, AVersion3RecordGainsItsListOfEveryEntityMade) {
    // Nothing on a level, so that the file holds only what the view names.
    auto* view = store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
    // With no cutting-plane line the plane has to be inserted by hand; index 0 equals the count of
    // an empty view, so it is appended.
    view->InsertPlane(0);
    // The border is switched on in the live view only: none of the fields WriteVersion3 adds
    // carries it, and the loaded view must come back with its border not shown.
    view->ShowBorder(true);
    auto* cut = store().create<ZVSolid>();
    auto* whole = store().create<ZVSolid>();
    auto* hatch = store().create<ZVHatch>();
    ZVLine* planeEdge = Curve(0);
    ZVLine* wholeEdge = Curve(1);
    ZVLine* loose = Curve(2);  // a member no map names
    // This order is what the indices of members below rely on: hatch, plane's edge, whole solid's
    // edge, loose curve.
    for (ZVEntity* e : std::vector<ZVEntity*>{hatch, planeEdge, wholeEdge, loose}) view->add_entity(e);
    ZVSectionViewPlane* plane = view->GetPlane(0);
    // The plane's map is filled on the live object, because the plane has no writer of its own in
    // this test. The view's lists and maps are made inside its writer instead.
    plane->Map(ZVSectionViewPlane::ExteriorHatch).insert(cut, planeEdge);

    const std::string bytes =
        HandFile(store(), {view, plane, cut, whole, hatch, planeEdge, wholeEdge, loose},
                 {{view,
                   [&](g_stream& s) {
                       ZVAtomSet<ZVSolid> sectioned, others;
                       // The set of planes is made owning, unlike the two sets of solids, which
                       // the view only names.
                       ZVAtomSet<ZVSectionViewPlane> planes{kPtrOwning};
                       ZVAtomPairList<ZVSolid, ZVHatch> hatches;
                       ZVSectionViewPlane::EdgeMap visible;
                       sectioned.insert(cut);
                       others.insert(whole);
                       planes.insert(plane);
                       hatches.insert(cut, hatch);
                       visible.insert(whole, wholeEdge);
                       WriteVersion3(s, view, sectioned, others, planes, hatches, visible);
                   }}},
                 {{&ZVSectionView::Type, 3}});
    ZVStore again;
    auto read = again.read(bytes);
    ASSERT_TRUE(read.ok()) << read.error().message;
    const ZVSectionView* loaded = FirstOf<ZVSectionView>(*read);
    ASSERT_NE(loaded, nullptr);
    const auto all = loaded->GetAllEntities();
    // One hatch, one edge from a plane's map and one from the view's visible edges make three. The
    // solids are keys of those maps and are not counted, nor is the loose curve.
    EXPECT_EQ(all.size(), 3u);
    // Membership comes from the instance's part of the record, so all four are members, even the
    // one missing from the gathered list.
    const std::vector<ZVEntity*> members = loaded->entities();
    ASSERT_EQ(members.size(), 4u);
    EXPECT_TRUE(Holds(all, members[0])) << "the hatch";
    EXPECT_TRUE(Holds(all, members[1])) << "the plane's edge";
    EXPECT_TRUE(Holds(all, members[2])) << "the whole solid's edge";
    EXPECT_FALSE(Holds(all, members[3])) << "a member no map names";
    EXPECT_FALSE(loaded->IsBorderShown());
    EXPECT_EQ(loaded->GetHatchSpacing(), 0.5);
}

// Gap end points and matches live inside one cut: a write leaves them out (a holder's pointer to
// one goes as null), and a file that holds them all the same reads without them, the rest whole.
TEST_F(ZVSectionViewTest, GapEndPointsAndMatchesAreNeverWrittenAndDroppedOnRead) {
    // The view stays off any level and its plane is inserted by hand, so the store holds little
    // beyond the seven atoms of the hand-made file.
    auto* view = store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
    view->InsertPlane(0);
    ZVSectionViewPlane* plane = view->GetPlane(0);
    auto* cut = store().create<ZVSolid>();
    ZVLine* edge = Curve(0);
    view->add_entity(edge);
    plane->Map(ZVSectionViewPlane::VisibleHatch).insert(cut, edge);
    // An end point ties a place on a curve to the solid and plane it was cut from. Two of them are
    // made at the two ends of the same edge, one unit apart.
    auto* first = store().create<CEndPoint>(edge, ZVCoord(0, 0, 0), cut, plane);
    auto* second = store().create<CEndPoint>(edge, ZVCoord(1, 0, 0), cut, plane);
    EXPECT_FALSE(first->IsMatched());
    // Creating the match is enough to mark both of its end points as matched; no call on the end
    // points is needed.
    auto* match = store().create<CMatch>(0.5, first, second);
    EXPECT_TRUE(first->IsMatched());
    EXPECT_TRUE(second->IsMatched());
    EXPECT_EQ(first->GetPlane(), plane);
    EXPECT_EQ(first->GetSolid(), cut);

    const std::string written = store().write(g_encoding::binary);
    // Type names are searched for as plain text in the written bytes. That proves something only
    // if a binary file does spell them out, which the opposite check on the hand-made file
    // confirms.
    EXPECT_EQ(written.find("CEndPoint"), std::string::npos);
    EXPECT_EQ(written.find("CMatch"), std::string::npos);

    // The match's record by hand: the writer would name its end points as null.
    const std::string bytes = HandFile(store(), {view, plane, cut, edge, first, second, match},
                                       {{match, [&](g_stream& s) {
                                             double distance = 0.5;
                                             // The end points are named by their serials, written
                                             // where the pointers would stand, so the record
                                             // really refers to the two atoms in the file.
                                             std::uint64_t a = first->serial(), b = second->serial();
                                             s << distance << a << b;
                                         }}});
    // Makes sure the file does hold a match before it is read; otherwise its absence afterwards
    // would show nothing.
    ASSERT_NE(bytes.find("CMatch"), std::string::npos);
    ZVStore again;
    auto read = again.read(bytes);
    ASSERT_TRUE(read.ok()) << read.error().message;
    // Seven atoms were put in the file. The two end points and the match are dropped, which leaves
    // the view, the plane, the solid and the edge.
    EXPECT_EQ(read->size(), 4u);
    // Looks through the whole store and not only the result of the read, so a dropped atom may not
    // linger there unlisted either.
    for (GAtom* a : again.live_atoms()) {
        EXPECT_EQ(CEndPoint::downcast(a), nullptr);
        EXPECT_EQ(CMatch::downcast(a), nullptr);
    }
    const ZVSectionView* loaded = FirstOf<ZVSectionView>(*read);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetNumPlanes(), 1u);
    EXPECT_EQ(loaded->GetPlane(0)->Map(ZVSectionViewPlane::VisibleHatch).size(), 1u);
    EXPECT_EQ(loaded->entities().size(), 1u);
}

// A wrong kind in the hatch map fails the whole read, unlike an entry with a forgotten end, which
// is dropped while the rest is kept.
TEST_F(ZVSectionViewTest, ARecordWhoseHatchMapNamesAnotherKindIsRefused) {
    ZVSectionView* view = View(Line(1));
    ZVSolid* cut = Solid();
    ZVLine* notAHatch = Curve(0);
    ZVSectionViewPlane* plane = view->GetPlane(0);
    const std::string bytes =
        HandFile(store(), {view, plane, cut, notAHatch, model},
                 {{view,
                   [&](g_stream& s) {
                       ZVAtomSet<ZVSolid> sectioned, others;
                       ZVAtomSet<ZVSectionViewPlane> planes{kPtrOwning};
                       ZVAtomPairList<ZVEntity, ZVEntity> hatches;  // a line where a hatch belongs
                       ZVSectionViewPlane::EdgeMap visible;
                       planes.insert(plane);
                       // The key is a proper solid, so the value alone is of the wrong kind.
                       hatches.insert(cut, notAHatch);
                       view->ZVDrawInst::stream(s);
                       g_ptr<ZVDrawInst> primary;
                       g_ptr<ZVCuttingPlaneLine> line;
                       // The record stops after the hatch map. The notes, flags and spacing that
                       // would follow are left out, as the read is expected to fail.
                       s << primary << line << sectioned << others << planes << hatches;
                   }}},
                 {{&ZVSectionView::Type, 3}});
    ZVStore again;
    auto read = again.read(bytes);
    ASSERT_FALSE(read.ok());
    // The message has to say which kind of record was refused, so it is searched for the view's
    // name in words.
    EXPECT_NE(read.error().message.find("section view"), std::string::npos) << read.error().message;
}

// Both old layouts start and end alike and differ in the middle. Version 2 stores the other solids
// as a counted list; version 1 has two pair lists in that place, and its other solids come from
// the second. Only version 2 goes on to the attributes and the spacing.
TEST_F(ZVSectionViewTest, VersionsOneAndTwoTakeTheirOldListsAndHatches) {
    for (const std::uint16_t version : {1, 2}) {
        auto* view = store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
        view->InsertPlane(0);
        ZVSectionViewPlane* plane = view->GetPlane(0);
        auto* cut = store().create<ZVSolid>();
        auto* whole = store().create<ZVSolid>();
        auto* hatch = store().create<ZVHatch>();
        ZVLine* edge = Curve(0);
        // Only the edge is made a member. The hatch is left out on purpose, so that its membership
        // after the read can only come from the reader.
        view->add_entity(edge);
        const std::string bytes =
            HandFile(store(), {view, plane, cut, whole, hatch, edge},
                     {{view,
                       [&](g_stream& s) {
                           view->ZVDrawInst::stream(s);
                           g_ptr<ZVDrawInst> primary;
                           g_ptr<ZVCuttingPlaneLine> line;
                           s << primary << line;
                           // In these versions a list of solids is a 32-bit count followed by that
                           // many pointers, not the set that version 3 stores. One count of 1
                           // serves for both lists.
                           std::uint32_t one = 1;
                           g_ptr<ZVSolid> cutPtr(cut, kPtrStandard), wholePtr(whole, kPtrStandard);
                           s << one << cutPtr;
                           ZVAtomSet<ZVSectionViewPlane> planes{kPtrOwning};
                           planes.insert(plane);
                           ZVAtomPairList<ZVSolid, ZVHatch> hatches;
                           hatches.insert(cut, hatch);
                           if (version == 2) {
                               // Version 2: the planes, then the other solids as a count and one
                               // pointer.
                               s << planes << one << wholePtr;
                           } else {
                               ZVAtomPairList<ZVEntity, ZVEntity> entities;
                               ZVAtomPairList<ZVSolid, ZVSolid> solids;
                               // Version 1 pairs the cut solid with a curve here. The reader does
                               // not carry that curve into the list of every entity made, as the
                               // check on ledge shows.
                               entities.insert(cut, edge);
                               // The whole solid appears only as a value beside the cut one, and
                               // that must be enough to make it the view's one other solid.
                               solids.insert(cut, whole);
                               s << planes << entities << solids;
                           }
                           s << hatches;
                           g_ptr<ZVNote> n1, n2;
                           bool projected = false, hlr = true, partial = true, pending = false;
                           s << n1 << n2 << projected << hlr << partial << pending;
                           // A version-1 record ends with the flags. Its spacing therefore stays
                           // at 0.25, while version 2 brings 0.125.
                           if (version == 2) {
                               ZVAttrib va, ea, ha;
                               double spacing = 0.125;
                               s << va << ea << ha << spacing;
                           }
                       }},
                      // A first-version plane stored two maps that nothing reads any more.
                      {plane,
                       [&](g_stream& s) {
                           // The same qualified call as for the view: only the entity's part is
                           // written, and the two old maps follow it by hand. Both rounds use a
                           // version-1 plane, whatever the version of the view.
                           plane->ZVEntity::stream(s);
                           ZVAtomPairList<ZVEntity, ZVEntity> solids, edges;
                           solids.insert(cut, whole);
                           edges.insert(cut, edge);
                           s << solids << edges;
                       }}},
                     {{&ZVSectionView::Type, version}, {&ZVSectionViewPlane::Type, 1}});
        ZVStore again;
        auto read = again.read(bytes);
        ASSERT_TRUE(read.ok()) << version << ": " << read.error().message;
        const ZVSectionView* loaded = FirstOf<ZVSectionView>(*read);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetSectionedSolids().size(), 1u) << version;
        ASSERT_EQ(loaded->GetOtherSolids().size(), 1u) << version;
        const ZVSolid* lcut = loaded->GetSectionedSolids()[0];
        // With one solid in each list, a reader that put the same solid in both would pass the
        // size checks; this catches it.
        EXPECT_NE(loaded->GetOtherSolids()[0], lcut) << version;
        ZVHatch* lhatch = loaded->GetHatch(lcut);
        ASSERT_NE(lhatch, nullptr) << version;
        EXPECT_TRUE(loaded->contains_entity(lhatch)) << version << ": an old hatch becomes a member";
        const auto all = loaded->GetAllEntities();
        EXPECT_TRUE(Holds(all, lhatch)) << version;
        // The edge was the only member when the record was written, so it comes first and the
        // hatch the reader adds comes after it.
        const ZVEntity* ledge = loaded->entities().front();
        EXPECT_EQ(Holds(all, ledge), version == 2) << version << ": version 2 lists its curves";
        EXPECT_EQ(loaded->GetNumPlanes(), 1u);
        EXPECT_TRUE(loaded->IsPartialView());
        EXPECT_EQ(loaded->GetHatchSpacing(), version == 2 ? 0.125 : 0.25);
    }
}

// A refused value must return false and leave the old spacing alone; an accepted one must go to
// the hatches already mapped as well as to the view.
TEST_F(ZVSectionViewTest, HatchSpacingOutsideItsRangeIsRefusedAndReachesEveryHatch) {
    ZVSectionView* view = View(Line(1));
    ZVSolid* cut = Solid();
    auto* hatch = store().create<ZVHatch>();
    view->add_entity(hatch);
    view->AddHatchMapping(cut, hatch);
    // The values lie on both sides of the range: 0.0009 is too small and 1000.5 too large. NaN
    // needs its own case, since each ordered comparison with it is false and a check for "below
    // the least or above the greatest" would let it through.
    for (const double bad : {0.0, 0.0009, 1000.5, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(view->SetHatchSpacing(bad)) << bad;
        EXPECT_EQ(view->GetHatchSpacing(), 0.25) << bad;
    }
    ASSERT_TRUE(view->SetHatchSpacing(0.5));
    EXPECT_EQ(hatch->GetSpacing(), 0.5);

    // A reset empties the view: the planes go although the line still has its segment, and the
    // hatch goes with the other members.
    view->ResetGeometry();
    EXPECT_EQ(view->GetNumPlanes(), 0u);
    EXPECT_EQ(view->entity_list_size(), 0u);
}

// Fills just one map of one plane, so the counts shown in the rows can tell the right map and the
// right list from their neighbours.
TEST_F(ZVSectionViewTest, TheBrowserShowsTheSectionFieldsAndPlaneMaps) {
    ZVSectionView* view = View(Line(2));
    ZVSolid* cut = Solid();
    view->SetSectionedSolids({cut});
    ZVLine* edge = Curve(0);
    view->add_entity(edge);
    view->GetPlane(0)->Map(ZVSectionViewPlane::ExteriorHatch).insert(cut, edge);

    ZVDoctorNode node(view);
    ASSERT_GT(node.Expand(), 0u);
    // Find gives the row's index and a negative number when there is none. The index is then
    // passed to the later searches, so they look for the labels with the section's row as their
    // start.
    const int data = node.Find("Section View");
    ASSERT_GE(data, 0);
    for (const char* label :
         {"Primary Instance", "Cutting Plane Line", "Sectioned Solids", "Other Solids", "Section View Planes",
          "Hatches", "First Note", "Second Note", "Projected View", "Draw HLR", "Partial View",
          "Visible Attr", "Exterior Attr", "Hatch Attr", "Hatch Spacing", "Visible Edges", "Exterior Edges"})
        EXPECT_GE(node.Find(label, data), 0) << label;
    // A list or map is shown by its number of entries, as text: two planes from the two-segment
    // line and one sectioned solid.
    EXPECT_EQ(node.Rows()[node.Find("Section View Planes", data)].value, "2");
    EXPECT_EQ(node.Rows()[node.Find("Sectioned Solids", data)].value, "1");

    // A plane is browsed through a node of its own. Its exterior hatch map shows one entry and its
    // visible map none, so each label is tied to its own map.
    ZVDoctorNode plane(view->GetPlane(0));
    ASSERT_GT(plane.Expand(), 0u);
    EXPECT_EQ(plane.Rows()[plane.Find("Exterior Hatch Edges")].value, "1");
    EXPECT_EQ(plane.Rows()[plane.Find("Visible Edges")].value, "0");
}

TEST_F(ZVSectionViewTest, HatchesAreNeverListedAsReferences) {
    ZVSectionView* view = View(Line(1));
    ZVLine* edge = Curve(0);
    auto* hatch = store().create<ZVHatch>();
    ZVLine* dependent = Curve(1);
    view->add_entity(edge);
    view->add_entity(hatch);
    // The hatch and the plain curve hang on the same edge in the same way. The hatch is missing
    // from the result because of its kind, not because of how it was attached.
    ASSERT_TRUE(edge->add_reference(hatch));
    ASSERT_TRUE(edge->add_reference(dependent));
    std::vector<std::pair<ZVBase*, const ZVEntity*>> pairs;
    view->GetReferences(pairs);
    // The first of each pair is the dependent entity, so that is the side compared.
    EXPECT_TRUE(std::none_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == hatch; }));
    EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == dependent; }));
}

// Follows a note through its life: made by the first text, changed by a later one, removed by an
// empty one, and made again with given attributes.
TEST_F(ZVSectionViewTest, NotesTakeTheActiveAttributesTheSecondTwiceAsHigh) {
    ZVSectionView* view = View(Line(1));
    view->SetText1("SECTION");
    view->SetText2("A-A");
    ASSERT_NE(view->GetFirstNote(), nullptr);
    ASSERT_NE(view->GetSecondNote(), nullptr);
    EXPECT_EQ(view->GetText1(), "SECTION");
    EXPECT_EQ(view->GetText2(), "A-A");
    EXPECT_GT(view->GetFirstNote()->GetHeight(), 0.0);
    // The second height is checked as a ratio, so the test holds whatever height the active
    // settings give the first note.
    EXPECT_DOUBLE_EQ(view->GetSecondNote()->GetHeight(), 2 * view->GetFirstNote()->GetHeight());
    view->SetText2("B-B");
    EXPECT_EQ(view->GetText2(), "B-B");

    // Given attributes are taken as they are, but always centred.
    ZVNoteAttrib given;
    given.height = 0.3;
    // Asks for an alignment other than the centred one, so that the 1 found later for both
    // directions shows the request was overruled while the height of 0.3 was kept.
    given.horzAlign = 0;
    // An empty text takes the note away. The text then reads as empty, and HasNotes stays true as
    // long as the second note is there.
    view->SetText1("", nullptr);
    EXPECT_EQ(view->GetFirstNote(), nullptr);
    EXPECT_EQ(view->GetText1(), "");
    EXPECT_TRUE(view->HasNotes());
    // With the old note gone this makes a new one, and so the given attributes and not the active
    // ones decide its height.
    view->SetText1("CUT", &given);
    ASSERT_NE(view->GetFirstNote(), nullptr);
    EXPECT_EQ(view->GetFirstNote()->GetHeight(), 0.3);
    ZVNoteAttrib made;
    view->GetFirstNote()->GetAttrib(made);
    EXPECT_EQ(made.horzAlign, 1);
    EXPECT_EQ(made.vertAlign, 1);

    view->SetText1("");
    view->SetText2("");
    EXPECT_FALSE(view->HasNotes());
}

// A view that is in no part yet takes the note settings of the part the user works in (the second
// note twice as high); with no such part, the built-in ones.
ZVDocumentContext* g_activeForTest = nullptr;

TEST_F(ZVSectionViewTest, NotesOfAViewInNoPartTakeTheActivePartsSettings) {
    ZVNoteAttrib active;
    // Takes the document's present settings first and changes the height alone, so the other
    // settings go back as they were.
    doc().HandleNoteAttrib(active, nullptr);
    active.height = 0.17;
    doc().SetNoteAttrib(active);
    // Makes a view on no level and checks that it has no document context, without which its notes
    // would take the settings of its own part. It is called once with an active part and once
    // without.
    const auto make = [&] {
        auto* view = store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
        EXPECT_EQ(view->GetDocumentContext(), nullptr);
        view->SetText1("SECTION");
        view->SetText2("A-A");
        return view;
    };
    g_activeForTest = &doc();
    // The lambda captures nothing and so reads the part from a variable at namespace scope.
    ZVActiveDocument::SetSource([] { return g_activeForTest; });
    ZVSectionView* view = make();
    // The source is taken away right after the first view: the second view must find no active
    // part, and no later test may see this document through it.
    ZVActiveDocument::SetSource(nullptr);
    ASSERT_NE(view->GetFirstNote(), nullptr);
    ASSERT_NE(view->GetSecondNote(), nullptr);
    // 0.17 is the height set above, and 0.34 is twice that for the second note.
    EXPECT_DOUBLE_EQ(view->GetFirstNote()->GetHeight(), 0.17);
    EXPECT_DOUBLE_EQ(view->GetSecondNote()->GetHeight(), 0.34);

    ZVSectionView* alone = make();
    ASSERT_NE(alone->GetFirstNote(), nullptr);
    EXPECT_DOUBLE_EQ(alone->GetFirstNote()->GetHeight(), ZVNoteAttrib().height);
}

// The title notes are drawn with the view on its sheet: those it had when the sheet was drawn, and
// one made while the sheet is shown; a sheet drawn again draws them again.
TEST_F(ZVSectionViewTest, TheTitleNotesAreDrawnWithTheViewOnItsSheet) {
    // Three ways for a note to get drawn are tried: it is there before the sheet is drawn, it is
    // made while the sheet is shown, and the sheet is taken down and drawn again.
    ZVLayout* sheet = store().create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
    db()->add_layout(sheet);
    ZVLevel* views = store().create<ZVLevel>(nullptr, "Views", 1, true, true, true);
    ASSERT_EQ(sheet->AddLevel(views), 0);
    auto* view = store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
    views->add_entity(view);
    view->SetText1("SECTION");
    {
        // The segment is open only for this block, so the sheet is drawn beneath it. Outside the
        // block it is closed again, and the second note is made without it.
        ZVOpenSegment sheets("/sheets");
        ASSERT_EQ(sheet->AddToHDB(false), 0);
    }
    // A key other than 0 means the entity is drawn. The view's own key is checked first, since its
    // notes are drawn with it.
    ASSERT_NE(view->GetSegmentKey(false), 0);
    ASSERT_NE(view->GetFirstNote(), nullptr);
    EXPECT_NE(view->GetFirstNote()->GetEitherKey(false), 0) << "drawn with the sheet";
    view->SetText2("A-A");
    ASSERT_NE(view->GetSecondNote(), nullptr);
    EXPECT_NE(view->GetSecondNote()->GetEitherKey(false), 0) << "made while the sheet shows";
    // Taking the sheet down and drawing it again must bring back both notes, the one made late
    // included.
    sheet->RemoveFromHDB(false);
    {
        ZVOpenSegment sheets("/sheets");
        ASSERT_EQ(sheet->AddToHDB(false), 0);
    }
    EXPECT_NE(view->GetFirstNote()->GetEitherKey(false), 0);
    EXPECT_NE(view->GetSecondNote()->GetEitherKey(false), 0);
    sheet->RemoveFromHDB(false);
}

// A user's drag is kept as an offset from the place the border gives a note, so the offset must be
// the same before and after the border changes size.
TEST_F(ZVSectionViewTest, ADraggedNoteKeepsItsOffsetWhenTheBorderChanges) {
    ZVSectionView* view = View(Line(1));
    // Width comes first here, so the lower border lies at y = -1. SetHalfHeightAndWidth further
    // down takes the height first.
    ASSERT_EQ(view->SetHalfSizes(2.0, 1.0), 0);
    view->SetText1("SECTION");
    view->SetText2("A-A");
    // Zero offsets put both notes where the border alone would have them; these places are the
    // base for the comparisons below.
    view->PositionNotes(ZVCoord(0, 0, 0), ZVCoord(0, 0, 0));
    const ZVCoord first = view->GetFirstNote()->GetWorldCoord();
    const ZVCoord second = view->GetSecondNote()->GetWorldCoord();
    EXPECT_LT(first.x(), 0.0) << "the first note stands to the left";
    EXPECT_GT(second.x(), 0.0);
    EXPECT_LT(first.y(), -1.0) << "both stand below the border";
    EXPECT_LT(second.y(), -1.0);

    view->GetFirstNote()->MoveBase(ZVCoord(1, 0, 0));
    ZVCoord offset1, offset2;
    // The offsets are taken while the border still has the size the notes were placed for. Taken
    // after the change, the growth of the border would be counted as part of the user's drag.
    view->CalcNoteUserOffsets(offset1, offset2);
    EXPECT_LT((offset1 - ZVCoord(1, 0, 0)).Magnitude(), 1e-9);
    EXPECT_LT(offset2.Magnitude(), 1e-9);

    // The half height goes from 1 to 3 and the half width stays 2. So the first note ends 2 lower,
    // and 1 to the right through its drag, while the second keeps its x.
    view->SetHalfHeightAndWidth(3.0, 2.0);
    view->PositionNotes(offset1, offset2);
    EXPECT_NEAR(view->GetFirstNote()->GetWorldCoord().x(), first.x() + 1, 1e-9);
    EXPECT_NEAR(view->GetFirstNote()->GetWorldCoord().y(), first.y() - 2, 1e-9) << "the border grew by 2";
    EXPECT_NEAR(view->GetSecondNote()->GetWorldCoord().x(), second.x(), 1e-9);
    ZVCoord again1, again2;
    view->CalcNoteUserOffsets(again1, again2);
    EXPECT_LT((again1 - ZVCoord(1, 0, 0)).Magnitude(), 1e-9);
}

// A plane picked for an edit or a move hands it to its view: the view's own sheet opens, or the
// whole view moves.
TEST_F(ZVSectionViewTest, APlanesEditAndMoveWorkOnTheWholeView) {
    ZVSectionView* view = View(Line(2));
    ASSERT_EQ(view->GetNumPlanes(), 2u);
    // Static, so that the captureless lambda below can set it, and cleared on its own line because
    // a static keeps its value if the test is run again in one process.
    static ZVEntity* edited = nullptr;
    edited = nullptr;
    // The runner in place is saved and registered again at the end, since the table is shared with
    // whatever runs after this test.
    const ZVTextEdit::Runner before = ZVTextEdit::Get(ZVTextEdit::Sheet::SectionView);
    ZVTextEdit::Register(ZVTextEdit::Sheet::SectionView, [](ZVEntity& e) {
        edited = &e;
        return true;
    });
    struct Moves final : ZVSectionViewMoves {
        ZVSectionView* moved = nullptr;
        ZVCoord at;
        Events Move(ZVSectionView& v, const ZVCoord& pick) override {
            moved = &v;
            at = pick;
            return static_cast<Events>(0);
        }
    } moves;
    // The handler is a local object registered by address, so it must be unset before the test
    // returns or the pointer would outlive it.
    ZVSectionViewMoves::Set(&moves);
    // The second plane is picked, and the handlers must still be given the view and not the plane.
    ZVSectionViewPlane* plane = view->GetPlane(1);
    EXPECT_EQ(plane->Edit(ZVCoord(1, 2, 0)), static_cast<Events>(0));
    EXPECT_EQ(edited, view);
    EXPECT_EQ(plane->Move(ZVCoord(3, 4, 0)), static_cast<Events>(0));
    EXPECT_EQ(moves.moved, view);
    // The picked point goes through unchanged, so the move starts where the user picked.
    EXPECT_EQ(moves.at, ZVCoord(3, 4, 0));
    ZVSectionViewMoves::Set(nullptr);
    ZVTextEdit::Register(ZVTextEdit::Sheet::SectionView, before);
}

// A move picked inside a note's box drags that note; picked elsewhere it drags the whole view.
TEST_F(ZVSectionViewTest, AMovePickedInANotesBoxMovesThatNoteAndElsewhereTheView) {
    ZVSectionView* view = View(Line(1));
    view->SetText1("SECTION");
    view->SetText2("A-A");
    view->PositionNotes(ZVCoord(0, 0, 0), ZVCoord(0, 0, 0));
    ZVNote* first = view->GetFirstNote();
    ZVNote* second = view->GetSecondNote();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The picks are worked out from the real boxes of the notes, so the test does not depend on
    // the size of the text.
    ZVCoord low1, high1, low2, high2;
    ASSERT_EQ(first->BBox(low1, high1, nullptr, nullptr), 0);
    ASSERT_EQ(second->BBox(low2, high2, nullptr, nullptr), 0);
    // Needed by the cases below: only with a gap in x is the middle of one box outside the other,
    // and the point halfway between them outside both.
    ASSERT_LT(high1.x(), low2.x()) << "the boxes stand apart";
    struct TextMoves final : ZVTextMoves {
        ZVText* moved = nullptr;
        Events Move(ZVText& text, const ZVCoord&) override {
            moved = &text;
            return static_cast<Events>(0);
        }
    } texts;
    struct ViewMoves final : ZVSectionViewMoves {
        ZVSectionView* moved = nullptr;
        Events Move(ZVSectionView& v, const ZVCoord&) override {
            moved = &v;
            return static_cast<Events>(0);
        }
    } views;
    ZVTextMoves::Set(&texts);
    ZVSectionViewMoves::Set(&views);
    struct Case {
        const char* what;
        ZVCoord pick;
        ZVText* note;  // the note dragged, or none: the view
    };
    // The middle of a box is half the sum of its corners. The last pick lies in the gap in x and 1
    // above the second box, so it hits no note and the view is dragged.
    const Case cases[] = {
        {"inside the second note only", (low2 + high2) * 0.5, second},
        {"inside the first note", (low1 + high1) * 0.5, first},
        {"between the notes", ZVCoord((high1.x() + low2.x()) / 2, high2.y() + 1, 0), nullptr},
    };
    for (const Case& c : cases) {
        // Both records are cleared for each case; otherwise a note or view moved in the case
        // before could pass for this one.
        texts.moved = nullptr;
        views.moved = nullptr;
        EXPECT_EQ(view->Move(c.pick), static_cast<Events>(0)) << c.what;
        EXPECT_EQ(texts.moved, c.note) << c.what;
        // Just one of the two handlers may be called: a dragged note must not move the view as
        // well.
        EXPECT_EQ(views.moved, c.note ? nullptr : view) << c.what;
    }
    ZVTextMoves::Set(nullptr);
    ZVSectionViewMoves::Set(nullptr);
}

TEST_F(ZVSectionViewTest, TheLineTellsItsViewOfPlanesLabelsAndChanges) {
    ZVCuttingPlaneLine* line = Line(2);
    ZVSectionView* view = View(line);
    // The view already knows the line; this is the link the other way, through which the line
    // passes on its changes.
    line->SetSectionView(view);
    ASSERT_EQ(ZVSectionViewLink::Of(view), view);
    ZVSectionViewPlane* first = view->GetPlane(0);

    line->SetLabel("B");
    // The line's label is written twice with a dash between, in the view's second note.
    EXPECT_EQ(view->GetText2(), "B-B");

    // The step at position 1 lies in the first segment, so the new plane goes in front and the old
    // first one, with its maps, moves to index 1. Matching from the front, as SetCuttingPlaneLine
    // does, would have kept it at 0.
    ASSERT_TRUE(line->InsertStep(1));
    ASSERT_EQ(view->GetNumPlanes(), 3u);
    EXPECT_NE(view->GetPlane(0), first) << "the new plane comes before the first";
    EXPECT_EQ(view->GetPlane(1), first);
    EXPECT_EQ(static_cast<std::size_t>(line->GetNumPlanes()), view->GetNumPlanes());

    // Taking position 1 out again removes the plane that came with the step, and the old first
    // plane is back at index 0.
    line->RemovePosition(1);
    EXPECT_EQ(view->GetNumPlanes(), 2u);
    EXPECT_EQ(view->GetPlane(0), first);

    view->SetRecutPending(false);
    line->NotifySectionView();
    EXPECT_TRUE(view->IsRecutPending());
}

// A finished run must move the geometry and the notes to the view's level, end the view and free
// the line; a refused one must change none of that. The same checks serve for both, compared with
// done.
TEST_F(ZVSectionViewTest, ModelizingLeavesTheGeometryAndNotesOnTheSheetAndEndsTheView) {
    struct Case {
        bool keep;
        int answer;
        bool asked, done;
    };
    // Keeping asks nothing and goes through. Not keeping asks once: No stops it with a result
    // other than 0, and Yes carries on.
    for (const Case c : {Case{true, 0, false, true}, Case{false, ZVID::No, true, false},
                         Case{false, ZVID::Yes, true, true}}) {
        SCOPED_TRACE(testing::Message() << "keep " << c.keep << " answer " << c.answer);
        ZVTestHost host;
        // An answer of 0 stands for no question expected, so none is queued.
        if (c.answer) host.boxes.QueueAnswer(c.answer);
        ZVWinApp::SetDimAssociativity(0, false, false);
        ZVLayout* sheet = store().create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
        db()->add_layout(sheet);
        ZVLevel* views = store().create<ZVLevel>(nullptr, "Views", 1, true, true, true);
        ASSERT_EQ(sheet->AddLevel(views), 0);
        auto* line = store().create<ZVCuttingPlaneLine>();
        views->add_entity(line);
        // Three positions with 0, 1, 0, the same pattern as Line(1), but put on the sheet's level
        // and not on the model.
        for (int k = 0; k < 3; ++k) line->AddSamplePosition(k, 0, k == 1 ? 1 : 0);
        auto* view = store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
        views->add_entity(view);
        view->SetCuttingPlaneLine(line);
        line->SetSectionView(view);
        ZVLine* edge = Curve(0);
        view->add_entity(edge);
        // The inverse cosine of -1 is pi, so this is a half circle of radius 2.
        auto* arc = store().create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, 0.0, std::acos(-1.0));
        views->add_entity(arc);
        auto* dim = store().create<ZVCircularDim>(nullptr, ZVDimAttrib(), ZVMatrix(), "", "", nullptr,
                                                  zv_ptr<ZVArc>(arc, kPtrDependency), 4, 0, 1.0, false,
                                                  nullptr, ZVCoord(), ZVCoord(), nullptr);
        views->add_entity(dim);
        // The dimension lies on the level beside the view and not in it; the tag is what ties it
        // to the view.
        view->Tag(dim);
        view->SetText1("SECTION");
        view->SetText2("A-A");
        // The notes are fetched before the call, because afterwards they may belong to the level
        // and the view may be a ghost.
        ZVNote* first = view->GetFirstNote();
        ZVNote* second = view->GetSecondNote();

        const int rc = view->Modelize(c.keep);
        EXPECT_EQ(host.boxes.Shown().size(), c.asked ? 1u : 0u);
        EXPECT_EQ(rc == 0, c.done);
        EXPECT_EQ(view->is_ghost(), c.done);
        // The new parent is the level the view lay on. With No as the answer the edge and the
        // notes must still be elsewhere, in the view.
        EXPECT_EQ(edge->Parent() == views, c.done);
        EXPECT_EQ(first->Parent() == views, c.done);
        EXPECT_EQ(second->Parent() == views, c.done);
        EXPECT_EQ(line->GetSectionView() == nullptr, c.done);
    }
}

// Counts what it is told of the entities it depends on.
class Watcher : public ZVEntity {
public:
    // Counts calls and ignores what changed, so a test can tell how often its dependents were
    // told, not only whether they were.
    void Update(const ZVBase* changed) override {
        (void)changed;
        ++updates;
    }
    int updates = 0;
};

TEST_F(ZVSectionViewTest, DependentsWaitWhileAViewIsDraggedAndTheFlagComesBack) {
    ZVSectionView* view = View(Line(1));
    auto* watcher = store().create<Watcher>();
    ASSERT_TRUE(view->add_reference(watcher));
    {
        // The scope sets the flag for this block and puts it back at the closing brace. While it
        // is set, UpdateAll does not reach the dependents.
        const ZVSectionFlagScope dragging(ZVSectionView::m_bAnimatingSectionView, true);
        view->UpdateAll();
        EXPECT_EQ(watcher->updates, 0);
    }
    EXPECT_FALSE(ZVSectionView::m_bAnimatingSectionView);
    view->UpdateAll();
    // The count is 1 and not 2: the update held back during the drag is not made up for later, so
    // a caller has to update again once the drag is over.
    EXPECT_EQ(watcher->updates, 1);

    // Every way out of a scope puts the flag back.
    try {
        // Two scopes on two flags, one set to true and one to false. The exception unwinds both
        // before the handler runs, and each flag must have its earlier value again.
        const ZVSectionFlagScope creating(g_bCreatingSectionView, true);
        const ZVSectionFlagScope hatching(g_bDrawHatches, false);
        throw std::runtime_error("cut failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(g_bCreatingSectionView);
    EXPECT_TRUE(g_bDrawHatches);
}

}  // namespace

// However a cut ends, an exception included, no body of the part keeps an attribute the cut put on
// it; the bodies' own attributes stay.
TEST(ZVSectionCutScopeTest, NoBodyKeepsACutAttributeHoweverTheCutEnds) {
    using Place = ZVModellerAttribTable::Place;
    using Owner = ZVModellerAttribTable::Owner;
    // The same cut is played through twice, once leaving the scope normally and once by an
    // exception.
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "an exception" : "a plain end");
        ZVModellerPart part;
        std::vector<std::uint64_t> serials;
        // Two bodies, so that clearing only the first one would be noticed. Each starts with one
        // attribute of its own that has to survive.
        for (double x : {0.0, 5.0}) {
            auto box = ZVModellerPrimitives::Box(ZVCoord(x, 0, 0), 1, 1, 1);
            ASSERT_TRUE(box.ok());
            ZVModellerAttribTable table;
            table.Set(Place{Owner::kBody, 0}, "ZVAttr", std::string("own"), ZVModellerAttribTable::kBodyActions);
            serials.push_back(part.AddBody(*box, table));
        }
        part.NoteState("before");
        try {
            // Declared inside the try block, so its destructor has run before the checks on either
            // way out.
            ZVSectionCutScope scope(&part);
            for (std::uint64_t serial : serials) {
                const auto* entry = part.Find(serial);
                // Changes a copy of the body's table and hands it back with SetBody, so the body's
                // own attribute stays beside the new ones.
                ZVModellerAttribTable table = entry->attributes;
                // Puts cut attributes on the body, on two faces and on two edges, as clearing has
                // to reach every kind of place and not just the body.
                table.Set(Place{Owner::kBody, 0}, "ZVLIVEENT", std::int64_t{7});
                table.Set(Place{Owner::kFace, 1}, "ZVXH", std::string("1"));
                table.Set(Place{Owner::kEdge, 2}, "ZVLIVEREF", std::int64_t{9});
                table.Set(Place{Owner::kEdge, 3}, "ZVBRK", std::string("1"));
                table.Set(Place{Owner::kFace, 2}, "ZVART", std::string("1"));
                ASSERT_TRUE(part.SetBody(serial, entry->body, table));
            }
            if (throws) throw std::runtime_error("modeller failure");
        } catch (const std::runtime_error&) {
        }
        for (std::uint64_t serial : serials) {
            const auto* entry = part.Find(serial);
            ASSERT_NE(entry, nullptr);
            for (const auto& [place, attributes] : entry->attributes.Places())
                for (std::string_view name : kSectionCutAttributes) EXPECT_EQ(attributes.count(name), 0u) << name;
            const std::string* own = entry->attributes.FindString(Place{Owner::kBody, 0}, "ZVAttr");
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(*own, "own");
            // Nothing but the body's own attribute is left, so an attribute under a name missing
            // from kSectionCutAttributes would show up here.
            EXPECT_EQ(entry->attributes.Count(), 1u);
        }
        // Clearing once more reports 0, as the scope has left nothing to take off.
        EXPECT_EQ(ClearSectionCutAttributes(part), 0);
    }
}
