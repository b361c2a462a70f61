#pragma once
// Bytes that a reader may take while they still arrive: an object stream being inflated on
// another thread is read as it comes. The room the bytes arrive in never moves, and bytes that
// have arrived never change, so a reader holds on to data() and only asks again for more.
#include <cstddef>
#include <cstdint>

class g_byte_feed {
public:
    virtual ~g_byte_feed() = default;
    // Waits until at least `end` bytes have arrived or no more will come; the count that has
    // arrived (below `end` only when the data ends sooner).
    virtual std::size_t wait_for(std::size_t end) = 0;
    // The first byte; valid while the feed lives.
    virtual const std::uint8_t* data() const = 0;
};
