// libFuzzer target for the TIFF reader. Whatever the bytes, the image information and both pixel
// reads answer one of the reader's result codes, and nothing is written past the image the file
// describes: the buffer is that size exactly, so the address checks catch any write beyond it.
// Built only with clang (see scripts/fuzz-tiff.sh); ZV_FUZZ_SEEDS=<folder> writes seed files
// there at start-up (an RGB file of three strips, a grey one, a big-endian one).
#include "display/HUtilityImage.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Seed(const char* folder, const char* name, const HUtilityImage::Bytes& bytes) {
    std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteSeeds(const char* folder) {
    HUtilityImage::Bytes rgb, grey;
    HUtilityImage::WriteRGBTIFFHeader(rgb, 3, 3, 9);
    for (int i = 0; i < 27; ++i) rgb.push_back(static_cast<unsigned char>(i));
    Seed(folder, "rgb.tif", rgb);
    HUtilityImage::WriteGrayTIFFHeader(grey, 4, 3, 8);
    for (int i = 0; i < 12; ++i) grey.push_back(static_cast<unsigned char>(i));
    Seed(folder, "grey.tif", grey);
    const unsigned char mm[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 6,         //
                                1,   0,   0, 3,  0, 0, 0, 1, 0, 2, 0, 0,   // width 2
                                1,   1,   0, 3,  0, 0, 0, 1, 0, 1, 0, 0,   // height 1
                                1,   6,   0, 3,  0, 0, 0, 1, 0, 1, 0, 0,   // grey
                                1,   17,  0, 4,  0, 0, 0, 1, 0, 0, 0, 86,  // strip at 86
                                1,   21,  0, 3,  0, 0, 0, 1, 0, 1, 0, 0,   // one sample
                                1,   23,  0, 4,  0, 0, 0, 1, 0, 0, 0, 2,   // two bytes
                                0,   0,   0, 0,  9, 9};
    Seed(folder, "mm.tif", HUtilityImage::Bytes(mm, mm + sizeof mm));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("ZV_FUZZ_SEEDS")) WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<unsigned char> bytes(data, data + size);
    auto open = [&] { return fmemopen(bytes.data(), bytes.size(), "rb"); };
    auto valid = [](int code) { return code == 1 || code == 0 || code == -2 || code == -4; };
    HUtilityImage reader;
    int width = 0, height = 0, photometric = 0;
    FILE* f = open();
    if (!f) return 0;
    const int info = reader.GetTIFFImageInfo(f, &width, &height, &photometric);
    std::fclose(f);
    if (!valid(info)) std::abort();
    // Small images only: the buffer is allocated at the size the file claims.
    if (info != 1 || static_cast<long long>(width) * height > (1 << 20)) return 0;
    for (int samples : {1, 3}) {
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * samples);
        f = open();
        if (!f) return 0;
        const int r = samples == 1 ? reader.ReadGrayTIFFImage(f, pixels.data(), pixels.size())
                                   : reader.ReadRGBTIFFImage(f, pixels.data(), pixels.size());
        std::fclose(f);
        if (!valid(r)) std::abort();
    }
    return 0;
}
