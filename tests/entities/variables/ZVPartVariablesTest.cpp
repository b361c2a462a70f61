// The variables of one part: their names, and the "ZVMLVars" stream they travel in.
#include "entities/variables/ZVMLArrayVar.h"
#include "entities/variables/ZVMLDoubleArrayVar.h"
#include "entities/variables/ZVMLStringVar.h"
#include "entities/variables/ZVMLVars.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/variables/ZVPartVariables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;

// The list is of int so that character literals, tags such as 0xFF and a computed length can stand
// side by side in one brace list. The cast keeps the low eight bits of each.
Bytes B(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
    return b;
}
// Adds the characters alone, with no length and no terminator, so callers write the length bytes
// themselves.
void Append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// Gathers names in the order ForEach visits them. The tests compare whole lists, so they rely on
// that order being sorted, with "$" before the letters, and not the order of adding.
std::vector<std::string> Names(const ZVPartVariables& vars) {
    std::vector<std::string> names;
    vars.ForEach([&](const std::string& n, const ZVMLVar&) { names.push_back(n); });
    return names;
}

// Each kind has its own marks after the percent: none for numbers, integer arrays and handles, "$"
// for strings and string arrays, "$$" for lists. Marks that are absent are filled in, so the list
// "%$x" becomes "%$$x". A mark the kind does not allow, or marks with no name behind them, give
// 73, while an empty name gives 32.
TEST(ZVPartVariables, NamesGetThePercentAndTheirKindsMarks) {
    enum Kind { kInt, kString, kList, kIntArray, kStringArray, kHandle };
    struct Case {
        const char* name;
        Kind kind;
        int code;
        // Null where the name is refused; the call must then hand back no variable either.
        const char* stored;
    };
    const Case cases[] = {
        {"count", kInt, 0, "%count"},
        {"%n", kInt, 0, "%n"},
        {"a$b", kInt, 73, nullptr},
        {"%$s", kInt, 73, nullptr},
        {"@x", kInt, 73, nullptr},
        {"%", kInt, 73, nullptr},
        {"name", kString, 0, "%$name"},
        {"%$t", kString, 0, "%$t"},
        {"$", kString, 73, nullptr},
        {"@x", kString, 73, nullptr},
        {"parts", kList, 0, "%$$parts"},
        {"%$x", kList, 0, "%$$x"},
        {"%$$y", kList, 0, "%$$y"},
        {"%$", kList, 73, nullptr},
        {"%$$", kList, 73, nullptr},
        {"ia", kIntArray, 0, "%ia"},
        {"$ia", kIntArray, 73, nullptr},
        {"sa", kStringArray, 0, "%$sa"},
        {"$sb", kStringArray, 0, "%$sb"},
        {"lv", kHandle, 0, "%lv"},
        {"", kInt, 32, nullptr},
    };
    // One container serves all the rows, so the stored names must differ from each other: a second
    // "%count" would answer 35 instead of the row's code.
    ZVPartVariables vars;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVMLVar* var = nullptr;
        ZVMLArrayVar* array = nullptr;
        int code = -1;
        switch (c.kind) {
            case kInt: code = vars.AddVariable(c.name, 1, var); break;
            case kString: code = vars.AddVariable(c.name, "t", var); break;
            case kList: code = vars.AddVariable(c.name, std::vector<std::string>{}, var); break;
            case kIntArray: code = vars.AddArrayVariable(c.name, 6, array); break;
            case kStringArray: code = vars.AddArrayVariable(c.name, 5, array); break;
            case kHandle: code = vars.AddHandle(c.name, 15, var); break;
        }
        // The array calls report through their own pointer. Copying it lets one check serve both,
        // and a refused array leaves var null as the check expects.
        if (array) var = array;
        EXPECT_EQ(code, c.code);
        // "-" stands for "no variable" on both sides, so a variable returned for a refused name
        // fails here, and no string is built from a null pointer.
        EXPECT_EQ(var ? var->GetName() : std::string("-"), c.stored ? c.stored : "-");
        if (c.stored) {
            EXPECT_TRUE(vars.VariableExists(c.stored));
        }
    }
}

