// The display layer's readers of files named by parts and settings (fonts by their paths, images,
// mapped stroke fonts): a FIFO or a device under the name is refused at once and never waited on.
#include "display/HUtilityImage.h"
#include "platform/graphics/ZVGFontOutline.h"
#include "platform/storage/CMemMapFile.h"

#include "tests/support/ZVFifoGuard.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ZVDataFileReaders, AFifoOrADeviceUnderAFontOrImageNameIsRefusedAtOnce) {
    ZVScratchFolder dir;
    ZVFifoGuard fifo(dir / "named.ttf");
    ASSERT_TRUE(fifo.Made());
    for (const std::string& path : {fifo.Path(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ZVGFontOutlines::ResolveFont(path), "") << "a font named by its path";
        ZVGFontMetrics metrics;
        EXPECT_FALSE(ZVGFontOutlines::Metrics(path, metrics));
        HUtilityImage images;
        int width = 0, height = 0, photometric = 0;
        EXPECT_EQ(images.GetImageInfo(path.c_str(), &width, &height, &photometric), 0);
        unsigned char pixels[16] = {};
        EXPECT_EQ(images.ReadImage(path.c_str(), pixels, sizeof pixels), 0);
        CMemMapFile mapped;
        EXPECT_FALSE(mapped.Open(path));
    }
    EXPECT_FALSE(fifo.Released()) << "a reader waited on the FIFO";
}

}  // namespace
