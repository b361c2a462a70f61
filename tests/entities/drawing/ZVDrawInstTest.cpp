// Drawing instances: the record's defaults, its stream (older versions laid out by hand, damaged
// values, wrong pointers), the undo notes that tell the display what to redraw, and the lists and
// records that only the model's levels and entities may enter.
#include "entities/drawing/ZVDrawInst.h"

#include "display/HBaseView.h"
#include "display/ZVUserIndex.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/dimensions/ZVCenterLine.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/drawing/ZVEntityHLR.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "platform/graphics/ZVGPick.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVModellerEntityAttribs.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/object/ZVDoctorNode.h"
#include "services/ZVWinApp.h"
#include "tests/entities/drawing/ZVHandFile.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVTestHost.h"

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double kInstNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class ZVDrawInstTest : public EntityDb {
protected:
    // The base class has to set up the store and the database before the level and its entity can
    // be made. Tests that measure or count what a view shows forget this line first, or it would
    // add to their numbers.
    void SetUp() override {
        EntityDb::SetUp();
        model = TopLevel(1, "Model");
        line = Entity(model);
    }
    // The view starts at rotation 0, with an identity view matrix and scale 1, and shows no level.
    // It is on no sheet either; a test that needs it on a sheet adds it to one of the sheet's
    // levels itself.
    ZVDrawInst* View() {
        ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Front");
        return inst;
    }
    ZVLayout* Sheet() {
        ZVLayout* sheet = store().create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
        db()->add_layout(sheet);
        return sheet;
    }
    // A record of `version` laid out by hand: what every version has, then `tail` for the rest.
    std::string Record(std::uint16_t version, const std::function<void(g_stream&, ZVDrawInst*)>& fields,
                       std::vector<GAtom*> more = {}) {
        // The view made here gives the file its record, while `fields` decides what is written for
        // it. Atoms that the fields point at have to be passed in `more`, so that the file holds
        // the targets of its own pointers.
        ZVDrawInst* inst = View();
        std::vector<GAtom*> atoms{inst};
        atoms.insert(atoms.end(), more.begin(), more.end());
        return HandFile(store(), atoms, {{inst, [&](g_stream& s) { fields(s, inst); }}},
                        {{&ZVDrawInst::Type, version}});
    }
    // The fields every version stores up to the rendering, as a sound record holds them.
    static void Head(g_stream& s, ZVDrawInst* inst, std::uint16_t version, double halfWidth = 2.0,
                     double scale = 0.5, std::uint8_t rendering = 3) {
        // The collection part of the view comes before its own fields. Everything after it is read
        // by position, so the order of the writes below is the file layout and must not be tidied
        // up.
        inst->ZVCollection::stream(s);
        double hw = halfWidth, hh = 1.0, sc = scale, rot = 0.25;
        std::uint8_t clip = 0;
        ZVMatrix view;
        bool frozen = true, border = true;
        s << hw << hh << clip << view << sc << rot << frozen << border;
        // This flag came with version 3 and sits before the rendering, while the thread rendering
        // below came with version 2 and sits after it. The two version checks therefore cannot be
        // joined into one block.
        if (version >= 3) {
            bool all = true;
            s << all;
        }
        s << rendering;
        if (version >= 2) {
            std::uint8_t thread = 3;
            s << thread;
        }
        // Empty lists and maps still have to be written, since the loader expects the four of them
        // here. Tests that need a filled map lay the whole record out themselves.
        ZVAtomSet<ZVLevel> levels;
        ZVAtomSet<ZVEntity> blanked;
        ZVEntityModMap<ZVDrawInstAttribMod> attribs;
        ZVEntityModMap<ZVDrawInstTrimMod> trims;
        s << levels << blanked << attribs << trims;
        bool tangent = false;
        std::string name = "Old";
        s << tangent << name;
    }
    // A version-5 record up to its results.
    static void HeadUpToResults(g_stream& s, ZVDrawInst* inst) {
        // Versions 4 and 5 have the precise display flag between the name and the precise output.
        // A caller must still write the result set and its version number after this, or the
        // version-5 record ends too early.
        Head(s, inst, 5);
        bool preciseDisplay = false;
        s << preciseDisplay;
        Lines(s);
    }
    // Version 3 and later: precise output onwards, the five attributes, the five level texts.
    static void Lines(g_stream& s) {
        bool precise = true, occluded = false;
        std::int32_t res = 40;
        s << precise << occluded << res;
        // Each kind gets a colour and a text of its own, 10 to 14 and 100 to 104, so a loader that
        // mixed up two kinds would be seen. HiddenTangent, the last, must load colour 14, and
        // VisibleTangent, the fourth, the text 103.
        for (int k = 0; k < 5; ++k) {
            ZVAttrib a;
            (void)a.SetColor(static_cast<unsigned char>(10 + k));
            s << a;
        }
        for (int k = 0; k < 5; ++k) {
            std::string t = std::to_string(100 + k);
            s << t;
        }
    }

    ZVLevel* model = nullptr;
    ZVEntity* line = nullptr;
};

// A hidden-line attribute page's remembered choices, put back afterwards.
class PageSetting {
public:
    PageSetting(const char* page, const char* name, int value)
        : section_(std::string("AttrPage\\") + page), name_(name) {
        (void)ZVWinApp::PutSetting(section_.c_str(), name, value, -1);
    }
    PageSetting(const char* page, const char* name, bool value)
        : section_(std::string("AttrPage\\") + page), name_(name) {
        (void)ZVWinApp::PutSetting(section_.c_str(), name, value, !value);
    }
    // Text needs its own constructor: without it a string literal would turn into a pointer and
    // then into true, and the bool constructor would silently be chosen.
    PageSetting(const char* page, const char* name, const char* value)
        : section_(std::string("AttrPage\\") + page), name_(name) {
        (void)ZVWinApp::PutSetting(section_.c_str(), name, value, "");
    }
    ~PageSetting() { (void)ZVWinApp::PutSetting(section_.c_str(), name_, 0, 0); }

private:
    std::string section_;
    // The name is kept as a bare pointer and used again in the destructor, so it must outlive the
    // object. The tests pass string literals, which do.
    const char* name_;
};

}  // namespace

TEST_F(ZVDrawInstTest, ConstructorsStartFromTheirOwnDefaults) {
    // This constructor makes a bare record and not a usable view: the scale is 0, a value SetScale
    // refuses, no border is drawn and tangent lines are on. The constructor tested below chooses
    // otherwise on each of these points.
    ZVDrawInst* plain = store().create<ZVDrawInst>(db(), ZVEntityAttrib());
    EXPECT_EQ(plain->GetScale(), 0.0);
    EXPECT_FALSE(plain->IsBorderShown());
    EXPECT_EQ(plain->GetRendering(), 0);
    EXPECT_TRUE(plain->ShowTangentLines());

    ZVMatrix top;
    ZVDrawInst* view = store().create<ZVDrawInst>(0.5, top, 2.0, 0, "Top");
    double w = 0, h = 0;
    view->GetWidthHeight(w, h);
    EXPECT_EQ(w, 2.0);
    EXPECT_EQ(h, 2.0);
    EXPECT_TRUE(view->IsBorderShown());
    EXPECT_EQ(view->GetRendering(), ZVS::RenderWireframe);
    EXPECT_EQ(view->GetThreadRendering(), 1);
    EXPECT_FALSE(view->ShowTangentLines());
    // The matrix holds the reciprocal of the view's scale, so scale 2 reads as 1 / 2 = 0.5. Code
    // that takes a scale from the view matrix has to turn it over first.
    EXPECT_EQ(view->GetViewMatrix().GetScale(), 0.5) << "the view matrix carries the scale";
    for (int k = 0; k < 5; ++k) {
        // Hidden lines are broken (style 2), the rest as a plain attribute.
        ZVAttrib want;
        if (k == ZVDrawInst::Hidden || k == ZVDrawInst::HiddenTangent) {
            ASSERT_EQ(want.SetStyle(2), 0);
        }
        EXPECT_EQ(view->GetLineAttrib(static_cast<ZVDrawInst::LineKind>(k)), want) << k;
        EXPECT_EQ(view->GetLineLevel(static_cast<ZVDrawInst::LineKind>(k)), "");
    }
    EXPECT_TRUE(view->GetPHLOccluded());
    EXPECT_EQ(view->GetPHLCurveRes(), 24);
}

TEST_F(ZVDrawInstTest, TheViewCentreLandsOnTheInstanceOrigin) {
    ZVMatrix turned;
    turned.Rotate(0.3, 0.2, 0.1);
    const ZVCoord centre(5, -2, 7);
    // The centre is given together with a turned view, so the constructor has to carry it through
    // the rotation to find the translation. The check uses the full length of the result, so depth
    // has to vanish as well as x and y.
    ZVDrawInst* inst =
        store().create<ZVDrawInst>(ZVEntityAttrib(), 0u, ZVMatrix(), 3.0, 1.0, turned, centre, 1.0, 0.0, "V");
    ZVCoord p = centre;
    inst->GetViewMatrix().Multiply(p);
    EXPECT_LT(p.Magnitude(), 1e-12);
    const ZVCoord later(1, 1, 1);
    // The new centre replaces the old one. If the shift were added to the first centre's shift,
    // the point (1, 1, 1) would not land on the origin.
    inst->SetViewCenter(later);
    p = later;
    inst->GetViewMatrix().Multiply(p);
    EXPECT_LT(p.Magnitude(), 1e-12);
}

TEST_F(ZVDrawInstTest, AFileRecordReadsBackWithItsListsRecordsAndResultsVersion) {
    ZVDrawInst* inst = View();
    ASSERT_EQ(inst->SetHalfSizes(3.0, 1.5), 0);
    ASSERT_EQ(inst->SetRendering(3), 0);
    // The setter takes -1 although the field is an unsigned byte in the file, so the value comes
    // back as 255. Code that compares the thread rendering after loading has to expect that form.
    ASSERT_EQ(inst->SetThreadRendering(-1), 0);
    inst->Freeze(true);
    ASSERT_TRUE(inst->add_level(model));
    ASSERT_TRUE(inst->add_blanked(line));
    ZVAttrib red;
    (void)red.SetColor(12);
    red.SetColorFlags(2);
    inst->AddAttribMod(line, red);
    // The override and the trim are keyed by the same entity as the blanking, so one loaded entity
    // can be used below to look up all three.
    inst->SetTrim(line, {true, 1, 0.25, false, 1, 1.0});
    ZVAttrib hidden;
    (void)hidden.SetStyle(3);
    inst->SetLineAttrib(ZVDrawInst::Hidden, hidden);
    inst->SetHiddenLevel("7");
    ASSERT_EQ(inst->SetPHLCurveRes(60), 0);

    for (const g_encoding encoding : {g_encoding::binary, g_encoding::text}) {
        ZVStore again;
        // The view and the level are the roots given to the writer. The line is not named here,
        // yet the loaded view has it in its blanked list, so the writer takes along what the roots
        // refer to.
        auto read = again.read(store().write({inst, model}, encoding));
        ASSERT_TRUE(read.ok()) << read.error().message;
        const ZVDrawInst* loaded = FirstOf<ZVDrawInst>(*read);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetHalfWidth(), 3.0);
        EXPECT_EQ(loaded->GetHalfHeight(), 1.5);
        EXPECT_EQ(loaded->GetRendering(), 3);
        EXPECT_EQ(loaded->GetThreadRendering(), 255) << "-1 is stored as 255";
        EXPECT_TRUE(loaded->Frozen());
        EXPECT_TRUE(loaded->IsBorderShown());
        EXPECT_EQ(loaded->GetName(), "Front");
        ASSERT_EQ(loaded->level_list_size(), 1u);
        EXPECT_EQ(loaded->GetDisplayedLevels().front()->GetLevelNumber(), 1);
        ASSERT_EQ(loaded->blanked_list_size(), 1u);
        // The loaded maps are keyed by the atoms of the new store. Looking up the original line
        // would find nothing, so the key is taken from the loaded blanked list.
        const ZVEntity* e = loaded->GetBlankedEntities().front();
        ASSERT_NE(loaded->FindAttribOverride(e), nullptr);
        EXPECT_EQ(loaded->FindAttribOverride(e)->GetColor(), 12);
        const auto trim = loaded->FindTrim(e);
        ASSERT_TRUE(trim.has_value());
        EXPECT_TRUE(trim->trimStart);
        EXPECT_EQ(trim->startT, 0.25);
        EXPECT_EQ(loaded->GetLineAttrib(ZVDrawInst::Hidden).GetStyle(), 3);
        EXPECT_EQ(loaded->GetLineLevel(ZVDrawInst::Hidden), "7");
        EXPECT_EQ(loaded->GetPHLCurveRes(), 60);
        // No hidden lines were computed for this view, so its result version is still 0 after the
        // round trip.
        EXPECT_EQ(loaded->GetHLRVersion(), 0u);
        EXPECT_TRUE(loaded->IsBorderChanged() && loaded->IsContentChanged() && loaded->IsAttribChanged())
            << "a loaded view is drawn whole";
    }
}

TEST_F(ZVDrawInstTest, AFirstVersionRecordTakesTheDefaultsAndThePagesLineSettings) {
    // These settings have to stand before the file is read, because the loader asks the pages for
    // the line settings a version-1 record does not have. The objects live to the end of the test,
    // past the read.
    const PageSetting setStyle("PHLHid", "SetStyle", true);
    const PageSetting style("PHLHid", "Style", 1);  // the second style
    const PageSetting level("PHLHid", "Level", "12");
    // A version-1 record ends with the name. It has no thread rendering, no flag for all model
    // geometry, no precise settings, no line attributes and no results, so the loader has to
    // supply all of these.
    const std::string bytes = Record(1, [](g_stream& s, ZVDrawInst* inst) { Head(s, inst, 1); });
    ZVStore again;
    auto read = again.read(bytes);
    ASSERT_TRUE(read.ok()) << read.error().message;
    const ZVDrawInst* loaded = FirstOf<ZVDrawInst>(*read);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetHalfWidth(), 2.0);
    EXPECT_EQ(loaded->GetScale(), 0.5);
    EXPECT_TRUE(loaded->Frozen());
    // Head writes the border flag as true for each version. Versions 1 and 2 are expected to load
    // it as off, while version 4 keeps what is stored, so the old flag is read to keep the
    // position in the stream and then not used.
    EXPECT_FALSE(loaded->IsBorderShown()) << "stored on, read off";
    EXPECT_FALSE(loaded->IsAllModelGeometryIncluded());
    EXPECT_EQ(loaded->GetThreadRendering(), 0);
    EXPECT_FALSE(loaded->GetPHLV5());
    EXPECT_FALSE(loaded->GetPHLV5Display());
    EXPECT_TRUE(loaded->GetPHLOccluded());
    EXPECT_EQ(loaded->GetPHLCurveRes(), 24);
    EXPECT_EQ(loaded->GetName(), "Old");
    const ZVAttrib& hidden = loaded->GetLineAttrib(ZVDrawInst::Hidden);
    // The page stores style 1 and the attribute gets style 2, so the page counts its styles from
    // 0. What a page sets gets flag 0, and what it does not set stays inherited, which is why the
    // colour flag differs from the style flag.
    EXPECT_EQ(hidden.GetStyle(), 2);
    EXPECT_EQ(hidden.GetStyleFlags(), 0) << "set by the page";
    EXPECT_EQ(hidden.GetColorFlags(), ZVAttrib::kInherit) << "not set by the page";
    EXPECT_EQ(loaded->GetLineLevel(ZVDrawInst::Hidden), "12");
    EXPECT_EQ(loaded->GetLineAttrib(ZVDrawInst::Visible).GetStyleFlags(), ZVAttrib::kInherit);
    EXPECT_EQ(loaded->GetHLRVersion(), 0u);
}

TEST_F(ZVDrawInstTest, ASecondVersionRecordDashesASolidHiddenAttributeAndTakesTheTangentPages) {
    const PageSetting setColour("PHLVisTan", "SetColor", true);
    const PageSetting colour("PHLVisTan", "Color", 9);
    const std::string bytes = Record(2, [](g_stream& s, ZVDrawInst* inst) {
        Head(s, inst, 2);
        bool precise = true, occluded = false;
        std::int32_t res = 40;
        s << precise << occluded << res;
        // Version 2 knows three line kinds, with Exterior as the third, so three attributes and
        // three texts follow the precise settings. The two tangent kinds have no place in this
        // record and are filled from the attribute pages.
        for (int k = 0; k < 3; ++k) {
            ZVAttrib a;  // style 1
            s << a;
        }
        for (int k = 0; k < 3; ++k) {
            std::string t = std::to_string(k + 1);
            s << t;
        }
    });
    ZVStore again;
    auto read = again.read(bytes);
    ASSERT_TRUE(read.ok()) << read.error().message;
    const ZVDrawInst* loaded = FirstOf<ZVDrawInst>(*read);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetThreadRendering(), 3);
    EXPECT_FALSE(loaded->IsBorderShown());
    EXPECT_TRUE(loaded->GetPHLV5());
    EXPECT_FALSE(loaded->GetPHLOccluded());
    EXPECT_EQ(loaded->GetPHLCurveRes(), 40);
    EXPECT_EQ(loaded->GetLineAttrib(ZVDrawInst::Visible).GetStyle(), 1);
    // Three attributes of style 1 were written, yet Hidden loads with style 2 while Visible keeps
    // style 1. The loader makes this change for hidden lines of version 2, since a solid hidden
    // line could not be told from a visible one.
    EXPECT_EQ(loaded->GetLineAttrib(ZVDrawInst::Hidden).GetStyle(), 2);
    EXPECT_EQ(loaded->GetLineLevel(ZVDrawInst::Exterior), "3");
    // The page for visible tangent lines sets colour 9, so that attribute takes it. Nothing is set
    // on the page for hidden tangent lines, so its colour stays inherited.
    EXPECT_EQ(loaded->GetLineAttrib(ZVDrawInst::VisibleTangent).GetColor(), 9);
    EXPECT_EQ(loaded->GetLineAttrib(ZVDrawInst::HiddenTangent).GetColorFlags(), ZVAttrib::kInherit);
}

TEST_F(ZVDrawInstTest, AFourthVersionRecordHasNoResultsAndKeepsItsBorderAndPreciseDisplay) {
    const std::string bytes = Record(4, [](g_stream& s, ZVDrawInst* inst) {
        Head(s, inst, 4);
        bool preciseDisplay = true;
        // The flag goes between the name and the line settings. The record then stops after the
        // level texts; a version-4 loader must not look for a result set, and the view starts with
        // an empty one at version 0.
        s << preciseDisplay;
        Lines(s);
    });
    ZVStore again;
    auto read = again.read(bytes);
    ASSERT_TRUE(read.ok()) << read.error().message;
    const ZVDrawInst* loaded = FirstOf<ZVDrawInst>(*read);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsBorderShown());
    EXPECT_TRUE(loaded->IsAllModelGeometryIncluded());
    EXPECT_TRUE(loaded->GetPHLV5Display());
    EXPECT_EQ(loaded->GetLineAttrib(ZVDrawInst::HiddenTangent).GetColor(), 14);
    EXPECT_EQ(loaded->GetLineLevel(ZVDrawInst::VisibleTangent), "103");
    EXPECT_EQ(loaded->hlr_list_size(), 0u);
    EXPECT_EQ(loaded->GetHLRVersion(), 0u);
}

