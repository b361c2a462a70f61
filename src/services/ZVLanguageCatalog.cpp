/*
 * Turns a line-based catalog text into lookups by number for texts, menus and accelerators. Load
 * reads the file and hands its content to Parse, which starts from an empty catalog and takes one
 * line at a time, the latest section header deciding how a line is read. A line that cannot be
 * used becomes a warning and parsing goes on. The lookups afterwards only read the maps, and
 * FormatText fills in placeholders by the same rules that Parse checks them with.
 */
#include "services/ZVLanguageCatalog.h"

#include "base/ZVNumText.h"
#include "services/ZVRegularFile.h"

#include <cstdint>
#include <set>
#include <sstream>

namespace {

// Far above any real catalog (the program's own holds some 40 kB).
constexpr std::uint64_t kMaxCatalogBytes = 16 * 1024 * 1024;

// The carriage return goes only at the end, where std::getline leaves it when lines end in CR LF.
// The result is a view into the caller's text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A backslash before n or t makes a line feed or tab; before any other character it just vanishes,
// and one at the very end is kept. Callers trim first, so an escaped tab or line feed at either
// end of a text survives.
std::string Unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::optional<unsigned> Number(std::string_view s) {
    const std::optional<long long> n = zv::ParseInt(s);
    if (!n || *n < 0 || *n > 0xFFFFFFFFll) return std::nullopt;
    return unsigned(*n);
}

// The placeholder numbers a text holds; "%%" is a literal percent sign.
std::set<int> Placeholders(const std::string& text) {
    std::set<int> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        // Both characters of %% are skipped, so %%1 holds no placeholder. Only one digit counts:
        // %12 is placeholder 1 followed by a 2, just as FormatText reads it.
        if (text[i + 1] == '%') {
            ++i;
            continue;
        }
        if (text[i + 1] >= '1' && text[i + 1] <= '9') found.insert(text[i + 1] - '0');
    }
    return found;
}

// "N = rest" -> N and rest.
std::optional<std::pair<unsigned, std::string_view>> NumberedLine(std::string_view line) {
    // The first equals sign splits, so "12 = a = b" gives 12 and "a = b". The returned view points
    // into the line's buffer and must be used before that changes.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::optional<unsigned> id = Number(Trim(line.substr(0, eq)));
    if (!id) return std::nullopt;
    return std::pair{*id, Trim(line.substr(eq + 1))};
}

}  // namespace

ZVStatus ZVLanguageCatalog::Load(const std::string& path, const std::map<unsigned, int>& valueCounts) {
    // The language folder's texts and those a module names: read as every data file is.
    const auto content = ZVRegularFile::Read(path, kMaxCatalogBytes);
    if (!content.ok()) return ZVError{30, "Unable to read " + path + ": " + content.error().message};
    // Parse clears the whole object, path_ included, so the path is set after it. When reading
    // fails, Parse is not reached and the former catalog stays as it was.
    Parse(*content, valueCounts);
    path_ = path;
    return {};
}

