/*
 * Ties two lists of macro files to two ranges of command ids and gives each named macro a text and
 * a picture file. SetMacroLists rebuilds the lists, creates missing companion files, caches the
 * command texts by id and stores the lists again. A command id is later turned back into a list
 * position, both to enable its item and to run its macro through RunMacro. The helpers at the top
 * never replace a companion file that exists, so edited texts and pictures survive each start.
 */
#include "app/frame/ZVMacroMenus.h"

#include "app/extensions/ZVMacroModule.h"
#include "app/frame/ZVMainFrameCore.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVRegularFile.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// The default button: a page with lines of text and a green run arrow, in the 16 standard colours
// (hex digits index the palette below; '.' is the light grey that toolbars show as background).
constexpr std::array<const char*, 20> kPicture = {
    "......................", "...0000000000000......", "...0FFFFFFFFFFF00.....", "...0FFFFFFFFFFF0F0....",
    "...0FF888888FFF0000...", "...0FFFFFFFFFFFFFF0...", "...0FF88888888FFFF0...", "...0FFFFFFFFFFFFFF0...",
    "...0FF8888888FFFFF0...", "...0FFFFFFFFFFFFFF0...", "...0FF2FFFFFFFFFFF0...", "...0FF222FFFFFFFFF0...",
    "...0FF22222FFFFFFF0...", "...0FF2222222FFFFF0...", "...0FF22222FFFFFFF0...", "...0FF222FFFFFFFFF0...",
    "...0FF2FFFFFFFFFFF0...", "...0FFFFFFFFFFFFFF0...", "...0000000000000000...", "......................",
};
// Entries are 0xRRGGBB; DefaultBitmap writes them blue first, as the bitmap format wants.
constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
// 22 pixels take 88 bits or 11 bytes, and bitmap rows are filled up to a multiple of 4, hence 12.
constexpr int kWidth = 22, kHeight = 20, kRowBytes = 12;  // 22 pixels of 4 bits, padded to 4 bytes

// Writes the low byte first whatever the machine's byte order: 0x1234 becomes 34 12.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(std::uint8_t(v)), out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF), Put16(out, v >> 16);
}
// Any character that is not a hex digit, such as '.', gives palette entry 7, the light grey.
int PixelAt(int x, int y) {
    const char c = kPicture[std::size_t(y)][x];
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 7;
}

// The first `limit` bytes of a file; false when it cannot be read. The menu's files are named by
// the settings: read as every data file is, so that a FIFO there never blocks the menu.
bool ReadHead(const fs::path& path, std::size_t limit, std::string& out) {
    auto head = ZVRegularFile::ReadHead(path.string(), limit);
    if (!head.ok()) return false;
    out = std::move(*head);
    return true;
}

void ReportFileError(const fs::path& path, const std::string& why) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning,
                                     std::string("The file %1 could not be written: %2"),
                                     {path.string(), why});
}

// Copies `from` to `to` unless `to` exists; a failure is told and the rest goes on.
void CopyIfMissing(const fs::path& from, const fs::path& to) {
    std::error_code error;
    // `from` is empty when there is no language folder, because EnsureDefaults then leaves its
    // results untouched.
    if (fs::exists(to, error) || from.empty()) return;
    // copy_file also returns false when it skips an existing target, so only a set error code
    // counts as a failure.
    if (!fs::copy_file(from, to, fs::copy_options::skip_existing, error) && error)
        ReportFileError(to, error.message());
}

// Writes `bytes` to `path` unless it exists (under a temporary name, then renamed).
void WriteIfMissing(const fs::path& path, const std::string& bytes) {
    std::error_code error;
    if (fs::exists(path, error)) return;
    // The temporary file lies in the same folder, so the rename stays on one file system and a
    // half-written file never gets the final name.
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing before the test flushes the buffer, so a full disk shows up in the stream state.
        out.close();
        if (!out) {
            fs::remove(temporary, error);
            return ReportFileError(path, "it could not be written");
        }
    }
    fs::rename(temporary, path, error);
    if (error) {
        // A second error code keeps the rename's reason for the message below.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        ReportFileError(path, error.message());
    }
}
}  // namespace

