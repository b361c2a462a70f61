// Every text that the program asks the English catalog for by a fixed number is there. The sources
// are read for the calls that load a text (the number written in the call, or a named constant
// that the file, its header, the class's header or an included header gives a value), so a
// prompt or message never shows "[missing text ...]" to the user.
#include "services/ZVLanguageCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Functions whose first argument is a text number, and those whose second is.
const char* const kFirstArgument[] = {"LoadString", "FormatString", "Text",       "Message",
                                      "Label",      "LanguageText", "ButtonText", "Caption",
                                      "PickPrompt", "MenuText",     "PrefixText", "GetString",
                                      "Pause",      "Prompt",       "ZVRefusedSelectionMessage"};
const char* const kSecondArgument[] = {"MessageBoxFormat", "DontWarnMessageBox", "WarnSilenceable"};

// Numbers asked for that are rightly absent: none so far. Each entry says why.
const std::map<unsigned, const char*> kNotInCatalog = {};

bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Source {
    std::string text;
    std::map<std::string, unsigned long> constants;  // kName = number, as declared in this file
    std::vector<std::string> includes;                // quoted includes, relative to src/
};

// Named constants: an identifier "k" + capital, then "=", then a whole number.
std::map<std::string, unsigned long> Constants(const std::string& t) {
    std::map<std::string, unsigned long> out;
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
        if (t[i] != 'k' || !std::isupper(static_cast<unsigned char>(t[i + 1])) || (i > 0 && IdentChar(t[i - 1])))
            continue;
        std::size_t e = i;
        while (e < t.size() && IdentChar(t[e])) ++e;
        std::size_t j = e;
        while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
        if (j >= t.size() || t[j] != '=' || (j + 1 < t.size() && t[j + 1] == '=')) continue;
        ++j;
        while (j < t.size() && std::isspace(static_cast<unsigned char>(t[j]))) ++j;
        std::size_t d = j;
        while (d < t.size() && std::isdigit(static_cast<unsigned char>(t[d]))) ++d;
        if (d == j || d - j > 9 || (d < t.size() && (IdentChar(t[d]) || t[d] == '.'))) continue;
        out.emplace(t.substr(i, e - i), std::stoul(t.substr(j, d - j)));
    }
    return out;
}

std::vector<std::string> Includes(const std::string& t) {
    std::vector<std::string> out;
    std::istringstream lines(t);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("#include \"");
        if (at == std::string::npos) continue;
        const std::size_t end = line.find('"', at + 10);
        if (end != std::string::npos) out.push_back(line.substr(at + 10, end - at - 10));
    }
    return out;
}

struct Use {
    std::string file;
    int line = 0;
    std::string qualifier;  // "ZVClass::" of a qualified constant, else empty
    std::string name;       // the constant, or the number as written
    unsigned long offset = 0;
};

void SkipBlank(const std::string& t, std::size_t& i) {
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
}

// Reads "[Qual::]*(kName|digits) [+ digits]" ending at "," or ")"; false when the argument is
// anything else (a variable, an expression), which the scan cannot judge.
bool ReadArgument(const std::string& t, std::size_t i, Use& use) {
    SkipBlank(t, i);
    std::string token;
    for (;;) {
        std::size_t e = i;
        while (e < t.size() && IdentChar(t[e])) ++e;
        if (e == i) return false;
        const std::string part = t.substr(i, e - i);
        i = e;
        if (t.compare(i, 2, "::") == 0) {
            use.qualifier += part + "::";
            i += 2;
            continue;
        }
        token = part;
        break;
    }
    const bool number = std::isdigit(static_cast<unsigned char>(token[0])) != 0;
    if (number) {
        for (char c : token)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        if (token.size() < 3 || token.size() > 6 || !use.qualifier.empty()) return false;
    } else if (token.size() < 2 || token[0] != 'k' || !std::isupper(static_cast<unsigned char>(token[1]))) {
        return false;
    }
    use.name = token;
    SkipBlank(t, i);
    if (i < t.size() && t[i] == '+') {
        ++i;
        SkipBlank(t, i);
        std::size_t e = i;
        while (e < t.size() && std::isdigit(static_cast<unsigned char>(t[e]))) ++e;
        if (e == i || (e < t.size() && IdentChar(t[e]))) return false;
        use.offset = std::stoul(t.substr(i, e - i));
        i = e;
        SkipBlank(t, i);
    }
    return i < t.size() && (t[i] == ',' || t[i] == ')');
}

// Moves past the first argument to the start of the second; false when there is none.
bool SkipArgument(const std::string& t, std::size_t& i) {
    int depth = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') {
            if (depth == 0) return false;
            --depth;
        }
        if (c == ';') return false;
        if (c == ',' && depth == 0) {
            ++i;
            return true;
        }
    }
    return false;
}

void FindUses(const std::string& file, const std::string& t, std::vector<Use>& uses) {
    auto scan = [&](const std::string& name, bool second) {
        const std::string call = name + "(";
        for (std::size_t at = t.find(call); at != std::string::npos; at = t.find(call, at + 1)) {
            if (at > 0 && (IdentChar(t[at - 1]) || t[at - 1] == '.' || t[at - 1] == '>')) continue;
            std::size_t i = at + call.size();
            if (second && !SkipArgument(t, i)) continue;
            Use use;
            use.file = file;
            use.line = 1 + static_cast<int>(std::count(t.begin(), t.begin() + static_cast<long>(at), '\n'));
            if (ReadArgument(t, i, use)) uses.push_back(use);
        }
    };
    for (const char* name : kFirstArgument) scan(name, false);
    for (const char* name : kSecondArgument) scan(name, true);
}

