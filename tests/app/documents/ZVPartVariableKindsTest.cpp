// Every kind of value a part's macro variable holds comes back from the design file as it was:
// the values at the edges of their kind, texts that could break a stored form, and arrays of
// several dimensions read back element by element.
#include "tests/app/DesignFileFixture.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "entities/variables/ZVMLArrayVar.h"
#include "entities/variables/ZVMLVars.h"
#include "entities/document/ZVPartDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Indices = std::vector<int>;

// Sends values of the scalar, list and array kinds through a design file and compares them with
// what went in. The tests hand Reopened a function that fills a new part; it saves the file, drops
// that document, opens the path again and returns the part as read. Expected values come from
// shared tables, or are computed again from a running element number, so the filling and the
// checking must go through the elements in the same order. This text is used as a scalar, as a
// list entry and as the start of the string array elements.
const std::string kAwkward = "a \"quoted\"\nline\twith \\ and \xC3\xA9";  // quote, break, tab, UTF-8

// One row of the scalar table. The type tells which of d, i and s holds the value; the other two
// are fillers and are not looked at.
struct Scalar {
    const char* name;
    ZVMLVars::Type type;
    double d;
    int i;
    std::string s;
};

// 0.1 has no exact binary form, so a stored decimal with too few digits would give back another
// double. The smallest denormal turns into 0 if small values are flushed, and the two int limits
// show a narrowed or wrongly signed field.
const Scalar kScalars[] = {
    {"%d0", ZVMLVars::kDouble, 0.1, 0, ""},
    {"%dneg", ZVMLVars::kDouble, -1.0e300, 0, ""},
    {"%dtiny", ZVMLVars::kDouble, std::numeric_limits<double>::denorm_min(), 0, ""},
    {"%i0", ZVMLVars::kInt, 0, std::numeric_limits<int>::min(), ""},
    {"%i1", ZVMLVars::kInt, 0, std::numeric_limits<int>::max(), ""},
    {"%$s0", ZVMLVars::kString, 0, 0, kAwkward},
    {"%$s1", ZVMLVars::kString, 0, 0, ""},
};

// The empty entry stands between others, so a reader that took an empty text for the end of the
// list would lose the last two. The 1000 characters would show a short fixed buffer or a one-byte
// length.
const std::vector<std::string> kList = {"first", "", kAwkward, std::string(1000, 'x')};

class ZVPartVariableKindsTest : public DesignFileTest {
protected:
    // Fills a part, saves it and returns the same part from a second document, or null if the file
    // or the part did not open, so callers check the pointer first. The inner block destroys the
    // first document before the file is read. The returned part belongs to reopened_.
    ZVPartDoc* Reopened(const std::function<void(ZVPartDoc*)>& fill) {
        const std::string path = Path("kinds.zvd");
        {
            auto file = ZVDesignFileDoc::OnNewDocument();
            auto part = file->OnOpenPart("Vars", ZVDesignFileDoc::OpenOrCreate);
            EXPECT_TRUE(part.ok());
            fill(*part);
            EXPECT_TRUE(file->SaveAs(path).ok());
        }
        reopened_ = OpenFile(path);
        if (!reopened_) return nullptr;
        auto part = reopened_->OnOpenPart("Vars");
        EXPECT_TRUE(part.ok()) << part.error().message;
        return part.ok() ? *part : nullptr;
    }

    // Keeps the opened document alive after Reopened returns; the part pointer given to the test
    // would dangle without it.
    std::unique_ptr<ZVDesignFileDoc> reopened_;
};

TEST_F(ZVPartVariableKindsTest, ScalarsAndStringListsComeBackExactly) {
    ZVPartDoc* doc = Reopened([](ZVPartDoc* d) {
        for (const Scalar& v : kScalars) {
            switch (v.type) {
                case ZVMLVars::kDouble: EXPECT_EQ(ZVMLVars::AddVariable(v.name, v.d, d), 0) << v.name; break;
                case ZVMLVars::kInt: EXPECT_EQ(ZVMLVars::AddVariable(v.name, v.i, d), 0) << v.name; break;
                default: EXPECT_EQ(ZVMLVars::AddVariable(v.name, v.s, d), 0) << v.name; break;
            }
        }
        EXPECT_EQ(ZVMLVars::AddVariable("%$$list", kList, d), 0);
        EXPECT_EQ(ZVMLVars::AddVariable("%$$empty", std::vector<std::string>{}, d), 0);
    });
    ASSERT_NE(doc, nullptr);
    // Seven scalars and two lists make nine, so a variable that was lost, or an extra one, shows
    // here before the values are compared.
    EXPECT_EQ(doc->GetVariables().Count(), std::size(kScalars) + 2);
    for (const Scalar& v : kScalars) {
        SCOPED_TRACE(v.name);
        if (v.type == ZVMLVars::kDouble) {
            double got = 0;
            ASSERT_EQ(ZVMLVars::GetValue(v.name, got, doc, nullptr), 0);
            EXPECT_EQ(std::memcmp(&got, &v.d, sizeof got), 0) << got;  // bit for bit
        } else if (v.type == ZVMLVars::kInt) {
            int got = 0;
            ASSERT_EQ(ZVMLVars::GetValue(v.name, got, doc, nullptr), 0);
            EXPECT_EQ(got, v.i);
        } else {
            // Starts with a text that no row holds. For the row whose value is "", a GetValue that
            // reported success without writing would otherwise pass.
            std::string got = "unset";
            ASSERT_EQ(ZVMLVars::GetValue(v.name, got, doc, nullptr), 0);
            EXPECT_EQ(got, v.s);
        }
    }
    // The second list starts non-empty for the same reason: reading the stored empty list has to
    // clear it.
    std::vector<std::string> list, empty = {"unset"};
    ASSERT_EQ(ZVMLVars::GetValue("%$$list", list, doc), 0);
    EXPECT_EQ(list, kList);
    ASSERT_EQ(ZVMLVars::GetValue("%$$empty", empty, doc), 0);
    EXPECT_TRUE(empty.empty());
}