TEST_F(ZVDrawInstTest, DamagedValuesLoadAsTheConstructorsWouldMakeThem) {
    struct Case {
        const char* what;
        double halfWidth, scale;
        std::uint8_t rendering;
        double wantHalfWidth, wantScale;
        int wantRendering;
    };
    // One field is damaged at a time and the others keep their stored values, so a repair must not
    // reset the whole record. A half width of -2 becomes 1 while scale 0.5 and rendering 3 stay,
    // and an infinite scale becomes 1 while the half width stays 2.
    const Case cases[] = {
        {"sound", 2.0, 0.5, 3, 2.0, 0.5, 3},
        {"half width not a number", kInstNaN, 0.5, 3, 1.0, 0.5, 3},
        {"negative half width", -2.0, 0.5, 3, 1.0, 0.5, 3},
        {"infinite scale", 2.0, kInf, 3, 2.0, 1.0, 3},
        {"scale 0", 2.0, 0.0, 3, 2.0, 1.0, 3},
        {"rendering 12", 2.0, 0.5, 12, 2.0, 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = Record(5, [&](g_stream& s, ZVDrawInst* inst) {
            Head(s, inst, 5, c.halfWidth, c.scale, c.rendering);
            bool preciseDisplay = false;
            s << preciseDisplay;
            Lines(s);
            // An empty result set with version 9 ends the record. The number has to survive even
            // where another field was repaired, because it is read last and would be wrong if a
            // repair changed how many bytes are taken.
            ZVAtomSet<GAtom> results{kPtrOwning};
            std::uint32_t version = 9;
            s << results << version;
        });
        ZVStore again;
        auto read = again.read(bytes);
        ASSERT_TRUE(read.ok()) << read.error().message;
        const ZVDrawInst* loaded = FirstOf<ZVDrawInst>(*read);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetHalfWidth(), c.wantHalfWidth);
        EXPECT_EQ(loaded->GetScale(), c.wantScale);
        EXPECT_EQ(loaded->GetRendering(), c.wantRendering);
        EXPECT_EQ(loaded->GetHLRVersion(), 9u) << "version 5 keeps its results' version";
    }
}

// A view's hidden-line results are its own: deleting the view takes them along for good, undo brings
// the view back without them (it computes them again) and redo takes the view again; a file saved
// after any of these holds no result without its view, and no undo step names a result.
TEST_F(ZVDrawInstTest, DeletingAViewTakesItsResultsAlongThroughUndoRedoAndSaving) {
    ZVLine* results[2];
    // Plain lines serve as results here. The result list takes them, and they can be counted by
    // their type, with no hidden-line computation needed.
    for (int k = 0; k < 2; ++k)
        results[k] = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(k, 0, 0), ZVCoord(k, 1, 0));
    const std::string bytes = Record(5,
                                     [&](g_stream& s, ZVDrawInst* inst) {
                                         Head(s, inst, 5);
                                         bool preciseDisplay = false;
                                         s << preciseDisplay;
                                         Lines(s);
                                         ZVAtomSet<GAtom> owned{kPtrOwning};
                                         for (ZVLine* r : results) owned.insert(r);
                                         std::uint32_t version = 3;
                                         s << owned << version;
                                         owned.clear();  // let go without forgetting them here
                                     },
                                     {results[0], results[1]});
    // The count goes over the live atoms of the store and not over the view's list, so a result
    // that lost its view is still seen.
    const auto count = [](const ZVStore& st) {
        std::pair<int, int> n{0, 0};  // views, result lines
        for (GAtom* a : st.live_atoms()) {
            if (ZVDrawInst::downcast(a)) ++n.first;
            if (ZVLine::downcast(a)) ++n.second;
        }
        return n;
    };
    ZVStore part;
    auto read = part.read(bytes);
    ASSERT_TRUE(read.ok()) << read.error().message;
    ZVDrawInst* loaded = FirstOf<ZVDrawInst>(*read);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->hlr_list_size(), 2u);
    ASSERT_EQ(count(part), std::make_pair(1, 2));
    // This is the count with the view and both results alive. After undo it must be lower, since
    // the view comes back without its results.
    const std::size_t whole = part.live_count();
    // A copy of the view leaves no result behind it either.
    const std::vector<GAtom*> copies = g_deep_copy({loaded});
    ASSERT_FALSE(copies.empty());
    ZVDrawInst* copy = FirstOf<ZVDrawInst>(copies);
    ASSERT_NE(copy, nullptr);
    part.forget(copy);
    EXPECT_EQ(count(part), std::make_pair(1, 2)) << "the copy's results stay behind";

    // Undo is switched on after reading and copying, so neither becomes a step. The note that
    // follows closes what is open, and the deletion below is then a step by itself.
    part.set_undo(true);
    (void)part.note_state();
    part.forget(loaded);
    ASSERT_TRUE(part.note_state());
    EXPECT_EQ(count(part), std::make_pair(0, 0)) << "the deleted view's results stay behind";

    // The part is written and read into a new store, because a result that was still written
    // without its view would show there even if the view's own list looked right.
    const auto saved = [&] {
        ZVStore reopened;
        auto again = reopened.read(part.write(g_encoding::binary));
        EXPECT_TRUE(again.ok()) << again.error().message;
        return count(reopened);
    };
    // The pointer `loaded` is used again from here: undo revives the same object and does not
    // build another one, so code holding the view's address finds it again.
    ASSERT_TRUE(part.undo());
    EXPECT_EQ(count(part), std::make_pair(1, 0));
    EXPECT_EQ(loaded->hlr_list_size(), 0u);
    EXPECT_LT(part.live_count(), whole);
    EXPECT_EQ(saved(), std::make_pair(1, 0));
    // Lines the view takes in again while it is back go when redo takes it away.
    {
        // The guard keeps the new line and its entry in the view out of the undo record. A
        // recorded change at this point would be a new edit after an undo, and the redo just below
        // has to remain possible.
        ZVStore::Unrecorded quiet(&part);
        ZVLine* again = part.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(5, 0, 0), ZVCoord(5, 1, 0));
        ASSERT_TRUE(loaded->add_hlr(again));
    }
    ASSERT_TRUE(part.redo());
    EXPECT_EQ(count(part), std::make_pair(0, 0));
    EXPECT_EQ(saved(), std::make_pair(0, 0));
    // Three result lines have existed by now, two from the file and one made while the view was
    // back. Undo revives the view alone, which shows that no step kept any of them.
    ASSERT_TRUE(part.undo());
    EXPECT_EQ(count(part), std::make_pair(1, 0)) << "a dead or orphaned result came back";
    EXPECT_EQ(saved(), std::make_pair(1, 0));
}

TEST_F(ZVDrawInstTest, ARecordNamingTheWrongKindOfObjectIsRefused) {
    // Outside the database, so that the file needs nothing else.
    ZVLine* loose = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    ZVLevel* level = store().create<ZVLevel>(nullptr, "M", 1, true, true, true);
    struct Case {
        const char* what;
        GAtom* key;
        GAtom* value;
        bool ok;
    };
    // The first pair is a correct one and must load. It proves that the hand-made layout is right,
    // so the two refusals come from the kind of key or value and not from a misplaced field.
    const Case cases[] = {
        {"an attribute record of an entity", loose, store().create<ZVDrawInstAttribMod>(), true},
        {"a trim record as an attribute record", loose, store().create<ZVDrawInstTrimMod>(), false},
        {"a level as the entity", level, store().create<ZVDrawInstAttribMod>(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = Record(5,
                                         [&](g_stream& s, ZVDrawInst* inst) {
                                             // The record is laid out here and not through Head,
                                             // because Head writes an empty attribute map and the
                                             // wrong pair has to go into exactly that place.
                                             inst->ZVCollection::stream(s);
                                             double hw = 1, hh = 1, sc = 1, rot = 0;
                                             std::uint8_t clip = 0, rendering = 0, thread = 0;
                                             ZVMatrix view;
                                             bool b = false;
                                             s << hw << hh << clip << view << sc << rot << b << b << b
                                               << rendering << thread;
                                             ZVAtomSet<ZVLevel> levels;
                                             ZVAtomSet<ZVEntity> blanked;
                                             s << levels << blanked;
                                             std::uint8_t b1 = kPtrStandard, b2 = kPtrOwning;
                                             bool omega = false;
                                             std::uint32_t count = 1;
                                             // The map is written through the untyped calls, since
                                             // the typed map is tied to attribute records and
                                             // would not take a trim record. Keys are plain
                                             // pointers and values are owning ones, one element in
                                             // all.
                                             s.begin_map(b1, b2, omega, count);
                                             g_ptr_base k(c.key, kPtrStandard), v(c.value, kPtrOwning);
                                             s.map_element(k, v);
                                             s.end_map();
                                             ZVEntityModMap<ZVDrawInstTrimMod> trims;
                                             s << trims;
                                             bool tangent = true, precise = false;
                                             std::string name = "V";
                                             s << tangent << name << precise;
                                             Lines(s);
                                             ZVAtomSet<GAtom> results{kPtrOwning};
                                             std::uint32_t version = 0;
                                             s << results << version;
                                         },
                                         {c.key, c.value});
        ZVStore again;
        auto read = again.read(bytes);
        EXPECT_EQ(read.ok(), c.ok) << (read.ok() ? std::string() : read.error().message);
        // The message has to name the drawing view, so the refusal comes from the view's own check
        // of its records and not from some general read error.
        if (!c.ok && !read.ok()) {
            EXPECT_NE(read.error().message.find("drawing view"), std::string::npos);
        }
    }
}

TEST_F(ZVDrawInstTest, UndoRedrawsExactlyWhatTheChangeTouched) {
    ZVDrawInst* inst = View();
    // A new view has change flags from its creation. They are cleared and the step is closed, so
    // that what is seen below belongs to the case being run.
    inst->ClearChangeFlags();
    store().note_state();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool border, content, attrib, geometry;
    };
    // The cases run one after another on the same view, and redo leaves each change in place. The
    // last two depend on that: rendering goes from 1 to 5 without a rebuild, and then from 5 to 2
    // with one.
    const Case cases[] = {
        {"border", [&] { ASSERT_EQ(inst->SetHalfSizes(4, 4), 0); }, true, false, false, false},
        {"rotation", [&] { ASSERT_EQ(inst->SetRotation(0.5), 0); }, false, true, false, false},
        {"line attribute",
         [&] { inst->SetLineAttrib(ZVDrawInst::Visible, ZVAttrib(5, 1, 1, 1, 0, 0, 0, 0)); }, false, false,
         true, false},
        {"blanking", [&] { ASSERT_TRUE(inst->add_blanked(line)); }, false, false, false, true},
        {"rendering 1 to 5: options only", [&] { ASSERT_EQ(inst->SetRendering(5), 0); }, false, false, false,
         false},
        {"rendering 5 to 2: rebuilt", [&] { ASSERT_EQ(inst->SetRendering(2), 0); }, false, false, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto expect = [&] {
            EXPECT_EQ(inst->IsBorderChanged(), c.border);
            EXPECT_EQ(inst->IsContentChanged(), c.content);
            EXPECT_EQ(inst->IsAttribChanged(), c.attrib);
            EXPECT_EQ(inst->IsGeometryChanged(), c.geometry);
        };
        // The flags are checked three times: after the change, after undo and after redo. Clearing
        // them in between, as the display does, makes sure that undo and redo set them again and
        // that they are not left over.
        c.change();
        expect();
        store().note_state();
        inst->ClearChangeFlags();  // the display drew it
        ASSERT_TRUE(doc().Undo());
        expect();
        inst->ClearChangeFlags();
        ASSERT_TRUE(doc().Redo());
        expect();
        inst->ClearChangeFlags();
    }
}

TEST_F(ZVDrawInstTest, BadValuesAreRefusedAndChangeNothing) {
    ZVDrawInst* inst = View();
    // Closing the step here makes the open step empty, so the check below can show that none of
    // the refused calls recorded anything. A setter that noted its change before checking the
    // value would be caught.
    store().note_state();
    EXPECT_FALSE(inst->SetScale(0));
    EXPECT_FALSE(inst->SetScale(kInstNaN));
    EXPECT_FALSE(inst->SetScale(-1));
    EXPECT_EQ(inst->SetRotation(kInf), 29);
    EXPECT_EQ(inst->SetHalfSizes(kInstNaN, 1), 29);
    EXPECT_EQ(inst->SetRendering(10), 29);
    // The thread rendering accepts -1, as the file test above shows, but -2 and 5 lie outside its
    // range. The curve resolution is refused at 9 and at 81, next to its bounds.
    EXPECT_EQ(inst->SetThreadRendering(5), 29);
    EXPECT_EQ(inst->SetThreadRendering(-2), 29);
    EXPECT_EQ(inst->SetPHLCurveRes(9), 29);
    EXPECT_EQ(inst->SetPHLCurveRes(81), 29);
    EXPECT_FALSE(inst->DeleteAllMods({line})) << "nothing to remove";
    EXPECT_TRUE(store().open_step_empty()) << "nothing noted";
    EXPECT_EQ(inst->GetScale(), 1.0);
    EXPECT_EQ(inst->GetThreadRendering(), 1);
}

TEST_F(ZVDrawInstTest, OnlyTheModelsLevelsAndEntitiesAreShownOrBlanked) {
    ZVLayout* sheet = Sheet();
    // The level is made without a database and then given to the sheet, so it belongs to the sheet
    // and not to the model. That ownership is what the view checks when it refuses the level and
    // the entity on it.
    ZVLevel* notes = store().create<ZVLevel>(nullptr, "Notes", 1, true, true, true);
    ASSERT_EQ(sheet->AddLevel(notes), 0);
    ZVEntity* onSheet = Entity(notes);
    ZVDrawInst* inst = View();
    EXPECT_FALSE(inst->add_level(notes));
    EXPECT_FALSE(inst->add_blanked(onSheet));
    EXPECT_FALSE(inst->IsBlanked(onSheet));
    EXPECT_TRUE(inst->add_level(model));
    EXPECT_TRUE(inst->add_blanked(line));
    EXPECT_FALSE(inst->add_blanked(line)) << "once";
}

TEST_F(ZVDrawInstTest, AttributeOverridesMergeOnlyWhatAChangeOverrides) {
    ZVDrawInst* inst = View();
    ZVAttrib first;
    (void)first.SetColor(12);
    // Flag 2 marks a value as an override, and an attribute change carries one such flag for each
    // property. The colour and the pen both start as overrides here.
    first.SetColorFlags(2);
    (void)first.SetPen(3);
    first.SetPenFlags(2);
    inst->AddAttribMod(line, first);
    ZVAttrib second;
    (void)second.SetPen(5);
    second.SetPenFlags(2);
    (void)second.SetColor(40);
    second.SetColorFlags(1);  // inherited: not an override
    // The second change is merged into the first record property by property. Pen 5 is an override
    // and replaces pen 3; colour 40 is flagged as inherited and is ignored, so colour 12 stays.
    // The entity still has a single record.
    inst->AddAttribMod(line, second);
    const ZVAttrib* got = inst->FindAttribOverride(line);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetColor(), 12);
    EXPECT_EQ(got->GetPen(), 5);
    EXPECT_EQ(inst->attrib_mod_count(), 1u);
    EXPECT_TRUE(inst->DeleteAllMods({line}));
    EXPECT_EQ(inst->FindAttribOverride(line), nullptr);
}

TEST_F(ZVDrawInstTest, ACopyKeepsItsLineSettingsAndStartsWithoutResults) {
    ZVDrawInst* inst = View();
    inst->SetLineAttrib(ZVDrawInst::Exterior, ZVAttrib(7, 2, 3, 1, 0, 0, 0, 0));
    inst->SetExteriorLevel("4");
    ASSERT_TRUE(inst->add_level(model));
    // The copy is made on the stack, outside the store. It takes the line settings and the
    // displayed levels, but not the results or the display key, since those belong to the original
    // view and its drawn segments.
    const ZVDrawInst copy(*inst);
    EXPECT_EQ(copy.GetLineAttrib(ZVDrawInst::Exterior), inst->GetLineAttrib(ZVDrawInst::Exterior));
    EXPECT_EQ(copy.GetLineLevel(ZVDrawInst::Exterior), "4");
    EXPECT_EQ(copy.level_list_size(), 1u);
    EXPECT_EQ(copy.hlr_list_size(), 0u);
    EXPECT_EQ(copy.GetHLRVersion(), 0u);
    EXPECT_EQ(copy.GetModelKey(), 0);
}

namespace {

// A part with a sheet holding one view of its "Geometry" level, shown.
class ZVDrawInstDisplayTest : public ZVPartTestFixture {
protected:
    // The view goes onto a level of the sheet, so drawing the sheet draws the view. It shows no
    // level yet: a test adds "Geometry" itself, and may change the view's settings before the
    // first drawing.
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        OpenRoot();
        sheet = AddLayout(doc, "Sheet");
        sheetLevel = store().create<ZVLevel>(nullptr, "Views", 1, true, true, true);
        ASSERT_EQ(sheet->AddLevel(sheetLevel), 0);
        inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Front");
        ASSERT_EQ(inst->SetHalfSizes(3.0, 2.0), 0);
        sheetLevel->add_entity(inst);
        line = Line({0, 0, 0}, {1, 0, 0});
    }
    std::string Dump() const { return ZVDisplayDB::Get().Dump(inst->GetSegmentKey(false)); }
    // The path is looked up relative to the segment `under`, which has to be open for the search.
    // The segment is closed again before returning, since an open one would change where later
    // calls look and write. A key that cannot be opened gives 0.
    long Find(long under, const std::string& path) const {
        ZVGraphicsDB& g = ZVDisplayDB::Get();
        if (g.OpenSegmentByKey(under) == kZVGFailed) return 0;
        const long key = g.FindSegment(path);
        g.CloseSegment();
        return key;
    }
    // An empty optional tells a segment that could not be opened. As in Find, the open segment is
    // closed on the way out, so a test can call this between other display calls.
    std::optional<ZVGUserValue> User(long segment, int index) const {
        ZVGraphicsDB& g = ZVDisplayDB::Get();
        if (g.OpenSegmentByKey(segment) == kZVGFailed) return std::nullopt;
        auto v = g.ShowUserIndex(index);
        g.CloseSegment();
        return v;
    }

    ZVLayout* sheet = nullptr;
    ZVLevel* sheetLevel = nullptr;
    ZVDrawInst* inst = nullptr;
    ZVLine* line = nullptr;
};

}  // namespace

