// Drawing sheets: paper sizes and their recognition, names unique in a part, the sheet's own level
// tree, and the sheet's record in files and undo.
#include "entities/drawing/ZVLayout.h"

#include "entities/drawing/ZVDrawInst.h"
#include "tests/entities/drawing/ZVHandFile.h"
#include "tests/support/ZVPartFixture.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"

#include <algorithm>
#include <sstream>
#include <utility>
#include <limits>

namespace {

// NaN fails every ordered comparison, so a check written as value <= 0 lets it through, while
// infinity passes value > 0. The refusal tests use both, because a check on the sign alone would
// accept them.
constexpr double kLayoutNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLayoutInf = std::numeric_limits<double>::infinity();

// Sheets made here belong to the database's part, so names, levels and undo act on them as in a
// document. Creating one leaves its changes in the open undo step, which is why tests that undo or
// look at the step call note_state() after their setup.
class ZVLayoutTest : public EntityDb {
protected:
    // The sheet starts at scale 1 on 11 by 8.5 inch paper with its border on. Tests count on these
    // values: ANSI A is what a refused or undone paper change must show again.
    ZVLayout* Sheet(const char* name) {
        ZVLayout* sheet = store().create<ZVLayout>(1.0, 0L, name, "", true, 11.0, 8.5, true);
        db()->add_layout(sheet);
        return sheet;
    }
    // The number is only a request. A sheet that already has a level of that number gives the new
    // one another, so read GetLevelNumber() rather than assume the argument.
    ZVLevel* SheetLevel(ZVLayout* sheet, int number) {
        ZVLevel* level = store().create<ZVLevel>(nullptr, "S", number, true, true, true);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and does not compile in
        // a function that returns one.
        EXPECT_EQ(sheet->AddLevel(level), 0);
        return level;
    }
};

}  // namespace

