#pragma once
// Helpers of the storage tests: a scratch folder per test, whole-file reads and writes, and the
// independent readers (Python's olefile and gzip, libgsf's gsf tool) run as separate programs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace storagetest {

// A fresh folder under the system temporary folder, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::vector<uint8_t> ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes);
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