class SourceTree {
public:
    explicit SourceTree(const fs::path& src) : src_(src) {
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
            const fs::path& p = e.path();
            if (!e.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
            const std::string rel = fs::relative(p, src).generic_string();
            Source& s = files_[rel];
            s.text = ReadAll(p);
            s.constants = Constants(s.text);
            s.includes = Includes(s.text);
            byName_[p.filename().string()].push_back(rel);
        }
    }
    const std::map<std::string, Source>& Files() const { return files_; }

    // The value of a constant as the using file sees it: its own declaration, its header's, the
    // qualifying class's header, then what the headers included (and theirs) declare.
    bool Resolve(const Use& use, unsigned long& value) const {
        std::vector<std::string> order{use.file};
        const std::string stem = use.file.substr(0, use.file.rfind('.'));
        if (files_.count(stem + ".h")) order.push_back(stem + ".h");
        if (!use.qualifier.empty()) {
            const std::string q = use.qualifier.substr(0, use.qualifier.size() - 2);
            const std::string cls = q.substr(q.rfind(':') == std::string::npos ? 0 : q.rfind(':') + 1);
            auto found = byName_.find(cls + ".h");
            if (found != byName_.end()) order.insert(order.end(), found->second.begin(), found->second.end());
        }
        std::set<std::string> seen;
        for (std::size_t n = 0; n < order.size(); ++n) {
            if (!seen.insert(order[n]).second) continue;
            auto f = files_.find(order[n]);
            if (f == files_.end()) continue;
            auto c = f->second.constants.find(use.name);
            if (c != f->second.constants.end()) {
                value = c->second;
                return true;
            }
            for (const std::string& inc : f->second.includes) order.push_back(inc);
        }
        return false;
    }

private:
    fs::path src_;
    std::map<std::string, Source> files_;
    std::map<std::string, std::vector<std::string>> byName_;
};

struct Scan {
    std::vector<std::string> missing, unresolved;
    std::map<std::string, unsigned long> resolved;  // "file:name" -> value, for the checks below
};

Scan ScanSources(const SourceTree& tree, const ZVLanguageCatalog& catalog) {
    Scan scan;
    for (const auto& [file, source] : tree.Files()) {
        std::vector<Use> uses;
        FindUses(file, source.text, uses);
        for (const Use& use : uses) {
            unsigned long id = 0;
            const std::string where = file + ":" + std::to_string(use.line) + " " + use.qualifier + use.name;
            if (std::isdigit(static_cast<unsigned char>(use.name[0])) != 0) {
                id = std::stoul(use.name);
            } else if (!tree.Resolve(use, id)) {
                scan.unresolved.push_back(where);
                continue;
            } else {
                scan.resolved[file + ":" + use.name] = id;
            }
            id += use.offset;
            if (!catalog.Find(static_cast<unsigned>(id)) && !kNotInCatalog.count(static_cast<unsigned>(id)))
                scan.missing.push_back(where + " -> " + std::to_string(id));
        }
    }
    return scan;
}

std::string Lines(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += s + "\n";
    return out;
}

TEST(ZVCatalogTextIds, EveryTextTheSourcesAskForIsInTheCatalog) {
    ZVLanguageCatalog catalog;
    ASSERT_TRUE(catalog.Load(ZV_TEST_CATALOG).ok());
    const SourceTree tree(fs::path(ZV_SOURCE_ROOT) / "src");
    const Scan scan = ScanSources(tree, catalog);
    // The scan reads the calls it must: a constant from the class's own header, and one taken
    // through a qualified name from another header.
    EXPECT_EQ(scan.resolved.count("modify/ZVChainOffsetCommand.cpp:kSidePrompt"), 1u);
    EXPECT_EQ(scan.resolved.count("xform/ZVXFormCommands.cpp:kBadValue"), 1u);
    EXPECT_TRUE(scan.missing.empty()) << "texts asked for but not in the catalog:\n" << Lines(scan.missing);
    EXPECT_TRUE(scan.unresolved.empty()) << "constants the scan could not find a number for:\n"
                                         << Lines(scan.unresolved);
}

TEST(ZVCatalogTextIds, TheScanReadsEachFormOfCall) {
    const std::string code =
        "constexpr unsigned kOwn = 500, kBase = 600;\n"
        "a = ZVWinApp::LoadString(kOwn);\n"
        "b = Text(kBase + 2);\n"
        "c = ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, 701, {x});\n"
        "d = Other::Label(Qual::kThere);\n"
        "e = editor->Text(kOwn);\n"         // a member call of something else: not a text
        "f = Text(count);\n"                // a variable: cannot be judged
        "g = MyText(kOwn);\n";              // another function
    std::vector<Use> uses;
    FindUses("x.cpp", code, uses);
    std::vector<std::string> got;
    for (const Use& u : uses) got.push_back(u.qualifier + u.name + "+" + std::to_string(u.offset));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"701+0", "Qual::kThere+0", "kBase+2", "kOwn+0"}));
    const std::map<std::string, unsigned long> c = Constants(code + "bool k = kX == 3; int kY = 4.5;");
    EXPECT_EQ(c, (std::map<std::string, unsigned long>{{"kBase", 600}, {"kOwn", 500}}));
}

}  // namespace