TEST_F(ZVDrawInstDisplayTest, TheViewShowsItsBorderModelAndGeometrySegments) {
    // The level has to be in the view before the sheet is drawn, because the model segment is
    // built from the displayed levels at that time.
    ASSERT_TRUE(inst->add_level(level));
    ASSERT_EQ(sheet->AddToHDB(false), 0);
    const long own = inst->GetSegmentKey(false);
    ASSERT_NE(own, 0);
    ASSERT_NE(inst->GetModelKey(), 0) << Dump();
    EXPECT_EQ(Find(own, "Model"), inst->GetModelKey());
    EXPECT_EQ(Find(own, "Model/Geometry"), inst->GetModelGeometryKey());
    EXPECT_NE(Find(own, "Border"), 0);
    for (const char* sub : {"HLR", "NonHLR", "HoopsHLR"})
        EXPECT_NE(Find(inst->GetModelGeometryKey(), sub), 0) << sub;

    const long model = inst->GetModelKey();
    ASSERT_TRUE(User(model, 26));
    EXPECT_EQ(ZVBase::ConvertHoopsKey(static_cast<long>(User(model, 26)->AsInt()))->GetDrawInst(), inst)
        << "user value 26 names the view";
    ASSERT_TRUE(User(model, 30));
    // User values 30 and 31 carry the half width and half height of the border. They are compared
    // as floats, so the check does not depend on the precision in which the display keeps them.
    EXPECT_FLOAT_EQ(static_cast<float>(User(model, 30)->AsDouble()), 3.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(User(model, 31)->AsDouble()), 2.0f);
    EXPECT_EQ(User(model, 5)->AsInt(), 1) << "thread rendering";
    EXPECT_EQ(User(model, 4)->AsInt(), 1) << "tangent lines";

    // The line is drawn once, inside the geometry, and a pick through it names it.
    const long drawn = inst->GetDisplayKey(line);
    ASSERT_NE(drawn, 0) << Dump();
    EXPECT_EQ(inst->DisplayedEntity(drawn), line);
    bool underGeometry = false;
    // The walk climbs from the drawn line through its owners until it runs out or fails, and looks
    // for "HLR" on the way. The line may lie several segments below it, so testing the direct
    // owner would not be enough.
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    for (long k = g.ShowOwner(drawn); k != 0 && k != kZVGFailed; k = g.ShowOwner(k))
        if (k == Find(inst->GetModelGeometryKey(), "HLR")) underGeometry = true;
    EXPECT_TRUE(underGeometry) << Dump();
}

TEST_F(ZVDrawInstDisplayTest, ALevelUnderAnUndisplayedParentAndABlankedEntityAddNothing) {
    ZVLevel* child = store().create<ZVLevel>(nullptr, "Child", 2, true, true, true);
    ZVLevel* parent = store().create<ZVLevel>(nullptr, "Parent", 3, true, true, true);
    doc.GetDatabase()->AddLevel(parent);
    ASSERT_EQ(parent->AddLevel(child), 0);
    ZVLine* inChild = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 1, 0), ZVCoord(1, 1, 0));
    child->add_entity(inChild);
    // The view lists the child level but not its parent. A level counts as shown when the levels
    // above it are shown too, so the line on the child gets no display key although its own level
    // is in the list.
    ASSERT_TRUE(inst->add_level(child));
    ASSERT_TRUE(inst->add_level(level));
    ASSERT_TRUE(inst->add_blanked(line));
    ASSERT_EQ(sheet->AddToHDB(false), 0);
    EXPECT_FALSE(inst->IsLevelShown(child));
    EXPECT_EQ(inst->GetDisplayKey(inChild), 0) << Dump();
    EXPECT_EQ(inst->GetDisplayKey(line), 0) << Dump();
    // Adding the parent is enough to make the child shown. The answer follows the current lists,
    // with no need to draw the sheet again first.
    ASSERT_TRUE(inst->add_level(parent));
    EXPECT_TRUE(inst->IsLevelShown(child));
}

TEST_F(ZVDrawInstDisplayTest, TheActiveViewShowsItsBorderInColour70EvenWithoutDrawBorder) {
    // The border is switched off, so edges that are on below can only come from the view being
    // active. Colour index 70 marks the active view, and once it is inactive the hidden border is
    // hidden again.
    inst->ShowBorder(false);
    sheet->SetActiveInstance(inst);
    ASSERT_EQ(sheet->AddToHDB(false), 0);
    const std::string border = ZVDisplayDB::Get().Dump(Find(inst->GetSegmentKey(false), "Border"));
    EXPECT_NE(border.find("index 70"), std::string::npos) << border;
    EXPECT_NE(border.find("edges=on"), std::string::npos) << border;
    sheet->SetActiveInstance(nullptr);
    inst->SetActive(false);
    const std::string hidden = ZVDisplayDB::Get().Dump(Find(inst->GetSegmentKey(false), "Border"));
    EXPECT_NE(hidden.find("edges=off"), std::string::npos) << hidden;
}

TEST_F(ZVDrawInstTest, ATurnWithFittingHoldsTheOldBorderAndWithoutKeepsIt) {
    struct Case {
        const char* what;
        bool fit;
        double wantHalfWidth, wantHalfHeight;
    };
    // The border is 3 by 1 in half sizes and is turned a quarter. With fitting the sizes become 1
    // by 3, so the turned border covers the same part of the sheet as before; without it they stay
    // 3 by 1 and the border turns with the view.
    const Case cases[] = {{"fitted", true, 1, 3}, {"not fitted", false, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVDrawInst* inst = View();
        ASSERT_EQ(inst->SetHalfSizes(3, 1), 0);
        const double quarter = std::acos(-1.0) / 2;
        // A null position leaves the place alone, so this is a pure turn. The angle is stored as
        // given, which is why the rotation is compared exactly while the sizes get a tolerance.
        inst->SetPosition(nullptr, &quarter, c.fit);
        EXPECT_NEAR(inst->GetHalfWidth(), c.wantHalfWidth, 1e-12);
        EXPECT_NEAR(inst->GetHalfHeight(), c.wantHalfHeight, 1e-12);
        EXPECT_EQ(inst->GetRotation(), quarter);
    }
}

TEST_F(ZVDrawInstTest, AScalingTransformGrowsBorderAndScaleAndKeepsThePlace) {
    ZVDrawInst* inst = View();
    ASSERT_EQ(inst->SetHalfSizes(3, 1), 0);
    const ZVCoord place(5, 4, 0);
    inst->SetPosition(&place, nullptr, false);
    ZVMatrix twice;
    twice.SetScale(2);
    // Scaling by 2 doubles the border and the view's scale, so the view matrix goes from 1 to 0.5.
    // The matrix that places the view on the sheet must not take the factor as well, or the model
    // would be enlarged twice.
    ASSERT_EQ(inst->XForm(twice, ZVS::Scale, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ(inst->GetHalfWidth(), 6);
    EXPECT_DOUBLE_EQ(inst->GetHalfHeight(), 2);
    EXPECT_DOUBLE_EQ(inst->GetScale(), 2);
    EXPECT_DOUBLE_EQ(inst->GetViewMatrix().GetScale(), 0.5);
    ZVCoord origin(0, 0, 0);
    inst->ToWorld(origin);
    EXPECT_LT((origin - ZVCoord(10, 8, 0)).Magnitude(), 1e-12)
        << "the place is scaled as a point, not the view";
    // A unit step along the view's x axis must still be one unit long on the sheet. This is the
    // check that the placement has stayed a pure move and turn.
    ZVCoord x(1, 0, 0);
    inst->ToWorld(x);
    EXPECT_NEAR((x - origin).Magnitude(), 1.0, 1e-12) << "no scale in the placement";

    // A turn about the x axis would lift the view out of the sheet's plane, so it is refused even
    // as a rigid motion. The mirror is refused with an identity matrix, so there the kind of
    // transform decides and not the matrix.
    ZVMatrix tilt;
    tilt.Rotate(0.3, ZVCoord(1, 0, 0));
    EXPECT_EQ(inst->XForm(tilt, ZVS::Rigid, nullptr, nullptr), 29) << "the sheet plane stays";
    EXPECT_EQ(inst->XForm(ZVMatrix(), ZVS::Mirror, nullptr, nullptr), 29);
}

TEST_F(ZVDrawInstTest, ModelPointsMapIntoTheViewAndBack) {
    ZVMatrix turned;
    turned.Rotate(0.3, 0.2, 0.1);
    ZVDrawInst* inst = store().create<ZVDrawInst>(ZVEntityAttrib(), 0u, ZVMatrix(), 3.0, 1.0, turned,
                                                  ZVCoord(1, 2, 3), 0.5, 0.7, "V");
    ASSERT_TRUE(inst->SetScale(0.25));
    const ZVCoord centre(-4, 6, 1);
    inst->SetViewCenter(centre);
    ZVCoord p = centre;
    inst->ModelToInst(p);
    // The check covers x and y, the place in the plane of the view. Depth is left out here and is
    // covered by the round trip below.
    EXPECT_LT(std::hypot(p.x(), p.y()), 1e-12) << "the centre shows at the origin";
    const ZVCoord q(3, -2, 5);
    ZVCoord r = q;
    // The round trip is compared in three dimensions. ModelToInst therefore has to keep the depth
    // of the point, since InstToModel could not restore it from the place in the view alone.
    inst->ModelToInst(r);
    inst->InstToModel(r);
    EXPECT_LT((r - q).Magnitude(), 1e-9);
}

TEST_F(ZVDrawInstTest, ScalingCarriesTaggedEntitiesAndAFrozenViewRefuses) {
    // The host has to live through the whole test: it collects the message boxes that the refusals
    // would otherwise show, and the count below is taken from it.
    const ZVTestHost host;
    ZVDrawInst* inst = View();
    const ZVCoord place(10, 10, 0);
    inst->SetPosition(&place, nullptr, false);
    auto* note = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(1, 0, 0), ZVCoord(2, 0, 0));
    // An entity added to the view has its coordinates relative to the view. With the view at (10,
    // 10), the start (1, 0) lies at (11, 10), and scaling by 2 moves it to (12, 10); the end goes
    // from (12, 10) to (14, 10).
    inst->add_entity(note);
    ASSERT_TRUE(inst->SetScale(2));
    EXPECT_LT((note->GetWorldStart() - ZVCoord(12, 10, 0)).Magnitude(), 1e-12);
    EXPECT_LT((note->GetWorldEnd() - ZVCoord(14, 10, 0)).Magnitude(), 1e-12);

    store().note_state();
    // Asking for the scale the view already has succeeds but must not record a change, or an empty
    // command would leave an undo step.
    EXPECT_TRUE(inst->SetScale(2)) << "the same scale";
    EXPECT_TRUE(store().open_step_empty()) << "notes nothing";
    // Freezing blocks the scale and the position in different ways. SetScale returns false and
    // shows a message with the number 867, while SetPosition returns nothing, so the test has to
    // look at where the view lies.
    inst->Freeze(true);
    EXPECT_FALSE(inst->SetScale(3));
    EXPECT_EQ(inst->GetScale(), 2);
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_NE(host.boxes.Shown().front().text.find("867"), std::string::npos)
        << host.boxes.Shown().front().text;
    const ZVCoord elsewhere(0, 0, 0);
    inst->SetPosition(&elsewhere, nullptr, false);
    ZVCoord origin(0, 0, 0);
    inst->ToWorld(origin);
    EXPECT_EQ(origin, place) << "a frozen view stays";
}

namespace {

zv_ptr<ZVEntity> Held(ZVEntity* e) {
    return zv_ptr<ZVEntity>(e, 2);
}

struct Kept {
    bool start;
    int startSegment;
    double startT;
    bool end;
    int endSegment;
    double endT;
};

// The segment and position of an untrimmed end are not compared, so the numbers given for such an
// end in the cases below have no effect. The tolerance is 1e-9, as these positions come from an
// intersection.
void ExpectKept(const ZVDrawInst& inst, const ZVEntity* e, const Kept& want) {
    const auto t = inst.FindTrim(e);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->trimStart, want.start);
    EXPECT_EQ(t->trimEnd, want.end);
    if (want.start) {
        EXPECT_EQ(t->startSegment, want.startSegment);
        EXPECT_NEAR(t->startT, want.startT, 1e-9);
    }
    if (want.end) {
        EXPECT_EQ(t->endSegment, want.endSegment);
        EXPECT_NEAR(t->endT, want.endT, 1e-9);
    }
}

}  // namespace

TEST_F(ZVDrawInstTest, ABoundaryTrimKeepsThePickedSide) {
    const ZVTestHost host;
    struct Case {
        const char* what;
        double pick;
        Kept want;
    };
    // The wall crosses the edge at x = 4 of 10, which is position 0.4. A pick at 0.8 keeps the
    // part from 0.4 to the end, so the start is trimmed; a pick at 0.2 keeps the part before it,
    // so the end is trimmed.
    const Case cases[] = {
        {"picked right of the boundary", 0.8, {true, 1, 0.4, false, 1, 1}},
        {"picked left of it", 0.2, {false, 1, 0, true, 1, 0.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVDrawInst* inst = View();
        ZVEntity* edge =
            store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(10, 0, 0));
        ZVEntity* wall =
            store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(4, -1, 0), ZVCoord(4, 1, 0));
        ASSERT_EQ(inst->Trim(Held(edge), 1, c.pick, Held(wall), nullptr, 1, 0.5), 0);
        ExpectKept(*inst, edge, c.want);
        // The same trim is asked for with the boundary picked in a different view. It is refused
        // with 29, because the boundary has to be seen in the view whose edge is trimmed or be
        // given without a view.
        EXPECT_EQ(inst->Trim(Held(edge), 1, c.pick, Held(wall), View(), 1, 0.5), 29)
            << "through another view";
    }
}

TEST_F(ZVDrawInstTest, DoubleTrimsAgreeInEitherOrderAndCutAPolylineOnTheCrossedSegments) {
    const ZVTestHost host;
    ZVEntity* left = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(2, -1, 0), ZVCoord(2, 1, 0));
    ZVEntity* right = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(8, -1, 0), ZVCoord(8, 1, 0));
    // The boundaries cross at x = 2 and x = 8, positions 0.2 and 0.8. The trim has to sort them
    // along the edge itself: taken in the order given, the reversed case would put 0.8 at the
    // start.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "right boundary first" : "left boundary first");
        ZVDrawInst* inst = View();
        ZVEntity* edge =
            store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(10, 0, 0));
        ZVEntity* a = reversed ? right : left;
        ZVEntity* b = reversed ? left : right;
        ASSERT_EQ(inst->TrimDouble(Held(edge), 1, 0.5, Held(a), nullptr, 1, 0.5, Held(b), nullptr, 1, 0.5),
                  0);
        ExpectKept(*inst, edge, {true, 1, 0.2, true, 1, 0.8});
    }

    ZVDrawInst* inst = View();
    // The polyline has two segments of length 5. The crossing at x = 2 is 2 / 5 = 0.4 on segment
    // 1, and the one at x = 8 is 3 / 5 = 0.6 on segment 2, so the two ends lie on different
    // segments.
    auto* poly = store().create<ZVPolyline>(
        nullptr, ZVEntityAttrib(), std::vector<ZVCoord>{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, false, false);
    ASSERT_EQ(inst->TrimDouble(Held(poly), 1, 0.9, Held(left), nullptr, 1, 0.5, Held(right), nullptr, 1, 0.5),
              0);
    ExpectKept(*inst, poly, {true, 1, 0.4, true, 2, 0.6});

    ZVEntity* again = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(2, -2, 0), ZVCoord(2, 2, 0));
    ZVEntity* edge = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(10, 0, 0));
    // Both boundaries cross the edge at x = 2, so nothing lies between them. The trim is refused
    // with 40 and stores nothing. The count of one message also shows that the trims above went
    // through without any.
    EXPECT_EQ(inst->TrimDouble(Held(edge), 1, 0.5, Held(left), nullptr, 1, 0.5, Held(again), nullptr, 1, 0.5),
              40);
    EXPECT_FALSE(inst->FindTrim(edge).has_value());
    EXPECT_EQ(host.boxes.Shown().size(), 1u);
}

TEST_F(ZVDrawInstTest, TheBoxIsTheTwoCornersOnTheSheetAndTheBrowserShowsEveryField) {
    ZVDrawInst* inst = View();
    ASSERT_EQ(inst->SetHalfSizes(3, 1), 0);
    const ZVCoord place(10, 5, 0);
    const double quarter = std::acos(-1.0) / 2;
    inst->SetPosition(&place, nullptr, false);
    ZVMatrix turned = inst->GetMatrix();
    // The quarter turn is applied about the view's own z axis, so the view turns in place and
    // stays at (10, 5).
    turned.RotateLocal(quarter, ZVCoord(0, 0, 1));
    ASSERT_EQ(inst->SetNetMatrix(turned, false), 0);
    ZVCoord min, max;
    ASSERT_EQ(inst->BBox(min, max, nullptr, nullptr), 0);
    // The box is two turned corners and is not sorted. The corner (-3, -1) turns into (1, -3) and
    // lands at (11, 2), and (3, 1) turns into (-1, 3) and lands at (9, 8), so min.x is larger than
    // max.x.
    EXPECT_LT((min - ZVCoord(11, 2, 0)).Magnitude(), 1e-12) << "the corner (-3, -1) turned a quarter";
    EXPECT_LT((max - ZVCoord(9, 8, 0)).Magnitude(), 1e-12);
    EXPECT_EQ(inst->GetMaskType(), 22);

    ASSERT_TRUE(inst->add_level(model));
    inst->SetHiddenTangentLevel("9");
    ZVDoctorNode node(inst);
    ASSERT_GT(node.Expand(), 0u);
    // The labels are looked up below the "Data" row, so a row of the same name elsewhere in the
    // tree does not count.
    const int data = node.Find("Data");
    ASSERT_GE(data, 0);
    for (const char* label : {"Half Width",     "Half Height",     "Clipping Type",     "Scale",
                              "Rotation",       "Frozen",          "Draw Border",       "IncludeAllModelGeom",
                              "Rendering",      "ThreadRendering", "Displayed Levels",  "Blanked Entities",
                              "Attribute Mods", "Trim Mods",       "Tangent Lines",     "Name",
                              "PHLV5Display",   "PHLV5",           "Calc Occluded",     "CurveRes",
                              "Visible",        "HiddenTangent",   "PHL Hid Tan Level", "HLR Objects",
                              "HLRVersion"})
        EXPECT_GE(node.Find(label, data), 0) << label;
    // The values are compared as the browser shows them: a half width of 3 reads "3", without
    // decimals, and the displayed level is listed by its number.
    EXPECT_EQ(node.Rows()[node.Find("Half Width", data)].value, "3");
    EXPECT_EQ(node.Rows()[node.Find("Displayed Levels", data)].value, "1");
    EXPECT_EQ(node.Rows()[node.Find("PHL Hid Tan Level", data)].value, "9");
}

TEST_F(ZVDrawInstDisplayTest, TheUpdateRedrawsTheBorderMovesTheModelAndRebuildsAfterBlanking) {
    ASSERT_TRUE(inst->add_level(level));
    ASSERT_EQ(sheet->AddToHDB(false), 0);
    inst->ClearChangeFlags();
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    // The border segment's key is taken once and used after the update, so redrawing the border
    // must change what the segment holds and not replace the segment.
    const long border = Find(inst->GetSegmentKey(false), "Border");

    ASSERT_EQ(inst->SetHalfSizes(5, 4), 0);
    inst->OnUpdate();
    EXPECT_NE(g.Dump(border).find("polygon (5 -4 0) (5 4 0) (-5 4 0) (-5 -4 0)"), std::string::npos)
        << g.Dump(border);
    // The model segment has to be told the new half width too. User value 30 would otherwise still
    // give the old border to whatever reads it from the display.
    EXPECT_DOUBLE_EQ(User(inst->GetModelKey(), 30)->AsDouble(), 5.0);
    EXPECT_FALSE(inst->IsBorderChanged());

    const long model = inst->GetModelKey();
    const long hlr = Find(inst->GetModelGeometryKey(), "HLR");
    // The dump before the turn is kept for comparison. The model key must stay the same while the
    // content of "HLR" changes, which shows that the matrix was set in place and the geometry was
    // not built again.
    const std::string before = g.Dump(hlr);
    ASSERT_EQ(inst->SetRotation(0.5), 0);
    inst->OnUpdate();
    EXPECT_EQ(inst->GetModelKey(), model) << "a wireframe view is not rebuilt for a turn";
    EXPECT_NE(g.Dump(hlr), before) << "the model-to-view matrix changed";

    ASSERT_TRUE(inst->add_blanked(line));
    // Blanking needs a rebuild, and OnUpdate does it: the line loses its display key and the
    // geometry flag is cleared. Taking the blanking back rebuilds again, and the line gets a key
    // once more.
    inst->OnUpdate();
    EXPECT_EQ(inst->GetDisplayKey(line), 0) << Dump();
    EXPECT_FALSE(inst->IsGeometryChanged());
    ASSERT_TRUE(inst->remove_blanked(line));
    inst->OnUpdate();
    EXPECT_NE(inst->GetDisplayKey(line), 0) << Dump();
}

