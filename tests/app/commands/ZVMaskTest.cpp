/*
 * Checks which entities a mask lets pass, how masks combine and which macro lines their changes
 * record. A mask tests an entity's colour, style, width, pen, level and kind in evaluate.
 * ZVSystemMask objects form a stack whose newest mask is in force, and ZVUserMask objects count
 * the users of one static user mask; ZVUserMask::Allows and ZVUserMask::Filter ask both. Both
 * classes work by scope, so command masks must end in the reverse order of their creation. The
 * user mask, its two switches and g_bSelectingEdges are static or global state that outlives a
 * single mask object.
 */
#include "tests/app/ZVMaskTestSupport.h"

#include "entities/solids/ZVLineEdge.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// Registers the entity test types along with the three mask test classes, so one call covers both.
// It stands outside the unnamed namespace so that other test files can link to it.
void RegisterMaskTestTypes() {
    RegisterEntityTestTypes();
    g_register_types<MaskTestEntity, MaskTestText, MaskTestDimension>();
}

namespace {

using Masks = MaskFixture;

// Copies the set in iteration order, so comparing the result with a vector checks the order as
// well as the membership.
std::vector<ZVEntity*> Members(const zv_ptr_set<ZVEntity>& set) {
    std::vector<ZVEntity*> out;
    for (auto it = set.begin(); it.valid(); ++it) out.push_back(zv_ptr_set<ZVEntity>::element(it));
    return out;
}

}  // namespace

TEST_F(Masks, EmptyMasksAndTheDefaultSystemMaskLetEveryEntityPass) {
    ZVEntity* e = Make(low, 2, {12, 3, 15, 8});
    ZVMask fresh;
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_TRUE(fresh.evaluate(e));
    // With no command mask on the stack, GetSystemMask still returns a mask, and an empty one, so
    // callers get a usable pointer at depth 0.
    EXPECT_EQ(ZVSystemMask::Depth(), 0u);
    ASSERT_NE(ZVSystemMask::GetSystemMask(), nullptr);
    EXPECT_TRUE(ZVSystemMask::GetSystemMask()->IsEmpty());
    EXPECT_TRUE(ZVUserMask::Allows(e));
    // Null is refused even by an empty mask, which lets real entities pass.
    EXPECT_FALSE(fresh.evaluate(nullptr));
}

