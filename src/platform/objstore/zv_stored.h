#pragma once
// The base every stored class derives through, so that the class states what it is stored as and
// its fields and nothing else:
//     class ZVPoint : public zv_stored<ZVPoint, ZVEntity> {
//     public:
//         static constexpr g_type_tag kStoredAs{"ZV", "ZVPoint", "PT", 1};
//         ZVPoint(ZVBase* parent, ...) : zv_stored(parent, ...) {}  // the base's constructors
//         void stream(g_stream& s) override;  // ZVEntity::stream first, then the fields in order
//     };
// It gives the class its type `Type` (base type Base::Type, constant-initialised), `type()`, the
// checked `downcast` and `copy()`; the class's library registration function lists it (g_type.h).
// Derived's default constructor is the reader's instance (g_type_of).
#include "platform/objstore/GAtom.h"
#include "platform/objstore/g_type.h"

#include <memory>
#include <type_traits>

template <typename Derived, typename Base>
class zv_stored : public Base {
public:
    using Base::Base;

    static constinit inline const g_type_of<Derived> Type{Derived::kStoredAs, &Base::Type};

    // The atom as Derived when its type is Derived's or derives from it; null otherwise (and for null).
    static Derived* downcast(GAtom* atom) {
        return atom && atom->type().is_a(Type) ? static_cast<Derived*>(atom) : nullptr;
    }
    static const Derived* downcast(const GAtom* atom) {
        return atom && atom->type().is_a(Type) ? static_cast<const Derived*>(atom) : nullptr;
    }

    const g_type& type() const override { return Type; }

    // A new atom outside any store, made by Derived's copy constructor. A class without one keeps
    // its base's copy(), which must then make the right type itself (the containers' empty clone).
    std::unique_ptr<GAtom> copy() const override {
        if constexpr (std::is_copy_constructible_v<Derived>) {
            return std::make_unique<Derived>(static_cast<const Derived&>(*this));
        } else {
            static_assert(!std::is_copy_constructible_v<Base>,
                          "the base would copy itself, not the derived class: give it a copy constructor or copy()");
            return Base::copy();
        }
    }
};