// Paper is held in inches whatever unit it is given in, and is matched to a standard size as width
// by height, in that order. A match also replaces the given sides with the exact standard ones.
TEST_F(ZVLayoutTest, PaperSizesAreRecognisedWithinTheirTolerance) {
    struct Case {
        const char* what;
        double w, h;
        bool inches;
        int result;
        // The sides in inches expected after the call, snapped to the standard size where one was
        // recognised.
        double storedX, storedY;
    };
    // 297 mm / 25.4 gives 11.6929 inches, the A4 width, but 210 by 297 stays custom because the
    // sides are not swapped to find a match. 11.000000005 is 5e-9 off and becomes exactly 11;
    // 11.00000002 is 2e-8 off and is kept as given. 1117.6 / 25.4 = 44 and 863.6 / 25.4 = 34.
    const Case cases[] = {
        {"ISO A4 in millimetres", 297, 210, false, ZVS::IsoA4, 11.692913385826772, 8.267716535433072},
        {"ISO A4 portrait", 210, 297, false, ZVS::Custom, 210 * 0.03937007874015748,
         297 * 0.03937007874015748},
        {"ANSI A within 1e-8", 11.000000005, 8.5, true, ZVS::AnsiA, 11, 8.5},
        {"ANSI A beyond 1e-8", 11.00000002, 8.5, true, ZVS::Custom, 11.00000002, 8.5},
        {"ISO A0 in inches", 46.811023622047244, 33.110236220472444, true, ZVS::IsoA0, 46.811023622047244,
         33.110236220472444},
        {"ANSI E in millimetres", 1117.6, 863.6, false, ZVS::AnsiE, 44, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's text is also the sheet's name, so the texts must differ from each other: all
        // these sheets are in one part.
        ZVLayout* sheet = Sheet(c.what);
        EXPECT_EQ(sheet->SetPaperSize(c.w, c.h, c.inches), c.result);
        EXPECT_EQ(sheet->GetPaperSize(), c.result);
        // Compared within a few units in the last place, as the conversion from millimetres may
        // round.
        EXPECT_DOUBLE_EQ(sheet->GetPaperXSize(), c.storedX);
        EXPECT_DOUBLE_EQ(sheet->GetPaperYSize(), c.storedY);
    }
    // No paper has a side of -1, so values left unwritten by the first call would show.
    double w = -1, h = -1;
    EXPECT_TRUE(ZVLayout::GetMillimeterPaperSize(ZVS::IsoA4, w, h));
    EXPECT_EQ(w, 297);
    EXPECT_EQ(h, 210);
    // 0 is the code of a custom paper, which has no fixed size to look up; 11 and -1 lie outside
    // the codes. w must still hold the 297 of the A4 call.
    for (int paper : {0, 11, -1}) {
        EXPECT_FALSE(ZVLayout::GetInchPaperSize(paper, w, h)) << paper;
        EXPECT_EQ(w, 297) << "outputs untouched";
    }
}

TEST_F(ZVLayoutTest, APaperThatIsNoSizeChangesAndNotesNothing) {
    ZVLayout* sheet = Sheet("Sheet");
    // Closes the step holding the sheet's creation, so that the empty step checked at the end
    // speaks for the refused calls alone.
    store().note_state();
    const std::uint16_t revision = sheet->GetPaperRevision();
    struct Case {
        const char* what;
        double w, h;
    };
    const Case cases[] = {{"width 0", 0, 8},
                          {"negative height", 8, -1},
                          {"not a number", kLayoutNaN, 8},
                          {"infinite", 8, kLayoutInf}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused size answers 11, which is no paper code, and the sheet keeps its paper. The
        // overload taking a code differs: given an unknown code it answers the paper the sheet
        // still has.
        EXPECT_EQ(sheet->SetPaperSize(c.w, c.h, true), 11);
        EXPECT_EQ(sheet->GetPaperSize(), ZVS::AnsiA);
        EXPECT_EQ(sheet->GetPaperXSize(), 11);
        // The revision counts paper changes, so a refused one must not raise it.
        EXPECT_EQ(sheet->GetPaperRevision(), revision);
    }
    EXPECT_EQ(sheet->SetPaperSize(11), ZVS::AnsiA) << "11 is no paper: nothing changes";
    EXPECT_TRUE(store().open_step_empty()) << "no undo step";
}

TEST_F(ZVLayoutTest, TwoPaperChangesRaiseTheRevisionOnceAndUndoBringsThePaperBack) {
    ZVLayout* sheet = Sheet("Sheet");
    store().note_state();
    const std::uint16_t before = sheet->GetPaperRevision();
    // A change the outline has not yet shown is already counted: a second one adds nothing.
    const bool pending = sheet->IsPaperChanged();
    // Both calls fall into one undo step. The second gives A3 by its sides in millimetres and must
    // come to the same code as the first.
    EXPECT_EQ(sheet->SetPaperSize(ZVS::IsoA3), ZVS::IsoA3);
    EXPECT_EQ(sheet->SetPaperSize(420, 297, false), ZVS::IsoA3);
    // If a change was already waiting to be drawn, the revision stays as it was; otherwise the two
    // calls together raise it by one, not two.
    EXPECT_EQ(sheet->GetPaperRevision(), pending ? before : before + 1);
    EXPECT_TRUE(sheet->IsPaperChanged());
    // Closes the step with both paper changes, so the single Undo below goes straight back to ANSI
    // A.
    store().note_state();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(sheet->GetPaperSize(), ZVS::AnsiA);
    EXPECT_EQ(sheet->GetPaperXSize(), 11);
    EXPECT_TRUE(sheet->IsPaperChanged()) << "the outline is drawn again";
    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(sheet->GetPaperSize(), ZVS::IsoA3);
}

TEST_F(ZVLayoutTest, NamesStayUniqueAmongThePartsSheets) {
    ZVLayout* one = Sheet("One");
    Sheet("Two");
    // A refused name leaves the old one in place, as the next line checks.
    EXPECT_EQ(one->SetName("Two"), kZVInvalid);
    EXPECT_EQ(one->GetName(), "One");
    EXPECT_EQ(one->SetName("One"), kZVInvalid) << "its own name too";
    EXPECT_EQ(one->SetName("two"), 0) << "names differ by case";
    EXPECT_EQ(one->GetName(), "two");
    // A sheet of no part takes any other name.
    ZVLayout loose;
    EXPECT_EQ(loose.SetName("Two"), 0);
    EXPECT_EQ(loose.SetName("Two"), kZVInvalid);
}

TEST_F(ZVLayoutTest, ScalesThatAreNoScaleAreRefused) {
    ZVLayout* sheet = Sheet("Sheet");
    for (double bad : {0.0, -2.0, kLayoutNaN, kLayoutInf}) {
        EXPECT_EQ(sheet->SetScale(bad, false), kZVInvalid) << bad;
        // Still the scale the sheet was created with: a refused value is not clamped or stored.
        EXPECT_EQ(sheet->GetScale(), 1.0);
    }
    EXPECT_EQ(sheet->SetScale(0.5, false), 0);
    EXPECT_EQ(sheet->GetScale(), 0.5);
}

TEST_F(ZVLayoutTest, SheetLevelsAreNumberedApartAndFoundByNumber) {
    ZVLayout* sheet = Sheet("Sheet");
    SheetLevel(sheet, 3);
    SheetLevel(sheet, 4);
    // 3 and 4 are taken by now, so this level asks for 3 and gets 5.
    ZVLevel* added = SheetLevel(sheet, 3);
    EXPECT_EQ(added->GetLevelNumber(), 5);
    EXPECT_EQ(added->GetLayout(), sheet);
    EXPECT_EQ(sheet->GetChildLevel(5), added);

    // Levels 1 and 3 leave a gap, which shows that the lookup goes by number and not by position:
    // 2 finds nothing though the sheet has three levels. Nor does 0 find one, even though a level
    // was added with that number.
    ZVLayout* other = Sheet("Other");
    SheetLevel(other, 1);
    SheetLevel(other, 3);
    SheetLevel(other, 0);
    EXPECT_EQ(other->GetChildLevel(2), nullptr);
    EXPECT_EQ(other->GetChildLevel(0), nullptr);
    EXPECT_NE(other->GetChildLevel(3), nullptr);

    // The active level is one of the sheet's own.
    EXPECT_EQ(other->SetActiveLevel(added), kZVInvalid);
    EXPECT_EQ(other->SetActiveLevel(TopLevel(1)), kZVInvalid) << "a model level";
    EXPECT_EQ(sheet->SetActiveLevel(added), 0);
    EXPECT_EQ(sheet->GetActiveLevel(), added);
    EXPECT_EQ(db()->SetActiveLevel(added), ZVDB_Refused) << "the model's active level is no sheet level";
}

// The values set here differ from those Sheet() gives, so a field lost in the file cannot pass for
// one that was read.
TEST_F(ZVLayoutTest, ASheetReadsBackWithItsLevelsAndActiveLevel) {
    ZVLayout* sheet = Sheet("Front sheet");
    sheet->SetDescription("the bracket");
    ASSERT_EQ(sheet->SetPaperSize(ZVS::IsoA3), ZVS::IsoA3);
    ASSERT_EQ(sheet->SetScale(0.25, false), 0);
    sheet->SetBorder(false);
    ZVLevel* level = SheetLevel(sheet, 2);
    ASSERT_EQ(sheet->SetActiveLevel(level), 0);

    for (const g_encoding encoding : {g_encoding::binary, g_encoding::text}) {
        ZVStore again;
        // Only the sheet is handed to write(); its level must come along because the sheet owns
        // it. Each encoding is read into a fresh store, apart from the atoms of the other pass.
        auto read = again.read(store().write({sheet}, encoding));
        ASSERT_TRUE(read.ok()) << read.error().message;
        const ZVLayout* loaded = FirstOf<ZVLayout>(*read);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetName(), "Front sheet");
        EXPECT_EQ(loaded->GetDescription(), "the bracket");
        EXPECT_EQ(loaded->GetPaperSize(), ZVS::IsoA3);
        // 420 / 25.4, compared exactly: the text encoding too must bring back the very same
        // double.
        EXPECT_EQ(loaded->GetPaperXSize(), 16.535433070866144);
        EXPECT_EQ(loaded->GetScale(), 0.25);
        EXPECT_FALSE(loaded->GetBorder());
        ASSERT_EQ(loaded->level_list_size(), 1u);
        // The active level must be the same object as the level in the tree, not a second one with
        // equal values.
        EXPECT_EQ(loaded->GetChildLevel(2), loaded->GetActiveLevel());
        EXPECT_EQ(loaded->GetActiveLevel()->GetLayout(), loaded);
    }
}

