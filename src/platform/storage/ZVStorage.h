#pragma once
// One storage of a compound file: named sub-storages and streams, kept in memory. Changes stay
// here until the owning ZVCompoundFile is saved, which is what makes every change transacted:
// nothing reaches the user's file before a complete, successful save.
// Element names are compared case-blind (ASCII letters), as compound files do; they are never
// used as file-system paths.
#include "base/ZVResult.h"
#include "platform/storage/ZVStream.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ZVStorage {
public:
    struct Entry {
        std::string name;
        bool isStorage = false;
        uint64_t size = 0;  // stream bytes; 0 for storages
    };
    using ClassId = std::array<uint8_t, 16>;

    // Names of at most 31 UTF-16 code units without '/', '\\', ':' or '!', and not empty.
    static bool IsValidName(std::string_view name);
    static bool SameName(std::string_view a, std::string_view b);

    std::vector<Entry> Children() const;  // in insertion order
    bool Contains(std::string_view name) const;

    // Null when there is no element of that name or it is of the other kind.
    std::shared_ptr<ZVStorage> FindStorage(std::string_view name) const;
    std::shared_ptr<ZVStream> FindStream(std::string_view name) const;

    // The sub-storage of that name; created when missing and `create` is set.
    [[nodiscard]] ZVResult<std::shared_ptr<ZVStorage>> OpenStorage(std::string_view name, bool create);
    // A new empty stream; an existing stream of that name is replaced (files open on the old one
    // keep the old bytes). Refused when a storage has the name.
    [[nodiscard]] ZVResult<std::shared_ptr<ZVStream>> CreateStream(std::string_view name);
    // Adds a stream or storage built elsewhere (the reader, copies); refused when the name is taken.
    [[nodiscard]] ZVStatus AddStream(std::string_view name, std::shared_ptr<ZVStream> stream);
    [[nodiscard]] ZVStatus AddStorage(std::string_view name, std::shared_ptr<ZVStorage> storage);

    [[nodiscard]] ZVStatus Remove(std::string_view name);
    [[nodiscard]] ZVStatus Rename(std::string_view oldName, std::string_view newName);

    // True when some stream below this storage is open for writing (its name in `where`).
    bool HasOpenWriter(std::string* where = nullptr) const;

    const ClassId& GetClassId() const { return classId_; }
    void SetClassId(const ClassId& id) { classId_ = id; }

private:
    struct Node {
        std::string name;
        std::shared_ptr<ZVStorage> storage;  // exactly one of the two is set
        std::shared_ptr<ZVStream> stream;
    };
    const Node* Find(std::string_view name) const;
    Node* Find(std::string_view name);

    std::vector<Node> children_;
    ClassId classId_{};
};
