/*
 * Feeds catalog text to ZVLanguageCatalog and checks what can be read back by number: texts,
 * version parts, menu trees and accelerators. Parse takes the text plus a map of how many values
 * each text expects, and Load reads the same format from a file. Damaged lines end up in Warnings
 * while the rest stays usable, so a failed status is left for a file that can't be read.
 */
#include "services/ZVLanguageCatalog.h"

#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

namespace {

// A raw string, so \n and \t reach the parser as two characters each, and the tests expect a real
// newline and tab back.
const char* const kCatalog = R"(# a small catalog
version = 1.2.0.7
[texts]
292 = Macro recording started
10531 = Unable to open %1.
212 = %1 files converted, %2 failed (100%% checked).
43572 = Record a macro\nRecord
3576 = Cannot open the debug file %2.
300 = Fifty %s percent %n %1

[menu 128]
popup &File
item 57600 &New\tCtrl+N
separator
popup &Recent
item 57616 Recent file
end
end
item 57670 &Help

[accelerators 128]
57600 = Ctrl+N
bad line
)";

// Text 3576 takes one value but uses %2, so it is dropped. Text 300 has no entry here and still
// keeps its %1.
const std::map<unsigned, int> kValueCounts = {{10531, 1}, {212, 2}, {3576, 1}};

TEST(ZVLanguageCatalog, TextsMenusAndAcceleratorsReadByNumber) {
    ZVLanguageCatalog c;
    c.Parse(kCatalog, kValueCounts);
    EXPECT_EQ(c.Text(292), "Macro recording started");
    EXPECT_EQ(c.Text(43572), "Record a macro\nRecord");
    EXPECT_EQ(c.Version(0), 1);
    EXPECT_EQ(c.Version(3), 7);

    const std::vector<ZVCatalogMenuItem>* menu = c.Menu(128);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->size(), 2u);
    const ZVCatalogMenuItem& file = (*menu)[0];
    EXPECT_EQ(file.text, "&File");
    ASSERT_EQ(file.children.size(), 3u);
    EXPECT_EQ(file.children[0].id, 57600u);
    EXPECT_EQ(file.children[0].text, "&New\tCtrl+N");
    EXPECT_EQ(file.children[1].kind, ZVCatalogMenuItem::Kind::Separator);
    // The first "end" closes Recent and the second closes File, which is why 57670 is a second
    // top-level item.
    EXPECT_EQ(file.children[2].children.at(0).id, 57616u);
    EXPECT_EQ((*menu)[1].id, 57670u);

    ASSERT_NE(c.Accelerators(128), nullptr);
    EXPECT_EQ(c.Accelerators(128)->at(0).keys, "Ctrl+N");
    EXPECT_EQ(c.Warnings().size(), 2u);  // the bad accelerator line and the damaged text 3576
}

TEST(ZVLanguageCatalog, ValuesGoInByPlaceholderAndTextsAreNeverFormats) {
    ZVLanguageCatalog c;
    c.Parse(kCatalog, kValueCounts);
    struct Case {
        unsigned id;
        std::vector<std::string> values;
        const char* want;
    };
    const Case cases[] = {
        {10531, {"/home/u/a %s.zvd"}, "Unable to open /home/u/a %s.zvd."},
        {212, {"3", "1"}, "3 files converted, 1 failed (100% checked)."},
        {300, {"x"}, "Fifty %s percent %n x"},                   // printf conversions in a text stay text
        {3576, {"/tmp/zve1"}, "[missing text 3576] /tmp/zve1"},  // dropped at load: wrong placeholder
        {999, {}, "[missing text 999]"},
    };
    for (const Case& c2 : cases) {
        SCOPED_TRACE(c2.id);
        // A braced list can't be built from a vector's run-time size, so each size is spelled out;
        // a case with three values would pass just two.
        const std::string got = c2.values.empty()       ? c.Format(c2.id, {})
                                : c2.values.size() == 1 ? c.Format(c2.id, {c2.values[0]})
                                                        : c.Format(c2.id, {c2.values[0], c2.values[1]});
        EXPECT_EQ(got, c2.want);
    }
    EXPECT_EQ(ZVLanguageCatalog::FormatText("%1 of %2 at %3", {2, 2.5, -7}), "2 of 2.5 at -7");
}

TEST(ZVLanguageCatalog, LoadFailsOnlyForAnUnreadableFile) {
    ZVScratchFolder dir;
    ZVLanguageCatalog c;
    EXPECT_FALSE(c.Load(dir / "missing/ZVRes.catalog").ok());
    EXPECT_FALSE(c.IsLoaded());
    // A broken header and a lone "=" come before a good section, which must still load. The \r of
    // the line end must not become part of "one".
    ZVScratchFolder::WriteFile(dir / "ZVRes.catalog", std::string("\x01\x02[texts\n=\n[texts]\n1 = one\r\n"));
    ASSERT_TRUE(c.Load(dir / "ZVRes.catalog").ok());
    EXPECT_EQ(c.Text(1), "one");
    EXPECT_FALSE(c.Warnings().empty());
}

}  // namespace