// Each filter alone, against entities whose values are their own or inherited from the level.
TEST_F(Masks, EachAttributeFilterTestsTheValueInForce) {
    // The cases that put an entity on low without a colour or style of its own rely on these two
    // values, found on the level above it.
    mid->SetColor(7);
    mid->SetStyle(2);
    // The attributes go by position: colour, style, width, pen. An entity's colour is the bit
    // position itself, so AddColor(4) passes colour 4, and colour 33 is bit 1 of the second word.
    // Styles and pens count from 1, so AddStyle(1) passes style 2 and AddPen(7) passes pen 8.
    // Width w is bit (w - 1) / 2, so 0b101 passes widths 1 and 5.
    struct Case {
        const char* what;
        std::function<void(ZVMask&)> fill;
        MaskAttrib attrib;
        ZVLevel* level;
        bool passes;
    };
    const Case cases[] = {
        {"colour 4 added, entity of colour 4", [](ZVMask& m) { m.AddColor(4); }, {4}, top, true},
        {"colour 4 added, entity of colour 5", [](ZVMask& m) { m.AddColor(4); }, {5}, top, false},
        {"colour 33 in the second word", [](ZVMask& m) { m.SetColor(0, 2); }, {33}, top, true},
        {"colour 32 not in the second word", [](ZVMask& m) { m.SetColor(0, 2); }, {32}, top, false},
        {"colour inherited from a parent level", [](ZVMask& m) { m.AddColor(7); }, {}, low, true},
        {"no colour anywhere passes no colour filter", [](ZVMask& m) { m.AddColor(0); }, {}, top, false},
        {"style 2 inherited", [](ZVMask& m) { m.AddStyle(1); }, {}, low, true},
        {"style 3 against style 2", [](ZVMask& m) { m.AddStyle(2); }, {255, 2}, top, false},
        {"widths 1 and 5: width 1", [](ZVMask& m) { m.SetWidth(0b101); }, {255, 255, 1}, top, true},
        {"widths 1 and 5: width 3", [](ZVMask& m) { m.SetWidth(0b101); }, {255, 255, 3}, top, false},
        {"widths 1 and 5: width 5", [](ZVMask& m) { m.SetWidth(0b101); }, {255, 255, 5}, top, true},
        {"pen 8", [](ZVMask& m) { m.AddPen(7); }, {255, 255, 255, 8}, top, true},
        {"pen 7 against pen 8", [](ZVMask& m) { m.AddPen(7); }, {255, 255, 255, 7}, top, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMask mask;
        c.fill(mask);
        EXPECT_EQ(mask.evaluate(Make(c.level, 2, c.attrib)), c.passes);
    }
}

// Different filters are joined by "and". The first entity meets all four, its level low counting
// as part of top; each of the others differs from it in one respect, so a filter that was skipped
// would show up.
TEST_F(Masks, AllFiltersMustPass) {
    ZVMask mask;
    mask.AddColor(4);
    mask.AddPen(0);
    mask.AddLevel(top);
    mask.AddEntity(ZVMask_Line);
    EXPECT_TRUE(mask.evaluate(Make(low, 2, {4, 255, 255, 1})));
    EXPECT_FALSE(mask.evaluate(Make(low, 2, {4, 255, 255, 2})));    // pen
    EXPECT_FALSE(mask.evaluate(Make(other, 2, {4, 255, 255, 1})));  // level
    EXPECT_FALSE(mask.evaluate(Make(low, 3, {4, 255, 255, 1})));    // kind
}

TEST_F(Masks, ALevelLetsItsSubLevelsPassButNotItsParents) {
    ZVMask mask;
    mask.AddLevel(mid);
    EXPECT_TRUE(mask.evaluate(Make(low, 2)));
    EXPECT_TRUE(mask.evaluate(Make(mid, 2)));
    EXPECT_FALSE(mask.evaluate(Make(top, 2)));
    EXPECT_FALSE(mask.evaluate(Make(other, 2)));
    // Removing the last level switches the level filter off; it does not leave a filter that
    // nothing can pass.
    mask.RemoveLevel(mid);
    EXPECT_TRUE(mask.evaluate(Make(top, 2)));  // empty again

    // A level deleted elsewhere leaves the filter by itself; an emptied filter passes everything.
    mask.AddLevel(other);
    ZVEntity* onTop = Make(top, 2);
    EXPECT_FALSE(mask.evaluate(onTop));
    g_forget(other);
    EXPECT_TRUE(mask.IsEmpty());
    EXPECT_TRUE(mask.evaluate(onTop));
}

// Kind 38 passes both the text and the dimension, and kind 40 the dimension, although the entities
// are made with kinds 9 and 14. The match therefore cannot rest on comparing kind numbers alone.
TEST_F(Masks, TextsAndDimensionsPassThroughTheirClasses) {
    ZVEntity* note = Make<MaskTestText>(top, 9);
    ZVEntity* dimension = Make<MaskTestDimension>(top, 14);
    ZVEntity* line = Make(top, 2);
    struct Case {
        std::vector<ZVMaskTypes> kinds;
        bool note, dimension, line;
    };
    const Case cases[] = {
        {{static_cast<ZVMaskTypes>(38)}, true, true, false},
        {{static_cast<ZVMaskTypes>(40)}, false, true, false},
        {{ZVMask_Note}, true, false, false},
        {{ZVMask_Line, static_cast<ZVMaskTypes>(40)}, false, true, true},
    };
    for (const Case& c : cases) {
        // Taking front() requires each case to list at least one kind.
        SCOPED_TRACE(c.kinds.front());
        ZVMask mask;
        mask.SetEntities(c.kinds);
        EXPECT_EQ(mask.evaluate(note), c.note);
        EXPECT_EQ(mask.evaluate(dimension), c.dimension);
        EXPECT_EQ(mask.evaluate(line), c.line);
    }
    // ContainEntity answers for the kinds actually listed: 38 lets a note pass evaluate, but
    // ZVMask_Note is not reported as a member.
    ZVMask mask;
    mask.AddEntity(static_cast<ZVMaskTypes>(38));
    EXPECT_FALSE(mask.ContainEntity(ZVMask_Note));  // the wider reading is evaluate's alone
    EXPECT_TRUE(mask.ContainEntity(static_cast<ZVMaskTypes>(38)));
}

TEST_F(Masks, KindOperationsKeepTheFilterTheyDescribe) {
    ZVMask mask;
    mask.AddGeometry();
    std::vector<ZVMaskTypes> kinds;
    mask.GetEntities(kinds);
    EXPECT_EQ(kinds, (std::vector<ZVMaskTypes>{ZVMask_Point, ZVMask_Line, ZVMask_Arc, ZVMask_Polyline,
                                               ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS, ZVMask_Vector}));
    mask.RemoveEntity(ZVMask_Arc);
    EXPECT_FALSE(mask.ContainEntity(ZVMask_Arc));
    // ZVMask_None is not stored as a kind. Adding it empties the list, and SetEntities below skips
    // it while keeping the kinds that follow.
    mask.AddEntity(ZVMask_None);
    EXPECT_TRUE(mask.IsEmpty());
    mask.SetEntities({ZVMask_None, ZVMask_Note, static_cast<ZVMaskTypes>(10)});
    // The vector still holds the eight geometry kinds from the first call, so this also checks
    // that GetEntities replaces its contents.
    mask.GetEntities(kinds);
    EXPECT_EQ(kinds, (std::vector<ZVMaskTypes>{ZVMask_Note, static_cast<ZVMaskTypes>(10)}));
}

// Every editing operation's line, byte for byte; refused ones write nothing.
TEST_F(Masks, EveryChangeButTheLevelsIsRecordedAsItsMaskLine) {
    StartRecording();
    ZVMask mask;
    // The result is 0 for an accepted call. Add and Remove give -1 when the value is already in or
    // already out, and -2 when the position is out of range. SetStyle(16) gives -1 because bit 4
    // lies beyond the four styles.
    struct Step {
        std::function<int()> op;
        int result;
    };
    // The steps share one mask, so their order matters: the second AddColor(4) is refused because
    // of the first. Kinds differ from the attributes here: RemoveEntity(ZVMask_Conic) returns 0
    // and writes its line although ZVMask_None has just emptied the list.
    const Step steps[] = {
        {[&] { return mask.AddColor(4); }, 0},
        {[&] { return mask.AddColor(4); }, -1},
        {[&] { return mask.AddColor(64); }, -2},
        {[&] { return mask.AddColor(-1); }, -2},
        {[&] { return mask.RemoveColor(4); }, 0},
        {[&] { return mask.RemoveColor(4); }, -1},
        {[&] { return mask.AddStyle(3); }, 0},
        {[&] { return mask.AddStyle(4); }, -2},
        {[&] { return mask.RemoveStyle(3); }, 0},
        {[&] { return mask.AddWidth(2); }, 0},
        {[&] { return mask.AddWidth(8); }, -2},
        {[&] { return mask.RemoveWidth(2); }, 0},
        {[&] { return mask.AddPen(7); }, 0},
        {[&] { return mask.RemovePen(0); }, -1},
        {[&] { return mask.SetStyle(16); }, -1},
        {[&] { return mask.SetStyle(0b1010); }, 0},
        {[&] { return mask.SetStyle(0); }, 0},
        {[&] {
             // The wrapper supplies the 0 itself, so for this step the recorded text is the real
             // check. The bits of 5 are colours 1 and 3, and bit 0 of the second word is colour
             // 33, which gives MASKCOLOR 0, 1, 3, 33.
             mask.SetColor(5, 1);
             return 0;
         },
         0},
        {[&] {
             mask.SetColor(0, 0);
             return 0;
         },
         0},
        {[&] {
             // Bits 0, 2 and 7 are recorded as widths 1, 5 and 15.
             mask.SetWidth(0b10000101);
             return 0;
         },
         0},
        {[&] {
             mask.SetPen(0b10000001);
             return 0;
         },
         0},
        {[&] { return mask.AddGeometry(); }, 0},
        {[&] { return mask.AddEntity(ZVMask_Note); }, 0},
        {[&] { return mask.AddEntity(ZVMask_None); }, 0},
        {[&] { return mask.RemoveEntity(ZVMask_Conic); }, 0},
        {[&] {
             // The 0 that opens the recorded line marks a replacement; it does not come from
             // ZVMask_None, which is dropped. Setting an empty list writes the same 0 with nothing
             // after it.
             return mask.SetEntities({ZVMask_None, ZVMask_Note, static_cast<ZVMaskTypes>(10)});
         },
         0},
        {[&] { return mask.SetEntities({}); }, 0},
        {[&] { return mask.AddLevel(top); }, 0},
        {[&] { return mask.RemoveLevel(top); }, 0},
        {[&] {
             mask.Clear();
             return 0;
         },
         0},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].op(), steps[i].result);
    }
    // Recorded numbers count from 1, so AddColor(4) writes 5. Set operations start with 0 and end
    // with one newline, while the others end with a blank line. AddGeometry belongs to the others:
    // it adds its kinds and writes no leading 0. The two level steps leave no text before
    // MASKCLEAR.
    EXPECT_EQ(Recorded(),
              "MASKCOLOR 5\n\n"
              "MASKCOLOR -5\n\n"
              "MASKLSTYLE 4\n\n"
              "MASKLSTYLE -4\n\n"
              "MASKLWIDTH 5\n\n"
              "MASKLWIDTH -5\n\n"
              "MASKPEN 8\n\n"
              "MASKLSTYLE 0, 2, 4\n"
              "MASKLSTYLE 0\n"
              "MASKCOLOR 0, 1, 3, 33\n"
              "MASKCOLOR 0\n"
              "MASKLWIDTH 0, 1, 5, 15\n"
              "MASKPEN 0, 1, 8\n"
              "MASKENTITY 1, 2, 3, 4, 5, 6, 7, 30\n\n"
              "MASKENTITY 9\n\n"
              "MASKENTITY 0\n\n"
              "MASKENTITY -5\n\n"
              "MASKENTITY 0, 9, 10\n"
              "MASKENTITY 0\n"
              "MASKCLEAR\n\n");
}