TEST_F(ZVDrawInstDisplayTest, AMemberOfABlankedCollectionIsBlankedAndOnlyShownLevelsAreDepicted) {
    ZVCollection* group = store().create<ZVCollection>(nullptr, ZVEntityAttrib());
    Add(group);
    ZVLine* member = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 2, 0), ZVCoord(1, 2, 0));
    group->add_entity(member);
    // The group alone is in the blanked list. The member is found blanked through the collection
    // that holds it, so a test of the list by itself would miss it.
    ASSERT_TRUE(inst->add_blanked(group));
    EXPECT_TRUE(inst->IsBlanked(member));
    EXPECT_FALSE(inst->IsBlanked(line));

    ZVLevel* parent = AddLevel(doc, 5, "Parent");
    ZVLevel* child = store().create<ZVLevel>(nullptr, "Child", 6, true, true, true);
    ASSERT_EQ(parent->AddLevel(child), 0);
    ZVLine* deep = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 3, 0), ZVCoord(1, 3, 0));
    child->add_entity(deep);
    ASSERT_TRUE(inst->add_level(level));
    ASSERT_TRUE(inst->add_level(child));
    std::vector<ZVEntity*> shown;
    std::vector<ZVLevel*> levels;
    // The list of levels receives what is really shown. The child level was added to the view, but
    // its parent was not, so neither the level nor the line on it may appear.
    inst->GetSpecificGeometry(shown, &levels);
    EXPECT_EQ(levels, std::vector<ZVLevel*>{level}) << "the child's parent is not displayed";
    EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), deep), shown.end());
    EXPECT_TRUE(inst->IsDepiction(line));
    // This line is on no level, so no displayed level can bring it into the view.
    EXPECT_FALSE(
        inst->IsDepiction(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(), ZVCoord(1, 0, 0))));
}

TEST_F(ZVDrawInstDisplayTest, MakingAnotherViewActiveShowsTheFirstInactiveAndASuspensionShowsNothing) {
    // Both views have their borders switched off. What the edges show below therefore depends on
    // which view is active and on nothing else.
    inst->ShowBorder(false);
    ZVDrawInst* other = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Top");
    other->ShowBorder(false);
    sheetLevel->add_entity(other);
    ASSERT_EQ(sheet->AddToHDB(false), 0);
    const auto border = [&](const ZVDrawInst* v) {
        return ZVDisplayDB::Get().Dump(Find(v->GetSegmentKey(false), "Border"));
    };
    sheet->SetActiveInstance(inst);
    EXPECT_NE(border(inst).find("edges=on"), std::string::npos) << border(inst);
    // The sheet is told about the second view only. It has to find the view that was active before
    // and redraw that border as well, or two views would look active at once.
    sheet->SetActiveInstance(other);
    EXPECT_NE(border(inst).find("edges=off"), std::string::npos) << border(inst);
    EXPECT_NE(border(other).find("edges=on"), std::string::npos) << border(other);
    {
        // The object takes the active view away for its lifetime and gives it back in its
        // destructor. The display is left as it is, so the border of the view still shows as
        // active inside the block.
        ZVSuspendActiveInstance suspended(sheet);
        EXPECT_EQ(sheet->GetActiveInstance(), nullptr);
        EXPECT_NE(border(other).find("edges=on"), std::string::npos) << "no display change";
    }
    EXPECT_EQ(sheet->GetActiveInstance(), other);
}

TEST_F(ZVDrawInstDisplayTest, ASheetScaleReachesItsViewsWhenAskedAndAFrozenOneKeepsItsOwn) {
    const ZVTestHost host;
    ZVDrawInst* frozen = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Top");
    sheetLevel->add_entity(frozen);
    frozen->Freeze(true);
    // The second argument decides whether the views follow. With false the sheet changes alone and
    // the view stays at 1; with true the view takes the sheet's new scale, 0.25.
    ASSERT_EQ(sheet->SetScale(0.5, false), 0);
    EXPECT_EQ(inst->GetScale(), 1.0);
    ASSERT_EQ(sheet->SetScale(0.25, true), 0);
    EXPECT_EQ(inst->GetScale(), 0.25);
    EXPECT_EQ(frozen->GetScale(), 1.0);
    EXPECT_EQ(host.boxes.Shown().size(), 1u) << "the frozen view says so";

    // The flags are cleared first, so the geometry flag seen afterwards was set by the update
    // call.
    inst->ClearChangeFlags();
    sheet->UpdateDrawingInstances();
    EXPECT_TRUE(inst->IsGeometryChanged());
}

TEST_F(ZVDrawInstTest, FittingMeasuresWhatTheViewShowsWithAMargin) {
    const ZVTestHost host;
    // The model's only line runs from (100, 50) to (120, 60): 20 x 10 about (110, 55).
    g_forget(line);
    auto* shown = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(100, 50, 0), ZVCoord(120, 60, 0));
    model->add_entity(shown);
    struct Case {
        const char* what;
        bool (ZVDrawInst::*fit)();
        double wantScale, wantHalfWidth, wantHalfHeight;
        bool fits;
    };
    // Half sizes 10 x 5 grow by 0.5 each; 5 / 10.5 is 0.47619.., kept to four digits.
    const Case cases[] = {{"scale", &ZVDrawInst::AutoScale, 0.4762, 5, 5, true},
                          {"border", &ZVDrawInst::AutoFitBorder, 1, 10.5, 5.5, true},
                          {"centre", &ZVDrawInst::AutoCenter, 1, 5, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVDrawInst* inst = View();
        ASSERT_EQ(inst->SetHalfSizes(5, 5), 0);
        // The view shows no level at this point. The fit has to report false, since there is
        // nothing to measure, and must not set the border or the scale from an empty extent.
        EXPECT_FALSE((inst->*c.fit)()) << "nothing shown yet";
        ASSERT_TRUE(inst->add_level(model));
        ASSERT_TRUE((inst->*c.fit)());
        EXPECT_EQ(inst->GetScale(), c.wantScale);
        EXPECT_NEAR(inst->GetHalfWidth(), c.wantHalfWidth, 1e-12);
        EXPECT_NEAR(inst->GetHalfHeight(), c.wantHalfHeight, 1e-12);
        // The middle of the line, (110, 55), has to show at the view's origin in each of the three
        // cases, so scaling and border fitting centre the geometry as well.
        ZVCoord middle(110, 55, 0);
        inst->ModelToInst(middle);
        EXPECT_LT(std::hypot(middle.x(), middle.y()), 1e-9) << "the geometry is centred";
        ZVCoord size, centre;
        ASSERT_TRUE(inst->GetModelExtents(size, centre));
        if (c.fits) {
            EXPECT_LE(size.x() / 2, inst->GetHalfWidth() + 1e-12);
            EXPECT_LE(size.y() / 2, inst->GetHalfHeight() + 1e-12);
        }

        inst->Freeze(true);
        // The host lives across the cases and its list of messages grows. The number before the
        // call is kept, so one more message is expected and not a fixed total.
        const std::size_t boxes = host.boxes.Shown().size();
        EXPECT_FALSE((inst->*c.fit)());
        ASSERT_EQ(host.boxes.Shown().size(), boxes + 1);
        EXPECT_NE(host.boxes.Shown().back().text.find("867"), std::string::npos);
    }
}

TEST_F(ZVDrawInstTest, ACentreAlreadyAtTheOriginNotesNothing) {
    ZVDrawInst* inst = View();
    inst->SetViewCenter(ZVCoord(3, 4, 0));
    store().note_state();
    // Setting the centre the view already has must not open a change. The first call recorded one,
    // but the note in between has closed it.
    inst->SetViewCenter(ZVCoord(3, 4, 0));
    EXPECT_TRUE(store().open_step_empty()) << "there already";
    // A centre that is not a number is ignored without an answer, so the test looks at the open
    // step and then checks that (3, 4) is still the centre.
    inst->SetViewCenter(ZVCoord(kInstNaN, 0, 0));
    EXPECT_TRUE(store().open_step_empty());
    ZVCoord p(3, 4, 0);
    inst->ModelToInst(p);
    EXPECT_LT(p.Magnitude(), 1e-12);
}

TEST_F(ZVDrawInstTest, TaggedEntitiesKeepTheirPlaceAndThenMoveWithTheView) {
    ZVLayout* sheet = Sheet();
    ZVLevel* notes = store().create<ZVLevel>(nullptr, "Notes", 1, true, true, true);
    ASSERT_EQ(sheet->AddLevel(notes), 0);
    ZVDrawInst* inst = View();
    notes->add_entity(inst);
    const ZVCoord place(10, 10, 0);
    const double quarter = std::acos(-1.0) / 2;
    // The view is both moved and turned before tagging. An entity that simply kept its
    // coordinates, or was corrected for the move alone, would then land somewhere else on the
    // sheet.
    inst->SetPosition(&place, &quarter, false);
    auto* note = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(11, 10, 0), ZVCoord(12, 10, 0));
    notes->add_entity(note);

    // Both entities are offered, but the second belongs to the model and is passed over without an
    // error. The first leaves the sheet's level and goes to the view, and its coordinates are
    // converted so that it stays where it was.
    inst->Tag({note, line});
    EXPECT_EQ(note->GetDrawInst(), inst);
    EXPECT_EQ(line->GetDrawInst(), nullptr) << "a model entity is not the sheet's";
    EXPECT_EQ(line->GetLevel(), model);
    EXPECT_FALSE(notes->contains_entity(note));
    EXPECT_LT((note->GetWorldStart() - ZVCoord(11, 10, 0)).Magnitude(), 1e-12) << "in place";
    EXPECT_LT((note->GetWorldEnd() - ZVCoord(12, 10, 0)).Magnitude(), 1e-12);
    inst->Tag(note);
    EXPECT_EQ(inst->GetTaggedEntities().size(), 1u) << "once";

    const ZVCoord moved(20, 10, 0);
    // The view moves by 10 in x, and the tagged line goes along from 11 to 21. Nothing is done to
    // the line itself: it is stored relative to the view.
    inst->SetPosition(&moved, nullptr, false);
    EXPECT_LT((note->GetWorldStart() - ZVCoord(21, 10, 0)).Magnitude(), 1e-12) << "it moves with the view";

    // Over to a second view of the sheet, then back onto the sheet where it lies.
    ZVDrawInst* other = View();
    notes->add_entity(other);
    const ZVCoord there(-5, 0, 0);
    other->SetPosition(&there, nullptr, false);
    // Tagging to a second view takes the entity away from the first, so an entity has one view at
    // most. Its place on the sheet stays (21, 10), although the second view is neither turned nor
    // at the same place.
    other->Tag(note);
    EXPECT_EQ(note->GetDrawInst(), other);
    EXPECT_FALSE(inst->HasTaggedEntities());
    EXPECT_LT((note->GetWorldStart() - ZVCoord(21, 10, 0)).Magnitude(), 1e-12);

    // The line comes back onto the level that holds the view and keeps its place on the sheet. The
    // model's line is in the list too and stays on its own level, since it was not tagged.
    ZVDrawInst::Untag({note, line}, false, false);
    EXPECT_EQ(note->GetDrawInst(), nullptr);
    EXPECT_TRUE(notes->contains_entity(note));
    EXPECT_LT((note->GetWorldStart() - ZVCoord(21, 10, 0)).Magnitude(), 1e-12);
    EXPECT_LT((note->GetWorldEnd() - ZVCoord(22, 10, 0)).Magnitude(), 1e-12);
    EXPECT_EQ(line->GetLevel(), model) << "untagging leaves what was never tagged";

    // An entity of another sheet stays there.
    ZVLayout* second = store().create<ZVLayout>(1.0, 0L, "Second", "", true, 11.0, 8.5, true);
    db()->add_layout(second);
    ZVLevel* far = store().create<ZVLevel>(nullptr, "Far", 1, true, true, true);
    ASSERT_EQ(second->AddLevel(far), 0);
    auto* away = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    far->add_entity(away);
    // The entity lies on a level of another sheet. Taking it over would move it between sheets, so
    // the call leaves it where it is.
    inst->Tag(away);
    EXPECT_TRUE(far->contains_entity(away));
    inst->Tag(other);
    EXPECT_FALSE(inst->HasTaggedEntities()) << "a view is never tagged to a view";
}

TEST_F(ZVDrawInstTest, DeletingTaggedEntitiesEmptiesTheViewAndUndoBringsThemBack) {
    ZVDrawInst* inst = View();
    for (int i = 0; i < 3; ++i)
        inst->Tag(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(i, 0, 0), ZVCoord(i, 1, 0)));
    ASSERT_EQ(inst->GetTaggedEntities().size(), 3u);
    // The step is closed after tagging, so the deletion is alone in the open step. Undo then takes
    // back the deletion and not the tagging, and the three lines are in the view again.
    store().note_state();
    inst->DeleteTagged();
    EXPECT_FALSE(inst->HasTaggedEntities());
    store().undo();
    EXPECT_EQ(inst->GetTaggedEntities().size(), 3u);
}

TEST_F(ZVDrawInstDisplayTest, ARenderingIsAppliedToTheModelSegmentAtOnce) {
    ASSERT_TRUE(inst->add_level(level));
    ASSERT_EQ(sheet->AddToHDB(false), 0);
    const long model = inst->GetModelKey();
    struct Case {
        int rendering;
        bool rebuilt;
    };
    // The cases follow one another on the same view. Renderings 5 and 4 come first and must keep
    // the original model segment; 2 and 1 each need a rebuild, and the key then differs from the
    // one stored at the start.
    for (const Case c : {Case{5, false}, Case{4, false}, Case{2, true}, Case{1, true}}) {
        SCOPED_TRACE(c.rendering);
        inst->ClearChangeFlags();
        ASSERT_EQ(inst->SetRendering(c.rendering), 0);
        EXPECT_EQ(inst->IsGeometryChanged(), c.rebuilt);
        if (c.rebuilt) {
            // A rebuild waits for the update, so the setter alone leaves the old segment with its
            // flag raised. A change without a rebuild has to show at once, and no update is called
            // for it.
            inst->OnUpdate();
            EXPECT_NE(inst->GetModelKey(), model) << "built again";
        } else {
            EXPECT_EQ(inst->GetModelKey(), model);
        }
        const auto mode = User(inst->GetModelKey(), ZVUserIndex::kRenderMode);
        ASSERT_TRUE(mode);
        EXPECT_EQ(mode->AsInt(), c.rendering);
        const ZVGAttributes* own = ZVDisplayDB::Get().Attributes(inst->GetModelKey());
        // The visibility is set on the model segment when the rendering mode has one of its own
        // and is absent when it does not. A setting left over from the mode before would make the
        // two sides differ.
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->visibility.mask == 0,
                  HBaseView::ComposeRenderMode(c.rendering, false, true, true).visibility.empty())
            << "the mode's own visibility, on the model segment only";
    }
    store().note_state();
    ASSERT_EQ(inst->SetRendering(1), 0);
    EXPECT_TRUE(store().open_step_empty()) << "the same rendering notes nothing";
}

TEST_F(ZVDrawInstDisplayTest, BlankedEntitiesShowAsDottedCopiesUntilTakenAway) {
    ASSERT_TRUE(inst->add_level(level));
    ASSERT_EQ(sheet->AddToHDB(false), 0);
    EXPECT_FALSE(inst->ShowBlanked(true)) << "nothing blanked";
    EXPECT_EQ(inst->GetBlankedDisplayKey(), 0);
    ASSERT_TRUE(inst->add_blanked(line));
    // The update takes the blanked line out of the normal drawing before the copies are made, so
    // what shows in the blanked display is the copy and not the line itself.
    inst->OnUpdate();
    ASSERT_TRUE(inst->ShowBlanked(true));
    const long copies = inst->GetBlankedDisplayKey();
    ASSERT_NE(copies, 0);
    const long copy = inst->GetBlankedCopyKey(line);
    ASSERT_NE(copy, 0);
    // The copies are recognised by their dotted line pattern and by colour index 67, which set
    // them apart from the lines the view really draws.
    const std::string dump = ZVDisplayDB::Get().Dump(copies);
    EXPECT_NE(dump.find("...."), std::string::npos) << dump;
    EXPECT_NE(dump.find("index 67"), std::string::npos) << dump;
    EXPECT_EQ(inst->GetDisplayKey(line), 0) << "the line itself is not drawn";
    EXPECT_TRUE(inst->ShowBlanked(false));
    EXPECT_EQ(inst->GetBlankedDisplayKey(), 0);
    // The key is asked for its kind after the copies are gone. Clearing the view's stored key
    // alone would leave the segment in the display.
    EXPECT_NE(ZVDisplayDB::Get().KindOf(copies), ZVGKeyKind::Segment) << "the copies are gone";
    EXPECT_EQ(inst->GetBlankedCopyKey(line), 0);
}

