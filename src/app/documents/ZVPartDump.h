#pragma once
// Plain-text views of a design file for people and for comparisons: the element tree of a
// compound file, a part's record, and its model (levels, then every entity by ID with its level,
// attributes, matrix and points). Two parts whose model texts are equal have the same IDs,
// levels, attributes and matrices.
#include <string>

class ZVPartDoc;
class ZVStorage;
struct ZVPartRecord;

class ZVPartDump {
public:
    // One line per element, indented by depth: "name/" for storages, "name  <bytes>" for streams.
    static std::string Tree(const ZVStorage& storage);
    static std::string Record(const ZVPartRecord& record);
    static std::string Model(const ZVPartDoc& part);
    // True when both parts' object stores write the same object stream.
    static bool SameStore(const ZVPartDoc& a, const ZVPartDoc& b);
};
