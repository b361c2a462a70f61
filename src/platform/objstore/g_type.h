#pragma once
// The record by which a persistent class is known to the store: library tag, class name, short
// stream tag, base type and layout version. Short tags reach files, so they never change; a class
// whose layout changes raises its version and converts older data in its conversion hooks.
// Every concrete class registers one static instance of a nested `GType` (see GAtom.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class GAtom;

class g_type {
public:
    // `base` may be null only for the root type. The type adds itself to the registry; a second
    // type with the same library and short tag is a programming error.
    g_type(const char* library, const char* className, const char* shortTag, const g_type* base,
           std::uint16_t version, bool isPrivate = false);
    virtual ~g_type();
    g_type(const g_type&) = delete;
    g_type& operator=(const g_type&) = delete;

    // A default instance for the reader; null for abstract types.
    virtual std::unique_ptr<GAtom> construct() const = 0;

    const std::string& library() const { return library_; }
    const std::string& class_name() const { return className_; }
    const std::string& short_tag() const { return shortTag_; }
    const g_type* base() const { return base_; }
    std::uint16_t version() const { return version_; }
    // Private types (tree nodes) are never written as records of their own: their container
    // writes the elements and rebuilds the nodes when reading.
    bool is_private() const { return private_; }

    bool is_a(const g_type& other) const;
    bool is_a(std::string_view className) const;  // by class name, anywhere up the base chain

    static const g_type* find(std::string_view library, std::string_view shortTag);

private:
    std::string library_;
    std::string className_;
    std::string shortTag_;
    const g_type* base_;
    std::uint16_t version_;
    bool private_;
};

// The usual GType body of a default-constructible class T.
template <typename T>
class g_type_of : public g_type {
public:
    using g_type::g_type;
    std::unique_ptr<GAtom> construct() const override { return std::make_unique<T>(); }
};