ZVMacroMenus::ZVMacroMenus(ZVMainFrameCore& frame) : frame_(frame) {
    // The two id ranges adjoin, so one registration covers both and kLastRoot parts them. Id
    // 38914, for example, is immediate macro 2, counted from 0.
    OnCommand(kFirstRoot, kLastImmediate, [this](unsigned id) { OnMacro(id); });
    OnUpdate(kFirstRoot, kLastImmediate, [this](ZVCmdUI& ui) {
        const bool root = ui.id <= kLastRoot;
        const std::vector<std::string>& list = root ? root_ : immediate_;
        const std::size_t n = ui.id - (root ? kFirstRoot : kFirstImmediate);
        ui.Enable(n < list.size() && !list[n].empty());
    });
}

std::vector<std::uint8_t> ZVMacroMenus::DefaultBitmap() {
    std::vector<std::uint8_t> out;
    // The pixels start after a 14-byte file header, a 40-byte info header and 64 bytes of palette,
    // at 118. With 12 * 20 = 240 pixel bytes the file has 358.
    const std::uint32_t pixelBytes = kRowBytes * kHeight, offset = 14 + 40 + 16 * 4;
    out.push_back('B'), out.push_back('M');
    Put32(out, offset + pixelBytes);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, kWidth);
    Put32(out, kHeight);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);
    Put32(out, pixelBytes);
    Put32(out, 2835), Put32(out, 2835);  // 72 dots per inch
    Put32(out, 16), Put32(out, 0);
    for (std::uint32_t rgb : kPalette) {
        out.push_back(std::uint8_t(rgb)), out.push_back(std::uint8_t(rgb >> 8));
        out.push_back(std::uint8_t(rgb >> 16)), out.push_back(0);
    }
    for (int y = kHeight - 1; y >= 0; --y) {  // bottom row first
        // Each byte holds two pixels, the left one in the high half. Columns 22 and 23 do not
        // exist in the picture and give the zero padding byte.
        for (int x = 0; x < kRowBytes * 2; x += 2) {
            const int high = x < kWidth ? PixelAt(x, y) : 0, low = x + 1 < kWidth ? PixelAt(x + 1, y) : 0;
            out.push_back(std::uint8_t(high << 4 | low));
        }
    }
    return out;
}

std::string ZVMacroMenus::CommandTextOf(const std::string& content) {
    // Two lines at most; a line ends at a line feed (a carriage return before it goes too). Other
    // control characters of a binary file are dropped.
    std::vector<std::string> lines(1);
    bool more = false;
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '\n') {
            if (lines.size() == 2) break;
            // A second line starts only if something follows the line feed. "A" with a closing
            // line feed therefore still counts as one line, and a backslash and n in it are still
            // converted below.
            if (i + 1 < content.size()) lines.emplace_back(), more = true;
            continue;
        }
        // The cast keeps bytes from 0x80 up, which would be negative and dropped where char is
        // signed.
        if ((unsigned char)c < 0x20 && c != '\t') continue;
        lines.back() += c;
    }
    // With two real lines the text is returned as it is; a backslash and n inside them stay two
    // characters.
    if (more) return lines[0] + "\n" + lines[1];
    std::string text;
    const std::string& line = lines[0];
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += line[i];
        }
    }
    return text;
}

void ZVMacroMenus::ReadMacroLists() {
    std::vector<std::string> root, immediate;
    (void)ZVWinApp::GetSetting(kSection, "Root", root);
    (void)ZVWinApp::GetSetting(kSection, "Immed", immediate);
    SetMacroLists(root, immediate);
}