void ZVLanguageCatalog::Parse(const std::string& content, const std::map<unsigned, int>& valueCounts) {
    *this = ZVLanguageCatalog();
    enum class Section { None, Texts, Menu, Accelerators } section = Section::None;
    unsigned sectionId = 0;
    // The innermost open list is last. Only that list grows, so the outer vectors do not
    // reallocate and the pointers to their popups' children stay valid.
    std::vector<std::vector<ZVCatalogMenuItem>*> menuStack;
    std::istringstream lines(content);
    std::string raw;
    int lineNo = 0;
    const auto warn = [&](const std::string& what) {
        warnings_.push_back("line " + std::to_string(lineNo) + ": " + what);
    };
    while (std::getline(lines, raw)) {
        ++lineNo;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::string_view head = Trim(line.substr(1, line.size() - 2));
            const std::size_t blank = head.find(' ');
            const std::string_view kind = head.substr(0, blank);
            const std::optional<unsigned> id =
                blank == std::string_view::npos ? std::nullopt : Number(Trim(head.substr(blank)));
            if (kind == "texts") {
                section = Section::Texts;
            } else if (kind == "menu" && id) {
                section = Section::Menu;
                // A repeated number adds to the menu already there; popups still open are
                // forgotten without a warning.
                menuStack = {&menus_[*id]};
            } else if (kind == "accelerators" && id) {
                section = Section::Accelerators;
                sectionId = *id;
            } else {
                section = Section::None;
                warn("unknown section");
            }
            continue;
        }
        if (section == Section::None) {
            const std::size_t eq = line.find('=');
            if (eq != std::string_view::npos && Trim(line.substr(0, eq)) == "version") {
                std::string v(Trim(line.substr(eq + 1)));
                std::istringstream parts(v);
                std::string piece;
                // "1.2" gives 1, 2, -1, -1: parts not written keep -1, while a part that is no
                // number becomes 0. Parts after the fourth are ignored.
                for (int i = 0; i < 4 && std::getline(parts, piece, '.'); ++i)
                    version_[i] = int(zv::ParseInt(piece).value_or(0));
            } else {
                warn("text outside a section");
            }
        } else if (section == Section::Texts) {
            const auto entry = NumberedLine(line);
            if (!entry) {
                warn("not a numbered text");
                continue;
            }
            std::string text = Unescape(entry->second);
            const auto expected = valueCounts.find(entry->first);
            const std::set<int> found = Placeholders(text);
            if (expected != valueCounts.end()) {
                // With a count of 2 the text must use exactly {1, 2}: one with only %1, or with a
                // %3 as well, is dropped. Order and repetition do not matter because sets are
                // compared. Numbers not in valueCounts are kept unchecked.
                std::set<int> wanted;
                for (int k = 1; k <= expected->second; ++k) wanted.insert(k);
                if (found != wanted) {
                    warn("text " + std::to_string(entry->first) + " must hold the placeholders %1 to %" +
                         std::to_string(expected->second) + "; it is left out");
                    continue;
                }
            }
            // The last text with a number wins; a later one rejected above leaves the earlier in
            // place.
            texts_[entry->first] = std::move(text);
        } else if (section == Section::Accelerators) {
            const auto entry = NumberedLine(line);
            if (!entry) {
                warn("not a numbered accelerator");
                continue;
            }
            accelerators_[sectionId].push_back({entry->first, std::string(entry->second)});
        } else {
            const std::size_t blank = line.find(' ');
            const std::string_view word = line.substr(0, blank);
            const std::string_view rest = blank == std::string_view::npos ? "" : Trim(line.substr(blank));
            if (menuStack.empty()) {
                warn("menu line after the menu ended");
                continue;
            }
            std::vector<ZVCatalogMenuItem>& items = *menuStack.back();
            if (word == "separator") {
                items.push_back({ZVCatalogMenuItem::Kind::Separator, 0, {}, {}});
            } else if (word == "popup") {
                items.push_back({ZVCatalogMenuItem::Kind::Popup, 0, Unescape(rest), {}});
                menuStack.push_back(&items.back().children);
            } else if (word == "end" && menuStack.size() > 1) {
                // The menu's own list stays on the stack; an "end" with no popup open gets the
                // unknown-line warning instead.
                menuStack.pop_back();
            } else if (word == "item") {
                const std::size_t gap = rest.find(' ');
                const std::optional<unsigned> id = Number(rest.substr(0, gap));
                if (!id) {
                    warn("menu item without a command");
                    continue;
                }
                items.push_back({ZVCatalogMenuItem::Kind::Command,
                                 *id,
                                 gap == std::string_view::npos ? "" : Unescape(Trim(rest.substr(gap))),
                                 {}});
            } else {
                warn("unknown menu line");
            }
        }
    }
    loaded_ = true;
}

std::optional<std::string> ZVLanguageCatalog::Find(unsigned id) const {
    const auto it = texts_.find(id);
    if (it == texts_.end()) return std::nullopt;
    return it->second;
}

std::string ZVLanguageCatalog::Text(unsigned id) const {
    // The stand-in is made only for a text that is missing.
    if (const auto it = texts_.find(id); it != texts_.end()) return it->second;
    return "[missing text " + std::to_string(id) + "]";
}

std::string ZVLanguageCatalog::Format(unsigned id, std::initializer_list<ZVTextArg> values) const {
    if (const std::optional<std::string> text = Find(id)) return FormatText(*text, values);
    std::string out = Text(id);
    for (const ZVTextArg& v : values) out += " " + v.Text();
    return out;
}

std::string ZVLanguageCatalog::FormatText(const std::string& text, std::initializer_list<ZVTextArg> values) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            const std::size_t k = std::size_t(next - '1');
            if (next >= '1' && next <= '9' && k < values.size()) {
                // The value is appended and not scanned again, so a percent sign inside it stays
                // as it is. A placeholder without a value, such as %3 with two values, is copied
                // as written.
                out += (values.begin() + k)->Text();
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

const std::vector<ZVCatalogMenuItem>* ZVLanguageCatalog::Menu(unsigned id) const {
    // The pointer refers into the catalog and must not be used after the next Parse. A menu
    // section without items still gives an empty list, not null.
    const auto it = menus_.find(id);
    return it == menus_.end() ? nullptr : &it->second;
}

const std::vector<ZVCatalogAccelerator>* ZVLanguageCatalog::Accelerators(unsigned id) const {
    // Null also for a section that had no usable line, since an entry is made only with the first
    // accelerator.
    const auto it = accelerators_.find(id);
    return it == accelerators_.end() ? nullptr : &it->second;
}
