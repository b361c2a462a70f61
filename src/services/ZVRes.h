#pragma once
// The language texts as the current source of texts: a ZVRes scope makes the program's language
// texts current (commands and extension calls run inside one) and puts back what was current before,
// which may be a module's own texts. Also the language texts' version. Which texts are current is
// kept by the host in charge (ZVHost); these are thin calls into it.
class ZVLanguageCatalog;

class ZVRes {
public:
    ZVRes();
    ~ZVRes();
    ZVRes(const ZVRes&) = delete;
    ZVRes& operator=(const ZVRes&) = delete;

    // The program's language texts; null until start-up loaded them.
    static const ZVLanguageCatalog* GetResHandle();
    // The texts current now: the last set by a scope or SetCurrent, else the language texts.
    static const ZVLanguageCatalog* Current();
    // For a module's frame: its own texts (not owned; they must outlive their use). Null: the language texts.
    static void SetCurrent(const ZVLanguageCatalog* texts);

    static int GetMajorVersion();
    static int GetMinorVersion();
    static int GetPointVersion();
    static int GetBuildNumber();

private:
    const ZVLanguageCatalog* previous_;
};
