// ZVGReadPicture: a picture file as RGB bytes.
#include "platform/graphics/picture/ZVGPictureReader.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cstring>

bool ZVGReadPicture(const std::string& path, ZVGPicture& picture, std::string& error,
                    std::uint64_t maxPixels) {
    picture = {};
    error.clear();
    const QString name = QString::fromStdString(path);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString().toStdString();
        return false;
    }
    QImageReader reader(&file);
    // A header of a few bytes can claim gigapixels: the claimed size is checked before decoding,
    // and the allocation limit stops a decoder that claims nothing in advance.
    const QSize claimed = reader.size();
    if (claimed.isValid() &&
        static_cast<std::uint64_t>(claimed.width()) * static_cast<std::uint64_t>(claimed.height()) >
            maxPixels) {
        error = "the picture is larger than allowed";
        return false;
    }
    const std::uint64_t limitMb = std::max<std::uint64_t>(1, maxPixels * 4 / (1024 * 1024));
    reader.setAllocationLimit(static_cast<int>(std::min<std::uint64_t>(limitMb, 1u << 30)));
    QImage image = reader.read();
    if (image.isNull()) {
        error = reader.errorString().toStdString();
        return false;
    }
    if (static_cast<std::uint64_t>(image.width()) * static_cast<std::uint64_t>(image.height()) > maxPixels) {
        error = "the picture is larger than allowed";
        return false;
    }
    image = image.convertToFormat(QImage::Format_RGB888);
    if (image.isNull()) {
        error = "the picture cannot be converted";
        return false;
    }
    const int w = image.width(), h = image.height();
    const std::size_t row = static_cast<std::size_t>(w) * 3;
    picture.rgb.resize(row * static_cast<std::size_t>(h));
    // The image's rows are padded to four bytes: copy each row's pixels only.
    for (int y = 0; y < h; ++y)
        std::memcpy(picture.rgb.data() + row * static_cast<std::size_t>(y), image.constScanLine(y), row);
    picture.width = w;
    picture.height = h;
    return true;
}
