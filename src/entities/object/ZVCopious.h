#pragma once
// A typed, numbered byte record that commands and extension modules attach to an entity or to the
// part: read and written through a cursor as plain little-endian values and length-prefixed
// strings. The type code comes from the part's type-name table; the ID is unique among the part's
// own items.
#include "entities/object/ZVBase.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

class ZVCopious : public zv_stored<ZVCopious, ZVBase> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVCopious", "COP", 1};

    // Cursor results: 0 success, 31 a read, write or size failure, 32 a position outside the data.
    enum Result : int { OK = 0, Failed = 31, OutOfRange = 32 };

    ZVCopious();
    explicit ZVCopious(std::uint16_t typeCode);
    ZVCopious(ZVBase* parent, std::uint16_t typeCode, unsigned long id, long size, const std::uint8_t* bytes);
    ZVCopious(const ZVCopious& other);  // cursor 0

    void stream(g_stream& s) override;
    std::string GetTypeString() const override;
    // The data row shows the bytes as text up to the first zero, never past the data.
    int AddToTree(ZVDoctorNode* node, int item) const override;

    std::uint16_t GetTypeCode() const { return typeCode_; }
    unsigned long GetID() const { return id_; }
    void SetID(unsigned long id);  // only while the ID is 0
    const std::vector<std::uint8_t>& GetData() const { return data_; }
    long GetSize() const { return static_cast<long>(data_.size()); }
    void SetData(long size, const std::uint8_t* bytes);  // the cursor stays where it is
    int GetCursor() const { return cursor_; }

    // origin 0 from the start, 1 from the cursor, 2 from the end; other origins leave the cursor.
    int Move(int offset, int origin) const;
    int Size(unsigned long n);  // keeps the bytes as far as they go
    int Read(unsigned n, std::uint8_t* buffer) const;
    int Write(unsigned n, const std::uint8_t* buffer);
    int Read(std::string& text) const;  // a 4-byte length (with the terminating zero), the bytes
    int Write(const std::string& text);
    template <typename T>
    int Read(T& value) const {
        static_assert(std::is_arithmetic_v<T>);
        std::uint8_t b[sizeof(T)];
        const int r = Read(sizeof(T), b);
        if (r == OK) std::memcpy(&value, b, sizeof(T));
        return r;
    }
    template <typename T>
    int Write(T value) {
        static_assert(std::is_arithmetic_v<T>);
        std::uint8_t b[sizeof(T)];
        std::memcpy(b, &value, sizeof(T));
        return Write(sizeof(T), b);
    }
    // Byte size of a stored value kind: 1-2 give 1, 3-4 give 2, 5-9 give 4, 10 gives 8, others -1.
    static int GetCopSize(int valueType);

private:
    std::uint16_t typeCode_ = 0;
    std::uint32_t id_ = 0;
    std::vector<std::uint8_t> data_;
    mutable int cursor_ = 0;
};