TEST_F(ZVLayoutTest, DamagedSheetRecordsLoadWithSoundValues) {
    // Both outside the database, so that the file needs nothing else.
    ZVLayout* sheet = store().create<ZVLayout>();
    ZVLevel* model = store().create<ZVLevel>(nullptr, "M", 1, true, true, true);
    // The first fields go into the record as they are; the want fields are what the loaded sheet
    // must show.
    struct Case {
        const char* what;
        double scale;
        std::uint8_t paper;
        double x, y;
        bool modelActiveLevel;
        double wantScale;
        int wantPaper;
        double wantX, wantY;
    };
    // An unusable scale becomes 1. An unknown paper code becomes custom and keeps the sides, 10 by
    // 5. A known code wins over the sides stored with it, so 6 with 3 by 2 gives the A4 size. One
    // infinite side sets both to 0, the sound 5 included.
    const Case cases[] = {
        {"sound custom", 2, 0, 10, 5, false, 2, 0, 10, 5},
        {"scale not a number", kLayoutNaN, 0, 10, 5, false, 1, 0, 10, 5},
        {"scale 0", 0, 0, 10, 5, false, 1, 0, 10, 5},
        {"paper code 200", 1, 200, 10, 5, false, 1, 0, 10, 5},
        {"standard code with another size", 1, 6, 3, 2, false, 1, 6, 11.692913385826772, 8.267716535433072},
        {"infinite custom size", 1, 0, kLayoutInf, 5, false, 1, 0, 0, 0},
        {"a model level as the active level", 1, 0, 10, 5, true, 1, 0, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes =
            HandFile(store(), {sheet, model},
                     {{sheet, [&](g_stream& s) {
                           // The qualified call writes the base part only; the sheet's own fields
                           // follow by hand. Their order must be the one in which a sheet reads
                           // them, or each later field is read from the wrong bytes.
                           sheet->ZVBase::stream(s);
                           g_ptr<GAtom> none{kPtrStandard};
                           s << none;
                           // The types of these locals decide how many bytes each value takes in
                           // the binary record, so the paper code must stay one byte and the time
                           // 32 bits.
                           double scale = c.scale, x = c.x, y = c.y;
                           std::int32_t time = 0;
                           std::string name = "Sheet", text;
                           bool border = true;
                           std::uint8_t paper = c.paper;
                           s << scale << time << name << text << border << paper << x << y;
                           ZVAtomSet<ZVLevel> levels{kPtrOwning};
                           s << levels;
                           // The model level is an atom of this same file, so the pointer itself
                           // can be resolved. It must be dropped on loading because the level is
                           // not one of the sheet's.
                           g_ptr<ZVLevel> active(c.modelActiveLevel ? model : nullptr, kPtrStandard);
                           s << active;
                           ZVAtomSet<GAtom> refs;
                           s << refs;
                       }}});
        ZVStore again;
        auto read = again.read(bytes);
        // Damaged values are put right while loading and not reported as an error.
        ASSERT_TRUE(read.ok()) << read.error().message;
        const ZVLayout* loaded = FirstOf<ZVLayout>(*read);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetScale(), c.wantScale);
        EXPECT_EQ(loaded->GetPaperSize(), c.wantPaper);
        EXPECT_EQ(loaded->GetPaperXSize(), c.wantX);
        EXPECT_EQ(loaded->GetPaperYSize(), c.wantY);
        // Null in each case: six records store no active level, and the one in the last is
        // refused.
        EXPECT_EQ(loaded->GetActiveLevel(), nullptr);
    }
}

