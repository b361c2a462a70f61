/*
 * Holds a typed, numbered run of bytes, streams it, and reads or edits it at a cursor. Typed
 * values pass through the raw byte Read and Write, and strings are stored as a 4-byte length
 * followed by their bytes. The cursor is mutable and shared by reading and writing, so even a
 * const Read or Move changes where the next access lands. The setters, Size and the raw Write call
 * backup() before they change the record.
 */
#include "entities/object/ZVCopious.h"

#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDocumentContext.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

#include <algorithm>

namespace {
// Stored items may not outgrow what a 32-bit cursor can address.
constexpr unsigned long kMaxSize = 0x7FFFFFFFul;
}  // namespace

ZVCopious::ZVCopious() = default;
ZVCopious::ZVCopious(std::uint16_t typeCode) : typeCode_(typeCode) {}
ZVCopious::ZVCopious(ZVBase* parent, std::uint16_t typeCode, unsigned long id, long size, const std::uint8_t* bytes)
    : zv_stored(parent), typeCode_(typeCode), id_(static_cast<std::uint32_t>(id)) {
    if (size > 0 && bytes) data_.assign(bytes, bytes + size);
}
ZVCopious::ZVCopious(const ZVCopious& other)
    : zv_stored(other), typeCode_(other.typeCode_), id_(other.id_), data_(other.data_) {}

std::string ZVCopious::GetTypeString() const { return ZVWinApp::LoadString(320); }

void ZVCopious::stream(g_stream& s) {
    ZVBase::stream(s);
    s << typeCode_ << id_;
    // When reading, << replaces this count with the stored one; the value taken from data_ matters
    // only for writing.
    auto count = static_cast<std::uint32_t>(data_.size());
    s << count;
    if (s.is_reading()) {
        // Checked before the buffer is sized, so a damaged count cannot force a huge allocation;
        // the old bytes stay on failure.
        if (!s.ok() || !s.holds(count)) {
            s.fail("a copious item claims more bytes than the stream holds");
            return;
        }
        data_.assign(count, 0);
        if (cursor_ > static_cast<int>(count)) cursor_ = 0;
    }
    for (auto& b : data_) s << b;
}

void ZVCopious::SetID(unsigned long id) {
    // An ID of 0 means not yet numbered; once set, later calls are silently ignored.
    if (id_ != 0) return;
    backup();
    id_ = static_cast<std::uint32_t>(id);
}

// The cursor may end up past shorter data: at 8 with 4 bytes left, Read gives OutOfRange, while
// writing 2 bytes grows the data to 10 and zero-fills the gap.
void ZVCopious::SetData(long size, const std::uint8_t* bytes) {
    backup();
    if (size > 0 && bytes)
        data_.assign(bytes, bytes + size);
    else
        data_.clear();
}

int ZVCopious::Move(int offset, int origin) const {
    const long long size = static_cast<long long>(data_.size());
    long long to = 0;
    switch (origin) {
        case 0: to = offset; break;
        case 1: to = static_cast<long long>(cursor_) + offset; break;
        case 2: to = size + offset; break;
        default: return OK;
    }
    // A position equal to the size is allowed, so that Write can append there. With 10 bytes,
    // offset -3 from the end gives 7; -11 is refused and the cursor stays.
    if (to < 0 || to > size) return OutOfRange;
    cursor_ = static_cast<int>(to);
    return OK;
}

int ZVCopious::Size(unsigned long n) {
    if (n > kMaxSize) return Failed;
    backup();
    data_.resize(n, 0);
    if (cursor_ > static_cast<int>(n)) cursor_ = static_cast<int>(n);
    return OK;
}

int ZVCopious::Read(unsigned n, std::uint8_t* buffer) const {
    const unsigned long long end = static_cast<unsigned long long>(cursor_) + n;
    if (end > data_.size()) return OutOfRange;
    if (n > 0) std::memcpy(buffer, data_.data() + cursor_, n);
    cursor_ = static_cast<int>(end);
    return OK;
}

int ZVCopious::Write(unsigned n, const std::uint8_t* buffer) {
    backup();
    const unsigned long long end = static_cast<unsigned long long>(cursor_) + n;
    if (end > kMaxSize) return Failed;
    // Size is called only to grow, so overwriting bytes in the middle never cuts off the tail.
    if (end > data_.size() && Size(static_cast<unsigned long>(end)) != OK) return Failed;
    if (n > 0) std::memcpy(data_.data() + cursor_, buffer, n);
    cursor_ = static_cast<int>(end);
    return OK;
}

int ZVCopious::Write(const std::string& text) {
    const std::size_t length = text.size() + 1;
    // The whole record is checked first, so an oversized text leaves no lone length behind. "ab"
    // takes 7 bytes: 4 for the length 3, then both letters and the zero.
    if (length > kMaxSize - 4 || static_cast<unsigned long long>(cursor_) + 4 + length > kMaxSize) return Failed;
    const auto l = static_cast<std::int32_t>(length);
    if (Write(l) != OK) return Failed;
    return Write(static_cast<unsigned>(length), reinterpret_cast<const std::uint8_t*>(text.c_str()));
}

// The stored length comes from data others wrote: it is checked in 64 bits against what is left
// before anything is read, and a length below 1 (no room for the terminating zero) is refused.
int ZVCopious::Read(std::string& text) const {
    // Kept so that a refused length puts the cursor back in front of its 4 bytes.
    const int start = cursor_;
    std::int32_t length = 0;
    if (Read(length) != OK) return Failed;
    if (length < 1 || static_cast<unsigned long long>(cursor_) + static_cast<std::uint32_t>(length) > data_.size()) {
        cursor_ = start;
        return Failed;
    }
    const char* p = reinterpret_cast<const char*>(data_.data() + cursor_);
    // The text ends at the first zero, but the cursor still skips the full stored length, ready
    // for the next value.
    text.assign(p, strnlen(p, static_cast<std::size_t>(length)));
    cursor_ += length;
    return OK;
}

int ZVCopious::GetCopSize(int valueType) {
    if (valueType == 1 || valueType == 2) return 1;
    if (valueType == 3 || valueType == 4) return 2;
    if (valueType >= 5 && valueType <= 9) return 4;
    if (valueType == 10) return 8;
    return -1;
}

int ZVCopious::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVBase::AddToTree(node, item);
    node->InsertItem("Type Code", item, static_cast<int>(typeCode_));
    const ZVDocumentContext* doc = GetDocumentContext();
    const char* name = doc ? doc->LookupCopiousName(typeCode_) : nullptr;
    node->InsertItem("Type Name", item, name ? name : "");
    node->InsertItem("Copious ID", item, static_cast<unsigned long>(id_));
    node->InsertItem("Copious Size", item, static_cast<long>(data_.size()));
    // The bytes hold no terminating zero of their own: the text stops at the data's end.
    std::string text(data_.begin(), std::find(data_.begin(), data_.end(), std::uint8_t{0}));
    // Short text is padded on the left to 10 characters: "abc" gets 7 spaces in front.
    if (text.size() < 10) text.insert(0, 10 - text.size(), ' ');
    const int row = node->InsertItem("Data", item);
    node->SetItemText(row, 1, "[" + text + "]");
    return 0;
}
