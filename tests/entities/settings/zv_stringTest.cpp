/*
 * Tests a string made of entries, each a symbol number with a text, in its two stored forms.
 * SetString parses a text form in which a bar and three characters stand for a symbol, and
 * MakeCString prints it back; the stream holds symbol numbers and raw texts instead, so it keeps
 * types that the text form loses. Entries, Text and Visible reduce a string to its parts, its
 * printed form and its plain text for comparison. Further tests cover index limits, damaged
 * streams and the diagnostic tree.
 */
#include "entities/settings/zv_string.h"

#include "entities/object/ZVDoctorNode.h"
#include "platform/objstore/g_stream.h"
#include "tests/support/ZVStreamImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A bare copy of an entry, so that expected results can be written as braced lists.
struct E {
    int symbol;
    std::string text;
};

std::vector<E> Entries(const zv_string& s) {
    std::vector<E> out;
    for (const zv_string_entry& e : s.GetEntries()) out.push_back({e.GetSymbol(), e.Text()});
    return out;
}

// Comparing two vectors of E needs this operator, found through the namespace of E.
bool operator==(const E& a, const E& b) { return a.symbol == b.symbol && a.text == b.text; }

// GoogleTest picks this up by its name and signature; without it a failed comparison would show
// the raw bytes of E.
void PrintTo(const E& e, std::ostream* os) { *os << "{" << e.symbol << ", \"" << e.text << "\"}"; }

std::string Text(const zv_string& s) {
    std::string t;
    s.MakeCString(t);
    return t;
}

// Unlike Text, this leaves out the codes and does not double the bars.
std::string Visible(const zv_string& s) {
    std::string t;
    s.GetAllText(t);
    return t;
}

// Every type with a code, and the symbol the parser must map it back to.
std::vector<int> CodedTypes() {
    // 1 to 55 without 9 to 16 gives 47 types; 58 and 59 make the 49 that the first test expects.
    std::vector<int> types;
    for (int t = 1; t <= 55; ++t)
        if (t < 9 || t > 16) types.push_back(t);
    types.push_back(58);
    types.push_back(59);
    return types;
}

TEST(zv_string, EveryCodePrintsAndParsesBack) {
    const std::vector<int> types = CodedTypes();
    ASSERT_EQ(types.size(), 49u);
    for (int t : types) {
        SCOPED_TRACE(t);
        const auto symbol = static_cast<ZVSSymbolType>(t);
        const std::string code = zv_string_entry::SymbolToString(symbol);
        ASSERT_EQ(code.size(), 4u);
        ASSERT_EQ(code[0], '|');
        // StringToSymbol takes the three characters without the bar.
        EXPECT_EQ(zv_string_entry::StringToSymbol(code.substr(1)), symbol);

        // Material-condition and degree modifiers never carry text, so they stand alone; the
        // others carry a text holding a bar, which must survive doubled.
        const bool modifier = zv_string_entry::GetSymbolDraw(symbol) == zv_string_entry::DrawModifier;
        zv_string s;
        s.AddEntry(ZVSSymbol::Text, "x");
        s.AddEntry(symbol, modifier ? "" : "2|5");
        // These three bracket their text with a closing code, as in "|SUP2|SUP", so the simple
        // form of code plus text does not hold for them.
        if (!modifier && t != ZVSSymbol::ArcLength && t != ZVSSymbol::Superscript && t != ZVSSymbol::Subscript) {
            ASSERT_EQ(Text(s), "x" + code + "2||5");
        }

        const zv_string back(Text(s));
        std::vector<E> want{{0, "x"}};
        if (modifier) {
            want.push_back({t, ""});
        } else {
            // The doubled bar ends the symbol's text and starts a literal bar entry.
            want.push_back({t, "2"});
            want.push_back({0, "|5"});
        }
        EXPECT_EQ(Entries(back), want);
        // The entries may differ from those of s, since "2|5" comes back as "2" and "|5", but the
        // text a reader sees must not.
        EXPECT_EQ(Visible(back), Visible(s));
        // A second trip is stable: the printed form is a fixed point.
        EXPECT_EQ(Text(back), Text(zv_string(Text(back))));

        // With no bar in the text nothing is split, so here the parsed string must equal the
        // original entry for entry.
        zv_string plainText;
        plainText.AddEntry(symbol, modifier ? "" : "25");
        EXPECT_EQ(zv_string(Text(plainText)), plainText);
    }
}

