#pragma once
// The check a module file passes before it is handed to the dynamic loader. The loader maps a
// library's segments as its program headers describe them and touches them at once: a file cut
// short (a half-finished copy, a full disk) maps pages past its end, and the first touch of one
// kills the program with SIGBUS inside dlopen, where no error can be returned. So the ELF header,
// the program headers and the section header table are read and checked against the file's size
// first, through the same regular-file open that data files get (a FIFO or a device under a
// module's name never blocks or feeds the loader).
#include "base/ZVResult.h"

#include <string>

class ZVSharedObjectFile {
public:
    // Succeeds when `path` is a regular file holding a shared library of this program's ELF class
    // and byte order whose headers and segments all lie inside the file. The error reads as the
    // loader's own do: the path, a colon and the reason ("...: the file is cut short: ...").
    // Other faults (the wrong machine, missing symbols) are left to the loader, which reports them.
    [[nodiscard]] static ZVStatus Check(const std::string& path);
};
