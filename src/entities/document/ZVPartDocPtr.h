#pragma once
// The pointer to a part document that frames, views, controllers and commands hold across waits.
// It registers with its document, and the document empties every registered pointer when it is
// destroyed, so a command that waits while its part is closed finds an empty pointer, never a
// dangling one. An empty pointer used through -> takes the active part document (the frame's,
// through the resolver the application installs). Windows and views, which belong to one part,
// keep a ZVPartDocHandle instead: it empties itself too but never takes another part.
class ZVPartDoc;

class ZVPartBase {
public:
    ZVPartDoc* Get() const { return doc_; }

protected:
    friend class ZVPartDoc;
    ZVPartDoc* doc_ = nullptr;
};

class ZVPartDocPtr : public ZVPartBase {
public:
    ZVPartDocPtr() = default;
    ZVPartDocPtr(ZVPartDoc* doc);  // NOLINT: converts like the raw pointer it replaces
    ZVPartDocPtr(const ZVPartDocPtr& other) : ZVPartDocPtr(other.doc_) {}
    ~ZVPartDocPtr();
    ZVPartDocPtr& operator=(ZVPartDoc* doc);
    ZVPartDocPtr& operator=(const ZVPartDocPtr& other) { return *this = other.doc_; }

    // Re-targets an empty pointer to the active part document first; null when there is none.
    ZVPartDoc* operator->();
    explicit operator bool() const { return doc_ != nullptr; }
    bool operator==(const ZVPartDoc* doc) const { return doc_ == doc; }

    // Where an empty pointer finds the active part document (null: it stays empty).
    using ActiveResolver = ZVPartDoc* (*)();
    static void SetActiveResolver(ActiveResolver resolver);
};

// The pointer to its part that a window or view keeps for its whole life: it reads as the raw
// pointer it replaces, and reads null once the part is destroyed, however the part went.
class ZVPartDocHandle : public ZVPartBase {
public:
    ZVPartDocHandle() = default;
    ZVPartDocHandle(ZVPartDoc* doc);  // NOLINT: converts like the raw pointer it replaces
    ZVPartDocHandle(const ZVPartDocHandle& other) : ZVPartDocHandle(other.doc_) {}
    ~ZVPartDocHandle();
    ZVPartDocHandle& operator=(ZVPartDoc* doc);
    ZVPartDocHandle& operator=(const ZVPartDocHandle& other) { return *this = other.doc_; }

    operator ZVPartDoc*() const { return doc_; }  // NOLINT
    ZVPartDoc* operator->() const { return doc_; }
    ZVPartDoc& operator*() const { return *doc_; }
};
