// The MASK statements of a macro rebuild the user mask that recorded commands left.
#include "tests/app/ZVMaskTestSupport.h"

#include "macro/ZVMLInterpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A snapshot of the filters that MASK lines can carry, compared member by member through the
// defaulted operator. Levels are left out because changes to them are not recorded, so a replay
// could not bring them back.
struct Filters {
    unsigned long colour[2] = {0, 0};
    unsigned char style = 0, width = 0, pen = 0;
    std::vector<ZVMaskTypes> kinds;
    bool operator==(const Filters&) const = default;
};

Filters Of(const ZVMask& mask) {
    Filters f;
    mask.GetColor(f.colour[0], f.colour[1]);
    f.style = mask.GetStyle();
    f.width = mask.GetWidth();
    f.pen = mask.GetPen();
    mask.GetEntities(f.kinds);
    return f;
}

class MaskReplay : public MaskFixture {
protected:
    // Uses a fresh interpreter per call, so no interpreter state passes from one text to the next.
    // A caller that wants to read the mask afterwards must hold a ZVUserMask itself or set
    // s_bMaintain.
    ZVStatus Run(const std::string& text) {
        ZVMLInterpreter interpreter(doc);
        ZVStatus status = interpreter.RunText(text, "masks.zml");
        return status;
    }
    // A reference to the one static mask, so the tests see what the statements changed.
    ZVMask& user = ZVUserMask::s_user_mask;
};

}  // namespace

// Each operation is recorded by one mask, replayed onto the user mask, and the filters compared.
TEST_F(MaskReplay, ReplayedLinesRebuildTheFiltersTheOperationsMade) {
    // The Set calls take a word of bits, while Add and Remove take a zero-based bit position.
    const std::vector<std::function<void(ZVMask&)>> edits = {
        [](ZVMask& m) { m.SetColor(5, 1); },
        [](ZVMask& m) {
            m.SetColor(0x80000001UL, 0x80000000UL);
            // Bits 0 and 31 of the first word and bit 31 of the second are set here. Dropping
            // position 0 and adding 40, which is bit 8 of the second word, leaves 0x80000000 and
            // 0x80000100.
            m.RemoveColor(0);
            m.AddColor(40);
        },
        [](ZVMask& m) {
            m.SetStyle(0b1010);
            m.AddStyle(0);
            m.RemoveStyle(3);
        },
        [](ZVMask& m) {
            // Bit n stands for width 2n + 1. Widths 1, 5 and 15 gain 3 and lose 1, which ends at
            // 0b10000110.
            m.SetWidth(0b10000101);
            m.AddWidth(1);
            m.RemoveWidth(0);
        },
        [](ZVMask& m) {
            m.SetPen(0b10000001);
            m.AddPen(3);
            m.RemovePen(7);
        },
        [](ZVMask& m) {
            m.AddGeometry();
            m.RemoveEntity(ZVMask_Arc);
            m.AddEntity(ZVMask_Note);
        },
        [](ZVMask& m) {
            m.SetEntities({ZVMask_None, ZVMask_Note, static_cast<ZVMaskTypes>(10)});
        },
        [](ZVMask& m) {
            // ZVMask_None empties the kind list again, so the replay has to end with an empty mask
            // and not with lines still listed.
            m.SetEntities({ZVMask_Line});
            m.AddEntity(ZVMask_None);
            m.SetColor(0, 0);
            m.SetWidth(0);
        },
        [](ZVMask& m) {
            m.AddPen(1);
            m.AddColor(63);
            m.Clear();
            m.AddStyle(2);
        },
    };
    const ZVUserMask command;  // the command that runs the macro keeps the user mask in force
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(i);
        StartRecording();
        ZVMask original;
        edits[i](original);
        // Take the text before the user mask is cleared and the macro runs, since both can add
        // lines to the recording.
        const std::string text = Recorded();
        user.Clear();
        ASSERT_TRUE(Run(text).ok()) << text;
        EXPECT_TRUE(Of(user) == Of(original)) << text;
    }
}

