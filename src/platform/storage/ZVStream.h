#pragma once
// The bytes of one stream element of a compound file, held in memory between the file's open and
// its next save. Files opened on it (ZVStreamFile) share it, so an element removed or replaced while
// a file is open leaves that file working on bytes nobody saves, never on freed memory.
#include <cstdint>
#include <string>
#include <vector>

class ZVStream {
public:
    std::vector<uint8_t> bytes;
    int readers = 0;  // ZVStreamFile objects open for reading
    int writers = 0;  // at most one; a save refuses while it is open
};