// No recording is started here, so the change to the filter must not depend on there being one to
// write to.
TEST_F(Masks, WithoutARecordingTheWholeFilterOperationsStillChangeTheFilter) {
    ZVMask mask;
    mask.SetColor(5, 1);
    mask.SetWidth(1);
    mask.SetPen(2);
    unsigned long first = 0, second = 0;
    mask.GetColor(first, second);
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(second, 1u);
    EXPECT_EQ(mask.GetWidth(), 1);
    EXPECT_EQ(mask.GetPen(), 2);
}

TEST_F(Masks, FilterKeepsThePassingEntitiesInTheirOrder) {
    ZVEntity* a = Make(top, 2, {4});
    ZVEntity* b = Make(top, 2, {5});
    ZVEntity* c = Make(top, 3, {4});
    ZVEntity* d = Make(low, 2, {4});
    zv_ptr_set<ZVEntity> set;
    // The insertion order differs from the order of creation, so the comparisons show which of the
    // two Filter keeps.
    for (ZVEntity* e : {d, b, c, a}) set.insert(zv_ptr_base(e, kPtrStandard));
    ZVMask mask;
    // Both masks are empty at this point and must remove nothing.
    mask.Filter(set);
    ZVUserMask::Filter(set);
    EXPECT_EQ(Members(set), (std::vector<ZVEntity*>{d, b, c, a}));
    mask.AddColor(4);
    mask.Filter(set);
    EXPECT_EQ(Members(set), (std::vector<ZVEntity*>{d, c, a}));

    // The static filter applies the command's mask, then the user's.
    ZVUserMask user;
    // The line filter drops c, which is of kind 3. The user object declared above empties this
    // static mask again when the test ends.
    ZVUserMask::s_user_mask.AddEntity(ZVMask_Line);
    {
        ZVSystemMask command;
        command.AddLevel(top);
        // Only low remains in the level filter. Had top stayed, a would pass as well, and the
        // result would not be d alone.
        command.RemoveLevel(top);
        command.AddLevel(low);
        ZVUserMask::Filter(set);
    }
    EXPECT_EQ(Members(set), (std::vector<ZVEntity*>{d}));
}

