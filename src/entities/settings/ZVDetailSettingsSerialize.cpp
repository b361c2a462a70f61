// The persistent form of the detail settings, and copies and comparisons made through it.
#include "entities/settings/ZVDetailSettings.h"

#include "entities/settings/detail/ZVDetailSettingsFields.h"

void ZVDetailSettings::Serialize(ZVArchive& ar) {
    if (ar.IsStoring()) {
        ZVArchiveFields::Write(ar, *this, Fields::kTable);
    } else {
        ZVArchiveFields::ReadWhole(ar, *this, Fields::kTable);
    }
}

void ZVDetailSettings::Copy(const ZVDetailSettings& other) {
    if (this == &other) return;
    const std::vector<std::uint8_t> image = ZVArchiveFields::Image(other, Fields::kTable);
    ZVArchive in(image);
    ZVArchiveFields::ReadWhole(in, *this, Fields::kTable);
}

bool ZVDetailSettings::operator==(const ZVDetailSettings& other) const {
    return ZVArchiveFields::Image(*this, Fields::kTable) == ZVArchiveFields::Image(other, Fields::kTable);
}