TEST_F(ZVDrawInstTest, APositionTrimCutsWhereTheEntityShowsNearestTheSheetPoint) {
    // The view lies at (100, 50) on the sheet at half scale; (4, 0) of the model shows at
    // (102, 50) unturned and at (100, 52) turned a quarter.
    const double quarter = std::acos(-1.0) / 2;
    struct Case {
        const char* what;
        bool circle;
        double turn;
        ZVCoord position;
        double pick;
        Kept want;
    };
    // At half scale the sheet point (102, 50.3) is nearest the line where it shows at (102, 50),
    // which is x = 4 in the model and position 0.4. Points slightly off the line are used, so the
    // nearest place has to be found. The pick then decides which side is kept.
    const Case cases[] = {
        {"picked after the point", false, 0, {102, 50.3, 0}, 0.8, {true, 1, 0.4, false, 1, 1}},
        {"picked before it", false, 0, {102, 49.7, 0}, 0.1, {false, 1, 0, true, 1, 0.4}},
        {"through a turned view", false, quarter, {100.2, 52, 0}, 0.8, {true, 1, 0.4, false, 1, 1}},
        // The unit circle's quarter point (0, 1) shows at (100, 50.5).
        {"a circle picked later", true, 0, {100, 51, 0}, 0.6, {true, 1, 0.25, false, 1, 1}},
        {"a circle picked earlier", true, 0, {100, 51, 0}, 0.1, {false, 1, 0, true, 1, 0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVDrawInst* inst = View();
        ASSERT_TRUE(inst->SetScale(0.5));
        const ZVCoord place(100, 50, 0);
        // The place and the turn are set in one call, before trimming. The sheet point has to be
        // taken back through both and through the scale to reach the model line.
        inst->SetPosition(&place, &c.turn, false);
        ZVEntity* e =
            c.circle ? static_cast<ZVEntity*>(
                           store().create<ZVArc>(nullptr, ZVEntityAttrib(), 1.0, 0.0, 2 * std::acos(-1.0)))
                     : store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(10, 0, 0));
        ASSERT_EQ(inst->TrimPos(Held(e), 1, c.pick, c.position), 0);
        ExpectKept(*inst, e, c.want);
    }
    ZVDrawInst* inst = View();
    // The bad position is refused with 29 before any record is made. Otherwise the entity would
    // have an empty trim record in the view.
    EXPECT_EQ(inst->TrimPos(Held(line), 1, 0.5, ZVCoord(kInstNaN, 0, 0)), 29);
    EXPECT_FALSE(inst->FindTrim(line)) << "nothing stored";
}

namespace {
// Ends of the flattened lines and arcs, for comparison.
void ExpectInsideBorder(const ZVDrawInst& inst, const ZVEntity& e) {
    // Nine points from 0 to 1 are tested and not just the two ends, because an arc can bulge past
    // the border between ends that lie on it. They are taken back into the view's own axes, where
    // the border is simply the two half sizes.
    for (int i = 0; i <= 8; ++i) {
        ZVCoord p;
        ASSERT_EQ(e.Evaluate(false, false, 1, i / 8.0, nullptr, &p), 0);
        inst.FromWorld(p);
        // As near as the crossings are found.
        EXPECT_LE(std::fabs(p.x()), inst.GetHalfWidth() + 1e-7);
        EXPECT_LE(std::fabs(p.y()), inst.GetHalfHeight() + 1e-7);
    }
}
}  // namespace

TEST_F(ZVDrawInstTest, AFlattenedViewIsCutAtItsBorderTrimmedAndColouredAsShown) {
    g_forget(line);
    // The line runs from -10 to 10 and the border reaches 4 to each side of the view at (100, 50),
    // so 96 to 104 is left at height 50.5.
    auto* across =
        store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(-10, 0.5, 0), ZVCoord(10, 0.5, 0));
    auto* trimmed = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, -1, 0), ZVCoord(10, -1, 0));
    auto* hidden = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 1, 0), ZVCoord(1, 1, 0));
    for (ZVEntity* e :
         {static_cast<ZVEntity*>(across), static_cast<ZVEntity*>(trimmed), static_cast<ZVEntity*>(hidden)})
        model->add_entity(e);
    ZVDrawInst* inst = View();
    ASSERT_EQ(inst->SetHalfSizes(4, 2), 0);
    const ZVCoord place(100, 50, 0);
    inst->SetPosition(&place, nullptr, false);
    ASSERT_TRUE(inst->add_level(model));
    ASSERT_TRUE(inst->add_blanked(hidden));
    // The two trims keep the part between 0.1 and 0.3 of the 10-long line, which is 1 to 3 in the
    // model and 101 to 103 on the sheet. It lies inside the border, so the trim alone decides its
    // ends.
    ASSERT_EQ(inst->Trim(Held(trimmed), true, 1, 0.1), 0);
    ASSERT_EQ(inst->Trim(Held(trimmed), false, 1, 0.3), 0);
    ZVAttrib red;
    ASSERT_EQ(red.SetColor(12), 0);
    red.SetColorFlags(2);
    inst->AddAttribMod(across, red);

    std::vector<ZVEntity*> flat;
    inst->GetFlattenedEntities(flat);
    ASSERT_EQ(flat.size(), 2u) << "the blanked line is left out";
    // The order of the flattened entities is not relied on: they are found by their height on the
    // sheet. Both heights, 50.5 and 49, are exact in binary, so they can be used as keys.
    std::map<double, ZVLine*> byHeight;
    for (ZVEntity* e : flat) {
        auto* l = dynamic_cast<ZVLine*>(e);
        ASSERT_NE(l, nullptr);
        byHeight[l->GetWorldStart().y()] = l;
    }
    const ZVLine* cut = byHeight.at(50.5);
    EXPECT_LT((cut->GetWorldStart() - ZVCoord(96, 50.5, 0)).Magnitude(), 1e-9) << "cut at the border";
    EXPECT_LT((cut->GetWorldEnd() - ZVCoord(104, 50.5, 0)).Magnitude(), 1e-9);
    EXPECT_EQ(cut->GetColor(), 12);
    const ZVLine* kept = byHeight.at(49);
    EXPECT_LT((kept->GetWorldStart() - ZVCoord(101, 49, 0)).Magnitude(), 1e-9)
        << "the view's trim of both ends";
    EXPECT_LT((kept->GetWorldEnd() - ZVCoord(103, 49, 0)).Magnitude(), 1e-9);
    // The model's line must keep its length and its colour. The cut and the override apply to the
    // copies made for the sheet.
    EXPECT_LT((across->GetWorldStart() - ZVCoord(-10, 0.5, 0)).Magnitude(), 1e-12) << "the model stays";
    EXPECT_NE(across->GetColor(), 12);

    ASSERT_EQ(inst->SetRendering(8), 0);
    flat.clear();
    inst->GetFlattenedEntities(flat);
    EXPECT_TRUE(flat.empty()) << "rendering 8 draws nothing";
}

TEST_F(ZVDrawInstTest, ACircleCrossingTheBorderKeepsTheArcsInside) {
    g_forget(line);
    model->add_entity(store().create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, 0.0, 2 * std::acos(-1.0)));
    struct Case {
        const char* what;
        double halfWidth, halfHeight;
    };
    // The circle starts and ends at angle 0. Cutting it above and below keeps the arcs around 0
    // and 180 degrees, and the first of them runs through that start point, so its two pieces have
    // to be joined to give two arcs and not three.
    for (const Case c :
         {Case{"cut left and right", 1.5, 5}, Case{"cut above and below, through the seam", 5, 1.5}}) {
        SCOPED_TRACE(c.what);
        ZVDrawInst* inst = View();
        ASSERT_EQ(inst->SetHalfSizes(c.halfWidth, c.halfHeight), 0);
        ASSERT_TRUE(inst->add_level(model));
        std::vector<ZVEntity*> flat;
        inst->GetFlattenedEntities(flat);
        ASSERT_EQ(flat.size(), 2u);
        double length = 0;
        for (const ZVEntity* e : flat) {
            // The sample points show that nothing sticks out, and the total length below shows
            // that nothing inside was lost; either check alone would let the other mistake
            // through.
            ExpectInsideBorder(*inst, *e);
            const auto* arc = dynamic_cast<const ZVArc*>(e);
            ASSERT_NE(arc, nullptr);
            length += std::fabs(arc->GetDeltaAngle()) * arc->GetRadius();
        }
        // Each arc spans pi - 2 acos(1.5 / 2) of the circle of radius 2.
        EXPECT_NEAR(length, 2 * 2 * (std::acos(-1.0) - 2 * std::acos(0.75)), 1e-6);
    }
}

TEST_F(ZVDrawInstTest, ABurstLeavesItsTaggedAndFlattenedEntitiesOnTheSheet) {
    ZVLayout* sheet = Sheet();
    ZVLevel* notes = store().create<ZVLevel>(nullptr, "Notes", 1, true, true, true);
    ASSERT_EQ(sheet->AddLevel(notes), 0);
    model->add_entity(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(3, 0, 0)));
    ZVDrawInst* inst = View();
    // The border is far larger than the geometry, so nothing is cut and the numbers of entities
    // below are not changed by it.
    ASSERT_EQ(inst->SetHalfSizes(100, 100), 0);
    notes->add_entity(inst);
    ASSERT_TRUE(inst->add_level(model));
    auto* note = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(5, 5, 0), ZVCoord(6, 5, 0));
    notes->add_entity(note);
    inst->Tag(note);
    const std::size_t before = model->entities().size();
    // The view turns into a ghost, its tagged note goes back to the level that held the view, and
    // the model line gets a copy on that level. The model level itself must hold as many entities
    // as before.
    ASSERT_EQ(inst->Modelize(false), 0);
    EXPECT_TRUE(inst->is_ghost()) << "the view goes";
    EXPECT_TRUE(notes->contains_entity(note));
    EXPECT_EQ(notes->entities().size(), 2u) << "the note and the line's copy";
    EXPECT_EQ(model->entities().size(), before);
}

// What untagged entities give up, and the dimension associativity mode that decides whether a
// circular dimension may lose its arc (outside the free mode it would be deleted with it).
TEST_F(ZVDrawInstTest, UntaggedEntitiesDropTheirTiesToTheViewAndDimensionsKeepTheirValue) {
    struct Case {
        int mode;
        bool keepLinks;
        bool arcKept;
        unsigned char valueType;
    };
    // In modes 0 and 1 the dimension keeps its arc and takes value type 4, the supplied value. In
    // mode 2 it loses the arc as well. With the links kept, the arc and value type 0, the measured
    // value, both stay.
    for (const Case c : {Case{0, false, true, 4}, Case{1, false, true, 4}, Case{2, false, false, 4},
                         Case{0, true, true, 0}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " keep " << c.keepLinks);
        // The mode belongs to the application and not to the part. It is set for each case and put
        // back to 0 after the loop, so that later tests do not start in mode 2.
        ZVWinApp::SetDimAssociativity(c.mode, false, false);
        ZVLayout* sheet = Sheet();
        ZVLevel* notes = store().create<ZVLevel>(nullptr, "Notes", 1, true, true, true);
        ASSERT_EQ(sheet->AddLevel(notes), 0);
        ZVDrawInst* inst = View();
        notes->add_entity(inst);
        const ZVCoord place(10, 0, 0);
        inst->SetPosition(&place, nullptr, false);

        auto* arc = store().create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, 0.0, std::acos(-1.0));
        notes->add_entity(arc);
        ZVDimAttrib attrib;
        auto* dim = store().create<ZVCircularDim>(nullptr, attrib, ZVMatrix(), "", "", nullptr,
                                                  zv_ptr<ZVArc>(arc, kPtrDependency), 4, 0, 1.0, false,
                                                  nullptr, ZVCoord(), ZVCoord(), nullptr);
        notes->add_entity(dim);
        auto* edge = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, -3, 0), ZVCoord(4, -3, 0));
        notes->add_entity(edge);
        auto* hatch = store().create<ZVHatch>(nullptr, ZVEntityAttrib(), ZVMatrix(), nullptr, 1, 0.0, 0.5,
                                              ZVHatch::Types{}, false, std::string());
        notes->add_entity(hatch);
        hatch->AddBorderEntity(edge);
        auto* centre = store().create<ZVCenterLine>(
            nullptr, ZVEntityAttrib(), ZVS::CenterlineType{}, false, 0.25,
            store().create<ZVEndEntLoc>(zv_ptr<ZVEntity>(edge, kPtrDependency), true, 1, nullptr, nullptr),
            store().create<ZVEndEntLoc>(zv_ptr<ZVEntity>(edge, kPtrDependency), false, 1, nullptr, nullptr));
        notes->add_entity(centre);
        ASSERT_NE(centre->GetFirstLocation(), nullptr);
        // The end point is remembered while the centre line still follows its location. After
        // untagging the location is gone, and the point itself has to hold this place.
        const ZVCoord firstEnd = centre->GetFirstPoint();

        inst->Tag({dim, hatch, centre});
        ASSERT_EQ(dim->GetDrawInst(), inst);
        ASSERT_EQ(dim->GetUsedValueType(), 0);
        // The measured value is taken before untagging. If the dimension switches to a supplied
        // value, this number has to be put in, so that the text on the sheet does not change.
        const double measured = dim->GetMeasuredValue();

        ZVDrawInst::Untag({dim, hatch, centre}, true, c.keepLinks);
        ASSERT_FALSE(dim->is_ghost()) << "the dimension is never lost";
        EXPECT_TRUE(notes->contains_entity(dim));
        EXPECT_EQ(dim->GetUsedValueType(), c.valueType);
        EXPECT_DOUBLE_EQ(dim->GetMeasuredValue(), measured);
        if (c.valueType == 4) {
            EXPECT_DOUBLE_EQ(dim->GetSuppliedValue(), measured) << "the value seen so far";
        }
        EXPECT_EQ(dim->GetArc().get() == arc, c.arcKept);
        ASSERT_FALSE(hatch->is_ghost());
        EXPECT_TRUE(notes->contains_entity(hatch));
        // The boundary of the hatch and the two locations of the centre line are dropped in all
        // four cases, even when the links are to be kept. That choice affects the dimension alone.
        EXPECT_TRUE(hatch->GetBorderEntities().empty()) << "the boundary was drawn through the view";
        ASSERT_FALSE(centre->is_ghost());
        EXPECT_TRUE(notes->contains_entity(centre));
        EXPECT_EQ(centre->GetFirstLocation(), nullptr);
        EXPECT_EQ(centre->GetSecondLocation(), nullptr);
        EXPECT_LT((centre->GetFirstPoint() - firstEnd).Magnitude(), 1e-9) << "the end stays where it was";
        EXPECT_FALSE(inst->HasTaggedEntities());
    }
    ZVWinApp::SetDimAssociativity(0, false, false);
}

// A burst turns a view's dimensions into plain ones: in the associative mode it asks first, and a
// No leaves everything as it was.
TEST_F(ZVDrawInstTest, ABurstOfAViewWithDimensionsAsksFirstInTheAssociativeMode) {
    struct Case {
        int mode;
        int answer;
        bool asked;
        bool burst;
    };
    // In mode 0 the question is asked and the answer decides. In mode 1 a No is queued as well,
    // but nothing asks for it, and the burst goes through.
    for (const Case c :
         {Case{0, ZVID::No, true, false}, Case{0, ZVID::Yes, true, true}, Case{1, ZVID::No, false, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " answer " << c.answer);
        // Each case has a host of its own, so an answer that was not asked for does not carry over
        // into the next case, and the message count starts at 0.
        ZVTestHost host;
        host.boxes.QueueAnswer(c.answer);
        ZVWinApp::SetDimAssociativity(c.mode, false, false);
        ZVLayout* sheet = Sheet();
        ZVLevel* notes = store().create<ZVLevel>(nullptr, "Notes", 1, true, true, true);
        ASSERT_EQ(sheet->AddLevel(notes), 0);
        ZVDrawInst* inst = View();
        notes->add_entity(inst);
        auto* arc = store().create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, 0.0, std::acos(-1.0));
        notes->add_entity(arc);
        auto* dim = store().create<ZVCircularDim>(nullptr, ZVDimAttrib(), ZVMatrix(), "", "", nullptr,
                                                  zv_ptr<ZVArc>(arc, kPtrDependency), 4, 0, 1.0, false,
                                                  nullptr, ZVCoord(), ZVCoord(), nullptr);
        notes->add_entity(dim);
        inst->Tag(dim);

        const int rc = inst->Modelize(false);
        ASSERT_EQ(host.boxes.Shown().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_NE(host.boxes.Shown().front().text.find("15041"), std::string::npos)
                << host.boxes.Shown().front().text;
        }
        // A declined burst is reported by a return value other than 0. The view must still be
        // alive with its dimension tagged and measuring, so the question has to come before the
        // first change.
        EXPECT_EQ(rc == 0, c.burst);
        EXPECT_EQ(inst->is_ghost(), c.burst);
        EXPECT_EQ(dim->GetDrawInst() == inst, !c.burst) << "declined: still the view's";
        if (!c.burst) {
            EXPECT_EQ(dim->GetUsedValueType(), 0);
        }
    }
    ZVWinApp::SetDimAssociativity(0, false, false);
}

namespace {

// A result record of `entity` with one line of each given kind: points (k, k + 0.1f, z) for k = 0, 1.
ZVEntityHLR* Result(ZVStore& store, ZVEntity* entity, std::initializer_list<ZVHiddenLineKind> kinds, float z) {
    // Three points make two segments per line, and the last z has the opposite sign, so a lost
    // sign or a dropped point would be seen in the comparison. Kinds that are not named stay
    // empty.
    ZVEntityHLR* r = store.create<ZVEntityHLR>(entity);
    for (ZVHiddenLineKind kind : kinds)
        r->AddLine(kind, {{0.0f, 0.1f, z}, {1.0f, 1.1f, z}, {2.0f, 2.1f, -z}});
    return r;
}

// A version-5 view holding `results`, its fields up to the results written by `head`.
std::string ViewWithResults(ZVStore& store, ZVDrawInst* inst, const std::function<void(g_stream&)>& head,
                            std::vector<GAtom*> results, std::vector<GAtom*> entities) {
    std::vector<GAtom*> atoms{inst};
    atoms.insert(atoms.end(), results.begin(), results.end());
    atoms.insert(atoms.end(), entities.begin(), entities.end());
    return HandFile(store, atoms,
                    {{inst,
                      [&](g_stream& s) {
                          head(s);
                          ZVAtomSet<GAtom> owned{kPtrOwning};
                          for (GAtom* r : results) owned.insert(r);
                          std::uint32_t version = 7;
                          s << owned << version;
                          // The set is an owning one and would take the records with it when it
                          // goes out of scope. Emptying it once it has been written leaves them
                          // alive in the source store, where the test still compares against them.
                          owned.clear();
                      }}},
                    {});
}

}  // namespace

// A view's results keep their entity, their five sets point for point and their child results through
// a file and a second save of it.
TEST_F(ZVDrawInstTest, HiddenLineResultsGoThroughFilesWhole) {
    // Entities on no level, so that the file holds all it points at.
    ZVLine* line = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(1, 0, 0), ZVCoord(1, 1, 0));
    ZVLine* other = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(2, 0, 0), ZVCoord(2, 1, 0));
    ZVEntityHLR* parent = Result(store(), line, {ZVHiddenLineKind::kVisible, ZVHiddenLineKind::kHidden}, 0.25f);
    ZVEntityHLR* child = Result(store(), other, {ZVHiddenLineKind::kVisibleTangent}, -3.5f);
    // The child record is in the view's own list and in its parent's list of children. After
    // loading, both must lead to the same object, which the last check of the test compares by
    // address.
    ASSERT_TRUE(parent->add_child_hlr(child));
    ZVDrawInst* inst = View();
    const std::string bytes = ViewWithResults(store(), inst, [&](g_stream& s) { HeadUpToResults(s, inst); },
                                              {parent, child}, {line, other});

    ZVStore part;
    auto read = part.read(bytes);
    ASSERT_TRUE(read.ok()) << read.error().message;
    ZVStore again;
    // The second file is written from the loaded part and not from the source, so whatever the
    // loader builds must be complete enough to be saved again. The comparison is still with the
    // records of the source.
    auto reread = again.read(part.write(g_encoding::binary));
    ASSERT_TRUE(reread.ok()) << reread.error().message;
    const ZVDrawInst* loaded = FirstOf<ZVDrawInst>(*reread);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetHLRVersion(), 7u);
    ASSERT_EQ(loaded->hlr_list_size(), 2u);
    const ZVEntityHLR* a = ZVEntityHLR::downcast(loaded->hlr_list()[0]);
    const ZVEntityHLR* b = ZVEntityHLR::downcast(loaded->hlr_list()[1]);
    ASSERT_TRUE(a && b);
    ASSERT_NE(a->GetEntity(), nullptr);
    ASSERT_NE(b->GetEntity(), nullptr);
    ASSERT_NE(ZVLine::downcast(a->GetEntity()), nullptr);
    ASSERT_NE(ZVLine::downcast(b->GetEntity()), nullptr);
    EXPECT_EQ(ZVLine::downcast(a->GetEntity())->GetStart(), line->GetStart());
    EXPECT_EQ(ZVLine::downcast(b->GetEntity())->GetStart(), other->GetStart());
    for (int k = 0; k < 5; ++k) {
        const auto kind = static_cast<ZVHiddenLineKind>(k);
        // The points are compared for equality with no tolerance. Values such as 0.1 have no exact
        // float form, so the file has to keep the bits as they are and not a rounded decimal.
        const auto same = [](const std::vector<ZVHiddenPolyline>& x, const std::vector<ZVHiddenPolyline>& y) {
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i) {
                if (x[i].size() != y[i].size()) return false;
                for (std::size_t j = 0; j < x[i].size(); ++j)
                    if (x[i][j].x != y[i][j].x || x[i][j].y != y[i][j].y || x[i][j].z != y[i][j].z) return false;
            }
            return true;
        };
        EXPECT_TRUE(same(a->GetLineSet(kind), parent->GetLineSet(kind))) << "set " << k;
        EXPECT_TRUE(same(b->GetLineSet(kind), child->GetLineSet(kind))) << "set " << k;
    }
    ASSERT_EQ(a->child_hlr_list_size(), 1u);
    EXPECT_EQ(a->child_hlr_list()[0], b);
}