TEST_F(Masks, TheNewestCommandMaskIsInForceAndTheOuterOneComesBack) {
    ZVEntity* line = Make(top, 2);
    ZVEntity* arc = Make(top, 3);
    ZVSystemMask outer;
    outer.AddEntity(ZVMask_Line);
    EXPECT_EQ(ZVSystemMask::GetSystemMask(), &outer);
    EXPECT_TRUE(ZVUserMask::Allows(line));
    EXPECT_FALSE(ZVUserMask::Allows(arc));
    {
        // Construction puts this mask in force and the end of the block takes it off again, which
        // brings outer back without any call.
        ZVSystemMask inner;
        inner.AddEntity(ZVMask_Arc);
        EXPECT_EQ(ZVSystemMask::GetSystemMask(), &inner);
        EXPECT_EQ(ZVSystemMask::Depth(), 2u);
        // The outer command's mask does not apply inside the inner command.
        EXPECT_FALSE(ZVUserMask::Allows(line));
        EXPECT_TRUE(ZVUserMask::Allows(arc));
    }
    EXPECT_EQ(ZVSystemMask::GetSystemMask(), &outer);
    EXPECT_TRUE(ZVUserMask::Allows(line));
}

TEST_F(Masks, AllowsNeedsTheUserMaskTooUnlessMasksAreDisabled) {
    ZVEntity* line = Make(top, 2, {4});
    ZVUserMask user;
    ZVSystemMask command;
    command.AddEntity(ZVMask_Line);
    ZVUserMask::s_user_mask.AddColor(5);
    // The line meets the command's kind filter but has colour 4 where the user mask asks for 5, so
    // the refusal comes from the user mask.
    EXPECT_FALSE(ZVUserMask::Allows(line));
    ZVUserMask::s_bDisableMask = true;
    EXPECT_TRUE(ZVUserMask::Allows(line));
    // This entity fails the command's kind filter and the user's colour filter, so it shows that
    // the switch bypasses both masks.
    EXPECT_TRUE(ZVUserMask::Allows(Make(other, 3, {9})));
}

