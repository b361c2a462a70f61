#pragma once
// The folders our tools write into.
#include <optional>
#include <string>

namespace zv_tool {

// Makes the folder and those on the way to it. Nothing when it is there now; otherwise the sentence
// that tells the user which folder could not be made and why ("the folder F cannot be made (reason)").
std::optional<std::string> MakeFolder(const std::string& folder);

}  // namespace zv_tool