// Version 1 records have no child results; a count that runs past the bytes is refused, not believed.
TEST_F(ZVDrawInstTest, OlderAndDamagedHiddenLineResults) {
    ZVLine* line = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(1, 0, 0), ZVCoord(1, 1, 0));
    ZVEntityHLR* r = Result(store(), line, {ZVHiddenLineKind::kVisible}, 1.0f);
    {
        ZVDrawInst* inst = View();
        const std::string bytes =
            HandFile(store(), {inst, r, line},
                     {{inst,
                       [&](g_stream& s) {
                           HeadUpToResults(s, inst);
                           ZVAtomSet<GAtom> owned{kPtrOwning};
                           owned.insert(r);
                           std::uint32_t version = 1;
                           s << owned << version;
                           owned.clear();
                       }},
                      {r,
                       [&](g_stream& s) {
                           r->GAtom::stream(s);
                           zv_ptr_base entity(line, kPtrStandard);
                           s << entity;
                           // Five counts follow one another, and the set at index 1, the visible
                           // lines, has one line of two points. Its six coordinates are 0 to 5, so
                           // the z of the second point has to read 5. The record ends there, with
                           // no list of children.
                           for (int k = 0; k < 5; ++k) {
                               std::uint32_t none = k == 1 ? 1 : 0;
                               s << none;
                               if (k != 1) continue;
                               std::uint32_t points = 2;
                               s << points;
                               for (int i = 0; i < 6; ++i) {
                                   // The coordinates go into the file as 32-bit patterns, which is
                                   // why the float is turned into an unsigned number of the same
                                   // bits and not converted by value.
                                   std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(i));
                                   s << bits;
                               }
                           }
                       }}},
                     {{&ZVEntityHLR::Type, 1}});
        ZVStore part;
        auto read = part.read(bytes);
        ASSERT_TRUE(read.ok()) << read.error().message;
        const ZVDrawInst* loaded = FirstOf<ZVDrawInst>(*read);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->hlr_list_size(), 1u);
        const ZVEntityHLR* got = ZVEntityHLR::downcast(loaded->hlr_list()[0]);
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(got->GetLineSet(ZVHiddenLineKind::kVisible).size(), 1u);
        EXPECT_EQ(got->GetLineSet(ZVHiddenLineKind::kVisible)[0][1].z, 5.0f);
        EXPECT_EQ(got->child_hlr_list_size(), 0u);
    }
    {
        ZVDrawInst* inst = View();
        const std::string bytes =
            HandFile(store(), {inst, r, line},
                     {{inst,
                       [&](g_stream& s) {
                           HeadUpToResults(s, inst);
                           ZVAtomSet<GAtom> owned{kPtrOwning};
                           owned.insert(r);
                           std::uint32_t version = 1;
                           s << owned << version;
                           owned.clear();
                       }},
                      {r, [&](g_stream& s) {
                           r->GAtom::stream(s);
                           zv_ptr_base entity(line, kPtrStandard);
                           s << entity;
                           // The first set claims almost 2^32 lines, and the record ends right
                           // after the number. The loader has to compare the count with the bytes
                           // that are left; reserving memory for it first would fail in another
                           // way.
                           std::uint32_t huge = 0xFFFFFFF0u;
                           s << huge;
                       }}});
        ZVStore part;
        auto read = part.read(bytes);
        EXPECT_FALSE(read.ok());
    }
}

namespace {

// The inner loop starts at the second point, so a line with no point or just one adds nothing. The
// distance includes z, so an edge that runs into depth counts with its full length.
double Length(const std::vector<ZVHiddenPolyline>& lines) {
    double total = 0;
    for (const ZVHiddenPolyline& line : lines)
        for (std::size_t i = 1; i < line.size(); ++i)
            total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y, line[i].z - line[i - 1].z);
    return total;
}

// The hidden-line lengths of the view's records: (visible, hidden) over all records.
std::pair<double, double> Lengths(const ZVDrawInst& view) {
    std::pair<double, double> total{0, 0};
    for (GAtom* a : view.hlr_list())
        if (const ZVEntityHLR* r = ZVEntityHLR::downcast(a)) {
            total.first += Length(r->GetLineSet(ZVHiddenLineKind::kVisible));
            total.second += Length(r->GetLineSet(ZVHiddenLineKind::kHidden));
        }
    return total;
}

}  // namespace

// A view from above of a 30 x 20 x 10 block at scale 1: the top is seen, the bottom hidden in
// rendering 3 and left out in rendering 2; each edge's lines are in its edge entity's record, under
// the solid's. A level under a parent level the view does not show adds nothing.
TEST_F(ZVDrawInstTest, HiddenLinesOfASolidGoToItsEdgeEntities) {
    ZVLevel* parent = TopLevel(7, "Parts");
    ZVLevel* child = ChildLevel(parent, 8, "Block");
    for (ZVLevel* on : {model, child}) {
        SCOPED_TRACE(on == model ? "top level" : "level under an undisplayed parent");
        // The body is inserted on the active level, so this call decides whether the block lands
        // on the model's level or on the child level.
        ASSERT_EQ(db()->SetActiveLevel(on), 0);
        auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
        ASSERT_TRUE(box.ok());
        ZVSolid* solid = doc().InsertBody(*box);
        ASSERT_NE(solid, nullptr);
        for (const int rendering : {3, 2}) {
            ZVDrawInst* view = View();
            ASSERT_TRUE(view->add_level(on));
            ASSERT_EQ(view->SetRendering(rendering), 0);
            ASSERT_TRUE(view->ComputeHiddenLine(false));
            const auto [seen, hidden] = Lengths(*view);
            // The view shows the child level, but its parent "Parts" is not displayed. The
            // computation succeeds and leaves no records, so an empty result is not an error.
            if (on == child) {
                EXPECT_EQ(view->hlr_list_size(), 0u);
                continue;
            }
            // The outline of the top is 2 x (30 + 20) = 100, and the bottom has the same outline
            // under it. The four upright edges are seen end on and add nothing. Rendering 2 leaves
            // the hidden lines out.
            EXPECT_NEAR(seen, 100.0, 1e-4);
            EXPECT_NEAR(hidden, rendering == 3 ? 100.0 : 0.0, 1e-4);
            for (ZVEntity* edge : solid->GetEdgeEntities()) {
                const ZVModellerShape* shape = solid->GetEdge(edge);
                ASSERT_NE(shape, nullptr);
                const auto a = ZVModellerEdgeQuery::StartPoint(*shape), b = ZVModellerEdgeQuery::EndPoint(*shape);
                ASSERT_TRUE(a && b);
                // The upright edges differ by 10 in z between their ends. They have no length when
                // seen from above, so nothing is expected of them.
                if (std::abs(a->z() - b->z()) > 1) continue;  // seen end on
                const ZVEntityHLR* r = view->FindHLR(edge);
                const ZVHiddenLineKind kind = a->z() > 5 ? ZVHiddenLineKind::kVisible : ZVHiddenLineKind::kHidden;
                if (rendering == 2 && kind == ZVHiddenLineKind::kHidden) {
                    EXPECT_EQ(r, nullptr) << "a hidden edge has no lines without hidden lines";
                    continue;
                }
                ASSERT_NE(r, nullptr);
                EXPECT_NEAR(Length(r->GetLineSet(kind)), (*b - *a).Magnitude(), 1e-4);
                // Under its solid's record when the solid has lines of its own.
                if (const ZVEntityHLR* whole = view->FindHLR(solid)) {
                    const std::vector<ZVEntityHLR*> children = whole->child_hlr_list();
                    EXPECT_NE(std::find(children.begin(), children.end(), r), children.end());
                }
            }
        }
    }
}

