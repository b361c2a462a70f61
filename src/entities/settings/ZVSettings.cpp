/*
 * Resets and stores one settings record through tuples of member pointers, which fix the fields
 * touched and their stored order. Reset uses the tuple without the detail settings, Serialize the
 * one that ends with them.
 */
#include "entities/settings/ZVSettings.h"

#include "platform/storage/ZVArchiveFields.h"

#include <tuple>

namespace {
using S = ZVSettings;

// The record's own settings in stored order; the detail settings follow them.
constexpr auto kOwnFields = std::tuple{
    &S::colour,         &S::pen,        &S::style,          &S::width,        &S::polylineFill, &S::gridShown,
    &S::gridIncrements, &S::snapActive, &S::snapIncrements, &S::vectorLength, &S::planeSize};
constexpr auto kStoredFields = std::tuple_cat(kOwnFields, std::tuple{&S::detail});
}  // namespace

void ZVSettings::Reset() {
    // The old values swap into this temporary and go with it.
    ZVSettings defaults;
    ZVArchiveFields::Swap(*this, defaults, kOwnFields);
}

void ZVSettings::Serialize(ZVArchive& ar) {
    if (ar.IsStoring()) {
        ZVArchiveFields::Write(ar, *this, kStoredFields);
    } else {
        ZVArchiveFields::ReadWhole(ar, *this, kStoredFields);
    }
}
