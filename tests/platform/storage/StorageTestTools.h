#pragma once
// Helpers of the storage tests: the independent readers (Python's olefile and gzip, libgsf's gsf
// tool) run as separate programs. Scratch folders and whole-file reads are tests/support's.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace storagetest {

std::vector<uint8_t> Bytes(const std::string& text);

// Runs a program with arguments (no shell) and returns what it printed on its standard output,
// or nothing when it could not run or exited with a failure.
std::optional<std::string> Run(const std::vector<std::string>& argv);

// True when /usr/bin/python3 can import the module.
bool HavePythonModule(const std::string& module);
bool HaveGsfTool();
// Runs a Python snippet with /usr/bin/python3; the arguments become sys.argv[1:].
std::optional<std::string> Python(const std::string& code, const std::vector<std::string>& args);

}  // namespace storagetest