void ZVMacroMenus::EnsureDefaults(std::string& defaultText, std::string& defaultBitmap) const {
    const std::string language = ZVWinApp::GetCurrentLanguageDir();
    if (language.empty()) return;
    const fs::path text = fs::path(language) / "DefaultMacro.txt",
                   bitmap = fs::path(language) / "DefaultMacro.bmp";
    WriteIfMissing(text, kDefaultText);
    const std::vector<std::uint8_t> bytes = DefaultBitmap();
    WriteIfMissing(bitmap, std::string(bytes.begin(), bytes.end()));
    defaultText = text.string();
    defaultBitmap = bitmap.string();
}

void ZVMacroMenus::SetMacroLists(const std::vector<std::string>& root,
                                 const std::vector<std::string>& immediate) {
    root_.clear();
    immediate_.clear();
    // With both lists empty no default files are made, but the empty lists are still stored below.
    if (!root.empty() || !immediate.empty()) {
        std::string defaultText, defaultBitmap;
        EnsureDefaults(defaultText, defaultBitmap);
        unsigned id = kFirstRoot;
        for (const std::string& name : root) {
            root_.push_back(name);
            // The id advances for empty names too, so entry n keeps id kFirstRoot + n. Names past
            // the end of the range stay in the list and are stored, but get no text or picture.
            if (id <= kLastRoot && !name.empty()) AddMacro(id, name, defaultText, defaultBitmap);
            ++id;
        }
        id = kFirstImmediate;
        for (const std::string& name : immediate) {
            immediate_.push_back(name);
            if (id <= kLastImmediate && !name.empty()) AddMacro(id, name, defaultText, defaultBitmap);
            ++id;
        }
    }
    (void)ZVWinApp::PutSetting(kSection, "Root", root_);
    (void)ZVWinApp::PutSetting(kSection, "Immed", immediate_);
}

void ZVMacroMenus::AddMacro(unsigned id, const std::string& name, const std::string& defaultText,
                            const std::string& defaultBitmap) {
    std::string folder;
    (void)ZVWinApp::GetPath("Macro", folder);
    const fs::path path = ZVNamedFolders::Resolve(folder, name);
    fs::path text = path, bitmap = path;
    text.replace_extension(".txt");
    bitmap.replace_extension(".bmp");
    // The companions are copied before the text is read, so a new macro shows the default text at
    // once.
    CopyIfMissing(defaultText, text);
    CopyIfMissing(defaultBitmap, bitmap);
    if (imageSink_) imageSink_(id, bitmap.string());
    std::string content;
    // An unreadable text file leaves an empty entry, which MacroText reports as no text.
    items_[id] = ReadHead(text, kTextReadLimit, content) ? CommandTextOf(content) : std::string();
}

std::string ZVMacroMenus::ItemText(unsigned id) const {
    const auto it = items_.find(id);
    return it == items_.end() ? std::string() : it->second;
}

// Unlike ItemText, returns nullopt both for an unknown id and for an empty text, so a caller can
// tell that there is nothing to show.
std::optional<std::string> ZVMacroMenus::MacroText(unsigned id) const {
    const auto it = items_.find(id);
    if (it == items_.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

void ZVMacroMenus::OnMacro(unsigned id) {
    const bool root = id <= kLastRoot;
    // A root macro is a command of its own; an immediate one runs inside the command that waits.
    frame_.RunHandler(id, root ? ZVPreamble::CancelRestart : ZVPreamble::LockedLight, [this, id, root] {
        // The list is looked up when the handler runs, and the position is checked again because
        // the lists may be shorter by then or the name empty.
        const std::vector<std::string>& list = root ? root_ : immediate_;
        const std::size_t n = id - (root ? kFirstRoot : kFirstImmediate);
        if (n >= list.size() || list[n].empty()) return;
        const std::string path = list[n];  // the macro may change the lists
        (void)RunMacro(path);
    });
}

int ZVMacroMenus::RunMacro(const std::string& path) {
    return runner_ ? runner_(path) : ZVMacroModule::Get().RunMacroFile(path);
}
