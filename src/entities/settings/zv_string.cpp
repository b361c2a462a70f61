#include "entities/settings/zv_string.h"

#include "entities/object/ZVDoctorNode.h"
#include "platform/objstore/g_stream.h"

#include <string_view>

namespace {

bool Bracketed(ZVSSymbolType symbol) {
    return symbol == ZVSSymbol::ArcLength || symbol == ZVSSymbol::Superscript || symbol == ZVSSymbol::Subscript;
}

// The symbol whose code follows a bar at the front of `rest`; 0 when none does.
ZVSSymbolType CodeAtFront(std::string_view rest) {
    if (rest.size() < 4 || rest[0] != '|') return ZVSSymbol::Text;
    return zv_string_entry::StringToSymbol(std::string(rest.substr(1, 3)));
}

std::string_view UpTo(std::string_view rest, std::size_t end) {
    return rest.substr(0, end == std::string_view::npos ? rest.size() : end);
}

}  // namespace

zv_string::zv_string(const char* text) { SetString(text); }

zv_string::zv_string(const std::string& text) { SetString(text.c_str()); }

zv_string& zv_string::operator=(const char* text) {
    SetString(text);
    return *this;
}

zv_string& zv_string::operator=(const std::string& text) {
    SetString(text.c_str());
    return *this;
}

zv_string::operator std::string() const {
    std::string out;
    MakeCString(out);
    return out;
}

void zv_string::MakeCString(std::string& out) const {
    out.clear();
    for (const zv_string_entry& e : entries_) {
        const char* code = zv_string_entry::SymbolToString(e.GetSymbol());
        out += code;
        for (char c : e.Text()) {
            out += c;
            // A bar is doubled so that the parser cannot take it, or what follows it, for a code.
            if (c == '|') out += '|';
        }
        if (Bracketed(e.GetSymbol())) out += code;
    }
}

// Consumes the text one piece at a time; each piece appends one entry (a bracketing code without
// its end appends none). Any text parses: what is no code is text.
int zv_string::SetString(const char* text) {
    entries_.clear();
    if (!text || *text == '\0') return -1;
    std::string_view rest(text);
    while (!rest.empty()) {
        if (const ZVSSymbolType symbol = CodeAtFront(rest); symbol != ZVSSymbol::Text) {
            rest.remove_prefix(4);
            if (Bracketed(symbol)) {
                // A bracketed text ends at the first bar or line feed; a code with no end is
                // dropped and what follows it reads on as text.
                const std::size_t end = rest.find_first_of("|\n");
                if (end == std::string_view::npos) continue;
                AddEntry(symbol, std::string(rest.substr(0, end)).c_str());
                rest.remove_prefix(end);
                if (CodeAtFront(rest) == symbol) rest.remove_prefix(4);  // its closing code
            } else if (zv_string_entry::GetSymbolDraw(symbol) == zv_string_entry::DrawModifier) {
                AddEntry(symbol, "");
            } else {
                const std::string_view piece = UpTo(rest, rest.find('|'));
                AddEntry(symbol, std::string(piece).c_str());
                rest.remove_prefix(piece.size());
            }
        } else if (rest[0] == '|') {
            // A bar that starts no code is a literal bar: "||" or "|XYZ".
            rest.remove_prefix(1);
            if (!rest.empty() && rest[0] == '|') rest.remove_prefix(1);
            const std::string_view piece = UpTo(rest, rest.find('|'));
            AddEntry(ZVSSymbol::Text, ("|" + std::string(piece)).c_str());
            rest.remove_prefix(piece.size());
        } else {
            std::string piece;
            std::size_t i = 0;
            while (i < rest.size()) {
                if (rest[i] == '|') {
                    if (i + 1 < rest.size() && rest[i + 1] == '|') {
                        piece += '|';
                        i += 2;
                        continue;
                    }
                    break;
                }
                piece += rest[i++];
            }
            AddEntry(ZVSSymbol::Text, piece.c_str());
            rest.remove_prefix(i);
        }
    }
    return 0;
}

