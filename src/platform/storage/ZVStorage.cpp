/*
 * Keeps a tree of named elements in memory, each node holding either a shared sub-storage or a
 * shared stream. Lookups go through Find, a linear search that ignores ASCII case, and the methods
 * that add or rename check it first so that no two siblings share a name. Because nodes hold
 * shared pointers, whoever obtained an element keeps it alive after it is removed or replaced
 * here.
 */
#include "platform/storage/ZVStorage.h"

#include "platform/storage/ZVStorageError.h"

namespace {

char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// UTF-16 code units of a UTF-8 text: four-byte sequences need a surrogate pair.
size_t Utf16Length(std::string_view s) {
    size_t units = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) units += (c >= 0xF0) ? 2 : 1;
    }
    return units;
}

ZVError NameError(std::string_view name) {
    return {zvstg::kInvalidName, "\"" + std::string(name) + "\" is not a valid storage element name"};
}

}  // namespace

bool ZVStorage::IsValidName(std::string_view name) {
    if (name.empty() || Utf16Length(name) > 31) return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '!' || c == '\0') return false;
    }
    return true;
}

// Folding changes only ASCII letters and never the byte length, so differing sizes settle the
// answer at once. Other characters must match byte for byte: "É" and "é" are different names.
bool ZVStorage::SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// The pointer leads into the vector of children, so it holds only until an element is added or
// removed.
const ZVStorage::Node* ZVStorage::Find(std::string_view name) const {
    for (const Node& n : children_) {
        if (SameName(n.name, name)) return &n;
    }
    return nullptr;
}

ZVStorage::Node* ZVStorage::Find(std::string_view name) {
    return const_cast<Node*>(static_cast<const ZVStorage*>(this)->Find(name));
}

std::vector<ZVStorage::Entry> ZVStorage::Children() const {
    std::vector<Entry> out;
    out.reserve(children_.size());
    for (const Node& n : children_) {
        out.push_back({n.name, n.storage != nullptr, n.stream ? n.stream->bytes.size() : 0});
    }
    return out;
}

bool ZVStorage::Contains(std::string_view name) const {
    return Find(name) != nullptr;
}

std::shared_ptr<ZVStorage> ZVStorage::FindStorage(std::string_view name) const {
    const Node* n = Find(name);
    // A stream's node has a null storage pointer, so the wrong kind and a missing name give the
    // same answer. FindStream works alike.
    return n ? n->storage : nullptr;
}

std::shared_ptr<ZVStream> ZVStorage::FindStream(std::string_view name) const {
    const Node* n = Find(name);
    return n ? n->stream : nullptr;
}

// The name is validated only when an element is about to be created; a lookup that misses without
// `create` reports not found even for a malformed name. An existing storage keeps the spelling it
// was stored with.
ZVResult<std::shared_ptr<ZVStorage>> ZVStorage::OpenStorage(std::string_view name, bool create) {
    if (const Node* n = Find(name)) {
        if (n->storage) return n->storage;
        return ZVError{zvstg::kAccessDenied, "\"" + std::string(name) + "\" is a stream, not a storage"};
    }
    if (!create) return ZVError{zvstg::kFileNotFound, "no storage \"" + std::string(name) + "\""};
    if (!IsValidName(name)) return NameError(name);
    children_.push_back({std::string(name), std::make_shared<ZVStorage>(), nullptr});
    return children_.back().storage;
}

ZVResult<std::shared_ptr<ZVStream>> ZVStorage::CreateStream(std::string_view name) {
    auto fresh = std::make_shared<ZVStream>();
    if (Node* n = Find(name)) {
        if (n->storage) {
            return ZVError{zvstg::kAccessDenied, "\"" + std::string(name) + "\" is a storage, not a stream"};
        }
        // Only the pointer changes, so the element keeps its place and spelling. Open readers or
        // writers are not checked here; ZVStreamFile::CreateStream does that before calling.
        n->stream = fresh;
        return fresh;
    }
    if (!IsValidName(name)) return NameError(name);
    children_.push_back({std::string(name), nullptr, fresh});
    return fresh;
}

// `stream` must not be null, or the node would hold neither kind. Unlike CreateStream, a taken
// name is refused here whichever kind holds it.
ZVStatus ZVStorage::AddStream(std::string_view name, std::shared_ptr<ZVStream> stream) {
    if (!IsValidName(name)) return NameError(name);
    if (Find(name)) return ZVError{zvstg::kFileAlreadyExists, "\"" + std::string(name) + "\" exists twice"};
    children_.push_back({std::string(name), nullptr, std::move(stream)});
    return {};
}

// The storage is shared, not copied, so later changes through the caller's pointer show up here.
// It must not contain this storage, or the recursion in HasOpenWriter would not end.
ZVStatus ZVStorage::AddStorage(std::string_view name, std::shared_ptr<ZVStorage> storage) {
    if (!IsValidName(name)) return NameError(name);
    if (Find(name)) return ZVError{zvstg::kFileAlreadyExists, "\"" + std::string(name) + "\" exists twice"};
    children_.push_back({std::string(name), std::move(storage), nullptr});
    return {};
}

ZVStatus ZVStorage::Remove(std::string_view name) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (SameName(it->name, name)) {
            // Erasing invalidates the iterator, hence the immediate return; unique names mean
            // there is no second match to look for.
            children_.erase(it);
            return {};
        }
    }
    return ZVError{zvstg::kFileNotFound, "no element \"" + std::string(name) + "\""};
}

ZVStatus ZVStorage::Rename(std::string_view oldName, std::string_view newName) {
    Node* n = Find(oldName);
    if (!n) return ZVError{zvstg::kFileNotFound, "no element \"" + std::string(oldName) + "\""};
    if (!IsValidName(newName)) return NameError(newName);
    const Node* other = Find(newName);
    // Finding the element itself is allowed, so a change of case alone, such as "Data" to "DATA",
    // goes through.
    if (other && other != n) {
        return ZVError{zvstg::kFileAlreadyExists, "\"" + std::string(newName) + "\" already exists"};
    }
    n->name = std::string(newName);
    return {};
}

// Searches depth first and stops at the first writer; readers do not count. The path grows from
// the inside out as the calls return: "s", then "B/s", then "A/B/s". `where` is left untouched
// when nothing is found.
bool ZVStorage::HasOpenWriter(std::string* where) const {
    for (const Node& n : children_) {
        if (n.stream && n.stream->writers > 0) {
            if (where) *where = n.name;
            return true;
        }
        if (n.storage && n.storage->HasOpenWriter(where)) {
            if (where) *where = n.name + "/" + *where;
            return true;
        }
    }
    return false;
}
