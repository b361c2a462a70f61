#pragma once
// The stored forms of an embedded object's storage that this program reads and writes: the
// public package form ("\001Ole10Native": a file's name, path and bytes), the "\001CompObj"
// stream that names the object's type, and the bitmap presentation stream ("\002OlePres000")
// that other programs draw the object by. Readers check every length against the bytes left and
// answer nothing for damaged data; no reader ever copies a package's file bytes.
#include "base/ZVResult.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZVStorage;
class ZVStream;

class ZVOleObjectData {
public:
    static constexpr const char* kNativeStream = "\001Ole10Native";
    static constexpr const char* kCompObjStream = "\001CompObj";
    static constexpr const char* kPresentationStream = "\002OlePres000";
    static constexpr const char* kOleStream = "\001Ole";
    // Files above this size are refused: the package form counts its bytes in 32 bits.
    static constexpr std::uint64_t kMaxFileBytes = 0xFFFFFFF0ull;
    // Pictures decoded from stored or embedded data are refused above this many pixels.
    static constexpr std::uint64_t kMaxPicturePixels = 64ull * 1024 * 1024;

    // Where the parts of a package lie in its stream.
    struct Package {
        std::string label;       // the file's name as shown
        std::string sourcePath;  // where it came from (informational only, never opened)
        std::size_t dataOffset = 0;
        std::size_t dataSize = 0;
    };
    [[nodiscard]] static std::optional<Package> ReadPackage(const std::vector<std::uint8_t>& stream);
    // The package stream of a file, read in pieces straight into `out`; refused for files that
    // cannot be read or are too big. `label` is the name the package shows, `source` the path it
    // records (the file's own when empty).
    [[nodiscard]] static ZVStatus WritePackage(ZVStream& out, const std::string& filePath, const std::string& label,
                                               const std::string& source = {});
    // The same for bytes already in memory (a pasted picture).
    static void WritePackage(ZVStream& out, const std::vector<std::uint8_t>& bytes, const std::string& label);

    // The object's user type from a "\001CompObj" stream; nothing when damaged or absent.
    [[nodiscard]] static std::optional<std::string> ReadUserType(const std::vector<std::uint8_t>& stream);
    static std::vector<std::uint8_t> CompObj(const std::string& userType, const std::string& progId);

    // The picture of a bitmap presentation stream (a device-independent bitmap); a null image for
    // any other presentation and for damaged data.
    static QImage ReadPresentation(const std::vector<std::uint8_t>& stream);
    // A presentation stream holding `picture` as a 24-bit bitmap, `himetric` its extent.
    static std::vector<std::uint8_t> Presentation(const QImage& picture, int widthHimetric, int heightHimetric);

    // The link stream of an item linked to a file: its absolute path as a file moniker.
    static std::vector<std::uint8_t> LinkStream(const std::string& absolutePath);
    [[nodiscard]] static std::optional<std::string> ReadLinkPath(const std::vector<std::uint8_t>& stream);

    // An image decoded from bytes (QImageReader, with the pixel bound); null when it is none.
    static QImage DecodeImage(const std::uint8_t* data, std::size_t size);
};
