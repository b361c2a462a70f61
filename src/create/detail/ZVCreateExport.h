#pragma once
// The recording of the commands that have no statement of their own: each built entity's export
// statement (with its MATRIXA block) without the level and attribute arguments, so that a replay
// builds it on the active level with the active attributes, as the command did. Inside
// src/create only.
#include <string>

class ZVEntity;

namespace zv_create {

// The entity's export text with the arguments after the frame code dropped from its statement;
// empty for a kind without an export form.
std::string ExportStatement(ZVEntity& entity);

}  // namespace zv_create
