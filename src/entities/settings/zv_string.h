#pragma once
// The text model of every drafting text (notes, labels, dimension values, prefixes and suffixes,
// balloon texts, the detail settings): an ordered list of entries, each a symbol type and a text.
// It has a plain text form in which each symbol is a bar and a three-letter code ("|DIA25"), and
// parses back from it. Laying the string out and drawing it belong to the font manager.
// A plain value streamed inside its holder; the holder backs itself up before a change.
#include "entities/settings/zv_string_entry.h"
#include "platform/objstore/g_array.h"

#include <string>

class g_stream;
class ZVDoctorNode;

class zv_string {
public:
    zv_string() = default;
    zv_string(const char* text);         // parses, as SetString
    zv_string(const std::string& text);  // parses, as SetString
    explicit zv_string(const g_array<zv_string_entry>& entries) : entries_(entries) {}
    zv_string(const zv_string&) = default;
    zv_string& operator=(const zv_string&) = default;
    zv_string& operator=(const char* text);         // parses
    zv_string& operator=(const std::string& text);  // parses
    bool operator==(const zv_string& o) const { return entries_ == o.entries_; }

    // The text form.
    operator std::string() const;
    void MakeCString(std::string& out) const;  // replaces the content of `out`

    // Replaces the entries with those the text form gives; 0, or -1 for an empty (or null) text,
    // which leaves the string empty. Never fails otherwise: what is no code reads as text.
    int SetString(const char* text);

    zv_string& operator+=(const zv_string& other);  // appends the other's entries

    int GetNumEntries() const { return static_cast<int>(entries_.size()); }
    const g_array<zv_string_entry>& GetEntries() const { return entries_; }
    int SetEntries(const g_array<zv_string_entry>& entries);  // 0

    int GetEntry(unsigned index, zv_string_entry& entry) const;  // -1 when index >= count
    // An index at or past the end gives the last entry; an empty string gives a plain empty entry.
    const zv_string_entry& GetEntry(unsigned index) const;
    // Grows the string with plain empty entries up to index + 1 first when needed; 0.
    int SetEntry(unsigned index, const zv_string_entry& entry);
    // Inserts before index (index == count appends); -1 when index > count.
    int InsertEntry(unsigned index, const zv_string_entry& entry);
    int InsertEntry(unsigned index, ZVSSymbolType symbol, const char* text);
    int DeleteEntry(unsigned index);  // -1 when index >= count
    void AddEntry(const zv_string_entry& entry);
    void AddEntry(ZVSSymbolType symbol, const char* text);  // a null text is an empty text
    void ClearEntries() { entries_.clear(); }

    // Out of range: symbol 0, text null, include "", width 0.0, draw type 0; the setters do nothing.
    ZVSSymbolType GetSymbol(unsigned index) const;
    void SetSymbol(unsigned index, ZVSSymbolType symbol);
    const char* GetText(unsigned index) const;
    void SetText(unsigned index, const char* text);
    const char* GetSymbolInclude(unsigned index) const;
    double GetSymbolWidth(unsigned index) const;
    zv_string_entry::DrawType GetSymbolDraw(unsigned index) const;

    // The entries' texts joined, without codes: what a reader sees of the text.
    void GetAllText(std::string& out) const;

    // A 32-bit count, then each entry. Reading checks the count against the bytes left.
    void stream(g_stream& s);
    // One row "Item %d" per entry under `parentItem`; returns 0.
    int AddToTree(ZVDoctorNode* node, int parentItem) const;

private:
    g_array<zv_string_entry> entries_;
};
