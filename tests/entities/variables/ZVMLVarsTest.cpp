// The macro variable store: scopes, the marks that name a variable's kind, and reading and
// writing values by name and through the variables.
#include "entities/variables/ZVMLArrayVar.h"
#include "entities/variables/ZVMLDoubleArrayVar.h"
#include "entities/variables/ZVMLIntVar.h"
#include "entities/variables/ZVMLStringListVar.h"
#include "entities/variables/ZVMLStringVar.h"
#include "entities/variables/ZVMLVars.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/variables/ZVPartVariables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {
// The tests that pass a null document all work on the one static store of ZVMLVars, so anything
// left behind would meet the next test, where creating an existing name can fail with 35. TearDown
// also runs when an ASSERT has left the test early. The document member is new for each test,
// because googletest builds a new fixture object every time.
class ZVMLVarsTest : public ::testing::Test {
protected:
    void TearDown() override { ZVMLVars::ClearAllVariables(nullptr); }
    ZVPartDoc doc_;
};

TEST_F(ZVMLVarsTest, CreationMarksGlobalNamesByKind) {
    enum Kind { kInt, kString, kList, kDoubleArray, kStringArray, kHandle };
    struct Case {
        const char* name;
        Kind kind;
        int code;
        const char* stored;  // null when nothing is created
    };
    // Numbers, number arrays and handles are stored without a mark, a text or text array gets one
    // "$" and a list two. Marks already present are completed, not doubled: "$c" becomes "$$c". A
    // name of marks alone gives 73 and the empty name 32. The table runs without clearing in
    // between, so the stored names must all differ.
    const Case cases[] = {
        {"a", kInt, 0, "a"},
        {"$a", kInt, 73, nullptr},
        {"@a", kInt, 73, nullptr},
        {"", kInt, 32, nullptr},
        {"s", kString, 0, "$s"},
        {"$t", kString, 0, "$t"},
        {"$", kString, 73, nullptr},
        {"@s", kString, 73, nullptr},
        {"b", kList, 0, "$$b"},
        {"$c", kList, 0, "$$c"},
        {"$$d", kList, 0, "$$d"},
        {"$$", kList, 73, nullptr},
        {"$", kList, 73, nullptr},
        {"m", kDoubleArray, 0, "m"},
        {"$m", kDoubleArray, 73, nullptr},
        {"n", kStringArray, 0, "$n"},
        {"h", kHandle, 0, "h"},
        {"$h", kHandle, 73, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVMLVar* var = nullptr;
        ZVMLArrayVar* array = nullptr;
        // The start value -1 matches no expected code, so a kind that the switch does not handle
        // fails the check.
        int code = -1;
        switch (c.kind) {
            case kInt: code = ZVMLVars::AddVariable(c.name, 1, var, nullptr); break;
            case kString: code = ZVMLVars::AddVariable(c.name, std::string("x"), var, nullptr); break;
            case kList: code = ZVMLVars::AddVariable(c.name, std::vector<std::string>{"x"}, var, nullptr); break;
            case kDoubleArray: code = ZVMLVars::AddArrayVariable(c.name, ZVMLVars::kDoubleArray, array, nullptr); break;
            case kStringArray: code = ZVMLVars::AddArrayVariable(c.name, ZVMLVars::kStringArray, array, nullptr); break;
            case kHandle: code = ZVMLVars::AddHandle(c.name, 15, var, nullptr); break;
        }
        // The array overloads fill a pointer of their own type. Moving it to the base pointer lets
        // one set of checks serve all kinds, and after a refusal both pointers must still be null.
        if (array) var = array;
        EXPECT_EQ(code, c.code);
        if (c.stored) {
            ASSERT_NE(var, nullptr);
            EXPECT_EQ(var->GetName(), c.stored);
            EXPECT_TRUE(ZVMLVars::VariableExists(c.stored, nullptr));
        } else {
            EXPECT_EQ(var, nullptr);
        }
    }
}

TEST_F(ZVMLVarsTest, ExistenceIsCheckedOnTheNameAsGiven) {
    EXPECT_EQ(ZVMLVars::AddVariable("k", 1, nullptr), 0);
    // The kind of the new value plays no part: "k" is taken by an int, so a double under that name
    // is refused too.
    EXPECT_EQ(ZVMLVars::AddVariable("k", 2.0, nullptr), 35);
    // The text "x" is stored as "$x": creating "x" again finds no "x" and replaces it.
    EXPECT_EQ(ZVMLVars::AddVariable("x", std::string("one"), nullptr), 0);
    EXPECT_EQ(ZVMLVars::AddVariable("x", std::string("two"), nullptr), 0);
    std::string text;
    EXPECT_EQ(ZVMLVars::GetValue("$x", text, nullptr, nullptr), 0);
    EXPECT_EQ(text, "two");
}

TEST_F(ZVMLVarsTest, PercentNamesNeedADocumentAndLandInIt) {
    EXPECT_EQ(ZVMLVars::AddVariable("%x", 4, nullptr), 30);
    // The refusal must also leave nothing behind in the global store.
    EXPECT_FALSE(ZVMLVars::VariableExists("%x", nullptr));
    EXPECT_EQ(ZVMLVars::AddVariable("%x", 4, &doc_), 0);
    EXPECT_TRUE(ZVMLVars::VariableExists("%x", &doc_));
    // "%x" and "x" are different names. Passing a document does not make the unmarked name reach
    // into its store.
    EXPECT_FALSE(ZVMLVars::VariableExists("x", &doc_));
    EXPECT_EQ(doc_.GetVariables().Count(), 1u);
    int value = 0;
    EXPECT_EQ(ZVMLVars::GetValue("%x", value, &doc_, nullptr), 0);
    EXPECT_EQ(value, 4);
    // Without a document the delete is refused just as the creation was, and the variable stays
    // for the next call to remove.
    EXPECT_EQ(ZVMLVars::DeleteVariable("%x", nullptr), 30);
    EXPECT_EQ(ZVMLVars::DeleteVariable("%x", &doc_), 0);
    EXPECT_EQ(doc_.GetVariables().Count(), 0u);
}

TEST_F(ZVMLVarsTest, GetVariableCreatesOnlyWhenAskedTo) {
    // Starting from a non-null pointer shows that a failed look-up sets the result to null. The
    // pointer is only compared, never followed.
    ZVMLVar* var = reinterpret_cast<ZVMLVar*>(&doc_);  // any non-null value
    EXPECT_EQ(ZVMLVars::GetVariable("q", var, nullptr, ZVMLVars::kLookUp), 36);
    EXPECT_EQ(var, nullptr);
    // A type value that leads to no creation ends like a plain look-up, with 36.
    EXPECT_EQ(ZVMLVars::GetVariable("q", var, nullptr, static_cast<ZVMLVars::Type>(12)), 36);
    EXPECT_EQ(ZVMLVars::GetVariable("q", var, nullptr, ZVMLVars::kInt), 0);
    ASSERT_NE(dynamic_cast<ZVMLIntVar*>(var), nullptr);
    EXPECT_EQ(static_cast<ZVMLIntVar*>(var)->GetValue(), 0);
    // A name with "@" cannot be created or fetched as a variable this way, although GetValue does
    // read "@pi".
    EXPECT_EQ(ZVMLVars::GetVariable("@pi", var, nullptr, ZVMLVars::kInt), 73);
    // The document's store creates no handles.
    EXPECT_EQ(ZVMLVars::GetVariable("%h", var, &doc_, ZVMLVars::kLevelHandle), 36);
    EXPECT_EQ(ZVMLVars::GetVariable("h", var, nullptr, ZVMLVars::kLevelHandle), 0);
}

// A name looked up once is found again quickly; a variable that goes, is cleared with the rest or
// replaced by another of its name must not be found in its old place afterwards.
TEST_F(ZVMLVarsTest, LookUpsFollowVariablesThatGoOrAreReplaced) {
    enum class Change { Delete, ClearAll, ReplaceText };
    for (const Change change : {Change::Delete, Change::ClearAll, Change::ReplaceText}) {
        SCOPED_TRACE(static_cast<int>(change));
        ZVMLVar* var = nullptr;
        ASSERT_EQ(ZVMLVars::AddVariable("x1", 2.5, var, nullptr), 0);
        ASSERT_EQ(ZVMLVars::AddVariable("$t", std::string("old"), var, nullptr), 0);
        ZVMLVar* x1 = nullptr;
        ZVMLVar* text = nullptr;
        // Both names are looked up before the change, so that a remembered place exists which
        // could go stale.
        for (int i = 0; i < 2; ++i) {  // the second look-up finds what the first found
            ASSERT_EQ(ZVMLVars::GetVariable("x1", x1, nullptr, ZVMLVars::kLookUp), 0);
            ASSERT_EQ(ZVMLVars::GetVariable("$t", text, nullptr, ZVMLVars::kLookUp), 0);
        }
        switch (change) {
            case Change::Delete:
                ASSERT_EQ(ZVMLVars::DeleteVariable("x1", nullptr), 0);
                EXPECT_EQ(ZVMLVars::GetVariable("x1", var, nullptr, ZVMLVars::kLookUp), 36);
                // The name comes back as an int after having been a double. A stale place would
                // show up as the wrong type in the cast or as a value other than 7.
                ASSERT_EQ(ZVMLVars::AddVariable("x1", 7, var, nullptr), 0);
                ASSERT_EQ(ZVMLVars::GetVariable("x1", var, nullptr, ZVMLVars::kLookUp), 0);
                ASSERT_NE(dynamic_cast<ZVMLIntVar*>(var), nullptr);
                EXPECT_EQ(static_cast<ZVMLIntVar*>(var)->GetValue(), 7);
                break;
            case Change::ClearAll:
                ZVMLVars::ClearAllVariables(nullptr);
                EXPECT_EQ(ZVMLVars::GetVariable("x1", var, nullptr, ZVMLVars::kLookUp), 36);
                EXPECT_EQ(ZVMLVars::GetVariable("$t", var, nullptr, ZVMLVars::kLookUp), 36);
                break;
            case Change::ReplaceText: {
                // Making the text "t" again replaces the variable "$t".
                ASSERT_EQ(ZVMLVars::AddVariable("t", std::string("new"), var, nullptr), 0);
                ZVMLVar* found = nullptr;
                ASSERT_EQ(ZVMLVars::GetVariable("$t", found, nullptr, ZVMLVars::kLookUp), 0);
                // The comparison uses the pointer handed back by the creation. The pointer from
                // the earlier look-up may no longer refer to a live object after the replacement.
                EXPECT_EQ(found, var);
                std::string value;
                EXPECT_EQ(ZVMLVars::GetValue("$t", value, nullptr, nullptr), 0);
                EXPECT_EQ(value, "new");
                break;
            }
        }
        // The next pass creates "x1" again, which would fail with 35 if this pass had left it in
        // the store.
        ZVMLVars::ClearAllVariables(nullptr);
    }
}

TEST_F(ZVMLVarsTest, NumbersStoredInAnIntAreTruncatedTowardZero) {
    struct Case {
        double in;
        double stored;
    };
    // -1.5 becomes -1, where rounding down would give -2. Values beyond the int range stop at its
    // ends, and NaN becomes 0.
    const Case cases[] = {{65.9, 65.0},
                          {-1.5, -1.0},
                          {1e20, INT_MAX},
                          {-1e20, INT_MIN},
                          {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // No case expects 123, so a call that leaves the result unwritten is noticed.
        double stored = 123.0;
        // AddVariable refuses a name in use, so the variable of the previous pass has to go first.
        // In the first pass there is nothing to delete, which is no error.
        ZVMLVars::DeleteVariable("i", nullptr);
        ASSERT_EQ(ZVMLVars::AddVariable("i", 0, nullptr), 0);
        EXPECT_EQ(ZVMLVars::SetValue("i", c.in, stored, nullptr, nullptr), 0);
        EXPECT_EQ(stored, c.stored);
        int back = 0;
        EXPECT_EQ(ZVMLVars::GetValue("i", back, nullptr, nullptr), 0);
        EXPECT_EQ(back, static_cast<int>(c.stored));
    }
    const std::vector<int> one = {0};
    double stored = 0.0;
    // A plain int takes no index, not even 0.
    EXPECT_EQ(ZVMLVars::SetValue("i", 1.0, stored, nullptr, &one), 29);
}

TEST_F(ZVMLVarsTest, TextsReadAndWriteCharacterCodesWithOneIndex) {
    ZVMLStringVar s("$s", "abc");
    struct Read {
        std::vector<int> indices;
        int code;
        double value;
    };
    // For "abc", index 1 reads 'b', which is 98, and index 3, equal to the length, reads the
    // closing 0. Further out, below zero, or with no index or two, the read gives 29 and leaves
    // the -7 in place.
    const Read reads[] = {{{1}, 0, 98}, {{3}, 0, 0}, {{4}, 29, -7}, {{-1}, 29, -7}, {{}, 29, -7}, {{0, 1}, 29, -7}};
    for (const Read& r : reads) {
        double v = -7;
        EXPECT_EQ(s.GetNumericValue(v, &r.indices), r.code);
        EXPECT_EQ(v, r.value);
    }
    const std::vector<int> at0 = {0}, at1 = {1}, at3 = {3};
    double stored = 0;
    EXPECT_EQ(s.SetNumericValue(300, stored, &at0), 0);  // low 8 bits: 44, ','
    EXPECT_EQ(stored, 44);
    EXPECT_EQ(s.GetValue(), ",bc");
    EXPECT_EQ(s.SetNumericValue(200, stored, &at1), 0);  // a byte from 128 reads negative
    // 200 - 256 = -56: the call hands back the value as kept, not as passed in.
    EXPECT_EQ(stored, -56);
    double back = 0;
    EXPECT_EQ(s.GetNumericValue(back, &at1), 0);
    EXPECT_EQ(back, -56);
    // Writing stops one place earlier than reading: the index equal to the length is refused.
    EXPECT_EQ(s.SetNumericValue(0, stored, &at3), 29);
    // A zero written into the text ends it there, so the "c" behind it is lost as well.
    EXPECT_EQ(s.SetNumericValue(0, stored, &at1), 0);
    EXPECT_EQ(s.GetValue(), ",");
}

TEST_F(ZVMLVarsTest, StringListIndexSelectsOnlyInsideTheList) {
    ZVMLStringListVar list("$$l", {"a", "b", "c"});
    const std::vector<int> at2 = {2}, at5 = {5};
    std::string text;
    // Reading with a valid index also moves the current index, which later calls without an index
    // then use.
    EXPECT_EQ(list.GetStringValue(text, &at2), 0);
    EXPECT_EQ(text, "c");
    EXPECT_EQ(list.GetCurrentIndex(), 2u);
    EXPECT_EQ(list.GetStringValue(text, &at5), 0);  // outside: the current one, no error
    EXPECT_EQ(text, "c");
    EXPECT_EQ(list.GetCurrentIndex(), 2u);
    // Unlike the read through an index vector, this one reports a position outside the list.
    EXPECT_EQ(list.GetValue(5, text), 70);
    // Without an index the write goes to the current string, still number 2 after the failed
    // reads.
    EXPECT_EQ(list.SetStringValue("z", nullptr), 0);
    EXPECT_EQ(list.GetValues()[2], "z");
    list.SetSize(2);  // the current index falls off the end and goes back to 0
    EXPECT_EQ(list.GetCurrentIndex(), 0u);
    ZVMLStringListVar empty("$$e", {});
    EXPECT_EQ(empty.GetStringValue(text, nullptr), 70);
}

TEST_F(ZVMLVarsTest, ArraysAddressTheLastIndexFastest) {
    ZVMLDoubleArrayVar a("m");
    // The number of dimensions comes before their sizes, since SetDimSize refuses a dimension that
    // does not exist.
    a.SetNumDims(2);
    ASSERT_EQ(a.SetDimSize(0, 2), 0);
    ASSERT_EQ(a.SetDimSize(1, 3), 0);
    EXPECT_EQ(a.ConvertArraySize(), 6u);
    double stored = 0;
    const std::vector<int> at12 = {1, 2}, at20 = {2, 0}, single = {1};
    EXPECT_EQ(a.SetNumericValue(7.5, stored, &at12), 0);
    // With sizes 2 and 3, the indices {1, 2} give 1 * 3 + 2 = 5.
    EXPECT_EQ(a.Elements()[5], 7.5);
    EXPECT_EQ(a.ConvertCurrentIndex(), 5u);
    // The first index must stay below 2, and the number of indices must match the dimensions.
    // Neither refusal moves the current indices, on which the read without indices below depends.
    EXPECT_EQ(a.SetNumericValue(1, stored, &at20), 29);
    EXPECT_EQ(a.SetNumericValue(1, stored, &single), 29);
    double v = 0;
    EXPECT_EQ(a.GetValue(0, v), 41);  // two dimensions
    EXPECT_EQ(a.GetNumericValue(v, nullptr), 0);  // the current indices
    EXPECT_EQ(v, 7.5);

    // A refused dimension still resizes the elements to the existing shape.
    EXPECT_EQ(a.SetDimSize(3, 4), 70);
    EXPECT_EQ(a.Elements().size(), 6u);
    // Growing keeps linear places; the same number of dimensions keeps everything.
    ASSERT_EQ(a.SetDimSize(0, 3), 0);
    EXPECT_EQ(a.Elements().size(), 9u);
    // The row length is still 3, so place 5 still belongs to {1, 2}. Growing the last dimension to
    // 4 would make the same place {1, 1}.
    EXPECT_EQ(a.Elements()[5], 7.5);
    a.SetNumDims(2);
    EXPECT_EQ(a.Elements().size(), 9u);
    // A different number of dimensions drops all elements, and the sizes must be set again.
    a.SetNumDims(1);
    EXPECT_TRUE(a.Elements().empty());
}

TEST_F(ZVMLVarsTest, UnshapedOrHugeArraysAreRefusedNotOverrun) {
    ZVMLDoubleArrayVar a("u");
    double v = 0, stored = 0;
    EXPECT_EQ(a.GetNumericValue(v, nullptr), 70);
    EXPECT_EQ(a.SetNumericValue(1, stored, nullptr), 70);
    a.SetNumDims(2);
    ASSERT_EQ(a.SetDimSize(0, 1u << 20), 0);  // no elements yet: the other size is 0
    // The shape would need 2^40 elements. It is refused before anything changes, so this size
    // stays 0 and the array stays empty.
    EXPECT_EQ(a.SetDimSize(1, 1u << 20), 70);
    EXPECT_EQ(a.GetDimSize(1), 0);
    EXPECT_TRUE(a.Elements().empty());
}

TEST_F(ZVMLVarsTest, ByNameSettersCreateTheValuesKind) {
    EXPECT_EQ(ZVMLVars::SetValue("z", std::vector<std::string>{"p", "q"}, nullptr), 0);
    std::vector<std::string> list;
    // The list was set as "z" but is stored with its marks, and reading needs the stored name.
    EXPECT_EQ(ZVMLVars::GetValue("$$z", list, nullptr), 0);
    EXPECT_EQ(list, (std::vector<std::string>{"p", "q"}));
    std::string text;
    EXPECT_EQ(ZVMLVars::GetValue("$$z", 1, text, nullptr), 0);
    EXPECT_EQ(text, "q");

    double stored = 0;
    EXPECT_EQ(ZVMLVars::SetValue("$n", 1.0, stored, nullptr, nullptr), 73);
    EXPECT_EQ(ZVMLVars::SetValue("@pi", 1.0, stored, nullptr, nullptr), 41);
    // Created, then refused: an unshaped array has no one-index elements.
    EXPECT_EQ(ZVMLVars::SetValue("arr", 0, 2.0, nullptr), 41);
    // A failed SetValue can therefore still leave a new variable in the store.
    EXPECT_TRUE(ZVMLVars::VariableExists("arr", nullptr));
    EXPECT_EQ(ZVMLVars::SetValue("arr", std::string("t"), nullptr, nullptr), 41);
}

TEST_F(ZVMLVarsTest, SystemNamesAreReadOnly) {
    double pi = 0;
    EXPECT_EQ(ZVMLVars::GetValue("@pi", pi, nullptr, nullptr), 0);
    EXPECT_NEAR(pi, std::acos(-1.0), 1e-15);
    EXPECT_EQ(ZVMLVars::DeleteVariable("@pi", nullptr), 41);
    // Deleting an unknown name succeeds, so callers need not check for it first.
    EXPECT_EQ(ZVMLVars::DeleteVariable("nothing", nullptr), 0);
    std::string text;
    EXPECT_EQ(ZVMLVars::GetValue("@pi", 0, text, nullptr), 41);
    EXPECT_EQ(ZVMLVars::GetVariableSize("@pi", nullptr), 0);
}

TEST_F(ZVMLVarsTest, VariableSizeCountsElementsStringsAndCharacters) {
    ASSERT_EQ(ZVMLVars::AddVariable("i", 3, nullptr), 0);
    ASSERT_EQ(ZVMLVars::AddVariable("s", std::string("hello"), nullptr), 0);
    ASSERT_EQ(ZVMLVars::AddVariable("l", std::vector<std::string>{"a", "b"}, nullptr), 0);
    ZVMLArrayVar* a = nullptr;
    ASSERT_EQ(ZVMLVars::AddArrayVariable("a", ZVMLVars::kIntArray, a, nullptr), 0);
    a->SetNumDims(2);
    a->SetDimSize(0, 2);
    a->SetDimSize(1, 4);
    // Names are given as stored, so the text "s" is asked for as "$s". The array counts 2 * 4 = 8
    // elements, and an unknown or empty name gives 0 instead of an error code.
    const std::pair<const char*, int> cases[] = {{"i", 1}, {"$s", 5}, {"$$l", 2}, {"a", 8}, {"none", 0}, {"", 0}};
    for (const auto& [name, size] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ZVMLVars::GetVariableSize(name, nullptr), size);
    }
}
}  // namespace