TEST_F(ZVLayoutTest, DeletingASheetTakesItAndItsLevelsAwayUntilUndo) {
    ZVLayout* sheet = Sheet("Front");
    ZVLevel* notes = SheetLevel(sheet, 1);
    // Gives the level an entity, so that the undo can be seen to bring back the level's contents
    // and not just the level.
    Entity(notes);
    Sheet("Back");
    // Parts the setup from the deletion, so that one Undo restores the sheet without taking away
    // its creation.
    store().note_state();
    int told = 0;
    // Captures nothing, so it can serve as a plain function pointer; the count reaches it through
    // data. Removing it needs the same function and data again.
    auto heard = [](ZVLayout* gone, void* data) {
        ++*static_cast<int*>(data);
        EXPECT_EQ(gone->GetName(), "Front") << "told while the sheet is still whole";
    };
    doc().AddLayoutRemovedCallback(heard, &told);
    doc().DeleteLayout(sheet);
    doc().RemoveLayoutRemovedCallback(heard, &told);
    EXPECT_EQ(told, 1);
    ASSERT_EQ(db()->GetLayouts().size(), 1u);
    EXPECT_EQ(db()->GetLayouts().front()->GetName(), "Back");
    // The pointer stays usable after the deletion: the sheet lives on as a ghost for undo to bring
    // back.
    EXPECT_TRUE(sheet->is_ghost());
    store().note_state();

    ASSERT_TRUE(doc().Undo());
    ASSERT_EQ(db()->GetLayouts().size(), 2u);
    // The same object returns, and to its old place before "Back", not to the end of the list.
    EXPECT_EQ(db()->GetLayouts().front(), sheet);
    EXPECT_EQ(sheet->GetLevels(), std::vector<ZVLevel*>{notes});
    EXPECT_EQ(notes->entity_list_size(), 1u);
}

