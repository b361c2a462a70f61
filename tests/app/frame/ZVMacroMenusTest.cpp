// Macro files hung on command ids: their lists and stored settings, the companion text and
// picture files (made from the defaults, read however damaged), and the two kinds of macro run
// while a line command waits.
#include "app/frame/ZVHeadlessFrame.h"
#include "app/frame/ZVMacroMenus.h"
#include "app/frame/ZVMacroOptions.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVAppFixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Lies outside the ids that the two macro lists use below, from 36864 and from 38912.
constexpr unsigned kLine = 50001;

// Runs the macro menus in a headless frame beside a line command that can wait. The toolbar
// pictures and the macro runs end in `images` and `log` instead of in a real toolbar or
// interpreter, so a test reads there what happened and in which order.
class ZVMacroMenusTest : public ZVAppFixture {
protected:
    ZVMacroMenusTest() {
        // The default text and picture are written into this folder, so it has to exist before a
        // macro list is set.
        fs::create_directories(fs::path(dir.Path()) / "Lang" / "English");
        auto folders = std::make_unique<ZVNamedFolders>(settings, dir.Path());
        folders->SetSupportPath(dir.Path());
        folders->SetUserDataPath(dir.Path());
        // "./Macro" is taken relative to the user data path, which is therefore set first; the
        // result is the folder MacroFolder() names.
        EXPECT_EQ(folders->RegisterPath("Macro", ZVRegisteredPath::UserData, "Macros", "./Macro"), 0);
        host.SetFolders(std::move(folders));
        fs::create_directories(MacroFolder());
        // Keeps the last picture path for each id, so an id that was given no picture has no entry
        // in the map.
        menus.SetButtonImageSink([this](unsigned id, const std::string& bmp) { images[id] = bmp; });
        // Returning 0 reports success; nothing is executed.
        menus.SetRunner([this](const std::string& path) {
            log.push_back("ran " + path);
            return 0;
        });
        core.AddController(&menus);
        core.AddController(&line);
    }
    ~ZVMacroMenusTest() override {
        // The frame core holds plain pointers to both controllers, so they are taken off before
        // the members are destroyed.
        core.RemoveController(&line);
        core.RemoveController(&menus);
    }
    fs::path MacroFolder() const { return fs::path(dir.Path()) / "Macro"; }
    fs::path LanguageFolder() const { return fs::path(dir.Path()) / "Lang" / "English"; }
    static void Write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Posting only queues the command; DrainQueue runs it. If the command waits for input, its
    // loop runs inside that call, so Menu returns after the whole exchange is over.
    void Menu(unsigned id) {
        core.PostCommand(id, 0);
        core.DrainQueue();
    }

    // Stands for a drawing command with a prompt. It logs once before it waits and once with the
    // event code that ended the wait, so the log shows whether a macro ran inside the wait or
    // after it.
    struct LineCommand : ZVController {
        LineCommand(ZVMainFrameCore& f, std::vector<std::string>& log) {
            OnCommand(kLine, [&f, &log](unsigned id) {
                f.RunHandler(id, ZVPreamble::CancelRestart, [&f, &log] {
                    log.push_back("line waits");
                    log.push_back("line ended " +
                                  std::to_string(f.MessageLoop(true, false, false, 0, false)));
                });
            });
        }
    };

    // The order of these members matters: `core` refers into `frame`, `menus` and `line` are built
    // on `core`, and the handler in `line` keeps a reference to `log`. Each must come after what
    // it uses.
    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    ZVMacroMenus menus{core};
    std::vector<std::string> log;
    LineCommand line{core, log};
    std::map<unsigned, std::string> images;
};
}  // namespace

