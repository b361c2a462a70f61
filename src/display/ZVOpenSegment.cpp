#include "display/ZVOpenSegment.h"

#include "display/ZVDisplayDB.h"

ZVOpenSegment::ZVOpenSegment(long key) : db_(ZVDisplayDB::Get())
{
    m_key = db_.OpenSegmentByKey(key);
}

ZVOpenSegment::ZVOpenSegment(const char* name) : db_(ZVDisplayDB::Get())
{
    // A missing name is refused rather than taken as "a new nameless segment" ("").
    if (name) m_key = db_.OpenSegment(name);
}

ZVOpenSegment::~ZVOpenSegment()
{
    Close();
}

void ZVOpenSegment::Close()
{
    // A refused open left nothing on the stack: closing then would close the caller's segment.
    if (m_key == kZVGFailed) return;
    if (m_bCloseNested && db_.OpenKey() != m_key) db_.CloseSegment();
    db_.CloseSegment();
    if (m_bDeleteOnClose) db_.DeleteByKey(m_key);
    m_key = kZVGFailed;
    m_bDeleteOnClose = false;
    m_bCloseNested = false;
}

void ZVOpenSegment::Reopen(long key)
{
    Close();
    m_key = db_.OpenSegmentByKey(key);
}

void ZVOpenSegment::Reopen(const char* name)
{
    Close();
    if (name) m_key = db_.OpenSegment(name);
}
