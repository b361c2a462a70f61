#include "app/ZVBuiltinModule.h"

// Placeholder: an empty descriptor.
const ZVX_module& ZVBuiltinDescriptor()
{
    static const ZVX_module descriptor{};
    return descriptor;
}
