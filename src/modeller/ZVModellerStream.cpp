/*
 * Stores one body with its attribute table and unit scale as a block of bytes, and restores it.
 * The block is the magic, a version number and three sections, each led by its length: header,
 * kernel shape, attributes. Write gathers the kernel's output in memory before it frames the
 * sections. Read checks the whole framing and the header first, then lets the kernel parse its
 * section, and reads the attributes last because they are matched to the restored body.
 */
#include "modeller/ZVModellerStream.h"

#include <BinTools.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>
#include <streambuf>
#include <sstream>

#include "modeller/ZVBinaryFile.h"
#include "modeller/ZVModellerBodyKeys.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerProgress.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

// A read-only stream buffer over bytes held elsewhere.
class ViewBuffer : public std::streambuf {
public:
    explicit ViewBuffer(std::string_view bytes) {
        char* data = const_cast<char*>(bytes.data());  // never written through
        setg(data, data, data + bytes.size());
    }

protected:
    // The base class refuses every seek, so tellg and seekg on the stream would fail without this
    // override. The end itself is a valid target: in a 10-byte view, -4 from the end lands on 6
    // and 0 from the end on 10. A target outside the view gives -1 and leaves the position where
    // it was.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
        char* target = (dir == std::ios_base::beg   ? eback()
                        : dir == std::ios_base::end ? egptr()
                                                    : gptr()) +
                       off;
        if (target < eback() || target > egptr()) return pos_type(off_type(-1));
        setg(eback(), target, egptr());
        return pos_type(target - eback());
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

// Eight characters without a closing zero, so compare and copy by sizeof, not as a C string. The
// line break at the end makes a block whose line ends were converted fail the match.
constexpr char kMagic[8] = {'Z', 'V', 'B', 'O', 'D', 'Y', '\r', '\n'};
constexpr std::string_view kProduct = "ZOLVEN20";

// Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutSection(std::string& out, std::string_view bytes) {
    PutU64(out, bytes.size());
    out.append(bytes);
}

// Walks the bytes from front to back. pos_ never passes the size, so the subtraction in each
// length check cannot wrap. Sections are views into the caller's bytes, which must outlive them.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool Skip(std::size_t n) {
        if (bytes_.size() - pos_ < n) return false;
        pos_ += n;
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (bytes_.size() - pos_ < 4) return false;
        v = 0;
        // The step through uint8_t keeps a byte such as 0xFF from being widened as a negative
        // char, which would set the higher bits too.
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t{static_cast<std::uint8_t>(bytes_[pos_ + i])} << (8 * i);
        pos_ += 4;
        return true;
    }
    bool U64(std::uint64_t& v) {
        if (bytes_.size() - pos_ < 8) return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t{static_cast<std::uint8_t>(bytes_[pos_ + i])} << (8 * i);
        pos_ += 8;
        return true;
    }
    bool Section(std::string_view& v) {
        std::uint64_t length = 0;
        // Compares the length with what is left rather than adding it to pos_, where a huge stored
        // length could overflow. The test also comes before the cast to size_t, so the cast loses
        // nothing.
        if (!U64(length) || bytes_.size() - pos_ < length) return false;
        v = bytes_.substr(pos_, static_cast<std::size_t>(length));
        pos_ += static_cast<std::size_t>(length);
        return true;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// `what` finishes the sentence that starts with "the stored body".
ZVModellerOutcome Damaged(const std::string& what) {
    return ZVModellerOutcome::Failed(ZVModellerOutcome::kBadStream, ZVModellerOperation::kRestoreEntityList,
                                     "the stored body " + what);
}

}  // namespace

