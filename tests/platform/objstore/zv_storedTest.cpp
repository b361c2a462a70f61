// A stored class states its tag and fields; zv_stored gives it the rest, and a program reads and
// writes only the types it registered.
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/zv_stored.h"

#include <gtest/gtest.h>

namespace {

class Shape : public zv_stored<Shape, GAtom> {
public:
    // Library, class name, short tag and version. Lookup goes by library and short tag, so that
    // pair must be unique among registered types.
    static constexpr g_type_tag kStoredAs{"T", "Shape", "TSHP", 1};
    Shape() = default;
    explicit Shape(int size) : size(size) {}
    // The same expression serves writing and reading. Circle and Square inherit it, so size is the
    // one field stored for them too.
    void stream(g_stream& s) override { s << size; }
    std::int32_t size = 0;
};

class Circle : public zv_stored<Circle, Shape> {
public:
    static constexpr g_type_tag kStoredAs{"T", "Circle", "TCIR", 3};
    using zv_stored::zv_stored;
    // The count goes up by one per copy construction, so a copy of a fresh Circle has 1, while an
    // object rebuilt from its stream would have 0.
    Circle(const Circle& other) : zv_stored(other), copies(other.copies + 1) {}
    int copies = 0;  // not stored: tells a constructor copy from an image copy
};

class Square : public zv_stored<Square, Shape> {
public:
    static constexpr g_type_tag kStoredAs{"T", "Square", "TSQR", 1};
};

// Not copyable: its copy is the store's image copy, still a Handle.
class Handle : public zv_stored<Handle, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"T", "Handle", "THDL", 1};
    Handle() = default;
    // With no copy constructor to call, copy() has to go through stream, so only what stream
    // covers, here id, is carried over.
    Handle(const Handle&) = delete;
    void stream(g_stream& s) override { s << id; }
    std::int32_t id = 0;
};

class Abstract : public zv_stored<Abstract, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"T", "Abstract", "TABS", 1};
    // The pure virtual function means no instance can be made, so the type exists but its
    // construct() returns null.
    virtual void Draw() = 0;
};

// Shares Shape's library and short tag.
class Impostor : public zv_stored<Impostor, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"T", "Impostor", "TSHP", 1};
};

// Never registered.
class Unlisted : public zv_stored<Unlisted, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"T", "Unlisted", "TUNL", 1};
};

}  // namespace

TEST(zv_stored, TheTypeComesFromTheTagAndTheBaseClass) {
    EXPECT_EQ(Circle::Type.class_name(), "Circle");
    EXPECT_EQ(Circle::Type.short_tag(), "TCIR");
    EXPECT_EQ(Circle::Type.version(), 3);
    // The base type follows from the second template argument, here Shape, and not from anything
    // in the tag.
    EXPECT_EQ(Circle::Type.base(), &Shape::Type);
    EXPECT_EQ(Shape::Type.base(), &GAtom::Type);
    Circle c(2);
    EXPECT_EQ(&c.type(), &Circle::Type);
    EXPECT_EQ(c.size, 2);  // the base's constructors are the class's
    EXPECT_EQ(Abstract::Type.construct(), nullptr);
    auto made = Circle::Type.construct();
    EXPECT_EQ(&made->type(), &Circle::Type);
}

TEST(zv_stored, DowncastFollowsTheTypeChain) {
    Circle circle;
    Square square;
    GAtom* atom = &circle;
    const GAtom* constAtom = &square;
    EXPECT_EQ(Circle::downcast(atom), &circle);
    // A downcast succeeds for the atom's own class and for its bases: a Circle passes as a Shape
    // but not as a Square. Null gives null.
    EXPECT_EQ(Shape::downcast(atom), &circle);
    EXPECT_EQ(Square::downcast(atom), nullptr);
    EXPECT_EQ(Square::downcast(constAtom), &square);
    EXPECT_EQ(Circle::downcast(constAtom), nullptr);
    EXPECT_EQ(Shape::downcast(static_cast<GAtom*>(nullptr)), nullptr);
}

TEST(zv_stored, CopyMakesTheDerivedClassByItsCopyConstructorOrByItsImage) {
    ZVStore store;
    Circle* circle = store.create<Circle>(5);
    std::unique_ptr<GAtom> copy = circle->copy();
    ASSERT_EQ(&copy->type(), &Circle::Type);
    EXPECT_EQ(static_cast<Circle&>(*copy).size, 5);
    EXPECT_EQ(static_cast<Circle&>(*copy).copies, 1);
    // The copy belongs to no store; the unique_ptr alone owns it.
    EXPECT_EQ(copy->molecule(), nullptr);

    Handle* handle = store.create<Handle>();
    handle->id = 7;
    copy = handle->copy();
    ASSERT_EQ(&copy->type(), &Handle::Type);
    EXPECT_EQ(static_cast<Handle&>(*copy).id, 7);
}

TEST(g_type, RegisteringATypeRegistersItsBasesAndAgainChangesNothing) {
    // Holds only while nothing earlier in this process has registered Circle. The death test
    // below, which googletest runs first because of its suite name, registers Shape alone and so
    // does not disturb this.
    EXPECT_EQ(g_type::find("T", "TCIR"), nullptr);
    g_register_types<Circle>();
    EXPECT_EQ(g_type::find("T", "TCIR"), &Circle::Type);
    EXPECT_EQ(g_type::find("T", "TSHP"), &Shape::Type);
    EXPECT_EQ(g_type::find("G", "ATOM"), &GAtom::Type);
    // Shape and Circle are already known and keep their entries; Square is the one new type.
    g_register_types<Shape, Circle, Square>();
    EXPECT_EQ(g_type::find("T", "TCIR"), &Circle::Type);
    EXPECT_EQ(g_type::find("T", "TSQR"), &Square::Type);
    EXPECT_EQ(g_type::find("T", "TUNL"), nullptr);

    ZVStore source;
    source.create<Circle>(4);
    ZVStore target;
    auto read = target.read(source.write(g_encoding::binary));
    ASSERT_TRUE(read.ok()) << read.error().message;
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(static_cast<Circle*>(read->front())->size, 4);
}

TEST(g_typeDeathTest, ATypeThatSharesATagOrWasNeverRegisteredStopsTheProgram) {
    // Shape has to be registered first, or Impostor would find its tag free and there would be no
    // clash.
    g_register_types<Shape>();
    // The statement runs in a child process, so the failed registration leaves this process's
    // types as they were.
    EXPECT_DEATH(g_register_types<Impostor>(), "share one library and short tag");
    ZVStore store;
    // Creating an unregistered type is allowed; it is writing the store that stops the program.
    store.create<Unlisted>();
    // Written, it could not be read back by this program.
    EXPECT_DEATH((void)store.write(g_encoding::binary), "not registered");
}
