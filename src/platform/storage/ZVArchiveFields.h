#pragma once
// A stored record's fields listed once, as a table in stored order, and what the table drives:
// the record's archive form in both directions, reading into scratch, swapping two records field
// by field, and the stored image that copies and comparisons go through.
//
// A table is a std::tuple of rows. A row is a member pointer (`&Rec::width`); a struct that names
// one in `member` and carries what else its record needs of it (a file keyword, say); a
// ZVSince row (a field that a later format version brought in); or a row with a form of its own,
// a struct with `Write(ZVArchive&, const Rec&, int version) const` and
// `Read(ZVArchive&, Rec&, int version) const`. Each member's type is stored by its
// ZVArchiveCodec; a record adds codecs for its own types by specialising it.
#include "platform/storage/ZVArchive.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// How one value of T is stored: static void Write(ZVArchive&, const T&) and
// static void Read(ZVArchive&, T&). Reads after a fault take the archive's answer (0, empty).
template <class T>
struct ZVArchiveCodec;

template <>
struct ZVArchiveCodec<std::uint8_t> {
    static void Write(ZVArchive& ar, std::uint8_t v) { ar.WriteByte(v); }
    static void Read(ZVArchive& ar, std::uint8_t& v) { v = ar.ReadByte(); }
};

template <>
struct ZVArchiveCodec<char> {
    static void Write(ZVArchive& ar, char v) { ar.WriteByte(static_cast<std::uint8_t>(v)); }
    static void Read(ZVArchive& ar, char& v) { v = static_cast<char>(ar.ReadByte()); }
};

// One byte, 1 or 0; any byte but 0 reads as true.
template <>
struct ZVArchiveCodec<bool> {
    static void Write(ZVArchive& ar, bool v) { ar.WriteByte(v ? 1 : 0); }
    static void Read(ZVArchive& ar, bool& v) { v = ar.ReadByte() != 0; }
};

template <>
struct ZVArchiveCodec<std::uint32_t> {
    static void Write(ZVArchive& ar, std::uint32_t v) { ar.WriteDWord(v); }
    static void Read(ZVArchive& ar, std::uint32_t& v) { v = ar.ReadDWord(); }
};

template <>
struct ZVArchiveCodec<std::int32_t> {
    static void Write(ZVArchive& ar, std::int32_t v) { ar.WriteInt(v); }
    static void Read(ZVArchive& ar, std::int32_t& v) { v = ar.ReadInt(); }
};

template <>
struct ZVArchiveCodec<double> {
    static void Write(ZVArchive& ar, double v) { ar.WriteDouble(v); }
    static void Read(ZVArchive& ar, double& v) { v = ar.ReadDouble(); }
};

template <>
struct ZVArchiveCodec<std::string> {
    static void Write(ZVArchive& ar, const std::string& v) { ar.WriteString(v); }
    static void Read(ZVArchive& ar, std::string& v) { v = ar.ReadString(); }
};

// The items one after the other, no count.
template <class T, std::size_t N>
struct ZVArchiveCodec<std::array<T, N>> {
    static void Write(ZVArchive& ar, const std::array<T, N>& v) {
        for (const T& item : v) ZVArchiveCodec<T>::Write(ar, item);
    }
    static void Read(ZVArchive& ar, std::array<T, N>& v) {
        for (T& item : v) ZVArchiveCodec<T>::Read(ar, item);
    }
};

// A byte array: a count, then the bytes.
template <>
struct ZVArchiveCodec<std::vector<std::uint8_t>> {
    static void Write(ZVArchive& ar, const std::vector<std::uint8_t>& v) {
        ar.WriteCount(v.size());
        ar.WriteBytes(v);
    }
    static void Read(ZVArchive& ar, std::vector<std::uint8_t>& v) { v = ar.ReadBytes(ar.ReadCount(1)); }
};

// A map of texts: a count, then each key and its value, in key order. A key met twice keeps its
// last value.
template <>
struct ZVArchiveCodec<std::map<std::string, std::string>> {
    static void Write(ZVArchive& ar, const std::map<std::string, std::string>& v) {
        ar.WriteCount(v.size());
        for (const auto& [key, value] : v) {
            ar.WriteString(key);
            ar.WriteString(value);
        }
    }
    static void Read(ZVArchive& ar, std::map<std::string, std::string>& v) {
        v.clear();
        const std::size_t count = ar.ReadCount(2);  // two empty texts at least
        for (std::size_t i = 0; i < count && !ar.Failed(); ++i) {
            std::string key = ar.ReadString();
            v[std::move(key)] = ar.ReadString();
        }
    }
};

