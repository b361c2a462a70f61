#pragma once
// The descriptor of the program's own module: its named functions (the maintenance functions and the
// converters the batch translation calls) and the entries of the program's own interface. The
// extension interface installs it at start-up as the built-in module.
//
// A named function's slot holds a function of no arguments. The functions that take arguments (the
// settings-section clearing, the converters, the options functions) are stored in it cast to that
// type; their descriptions' kinds (2 called by the program with arguments, 4 options) keep them
// from being run by name, and their callers cast them back to the types below before calling.
#include "services/zvx.h"

#include <string>

class ZVPartDoc;

const ZVX_module& ZVBuiltinDescriptor();

// A converter: an import converter reads the file at `path` into the part, an export converter
// writes the part to `path`. 0 on success, anything else on failure.
using ZVConverterProc = int (*)(ZVPartDoc* part, const char* path);
// A converter's options: `type` says which side asks, `config` is the caller's settings record.
using ZVConverterOptionsProc = int (*)(int type, void* config);
// Clears one section of the settings (a null or blank name clears nothing).
using ZVClearSectionProc = int (*)(const char* section);

// The solids companion module whose batch entry points the converters "sat", "srf" and "stl"
// forward to: loaded by absolute path on first use, each entry point kept once found. Empty (the
// default) means the support folder's module.
void ZVBuiltinSetCompanionPath(const std::string& path);

// The local-operation functions ("HoleDemo", "PatternDemo", "ShellDemo", "ReBlendDemo", "PruneDemo")
// are served by the solids commands, which hand their handlers in here at start-up; a function
// without one says it is not available. A null handler withdraws it. Unknown names are ignored.
using ZVLocalOperationProc = int (*)();
void ZVBuiltinSetLocalOperation(const std::string& name, ZVLocalOperationProc handler);
