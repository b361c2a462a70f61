#pragma once
// Keys of the graphics layer: handles into the registry of live segments, geometry and includes,
// never addresses. 0 names nothing; -1 is the result of an insert or open that failed.
// Keys the layer hands out are negative (-2, -3, ...); a key renumbered by the caller may take
// any other value that is not in use.

using ZVGKey = long;

inline constexpr ZVGKey kZVGNoKey = 0;
inline constexpr ZVGKey kZVGFailed = -1;
