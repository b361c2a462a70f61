#pragma once
// The record by which a persistent class is known to the store: library tag, class name, short
// stream tag, base type and layout version. Short tags reach files, so they never change; a class
// whose layout changes raises its version and converts older data in its conversion hooks.
// A stored class states its tag (g_type_tag) and gets its type from zv_stored (zv_stored.h).
//
// A program reads only the types registered in it. Registration is explicit: each library lists
// its types in one function (ZVRegisterObjStoreTypes, ZVRegisterCoreTypes, ZVRegisterEntityTypes),
// which calls the one of the library below it, and every program calls the function of the
// highest library it links before it opens a store. Nothing registers itself on static
// initialisation: the registration functions name every class, so no type goes missing from a
// program whose own code never names it. Writing a type the program never registered stops it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class GAtom;

// What a stored class is called in files. Every field reaches the type table of every file.
struct g_type_tag {
    const char* library;       // "G" for the store's own types, "ZV" for the program's
    const char* className;
    const char* shortTag;      // unique within its library
    std::uint16_t version;     // raised whenever the stored layout changes
    bool isPrivate = false;    // see g_type::is_private
    bool isTransient = false;  // see g_type::is_transient
};

class g_type {
public:
    // `base` may be null only for the root type. Constant: a type exists before any code runs.
    constexpr g_type(const g_type_tag& tag, const g_type* base)
        : library_(tag.library), className_(tag.className), shortTag_(tag.shortTag), base_(base),
          version_(tag.version), private_(tag.isPrivate), transient_(tag.isTransient) {}
    virtual ~g_type() = default;
    g_type(const g_type&) = delete;
    g_type& operator=(const g_type&) = delete;

    // A default instance for the reader; null for abstract types.
    virtual std::unique_ptr<GAtom> construct() const = 0;

    std::string library() const { return library_; }
    std::string class_name() const { return className_; }
    std::string short_tag() const { return shortTag_; }
    const g_type* base() const { return base_; }
    std::uint16_t version() const { return version_; }
    // Private types (tree nodes) are never written as records of their own: their container
    // writes the elements and rebuilds the nodes when reading.
    bool is_private() const { return private_; }
    // Transient types live only inside one operation and are never written: the writer leaves
    // their atoms out and writes a pointer to one as null. Records of them that a file holds all
    // the same are read (to keep the stream in step) and dropped with everything they own; a
    // pointer to one reads as null.
    bool is_transient() const { return transient_; }

    bool is_a(const g_type& other) const;
    bool is_a(std::string_view className) const;  // by class name, anywhere up the base chain

    // Adds the type and its bases to the registry of this program; registering a type again does
    // nothing. A second type with the same library and short tag is a programming error.
    static void register_type(const g_type& type);
    // The registered type, or null: the reader knows no other types.
    static const g_type* find(std::string_view library, std::string_view shortTag);
    // Every registered type, by library and short tag.
    static std::vector<const g_type*> registered();

private:
    const char* library_;
    const char* className_;
    const char* shortTag_;
    const g_type* base_;
    std::uint16_t version_;
    bool private_;
    bool transient_;
};

// The type of a class T: its reader's default instance is T's default constructor.
template <typename T>
class g_type_of : public g_type {
public:
    using g_type::g_type;
    std::unique_ptr<GAtom> construct() const override {
        if constexpr (std::is_abstract_v<T>) return nullptr;
        else return std::make_unique<T>();
    }
};

// Registers the types of the stored classes T... (and their bases): the body of a library's
// registration function.
template <typename... T>
void g_register_types() {
    (g_type::register_type(T::Type), ...);
}