// Positive numbers add, a negative one removes, a leading 0 replaces the filter and a lone 0
// empties it. After MASKCOLOR 3, the list 1, 2 gives bits 0 to 2, the word 7, while 0, 1, 2 gives
// 3.
TEST_F(MaskReplay, ListsAddRemoveOrReplaceAsTheirFormSays) {
    struct Case {
        const char* text;
        std::function<void(ZVMask&)> expected;
    };
    const Case cases[] = {
        {"MASKCOLOR 3\nMASKCOLOR 64\n", [](ZVMask& m) { m.SetColor(4, 0x80000000UL); }},
        {"MASKCOLOR 3\nMASKCOLOR -3\n", [](ZVMask&) {}},
        {"MASKCOLOR 3\nMASKCOLOR 0, 1, 2\n", [](ZVMask& m) { m.SetColor(3, 0); }},
        {"MASKCOLOR 3\nMASKCOLOR 0\n", [](ZVMask&) {}},
        {"MASKCOLOR 3\nMASKCOLOR 1, 2\n", [](ZVMask& m) { m.SetColor(7, 0); }},
        {"MASKLWIDTH 0, 15\nmasklwidth 3, 5\n", [](ZVMask& m) { m.SetWidth(0b10000110); }},
        {"MASKENTITY 1, 2, 3, 4, 5, 6, 7, 30\nMASKENTITY -3\n",
         [](ZVMask& m) {
             m.AddGeometry();
             m.RemoveEntity(ZVMask_Arc);
         }},
        {"MASKENTITY 9\nMASKENTITY 0, 2\n", [](ZVMask& m) { m.AddEntity(ZVMask_Line); }},
        {"MASKENTITY 9\nMASKENTITY 0\n", [](ZVMask&) {}},
        {"MASKPEN 2\nMASKCLEAR\nMASKLSTYLE 4\n", [](ZVMask& m) { m.SetStyle(8); }},
    };
    // Without this user the count would drop to zero as each run ends, and the mask would be
    // cleared before the comparison.
    const ZVUserMask command;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        user.Clear();
        ZVMask expected;
        c.expected(expected);
        ASSERT_TRUE(Run(c.text).ok());
        EXPECT_TRUE(Of(user) == Of(expected));
    }
}

// A wrong line stops the macro with its line and reason; what the lines before it built stays.
TEST_F(MaskReplay, AWrongLineStopsTheMacroAndChangesNothing) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // A negative number is checked by its magnitude but quoted with its sign.
    const Case cases[] = {
        {"MASKCOLOR 65", "65 is not a number from 1 to 64"},
        {"MASKCOLOR -65", "-65 is not a number from 1 to 64"},
        {"MASKCOLOR -2147483648", "-2147483648 is not a number from 1 to 64"},  // no int holds its magnitude
        {"MASKLSTYLE 5", "5 is not a number from 1 to 4"},
        {"MASKLWIDTH 4", "4 is not an odd width from 1 to 15"},
        {"MASKPEN 1.5", "a whole number expected"},
        {"MASKPEN 9", "9 is not a number from 1 to 8"},
        {"MASKENTITY 63", "63 is not a number from 1 to 62"},
        {"MASKENTITY 0, -3", "positive numbers after its first"},
        {"MASKCOLOR 1, 0", "positive numbers after its first"},
        {"MASKCOLOR \"red\"", "a number expected"},
        {"MASKCOLOR", "needs 1 arguments"},
        {"MASKCLEAR 1", "takes at most 0 arguments"},
    };
    const ZVUserMask command;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Clear before recording starts, or a MASKCLEAR could end up in the text compared below.
        user.Clear();
        StartRecording();
        ZVMLInterpreter interpreter(doc);
        const ZVStatus status = interpreter.RunText(std::string("MASKPEN 2\n") + c.line + "\n", "masks.zml");
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(interpreter.ErrorLine(), 2);
        EXPECT_NE(interpreter.ErrorReason().find(c.reason), std::string::npos) << interpreter.ErrorReason();
        EXPECT_EQ(user.GetPen(), 2);
        // The wrong line records nothing; the good one is recorded again, with the undo step the run
        // made for it.
        std::string recorded = Recorded();
        // The erased text is ten characters long, newline included.
        if (const std::size_t n = recorded.find("NoteState\n"); n != std::string::npos) recorded.erase(n, 10);
        EXPECT_EQ(recorded, "MASKPEN 2\n\n");
    }
}

// The run itself counts as a user: at its end, with no command holding the mask, it is cleared.
TEST_F(MaskReplay, TheMaskHoldsUntilTheRunEndsThenTheLastUserClearsIt) {
    // No ZVUserMask is held in this test, so the end of the run takes the count to zero. The
    // second line also puts a MASK statement behind an IF.
    ASSERT_TRUE(Run("MASKPEN 2\nIF (1 == 1) MASKCOLOR 5\n").ok());
    EXPECT_TRUE(user.IsEmpty());
    EXPECT_EQ(ZVUserMask::GetRefCount(), 0u);

    ZVUserMask::s_bMaintain = true;
    ASSERT_TRUE(Run("MASKPEN 2\n").ok());
    EXPECT_EQ(user.GetPen(), 2);
}