// Adding works out the kind's marks, but a lookup has no kind to go by. "name" is sought as
// "%name" and missed, while "$name" becomes "%$name" and is found.
TEST(ZVPartVariables, LookUpsAddOnlyThePercent) {
    ZVPartVariables vars;
    ZVMLVar* var = nullptr;
    ASSERT_EQ(vars.AddVariable("name", "v", var), 0);
    EXPECT_FALSE(vars.VariableExists("name"));
    EXPECT_TRUE(vars.VariableExists("$name"));
    EXPECT_EQ(vars.AddVariable("count", 1, var), 0);
    // "count" was stored as "%count", so this is the same name again and is refused as a
    // duplicate.
    EXPECT_EQ(vars.AddVariable("%count", 2, var), 35);
    EXPECT_EQ(vars.GetVariable("@x", var, 3), 41);
    EXPECT_EQ(vars.DeleteVariable("@x"), 41);
    EXPECT_EQ(vars.DeleteVariable("gone"), 0);
    // With -1 a missing name is an error, 36, and gives a null pointer. With a kind, as in the
    // call for "made" below, the missing variable is created instead.
    EXPECT_EQ(vars.GetVariable("missing", var, -1), 36);
    EXPECT_EQ(var, nullptr);
    EXPECT_EQ(vars.GetVariable("made", var, 3), 0);
    EXPECT_EQ(var->GetName(), "%made");
    EXPECT_EQ(vars.AddHandle("h", 13, var), 41);
    // Any non-null value will do here: it shows that the refused call itself sets the pointer to
    // null.
    ZVMLArrayVar* array = reinterpret_cast<ZVMLArrayVar*>(&vars);
    EXPECT_EQ(vars.AddArrayVariable("arr", 7, array), 41);
    EXPECT_EQ(array, nullptr);
    vars.ClearAllVariables();
    EXPECT_EQ(vars.Count(), 0u);
}

