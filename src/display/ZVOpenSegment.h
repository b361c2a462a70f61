#pragma once
// The guard through which all display code opens a segment of the program's graphics database:
// it opens by key or by name (creating a missing named segment) and closes when the scope ends,
// also on an early return or an exception. Optionally it closes one more segment that the code
// opened inside it without a guard, and deletes its own segment after closing.
#include "platform/graphics/ZVGKey.h"

class ZVGraphicsDB;

class ZVOpenSegment {
public:
    explicit ZVOpenSegment(long key);
    explicit ZVOpenSegment(const char* name);
    ~ZVOpenSegment();
    ZVOpenSegment(const ZVOpenSegment&) = delete;
    ZVOpenSegment& operator=(const ZVOpenSegment&) = delete;

    // Closes (and deletes, when asked) the current segment, clears both flags, opens the new one.
    void Reopen(long key);
    void Reopen(const char* name);

    // The segment this guard opened; kZVGFailed when the open was refused (nothing to close).
    long Key() const { return m_key; }

    long m_key = kZVGFailed;
    bool m_bDeleteOnClose = false;  // delete the segment by key after closing it
    bool m_bCloseNested = false;    // close one further segment, opened inside this one, first

private:
    void Close();

    ZVGraphicsDB& db_;
};
