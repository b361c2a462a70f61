#pragma once
// Reads a picture file (any format Qt's image plug-ins know) for use as a texture: read-only,
// with a limit on the pixels it may claim before anything is allocated, and always converted to
// three bytes a pixel (red, green, blue), rows from the top, whatever the file's depth.
#include <cstdint>
#include <string>
#include <vector>

struct ZVGPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes
};

// The most pixels a picture may have: 64 mega-pixels (256 MB while the reader decodes it).
inline constexpr std::uint64_t kZVGMaxPicturePixels = 64ull * 1024 * 1024;

// The picture of the file, or false with `error` saying why (missing, not a picture, truncated,
// larger than maxPixels); `picture` is then 0 x 0 without pixels. The path is UTF-8.
[[nodiscard]] bool ZVGReadPicture(const std::string& path, ZVGPicture& picture, std::string& error,
                                  std::uint64_t maxPixels = kZVGMaxPicturePixels);
