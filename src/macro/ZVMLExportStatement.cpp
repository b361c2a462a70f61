#include "macro/ZVMLExportStatement.h"

#include "entities/object/ZVEntity.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// The statements of the export forms and how many arguments they keep: those up to and including
// the frame code (a hatch, which has none, keeps those before its level marker).
struct Kept {
    std::string_view keyword;
    std::size_t arguments;
};
constexpr Kept kKept[] = {{"LINE ", 7},   {"POINT ", 4},    {"ARC ", 7},    {"CIRCLE ", 5},
                          {"CONIC ", 12}, {"POLYLINE ", 4}, {"SPLINE ", 4}, {"NURBSCTRLPNTS ", 12},
                          {"XHATCH ", 6}, {"SURFACETEXTURE ", 15}, {"GEOTOL ", 6}};

// A note names its level after the marker 9 (arguments 5 and 6) by a handle a replay does not
// have: both are left empty, so that a replay puts the note on the active level, and the note's
// own values after them are kept.
constexpr std::string_view kNote = "NOTE ";
constexpr std::size_t kNoteLevelMarker = 5;

// The statement's line with arguments `first` and `first + 1` emptied.
std::string BlankTwoArguments(std::string_view line, std::size_t first) {
    const std::vector<std::size_t> commas = MacroArgumentCommas(line);
    if (first == 0 || commas.size() < first + 2) return std::string(line);
    const std::size_t from = commas[first - 1] + 1, to = commas[first + 1];
    return std::string(line.substr(0, from)) + " ," + std::string(line.substr(to));
}

// The statement's line with only its first `count` arguments.
std::string KeepArguments(std::string_view line, std::size_t count) {
    const std::vector<std::size_t> commas = MacroArgumentCommas(line);
    if (count == 0 || commas.size() < count) return std::string(line);
    return std::string(line.substr(0, commas[count - 1]));
}

// The export is written to a file of a private folder of our own and read back.
std::string ExportText(ZVEntity& entity) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "zv-export-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) return {};
    const std::filesystem::path folder = pattern;
    const std::filesystem::path path = folder / "entity.zml";
    std::string text;
    {
        ZVStdioFile file;
        if (file.Open(path.string()).ok()) {
            (void)entity.Export(&file, 0, 1);
            if (file.Close().ok()) {
                std::ifstream in(path, std::ios::binary);
                text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        }
    }
    std::filesystem::remove_all(folder, ec);
    return text;
}

}  // namespace

std::string ZVMLExportStatement::Of(ZVEntity& entity) {
    const std::string text = ExportText(entity);
    std::string out;
    std::size_t from = 0;
    while (from < text.size()) {
        // One statement: its line and the lines a trailing backslash joins to it.
        std::size_t end = from;
        for (;;) {
            end = text.find('\n', end);
            if (end == std::string::npos) {
                end = text.size();
                break;
            }
            std::size_t last = end;
            while (last > from && (text[last - 1] == ' ' || text[last - 1] == '\r')) --last;
            if (last == from || text[last - 1] != '\\') break;
            ++end;
        }
        const std::string_view statement(text.data() + from, end - from);
        std::string kept(statement);
        for (const Kept& k : kKept)
            if (statement.substr(0, k.keyword.size()) == k.keyword)
                kept = KeepArguments(statement, k.arguments);
        if (statement.substr(0, kNote.size()) == kNote) kept = BlankTwoArguments(statement, kNoteLevelMarker);
        out += kept;
        if (end < text.size()) out += '\n';
        from = end + 1;
    }
    return out;
}