zv_string& zv_string::operator+=(const zv_string& other) {
    if (&other == this) {
        const g_array<zv_string_entry> copy = entries_;
        entries_.insert(entries_.end(), copy.begin(), copy.end());
    } else {
        entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
    }
    return *this;
}

int zv_string::SetEntries(const g_array<zv_string_entry>& entries) {
    entries_ = entries;
    return 0;
}

int zv_string::GetEntry(unsigned index, zv_string_entry& entry) const {
    if (index >= entries_.size()) return -1;
    entry = entries_[index];
    return 0;
}

const zv_string_entry& zv_string::GetEntry(unsigned index) const {
    // Callers ask for "the last entry" of strings that may be empty after a damaged read; they get
    // a plain empty entry rather than a read outside the array.
    static const zv_string_entry kEmpty;
    if (entries_.empty()) return kEmpty;
    return index < entries_.size() ? entries_[index] : entries_.back();
}

int zv_string::SetEntry(unsigned index, const zv_string_entry& entry) {
    if (index >= entries_.size()) entries_.resize(static_cast<std::size_t>(index) + 1);
    entries_[index] = entry;
    return 0;
}

int zv_string::InsertEntry(unsigned index, const zv_string_entry& entry) {
    if (index > entries_.size()) return -1;
    entries_.insert(entries_.begin() + index, entry);
    return 0;
}

int zv_string::InsertEntry(unsigned index, ZVSSymbolType symbol, const char* text) {
    return InsertEntry(index, zv_string_entry(symbol, text));
}

int zv_string::DeleteEntry(unsigned index) {
    if (index >= entries_.size()) return -1;
    entries_.erase(entries_.begin() + index);
    return 0;
}

void zv_string::AddEntry(const zv_string_entry& entry) { entries_.push_back(entry); }

void zv_string::AddEntry(ZVSSymbolType symbol, const char* text) { entries_.emplace_back(symbol, text); }

ZVSSymbolType zv_string::GetSymbol(unsigned index) const {
    return index < entries_.size() ? entries_[index].GetSymbol() : ZVSSymbolType{ZVSSymbol::Text};
}

void zv_string::SetSymbol(unsigned index, ZVSSymbolType symbol) {
    if (index < entries_.size()) entries_[index].SetSymbol(symbol);
}

const char* zv_string::GetText(unsigned index) const {
    return index < entries_.size() ? entries_[index].GetText() : nullptr;
}

void zv_string::SetText(unsigned index, const char* text) {
    if (index < entries_.size()) entries_[index].SetText(text);
}

const char* zv_string::GetSymbolInclude(unsigned index) const {
    return index < entries_.size() ? entries_[index].GetSymbolInclude() : "";
}

double zv_string::GetSymbolWidth(unsigned index) const {
    return index < entries_.size() ? entries_[index].GetSymbolWidth() : 0.0;
}

zv_string_entry::DrawType zv_string::GetSymbolDraw(unsigned index) const {
    return index < entries_.size() ? entries_[index].GetSymbolDraw() : zv_string_entry::DrawNothing;
}

void zv_string::GetAllText(std::string& out) const {
    out.clear();
    for (const zv_string_entry& e : entries_) out += e.Text();
}

void zv_string::stream(g_stream& s) {
    if (s.is_writing()) {
        entries_.stream(s);
        return;
    }
    // Read into scratch: a refused record leaves the string as it was.
    g_array<zv_string_entry> read;
    read.stream(s);
    if (s.ok()) entries_ = std::move(read);
}

int zv_string::AddToTree(ZVDoctorNode* node, int parentItem) const {
    if (!node) return 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const int item = node->InsertItem("Item " + std::to_string(i), parentItem);
        entries_[i].AddToTree(node, item);
    }
    return 0;
}