TEST_F(Masks, EdgeSelectionLastsAsLongAsTheMaskThatAskedForIt) {
    auto* edge =
        store().create<ZVLineEdge>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), false);
    top->add_entity(edge);
    // An edge normally reports itself as a line. It reports 42 while g_bSelectingEdges is on, and
    // adding kind 42 to a mask turns that switch on.
    EXPECT_EQ(edge->GetMaskType(), ZVMask_Line);
    {
        ZVSystemMask command;
        command.AddEntity(static_cast<ZVMaskTypes>(42));
        EXPECT_TRUE(g_bSelectingEdges);
        EXPECT_EQ(edge->GetMaskType(), 42);
        EXPECT_TRUE(command.evaluate(edge));
        // Emptying the filter in the middle of a command must not change what edges report, so the
        // switch goes off when the mask object ends.
        command.Clear();  // keeps the switch
        EXPECT_TRUE(g_bSelectingEdges);
    }
    EXPECT_FALSE(g_bSelectingEdges);
    EXPECT_EQ(edge->GetMaskType(), ZVMask_Line);
    ZVSystemMask command;
    command.AddEntity(static_cast<ZVMaskTypes>(42));
    // Taking kind 42 out explicitly ends edge selection at once, while the mask itself is still
    // alive.
    command.RemoveEntity(static_cast<ZVMaskTypes>(42));
    EXPECT_FALSE(g_bSelectingEdges);
}

