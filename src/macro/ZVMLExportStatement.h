#pragma once
// The recording of a command that has no statement of its own for what it builds: each built
// entity's export statement (with its MATRIXA block) without the level and attribute arguments,
// so that a replay builds it on the active level with the active attributes, as the command did.
#include <string>

class ZVEntity;

class ZVMLExportStatement {
public:
    // The entity's export text with the arguments after the frame code dropped from its statement;
    // empty for a kind without an export form.
    static std::string Of(ZVEntity& entity);
};
