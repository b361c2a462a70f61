#pragma once
// The descriptor of the program's own module: its named functions (the maintenance functions and the
// converters the batch translation calls) and the entries of the program's own interface. The
// extension interface installs it at start-up as the built-in module.
#include "services/zvx.h"

const ZVX_module& ZVBuiltinDescriptor();
