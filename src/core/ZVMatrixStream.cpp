#include "core/ZVMatrix.h"

#include "platform/objstore/g_stream.h"

#include <vector>

// The stored form as one counted array. A stored count that is no form (but at most 16) reads
// back as the damaged matrix it was; cleaning the part repairs it. More than 16 values cannot be
// a matrix at all and fail the stream.
void ZVMatrix::stream(g_stream& s) {
    std::vector<double> values(StoredValues().begin(), StoredValues().end());
    s.stream_array(values, 16);
    if (s.is_reading() && s.ok()) SetStoredValues(values);
}
