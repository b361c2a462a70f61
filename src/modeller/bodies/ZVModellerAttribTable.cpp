/*
 * Keeps values in a two-level map, by place and then by name, and derives new tables from it when
 * a body is rebuilt or copied. A place exists only while it has at least one attribute; IsEmpty
 * and the comparison of tables rely on this. Write and Read mirror each other field by field, so a
 * change to one needs the same change in the other. Read also needs the body, whose face and edge
 * counts bound the keys.
 */
#include "modeller/bodies/ZVModellerAttribTable.h"

#include <limits>

namespace {

ZVSubShapeKind KindOf(ZVModellerAttribTable::Owner owner) {
    return owner == ZVModellerAttribTable::Owner::kFace ? ZVSubShapeKind::kFace : ZVSubShapeKind::kEdge;
}

// The body has the one key 0, while face and edge keys count from 1, so key 0 on a face is
// refused.
bool ValidPlace(const ZVModellerAttribTable::Place& place) {
    switch (place.owner) {
        case ZVModellerAttribTable::Owner::kBody:
            return place.key == 0;
        case ZVModellerAttribTable::Owner::kFace:
        case ZVModellerAttribTable::Owner::kEdge:
            return place.key >= 1;
    }
    return false;
}

// Lowest byte first, whatever the machine's own order: 300 goes out as 2C 01 00 00 in hexadecimal.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads the stored form front to back; every read checks that the bytes are there.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool U8(std::uint8_t& v) {
        // The reader's position never passes the end, so this unsigned difference cannot wrap.
        // Comparing a sum of position and length instead could overflow on a damaged length.
        if (bytes_.size() - pos_ < 1) return false;
        v = static_cast<std::uint8_t>(bytes_[pos_++]);
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (bytes_.size() - pos_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t{static_cast<std::uint8_t>(bytes_[pos_ + i])} << (8 * i);
        pos_ += 4;
        return true;
    }
    bool Text(std::string& v) {
        std::uint32_t length = 0;
        // The length is checked against the bytes that remain before anything is copied, so a
        // damaged length costs no allocation. An empty text is accepted here; Read refuses empty
        // names itself.
        if (!U32(length) || bytes_.size() - pos_ < length) return false;
        v.assign(bytes_.substr(pos_, length));
        pos_ += length;
        return true;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

bool ZVModellerAttribTable::Set(Place place, std::string_view name, Value value, Actions actions) {
    if (!ValidPlace(place) || name.empty()) return false;
    // Value and actions are replaced together, and a whole number may take the place of a text.
    places_[place].insert_or_assign(std::string(name), Attribute{std::move(value), actions});
    return true;
}

const ZVModellerAttribTable::Attribute* ZVModellerAttribTable::Find(Place place,
                                                                    std::string_view name) const {
    const auto at = places_.find(place);
    if (at == places_.end()) return nullptr;
    const auto it = at->second.find(name);
    // The pointer leads into the table. It stays good while other attributes come and go, but not
    // after this one is removed.
    return it == at->second.end() ? nullptr : &it->second;
}

const std::string* ZVModellerAttribTable::FindString(Place place, std::string_view name) const {
    const Attribute* attribute = Find(place, name);
    return attribute ? std::get_if<std::string>(&attribute->value) : nullptr;
}

bool ZVModellerAttribTable::Remove(Place place, std::string_view name) {
    const auto at = places_.find(place);
    if (at == places_.end()) return false;
    const auto it = at->second.find(name);
    if (it == at->second.end()) return false;
    at->second.erase(it);
    // The place goes with its last attribute, since an emptied place would make the table look
    // filled to IsEmpty and unequal to one that never had it.
    if (at->second.empty()) places_.erase(at);
    return true;
}

int ZVModellerAttribTable::RemoveEverywhere(std::string_view name) {
    int removed = 0;
    for (auto at = places_.begin(); at != places_.end();) {
        if (const auto it = at->second.find(name); it != at->second.end()) {
            at->second.erase(it);
            ++removed;
        }
        at = at->second.empty() ? places_.erase(at) : std::next(at);
    }
    return removed;
}

std::size_t ZVModellerAttribTable::Count() const {
    std::size_t count = 0;
    for (const auto& [place, attributes] : places_) count += attributes.size();
    return count;
}

ZVModellerAttribTable ZVModellerAttribTable::Rebind(const ZVModellerHistory& history,
                                                    const ZVModellerShape& newBody) const {
    ZVModellerAttribTable rebound;
    // Two passes: first every attribute onto the largest image of its face or edge (where two meet, the
    // lower old key has come first and keeps its value), then split copies onto the other images, which
    // never replace a value that an image had of its own.
    for (int pass = 0; pass < 2; ++pass) {
        // Say face 3 has the images 7 and 8, face 5 has the image 8, and both carry the same name
        // with split 2. The first pass puts the value of 3 on 7 and that of 5 on 8. The second
        // offers the value of 3 to 8, where try_emplace leaves the value of 5 standing.
        for (const auto& [place, attributes] : places_) {
            if (place.owner == Owner::kBody) {
                if (pass == 0) rebound.places_[place] = attributes;
                continue;
            }
            const ZVSubShapeKind kind = KindOf(place.owner);
            const std::vector<int>& images = history.Images(kind, place.key);
            const int newCount = ZVModellerBodyKeys::Count(newBody, kind);
            for (const auto& [name, attribute] : attributes) {
                // The test runs in both passes, so such an attribute does not stay on the first
                // image either.
                if (images.size() > 1 && attribute.actions.split != 2) continue;  // lost in the split
                // The first pass visits index 0, or nothing when there are no images; the second
                // starts at index 1 and so has nothing to do for a single image.
                for (std::size_t i = pass == 0 ? 0 : 1;
                     i < (pass == 0 ? std::min<std::size_t>(1, images.size()) : images.size()); ++i) {
                    if (images[i] < 1 || images[i] > newCount) continue;
                    auto& target = rebound.places_[Place{place.owner, images[i]}];
                    target.try_emplace(name, attribute);
                }
            }
        }
    }
    return rebound;
}

// Places are taken over unchanged, so the result fits a body that numbers its faces and edges as
// this one does.
ZVModellerAttribTable ZVModellerAttribTable::CopyForCopy() const {
    ZVModellerAttribTable copy;
    for (const auto& [place, attributes] : places_)
        for (const auto& [name, attribute] : attributes)
            if (attribute.actions.copy == 2 && std::holds_alternative<std::string>(attribute.value))
                copy.places_[place].emplace(name, attribute);
    return copy;
}

std::string ZVModellerAttribTable::Write() const {
    std::string out;
    // The count must match the records that follow, so this loop passes over the same values
    // without text as the writing loop does.
    std::uint32_t count = 0;
    for (const auto& [place, attributes] : places_)
        for (const auto& [name, attribute] : attributes)
            if (std::holds_alternative<std::string>(attribute.value)) ++count;
    PutU32(out, count);
    for (const auto& [place, attributes] : places_)
        for (const auto& [name, attribute] : attributes) {
            const std::string* text = std::get_if<std::string>(&attribute.value);
            if (text == nullptr) continue;
            out.push_back(static_cast<char>(place.owner));
            PutU32(out, static_cast<std::uint32_t>(place.key));
            for (std::uint8_t action : {attribute.actions.split, attribute.actions.merge,
                                        attribute.actions.transform, attribute.actions.copy})
                out.push_back(static_cast<char>(action));
            PutU32(out, static_cast<std::uint32_t>(name.size()));
            out += name;
            PutU32(out, static_cast<std::uint32_t>(text->size()));
            out += *text;
        }
    return out;
}

ZVModellerResult<ZVModellerAttribTable> ZVModellerAttribTable::Read(std::string_view bytes,
                                                                    const ZVModellerShape& body) {
    const auto bad = [](std::string what) {
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kBadStream, "api_restore_entity_list_file",
                                         "the solid's attribute table " + std::move(what));
    };
    Reader in(bytes);
    std::uint32_t count = 0;
    if (!in.U32(count)) return bad("has no count");
    // Each attribute takes at least 17 bytes: a count beyond what the bytes can hold is damage.
    if (count > bytes.size() / 17) return bad("counts more attributes than it holds");
    ZVModellerAttribTable table;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t owner = 0;
        std::uint32_t key = 0;
        Actions actions;
        std::string name;
        std::string value;
        if (!in.U8(owner) || !in.U32(key) || !in.U8(actions.split) || !in.U8(actions.merge) ||
            !in.U8(actions.transform) || !in.U8(actions.copy) || !in.Text(name) || !in.Text(value))
            return bad("ends inside an attribute");
        if (owner > 2) return bad("names an unknown owner");
        // A key too large for an int becomes -1, which ValidPlace refuses for each owner, instead
        // of being changed by the cast into some other key.
        const Place place{
            static_cast<Owner>(owner),
            key > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ? -1 : static_cast<int>(key)};
        if (!ValidPlace(place) || name.empty()) return bad("names no face or edge");
        // ValidPlace has set the lower bound and this sets the upper: a body with 6 faces takes
        // the face keys 1 to 6.
        if (place.owner != Owner::kBody && place.key > ZVModellerBodyKeys::Count(body, KindOf(place.owner)))
            return bad("names a face or edge the body does not have");
        // When a place and name come twice, the later record wins.
        table.places_[place].insert_or_assign(std::move(name), Attribute{std::move(value), actions});
    }
    if (!in.AtEnd()) return bad("has bytes after its last attribute");
    return table;
}