// A nested record with its own Serialize, which stores or loads by the archive's direction.
template <class T>
    requires requires(T& record, ZVArchive& ar) { record.Serialize(ar); }
struct ZVArchiveCodec<T> {
    // Storing does not change the record; Serialize is one function for both directions.
    static void Write(ZVArchive& ar, const T& v) { const_cast<T&>(v).Serialize(ar); }
    static void Read(ZVArchive& ar, T& v) { v.Serialize(ar); }
};

// A row of a field that records of format version `version` and later hold.
template <class Owner, class T>
struct ZVSince {
    int version;
    T Owner::*member;
};

class ZVArchiveFields {
public:
    // `version` is the format version of the stream, for tables with ZVSince rows or rows of a
    // form of their own; other tables ignore it.
    template <class Owner, class Table>
    static void Write(ZVArchive& ar, const Owner& record, const Table& table, int version = 0) {
        ForEach(table, [&](const auto& row) {
            using Row = std::remove_cvref_t<decltype(row)>;
            if constexpr (HasOwnForm<Row, Owner>) {
                row.Write(ar, record, version);
            } else if (Holds(row, version)) {
                const auto& value = record.*Member(row);
                ZVArchiveCodec<std::remove_cvref_t<decltype(value)>>::Write(ar, value);
            }
        });
    }

    // Reads straight into `record`, up to the first fault: after one it holds part of the stream.
    // Use ReadWhole unless the record is scratch already.
    template <class Owner, class Table>
    static void Read(ZVArchive& ar, Owner& record, const Table& table, int version = 0) {
        ForEach(table, [&](const auto& row) {
            using Row = std::remove_cvref_t<decltype(row)>;
            if (ar.Failed()) return;
            if constexpr (HasOwnForm<Row, Owner>) {
                row.Read(ar, record, version);
            } else if (Holds(row, version)) {
                auto& value = record.*Member(row);
                ZVArchiveCodec<std::remove_cvref_t<decltype(value)>>::Read(ar, value);
            }
        });
    }

    // Reads into a default-made record and swaps it in only when the archive did not fail, so a
    // record cut short leaves `record` as it was. Like Swap, for tables whose rows all name a
    // member.
    template <class Owner, class Table>
    static void ReadWhole(ZVArchive& ar, Owner& record, const Table& table, int version = 0) {
        Owner scratch;
        Read(ar, scratch, table, version);
        if (!ar.Failed()) Swap(record, scratch, table);
    }

    // Swaps every field the table names (by ADL, so a member type may bring its own swap).
    template <class Owner, class Table>
    static void Swap(Owner& a, Owner& b, const Table& table) noexcept {
        ForEach(table, [&](const auto& row) {
            using std::swap;
            swap(a.*Member(row), b.*Member(row));
        });
    }

    template <class Owner, class Table>
    static std::vector<std::uint8_t> Image(const Owner& record, const Table& table, int version = 0) {
        ZVArchive ar;
        Write(ar, record, table, version);
        return ar.Bytes();
    }

    // The member of a row: the row itself when it is a member pointer, else its `member`.
    template <class Row>
    static constexpr auto Member(const Row& row) {
        if constexpr (std::is_member_object_pointer_v<Row>) {
            return row;
        } else {
            return row.member;
        }
    }

    template <class Table, class Fn>
    static constexpr void ForEach(const Table& table, Fn&& fn) {
        std::apply([&](const auto&... row) { (fn(row), ...); }, table);
    }

private:
    template <class Row, class Owner>
    static constexpr bool HasOwnForm = requires(const Row& row, ZVArchive& ar, Owner& record) {
        row.Read(ar, record, 0);
    };

    template <class Row>
    static constexpr bool Holds(const Row& row, int version) {
        if constexpr (requires { row.version; }) {
            return version >= row.version;
        } else {
            return true;
        }
    }
};