bool ZVModellerStream::IsOurs(std::string_view bytes) {
    return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

ZVModellerResult<std::string> ZVModellerStream::Write(const ZVModellerShape& body,
                                                      const ZVModellerAttribTable& attributes,
                                                      double mmPerUnit) {
    const char* operation = ZVModellerOperation::kSaveEntityList;
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "there is no body");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<std::string> {
        std::string kernel;
        {
            ZVBinaryFile file([&kernel](const char* bytes, std::size_t size) { kernel.append(bytes, size); },
                              true);
            std::ostream out(&file);
            const Handle(ZVModellerProgress) progress = new ZVModellerProgress(operation);
            // The two false flags leave out triangulations and their normals, so a restored shape
            // brings no mesh from here.
            BinTools::Write(shape, out, false, false, BinTools_FormatVersion_CURRENT, progress->Start());
            // Asked before the stream's state, so that a stop by the user is reported as such and
            // not as a write that failed.
            if (progress->Stopped()) return progress->Interrupted();
            if (!out) return ZVModellerNotDone(operation);
        }
        std::string header(kProduct);
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof mmPerUnit);
        // Copies the double's bits unchanged, so the value comes back exactly: 1.0 is
        // 0x3FF0000000000000 and is stored as six zero bytes, F0, 3F.
        std::memcpy(&bits, &mmPerUnit, sizeof bits);
        PutU64(header, bits);
        std::string out(kMagic, sizeof kMagic);
        PutU32(out, kVersion);
        PutSection(out, header);
        PutSection(out, kernel);
        PutSection(out, attributes.Write());
        return out;
    });
}

ZVModellerResult<ZVModellerStream::Restored> ZVModellerStream::Read(std::string_view bytes) {
    const char* operation = ZVModellerOperation::kRestoreEntityList;
    if (!IsOurs(bytes)) return Damaged("is not of this program");
    Reader in(bytes);
    std::uint32_t version = 0;
    std::string_view header, kernel, table;
    if (!in.Skip(sizeof kMagic) || !in.U32(version)) return Damaged("ends in its header");
    // Versions from 1 up to kVersion are accepted.
    if (version == 0 || version > kVersion)
        return Damaged("is of format version " + std::to_string(version) +
                       ", which this program does not know");
    if (!in.Section(header) || !in.Section(kernel) || !in.Section(table))
        return Damaged("ends inside a section");
    if (!in.AtEnd()) return Damaged("has bytes after its last section");
    // The exact size matters for the loop below, which takes the eight bytes after the product
    // name without a check of its own.
    if (header.size() != kProduct.size() + 8 || header.substr(0, kProduct.size()) != kProduct)
        return Damaged("has a header this program does not know");
    Restored restored;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= std::uint64_t{static_cast<std::uint8_t>(header[kProduct.size() + i])} << (8 * i);
    std::memcpy(&restored.mmPerUnit, &bits, sizeof bits);
    // Written as a negated comparison so that NaN fails as well as zero and negative values;
    // infinity needs the second test.
    if (!(restored.mmPerUnit > 0) || !std::isfinite(restored.mmPerUnit)) return Damaged("names no units");

    ZVModellerResult<ZVModellerShape> body =
        ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerShape> {
            // Read in place: the bytes are not copied.
            ViewBuffer view(kernel);
            std::istream stream(&view);
            TopoDS_Shape shape;
            const Handle(ZVModellerProgress) progress = new ZVModellerProgress(operation);
            BinTools::Read(shape, stream, progress->Start());
            if (progress->Stopped()) return progress->Interrupted();
            return ZVModellerShapeAccess::Wrap(shape);
        });
    // An interruption keeps its own number; other kernel failures are reported as a damaged
    // stream.
    if (!body.ok() && body.outcome().ErrorNumber() == ZVModellerOutcome::kInterrupted) return body.outcome();
    if (!body.ok()) return Damaged("cannot be read: " + body.outcome().Message());
    if (body->IsNull() || ZVModellerBodyKeys::Count(*body, ZVSubShapeKind::kFace) == 0)
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation,
                                         "the stored body has no faces");
    auto attributes = ZVModellerAttribTable::Read(table, *body);
    if (!attributes.ok()) return attributes.outcome();
    // Moved out only now, because reading the table above still needed the body.
    restored.body = std::move(body).value();
    restored.attributes = std::move(attributes).value();
    return restored;
}