TEST_F(ZVLayoutTest, SuspendingTheActiveInstanceRestoresItAndANullSheetIsLeftAlone) {
    ZVLayout* sheet = Sheet("Sheet");
    auto* view = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
    SheetLevel(sheet, 1)->add_entity(view);
    sheet->SetActiveInstance(view);
    {
        // The guard clears the active instance for as long as it lives, and its destructor puts
        // the view back at the end of the block.
        ZVSuspendActiveInstance suspended(sheet);
        EXPECT_EQ(sheet->GetActiveInstance(), nullptr);
    }
    EXPECT_EQ(sheet->GetActiveInstance(), view);
    { ZVSuspendActiveInstance none(nullptr); }
}

namespace {

class ZVLayoutDisplayTest : public ZVPartTestFixture {
protected:
    // The sheet's outline segment as the graphics tree dumps it.
    std::string Outline(const ZVLayout& sheet) {
        ZVGraphicsDB& g = ZVDisplayDB::Get();
        // FindSegment looks in the open segment, so the sheet's own has to be opened first. 0
        // stands for no outline, be it that the sheet has no segment or that it has no "Border" in
        // it.
        const long border =
            g.OpenSegmentByKey(sheet.GetSegmentKey(false)) == kZVGFailed ? 0 : g.FindSegment("Border");
        if (border) g.CloseSegment();
        return border ? g.Dump(border) : std::string("no outline");
    }
    // The far corner of the outline's rectangle; (-1, -1) without one.
    std::pair<double, double> Corner(const ZVLayout& sheet) {
        std::istringstream dump(Outline(sheet));
        for (std::string line; std::getline(dump, line);) {
            const auto at = line.find("polyline ");
            if (at == std::string::npos) continue;
            // Skips the 9 characters of "polyline " to reach the first point.
            std::istringstream points(line.substr(at + 9));
            char open = 0, close = 0;
            double x = 0, y = 0, z = 0;
            // Each point is three numbers between two bracket characters, which open and close
            // swallow. x and y are overwritten each time round, so the third point remains, the
            // rectangle's corner opposite the first.
            for (int i = 0; i < 3; ++i) points >> open >> x >> y >> z >> close;
            return {x, y};
        }
        return {-1, -1};
    }
};

}  // namespace

TEST_F(ZVLayoutDisplayTest, TheOutlineIsThePaperInTheDocumentsUnits) {
    OpenRoot();
    struct Case {
        unsigned char units;
        double factor;
    };
    // The factor turns inches into the document's unit. The width of 11 becomes 11, 279.4 in
    // millimetres, 0.9167 in feet and 0.2794 in metres.
    const Case cases[] = {{0, 1.0}, {1, 25.4}, {2, 1.0 / 12}, {5, 0.0254}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.units));
        ASSERT_EQ(doc.GetDatabase()->SetUnits(c.units), 0);
        ZVLayout* sheet = AddLayout(doc, ("Sheet " + std::to_string(c.units)).c_str());
        ASSERT_EQ(sheet->AddToHDB(false), 0);
        ASSERT_NE(sheet->GetSegmentKey(), 0);
        EXPECT_FALSE(sheet->IsPaperChanged()) << "drawn";
        const auto [x, y] = Corner(*sheet);
        // The tolerance is scaled with the unit so that it stays the same share of the paper: 1e-5
        // in inches, 2.54e-7 in metres.
        EXPECT_NEAR(x, 11 * c.factor, 1e-5 * c.factor);
        EXPECT_NEAR(y, 8.5 * c.factor, 1e-5 * c.factor);
        const std::string outline = Outline(*sheet);
        EXPECT_NE(outline.find("line pattern \"....\""), std::string::npos) << outline;
        EXPECT_NE(outline.find("color lines=index 70"), std::string::npos) << outline;
        EXPECT_NE(outline.find("selectability faces=off, edges=off, lines=off"), std::string::npos)
            << outline;
    }
}

