#include "app/ole/ZVOleObjectData.h"

#include "base/ZVResultCode.h"
#include "platform/storage/ZVStream.h"
#include "services/ZVRegularFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kFormatMarker = 0xFFFFFFFF;
constexpr std::uint32_t kDibFormat = 8;     // CF_DIB
constexpr std::uint32_t kBitmapFormat = 2;  // CF_BITMAP, stored as a DIB in presentations
constexpr std::uint32_t kContentAspect = 1;
constexpr std::array<std::uint8_t, 16> kFileMonikerClsid = {0x03, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
constexpr std::size_t kReadChunk = std::size_t{1} << 20;

// Little-endian reading over bytes with every length checked against what is left.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    std::size_t left() const { return size_ - pos_; }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Int(4)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Int(2)); }
    void Skip(std::size_t n) {
        if (!ok_ || n > left()) ok_ = false;
        else pos_ += n;
    }
    // A string ended by a zero byte (the zero read and dropped).
    std::string CString() {
        if (!ok_) return {};
        const std::uint8_t* end = static_cast<const std::uint8_t*>(std::memchr(data_ + pos_, 0, left()));
        if (!end) {
            ok_ = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(data_ + pos_), reinterpret_cast<const char*>(end));
        pos_ = static_cast<std::size_t>(end - data_) + 1;
        return s;
    }
    // A 32-bit length (counting the zero) and the string.
    std::string LengthString() {
        const std::uint32_t n = U32();
        if (!ok_ || n == 0) return {};
        if (n > left()) {
            ok_ = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        if (!s.empty() && s.back() == '\0') s.pop_back();
        return s;
    }

private:
    std::uint64_t Int(int bytes) {
        if (!ok_ || left() < static_cast<std::size_t>(bytes)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t{data_[pos_ + i]} << (8 * i);
        pos_ += static_cast<std::size_t>(bytes);
        return v;
    }
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutCString(std::vector<std::uint8_t>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}
void PutLengthString(std::vector<std::uint8_t>& out, const std::string& s) {
    if (s.empty()) {
        PutU32(out, 0);
        return;
    }
    PutU32(out, static_cast<std::uint32_t>(s.size() + 1));
    PutCString(out, s);
}

// Names inside packages are written in the 8-bit form the format has; characters outside it
// become '_' so that a reader never sees a broken multi-byte sequence.
std::string Ansi(const std::string& s) {
    std::string out;
    for (unsigned char c : s) out.push_back(c < 0x80 && c != 0 ? static_cast<char>(c) : '_');
    return out;
}

// The package header up to its data size; `total` the whole stream's size after its own count.
std::vector<std::uint8_t> PackageHead(const std::string& label, const std::string& path, std::uint32_t dataSize) {
    std::vector<std::uint8_t> head;
    PutU32(head, 0);  // the count of what follows, set below
    PutU16(head, 2);
    PutCString(head, Ansi(label));
    PutCString(head, Ansi(path));
    PutU16(head, 0);
    PutU16(head, 3);
    PutLengthString(head, Ansi(path));
    PutU32(head, dataSize);
    const std::uint64_t total = head.size() - 4 + std::uint64_t{dataSize};
    for (int i = 0; i < 4; ++i) head[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(total >> (8 * i));
    return head;
}

}  // namespace

std::optional<ZVOleObjectData::Package> ZVOleObjectData::ReadPackage(const std::vector<std::uint8_t>& stream) {
    Reader r(stream.data(), stream.size());
    const std::uint32_t total = r.U32();
    if (!r.ok() || total > r.left()) return std::nullopt;
    Reader p(stream.data() + 4, total);
    Package out;
    (void)p.U16();
    out.label = p.CString();
    out.sourcePath = p.CString();
    (void)p.U16();
    const std::uint16_t kind = p.U16();
    if (!p.ok() || kind != 3) return std::nullopt;  // only embedded files; command lines are never kept
    (void)p.LengthString();                        // the sender's temporary path: of no use here
    const std::uint32_t size = p.U32();
    if (!p.ok() || size > p.left()) return std::nullopt;
    out.dataOffset = 4 + p.pos();
    out.dataSize = size;
    return out;
}

ZVStatus ZVOleObjectData::WritePackage(ZVStream& out, const std::string& filePath, const std::string& label,
                                       const std::string& source) {
    // A dropped or chosen name, or an edited copy: checked as every data file is, so that a FIFO
    // or a device never blocks the embedding or feeds it without end.
    auto opened = ZVRegularFile::Open(filePath);
    if (!opened.ok())
        return ZVError{kZVInvalid, "\"" + filePath + "\" cannot be read: " + opened.error().message};
    const int fd = *opened;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return ZVError{kZVInvalid, "\"" + filePath + "\" cannot be read"};
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > kMaxFileBytes) return ZVError{kZVInvalid, "\"" + filePath + "\" is too big to be embedded"};
    std::vector<std::uint8_t> bytes =
        PackageHead(label, source.empty() ? filePath : source, static_cast<std::uint32_t>(size));
    const std::size_t head = bytes.size();
    bytes.resize(head + static_cast<std::size_t>(size));
    // Straight into the stream's own buffer, a piece at a time: no second copy of the file.
    std::size_t at = head;
    while (at < bytes.size()) {
        const std::size_t n = std::min(kReadChunk, bytes.size() - at);
        const ssize_t got = ::read(fd, bytes.data() + at, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return ZVError{kZVInvalid, "\"" + filePath + "\" changed or failed while it was read"};
        at += static_cast<std::size_t>(got);
    }
    // Unicode forms of the names follow the data in newer packages; readers do without them.
    out.bytes = std::move(bytes);
    return {};
}

void ZVOleObjectData::WritePackage(ZVStream& out, const std::vector<std::uint8_t>& bytes, const std::string& label) {
    std::vector<std::uint8_t> all = PackageHead(label, label, static_cast<std::uint32_t>(bytes.size()));
    all.insert(all.end(), bytes.begin(), bytes.end());
    out.bytes = std::move(all);
}

std::optional<std::string> ZVOleObjectData::ReadUserType(const std::vector<std::uint8_t>& stream) {
    Reader r(stream.data(), stream.size());
    r.Skip(28);  // the header: reserved words, version and class id
    std::string type = r.LengthString();
    if (!r.ok()) return std::nullopt;
    return type;
}

std::vector<std::uint8_t> ZVOleObjectData::CompObj(const std::string& userType, const std::string& progId) {
    std::vector<std::uint8_t> out;
    PutU32(out, 0xFFFE0001);
    PutU32(out, 0x00000A03);
    PutU32(out, 0xFFFFFFFF);
    out.insert(out.end(), 16, 0);  // no class id of its own: the storage carries it
    PutLengthString(out, userType);
    PutU32(out, 0);  // no clipboard format
    PutLengthString(out, progId);
    PutU32(out, 0x71B239F4);  // the Unicode forms, empty
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    return out;
}

QImage ZVOleObjectData::ReadPresentation(const std::vector<std::uint8_t>& stream) {
    Reader r(stream.data(), stream.size());
    const std::uint32_t marker = r.U32();
    if (!r.ok() || (marker != kFormatMarker && marker != 0xFFFFFFFE)) return {};
    const std::uint32_t format = r.U32();
    if (format != kDibFormat && format != kBitmapFormat) return {};
    const std::uint32_t device = r.U32();
    if (!r.ok() || device < 4) return {};
    r.Skip(device - 4);
    r.Skip(4 * 6);  // aspect, lindex, advise flags, reserved, width and height
    const std::uint32_t size = r.U32();
    if (!r.ok() || size > r.left() || size < 40) return {};
    const std::uint8_t* dib = stream.data() + r.pos();
    // A DIB is a bitmap file without its 14-byte file header; the header's pixel offset follows
    // from the info header and the colour table.
    Reader info(dib, size);
    const std::uint32_t headerSize = info.U32();
    info.Skip(10);
    const std::uint16_t bits = info.U16();
    const std::uint32_t compression = info.U32();
    info.Skip(12);
    const std::uint32_t used = info.U32();
    if (!info.ok() || headerSize < 40 || headerSize > size) return {};
    std::uint64_t colours = used != 0 ? used : bits <= 8 ? (std::uint64_t{1} << bits) : 0;
    if (compression == 3 && headerSize == 40) colours += 3;  // bit-field masks
    const std::uint64_t offset = 14 + std::uint64_t{headerSize} + colours * 4;
    if (offset > 14 + std::uint64_t{size}) return {};
    QByteArray file;
    file.reserve(static_cast<qsizetype>(14 + size));
    const std::uint32_t fileSize = 14 + size;
    file.append("BM", 2);
    for (std::uint32_t v : {fileSize, 0u, static_cast<std::uint32_t>(offset)})
        for (int i = 0; i < 4; ++i) file.append(static_cast<char>(v >> (8 * i)));
    file.append(reinterpret_cast<const char*>(dib), static_cast<qsizetype>(size));
    return DecodeImage(reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size()));
}

std::vector<std::uint8_t> ZVOleObjectData::Presentation(const QImage& picture, int widthHimetric, int heightHimetric) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    const std::uint32_t row = static_cast<std::uint32_t>((w * 3 + 3) & ~3);
    std::vector<std::uint8_t> dib;
    PutU32(dib, 40);
    PutU32(dib, static_cast<std::uint32_t>(w));
    PutU32(dib, static_cast<std::uint32_t>(h));  // bottom-up
    PutU16(dib, 1);
    PutU16(dib, 24);
    PutU32(dib, 0);
    PutU32(dib, row * static_cast<std::uint32_t>(h));
    PutU32(dib, 2835);
    PutU32(dib, 2835);
    PutU32(dib, 0);
    PutU32(dib, 0);
    for (int y = h - 1; y >= 0; --y) {
        const uchar* line = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            dib.push_back(line[x * 3 + 2]);
            dib.push_back(line[x * 3 + 1]);
            dib.push_back(line[x * 3]);
        }
        dib.insert(dib.end(), row - static_cast<std::uint32_t>(w * 3), 0);
    }
    std::vector<std::uint8_t> out;
    PutU32(out, kFormatMarker);
    PutU32(out, kDibFormat);
    PutU32(out, 4);  // no target device
    PutU32(out, kContentAspect);
    PutU32(out, 0xFFFFFFFF);  // lindex
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, static_cast<std::uint32_t>(widthHimetric));
    PutU32(out, static_cast<std::uint32_t>(heightHimetric));
    PutU32(out, static_cast<std::uint32_t>(dib.size()));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