TEST_F(Masks, TheLastUserClearsTheUserMaskAndRecordsItUnlessItIsMaintained) {
    StartRecording();
    {
        ZVUserMask outer;
        ZVUserMask::s_user_mask.AddPen(2);
        {
            // The end of inner lowers the count from 2 to 1, so the pen filter survives until
            // outer ends.
            ZVUserMask inner;
            EXPECT_EQ(ZVUserMask::GetRefCount(), 2u);
        }
        EXPECT_FALSE(ZVUserMask::s_user_mask.IsEmpty());
    }
    EXPECT_EQ(ZVUserMask::GetRefCount(), 0u);
    EXPECT_TRUE(ZVUserMask::s_user_mask.IsEmpty());

    ZVUserMask::s_bMaintain = true;
    {
        ZVUserMask command;
        // This is accepted and recorded a second time because the first pen filter was cleared in
        // between.
        ZVUserMask::s_user_mask.AddPen(2);
    }
    EXPECT_FALSE(ZVUserMask::s_user_mask.IsEmpty());
    // The one MASKCLEAR comes from the end of outer. The maintained mask keeps its pen filter and
    // adds no such line after the second MASKPEN 3.
    EXPECT_EQ(Recorded(), "MASKPEN 3\n\nMASKCLEAR\n\nMASKPEN 3\n\n");
}

// A user mask that listed solid edges must not leave edge selection on once it is cleared: edge
// curves would go on reporting edges to every later command.
TEST_F(Masks, ClearingTheUserMaskAtTheLastCommandEndsTheEdgeSelectionItAskedFor) {
    {
        ZVUserMask command;
        ZVUserMask::s_user_mask.AddEntity(static_cast<ZVMaskTypes>(42));
        EXPECT_TRUE(g_bSelectingEdges);
    }
    // Clear on a command mask leaves the switch on, so the end of the last user has to do more
    // than empty the filter.
    EXPECT_FALSE(g_bSelectingEdges);
}

TEST_F(Masks, AnExceptionLeavesTheStackAndTheUserMaskAsACommandFound) {
    // With this set, the end of the user object inside the lambda leaves the mask alone, so the
    // pen filter can be checked after the throw.
    ZVUserMask::s_bMaintain = true;
    ZVUserMask::s_user_mask.AddPen(1);
    const auto command = [] {
        const ZVUserMask user;
        ZVSystemMask mask;
        mask.AddEntity(static_cast<ZVMaskTypes>(42));
        {
            // Two command masks are on the stack at the throw. Unwinding ends prompt before mask,
            // which is the order the stack requires, and then releases the user mask.
            ZVSystemMask prompt;
            throw std::runtime_error("failed");
        }
    };
    EXPECT_THROW(command(), std::runtime_error);
    EXPECT_EQ(ZVSystemMask::Depth(), 0u);
    EXPECT_EQ(ZVUserMask::GetRefCount(), 0u);
    EXPECT_FALSE(g_bSelectingEdges);
    // AddPen(1) set bit 1, so the word is 2.
    EXPECT_EQ(ZVUserMask::s_user_mask.GetPen(), 2);
}

TEST_F(Masks, ACommandMaskEndingBeforeANewerOneIsABug) {
    const auto endOutOfOrder = [] {
        // Plain locals always end in reverse order; optional makes it possible to end first while
        // second is still in force.
        std::optional<ZVSystemMask> first;
        std::optional<ZVSystemMask> second;
        first.emplace();
        second.emplace();
        first.reset();
    };
    // The death test runs the lambda in a child process, so the abort does not end the test
    // program or disturb its mask stack.
    EXPECT_DEATH(endOutOfOrder(), "newer one is in force");
}