TEST_F(ZVMacroMenusTest, AnEmptyEntryKeepsItsIdAndGetsNothing) {
    // The first list holds the root macros, numbered from 36864, and the second the immediate
    // ones. The empty second entry still takes up 36865, so "third.zml" stays at 36866.
    menus.SetMacroLists({"first.zml", "", "third.zml"}, {});
    // The defaults were made in the language folder and copied beside each macro.
    EXPECT_EQ(Read(LanguageFolder() / "DefaultMacro.txt"), "Default Macro Description\\nMacro");
    EXPECT_EQ(Read(MacroFolder() / "first.txt"), Read(LanguageFolder() / "DefaultMacro.txt"));
    EXPECT_EQ(Read(MacroFolder() / "third.bmp"), Read(LanguageFolder() / "DefaultMacro.bmp"));
    // The file holds a backslash and the letter n as two characters; ItemText turns them into a
    // real line end.
    EXPECT_EQ(menus.ItemText(36864), "Default Macro Description\nMacro");
    EXPECT_EQ(menus.ItemText(36865), "");
    EXPECT_EQ(menus.ItemText(36866), "Default Macro Description\nMacro");
    // Comparing the whole map also proves that 36865 was sent no picture.
    EXPECT_EQ(images, (std::map<unsigned, std::string>{{36864, (MacroFolder() / "first.bmp").string()},
                                                       {36866, (MacroFolder() / "third.bmp").string()}}));
    // The frame's command texts show them: the status text is the prompt.
    core.SetCommandTextSource(&menus);
    std::string text;
    EXPECT_TRUE(core.GetFunctionText(36866, text));
    EXPECT_EQ(text, "Default Macro Description\nMacro");
    core.SetCommandTextSource(nullptr);

    Menu(36865);
    Menu(36866);
    Menu(36867);  // beyond the list
    // Three commands were posted and one ran: the empty entry and the id past the end do nothing.
    EXPECT_EQ(log, std::vector<std::string>{"ran third.zml"});
    EXPECT_FALSE(core.UpdateCommand(36865).enabled);
    EXPECT_TRUE(core.UpdateCommand(36866).enabled);
    std::vector<std::string> stored;
    ASSERT_EQ(ZVWinApp::GetSetting("Macros", "Root", stored), 1);
    // The empty string is stored as well, so the positions, and with them the ids, are the same
    // when the list is read back.
    EXPECT_EQ(stored, (std::vector<std::string>{"first.zml", "", "third.zml"}));
}

TEST_F(ZVMacroMenusTest, CompanionTextsGiveDescriptionAndPrompt) {
    struct Case {
        const char* what;
        std::string content;
        std::string text;
    };
    // At most two lines are kept, whatever the line ends. In the binary row the first 6 bytes lose
    // 0x01, 0x02 and 0, which leaves "MZ\x90"; 4090 bytes of 0xFF follow, as 6 + 4090 makes 4096
    // bytes read. Control bytes thus count towards the limit though they are dropped.
    const Case cases[] = {
        {"two lines", "Draw a bolt\nBolt\n", "Draw a bolt\nBolt"},
        {"one line with \\n", "Draw a bolt\\nBolt", "Draw a bolt\nBolt"},
        {"windows line ends", "Draw a bolt\r\nBolt\r\nthird\r\n", "Draw a bolt\nBolt"},
        {"one line only", "Draw a bolt\n", "Draw a bolt"},
        {"empty", "", ""},
        {"binary", std::string("\x01\x02MZ\0\x90", 6) + std::string(100000, '\xff'),
         std::string("MZ\x90", 3) + std::string(4090, '\xff')},
        {"huge", std::string(1 << 20, 'a'), std::string(ZVMacroMenus::kTextReadLimit, 'a')},
    };
    std::vector<std::string> names;
    unsigned n = 0;
    for (const Case& c : cases) {
        const std::string name = "m" + std::to_string(n++);
        // Written before the lists are set, so that the menus find a companion text and do not
        // copy the default over it.
        Write(MacroFolder() / (name + ".txt"), c.content);
        names.push_back(name + ".zml");
    }
    // Passed as the second list, so the ids below start at 38912.
    menus.SetMacroLists({}, names);
    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(menus.ItemText(38912 + n), c.text);
        // An existing companion stays as it was.
        EXPECT_EQ(Read(MacroFolder() / ("m" + std::to_string(n) + ".txt")), c.content);
        ++n;
    }
}

TEST_F(ZVMacroMenusTest, BrokenCompanionsAndLongPathsAreHandled) {
    // A picture that is no picture is passed on as it is (the toolbar shows none); a folder in the
    // text companion's place leaves the text empty.
    Write(MacroFolder() / "broken.bmp", "not a bitmap");
    fs::create_directories(MacroFolder() / "folder.txt");
    // A path far past 260 characters.
    fs::path deep = MacroFolder();
    // Eight folder names of 40 characters make 320 without the separators, while no single name is
    // long in itself.
    for (int i = 0; i < 8; ++i) deep /= std::string(40, char('a' + i));
    fs::create_directories(deep);
    const std::string longName = (deep / "long.zml").string();
    ASSERT_GT(longName.size(), 300u);
    // The third entry is a full path, so its companions are made beside the macro and not in the
    // Macro folder.
    menus.SetMacroLists({"broken.zml", "folder.zml", longName}, {});
    EXPECT_EQ(Read(MacroFolder() / "broken.bmp"), "not a bitmap");
    EXPECT_EQ(menus.ItemText(36865), "");
    EXPECT_EQ(menus.ItemText(36866), "Default Macro Description\nMacro");
    EXPECT_EQ(images.at(36866), (deep / "long.bmp").string());
    EXPECT_TRUE(fs::exists(deep / "long.txt"));
    Menu(36866);
    // The runner gets the entry just as it was listed, here with its full path.
    EXPECT_EQ(log, std::vector<std::string>{"ran " + longName});
}

