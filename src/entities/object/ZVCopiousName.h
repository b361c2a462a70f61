#pragma once
// The part's table of copious type names: each name that a producer of copious data registers
// gets a 16-bit code (1..0xFFFE), kept in ascending code order; freed codes are given out again.
// Stored with the database record: the count, then each entry's name and code.
#include "platform/objstore/g_stream.h"
#include "platform/objstore/g_sub_atom.h"

#include <cstdint>
#include <string>
#include <vector>

struct zv_copious_name {
    std::string name;
    std::uint16_t code = 0;
    void stream(g_stream& s) { s << name << code; }
};

class zv_copious_name_table : public g_sub_atom {
public:
    std::vector<zv_copious_name>& entries() { return entries_; }
    const std::vector<zv_copious_name>& entries() const { return entries_; }
    void stream(g_stream& s) {
        auto count = static_cast<std::uint32_t>(entries_.size());
        s << count;
        if (s.is_reading()) {
            // Each entry needs at least a name length and a code.
            if (!s.ok() || !s.holds(std::uint64_t{count} * 2)) {
                s.fail("the copious type-name table has an impossible count");
                return;
            }
            entries_.assign(count, zv_copious_name{});
        }
        for (auto& e : entries_) e.stream(s);
    }

private:
    std::vector<zv_copious_name> entries_;
};
