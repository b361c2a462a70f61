// The persistent form of the detail settings, and copies and comparisons made through it.
#include "entities/settings/ZVDetailSettings.h"

#include "entities/settings/detail/ZVDetailSettingsFields.h"

#include <cmath>
#include <type_traits>

void ZVDetailSettings::Serialize(ZVArchive& ar) {
    if (ar.IsStoring()) {
        ZVArchiveFields::Write(ar, *this, Fields::kTable);
    } else {
        ZVArchiveFields::ReadWhole(ar, *this, Fields::kTable);
        (void)DropUnusableReals();
    }
}

// The mixed marker is let through before the limits are tested, so it passes whatever its size.
// NaN and the infinities fail isfinite.
bool ZVDetailSettings::UsableReal(double v) {
    return v == kRealMixed || (std::isfinite(v) && std::fabs(v) <= kLargestReal);
}

// Puts the default back in place of each unusable real and tells whether there was one. Serialize
// runs it after loading.
bool ZVDetailSettings::DropUnusableReals() {
    static const ZVDetailSettings defaults;
    bool dropped = false;
    ZVArchiveFields::ForEach(Fields::kTable, [&](const auto& row) {
        using T = std::remove_cvref_t<decltype(this->*row.member)>;
        // Fields of other types pass through the walk without a check.
        if constexpr (std::is_same_v<T, double>) {
            if (!UsableReal(this->*row.member)) {
                this->*row.member = defaults.*row.member;
                dropped = true;
            }
        }
    });
    return dropped;
}

void ZVDetailSettings::Copy(const ZVDetailSettings& other) {
    // Copying onto itself would only rebuild the same fields, so it stops here.
    if (this == &other) return;
    const std::vector<std::uint8_t> image = ZVArchiveFields::Image(other, Fields::kTable);
    ZVArchive in(image);
    ZVArchiveFields::ReadWhole(in, *this, Fields::kTable);
}

// Compares the stored images, so only what kTable lists can make two records differ.
bool ZVDetailSettings::operator==(const ZVDetailSettings& other) const {
    return ZVArchiveFields::Image(*this, Fields::kTable) == ZVArchiveFields::Image(other, Fields::kTable);
}
