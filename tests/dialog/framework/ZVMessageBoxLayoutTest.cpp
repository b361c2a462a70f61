// The message box's tables and arithmetic, without a window: button sets, icons and beeps, default
// buttons, the text's width search, the places of its parts and its remembered position.
#include "dialog/framework/ZVMessageBoxLayout.h"
#include "services/ZVMessageBoxes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace {

std::vector<int> Ids(const ZVMessageBoxButtonSet& set) {
    std::vector<int> ids;
    for (const ZVMessageBoxButton& b : set.buttons) ids.push_back(b.id);
    return ids;
}

TEST(ZVMessageBoxTables, EveryButtonSetWithItsDefaultAndCancelButtons) {
    struct Case {
        unsigned type;
        std::vector<int> ids;
        std::vector<unsigned> captions;
        int defaultId, cancelId;
    };
    // Bits 0x000 of the default make the first button the default wherever there is one.
    const Case cases[] = {
        {0, {1}, {890}, 1, 1},
        {1, {1, 2}, {890, 891}, 1, 2},
        {2, {3, 4, 5}, {11028, 11029, 11030}, 3, -1},
        {3, {6, 7, 2}, {892, 893, 891}, 6, 2},
        {4, {6, 7}, {892, 893}, 6, -1},
        {5, {4, 2}, {11029, 891}, 4, 2},
        {6, {2, 10, 11}, {891, 11031, 11032}, 2, 2},
        {7, {}, {}, -1, -1},
        {8, {}, {}, -1, -1},
        {9, {}, {}, -1, -1},
        {10, {6, 14, 7, 15}, {892, 894, 893, 895}, 6, -1},
        {11, {6, 7, 15}, {892, 893, 895}, 6, -1},
        {12, {6, 14, 7}, {892, 894, 893}, 6, -1},
        {13, {6, 14, 7, 15, 2}, {892, 894, 893, 895, 891}, 6, 2},
        {14, {6, 7, 15, 2}, {892, 893, 895, 891}, 6, 2},
        {15, {6, 14, 7, 2}, {892, 894, 893, 891}, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const ZVMessageBoxButtonSet set = ZVMessageBoxes::ButtonSet(c.type);
        EXPECT_EQ(Ids(set), c.ids);
        std::vector<unsigned> captions;
        for (const ZVMessageBoxButton& b : set.buttons) captions.push_back(b.captionId);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(set.defaultId, c.defaultId);
        EXPECT_EQ(set.cancelId, c.cancelId);
    }
}

TEST(ZVMessageBoxTables, DefaultButtonBitsPickAnExistingButtonOrLeaveTheSetsOwn) {
    struct Case {
        unsigned type;
        int defaultId;
        int answer;  // without a user
    };
    const Case cases[] = {
        {ZVMB::OKCancel | ZVMB::DefButton2, 2, 2},
        {ZVMB::OKCancel | ZVMB::DefButton3, 1, 1},  // two buttons: the set's own default stays
        {ZVMB::YesNo | ZVMB::DefButton2, 7, 7},
        {ZVMB::YesNo | ZVMB::DefButton3, -1, 6},  // none of its own: no default; answers its first
        {ZVMB::YesNoCancel | ZVMB::DefButton3, 2, 2},
        {ZVMB::YesNoCancel | ZVMB::DefButton4, -1, 2},  // no default: the cancel button answers
        {ZVMB::YesAllNoNoAll | ZVMB::DefButton4, 15, 15},
        {ZVMB::YesAllNoAllCancel | ZVMB::DefButton4, 15, 15},
        {ZVMB::AbortRetryIgnore | ZVMB::DefButton3, 5, 5},
        {ZVMB::OwnButtons9 | ZVMB::DefButton2, -1, 1},  // nothing to pick before buttons are added
        {ZVMB::YesNo | 0xF00, -1, 6},                   // out of range bits change nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ZVMessageBoxes::ButtonSet(c.type).defaultId, c.defaultId);
        EXPECT_EQ(ZVMessageBoxes::DefaultAnswer(c.type), c.answer);
    }
}

TEST(ZVMessageBoxTables, IconsAndBeepsByTypeWhenTheTypeGivesNone) {
    for (unsigned kind = 0; kind < 16; ++kind) {
        SCOPED_TRACE(kind);
        const unsigned want = kind <= 1 ? 0x30u : (kind == 3 || kind == 4 || kind >= 10) ? 0x20u : 0u;
        EXPECT_EQ(ZVMessageBoxes::IconBits(kind), want);
        // A type's own icon bits always win.
        EXPECT_EQ(ZVMessageBoxes::IconBits(kind | ZVMB::IconError), ZVMB::IconError);
        EXPECT_EQ(ZVMessageBoxes::IconBits(kind | 0x50), 0x50u);
    }
    const std::pair<unsigned, int> beeps[] = {{0x10, 0x10}, {0x20, 0x20}, {0x30, 0x30}, {0x40, 0x40},
                                              {0x70, 0},    {0x50, -1},   {0x60, -1},   {0, -1}};
    for (const auto& [bits, beep] : beeps) EXPECT_EQ(ZVMessageBoxes::BeepType(bits), beep) << bits;
}

// A text of `chars` characters of width 1 in words of five, wrapped greedily: its size at a width.
QSize WrappedText(int chars, int width) {
    const int perLine = width >= 5 ? width - width % 5 : 1;  // whole words when they fit
    const int lines = (chars + perLine - 1) / perLine;
    return {std::min(chars, perLine), lines * 10};
}

TEST(ZVMessageBoxLayout, TheWidthSearchEndsAtTheNarrowestWidthNoTallerThanAtHalfTheScreen) {
    std::vector<int> probes;
    const QSize size = ZVMessageBoxLayout::FitText(1000, [&](int w) {
        probes.push_back(w);
        return WrappedText(600, w);
    });
    ASSERT_FALSE(probes.empty());
    EXPECT_EQ(probes.front(), 500) << "the first probe is half the screen: the reference height";
    EXPECT_LE(probes.size(), 11u);
    // At 500 the text takes two lines; the narrowest width with two lines is 300.
    EXPECT_EQ(size.height(), WrappedText(600, 500).height());
    EXPECT_NEAR(size.width(), 300, 5);

    // A search whose last probe wrapped once more answers the narrowest probe that did not.
    std::vector<int> oneWord;
    const QSize word = ZVMessageBoxLayout::FitText(1000, [&](int w) {
        oneWord.push_back(w);
        return w >= 37 ? QSize(37, 10) : QSize(std::max(w, 20), 20);
    });
    EXPECT_LT(oneWord.back(), 37);
    EXPECT_EQ(word, QSize(37, 10));

    // A short text keeps its one line; a screen without width still measures once.
    EXPECT_EQ(ZVMessageBoxLayout::FitText(1000, [](int w) { return WrappedText(20, w); }), QSize(20, 10));
    int calls = 0;
    const auto counted = [&](int w) {
        ++calls;
        return QSize(w, 10);
    };
    EXPECT_EQ(ZVMessageBoxLayout::FitText(0, counted), QSize(0, 10));
    EXPECT_EQ(calls, 1);
}

ZVMessageBoxLayout::Input Sample() {
    ZVMessageBoxLayout::Input in;
    in.dluX1000 = 1500;  // 10 units are 15 pixels across, 10 units 16 pixels down
    in.dluY1000 = 1600;
    in.text = {20, 16};
    in.icon = {32, 32};
    in.button = {81, 23};
    in.buttonCount = 2;
    return in;
}

TEST(ZVMessageBoxLayout, AOneWordTextGivesABoxAsWideAsItsButtonRow) {
    const ZVMessageBoxLayout::Geometry g = ZVMessageBoxLayout::Compute(Sample());
    const int row = 2 * 81 + 10;  // 7 units between the buttons
    EXPECT_EQ(g.client.width(), row + 2 * 15);
    ASSERT_EQ(g.buttons.size(), 2u);
    EXPECT_EQ(g.buttons[0], QRect(15, g.client.height() - 23 - 11, 81, 23));
    EXPECT_EQ(g.buttons[1].left(), 15 + 81 + 10);
    EXPECT_EQ(g.icon, QRect(15, 16, 32, 32));
    // The text, two pixels wider than measured, centred right of the icon column.
    EXPECT_EQ(g.text.width(), 22);
    EXPECT_EQ(g.text.top(), 16);
    const int left = 15 + 15 + 32, right = g.client.width() - 15;
    EXPECT_LE(std::abs((g.text.left() - left) - (right - g.text.right() - 1)), 1);
    // Content (the icon is taller than the text) + 7 + button + 7 + 10 units.
    EXPECT_EQ(g.client.height(), 32 + 11 + 23 + 11 + 16);
    EXPECT_TRUE(g.checkBox.isEmpty());
    EXPECT_FALSE(g.textScrolls);
}

TEST(ZVMessageBoxLayout, ALongTextSetsTheWidthAndTheCheckBoxTakesABandAboveTheButtons) {
    ZVMessageBoxLayout::Input in = Sample();
    in.text = {400, 64};
    in.icon = {};
    in.checkBox = true;
    const ZVMessageBoxLayout::Geometry g = ZVMessageBoxLayout::Compute(in);
    EXPECT_EQ(g.client.width(), 400 + 30);
    EXPECT_EQ(g.client.height(), 64 + 11 + 23 + 11 + 16 + 23);
    EXPECT_EQ(g.text, QRect(14, 16, 402, 64));
    EXPECT_EQ(g.checkBox, QRect(15, g.buttons[0].top() - 23, g.client.width() - 15, 23));
    EXPECT_EQ(g.buttons[0].left(), (g.client.width() - 172) / 2);
}

TEST(ZVMessageBoxLayout, ATextTooTallForTheScreenIsCutAndScrolls) {
    ZVMessageBoxLayout::Input in = Sample();
    in.text = {700, 900000};  // a megabyte of text
    in.maxClient = {1200, 800};
    in.scrollBar = 16;
    const ZVMessageBoxLayout::Geometry g = ZVMessageBoxLayout::Compute(in);
    EXPECT_TRUE(g.textScrolls);
    EXPECT_LE(g.client.height(), 800);
    EXPECT_LE(g.client.width(), 1200);
    EXPECT_EQ(g.text.width(), 700 + 16 + 2);
    EXPECT_LT(g.text.bottom(), g.buttons[0].top());

    in.text = {5000, 40};  // wider than the screen
    EXPECT_LE(ZVMessageBoxLayout::Compute(in).client.width(), 1200);
}

TEST(ZVMessageBoxLayout, TheRememberedPositionIsPulledInsideTheScreen) {
    struct Case {
        const char* what;
        QPoint stored;
        QPoint want;
    };
    const QRect area(0, 0, 1600, 1200);
    const QSize size(300, 200);
    const Case cases[] = {
        {"inside stays", {100, 200}, {100, 200}},
        {"past the right edge ends 10 inside it", {1500, 100}, {1290, 100}},
        {"past the bottom edge", {100, 1100}, {100, 990}},
        {"before the left and top edges starts 10 inside", {-40, -5}, {10, 10}},
        {"huge numbers do not overflow", {INT_MAX, INT_MAX}, {1290, 990}},
        {"most negative", {INT_MIN, INT_MIN}, {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVMessageBoxLayout::RestoredPosition(area, c.stored, size), c.want);
    }
    // Wider than the screen: it cannot end inside, so it starts 10 inside.
    EXPECT_EQ(ZVMessageBoxLayout::RestoredPosition(area, {50, 50}, {1700, 200}).x(), 10);

    EXPECT_TRUE(ZVMessageBoxLayout::StoresPosition(area, {1, 1}));
    EXPECT_FALSE(ZVMessageBoxLayout::StoresPosition(area, {0, 300}));
    EXPECT_FALSE(ZVMessageBoxLayout::StoresPosition(area, {300, 0}));
    EXPECT_FALSE(ZVMessageBoxLayout::StoresPosition(area, {-20, 300}));
    EXPECT_TRUE(ZVMessageBoxLayout::StoresPosition(QRect(1600, 0, 1280, 1024), {1700, 20}));
    EXPECT_FALSE(ZVMessageBoxLayout::StoresPosition(QRect(1600, 0, 1280, 1024), {1600, 20}));
}

}  // namespace
