// The creation commands' frame, proven once for every family: each way out of a command leaves the
// main frame as it found it.
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>
