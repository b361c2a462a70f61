#pragma once
// The program's named attributes on one body value and its faces and edges ("ZVAttr", "ZVAttrMod",
// "ZVDontOverrideAttr", "ZVNOPHL", "ZVS", "ZVSMOOTH" ...), keyed by the body's face and edge keys
// (ZVModellerBodyKeys; the body itself is key 0 of its own kind). Each attribute carries the four
// actions that say what becomes of it when its face or edge is split or merged, when the body is
// transformed and when it is copied. Text attributes are stored with the solid; whole-number ones are
// in-memory links ("ZVLIVEREF", "ZVLIVEENT") that are never stored.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/bodies/ZVModellerHistory.h"
#include "modeller/ZVModellerOutcome.h"

// The modeller actions of an attribute: split 1 loses the value on the pieces, 2 gives every piece a
// copy; merge 1 keeps the survivor's own value; transform 1 keeps it; copy 2 gives the copy one.
struct ZVModellerAttribActions {
    std::uint8_t split = 2, merge = 1, transform = 1, copy = 2;
    bool operator==(const ZVModellerAttribActions&) const = default;
};

class ZVModellerAttribTable {
public:
    enum class Owner : std::uint8_t { kBody = 0, kFace = 1, kEdge = 2 };

    using Actions = ZVModellerAttribActions;
    // The actions of the body form of "ZVAttr".
    static constexpr Actions kBodyActions{1, 1, 1, 2};

    using Value = std::variant<std::string, std::int64_t>;
    struct Attribute {
        Value value;
        Actions actions;
        bool operator==(const Attribute&) const = default;
    };
    struct Place {
        Owner owner = Owner::kBody;
        int key = 0;
        auto operator<=>(const Place&) const = default;
    };

    // Sets or replaces an attribute; keys below 0 (or a body key other than 0) are refused (false).
    bool Set(Place place, std::string_view name, Value value, Actions actions = {});
    // The attribute of that name; null when there is none.
    const Attribute* Find(Place place, std::string_view name) const;
    const std::string* FindString(Place place, std::string_view name) const;
    bool Remove(Place place, std::string_view name);
    // Removes the attribute of that name from every place (the "ZVS" bindings before a save).
    int RemoveEverywhere(std::string_view name);

    bool IsEmpty() const { return places_.empty(); }
    // How many attributes the table holds.
    std::size_t Count() const;
    // Every place with attributes, in key order, and its attributes by name.
    const std::map<Place, std::map<std::string, Attribute, std::less<>>>& Places() const { return places_; }

    // The table for the new body of `history`: an attribute on a face or edge with one image moves there;
    // on one with several images, split 2 copies it to every one and split 1 loses it; on one with none it
    // is dropped. Where two old faces or edges have one image (a merge), the one whose largest image it is
    // keeps its own value, the lower key first. Body attributes stay. Keys beyond the new body's are
    // dropped.
    ZVModellerAttribTable Rebind(const ZVModellerHistory& history, const ZVModellerShape& newBody) const;
    // The table of a copy of the body: attributes whose copy action is 2; the weak links stay behind.
    ZVModellerAttribTable CopyForCopy() const;

    // The stored form (little-endian, text attributes only).
    std::string Write() const;
    // Reads the stored form of a table of `body`. kBadStream (with what is wrong) for a count or length past
    // the end, an unknown owner, or a key the body does not have; nothing is read then.
    [[nodiscard]] static ZVModellerResult<ZVModellerAttribTable> Read(std::string_view bytes,
                                                                      const ZVModellerShape& body);

    bool operator==(const ZVModellerAttribTable&) const = default;

private:
    std::map<Place, std::map<std::string, Attribute, std::less<>>> places_;
};