std::vector<std::uint8_t> ZVOleObjectData::LinkStream(const std::string& absolutePath) {
    std::vector<std::uint8_t> moniker(kFileMonikerClsid.begin(), kFileMonikerClsid.end());
    PutU16(moniker, 0);  // no ".." steps: the path is absolute
    PutLengthString(moniker, Ansi(absolutePath));
    PutU16(moniker, 0xFFFF);
    PutU16(moniker, 0xDEAD);
    moniker.insert(moniker.end(), 16, 0);
    PutU32(moniker, 0);  // no Unicode form
    std::vector<std::uint8_t> out;
    PutU32(out, 0x02000001);
    PutU32(out, 1);  // linked
    PutU32(out, 1);  // updated always
    PutU32(out, 0);
    PutU32(out, 0);  // no reserved moniker
    PutU32(out, 0);  // no relative moniker
    PutU32(out, static_cast<std::uint32_t>(moniker.size()));
    out.insert(out.end(), moniker.begin(), moniker.end());
    PutU32(out, 0xFFFFFFFF);
    out.insert(out.end(), 16, 0);
    PutU32(out, 0);  // no display name
    for (int i = 0; i < 4; ++i) PutU32(out, 0);
    return out;
}

std::optional<std::string> ZVOleObjectData::ReadLinkPath(const std::vector<std::uint8_t>& stream) {
    Reader r(stream.data(), stream.size());
    r.Skip(4);
    const std::uint32_t flags = r.U32();
    r.Skip(8);
    for (int i = 0; i < 2; ++i) {  // the reserved and the relative moniker
        const std::uint32_t n = r.U32();
        r.Skip(n);
    }
    const std::uint32_t n = r.U32();
    if (!r.ok() || !(flags & 1) || n < 16 + 2 || n > r.left()) return std::nullopt;
    Reader m(stream.data() + r.pos(), n);
    if (!std::equal(kFileMonikerClsid.begin(), kFileMonikerClsid.end(), stream.data() + r.pos())) return std::nullopt;
    m.Skip(16 + 2);
    std::string path = m.LengthString();
    if (!m.ok() || path.empty()) return std::nullopt;
    return path;
}

QImage ZVOleObjectData::DecodeImage(const std::uint8_t* data, std::size_t size) {
    if (!data || size == 0) return {};
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    // Claimed sizes are checked before anything is allocated: a few bytes can claim gigapixels.
    const QSize claimed = reader.size();
    if (claimed.isValid() && static_cast<std::uint64_t>(claimed.width()) * static_cast<std::uint64_t>(claimed.height()) >
                                 kMaxPicturePixels)
        return {};
    reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024)));
    QImage image = reader.read();
    if (image.isNull()) return {};
    return image.convertToFormat(QImage::Format_RGB32);
}
