#include "services/ZVSharedObjectFile.h"

#include "base/ZVResultCode.h"
#include "services/ZVRegularFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The ELF forms of this program: a module of another class cannot be loaded into it anyway.
#if __SIZEOF_POINTER__ == 8
using Ehdr = Elf64_Ehdr;
using Phdr = Elf64_Phdr;
using Shdr = Elf64_Shdr;
constexpr unsigned char kClass = ELFCLASS64;
#else
using Ehdr = Elf32_Ehdr;
using Phdr = Elf32_Phdr;
using Shdr = Elf32_Shdr;
constexpr unsigned char kClass = ELFCLASS32;
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif

// At most this many program headers: real libraries have about a dozen.
constexpr std::uint64_t kMaxProgramHeaders = 4096;

ZVError Refused(const std::string& path, const std::string& why) {
    return {kZVInvalid, path + ": " + why};
}

ZVError CutShort(const std::string& path, const char* what, std::uint64_t end, std::uint64_t size) {
    return Refused(path, std::string("the file is cut short: ") + what + " reach byte " +
                             std::to_string(end) + ", the file holds " + std::to_string(size));
}

// offset + length, held at the largest value rather than wrapping (for messages).
std::uint64_t End(std::uint64_t offset, std::uint64_t length) {
    return length > UINT64_MAX - offset ? UINT64_MAX : offset + length;
}

// Whether [offset, offset + length) lies inside a file of `size` bytes, without overflowing.
bool Inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

bool ReadAt(int fd, void* into, std::size_t length, std::uint64_t offset) {
    auto* to = static_cast<unsigned char*>(into);
    while (length > 0) {
        const ssize_t got = ::pread(fd, to, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        to += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

ZVStatus CheckOpened(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Refused(path, std::strerror(errno));
    const auto size = static_cast<std::uint64_t>(st.st_size);

    Ehdr header{};
    if (size < EI_NIDENT || !ReadAt(fd, header.e_ident, EI_NIDENT, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return Refused(path, "the file is not a shared library (it has no ELF header)");
    if (header.e_ident[EI_CLASS] != kClass)
        return Refused(path, std::string("the library is built for ") +
                                 (header.e_ident[EI_CLASS] == ELFCLASS32 ? "32-bit" : "other") +
                                 " programs, this one is " + (kClass == ELFCLASS64 ? "64-bit" : "32-bit"));
    if (header.e_ident[EI_DATA] != kByteOrder)
        return Refused(path, "the library is built for the other byte order");
    if (size < sizeof header) return CutShort(path, "the ELF header would", sizeof header, size);
    if (!ReadAt(fd, &header, sizeof header, 0)) return Refused(path, "the ELF header cannot be read");
    if (header.e_type != ET_DYN) return Refused(path, "the file is not a shared library");

    if (header.e_phnum == 0 || header.e_phnum == PN_XNUM || header.e_phnum > kMaxProgramHeaders ||
        header.e_phentsize != sizeof(Phdr))
        return Refused(path, "the library's program headers are damaged");
    const std::uint64_t tableBytes = std::uint64_t{header.e_phnum} * sizeof(Phdr);
    if (!Inside(header.e_phoff, tableBytes, size))
        return CutShort(path, "its program headers", End(header.e_phoff, tableBytes), size);
    std::vector<Phdr> segments(header.e_phnum);
    if (!ReadAt(fd, segments.data(), tableBytes, header.e_phoff))
        return Refused(path, "the library's program headers cannot be read");
    // Every segment's bytes, loaded or read by the loader (the dynamic section, notes, the
    // interpreter's name), must be in the file; the memory a segment adds past them is zeroed.
    for (const Phdr& p : segments) {
        if (!Inside(p.p_offset, p.p_filesz, size))
            return CutShort(path, "its segments", End(p.p_offset, p.p_filesz), size);
    }
    // The section headers come last: a copy stopped anywhere in the file has lost them.
    if (header.e_shoff != 0) {
        if (header.e_shentsize != sizeof(Shdr))
            return Refused(path, "the library's section headers are damaged");
        std::uint64_t sections = header.e_shnum;
        if (sections == 0) {  // more than 0xff00 sections: the count is in the first header
            Shdr first{};
            if (!Inside(header.e_shoff, sizeof first, size))
                return CutShort(path, "its section headers", End(header.e_shoff, sizeof first), size);
            if (!ReadAt(fd, &first, sizeof first, header.e_shoff))
                return Refused(path, "the library's section headers cannot be read");
            sections = first.sh_size;
        }
        if (sections > size / sizeof(Shdr)) return Refused(path, "the library's section headers are damaged");
        if (!Inside(header.e_shoff, sections * sizeof(Shdr), size))
            return CutShort(path, "its section headers", End(header.e_shoff, sections * sizeof(Shdr)), size);
    }
    return {};
}

}  // namespace

ZVStatus ZVSharedObjectFile::Check(const std::string& path) {
    auto opened = ZVRegularFile::OpenForReading(path);
    if (!opened.ok()) return opened.error();
    const ZVStatus checked = CheckOpened(*opened, path);
    ::close(*opened);
    return checked;
}