// Each array kind with two and three dimensions of unequal sizes, so that a reader that swapped
// or flattened the dimensions would put the elements in other places.
TEST_F(ZVPartVariableKindsTest, ArraysKeepTheirShapeAndEveryElement) {
    struct Array {
        const char* name;
        ZVMLVars::Type type;
        std::vector<unsigned> sizes;
    };
    const Array arrays[] = {
        {"%ad", ZVMLVars::kDoubleArray, {2, 3}},
        {"%ai", ZVMLVars::kIntArray, {3, 1, 2}},
        {"%$as", ZVMLVars::kStringArray, {2, 2}},
    };
    // Lists the index tuples of an array with the last dimension running fastest. Sizes {2, 3}
    // give {0,0}, {0,1}, {0,2}, {1,0}, {1,1}, {1,2}. Each round extends the prefixes made so far
    // by one more index.
    auto all = [](const std::vector<unsigned>& sizes) {
        // Begins with one empty prefix, not with none: an empty list would leave the loops nothing
        // to extend and the result would have no tuples.
        std::vector<Indices> out(1);
        for (unsigned size : sizes) {
            std::vector<Indices> next;
            for (const Indices& prefix : out)
                for (unsigned k = 0; k < size; ++k) {
                    next.push_back(prefix);
                    next.back().push_back(static_cast<int>(k));
                }
            out = std::move(next);
        }
        return out;
    };
    // Gives each element its own value. The 1e-9 makes the first one -2.499999999, which would
    // come back as -2.5 if it were stored as a float.
    auto valueAt = [](std::size_t n) { return -2.5 + 1.25 * static_cast<double>(n) + 1e-9; };
    ZVPartDoc* doc = Reopened([&](ZVPartDoc* d) {
        for (const Array& a : arrays) {
            ZVMLArrayVar* var = nullptr;
            // A failed ASSERT leaves only this lambda, not the test: Reopened still saves and
            // opens the file, and the checks after it report what is missing.
            ASSERT_EQ(ZVMLVars::AddArrayVariable(a.name, a.type, var, d), 0) << a.name;
            var->SetNumDims(static_cast<unsigned>(a.sizes.size()));
            for (unsigned k = 0; k < a.sizes.size(); ++k) ASSERT_EQ(var->SetDimSize(k, a.sizes[k]), 0);
            std::size_t n = 0;
            // The element number n follows the order of all(), and the reading loop below counts
            // the same way. For the int array the values run -7, 993, 1993 and so on.
            for (const Indices& at : all(a.sizes)) {
                double stored = 0;
                if (a.type == ZVMLVars::kDoubleArray)
                    EXPECT_EQ(ZVMLVars::SetValue(a.name, valueAt(n), stored, d, &at), 0);
                else if (a.type == ZVMLVars::kIntArray)
                    EXPECT_EQ(ZVMLVars::SetValue(a.name, static_cast<int>(n) * 1000 - 7, d, &at), 0);
                else
                    EXPECT_EQ(ZVMLVars::SetValue(a.name, kAwkward + std::to_string(n), d, &at), 0);
                ++n;
            }
        }
    });
    ASSERT_NE(doc, nullptr);
    for (const Array& a : arrays) {
        SCOPED_TRACE(a.name);
        ZVMLVar* var = nullptr;
        ASSERT_EQ(ZVMLVars::GetVariable(a.name, var, doc, a.type), 0);
        auto* array = dynamic_cast<ZVMLArrayVar*>(var);
        ASSERT_NE(array, nullptr);
        // Must hold before the sizes are compared, since the loop below asks for a size by
        // dimension index.
        ASSERT_EQ(array->GetNumDims(), a.sizes.size());
        for (unsigned k = 0; k < a.sizes.size(); ++k) EXPECT_EQ(array->GetDimSize(k), static_cast<int>(a.sizes[k]));
        std::size_t n = 0;
        for (const Indices& at : all(a.sizes)) {
            if (a.type == ZVMLVars::kDoubleArray) {
                double got = 0;
                EXPECT_EQ(ZVMLVars::GetValue(a.name, got, doc, &at), 0);
                EXPECT_EQ(got, valueAt(n)) << "element " << n;
            } else if (a.type == ZVMLVars::kIntArray) {
                int got = 0;
                EXPECT_EQ(ZVMLVars::GetValue(a.name, got, doc, &at), 0);
                EXPECT_EQ(got, static_cast<int>(n) * 1000 - 7) << "element " << n;
            } else {
                std::string got;
                EXPECT_EQ(ZVMLVars::GetValue(a.name, got, doc, &at), 0);
                EXPECT_EQ(got, kAwkward + std::to_string(n)) << "element " << n;
            }
            ++n;
        }
    }
}

}  // namespace
