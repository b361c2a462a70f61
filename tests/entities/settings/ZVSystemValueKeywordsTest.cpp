/*
 * Tests the lookup that turns a written settings statement or a variable name into a value's id,
 * and the codings that convert between written and stored numbers. Find takes the head of a
 * statement and FindVariable a name; both give a pointer into the tables that Entries and
 * Variables list, or null when nothing matches. A statement's entry names its coding, which Decode
 * applies to a written value and Encode reverses. The tests share no state of their own, so their
 * order does not matter.
 */
#include "entities/settings/ZVSystemValueKeywords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using K = ZVSystemValueKeywords;

TEST(ZVSystemValueKeywords, StatementHeadsFindTheirIdsWhateverTheCaseAndBlanks) {
    struct Case {
        const char* head;
        int id;  // -1: not a keyword
    };
    // Blanks at the ends drop out, and a run of blanks or tabs counts as one: "  Set\t  DimHt  "
    // reads as SET DIMHT, id 41. A blank between two words cannot be left out, so "SET
    // LIGHTMARKERS" finds nothing.
    const Case cases[] = {
        {"SET DIMHT", 41},
        {"set dimht", 41},
        {"  Set\t  DimHt  ", 41},
        {"SET LIGHT MARKERS", 167},
        {"SET  LIGHT\tMARKERS", 167},
        {"SET LIGHTMARKERS", -1},
        {"SETPREFIX", 36},
        {"setsuffix", 37},
        {"SET PREFIX", -1},  // the spaceless keywords keep their form
        {"SETDIMHT", -1},
        {"SET COLOR", 15},
        {"SET DUALPREC", 64},
        {"SET DUALRND", 63},
        {"SET NOTEPATH", 165},
        {"SET NOTELINE", 108},
        {"SET", -1},
        {"", -1},
        {"DIMHT", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        const K::Entry* e = K::Find(c.head);
        if (c.id < 0) {
            EXPECT_EQ(e, nullptr);
        } else {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->id, c.id);
        }
    }
}

// Two keywords under one name, or a keyword outside the id space, would send a statement to the
// wrong value without any error.
TEST(ZVSystemValueKeywords, KeywordsAreDistinctCanonicalAndInsideTheIdSpace) {
    std::set<std::string> seen;
    for (const K::Entry& e : K::Entries()) {
        SCOPED_TRACE(std::string(e.keyword));
        EXPECT_TRUE(seen.insert(std::string(e.keyword)).second);
        EXPECT_GE(e.id, 0);
        EXPECT_LE(e.id, 168);
        ASSERT_NE(K::Find(e.keyword), nullptr);
        // Addresses are compared, not contents: a second entry under the same keyword would make
        // Find return the other one.
        EXPECT_EQ(K::Find(e.keyword), &e);
    }
    for (const K::Variable& v : K::Variables()) {
        SCOPED_TRACE(std::string(v.name));
        EXPECT_EQ(K::FindVariable(v.name), &v);
        EXPECT_EQ(K::FindVariable("@" + std::string(v.name)), &v);
    }
}

TEST(ZVSystemValueKeywords, VariablesFoundByNameWithOrWithoutAt) {
    struct Case {
        const char* name;
        int id;
        K::Kind kind;
    };
    // Variables have ids apart from the statements: "@noteline" is 111 here, while SET NOTELINE is
    // 108.
    const Case cases[] = {{"@noteline", 111, K::Kind::Double},
                          {"UNITS", 147, K::Kind::Int},
                          {"@DimFont", 39, K::Kind::Text},
                          {"scale", 137, K::Kind::Double}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const K::Variable* v = K::FindVariable(c.name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->id, c.id);
        EXPECT_EQ(v->kind, c.kind);
    }
    // Without its at sign this name is empty, which must match nothing.
    EXPECT_EQ(K::FindVariable("@"), nullptr);
    EXPECT_EQ(K::FindVariable("colour"), nullptr);
}

TEST(ZVSystemValueKeywords, StatementCodingsDecodeToStoredValuesAndBack) {
    struct Case {
        const char* what;
        K::Coding coding;
        int written;
        int stored;
    };
    // The units coding shifts by one and wraps custom round: 1 is stored as 0 and 6 as 5, but 0 is
    // stored as 9.
    const Case cases[] = {
        {"colour index 5 is written 6", K::Coding::ColourPlusOne, 6, 5},
        {"colour index 0 is written 1", K::Coding::ColourPlusOne, 1, 0},
        {"custom units are written 0", K::Coding::UnitsChoice, 0, 9},
        {"inches are written 1", K::Coding::UnitsChoice, 1, 0},
        {"metres are written 6", K::Coding::UnitsChoice, 6, 5},
        {"plain values stay", K::Coding::AsStored, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both directions are checked, as a value written out must read back as the same stored
        // one.
        EXPECT_EQ(K::Decode(c.coding, c.written), c.stored);
        EXPECT_EQ(K::Encode(c.coding, c.stored), c.written);
    }
    // The cases above test the conversions alone; these lines tie them to the statements that use
    // them.
    EXPECT_EQ(K::Find("SET DIMUNIT")->coding, K::Coding::UnitsChoice);
    EXPECT_EQ(K::Find("SET DUALUNITS")->coding, K::Coding::UnitsChoice);
    EXPECT_EQ(K::Find("SET COLOR")->coding, K::Coding::ColourPlusOne);
    // The note angle is written in degrees and kept in radians.
    EXPECT_EQ(K::Find("SET NOTEANG")->coding, K::Coding::Degrees);
    EXPECT_DOUBLE_EQ(K::Decode(K::Coding::Degrees, 180.0), 3.14159265358979323846);
    EXPECT_DOUBLE_EQ(K::Encode(K::Coding::Degrees, 3.14159265358979323846 / 2), 90.0);
    EXPECT_DOUBLE_EQ(K::Decode(K::Coding::AsStored, 2.5), 2.5);
}

}  // namespace
