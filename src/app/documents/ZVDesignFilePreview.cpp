// Reading the preview picture stored in a design file's summary information.
#include "app/documents/ZVDesignFileDoc.h"

#include "base/ZVResultCode.h"
#include "platform/storage/ZVDocProperties.h"
#include "platform/storage/ZVStorageError.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int32_t kMaxSide = 4096;  // far above any preview; bounds what a damaged header asks for

// Assembles a little-endian value byte by byte, so the host's byte order and alignment do not
// matter: 28 00 00 00 in hex gives 40. Nothing is checked here; at + 3 must lie inside b.
uint32_t U32(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, std::size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

}  // namespace

ZVResult<QImage> ZVDesignFileDoc::ImageFromDib(const std::vector<uint8_t>& dib, const std::string& what) {
    auto damaged = [&](const std::string& why) {
        return ZVError{zvstg::kDataError, "the preview of " + what + " " + why};
    };
    // The 40 bytes guaranteed here cover the fixed-offset reads below, the last of which ends at
    // byte 35.
    if (dib.size() < 40) return damaged("is too short to hold a bitmap header");
    const uint32_t headerSize = U32(dib, 0);
    const int32_t width = static_cast<int32_t>(U32(dib, 4));
    const int32_t height = static_cast<int32_t>(U32(dib, 8));
    const uint16_t bits = U16(dib, 14);
    const uint32_t compression = U32(dib, 16);
    const uint32_t coloursUsed = U32(dib, 32);
    if (headerSize < 40 || headerSize > dib.size()) return damaged("has a damaged bitmap header");
    // These bounds also keep std::abs below away from the one int32_t value it cannot negate.
    if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide)
        return damaged("has an impossible size");
    if ((bits != 24 && bits != 32) || compression != 0)
        return damaged("is a kind of bitmap that is not read (" + std::to_string(bits) +
                       " bits, compression " + std::to_string(compression) + ")");
    if (coloursUsed > 256) return damaged("has a damaged colour table");
    const std::size_t rows = static_cast<std::size_t>(std::abs(height));
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes and get a
    // stride of 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits / 8 + 3) / 4 * 4;
    const std::size_t start = headerSize + coloursUsed * 4;
    // The start test comes first so that the unsigned subtraction cannot wrap, and dividing avoids
    // multiplying sizes taken from the header. With a stride of 16 and 2 rows, 31 bytes of pixels
    // give 1 and are refused.
    if (start > dib.size() || (dib.size() - start) / stride < rows) return damaged("is cut short");
    QImage image(width, static_cast<int>(rows), QImage::Format_RGB32);
    const std::size_t step = bits / 8;
    for (std::size_t r = 0; r < rows; ++r) {
        // Positive heights store the bottom row first.
        const std::size_t y = height > 0 ? rows - 1 - r : r;
        const uint8_t* p = dib.data() + start + r * stride;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        // Pixels are stored blue, green, red; at 32 bits the fourth byte is stepped over, and qRgb
        // makes the result opaque.
        for (int x = 0; x < width; ++x, p += step) line[x] = qRgb(p[2], p[1], p[0]);
    }
    return image;
}

ZVResult<QImage> ZVDesignFileDoc::LoadBitmapFromDesignFile(const std::string& path) {
    auto file = ZVCompoundFile::Open(path, false);
    if (!file.ok()) {
        if (file.error().code == zvstg::kInvalidHeader)
            return ZVError{zvstg::kInvalidHeader, "\"" + path + "\" is not a design file"};
        return file.error();
    }
    auto dib = ZVDocProperties::ReadThumbnail(&(*file)->Root());
    if (!dib.ok())
        return ZVError{dib.error().code,
                       "the summary information of \"" + path + "\" is damaged: " + dib.error().message};
    // The outer result says whether the summary could be read, the optional inside it whether a
    // picture is there; both have to be tested before the double dereference below.
    if (!dib->has_value()) return ZVError{zvstg::kFileNotFound, "\"" + path + "\" holds no preview picture"};
    return ImageFromDib(**dib, "\"" + path + "\"");
}