// Integers and doubles alternate so that %a and %b each introduce a class, while %c and %d must
// refer back to it by number.
TEST(ZVPartVariables, StreamHasTheArchiveLayoutByteForByte) {
    ZVPartVariables vars;
    ZVMLVar* var = nullptr;
    ASSERT_EQ(vars.AddVariable("a", 5, var), 0);
    ASSERT_EQ(vars.AddVariable("b", 1.5, var), 0);
    ASSERT_EQ(vars.AddVariable("c", 7, var), 0);
    ASSERT_EQ(vars.AddVariable("d", 2.0, var), 0);
    // Classes and objects are numbered together: ZVMLIntVar 1 (%a 2), ZVMLDoubleVar 3 (%b 4).
    Bytes want = B({4, 0});
    // Each name is a length byte and its text, and appears twice: first as the entry's key, then
    // as the first field of the variable itself. The explicit 3 counts the length byte and two
    // characters.
    Append(want, std::string("\x02%a", 3));
    // 0xFFFF announces a new class. Schema 1 and the length of the class name, 10, follow as
    // 16-bit values, low byte first.
    want.insert(want.end(), {0xFF, 0xFF, 1, 0, 10, 0});
    Append(want, "ZVMLIntVar");
    Append(want, std::string("\x02%a", 3));
    want.insert(want.end(), {5, 0, 0, 0});
    Append(want, std::string("\x02%b", 3));
    want.insert(want.end(), {0xFF, 0xFF, 1, 0, 13, 0});
    Append(want, "ZVMLDoubleVar");
    Append(want, std::string("\x02%b", 3));
    // 1.5 as an eight-byte IEEE double, 0x3FF8000000000000, low byte first.
    want.insert(want.end(), {0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
    Append(want, std::string("\x02%c", 3));
    // 0x8001 is the class bit 0x8000 plus class number 1, ZVMLIntVar, so the class name is not
    // written again. For %d the tag is 0x8003, because object %a took number 2.
    want.insert(want.end(), {0x01, 0x80});
    Append(want, std::string("\x02%c", 3));
    want.insert(want.end(), {7, 0, 0, 0});
    Append(want, std::string("\x02%d", 3));
    want.insert(want.end(), {0x03, 0x80});
    Append(want, std::string("\x02%d", 3));
    want.insert(want.end(), {0, 0, 0, 0, 0, 0, 0, 0x40});
    EXPECT_EQ(vars.Write(), want);
}

TEST(ZVPartVariables, SavedVariablesComeBackAndArraysWorkWithTwoIndices) {
    ZVPartDoc saved;
    ASSERT_EQ(ZVMLVars::AddVariable("%a", 5, &saved), 0);
    ASSERT_EQ(ZVMLVars::AddVariable("%$s", std::string("hi"), &saved), 0);
    ASSERT_EQ(ZVMLVars::SetValue("%l", std::vector<std::string>{"x", "y"}, &saved), 0);
    ZVMLArrayVar* d = nullptr;
    ASSERT_EQ(ZVMLVars::AddArrayVariable("%d", ZVMLVars::kDoubleArray, d, &saved), 0);
    d->SetNumDims(2);
    d->SetDimSize(0, 2);
    d->SetDimSize(1, 2);
    // Indices count from zero, so this is the last element of the 2 by 2 array.
    const std::vector<int> at11 = {1, 1};
    double stored = 0;
    ASSERT_EQ(ZVMLVars::SetValue(d, 4.25, stored, &at11), 0);
    ZVMLArrayVar* e = nullptr;
    ASSERT_EQ(ZVMLVars::AddArrayVariable("%e", ZVMLVars::kStringArray, e, &saved), 0);  // never shaped
    ASSERT_EQ(ZVMLVars::AddHandle("%h", 17, &saved), 0);

    std::size_t skipped = 0;
    const Bytes image = saved.GetVariables().Write(&skipped);
    EXPECT_EQ(skipped, 1u);  // the entity handle has no stored form

    ZVPartDoc opened;
    opened.SetPartName("Part 1");
    // The view only borrows the bytes of image, which must outlive the read.
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    ASSERT_TRUE(opened.ReadVariables(bytes).ok());
    // The list and the string array were added as "%l" and "%e" but are stored with their kinds'
    // marks. "%h" is absent because it was the one skipped.
    EXPECT_EQ(Names(opened.GetVariables()), (std::vector<std::string>{"%$$l", "%$e", "%$s", "%a", "%d"}));
    int a = 0;
    EXPECT_EQ(ZVMLVars::GetValue("%a", a, &opened, nullptr), 0);
    EXPECT_EQ(a, 5);
    std::string s;
    EXPECT_EQ(ZVMLVars::GetValue("%$s", s, &opened, nullptr), 0);
    EXPECT_EQ(s, "hi");
    double v = 0;
    EXPECT_EQ(ZVMLVars::GetValue("%d", v, &opened, &at11), 0);
    EXPECT_EQ(v, 4.25);
    // This element was not set before saving. Writing and reading it needs both dimensions to have
    // come back, not just the one value.
    const std::vector<int> at01 = {0, 1};
    EXPECT_EQ(ZVMLVars::SetValue("%d", 9.0, stored, &opened, &at01), 0);
    EXPECT_EQ(ZVMLVars::GetValue("%d", v, &opened, &at01), 0);
    EXPECT_EQ(v, 9.0);
}

// "a" is a double in the target and an integer in the source, so the class check shows that the
// whole variable is replaced, not merely its value.
TEST(ZVPartVariables, ReadingReplacesSameNamesAndKeepsOthers) {
    ZVPartVariables source;
    ZVMLVar* var = nullptr;
    ASSERT_EQ(source.AddVariable("a", 1, var), 0);
    ZVPartVariables target;
    ASSERT_EQ(target.AddVariable("a", 2.5, var), 0);
    ASSERT_EQ(target.AddVariable("b", 3, var), 0);
    ASSERT_TRUE(target.Read(source.Write(), "P").ok());
    EXPECT_EQ(Names(target), (std::vector<std::string>{"%a", "%b"}));
    ZVMLVar* a = nullptr;
    ASSERT_EQ(target.GetVariable("a", a, -1), 0);
    EXPECT_STREQ(a->GetRuntimeClass(), "ZVMLIntVar");
}

// A refused stream names the part and leaves the variables as they were.
TEST(ZVPartVariables, DamagedStreamsAreRefusedWithThePartsName) {
    ZVPartVariables good;
    ZVMLVar* var = nullptr;
    ASSERT_EQ(good.AddVariable("x", 1, var), 0);
    ASSERT_EQ(good.AddVariable("s", "text", var), 0);
    const Bytes image = good.Write();

    // Builds a stream of one entry: count 1, key "%v", a new class of schema 1, then the given
    // fields. The high byte of the name length is fixed at 0, so cls must be shorter than 256
    // characters.
    auto entry = [](const std::string& cls, Bytes fields) {
        Bytes b = B({1, 0, 2, '%', 'v', 0xFF, 0xFF, 1, 0, static_cast<int>(cls.size()), 0});
        Append(b, cls);
        b.insert(b.end(), fields.begin(), fields.end());
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        // Text the error message must contain; an empty one matches every message.
        const char* says;
    };
    // Most rows break one rule of the layout. The huge length is the escapes 0xFF and 0xFFFF
    // followed by 0x7FFFFFFF, and 0x8005 names class 5 when none is defined. In the sector of
    // zeros the first two bytes read as a count of 0, which leaves 512 - 2 = 510 bytes over.
    std::vector<Case> cases = {
        {"empty", {}, "ends"},
        {"a handle", entry("ZVMLEntityVar", B({2, '%', 'v'})), "ZVMLEntityVar"},
        {"an unknown class", entry("CObject", {}), "unknown class"},
        {"a huge text length", entry("ZVMLStringVar", B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})), "longer"},
        {"a huge count", B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), "count"},
        {"a back reference", B({1, 0, 2, '%', 'v', 0x01, 0x00}), "refers back"},
        {"an undefined class", B({1, 0, 2, '%', 'v', 0x05, 0x80}), "never defined"},
        {"another schema", B({1, 0, 2, '%', 'v', 0xFF, 0xFF, 2, 0, 10, 0, 'Z', 'V', 'M', 'L', 'I', 'n', 't', 'V', 'a', 'r'}),
         "version"},
        {"elements beyond the shape",
         entry("ZVMLDoubleArrayVar", B({2, '%', 'v', 1, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})),
         "elements"},
        {"a negative dimension", entry("ZVMLIntArrayVar", B({2, '%', 'v', 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0})), "dimension"},
        {"a sector of zeros", Bytes(512, 0), "510 bytes follow the last variable"},
        {"a byte after the last variable", [&] { Bytes b = image; b.push_back(0); return b; }(), "follow the last"},
    };
    // Tries every length from 0 to one byte short of the whole. The full image is left out because
    // it reads correctly.
    for (std::size_t n = 0; n < image.size(); ++n) {
        cases.push_back({"cut short", Bytes(image.begin(), image.begin() + static_cast<long>(n)), ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPartVariables vars;
        // A witness for the refusal: it must survive, and entries read before the damage must not
        // appear beside it.
        ASSERT_EQ(vars.AddVariable("kept", 7, var), 0);
        const ZVStatus s = vars.Read(c.bytes, "Bracket 2");
        ASSERT_FALSE(s.ok());
        EXPECT_NE(s.error().message.find("part \"Bracket 2\""), std::string::npos) << s.error().message;
        EXPECT_NE(s.error().message.find(c.says), std::string::npos) << s.error().message;
        EXPECT_EQ(Names(vars), (std::vector<std::string>{"%kept"}));
    }
}

// Damage anywhere in a stream of every stored kind: each read either succeeds or leaves the
// variables exactly as they were; none runs past the stream.
TEST(ZVPartVariables, RandomlyDamagedStreamsAreReadWholeOrNotAtAll) {
    ZVPartVariables rich;
    ZVMLVar* var = nullptr;
    ZVMLArrayVar* array = nullptr;
    ASSERT_EQ(rich.AddVariable("i", 3, var), 0);
    ASSERT_EQ(rich.AddVariable("d", 0.5, var), 0);
    ASSERT_EQ(rich.AddVariable("s", "text", var), 0);
    ASSERT_EQ(rich.AddVariable("l", std::vector<std::string>{"a", "bc"}, var), 0);
    // These are the three array kinds. Each gets a 2 by 3 shape so that dimensions and elements
    // are in the stream to be damaged.
    for (int kind : {4, 5, 6}) {
        ASSERT_EQ(rich.AddArrayVariable("a" + std::to_string(kind), kind, array), 0);
        array->SetNumDims(2);
        array->SetDimSize(0, 2);
        array->SetDimSize(1, 3);
    }
    const Bytes image = rich.Write();
    // The fixed seed gives the same damage on every run, so a failing round number can be
    // reproduced.
    std::mt19937 random(20261212);
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = image;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        }
        // About one round in four is also cut. The remainder is below the current size, so at
        // least one byte goes and the stream may end up empty.
        if (random() % 4 == 0) damaged.resize(random() % damaged.size());
        ZVPartVariables vars;
        ASSERT_EQ(vars.AddVariable("kept", 7, var), 0);
        // A successful read is not examined further, since changed bytes can still form a valid
        // stream, for instance when only a number's value differs.
        if (!vars.Read(damaged, "P").ok()) {
            ASSERT_EQ(Names(vars), (std::vector<std::string>{"%kept"})) << "round " << round;
        }
    }
}

// The class tag 0 after the key "%v" means a null object. The entry is consumed and the read
// succeeds, but no variable is stored under that name.
TEST(ZVPartVariables, AnEntryWithoutAVariableIsSkipped) {
    ZVPartVariables vars;
    ASSERT_TRUE(vars.Read(B({1, 0, 2, '%', 'v', 0, 0}), "P").ok());
    EXPECT_EQ(vars.Count(), 0u);
}
}  // namespace
