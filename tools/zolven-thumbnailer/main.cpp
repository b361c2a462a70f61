// The desktop's thumbnailer of design files: writes the preview picture stored in a design file as
// a PNG. Usage: kUsage below.
#include "base/ZVBeforeExit.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "tools/common/ZVToolCommandLine.h"

#include <QImage>
#include <QImageWriter>

#include <cstdio>
#include <string>

namespace {

// Runs in one pass: check the arguments, load the stored bitmap, shrink it if asked, write it. A
// failing step ends main at once, so nothing is written to the output path before a picture has
// been loaded. A failed load or write is reported on standard error and gives exit status 1.
constexpr const char* kUsage =
    "usage: zolven-thumbnailer [--size N] DESIGNFILE PNGFILE\n"
    "  Writes the preview picture stored in a Zolven design file as a PNG picture.\n"
    "  --size N   scale the picture to fit N x N pixels (it is never enlarged)\n";

}  // namespace

int main(int argc, char** argv) {
    const ZVBeforeExit::Guard stopWorkers;  // the hidden-line workers stop before the exit
    ZVToolCommandLine line("zolven-thumbnailer", kUsage);
    if (!line.Parse(argc, argv, 1, {{"--size", 1, "-s"}})) return line.Finish();
    if (line.Words().size() != 2) return line.Wrong("give one design file and one picture file");
    // 0 stands for "no limit"; the range check below keeps a given size at 1 or more, so the two
    // can't be confused.
    int size = 0;
    if (line.Has("--size")) {
        const std::string text = line.Value("--size");
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        // "12px" stops at the p and is refused. A number too big for long comes back as LONG_MAX
        // or LONG_MIN, which the range also refuses, so the cast to int loses nothing.
        if (text.empty() || *end != '\0' || n < 1 || n > 4096)
            return line.Wrong("--size takes a number from 1 to 4096");
        size = static_cast<int>(n);
    }
    const std::string& input = line.Words()[0];
    const std::string& output = line.Words()[1];

    auto picture = ZVDesignFileDoc::LoadBitmapFromDesignFile(input);
    if (!picture.ok()) {
        std::fprintf(stderr, "zolven-thumbnailer: %s\n", picture.error().message.c_str());
        return 1;
    }
    QImage image = *picture;
    // With 256, an 800 x 400 picture becomes 256 x 128. Without this test, scaled() would enlarge
    // a 200 x 100 one.
    if (size > 0 && (image.width() > size || image.height() > size))
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImageWriter writer(QString::fromStdString(output), "png");
    if (!writer.write(image)) {
        std::fprintf(stderr, "zolven-thumbnailer: \"%s\" could not be written: %s\n", output.c_str(),
                     writer.errorString().toUtf8().constData());
        return 1;
    }
    return 0;
}