TEST_F(ZVMacroMenusTest, TwoEmptyListsClearTheStoredListsAndMakeNoFiles) {
    menus.SetMacroLists({"a.zml"}, {"b.zml"});
    // The first call made the defaults here. With the folder emptied, anything found in it at the
    // end must come from the second call.
    fs::remove_all(LanguageFolder());
    fs::create_directories(LanguageFolder());
    menus.SetMacroLists({}, {});
    EXPECT_TRUE(menus.GetRootMacroList().empty());
    EXPECT_TRUE(menus.GetImmedMacroList().empty());
    // Filled beforehand, so that an empty result shows that the read itself cleared the vector.
    std::vector<std::string> stored{"x"};
    (void)ZVWinApp::GetSetting("Macros", "Root", stored);
    EXPECT_TRUE(stored.empty());
    EXPECT_TRUE(fs::is_empty(LanguageFolder()));
}

TEST_F(ZVMacroMenusTest, ImmediateMacrosRunInsideTheWaitingCommandRootMacrosCancelIt) {
    menus.SetMacroLists({"root.zml"}, {"immediate.zml"});
    // Each script serves one wait. The first posts the immediate macro, which runs inside the line
    // command and leaves it waiting; the second then clicks, and the wait ends with code 24.
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(38912, 0); });
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvClick); });
    Menu(kLine);
    EXPECT_EQ(log, (std::vector<std::string>{"line waits", "ran immediate.zml", "line ended 24"}));

    log.clear();
    // One script is enough here: the root macro cancels the wait itself, which ends with 15, and
    // runs only after the line command has returned.
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(36864, 0); });
    Menu(kLine);
    EXPECT_EQ(log, (std::vector<std::string>{"line waits", "line ended 15", "ran root.zml"}));

    // An immediate macro does not run at all while the database is locked.
    log.clear();
    {
        // The lock lasts for this block only. Menu drains the queue before the block ends, so the
        // macro meets the lock and is dropped, not put off until later.
        ZVDBLock lock;
        Menu(38912);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(ZVMacroMenusTest, TheDefaultPictureIsA22By20SixteenColourBitmap) {
    const std::vector<std::uint8_t> bytes = ZVMacroMenus::DefaultBitmap();
    // 14 bytes of file header, 40 of info header and 16 * 4 of palette make 118. A row of 22
    // pixels at 4 bits takes 11 bytes, padded to 12, and 20 rows add 240: 358 in all.
    ASSERT_EQ(bytes.size(), 358u);
    QImage image;
    ASSERT_TRUE(image.loadFromData(bytes.data(), int(bytes.size()), "BMP"));
    EXPECT_EQ(image.size(), QSize(22, 20));
    EXPECT_EQ(image.colorCount(), 16);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0));  // the background
    EXPECT_EQ(image.pixel(3, 1), qRgb(0, 0, 0));           // the page's outline, top left
    EXPECT_EQ(image.pixel(7, 13), qRgb(0, 0x80, 0));       // the run arrow
}

// The Macro page's model: the three lists lose their empty lines, the start-up list is stored and
// the two menus' lists reach the frame, so that no id is left without a macro.
TEST_F(ZVMacroMenusTest, TheMacroPageDropsEmptyLinesAndHandsTheMenusTheirLists) {
    // Set through the menus first, so that Load has something to fetch from them.
    menus.SetMacroLists({"old.zml"}, {"now.zml"});
    ZVMacroOptions options(&menus);
    options.Load();
    EXPECT_EQ(options.root, std::vector<std::string>{"old.zml"});
    EXPECT_EQ(options.immediate, std::vector<std::string>{"now.zml"});

    // SetMacroLists keeps empty entries to hold their ids; the page's Apply removes them before it
    // hands the lists on, so the macros move up.
    options.startup = {"one.zml", "", "two.zml", ""};
    options.root = {"", "r.zml", ""};
    options.immediate = {"i.zml", "", "j.zml"};
    ASSERT_TRUE(options.Apply());
    std::vector<std::string> startup, root;
    ASSERT_EQ(ZVWinApp::GetSetting("Macros", "Startup", startup), 1);
    EXPECT_EQ(startup, (std::vector<std::string>{"one.zml", "two.zml"}));
    EXPECT_EQ(menus.GetRootMacroList(), std::vector<std::string>{"r.zml"});
    EXPECT_EQ(menus.GetImmedMacroList(), (std::vector<std::string>{"i.zml", "j.zml"}));
    ASSERT_EQ(ZVWinApp::GetSetting("Macros", "Root", root), 1);
    EXPECT_EQ(root, std::vector<std::string>{"r.zml"});
    // "r.zml" was the second line on the page and now has the first id.
    EXPECT_FALSE(menus.ItemText(ZVMacroMenus::kFirstRoot).empty()) << "the first root id has its macro";
}