TEST_F(ZVLayoutDisplayTest, APaperChangeRedrawsTheOutlineAlsoWhenUndoneAndTheBorderHidesIt) {
    OpenRoot();
    ASSERT_EQ(doc.GetDatabase()->SetUnits(2), 0);  // feet
    ZVLayout* sheet = AddLayout(doc);
    ASSERT_EQ(sheet->AddToHDB(false), 0);
    store().note_state();

    // Two changes before the outline is drawn again count once.
    const std::uint16_t revision = sheet->GetPaperRevision();
    EXPECT_EQ(sheet->SetPaperSize(ZVS::IsoA3), ZVS::IsoA3);
    EXPECT_EQ(sheet->SetPaperSize(ZVS::AnsiC), ZVS::AnsiC);
    EXPECT_TRUE(sheet->IsPaperChanged());
    EXPECT_EQ(sheet->GetPaperRevision(), revision + 1);
    // Draws the outline again, which settles the waiting change; from here a new paper change
    // would count anew.
    sheet->OnUpdate();
    EXPECT_FALSE(sheet->IsPaperChanged());
    EXPECT_NEAR(Corner(*sheet).first, 22.0 / 12, 1e-6);
    store().note_state();

    // No OnUpdate() follows here: the undo itself must redraw the outline.
    ASSERT_TRUE(doc.Undo());
    EXPECT_NEAR(Corner(*sheet).first, 11.0 / 12, 1e-6) << "the paper before, drawn again";
    ASSERT_TRUE(doc.Redo());
    EXPECT_NEAR(Corner(*sheet).first, 22.0 / 12, 1e-6);

    // The outline is hidden, not removed: its segment is still found and its dump now has a
    // visibility entry, which goes again with the undo.
    sheet->SetBorder(false);
    EXPECT_NE(Outline(*sheet).find("visibility"), std::string::npos) << Outline(*sheet);
    store().note_state();
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(sheet->GetBorder());
    EXPECT_EQ(Outline(*sheet).find("visibility"), std::string::npos) << Outline(*sheet);
}

namespace {

// What a sheet holds, level by level in breadth-first order: each level's number and its lines'
// end points, for comparing a sheet with its copy.
struct SheetContents {
    std::vector<int> numbers;
    // Start x, start y, end x, end y of each line. They are compared exactly, as a copy is
    // expected to keep the coordinates unchanged.
    std::vector<std::vector<double>> lines;
    bool operator==(const SheetContents&) const = default;
};

// Each top level is followed by its direct children; levels deeper than that are not visited. Two
// sheets of the same structure give lists that can be compared index by index.
std::vector<ZVLevel*> AllLevels(const ZVLayout* sheet) {
    std::vector<ZVLevel*> all;
    for (ZVLevel* top : sheet->GetLevels()) {
        all.push_back(top);
        for (ZVLevel* below : top->GetChildLevels()) all.push_back(below);
    }
    return all;
}

// Entities that are not lines are passed over, so a difference in those does not show in the
// comparison.
SheetContents Contents(const ZVLayout* sheet) {
    SheetContents c;
    for (const ZVLevel* level : AllLevels(sheet)) {
        c.numbers.push_back(level->GetLevelNumber());
        for (const ZVEntity* e : level->entities()) {
            const auto* line = dynamic_cast<const ZVLine*>(e);
            if (!line) continue;
            c.lines.push_back({line->GetStart().x(), line->GetStart().y(), line->GetEnd().x(), line->GetEnd().y()});
        }
    }
    return c;
}

}  // namespace

