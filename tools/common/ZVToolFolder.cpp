#include "tools/common/ZVToolFolder.h"

#include <filesystem>
#include <system_error>

namespace zv_tool {

std::optional<std::string> MakeFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A file of that name is no folder, though nothing failed.
    if (!ec && !std::filesystem::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (!ec) return std::nullopt;
    return "the folder " + folder + " cannot be made (" + ec.message() + ")";
}

}  // namespace zv_tool
