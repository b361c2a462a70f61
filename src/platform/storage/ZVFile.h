#pragma once
// A file object: the byte stream that the gzip layer, the object-stream adapter and the readers of
// stored records read and write. Implemented over a stream of a compound file (ZVStreamFile), over
// a memory-mapped file (CMemMapFile) and by the compressed stream (OLECompressFile).
// Failures come back as results; nothing here throws.
#include "base/ZVResult.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class ZVSeekFrom { Begin = 0, Current = 1, End = 2 };

class ZVFile {
public:
    virtual ~ZVFile();

    // Reads up to n bytes; fewer only at the end of the data.
    [[nodiscard]] virtual ZVResult<size_t> Read(void* buffer, size_t n) = 0;
    [[nodiscard]] virtual ZVStatus Write(const void* data, size_t n) = 0;
    // Returns the new position; a position before the start is refused.
    [[nodiscard]] virtual ZVResult<uint64_t> Seek(int64_t offset, ZVSeekFrom from) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual uint64_t GetLength() const = 0;
    [[nodiscard]] virtual ZVStatus Flush();
    [[nodiscard]] virtual ZVStatus Close() = 0;
    // Names the file in error texts (a path, or a path and an element name).
    virtual std::string Name() const = 0;
};