// The fault this guards against: a copied sheet whose levels held the original's entities, so that
// two levels owned each entity and deleting either sheet took the other's drawing with it.
TEST_F(ZVLayoutTest, ACopiedSheetOwnsLevelsAndEntitiesOfItsOwnAndUndoTakesItAwayWhole) {
    ZVLayout* sheet = Sheet("Front");
    ZVLevel* notes = SheetLevel(sheet, 1);
    ZVLevel* detail = ChildLevel(notes, 4);
    std::vector<ZVEntity*> originals;
    // Line i runs from (i, 0) to (i, 1 + i), so no two are alike and a swapped or missing one
    // shows. The first three go on the top level and the last two on its child, so that sharing
    // would show at either depth.
    for (int i = 0; i < 5; ++i) {
        auto* line = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(i, 0, 0), ZVCoord(i, 1 + i, 0));
        (i < 3 ? notes : detail)->add_entity(line);
        originals.push_back(line);
    }
    ASSERT_EQ(sheet->SetActiveLevel(detail), 0);
    ZVLevel* model = TopLevel(1);
    sheet->SetDescription("kept");
    store().note_state();
    const SheetContents before = Contents(sheet);
    // Taken before the copy; once the copy is undone, the count must be back at this number.
    const std::size_t live = store().live_count();

    std::vector<std::string> heard;
    // The element arrives as void* and is cast to GAtom* first, the type it is passed as, and only
    // then down to the sheet.
    auto added = [](void*, void* element, GAtom*, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(
            "added " + static_cast<ZVLayout*>(static_cast<GAtom*>(element))->GetName());
    };
    auto removed = [](void*, void* element, GAtom*, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(
            "removed " + static_cast<ZVLayout*>(static_cast<GAtom*>(element))->GetName());
    };
    // Registered only now, so that the creation of "Front" is not among what is heard.
    db()->add_added_callback(ZVDatabase::LayoutList, added, &heard);
    db()->add_removed_callback(ZVDatabase::LayoutList, removed, &heard);

    ZVLayout* copy = db()->CopyLayout(sheet);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, sheet);
    EXPECT_EQ(copy->GetName(), "Front (2)");
    EXPECT_EQ(sheet->GetName(), "Front");
    EXPECT_EQ(copy->GetDescription(), "kept");
    EXPECT_EQ(db()->GetLayouts(), (std::vector<ZVLayout*>{sheet, copy}));
    EXPECT_EQ(copy->Parent(), db());
    // Exactly one message, and it already carries the final name: the copy must be named before
    // listeners are told of it.
    EXPECT_EQ(heard, std::vector<std::string>{"added Front (2)"});
    EXPECT_TRUE(store().note_state()) << "one undo step";

    // The same drawing, in levels and entities of its own.
    EXPECT_EQ(Contents(copy), before);
    EXPECT_EQ(Contents(sheet), before);
    const std::vector<ZVLevel*> mine = AllLevels(sheet);
    const std::vector<ZVLevel*> theirs = AllLevels(copy);
    ASSERT_EQ(theirs.size(), 2u);
    EXPECT_EQ(theirs[0]->GetLayout(), copy);
    EXPECT_EQ(theirs[1]->GetLayout(), copy);
    // The active level is carried over to its counterpart in the copy, here the child level, and
    // does not point back into the original.
    EXPECT_EQ(copy->GetActiveLevel(), theirs[1]);
    EXPECT_EQ(sheet->GetActiveLevel(), detail);
    std::vector<std::uint32_t> ids;
    for (ZVEntity* e : originals) ids.push_back(e->GetID());
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(theirs[i], mine[i]);
        for (ZVEntity* e : theirs[i]->entities()) {
            EXPECT_EQ(std::find(originals.begin(), originals.end(), e), originals.end()) << "an entity shared";
            EXPECT_EQ(e->Parent(), theirs[i]);
            EXPECT_TRUE(theirs[i]->contains_entity(e)) << "the copied list finds its own elements";
            EXPECT_EQ(std::count(ids.begin(), ids.end(), e->GetID()), 0) << "an ID given twice";
        }
    }
    for (std::size_t i = 0; i < originals.size(); ++i) {
        EXPECT_EQ(originals[i]->Parent(), i < 3 ? notes : detail);
        EXPECT_TRUE((i < 3 ? notes : detail)->contains_entity(originals[i]));
    }
    EXPECT_TRUE(model->entities().empty()) << "the model is not touched";

    // Deleting the copy leaves the original whole; so does undoing the copy.
    std::vector<ZVEntity*> copied = theirs[0]->entities();
    doc().DeleteLayout(copy);
    for (ZVEntity* e : originals) EXPECT_FALSE(e->is_ghost());
    for (ZVEntity* e : copied) EXPECT_TRUE(e->is_ghost());
    EXPECT_EQ(Contents(sheet), before);
    store().note_state();
    // The first Undo brings the deleted copy back, the second takes back the copying itself.
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(db()->GetLayouts(), std::vector<ZVLayout*>{sheet});
    EXPECT_TRUE(copy->is_ghost());
    for (ZVLevel* l : theirs) EXPECT_TRUE(l->is_ghost());
    for (ZVEntity* e : copied) EXPECT_TRUE(e->is_ghost());
    EXPECT_EQ(store().live_count(), live);
    EXPECT_EQ(Contents(sheet), before);
    EXPECT_EQ(heard.back(), "removed Front (2)") << "listeners hear the undo";
    // Both callbacks point at the local heard, so they have to go before it does.
    db()->remove_added_callback(ZVDatabase::LayoutList, added, &heard);
    db()->remove_removed_callback(ZVDatabase::LayoutList, removed, &heard);
}