// The links that tie a body's faces and edges to their entities while lines are collected stay out of
// the solid's attributes: after a computation on the spot or on the workers, in either path, no place
// of the body carries "ZVLIVEENT".
TEST_F(ZVDrawInstTest, AComputationLeavesNoLiveEntityLinksOnTheBody) {
    ASSERT_EQ(db()->SetActiveLevel(model), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc().InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    ZVHiddenLineService& service = ZVHiddenLineService::Get();
    for (const bool precise : {false, true})
        for (const bool queued : {false, true}) {
            SCOPED_TRACE(std::string(precise ? "precise" : "graphics") + (queued ? ", queued" : ", on the spot"));
            ZVDrawInst* view = View();
            ASSERT_TRUE(view->add_level(model));
            ASSERT_EQ(view->SetRendering(3), 0);
            view->SetPHLV5(precise);
            view->SetPHLV5Display(precise);
            if (queued) {
                // The hook does nothing here. This service is the one shared by the application,
                // so the hook is taken away again below and later tests do not run with it.
                service.SetQueuedHook([] {});
                // The queued way starts a job and returns, so the view is pending until Wait has
                // taken the result in. The on-the-spot way has its records when the call returns.
                service.Refresh(*view);
                EXPECT_TRUE(view->IsHiddenLinePending());
                EXPECT_TRUE(service.Wait(*view));
                service.SetQueuedHook({});
            } else {
                ASSERT_TRUE(view->ComputeHiddenLine(false));
            }
            EXPECT_NE(view->hlr_list_size(), 0u);
            const ZVModellerAttribTable* table = solid->GetAttributes();
            // A body without an attribute table has nothing that could carry a link, so that case
            // passes as it is.
            if (!table) continue;
            for (const auto& [place, attributes] : table->Places())
                EXPECT_FALSE(attributes.contains("ZVLIVEENT")) << "key " << place.key;
        }
}

// Results hold while the view's inputs stay as they were and the database has not moved on; a change
// to what the view shows makes them go stale and recompute.
TEST_F(ZVDrawInstTest, HiddenLineResultsAreReusedUntilTheViewChanges) {
    ASSERT_EQ(db()->SetActiveLevel(model), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
    ASSERT_TRUE(box.ok());
    ASSERT_NE(doc().InsertBody(*box), nullptr);
    ZVDrawInst* view = View();
    ASSERT_TRUE(view->add_level(model));
    ASSERT_EQ(view->SetRendering(3), 0);
    // The changes made while setting the view up would count against its results, so the flags are
    // cleared as the display would do after drawing.
    view->ClearChangeFlags();
    EXPECT_FALSE(view->IsHLRCacheVersionCorrect()) << "no results yet";
    ASSERT_TRUE(view->ComputeHiddenLine(true));
    // The step is closed after the computation. The results must still count as current, so taking
    // them in is not itself a change that makes them old.
    doc().NoteState(true);
    EXPECT_TRUE(view->IsHLRCacheVersionCorrect());
    const std::vector<GAtom*> first = view->hlr_list();
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(view->ComputeHiddenLine(true));
    // The addresses of the records are compared. Equal lines would not be enough, since a second
    // computation would give those as well.
    EXPECT_EQ(view->hlr_list(), first) << "reused, not recomputed";

    ASSERT_EQ(view->SetRendering(2), 0);  // what the view shows changed
    EXPECT_FALSE(view->IsHLRCacheVersionCorrect());
    ASSERT_TRUE(view->ComputeHiddenLine(true));
    EXPECT_NE(view->hlr_list(), first);
    EXPECT_NEAR(Lengths(*view).second, 0.0, 1e-9);

    // Rendering 1 needs no hidden lines, so the view counts as current even though it still holds
    // the records of rendering 2. The next computation then removes them.
    ASSERT_EQ(view->SetRendering(1), 0);
    EXPECT_TRUE(view->IsHLRCacheVersionCorrect()) << "wireframe needs no results";
    ASSERT_TRUE(view->ComputeHiddenLine(false));
    EXPECT_EQ(view->hlr_list_size(), 0u);
}

// Views queued on worker threads end up as a computation on the spot would leave them; a view whose
// inputs changed while its job ran drops that result and keeps what it showed.
TEST_F(ZVDrawInstTest, QueuedHiddenLinesEqualASerialComputation) {
    ASSERT_EQ(db()->SetActiveLevel(model), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
    ASSERT_TRUE(box.ok());
    ASSERT_NE(doc().InsertBody(*box), nullptr);
    // Two threads serve three jobs, so at least one job has to wait for another and more than one
    // can run at a time.
    ZVHiddenLinePool pool(2);
    std::vector<ZVDrawInst*> queued, serial;
    for (const int rendering : {3, 2, 3}) {
        for (std::vector<ZVDrawInst*>* views : {&queued, &serial}) {
            ZVDrawInst* view = View();
            ASSERT_TRUE(view->add_level(model));
            ASSERT_EQ(view->SetRendering(rendering), 0);
            views->push_back(view);
        }
        ASSERT_TRUE(serial.back()->ComputeHiddenLine(false));
    }
    // The scale is changed after the loop, so the serial view is computed a second time. Its twin
    // has not been queued yet and starts at the new scale.
    ASSERT_TRUE(queued[2]->SetScale(2.0));  // the third looks closer
    ASSERT_TRUE(serial[2]->SetScale(2.0));
    ASSERT_TRUE(serial[2]->ComputeHiddenLine(false));
    for (ZVDrawInst* view : queued) EXPECT_NE(view->QueueHiddenLine(pool), 0u);
    for (ZVDrawInst* view : queued) EXPECT_TRUE(pool.Wait(view->HiddenLineJobKey()));
    // A finished job does not touch the view by itself. The results are handed over in this call,
    // on the caller's thread, and the number says how many views took theirs.
    EXPECT_EQ(ZVDrawInst::InstallFinishedHiddenLines(store(), pool), 3);
    for (std::size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(queued[i]->IsHiddenLinePending());
        EXPECT_EQ(queued[i]->hlr_list_size(), serial[i]->hlr_list_size());
        const auto [seen, hidden] = Lengths(*queued[i]);
        EXPECT_NEAR(seen, Lengths(*serial[i]).first, 1e-9);
        EXPECT_NEAR(hidden, Lengths(*serial[i]).second, 1e-9);
    }
    // The third view is at scale 2, so the visible outline of 100 shows as 200. The check catches
    // a queued view that was computed at its earlier scale even if its serial twin were wrong in
    // the same way.
    EXPECT_NEAR(Lengths(*queued[2]).first, 200.0, 1e-4);

    const std::vector<GAtom*> before = queued[0]->hlr_list();
    ASSERT_NE(queued[0]->QueueHiddenLine(pool), 0u);
    // The view changes while its job is under way or already finished. Either way the result was
    // made for rendering 3, so taking it in must be refused, the count is 0, and the old records
    // stay with no job pending.
    ASSERT_EQ(queued[0]->SetRendering(2), 0);
    EXPECT_TRUE(pool.Wait(queued[0]->HiddenLineJobKey()));
    EXPECT_EQ(ZVDrawInst::InstallFinishedHiddenLines(store(), pool), 0);
    EXPECT_EQ(queued[0]->hlr_list(), before);
    EXPECT_FALSE(queued[0]->IsHiddenLinePending());
}

namespace {

// A part holding one 30 x 20 x 10 block and a hidden-line view of it, made in the same steps each time,
// so that two such parts give their views the same serial.
ZVDrawInst* BlockAndView(ZVPartDoc& part) {
    ZVLevel* level = AddLevel(part, 1, "Model");
    if (part.GetDatabase()->SetActiveLevel(level) != 0) return nullptr;
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
    if (!box.ok() || part.InsertBody(*box) == nullptr) return nullptr;
    auto* view = part.GetGDoc().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Front");
    if (!view->add_level(level) || view->SetRendering(3) != 0) return nullptr;
    return view;
}

}  // namespace

// Views of two parts that happen to have the same serial are two jobs: neither drops the other's, and each
// takes its own result.
TEST_F(ZVDrawInstTest, ViewsOfTwoPartsWithTheSameSerialKeepTheirOwnJobs) {
    ZVPartDoc one, other;
    ZVDrawInst* first = BlockAndView(one);
    ZVDrawInst* second = BlockAndView(other);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->serial(), second->serial()) << "the fixture needs the same serial in both parts";
    // The two views look the same apart from this scale. If one took the other's result, the
    // visible lengths 100 and 200 below would be exchanged or equal.
    ASSERT_TRUE(second->SetScale(2.0));  // the second's lines are twice as long
    ZVHiddenLinePool pool(2);
    ASSERT_NE(first->QueueHiddenLine(pool), 0u);
    ASSERT_NE(second->QueueHiddenLine(pool), 0u);
    EXPECT_NE(first->HiddenLineJobKey(), second->HiddenLineJobKey());
    // A job key leads back to its view, and it has to be the view of the right part. The serial
    // alone could not do that here, as both views have the same one.
    EXPECT_EQ(ZVDrawInst::FromHiddenLineJobKey(second->HiddenLineJobKey()), second);
    EXPECT_TRUE(pool.Wait(first->HiddenLineJobKey()));
    EXPECT_TRUE(pool.Wait(second->HiddenLineJobKey()));
    // Finished results of both parts are taken in by this one call, since they are in the same
    // pool. The number returned still covers the views of the part that was asked for.
    EXPECT_EQ(ZVDrawInst::InstallFinishedHiddenLines(one.GetGDoc(), pool), 1) << "counted for this part only";
    EXPECT_FALSE(first->IsHiddenLinePending());
    EXPECT_FALSE(second->IsHiddenLinePending()) << "the other part's view took its result too";
    EXPECT_NEAR(Lengths(*first).first, 100.0, 1e-4);
    EXPECT_NEAR(Lengths(*second).first, 200.0, 1e-4);
}

// The application's service: a view asks with the cache allowed, so a view whose results hold queues
// nothing, and asking again while its job runs queues no second one; the status names the computing view
// until the results are taken in, and then the view holds what a computation on the spot gives.
TEST_F(ZVDrawInstTest, TheServiceQueuesStaleViewsOnceAndTakesTheirResultsIn) {
    ZVDrawInst* view = BlockAndView(doc());
    ZVDrawInst* spot = BlockAndView(doc());
    ASSERT_TRUE(view && spot);
    view->ClearChangeFlags();
    spot->ClearChangeFlags();
    // The second view is computed on the spot and gives the lines to compare with. Later it also
    // serves as a view whose results still hold.
    ASSERT_TRUE(spot->ComputeHiddenLine(false));
    ZVHiddenLineService service;
    service.SetThreadCount(1);
    int queued = 0;
    service.SetQueuedHook([&] { ++queued; });
    EXPECT_TRUE(service.IsAttached());

    EXPECT_TRUE(service.Request(*view));
    // The second request says true as well, because a computation is under way, but it must not
    // queue a job. The hook counts the jobs that were really queued.
    EXPECT_TRUE(service.Request(*view));
    EXPECT_EQ(queued, 1) << "the running job is for what the view shows";
    EXPECT_TRUE(view->IsHiddenLinePending());
    // Searching from position 0 for a match at 0 tests how the text begins. What follows the
    // view's name is left open.
    EXPECT_EQ(service.StatusText().rfind("Hidden lines: Front ", 0), 0u) << service.StatusText();
    EXPECT_TRUE(service.WaitAll(&store()));
    EXPECT_FALSE(service.IsBusy());
    EXPECT_EQ(service.StatusText(), "");
    EXPECT_EQ(view->hlr_list_size(), spot->hlr_list_size());
    EXPECT_NEAR(Lengths(*view).first, Lengths(*spot).first, 1e-9);
    EXPECT_NEAR(Lengths(*view).second, Lengths(*spot).second, 1e-9);

    // After the step is closed the results of the second view are still current, so the request
    // answers false and the count of jobs stays at 1.
    doc().NoteState(true);
    EXPECT_FALSE(service.Request(*spot)) << "results that hold are kept";
    EXPECT_EQ(queued, 1);

    // A job whose view changed while it ran is dropped and asked again, and the wait ends with the new lines.
    ASSERT_EQ(view->SetRendering(2), 0);
    EXPECT_TRUE(service.Request(*view));
    // The curve resolution changes after the job was queued, so its result no longer fits the
    // view. WaitAll has to drop it, queue a third job and wait for that one too, which is why the
    // count reaches 3.
    ASSERT_EQ(view->SetPHLCurveRes(40), 0);
    EXPECT_TRUE(service.WaitAll(&store()));
    EXPECT_FALSE(view->IsHiddenLinePending());
    EXPECT_EQ(queued, 3);
    EXPECT_NEAR(Lengths(*view).first, 100.0, 1e-4);
    EXPECT_NEAR(Lengths(*view).second, 0.0, 1e-9);
}

// A shown view with results draws them in "HoopsHLR", one polyline per line in the segment of its kind,
// each naming its edge entity for picks, and keeps the model's own copies out of sight; back in
// wireframe the copies show again and the lines go.
TEST_F(ZVDrawInstDisplayTest, HiddenLineResultsAreDrawnAndPickedAsTheirEdges) {
    ASSERT_EQ(doc.GetDatabase()->SetActiveLevel(level), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 3, 2, 1);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc.InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    ASSERT_TRUE(inst->add_level(level));
    ASSERT_EQ(inst->SetRendering(3), 0);
    // The lines are computed before the sheet is drawn, so the first drawing already has results
    // to show.
    ASSERT_TRUE(inst->ComputeHiddenLine(false));
    ASSERT_EQ(sheet->AddToHDB(false), 0);
    const long geometry = inst->GetModelGeometryKey();
    ASSERT_NE(geometry, 0);
    ZVGraphicsDB& g = ZVDisplayDB::Get();

    // The lines are counted over all records and all five kinds. The total is compared below with
    // the polylines drawn in the visible and hidden segments, so no line may be lost and none may
    // have gone to another kind.
    std::size_t lines = 0;
    for (GAtom* a : inst->hlr_list())
        for (int k = 0; k < 5; ++k)
            lines += ZVEntityHLR::downcast(a)->GetLineSet(static_cast<ZVHiddenLineKind>(k)).size();
    const std::vector<ZVEntity*> edges = solid->GetEdgeEntities();
    const auto drawn = [&](const char* kind) {
        std::vector<ZVGContent> found;
        if (const long set = Find(geometry, std::string("HoopsHLR/") + kind); set != 0)
            found = g.ShowContents(set, "polyline", true);
        return found;
    };
    std::size_t seen = 0;
    for (const char* kind : {"Visible", "Hidden"}) {
        SCOPED_TRACE(kind);
        const std::vector<ZVGContent> polylines = drawn(kind);
        // Four edges each; the fixture's line, a wireframe curve along the block's bottom edge, is
        // hidden under its top.
        const bool visible = std::string(kind) == "Visible";
        EXPECT_EQ(polylines.size(), visible ? 4u : 5u) << Dump();
        for (const ZVGContent& c : polylines) {
            // A drawn line is turned back into the entity it stands for. For the block these are
            // its edge entities, and the fixture's own line may come up among the hidden ones.
            ZVEntity* picked = inst->ConvertHiddenLineKey(static_cast<long>(c.key));
            EXPECT_EQ(inst->HiddenLineReference(static_cast<long>(c.key)), nullptr) << "a line of the part's own";
            // A pick of the line on the sheet, along its segments, names the same entity.
            ZVGPickHit hit;
            hit.geometry = c.key;
            std::vector<ZVGKey> path;
            // The walk goes from the line up to the root, and each owner is put in front, so the
            // path ends up in order from the root down as a pick gives it.
            for (long k = g.ShowOwner(c.key); k != 0 && k != kZVGFailed; k = g.ShowOwner(k)) path.insert(path.begin(), k);
            hit.path = path;
            zv_ptr<ZVEntity> viaPick;
            ZVDrawInst* through = nullptr;
            // The selection is resolved in layout mode, since the line is picked on the sheet and
            // has to be traced through the view to the model. The mode is put back at once, so the
            // next part of the loop runs as before.
            doc.SetLayoutMode(true);
            EXPECT_EQ(ZVEntity::ConvertHoopsSelection(hit, viaPick, through, false, &doc), 0);
            doc.SetLayoutMode(false);
            EXPECT_EQ(viaPick.get(), picked);
            EXPECT_EQ(through, inst);
            if (picked == line && !visible) continue;
            EXPECT_NE(std::find(edges.begin(), edges.end(), picked), edges.end()) << "an edge entity of the solid";
        }
        seen += polylines.size();
    }
    EXPECT_EQ(seen, lines);
    const long copies = Find(geometry, "HLR");
    ASSERT_NE(copies, 0);
    // While results are shown, the model's own copies stay in the display and are only made
    // invisible by a setting on their segment. Going back to wireframe removes that setting, so
    // the copies need not be drawn again.
    const std::string hiddenCopies = g.Dump(copies);
    EXPECT_NE(hiddenCopies.find("visibility"), std::string::npos) << hiddenCopies;

    ASSERT_EQ(inst->SetRendering(1), 0);
    ASSERT_TRUE(inst->ComputeHiddenLine(false));
    EXPECT_TRUE(drawn("Visible").empty());
    const std::string shownCopies = g.Dump(copies);
    EXPECT_EQ(shownCopies.find("visibility"), std::string::npos) << shownCopies;
}

namespace {

// The colour index and line weight a drawn key is shown with, from the segments above it.
std::pair<float, float> DrawnWith(long key) {
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    // The colour is asked from the segment that holds the line, because the attributes are set on
    // segments and inherited downwards. If there is no colour index the answer is -1, a value that
    // no test expects.
    const std::optional<ZVGRendition> r = g.NetRendition(g.ShowOwner(key));
    if (!r || !r->color[zvg::kLines].byIndex) return {-1.0f, -1.0f};
    return {r->color[zvg::kLines].index, r->lineWeight};
}

// A view's change of colour (and, where asked, width) for one entity.
ZVAttrib Override(unsigned char colour, unsigned char width = 0) {
    ZVAttrib a;
    EXPECT_EQ(a.SetColor(colour), 0);
    a.SetColorFlags(2);
    if (width != 0) {
        EXPECT_EQ(a.SetWidth(width), 0);
        a.SetWidthFlags(2);
    }
    return a;
}

}  // namespace

// A view that overrides a model line's attributes draws its copy in them, once the change command
// has told it and again after its rebuild; another view of the same line keeps the line's own.
TEST_F(ZVDrawInstDisplayTest, AViewDrawsItsOwnAttributesForAModelLineAndOtherViewsTheLines) {
    ASSERT_EQ(line->SetColor(3), 0);
    ZVDrawInst* other = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Side");
    ASSERT_EQ(other->SetHalfSizes(3.0, 2.0), 0);
    sheetLevel->add_entity(other);
    for (ZVDrawInst* v : {inst, other}) ASSERT_TRUE(v->add_level(level));
    // The model is drawn as well as the sheet, so the line has a display of its own beside the
    // copies in the two views. The test can then tell a change of the copy from a change of the
    // line itself.
    ASSERT_EQ(doc.GetDatabase()->AddToHDB(false), 0);
    ASSERT_EQ(sheet->AddToHDB(false), 0);
    ASSERT_EQ(DrawnWith(inst->GetDisplayKey(line)).first, 3.0f) << Dump();
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    const long own = line->GetEitherKey(false);
    ASSERT_NE(own, 0) << "the model shows the line itself";
    // Whether the model's own display of the line is inside the view.
    const auto ownInView = [&] {
        for (long k = g.ShowOwner(own); k != 0 && k != kZVGFailed; k = g.ShowOwner(k))
            if (k == inst->GetSegmentKey(false)) return true;
        return false;
    };
    // The other view's line weight is kept as the measure. It does not override anything, so it
    // shows the weight the line has by itself.
    const float ownWeight = DrawnWith(other->GetDisplayKey(line)).second;

    // As the attribute change command does it: the override, then the copy follows the entity.
    inst->AddAttribMod(line, Override(5, 7));
    inst->UpdateModelGeometry(line);
    for (const char* when : {"told", "rebuilt"}) {
        SCOPED_TRACE(when);
        const auto [colour, weight] = DrawnWith(inst->GetDisplayKey(line));
        EXPECT_EQ(colour, 5.0f) << Dump();
        EXPECT_GT(weight, ownWeight) << Dump();
        EXPECT_EQ(DrawnWith(other->GetDisplayKey(line)), std::make_pair(3.0f, ownWeight));
        EXPECT_FALSE(ownInView()) << "only the view's copy moves";
        EXPECT_EQ(DrawnWith(own).first, 3.0f);
        // The update comes at the end of the pass, so the first pass sees the copy as the direct
        // call left it and the second sees it after the rebuild.
        inst->OnUpdate();
        EXPECT_FALSE(inst->IsGeometryChanged());
    }
    EXPECT_EQ(line->GetColor(), 3) << "the model's line keeps its colour";
}

// A hidden-line view draws its lines in its line attributes: new ones show at the next display
// update, a view's override of an edge, or of the solid it bounds (which wins), colours that edge's
// lines in this view, and a highlight shows on them at once.
TEST_F(ZVDrawInstDisplayTest, HiddenLinesShowNewLineAttributesAndTheViewsOverridesAtOnce) {
    ASSERT_EQ(doc.GetDatabase()->SetActiveLevel(level), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 3, 2, 1);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc.InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    ASSERT_TRUE(inst->add_level(level));
    // The fixture's line is blanked, so the four polylines found below all belong to the block.
    ASSERT_TRUE(inst->add_blanked(line));
    ASSERT_EQ(inst->SetRendering(2), 0);
    ASSERT_TRUE(inst->ComputeHiddenLine(false));
    ASSERT_EQ(sheet->AddToHDB(false), 0);
    inst->ClearChangeFlags();
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    // The colour of each visible line, with the entity it stands for.
    const auto visible = [&] {
        std::vector<std::pair<const ZVEntity*, float>> out;
        const long set = Find(inst->GetModelGeometryKey(), "HoopsHLR/Visible");
        if (set != 0)
            for (const ZVGContent& c : g.ShowContents(set, "polyline", true))
                out.emplace_back(inst->ConvertHiddenLineKey(static_cast<long>(c.key)),
                                 DrawnWith(static_cast<long>(c.key)).first);
        return out;
    };
    ASSERT_EQ(visible().size(), 4u) << Dump();

    ZVAttrib seen = inst->GetLineAttrib(ZVDrawInst::Visible);
    ASSERT_EQ(seen.SetColor(11), 0);
    inst->SetLineAttrib(ZVDrawInst::Visible, seen);
    // Only the attributes of the lines changed. The update has to give the lines already drawn the
    // new colour, with no new computation asked for here.
    ASSERT_TRUE(inst->IsAttribChanged());
    inst->OnUpdate();
    for (const auto& [e, colour] : visible()) EXPECT_EQ(colour, 11.0f) << Dump();

    const ZVEntity* edge = visible().front().first;
    ASSERT_NE(edge, nullptr);
    ASSERT_EQ(edge->GetParentEntity(), solid);
    struct Case {
        const char* what;
        ZVEntity* overridden;
        unsigned char colour;
        float edgeColour, othersColour;
    };
    // The overrides add up: the edge still has its colour 5 when the solid gets colour 9. The
    // solid's override wins, so the edge shows 9 like the others.
    const Case cases[] = {
        {"the edge", const_cast<ZVEntity*>(edge), 5, 5.0f, 11.0f},
        {"the solid, over the edge's", solid, 9, 9.0f, 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst->AddAttribMod(c.overridden, Override(c.colour));
        inst->UpdateModelGeometry(c.overridden);
        // The colours are read twice, right after the change was passed on and again after the
        // display update, since the update must not bring the old colours back.
        for (const auto& [e, colour] : visible()) EXPECT_EQ(colour, e == edge ? c.edgeColour : c.othersColour);
        inst->OnUpdate();
        for (const auto& [e, colour] : visible()) EXPECT_EQ(colour, e == edge ? c.edgeColour : c.othersColour);
    }
    // A selected edge of the sheet shown shows its lines in the highlight colour, and its own again
    // once let go.
    doc.SetLayoutMode(true);
    doc.SetActiveLayout(sheet);
    ASSERT_EQ(doc.GetActiveLayout(), sheet);
    // The highlight has to reach the lines of this edge in the view, although they are drawn from
    // the result records and not from the edge's own display. The other lines keep colour 9.
    edge->Highlight(66, false, 0);
    for (const auto& [e, colour] : visible()) EXPECT_EQ(colour, e == edge ? 66.0f : 9.0f);
    edge->Unhighlight(false);
    for (const auto& [e, colour] : visible()) EXPECT_EQ(colour, 9.0f);
    // The active layout and the layout mode belong to the part, so they are put back before the
    // fixture is taken down.
    doc.SetActiveLayout(nullptr);
    doc.SetLayoutMode(false);
}

// Modelizing a hidden-line view gives its seen and hidden lines as flat lines in the view's line
// attributes, cut at the border, and leaves the solid alone.
TEST_F(ZVDrawInstTest, AHiddenLineViewModelizesToItsLines) {
    ASSERT_EQ(db()->SetActiveLevel(model), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc().InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    for (const double half : {100.0, 10.0}) {
        SCOPED_TRACE(half);
        ZVDrawInst* view = View();
        ASSERT_TRUE(view->add_level(model));
        ASSERT_EQ(view->SetRendering(3), 0);
        ASSERT_EQ(view->SetHalfSizes(half, half / 2), 0);
        // The hidden lines get colour 5, which is then used to count them among the entities that
        // come out. The other kinds keep their defaults.
        ZVAttrib hiddenColour;
        ASSERT_EQ(hiddenColour.SetColor(5), 0);
        view->SetLineAttrib(ZVDrawInst::Hidden, hiddenColour);
        std::vector<ZVEntity*> made;
        // No computation was asked for beforehand, so this call has to see to the hidden lines
        // itself before it turns them into entities.
        ASSERT_EQ(view->ModelizeTo(made, true), 0);
        int seen = 0, hidden = 0;
        double length = 0;
        for (ZVEntity* e : made) {
            const ZVLine* l = ZVLine::downcast(e);
            ASSERT_NE(l, nullptr) << e->type().class_name();
            // Both ends are tested: they have to lie flat at z = 0 and within the border. The
            // coordinates are those of the view, since the view was not moved and is at scale 1.
            for (const ZVCoord& p : {l->GetStart(), l->GetEnd()}) {
                EXPECT_NEAR(p.z(), 0.0, 1e-9);
                EXPECT_LE(std::abs(p.x()), half + 1e-9);
                EXPECT_LE(std::abs(p.y()), half / 2 + 1e-9);
            }
            ZVEntityAttrib a;
            e->GetNetAttrib(a);
            if (a.basic.colour == 5)
                ++hidden;
            else
                ++seen;
            length += (l->GetEnd() - l->GetStart()).Magnitude();
        }
        // The large border cuts nothing, and four visible and four hidden lines give twice the
        // outline of 100. The small border reaches 10 by 5, so the block, which has its corner at
        // the origin, is cut.
        if (half == 100.0) {
            EXPECT_EQ(seen, 4);
            EXPECT_EQ(hidden, 4);
            EXPECT_NEAR(length, 200.0, 1e-6);
        } else {
            // Only the parts within x 0..10 and y 0..5 of the block's outline are left: 10 + 5 twice.
            EXPECT_NEAR(length, 30.0, 1e-6);
        }
    }
    EXPECT_NE(solid->GetBody().IsNull(), true) << "the model keeps its solid";
}

// The lines of a modelized hidden-line view take what the view's line attribute sets itself and keep the
// solid's own values where it inherits them; a solid marked to keep its own attributes keeps them all.
TEST_F(ZVDrawInstTest, AModelizedViewsLinesTakeOnlyWhatItsLineAttributeSets) {
    ASSERT_EQ(db()->SetActiveLevel(model), 0);
    ZVAttrib seen;  // colour 9 set by the view, style, width and pen inherited
    ASSERT_EQ(seen.SetColor(9), 0);
    seen.SetStyleFlags(ZVAttrib::kInherit);
    seen.SetWidthFlags(ZVAttrib::kInherit);
    seen.SetPenFlags(ZVAttrib::kInherit);
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "marked to keep its own" : "not marked");
        auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
        ASSERT_TRUE(box.ok());
        ZVModellerAttribTable table;
        // The mark is an attribute on the body itself, set before the body is inserted. The solid
        // made from it then refuses the attributes of the view's lines.
        if (keep) {
            ASSERT_TRUE(table.Set({}, ZVModellerEntityAttribs::kDontOverride,
                                  std::string(ZVModellerEntityAttribs::kDontOverride)));
        }
        ZVSolid* solid = doc().InsertBody(*box, table);
        ASSERT_NE(solid, nullptr);
        ASSERT_EQ(solid->SetColor(3), 0);
        ASSERT_EQ(solid->SetStyle(2), 0);
        ZVBasicAttrib own;
        ASSERT_FALSE(solid->GetEdgeEntities().empty());
        // The values are taken from an edge entity after the solid was given its colour and style,
        // so they are what the edges show by themselves. They serve as the expectation for
        // whatever the view does not set.
        solid->GetEdgeEntities().front()->GetNetAttrib(own);
        ZVDrawInst* view = View();
        ASSERT_TRUE(view->add_level(model));
        ASSERT_EQ(view->SetRendering(2), 0);
        // The same attribute is given to visible and exterior lines, so the result does not depend
        // on which of the two kinds an outline edge is sorted into.
        view->SetLineAttrib(ZVDrawInst::Visible, seen);
        view->SetLineAttrib(ZVDrawInst::Exterior, seen);
        std::vector<ZVEntity*> made;
        ASSERT_EQ(view->ModelizeTo(made, true), 0);
        ASSERT_FALSE(made.empty());
        for (ZVEntity* e : made) {
            ZVBasicAttrib a;
            e->GetNetAttrib(a);
            EXPECT_EQ(a.colour, keep ? own.colour : 9);
            EXPECT_EQ(a.style, own.style) << "the view's style is inherited";
            EXPECT_EQ(a.width, own.width);
            EXPECT_EQ(a.pen, own.pen);
        }
        // The entities, the view and the solid are removed after each pass. The second solid goes
        // on the same level, and a view of that level would otherwise show both.
        for (ZVEntity* e : made) g_forget(e);
        g_forget(view);
        g_forget(solid);
    }
}

// A circle the border cuts keeps the arcs inside it, cut where they leave: seen from above, a cylinder
// of radius 10 in a border 5 wide each side keeps the two arcs between 60 and 120 degrees and between
// 240 and 300.
TEST_F(ZVDrawInstTest, AHiddenLineCircleIsCutWhereItLeavesTheBorder) {
    ASSERT_EQ(db()->SetActiveLevel(model), 0);
    auto cylinder = ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 10, 5);
    ASSERT_TRUE(cylinder.ok());
    ASSERT_NE(doc().InsertBody(*cylinder), nullptr);
    ZVDrawInst* view = View();
    ASSERT_TRUE(view->add_level(model));
    ASSERT_EQ(view->SetRendering(2), 0);
    // The circle has radius 10 and the border ends at x = 5 on each side, where the cosine is 0.5
    // and the angle 60 degrees. The height of 100 cuts nothing, so the cuts are at the sides
    // alone.
    ASSERT_EQ(view->SetHalfSizes(5, 100), 0);
    view->SetPHLV5Display(true);  // precise: the circle stays a circle
    view->SetPHLV5(true);
    std::vector<ZVEntity*> made;
    ASSERT_EQ(view->ModelizeTo(made, true), 0);
    double length = 0;
    int arcs = 0;
    for (ZVEntity* e : made) {
        double l = 0;
        ASSERT_EQ(e->Length(l, nullptr), 0);
        length += l;
        if (ZVArc::downcast(e) != nullptr) ++arcs;
        // The start is taken on segment 1 at position 0 and the end on the last segment at
        // position 1, so the check also holds for an entity made of several segments.
        for (const double t : {0.0, 1.0}) {
            ZVCoord p;
            ASSERT_EQ(e->Evaluate(false, false, t == 0.0 ? 1 : e->SegmentCount(), t, nullptr, &p), 0);
            EXPECT_LE(std::abs(p.x()), 5 + 1e-6) << e->type().class_name();
        }
    }
    EXPECT_EQ(arcs, 2);
    // Two arcs of 60 degrees on radius 10 are 2 x pi / 3 x 10, about 20.94. The length is summed
    // over all entities made, so stray pieces beside the two arcs would show.
    EXPECT_NEAR(length, 2 * std::numbers::pi / 3 * 10, 1e-4);
}

// Computing a view's hidden lines is no change of the part: no undo step, nothing to note, and the
// lines count as current at once. A view deleted, brought back and deleted again through undo and
// redo, computing in between, leaves no result behind for a save.
TEST_F(ZVDrawInstTest, HiddenLineResultsStayOutOfUndo) {
    ASSERT_EQ(db()->SetActiveLevel(model), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
    ASSERT_TRUE(box.ok());
    ASSERT_NE(doc().InsertBody(*box), nullptr);
    ZVDrawInst* view = View();
    ASSERT_TRUE(view->add_level(model));
    ASSERT_EQ(view->SetRendering(3), 0);
    view->ClearChangeFlags();  // as the display leaves them
    store().set_undo(true);
    (void)store().note_state();
    doc().NoteState(true);
    const std::size_t steps = store().undo_count();
    const unsigned long state = db()->GetStateNumber();
    // The records are counted in the store and not in the view, so a record that has lost its view
    // is still found.
    const auto results = [this] {
        int n = 0;
        for (GAtom* a : store().live_atoms()) n += ZVEntityHLR::downcast(a) != nullptr;
        return n;
    };

    ASSERT_TRUE(view->ComputeHiddenLine(false));
    ASSERT_GT(view->hlr_list_size(), 0u);
    EXPECT_TRUE(store().open_step_empty()) << "computing changed the part";
    EXPECT_TRUE(view->IsHLRCacheVersionCorrect()) << "current only after the next change";
    // The flag is cleared and the step closed after the computation. A part that then counted as
    // modified would ask to be saved although the user changed nothing.
    doc().SetModifiedFlag(false);
    doc().NoteState(true);
    EXPECT_FALSE(doc().IsModified());
    EXPECT_EQ(store().undo_count(), steps);
    EXPECT_EQ(db()->GetStateNumber(), state);
    EXPECT_TRUE(view->IsHLRCacheVersionCorrect());
    const int computed = results();
    ASSERT_EQ(computed, static_cast<int>(view->hlr_list_size()));

    g_forget(view);
    ASSERT_TRUE(store().note_state());
    EXPECT_EQ(results(), 0);
    ASSERT_TRUE(store().undo());
    ASSERT_FALSE(view->is_ghost());
    // The view is computed again while the undone deletion can still be redone. The redo below has
    // to work, so this computation must not count as a new edit, and the new records must go with
    // the view.
    ASSERT_TRUE(view->ComputeHiddenLine(true));
    EXPECT_EQ(results(), computed);
    ASSERT_TRUE(store().redo());
    EXPECT_EQ(results(), 0) << "results outlive their view";
    // The part is written and read again to see what a save would hold. A record without its view
    // would come back as a live atom in the new store.
    ZVStore reopened;
    auto read = reopened.read(store().write(g_encoding::binary));
    ASSERT_TRUE(read.ok()) << read.error().message;
    for (GAtom* a : reopened.live_atoms()) EXPECT_EQ(ZVEntityHLR::downcast(a), nullptr) << "an orphan saved";
    ASSERT_TRUE(store().undo());
    EXPECT_EQ(results(), 0) << "a result came back from an undo step";
    // The view's list is checked against the store by serial number. An entry whose record is no
    // longer alive there would be a pointer to something that was deleted.
    for (GAtom* r : view->hlr_list()) EXPECT_NE(store().live_atom(r->serial()), nullptr) << "a dead record";
}

// Results computed inside a command and then undone leave no dead record in the view: the view holds
// live records or none.
TEST_F(ZVDrawInstTest, UndoingTheStepThatComputedHiddenLinesLeavesNoDeadRecords) {
    ASSERT_EQ(db()->SetActiveLevel(model), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
    ASSERT_TRUE(box.ok());
    ASSERT_NE(doc().InsertBody(*box), nullptr);
    ZVDrawInst* view = View();
    ASSERT_TRUE(view->add_level(model));
    ASSERT_EQ(view->SetRendering(3), 0);
    store().set_undo(true);
    (void)store().note_state();
    // The computation runs between two notes, as it would inside a command. Records and the view's
    // list must agree after undo and after redo, whether the list is then empty or filled.
    ASSERT_TRUE(view->ComputeHiddenLine(false));
    ASSERT_GT(view->hlr_list_size(), 0u);
    (void)store().note_state();
    ASSERT_TRUE(store().undo());
    for (GAtom* r : view->hlr_list()) EXPECT_NE(store().live_atom(r->serial()), nullptr) << "a dead record";
    ASSERT_TRUE(store().redo());
    for (GAtom* r : view->hlr_list()) EXPECT_NE(store().live_atom(r->serial()), nullptr) << "a dead record";
}

namespace {

// The visible and hidden lengths of a fresh view of the same levels and placement, computed on the spot.
std::pair<double, double> FreshLengths(ZVStore& store, const ZVDrawInst& like) {
    // The new view takes the rotation, the view matrix, the levels and the rendering of the given
    // one, but is made at scale 1, so it can be compared with views at that scale. It is forgotten
    // again and does not stay in the part.
    ZVDrawInst* fresh = store.create<ZVDrawInst>(like.GetRotation(), like.GetViewMatrix(), 1.0, 1, "Fresh");
    for (ZVLevel* level : like.GetDisplayedLevels()) (void)fresh->add_level(level);
    (void)fresh->SetRendering(like.GetRendering());
    EXPECT_TRUE(fresh->ComputeHiddenLine(false));
    const std::pair<double, double> lengths = Lengths(*fresh);
    g_forget(fresh);
    return lengths;
}

}  // namespace

// Four views of a block, the fourth also of a line on a level of its own: moving the line makes only
// the fourth compute again; undoing the move computes nothing, the fourth taking its earlier lines from
// what it remembers. Every view then shows what a computation on the spot gives.
TEST_F(ZVDrawInstTest, OnlyViewsShowingAChangedEntityComputeAndUndoComputesNothing) {
    ASSERT_EQ(db()->SetActiveLevel(model), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
    ASSERT_TRUE(box.ok());
    ASSERT_NE(doc().InsertBody(*box), nullptr);
    ZVLevel* extra = TopLevel(2, "Extra");
    // The line lies at y = 30, beside the block that ends at y = 20, so the block cannot hide it.
    // Its whole length of 10 is added to the visible lines of the fourth view.
    auto* moved = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 30, 20), ZVCoord(10, 30, 20));
    extra->add_entity(moved);
    std::vector<ZVDrawInst*> views;
    for (int i = 0; i < 4; ++i) {
        ZVDrawInst* view = View();
        ASSERT_TRUE(view->add_level(model));
        if (i == 3) {
            ASSERT_TRUE(view->add_level(extra));
        }
        ASSERT_EQ(view->SetRendering(3), 0);
        view->ClearChangeFlags();
        views.push_back(view);
    }
    store().set_undo(true);
    (void)store().note_state();
    doc().NoteState(true);
    ZVHiddenLineService service;
    service.SetThreadCount(2);
    int queued = 0;
    service.SetQueuedHook([&] { ++queued; });
    // The number returned counts the views that said they are computing, while the hook counts the
    // jobs. Both are checked, since a view could take remembered lines and still queue a job that
    // is not needed.
    const auto requestAll = [&] {
        int computing = 0;
        for (ZVDrawInst* view : views) computing += service.Request(*view) ? 1 : 0;
        EXPECT_TRUE(service.WaitAll(&store()));
        return computing;
    };
    EXPECT_EQ(requestAll(), 4);
    EXPECT_EQ(queued, 4);
    const std::pair<double, double> before = Lengths(*views[3]);
    EXPECT_NEAR(before.first, Lengths(*views[0]).first + 10.0, 1e-4) << "the line is seen";

    // The line grows from 10 to 25, so the fourth view gains 15. The three others do not show its
    // level, and their results have to stay valid although the part has moved on.
    moved->SetEnd(ZVCoord(25, 30, 20));
    ASSERT_TRUE(store().note_state());
    doc().NoteState(true);
    EXPECT_TRUE(views[0]->IsHLRCacheVersionCorrect()) << "an edit elsewhere leaves the results alone";
    EXPECT_FALSE(views[3]->IsHLRCacheVersionCorrect());
    EXPECT_EQ(requestAll(), 1);
    EXPECT_EQ(queued, 5) << "one job, for the view that shows the line";
    EXPECT_NEAR(Lengths(*views[3]).first, before.first + 15.0, 1e-4);

    ASSERT_TRUE(store().undo());
    doc().NoteState(true);
    // After undo no view computes. The fourth view does change its lines, but it takes them from
    // what it remembers, and they are in place when the request returns.
    EXPECT_EQ(requestAll(), 0);
    EXPECT_EQ(queued, 5) << "undo brought back lines the view remembers";
    EXPECT_NEAR(Lengths(*views[3]).first, before.first, 1e-4);
    for (ZVDrawInst* view : views) {
        EXPECT_TRUE(view->IsHLRCacheVersionCorrect());
        const std::pair<double, double> fresh = FreshLengths(store(), *view);
        EXPECT_NEAR(Lengths(*view).first, fresh.first, 1e-4);
        EXPECT_NEAR(Lengths(*view).second, fresh.second, 1e-4);
    }
}

// Scaling, centring or turning a view keeps the way it looks: its lines are moved into place, not
// computed again, and equal a computation at the new placement. Looking another way computes again.
TEST_F(ZVDrawInstTest, ScalingOrTurningAViewMovesItsLinesAndLookingAnotherWayComputes) {
    ASSERT_EQ(db()->SetActiveLevel(model), 0);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
    ASSERT_TRUE(box.ok());
    ASSERT_NE(doc().InsertBody(*box), nullptr);
    ZVMatrix tilted;
    // The view is tilted about the x axis, so the edges run into depth and the lines have
    // different z values. A mapping that got depth wrong would pass in a view from straight above.
    tilted.Rotate(0.3, ZVCoord(1, 0, 0));
    ZVDrawInst* view = store().create<ZVDrawInst>(0.0, tilted, 1.0, 1, "Tilted");
    ASSERT_TRUE(view->add_level(model));
    ASSERT_EQ(view->SetRendering(3), 0);
    ASSERT_TRUE(view->ComputeHiddenLine(false));
    const std::vector<GAtom*> records = view->hlr_list();
    const std::pair<double, double> at1 = Lengths(*view);
    ASSERT_GT(at1.second, 0.0);

    const auto expectMapped = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(view->IsHLRCacheVersionCorrect()) << "the lines are where the view was";
        // This moves the points inside the existing records. The addresses in the list stay the
        // same, so a holder of a record sees the moved lines.
        EXPECT_TRUE(view->ReuseHiddenLines());
        EXPECT_TRUE(view->IsHLRCacheVersionCorrect());
        EXPECT_EQ(view->hlr_list(), records) << "moved, not computed again";
        // Point by point as a computation at the new placement.
        ZVDrawInst* fresh = store().create<ZVDrawInst>(*view);
        ASSERT_TRUE(fresh->ComputeHiddenLine(false));
        ASSERT_EQ(fresh->hlr_list_size(), records.size());
        for (GAtom* a : fresh->hlr_list()) {
            const ZVEntityHLR* want = ZVEntityHLR::downcast(a);
            const ZVEntityHLR* got = view->FindHLR(want->GetEntity());
            ASSERT_NE(got, nullptr);
            for (int k = 0; k < 5; ++k) {
                const auto kind = static_cast<ZVHiddenLineKind>(k);
                ASSERT_EQ(got->GetLineSet(kind).size(), want->GetLineSet(kind).size());
                for (std::size_t i = 0; i < got->GetLineSet(kind).size(); ++i) {
                    const ZVHiddenPolyline& g = got->GetLineSet(kind)[i];
                    const ZVHiddenPolyline& w = want->GetLineSet(kind)[i];
                    ASSERT_EQ(g.size(), w.size());
                    for (std::size_t p = 0; p < g.size(); ++p) {
                        EXPECT_NEAR(g[p].x, w[p].x, 1e-4);
                        EXPECT_NEAR(g[p].y, w[p].y, 1e-4);
                        EXPECT_NEAR(g[p].z, w[p].z, 1e-4);
                    }
                }
            }
        }
        g_forget(fresh);
    };
    ASSERT_TRUE(view->SetScale(2.5));
    expectMapped("scaled");
    // The lengths include depth, so they grow by the full factor 2.5 only if z was scaled together
    // with x and y.
    EXPECT_NEAR(Lengths(*view).first, 2.5 * at1.first, 1e-3);
    EXPECT_NEAR(Lengths(*view).second, 2.5 * at1.second, 1e-3);
    ASSERT_EQ(view->SetRotation(0.7), 0);
    expectMapped("turned");
    view->SetViewCenter(ZVCoord(3, -4, 1));
    expectMapped("centred elsewhere");

    // The new matrix looks along another direction, so other edges may be hidden and moving the
    // old lines cannot give the right answer. Reuse has to refuse, and even a computation with the
    // cache allowed makes new records.
    ZVMatrix other;
    other.Rotate(0.9, ZVCoord(0, 1, 0));
    ASSERT_TRUE(view->SetViewMatrix(other));
    EXPECT_FALSE(view->ReuseHiddenLines()) << "looking another way";
    ASSERT_TRUE(view->ComputeHiddenLine(true));
    EXPECT_NE(view->hlr_list(), records);
}

// A view remembers its last four results: an edit gives a new stamp and a new result, and undo, of an
// edit or of a deletion, brings back a stamp whose lines are taken again.
TEST_F(ZVDrawInstTest, AViewRemembersItsLastFourResultsThroughUndo) {
    ASSERT_EQ(db()->SetActiveLevel(model), 0);
    auto* wire = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    model->add_entity(wire);
    ZVDrawInst* view = View();
    ASSERT_TRUE(view->add_level(model));
    ASSERT_EQ(view->SetRendering(2), 0);
    // Six edits give six results, one for each length, and the view keeps the last four. The bound
    // has to hold while the view is edited on and on, or its remembered lines would grow with each
    // change.
    for (int length = 1; length <= 6; ++length) {
        wire->SetEnd(ZVCoord(length, 0, 0));
        ASSERT_TRUE(view->ComputeHiddenLine(true));
        EXPECT_NEAR(Lengths(*view).first, length, 1e-5);
    }
    EXPECT_EQ(view->RememberedResults(), ZVDrawInst::kRememberedResults);
    // The stamps of lengths 3-6 are gone with the edits; a new edit is computed.
    wire->SetEnd(ZVCoord(3, 0, 0));
    EXPECT_FALSE(view->ReuseHiddenLines()) << "a new stamp is a new result";
    ASSERT_TRUE(view->ComputeHiddenLine(true));

    // Undo brings the stamp back; with the line deleted and made again the result is not taken.
    store().set_undo(true);
    (void)store().note_state();
    // Length 8 is computed in the open step, and undo then goes back to the state with length 3.
    // The stamp returns with the state, so the lines computed for it just before fit again.
    wire->SetEnd(ZVCoord(8, 0, 0));
    ASSERT_TRUE(view->ComputeHiddenLine(true));
    ASSERT_TRUE(store().note_state());
    ASSERT_TRUE(store().undo());
    EXPECT_TRUE(view->ReuseHiddenLines()) << "the length-3 lines are remembered";
    EXPECT_NEAR(Lengths(*view).first, 3.0, 1e-5);
    g_forget(wire);
    ASSERT_TRUE(store().note_state());
    // The flags are cleared after the deletion, so the computation has to notice by itself that
    // the line is gone and must not keep the length-3 lines.
    view->ClearChangeFlags();
    ASSERT_TRUE(view->ComputeHiddenLine(true));
    EXPECT_EQ(view->hlr_list_size(), 0u) << "nothing shown any more";
    // Undoing the deletion brings the line back with the stamp it had, so the remembered lines of
    // length 3 are taken again and nothing is computed.
    ASSERT_TRUE(store().undo());
    EXPECT_TRUE(view->ReuseHiddenLines()) << "the line came back as it was";
    EXPECT_NEAR(Lengths(*view).first, 3.0, 1e-5);
}
