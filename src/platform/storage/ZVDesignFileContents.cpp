/*
 * Turns a list of part names into a byte record and back: a four-byte version, a count, then one
 * length-prefixed string per name, all little-endian. Write appends to a growing vector, choosing
 * ANSI or UTF-8 for each name. Read walks the same layout through a Reader, whose position moves
 * on with each successful take, so fields must be taken in record order. The first field that
 * fails ends the read with an error and no partial list.
 */
#include "platform/storage/ZVDesignFileContents.h"

#include "platform/storage/ZVStorageError.h"
#include "platform/storage/detail/ZVAnsiText.h"

namespace {

// Emits the low `bytes` bytes of `v`, lowest first, and drops higher ones: 0x012C in two bytes
// gives 2C 01.
void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool IsAscii(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) {
        if (b >= 0x80) return false;
    }
    return true;
}

class Reader {
public:
    Reader(std::span<const uint8_t> b, const std::string& path) : b_(b), path_(path) {}
    // `n` may be at most 4, the width of `*v`. Since `at_` never passes the end, the subtraction
    // cannot wrap; a refused take leaves position and `*v` unchanged.
    bool Take(size_t n, uint32_t* v) {
        if (n > b_.size() - at_) return false;
        *v = 0;
        for (size_t i = 0; i < n; ++i) *v |= uint32_t(b_[at_ + i]) << (8 * i);
        at_ += n;
        return true;
    }
    bool Bytes(size_t n, std::span<const uint8_t>* out) {
        if (n > b_.size() - at_) return false;
        *out = b_.subspan(at_, n);
        at_ += n;
        return true;
    }
    size_t Left() const { return b_.size() - at_; }
    ZVError Damaged(const char* what) const {
        return {zvstg::kDataError, "the part list of \"" + path_ + "\" is damaged: " + what};
    }

private:
    std::span<const uint8_t> b_;
    const std::string& path_;
    size_t at_ = 0;
};

// A string as the archive reads it: a one-byte length, widened through 0xFF marks; a 0xFFFE
// length after the first mark announces UTF-16 text.
ZVResult<std::string> ReadString(Reader& r) {
    uint32_t length = 0;
    if (!r.Take(1, &length)) return r.Damaged("a name is cut off");
    bool wide = false;
    if (length == 0xFF) {
        if (!r.Take(2, &length)) return r.Damaged("a name is cut off");
        // FF FE FF 03 announces three UTF-16 units, hence six bytes of text; FF 2C 01 is a plain
        // 300-byte name.
        if (length == 0xFFFE) {
            wide = true;
            if (!r.Take(1, &length)) return r.Damaged("a name is cut off");
            if (length == 0xFF && !r.Take(2, &length)) return r.Damaged("a name is cut off");
        }
        if (length == 0xFFFF && !r.Take(4, &length)) return r.Damaged("a name is cut off");
    }
    std::span<const uint8_t> text;
    if (!r.Bytes(size_t{length} * (wide ? 2 : 1), &text)) return r.Damaged("a name runs past the record");
    if (wide) return zv_ansi::Utf16ToUtf8(text);
    return zv_ansi::IsUtf8(text) ? std::string(text.begin(), text.end()) : zv_ansi::ToUtf8(text);
}

}  // namespace

std::vector<uint8_t> ZVDesignFileContents::Write(const std::vector<std::string>& partNames) {
    std::vector<uint8_t> out;
    PutLe(out, static_cast<uint32_t>(kVersion), 4);
    // 0xFFFF marks the long form, so a count of exactly 65535 must also take it: FF FF, then FF FF
    // 00 00.
    if (partNames.size() < 0xFFFF) {
        PutLe(out, static_cast<uint32_t>(partNames.size()), 2);
    } else {
        PutLe(out, 0xFFFF, 2);
        PutLe(out, static_cast<uint32_t>(partNames.size()), 4);
    }
    for (const std::string& name : partNames) {
        // Readers take well-formed UTF-8 as UTF-8, so ANSI bytes that happen to form UTF-8 would
        // read back as other letters: such names, like those ANSI cannot hold, are stored as UTF-8.
        std::vector<uint8_t> text = zv_ansi::FromUtf8(name);
        // Pure ASCII is exempt because its bytes mean the same in both encodings.
        bool ansiReadsBack = zv_ansi::Fits(name) && (!zv_ansi::IsUtf8(text) || IsAscii(text));
        if (!ansiReadsBack) text.assign(name.begin(), name.end());
        if (text.size() < 0xFF) {
            PutLe(out, static_cast<uint32_t>(text.size()), 1);
        } else if (text.size() < 0xFFFE) {
            PutLe(out, 0xFF, 1);
            PutLe(out, static_cast<uint32_t>(text.size()), 2);
        } else {
            PutLe(out, 0xFF, 1);
            PutLe(out, 0xFFFF, 2);
            PutLe(out, static_cast<uint32_t>(text.size()), 4);
        }
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

ZVResult<std::vector<std::string>> ZVDesignFileContents::Read(std::span<const uint8_t> bytes,
                                                              const std::string& filePath) {
    Reader r(bytes, filePath);
    uint32_t version = 0;
    if (!r.Take(4, &version)) return r.Damaged("no version");
    if (static_cast<int32_t>(version) != kVersion) {
        return ZVError{zvstg::kBadSchema, "\"" + filePath + "\" has a part list of an unknown version"};
    }
    uint32_t count = 0;
    if (!r.Take(2, &count)) return r.Damaged("no count");
    if (count == 0xFFFF && !r.Take(4, &count)) return r.Damaged("no count");
    // Every name needs at least its length byte, so this bounds the reserve below before a damaged
    // count can demand a huge allocation.
    if (count > r.Left()) return r.Damaged("more names than bytes");
    std::vector<std::string> names;
    names.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto name = ReadString(r);
        if (!name) return name.error();
        names.push_back(std::move(name.value()));
    }
    return names;
}