TEST_F(ZVLayoutTest, CopiesTakeTheNextFreeNameAndOnlyThisPartsSheetsAreCopied) {
    ZVLayout* sheet = Sheet("Plan");
    Sheet("Plan (2)");
    ZVLayout* copy = db()->CopyLayout(sheet);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "Plan (3)");
    // The number in a name is not read and counted on: a copy of "Plan (3)" gets a suffix of its
    // own.
    EXPECT_EQ(db()->CopyLayout(copy)->GetName(), "Plan (3) (2)");
    EXPECT_EQ(db()->CopyLayout(nullptr), nullptr);

    // A second document with its own store and database. Its sheet is refused here, and the part's
    // list must not grow.
    ZVPartDoc other;
    ZVLayout* foreign = other.GetGDoc().create<ZVLayout>(1.0, 0L, "Elsewhere", "", true, 11.0, 8.5, true);
    other.GetDatabase()->add_layout(foreign);
    const std::size_t sheets = db()->GetLayouts().size();
    EXPECT_EQ(db()->CopyLayout(foreign), nullptr);
    EXPECT_EQ(db()->GetLayouts().size(), sheets);
}

TEST_F(ZVLayoutTest, TheActiveViewIsStoredAndOneOfAnotherSheetLoadsAsNone) {
    ZVLayout* front = Sheet("Front");
    ZVLayout* back = Sheet("Back");
    auto* view = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
    // The view lies on a level of "Front" only, which makes it a view of that sheet and of no
    // other.
    SheetLevel(front, 1)->add_entity(view);
    SheetLevel(back, 1);
    front->SetActiveInstance(view);
    back->SetActiveInstance(view);  // damaged: the view is no view of this sheet
    std::vector<ZVDrawInst*> views;
    front->GetInstances(views, true);
    EXPECT_EQ(views, std::vector<ZVDrawInst*>{view});

    ZVStore again;
    // Both sheets go into one file, so the view that "Back" points at is there to be found. That
    // it loads as null comes from checking whose view it is, not from a pointer that leads
    // nowhere.
    auto read = again.read(store().write({front, back}, g_encoding::binary));
    ASSERT_TRUE(read.ok()) << read.error().message;
    const ZVLayout* loadedFront = nullptr;
    const ZVLayout* loadedBack = nullptr;
    // The sheets are told apart by name, so nothing depends on the order in which the atoms are
    // read.
    for (GAtom* a : *read)
        if (const ZVLayout* l = ZVLayout::downcast(a))
            (l->GetName() == "Front" ? loadedFront : loadedBack) = l;
    ASSERT_TRUE(loadedFront && loadedBack);
    ASSERT_NE(loadedFront->GetActiveInstance(), nullptr);
    EXPECT_EQ(loadedFront->GetActiveInstance()->GetName(), "View");
    EXPECT_EQ(loadedBack->GetActiveInstance(), nullptr);
}