TEST(zv_string, TypesWithoutCodeKeepOnlyTheirText) {
    // These numbers lie in the gaps between the coded types and above them. Their empty code means
    // that printing drops the symbol, and parsing gives a plain entry 0.
    for (int t : {9, 12, 16, 56, 57, 60, 200, 255}) {
        SCOPED_TRACE(t);
        EXPECT_STREQ(zv_string_entry::SymbolToString(static_cast<ZVSSymbolType>(t)), "");
        zv_string s;
        s.AddEntry(static_cast<ZVSSymbolType>(t), "ab");
        EXPECT_EQ(Text(s), "ab");
        EXPECT_EQ(Entries(zv_string(Text(s))), (std::vector<E>{{0, "ab"}}));
    }
}

TEST(zv_string, SymbolTableRows) {
    struct Row {
        int type;
        const char* include;
        double width;
        int draw;
    };
    // The draw kind is compared as a number, so reordering its enum fails here. Include name and
    // width are independent: type 7 has a name but no width, and type 52 a width but no name.
    const Row rows[] = {
        {0, "", 0.0, 0},
        {1, "?Include Library/DiameterSymb", 1.05, 1},
        {7, "?Include Library/ArcLengthSymb", 0.0, 3},
        {12, "", 0.0, 0},
        {24, "?Include Library/MMC_Symb", 1.75, 2},
        {46, "?Include Library/TotalRunoutSymb", 2.6, 1},
        {48, "?Include Library/DegreeSymb", 0.575, 2},
        {52, "", 0.25, 3},
        {56, "?Include Library/CursorSymb", 0.0, 1},
        {57, "", 0.0, 0},
        {58, "", 0.0, 0},
        {59, "", 0.0, 0},
        {255, "", 0.0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        const auto t = static_cast<ZVSSymbolType>(r.type);
        // A type without an include must answer with an empty string; a null pointer would fail
        // this comparison.
        EXPECT_STREQ(zv_string_entry::GetSymbolInclude(t), r.include);
        EXPECT_DOUBLE_EQ(zv_string_entry::GetSymbolWidth(t), r.width);
        EXPECT_EQ(static_cast<int>(zv_string_entry::GetSymbolDraw(t)), r.draw);
    }
    // Every code is distinct: a table slip would make two types print alike.
    std::vector<std::string> seen;
    for (int t : CodedTypes()) {
        const std::string code = zv_string_entry::SymbolToString(static_cast<ZVSSymbolType>(t));
        for (const std::string& s : seen) EXPECT_NE(s, code);
        seen.push_back(code);
    }
}

TEST(zv_string, ParsesTextForms) {
    struct Case {
        const char* text;
        std::vector<E> entries;
        const char* printed;  // the text form of the result
    };
    // In "x|SUP2|SUPy" the first code opens a bracket holding "2", the second closes it, and "y"
    // becomes a plain entry. A modifier takes no text, so in "|MMCA" the "A" stands apart. An
    // unknown code stays as literal text, and an empty bracket such as "|ARC" gives no entry at
    // all.
    const Case cases[] = {
        {"|DIA25THRU", {{1, "25THRU"}}, "|DIA25THRU"},
        {"x|SUP2|SUPy", {{0, "x"}, {52, "2"}, {0, "y"}}, "x|SUP2|SUPy"},
        {"|MMCA", {{24, ""}, {0, "A"}}, "|MMCA"},
        {"a||b", {{0, "a|b"}}, "a||b"},
        {"|dia5", {{1, "5"}}, "|DIA5"},
        {"|Sup2|sUp", {{52, "2"}}, "|SUP2|SUP"},
        {"|XYZ5", {{0, "|XYZ5"}}, "||XYZ5"},
        {"|ARC", {}, ""},
        {"|", {{0, "|"}}, "||"},
        {"|OBKA|CBK", {{54, "A"}, {55, ""}}, "|OBKA|CBK"},
        {"abc|", {{0, "abc"}, {0, "|"}}, "abc||"},
        {"|SUP2|SUB3", {{52, "2"}, {0, "3"}}, "|SUP2|SUP3"},
        {"|ARCabc", {{0, "abc"}}, "abc"},
        {"|DIAa||b||c", {{1, "a"}, {0, "|b"}, {0, "|c"}}, "|DIAa||b||c"},
        {"||abc|DIA5", {{0, "|abc"}, {1, "5"}}, "||abc|DIA5"},
        {"|---", {{58, ""}}, "|---"},
        {"|???", {{59, ""}}, "|???"},
        // A bracketed text ends at a line feed, which starts the next piece.
        {"|SUP2\nx", {{52, "2"}, {0, "\nx"}}, "|SUP2|SUP\nx"},
        // Codes never nest: the bracketed text ends at the first bar, whatever follows.
        {"|ARCa|DIA3|ARC", {{7, "a"}, {1, "3"}}, "|ARCa|ARC|DIA3"},
        // Truncated codes at the end are literal bars with their letters.
        {"5|DI", {{0, "5"}, {0, "|DI"}}, "5||DI"},
        {"5|D", {{0, "5"}, {0, "|D"}}, "5||D"},
        {"|EOL|EOL", {{51, ""}, {51, ""}}, "|EOL|EOL"},
        {"a|EOLb", {{0, "a"}, {51, "b"}}, "a|EOLb"},
        {"|||", {{0, "|"}, {0, "|"}}, "||||"},
        {"||DIA", {{0, "|DIA"}}, "||DIA"},
        {"|DEG|PLM0.1", {{48, ""}, {49, "0.1"}}, "|DEG|PLM0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        zv_string s;
        // The stale entry shows that SetString replaces the content and does not append to it.
        s.AddEntry(ZVSSymbol::Diameter, "stale");
        // The result is 0 even where no entry comes out, as for "|ARC"; only an empty or null text
        // gives -1.
        EXPECT_EQ(s.SetString(c.text), 0);
        EXPECT_EQ(Entries(s), c.entries);
        // The printed form can differ from the input: small letters in codes become capitals, and
        // an unclosed bracket gets its closing code. "|SUP2|SUB3" prints as "|SUP2|SUP3", since
        // the second code only ended the first.
        EXPECT_EQ(Text(s), c.printed);
        EXPECT_EQ(static_cast<std::string>(s), c.printed);
    }
}

TEST(zv_string, EmptyTextEmptiesTheString) {
    zv_string s("|DIA5");
    ASSERT_EQ(s.GetNumEntries(), 1);
    // The -1 does not mean that nothing changed: the old entries are gone.
    EXPECT_EQ(s.SetString(""), -1);
    EXPECT_EQ(s.GetNumEntries(), 0);
    // Filled again so that the null case, too, has an entry to remove.
    s = "a";
    EXPECT_EQ(s.SetString(nullptr), -1);
    EXPECT_EQ(s.GetNumEntries(), 0);
    EXPECT_EQ(Text(s), "");
}

TEST(zv_string, IndexOperationsOutOfRange) {
    zv_string s;
    // An empty string still answers the entry getter, with a plain empty entry.
    EXPECT_EQ(s.GetEntry(0).GetSymbol(), 0);
    EXPECT_STREQ(s.GetEntry(3).GetText(), "");

    // Two entries, at 0 and 1, so index 2 is the first one out of range.
    s = "|DIA5|EOLx";
    zv_string_entry e;
    // This getter refuses an index past the end, while the one that returns an entry falls back to
    // the last.
    EXPECT_EQ(s.GetEntry(2, e), -1);
    EXPECT_EQ(s.GetEntry(1, e), 0);
    EXPECT_EQ(e, zv_string_entry(51, "x"));
    EXPECT_EQ(s.GetEntry(7), zv_string_entry(51, "x"));  // past the end: the last entry
    // Only the text getter answers with null here, so its callers must test for it; the others
    // give zero or an empty string.
    EXPECT_EQ(s.GetText(2), nullptr);
    EXPECT_EQ(s.GetSymbol(2), 0);
    EXPECT_STREQ(s.GetSymbolInclude(2), "");
    EXPECT_EQ(s.GetSymbolWidth(2), 0.0);
    EXPECT_EQ(s.GetSymbolDraw(2), zv_string_entry::DrawNothing);
    EXPECT_STREQ(s.GetSymbolInclude(0), "?Include Library/DiameterSymb");
    // The two setters ignore an index past the end and do not lengthen the string, unlike SetEntry
    // below.
    s.SetText(2, "no");
    s.SetSymbol(2, 3);
    EXPECT_EQ(Text(s), "|DIA5|EOLx");

    EXPECT_EQ(s.InsertEntry(3, 1, "z"), -1);
    // An index equal to the count appends and a larger one is refused. The null text becomes an
    // empty one, so the entry prints as a bare "|RAD".
    EXPECT_EQ(s.InsertEntry(2, 3, nullptr), 0);  // at the count: appends
    EXPECT_EQ(s.InsertEntry(0, zv_string_entry(0, "a")), 0);
    EXPECT_EQ(Text(s), "a|DIA5|EOLx|RAD");
    EXPECT_EQ(s.DeleteEntry(4), -1);
    EXPECT_EQ(s.DeleteEntry(1), 0);
    EXPECT_EQ(Text(s), "a|EOLx|RAD");

    // With three entries, setting index 5 fills 3 and 4 with plain empty entries and makes the
    // count six. The fillers print nothing.
    EXPECT_EQ(s.SetEntry(5, zv_string_entry(6, "9")), 0);
    ASSERT_EQ(s.GetNumEntries(), 6);
    EXPECT_EQ(s.GetEntry(4), zv_string_entry());
    EXPECT_EQ(Text(s), "a|EOLx|RAD|SQR9");

    zv_string tail("|SUP2|SUP");
    s += tail;
    // Six entries and the one from tail make seven, and appending the string to itself makes 14.
    // The append must stop at the original seven, although the list it reads from is the one that
    // grows.
    s += s;
    EXPECT_EQ(s.GetNumEntries(), 14);
    EXPECT_EQ(Visible(s), "ax92ax92");
}

TEST(zv_string, BinaryStreamImage) {
    zv_string s;
    s.AddEntry(ZVSSymbol::Diameter, "25");
    s.AddEntry(ZVSSymbol::Text, "");
    s.AddEntry(ZVSSymbol::Mixed, "a|");
    const std::string bytes = StreamImage(s);
    // The count takes four bytes, lowest first; each entry is one byte of symbol, four of length,
    // then the text with no terminator. That makes 4 + 7 + 5 + 7 = 23 bytes.
    const std::uint8_t want[] = {
        3,    0, 0, 0,                 // count
        1,    2, 0, 0, 0, '2', '5',    // DIA "25"
        0,    0, 0, 0, 0,              // plain ""
        59,   2, 0, 0, 0, 'a', '|',    // mixed "a|": stored as it is, not in text form
    };
    // The sizes must agree before the loop below indexes both.
    ASSERT_EQ(bytes.size(), sizeof want);
    for (std::size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(static_cast<std::uint8_t>(bytes[i]), want[i]) << i;

    zv_string back("old");
    ASSERT_TRUE(ReadStreamImage(bytes, back));
    EXPECT_EQ(back, s);
}

TEST(zv_string, StreamRoundTripsInBothEncodingsAndKinds) {
    zv_string s;
    // Each text holds a bar, a line feed and a quote, which a text encoding has to carry through
    // unchanged.
    for (int t : CodedTypes()) s.AddEntry(static_cast<ZVSSymbolType>(t), ("t " + std::to_string(t) + " |\n\"").c_str());
    s.AddEntry(ZVSSymbol::Cursor, "");
    // Type 200 has no code and would be lost in the text form, but the stream must keep its
    // number.
    s.AddEntry(200, "odd");
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        for (g_stream::Kind kind : {g_stream::file, g_stream::undo}) {
            zv_string back;
            ASSERT_TRUE(ReadStreamImage(StreamImage(s, enc, kind), back, enc, kind));
            EXPECT_EQ(back, s);
        }
    }
}

TEST(zv_string, DamagedStreamIsRefusedAndLeavesTheString) {
    zv_string s("|DIA25");
    const std::string good = StreamImage(s);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first four bytes are the count, so replacing them leaves the single entry intact. The
    // first case claims 2147483647 entries, the second two, so that reading runs out after the
    // first.
    const Case cases[] = {
        {"huge count", std::string("\xff\xff\xff\x7f", 4) + good.substr(4)},
        {"count past the entries", std::string("\x02\x00\x00\x00", 4) + good.substr(4)},
        {"text cut short", good.substr(0, good.size() - 1)},
        {"no bytes", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv_string back("keep|SUP1|SUP");
        g_stream in(g_stream::file, g_encoding::binary, nullptr, reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                    c.bytes.size());
        in << back;
        EXPECT_FALSE(in.ok());
        // Nothing read before the failure may reach the string, so entries have to be taken over
        // only once the whole stream is good.
        EXPECT_EQ(Text(back), "keep|SUP1|SUP");
    }
}

TEST(zv_string, DiagnosticTree) {
    const zv_string s("a|EOLb|DIA5");
    ZVDoctorNode node;
    const int top = node.InsertItem("Prefix", -1);
    // The items go under the given parent, one for each entry. A plain entry shows its text as the
    // value; a symbol shows its number, with the text in a child row.
    EXPECT_EQ(s.AddToTree(&node, top), 0);
    const std::vector<int> items = node.Children(top);
    ASSERT_EQ(items.size(), 3u);
    // The indices from Children address this list directly.
    const auto& rows = node.Rows();
    EXPECT_EQ(rows[items[0]].label, "Item 0");
    EXPECT_EQ(rows[items[0]].value, "a");
    EXPECT_TRUE(node.Children(items[0]).empty());
    EXPECT_EQ(rows[items[1]].value, "51");
    EXPECT_TRUE(node.Children(items[1]).empty());  // a line end shows no text
    EXPECT_EQ(rows[items[2]].label, "Item 2");
    EXPECT_EQ(rows[items[2]].value, "1");
    const std::vector<int> text = node.Children(items[2]);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(rows[text[0]].label, "Text");
    EXPECT_EQ(rows[text[0]].value, "5");
}

}  // namespace
